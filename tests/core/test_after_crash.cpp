// What was reported done survives a crash. On a file set the database file alone (a copy taken
// while the program still runs, as after a kill or a power cut, without its write-ahead log) holds
// every receipt saved, audited and cancelled, and the log does not stay as large as the largest
// piece of work. On a server set a server that goes away in the middle of an audit leaves the
// books as they were, is told in the program's own words, and once the server is back the next
// audit goes through on the same program, which connects again by itself.
#include "test_ledger_fixture.h"

#include "common/accountdb.h"
#include "common/pgserver.h"

#include "core/dialect.h"
#include "core/docentry.h"
#include "core/paths.h"
#include "core/posting.h"
#include "core/purchase.h"
#include "core/session.h"
#include "core/sqlquery.h"
#include "core/unpost.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>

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
};

TEST_F(AfterCrashTest, TheFileAloneHoldsEveryReceiptSavedAuditedAndCancelled)
{
    if (testOnPostgres())
        GTEST_SKIP() << "the database file of a file set";
    QString number;
    struct Step
    {
        const char* what;
        std::function<void()> run;
        const char* sql; // asked of the copy with the receipt's number
        const char* expected;
    };
    const QList<Step> steps = {
        {"saved pending", [&] { number = savedReceipt(); }, "select count(*) from jxc_jhsp where gl_djh=?", "2"},
        {"audited", [&] { audit(number); }, "select count(*) from jxc_goodslist where gl_djh=?", "2"},
        {"stock after the audit", [] {}, "select g_kc from jxc_goods where g_sn='A'", "3"},
        {"cancelled", [&] { unpostPurchaseReceipt(number); }, "select count(*) from jxc_goodslist where gl_djh=?", "0"},
        {"stock after the cancel", [] {}, "select g_kc from jxc_goods where g_sn='A'", "0"},
        {"audited again", [&] { audit(number); }, "select j_status from jxc_jhd where gl_djh=?", "1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        QString sql = QString::fromLatin1(s.sql);
        if (sql.contains(QLatin1Char('?')))
            sql.replace(QLatin1Char('?'), QStringLiteral("'%1'").arg(number));
        EXPECT_EQ(inCopyOfFileAlone(sql), QString::fromLatin1(s.expected));
    }
    // the books themselves are as the copies said
    EXPECT_EQ(getSqlValue(QStringLiteral("select j_status from jxc_jhd where gl_djh=?"), {number}), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 3);
}

// A piece of work far larger than the log's limit (an import, or a write that filled the disk
// and was rolled back) leaves the log at most that limit once the next document is saved.
TEST_F(AfterCrashTest, TheLogShrinksBackAfterALargePieceOfWork)
{
    if (testOnPostgres())
        GTEST_SKIP() << "the write-ahead log of a file set";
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

} // namespace
