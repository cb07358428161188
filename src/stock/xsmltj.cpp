/*
 * Gives the gross-profit statement its kind, captions and the object names of its customer box and
 * panel; the shared statement window does the rest.
 */
#include "stock/xsmltj.h"

TF_Xsmltj::TF_Xsmltj(QWidget* parent)
    : TStatementWindow({TStatementKind::GrossProfit, QStringLiteral("F_Xsmltj"), QStringLiteral("销售毛利统计表"), QStringLiteral("客户/部门："),
                        QStringLiteral("商品或客户地址："), QStringLiteral("tKhName"), QStringLiteral("btnKhSele"), QStringLiteral("RzPanelKh"),
                        QStringLiteral("cxGridKh"), QStringLiteral("btnKhOK"), QStringLiteral("btnKhExit")},
                       parent)
{
}
