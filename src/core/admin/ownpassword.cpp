#include "core/admin/ownpassword.h"

#include "core/db/dbo.h"
#include "core/admin/login.h"
#include "core/admin/password.h"

#include <QSqlQuery>

// As at login, a password of an older database may still be stored as its compared form rather
// than as a hash; it is accepted here too, so that such an operator is never locked out.
bool operatorPasswordMatches(const QString& operatorName, const QString& typed)
{
    QSqlQuery q = selectRows(QStringLiteral("select a_pwd from jxc_admin where a_name=?"), {operatorName});
    while (q.next()) {
        if (storedPasswordMatches(typed, variantText(q.value(0))))
            return true;
    }
    return false;
}

TUnlock unlockScreen(const QString& operatorName, const QString& typed)
{
    if (!operatorPasswordMatches(operatorName, typed))
        return TUnlock::WrongPassword;
    return holdOperator(operatorName) ? TUnlock::Unlocked : TUnlock::HeldElsewhere;
}

QString changeOwnPassword(const QString& operatorName, const QString& oldPwd, const QString& newPwd,
                          const QString& newPwd2)
{
    if (newPwd.trimmed() != newPwd2.trimmed())
        return QStringLiteral("两次密码输入不一致，不能修改密码！");
    if (operatorName.isEmpty() || !operatorPasswordMatches(operatorName, oldPwd))
        return QStringLiteral("当前密码错误，不能修改密码！");
    execSql(QStringLiteral("update jxc_admin set a_pwd=? where a_name=?"), {hashPassword(newPwd), operatorName});
    return {};
}
