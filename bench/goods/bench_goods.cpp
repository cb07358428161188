// The goods list of the goods window, its category filter and quick search, and the add
// dialog's duplicate checks, on an account database of 50,000 goods in 200 categories. Run by
// hand: see bench/README.md.
//
// The database is made once into $ORV_BENCH_DIR (default: <temp>/orvanta-bench) and reused;
// delete that folder to make it again.
#include "core/db/dbo.h"
#include "core/basicdata/goods.h"
#include "core/ledger/ledger.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

// File name of the generated account database; dataPath() places it under the program folder, and
// the same name plus ".complete" marks a finished generation.
const QString kDb = QStringLiteral("bench_goods50k.mdb");
// Each of these top categories gets kChildrenEach children, so there are 200 generated categories,
// and goods are spread over all of them, the top ones included.
constexpr int kTopCategories = 20;
constexpr int kChildrenEach = 9; // 20 + 180 categories, and "默认类别": 201 with the root
constexpr int kGoods = 50000;

std::map<std::string, double> g_ms;   // mean milliseconds, by benchmark
std::map<std::string, double> g_limit; // the limit in milliseconds, by benchmark

// Reads ORV_BENCH_DIR from the environment. An unset or empty variable falls back to the system
// temp folder, e.g. /tmp/orvanta-bench.
QString benchFolder()
{
    const QByteArray env = qgetenv("ORV_BENCH_DIR");
    return env.isEmpty() ? QDir::tempPath() + QStringLiteral("/orvanta-bench") : QString::fromLocal8Bit(env);
}

// Four-digit top category code: t=0 gives "1001" and t=19 gives "1020".
QString topCode(int t)
{
    return QString::number(1001 + t);
}

// Child codes start with their top's code and add three digits: t=12, c=4 gives "1013" + "104" =
// "1013104".
QString childCode(int t, int c)
{
    return topCode(t) + QString::number(100 + c);
}

// Builds the database only when no earlier run finished it, and leaves the account database
// connected on both paths.
void generate()
{
    // The marker is created only after the commit and close below, so an interrupted generation
    // leaves no marker and is redone from scratch.
    const QString done = dataPath(kDb) + QStringLiteral(".complete");
    if (QFile::exists(done) && QFile::exists(dataPath(kDb))) {
        F_DataModule()->connectAccountDb(kDb);
        return;
    }
    // Drops any half-made file so createAllTables starts from an empty database.
    QFile::remove(dataPath(kDb));
    std::fprintf(stderr, "generating %s (%d goods) ...\n", qPrintable(dataPath(kDb)), kGoods);
    F_DataModule()->connectAccountDb(kDb);
    createAllTables();
    loadSystemParameters();
    // A fixed seed, so the engine gives the same sequence on each generation.
    std::mt19937 rng(20240612);
    // Both bounds are inclusive: uniform(0, 19) can return 0 through 19.
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // words and pinyin are read with the same index w, so a goods item's name and its short code
    // come from the same entry.
    static const char* const words[] = {"螺丝", "螺母", "垫片", "扳手", "钳子", "胶带", "油漆", "刷子", "水管", "阀门",
                                        "开关", "插座", "灯泡", "电线", "铰链", "门锁", "钉子", "砂纸", "手套", "卷尺"};
    static const char* const pinyin[] = {"LS", "LM", "DP", "BS", "QZ", "JD", "YQ", "SZ", "SG", "FM",
                                         "KG", "CZ", "DP", "DX", "JL", "MS", "DZ", "SZ", "ST", "JC"};
    static const char* const colours[] = {"红色", "蓝色", "黑色", "白色", "灰色"};
    // Every category and goods insert runs in this one transaction, committed at the end; 50,000
    // separate commits would make generation far slower.
    TransactionGuard tx;
    // Pre-incremented before each use, so the first generated category gets key 3; top categories
    // hang under gc_pid 1.
    int key = 2;
    QList<QPair<int, QString>> leaves; // (gc_cid, gc_sn)
    {
        PreparedSql cls(QStringLiteral("insert into jxc_goodsclass (gc_key,gc_pid,gc_cid,gc_sn,gc_name,gc_jm) values (?,?,?,?,?,?)"));
        for (int t = 0; t < kTopCategories; ++t) {
            // gc_cid is given the same value as gc_key, so goods refer to a category by its key.
            const int top = ++key;
            cls.exec({top, 1, top, topCode(t), QStringLiteral("大类%1").arg(t + 1), QStringLiteral("DL%1").arg(t + 1)});
            // Top categories go into the pick list too, so goods sit directly under them as well
            // as under their children.
            leaves << qMakePair(top, topCode(t));
            for (int c = 0; c < kChildrenEach; ++c) {
                const int k = ++key;
                cls.exec({k, top, k, childCode(t, c), QStringLiteral("小类%1-%2").arg(t + 1).arg(c + 1),
                          QStringLiteral("XL%1%2").arg(t + 1).arg(c + 1)});
                leaves << qMakePair(k, childCode(t, c));
            }
        }
    }
    {
        PreparedSql goods(QStringLiteral(
            "insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,dw_name2,g_jj,g_sj,g_zdkc,g_tjsp,g_sccs,g_bz,g_kc,g_scjj,g_cbj,g_cgpl,"
            "g_xspl,g_jy,g_sptm,g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_clxs,g_dzll,g_tjqx,g_dxdz,g_tj,g_hyj,hj_name,"
            "g_tssp,g_jgpl,g_plpl,g_iszp,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_gdcbj) values "
            "(?,?,?,1,'个',?,?,5,0,'浙江宁波','',?,?,?,0,0,?,?,?,'100001',?,?,'个',?,?,0,1,0,0,0,0,'默认货架',0,0,0,0,?,?,0,0,0,0)"));
        // Per-category counter, so goods numbers run 1, 2, 3... within each category.
        QHash<int, int> serial;
        for (int i = 1; i <= kGoods; ++i) {
            // Picks one of the 200 categories uniformly, about 250 goods each on average.
            const auto& [cid, code] = leaves.at(uniform(0, int(leaves.size()) - 1));
            const int n = ++serial[cid];
            // The key is padded on the right with zeros to three characters and then followed by a
            // five-digit serial: cid 45, serial 12 gives "450" + "00012" = "45000012".
            const QString sn = QString::number(cid).leftJustified(3, QLatin1Char('0')) + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
            const int w = uniform(0, 19);
            // Whole cents from 1.00 to 500.00; the sale price is 1.3 times this, and the two extra
            // prices at the end are 1.2 and 1.1 times it.
            const double price = uniform(100, 50000) / 100.0;
            // The values follow the placeholders in order. The name is word plus running number
            // plus "号" and the short code is letters plus number plus "H". The barcode is "69"
            // plus i*7919 mod 10^11 padded to 11 digits: i=1 gives "6900000007919". About one
            // goods item in 100 gets the flag value 1.
            goods.exec({sn, QStringLiteral("%1%2号").arg(QString::fromUtf8(words[w])).arg(i), QStringLiteral("%1%2H").arg(QLatin1String(pinyin[w])).arg(i),
                        price, price * 1.3, double(uniform(0, 500)), price, price, uniform(0, 99) == 0 ? 1 : 0,
                        QStringLiteral("69%1").arg(qint64(i) * 7919 % 100000000000LL, 11, 10, QLatin1Char('0')), price, cid, code,
                        QStringLiteral("M%1").arg(uniform(3, 20)), QString::fromUtf8(colours[uniform(0, 4)]), price * 1.2, price * 1.1});
        }
    }
    tx.commit();
    // Closed before the marker is written, so the marker only exists for a database file that has
    // been fully written.
    F_DataModule()->closeAccountDb();
    QFile f(done);
    // Opening for writing creates the empty marker file; its content is never read.
    f.open(QIODevice::WriteOnly);
    F_DataModule()->connectAccountDb(kDb);
}

// Times only work() with steady_clock and reports it as the iteration's manual time. It also keeps
// the mean for summary(): 10 iterations totalling 2.5 s store 250 ms.
template <typename F>
void timed(benchmark::State& state, const char* name, double limitMs, F&& work)
{
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(d.count());
        total += d.count();
    }
    g_ms[name] = total * 1e3 / double(state.iterations());
    g_limit[name] = limitMs;
}

// The list as the goods window opens it: every row read into its model.
void openList(const TGoodsListFilter& f)
{
    // Opens the list through the shared "Q_Goods" query and reads its row count so the fill cannot
    // be skipped, then closes it so the next iteration opens from scratch.
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Goods"));
    openGoodsList(f, q);
    benchmark::DoNotOptimize(q->rowCount());
    q->close();
}

// Builds the unfiltered list statement once and keeps its text in a function-local static for
// later calls.
const char* goodsListSqlForBench()
{
    static QByteArray sql;
    if (sql.isEmpty()) {
        // the statement openGoodsList runs for the unfiltered list
        QSqlQuery q = selectGoodsList({});
        sql = q.lastQuery().toUtf8();
    }
    return sql.constData();
}

// std::map walks the benchmarks in name order. A benchmark counts as ok when its mean is at or
// under its limit, and only benchmarks that ran have entries.
void summary()
{
    std::printf("\nSummary (mean of the iterations)\n");
    for (const auto& [name, ms] : g_ms) {
        const double limit = g_limit[name];
        std::printf("  %-44s %8.1f ms   (limit %.0f ms) %s\n", name.c_str(), ms, limit, ms <= limit ? "ok" : "TOO SLOW");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The folders, the product info and the data module must exist before generate() connects the
    // database.
    QCoreApplication app(argc, argv);
    QDir().mkpath(benchFolder() + QStringLiteral("/data"));
    setProgramFolder(benchFolder());
    setProductInfo();
    createDataModule();
    ScriptedPrompt answers;
    // The PromptScope below applies these answers to every prompt for the rest of main.
    answers.defaultAnswer = true; // the add dialog's questions on an existing barcode and name
    PromptScope scope(&answers);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    generate();
    // Loaded again because generate() loads parameters only on the path that builds the database.
    loadSystemParameters();
    std::printf("%s goods in %s categories\n", qPrintable(getSqlValue(QStringLiteral("select count(*) from jxc_goods"))),
                qPrintable(getSqlValue(QStringLiteral("select count(*) from jxc_goodsclass where gc_pid<>0"))));

    // Each benchmark uses manual time, a fixed iteration count and milliseconds; the number passed
    // to timed() is the limit shown in the summary.
    benchmark::RegisterBenchmark("goods list opens (all goods)", [](benchmark::State& s) {
        timed(s, "goods list opens (all goods)", 300, [] { openList({}); });
    })->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("category filter (a top category)", [](benchmark::State& s) {
        TGoodsListFilter f;
        // topCode(7) is "1008", a top category with its nine children.
        f.categoryCode = topCode(7);
        timed(s, "category filter (a top category)", 100, [&] { openList(f); });
    })->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("category filter (a leaf category)", [](benchmark::State& s) {
        TGoodsListFilter f;
        // childCode(12, 4) is "1013104", a category with no children.
        f.categoryCode = childCode(12, 4);
        timed(s, "category filter (a leaf category)", 100, [&] { openList(f); });
    })->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
    const std::pair<const char*, const char*> searches[] = {
        {"quick search by name", "扳手4711"},
        {"quick search by number", "0100012"},
        {"quick search by short code", "bs4711"},
        {"quick search by barcode", "6900037"},
    };
    for (const auto& [name, text] : searches) {
        const QString t = QString::fromUtf8(text);
        // name and t are captured by value because the lambda runs later, in
        // RunSpecifiedBenchmarks, after this loop's locals are gone; name points to a string
        // literal, which lives for the whole program.
        benchmark::RegisterBenchmark(name, [name, t](benchmark::State& s) {
            TGoodsListFilter f;
            f.searchText = t;
            timed(s, name, 100, [&] { openList(f); });
        })->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
    }
    // For comparison: the same statement stepped through by the SQLite C library, no values read.
    benchmark::RegisterBenchmark("list statement, SQLite alone", [](benchmark::State& s) {
        sqlite3* db = nullptr;
        // A separate read-only handle straight on the database file, apart from the Qt connection.
        sqlite3_open_v2(qPrintable(dataPath(kDb)), &db, SQLITE_OPEN_READONLY, nullptr);
        QString sql = QString::fromLatin1(goodsListSqlForBench());
        const QByteArray text = sql.toUtf8();
        // Each iteration prepares, binds, steps and finalizes the statement, so compile time is
        // counted as it is on the Qt path.
        timed(s, "list statement, SQLite alone", 300, [&] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr);
            // The statement's two placeholders get fixed values; the loop only counts rows and
            // reads no column.
            sqlite3_bind_int(st, 1, 2);
            sqlite3_bind_text(st, 2, "00000000", -1, SQLITE_STATIC);
            int n = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                ++n;
            sqlite3_finalize(st);
            benchmark::DoNotOptimize(n);
        });
        sqlite3_close(db);
    })->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("footer stock total (all goods)", [](benchmark::State& s) {
        // Empty search text and empty category: the total over every goods item.
        timed(s, "footer stock total (all goods)", 100, [] { benchmark::DoNotOptimize(goodsStockTotal(QString(), QString())); });
    })->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("footer stock total (a search)", [](benchmark::State& s) {
        timed(s, "footer stock total (a search)", 100,
              [] { benchmark::DoNotOptimize(goodsStockTotal(QStringLiteral("扳手4711"), QString())); });
    })->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("add dialog duplicate tests", [](benchmark::State& s) {
        // number, barcode and (重名提醒) name: all three looked up, the barcode and name found
        const QString barcode = getSqlValue(QStringLiteral("select g_sptm from jxc_goods where g_sn<>'00000000' order by id desc limit 1"));
        const QString name = getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn<>'00000000' order by id desc limit 1"));
        TGoodsRecord r;
        r.gc_name = QStringLiteral("大类1");
        // A number that generation never produces, so only the barcode and the name are found as
        // duplicates.
        r.g_sn = QStringLiteral("99999999");
        r.g_name = name;
        r.g_sptm = barcode;
        r.nameAlert = true;
        timed(s, "add dialog duplicate tests", 50, [&] {
            const TGoodsResult res = checkNewGoods(r, TGoodsAddKind::AddDialog);
            benchmark::DoNotOptimize(res.ok);
        });
    })->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

    // Command-line flags such as a filter are parsed only now, after all registrations; benchmarks
    // that are filtered out leave no entry in the summary.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    F_DataModule()->closeAccountDb();
    destroyDataModule();
    return 0;
}
