/*
 * Checks operator input and writes jxc_admin rows. Adding and modifying both pass commonRefusal,
 * then a case-blind name check on the trimmed, safeTextLite form, then write inside a TWriteUnit,
 * storing passwords as hashPassword output. Modifying also carries the rename over to jxc_skin and
 * to the session's operator name. Deleting relies on the caller asking operatorDeleteRefusal
 * first; deleteOperator itself only skips the built-in code. Copy and paste pass a TOperatorCopy
 * between them, and the paste writes the stored hash unchanged.
 */
#include "core/admin/operators.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/admin/password.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"
#include "core/common/text.h"


namespace {

// Names are compared in their stored form and, as the old engine did, without regard to case.
bool nameTaken(const QString& storedName, qint64 exceptId)
{
    // addOperator passes -1 and modifyOperator the edited id, so an operator who keeps its own
    // name is not refused.
    return PreparedSql(QStringLiteral("select 1 from jxc_admin where ") + sameTextCondition(QStringLiteral("a_name")) +
                       QStringLiteral(" and id<>?"))
        .optional<int>({storedName, exceptId})
        .has_value();
}

TOutcome commonRefusal(const TOperatorInput& in)
{
    // A name of spaces alone counts as empty.
    if (in.name.trimmed().isEmpty())
        return TOutcome::refused(QStringLiteral("用户名称必须填写！"));
    // Both entries are compared trimmed, the form passwordForm hashes, so "abc " and "abc" agree;
    // two empty entries pass here.
    if (in.pwd.trimmed() != in.pwd1.trimmed())
        return TOutcome::refused(QStringLiteral("两次密码输入不一致！"));
    // no role is taken for granted: a role given by default could be the administrator's
    if (in.roleSn.trimmed().isEmpty())
        return TOutcome::refused(QStringLiteral("请选择所属角色！"));
    return TOutcome::ok();
}

} // namespace

TSelect operatorList()
{
    TSelect s;
    s.sql = QStringLiteral("select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn");
    s.order = {{QStringLiteral("id"), false, false}};
    s.key = QStringLiteral("a_sn");
    s.tables = {QStringLiteral("jxc_admin"), QStringLiteral("jxc_role")};
    return s;
}

std::optional<TRecord> operatorRecord(qint64 id)
{
    return readRecord(QStringLiteral("select a_sn,a_name,r_sn,a_zreoje,a_jy from jxc_admin where id=?"), {id});
}

QString nextOperatorSn()
{
    return getNewSn(QStringLiteral("jxc_admin"), QStringLiteral("a_sn"));
}

TOutcome addOperator(const TOperatorInput& in, QString* newSn)
{
    const TOutcome refusal = commonRefusal(in);
    if (!refusal)
        return refusal;
    // The name is checked for duplicates in the same trimmed, safeTextLite form that is stored.
    const QString name = safeTextLite(in.name.trimmed());
    if (nameTaken(name, -1))
        return TOutcome::refused(QStringLiteral("用户名称不能重复！"));
    TWriteUnit tx({QStringLiteral("jxc_admin")});
    // The new code is taken inside the write unit that also inserts the row.
    const QString sn = nextOperatorSn();
    // The amount is stored rounded to 2 places (3.14159 becomes 3.14), and a_jy and a_jyt start at
    // 0, the value modifyOperator writes for an enabled operator.
    execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_zreoje,a_pwd,a_jy,a_jyt) values (?,?,?,?,?,0,0)"),
            {sn, name, in.roleSn, roundTo(in.zreoje, 2), hashPassword(in.pwd)});
    tx.commit();
    if (newSn)
        *newSn = sn;
    return TOutcome::ok();
}

TOutcome modifyOperator(qint64 id, const TOperatorInput& in)
{
    const TOutcome refusal = commonRefusal(in);
    if (!refusal)
        return refusal;
    const QString name = safeTextLite(in.name.trimmed());
    if (nameTaken(name, id))
        return TOutcome::refused(QStringLiteral("用户名称不能重复！"));

    // The built-in administrator is known by its a_sn; an id with no row reads "" and is treated
    // as an ordinary operator.
    const bool builtin = PreparedSql(QStringLiteral("select a_sn from jxc_admin where id=?")).value<QString>({id}, QString())
                         == kBuiltinAdminSn;
    QString sql = QStringLiteral("update jxc_admin set a_name=?,a_zreoje=?");
    SqlArgs args{name, roundTo(in.zreoje, 2)};
    // For the built-in administrator, r_sn, a_jy and a_jyt stay out of the update, so they keep
    // their stored values.
    if (!builtin) {
        sql += QStringLiteral(",r_sn=?,a_jy=?,a_jyt=?");
        args << in.roleSn << (in.disabled ? 1 : 0) << (in.disabled ? 1 : 0);
    }
    // An empty (after trimming) password leaves a_pwd out of the update.
    if (!in.pwd.trimmed().isEmpty()) {
        sql += QStringLiteral(",a_pwd=?");
        args << hashPassword(in.pwd);
    }
    sql += QStringLiteral(" where id=?");
    args << id;
    // The old name is read before the update, since jxc_skin rows and the session are matched by
    // it.
    const QString oldName = PreparedSql(QStringLiteral("select a_name from jxc_admin where id=?")).value<QString>({id}, QString());
    // jxc_skin is in the unit, so the name and the skin rows commit together or not at all.
    TWriteUnit tx({QStringLiteral("jxc_admin"), QStringLiteral("jxc_skin")});
    execSql(sql, args);
    // The operator's skin goes with the name; an operator who renames themselves stays logged
    // in under the new name (screen lock, password change, log).
    if (oldName != name)
        PreparedSql(QStringLiteral("update jxc_skin set a_name=? where a_name=?")).exec({name, oldName});
    tx.commit();
    // The non-empty check keeps a missing row ("") from matching an empty session name.
    if (!oldName.isEmpty() && oldName == gSession.a_name)
        gSession.a_name = name;
    return TOutcome::ok();
}

TOutcome operatorDeleteRefusal(const QString& sn, const QString& name)
{
    // The union returns at most one row, and only when the name appears in jxc_jhd or jxc_lsxsd.
    // This check comes first, so a built-in administrator with business gets the business refusal.
    if (PreparedSql(QStringLiteral("select 1 from (select a_name from jxc_jhd where a_name=? limit 1) as a "
                                   "union select 1 from (select a_name from jxc_lsxsd where a_name=? limit 1) as b"))
            .optional<int>({name, name}))
        return TOutcome::refused(QStringLiteral("该操作员已发生过业务，不能删除！"));
    if (sn == kBuiltinAdminSn)
        return TOutcome::refused(QStringLiteral("内置系统管理员不能删除！"));
    return TOutcome::ok();
}

void deleteOperator(const QString& sn)
{
    // The built-in code is skipped here as well, even when the caller did not ask for the refusal
    // first.
    if (sn == kBuiltinAdminSn)
        return;
    TWriteUnit tx({QStringLiteral("jxc_admin")});
    PreparedSql(QStringLiteral("delete from jxc_admin where a_sn=?")).exec({sn});
    tx.commit();
}

TOperatorCopy copyOperator(qint64 id)
{
    // held is true only when a row was found; an unknown id gives the default copy with held
    // false. a_zreoje is read as text.
    const auto copy = PreparedSql(QStringLiteral("select a_name,r_sn,a_pwd,a_zreoje from jxc_admin where id=?"))
                          .row<TOperatorCopy>({id}, [](const TSqlRow& r) {
                              return TOperatorCopy{true, QStringLiteral("复制 ") + r.get<QString>(0), r.get<QString>(1),
                                                   r.get<QString>(2), r.get<QString>(3)};
                          });
    return copy.value_or(TOperatorCopy());
}

QString pasteOperator(const TOperatorCopy& copy)
{
    // A copy that holds nothing adds no row and returns "".
    if (!copy.held)
        return {};
    TWriteUnit tx({QStringLiteral("jxc_admin")});
    const QString sn = nextOperatorSn();
    // The name gets the new code appended, e.g. the held name followed by 100007. The stored hash
    // is written as it is, so the pasted operator logs in with the copied password.
    execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_jy,a_jyt) values (?,?,?,?,?,0,0)"),
            {sn, copy.name + sn, copy.roleSn, copy.pwd, copy.zreoje.toDouble()});
    tx.commit();
    return sn;
}
