// Moving a set of books from its file onto a server and back: every table and row arrives, the
// ledgers recompute to the same figures on the server, the round trip gives the file's tables
// back row for row, and a target that holds anything is refused and left alone.
#include "test_ledger_fixture.h"

#include "common/pgserver.h"

#include "core/dbo.h"
#include "core/dialect.h"
#include "core/movebooks.h"
#include "core/schema.h"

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

    void postSomeBooks()
    {
        addGoods(QStringLiteral("A"), QStringLiteral("甲"));
        addGoods(QStringLiteral("B"), QStringLiteral("乙"));
        addSupplier(QStringLiteral("200001"), QStringLiteral("供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("客户"));
        audit(newReceipt(dayText(-20), QStringLiteral("200001"), {{QStringLiteral("A"), 10, 10.1}, {QStringLiteral("B"), 7, 3.33}}));
        audit(newSale(dayText(-5), QStringLiteral("300001"), {{QStringLiteral("A"), 3, 19.9}}, 1, 20));
        audit(newReceipt(dayText(-10), QStringLiteral("200001"), {{QStringLiteral("A"), 4, 11.7}}, 1, 5)); // back-dated
    }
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
