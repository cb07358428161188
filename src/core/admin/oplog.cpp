/*
 * Builds the log viewer's paged query over jxc_log for a period and a search key, and empties the
 * table inside a write unit.
 */
#include "core/admin/oplog.h"

#include "core/db/sqlquery.h"
#include "core/common/text.h"

TSelect logList(const QString& from, const QString& to, const QString& typedKey)
{
    // The cleaned key is wrapped in % for a contains match; an empty key gives "%%", which matches
    // any non-null note or operator.
    const QString pattern = QStringLiteral("%") + safeText(cutSearchText(typedKey.trimmed())) + QStringLiteral("%");
    TSelect s;
    s.sql = QStringLiteral("select * from jxc_log where log_time>=? and log_time<=? and (log_note like ? or a_name like ?)");
    // The end date gets 23:59:59 appended so that the rows of its last day fall inside the upper
    // bound.
    s.args = {from, to + QStringLiteral(" 23:59:59"), pattern, pattern};
    s.order = {{QStringLiteral("id"), true, false}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_log")};
    return s;
}

void clearLog()
{
    TWriteUnit w({QStringLiteral("jxc_log")});
    PreparedSql(QStringLiteral("delete from jxc_log")).exec();
    w.commit();
}
