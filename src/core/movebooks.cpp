/*
 * Copies the account's tables into an empty database and checks the copy before keeping it. Each
 * table present in the source is created in the target and filled row by row with its stored ids,
 * and on PostgreSQL its id sequence is moved past the copied keys. Everything runs in one
 * transaction on the target, which is committed only when every table's row count and
 * number-column sums match the source's.
 */
#include "core/movebooks.h"

#include "core/dialect.h"
#include "core/schema.h"

#include <QSqlQuery>
#include <cmath>

namespace {

int tableCount(const QSqlDatabase& db)
{
    QSqlQuery q = selectRows(tableCountSql(sqlEngine(db)), {}, db);
    // No result row gives 0, which reads as an empty database.
    const int n = q.next() ? q.value(0).toInt() : 0;
    return n;
}

bool isNumberColumn(const QString& declaredType)
{
    // A declared type counts as a number when the dialect maps it to PostgreSQL's double
    // precision, and only those columns get summed.
    return dialectColumnType(declaredType, SqlEngine::Postgres) == QLatin1String("double precision");
}

// Row count and the sums of the number columns of a table.
QList<double> figures(const TTableDef& def, const QSqlDatabase& db)
{
    // The list holds the count first, then one sum per number column in def.columns order, so both
    // databases give lists laid out alike. coalesce turns an empty table's NULL sum into 0.
    QStringList parts{QStringLiteral("count(*)")};
    for (const auto& c : def.columns) {
        if (isNumberColumn(c.second))
            parts << QStringLiteral("coalesce(sum(%1),0)").arg(c.first);
    }
    QSqlQuery q = selectRows(QStringLiteral("select %1 from %2").arg(parts.join(QLatin1Char(',')), def.name), {}, db);
    QList<double> out;
    if (q.next()) {
        for (int i = 0; i < parts.size(); ++i)
            out << q.value(i).toDouble();
    }
    return out;
}

bool sameFigures(const QList<double>& a, const QList<double>& b)
{
    if (a.size() != b.size())
        return false;
    // The tolerance is relative above 1 and absolute below it. For a=1000 the sums may differ by
    // up to 0.001; for a=0.5, by up to 1e-6.
    for (int i = 0; i < a.size(); ++i) {
        // the same doubles summed in another order may differ in the last bits
        if (std::fabs(a[i] - b[i]) > 1e-6 * std::max(1.0, std::fabs(a[i])))
            return false;
    }
    return true;
}

void copyTable(const TTableDef& def, const QSqlDatabase& from, const QSqlDatabase& to)
{
    QStringList columns;
    for (const QString& c : def.columnNames()) {
        // Only columns the source table really has are read and written. The target's other
        // columns are left to their own defaults.
        if (columnExists(def.name, c, from))
            columns << c;
    }
    QSqlQuery read = selectRows(QStringLiteral("select %1 from %2 order by id").arg(columns.join(QLatin1Char(',')), def.name), {}, from);
    PreparedSql write(QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(def.name, columns.join(QLatin1Char(',')),
                               QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                      to);
    SqlArgs row;
    while (read.next()) {
        row.clear();
        for (int i = 0; i < columns.size(); ++i)
            row << read.value(i);
        write.exec(row);
    }
    read.finish();
    if (isPostgres(to)) {
        // rows came with their keys: new rows are numbered after the highest
        QSqlQuery q(to);
        // setval with false makes the next id exactly max(id)+1, or 1 for an empty table.
        runQuery(q, QStringLiteral("select setval(pg_get_serial_sequence('%1','id'),coalesce(max(id),0)+1,false) from %1").arg(def.name));
        q.finish();
    }
}

} // namespace

TOutcome copyBooks(const QSqlDatabase& from, const QSqlDatabase& to, const TCopyProgress& progress)
{
    // Any table already in the target refuses the copy, so nothing there is overwritten.
    if (tableCount(to) > 0)
        return TOutcome::refused(QStringLiteral("目标数据库中已有数据表，系统不会覆盖它。\r\n\r\n请换一个新建的空数据库作为目标。"));
    QList<const TTableDef*> tables;
    for (const TTableDef& def : accountTables()) {
        if (tableExists(def.name, from))
            tables << &def;
    }
    TransactionGuard tx(to);
    createEngineFunctions(to);
    int done = 0;
    for (const TTableDef* def : tables) {
        createTable(*def, to, false);
        copyTable(*def, from, to);
        if (progress)
            progress(++done, tables.size());
    }
    // The check runs after every table is copied, inside the same transaction, so a mismatch
    // returns before the commit below.
    for (const TTableDef* def : tables) {
        if (!sameFigures(figures(*def, from), figures(*def, to)))
            return TOutcome::refused(QStringLiteral("复制后的数据表 %1 与原帐套不一致（行数或金额合计不同），复制已撤销，目标数据库没有改动。")
                                         .arg(def->name));
    }
    tx.commit();
    return TOutcome::ok();
}
