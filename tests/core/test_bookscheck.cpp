// The check a database passes before it becomes the books: the file is sound page by page and
// index by index, and the ledgers add up. Books posted through the core pass; each figure that
// no longer follows (what a copy torn by a crash holds) is found and named; the check shows its
// progress and may be stopped.
#include "test_ledger_fixture.h"

#include "common/pgserver.h"
#include "common/tornbooks.h"

#include "core/ledger/bookscheck.h"
#include "core/common/paths.h"
#include "core/ledger/posting.h"
#include "core/ledger/unpost.h"

#include <QSqlQuery>

namespace {

class BooksCheckTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        addSupplier(QStringLiteral("200001"), QStringLiteral("宁波紧固件厂"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("华联超市"));
        addGoods(QStringLiteral("A"), QStringLiteral("甲商品"));
        addGoods(QStringLiteral("B"), QStringLiteral("乙商品"));
        addOpening(QStringLiteral("A"), QStringLiteral("2010-01-01"), 5, 2);
        audit(newReceipt(dayText(-9), QStringLiteral("200001"), {DocLine(QStringLiteral("A"), 10, 3), DocLine(QStringLiteral("B"), 4, 7.5)}, 1, 20));
        audit(newSale(dayText(-5), QStringLiteral("300001"), {DocLine(QStringLiteral("A"), 6, 9), DocLine(QStringLiteral("B"), 1, 12)}, 1, 30));
        audit(newReceipt(dayText(-3), QStringLiteral("200001"), {DocLine(QStringLiteral("A"), 2, 4.25)}, 1, 0));
        // back-dated: every later row of A and of the supplier is recomputed
        audit(newReceipt(dayText(-7), QStringLiteral("200001"), {DocLine(QStringLiteral("A"), 3, 2.5)}, 1, 5));
        audit(newSale(dayText(-1), QStringLiteral("300001"), {DocLine(QStringLiteral("A"), 1, 9)}, 1, 0));
    }

    static qint64 ledgerRowOfA(int n)
    {
        return rows(QStringLiteral("select id from jxc_goodslist where g_sn='A' order by gl_kdrq,id")).value(n).value(0).toLongLong();
    }
};

TEST_F(BooksCheckTest, PostedBooksAddUpAndEveryFigureThatDoesNotFollowIsFound)
{
    ASSERT_GE(rows(QStringLiteral("select id from jxc_goodslist where g_sn='A'")).size(), 6);
    const TBooksCheck sound = checkBooks(accountDb());
    EXPECT_TRUE(sound.ok()) << qPrintable(sound.problem);

    const qint64 second = ledgerRowOfA(1);
    const qint64 last = ledgerRowOfA(5);
    const QString firstSupplierRow =
        rows(QStringLiteral("select id from jxc_ysyfk where k_type='ghs' and k_ghskh='200001' order by k_rq,id")).value(0).value(0).toString();
    struct Case
    {
        const char* what;
        QString sql;
        QStringList says;
    };
    const QList<Case> cases = {
        {"a row's stock before it is not the stock after the row before",
         QStringLiteral("update jxc_goodslist set gl_sqsl=gl_sqsl+1 where id=%1").arg(second),
         {QStringLiteral("库存台帐有 1 行的结存数字与前一行接不上"), QStringLiteral("商品 A")}},
        {"a row missing in the middle", QStringLiteral("delete from jxc_goodslist where id=%1").arg(second),
         {QStringLiteral("库存台帐有 1 行")}},
        {"a row's stock after it is not its stock before with its quantity",
         QStringLiteral("update jxc_goodslist set gl_kc=gl_kc+3 where id=%1").arg(last),
         {QStringLiteral("库存台帐有 1 行"), QStringLiteral("1 个商品的库存或成本均价与其库存台帐最后一行不符")}},
        {"a row's stock value is not its average times its stock",
         QStringLiteral("update jxc_goodslist set gl_kczje=gl_kczje+10 where id=%1").arg(second), {QStringLiteral("库存台帐有 1 行")}},
        {"the goods' stock", QStringLiteral("update jxc_goods set g_kc=g_kc+1 where g_sn='B'"),
         {QStringLiteral("1 个商品的库存或成本均价"), QStringLiteral("商品 B 的库存 4")}},
        {"the goods' average", QStringLiteral("update jxc_goods set g_pjjj=g_pjjj+0.5 where g_sn='A'"),
         {QStringLiteral("1 个商品的库存或成本均价")}},
        {"a partner row's balance", QStringLiteral("update jxc_ysyfk set k_ljje=k_ljje+1 where id=%1").arg(firstSupplierRow),
         {QStringLiteral("往来帐有 2 行的累计余额与前一行接不上"), QStringLiteral("供货商 200001")}},
        {"the supplier's balance", QStringLiteral("update jxc_ghsxx set ghs_lwje=ghs_lwje+1 where ghs_sn='200001'"),
         {QStringLiteral("1 个客户或供货商的往来余额与其往来帐最后一行不符"), QStringLiteral("供货商 200001")}},
        {"the customer's balance", QStringLiteral("update jxc_khxx set kh_lwje=kh_lwje-2 where kh_sn='300001'"),
         {QStringLiteral("客户 300001")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchTransaction scratch; // rolled back after the case
        execSql(c.sql);
        const TBooksCheck r = checkBooks(accountDb());
        EXPECT_EQ(r.status, TBooksCheck::Status::Unbalanced);
        EXPECT_TRUE(r.problem.startsWith(QStringLiteral("帐目对不上"))) << qPrintable(r.problem);
        for (const QString& s : c.says)
            EXPECT_TRUE(r.problem.contains(s)) << qPrintable(r.problem);
    }
    EXPECT_TRUE(checkBooks(accountDb()).ok());
}

// Work that rewrites ledger figures in place keeps the books adding up: a year-end carried
// forward row (its whole stock is its movement and its stock before it), an average typed for a
// goods item, a cancelled audit.
TEST_F(BooksCheckTest, RowsCarriedForwardAndCancelledAuditsStillAddUp)
{
    const QString receipt = newReceipt(dayText(-2), QStringLiteral("200001"), {DocLine(QStringLiteral("B"), 2, 8)}, 1, 0);
    audit(receipt);
    unpostPurchaseReceipt(receipt);
    // the carried-forward form of the first rows
    execSql(QStringLiteral("update jxc_goodslist set gl_sl=gl_kc,gl_sqsl=gl_kc,gl_sqje=gl_kczje,gl_flag='qc',gl_djh='' "
                           "where id in (select min(id) from jxc_goodslist group by g_sn)"));
    execSql(QStringLiteral("update jxc_goodslist set gl_pjjj=4.75,gl_kczje=gl_kc*4.75 where id=%1").arg(ledgerRowOfA(5)));
    execSql(QStringLiteral("update jxc_goods set g_pjjj=4.75 where g_sn='A'"));
    const TBooksCheck r = checkBooks(accountDb());
    EXPECT_TRUE(r.ok()) << qPrintable(r.problem);
}

// A copy torn by a crash may read well page by page while an index misses a row of its table: the
// quick check passes it, the integrity check does not.
TEST_F(BooksCheckTest, AnIndexThatMissesARowOfItsTableIsFound)
{
    if (testOnPostgres())
        GTEST_SKIP() << "the pages of a database file";
    F_DataModule()->closeAccountDb();
    const QString path = accountDbPath();
    tearIndex(path, QStringLiteral("jxc_goods"), QStringLiteral("jxc_goods_ix1"),
              QStringLiteral("insert into jxc_goods (g_sn,g_name) values ('T9','撕开的商品')"));
    ASSERT_FALSE(HasFatalFailure());
    ScopedSqliteConnection conn(path, QStringLiteral("torn"), true);
    QSqlQuery q(conn.db());
    ASSERT_TRUE(q.exec(QStringLiteral("pragma quick_check")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok")) << "every page reads well";
    q.finish();
    const TBooksCheck r = checkBooks(conn.db());
    EXPECT_EQ(r.status, TBooksCheck::Status::Damaged);
    EXPECT_TRUE(r.problem.contains(QStringLiteral("jxc_goods_ix1"))) << qPrintable(r.problem);
    EXPECT_TRUE(r.problem.startsWith(QStringLiteral("数据库文件已损坏"))) << qPrintable(r.problem);
}

// The window shows how far the check is, and closes when it is over; a user who stops it gets a
// check that says so.
TEST_F(BooksCheckTest, TheCheckShowsItsProgressAndMayBeStopped)
{
    QList<int> shown;
    QStringList texts;
    const TLongCheckView before = setLongCheckView([&](const QString& text, int percent) {
        shown << percent;
        texts << text;
        return true;
    });
    EXPECT_TRUE(checkBooks(accountDb()).ok());
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.last(), -1) << "the view is closed at the end";
    for (int i = 0; i + 1 < shown.size(); ++i)
        EXPECT_TRUE(shown[i] >= 0 && shown[i] < 100);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("正在检查")));

    shown.clear();
    setLongCheckView([&](const QString&, int percent) {
        shown << percent;
        return false;
    });
    const TBooksCheck stopped = checkBooks(accountDb());
    EXPECT_EQ(stopped.status, TBooksCheck::Status::Stopped);
    EXPECT_EQ(shown.last(), -1);
    setLongCheckView(before);
}

// What was found, shortened to a room (a line of the operation log): never past it, never cut in
// the middle of a finding or of a place; the first finding always, with as many places as fit,
// the later ones while they fit whole, and a mark when any is left out.
TEST(BooksFindingsTest, ShortenedToARoomTheyKeepWholeFindingsAndPlaces)
{
    TBooksCheck r;
    r.status = TBooksCheck::Status::Unbalanced;
    r.findings = {{QStringLiteral("库存台帐有 5 行的结存数字与前一行接不上"),
                   {QStringLiteral("商品 AAAA 单据 CJ1 2024-01-03，第 2 行的上期数量"), QStringLiteral("商品 BBBB 单据 CJ2 2024-01-03，第 4 行的上期数量"),
                    QStringLiteral("商品 CCCC 单据 CJ3 2024-01-03，第 6 行的结存数量")},
                   true},
                  {QStringLiteral("1 个商品的库存或成本均价与其库存台帐最后一行不符"), {QStringLiteral("商品 DDDD 的库存 9、成本均价 2，台帐最后一行为 1、2")}, false}};
    const QString first = r.findings[0].text();
    const QString second = r.findings[1].text();
    const QString all = first + QStringLiteral("；") + second + QStringLiteral("。");
    ASSERT_EQ(r.findingsText(), first + QStringLiteral("；\r\n") + second + QStringLiteral("。"));
    const struct
    {
        qsizetype room;
        QString expected;
    } cases[] = {
        {1000, all},
        {all.size(), all},
        {all.size() - 1, first + QStringLiteral("；……。")},
        {first.size() + 4, first + QStringLiteral("；……。")},
        {first.size() + 3, r.findings[0].text(2) + QStringLiteral("；……。")},
        {r.findings[0].text(1).size() + 4, r.findings[0].text(1) + QStringLiteral("；……。")},
        {10, r.findings[0].what + QStringLiteral("；……。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        const QString got = r.findingsIn(c.room);
        EXPECT_EQ(got, c.expected);
        if (c.room >= r.findings[0].what.size() + 4) {
            EXPECT_LE(got.size(), c.room);
        }
    }
    // a single finding ends with its full stop only
    r.findings.removeLast();
    EXPECT_EQ(r.findingsIn(first.size() + 1), first + QStringLiteral("。"));
    EXPECT_EQ(r.findingsIn(first.size()), r.findings[0].text(2) + QStringLiteral("。"));
}

} // namespace
