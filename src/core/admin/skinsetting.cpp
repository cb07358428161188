#include "core/admin/skinsetting.h"

#include "core/db/sqlquery.h"

QString storedSkinOf(const QString& operatorName, const QString& fallback)
{
    const std::optional<QString> name =
        PreparedSql(QStringLiteral("select skin_name from jxc_skin where a_name=? order by id limit 1")).optional<QString>({operatorName});
    if (name)
        return name->trimmed().isEmpty() ? fallback : name->trimmed();
    TWriteUnit w({QStringLiteral("jxc_skin")});
    PreparedSql(QStringLiteral("insert into jxc_skin (skin_name,a_name) values (?,?)")).exec({fallback, operatorName});
    w.commit();
    return fallback;
}

QString firstStoredSkin()
{
    return PreparedSql(QStringLiteral("select skin_name from jxc_skin order by id limit 1")).value<QString>({}, QString());
}

void storeSkin(const QString& skinName, const QString& operatorName)
{
    TWriteUnit w({QStringLiteral("jxc_skin")});
    if (operatorName.isEmpty())
        PreparedSql(QStringLiteral("update jxc_skin set skin_name=?")).exec({skinName});
    else
        PreparedSql(QStringLiteral("update jxc_skin set skin_name=? where a_name=?")).exec({skinName, operatorName});
    w.commit();
}
