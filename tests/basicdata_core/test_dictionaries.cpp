// Partner types and regions, departments and the customer price list with the sale price lookup
// it feeds.
#include "basicfixture.h"

#include "core/db/dbo.h"
#include "core/basicdata/departments.h"
#include "core/basicdata/partners.h"
#include "core/basicdata/partnertypes.h"
#include "core/basicdata/pricelist.h"
#include "core/basicdata/prices.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"

#include <QDate>

namespace {

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

using DictionariesTest = BasicDataTest;

// ---- Customer types --------------------------------------------------------------------------

TEST_F(DictionariesTest, CustomerTypesAreSixAndOnlyRenamed)
{
    // The seeded account holds six customer types, and the test relies on listCustomerTypes
    // returning them in code order: the first is "1000" and the second is named 一级.
    const QList<TCustomerType> types = listCustomerTypes();
    ASSERT_EQ(types.size(), 6);
    EXPECT_EQ(types.first().kt_sn, QStringLiteral("1000"));
    EXPECT_EQ(types.at(1).kt_name, Q("一级"));

    // Both customers are written straight to the table. 200001 carries type 1001 under the name
    // about to be renamed, while 200002 carries 1002. This shows that the rename only reaches rows
    // of the renamed type.
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kt_sn,kt_name) values ('200001','A','1001',?)"), {Q("一级")});
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kt_sn,kt_name) values ('200002','B','1002',?)"), {Q("二级")});

    // A name made only of spaces gets the required-name message, so the name is trimmed before the
    // empty check.
    EXPECT_EQ(renameCustomerType(QStringLiteral("1001"), QStringLiteral("  ")).message, Q("级别名称必须填写！"));
    // The half-width hyphen in 批发-A comes back as the full-width － in both the type table and the
    // customer row, as the next two checks expect.
    ASSERT_TRUE(renameCustomerType(QStringLiteral("1001"), Q("批发-A")).ok);
    // Stored with the full-width hyphen, in the type and in every customer that had the old name.
    EXPECT_EQ(v(QStringLiteral("select kt_name from jxc_khtype where kt_sn='1001'")), Q("批发－A"));
    EXPECT_EQ(v(QStringLiteral("select kt_name from jxc_khxx where kh_sn='200001'")), Q("批发－A"));
    // Only the name text follows the rename; the customer keeps code 1001 and stays linked to the
    // same type.
    EXPECT_EQ(v(QStringLiteral("select kt_sn from jxc_khxx where kh_sn='200001'")), QStringLiteral("1001"));
    EXPECT_EQ(v(QStringLiteral("select kt_name from jxc_khxx where kh_sn='200002'")), Q("二级"));
}

// ---- Supplier types ----------------------------------------------------------------------------

TEST_F(DictionariesTest, SupplierTypesAddModifyAndDeleteWhileUnused)
{
    // A single space counts as no name. The false flag is not reached, because the check fails
    // first.
    EXPECT_EQ(addSupplierType(QStringLiteral(" "), false).message, Q("供货商类型名称必须填写！"));
    // The new type gets 100004, the next code after the three seeded ones. Its ASCII comma is
    // stored as the full-width ， and the true flag makes it the default. The count below shows
    // that only one default remains afterwards.
    TBasicResult r = addSupplierType(Q("D级,新"), true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, QStringLiteral("100004"));
    EXPECT_EQ(v(QStringLiteral("select gt_name from jxc_ghstype where gt_sn='100004'")), Q("D级，新"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ghstype where gt_default<>0")), 1);

    // A type in use cannot be deleted; after renaming it, the suppliers keep the old text and the
    // type under its new name is free.
    TSupplierInput s;
    // The supplier takes the name of the first listed type, so that type counts as in use. The new
    // supplier is expected to get number 100002 because a seeded supplier holds 100001.
    s.name = Q("某厂");
    s.typeName = Q("A级供货商");
    ASSERT_TRUE(addSupplier(s).ok);
    const qint64 aId = listSupplierTypes().first().id;
    r = deleteSupplierType(aId);
    EXPECT_EQ(r.message, Q("该类型供货商在使用，不能删除！"));
    // The supplier stores the type as text, so after the rename no supplier holds 甲级 and the
    // delete below is no longer blocked.
    ASSERT_TRUE(modifySupplierType(aId, Q("甲级"), false).ok);
    EXPECT_EQ(findSupplier(QStringLiteral("100002"))->gt_name, Q("A级供货商"));
    // The scripted prompt answers No once and records the question. The following
    // deleteSupplierType returns not ok and the type stays; the next call falls back to the
    // default Yes set in SetUp.
    prompt.answers = {false};
    EXPECT_FALSE(deleteSupplierType(aId).ok);
    EXPECT_EQ(prompt.questions.last(), Q("您确定要删除当前类型吗！"));
    ASSERT_TRUE(deleteSupplierType(aId).ok);
    // There were three seeded types plus 100004, and one was deleted, which leaves three.
    EXPECT_EQ(listSupplierTypes().size(), 3);
}

// ---- Regions -----------------------------------------------------------------------------------

TEST_F(DictionariesTest, RegionsGetCodesShortCodesAndAreGuardedByPartners)
{
    // A null QString is refused like a blank name.
    EXPECT_EQ(addRegion(QString(), false).message, Q("地区名称必须填写！"));
    // 东北地区 gets 100004 after three seeded regions and is listed last. Its short code DBDQ comes
    // from the name; renaming it to 东北区 later gives DBQ.
    TBasicResult r = addRegion(Q("东北地区"), true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, QStringLiteral("100004"));
    QList<TRegion> regions = listRegions();
    ASSERT_EQ(regions.size(), 4);
    EXPECT_EQ(regions.last().z_jm, QStringLiteral("DBDQ"));
    EXPECT_TRUE(regions.last().z_default);
    // Adding a second region with the default flag clears the earlier default, so exactly one
    // default region remains.
    ASSERT_TRUE(addRegion(Q("西北"), true).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_zone where z_default<>0")), 1);

    // Used only by a customer: refused, with the text that names suppliers.
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kt_sn,z_name) values ('200001','A','1000',?)"), {Q("东北地区")});
    regions = listRegions();
    // regions.at(3) is still 东北地区, because 西北 was added after it and sorts later.
    EXPECT_EQ(deleteRegion(regions.at(3).id).message, Q("该地区供货商在使用，不能删除！"));
    // After the rename the customer still holds the old text, so the region under its new name is
    // unused and the delete at the end succeeds.
    ASSERT_TRUE(modifyRegion(regions.at(3).id, Q("东北区"), false).ok);
    EXPECT_EQ(listRegions().at(3).z_jm, QStringLiteral("DBQ"));
    EXPECT_EQ(v(QStringLiteral("select z_name from jxc_khxx where kh_sn='200001'")), Q("东北地区"));
    ASSERT_TRUE(deleteRegion(regions.at(3).id).ok);
    EXPECT_EQ(prompt.questions.last(), Q("您确定要删除当前地区吗！"));

    // The filter: lower-case letters find the upper-case short codes.
    const TRegion shdq = listRegions().first();
    // The key is trimmed and case-folded, so " shd " finds the first region's upper-case short
    // code. 省会 matches through its name, and an empty key matches every region.
    EXPECT_TRUE(regionMatchesKey(shdq, regionFilterKey(QStringLiteral(" shd "))));
    EXPECT_TRUE(regionMatchesKey(shdq, regionFilterKey(Q("省会"))));
    EXPECT_FALSE(regionMatchesKey(shdq, regionFilterKey(QStringLiteral("xyz"))));
    EXPECT_TRUE(regionMatchesKey(shdq, regionFilterKey(QString())));
}

// ---- Departments -------------------------------------------------------------------------------

TEST_F(DictionariesTest, DepartmentsAddRenameAndDelete)
{
    // Five departments are seeded, so the first added one gets 100006.
    ASSERT_EQ(listDepartments().size(), 5);
    EXPECT_EQ(addDepartment(QStringLiteral("  ")).message, Q("部门名称必须填写！"));
    TBasicResult r = addDepartment(Q("生产部"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, QStringLiteral("100006"));
    // The seeded list already holds one 生产部, so adding it again leaves two rows with that name.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_dept where de_name=?"), {Q("生产部")}), 2); // duplicates allowed

    // Renaming "100002": its ledger rows follow, a supplier "100002" with another name keeps its rows.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,g_sn,ghs_sn,ghs_name) values ('ly','G1','100002',?)"), {Q("生产部")});
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,g_sn,ghs_sn,ghs_name) values ('cj','G1','100002',?)"), {Q("某供货商")});
    const qint64 id2 = listDepartments().at(1).id;
    // The ASCII parentheses are stored as full-width （）, like the other dictionary names.
    ASSERT_TRUE(renameDepartment(id2, Q("一车间(A)")).ok);
    EXPECT_EQ(findDepartment(id2)->de_name, Q("一车间（A）"));
    EXPECT_EQ(v(QStringLiteral("select ghs_name from jxc_goodslist where gl_flag='ly'")), Q("一车间（A）"));
    EXPECT_EQ(v(QStringLiteral("select ghs_name from jxc_goodslist where gl_flag='cj'")), Q("某供货商"));
    EXPECT_EQ(renameDepartment(id2, QString()).message, Q("部门名称必须填写！"));

    // In use by a pending department issue: refused.
    execSql(QStringLiteral("insert into jxc_bmlyd (gl_djh,de_sn,ly_status) values ('LY1','100003',0)"));
    const qint64 id3 = listDepartments().at(2).id;
    EXPECT_TRUE(departmentInUse(QStringLiteral("100003")));
    EXPECT_EQ(deleteDepartment(id3).message, Q("该部门已经在使用，不能删除！"));
    execSql(QStringLiteral("insert into jxc_scrkd (gl_djh,de_sn,sc_status) values ('SC1','100004',1)"));
    EXPECT_EQ(deleteDepartment(listDepartments().at(3).id).message, Q("该部门已经在使用，不能删除！"));

    // Deleting the highest code makes it the next one; the seeded default department can go.
    prompt.answers = {false};
    // The first delete is declined through the prompt. The second one removes the highest code,
    // 100006, and that code is handed out again to the next department.
    EXPECT_FALSE(deleteDepartment(listDepartments().last().id).ok);
    EXPECT_EQ(prompt.questions.last(), Q("您确定要删除该部门信息吗！"));
    ASSERT_TRUE(deleteDepartment(listDepartments().last().id).ok);
    EXPECT_EQ(addDepartment(Q("新部门")).value, QStringLiteral("100006"));
    // Removing the first department, the seeded default, leaves 100002 at the head of the list.
    ASSERT_TRUE(deleteDepartment(listDepartments().first().id).ok);
    EXPECT_EQ(listDepartments().first().de_sn, QStringLiteral("100002"));

    // The department is built only in memory. The key is trimmed, matches a name fragment (设备) or
    // a code fragment ("1000" within 100007), and fails on an unrelated name.
    const TDepartment d{1, QStringLiteral("100007"), Q("设备部")};
    EXPECT_TRUE(departmentMatchesKey(d, Q(" 设备 ")));
    EXPECT_TRUE(departmentMatchesKey(d, QStringLiteral("1000")));
    EXPECT_FALSE(departmentMatchesKey(d, Q("工程")));
    // Only the caller names "bmly" and "cpjg" are expected to trigger a reload; an empty caller
    // name does not.
    EXPECT_TRUE(departmentCallerReloads(QStringLiteral("bmly")));
    EXPECT_TRUE(departmentCallerReloads(QStringLiteral("cpjg")));
    EXPECT_FALSE(departmentCallerReloads(QString()));
}

// ---- Customer price list -------------------------------------------------------------------------

class PriceListTest : public BasicDataTest
{
protected:
    void SetUp() override
    {
        BasicDataTest::SetUp();
        // G1 is the only goods that can be quoted. G2 has g_jy 1, and 00000000 is a pseudo item;
        // listQuotableGoods is expected to skip both. The two customers have types 1000 and 1001,
        // which the sale price lookup branches on.
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,dw_name,gg_name,g_jj,g_sj,g_sj1,g_jy,g_kc) "
                               "values ('G1',?,'个','M6',4,10,9,0,12)"),
                {Q("螺丝")});
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jj,g_sj,g_jy) values ('G2',?,3,6,1)"), {Q("停用品")});
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jj,g_sj,g_jy) values ('00000000',?,0,0,0)"), {Q("差价")});
        execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('200001','A','1000')"));
        execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('200002','B','1001')"));
    }
};

TEST_F(PriceListTest, AddModifyDeleteQuotes)
{
    const QList<TQuotableGoods> goods = listQuotableGoods();
    ASSERT_EQ(goods.size(), 1); // neither the disabled goods nor the pseudo goods
    EXPECT_EQ(goods.first().g_sn, QStringLiteral("G1"));
    // The match ignores case, so "m6" finds the spec M6, and it also matches a fragment of the
    // name.
    EXPECT_TRUE(quotableGoodsMatches(goods.first(), QStringLiteral("m6")));
    EXPECT_TRUE(quotableGoodsMatches(goods.first(), Q("螺")));
    EXPECT_FALSE(quotableGoodsMatches(goods.first(), QStringLiteral("zz")));

    // Without a quote id the editor opens in add mode. It proposes 4, the g_jj of G1, and shows
    // the stock of 12.
    std::optional<TQuoteEdit> e = openQuoteEdit(QStringLiteral("G1"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->caption, Q("添加报价"));
    EXPECT_DOUBLE_EQ(e->price, 4); // the preset purchase price is proposed
    EXPECT_DOUBLE_EQ(e->g_kc, 12);

    // Zero and negative prices are both refused with the same message before anything is written.
    EXPECT_EQ(addCustomerQuote(QStringLiteral("200001"), QStringLiteral("G1"), 0, QString()).message, Q("商品价格必须大于0，重新输入！"));
    EXPECT_EQ(addCustomerQuote(QStringLiteral("200001"), QStringLiteral("G1"), -1, QString()).message, Q("商品价格必须大于0，重新输入！"));
    // The ASCII comma in the note is stored full-width. r.value holds the new quote's id, as the
    // check below compares.
    TBasicResult r = addCustomerQuote(QStringLiteral("200001"), QStringLiteral("G1"), 8.5, Q("老客户,优惠"));
    ASSERT_TRUE(r.ok);
    // A second quote for the same customer and goods is refused, whatever its price.
    EXPECT_EQ(addCustomerQuote(QStringLiteral("200001"), QStringLiteral("G1"), 7, QString()).message, Q("商品报价信息已存在，不能加入！"));

    QList<TCustomerQuote> quotes = listCustomerQuotes(QStringLiteral("200001"));
    ASSERT_EQ(quotes.size(), 1);
    EXPECT_DOUBLE_EQ(quotes.first().kb_dj, 8.5);
    EXPECT_EQ(quotes.first().kb_note, Q("老客户，优惠"));
    EXPECT_EQ(quotes.first().kb_date, today());
    EXPECT_EQ(quotes.first().a_name, gSession.a_name);
    EXPECT_EQ(quotes.first().g_name, Q("螺丝"));
    EXPECT_EQ(QString::number(quotes.first().id), r.value);

    // The date is pushed back so that the check after the modify shows that modifyCustomerQuote
    // stamps today again.
    execSql(QStringLiteral("update jxc_khbj set kb_date='2020-01-01'"));
    e = openQuoteEdit(QStringLiteral("G1"), quotes.first().id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->caption, Q("修改报价"));
    EXPECT_DOUBLE_EQ(e->price, 8.5);
    EXPECT_EQ(e->note, Q("老客户，优惠"));
    EXPECT_EQ(modifyCustomerQuote(quotes.first().id, 0, QString()).message, Q("商品价格必须大于0，重新输入！"));
    ASSERT_TRUE(modifyCustomerQuote(quotes.first().id, 7.25, QStringLiteral("x")).ok);
    quotes = listCustomerQuotes(QStringLiteral("200001"));
    EXPECT_DOUBLE_EQ(quotes.first().kb_dj, 7.25);
    EXPECT_EQ(quotes.first().kb_date, today());

    // A quote for goods disabled later stays listed.
    execSql(QStringLiteral("update jxc_goods set g_jy=1 where g_sn='G1'"));
    EXPECT_EQ(listCustomerQuotes(QStringLiteral("200001")).size(), 1);

    prompt.answers = {false};
    EXPECT_FALSE(deleteCustomerQuote(quotes.first().id).ok);
    EXPECT_EQ(prompt.questions.last(), Q("您确定要删除当前客户报价吗！"));
    ASSERT_TRUE(deleteCustomerQuote(quotes.first().id).ok);
    EXPECT_TRUE(listCustomerQuotes(QStringLiteral("200001")).isEmpty());
    EXPECT_EQ(customerQuoteCaption(Q("张三")), Q("客户报价--张三"));
}

TEST_F(PriceListTest, TheQuoteFeedsTheSalePriceLookup)
{
    ASSERT_TRUE(addCustomerQuote(QStringLiteral("200001"), QStringLiteral("G1"), 8.5, QString()).ok);
    ASSERT_TRUE(addCustomerQuote(QStringLiteral("200002"), QStringLiteral("G1"), 7.5, QString()).ok);
    // cs_xsws is set so that a price is not padded: 8.5 comes back as "8.5".
    gParams.cs_xsws = 2;
    gParams.values[QStringLiteral("cs_xsdj")] = QStringLiteral("1");
    gParams.values[QStringLiteral("cs_cs013")] = QStringLiteral("0");
    // Customer types off: every customer is retail and is offered its quote.
    EXPECT_EQ(getSalePrice(QStringLiteral("200001"), QStringLiteral("G1")), QStringLiteral("8.5"));
    EXPECT_EQ(getSalePrice(QStringLiteral("200002"), QStringLiteral("G1")), QStringLiteral("7.5"));
    EXPECT_EQ(getSalePrice(QStringLiteral("100001"), QStringLiteral("G1")), QStringLiteral("10")); // no quote: g_sj
    // Types on: level customers get their level price, the list is not read.
    gParams.values[QStringLiteral("cs_cs013")] = QStringLiteral("1");
    // With cs_cs013 "1", customer 200002 (type 1001) gets 9, the g_sj1 of G1, in place of its 7.5
    // quote. Customer 200001 (type 1000) still gets 8.5 from the list.
    EXPECT_EQ(getSalePrice(QStringLiteral("200002"), QStringLiteral("G1")), QStringLiteral("9"));
    EXPECT_EQ(getSalePrice(QStringLiteral("200001"), QStringLiteral("G1")), QStringLiteral("8.5"));
    // cs_xsdj "0": the list is not read at all.
    gParams.values[QStringLiteral("cs_xsdj")] = QStringLiteral("0");
    EXPECT_EQ(getSalePrice(QStringLiteral("200001"), QStringLiteral("G1")), QStringLiteral("10"));
    // A modified quote is what the next sale proposes.
    gParams.values[QStringLiteral("cs_xsdj")] = QStringLiteral("1");
    // modifyCustomerQuote changes the stored price that getSalePrice reads, so the next lookup
    // returns 6.4.
    ASSERT_TRUE(modifyCustomerQuote(listCustomerQuotes(QStringLiteral("200001")).first().id, 6.4, QString()).ok);
    EXPECT_EQ(getSalePrice(QStringLiteral("200001"), QStringLiteral("G1")), QStringLiteral("6.4"));
}

} // namespace
