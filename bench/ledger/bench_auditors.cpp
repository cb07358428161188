// Processes auditing at once on one set of a million stock-ledger rows (the server set of
// bench_ledger with ORV_BENCH_PGHOST, else its file bench_1m.mdb): each audits its own receipts
// and sales, back-dated by up to two months, on goods and partners that the others audit too, so
// every audit waits for the set's writer lock. ORV_AUDITORS_WRITERS processes (8 by default)
// audit ORV_AUDITORS_DOCS documents in all (48 by default), dated up to ORV_AUDITORS_BACK_DAYS
// back (60 by default); with ORV_BENCH_CHECKPOINT_EACH=1 each
// worker folds the log into the file after every audit, as the program once did. Measured: the wall time of
// the whole run and of each audit (the wait for the lock included); required: no audit gives up
// on the lock (the program waits writeBusyWait() and then asks; the workers answer No, so a
// time-out shows as a busy outcome), and afterwards the running stock and balances of every goods
// item and partner touched equal a full recompute. The documents are cancelled and deleted at the
// end, so the set stays as bench_ledger made it. Run by hand: see bench/README.md.
#include "benchbooks.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/ledger/ledger.h"
#include "core/common/paths.h"
#include "core/ledger/posting.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ledger/stockcheck.h"
#include "core/ledger/unpost.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

int writers()
{
    const int n = qEnvironmentVariableIntValue("ORV_AUDITORS_WRITERS");
    return n > 0 ? std::min(n, 29) : 8;
}

int docsPerWorker()
{
    const int all = qEnvironmentVariableIntValue("ORV_AUDITORS_DOCS");
    return std::clamp((all > 0 ? all : 48) / writers(), 1, 999);
}

// How far back the documents are dated (ORV_AUDITORS_BACK_DAYS, 60 by default; 0: all today, so
// that an audit recomputes only its own day and the commit is most of its cost).
int backDays()
{
    const QByteArray v = qgetenv("ORV_AUDITORS_BACK_DAYS");
    return v.isEmpty() ? 60 : std::clamp(v.toInt(), 0, 365);
}

constexpr int kLinesPerDoc = 10;
constexpr int kSharedGoods = 40; // every worker's lines come from these, so the ledgers collide
constexpr int kGoodsInSet = 2000;

QString goodsSn(int i)
{
    return benchGoodsSn(i);
}

const QString kBigBook = QStringLiteral("bench_1m.mdb");

QString bigSetName()
{
    return benchOnServer() ? benchServerSet(QStringLiteral("bench_1m")).display() : dataPath(kBigBook);
}

void openBooks()
{
    connectBenchBooks(kBigBook);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    gSession.loggedIn = QStringLiteral("1");
    loadSystemParameters();
}

struct Line
{
    QString goods;
    double qty;
    double price;
};

QString number(const QString& prefix, const QDate& date, int worker, int doc)
{
    return prefix + date.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1%2").arg(70 + worker).arg(doc, 3, 10, QLatin1Char('0'));
}

void pendingReceipt(const QString& djh, const QString& date, const QString& supplier, const QList<Line>& lines)
{
    double total = 0;
    for (const Line& l : lines) {
        total += l.qty * l.price;
        execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,jh_zsl,g_zhxs,g_tmbz,dw_name,g_sptm,"
                               "a_name,t_ph,t_lh) values (?,?,?,?,?,?,1,'','个','','admin','','')"),
                {djh, l.price, l.qty, l.qty * l.price, l.goods, l.qty});
    }
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,"
                           "j_checker,j_chkrq,j_yhje,j_th,gl_djh2,j_jsfs) values (?,?,'',?,?,?,'','','admin',0,'','',0,0,'',1)"),
            {djh, supplier, date, total, total / 2});
}

void pendingSale(const QString& djh, const QString& date, const QString& customer, const QList<Line>& lines)
{
    double total = 0;
    for (const Line& l : lines) {
        total += l.qty * l.price;
        const double cost = getCostPrice(l.goods, date);
        execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,ls_dzl,ls_zhje,ls_cbj,ls_zcb,"
                               "ls_zsl,g_zhxs,g_tmbz,dw_name,g_sptm,t_ph,t_zp,t_lh,t_khdh) "
                               "values (?,?,?,?,?,'admin',1,?,?,?,?,1,'','个','','','','','')"),
                {djh, l.goods, l.price, l.qty, l.qty * l.price, l.price, cost, cost * l.qty, l.qty});
    }
    execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,ls_status,"
                           "ls_checker,ls_chkrq,ls_jsfs,a_name,gl_djh2,ls_yhje,ls_th) "
                           "values (?,?,'',?,?,?,'','销售',0,'','',1,'admin','',0,0)"),
            {djh, customer, date, total, total / 3});
}

// The documents of every worker, entered pending; returns one comma list per worker.
QStringList enterDocuments(QSet<QString>& goodsTouched, QSet<QString>& partnersTouched)
{
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> back(0, backDays());
    std::uniform_int_distribution<int> pick(0, kSharedGoods - 1);
    std::uniform_int_distribution<int> qty(1, 9);
    QStringList perWorker;
    TransactionGuard tx;
    for (int w = 0; w < writers(); ++w) {
        QStringList docs;
        for (int d = 0; d < docsPerWorker(); ++d) {
            const QDate date = QDate::currentDate().addDays(-back(rng));
            QList<Line> lines;
            QSet<int> used;
            while (lines.size() < kLinesPerDoc) {
                const int g = pick(rng);
                if (used.contains(g))
                    continue;
                used.insert(g);
                const QString sn = goodsSn(1 + g * (kGoodsInSet / kSharedGoods));
                goodsTouched.insert(sn);
                lines << Line{sn, double(qty(rng)), 8.0 + g % 5 + 0.25 * (w % 3)};
            }
            const bool receipt = (w + d) % 2 == 0;
            // four suppliers and four customers, shared by the workers
            const QString partner = receipt ? QStringLiteral("20000%1").arg(1 + (w + d) % 4) : QStringLiteral("30000%1").arg(2 + (w + d) % 4);
            partnersTouched.insert((receipt ? QStringLiteral("ghs ") : QStringLiteral("kh ")) + partner);
            const QString djh = number(receipt ? QStringLiteral("CJ") : QStringLiteral("XS"), date, w, d);
            const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
            if (receipt)
                pendingReceipt(djh, day, partner, lines);
            else
                pendingSale(djh, day, partner, lines);
            docs << djh;
        }
        perWorker << docs.join(QLatin1Char(','));
    }
    tx.commit();
    return perWorker;
}

// A worker: audits its documents one after the other and prints what happened.
int runWorker()
{
    ScriptedPrompt prompt;
    prompt.defaultAnswer = false; // a wait past writeBusyWait() gives up: that is the time-out
    PromptScope scope(&prompt);
    int posted = 0;
    int busy = 0;
    int failed = 0;
    double longest = 0;
    double total = 0;
    try {
        openBooks();
        for (const QString& djh : qEnvironmentVariable("ORV_AUDITOR_DOCS").split(QLatin1Char(','))) {
            QElapsedTimer t;
            t.start();
            const TAuditOutcome r = djh.startsWith(QLatin1String("CJ")) ? auditPurchaseReceipt(djh) : auditSale(djh);
            if (benchCheckpointEach())
                checkpointPassive();
            const double ms = t.nsecsElapsed() / 1e6;
            longest = std::max(longest, ms);
            total += ms;
            if (r.result == AuditResult::Posted)
                ++posted;
            else if (r.result == AuditResult::Busy)
                ++busy;
            else {
                ++failed;
                std::fprintf(stderr, "%s: %s\n", qPrintable(djh), qPrintable(r.reason));
            }
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        ++failed;
    }
    std::printf("RESULT %d %d %d %.3f %.3f\n", posted, busy, failed, longest, total);
    F_DataModule()->closeAccountDb();
    return failed + busy == 0 ? 0 : 1;
}

// Rows of a goods item whose running figures differ from a full recompute from its first row.
int ledgerDifferences(const QString& goods)
{
    const QString running = QStringLiteral("select gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? order by gl_kdrq,id");
    const auto read = [&] {
        QList<QList<double>> rows;
        QSqlQuery q = selectRows(running, {goods});
        while (q.next())
            rows << QList<double>{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                                  q.value(4).toDouble()};
        return rows;
    };
    const auto incremental = read();
    QList<QList<double>> full;
    {
        TransactionGuard scratch; // rolled back
        recalcStockLedger(getSqlValue(QStringLiteral("select id from jxc_goodslist where g_sn=? order by gl_kdrq,id limit 1"), {goods}),
                          QStringLiteral("0"));
        full = read();
    }
    int differ = 0;
    for (int i = 0; i < std::min(incremental.size(), full.size()); ++i)
        differ += incremental[i] != full[i] ? 1 : 0;
    return differ + int(std::abs(incremental.size() - full.size()));
}

// Rows of a partner whose running balance differs from the sum of its rows, plus one when the
// partner's record disagrees with its last row.
int balanceDifferences(const QString& kind, const QString& code)
{
    int differ = 0;
    double b = 0;
    QSqlQuery q = selectRows(QStringLiteral("select k_qcje,k_yfje,k_sfje,k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                            "order by k_rq,id"),
                             {kind, code});
    while (q.next()) {
        b = q.value(0).toDouble() + b + q.value(1).toDouble() - q.value(2).toDouble();
        if (std::fabs(q.value(3).toDouble() - b) > 1e-6)
            ++differ;
    }
    const double master = kind == QLatin1String("kh")
                              ? getSqlDouble(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn=?"), {code})
                              : getSqlDouble(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), {code});
    return differ + (std::fabs(master - b) > 1e-6 ? 1 : 0);
}

void removeDocuments(const QStringList& perWorker)
{
    ScriptedPrompt yes;
    yes.defaultAnswer = true;
    PromptScope scope(&yes);
    QStringList all;
    for (const QString& w : perWorker)
        all << w.split(QLatin1Char(','));
    // sales first: taking a receipt back never leaves a sale without its stock
    std::stable_sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
        return a.startsWith(QLatin1String("XS")) && !b.startsWith(QLatin1String("XS"));
    });
    for (const QString& djh : all) {
        gHandOff.unpostResult.clear();
        const bool sale = djh.startsWith(QLatin1String("XS"));
        if (sale)
            unpostSale(djh);
        else
            unpostPurchaseReceipt(djh);
        if (gHandOff.unpostResult != QLatin1String("ok"))
            std::fprintf(stderr, "cancel of %s failed\n", qPrintable(djh));
        TransactionGuard tx;
        execSql(sale ? QStringLiteral("delete from jxc_lsxssp where gl_djh=?") : QStringLiteral("delete from jxc_jhsp where gl_djh=?"), {djh});
        execSql(sale ? QStringLiteral("delete from jxc_lsxsd where gl_djh=?") : QStringLiteral("delete from jxc_jhd where gl_djh=?"), {djh});
        tx.commit();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    startBenchProgram();
    if (app.arguments().contains(QStringLiteral("--worker")))
        return runWorker();

    if (!QFile::exists(benchBookMarker(kBigBook))) {
        std::fprintf(stderr, "needs the book bench_1m made by bench_ledger (see bench/README.md)\n");
        return 2;
    }
    openBooks();
    const qint64 ledgerRows = getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong();
    QSet<QString> goods;
    QSet<QString> partners;
    const QStringList perWorker = enterDocuments(goods, partners);
    F_DataModule()->closeAccountDb();

    QElapsedTimer wall;
    wall.start();
    QList<QProcess*> workers;
    for (int w = 0; w < writers(); ++w) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_AUDITOR_DOCS"), perWorker[w]);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--worker")});
        workers << p;
    }
    int posted = 0, busy = 0, failed = 0;
    double longest = 0, sum = 0;
    for (QProcess* p : workers) {
        p->waitForFinished(-1);
        const QString err = QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
        if (!err.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(err));
        const QStringList r = QString::fromLatin1(p->readAllStandardOutput()).section(QStringLiteral("RESULT "), 1).split(QLatin1Char(' '));
        if (r.size() < 5) {
            ++failed;
            continue;
        }
        posted += r[0].toInt();
        busy += r[1].toInt();
        failed += r[2].toInt();
        longest = std::max(longest, r[3].toDouble());
        sum += r[4].toDouble();
        delete p;
    }
    const double seconds = wall.nsecsElapsed() / 1e9;

    openBooks();
    int ledgerWrong = 0;
    for (const QString& g : goods)
        ledgerWrong += ledgerDifferences(g);
    int balanceWrong = 0;
    for (const QString& p : partners)
        balanceWrong += balanceDifferences(p.section(QLatin1Char(' '), 0, 0), p.section(QLatin1Char(' '), 1));
    removeDocuments(perWorker);
    F_DataModule()->closeAccountDb();
    destroyDataModule();

    const int docs = writers() * docsPerWorker();
    std::printf("%d auditors on %s (%lld ledger rows), the log folded in %s\n", writers(), qPrintable(bigSetName()),
                static_cast<long long>(ledgerRows), benchCheckpointEach() ? "after every audit" : "when idle");
    std::printf("  %d processes, %d documents of %d lines (receipts and sales, back-dated 0-%d days, %d goods, 8 partners)\n",
                writers(), docs, kLinesPerDoc, backDays(), int(goods.size()));
    std::printf("  posted %d, gave up on the lock (time-out) %d, failed %d\n", posted, busy, failed);
    std::printf("  wall time %.2f s: %.1f audits/s; per audit, the wait for the lock included: mean %.1f ms, longest %.1f ms\n",
                seconds, docs / seconds, sum / docs, longest);
    std::printf("  afterwards: %d ledger rows and %d partner balances differ from a full recompute %s\n", ledgerWrong, balanceWrong,
                ledgerWrong + balanceWrong == 0 && busy + failed == 0 && posted == docs ? "ok" : "WRONG");
    return ledgerWrong + balanceWrong + busy + failed == 0 && posted == docs ? 0 : 1;
}
