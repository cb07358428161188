/*
 * Saves and reads the single jxc_backup row of timed and exit backup settings. Saving deletes
 * every row and inserts the new one inside one write unit. Loading reads the lowest-id row into a
 * freshly reset TBackupSettingsRow.
 */
#include "core/admin/backupsettings.h"

#include "core/admin/session.h"
#include "core/db/sqlquery.h"

#include <QSqlQuery>

QString saveBackupSettings(const TBackupSettingsRow& row)
{
    if (row.back_path.size() > kBackupPathMax)
        return QStringLiteral("备份路径太长（不能超过%1个字符），请选择较短的路径！").arg(kBackupPathMax);
    // The row is replaced as a whole: both statements or neither.
    TWriteUnit guard({QStringLiteral("jxc_backup")});
    execSql(QStringLiteral("delete from jxc_backup"));
    // back_sj is stored as whole hours, or NULL when the row's QVariant is null; the two flags are
    // stored as 1 or 0.
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (?,?,?,?,?)"),
            {row.back_auto ? 1 : 0, row.back_sj.isNull() ? QVariant() : QVariant(row.back_sj.toInt()), row.back_days,
             row.back_path, row.back_exit ? 1 : 0});
    guard.commit();
    return {};
}

bool loadBackupSettings(TBackupSettingsRow* row)
{
    *row = TBackupSettingsRow();
    QSqlQuery q = selectRows(QStringLiteral("select back_auto,back_sj,back_days,back_path,back_exit from jxc_backup order by id"));
    // With no row, *row keeps the defaults set above and the caller gets false.
    if (!q.next())
        return false;
    row->back_auto = isParamOn(variantText(q.value(0)));
    row->back_sj = q.value(1).isNull() ? QVariant() : QVariant(q.value(1).toInt());
    row->back_days = q.value(2).toInt();
    row->back_path = variantText(q.value(3));
    row->back_exit = isParamOn(variantText(q.value(4)));
    return true;
}
