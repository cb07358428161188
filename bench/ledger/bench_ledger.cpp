// The ledger engine against a generated account database: 2,000 goods, 300 partners and a
// million stock-ledger rows over two years with their partner-ledger rows (and a small one of
// 10,000 rows for comparison). Run by hand: see bench/README.md.
//
// The databases are made once into $ORV_BENCH_DIR (default: <temp>/orvanta-bench) and reused;
// delete that folder to make them again.
#include "benchbooks.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/ledger/ledger.h"
#include "core/common/paths.h"
#include "core/ledger/posting.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Generates two account databases of goods, partners and ledger rows, then times the ledger engine
// on them with Google Benchmark: auditing a pending purchase receipt dated today or a year back,
// recalcStockLedger against a hand-written SQLite update loop, and recalcBalances for one partner
// or for all. generate skips a database whose marker exists (and, locally, whose file exists).
// useDatabase switches the shared connection and reloads the system parameters before each
// benchmark. Each benchmark times only its core work with steady_clock and passes it to
// SetIterationTime, doing setup and undo outside that window. record keeps per-benchmark means in
// g_seconds and g_rows, which summary reads under the exact names registered in main.
const QString kBigDb = QStringLiteral("bench_1m.mdb");
const QString kSmallDb = QStringLiteral("bench_10k.mdb");
constexpr int kGoods = 2000;
constexpr int kSuppliers = 150;
constexpr int kCustomers = 150;
constexpr int kDays = 730;
constexpr int kLinesPerDocument = 5;
constexpr int kReceiptLines = 50;
// generate sends one in ten customer-side documents here and draws every other customer from
// 300002 upward, so this partner gets only those. Worked: 1,000,000 / 5 = 200,000 documents, half
// of them xs or xt, so 100,000 customer documents, and a tenth of those is about 10,000 partner
// rows.
const QString kBusyCustomer = QStringLiteral("300001"); // the partner with about 10,000 rows

// Filled by record and read by summary and the server branch of main; the keys must equal the
// names given to RegisterBenchmark and record.
std::map<std::string, double> g_seconds; // mean seconds of the timed part, by benchmark
// Stays 0 for the audits dated today, because BM_AuditReceipt passes 0 rows when daysBack is 0.
std::map<std::string, double> g_rows;    // rows handled per iteration, by benchmark

QString goodsSn(int i)
{
    return benchGoodsSn(i);
}

QString dateText(const QDate& d)
{
    // Year-first, zero-padded text, so the text comparisons on gl_kdrq in rowsFrom and the ledger
    // queries order the same way as the dates.
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// On a server (benchOnServer) the databases bench_1m and bench_10k are made when missing.
bool onServer()
{
    return benchOnServer();
}

TServerSet serverSet(const QString& database)
{
    return benchServerSet(database);
}

// On a server, the books last connected by connectBooks; useDatabase compares against this instead
// of accountFile, and generate clears it after closing so that the next connect is not skipped.
QString g_serverBooks;

void connectBooks(const QString& file)
{
    if (!onServer()) {
        F_DataModule()->connectAccountDb(file);
        return;
    }
    connectBenchBooks(file);
    g_serverBooks = file;
}

void useDatabase(const QString& file)
{
    // Reconnects only when another file is current, so the repeated calls from each benchmark cost
    // little; the session and system parameters are still reset on every call, including the call
    // made right after createAllTables.
    if (onServer() ? g_serverBooks != file : F_DataModule()->accountFile() != file)
        connectBooks(file);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    loadSystemParameters();
}

// Generates an account database with ledgerRows stock-ledger rows in documents of five lines,
// dated over the two years up to today, and recomputes both ledgers from their first rows.
void generate(const QString& file, qint64 ledgerRows)
{
    // The marker is written only as generate's last step, so an interrupted generation leaves no
    // marker and runs again. Locally the database file must also exist, so deleting the file alone
    // is enough to rebuild it.
    const QString done = benchBookMarker(file);
    if (QFile::exists(done) && (onServer() || QFile::exists(dataPath(file))))
        return;
    std::fprintf(stderr, "generating %s (%lld ledger rows) ...\n", qPrintable(dataPath(file)), static_cast<long long>(ledgerRows));
    // The connection is closed and g_serverBooks cleared before the database is made again, so
    // that connectBooks reconnects to the new one; locally the old file is removed so
    // createAllTables starts from an empty file.
    if (onServer()) {
        F_DataModule()->closeAccountDb();
        g_serverBooks.clear();
        makeBenchServerDatabase(file);
    } else {
        QFile::remove(dataPath(file));
    }
    connectBooks(file);
    createAllTables();
    // The file is already current here, so nothing reconnects; this only sets the session and
    // loads the parameters now that the tables exist.
    useDatabase(file);

    // Fixed seed: every generation of the same size draws the same prices, kinds, partners and
    // quantities, and only the dates move with the current date.
    std::mt19937 rng(20240601);
    // Bounds are inclusive at both ends; each call builds a new distribution that draws from the
    // one shared engine.
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Indexed by goods number 1..kGoods; element 0 is never used.
    std::vector<double> price(kGoods + 1);
    {
        TransactionGuard tx;
        PreparedSql goods(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_cgpl,g_xspl,g_jy,"
                                         "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,g_dzll,g_hyj,g_gdcbj) "
                                         "values (?,?,'',1,?,?,0,0,0,0,?,'100001',2,'1000','个',1,0,0)"));
        for (int i = 1; i <= kGoods; ++i) {
            // Whole cents from 5.00 to 100.00, for example 1234 gives 12.34. The sale price stored
            // beside it is 1.3 times that, which gives 16.042.
            price[i] = uniform(500, 10000) / 100.0;
            // The placeholders are bound in order to g_sn, g_name, g_jj, g_sj and g_pjjj, so g_jj
            // and g_pjjj both receive the cost price.
            goods.exec({goodsSn(i), QStringLiteral("商品%1").arg(i), price[i], price[i] * 1.3, price[i]});
        }
        PreparedSql supplier(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_lwje,ghs_default,ghs_forbid) "
                                            "values (?,?,0,0,0)"));
        // Suppliers are numbered 200001..200150 and customers 300001..300150; the document loop
        // below draws from these ranges.
        for (int i = 1; i <= kSuppliers; ++i)
            supplier.exec({QString::number(200000 + i), QStringLiteral("供应商%1").arg(i)});
        PreparedSql customer(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_address,kh_lwje,kh_default,kh_forbid) "
                                            "values (?,?,'',0,0,0)"));
        for (int i = 1; i <= kCustomers; ++i)
            customer.exec({QString::number(300000 + i), QStringLiteral("客户%1").arg(i)});
        tx.commit();
    }

    // 1,000,000 rows give 200,000 documents and 10,000 rows give 2,000. Any remainder of
    // ledgerRows / 5 is dropped.
    const qint64 documents = ledgerRows / kLinesPerDocument;
    // kDays - 1 days back, so the range covers 730 days including today.
    const QDate first = QDate::currentDate().addDays(-(kDays - 1));
    {
        TransactionGuard tx;
        PreparedSql row(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,dw_name,gl_dj,gl_sl,"
                                       "gl_zje,gl_lr,ghs_sn,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje,gl_checker,gl_chkrq) "
                                       "values (?,?,?,?,?,'个',?,?,?,0,?,0,0,0,0,0,'admin',?)"));
        PreparedSql partner(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,"
                                           "k_flag,k_type,k_djlx,k_djtxt,k_ghskh,a_name,u_sn) "
                                           "values (?,?,'',?,?,0,0,0,1,?,?,?,?,'admin','')"));
        QDate previous;
        int serial = 10000; // serials of a day stay far below the receipt's 99001
        for (qint64 d = 0; d < documents; ++d) {
            // Integer division spreads the documents evenly over the days. With 200,000 documents,
            // about 274 fall on each day, and the last one (d = 199,999) maps to day 729, which is
            // today.
            const QDate day = first.addDays(static_cast<int>(d * kDays / documents));
            // The serial restarts each day, so a document number (kind + yyMMdd + serial) is
            // unique only within its kind and day; for example the first sale of a day ends in
            // 10001.
            if (day != previous)
                serial = 10000;
            previous = day;
            ++serial;
            const QString date = dateText(day);
            const int pick = uniform(0, 99);
            // Draws 0..99: 0-44 give cj (45%), 45-89 xs (45%), 90-94 ct (5%) and 95-99 xt (5%).
            const char* flag = pick < 45 ? "cj" : pick < 90 ? "xs" : pick < 95 ? "ct" : "xt";
            // The first letter c marks the purchase side and the second letter t marks a return.
            const bool purchase = flag[0] == 'c';
            const bool isReturn = flag[1] == 't';
            QString partnerSn;
            if (purchase)
                partnerSn = QString::number(200000 + uniform(1, kSuppliers));
            else
                partnerSn = uniform(0, 9) == 0 ? kBusyCustomer : QString::number(300000 + uniform(2, kCustomers));
            const QString kind = QString::fromLatin1(flag).toUpper();
            const QString djh = kind + day.toString(QStringLiteral("yyMMdd")) + QString::number(serial);
            double total = 0;
            for (int l = 0; l < kLinesPerDocument; ++l) {
                const int g = uniform(1, kGoods);
                // Purchases take 1..20 units at cost, and sales take 1..10 units at 1.3 times
                // cost.
                const double qty = purchase ? uniform(1, 20) : uniform(1, 10);
                const double unit = purchase ? price[g] : price[g] * 1.3;
                // Returns negate the quantity and the amount, but the unit price stays positive.
                const double sign = isReturn ? -1.0 : 1.0;
                total += qty * unit;
                // Binds gl_flag, gl_djh, gl_kdrq, g_sn, g_name, gl_dj, gl_sl, gl_zje, ghs_sn and
                // gl_chkrq. The partner number goes into ghs_sn on both sides, and the running
                // columns are inserted as 0 for recomputeBothLedgers to fill in.
                row.exec({QString::fromLatin1(flag), djh, date, goodsSn(g), QStringLiteral("商品%1").arg(g), unit, sign * qty,
                          sign * qty * unit, partnerSn, date});
            }
            const double sign = isReturn ? -1.0 : 1.0;
            // Pays 0..100% of the total; for example, a total of 200 with a draw of 37 gives 74.
            const double paid = total * uniform(0, 100) / 100.0;
            // One partner row per document: the signed total goes to k_yfje and the signed payment
            // to k_sfje. The upper-case kind is used for both k_djlx and k_djtxt.
            partner.exec({djh, date, sign * total, sign * paid, purchase ? QStringLiteral("ghs") : QStringLiteral("kh"), kind,
                          kind, partnerSn});
        }
        tx.commit();
    }

    // The running columns of both ledgers were inserted as zeros and are filled here; the marker
    // comes only after the checkpoint.
    recomputeBothLedgers();
    checkpointDatabase();
    QFile marker(done);
    // Opening for writing creates the empty marker file, and the file is closed when marker goes
    // out of scope.
    marker.open(QIODevice::WriteOnly);
}

// A pending purchase receipt of 50 goods spread over the range, for the first supplier.
QString pendingReceipt(const QString& date)
{
    // The serial 99001 is fixed, so every receipt made for one date has the same number.
    // removeReceipt must delete it before the next iteration inserts it again.
    const QString djh = QStringLiteral("CJ") + QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyMMdd"))
                        + QStringLiteral("99001");
    TransactionGuard tx;
    PreparedSql line(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,jh_zsl,g_zhxs,g_tmbz,dw_name,g_sptm,"
                                    "a_name,t_ph,t_lh) values (?,?,?,?,?,?,1,'','个','','admin','','')"));
    double total = 0;
    for (int i = 0; i < kReceiptLines; ++i) {
        // Goods 1, 41, 81, ..., 1961, since 2000 / 50 = 40; receiptGoods must list the same
        // numbers.
        const int g = 1 + i * (kGoods / kReceiptLines);
        const double qty = 3 + i % 7;
        total += qty * 12.5;
        line.exec({djh, 12.5, qty, qty * 12.5, goodsSn(g), qty});
    }
    // Writes the header for supplier 200001 with j_yfje set to the total and j_sfje to half of it;
    // the lines and the header go in one transaction.
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,"
                           "j_checker,j_chkrq,j_yhje,j_th,gl_djh2,j_jsfs) values (?,'200001','',?,?,?,'','','admin',0,'','',0,0,'',1)"),
            {djh, date, total, total / 2});
    tx.commit();
    return djh;
}

// Takes the audited receipt back out (restoring both ledgers) and deletes it.
void removeReceipt(const QString& djh)
{
    // Cleared first, so that an "ok" left from the previous iteration cannot hide a failed cancel.
    gHandOff.unpostResult.clear();
    unpostPurchaseReceipt(djh);
    // A failed cancel is only reported; the receipt rows are deleted either way.
    if (gHandOff.unpostResult != QLatin1String("ok"))
        std::fprintf(stderr, "cancel of %s failed\n", qPrintable(djh));
    TransactionGuard tx;
    execSql(QStringLiteral("delete from jxc_jhsp where gl_djh=?"), {djh});
    execSql(QStringLiteral("delete from jxc_jhd where gl_djh=?"), {djh});
    tx.commit();
}

QStringList receiptGoods()
{
    QStringList g;
    for (int i = 0; i < kReceiptLines; ++i)
        g << goodsSn(1 + i * (kGoods / kReceiptLines));
    return g;
}

// Ledger rows of the receipt's goods dated on or after the date: what a back-dated receipt walks.
std::vector<qint64> rowsFrom(const QString& date)
{
    std::vector<qint64> ids;
    // One prepared statement serves all 50 goods. finish releases each result set before the next
    // exec, and the ids come out grouped by goods, each group in date and id order.
    PreparedSql q(QStringLiteral("select id from jxc_goodslist where g_sn=? and gl_kdrq>=? order by gl_kdrq,id"));
    for (const QString& g : receiptGoods()) {
        QSqlQuery& r = q.exec({g, date});
        while (r.next())
            ids.push_back(r.value(0).toLongLong());
        r.finish();
    }
    return ids;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void record(benchmark::State& state, const std::string& name, double seconds, double rows)
{
    // seconds is the total over all iterations, so the stored value is the mean. The counter is
    // rows × iterations / seconds; for example, 10,000 rows over 5 iterations in 2 s gives 25,000
    // rows/s. With rows of 0 no counter is set.
    g_seconds[name] = seconds / static_cast<double>(state.iterations());
    g_rows[name] = rows;
    if (rows > 0)
        state.counters["rows/s"] = benchmark::Counter(rows * static_cast<double>(state.iterations()) / seconds);
}

void BM_AuditReceipt(benchmark::State& state, const QString& file, int daysBack, const std::string& name)
{
    useDatabase(file);
    const QString date = dateText(QDate::currentDate().addDays(-daysBack));
    // Counted once before the loop, because each iteration removes its receipt again and leaves
    // the same rows in place.
    const double walked = static_cast<double>(rowsFrom(date).size());
    double total = 0;
    for (auto _ : state) {
        // Making and removing the receipt both fall outside the timed window; only the audit and
        // the optional checkpoint are measured.
        const QString djh = pendingReceipt(date);
        const auto start = std::chrono::steady_clock::now();
        const AuditResult r = auditPurchaseReceipt(djh);
        // When benchCheckpointEach is set, the passive checkpoint counts as part of the audit's
        // time.
        if (benchCheckpointEach())
            checkpointPassive();
        const double s = secondsSince(start);
        state.SetIterationTime(s);
        total += s;
        if (r != AuditResult::Posted)
            state.SkipWithError("the audit did not post");
        removeReceipt(djh);
    }
    record(state, name, total, daysBack > 0 ? walked : 0);
}

// recalcStockLedger over every later row of the receipt's 50 goods from one year back, each row
// spoiled beforehand (outside the timing) so that every row has to be written.
void BM_RecalcStockLedger(benchmark::State& state)
{
    useDatabase(kBigDb);
    const QString date = dateText(QDate::currentDate().addDays(-365));
    const std::vector<qint64> ids = rowsFrom(date);
    std::vector<qint64> firstIds;
    {
        // The earliest row of each goods on or after the date, the starting point
        // recalcStockLedger is given, so that one call per goods covers all the rows in ids.
        PreparedSql q(QStringLiteral("select id from jxc_goodslist where g_sn=? and gl_kdrq>=? order by gl_kdrq,id limit 1"));
        for (const QString& g : receiptGoods())
            firstIds.push_back(q.value({g, date}).toLongLong());
    }
    double total = 0;
    for (auto _ : state) {
        {
            TransactionGuard tx;
            // Every row is set to gl_kc = -1 outside the timing, so the recalculation must write
            // each row back.
            PreparedSql spoil(QStringLiteral("update jxc_goodslist set gl_kc=-1 where id=?"));
            for (qint64 id : ids)
                spoil.exec({id});
            tx.commit();
        }
        const auto start = std::chrono::steady_clock::now();
        TransactionGuard tx;
        // All 50 goods are recalculated in one transaction, so the commit time is measured too.
        for (qint64 id : firstIds)
            recalcStockLedger(QString::number(id), QStringLiteral("0"));
        tx.commit();
        const double s = secondsSince(start);
        state.SetIterationTime(s);
        total += s;
    }
    record(state, "recalcStockLedger", total, static_cast<double>(ids.size()));
}

// The same rows through the SQLite library directly: one transaction, one prepared UPDATE per
// row writing the five running columns. Each row is spoiled first (outside the timing), as for
// recalcStockLedger: SQLite leaves a page untouched when a row is rewritten with the bytes it
// already holds, so writing unchanged values would measure nothing.
void BM_RawSqliteLoop(benchmark::State& state)
{
    useDatabase(kBigDb);
    const QString date = dateText(QDate::currentDate().addDays(-365));
    struct Row
    {
        qint64 id;
        double v[5];
    };
    std::vector<Row> rows;
    {
        // The five running values are read before any spoiling, so writing them back restores each
        // row exactly.
        PreparedSql q(QStringLiteral("select gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje from jxc_goodslist where id=?"));
        for (qint64 id : rowsFrom(date)) {
            QSqlQuery& r = q.exec({id});
            r.next();
            Row row{id, {}};
            for (int i = 0; i < 5; ++i)
                row.v[i] = r.value(i).toDouble();
            r.finish();
            rows.push_back(row);
        }
    }
    // This is a second connection to the same file, beside the program's own; the busy timeout
    // lets it wait up to 10 s for locks the other connection holds.
    sqlite3* db = nullptr;
    if (sqlite3_open(dataPath(kBigDb).toUtf8().constData(), &db) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        return;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "pragma synchronous=FULL", nullptr, nullptr, nullptr);
    double total = 0;
    for (auto _ : state) {
        {
            TransactionGuard tx;
            PreparedSql spoil(QStringLiteral("update jxc_goodslist set gl_kc=-1 where id=?"));
            for (const Row& r : rows)
                spoil.exec({r.id});
            tx.commit();
        }
        const auto start = std::chrono::steady_clock::now();
        // "begin immediate" takes the write lock at the start. The statement is prepared and
        // finalized inside the timed window on every iteration, just as the library path pays for
        // its own work.
        sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "update jxc_goodslist set gl_sqsl=?,gl_sqje=?,gl_pjjj=?,gl_kc=?,gl_kczje=? where id=?", -1, &st,
                           nullptr);
        for (const Row& r : rows) {
            for (int i = 0; i < 5; ++i)
                sqlite3_bind_double(st, i + 1, r.v[i]);
            sqlite3_bind_int64(st, 6, r.id);
            // A failed step only marks the benchmark; the loop still goes on over the remaining
            // rows.
            if (sqlite3_step(st) != SQLITE_DONE)
                state.SkipWithError("update failed");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        const double s = secondsSince(start);
        state.SetIterationTime(s);
        total += s;
    }
    sqlite3_close(db);
    record(state, "raw SQLite loop", total, static_cast<double>(rows.size()));
}

// recalcBalances with every balance spoiled beforehand: one partner of about 10,000 rows, or
// every partner in one transaction.
void BM_RecalcBalances(benchmark::State& state, bool everyPartner)
{
    useDatabase(kBigDb);
    std::vector<std::pair<QString, QString>> partners;
    if (everyPartner) {
        // Every distinct pair of kind and partner number in the partner ledger, bound to
        // recalcBalances as partner then kind.
        QSqlQuery q = selectRows(QStringLiteral("select distinct k_type,k_ghskh from jxc_ysyfk"));
        while (q.next())
            partners.emplace_back(q.value(0).toString(), q.value(1).toString());
    } else {
        partners.emplace_back(QStringLiteral("kh"), kBusyCustomer);
    }
    const double rows = everyPartner ? getSqlDouble(QStringLiteral("select count(*) from jxc_ysyfk"))
                                     : getSqlDouble(QStringLiteral("select count(*) from jxc_ysyfk where k_type='kh' and k_ghskh=?"),
                                                    {kBusyCustomer});
    double total = 0;
    for (auto _ : state) {
        // Spoiling k_ljje runs outside the timed window, so every balance differs from its
        // recomputed value.
        if (everyPartner)
            execSql(QStringLiteral("update jxc_ysyfk set k_ljje=-1"));
        else
            execSql(QStringLiteral("update jxc_ysyfk set k_ljje=-1 where k_type='kh' and k_ghskh=?"), {kBusyCustomer});
        const auto start = std::chrono::steady_clock::now();
        TransactionGuard tx;
        for (const auto& p : partners)
            recalcBalances(p.second, p.first, QStringLiteral("0000-00-00"));
        tx.commit();
        const double s = secondsSince(start);
        state.SetIterationTime(s);
        total += s;
    }
    record(state, everyPartner ? "recalcBalances, every partner" : "recalcBalances, one partner", total, rows);
}

void summary()
{
    // Means read by benchmark name. The audit ratio must be at most 2, and recalcStockLedger must
    // reach at least half the raw rate; for example, 40,000 against 100,000 rows/s gives 0.40,
    // which prints TOO SLOW.
    const double big = g_seconds["audit today, 1M rows"];
    const double small = g_seconds["audit today, 10k rows"];
    const double recalc = g_rows["recalcStockLedger"] / g_seconds["recalcStockLedger"];
    const double raw = g_rows["raw SQLite loop"] / g_seconds["raw SQLite loop"];
    std::printf("\nSummary\n");
    std::printf("  audit of a 50-line receipt dated today: %.2f ms (1M rows), %.2f ms (10k rows): ratio %.2f (limit 2) %s\n",
                big * 1e3, small * 1e3, big / small, big / small <= 2 ? "ok" : "TOO SLOW");
    std::printf("  the same receipt back-dated one year: %.1f ms, %.0f ledger rows recomputed: %.0f rows/s\n",
                g_seconds["audit back-dated one year"] * 1e3, g_rows["audit back-dated one year"],
                g_rows["audit back-dated one year"] / g_seconds["audit back-dated one year"]);
    std::printf("  recalcStockLedger %.0f rows/s against a raw SQLite loop %.0f rows/s: %.2f (at least 0.5) %s\n", recalc, raw,
                recalc / raw, recalc / raw >= 0.5 ? "ok" : "TOO SLOW");
    std::printf("  recalcBalances, one partner: %.0f rows in %.1f ms; every partner: %.0f rows in %.1f ms\n",
                g_rows["recalcBalances, one partner"], g_seconds["recalcBalances, one partner"] * 1e3,
                g_rows["recalcBalances, every partner"], g_seconds["recalcBalances, every partner"] * 1e3);
    std::printf("  SQLite %s\n", sqlite3_libversion());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    startBenchProgram();
    ScriptedPrompt answers;
    // Scope for the scripted answers; it must outlive every benchmark run, since the cancels in
    // removeReceipt ask through it.
    answers.defaultAnswer = true; // the cancels that reset the books between iterations
    PromptScope scope(&answers);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");

    // Both databases are ready before any benchmark runs, and each call returns at once when its
    // marker is present.
    generate(kSmallDb, 10000);
    generate(kBigDb, 1000000);

    benchmark::RegisterBenchmark("audit today, 1M rows", [](benchmark::State& s) {
        BM_AuditReceipt(s, kBigDb, 0, "audit today, 1M rows");
    })->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("audit today, 10k rows", [](benchmark::State& s) {
        BM_AuditReceipt(s, kSmallDb, 0, "audit today, 10k rows");
    })->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("audit back-dated one year", [](benchmark::State& s) {
        BM_AuditReceipt(s, kBigDb, 365, "audit back-dated one year");
    })->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    // On a server only the three audits registered so far run, and main returns before the
    // SQLite-file benchmarks are registered.
    if (onServer()) {
        // the audits only: the raw loop beside them is SQLite's own
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        const double big = g_seconds["audit today, 1M rows"];
        const double small = g_seconds["audit today, 10k rows"];
        // Calling serverSet with an empty database name is enough to read the host for the
        // heading.
        std::printf("\nSummary (server %s)\n", qPrintable(serverSet({}).host));
        std::printf("  audit of a 50-line receipt dated today: %.2f ms (1M rows), %.2f ms (10k rows): ratio %.2f (limit 2) %s\n",
                    big * 1e3, small * 1e3, big / small, big / small <= 2 ? "ok" : "TOO SLOW");
        std::printf("  the same receipt back-dated one year: %.1f ms, %.0f ledger rows recomputed\n",
                    g_seconds["audit back-dated one year"] * 1e3, g_rows["audit back-dated one year"]);
        F_DataModule()->closeAccountDb();
        destroyDataModule();
        return 0;
    }
    benchmark::RegisterBenchmark("recalcStockLedger", BM_RecalcStockLedger)
        ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("raw SQLite loop", BM_RawSqliteLoop)
        ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("recalcBalances, one partner", [](benchmark::State& s) { BM_RecalcBalances(s, false); })
        ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("recalcBalances, every partner", [](benchmark::State& s) { BM_RecalcBalances(s, true); })
        ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    F_DataModule()->closeAccountDb();
    destroyDataModule();
    return 0;
}
