/*
 * Answers whether the current operator's role, or a named operator's role, holds a right. It reads
 * one module column of jxc_role as a string of '0'/'1' characters and tests one 1-based position
 * in it. It also appends audit rows to jxc_log, stamped with the current time and the session's
 * operator.
 */
#include "core/admin/rights.h"

#include "core/db/dbo.h"
#include "core/admin/session.h"

#include <QDateTime>
#include <QSet>

namespace {
// Only the module columns of jxc_role may be named; anything else grants nothing.
bool isRightColumn(const QString& column)
{
    static const QSet<QString> cols = {QStringLiteral("cggl"), QStringLiteral("xsgl"), QStringLiteral("kcgl"),
                                       QStringLiteral("tjgl"), QStringLiteral("wlzk"), QStringLiteral("qtcz"),
                                       QStringLiteral("rcgl")};
    return cols.contains(column);
}
} // namespace

bool rightGranted(const QString& rights, int position)
{
    // Positions are 1-based. For "1010", position 3 reads index 2 and grants; positions 0 and 5
    // fall outside the string and grant nothing.
    if (position < 1 || position > rights.size())
        return false;
    return rights.at(position - 1) == QLatin1Char('1');
}

bool checkRight(const QString& column, int position)
{
    // The column name is formatted into the SQL text, so only the listed names ever reach the
    // query.
    if (!isRightColumn(column))
        return false;
    const QString rights = getSqlValue(QStringLiteral("select %1 from jxc_role where r_sn=?").arg(column), {gSession.r_sn});
    return rightGranted(rights, position);
}

bool checkOperatorRight(const QString& column, int position, const QString& operatorName)
{
    if (!isRightColumn(column))
        return false;
    const QString rights = getSqlValue(
        QStringLiteral("select a.%1 from jxc_role a,jxc_admin b where a.r_sn=b.r_sn and b.a_name=?").arg(column),
        {operatorName});
    return rightGranted(rights, position);
}

void writeLog(const QString& note)
{
    execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (?,?,?)"),
            {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), gSession.a_name, note.left(kLogNoteLength)});
}
