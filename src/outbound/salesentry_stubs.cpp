// Placeholders until the gift dialogs and the sales import are in: the buttons say so.
#include "outbound/salesentry.h"

#include "core/prompt.h"

#include <QDialog>
#include <QString>

namespace {
int notYet(const QString& what)
{
    showMsg(QStringLiteral("“") + what + QStringLiteral("”功能尚未提供。"));
    return QDialog::Rejected;
}
} // namespace

int execGiftLineDialog(QWidget*, const QString&)
{
    return notYet(QStringLiteral("赠品信息"));
}

int execGiftPicker(QWidget*)
{
    return notYet(QStringLiteral("添加赠品"));
}

int execSaleImport(QWidget*)
{
    return notYet(QStringLiteral("单据导入"));
}
