// Customers and suppliers: add with the opening
// registration, modify with the rename and the opening, delete with its refusals, disable, short
// codes and the searches.
#include "basicfixture.h"

#include "core/db/dbo.h"
#include "core/ledger/ledger.h"
#include "core/basicdata/partners.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"

#include <QDate>
#include <QRegularExpression>

namespace {

// Formats today's date the way k_rq and k_chkrq store it, yyyy-MM-dd, so those columns can be
// compared as text.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

using PartnersTest = BasicDataTest;

// Builds a customer of type 1001 (listed as 一级) with the given opening. The name is read as UTF-8
// because the tests pass Chinese literals as char strings.
TCustomerInput customer(const char* name, double opening = 0)
{
    TCustomerInput in;
    in.name = QString::fromUtf8(name);
    in.typeSn = QStringLiteral("1001");
    in.opening = opening;
    return in;
}

// Builds a supplier whose type is given by name rather than by code, with the given opening.
TSupplierInput supplier(const char* name, double opening = 0)
{
    TSupplierInput in;
    in.name = QString::fromUtf8(name);
    in.typeName = Q("A级供货商");
    in.opening = opening;
    return in;
}

// Code 100001 is the built-in partner, so the first added customer gets 100002. The registration
// number is YS, then the yyMMdd date, then a daily serial starting at 10001; for example,
// 2025-03-07 gives YS25030710001.
TEST_F(PartnersTest, AddCustomerWithOpeningWritesAuditedRegistrationAndLedgerRow)
{
    const TBasicResult r = addCustomer(customer("华东商贸", 150.5));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, QStringLiteral("100002"));

    const QString number = v(QStringLiteral("select gl_djh from jxc_ysyfk_dj where k_ghskh='100002'"));
    // The pattern check comes first so that a badly shaped number fails with its text shown; the
    // exact comparison follows.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^YS\\d{6}10001$")).match(number).hasMatch()) << number.toStdString();
    EXPECT_EQ(number, QStringLiteral("YS") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("10001"));

    // The registration is written already checked: flag and check are 1 and the checker is the
    // session user. Amount due and running total both equal the opening, and nothing is paid.
    QSqlQuery dj = selectRows(QStringLiteral("select * from jxc_ysyfk_dj where gl_djh=?"), {number});
    ASSERT_TRUE(dj.next());
    EXPECT_EQ(variantText(dj.value("k_fkfs")), Q("期初应收款"));
    EXPECT_EQ(variantText(dj.value("k_djtxt")), Q("期初应收款"));
    EXPECT_EQ(variantText(dj.value("k_note")), Q("客户的期初应收款"));
    EXPECT_EQ(variantText(dj.value("k_type")), QStringLiteral("kh"));
    EXPECT_EQ(variantText(dj.value("k_djlx")), QStringLiteral("YS"));
    EXPECT_DOUBLE_EQ(dj.value("k_yfje").toDouble(), 150.5);
    EXPECT_DOUBLE_EQ(dj.value("k_ljje").toDouble(), 150.5);
    EXPECT_DOUBLE_EQ(dj.value("k_sfje").toDouble(), 0);
    EXPECT_DOUBLE_EQ(dj.value("k_qcje").toDouble(), 0);
    EXPECT_EQ(dj.value("k_flag").toInt(), 1);
    EXPECT_EQ(dj.value("k_check").toInt(), 1);
    EXPECT_EQ(variantText(dj.value("k_checker")), gSession.a_name);
    EXPECT_EQ(variantText(dj.value("a_name")), gSession.a_name);
    EXPECT_EQ(variantText(dj.value("k_rq")), today());
    EXPECT_EQ(variantText(dj.value("k_chkrq")), today());

    // Exactly one ledger row is written, and it carries the same number as the registration.
    QSqlQuery led = selectRows(QStringLiteral("select * from jxc_ysyfk where k_ghskh='100002'"));
    ASSERT_TRUE(led.next());
    EXPECT_EQ(variantText(led.value("gl_djh")), number);
    EXPECT_EQ(variantText(led.value("k_djtxt")), Q("期初应收款"));
    EXPECT_DOUBLE_EQ(led.value("k_yfje").toDouble(), 150.5);
    EXPECT_DOUBLE_EQ(led.value("k_ljje").toDouble(), 150.5);
    EXPECT_FALSE(led.next());

    EXPECT_DOUBLE_EQ(v(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")).toDouble(), 150.5);
    // The ledger's balance is right as written: a recompute changes nothing.
    recalcBalances(QStringLiteral("100002"), QStringLiteral("kh"), QStringLiteral("2000-01-01"));
    // The balance comes back as text, so it reads 150.5 with no trailing zero.
    EXPECT_EQ(getBalance(QStringLiteral("100002"), QStringLiteral("kh")), QStringLiteral("150.5"));
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")).toDouble(), 150.5);

    // A second one the same day takes the next serial.
    ASSERT_TRUE(addCustomer(customer("华南商贸", 10)).ok);
    // The second customer, 100003, takes serial 10002 on the same day.
    EXPECT_EQ(v(QStringLiteral("select gl_djh from jxc_ysyfk where k_ghskh='100003'")),
              QStringLiteral("YS") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("10002"));
}

TEST_F(PartnersTest, AddCustomerStoresTheDialogTexts)
{
    // The name has padding spaces, an ASCII comma and parentheses, to show which characters each
    // field's cleaning replaces.
    TCustomerInput in = customer("  甲,乙(丙)  ");
    in.typeSn = QStringLiteral("1002");
    in.contact = QStringLiteral("Li!");
    in.tele = QStringLiteral("0571-888");
    in.address = QStringLiteral("路(1)-2");
    in.note = QStringLiteral("n'o");
    in.region = Q("华东区");
    in.forbidden = true;
    ASSERT_TRUE(addCustomer(in).ok);
    const std::optional<TCustomerRow> c = findCustomer(QStringLiteral("100002"));
    ASSERT_TRUE(c);
    // The name is trimmed, and its ASCII comma becomes a full-width one.
    EXPECT_EQ(c->kh_name, Q("甲，乙(丙)"));      // safeTextLite leaves ( )
    // The short code is the pinyin initial of each character, with the punctuation copied from the
    // cleaned name.
    EXPECT_EQ(c->kh_jm, Q("J，Y(B)"));
    EXPECT_EQ(c->kh_lxr, Q("Li！"));
    EXPECT_EQ(c->kh_tele, Q("0571-888"));
    EXPECT_EQ(c->kh_address, Q("路（1）－2"));    // safeText replaces them too
    // In the note, the ASCII apostrophe becomes a typographic quote.
    EXPECT_EQ(c->kh_note, Q("n‘o"));
    EXPECT_EQ(c->kt_sn, QStringLiteral("1002"));
    // Type 1002 resolves to 二级, which is stored both in kt_name and in the listed ktname.
    EXPECT_EQ(c->kt_name, Q("二级"));
    EXPECT_EQ(c->ktname, Q("二级"));
    EXPECT_EQ(c->z_name, Q("华东区"));
    EXPECT_TRUE(c->kh_forbid);
    // kh_pl is not set by the input and stays 0.
    EXPECT_EQ(c->kh_pl, 0);
    // The region did not exist: added with the next code and its pinyin short code.
    EXPECT_EQ(v(QStringLiteral("select z_sn from jxc_zone where z_name=?"), {Q("华东区")}), QStringLiteral("100004"));
    EXPECT_EQ(v(QStringLiteral("select z_jm from jxc_zone where z_name=?"), {Q("华东区")}), QStringLiteral("HDQ"));
}

TEST_F(PartnersTest, AddCustomerRefusalsAndQuestions)
{
    // A name of spaces alone counts as empty once trimmed.
    TBasicResult r = addCustomer(customer("   "));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, Q("客户名称必须填写！"));

    ASSERT_TRUE(addCustomer(customer("重名")).ok);
    // Each scripted answer is used for the next question. Answering no to the duplicate-name
    // question gives a failure with an empty message, and no second row is written.
    prompt.answers = {false};
    r = addCustomer(customer("重名"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(prompt.questions.last(), Q("客户已经存在，确认重复添加吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx where kh_name=?"), {Q("重名")}), 1);
    // Answering yes allows a second customer with the same name.
    prompt.answers = {true};
    EXPECT_TRUE(addCustomer(customer("重名")).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx where kh_name=?"), {Q("重名")}), 2);
}

TEST_F(PartnersTest, OpeningZeroWritesNothingAndNegativeAmountsAreRegistered)
{
    // With a zero opening, neither the registration table nor the ledger table gets a row.
    ASSERT_TRUE(addCustomer(customer("零", 0)).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk_dj")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk")), 0);
    // The second customer, coded 100003, opens at -50. A negative opening is written as it is to
    // the ledger, the registration and kh_lwje alike.
    ASSERT_TRUE(addCustomer(customer("负", -50)).ok);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_yfje from jxc_ysyfk where k_ghskh='100003'")).toDouble(), -50);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_ljje from jxc_ysyfk_dj where k_ghskh='100003'")).toDouble(), -50);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100003'")).toDouble(), -50);
}

TEST_F(PartnersTest, DefaultCustomerIsUnique)
{
    // Flagging the new customer as default leaves exactly one flagged row afterwards, and that row
    // is the new one.
    TCustomerInput in = customer("新默认");
    in.isDefault = true;
    ASSERT_TRUE(addCustomer(in).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khxx where kh_default<>0")), 1);
    EXPECT_EQ(v(QStringLiteral("select kh_sn from jxc_khxx where kh_default<>0")), QStringLiteral("100002"));
}

TEST_F(PartnersTest, ModifyCustomerRenamesLedgerRowsByNameAndRewritesTheOpening)
{
    ASSERT_TRUE(addCustomer(customer("旧名", 80)).ok);
    // Stock-ledger rows of any partner with the old name follow the rename; others stay.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,g_sn,ghs_sn,ghs_name) values ('xs','G1','100002',?)"), {Q("旧名")});
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,g_sn,ghs_sn,ghs_name) values ('cj','G1','100009',?)"), {Q("旧名")});
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,g_sn,ghs_sn,ghs_name) values ('cj','G1','100002',?)"), {Q("别人")});

    // Right after the add, the only ledger row is the opening, so the opening and the type can
    // both be edited.
    const std::optional<TCustomerEdit> e = openCustomerEdit(QStringLiteral("100002"));
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->openingEditable);
    EXPECT_TRUE(e->typeEditable);
    EXPECT_DOUBLE_EQ(e->row.kh_lwje, 80);

    // The new name's short code becomes XM, type 1003 resolves to 三级, and the opening moves from
    // 80 to 120. All three stored amounts follow: kh_lwje, the ledger row and the registration.
    TCustomerInput in = customer("新名", 120);
    in.typeSn = QStringLiteral("1003");
    ASSERT_TRUE(modifyCustomer(QStringLiteral("100002"), in).ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodslist where ghs_name=?"), {Q("新名")}), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_goodslist where ghs_name=?"), {Q("别人")}), 1);
    EXPECT_EQ(v(QStringLiteral("select kh_jm from jxc_khxx where kh_sn='100002'")), QStringLiteral("XM"));
    EXPECT_EQ(v(QStringLiteral("select kt_name from jxc_khxx where kh_sn='100002'")), Q("三级"));
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")).toDouble(), 120);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_yfje from jxc_ysyfk where k_ghskh='100002'")).toDouble(), 120);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_ljje from jxc_ysyfk where k_ghskh='100002'")).toDouble(), 120);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_ljje from jxc_ysyfk_dj where k_ghskh='100002'")).toDouble(), 120);

    // Business: the opening is no longer editable and stays as the ledger keeps it.
    execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_djtxt,k_yfje,k_ljje,gl_djh) values "
                           "('kh','100002',?,?,30,150,'XS00000110001')"),
            {today(), Q("销售")});
    EXPECT_FALSE(openCustomerEdit(QStringLiteral("100002"))->openingEditable);
    // The 999 passed in is ignored: the opening row and kh_lwje keep 120.
    ASSERT_TRUE(modifyCustomer(QStringLiteral("100002"), customer("新名", 999)).ok);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_yfje from jxc_ysyfk where k_ghskh='100002' and k_djtxt=?"), {Q("期初应收款")}).toDouble(),
                     120);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")).toDouble(), 120);
}

TEST_F(PartnersTest, ModifyCustomerWithoutLedgerRowsKeepsTheAmountOnlyOnTheCustomer)
{
    // A zero opening wrote no ledger rows. Raising it to 80 afterwards only updates kh_lwje and
    // creates no registration.
    ASSERT_TRUE(addCustomer(customer("无帐", 0)).ok);
    ASSERT_TRUE(modifyCustomer(QStringLiteral("100002"), customer("无帐", 80)).ok);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn='100002'")).toDouble(), 80);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk")), 0);
}

TEST_F(PartnersTest, ModifyCustomerQuestionsAndTheBuiltinType)
{
    ASSERT_TRUE(addCustomer(customer("甲")).ok);
    ASSERT_TRUE(addCustomer(customer("乙")).ok);
    prompt.answers = {false};
    // Renaming 100003 to the existing name 甲 asks a different question from the add. Answering no
    // leaves the old name 乙 in place.
    TBasicResult r = modifyCustomer(QStringLiteral("100003"), customer("甲"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(prompt.questions.last(), Q("客户已经存在，确认可以重复吗？"));
    EXPECT_EQ(v(QStringLiteral("select kh_name from jxc_khxx where kh_sn='100003'")), Q("乙"));
    // Saving a customer under its own name asks nothing.
    const int asked = int(prompt.questions.size());
    EXPECT_TRUE(modifyCustomer(QStringLiteral("100003"), customer("乙")).ok);
    EXPECT_EQ(prompt.questions.size(), asked);

    EXPECT_EQ(modifyCustomer(QStringLiteral("100003"), customer("")).message, Q("客户名称必须填写！"));

    // The built-in customer's type cannot be edited. Saving it with type 1005 still succeeds, but
    // kt_sn stays 1000.
    const std::optional<TCustomerEdit> e = openCustomerEdit(kBuiltinPartnerSn);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->typeEditable);
    TCustomerInput in = customer("普通客户");
    in.typeSn = QStringLiteral("1005");
    ASSERT_TRUE(modifyCustomer(kBuiltinPartnerSn, in).ok);
    EXPECT_EQ(v(QStringLiteral("select kt_sn from jxc_khxx where kh_sn='100001'")), QStringLiteral("1000"));
}

TEST_F(PartnersTest, DeleteCustomerRefusalsQuestionAndWhatGoesWithIt)
{
    // 100002 has only its opening rows. 100003 gets a receipt row below, which counts as business
    // and blocks its deletion.
    ASSERT_TRUE(addCustomer(customer("客甲", 20)).ok); // 100002: only its opening rows
    ASSERT_TRUE(addCustomer(customer("客乙", 30)).ok); // 100003: business
    execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_djtxt,gl_djh) values ('kh','100003',?,?,'SK')"),
            {today(), Q("收款")});
    // A price-list row is added for 100002 to show that deletion leaves it in place.
    execSql(QStringLiteral("insert into jxc_khbj (kh_sn,g_sn,kb_dj) values ('100002','G1',5)"));

    TBasicResult r = deleteCustomer(QStringLiteral("100003"));
    EXPECT_EQ(r.message, Q("该客户已发生过业务，不能删除！"));
    r = deleteCustomer(kBuiltinPartnerSn);
    EXPECT_EQ(r.message, Q("该客户为系统内置客户，不能删除！"));
    // Both refusals come before the confirmation question, so no question has been asked yet.
    EXPECT_TRUE(prompt.questions.isEmpty());

    prompt.answers = {false};
    // Declining the confirmation returns failure with an empty message and keeps the customer.
    r = deleteCustomer(QStringLiteral("100002"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(prompt.questions.last(), Q("您确定要删除当前客户吗！"));
    EXPECT_TRUE(findCustomer(QStringLiteral("100002")));

    // No answer is scripted for this call, and the test expects the deletion to go through.
    ASSERT_TRUE(deleteCustomer(QStringLiteral("100002")).ok);
    EXPECT_FALSE(findCustomer(QStringLiteral("100002")));
    // Deletion removes the customer's opening rows from both the ledger and the registration
    // table.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk where k_ghskh='100002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk_dj where k_ghskh='100002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_khbj where kh_sn='100002'")), 1); // price list stays
}

TEST_F(PartnersTest, DeletingTheHighestCodeReissuesItAndANewOpeningClearsStaleRows)
{
    ASSERT_TRUE(addCustomer(customer("甲")).ok);
    // Deleting the highest code makes the next add issue 100002 again.
    ASSERT_TRUE(deleteCustomer(QStringLiteral("100002")).ok);
    // Rows left under the code (say from an older program) go when the code is given out again.
    execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_djtxt,k_ljje) values ('kh','100002','x',7)"));
    execSql(QStringLiteral("insert into jxc_ysyfk_dj (k_type,k_ghskh,k_djtxt) values ('kh','100002','x')"));
    // The new opening under 100002 replaces the stale rows, so each table ends with exactly one
    // row for that code.
    const TBasicResult r = addCustomer(customer("乙", 5));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, QStringLiteral("100002"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk where k_ghskh='100002'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk_dj where k_ghskh='100002'")), 1);
}

TEST_F(PartnersTest, ListsJoinTheTypeAndFilterInMemory)
{
    ASSERT_TRUE(addCustomer(customer("上海某公司")).ok);
    // This customer's type 9999 has no type row.
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('100099','无类型','9999')"));
    const QList<TCustomerRow> list = listCustomers();
    ASSERT_EQ(list.size(), 2); // the customer without a type row is not listed
    // The built-in customer is listed first and the added one second, with its type name joined
    // in.
    EXPECT_EQ(list.at(1).ktname, Q("一级"));
    EXPECT_TRUE(findCustomer(QStringLiteral("100099"))); // but it can be found

    const TRowTable t = toRowTable(list);
    // Every row is as wide as the field list, so columns can be looked up by field name.
    EXPECT_EQ(t.fields.size(), t.rows.first().size());
    EXPECT_EQ(t.rows.at(1).at(t.fields.indexOf(QStringLiteral("kh_name"))).toString(), Q("上海某公司"));

    // The quick key is trimmed and matched against the name. It also matches the short code
    // without regard to case. An empty key matches every row.
    EXPECT_TRUE(customerMatchesQuickKey(list.at(1), partnerQuickKey(Q(" 上海 "))));
    EXPECT_TRUE(customerMatchesQuickKey(list.at(1), partnerQuickKey(QStringLiteral("shmgs")))); // short code, any case
    EXPECT_FALSE(customerMatchesQuickKey(list.at(0), partnerQuickKey(Q("上海"))));
    EXPECT_TRUE(customerMatchesQuickKey(list.at(0), partnerQuickKey(QString())));

    // A default search has no criteria. Each criterion that is set is a substring that must match.
    TPartnerSearch s;
    EXPECT_TRUE(s.isEmpty());
    s.name = Q("某");
    s.type = Q("一级");
    EXPECT_TRUE(customerMatchesSearch(list.at(1), s));
    // The type is the stored copy, not the type table's current name.
    execSql(QStringLiteral("update jxc_khtype set kt_name='X' where kt_sn='1001'"));
    EXPECT_TRUE(customerMatchesSearch(listCustomers().at(1), s));
    // Adding a region that does not match makes the whole search fail.
    s.region = Q("北京");
    EXPECT_FALSE(customerMatchesSearch(list.at(1), s));
}

TEST_F(PartnersTest, ForbidAndShortCode)
{
    ASSERT_TRUE(addCustomer(customer("甲")).ok);
    // Forbidding and setting the short code work on the row id, not on the customer code.
    const qint64 id = findCustomer(QStringLiteral("100002"))->id;
    setCustomerForbidden(id, true);
    EXPECT_TRUE(findCustomer(QStringLiteral("100002"))->kh_forbid);
    // The short code is trimmed and uppercased, and the hyphen is kept; an empty text clears it.
    setCustomerShortCode(id, QStringLiteral(" ab-c "));
    EXPECT_EQ(findCustomer(QStringLiteral("100002"))->kh_jm, QStringLiteral("AB-C"));
    setCustomerShortCode(id, QString());
    EXPECT_EQ(findCustomer(QStringLiteral("100002"))->kh_jm, QString());
    // The next save of the customer makes it the pinyin of the name again.
    ASSERT_TRUE(modifyCustomer(QStringLiteral("100002"), customer("甲")).ok);
    EXPECT_EQ(findCustomer(QStringLiteral("100002"))->kh_jm, QStringLiteral("J"));

    ASSERT_TRUE(addSupplier(supplier("乙")).ok);
    const qint64 sid = findSupplier(QStringLiteral("100002"))->id;
    setSupplierForbidden(sid, true);
    // The supplier side behaves the same way: yi is stored as YI.
    setSupplierShortCode(sid, QStringLiteral("yi"));
    EXPECT_TRUE(findSupplier(QStringLiteral("100002"))->ghs_forbid);
    EXPECT_EQ(findSupplier(QStringLiteral("100002"))->ghs_jm, QStringLiteral("YI"));
}

// ---- Suppliers -------------------------------------------------------------------------------

TEST_F(PartnersTest, AddSupplierWithOpeningWritesAPayable)
{
    TSupplierInput in = supplier("钢材厂", 300);
    // A 100-character note is cut to 64 characters on save.
    in.note = QString(100, QLatin1Char('x'));
    const TBasicResult r = addSupplier(in);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, QStringLiteral("100002"));
    const QString number = v(QStringLiteral("select gl_djh from jxc_ysyfk_dj where k_ghskh='100002'"));
    // Supplier registrations use YF instead of YS, with the same date and daily serial.
    EXPECT_EQ(number, QStringLiteral("YF") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("10001"));
    EXPECT_EQ(v(QStringLiteral("select k_djtxt from jxc_ysyfk where gl_djh=?"), {number}), Q("期初应付款"));
    EXPECT_EQ(v(QStringLiteral("select k_note from jxc_ysyfk where gl_djh=?"), {number}), Q("供货商的期初应付款"));
    EXPECT_EQ(v(QStringLiteral("select k_type from jxc_ysyfk where gl_djh=?"), {number}), QStringLiteral("ghs"));
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_ljje from jxc_ysyfk where gl_djh=?"), {number}).toDouble(), 300);
    // k_check is read back as text, so it compares as "1".
    EXPECT_EQ(v(QStringLiteral("select k_check from jxc_ysyfk_dj where gl_djh=?"), {number}), QStringLiteral("1"));
    const std::optional<TSupplierRow> s = findSupplier(QStringLiteral("100002"));
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->ghs_lwje, 300);
    EXPECT_EQ(s->ghs_note.size(), 64);
    EXPECT_EQ(s->gt_name, Q("A级供货商"));

    EXPECT_EQ(addSupplier(supplier("")).message, Q("供货商名称必须填写！"));
    prompt.answers = {false};
    // Answering no to the duplicate-name question refuses the second supplier of that name.
    EXPECT_FALSE(addSupplier(supplier("钢材厂")).ok);
    EXPECT_EQ(prompt.questions.last(), Q("供货商名称已经存在，确认重复添加吗？"));
}

TEST_F(PartnersTest, SupplierOpeningIsEditableWhileTheLatestRowIsTheOpening)
{
    ASSERT_TRUE(addSupplier(supplier("有期初", 100)).ok); // 100002
    ASSERT_TRUE(addSupplier(supplier("无期初", 0)).ok);   // 100003
    // With a zero opening there is no ledger row, so 100003's opening is not editable.
    EXPECT_TRUE(openSupplierEdit(QStringLiteral("100002"))->openingEditable);
    EXPECT_FALSE(openSupplierEdit(QStringLiteral("100003"))->openingEditable);

    ASSERT_TRUE(modifySupplier(QStringLiteral("100002"), supplier("有期初", 140)).ok);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_yfje from jxc_ysyfk where k_ghskh='100002'")).toDouble(), 140);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_ljje from jxc_ysyfk_dj where k_ghskh='100002'")).toDouble(), 140);
    EXPECT_DOUBLE_EQ(findSupplier(QStringLiteral("100002"))->ghs_lwje, 140);

    // A payment after the opening makes it no longer the latest row. The opening then locks, and
    // the 999 passed in is ignored.
    execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_djtxt,k_sfje,gl_djh) values ('ghs','100002',?,?,40,'FK')"),
            {today(), Q("付款")});
    EXPECT_FALSE(openSupplierEdit(QStringLiteral("100002"))->openingEditable);
    ASSERT_TRUE(modifySupplier(QStringLiteral("100002"), supplier("有期初", 999)).ok);
    EXPECT_DOUBLE_EQ(v(QStringLiteral("select k_yfje from jxc_ysyfk where k_ghskh='100002' and k_djtxt=?"), {Q("期初应付款")}).toDouble(),
                     140);

    // The built-in supplier may change its type.
    TSupplierInput in = supplier("普通供货商");
    in.typeName = Q("C级供货商");
    ASSERT_TRUE(modifySupplier(kBuiltinPartnerSn, in).ok);
    EXPECT_EQ(findSupplier(kBuiltinPartnerSn)->gt_name, Q("C级供货商"));
}

TEST_F(PartnersTest, DeleteSupplierCountsOnlyPurchaseReceiptsAndMovesItsGoods)
{
    ASSERT_TRUE(addSupplier(supplier("有进货")).ok);          // 100002
    ASSERT_TRUE(addSupplier(supplier("只有付款", 60)).ok);     // 100003
    // A pending purchase receipt, status 0, already counts as business and blocks deletion.
    execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_status) values ('CJ1','100002',0)")); // pending
    // A payment ledger row alone does not block deleting 100003. Deleting it removes its ledger
    // and registration rows and moves its goods to the built-in supplier.
    execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_djtxt,gl_djh) values ('ghs','100003',?,'FK1')"), {Q("付款")});
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,ghs_sn) values ('G1','螺丝','100003')"));

    EXPECT_EQ(deleteSupplier(QStringLiteral("100002")).message, Q("该供货商已发生过业务，不能删除！"));
    EXPECT_EQ(deleteSupplier(kBuiltinPartnerSn).message, Q("该供货商为系统内置供货商，不能删除！"));

    ASSERT_TRUE(deleteSupplier(QStringLiteral("100003")).ok);
    EXPECT_EQ(prompt.questions.last(), Q("您确定要删除当前供货商吗！"));
    EXPECT_FALSE(findSupplier(QStringLiteral("100003")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk where k_ghskh='100003'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxc_ysyfk_dj where k_ghskh='100003'")), 0);
    EXPECT_EQ(v(QStringLiteral("select ghs_sn from jxc_goods where g_sn='G1'")), kBuiltinPartnerSn);
}

TEST_F(PartnersTest, DeletedDefaultSupplierHandsItsGoodsToTheFirstEnabledOne)
{
    TSupplierInput in = supplier("默认的");
    in.isDefault = true;
    ASSERT_TRUE(addSupplier(in).ok); // 100002, the only default
    ASSERT_TRUE(addSupplier(supplier("其次")).ok); // 100003
    // The built-in supplier is forbidden first, so when the default 100002 is deleted, its goods
    // go to 100003.
    execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1 where ghs_sn='100001'"));
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,ghs_sn) values ('G1','螺丝','100002')"));
    ASSERT_TRUE(deleteSupplier(QStringLiteral("100002")).ok);
    EXPECT_EQ(v(QStringLiteral("select ghs_sn from jxc_goods where g_sn='G1'")), QStringLiteral("100003"));
}

TEST_F(PartnersTest, SupplierRenameAndSearch)
{
    ASSERT_TRUE(addSupplier(supplier("老厂")).ok);
    // The goods-list row follows the rename through its ghs_name.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,g_sn,ghs_sn,ghs_name) values ('cj','G1','100002',?)"), {Q("老厂")});
    TSupplierInput in = supplier("新厂");
    in.region = Q("西部");
    in.contact = Q("张三");
    ASSERT_TRUE(modifySupplier(QStringLiteral("100002"), in).ok);
    EXPECT_EQ(v(QStringLiteral("select ghs_name from jxc_goodslist where g_sn='G1'")), Q("新厂"));
    const QList<TSupplierRow> list = listSuppliers();
    ASSERT_EQ(list.size(), 2);
    TPartnerSearch s;
    // Contact and region are substring criteria and must both match; the built-in supplier, listed
    // first, fails them.
    s.contact = Q("张");
    s.region = Q("西");
    EXPECT_FALSE(supplierMatchesSearch(list.at(0), s));
    EXPECT_TRUE(supplierMatchesSearch(list.at(1), s));
    // xc matches 新厂's short code, XC.
    EXPECT_TRUE(supplierMatchesQuickKey(list.at(1), partnerQuickKey(QStringLiteral("xc"))));
}

TEST_F(PartnersTest, OpeningRegistrarNumbersFollowOneAnother)
{
    // Both writes share one transaction and take consecutive serials under the given date. The
    // transaction is committed before the standalone call, so that call sees both numbers and
    // issues 10003.
    TransactionGuard tx;
    TOpeningRegistrar reg(TPartnerKind::Customer, QStringLiteral("2025-03-07"));
    EXPECT_EQ(reg.write(QStringLiteral("200001"), 1, QStringLiteral("n")), QStringLiteral("YS25030710001"));
    EXPECT_EQ(reg.write(QStringLiteral("200002"), 2, QStringLiteral("n")), QStringLiteral("YS25030710002"));
    tx.commit();
    // A later number on the same day continues after them.
    EXPECT_EQ(writeOpeningRegistration(TPartnerKind::Customer, QStringLiteral("200003"), 3, QStringLiteral("n"),
                                       QStringLiteral("2025-03-07")),
              QStringLiteral("YS25030710003"));
}

} // namespace
