/*
 * Builds the two outbound statistics windows by giving TStatsWindow a kind, an object name, a
 * title and the search caption.
 */
#include "outbound/cktj.h"

TF_Cktj::TF_Cktj(QWidget* parent)
    : TStatsWindow({TStatsKind::Issues, QStringLiteral("F_Cktj"), QStringLiteral("出库统计表"),
                    QStringLiteral("商品及相关信息：")},
                   parent)
{
}

TF_Cktktj::TF_Cktktj(QWidget* parent)
    : TStatsWindow({TStatsKind::ReturnsIn, QStringLiteral("F_Cktktj"), QStringLiteral("退库统计表"),
                    QStringLiteral("商品名称或编码：")},
                   parent)
{
}
