#include "stock/fhcb.h"

TF_Fhcb::TF_Fhcb(QWidget* parent)
    : TStatementWindow({TStatementKind::DeliveryCost, QStringLiteral("F_Fhcb"), QStringLiteral("发货成本统计"), QStringLiteral("客户/部门："),
                        QStringLiteral("商品名称或编码："), QStringLiteral("tKhName"), QStringLiteral("btnKhSele"), QStringLiteral("RzPanelKh"),
                        QStringLiteral("cxGridKh"), QStringLiteral("btnKhOK"), QStringLiteral("btnKhExit")},
                       parent)
{
}
