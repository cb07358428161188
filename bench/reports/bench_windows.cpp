// The report windows as a clerk uses them, on the books bench_reports makes: each window opened
// offscreen, logged in as admin, its period set in its date fields to a month and to a year, its
// search button pressed, and the time until the grid shows its first page and its footers (events
// processed until none is left); then the grid scrolled to its end five times, each time fetching
// what the grid fetches when it is scrolled there (the slowest is given). Every step's statements
// are counted through the database layer's statement watcher. Prints a markdown table with each
// row's goal. Run by hand: see bench/README.md.
//
//   bench_windows [book]          book: 10k 100k 1m (default 1m), made by bench_reports
//   ORV_BENCH_ONLY=<text>         only the windows whose name contains the text
//   ORV_BENCH_REPEAT=<n>          each search and its scrolling n times (the range is given)
//   ORV_BENCH_TRACE=1             every statement of the measured steps to stderr
//   ORV_BENCH_PLANS=1             after the table, the plans of each paged list's count with its
//                                 footer sums and of its next page, as the year's search left them
//   ORV_BENCH_PGPREFIX=<prefix>   on a server (ORV_BENCH_PGHOST): the copy <prefix>bench_reports_1m
//                                 of the book (the summaries write their work rows)
#include "../ledger/benchbooks.h"
#include "benchplan.h"

#include "accounts/yskgl.h"
#include "core/db/dialect.h"
#include "core/db/pagedquery.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/db/sqlquery.h"
#include "core/db/upgrade.h"
#include "inbound/statswindow.h"
#include "outbound/cktj.h"
#include "stock/djcx.h"
#include "stock/fhcb.h"
#include "stock/fhdzd.h"
#include "stock/jxchz.h"
#include "stock/jxcmx.h"
#include "stock/shdzd.h"
#include "stock/xsmltj.h"
#include "widgets/appsetup.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// What a clerk waits for: every event the click or the scroll set off, the grid's painting among
// them, until none is left.
void settle()
{
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    for (int idle = 0; idle < 2;) {
        QCoreApplication::sendPostedEvents();
        idle = d->processEvents(QEventLoop::AllEvents) ? 0 : idle + 1;
    }
}

// The statements sent while it lives: all, and those of a count or a footer's sums (a list's
// count, its footer sums, a shared query's totals: "select count(" or "select sum(" over a
// statement).
class StatementCount
{
public:
    StatementCount()
        : m_previous(setStatementWatcher([this](const QString& sql) {
              ++all;
              const QString s = sql.simplified();
              if (s_trace)
                  std::fprintf(stderr, "    %s\n", qPrintable(s.left(400)));
              if (s.startsWith(QLatin1String("select count("), Qt::CaseInsensitive)
                  || s.startsWith(QLatin1String("select sum("), Qt::CaseInsensitive))
                  ++totals;
          }))
    {
    }
    ~StatementCount() { setStatementWatcher(m_previous); }
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;
    int all = 0;
    int totals = 0;
    static inline bool s_trace = false; // ORV_BENCH_TRACE=1: every statement to stderr

private:
    TStatementWatcher m_previous;
};

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// A goal in ms (0: none).
struct Goal
{
    double first = 0;
    double further = 0;
};

struct WindowCase
{
    const char* name;
    std::function<QDialog*()> make;
    const char* grid;                        // the grid's object name
    std::function<void(QDialog*)> choose;    // the view the row is of (the radio button a clerk clicks)
    Goal goal;
};

// One search and its scrolling.
struct Run
{
    double firstMs = 0;
    int firstStatements = 0;
    int firstTotals = 0;
    double furtherMs = 0; // the slowest (0: no further page)
    int furtherStatements = 0; // the most of one scroll
    int furtherTotals = 0;
    int pages = 0;
    int rows = 0;
};

template <class T>
T* named(QDialog* w, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (T* c = w->findChild<T*>(QString::fromLatin1(n)))
            return c;
    }
    std::fprintf(stderr, "%s: no control %s\n", qPrintable(w->objectName()), *names.begin());
    std::exit(2);
}

void click(QDialog* w, const char* name)
{
    named<QAbstractButton>(w, {name})->click();
}

Run searchAndScroll(QDialog* w, TGrid* grid, const QDate& from, const QDate& to)
{
    named<TDateEdit>(w, {"tdate1", "tdate11"})->setDate(from);
    named<TDateEdit>(w, {"tdate2", "tdate12"})->setDate(to);
    QAbstractButton* search = named<QAbstractButton>(w, {"btnSearch1", "btnSearch2", "btnSearch3"});
    settle();
    Run r;
    {
        StatementCount sent;
        QElapsedTimer t;
        t.start();
        search->click();
        settle();
        r.firstMs = t.nsecsElapsed() / 1e6;
        r.firstStatements = sent.all;
        r.firstTotals = sent.totals;
    }
    r.rows = grid->totalRowCount();
    QScrollBar* bar = grid->view()->verticalScrollBar();
    for (int page = 0; page < 5 && grid->canFetchMore(); ++page) {
        const int before = grid->rowCount();
        StatementCount sent;
        QElapsedTimer t;
        t.start();
        // dragged to the end: the view fetches what follows
        bar->setValue(bar->maximum());
        settle();
        const double ms = t.nsecsElapsed() / 1e6;
        if (grid->rowCount() == before) {
            std::fprintf(stderr, "%s: the scroll fetched nothing\n", qPrintable(w->objectName()));
            break;
        }
        r.furtherMs = std::max(r.furtherMs, ms);
        r.furtherStatements = std::max(r.furtherStatements, sent.all);
        r.furtherTotals = std::max(r.furtherTotals, sent.totals);
        ++r.pages;
    }
    return r;
}

QString range(const std::vector<double>& v, int decimals)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    if (*hi - *lo < 0.05)
        return QString::number(*lo, 'f', decimals);
    return QString::number(*lo, 'f', decimals) + QStringLiteral("–") + QString::number(*hi, 'f', decimals);
}

QString verdict(const std::vector<double>& v, double goal)
{
    if (goal <= 0 || v.empty())
        return {};
    return *std::max_element(v.begin(), v.end()) <= goal ? QStringLiteral("met") : QStringLiteral("not met");
}

// The plan of a statement, indented.
QString planOf(const QString& sql, const SqlArgs& args)
{
    QStringList lines;
    QString error;
    if (!statementPlan(sql, args, &lines, &error))
        return QStringLiteral("    (") + error + QStringLiteral(")\n");
    QString out;
    for (const QString& line : std::as_const(lines))
        out += QStringLiteral("    ") + line + QLatin1Char('\n');
    return out;
}

QString plansOf(const char* window, TGrid* grid)
{
    auto* list = qobject_cast<TPagedQuery*>(grid->model());
    if (!list)
        return {};
    SqlArgs args;
    const QString count = list->countSql(&args);
    QString out = QStringLiteral("%1, a year: count and footers\n\n    %2\n\n").arg(QString::fromUtf8(window), count.left(300) + (count.size() > 300 ? QStringLiteral(" ...") : QString()));
    out += planOf(count, args);
    args.clear();
    const QString page = list->nextPageSql(&args);
    out += QStringLiteral("\n%1, a year: the next page\n\n").arg(QString::fromUtf8(window));
    out += planOf(page, args) + QLatin1Char('\n');
    return out;
}

// The offscreen platform says for every window shown that it cannot size it to its contents.
QtMessageHandler g_messages = nullptr;
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.contains(QLatin1String("propagateSizeHints")) && g_messages)
        g_messages(type, context, text);
}

void logIn()
{
    // a book made by an earlier version gets the indexes the program has now, as at a login
    upgradeDatabase();
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = PreparedSql(QStringLiteral("select r_sn from jxc_admin where a_name=? order by id limit 1"))
                        .value<QString>({gSession.a_name}, QStringLiteral("100001"));
    gSession.zt_name = QStringLiteral("总帐套");
    gSession.loggedIn = QStringLiteral("1");
    loadSystemParameters();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_messages = qInstallMessageHandler(quietOffscreen);
    setupApplication();
    startBenchProgram();
    ScriptedPrompt answers;
    answers.defaultAnswer = true;
    PromptScope scope(&answers);

    const QString book = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("1m");
    const QString file = QStringLiteral("bench_reports_%1.mdb").arg(book);
    const bool server = benchOnServer();
    if (!server && (!QFile::exists(benchBookMarker(file)) || !QFile::exists(dataPath(file)))) {
        std::fprintf(stderr, "no book %s: run bench_reports %s first\n", qPrintable(dataPath(file)), qPrintable(book));
        return 1;
    }
    connectBenchBooks(file);
    logIn();

    // the statements' first pages on a server: 1.5 s
    const double first = server ? 1500 : 1000;
    const auto summary = [](QDialog* w) { click(w, "rbHzb"); };
    const auto summaryOfLedger = [](QDialog* w) { click(w, "rHzb"); };
    const QList<WindowCase> windows{
        {"进销存明细表", [] { return new TF_Jxcmx; }, "cxGrid1View", {}, {first, 300}},
        {"进销存汇总表", [] { return new TF_Jxchz; }, "cxGrid1View", {}, {first, 0}},
        {"销售毛利统计 汇总表", [] { return new TF_Xsmltj; }, "cxGrid2", summary, {first, 0}},
        {"销售毛利统计 单据表", [] { return new TF_Xsmltj; }, "cxGrid1", {}, {first, 0}},
        {"发货成本统计 汇总表", [] { return new TF_Fhcb; }, "cxGrid2", summary, {first, 0}},
        {"发货成本统计 单据表", [] { return new TF_Fhcb; }, "cxGrid1", {}, {first, 0}},
        {"收货对帐单", [] { return new TF_Shdzd; }, "cxGrid1", {}, {first, 0}},
        {"发货对帐单", [] { return new TF_Fhdzd; }, "cxGrid1", {}, {first, 0}},
        {"入库统计", [] { return new TF_Rktj; }, "cxGrid1", {}, {first, 0}},
        {"退货统计", [] { return new TF_Rkthtj; }, "cxGrid1", {}, {first, 0}},
        {"出库统计", [] { return new TF_Cktj; }, "cxGrid1", {}, {first, 0}},
        {"退库统计", [] { return new TF_Cktktj; }, "cxGrid1", {}, {first, 0}},
        {"单据查询", [] { return new TF_Djcx; }, "cxGrid1View", {}, {0, 50}},
        {"应收款管理 明细", [] { return new TF_Yskgl; }, "cxGrid1", {}, {}},
        {"应收款管理 汇总", [] { return new TF_Yskgl; }, "cxGrid2", summaryOfLedger, {}},
        {"应付款管理 明细", [] { return new TF_Yfkgl; }, "cxGrid1", {}, {}},
        {"应付款管理 汇总", [] { return new TF_Yfkgl; }, "cxGrid2", summaryOfLedger, {}},
    };
    const int repeat = std::max(1, qEnvironmentVariableIntValue("ORV_BENCH_REPEAT"));
    StatementCount::s_trace = qEnvironmentVariableIntValue("ORV_BENCH_TRACE") == 1;
    const QString only = qEnvironmentVariable("ORV_BENCH_ONLY");
    const bool wantPlans = qEnvironmentVariableIntValue("ORV_BENCH_PLANS") == 1;
    QString plans;
    const QDate today = QDate::currentDate();
    struct Period
    {
        const char* name;
        QDate from;
    };
    const Period periods[] = {{"month", today.addDays(-30)}, {"year", today.addDays(-365)}};

    std::printf("Book %s (%s), %d run(s) of each search; load average at the start %s\n\n", qPrintable(book),
                server ? "server" : "file", repeat, qPrintable(loadAverage()));
    std::printf("| Window | Period | Rows | Search → first page and footers, ms | Statements (count and footers) | "
                "Further page, ms (slowest of %s) | Statements a scroll (count and footers) | Goal (year) | Met |\n",
                "5 scrolls");
    std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    std::fflush(stdout);
    for (const WindowCase& c : windows) {
        if (!only.isEmpty() && !QString::fromUtf8(c.name).contains(only))
            continue;
        std::unique_ptr<QDialog> w(c.make());
        w->show();
        settle();
        if (c.choose) {
            c.choose(w.get());
            settle();
        }
        TGrid* grid = w->findChild<TGrid*>(QString::fromLatin1(c.grid));
        if (!grid) {
            std::fprintf(stderr, "%s: no grid %s\n", c.name, c.grid);
            return 2;
        }
        for (const Period& p : periods) {
            std::vector<double> firsts, furthers;
            Run last;
            for (int i = 0; i < repeat; ++i) {
                last = searchAndScroll(w.get(), grid, p.from, today);
                firsts.push_back(last.firstMs);
                if (last.pages > 0)
                    furthers.push_back(last.furtherMs);
            }
            QStringList goal, met;
            if (c.goal.first > 0) {
                goal << QStringLiteral("first page ≤ %1 ms").arg(c.goal.first);
                met << verdict(firsts, c.goal.first);
            }
            if (c.goal.further > 0) {
                goal << QStringLiteral("further page ≤ %1 ms").arg(c.goal.further);
                met << (furthers.empty() ? QStringLiteral("(no further page)") : verdict(furthers, c.goal.further));
            }
            std::printf("| %s | %s | %d | %s | %d (%d) | %s | %s | %s | %s |\n", c.name, p.name, last.rows,
                        qPrintable(range(firsts, 0)), last.firstStatements, last.firstTotals,
                        furthers.empty() ? "(one page)" : qPrintable(range(furthers, 1)),
                        furthers.empty() ? "" : qPrintable(QStringLiteral("%1 (%2)").arg(last.furtherStatements).arg(last.furtherTotals)),
                        goal.isEmpty() ? "—" : qPrintable(goal.join(QStringLiteral(", "))),
                        met.isEmpty() ? "—" : qPrintable(met.join(QStringLiteral(", "))));
            std::fflush(stdout);
            if (wantPlans && QLatin1String(p.name) == QLatin1String("year"))
                plans += plansOf(c.name, grid);
        }
        w->close();
        w.reset();
        settle();
    }
    std::printf("\nload average at the end %s\n", qPrintable(loadAverage()));
    if (!plans.isEmpty())
        std::printf("\n%s", qPrintable(plans));
    F_DataModule()->closeAccountDb();
    destroyDataModule();
    return 0;
}
