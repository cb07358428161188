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
#include <QSqlQuery>

namespace {

class MoveBooksTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        if (!TestPgServer::instance().available())
            GTEST_SKIP() << "PostgreSQL not available: " << qPrintable(TestPgServer::instance().reason());
    }

    // Every account table's rows as text in key order.
    static QMap<QString, QList<QStringList>> tablesOf(const QSqlDatabase& db)
    {
        QMap<QString, QList<QStringList>> out;
        for (const TTableDef& def : accountTables()) {
            QSqlQuery q = selectRows(QStringLiteral("select %1 from %2 order by id").arg(def.columnNames().join(QLatin1Char(',')), def.name),
                                     {}, db);
            QList<QStringList>& rowsOut = out[def.name];
            while (q.next()) {
                QStringList r;
                for (int i = 0; i < def.columns.size(); ++i)
                    r << variantText(q.value(i));
                rowsOut << r;
            }
        }
        return out;
    }

    // Audited documents of every kind that moves stock or a balance, some back-dated, with an
    // opening row and prices whose averages do not come out even.
    void postSomeBooks()
    {
        addGoods(QStringLiteral("A"), QStringLiteral("甲"));
        addGoods(QStringLiteral("B"), QStringLiteral("乙"));
        addGoods(QStringLiteral("C"), QStringLiteral("丙"));
        addSupplier(QStringLiteral("200001"), QStringLiteral("供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("客户"));
        addOpening(QStringLiteral("C"), dayText(-40), 9, 1.37);
        audit(newReceipt(dayText(-20), QStringLiteral("200001"), {{QStringLiteral("A"), 10, 10.1}, {QStringLiteral("B"), 7, 3.33}}));
        audit(newSale(dayText(-5), QStringLiteral("300001"), {{QStringLiteral("A"), 3, 19.9}}, 1, 20));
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
        ServerTarget(const QString& connName) : conn(connName)
        {
            name = TestPgServer::instance().createDatabase();
            openPostgresConnection(conn, TestPgServer::instance().set(name));
        }
        ~ServerTarget()
        {
            {
                QSqlDatabase db = QSqlDatabase::database(conn, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(conn);
            TestPgServer::instance().dropDatabase(name);
        }
        QSqlDatabase db() const { return QSqlDatabase::database(conn, false); }
        QString conn;
        QString name;
    };
};

TEST_F(MoveBooksTest, FileToServerAndBackComparesEqualTableByTable)
{
    postSomeBooks();
    TestPgServer& server = TestPgServer::instance();
    const QString name = server.createDatabase();
    const QString conn = QStringLiteral("orv_move_target");
    openPostgresConnection(conn, server.set(name));
    QSqlDatabase pg = QSqlDatabase::database(conn);
    QList<int> progress;
    const TOutcome there = copyBooks(accountDb(), pg, [&](int done, int total) {
        progress << done;
        EXPECT_EQ(total, accountTables().size());
    });
    ASSERT_TRUE(there.isOk()) << qPrintable(there.reason());
    EXPECT_EQ(progress.size(), accountTables().size());
    EXPECT_EQ(progress.last(), accountTables().size());
    const auto inFile = tablesOf(accountDb());
    EXPECT_EQ(tablesOf(pg), inFile);

    // on the server the books recompute to the same figures, and the next key follows on
    const double stockA = stockOf(QStringLiteral("A"));
    const double balance = supplierBalance(QStringLiteral("200001"));
    const qint64 nextKey = getSqlValue(QStringLiteral("select max(id) from jxc_goodslist")).toLongLong() + 1;
    F_DataModule()->connectAccountServer(server.set(name));
    expectLedgerConsistent();
    expectBalancesConsistent();
    EXPECT_EQ(stockOf(QStringLiteral("A")), stockA);
    EXPECT_EQ(supplierBalance(QStringLiteral("200001")), balance);
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,g_sn) values ('x','','Z')"));
    EXPECT_EQ(lastInsertId(), nextKey);
    execSql(QStringLiteral("delete from jxc_goodslist where g_sn='Z'"));

    // and back into a new file
    {
        ScopedSqliteConnection back(folder->file(QStringLiteral("data/back.mdb")));
        ASSERT_TRUE(back.isOpen());
        const TOutcome home = copyBooks(accountDb(), back.db());
        ASSERT_TRUE(home.isOk()) << qPrintable(home.reason());
        EXPECT_EQ(tablesOf(back.db()), inFile);
    }
    F_DataModule()->closeAccountDb();
    pg.close();
    pg = QSqlDatabase();
    QSqlDatabase::removeDatabase(conn);
    server.dropDatabase(name);
}

// A set whose stored running figures do not follow from its documents is not moved: the copy's
// recompute parts from the source at the damaged figure, the move names it, and the target is
// left without a single table (the copy is one transaction), on the server as in a file.
TEST_F(MoveBooksTest, DamagedRunningFigureFailsTheRecomputeAndLeavesTheTargetEmpty)
{
    postSomeBooks();
    ASSERT_FALSE(HasFatalFailure());
    const QString lastOfA = getSqlValue(QStringLiteral("select max(id) from jxc_goodslist where g_sn='A'"));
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        execSql(c.damage);
        {
            ServerTarget pg(QStringLiteral("orv_move_damaged"));
            const TOutcome r = copyBooks(accountDb(), pg.db());
            EXPECT_FALSE(r.isOk());
            EXPECT_TRUE(r.reason().contains(QStringLiteral("复制已撤销"))) << qPrintable(r.reason());
            EXPECT_TRUE(r.reason().contains(QString::fromUtf8(c.named))) << qPrintable(r.reason());
            QSqlQuery q(pg.db());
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
        QFile::remove(folder->file(QStringLiteral("data/damaged.mdb")));
        execSql(c.undo);
    }
    // undone, the same set moves
    ServerTarget pg(QStringLiteral("orv_move_repaired"));
    const TOutcome ok = copyBooks(accountDb(), pg.db());
    EXPECT_TRUE(ok.isOk()) << qPrintable(ok.reason());
}

TEST_F(MoveBooksTest, TargetThatHoldsATableIsRefusedAndLeftAlone)
{
    TestPgServer& server = TestPgServer::instance();
    const QString name = server.createDatabase(server.accountTemplate());
    const QString conn = QStringLiteral("orv_move_full");
    openPostgresConnection(conn, server.set(name));
    {
        const QSqlDatabase pg = QSqlDatabase::database(conn);
        QSqlQuery q(pg);
        ASSERT_TRUE(q.exec(QStringLiteral("insert into jxc_dw (dw_sn,dw_name) values ('77','桶')")));
        const TOutcome r = copyBooks(accountDb(), pg);
        EXPECT_FALSE(r.isOk());
        EXPECT_TRUE(r.reason().contains(QStringLiteral("不会覆盖")));
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from jxc_dw where dw_name='桶'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    QSqlDatabase::database(conn).close();
    QSqlDatabase::removeDatabase(conn);
    server.dropDatabase(name);
}

} // namespace
