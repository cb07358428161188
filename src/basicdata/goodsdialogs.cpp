#include "basicdata/goodsdialogs.h"

#include "core/prompt.h"

#include <QDialog>
#include <QString>

int execGoodsAddDialog(QWidget*)
{
    showMsg(QStringLiteral("“增加商品”功能尚未提供。"), kTitleInfo);
    return QDialog::Rejected;
}

int execGoodsModifyDialog(QWidget*)
{
    showMsg(QStringLiteral("“修改商品”功能尚未提供。"), kTitleInfo);
    return QDialog::Rejected;
}
