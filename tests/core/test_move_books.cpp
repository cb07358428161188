// Moving a set of books from its file onto a server and back: every table and row arrives, the
// ledgers recompute to the same figures on the server, the round trip gives the file's tables
// back row for row, and a target that holds anything is refused and left alone.
#include "test_ledger_fixture.h"

#include "common/pgserver.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/admin/movebooks.h"
#include "core/db/schema.h"

#include <QFile>

#include <cmath>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Fixture for moving books between the account file and a PostgreSQL server; postSomeBooks fills
// the file set before a move, and ServerTarget gives each case a server database of its own that
// is dropped again.
class MoveBooksTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The base SetUp may itself skip the test; returning then keeps the server check and its
        // second skip message from running.
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        // Without a reachable server every test here is skipped rather than failed, with the
        // server's reason in the message.
        if (!TestPgServer::instance().available())
            GTEST_SKIP() << "PostgreSQL not available: " << qPrintable(TestPgServer::instance().reason());
    }

    // Audited documents of every kind that moves stock or a balance, some back-dated, with an
    // opening row and prices whose averages do not come out even.
    void postSomeBooks()
    {
        // The goods, supplier and customer must exist before any document below names them by
        // code.
        addGoods(QStringLiteral("A"), QStringLiteral("甲"));
        addGoods(QStringLiteral("B"), QStringLiteral("乙"));
        addGoods(QStringLiteral("C"), QStringLiteral("丙"));
        addSupplier(QStringLiteral("200001"), QStringLiteral("供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("客户"));
        // The opening row for C is dated before every document, so each later movement of C runs
        // on from its 9 units at 1.37.
        addOpening(QStringLiteral("C"), dayText(-40), 9, 1.37);
        audit(newReceipt(dayText(-20), QStringLiteral("200001"), {{QStringLiteral("A"), 10, 10.1}, {QStringLiteral("B"), 7, 3.33}}));
        audit(newSale(dayText(-5), QStringLiteral("300001"), {{QStringLiteral("A"), 3, 19.9}}, 1, 20));
        // Dated five days before the sale already audited, so auditing it makes the running
        // figures after that date be worked out again.
        audit(newReceipt(dayText(-10), QStringLiteral("200001"), {{QStringLiteral("A"), 4, 11.7}}, 1, 5)); // back-dated
        audit(newPurchaseReturn(dayText(-8), QStringLiteral("200001"), {{QStringLiteral("B"), 2, 3.5}}, 0));
        audit(newSalesReturn(dayText(-4), QStringLiteral("300001"), {{QStringLiteral("A"), 1, 19.9}}, 0));
        auditedProduction(QStringLiteral("SC"), dayText(-15), {{QStringLiteral("C"), 3, 2.11}});
        auditedDeptIssue(dayText(-3), {{QStringLiteral("C"), 5, 0}});
        auditedStocktaking(dayText(-2), {{QStringLiteral("B"), 6}});
        audit(newSale(dayText(-12), QStringLiteral("300001"), {{QStringLiteral("C"), 2, 4.4}, {QStringLiteral("B"), 1, 6}}, 1, 3));
    }

    // A server database, its connection, taken down at the end.
    struct ServerTarget
    {
        // The connection name must not be in use by another live connection; the database is
        // created fresh, so it starts empty.
        ServerTarget(const QString& connName) : conn(connName)
        {
            name = TestPgServer::instance().createDatabase();
            openPostgresConnection(conn, TestPgServer::instance().set(name));
        }
        ~ServerTarget()
        {
            {
                // The handle lives only in this block, so no copy of the connection is still held
                // when removeDatabase runs.
                QSqlDatabase db = QSqlDatabase::database(conn, false);
                db.close();
            }
            // The connection is removed before the drop, since PostgreSQL will not drop a database
            // that still has a session open.
            QSqlDatabase::removeDatabase(conn);
            TestPgServer::instance().dropDatabase(name);
        }
        // Passing false returns the registered connection without trying to open it again.
        QSqlDatabase db() const { return QSqlDatabase::database(conn, false); }
        QString conn;
        QString name;
    };
};

// Copies the file set onto an empty server database and back into a new file, and compares every
// account table at each step.
TEST_F(MoveBooksTest, FileToServerAndBackComparesEqualTableByTable)
{
    postSomeBooks();
    TestPgServer& server = TestPgServer::instance();
    const QString name = server.createDatabase();
    const QString conn = QStringLiteral("orv_move_target");
    openPostgresConnection(conn, server.set(name));
    QSqlDatabase pg = QSqlDatabase::database(conn);
    // Collects each reported done count, so it can be checked that the callback runs once per
    // table and ends at the total.
    QList<int> progress;
    const TOutcome there = copyBooks(accountDb(), pg, [&](int done, int total) {
        progress << done;
        EXPECT_EQ(total, accountTables().size());
    });
    ASSERT_TRUE(there.isOk()) << qPrintable(there.reason());
    EXPECT_EQ(progress.size(), accountTables().size());
    EXPECT_EQ(progress.last(), accountTables().size());
    // The file's tables are read before the account switches to the server; this snapshot is what
    // both copies must equal.
    const auto inFile = accountTablesOf(accountDb());
    EXPECT_EQ(accountTablesOf(pg), inFile);

    // on the server the books recompute to the same figures, and the next key follows on
    const double stockA = stockOf(QStringLiteral("A"));
    // The running figures are read from the file here, so they can be compared with what the
    // server works out.
    const double balance = supplierBalance(QStringLiteral("200001"));
    // The next key is the file's largest id plus one; an insert on the server must get exactly
    // that, so the server's key source continues from the copied rows. For example, a largest id
    // of 27 means the probe row must get 28.
    const qint64 nextKey = getSqlValue(QStringLiteral("select max(id) from jxc_goodslist")).toLongLong() + 1;
    // From here on the fixture's helpers (stockOf, execSql, lastInsertId, accountDb) work on the
    // server database.
    F_DataModule()->connectAccountServer(server.set(name));
    expectLedgerConsistent();
    expectBalancesConsistent();
    EXPECT_EQ(stockOf(QStringLiteral("A")), stockA);
    EXPECT_EQ(supplierBalance(QStringLiteral("200001")), balance);
    // A bare row whose only use is to draw a generated key.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,g_sn) values ('x','','Z')"));
    EXPECT_EQ(lastInsertId(), nextKey);
    // The probe row is deleted so it does not turn up in the copy back to a file, which must equal
    // the original tables.
    execSql(QStringLiteral("delete from jxc_goodslist where g_sn='Z'"));

    // and back into a new file
    {
        // The new file is opened here and copied into from the server, which is now accountDb.
        ScopedSqliteConnection back(folder->file(QStringLiteral("data/back.mdb")));
        ASSERT_TRUE(back.isOpen());
        const TOutcome home = copyBooks(accountDb(), back.db());
        ASSERT_TRUE(home.isOk()) << qPrintable(home.reason());
        EXPECT_EQ(accountTablesOf(back.db()), inFile);
    }
    // Teardown runs in this order: the account connection to the server is closed first, then the
    // test's own handle is released and removed, and only then is the database dropped.
    F_DataModule()->closeAccountDb();
    pg.close();
    pg = QSqlDatabase();
    QSqlDatabase::removeDatabase(conn);
    server.dropDatabase(name);
}

// A set whose stored running figures do not add up is not moved: the books check finds the
// damaged figure, the move names it, and the target is left without a single table (the copy is
// one transaction), on the server as in a file.
TEST_F(MoveBooksTest, DamagedRunningFigureFailsTheBooksCheckAndLeavesTheTargetEmpty)
{
    // Fatal failures inside postSomeBooks's helpers end only those helpers, so the test stops here
    // if any occurred.
    postSomeBooks();
    ASSERT_FALSE(HasFatalFailure());
    // Kept as text because it is appended straight into the SQL of the cases below.
    const QString lastOfA = getSqlValue(QStringLiteral("select max(id) from jxc_goodslist where g_sn='A'"));
    // Each case damages one stored figure, gives the exact inverse statement, and names the text
    // the refusal must contain to point at that figure.
    const struct
    {
        const char* name;
        QString damage;
        QString undo;
        const char* named;
    } cases[] = {
        {"running stock", QStringLiteral("update jxc_goodslist set gl_kc=gl_kc+1 where id=") + lastOfA,
         QStringLiteral("update jxc_goodslist set gl_kc=gl_kc-1 where id=") + lastOfA, "结存数量"},
        {"moving-average cost", QStringLiteral("update jxc_goodslist set gl_pjjj=gl_pjjj+0.01 where id=") + lastOfA,
         QStringLiteral("update jxc_goodslist set gl_pjjj=gl_pjjj-0.01 where id=") + lastOfA, "成本均价"},
        {"goods record's stock", QStringLiteral("update jxc_goods set g_kc=g_kc+2 where g_sn='C'"),
         QStringLiteral("update jxc_goods set g_kc=g_kc-2 where g_sn='C'"), "库存"},
        {"customer's running balance",
         QStringLiteral("update jxc_ysyfk set k_ljje=k_ljje+5 where id=(select min(id) from jxc_ysyfk where k_type='kh')"),
         QStringLiteral("update jxc_ysyfk set k_ljje=k_ljje-5 where id=(select min(id) from jxc_ysyfk where k_type='kh')"), "累计余额"},
        {"supplier's balance", QStringLiteral("update jxc_ghsxx set ghs_lwje=ghs_lwje-1 where ghs_sn='200001'"),
         QStringLiteral("update jxc_ghsxx set ghs_lwje=ghs_lwje+1 where ghs_sn='200001'"), "往来余额"},
    };
    // Each case damages, tries a server and a file target, then undoes, so every case sees only
    // its own damage.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execSql(c.damage);
        {
            // Scoped so this case's server database is dropped before the next case creates its
            // own.
            ServerTarget pg(QStringLiteral("orv_move_damaged"));
            const TOutcome r = copyBooks(accountDb(), pg.db());
            EXPECT_FALSE(r.isOk());
            // Both the text about the copy being undone and the name of the damaged figure must
            // appear in the reason.
            EXPECT_TRUE(r.reason().contains(QStringLiteral("复制已撤销"))) << qPrintable(r.reason());
            EXPECT_TRUE(r.reason().contains(QString::fromUtf8(c.named))) << qPrintable(r.reason());
            QSqlQuery q(pg.db());
            // A table count of zero shows that the tables the copy created were rolled back with
            // it, not just their rows.
            ASSERT_TRUE(q.exec(tableCountSql(SqlEngine::Postgres)) && q.next());
            EXPECT_EQ(q.value(0).toInt(), 0) << "the target holds no table";
        }
        {
            ScopedSqliteConnection file(folder->file(QStringLiteral("data/damaged.mdb")));
            ASSERT_TRUE(file.isOpen());
            EXPECT_FALSE(copyBooks(accountDb(), file.db()).isOk());
            QSqlQuery q(file.db());
            ASSERT_TRUE(q.exec(tableCountSql(SqlEngine::Sqlite)) && q.next());
            EXPECT_EQ(q.value(0).toInt(), 0) << "the file holds no table";
        }
        // The file's connection closed with its block, so the file can be removed; the next case
        // then starts from no file at the same path.
        QFile::remove(folder->file(QStringLiteral("data/damaged.mdb")));
        execSql(c.undo);
    }
    // undone, the same set moves
    ServerTarget pg(QStringLiteral("orv_move_repaired"));
    // With every damage undone, the same books now move, which shows each refusal came from its
    // damage alone.
    const TOutcome ok = copyBooks(accountDb(), pg.db());
    EXPECT_TRUE(ok.isOk()) << qPrintable(ok.reason());
}

// The copy is read back against its source value by value: a figure one bit off, a text, a NULL
// (NULL) in place of a text, a row missing or one too many are each found and named by table, row and column.
TEST_F(MoveBooksTest, ACopyThatPartsFromItsSourceInAnyValueIsFound)
{
    // Copies the books into a file once and then changes that copy in one place per case to see
    // whether copyDifference reports the change.
    postSomeBooks();
    ASSERT_FALSE(HasFatalFailure());
    ScopedSqliteConnection copy(folder->file(QStringLiteral("data/copy.mdb")));
    ASSERT_TRUE(copy.isOpen());
    const TOutcome copied = copyBooks(accountDb(), copy.db());
    ASSERT_TRUE(copied.isOk()) << qPrintable(copied.reason());
    // An empty string from copyDifference means the copy matches its source in every value.
    EXPECT_EQ(copyDifference(accountDb(), copy.db()), QString());

    const qint64 lastOfA = getSqlValue(QStringLiteral("select max(id) from jxc_goodslist where g_sn='A'")).toLongLong();
    const double average = getSqlDouble(QStringLiteral("select gl_pjjj from jxc_goodslist where id=?"), {lastOfA});
    const qint64 lastPartnerRow = getSqlValue(QStringLiteral("select max(id) from jxc_ysyfk")).toLongLong();
    // Each case gives a statement that changes the copy, its bound values, and pieces the report
    // must contain: the table, and the row, column or value.
    const struct
    {
        const char* what;
        QString sql;
        SqlArgs args;
        QStringList says;
    } cases[] = {
        {"an average one bit off", QStringLiteral("update jxc_goodslist set gl_pjjj=? where id=?"),
         {std::nextafter(average, 1e9), lastOfA},
         {QStringLiteral("jxc_goodslist"), QStringLiteral("编号 %1 的行的 gl_pjjj").arg(lastOfA)}},
        {"a name", QStringLiteral("update jxc_goods set g_name=g_name||' ' where g_sn='A'"), {},
         {QStringLiteral("jxc_goods"), QStringLiteral("g_name"), QStringLiteral("原帐套为“甲”")}},
        {"a text become NULL", QStringLiteral("update jxc_khxx set kh_note=null where kh_sn='300001'"), {},
         {QStringLiteral("jxc_khxx"), QStringLiteral("kh_note"), QStringLiteral("原帐套为“老客户”，复制后为“”")}},
        {"a row missing", QStringLiteral("delete from jxc_ysyfk where id=?"), {lastPartnerRow},
         {QStringLiteral("jxc_ysyfk"), QStringLiteral("编号 %1）在复制后没有").arg(lastPartnerRow)}},
        {"a row more", QStringLiteral("insert into jxc_dw (dw_sn,dw_name) values ('77','桶')"), {},
         {QStringLiteral("jxc_dw"), QStringLiteral("复制后多出")}},
    };
    // Each change runs in a transaction rolled back after comparing, so every case starts from a
    // copy equal to its source.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QSqlDatabase db = copy.db();
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(c.sql));
        for (const QVariant& v : c.args)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
        // The statement is finished so that no open query stays on the connection while
        // copyDifference and the rollback use it.
        q.finish();
        const QString found = copyDifference(accountDb(), db);
        ASSERT_TRUE(db.rollback());
        // Every report is expected to begin with the same heading about the copied table.
        EXPECT_TRUE(found.startsWith(QStringLiteral("复制后的数据表"))) << qPrintable(found);
        for (const QString& s : c.says)
            EXPECT_TRUE(found.contains(s)) << qPrintable(found);
    }
    // After all rollbacks the copy must again equal its source, which shows that no change was
    // left behind.
    EXPECT_EQ(copyDifference(accountDb(), copy.db()), QString());
}

TEST_F(MoveBooksTest, TargetThatHoldsATableIsRefusedAndLeftAlone)
{
    TestPgServer& server = TestPgServer::instance();
    // Made from the account template, so the target already holds the account tables before any
    // copy.
    const QString name = server.createDatabase(server.accountTemplate());
    const QString conn = QStringLiteral("orv_move_full");
    openPostgresConnection(conn, server.set(name));
    {
        const QSqlDatabase pg = QSqlDatabase::database(conn);
        QSqlQuery q(pg);
        // This extra row is what must still be there, and still be the only one, after the copy is
        // refused.
        ASSERT_TRUE(q.exec(QStringLiteral("insert into jxc_dw (dw_sn,dw_name) values ('77','桶')")));
        const TOutcome r = copyBooks(accountDb(), pg);
        EXPECT_FALSE(r.isOk());
        // The reason must contain the text saying the copy will not overwrite.
        EXPECT_TRUE(r.reason().contains(QStringLiteral("不会覆盖")));
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from jxc_dw where dw_name='桶'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    // Closing and removing the connection before the drop lets the server drop the database.
    QSqlDatabase::database(conn).close();
    QSqlDatabase::removeDatabase(conn);
    server.dropDatabase(name);
}

} // namespace
