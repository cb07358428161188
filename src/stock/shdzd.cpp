/*
 * Sets up the receiving statement by giving the shared statement window the Receiving kind, its
 * object name and captions, and the names of the supplier panel's widgets.
 */
#include "stock/shdzd.h"

TF_Shdzd::TF_Shdzd(QWidget* parent)
    : TStatementWindow({TStatementKind::Receiving, QStringLiteral("F_Shdzd"), QStringLiteral("收货对帐单"), QStringLiteral("供货商/部门："),
                        QStringLiteral("商品名称或编码："), QStringLiteral("tGhsName"), QStringLiteral("btnGhsSele"), QStringLiteral("RzPanel_Ghs"),
                        QStringLiteral("cxGridGhs"), QStringLiteral("btnGhs2OK"), QStringLiteral("btnGhs2Exit")},
                       parent)
{
}
