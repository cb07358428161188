// Several operators on one account database: a second connection to the same file stands for
// another program on the same books. Each case lets the other operator act at the moment that
// matters (while a grid is open, while a question is on screen) and checks that this program
// neither works on an old picture of the books nor locks the other one out.
#include "test_ledger_fixture.h"

#include "common/pgserver.h"

#include "core/db/dbo.h"
#include "core/documents/deptissue.h"
#include "core/db/dialect.h"
#include "core/ledger/posting.h"
#include "core/documents/production.h"
#include "core/documents/purchasereturn.h"
#include "core/documents/sales.h"
#include "core/admin/session.h"
#include "core/ledger/stockcheck.h"
#include "core/ledger/unpost.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace {

// Answers Yes to every question; before the first answer it lets the other operator act, as if
// the work were done while the question stood open on this operator's screen.
class ActingPrompt : public IPrompt
{
public:
    void showMessage(const QString& text, const QString&) override { messages << text; }
    bool askYesNo(const QString& text, const QString&) override
    {
        questions << text;
        if (action) {
            const std::function<void()> act = std::move(action);
            action = nullptr;
            act();
        }
        return answers.isEmpty() ? true : answers.takeFirst();
    }

    std::function<void()> action;
    QStringList messages;
    QStringList questions;
    QList<bool> answers; // the answers in turn; when none is left, Yes
};

class ConcurrencyTest : public LedgerTest
{
protected:
    static constexpr const char* kOther = "orv_other_operator";

    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        if (!m_serverDatabase.isEmpty()) {
            // the other machine on the same server set; a row it waits for shows as a failure soon
            openPostgresConnection(QString::fromLatin1(kOther), TestPgServer::instance().set(m_serverDatabase));
            QSqlQuery q(other());
            ASSERT_TRUE(q.exec(QStringLiteral("set lock_timeout='300ms'")));
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(kOther));
        db.setDatabaseName(accountDbPath());
        // short: a lock that is not released shows as a failure at once, not after ten seconds
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=300"));
        ASSERT_TRUE(db.open()) << qPrintable(db.lastError().text());
    }

    void TearDown() override
    {
        {
            QSqlDatabase db = QSqlDatabase::database(QString::fromLatin1(kOther), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QString::fromLatin1(kOther));
        LedgerTest::TearDown();
    }

    static QSqlDatabase other() { return QSqlDatabase::database(QString::fromLatin1(kOther), false); }

    // A statement of the other operator, committed at once; false when it could not run.
    static bool otherExec(const QString& sql, const SqlArgs& args = {})
    {
        QSqlQuery q(other());
        q.prepare(sql);
        for (const QVariant& a : args)
            q.addBindValue(a);
        return q.exec();
    }

    static QString otherValue(const QString& sql, const SqlArgs& args = {})
    {
        QSqlQuery q(other());
        q.prepare(sql);
        for (const QVariant& a : args)
            q.addBindValue(a);
        if (!q.exec() || !q.next())
            return {};
        return variantText(q.value(0));
    }
};

// A grid opened on a long list keeps its rows, but the open list must not pin this program to
// the books as they were when it opened: another operator's saved work is seen, and this
// program can still begin its own writes.
TEST_F(ConcurrencyTest, LongOpenListNeitherHidesNorBlocksOtherOperatorsWork)
{
    {
        TransactionGuard tx;
        for (int i = 0; i < 700; ++i)
            execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('2022-01-01 08:00:00',?,?)"),
                    {QStringLiteral("admin"), QStringLiteral("日志%1").arg(i)});
        tx.commit();
    }
    const int logRows = getSqlValue(QStringLiteral("select count(*) from jxc_log")).toInt();
    TSharedQuery* list = F_DataModule()->query(QStringLiteral("Q_ConcurrencyLog"));
    openQuery(list, QStringLiteral("select id,log_note from jxc_log order by id"));
    ASSERT_GT(list->rowCount(), 0);

    ASSERT_TRUE(otherExec(QStringLiteral("insert into jxc_dw (dw_name) values (?)"), {QStringLiteral("箱")}));

    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_dw where dw_name=?"), {QStringLiteral("箱")}),
              QStringLiteral("1"));
    try {
        TransactionGuard tx;
        execSql(QStringLiteral("insert into jxc_dw (dw_name) values (?)"), {QStringLiteral("盒")});
        tx.commit();
    } catch (const DbError& e) {
        ADD_FAILURE() << "own write refused: " << e.what();
    }
    EXPECT_EQ(otherValue(QStringLiteral("select count(*) from jxc_dw where dw_name=?"), {QStringLiteral("盒")}),
              QStringLiteral("1"));

    // the list still shows what it read, every row of it
    while (list->canFetchMore())
        list->fetchMore();
    EXPECT_EQ(list->rowCount(), logRows);
    EXPECT_EQ(list->text(logRows - 1, QStringLiteral("log_note")), QStringLiteral("日志699"));
}

// A commit that cannot take its lock fails, and the next guard begins a transaction of its own
// (taking the write lock at once), not a savepoint inside the one that failed.
TEST_F(ConcurrencyTest, FailedCommitLeavesTheNextGuardATransactionOfItsOwn)
{
    // Without the write-ahead log a commit waits for every reader, so a reader can make it fail.
    const QString file = folder->file(QStringLiteral("data/journal.db"));
    const QString mine = QStringLiteral("orv_journal_mine");
    const QString theirs = QStringLiteral("orv_journal_theirs");
    {
        QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mine);
        a.setDatabaseName(file);
        a.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
        ASSERT_TRUE(a.open());
        QSqlDatabase b = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), theirs);
        b.setDatabaseName(file);
        b.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
        ASSERT_TRUE(b.open());
        QSqlQuery qa(a);
        ASSERT_TRUE(qa.exec(QStringLiteral("pragma journal_mode=delete")));
        qa.finish();
        ASSERT_TRUE(qa.exec(QStringLiteral("create table t (v integer)")));

        QSqlQuery reader(b);
        ASSERT_TRUE(reader.exec(QStringLiteral("begin")));
        ASSERT_TRUE(reader.exec(QStringLiteral("select count(*) from t")));
        ASSERT_TRUE(reader.next());
        {
            TransactionGuard tx(a);
            QSqlQuery w(a);
            ASSERT_TRUE(w.exec(QStringLiteral("insert into t values (1)")));
            EXPECT_THROW(tx.commit(), DbError);
        }
        reader.finish();
        ASSERT_TRUE(reader.exec(QStringLiteral("commit")));

        {
            TransactionGuard tx(a);
            // a real transaction holds the write lock from its start
            QSqlQuery w(b);
            EXPECT_FALSE(w.exec(QStringLiteral("insert into t values (2)")));
            QSqlQuery own(a);
            ASSERT_TRUE(own.exec(QStringLiteral("insert into t values (3)")));
            tx.commit();
        }
        QSqlQuery check(b);
        ASSERT_TRUE(check.exec(QStringLiteral("select group_concat(v) from t")));
        ASSERT_TRUE(check.next());
        EXPECT_EQ(check.value(0).toString(), QStringLiteral("3"));
    }
    for (const QString& name : {mine, theirs}) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

class TwoOperatorsTest : public ConcurrencyTest
{
protected:
    void SetUp() override
    {
        ConcurrencyTest::SetUp();
        m_scope = std::make_unique<PromptScope>(&acting);
        addGoods(QStringLiteral("A"), QStringLiteral("甲商品"));
        addSupplier(QStringLiteral("200001"), QStringLiteral("一号供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("一号客户"));
        addCustomer(QStringLiteral("300002"), QStringLiteral("二号客户"));
        addOpening(QStringLiteral("A"), dayText(-90), 100, 10);
    }

    void TearDown() override
    {
        m_scope.reset();
        ConcurrencyTest::TearDown();
    }

    ActingPrompt acting;

private:
    std::unique_ptr<PromptScope> m_scope;
};

// While the confirmation stands open, another operator cancels the sale, moves it to another
// customer and date and audits it again. The cancel that follows must take back the document as
// it now stands: both customers' balances agree with their ledgers.
TEST_F(TwoOperatorsTest, CancelTakesBackTheDocumentAsItStandsAfterTheQuestion)
{
    const QString djh = newSale(dayText(-30), QStringLiteral("300001"), {{QStringLiteral("A"), 3, 40}}, 1, 0);
    audit(djh);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(customerBalance(QStringLiteral("300001")), 120);

    acting.action = [&] {
        gHandOff.context = QStringLiteral("kcpd"); // the other operator's cancel asks nothing here
        unpostSale(djh);
        gHandOff.context.clear();
        ASSERT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
        gHandOff.unpostResult.clear();
        execSql(QStringLiteral("update jxc_lsxsd set kh_sn=?,ls_xsrq=? where gl_djh=?"),
                {QStringLiteral("300002"), dayText(-10), djh});
        audit(djh);
    };
    unpostSale(djh);
    ASSERT_TRUE(acting.action == nullptr) << "the confirmation was not asked";

    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok")) << qPrintable(acting.messages.join(QLatin1Char('|')));
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), djh), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_ysyfk where gl_djh=?"), {djh}), QStringLiteral("0"));
    EXPECT_EQ(customerBalance(QStringLiteral("300001")), 0);
    EXPECT_EQ(customerBalance(QStringLiteral("300002")), 0);
    expectBalancesConsistent();
    expectLedgerConsistent();
}

// The refusals that depend on the books are checked again once the transaction holds them:
// what another operator did while the question stood open can still make the cancel refuse.
TEST_F(TwoOperatorsTest, RefusalsHoldForWhatOthersDidWhileTheQuestionWasOpen)
{
    struct Case
    {
        const char* name;
        std::function<QString()> document;           // the audited document to cancel
        std::function<void()> otherOperator;         // done while the confirmation is open
        std::function<void(const QString&)> cancel;
        QString refusalStart;
    };
    const QList<Case> cases = {
        // negative stock is not allowed: a receipt whose goods were sold meanwhile stays
        {"receipt, goods sold meanwhile",
         [] {
             setParam(QStringLiteral("cs_kc"), 0);
             const QString cj = newReceipt(dayText(-20), QStringLiteral("200001"), {{QStringLiteral("A"), 10, 11}});
             audit(cj);
             // everything but the receipt is sold: the cancel takes the stock to exactly 0
             audit(newSale(dayText(-15), QStringLiteral("300001"), {{QStringLiteral("A"), 100, 30}}));
             return cj;
         },
         [] { audit(newSale(dayText(-1), QStringLiteral("300002"), {{QStringLiteral("A"), 4, 30}})); },
         &unpostPurchaseReceipt, QStringLiteral("该单据中至少一种商品库存不足")},
        // a stocktaking can be cancelled only while nothing happened after its date
        {"stocktaking, later business meanwhile",
         [] { return auditedStocktaking(dayText(-2), {{QStringLiteral("A"), 95}}); },
         [] { audit(newSale(dayText(0), QStringLiteral("300001"), {{QStringLiteral("A"), 1, 30}})); },
         &unpostStocktaking, QStringLiteral("在【")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchTransaction scratch;
        const QString djh = c.document();
        ASSERT_FALSE(HasFatalFailure());
        acting.messages.clear();
        acting.questions.clear();
        acting.action = c.otherOperator;
        gHandOff.unpostResult.clear();
        c.cancel(djh);
        ASSERT_TRUE(acting.action == nullptr) << "the confirmation was not asked";
        ASSERT_FALSE(HasFatalFailure());

        EXPECT_TRUE(gHandOff.unpostResult.isEmpty());
        EXPECT_EQ(acting.messages.size(), 1) << qPrintable(acting.messages.join(QLatin1Char('|')));
        EXPECT_TRUE(acting.messages.value(0).contains(c.refusalStart)) << qPrintable(acting.messages.value(0));
        EXPECT_GE(stockOf(QStringLiteral("A")), 0);
        EXPECT_NE(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {djh}),
                  QStringLiteral("0"));
        expectLedgerConsistent();
    }
}

// The audit window checks the stock before its own questions (the prepaid-balance warning); when
// another operator sells the goods meanwhile and negative stock is not allowed, the audit itself
// refuses and the document stays pending.
TEST_F(TwoOperatorsTest, AuditRefusesStockThatAnotherOperatorTookMeanwhile)
{
    setParam(QStringLiteral("cs_kc"), 0);
    struct Case
    {
        const char* name;
        std::function<QString()> document;
        TAuditOutcome (*audit)(const QString&);
        const char* header;
        const char* status;
    };
    const QList<Case> cases = {
        {"sale", [] { return newSale(dayText(-3), QStringLiteral("300001"), {{QStringLiteral("A"), 60, 30}}); },
         &auditSale, "jxc_lsxsd", "ls_status"},
        {"purchase return",
         [] { return newPurchaseReturn(dayText(-3), QStringLiteral("200001"), {{QStringLiteral("A"), 60, 10}}); },
         &auditPurchaseReturn, "jxc_thd", "th_status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString djh = c.document();
        // the window's check passes: 60 of 100 in stock
        ASSERT_TRUE(checkStockShortage(djh, djh.left(2)).isEmpty());
        // the other operator's sale of 50 is saved while this window asks its questions
        ASSERT_TRUE(otherExec(QStringLiteral("update jxc_goods set g_kc=g_kc-50 where g_sn=?"), {QStringLiteral("A")}));
        acting.messages.clear();
        const TAuditOutcome audit = c.audit(djh);
        EXPECT_EQ(audit.result, AuditResult::Refused);
        EXPECT_TRUE(acting.messages.isEmpty()) << qPrintable(acting.messages.join(QLatin1Char('|')));
        EXPECT_TRUE(audit.reason.startsWith(QStringLiteral("该单据中至少一种商品库存不足")));
        EXPECT_EQ(status(QString::fromLatin1(c.header), QString::fromLatin1(c.status), djh), QStringLiteral("0"));
        EXPECT_EQ(stockOf(QStringLiteral("A")), 50);
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {djh}),
                  QStringLiteral("0"));
        ASSERT_TRUE(otherExec(QStringLiteral("update jxc_goods set g_kc=g_kc+50 where g_sn=?"), {QStringLiteral("A")}));
    }
}

// Negative stock allowed: the shortage question speaks of the document, so a Yes accepts the goods
// short at that moment. When another operator takes the stock of a further goods item of the
// document while the question is open, that item is asked about again (outside the transaction,
// which the questions here would otherwise fail): No leaves the document as it was, Yes goes on.
TEST_F(TwoOperatorsTest, AShortageFallingOnAnotherGoodsItemIsAskedAgain)
{
    setParam(QStringLiteral("cs_kc"), 1);
    setParam(QStringLiteral("cs_cs001"), 0); // no prepaid-balance question
    // A short from the start, B covered until the other operator takes 5 of its 10
    struct Case
    {
        const char* name;
        std::function<QString(const QString& a, const QString& b)> document;
        std::function<bool(const QString&)> run; // true when the document was audited or cancelled
        QString wording;                         // the kind's words of the question
        int questionsBefore;                     // questions of the routine before the transaction
    };
    // a pending production return or department issue of 150 of a and 8 of b
    const auto pending = [](const QString& header, const QString& prefix, int flag, const QString& a, const QString& b) {
        const QString djh = number(header, prefix, dayText(-1));
        const bool production = header == QLatin1String("jxc_scrkd");
        for (const auto& [goods, qty] : {std::pair{a, 150.0}, std::pair{b, 8.0}})
            execSql(production ? QStringLiteral("insert into jxc_scrksp (gl_djh,sc_dj,sc_sl,sc_zje,sc_flag,g_sn,sc_zsl,g_zhxs,"
                                                "a_name) values (?,1,?,?,?,?,?,1,'admin')")
                               : QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_dj,ly_sl,ly_zje,ly_flag,g_sn,ly_zsl,g_zhxs,"
                                                "a_name,ly_hhsl,ly_qxsl) values (?,1,?,?,?,?,?,1,'admin',0,0)"),
                    {djh, qty, qty, flag, goods, qty});
        if (production)
            execSql(QStringLiteral("insert into jxc_scrkd (gl_djh,de_sn,ck_sn,sc_rq,sc_yfje,sc_sfje,sc_status,sc_flag,u_sn,sc_note,"
                                   "a_name) values (?,'100002','',?,-158,-158,0,?,'','','admin')"),
                    {djh, dayText(-1), flag});
        else
            execSql(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,ly_rq,ly_zje,ly_status,u_sn,ly_note,ly_flag,a_name) "
                                   "values (?,'','100003',?,158,0,'','',?,'admin')"),
                    {djh, dayText(-1), flag});
        return djh;
    };
    const auto sale = [](const QString& a, const QString& b) {
        return newSale(dayText(-1), QStringLiteral("300001"), {{a, 150, 30}, {b, 8, 30}});
    };
    const auto purchaseReturn = [](const QString& a, const QString& b) {
        return newPurchaseReturn(dayText(-1), QStringLiteral("200001"), {{a, 150, 10}, {b, 8, 10}});
    };
    const auto audited = [](const QString& header, const QString& column, const QString& djh) {
        return status(header, column, djh) == QLatin1String("1");
    };
    const QList<Case> cases = {
        {"sale, 审核数据", sale,
         [&](const QString& n) { return auditPendingSale(n) == AuditResult::Posted; }, QStringLiteral("销售"), 1},
        {"sale, audit dialog", sale,
         [&](const QString& n) {
             (void)auditSaleWithSettlement(n, 0, 1, QString());
             return audited(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), n);
         },
         QStringLiteral("销售"), 1},
        {"purchase return, 审核数据", purchaseReturn,
         [&](const QString& n) { return checkPurchaseReturn(n) == AuditResult::Posted; }, QStringLiteral("退货"), 1},
        {"purchase return, audit dialog", purchaseReturn,
         [&](const QString& n) {
             (void)auditPurchaseReturnWithDialog(n, 0, QString());
             return audited(QStringLiteral("jxc_thd"), QStringLiteral("th_status"), n);
         },
         QStringLiteral("退货"), 1},
        {"department issue",
         [&](const QString& a, const QString& b) {
             return pending(QStringLiteral("jxc_bmlyd"), QStringLiteral("LY"), 1, a, b);
         },
         [&](const QString& n) { return auditDeptIssue(n) == AuditResult::Posted; }, QStringLiteral("领用"), 1},
        {"production return",
         [&](const QString& a, const QString& b) {
             return pending(QStringLiteral("jxc_scrkd"), QStringLiteral("ST"), -1, a, b);
         },
         [&](const QString& n) { return auditProduction(n) == AuditResult::Posted; }, QStringLiteral("退货"), 1},
        // the cancel of a receipt whose goods were partly sold since takes A below zero
        {"cancel of a purchase receipt",
         [&](const QString& a, const QString& b) {
             const QString cj = newReceipt(dayText(-5), QStringLiteral("200001"), {{a, 150, 10}, {b, 8, 10}});
             audit(cj);
             audit(newSale(dayText(-4), QStringLiteral("300001"), {{a, 200, 30}, {b, 8, 30}}));
             return cj;
         },
         [&](const QString& n) {
             gHandOff.unpostResult.clear();
             unpostPurchaseReceipt(n);
             return gHandOff.unpostResult == QLatin1String("ok");
         },
         QStringLiteral("出库"), 2},
    };
    int serial = 0;
    for (const Case& c : cases) {
        for (const bool again : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (again ? ", Yes again" : ", No the second time"));
            const QString a = QStringLiteral("SA%1").arg(++serial);
            const QString b = QStringLiteral("SB%1").arg(serial);
            addGoods(a, QStringLiteral("短缺甲"));
            addGoods(b, QStringLiteral("短缺乙"));
            addOpening(a, dayText(-90), 100, 10);
            addOpening(b, dayText(-90), 10, 10);
            const QString djh = c.document(a, b);
            ASSERT_FALSE(HasFatalFailure());
            const bool wasAudited = getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {djh})
                                    != QLatin1String("0");
            acting.questions.clear();
            acting.messages.clear();
            acting.answers = QList<bool>(c.questionsBefore, true) << again;
            // the other operator takes 5 of B while the first question is open
            acting.action = [&] { execSql(QStringLiteral("update jxc_goods set g_kc=g_kc-5 where g_sn=?"), {b}); };
            const bool done = c.run(djh);
            ASSERT_TRUE(acting.action == nullptr) << "no question was asked";
            const QString prefix = QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“");
            const QString tail = QStringLiteral("”：") + c.wording + QStringLiteral("将会出现负库存，是否继续？");
            ASSERT_EQ(acting.questions.size(), c.questionsBefore + 1) << qPrintable(acting.questions.join(QLatin1Char('|')));
            EXPECT_EQ(acting.questions.first(), prefix + a + tail);
            EXPECT_EQ(acting.questions.last(), prefix + b + tail) << "the goods item short since is asked about";
            EXPECT_TRUE(acting.messages.isEmpty()) << qPrintable(acting.messages.join(QLatin1Char('|')));
            EXPECT_EQ(done, again);
            const QString rowsNow = getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {djh});
            // an audit posts its two rows on the second Yes, a cancel takes them back; No keeps them as they were
            EXPECT_EQ(rowsNow, again == wasAudited ? QStringLiteral("0") : QStringLiteral("2"));
        }
    }
}

// Many operators on a long ledger: another operator's posting holds the write lock longer than a
// statement waits. The audit keeps trying, then asks whether to wait on: No leaves the document
// exactly as it was entered (nothing written, a busy outcome, not a failure); Yes, once the other
// operator is done, posts it.
TEST_F(TwoOperatorsTest, AuditWaitsForABusyDatabaseAndAsksBeforeGivingUp)
{
    setSqliteBusyTimeout(100);
    setWriteBusyWait(400);
    reconnectBooks(); // the connection takes the short wait
    const QString djh = newSale(dayText(-1), QStringLiteral("300001"), {{QStringLiteral("A"), 2, 30}});
    const double stock = stockOf(QStringLiteral("A"));

    // the other operator holds the writer lock: the file's on SQLite, the set's one on a server
    QSqlQuery hold(other());
    const SqlEngine engine = sqlEngine(other());
    ASSERT_TRUE(hold.exec(beginWriteSql(engine)));
    if (engine == SqlEngine::Postgres) {
        ASSERT_TRUE(hold.exec(tryWriterLockSql()) && hold.next() && hold.value(0).toBool());
    }
    {
        ScriptedPrompt declining;
        PromptScope scope(&declining);
        QElapsedTimer waited;
        waited.start();
        const TAuditOutcome busy = auditSale(djh);
        EXPECT_EQ(busy.result, AuditResult::Busy);
        EXPECT_GE(waited.elapsed(), 400) << "gave up before the wait was over";
        ASSERT_EQ(declining.questions.size(), 1);
        EXPECT_TRUE(declining.questions[0].startsWith(QStringLiteral("数据库正忙"))) << qPrintable(declining.questions[0]);
        EXPECT_TRUE(declining.questions[0].contains(QStringLiteral("您录入的内容没有丢失")));
        EXPECT_TRUE(declining.questions[0].contains(QStringLiteral("是否继续等待并重试")));
        EXPECT_TRUE(declining.messages.isEmpty()) << "the window shows the reason, not the core";
        EXPECT_TRUE(busy.reason.contains(QStringLiteral("数据没有改动"))) << qPrintable(busy.reason);
    }
    hold.finish();
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), djh), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_lsxssp where gl_djh=?"), {djh}), QStringLiteral("1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {djh}), QStringLiteral("0"));
    EXPECT_EQ(stockOf(QStringLiteral("A")), stock);

    // asked again, the other operator finishes while the question is open, and the answer Yes posts
    acting.questions.clear();
    acting.action = [&hold] { hold.exec(QStringLiteral("rollback")); };
    EXPECT_EQ(auditSale(djh), AuditResult::Posted) << qPrintable(acting.messages.join(QLatin1Char('|')));
    EXPECT_EQ(acting.questions.size(), 1);
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), djh), QStringLiteral("1"));
    EXPECT_EQ(stockOf(QStringLiteral("A")), stock - 2);
    expectLedgerConsistent();

    setSqliteBusyTimeout(10000);
    setWriteBusyWait(30000);
}

} // namespace
