#include "stock/fhdzd.h"

TF_Fhdzd::TF_Fhdzd(QWidget* parent)
    : TStatementWindow({TStatementKind::Delivery, QStringLiteral("F_Fhdzd"), QStringLiteral("发货对帐单"), QStringLiteral("客户/部门："),
                        QStringLiteral("商品名称或编码："), QStringLiteral("tKhName"), QStringLiteral("btnKhSele"), QStringLiteral("RzPanelKh"),
                        QStringLiteral("cxGridKh"), QStringLiteral("btnKhOK"), QStringLiteral("btnKhExit")},
                       parent)
{
}
