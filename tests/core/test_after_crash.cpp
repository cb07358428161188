// What was reported done survives a crash. On a file set the database file with its write-ahead
// log holds every receipt saved, audited and cancelled, also when the program is killed at any
// moment (its start afterwards checks the whole file and finds the books adding up); the file
// alone holds them once the program has been idle a moment; and the log does not stay as large as
// the largest piece of work. On a server set a server that goes away in the middle of an audit leaves the
// books as they were, is told in the program's own words, and once the server is back the next
// audit goes through on the same program, which connects again by itself.
#include "test_ledger_fixture.h"

#include "common/accountdb.h"
#include "common/pgproxy.h"
#include "common/pgserver.h"

#include "core/db/appstart.h"
#include "core/db/transactioncheck.h"
#include "core/ledger/bookscheck.h"
#include "core/db/dialect.h"
#include "core/db/pagedquery.h"
#include "core/documents/docentry.h"
#include "core/common/paths.h"
#include "core/ledger/posting.h"
#include "core/documents/purchase.h"
#include "core/db/serverwatch.h"
#include "core/admin/session.h"
#include "core/db/sqlquery.h"
#include "core/ledger/unpost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <random>
#include <thread>
#include <utility>

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kSupplierName = QStringLiteral("宁波紧固件制造厂");
const QString kServerGone = QStringLiteral("无法连接数据库服务器：服务器没有响应或网络已断开，本次操作没有完成。");

class AfterCrashTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        prompt.defaultAnswer = true;
        addSupplier(kSupplier, kSupplierName);
        addGoods(QStringLiteral("A"), QStringLiteral("甲商品"), 10);
        addGoods(QStringLiteral("B"), QStringLiteral("乙商品"), 20);
        setParam(QStringLiteral("cs_shdj"), 0); // save leaves the receipt pending
    }


    // A receipt of two lines saved pending through the core calls of the purchase window.
    static QString savedReceipt()
    {
        TEntryDoc doc{provisionalNumber(purchaseReceiptKind(), dayText(0)), dayText(0)};
        for (const QString& goods : {QStringLiteral("A"), QStringLiteral("B")}) {
            const TPurchaseLineInput line{goods, 4, 3, purchaseLineAmount(4, 3), QString(), QString(), QString()};
            EXPECT_TRUE(savePurchaseLine(TPurchaseLineMode::New, &doc, 0, line).ok);
        }
        TPurchaseSaveInput in;
        in.supplierName = kSupplierName;
        in.supplier = kSupplier;
        in.settlement = 1;
        in.paid = 24;
        const TPurchaseSaveResult saved = savePurchaseReceipt(doc, in);
        EXPECT_TRUE(saved.outcome.ok) << qPrintable(saved.outcome.message);
        return saved.number;
    }

    // The first value of sql in a copy of data/jxc.mdb alone, made while this process keeps the
    // file open.
    QString inCopyOfFileAlone(const QString& sql) { return valueInFileAlone(accountDbPath(), sql); }

    qint64 walSize() const { return QFileInfo(accountDbPath() + QStringLiteral("-wal")).size(); }

    // Lets the program's event loop run for ms milliseconds (its quiet moments).
    static void idleFor(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }
};

// The server's idle limit inside a transaction shortened for a test (new sessions take it).
struct IdleLimitScope
{
    explicit IdleLimitScope(int ms) { setServerIdleLimit(ms); }
    ~IdleLimitScope() { setServerIdleLimit(saved); }
    int saved = serverIdleLimit();
};

// How long a transaction's begin waits for the writer lock before it asks, for a test.
struct WriteWaitScope
{
    explicit WriteWaitScope(int ms) { setWriteBusyWait(ms); }
    ~WriteWaitScope() { setWriteBusyWait(saved); }
    int saved = writeBusyWait();
};

// Answers Yes to every question but the busy set's, which it declines (and notes): a wait for the
// writer lock ends in a refusal rather than waiting on.
class BusyDeclined : public ScriptedPrompt
{
public:
    bool askYesNo(const QString& text, const QString& title) override
    {
        ScriptedPrompt::askYesNo(text, title);
        if (!text.startsWith(QStringLiteral("数据库正忙")))
            return true;
        ++busy;
        return false;
    }
    int busy = 0;
};

// A connection of the test's own to the books on the server (not through the stand-in network),
// to watch the server's sessions or to stand for another machine.
class ServerLook
{
public:
    ServerLook(const QString& name, const TServerSet& set) : m_name(name) { openPostgresConnection(name, set); }
    ~ServerLook()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // The state of the server process, "" when it is gone.
    QString stateOf(qint64 pid) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("select state from pg_stat_activity where pid=?"));
        q.addBindValue(pid);
        if (!q.exec())
            return QStringLiteral("<error> ") + q.lastError().text();
        return q.next() ? q.value(0).toString() : QString();
    }
    // Waits (up to ms) until the process is gone; true when it is.
    bool goneWithin(qint64 pid, int ms) const
    {
        QElapsedTimer t;
        t.start();
        while (!stateOf(pid).isEmpty()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

private:
    QString m_name;
};

// Restores the quiet moment after which the log is folded in.
struct IdleFoldDelayScope
{
    explicit IdleFoldDelayScope(int ms) : saved(idleFoldDelay()) { setIdleFoldDelay(ms); }
    ~IdleFoldDelayScope() { setIdleFoldDelay(saved); }
    int saved;
};

// Each piece of work reported done waits in the log until the program has been quiet a moment (it
// is not folded into the file after every commit); then the file alone holds it.
TEST_F(AfterCrashTest, TheFileAloneHoldsEveryReceiptOnceTheProgramWasIdleAMoment)
{
    if (testOnPostgres())
        GTEST_SKIP() << "the database file of a file set";
    const IdleFoldDelayScope quick(50);
    QString number;
    struct Step
    {
        const char* what;
        std::function<void()> run;
        const char* sql;        // asked of the copy with the receipt's number
        const char* beforeQuiet; // what the copy says right after the step (nullptr: not asked)
        const char* expected;   // and after a quiet moment
    };
    const QList<Step> steps = {
        {"saved pending", [&] { number = savedReceipt(); }, "select count(*) from jxc_jhsp where gl_djh=?", "0", "2"},
        {"audited", [&] { audit(number); }, "select count(*) from jxc_goodslist where gl_djh=?", "0", "2"},
        {"stock after the audit", [] {}, "select g_kc from jxc_goods where g_sn='A'", nullptr, "3"},
        {"cancelled", [&] { unpostPurchaseReceipt(number); }, "select count(*) from jxc_goodslist where gl_djh=?", "2", "0"},
        {"stock after the cancel", [] {}, "select g_kc from jxc_goods where g_sn='A'", nullptr, "0"},
        {"audited again", [&] { audit(number); }, "select j_status from jxc_jhd where gl_djh=?", "0", "1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        QString sql = QString::fromLatin1(s.sql);
        if (sql.contains(QLatin1Char('?')))
            sql.replace(QLatin1Char('?'), QStringLiteral("'%1'").arg(number));
        if (s.beforeQuiet) {
            EXPECT_EQ(inCopyOfFileAlone(sql), QString::fromLatin1(s.beforeQuiet)) << "still in the log";
        }
        idleFor(300);
        EXPECT_EQ(inCopyOfFileAlone(sql), QString::fromLatin1(s.expected));
    }
    // the books themselves are as the copies said
    EXPECT_EQ(getSqlValue(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {number}), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 3);
}

// The child of the next test: run with ORV_CRASH_CHILD naming the program folder of the books, it
// starts as the program does (the start-up check included), then saves, audits and cancels
// receipts with short quiet moments between them until it is killed, telling each one done on
// its output as soon as the call returned. It makes no folder of its own (it never ends cleanly).
class CrashChildTest : public AfterCrashTest
{
protected:
    void SetUp() override
    {
        books = qEnvironmentVariable("ORV_CRASH_CHILD");
        if (books.isEmpty() || testOnPostgres())
            GTEST_SKIP() << "the writer that the kill test starts and kills";
        ensureCoreApplication();
        setProductInfo();
        createDataModule();
        setProgramFolder(books);
        gSession.a_name = QStringLiteral("admin");
        gSession.r_sn = QStringLiteral("100001");
        gSession.zt_dbname = kAccountDbFile;
        gSession.zt_name = QStringLiteral("总帐套");
        gSession.loggedIn = QStringLiteral("1");
        prompt.defaultAnswer = true;
        scope = std::make_unique<PromptScope>(&prompt);
    }
    void TearDown() override {}

    QString books;
    std::unique_ptr<PromptScope> scope;
};

TEST_F(CrashChildTest, WorksUntilKilled)
{
    try {
        const TStartupResult start = ensureStartupDatabases();
        ASSERT_FALSE(start.gaveUp);
    } catch (const DbError& e) {
        std::printf("refused %s\n", qPrintable(e.message()));
        std::fflush(stdout);
        FAIL() << qPrintable(e.message());
    }
    loadSystemParameters();
    const IdleFoldDelayScope quick(15);
    std::mt19937 rng(quint32(QCoreApplication::applicationPid()));
    const auto report = [](const char* what, const QString& number) {
        std::printf("%s %s\n", what, qPrintable(number));
        std::fflush(stdout);
    };
    for (int i = 0;; ++i) {
        const QString number = savedReceipt();
        report("saved", number);
        const bool cancelLater = i % 3 == 2;
        audit(number);
        report(cancelLater ? "audited-to-cancel" : "audited", number);
        idleFor(int(rng() % 30));
        if (cancelLater) {
            gHandOff.unpostResult.clear();
            unpostPurchaseReceipt(number);
            ASSERT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
            report("cancelled", number);
        }
        idleFor(int(rng() % 30));
    }
}

// The program killed at random moments (inside a transaction, at its commit, while the log is
// folded in): the books' file with its write-ahead log, copied as a user copies a set after the
// crash, holds every receipt told saved, audited or cancelled, and its books add up; the next
// start (the check after an unclean end) takes the books and works on.
TEST_F(AfterCrashTest, TheFileWithItsLogKeepsEveryOperationToldDoneWhenTheProgramIsKilled)
{
    if (testOnPostgres())
        GTEST_SKIP() << "the database file of a file set";
    F_DataModule()->closeAccountDb();
    const QString path = accountDbPath();
    QMap<QString, QString> told; // receipt number -> the last thing told about it
    std::mt19937 rng(33);
    int audits = 0;
    for (int kill = 0; kill < 6; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_CRASH_CHILD"), folder->path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CrashChildTest.WorksUntilKilled")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // once it has audited, it is killed a moment later, wherever it is
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains("audited") && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("audited")) << out.constData() << child.readAllStandardError().constData();
        QThread::msleep(50 + rng() % 400);
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        out += child.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2) {
                told[QString::fromLatin1(parts[1])] = QString::fromLatin1(parts[0]);
                audits += parts[0].startsWith("audited") ? 1 : 0;
            }
        }

        // the set as a user copies it after the crash: the file with its log
        QTemporaryDir copyDir;
        const QString copy = copyDir.filePath(QStringLiteral("jxc.mdb"));
        for (const QString& side : {QString(), QStringLiteral("-wal")}) {
            if (QFileInfo::exists(path + side)) {
                ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {path + side, copy + side}), 0);
            }
        }
        ScopedSqliteConnection conn(copy, QStringLiteral("orv_killed_copy"));
        ASSERT_TRUE(conn.isOpen());
        const TBooksCheck books = checkBooks(conn.db());
        EXPECT_TRUE(books.ok()) << qPrintable(books.problem);
        const auto value = [&conn](const QString& sql, const QString& number) {
            QSqlQuery q(conn.db());
            q.prepare(sql);
            q.addBindValue(number);
            return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
        };
        for (auto it = told.cbegin(); it != told.cend(); ++it) {
            SCOPED_TRACE(qPrintable(it.value() + QLatin1Char(' ') + it.key()));
            const QString status = value(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), it.key());
            const QString posted = value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), it.key());
            // a line saved by a writer killed before its receipt was saved joins the next receipt
            // of that number: two lines or more, and an audit posts every one of them
            const QString lines = value(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), it.key());
            EXPECT_GE(lines.toInt(), 2);
            // a later step may have been done and not yet told (the kill came between): never less
            if (it.value() == QLatin1String("audited") || it.value() == QLatin1String("cancelled")) {
                const bool audited = it.value() == QLatin1String("audited");
                EXPECT_EQ(status, audited ? QStringLiteral("1") : QStringLiteral("0"));
                EXPECT_EQ(posted, audited ? lines : QStringLiteral("0"));
            } else if (it.value() == QLatin1String("audited-to-cancel")) {
                EXPECT_TRUE((status == QLatin1String("1") && posted == lines) || (status == QLatin1String("0") && posted == QLatin1String("0")))
                    << qPrintable(status + QLatin1Char(' ') + posted);
            } else {
                EXPECT_NE(status, QStringLiteral("<none>"));
                EXPECT_TRUE(posted == QLatin1String("0") || posted == lines) << "never half-posted";
            }
        }
    }
    EXPECT_GE(audits, 6);
    // the program's own start after the last kill checks the whole file and takes it
    EXPECT_EQ(startupCheckOf(path), TOpenCheck::Full);
    EXPECT_NO_THROW(ensureStartupDatabases());
    EXPECT_TRUE(checkBooks(accountDb()).ok());
}

// A piece of work far larger than the log's limit (an import, or a write that filled the disk
// and was rolled back) leaves the log at most that limit once the next document is saved; a quiet
// moment later the file alone holds that document too.
TEST_F(AfterCrashTest, TheLogShrinksBackAfterALargePieceOfWork)
{
    if (testOnPostgres())
        GTEST_SKIP() << "the write-ahead log of a file set";
    const IdleFoldDelayScope quick(50);
    const QString filler(2000, QChar(0x4e2d)); // 6 KB of UTF-8 per row
    {
        TransactionGuard tx;
        PreparedSql ins(QStringLiteral("insert into jxc_log (log_note) values (?)"));
        for (int i = 0; i < 3000; ++i)
            ins.exec({filler});
        tx.commit();
    }
    ASSERT_GT(walSize(), 3 * kWalSizeLimit) << "the large piece of work went through the log";
    const QString number = savedReceipt();
    audit(number);
    EXPECT_LE(walSize(), kWalSizeLimit);
    EXPECT_EQ(inCopyOfFileAlone(QStringLiteral("select count(*) from jxc_log where length(log_note)=2000")),
              QStringLiteral("3000"));
    idleFor(300);
    EXPECT_LE(walSize(), kWalSizeLimit);
    EXPECT_EQ(inCopyOfFileAlone(QStringLiteral("select j_status from jxc_jhd where gl_djh='%1'").arg(number)),
              QStringLiteral("1"));
}

// The server goes away (an immediate shutdown: every connection broken) while an audit waits
// inside its transaction; the audit is refused with the program's message, nothing of it is in
// the books, a piece of work while the server is down gets the same message, and once the server
// is back the audit goes through on the same connection object without a new login.
TEST_F(AfterCrashTest, AServerThatGoesAwayMidAuditIsToldAndTheNextAuditWorksOnceItIsBack)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgServer& server = TestPgServer::instance();
    const QString number = savedReceipt();
    const auto before = snapshot();
    // a list on the screen
    TSharedQuery* units = F_DataModule()->query(QStringLiteral("Q_Dw"));
    units->open();
    const int unitRows = units->rowCount();
    ASSERT_GT(unitRows, 0);
    // the audit's first stock-ledger row waits, so that the server goes away mid-audit
    execSql(QStringLiteral("create function orv_wait_fn() returns trigger language plpgsql as "
                           "$$ begin perform pg_sleep(5); return new; end $$"));
    execSql(QStringLiteral("create trigger orv_wait before insert on jxc_goodslist for each row execute function orv_wait_fn()"));
    server.adminSql(QStringLiteral("checkpoint")); // the test cluster commits without waiting for its disk

    server.stopServerSoon(700);
    const TAuditOutcome lost = auditPurchaseReceipt(number);
    EXPECT_EQ(lost.result, AuditResult::Refused);
    EXPECT_EQ(lost.reason, kServerGone) << "no driver text, no statement";
    EXPECT_TRUE(isConnectionLost(kConnAccount));

    // while the server is down: the same message for any piece of work, nothing else
    const struct
    {
        const char* what;
        std::function<void()> run;
    } whileDown[] = {
        {"a read", [] { getSqlValue(QStringLiteral("select count(*) from jxc_goods")); }},
        {"a transaction", [] { TransactionGuard tx; }},
        {"a prepared statement", [] { PreparedSql(QStringLiteral("select 1")).value(); }},
    };
    for (const auto& c : whileDown) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "the server is down";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::Unreachable);
            EXPECT_EQ(e.message(), kServerGone);
        }
    }
    server.restartServer();

    // the books are as they were before the audit (the waiting trigger is taken off on a
    // connection of its own: the program's reconnects by itself at its next piece of work)
    {
        const QString other = QStringLiteral("orv_after_restart");
        openPostgresConnection(other, server.set(m_serverDatabase));
        QSqlQuery q(QSqlDatabase::database(other));
        EXPECT_TRUE(q.exec(QStringLiteral("drop trigger orv_wait on jxc_goodslist")));
        EXPECT_TRUE(q.exec(QStringLiteral("drop function orv_wait_fn()")));
        q = QSqlQuery();
        QSqlDatabase::database(other).close();
        QSqlDatabase::removeDatabase(other);
    }
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), number), QStringLiteral("0"));
    EXPECT_FALSE(isConnectionLost(kConnAccount)) << "the read above connected again";
    EXPECT_TRUE(units->isActive()) << "the list was read again on the new connection";
    EXPECT_EQ(units->rowCount(), unitRows);
    expectSameDatabase(before, snapshot());

    const TAuditOutcome again = auditPurchaseReceipt(number);
    EXPECT_EQ(again.result, AuditResult::Posted) << qPrintable(again.reason);
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), number), QStringLiteral("1"));
    EXPECT_EQ(documentLedger(number).size(), 2);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 3);
    expectLedgerConsistent();
    expectBalancesConsistent();
}

// A connection that broke while nobody used it (the server restarted in between) is found broken
// at the begin of the next transaction, before anything of it was sent: the transaction begins on
// a new connection and the work goes through at the first attempt.
TEST_F(AfterCrashTest, AnIdleConnectionBrokenByARestartBeginsTheNextAuditOnANewOne)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgServer& server = TestPgServer::instance();
    const QString number = savedReceipt();
    server.adminSql(QStringLiteral("checkpoint")); // the test cluster commits without waiting for its disk
    server.stopServerSoon(0);
    server.restartServer();
    const TAuditOutcome r = auditPurchaseReceipt(number);
    EXPECT_EQ(r.result, AuditResult::Posted) << qPrintable(r.reason);
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), number), QStringLiteral("1"));
    EXPECT_FALSE(isConnectionLost(kConnAccount));
}

// A connection that broke while nobody used it (the server restarted in between) is found broken
// by the next read, which is read again on a new connection before anything is told, whatever
// reads it (a value, a prepared statement, a shared list, a paged list); a write is not sent a
// second time. While the server is still away the lists on the screen keep their rows, and a list
// that cannot be read is left empty and marked as not read, never as a list without rows.
TEST_F(AfterCrashTest, AReadAfterARestartIsReadAgainOnANewConnectionAndAWriteIsNot)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgServer& server = TestPgServer::instance();
    TSharedQuery* units = F_DataModule()->query(QStringLiteral("Q_Dw"));
    units->open();
    const int unitRows = units->rowCount();
    ASSERT_GT(unitRows, 0);
    const QString goodsCount = getSqlValue(QStringLiteral("select count(*) from jxc_goods"));
    const QString goodsSql = QStringLiteral("select id,g_sn from jxc_goods");
    server.adminSql(QStringLiteral("checkpoint")); // the test cluster commits without waiting for its disk

    const struct
    {
        const char* what;
        std::function<QString()> read;
    } reads[] = {
        {"a value", [] { return getSqlValue(QStringLiteral("select count(*) from jxc_goods")); }},
        {"a prepared statement",
         [] { return variantText(PreparedSql(QStringLiteral("select count(*) from jxc_goods where g_sn<>?")).value({QStringLiteral("-")})); }},
        {"a shared list",
         [&goodsSql] {
             TSharedQuery* q = F_DataModule()->query(QStringLiteral("orv_goods"));
             q->setSql(goodsSql);
             q->open();
             return QString::number(q->rowCount());
         }},
        {"a paged list",
         [&goodsSql] {
             TPagedQuery list;
             TSelect s;
             s.sql = goodsSql;
             list.setSelect(s);
             list.open();
             return QString::number(list.totalCount());
         }},
    };
    // the server restarted (for the first read), or ended the program's connection (for the others)
    bool restarted = false;
    const auto breakConnection = [&] {
        if (!std::exchange(restarted, true)) {
            server.stopServer();
            server.restartServer();
            return;
        }
        server.adminSql(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname='%1' "
                                       "and pid<>pg_backend_pid()")
                            .arg(m_serverDatabase));
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.what);
        // each read meets a connection that was sound until the break (one marked lost by the
        // case before would be connected again before the read anyway)
        try {
            getSqlValue(QStringLiteral("select 1"));
        } catch (const DbError&) {
        }
        breakConnection();
        QString got;
        EXPECT_NO_THROW(got = c.read());
        EXPECT_EQ(got, goodsCount) << qPrintable(got);
        EXPECT_FALSE(isConnectionLost(kConnAccount));
        EXPECT_TRUE(units->isActive());
        EXPECT_EQ(units->rowCount(), unitRows);
    }

    // a write on the broken connection is told, not sent again; the next piece of work connects
    breakConnection();
    try {
        execSql(QStringLiteral("update jxc_goods set g_name=g_name||'+' where g_sn='A'"));
        ADD_FAILURE() << "the connection was broken";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), kServerGone);
    }
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn='A'")), QStringLiteral("甲商品"));

    // while the server is away
    server.stopServer();
    try {
        getSqlValue(QStringLiteral("select count(*) from jxc_goods"));
        ADD_FAILURE() << "the server is down";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), kServerGone);
    }
    EXPECT_TRUE(units->isActive()) << "the rows shown stay while the server is away";
    EXPECT_EQ(units->rowCount(), unitRows);
    TSharedQuery* goods = F_DataModule()->query(QStringLiteral("orv_goods"));
    goods->setSql(goodsSql);
    EXPECT_THROW(goods->open(), DbError);
    EXPECT_TRUE(goods->readFailed());
    EXPECT_EQ(goods->rowCount(), 0);
    TPagedQuery paged;
    int resetsBegun = 0;
    int resetsEnded = 0;
    QObject::connect(&paged, &QAbstractItemModel::modelAboutToBeReset, [&resetsBegun] { ++resetsBegun; });
    QObject::connect(&paged, &QAbstractItemModel::modelReset, [&resetsEnded] { ++resetsEnded; });
    TSelect s;
    s.sql = goodsSql;
    paged.setSelect(s);
    EXPECT_THROW(paged.open(), DbError);
    EXPECT_TRUE(paged.readFailed());
    EXPECT_FALSE(paged.isActive());
    EXPECT_EQ(paged.rowCount(), 0);
    EXPECT_EQ(resetsEnded, resetsBegun) << "the views are not left inside a reset";

    server.restartServer();
    EXPECT_NO_THROW(goods->open());
    EXPECT_FALSE(goods->readFailed());
    EXPECT_EQ(QString::number(goods->rowCount()), goodsCount);
    EXPECT_NO_THROW(paged.open());
    EXPECT_FALSE(paged.readFailed());
    EXPECT_EQ(QString::number(paged.rowCount()), goodsCount);
}

// The answer to a commit lost on the way back (the server committed), or the commit lost on the
// way there (the server did not): after connecting again the program asks the server and tells
// the truth. An audit done is told done and the books show it once; one not done is told not
// done and goes through when tried again; a cancel of an audit likewise. Without a server to ask
// afterwards the program says that it cannot tell.
TEST_F(AfterCrashTest, ACommitWhoseAnswerIsLostIsToldAsItCameOut)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(4000);

    // done on the server, the answer lost: told done
    const QString first = savedReceipt();
    proxy.lose(TestPgProxy::Lose::CommitAnswer);
    const TAuditOutcome answerLost = auditPurchaseReceipt(first);
    EXPECT_TRUE(proxy.lost());
    EXPECT_EQ(answerLost.result, AuditResult::Posted) << qPrintable(answerLost.reason);
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), first), QStringLiteral("1"));
    EXPECT_EQ(documentLedger(first).size(), 2);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 3);

    // the commit never reached the server: told not done, nothing of it in the books
    const QString second = savedReceipt();
    const auto before = snapshot();
    proxy.lose(TestPgProxy::Lose::Commit);
    const TAuditOutcome commitLost = auditPurchaseReceipt(second);
    EXPECT_TRUE(proxy.lost());
    EXPECT_EQ(commitLost.result, AuditResult::Refused);
    EXPECT_EQ(commitLost.reason, kServerGone);
    expectSameDatabase(before, snapshot());
    const TAuditOutcome again = auditPurchaseReceipt(second);
    EXPECT_EQ(again.result, AuditResult::Posted) << qPrintable(again.reason);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 6);

    // a cancel of an audit whose answer is lost
    proxy.lose(TestPgProxy::Lose::CommitAnswer);
    gHandOff.unpostResult.clear();
    unpostPurchaseReceipt(first);
    EXPECT_TRUE(proxy.lost());
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), first), QStringLiteral("0"));
    EXPECT_TRUE(documentLedger(first).isEmpty());
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 3);

    // no server to ask afterwards: the program cannot tell, and says so
    proxy.lose(TestPgProxy::Lose::CommitAnswer);
    proxy.refuseConnections(true);
    const quint64 commitsBefore = committedTransactions();
    const TAuditOutcome unknown = auditPurchaseReceipt(first);
    EXPECT_EQ(unknown.result, AuditResult::Refused);
    EXPECT_EQ(unknown.reason, kCommitOutcomeUnknown);
    // counted as work that may have been written, so a window does not offer it again as not done
    EXPECT_GT(committedTransactions(), commitsBefore);
    proxy.refuseConnections(false);
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), first), QStringLiteral("1")) << "it was done";
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 6);
    expectLedgerConsistent();
    expectBalancesConsistent();
}

// A server that falls silent at the moment of a commit (it has committed; neither the answer nor
// any new connection is answered) is told within the commit's limit, the worst case: the wait for
// the answer and the attempts to connect again to ask share the limit. That holds whether the
// watch finds the silence or it outlasts the watch's patience. The outcome is told as not known,
// truthfully: once the server answers again the receipt shows audited.
TEST_F(AfterCrashTest, SilenceAtACommitIsToldWithinTheCommitsLimit)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    // the program's 30 s scaled down, so that a case takes some seconds
    const int limitMs = 7500;
    TestPgProxy& proxy = throughProxy(limitMs);
    struct Restore
    {
        TServerWatchTimes watch = serverWatchTimes();
        TestPgProxy& proxy;
        ~Restore()
        {
            setServerWatchTimes(watch);
            proxy.silence(false);
        }
    } restore{serverWatchTimes(), proxy};
    const struct
    {
        const char* what;
        TServerWatchTimes watch;
    } cases[] = {
        {"the watch finds the server silent", {800, 1500}},
        {"the silence outlasts the watch's patience", {20000, 20000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setServerWatchTimes(c.watch);
        const QString number = savedReceipt();
        proxy.lose(TestPgProxy::Lose::CommitAnswerInSilence);
        // The limit runs from the commit: the time is taken from the moment the server's answer to
        // it was held back, not from the audit's start (its statements before the commit take
        // their time on a busy machine).
        QElapsedTimer t;
        t.start();
        std::atomic<qint64> silentFrom{-1};
        std::atomic<bool> finished{false};
        std::thread lookout([&] {
            while (!finished && !proxy.lost())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            silentFrom = t.elapsed();
        });
        const TAuditOutcome silent = auditPurchaseReceipt(number);
        const qint64 end = t.elapsed();
        finished = true;
        lookout.join();
        proxy.silence(false);
        const qint64 told = end - silentFrom;
        std::cout << "  " << c.what << ": told " << told << " ms after the commit (" << end << " ms after the audit began)\n";
        EXPECT_TRUE(proxy.lost());
        EXPECT_EQ(silent.result, AuditResult::Refused);
        EXPECT_EQ(silent.reason, kCommitOutcomeUnknown);
        // Room for a loaded machine (the watch looks every 100 ms, and a busy machine runs every
        // step late), well short of what a program that waited past its limit would take: the
        // watch's patience (20 s in the second case), or a connect time-out of its own (10 s)
        // after the silence was found.
        EXPECT_LE(told, limitMs + limitMs / 3) << "told after the commit's limit";
        setServerWatchTimes(restore.watch);
        EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), number), QStringLiteral("1")) << "it was done";
    }
    expectLedgerConsistent();
    expectBalancesConsistent();
}

// A server that stops answering (its processes stopped) is told within the watch's limit with the
// program's message, nothing of the audit done, and the audit goes through once it answers again.
// A long report and a lock wait on a server that answers are not cut.
TEST_F(AfterCrashTest, ASilentServerIsToldInTimeAndAnAnsweringOneIsNotCut)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgServer& server = TestPgServer::instance();
    EXPECT_TRUE(accountDb().connectOptions().contains(QStringLiteral("keepalives=1")));
    EXPECT_TRUE(accountDb().connectOptions().contains(QStringLiteral("tcp_user_timeout=")));
    const TServerWatchTimes saved = serverWatchTimes();
    struct Restore
    {
        TServerWatchTimes times;
        TestPgServer& server;
        ~Restore()
        {
            setServerWatchTimes(times);
            server.resumeServer();
        }
    } restore{saved, server};
    setServerWatchTimes({800, 1500});
    const int cutBefore = serverWaitsCut();

    // a long statement on a server that answers
    QElapsedTimer t;
    t.start();
    EXPECT_NO_THROW(getSqlValue(QStringLiteral("select pg_sleep(3.5)")));
    EXPECT_GE(t.elapsed(), 3400);
    // a wait for another connection's lock
    std::atomic<bool> held{false};
    std::thread holder([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("orv_lock_holder"));
            const TServerSet s = server.set(m_serverDatabase);
            db.setHostName(s.host);
            db.setDatabaseName(s.database);
            db.setUserName(s.user);
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("select pg_advisory_lock(4242)"));
                held = true;
                QThread::msleep(3500);
                q.exec(QStringLiteral("select pg_advisory_unlock(4242)"));
            }
            held = true;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("orv_lock_holder"));
    });
    while (!held)
        QThread::msleep(10);
    t.restart();
    EXPECT_NO_THROW(getSqlValue(QStringLiteral("select pg_advisory_lock(4242)")));
    EXPECT_GE(t.elapsed(), 2500);
    holder.join();
    getSqlValue(QStringLiteral("select pg_advisory_unlock(4242)"));
    EXPECT_EQ(serverWaitsCut(), cutBefore);

    // the server stops answering in the middle of an audit's wait
    const QString number = savedReceipt();
    const auto before = snapshot();
    server.pauseServer();
    t.restart();
    const TAuditOutcome silent = auditPurchaseReceipt(number);
    const qint64 told = t.elapsed();
    EXPECT_EQ(silent.result, AuditResult::Refused);
    EXPECT_EQ(silent.reason, kServerGone);
    EXPECT_LT(told, 8000) << "told after the watch's limit, not left waiting";
    EXPECT_EQ(serverWaitsCut(), cutBefore + 1);
    server.resumeServer();
    expectSameDatabase(before, snapshot());
    const TAuditOutcome again = auditPurchaseReceipt(number);
    EXPECT_EQ(again.result, AuditResult::Posted) << qPrintable(again.reason);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 3);
}


// A network that drops the connection silently at a commit (the commit never reaches the server,
// which keeps the session idle inside its transaction, holding the set's writer lock) while the
// server cannot be reached to ask: the outcome is told as not known. The program's next piece of
// work, once the server is reachable, ends that session first and goes through at once, without
// waiting for the writer lock.
TEST_F(AfterCrashTest, ASessionDroppedSilentlyAtACommitIsEndedAtTheNextPieceOfWork)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    TestPgProxy& proxy = throughProxy(3000);
    const ServerLook look(QStringLiteral("orv_look"), TestPgServer::instance().set(m_serverDatabase));
    const QString number = savedReceipt();
    proxy.lose(TestPgProxy::Lose::CommitSilently);
    proxy.refuseConnections(true);
    const TAuditOutcome unknown = auditPurchaseReceipt(number);
    EXPECT_TRUE(proxy.lost());
    EXPECT_EQ(unknown.result, AuditResult::Refused);
    EXPECT_EQ(unknown.reason, kCommitOutcomeUnknown);
    const TLostCommit lost = lastUnknownCommit();
    ASSERT_FALSE(lost.isNull());
    EXPECT_EQ(look.stateOf(lost.pid), QStringLiteral("idle in transaction")) << "the server keeps the session";

    proxy.refuseConnections(false);
    BusyDeclined answers;
    const PromptScope scope(&answers);
    const WriteWaitScope wait(5000);
    QElapsedTimer t;
    t.start();
    const TAuditOutcome again = auditPurchaseReceipt(number);
    EXPECT_EQ(again.result, AuditResult::Posted) << qPrintable(again.reason);
    EXPECT_EQ(answers.busy, 0) << "no wait for the writer lock";
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(look.stateOf(lost.pid), QString()) << "the old session was ended";
    EXPECT_EQ(vanishedSessionsLeft(), 0);
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), number), QStringLiteral("1"));
    EXPECT_EQ(documentLedger(number).size(), 2);
    expectLedgerConsistent();
    expectBalancesConsistent();
}

// The same loss when the program never comes back: the server ends the session by itself within
// its idle limit (shortened here), and another machine's write goes through then.
TEST_F(AfterCrashTest, ASessionDroppedSilentlyIsEndedByTheServerWithinItsLimit)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    const int limitMs = 6000;
    const IdleLimitScope limit(limitMs);
    TestPgProxy& proxy = throughProxy(2500); // the program's session opens with the limit
    const TServerSet set = TestPgServer::instance().set(m_serverDatabase);
    const QString number = savedReceipt();
    proxy.lose(TestPgProxy::Lose::CommitSilently);
    proxy.refuseConnections(true);
    QElapsedTimer sinceLoss;
    sinceLoss.start();
    const TAuditOutcome unknown = auditPurchaseReceipt(number);
    EXPECT_EQ(unknown.reason, kCommitOutcomeUnknown);
    const TLostCommit lost = lastUnknownCommit();
    ASSERT_FALSE(lost.isNull());

    // another machine writes; this program stays away
    BusyDeclined answers;
    const PromptScope scope(&answers);
    const WriteWaitScope wait(20000);
    {
        const ServerLook other(QStringLiteral("orv_machine2"), set);
        TransactionGuard theirs(other.db());
        QSqlQuery q(other.db());
        EXPECT_TRUE(q.exec(QStringLiteral("update jxc_xtcs set cs_employdate='2024-02-02'")));
        q = QSqlQuery();
        theirs.commit();
    }
    const qint64 told = sinceLoss.elapsed();
    std::cout << "  the other machine wrote " << told << " ms after the loss\n";
    EXPECT_EQ(answers.busy, 0);
    EXPECT_LT(told, limitMs + 8000) << "the server ended the session within its limit";
    const ServerLook look(QStringLiteral("orv_look"), set);
    EXPECT_EQ(look.stateOf(lost.pid), QString());
    proxy.refuseConnections(false);
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), number), QStringLiteral("0")) << "the commit never came";
}

// The server's idle limit ends a transaction left idle past it; a question answered slowly
// inside a transaction (a clerk who takes longer than the limit) does not: the work goes on.
TEST_F(AfterCrashTest, AQuestionAnsweredSlowlyInsideATransactionIsWaitedFor)
{
    if (!testOnPostgres())
        GTEST_SKIP() << "a set of books on a server";
    EXPECT_EQ(serverIdleLimit(), 60000);
    EXPECT_EQ(getSqlValue(QStringLiteral("show idle_in_transaction_session_timeout")), QStringLiteral("1min"));
    const int limitMs = 1000;
    const IdleLimitScope limit(limitMs);
    reconnectBooks(); // a new session takes the shortened limit
    EXPECT_EQ(getSqlValue(QStringLiteral("show idle_in_transaction_session_timeout")), QStringLiteral("1s"));
    const ServerLook look(QStringLiteral("orv_look"), TestPgServer::instance().set(m_serverDatabase));
    const QString employed = getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs"));

    // nobody asked: the server ends the transaction left idle
    const qint64 pid = getSqlValue(QStringLiteral("select pg_backend_pid()")).toLongLong();
    {
        TransactionGuard tx;
        execSql(QStringLiteral("update jxc_xtcs set cs_employdate='2030-01-01'"));
        EXPECT_TRUE(look.goneWithin(pid, 20000)) << "ended by the server";
        EXPECT_THROW(execSql(QStringLiteral("update jxc_xtcs set cs_employdate='2030-01-02'")), DbError);
    }
    EXPECT_EQ(getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs")), employed);

    // a clerk who takes three times the limit to answer, in a transaction and in a nested one
    class SlowClerk : public ScriptedPrompt
    {
    public:
        bool askYesNo(const QString& text, const QString& title) override
        {
            QThread::msleep(3 * 1000);
            return ScriptedPrompt::askYesNo(text, title);
        }
    } clerk;
    clerk.defaultAnswer = true;
    const PromptScope scope(&clerk);
    const TPromptInTransactionHook check = setPromptInTransactionHook({}); // asked inside on purpose
    {
        TransactionGuard tx;
        execSql(QStringLiteral("update jxc_xtcs set cs_employdate='2031-01-01'"));
        EXPECT_TRUE(askYesNo(QStringLiteral("是否继续？")));
        {
            TransactionGuard inner;
            execSql(QStringLiteral("update jxc_xtcs set cs_employdate='2031-01-02'"));
            EXPECT_TRUE(askYesNo(QStringLiteral("是否继续？")));
            inner.commit();
        }
        execSql(QStringLiteral("update jxc_xtcs set cs_employdate=cs_employdate||'+'"));
        tx.commit();
    }
    setPromptInTransactionHook(check);
    EXPECT_EQ(clerk.questions.size(), 2);
    EXPECT_EQ(getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs")), QStringLiteral("2031-01-02+"));
    // the limit is back for the next transaction
    EXPECT_EQ(getSqlValue(QStringLiteral("show idle_in_transaction_session_timeout")), QStringLiteral("1s"));
}

} // namespace
