// The reports against generated books of 10,000, 100,000 and 1,000,000 stock-ledger rows (and one
// of 100,000 rows with 5,000 customers): each report's first page (with its count and footer
// sums) and a further page, for a month and for a year, with the peak memory of the process while
// the report runs. The reports are opened through the core calls their windows make. Run by hand:
// see bench/README.md.
//
//   bench_reports [books...]     books: 10k 100k 1m 5000kh (default: all four)
//   ORV_BENCH_ONLY=<text>        only the reports whose name contains the text (=<name>: that one)
//   ORV_BENCH_PERIOD=<period>    only that period (month, year, ...)
//
// The books are made once into $ORV_BENCH_DIR/data (default <temp>/orvanta-bench) and reused;
// delete a book's file to make it again.
#include "../ledger/benchbooks.h"
#include "benchplan.h"

#include "core/ledger/costsync.h"
#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/reports/inboundstats.h"
#include "core/ledger/ledger.h"
#include "core/db/pagedquery.h"
#include "core/reports/partnerledger.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/reports/statements.h"
#include "core/documents/stocktaking.h"
#include "core/reports/stockquery.h"
#include "core/db/upgrade.h"
#include "core/reports/stocksummary.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kGoods = 2000;
constexpr int kSuppliers = 150;
constexpr int kDays = 730;
constexpr int kLinesPerDocument = 5;

struct Book
{
    const char* name;  // on the command line
    QString file;
    qint64 ledgerRows;
    int customers;
};

const QList<Book>& books()
{
    static const QList<Book> b{{"10k", QStringLiteral("bench_reports_10k.mdb"), 10000, 150},
                               {"100k", QStringLiteral("bench_reports_100k.mdb"), 100000, 150},
                               {"1m", QStringLiteral("bench_reports_1m.mdb"), 1000000, 150},
                               {"5000kh", QStringLiteral("bench_reports_100k_5000kh.mdb"), 100000, 5000}};
    return b;
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The document kinds of the generated books: the ledger flag, its share in 100, and its header.
struct Kind
{
    const char* flag;
    int share;
};
const Kind kKinds[] = {{"cj", 38}, {"xs", 38}, {"ct", 4}, {"xt", 4}, {"sc", 5}, {"st", 2}, {"ly", 6}, {"lt", 3}};

void generate(const Book& book)
{
    const QString done = benchBookMarker(book.file);
    if (QFile::exists(done) && (benchOnServer() || QFile::exists(dataPath(book.file))))
        return;
    std::fprintf(stderr, "generating %s (%lld ledger rows, %d customers) ...\n", qPrintable(dataPath(book.file)),
                 static_cast<long long>(book.ledgerRows), book.customers);
    QElapsedTimer made;
    made.start();
    F_DataModule()->closeAccountDb();
    if (benchOnServer())
        makeBenchServerDatabase(book.file);
    else
        QFile::remove(dataPath(book.file));
    connectBenchBooks(book.file);
    createAllTables();
    loadSystemParameters();

    std::mt19937 rng(20261213);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<double> price(kGoods + 1);
    {
        TransactionGuard tx;
        PreparedSql category(QStringLiteral("insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) "
                                            "values (?,1,?,?,'',?)"));
        for (int c = 1; c <= 10; ++c)
            category.exec({QStringLiteral("类别%1").arg(c), c + 2, QStringLiteral("1000%1").arg(c, 2, 10, QLatin1Char('0')), c + 2});
        PreparedSql goods(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_cgpl,g_xspl,g_jy,"
                                         "g_pjjj,ghs_sn,gc_cid,gc_sn,dw_name,gg_name,color_name,g_dzll,g_hyj,g_gdcbj) "
                                         "values (?,?,?,1,?,?,0,0,0,0,?,'100001',2,?,'个','','',1,0,0)"));
        for (int i = 1; i <= kGoods; ++i) {
            price[i] = uniform(500, 10000) / 100.0;
            goods.exec({benchGoodsSn(i), QStringLiteral("商品%1").arg(i), QStringLiteral("SP%1").arg(i), price[i],
                        price[i] * 1.3, price[i], QStringLiteral("1000%1").arg(1 + i % 10, 2, 10, QLatin1Char('0'))});
        }
        PreparedSql supplier(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lwje,ghs_default,ghs_forbid) "
                                            "values (?,?,'',0,0,0)"));
        for (int i = 1; i <= kSuppliers; ++i)
            supplier.exec({QString::number(200000 + i), QStringLiteral("供应商%1").arg(i)});
        PreparedSql customer(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_address,kh_lwje,kh_default,"
                                            "kh_forbid,kt_sn) values (?,?,'',?,0,0,0,'1000')"));
        for (int i = 1; i <= book.customers; ++i)
            customer.exec({QString::number(300000 + i), QStringLiteral("客户%1").arg(i), QStringLiteral("地址%1").arg(i)});
        tx.commit();
    }

    const qint64 documents = book.ledgerRows / kLinesPerDocument;
    const QDate first = QDate::currentDate().addDays(-(kDays - 1));
    {
        TransactionGuard tx;
        PreparedSql row(QStringLiteral(
            "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_cbj,gl_zcb,gl_sl,gl_zje,"
            "gl_lr,ghs_sn,ghs_name,ck_name,gg_name,color_name,t_ph,gl_note,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje,gl_checker,"
            "gl_chkrq,a_name) values (?,?,?,?,?,?,'个',?,?,?,?,?,?,?,?,?,'','','','',0,0,0,0,0,'admin',?,'admin')"));
        PreparedSql partner(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,"
                                           "k_flag,k_type,k_djlx,k_djtxt,k_ghskh,a_name,u_sn) "
                                           "values (?,?,'',?,?,0,0,0,1,?,?,?,?,'admin','')"));
        PreparedSql jhd(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,"
                                       "j_status,j_checker,j_chkrq,j_yhje,j_th) values (?,?,'',?,?,?,'','','admin',1,'admin',?,0,0)"));
        PreparedSql thd(QStringLiteral("insert into jxc_thd (gl_djh,ghs_sn,ck_sn,th_thrq,th_yfje,th_sfje,u_sn,th_note,"
                                       "th_status,th_checker,th_chkrq,a_name) values (?,?,'',?,?,?,'','',1,'admin',?,'admin')"));
        PreparedSql lsxsd(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,"
                                         "ls_status,ls_checker,ls_chkrq,a_name,ls_yhje) values (?,?,'',?,?,?,'','',1,'admin',?,'admin',0)"));
        PreparedSql xsthd(QStringLiteral("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,th_xsrq,th_yfje,th_sfje,u_sn,th_note,"
                                         "th_status,th_checker,th_chkrq,a_name) values (?,?,'',?,?,?,'','',1,'admin',?,'admin')"));
        PreparedSql scrkd(QStringLiteral("insert into jxc_scrkd (gl_djh,ghs_sn,de_sn,ck_sn,sc_rq,sc_status,sc_checker,"
                                         "sc_chkrq,sc_flag,u_sn,sc_note,a_name) values (?,'',?,'',?,1,'admin',?,?,'','','admin')"));
        PreparedSql bmlyd(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,ly_rq,ly_sl,ly_zje,ly_checker,ly_chkrq,"
                                         "ly_status,u_sn,ly_note,a_name) values (?,'',?,?,?,?,'admin',?,1,'','','admin')"));
        QDate previous;
        int serial = 0;
        for (qint64 d = 0; d < documents; ++d) {
            const QDate day = first.addDays(static_cast<int>(d * kDays / documents));
            if (day != previous)
                serial = 0;
            previous = day;
            ++serial;
            const QString date = dateText(day);
            int pick = uniform(0, 99);
            const Kind* kind = kKinds;
            while (pick >= kind->share) {
                pick -= kind->share;
                ++kind;
            }
            const QString flag = QLatin1String(kind->flag);
            const bool purchase = flag == QLatin1String("cj") || flag == QLatin1String("ct");
            const bool sale = flag == QLatin1String("xs") || flag == QLatin1String("xt");
            const bool isReturn = flag.endsWith(u't');
            QString partnerSn, partnerName;
            if (purchase) {
                const int s = uniform(1, kSuppliers);
                partnerSn = QString::number(200000 + s);
                partnerName = QStringLiteral("供应商%1").arg(s);
            } else if (sale) {
                const int c = uniform(1, book.customers);
                partnerSn = QString::number(300000 + c);
                partnerName = QStringLiteral("客户%1").arg(c);
            } else {
                const int dept = uniform(1, 5);
                partnerSn = QString::number(100000 + dept);
                partnerName = QStringLiteral("部门%1").arg(dept);
            }
            const QString djh = flag.toUpper() + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
            const double sign = isReturn ? -1.0 : 1.0;
            double total = 0, qtyTotal = 0;
            for (int l = 0; l < kLinesPerDocument; ++l) {
                const int g = uniform(1, kGoods);
                const double qty = purchase || flag == QLatin1String("sc") ? uniform(1, 20) : uniform(1, 10);
                const double unit = sale ? price[g] * 1.3 : price[g];
                total += qty * unit;
                qtyTotal += qty;
                // returns are stored negative, as posting stores them
                const double movement = sign;
                row.exec({flag, djh, date, benchGoodsSn(g), QStringLiteral("商品%1").arg(g), QStringLiteral("SP%1").arg(g), unit,
                          price[g], movement * qty * price[g], movement * qty, movement * qty * unit,
                          sale ? movement * qty * (unit - price[g]) : 0.0, partnerSn, partnerName,
                          sale ? QStringLiteral("地址") + partnerSn.right(4) : QString(), date});
            }
            const double paid = total * uniform(0, 100) / 100.0;
            if (purchase || sale) {
                const QString kindText = flag.toUpper();
                partner.exec({djh, date, sign * total, sign * paid, purchase ? QStringLiteral("ghs") : QStringLiteral("kh"),
                              kindText, kindText, partnerSn});
            }
            if (flag == QLatin1String("cj"))
                jhd.exec({djh, partnerSn, date, total, paid, date});
            else if (flag == QLatin1String("ct"))
                thd.exec({djh, partnerSn, date, -total, -paid, date});
            else if (flag == QLatin1String("xs"))
                lsxsd.exec({djh, partnerSn, date, total, paid, date});
            else if (flag == QLatin1String("xt"))
                xsthd.exec({djh, partnerSn, date, -total, -paid, date});
            else if (flag == QLatin1String("sc") || flag == QLatin1String("st"))
                scrkd.exec({djh, partnerSn, date, date, flag == QLatin1String("sc") ? 1 : -1});
            else
                bmlyd.exec({djh, partnerSn, date, sign * qtyTotal, sign * total, date});
        }
        tx.commit();
    }
    recomputeBothLedgers();
    checkpointDatabase();
    // a server gathers its statistics by itself after a bulk load, a while later; the figures are
    // of the book as it then stands
    if (benchOnServer())
        execSql(QStringLiteral("analyze"));
    QFile marker(done);
    marker.open(QIODevice::WriteOnly);
    std::fprintf(stderr, "  made in %.1f s\n", made.elapsed() / 1000.0);
}

// Set while a report of the big book runs: its statements' plans are printed under it.
QString g_planTitle;

void printPlan(const char* name, TPagedQuery& q);
void printPlanOf(const QString& title, const QString& sql, const SqlArgs& args);

struct Figures
{
    double firstMs = 0;  // first page with its count and footer sums
    double nextMs = 0;   // the slowest of the next five pages (0: no further page)
    int rows = 0;        // rows of the whole report
    double peak = 0;     // peak resident memory, MB
};

// A paged report: opened as its window opens it (count, footer sums, first page), then five
// further pages read as a scrolling grid reads them.
// Opens q on select (the count with the footer sums, the first page) and reads every footer sum:
// the first page's time and the report's rows into f.
void openTimed(TPagedQuery& q, const TSelect& select, const QStringList& sums, Figures& f)
{
    resetPeak();
    q.setSumFields(sums);
    q.setSelect(select);
    QElapsedTimer t;
    t.start();
    q.open();
    for (const QString& s : sums)
        (void)q.sum(s);
    f.firstMs = t.nsecsElapsed() / 1e6;
    f.rows = q.totalCount();
}

Figures timePaged(const TSelect& select, const QStringList& sums)
{
    Figures f;
    TPagedQuery q;
    openTimed(q, select, sums, f);
    QElapsedTimer t;
    for (int page = 0; page < 5 && q.canFetchMore(); ++page) {
        t.start();
        q.fetchMore();
        f.nextMs = std::max(f.nextMs, t.nsecsElapsed() / 1e6);
    }
    f.peak = peakMb();
    if (!g_planTitle.isEmpty())
        printPlan(qPrintable(g_planTitle), q);
    return f;
}

// A paged report whose search makes its statement (the summaries group the period there): the
// making counts in the first page.
Figures timeListed(const std::function<TSelect()>& make, const QStringList& sums)
{
    // with the plans: the statements the search sends itself (the period's first id, the gathering
    // of work rows), their plans printed after the timing (a file's only: a server's explain wants
    // the values, which the watcher does not see)
    QStringList sent;
    const bool plans = !g_planTitle.isEmpty() && !isPostgres(accountDb());
    const TStatementWatcher watching =
        plans ? setStatementWatcher([&sent](const QString& sql) { sent << sql; }) : TStatementWatcher();
    QElapsedTimer t;
    t.start();
    const TSelect select = make();
    const double makeMs = t.nsecsElapsed() / 1e6;
    if (plans) {
        setStatementWatcher(watching);
        for (const QString& sql : std::as_const(sent)) {
            if (sql.startsWith(QLatin1String("select")) || sql.startsWith(QLatin1String("insert")))
                printPlanOf(g_planTitle + QStringLiteral(" (the search: ") + sql.left(60) + QStringLiteral("...)"), sql,
                            SqlArgs(sql.count(u'?')));
        }
    }
    Figures f = timePaged(select, sums);
    if (qEnvironmentVariableIsSet("ORV_BENCH_PARTS"))
        std::fprintf(stderr, "  (search %.1f ms, count with footers and first page %.1f ms)\n", makeMs, f.firstMs);
    f.firstMs += makeMs;
    return f;
}

// A job that is not a list (the cost synchronisation): its time and what it returns as rows.
Figures timeWhole(const std::function<int()>& open)
{
    Figures f;
    resetPeak();
    QElapsedTimer t;
    t.start();
    f.rows = open();
    f.firstMs = t.nsecsElapsed() / 1e6;
    f.peak = peakMb();
    return f;
}

// ORV_BENCH_ONLY: only the reports whose name contains it ("=name": only the report of that name).
bool wanted(const char* name)
{
    const QString only = qEnvironmentVariable("ORV_BENCH_ONLY");
    if (only.startsWith(u'='))
        return QString::fromUtf8(name) == only.mid(1);
    return only.isEmpty() || QString::fromUtf8(name).contains(only);
}

bool g_plans = false; // the book's plans are printed (the big book)

void report(const char* book, const char* name, const char* period, const std::function<Figures()>& measure)
{
    if (!wanted(name))
        return;
    const QString onlyPeriod = qEnvironmentVariable("ORV_BENCH_PERIOD");
    if (!onlyPeriod.isEmpty() && onlyPeriod != QLatin1String(period))
        return;
    if (g_plans)
        g_planTitle = QString::fromUtf8(name) + QStringLiteral(", ") + QString::fromUtf8(period);
    // ORV_BENCH_SQL: every statement the report sends, as sent
    TStatementWatcher previous;
    const bool watch = qEnvironmentVariableIsSet("ORV_BENCH_SQL");
    if (watch)
        previous = setStatementWatcher([](const QString& sql) { std::printf("  sent: %s\n", qPrintable(sql)); });
    const Figures f = measure();
    if (watch)
        setStatementWatcher(previous);
    g_planTitle.clear();
    std::printf("| %s | %s | %s | %d | %.1f | %s | %.0f |\n", book, name, period, f.rows, f.firstMs,
                f.nextMs > 0 ? qPrintable(QString::number(f.nextMs, 'f', 1)) : "-", f.peak);
    std::fflush(stdout);
}

// The plan of a statement as the engine gives it (SQLite's EXPLAIN QUERY PLAN, the server's
// EXPLAIN), printed under a title.
void printPlanOf(const QString& title, const QString& sql, const SqlArgs& args)
{
    QStringList lines;
    QString error;
    if (!statementPlan(sql, args, &lines, &error)) {
        std::printf("plan of %s: %s\n", qPrintable(title), qPrintable(error));
        return;
    }
    std::printf("plan of %s:\n", qPrintable(title));
    // ORV_BENCH_SQL: the statement itself too, with its values
    if (qEnvironmentVariableIsSet("ORV_BENCH_SQL")) {
        QStringList values;
        for (const QVariant& v : args)
            values << v.toString();
        std::printf("    [%s] with (%s)\n", qPrintable(sql), qPrintable(values.join(QStringLiteral(", "))));
    }
    for (const QString& line : std::as_const(lines))
        std::printf("    %s\n", qPrintable(line));
}

// A paged report's plans on the big book: its count with the footer sums, the first page and a
// further page.
void printPlan(const char* name, TPagedQuery& q)
{
    SqlArgs args;
    const QString count = q.countSql(&args);
    printPlanOf(QString::fromUtf8(name) + QStringLiteral(" (count and footer)"), count, args);
    args.clear();
    TPagedQuery unread;
    unread.setSelect(q.select());
    const QString first = unread.nextPageSql(&args);
    printPlanOf(QString::fromUtf8(name) + QStringLiteral(" (first page)"), first, args);
    args.clear();
    const QString sql = q.nextPageSql(&args);
    printPlanOf(QString::fromUtf8(name) + QStringLiteral(" (a further page)"), sql, args);
}

void run(const Book& book, bool plans)
{
    g_plans = plans;
    connectBenchBooks(book.file);
    // a book made by an earlier version gets the indexes the program has now, as at a login
    upgradeDatabase();
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    gSession.canSeeJj = true;
    gSession.canSeeSj = true;
    loadSystemParameters();
    const QDate today = QDate::currentDate();
    struct Period
    {
        const char* name;
        QString from, to;
    };
    const QList<Period> periods{{"month", dateText(today.addDays(-30)), dateText(today)},
                                {"year", dateText(today.addDays(-365)), dateText(today)}};
    const QStringList docSums{QStringLiteral("gl_sl"), QStringLiteral("gl_zje")};
    for (const Period& p : periods) {
        const TStatementFilter f{p.from, p.to, {}, {}, {}};
        struct Statement
        {
            const char* name;
            TStatementKind kind;
            TStatementView view;
            QStringList sums;
        };
        const QList<Statement> statements{
            {"收货对帐单", TStatementKind::Receiving, TStatementView::Documents, docSums},
            {"发货对帐单", TStatementKind::Delivery, TStatementView::Documents, docSums},
            {"销售毛利统计 单据表", TStatementKind::GrossProfit, TStatementView::Documents,
             docSums + QStringList{QStringLiteral("gl_zcb"), QStringLiteral("gl_lr")}},
            {"销售毛利统计 汇总表", TStatementKind::GrossProfit, TStatementView::Summary,
             {QStringLiteral("glzcb"), QStringLiteral("zsl"), QStringLiteral("zje"), QStringLiteral("zlr")}},
            {"发货成本统计 单据表", TStatementKind::DeliveryCost, TStatementView::Documents,
             docSums + QStringList{QStringLiteral("gl_zcb")}},
            {"发货成本统计 汇总表", TStatementKind::DeliveryCost, TStatementView::Summary,
             {QStringLiteral("zsl"), QStringLiteral("zje")}},
        };
        for (const Statement& s : statements) {
            report(book.name, s.name, p.name,
                   [&] { return timeListed([&] { return statementListing(s.kind, s.view, f); }, s.sums); });
        }
        // one customer's delivery statement: the partner panel's choice
        {
            const TSelect select = statementListing(TStatementKind::Delivery, TStatementView::Documents,
                                                    {p.from, p.to, {}, {}, QStringLiteral("300001")});
            report(book.name, "发货对帐单 一个客户", p.name, [&] { return timePaged(select, docSums); });
        }
        const QList<QPair<const char*, TStatsKind>> stats{{"入库统计", TStatsKind::Receipts},
                                                         {"退货统计", TStatsKind::Returns},
                                                         {"出库统计", TStatsKind::Issues},
                                                         {"退库统计", TStatsKind::ReturnsIn}};
        for (const auto& [name, kind] : stats)
            report(book.name, name, p.name,
                   [&] { return timeListed([&] { return statsListing(kind, p.from, p.to, QString(), QString()); }, docSums); });
        // the search gathers the period's documents: the gathering counts in the first page
        report(book.name, "单据查询", p.name,
               [&] { return timeListed([&] { return documentQueryList(p.from, p.to, QString()); }, {}); });

        // the ledger-history reports, through the calls their windows make
        for (TPartnerKind kind : {TPartnerKind::Customer, TPartnerKind::Supplier}) {
            const char* detail = kind == TPartnerKind::Customer ? "应收款管理 明细" : "应付款管理 明细";
            const char* summary = kind == TPartnerKind::Customer ? "应收款管理 汇总" : "应付款管理 汇总";
            TLedgerViewFilter lf;
            lf.from = p.from;
            lf.to = p.to;
            // the windows' views: a page at a time, the footers with the count
            const QStringList detailSums{QStringLiteral("k_qcje"), QStringLiteral("k_yfje"), QStringLiteral("k_sfje")};
            const QStringList summarySums{QStringLiteral("qcje"), QStringLiteral("yfje"), QStringLiteral("sfje"),
                                          QStringLiteral("wfje")};
            report(book.name, detail, p.name,
                   [&] { return timeListed([&] { return ledgerDetailSelect(kind, lf); }, detailSums); });
            report(book.name, summary, p.name,
                   [&] { return timeListed([&] { return ledgerSummarySelect(kind, lf, false); }, summarySums); });
            const QByteArray allPartners = QByteArray(summary) + (kind == TPartnerKind::Customer ? " 所有客户" : " 所有供货商");
            report(book.name, allPartners.constData(), p.name,
                   [&] { return timeListed([&] { return ledgerSummarySelect(kind, lf, true); }, summarySums); });
        }
        {
            TStockMovementFilter mf;
            mf.from = p.from;
            mf.to = p.to;
            // the window's footers: the movements in and out, not the balances
            report(book.name, "进销存明细", p.name, [&] {
                return timePaged(stockMovementSelect(mf), {QStringLiteral("rksl"), QStringLiteral("rkje"),
                                                           QStringLiteral("cksl"), QStringLiteral("ckje")});
            });
        }
        {
            TStockSummaryFilter sf;
            sf.from = p.from;
            sf.to = p.to;
            // the summary's search builds the work rows, then the list shows them
            report(book.name, "进销存汇总", p.name, [&] {
                resetPeak();
                QElapsedTimer t;
                t.start();
                buildStockSummary(sf);
                const double buildMs = t.nsecsElapsed() / 1e6;
                // every figure of the window has its footer
                Figures shown = timePaged(stockSummarySelect(sf),
                                          {QStringLiteral("gl_kc"), QStringLiteral("rksl"), QStringLiteral("cksl"),
                                           QStringLiteral("glkc"), QStringLiteral("cesl"), QStringLiteral("gl_kczje"),
                                           QStringLiteral("rkzje"), QStringLiteral("ckzje"), QStringLiteral("glkczje"),
                                           QStringLiteral("ceje")});
                shown.firstMs += buildMs;
                return shown;
            });
        }
        if (p.name == QLatin1String("month")) {
            report(book.name, "今日事件提醒 应收", "-", [&] { return timePaged(receivableReminderList(std::nullopt), {}); });
            report(book.name, "今日事件提醒 客户", "-", [&] { return timePaged(reminderCustomerList(), {}); });
        }
    }
    F_DataModule()->closeAccountDb();
}


// ---- The writers -------------------------------------------------------------------------------
//
// The cost synchronisation, the difference check and the cancel of every document after a
// stocktaking change the books: each run starts on a fresh copy of the book (the file copied; on a
// server a database made with the book as its template), so that every run finds the books as they
// were made. The copies are made from a second book made once from the reading book: its purchases
// at prices that vary around the goods' price and its stock ledger recomputed, so that the outbound
// costs stand as after receipts entered late (the synchronisation has costs to write and the
// summary differences to check), and a line behind every ledger row (the synchronisation with the
// documents ticked has lines to rewrite, the cancel lines to check).

QString bookStem(const QString& file)
{
    return file.section(QLatin1Char('.'), 0, 0);
}

QString linesBookFile(const Book& book)
{
    return bookStem(book.file) + QStringLiteral("_lines.mdb");
}

QString runBookFile(const Book& book)
{
    return bookStem(book.file) + QStringLiteral("_run.mdb");
}

// The file from (with its log, if any) as the file to, which must not be open. The copy is on the
// disk before the clock starts: half a gigabyte still being written out would slow the timed
// writer's own writes and its commit by a varying amount.
void copyBookFile(const QString& from, const QString& to)
{
    for (const char* end : {"", "-wal", "-shm"})
        QFile::remove(dataPath(to) + QLatin1String(end));
    for (const char* end : {"", "-wal"}) {
        const QString source = dataPath(from) + QLatin1String(end);
        const QString target = dataPath(to) + QLatin1String(end);
        if (!QFile::exists(source))
            continue;
        if (!QFile::copy(source, target))
            throw DbError(QStringLiteral("cannot copy %1").arg(source));
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

// A new server database to made from the database from (dropped first), both given as
// benchServerDatabase names them: a run with ORV_BENCH_PGPREFIX copies its own books. The template
// must have no connection: another program reading it makes the server refuse, so the making is
// tried again.
void copyServerDatabase(const QString& from, const QString& to)
{
    const QString conn = QStringLiteral("bench_copy");
    {
        openPostgresConnection(conn, benchServerSet(QStringLiteral("postgres")));
        QSqlQuery q(QSqlDatabase::database(conn));
        runQuery(q, QStringLiteral("drop database if exists %1 with (force)").arg(quotedServerDatabaseName(to)));
        for (int attempt = 0;; ++attempt) {
            try {
                // the files copied as they are: made with its default strategy the copy goes
                // through the server's log, whose checkpoint then runs into the timed work
                runQuery(q, QStringLiteral("create database %1 template %2 strategy file_copy")
                                .arg(quotedServerDatabaseName(to), quotedServerDatabaseName(from)));
                break;
            } catch (const DbError&) {
                if (attempt == 60)
                    throw;
                QThread::sleep(5);
            }
        }
        // and on the disk before the clock starts (a server without fsync leaves that to the system)
        try {
            runQuery(q, QStringLiteral("checkpoint"));
        } catch (const DbError&) {
            // only a superuser may; the copy is then written out while the writer runs
        }
        ::sync();
        QSqlDatabase::database(conn).close();
    }
    QSqlDatabase::removeDatabase(conn);
}

// Purchase prices 10 % under to 10 % over the goods' price, then a line behind every ledger row of
// the generated documents, as posting writes them (quantities of the returns positive, one base
// unit per line unit), and the stock ledger recomputed.
void makeWriterChanges()
{
    TransactionGuard tx;
    execSql(QStringLiteral("update jxc_goodslist set gl_dj=round(gl_dj*(0.9+(id%5)*0.05),2) where gl_flag='cj'"));
    execSql(QStringLiteral("update jxc_goodslist set gl_zje=gl_sl*gl_dj where gl_flag='cj'"));
    execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,jh_zsl,g_zhxs,dw_name,a_name) "
                           "select gl_djh,g_sn,gl_dj,gl_sl,gl_zje,gl_sl,1,dw_name,a_name from jxc_goodslist "
                           "where gl_flag='cj' order by id"));
    execSql(QStringLiteral("insert into jxc_thsp (gl_djh,g_sn,th_dj,th_sl,th_zje,th_zsl,g_zhxs,dw_name,a_name) "
                           "select gl_djh,g_sn,gl_dj,-gl_sl,-gl_zje,-gl_sl,1,dw_name,a_name from jxc_goodslist "
                           "where gl_flag='ct' order by id"));
    execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_zsl,ls_cbj,ls_zcb,g_zhxs,dw_name,"
                           "a_name) select gl_djh,g_sn,gl_dj,gl_sl,gl_zje,gl_sl,gl_cbj,gl_zcb,1,dw_name,a_name "
                           "from jxc_goodslist where gl_flag='xs' order by id"));
    execSql(QStringLiteral("insert into jxc_xsthsp (gl_djh,g_sn,th_dj,th_sl,th_zje,th_zsl,th_cbj,th_zcb,g_zhxs,dw_name,"
                           "a_name) select gl_djh,g_sn,gl_dj,-gl_sl,-gl_zje,-gl_sl,gl_cbj,-gl_zcb,1,dw_name,a_name "
                           "from jxc_goodslist where gl_flag='xt' order by id"));
    execSql(QStringLiteral("insert into jxc_scrksp (gl_djh,g_sn,sc_dj,sc_sl,sc_zje,sc_zsl,sc_flag,g_zhxs,dw_name,a_name) "
                           "select gl_djh,g_sn,gl_dj,abs(gl_sl),abs(gl_zje),abs(gl_sl),"
                           "case when gl_flag='st' then -1 else 1 end,1,dw_name,a_name from jxc_goodslist "
                           "where gl_flag in ('sc','st') order by id"));
    execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_hhsl,ly_dj,ly_zje,ly_zsl,ly_flag,g_zhxs,dw_name,"
                           "a_name) select gl_djh,g_sn,abs(gl_sl),0,gl_dj,abs(gl_zje),abs(gl_sl),"
                           "case when gl_flag='lt' then -1 else 1 end,1,dw_name,a_name from jxc_goodslist "
                           "where gl_flag in ('ly','lt') order by id"));
    tx.commit();
    recomputeBothLedgers();
}

// The book with lines, made once beside the book and kept.
void makeLinesBook(const Book& book)
{
    const QString file = linesBookFile(book);
    const QString done = benchBookMarker(file);
    if (QFile::exists(done) && (benchOnServer() || QFile::exists(dataPath(file))))
        return;
    std::fprintf(stderr, "making %s (the writers' book) ...\n", qPrintable(file));
    F_DataModule()->closeAccountDb();
    if (benchOnServer())
        copyServerDatabase(benchServerDatabase(book.file), benchServerDatabase(file));
    else
        copyBookFile(book.file, file);
    connectBenchBooks(file);
    loadSystemParameters();
    makeWriterChanges();
    if (benchOnServer())
        execSql(QStringLiteral("analyze"));
    else
        checkpointDatabase();
    F_DataModule()->closeAccountDb();
    QFile marker(done);
    marker.open(QIODevice::WriteOnly);
}

// A fresh copy of the book with lines, connected.
void connectFreshCopy(const Book& book)
{
    F_DataModule()->closeAccountDb();
    if (benchOnServer())
        copyServerDatabase(benchServerDatabase(linesBookFile(book)), benchServerDatabase(runBookFile(book)));
    else
        copyBookFile(linesBookFile(book), runBookFile(book));
    connectBenchBooks(runBookFile(book));
    loadSystemParameters();
}

// One writer on a fresh copy: the copy is made, and prepare run, before the clock starts.
void writer(const Book& book, const char* name, const char* period, const std::function<int()>& job,
            const std::function<void()>& prepare = {})
{
    report(book.name, name, period, [&] {
        connectFreshCopy(book);
        if (prepare)
            prepare();
        return timeWhole(job);
    });
}

void runWriters(const Book& book)
{
    g_plans = false;
    makeLinesBook(book);
    // the copies are made from the writers' book as the program's schema has it now
    F_DataModule()->closeAccountDb();
    connectBenchBooks(linesBookFile(book));
    upgradeDatabase();
    if (!benchOnServer())
        checkpointDatabase();
    F_DataModule()->closeAccountDb();
    const QDate today = QDate::currentDate();
    const QString month = dateText(today.addDays(-30));
    const QString year = dateText(today.addDays(-365));
    for (const auto& [period, from] : {std::pair<const char*, QString>{"month", month}, {"year", year}}) {
        for (const bool documents : {false, true}) {
            writer(book, documents ? "出库成本价同步 修改原始单据" : "出库成本价同步", period, [&] {
                const QStringList goods = costSyncGoods(from);
                syncOutboundCosts(goods, from, documents);
                return int(goods.size());
            });
        }
    }
    // 差额核对 from 进销存汇总 in cost mode, 所有商品, as the window runs it after the click: every
    // row of the summary read (the grid fetches them all), the goods with a difference
    // synchronised, the summary built again and its first page shown
    TStockSummaryFilter f;
    f.from = year;
    f.to = dateText(today);
    f.costMode = true;
    writer(book, "差额核对 所有商品", "year", [&] {
        QElapsedTimer t;
        t.start();
        QList<TSummaryDifference> rows;
        {
            TPagedQuery q;
            q.setSelect(stockSummarySelect(f));
            q.open();
            while (q.canFetchMore())
                q.fetchMore();
            for (int i = 0; i < q.totalCount(); ++i)
                rows << TSummaryDifference{q.text(i, QStringLiteral("g_sn")), q.value(i, QStringLiteral("ceje")).toDouble()};
        }
        const double listMs = t.nsecsElapsed() / 1e6;
        const QStringList goods = goodsWithDifference(rows);
        syncOutboundCosts(goods, f.from, false);
        const double syncMs = t.nsecsElapsed() / 1e6 - listMs;
        buildStockSummary(f);
        TPagedQuery shown;
        shown.setSumFields({QStringLiteral("rkzje"), QStringLiteral("ckzje")});
        shown.setSelect(stockSummarySelect(f));
        shown.open();
        std::fprintf(stderr, "  差额核对: %d rows read in %.0f ms, %d goods synchronised in %.0f ms, summary again in %.0f ms\n",
                     int(rows.size()), listMs, int(goods.size()), syncMs, t.nsecsElapsed() / 1e6 - listMs - syncMs);
        return int(goods.size());
    }, [&] { buildStockSummary(f); }); // the list the operator clicks in
    // 取消盘点之后的全部单据 with a sheet a month back: every audited document since cancelled in one
    // transaction, committed
    writer(book, "取消盘点之后的全部单据", "month", [&] {
        const int documents = int(documentsAfterStocktaking(month).size());
        const TDocOutcome r = cancelDocumentsAfter(month, {});
        if (!r.ok)
            std::fprintf(stderr, "  the cancel was refused: %s\n", qPrintable(r.message));
        return documents;
    });
    F_DataModule()->closeAccountDb();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    startBenchProgram();
    ScriptedPrompt answers;
    answers.defaultAnswer = true;
    PromptScope scope(&answers);
    QStringList wanted;
    for (int i = 1; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    if (wanted.isEmpty())
        for (const Book& b : books())
            wanted << QLatin1String(b.name);
    std::printf("| Book | Report | Period | Rows | First page with count and footer, ms | Further page, ms (slowest of 5) | Peak RSS, MB |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
    for (const Book& b : books()) {
        if (!wanted.contains(QLatin1String(b.name)))
            continue;
        generate(b);
        run(b, b.ledgerRows >= 1000000);
        runWriters(b);
    }
    destroyDataModule();
    return 0;
}
