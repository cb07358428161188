#include "core/admin/movebooks.h"

#include "core/db/dialect.h"
#include "core/basicdata/goods.h"
#include "core/ledger/ledger.h"
#include "core/db/schema.h"
#include "core/admin/session.h"

#include <QSqlQuery>
#include <cmath>

namespace {

int tableCount(const QSqlDatabase& db)
{
    QSqlQuery q = selectRows(tableCountSql(sqlEngine(db)), {}, db);
    const int n = q.next() ? q.value(0).toInt() : 0;
    return n;
}

bool isNumberColumn(const QString& declaredType)
{
    return dialectColumnType(declaredType, SqlEngine::Postgres) == QLatin1String("double precision");
}

// Row count and the sums of the number columns of a table.
QList<double> figures(const TTableDef& def, const QSqlDatabase& db)
{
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
        runQuery(q, QStringLiteral("select setval(pg_get_serial_sequence('%1','id'),coalesce(max(id),0)+1,false) from %1").arg(def.name));
        q.finish();
    }
}

// The decimals the moved books round with, from their own parameter row, for the recompute: the
// set whose parameters gParams holds need not be the one being moved.
class DecimalsOf
{
public:
    explicit DecimalsOf(const QSqlDatabase& db) : m_saved(gParams)
    {
        QSqlQuery q = selectRows(QStringLiteral("select cs_xsws,cs_cbjs,cs_zjews,cs_jews from jxc_xtcs order by id limit 1"), {}, db);
        if (!q.next())
            return;
        const auto decimals = [](const QVariant& v) {
            const int n = int(v.toDouble());
            return n < 0 || n > 8 ? 2 : n;
        };
        gParams.cs_xsws = decimals(q.value(0));
        gParams.cs_cbjs = decimals(q.value(1));
        gParams.values[QStringLiteral("cs_zjews")] = variantText(q.value(2));
        gParams.cs_jews = QString::number(gParams.on(QStringLiteral("cs_zjews")) ? decimals(q.value(3)) : gParams.cs_xsws);
        gParams.values[QStringLiteral("cs_jews")] = gParams.cs_jews;
    }
    ~DecimalsOf() { gParams = m_saved; }
    DecimalsOf(const DecimalsOf&) = delete;
    DecimalsOf& operator=(const DecimalsOf&) = delete;

private:
    TSystemParameters m_saved;
};

// Recomputes the target's stock ledger of every goods item and the running balance of every
// partner from their first row, with the routines that posting uses.
void recomputeLedgers(const QSqlDatabase& db)
{
    QStringList goods;
    {
        QSqlQuery q = selectRows(QStringLiteral("select distinct g_sn from jxc_goodslist where g_sn<>? order by g_sn"), {kPseudoGoodsSn}, db);
        while (q.next())
            goods << q.value(0).toString();
    }
    StockLedgerRecalc stock(db);
    PreparedSql firstRow(QStringLiteral("select id from jxc_goodslist where g_sn=? order by gl_kdrq,id limit 1"), db);
    for (const QString& g : goods)
        stock.run(firstRow.value({g}).toLongLong(), false);
    QList<QPair<QString, QString>> partners;
    {
        QSqlQuery q = selectRows(QStringLiteral("select distinct k_type,k_ghskh from jxc_ysyfk order by 1,2"), {}, db);
        while (q.next())
            partners << qMakePair(q.value(0).toString(), q.value(1).toString());
    }
    PartnerBalanceRecalc balances(db);
    for (const auto& [kind, code] : partners)
        balances.run(code, kind, QStringLiteral("")); // every row: an empty text, not NULL
}

// The running figures compared after the recompute: a table, the text that names a row to the
// user, and its number columns with their names.
struct LedgerFigures
{
    const char* table;
    const char* what;
    const char* rowName; // an expression naming the row
    QList<QPair<const char*, const char*>> columns;
    const char* where;
};

const QList<LedgerFigures>& ledgerFigures()
{
    static const QList<LedgerFigures> figures = {
        {"jxc_goodslist", "库存台帐", "'商品 '||g_sn||' 单据 '||coalesce(gl_djh,'')",
         {{"gl_sqsl", "上期数量"}, {"gl_sqje", "上期金额"}, {"gl_pjjj", "成本均价"}, {"gl_kc", "结存数量"}, {"gl_kczje", "结存金额"}},
         "g_sn<>'00000000'"},
        {"jxc_goods", "商品资料", "'商品 '||g_sn", {{"g_kc", "库存"}, {"g_pjjj", "成本均价"}, {"g_hyj", "库存金额"}}, "1=1"},
        {"jxc_ysyfk", "往来帐", "k_type||' '||k_ghskh||' 单据 '||coalesce(gl_djh,'')", {{"k_ljje", "累计余额"}}, "1=1"},
        {"jxc_khxx", "客户资料", "'客户 '||kh_sn", {{"kh_lwje", "往来余额"}}, "1=1"},
        {"jxc_ghsxx", "供货商资料", "'供货商 '||ghs_sn", {{"ghs_lwje", "往来余额"}}, "1=1"},
    };
    return figures;
}

// Where the recomputed target parts from the figures the source holds ("" when nowhere). Both
// hold the same rows under the same keys (the row counts were compared before).
QString ledgerDifference(const QSqlDatabase& from, const QSqlDatabase& to)
{
    for (const LedgerFigures& f : ledgerFigures()) {
        QStringList cols{QStringLiteral("id"), QString::fromUtf8(f.rowName)};
        for (const auto& c : f.columns)
            cols << QString::fromLatin1(c.first);
        const QString sql = QStringLiteral("select %1 from %2 where %3 order by id")
                                .arg(cols.join(QLatin1Char(',')), QString::fromLatin1(f.table), QString::fromLatin1(f.where));
        QSqlQuery a = selectRows(sql, {}, from);
        QSqlQuery b = selectRows(sql, {}, to);
        while (a.next() && b.next()) {
            for (int i = 0; i < f.columns.size(); ++i) {
                // a figure never computed (NULL) is 0 to the user, as to the recompute
                const double stored = a.value(2 + i).toDouble();
                const double again = b.value(2 + i).toDouble();
                if (std::fabs(stored - again) <= 1e-9 * std::max(1.0, std::fabs(stored)))
                    continue;
                return QStringLiteral("%1：%2（第 %3 行）的%4，原帐套为 %5，按单据重算为 %6")
                    .arg(QString::fromUtf8(f.what), b.value(1).toString(), b.value(0).toString(),
                         QString::fromUtf8(f.columns[i].second), numberText(stored), numberText(again));
            }
        }
    }
    return {};
}

} // namespace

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
    for (const TTableDef* def : tables) {
        if (!sameFigures(figures(*def, from), figures(*def, to)))
            return TOutcome::refused(QStringLiteral("复制后的数据表 %1 与原帐套不一致（行数或金额合计不同），复制已撤销，目标数据库没有改动。")
                                         .arg(def->name));
    }
    // The copy's ledgers, recomputed from its documents, must stand at the source's figures: a
    // set whose stored running figures do not follow from its documents is not moved as it is.
    {
        const DecimalsOf decimals(from);
        recomputeLedgers(to);
    }
    const QString difference = ledgerDifference(from, to);
    if (!difference.isEmpty())
        return TOutcome::refused(QStringLiteral("复制后按单据重算库存台帐和往来余额，结果与原帐套记录的数字不一致，复制已撤销，目标数据库没有改动。"
                                                "\r\n\r\n%1\r\n\r\n原帐套的台帐数字可能已经损坏，请先检查原帐套。")
                                     .arg(difference));
    tx.commit();
    return TOutcome::ok();
}
