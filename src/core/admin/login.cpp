/*
 * Checks operator logins against jxc_admin and lists the account sets and operators the login
 * offers. A stored password is either a pbkdf2 hash or the older passwordForm text, and both are
 * accepted. After a login by the older form, that row is rewritten with a hash. holdOperator must
 * succeed before a login counts, so one operator cannot be logged in on two machines.
 */
#include "core/admin/login.h"

#include "core/admin/accountsets.h"
#include "core/admin/password.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
bool isHashed(const QString& stored)
{
    return stored.startsWith(QLatin1String("pbkdf2$"));
}
} // namespace

bool storedPasswordMatches(const QString& typed, const QString& stored)
{
    return isHashed(stored) ? verifyPassword(typed, stored) : passwordForm(typed) == stored;
}

QList<TLoginSet> loginAccountSets()
{
    QList<TLoginSet> sets;
    // Only sets that are not forbidden are listed, the default set first and the rest by code.
    for (const TAccountSet& s : listAccountSets(QStringLiteral("where zt_forbid=0 order by zt_default desc,zt_sn")))
        sets << TLoginSet{s.zt_name, s.zt_dbname, s.place()};
    return sets;
}

QList<TLoginOperator> loginOperators()
{
    const auto make = [](const TSqlRow& r) { return TLoginOperator{r.get<QString>(0), r.get<QString>(1)}; };
    try {
        return PreparedSql(QStringLiteral("select a_name,a_sn from jxc_admin where a_jyt=0 order by id")).rows<TLoginOperator>({}, make);
    } catch (const DbError&) {
        // an older database without the disabled flag lists every operator
        return PreparedSql(QStringLiteral("select a_name,a_sn from jxc_admin order by id")).rows<TLoginOperator>({}, make);
    }
}

bool hasEmptyPassword(const QString& operatorName)
{
    const QString stored = PreparedSql(QStringLiteral("select a_pwd from jxc_admin where a_name=? order by id limit 1"))
                               .value<QString>({operatorName}, QString());
    // For a hashed row, an empty password is found by verifying the empty text against the hash.
    return isHashed(stored) ? verifyPassword(QString(), stored) : stored.isEmpty();
}

QString loginElsewhereText(const QString& operatorName)
{
    return QStringLiteral("操作员“%1”正在另一台机器上使用本帐套，同一个操作员不可以同时在不同的机器上登录。\r\n\r\n"
                          "请用其他操作员登录，或先在那台机器上退出登录。")
        .arg(operatorName);
}

TResult<QString> checkLogin(const QString& operatorName, const QString& typed)
{
    bool matched = false;
    bool disabled = false;
    QString roleSn;
    qint64 legacyId = -1;
    {
        PreparedSql s(QStringLiteral("select * from jxc_admin where a_name=? order by id"));
        QSqlQuery& q = s.exec({operatorName});
        // Several rows may share a name. The first by id whose password matches decides the role,
        // the disabled flag and whether the row needs rehashing.
        while (q.next()) {
            const QSqlRecord rec = q.record();
            const QString stored = variantText(rec.value(QStringLiteral("a_pwd")));
            if (!storedPasswordMatches(typed, stored))
                continue;
            matched = true;
            roleSn = variantText(rec.value(QStringLiteral("r_sn")));
            if (!isHashed(stored))
                legacyId = rec.value(QStringLiteral("id")).toLongLong();
            // Older databases may lack a_jyt; then the operator counts as enabled.
            const int jyt = rec.indexOf(QStringLiteral("a_jyt"));
            disabled = jyt >= 0 && variantText(rec.value(jyt)).toInt() != 0;
            break;
        }
        q.finish();
    }
    if (!matched)
        return TResult<QString>::refused(kLoginBadPassword);
    if (disabled)
        return TResult<QString>::refused(kLoginDisabled);
    // The hold is taken only after the password and disabled checks pass, so a refused login never
    // holds the operator.
    if (!holdOperator(operatorName))
        return TResult<QString>::refused(loginElsewhereText(operatorName));
    // legacyId is set only when the matching row still holds the older form. Its password is
    // replaced by a hash of the typed text in one write unit.
    if (legacyId >= 0) {
        TWriteUnit w({QStringLiteral("jxc_admin")});
        PreparedSql(QStringLiteral("update jxc_admin set a_pwd=? where id=?")).exec({hashPassword(typed), legacyId});
        w.commit();
    }
    return roleSn;
}
