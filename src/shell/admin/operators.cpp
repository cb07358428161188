#include "shell/admin/operators.h"

#include "core/codes.h"
#include "core/dbo.h"
#include "core/password.h"
#include "core/rounding.h"
#include "core/session.h"
#include "core/text.h"

#include <QSqlQuery>

namespace {

// Names are compared in their stored form and, as the old engine did, without regard to case.
bool nameTaken(const QString& storedName, qint64 exceptId)
{
    if (exceptId < 0)
        return !getSqlValue(QStringLiteral("select a_name from jxc_admin where a_name=? collate nocase"), {storedName}).isEmpty();
    return !getSqlValue(QStringLiteral("select a_name from jxc_admin where a_name=? collate nocase and id<>?"),
                        {storedName, exceptId})
                .isEmpty();
}

QString commonRefusal(const TOperatorInput& in)
{
    if (in.name.trimmed().isEmpty())
        return QStringLiteral("用户名称必须填写！");
    if (in.pwd.trimmed() != in.pwd1.trimmed())
        return QStringLiteral("两次密码输入不一致！");
    return {};
}

} // namespace

QString nextOperatorSn()
{
    return getNewSn(QStringLiteral("jxc_admin"), QStringLiteral("a_sn"));
}

QString addOperator(const TOperatorInput& in, QString* newSn)
{
    const QString refusal = commonRefusal(in);
    if (!refusal.isEmpty())
        return refusal;
    const QString name = safeTextLite(in.name.trimmed());
    if (nameTaken(name, -1))
        return QStringLiteral("用户名称不能重复！");
    TransactionGuard tx;
    const QString sn = nextOperatorSn();
    execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_zreoje,a_pwd,a_jy,a_jyt) values (?,?,?,?,?,0,0)"),
            {sn, name, in.roleSn, roundTo(in.zreoje, 2), hashPassword(in.pwd)});
    tx.commit();
    if (newSn)
        *newSn = sn;
    return {};
}

QString modifyOperator(qint64 id, const TOperatorInput& in)
{
    const QString refusal = commonRefusal(in);
    if (!refusal.isEmpty())
        return refusal;
    const QString name = safeTextLite(in.name.trimmed());
    if (nameTaken(name, id))
        return QStringLiteral("用户名称不能重复！");

    const bool builtin = getSqlValue(QStringLiteral("select a_sn from jxc_admin where id=?"), {id}) == kBuiltinAdminSn;
    QString sql = QStringLiteral("update jxc_admin set a_name=?,a_zreoje=?");
    SqlArgs args{name, roundTo(in.zreoje, 2)};
    if (!builtin) {
        sql += QStringLiteral(",r_sn=?,a_jy=?,a_jyt=?");
        args << in.roleSn << (in.disabled ? 1 : 0) << (in.disabled ? 1 : 0);
    }
    if (!in.pwd.trimmed().isEmpty()) {
        sql += QStringLiteral(",a_pwd=?");
        args << hashPassword(in.pwd);
    }
    sql += QStringLiteral(" where id=?");
    args << id;
    const QString oldName = getSqlValue(QStringLiteral("select a_name from jxc_admin where id=?"), {id});
    TransactionGuard tx;
    execSql(sql, args);
    // The operator's skin goes with the name; an operator who renames themselves stays logged
    // in under the new name (screen lock, password change, log).
    if (oldName != name)
        execSql(QStringLiteral("update jxc_skin set a_name=? where a_name=?"), {name, oldName});
    tx.commit();
    if (oldName == gSession.a_name)
        gSession.a_name = name;
    return {};
}

QString operatorDeleteRefusal(const QString& sn, const QString& name)
{
    const QString used = getSqlValue(QStringLiteral("select a_name from (select a_name from jxc_jhd where a_name=? limit 1) "
                                                    "union select a_name from (select a_name from jxc_lsxsd where a_name=? limit 1)"),
                                     {name, name});
    if (!used.isEmpty())
        return QStringLiteral("该操作员已发生过业务，不能删除！");
    if (sn == kBuiltinAdminSn)
        return QStringLiteral("内置系统管理员不能删除！");
    return {};
}

void deleteOperator(const QString& sn)
{
    if (sn == kBuiltinAdminSn)
        return;
    execSql(QStringLiteral("delete from jxc_admin where a_sn=?"), {sn});
}

TOperatorCopy copyOperator(qint64 id)
{
    TOperatorCopy c;
    QSqlQuery q = selectRows(QStringLiteral("select a_name,r_sn,a_pwd,a_zreoje from jxc_admin where id=?"), {id});
    if (!q.next())
        return c;
    c.held = true;
    c.name = QStringLiteral("复制 ") + variantText(q.value(0));
    c.roleSn = variantText(q.value(1));
    c.pwd = variantText(q.value(2));
    c.zreoje = variantText(q.value(3));
    return c;
}

QString pasteOperator(const TOperatorCopy& copy)
{
    if (!copy.held)
        return {};
    TransactionGuard tx;
    const QString sn = nextOperatorSn();
    execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_jy,a_jyt) values (?,?,?,?,?,0,0)"),
            {sn, copy.name + sn, copy.roleSn, copy.pwd, copy.zreoje.toDouble()});
    tx.commit();
    return sn;
}
