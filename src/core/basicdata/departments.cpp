/*
 * Reads, adds, renames and deletes rows of jxc_dept, and answers the list window's filter and
 * reload questions. Each write runs between a TransactionGuard and its commit. Before deleting,
 * the usage test is repeated inside that transaction, after the operator has answered the
 * question.
 */
#include "core/basicdata/departments.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/db/rowfields.h"
#include "core/common/prompt.h"
#include "core/common/text.h"

#include <QSqlQuery>

namespace {

TDepartment departmentFrom(const QSqlQuery& q)
{
    return TDepartment{fieldId(q), fieldText(q, "de_sn"), fieldText(q, "de_name")};
}

} // namespace

QStringList TDepartment::fields()
{
    return {QStringLiteral("id"), QStringLiteral("de_sn"), QStringLiteral("de_name")};
}

QVariantList TDepartment::values() const
{
    return {id, de_sn, de_name};
}

QList<TDepartment> listDepartments()
{
    QList<TDepartment> list;
    QSqlQuery q = selectRows(QStringLiteral("select id,de_sn,de_name from jxc_dept order by id"));
    while (q.next())
        list << departmentFrom(q);
    return list;
}

std::optional<TDepartment> findDepartment(qint64 id)
{
    QSqlQuery q = selectRows(QStringLiteral("select id,de_sn,de_name from jxc_dept where id=?"), {id});
    if (!q.next())
        return std::nullopt;
    return departmentFrom(q);
}

TBasicResult addDepartment(const QString& typed)
{
    // The name is trimmed before it is cut to kDepartmentNameMax characters, so surrounding blanks
    // do not use up the limit. Text of only blanks ends up empty and is refused.
    const QString trimmed = typed.trimmed().left(kDepartmentNameMax);
    if (trimmed.isEmpty())
        return TBasicResult::refused(QStringLiteral("部门名称必须填写！"));
    TransactionGuard tx;
    // The new code is taken inside the transaction, so the code and the insert that uses it are
    // committed together.
    const QString sn = getNewSn(QStringLiteral("jxc_dept"), QStringLiteral("de_sn"));
    execSql(QStringLiteral("insert into jxc_dept (de_sn,de_name) values (?,?)"), {sn, safeText(trimmed)});
    tx.commit();
    return TBasicResult::done(sn);
}

TBasicResult renameDepartment(qint64 id, const QString& typed)
{
    const QString trimmed = typed.trimmed().left(kDepartmentNameMax);
    if (trimmed.isEmpty())
        return TBasicResult::refused(QStringLiteral("部门名称必须填写！"));
    const QString name = safeText(trimmed);
    TransactionGuard tx;
    // The row is read inside the transaction. A row deleted since the list was shown gets the
    // refusal instead of an update that changes nothing.
    const std::optional<TDepartment> d = findDepartment(id);
    if (!d)
        return TBasicResult::refused(QStringLiteral("该部门已不存在！"));
    execSql(QStringLiteral("update jxc_dept set de_name=? where id=?"), {name, id});
    // Only ledger rows whose ghs_sn is the code and whose ghs_name is still the old name are
    // renamed. This step needs d, which still holds the old name.
    execSql(QStringLiteral("update jxc_goodslist set ghs_name=? where ghs_sn=? and ghs_name=?"), {name, d->de_sn, d->de_name});
    tx.commit();
    return TBasicResult::done(d->de_sn);
}

bool departmentInUse(const QString& deSn)
{
    // getSqlValue yields an empty string when neither table has the code, so any returned value
    // means the department is in use. limit 1 stops at the first match.
    return !getSqlValue(QStringLiteral("select de_sn from jxc_scrkd where de_sn=? union select de_sn from jxc_bmlyd where de_sn=? "
                                       "limit 1"),
                        {deSn, deSn})
                .isEmpty();
}

TBasicResult deleteDepartment(qint64 id)
{
    const std::optional<TDepartment> d = findDepartment(id);
    if (!d)
        return TBasicResult::stopped();
    if (departmentInUse(d->de_sn))
        return TBasicResult::refused(QStringLiteral("该部门已经在使用，不能删除！"));
    if (!askYesNo(QStringLiteral("您确定要删除该部门信息吗！")))
        return TBasicResult::stopped();
    TransactionGuard tx;
    if (departmentInUse(d->de_sn)) // a document saved while the question was open
        return TBasicResult::refused(QStringLiteral("该部门已经在使用，不能删除！"));
    execSql(QStringLiteral("delete from jxc_dept where id=?"), {id});
    tx.commit();
    return TBasicResult::done(d->de_sn);
}

bool departmentMatchesKey(const TDepartment& d, const QString& typed)
{
    const QString key = typed.trimmed();
    // An empty key matches every department, so clearing the filter box shows the whole list.
    return key.isEmpty() || d.de_name.contains(key, Qt::CaseInsensitive) || d.de_sn.contains(key, Qt::CaseInsensitive);
}

bool departmentCallerReloads(const QString& callerForm)
{
    static const QStringList callers = {QStringLiteral("cpjg"), QStringLiteral("scrk"), QStringLiteral("bmly"), QStringLiteral("bmth")};
    // The comparison is exact and case-sensitive.
    return callers.contains(callerForm);
}
