#include "core/admin/movebooks.h"

#include "core/db/dialect.h"
#include "core/ledger/bookscheck.h"
#include "core/db/schema.h"

#include <QSqlQuery>

namespace {

int tableCount(const QSqlDatabase& db)
{
    QSqlQuery q = selectRows(tableCountSql(sqlEngine(db)), {}, db);
    const int n = q.next() ? q.value(0).toInt() : 0;
    return n;
}

// Whether a copied value is the source's value: the same number (a key, a quantity, an amount to
// its last bit) or the same text, NULL where the source holds NULL. The engines hand a number
// over as an integer or a double, a text as a string: compared by what they hold, not by type.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull;
    const auto isWhole = [](const QVariant& v) { return v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float; };
    if (isNumberValue(a) && isNumberValue(b)) {
        if (isWhole(a) && isWhole(b))
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    return a.toString() == b.toString();
}

// The columns of def the source holds (a set from an older version may lack some).
QStringList sourceColumns(const TTableDef& def, const QSqlDatabase& from)
{
    QStringList columns;
    for (const QString& c : def.columnNames()) {
        if (columnExists(def.name, c, from))
            columns << c;
    }
    return columns;
}

void copyTable(const TTableDef& def, const QSqlDatabase& from, const QSqlDatabase& to)
{
    const QStringList columns = sourceColumns(def, from);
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
        runQuery(q, QStringLiteral("select setval(pg_get_serial_sequence('%1','id'),coalesce(max(id),0)+1,false) from %1").arg(def.name));
        q.finish();
    }
}

// Where the copy of def in to parts from the source in from: the first row (in key order) whose
// value differs in any column, or a row one side lacks; "" when every row is the same.
QString tableDifference(const TTableDef& def, const QSqlDatabase& from, const QSqlDatabase& to)
{
    const QStringList columns = sourceColumns(def, from);
    const QString sql = QStringLiteral("select %1 from %2 order by id").arg(columns.join(QLatin1Char(',')), def.name);
    QSqlQuery a = selectRows(sql, {}, from);
    QSqlQuery b = selectRows(sql, {}, to);
    qint64 rows = 0;
    for (;;) {
        const bool inSource = a.next();
        const bool inCopy = b.next();
        if (!inSource && !inCopy)
            return {};
        if (inSource != inCopy)
            return inSource ? QStringLiteral("原帐套的第 %1 行（编号 %2）在复制后没有").arg(rows + 1).arg(a.value(0).toString())
                            : QStringLiteral("复制后多出第 %1 行（编号 %2）").arg(rows + 1).arg(b.value(0).toString());
        ++rows;
        for (int i = 0; i < columns.size(); ++i) {
            if (sameValue(a.value(i), b.value(i)))
                continue;
            return QStringLiteral("编号 %1 的行的 %2，原帐套为“%3”，复制后为“%4”")
                .arg(a.value(0).toString(), columns.at(i), variantText(a.value(i)), variantText(b.value(i)));
        }
    }
}

} // namespace

QString copyDifference(const QSqlDatabase& from, const QSqlDatabase& to)
{
    for (const TTableDef& def : accountTables()) {
        if (!tableExists(def.name, from))
            continue;
        const QString difference = tableExists(def.name, to) ? tableDifference(def, from, to) : QStringLiteral("复制后没有这个表");
        if (!difference.isEmpty())
            return QStringLiteral("复制后的数据表 %1 与原帐套不一致（%2），").arg(def.name, difference);
    }
    return {};
}

TOutcome copyBooks(const QSqlDatabase& from, const QSqlDatabase& to, const TCopyProgress& progress)
{
    if (tableCount(to) > 0)
        return TOutcome::refused(QStringLiteral("目标数据库中已有数据表，系统不会覆盖它。\r\n\r\n请换一个新建的空数据库作为目标。"));
    QList<const TTableDef*> tables;
    for (const TTableDef& def : accountTables()) {
        if (tableExists(def.name, from))
            tables << &def;
    }
    // the caller's connection keeps no statement of the copy once it is over
    struct DropStatements
    {
        QString conn;
        ~DropStatements() { dropCachedStatements(conn); }
    } dropLater{to.connectionName()};
    TransactionGuard tx(to);
    createEngineFunctions(to);
    int done = 0;
    for (const TTableDef* def : tables) {
        createTable(*def, to, false);
        copyTable(*def, from, to);
        if (progress)
            progress(++done, tables.size());
    }
    // The copy holds what the source holds, row for row and figure for figure.
    if (const QString difference = copyDifference(from, to); !difference.isEmpty())
        return TOutcome::refused(difference + QStringLiteral("复制已撤销，目标数据库没有改动。"));
    // And the books it holds add up, by the check a restored file passes: a set whose ledgers do
    // not follow row from row (a copy torn by a crash) is not moved. The copy's transaction sends
    // nothing meanwhile: a server does not take it for one whose client vanished.
    liftIdleLimit(to);
    const TBooksCheck books = checkLedgers(from);
    if (books.status == TBooksCheck::Status::Stopped)
        return TOutcome::refused(QStringLiteral("已停止检查原帐套的帐目，复制已撤销，目标数据库没有改动。"));
    if (!books.ok())
        return TOutcome::refused(QStringLiteral("原帐套的帐目对不上，复制已撤销，目标数据库没有改动。\r\n\r\n%1\r\n\r\n"
                                                "原帐套的台帐数字可能已经损坏，请先检查原帐套。")
                                     .arg(books.problem));
    tx.commit();
    return TOutcome::ok();
}
