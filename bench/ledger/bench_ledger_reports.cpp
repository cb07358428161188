// The ledger-history reports on bench_ledger's books (run bench_ledger first): the receivables
// views, the stock summary and movement detail, the reminder after login, the outbound cost
// synchronisation, the list of the stocktaking cancel and the start-up check, each timed as the
// windows call them (median of three runs), with the query plans of their statements.
// Run by hand: see bench/README.md.
#include "benchbooks.h"

#include "core/ledger/bookscheck.h"

#include "core/ledger/costsync.h"
#include "core/db/dbo.h"
#include "core/db/pagedquery.h"
#include "core/reports/partnerledger.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/db/sqlquery.h"
#include "core/reports/stockquery.h"
#include "core/reports/stocksummary.h"
#include "core/documents/stocktaking.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times the report queries of the windows on the 1M-row books that bench_ledger generates,
// printing one table row per measurement and SQLite's query plan for chosen statements. main first
// opens the books with the quick and then the full check, and loads the parameters on the
// connection left open. Each report then runs for a month and for a year up to today: the
// partner-ledger views through TSharedQuery and again page by page through TPagedQuery, then the
// stock summary, stock movement, the reminder list, the outbound cost synchronisation and the
// stocktaking cancel. The last two change the books, so each runs inside a TransactionGuard that
// is not committed. A first argument of receivables stops after the partner-ledger views.
const QString kBigDb = QStringLiteral("bench_1m.mdb");

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Median of three runs, in milliseconds.
double medianMs(const std::function<void()>& run, int runs = 3)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void report(const char* what, double ms, const QString& extra = {})
{
    // Prints a table row such as "| name | 12.3 ms (400 rows) |". The flush shows each row while
    // later, slower steps are still running.
    std::printf("| %s | %.1f ms%s |\n", what, ms, extra.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + extra + QLatin1Char(')')));
    std::fflush(stdout);
}

// SQLite's plan of a statement, one line per step.
void plan(const char* what, const QString& sql, const SqlArgs& args)
{
    QSqlQuery q(accountDb());
    // Binds args in order to the same positional placeholders the statement uses. Column 3 of each
    // EXPLAIN QUERY PLAN row is its detail text, and on failure the driver's error is printed
    // instead.
    q.prepare(QStringLiteral("explain query plan ") + sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    std::printf("\nplan of %s:\n", what);
    if (!q.exec()) {
        std::printf("  (%s)\n", qPrintable(q.lastError().text()));
        return;
    }
    while (q.next())
        std::printf("  %s\n", qPrintable(q.value(3).toString()));
}

TLedgerViewFilter ledgerFilter(const QDate& from, const QDate& to)
{
    // Only the dates are set; every other filter field keeps its default.
    TLedgerViewFilter f;
    f.from = dateText(from);
    f.to = dateText(to);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    startBenchProgram();
    ScriptedPrompt answers;
    answers.defaultAnswer = true;
    PromptScope scope(&answers);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");

    // the start-up check of a clean file: catalogue only, or every page
    report("open the 1M book, catalogue only (a clean start)",
           medianMs([] { F_DataModule()->connectAccountDb(kBigDb, TOpenCheck::Quick); }));
    report("open the 1M book, checked whole: every page and index, the ledgers (after an unclean end)",
           medianMs([] { F_DataModule()->connectAccountDb(kBigDb, TOpenCheck::Full); }));
    // Runs after the last full-check open, so the books stay connected for all the steps that
    // follow.
    loadSystemParameters();
    report("the ledgers alone on the program's connection (checkLedgers: 1M stock-ledger and 200,000 partner-ledger rows)",
           medianMs([] { (void)checkLedgers(accountDb()); }));

    const QDate today = QDate::currentDate();
    // The month period starts on the first of the current month and the year period on the same
    // day a year back.
    const QDate monthFrom(today.year(), today.month(), 1);
    const QDate yearFrom = today.addYears(-1);
    const struct
    {
        const char* name;
        QDate from;
    } periods[] = {{"month", monthFrom}, {"year", yearFrom}};

    // One shared query serves all three views. rowCount, sql and args are read right after each
    // medianMs, so they describe that view's last run.
    TSharedQuery shared(QStringLiteral("bench"));
    for (const auto& p : periods) {
        const TLedgerViewFilter f = ledgerFilter(p.from, today);
        const double detail = medianMs([&] { openLedgerDetail(TPartnerKind::Customer, f, &shared); });
        report(qPrintable(QStringLiteral("应收款管理 detail, %1").arg(QLatin1String(p.name))), detail,
               QStringLiteral("%1 rows").arg(shared.rowCount()));
        if (QLatin1String(p.name) == QLatin1String("month"))
            plan("应收款管理 detail", shared.sql(), shared.args());
        const double summary = medianMs([&] { openLedgerSummary(TPartnerKind::Customer, f, true, &shared); });
        report(qPrintable(QStringLiteral("应收款管理 summary with 所有客户, %1").arg(QLatin1String(p.name))), summary,
               QStringLiteral("%1 rows").arg(shared.rowCount()));
        if (QLatin1String(p.name) == QLatin1String("month"))
            plan("应收款管理 summary", shared.sql(), shared.args());
        const double payable = medianMs([&] { openLedgerDetail(TPartnerKind::Supplier, f, &shared); });
        report(qPrintable(QStringLiteral("应付款管理 detail, %1").arg(QLatin1String(p.name))), payable,
               QStringLiteral("%1 rows").arg(shared.rowCount()));
    }

    // the windows read the same rows a page at a time: count and first page, a further page, the
    // footer sums of the three amounts
    for (const auto& p : periods) {
        const TLedgerViewFilter f = ledgerFilter(p.from, today);
        const struct
        {
            const char* name;
            std::function<TSelect()> select;
            QStringList sums;
        } lists[] = {
            {"应收款管理 detail", [&] { return ledgerDetailSelect(TPartnerKind::Customer, f); },
             {QStringLiteral("k_qcje"), QStringLiteral("k_yfje"), QStringLiteral("k_sfje")}},
            {"应收款管理 summary with 所有客户", [&] { return ledgerSummarySelect(TPartnerKind::Customer, f, true); },
             {QStringLiteral("qcje"), QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("wfje")}},
            {"应付款管理 detail", [&] { return ledgerDetailSelect(TPartnerKind::Supplier, f); },
             {QStringLiteral("k_qcje"), QStringLiteral("k_yfje"), QStringLiteral("k_sfje")}},
        };
        for (const auto& l : lists) {
            TPagedQuery page;
            // setSelect sits inside the timed lambda, so each of the three runs reopens the query,
            // and the count and first page are measured together; the page stays open for the
            // steps below.
            const double first = medianMs([&] {
                page.setSelect(l.select());
                page.open();
            });
            SqlArgs args;
            // Taken before the fetchMore timings, so the plan shown is for the page that follows
            // the first.
            const QString next = page.nextPageSql(&args);
            const double further = medianMs([&] {
                page.fetchMore();
            });
            const double sums = medianMs([&] {
                for (const QString& field : l.sums)
                    page.sum(field);
            });
            const QString name = QString::fromUtf8(l.name) + QStringLiteral(", %1, paged").arg(QLatin1String(p.name));
            report(qPrintable(name + QStringLiteral(": count + first page")), first,
                   QStringLiteral("%1 rows").arg(page.totalCount()));
            report(qPrintable(name + QStringLiteral(": a further page")), further);
            report(qPrintable(name + QStringLiteral(": the footer sums")), sums);
            // A plan is printed only for the receivables detail over the year, the largest of the
            // paged lists.
            if (QLatin1String(p.name) == QLatin1String("year") && QString::fromUtf8(l.name).endsWith(QLatin1String("detail"))
                && QString::fromUtf8(l.name).startsWith(QStringLiteral("应收")))
                plan("应收款管理 detail, a further page", next, args);
        }
    }
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("receivables"))
        return 0; // the receivables views only

    for (const auto& p : periods) {
        TStockSummaryFilter f;
        f.from = dateText(p.from);
        f.to = dateText(today);
        // The build is timed on its own, and the report adds the first page's median to it; the
        // count is taken from the page opened after the last build.
        const double build = medianMs([&] { buildStockSummary(f); });
        TPagedQuery page;
        page.setSelect(stockSummarySelect(f));
        const double first = medianMs([&] { page.open(); });
        report(qPrintable(QStringLiteral("进销存汇总 build + first page, %1").arg(QLatin1String(p.name))), build + first,
               QStringLiteral("%1 goods").arg(page.totalCount()));
        // Rebuilt with thisPeriod false, and reported as every goods with a balance.
        f.thisPeriod = false;
        report(qPrintable(QStringLiteral("进销存汇总 every goods with a balance, %1").arg(QLatin1String(p.name))),
               medianMs([&] { buildStockSummary(f); }));
    }
    {
        // the opening seek, as the summary sends it
        SqlArgs args{QStringLiteral("admin"), dateText(monthFrom)};
        // This plan is for the literal statement text here, bound to the user admin and the start
        // of the month.
        plan("进销存汇总 opening balances",
             QStringLiteral("insert into jxc_jxchz (g_sn,hz_kc,hz_kczje,hz_rksl,hz_rkzje,hz_cksl,hz_ckzje,hz_glkc,hz_glkczje,"
                            "a_name) select x.g_sn,x.gl_kc,x.gl_kczje,0,0,0,0,0,0,? from (select distinct g_sn from jxc_goods "
                            "where g_sn<>'00000000' ) d,jxc_goodslist x where x.id=(select l.id from jxc_goodslist l "
                            "where l.g_sn=d.g_sn and l.gl_kdrq<? order by l.gl_kdrq desc,l.id desc limit 1)"),
             args);
    }

    for (const auto& p : periods) {
        TStockMovementFilter f;
        f.from = dateText(p.from);
        f.to = dateText(today);
        TPagedQuery page;
        page.setSelect(stockMovementSelect(f));
        const double first = medianMs([&] { page.open(); });
        SqlArgs args;
        const QString next = page.nextPageSql(&args);
        const double further = medianMs([&] { page.fetchMore(); });
        const double sum = medianMs([&] { page.sum(QStringLiteral("rkje")); });
        report(qPrintable(QStringLiteral("进销存明细 count + first page, %1").arg(QLatin1String(p.name))), first,
               QStringLiteral("%1 rows").arg(page.totalCount()));
        report(qPrintable(QStringLiteral("进销存明细 a further page, %1").arg(QLatin1String(p.name))), further);
        report(qPrintable(QStringLiteral("进销存明细 a footer sum, %1").arg(QLatin1String(p.name))), sum);
        if (QLatin1String(p.name) == QLatin1String("year"))
            plan("进销存明细 further page", next, args);
    }

    {
        TPagedQuery page;
        page.setSelect(receivableReminderList(std::nullopt));
        const double open = medianMs([&] { page.open(); });
        report("今日事件提醒 receivables", open, QStringLiteral("%1 rows").arg(page.totalCount()));
        SqlArgs args;
        const QString first = page.nextPageSql(&args);
        plan("今日事件提醒", first, args);
    }

    {
        const QString from = dateText(yearFrom);
        QStringList goods;
        // Listing the goods runs once. The synchronisation also runs once, timed by t, and the two
        // times are added for the report.
        const double list = medianMs([&] { goods = costSyncGoods(from); }, 1);
        QElapsedTimer t;
        t.start();
        {
            // Never committed, so the synchronisation's writes do not last and later steps see the
            // books as generated.
            TransactionGuard keep; // rolled back: the books stay as generated
            syncOutboundCosts(goods, from, false);
        }
        report("出库成本价同步, a year", list + double(t.nsecsElapsed()) / 1e6,
               QStringLiteral("%1 goods, rolled back").arg(goods.size()));
    }

    {
        const QString from = dateText(today.addMonths(-1));
        QStringList numbers;
        // The plan below is for the literal query text bound to the same from date; the cancel
        // itself runs once, in an uncommitted guard.
        const double list = medianMs([&] { numbers = documentsAfterStocktaking(from); });
        report("取消盘点之后的全部单据: the document list, a month", list, QStringLiteral("%1 documents").arg(numbers.size()));
        plan("取消盘点之后的全部单据 list",
             QStringLiteral("select distinct gl_djh||'' as n from jxc_goodslist where gl_flag<>'pd' and gl_flag<>'qc' "
                            "and gl_kdrq>? order by 1"),
             {from});
        QElapsedTimer t;
        t.start();
        {
            TransactionGuard keep; // rolled back
            (void)cancelDocumentsAfter(from, {});
        }
        report("取消盘点之后的全部单据, a month", double(t.nsecsElapsed()) / 1e6, QStringLiteral("rolled back"));
    }

    F_DataModule()->closeAccountDb();
    destroyDataModule();
    return 0;
}
