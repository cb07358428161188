/*
 * Tests deleting goods, singly and in batches, then bulk edits of category, minimum stock, level
 * prices, short code, disabling and fixed cost, and finally the goods list query and its plan. The
 * fixture adds subcategory 1000100 under 1000 and nine goods B001–B009. Goods Bi has stock i and
 * barcode 690000000i, and B007–B009 sit in the subcategory. With the built-in pseudo goods,
 * jxc_goods starts with ten rows.
 */
#include "goodsfixture.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/basicdata/goodspicture.h"
#include "core/db/pagedquery.h"
#include "core/common/paths.h"
#include "core/admin/session.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QFile>

namespace {

class GoodsBatchTest : public GoodsTest
{
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        // The subcategory code 1000100 extends its parent's code 1000, and its gc_cid is 3.
        execSql(QStringLiteral("insert into jxc_goodsclass (gc_key,gc_pid,gc_cid,gc_sn,gc_name,gc_jm) values (3,2,3,'1000100','子类','ZL')"));
        // Stocks 1 to 9 total 45, and the subcategory's B007–B009 hold 7 + 8 + 9 = 24.
        for (int i = 1; i <= 9; ++i)
            addGoodsRow(QStringLiteral("B00%1").arg(i), QStringLiteral("商品%1").arg(i), i > 6 ? QStringLiteral("1000100") : QStringLiteral("1000"),
                        QStringLiteral("690000000%1").arg(i), i);
    }
    qint64 idOf(const QString& sn) { return value(QStringLiteral("select id from jxc_goods where g_sn=?"), {sn}).toLongLong(); }
    QList<qint64> ids(const QStringList& sns)
    {
        QList<qint64> out;
        for (const QString& s : sns)
            out << idOf(s);
        return out;
    }
    bool goodsExists(const QString& sn) { return count(QStringLiteral("select count(*) from jxc_goods where g_sn=?"), {sn}) == 1; }
};

TEST_F(GoodsBatchTest, LinesOfEveryDocumentKindKeepAGoodsItem)
{
    // Each document-line table gets one line for a different goods item, so each delete is blocked
    // by exactly one line.
    const struct
    {
        const char* table;
        const char* sn;
        const char* djh;
    } uses[] = {
        {"jxc_jhsp", "B001", "CJ22010100001"},   {"jxc_thsp", "B002", "CT22010100001"},   {"jxc_lsxssp", "B003", "XS22010100001"},
        {"jxc_xsthsp", "B004", "XT22010100001"}, {"jxc_scrksp", "B005", "SC22010100001"}, {"jxc_bmlysp", "B006", "LY22010100001"},
        {"jxc_kcpdsp", "B007", "PD22010100001"},
    };
    for (const auto& u : uses) {
        execSql(QStringLiteral("insert into %1 (gl_djh,g_sn) values (?,?)").arg(QString::fromLatin1(u.table)),
                {QString::fromLatin1(u.djh), QString::fromLatin1(u.sn)});
        // The refusal must name that document number, and it comes before the confirm question.
        const TGoodsResult r = deleteGoods(QString::fromLatin1(u.sn));
        EXPECT_FALSE(r.ok) << u.table;
        EXPECT_EQ(r.message, QStringLiteral("该商品已发生过业务，单据号：%1 不能删除！").arg(QString::fromLatin1(u.djh))) << u.table;
    }
    // A ledger row other than an opening row also blocks the delete.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,g_sn) values ('xs','XS22010200009','B008')"));
    EXPECT_EQ(deleteGoods(QStringLiteral("B008")).message, QStringLiteral("该商品已发生过业务，单据号：XS22010200009 不能删除！"));
    EXPECT_EQ(deleteGoods(kPseudoGoodsSn).message, QStringLiteral("该商品为系统内置商品，不能删除！"));
    EXPECT_TRUE(prompt.questions.isEmpty()) << "refusals come before the question";
    // All nine goods and the pseudo goods remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods")), 10);
}

TEST_F(GoodsBatchTest, DeletingRemovesEverythingThatBelongsToTheGoods)
{
    // B009 gets an opening ledger row and a row in each dependent table. Its BOM lines go both
    // ways: as product and as component of B001.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,g_sn,gl_note) values ('qc','','B009','期初数')"));
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name) values ('B009','箱')"));
    execSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_sptm) values ('B009','X9')"));
    execSql(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj) values ('B009','100001',5)"));
    execSql(QStringLiteral("insert into jxc_tm (g_sn,tm_sl) values ('B009',3)"));
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('B009','B001',1),('B001','B009',1)"));
    // The picture folder is created so the picture file can be written.
    QDir().mkpath(programPath(QStringLiteral("picture")));
    QFile pic(goodsPicturePath(QStringLiteral("B009")));
    ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
    pic.close();

    // A No answer to the confirm question keeps B009.
    prompt.answers = {false};
    EXPECT_FALSE(deleteGoods(QStringLiteral("B009")).ok);
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("您确定要删除该商品信息吗！")});
    EXPECT_TRUE(goodsExists(QStringLiteral("B009")));

    // The default Yes lets the delete through. It must clear every table, both BOM directions and
    // the picture file.
    ASSERT_TRUE(deleteGoods(QStringLiteral("B009")).ok);
    for (const char* t : {"jxc_goods", "jxc_goodslist", "jxc_goodsdw", "jxc_goodstm", "jxc_khbj", "jxc_tm"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where g_sn='B009'").arg(QString::fromLatin1(t))), 0) << t;
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_plxx where g_sn='B009' or pl_gsn='B009'")), 0);
    EXPECT_FALSE(goodsPictureExists(QStringLiteral("B009")));
}

TEST_F(GoodsBatchTest, BatchDeleteReportsInSelectionOrder)
{
    execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn) values ('XS22020200003','B005')"));
    execSql(QStringLiteral("insert into jxc_thsp (gl_djh,g_sn) values ('CT22020200004','B002')"));
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,g_sn) values ('qc','','B003')"));
    // B005 and B002 have document lines, and B003 has only an opening row.
    const TGoodsBatchDeleteResult r =
        deleteGoodsBatch({QStringLiteral("B005"), kPseudoGoodsSn, QStringLiteral("B003"), QStringLiteral("B002"), QStringLiteral("B001")});
    // The report lines follow the selection order and leave out deleted goods. B003 and B001 are
    // deleted, so deleted is 2.
    EXPECT_TRUE(r.asked);
    EXPECT_EQ(r.deleted, 2);
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("商品编号：B005 商品名称：商品5  已发生过业务，单据号：XS22020200003 不能删除！"),
                                    QStringLiteral("商品编号：00000000 商品名称：优惠商品  为系统内置商品，不能删除！"),
                                    QStringLiteral("商品编号：B002 商品名称：商品2  已发生过业务，单据号：CT22020200004 不能删除！")}));
    EXPECT_EQ(r.summary, QStringLiteral("成功删除：2  个商品信息。"));
    EXPECT_FALSE(goodsExists(QStringLiteral("B003"))) << "only its opening row: deleted with it";
    EXPECT_FALSE(goodsExists(QStringLiteral("B001")));
    EXPECT_TRUE(goodsExists(QStringLiteral("B005")));

    // Declining the question leaves asked false and deletes nothing.
    prompt.answers = {false};
    EXPECT_FALSE(deleteGoodsBatch({QStringLiteral("B004")}).asked);
    EXPECT_TRUE(goodsExists(QStringLiteral("B004")));
}

TEST_F(GoodsBatchTest, CategoryMinimumStockPricesAndShortCode)
{
    // An empty category is refused before any change.
    EXPECT_EQ(setGoodsCategory(ids({QStringLiteral("B001")}), QString()).message, QStringLiteral("请选择商品类别！"));
    // value carries the number of goods moved, 3. The subcategory then holds six goods, B007–B009
    // included.
    const TGoodsResult moved = setGoodsCategory(ids({QStringLiteral("B001"), QStringLiteral("B002"), QStringLiteral("B003")}), QStringLiteral("1000100"));
    ASSERT_TRUE(moved.ok);
    EXPECT_EQ(moved.value, QStringLiteral("3"));
    // gc_cid follows the new category, 3.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where gc_sn='1000100' and gc_cid=3")), 6);
    EXPECT_TRUE(goodsExists(QStringLiteral("B001"))) << "numbers stay";

    const TGoodsResult stock = setGoodsMinimumStock(ids({QStringLiteral("B004"), QStringLiteral("B005")}), 7);
    EXPECT_EQ(stock.message, QStringLiteral("成功修改：2  个商品信息。"));
    EXPECT_EQ(rowsText(QStringLiteral("select g_zdkc from jxc_goods where g_sn in ('B004','B005') order by id")), QStringLiteral("7,7"));

    execSql(QStringLiteral("update jxc_goods set g_sj=10"));
    // Sets 三级批发价 to 预设售价 × 0.85 for category 1000 only, so B004 gets 10 × 0.85 = 8.5.
    ASSERT_TRUE(setGoodsLevelPrice(QStringLiteral("三级批发价"), QStringLiteral("预设售价"), 0.85, QStringLiteral("1000")).ok);
    EXPECT_EQ(value(QStringLiteral("select g_sj3 from jxc_goods where g_sn='B004'")), QStringLiteral("8.5"));
    EXPECT_EQ(value(QStringLiteral("select coalesce(g_sj3,0) from jxc_goods where g_sn='B001'")), QStringLiteral("0"))
        << "subcategories are not covered";
    // An empty category covers all goods: 10 × 1.1 = 11 for B001, even in the subcategory.
    ASSERT_TRUE(setGoodsLevelPrice(QStringLiteral("预设售价"), QStringLiteral("预设售价"), 1.1, QString()).ok);
    EXPECT_NEAR(value(QStringLiteral("select g_sj from jxc_goods where g_sn='B001'")).toDouble(), 11, 1e-9);
    // A price name outside the known ones is refused.
    EXPECT_FALSE(setGoodsLevelPrice(QStringLiteral("g_sj;drop table jxc_goods"), QStringLiteral("预设售价"), 1, QString()).ok);

    // The short code is trimmed and upper-cased.
    ASSERT_TRUE(setGoodsShortCode(idOf(QStringLiteral("B001")), QStringLiteral("  lsd-1 ")).ok);
    EXPECT_EQ(value(QStringLiteral("select g_jm from jxc_goods where g_sn='B001'")), QStringLiteral("LSD-1"));
}

TEST_F(GoodsBatchTest, DisablingAndFixedCostFlagsWalkTheSelection)
{
    // B003 starts disabled so the toggle can be seen flipping each item on its own.
    execSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='B003'"));
    ASSERT_TRUE(toggleGoodsDisabled(ids({QStringLiteral("B001"), QStringLiteral("B002"), QStringLiteral("B003")})).ok);
    EXPECT_EQ(rowsText(QStringLiteral("select g_sn,g_jy from jxc_goods where g_sn in ('B001','B002','B003') order by g_sn")),
              QStringLiteral("B001|1,B002|1,B003|0"));
    // The pseudo goods stays disabled even when asked to enable it.
    setGoodsDisabled(idOf(kPseudoGoodsSn), false);
    EXPECT_EQ(value(QStringLiteral("select g_jy from jxc_goods where g_sn='00000000'")), QStringLiteral("1")) << "never enabled";

    const TGoodsResult set = setGoodsFixedCost(ids({QStringLiteral("B004"), QStringLiteral("B005")}), true);
    EXPECT_EQ(set.message, QStringLiteral("成功设置：2  个商品预设进价作为销售成本价。"));
    const TGoodsResult cleared = setGoodsFixedCost(ids({QStringLiteral("B004")}), false);
    EXPECT_EQ(cleared.message, QStringLiteral("成功取消：1  个商品预设进价作为销售成本价。"));
    // Clearing B004 leaves only B005 flagged.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_gdcbj=1")), 1);
    // Setting asks a question, and a No changes nothing.
    prompt.answers = {false};
    EXPECT_FALSE(setGoodsFixedCost(ids({QStringLiteral("B006")}), true).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goods where g_gdcbj=1")), 1);
}

TEST_F(GoodsBatchTest, GoodsListSearchesAndFilters)
{
    // Collects the g_sn of every row the list query returns, in order.
    auto list = [](const TGoodsListFilter& f) {
        QStringList sns;
        QSqlQuery q = selectGoodsList(f);
        while (q.next())
            sns << variantText(q.value(QStringLiteral("g_sn")));
        return sns;
    };
    TGoodsListFilter f;
    EXPECT_EQ(list(f).size(), 9) << "the pseudo goods is never listed";
    f.categoryCode = QStringLiteral("1000100");
    EXPECT_EQ(list(f), (QStringList{QStringLiteral("B007"), QStringLiteral("B008"), QStringLiteral("B009")}));
    f.categoryCode = QStringLiteral("1000");
    // A category code also lists the goods of its subcategories.
    EXPECT_EQ(list(f).size(), 9) << "a category lists everything below it";
    f = {};
    // Only B005's barcode contains 6900000005.
    f.searchText = QStringLiteral("6900000005");
    EXPECT_EQ(list(f), QStringList{QStringLiteral("B005")}) << "by barcode";
    f.searchText = QStringLiteral("b00");
    EXPECT_EQ(list(f).size(), 9) << "by number, any case";
    f.searchText = QStringLiteral("%");
    EXPECT_TRUE(list(f).isEmpty()) << "a typed % is no wildcard";
    // With B002 disabled, the default list has 8. showDisabled adds B002 and the pseudo goods, for
    // 10.
    execSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='B002'"));
    f = {};
    EXPECT_EQ(list(f).size(), 8);
    f.showDisabled = true;
    EXPECT_EQ(list(f).size(), 10);
    f.sortField = QStringLiteral("fzkc");
    f.sortDescending = true;
    // Sorting by fzkc descending puts B009 first.
    EXPECT_EQ(list(f).first(), QStringLiteral("B009"));
    f.sortDescending = false;
    f.sortField = QStringLiteral("g_kc desc; drop table jxc_goods");
    // An unknown sort field falls back to the number, so 00000000 comes first.
    EXPECT_EQ(list(f).first(), QStringLiteral("00000000")) << "an unknown field sorts by number";
    EXPECT_DOUBLE_EQ(goodsStockTotal(QString(), QStringLiteral("1000100")), 7 + 8 + 9);
    // 45 minus the disabled B002's 2.
    EXPECT_DOUBLE_EQ(goodsStockTotal(QStringLiteral("商品"), QString()), 45 - 2) << "enabled goods only";
}

} // namespace

// A chosen category reads the goods of its code range off the category index; the pickers'
// (g_jy, ...) index would read every enabled goods item instead.
TEST_F(GoodsBatchTest, GoodsListOfACategoryReadsTheCategoryRange)
{
    if (isPostgres(accountDb()))
        GTEST_SKIP() << "the file engine's planner";
    // Runs EXPLAIN QUERY PLAN on the select with its bound arguments and joins the detail column
    // (index 3) of each plan row.
    const auto plan = [](const TSelect& s) {
        QSqlQuery q(accountDb());
        q.prepare(QStringLiteral("explain query plan ") + s.sql);
        for (const QVariant& v : s.args)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QString detail;
        while (q.next())
            detail += q.value(3).toString() + QLatin1Char(';');
        return detail;
    };
    TGoodsListFilter f;
    f.categoryCode = QStringLiteral("1000100");
    const QString category = plan(goodsListSelect(f));
    // The category is read as a gc_sn range and not through the g_jy index.
    EXPECT_TRUE(category.contains(QStringLiteral("(gc_sn>? AND gc_sn<?)"))) << category.toStdString();
    EXPECT_FALSE(category.contains(QStringLiteral("g_jy="))) << category.toStdString();
    // the whole list keeps the enabled goods' index
    const QString all = plan(goodsListSelect({}));
    EXPECT_TRUE(all.contains(QStringLiteral("g_jy="))) << all.toStdString();
}
