// Lists over big results: a list window of the forms kit over the whole stock ledger of the
// million-row benchmark database (made by bench_ledger), and the quick search of a goods list
// of 50,000 items (a database of its own, made here on first run).
#include "../ledger/benchbooks.h"

#include "core/db/dbo.h"
#include "core/db/pagedquery.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/db/sqlquery.h"
#include "forms/docprint.h"
#include "forms/listwindow.h"
#include "platform/report/reportengine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The million-row book that bench_ledger makes. This program never generates it: main stops with
// exit code 1 when its file is missing from the data folder. useDatabase opens it with
// connectAccountDb.
const QString kLedgerDb = QStringLiteral("bench_1m.mdb");
// its own goods: bench_goods makes bench_goods50k.mdb with other goods and names
const QString kGoodsDb = QStringLiteral("bench_lists_goods50k.mdb");
// The number of goods generateGoods writes. The goods numbers have six digits, G000001 to G050000.
constexpr int kGoods = 50000;

// Keyed by the figure's name, so the summary prints in the map's alphabetical order, not in run
// order. Values mix milliseconds, seconds, MB and counts, as each key's wording says. The open
// benchmark keeps the largest of its iterations; the others overwrite.
std::map<std::string, double> g_ms; // figures for the summary

// Resident memory of the process in MB.
double residentMb()
{
    // Returns 0 when /proc/self/status cannot be read, so memory differences then come out as 0.
    return processMemoryMb("VmRSS:");
}

void useDatabase(const QString& file)
{
    // Reconnects only when another file is open, so successive benchmarks on one book keep the
    // connection. The system parameters are reloaded on every call either way.
    if (F_DataModule()->accountFile() != file)
        F_DataModule()->connectAccountDb(file);
    loadSystemParameters();
}

// 50,000 goods with names and pinyin short codes that repeat in parts, as a real catalogue does.
void generateGoods()
{
    // The marker is written only after the commit, and both marker and file must exist. A run
    // stopped halfway leaves no marker, so the next run deletes the partial file and starts over.
    const QString done = dataPath(kGoodsDb) + QStringLiteral(".complete");
    if (QFile::exists(done) && QFile::exists(dataPath(kGoodsDb)))
        return;
    QFile::remove(dataPath(kGoodsDb));
    std::fprintf(stderr, "generating %s ...\n", qPrintable(dataPath(kGoodsDb)));
    // Leaves the goods book as the account database. useDatabase compares against it and switches
    // when a ledger benchmark runs.
    F_DataModule()->connectAccountDb(kGoodsDb);
    createAllTables();
    // words and codes are parallel: the short code of words[k] is codes[k], so name and code of
    // one item always belong together.
    const QStringList words{QStringLiteral("螺丝"), QStringLiteral("垫片"), QStringLiteral("轴承"), QStringLiteral("齿轮"),
                            QStringLiteral("弹簧"), QStringLiteral("阀门"), QStringLiteral("管件"), QStringLiteral("扳手")};
    const QStringList codes{QStringLiteral("LS"), QStringLiteral("DP"), QStringLiteral("ZC"), QStringLiteral("CL"),
                            QStringLiteral("TH"), QStringLiteral("FM"), QStringLiteral("GJ"), QStringLiteral("BS")};
    // One write unit around all 50,000 inserts, committed once at the end.
    TWriteUnit w({QStringLiteral("jxc_goods")});
    PreparedSql goods(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_jy,g_pjjj,dw_name) "
                                     "values (?,?,?,1,1,2,0,0,1,'个')"));
    for (int i = 1; i <= kGoods; ++i) {
        // Example: i = 3003 gives k = 3 and 3003 % 997 = 12. G003003 is therefore words[3]+"M12"
        // with code codes[3]+"M12", the pair the two quick-search benchmarks look for. Every 997th
        // item repeats a suffix.
        const int k = i % words.size();
        goods.run(QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')), words[k] + QStringLiteral("M%1").arg(i % 997),
                  codes[k] + QStringLiteral("M%1").arg(i % 997));
    }
    w.commit();
    // Opening for writing creates the marker as an empty file; only its existence is checked.
    QFile f(done);
    f.open(QIODevice::WriteOnly);
}

TSelect wholeStockLedger()
{
    TSelect s;
    // the columns a ledger list shows, as its window will ask for them
    s.sql = QStringLiteral("select id,gl_flag,gl_djh,gl_kdrq,g_sn,g_name,dw_name,gl_dj,gl_sl,gl_zje,gl_kc,gl_pjjj,gl_kczje "
                           "from jxc_goodslist");
    // id follows the date in the order, so rows of one day keep a fixed order from page to page.
    // id is also the key.
    s.order = {{QStringLiteral("gl_kdrq"), false, false}, {QStringLiteral("id"), false, false}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_goodslist")};
    return s;
}

TSelect goodsList()
{
    TSelect s;
    s.sql = QStringLiteral("select id,g_sn,g_name,g_jm,g_kc,g_sj from jxc_goods");
    s.order = {{QStringLiteral("g_sn"), false, false}};
    // The goods number is both the sort column and the key, so the list pages in goods-number
    // order.
    s.key = QStringLiteral("g_sn");
    s.tables = {QStringLiteral("jxc_goods")};
    return s;
}

// One fixed set of ledger columns and a single exit button. Only the caption, the query and the
// quick-search fields differ between the ledger and goods benchmarks.
class TBenchList : public TListWindow
{
public:
    TBenchList(const QString& caption, std::function<TSelect()> query, const QStringList& search)
        : TListWindow(makeSpec(caption, std::move(query), search))
    {
    }

private:
    static TListSpec makeSpec(const QString& caption, std::function<TSelect()> query, const QStringList& search)
    {
        TListSpec s;
        s.objectName = QStringLiteral("F_Bench");
        s.caption = caption;
        s.size = {1000, 700};
        // Only the first column carries a footer, the record count with its label.
        s.columns = {{QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90, TGrid::ColumnKind::Text, nullptr,
                      TGrid::FooterKind::Count, QStringLiteral("记录数：")},
                     {QStringLiteral("g_name"), QStringLiteral("商品名称"), 160},
                     {QStringLiteral("gl_kdrq"), QStringLiteral("日期"), 90},
                     {QStringLiteral("gl_sl"), QStringLiteral("数量"), 80, TGrid::ColumnKind::Number},
                     {QStringLiteral("gl_zje"), QStringLiteral("金额"), 80, TGrid::ColumnKind::Number},
                     {QStringLiteral("gl_kc"), QStringLiteral("库存"), 80, TGrid::ColumnKind::Number}};
        s.query = std::move(query);
        s.buttons = {{QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit}};
        // Empty for the ledger lists; the goods list searches name and short code.
        s.search.fields = search;
        return s;
    }
};

// Each of the 5 iterations builds a fresh window and destroys it at the iteration's end. The time
// runs from construction until the first page is shown, and the summary keeps the worst of the
// five. Memory is the resident growth across that span. The two row counts set the ledger's total
// against what the first page loaded.
void BM_OpenLedgerList(benchmark::State& state)
{
    useDatabase(kLedgerDb);
    for (auto _ : state) {
        const double before = residentMb();
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<TBenchList>(QStringLiteral("进销存明细"), &wholeStockLedger, QStringList());
        w->show(); // activation reads the first page
        QApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        // With UseManualTime this value, in seconds, is the iteration's reported time, not the
        // loop's wall clock.
        state.SetIterationTime(ms / 1e3);
        g_ms["open, first page shown"] = std::max(g_ms["open, first page shown"], ms);
        g_ms["memory of the open list, MB"] = std::max(g_ms["memory of the open list, MB"], residentMb() - before);
        g_ms["rows of the ledger"] = w->totalRowCount();
        g_ms["rows loaded at opening"] = w->rowCount();
    }
}

// Scrolls the grid to its end a page at a time as a user holding Page Down would, and records
// the longest time the window did not answer.
void BM_ScrollToEnd(benchmark::State& state)
{
    useDatabase(kLedgerDb);
    for (auto _ : state) {
        auto w = std::make_unique<TBenchList>(QStringLiteral("进销存明细"), &wholeStockLedger, QStringList());
        w->show();
        QApplication::processEvents();
        QTableView* view = w->grid()->view();
        double worst = 0;
        QElapsedTimer total;
        total.start();
        int fetches = 0;
        // Each jump of the scroll bar to its maximum makes the grid fetch the next page. The loop
        // runs until nothing is left to fetch, and fetches counts those pages.
        while (w->grid()->canFetchMore()) {
            QElapsedTimer t;
            t.start();
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            QApplication::processEvents();
            worst = std::max(worst, t.nsecsElapsed() / 1e6);
            ++fetches;
        }
        // The total covers every page and its event processing, not only the longest pause.
        state.SetIterationTime(total.nsecsElapsed() / 1e9);
        g_ms["scroll to the end: longest pause, ms"] = worst;
        g_ms["scroll to the end: total, s"] = total.nsecsElapsed() / 1e9;
        g_ms["scroll to the end: pages"] = fetches;
        g_ms["memory after scrolling to the end, MB"] = residentMb();
        // After the last fetch every row must be loaded; otherwise the run is reported as an
        // error.
        if (w->rowCount() != w->totalRowCount())
            state.SkipWithError("not every row was reached");
    }
}

// Export of the whole ledger's list (every row, a page at a time) to .xlsx, and the rows of its
// print kept in a temporary file: time and the peak memory above the open window's.
void BM_ExportAndPrintRows(benchmark::State& state)
{
    useDatabase(kLedgerDb);
    for (auto _ : state) {
        auto w = std::make_unique<TBenchList>(QStringLiteral("进销存明细"), &wholeStockLedger, QStringList());
        w->show();
        QApplication::processEvents();
        const QString path = benchFolder() + QStringLiteral("/tmp/bench_export.xlsx");
        QDir().mkpath(benchFolder() + QStringLiteral("/tmp"));
        // The peak is reset after the window is open, so peakMb minus base measures only what
        // export adds above the open list.
        resetPeak();
        const double base = residentMb();
        QElapsedTimer t;
        t.start();
        QString error;
        if (!w->grid()->exportTo(path, true, &error))
            state.SkipWithError(qPrintable(error));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        g_ms["export of every row to xlsx, s"] = t.nsecsElapsed() / 1e9;
        g_ms["export: peak memory above the open window, MB"] = peakMb() - base;
        // The size is read before the file is removed.
        g_ms["export: file, MB"] = QFileInfo(path).size() / 1048576.0;
        QFile::remove(path);

        // base is not read again, so the print-row peak is also measured from the open window's
        // resident memory, as the key names say.
        resetPeak();
        t.restart();
        TReportDataSet rows;
        if (!gridReportRows(w->grid(), w.get(), &rows))
            state.SkipWithError("print rows not complete");
        g_ms["print rows of every row, s"] = t.nsecsElapsed() / 1e9;
        g_ms["print rows: peak memory above the open window, MB"] = peakMb() - base;
        g_ms["print rows: rows"] = rows.rowCount();
    }
}

void BM_QuickSearch(benchmark::State& state, const QString& text, const char* name)
{
    useDatabase(kGoodsDb);
    // The window is built once, outside the timed loop, so each iteration measures only a search
    // on an open list.
    auto w = std::make_unique<TBenchList>(QStringLiteral("商品"), &goodsList, QStringList{QStringLiteral("g_name"), QStringLiteral("g_jm")});
    w->show();
    QApplication::processEvents();
    double worst = 0;
    int found = 0;
    for (auto _ : state) {
        // Each iteration sets the text, times the search click with its events, then clears the
        // box and searches again untimed. The next iteration thus starts from the full list.
        w->searchEdit()->setText(text);
        QElapsedTimer t;
        t.start();
        w->btnSearchClick();
        QApplication::processEvents();
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1e3);
        worst = std::max(worst, ms);
        found = w->list()->totalCount();
        w->searchEdit()->clear();
        w->btnSearchClick();
    }
    // Written once after the loop: the worst search time and the hit count of the last search.
    g_ms[name] = worst;
    g_ms[std::string(name) + ": rows found"] = found;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the windows be built and shown without a display, unless the
    // caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir().mkpath(benchFolder() + QStringLiteral("/data"));
    setProgramFolder(benchFolder());
    setProductInfo();
    createDataModule();
    // Any prompt a window raises during the run is answered by this object instead of waiting for
    // a user.
    ScriptedPrompt answers;
    PromptScope scope(&answers);
    // The session user that the list windows and the data module see.
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    if (!QFile::exists(dataPath(kLedgerDb))) {
        std::fprintf(stderr, "%s is missing: run bench_ledger once to make it\n", qPrintable(dataPath(kLedgerDb)));
        return 1;
    }
    // Made here on the first run, reused afterwards by way of its marker.
    generateGoods();

    // Iteration counts are fixed, not chosen by the library: five opens, one scroll and one
    // export, which are the slow ones, and twenty searches of each kind.
    benchmark::RegisterBenchmark("list over the whole stock ledger: open", BM_OpenLedgerList)
        ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("list over the whole stock ledger: scroll to the end", BM_ScrollToEnd)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("list over the whole stock ledger: export and print rows", BM_ExportAndPrintRows)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("quick search of 50,000 goods by name", [](benchmark::State& s) {
        BM_QuickSearch(s, QStringLiteral("齿轮M12"), "quick search by name, ms");
    })->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("quick search of 50,000 goods by short code", [](benchmark::State& s) {
        BM_QuickSearch(s, QStringLiteral("clm12"), "quick search by short code, ms");
    })->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Printed after every benchmark has run, one line per g_ms key with its value to one decimal.
    std::printf("\nSummary\n");
    for (const auto& [name, value] : g_ms)
        std::printf("  %-48s %.1f\n", name.c_str(), value);
    F_DataModule()->closeAccountDb();
    destroyDataModule();
    return 0;
}
