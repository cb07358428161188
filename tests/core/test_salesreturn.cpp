// The sales return road through its core calls: the line dialog in an extra unit, the picker over
// the customer's goods, save and audit at once, the pending amounts, and two operators committing
// under one provisional number.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/documents/sales.h"
#include "core/documents/salesreturn.h"
#include "core/admin/session.h"
#include "core/ledger/stockcheck.h"

namespace {

const QString kCustomer = QStringLiteral("300001");

class SalesReturnTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        addCustomer(kCustomer, QStringLiteral("城东超市"));
        setParam(QStringLiteral("cs_fzdw"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
        addGoods(QStringLiteral("B"), QStringLiteral("商品B"));
        addGoods(QStringLiteral("C"), QStringLiteral("商品C"));
        execSql(QStringLiteral("update jxc_goods set g_sj=10 where g_sn in ('B','C')"));
        execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_sj) values ('B','箱','69BX',12,110)"));
        addOpening(QStringLiteral("B"), dayText(-30), 100, 4.5);
        addOpening(QStringLiteral("C"), dayText(-30), 100, 2);
    }
    static TEntryDoc newEntry()
    {
        return {provisionalNumber(salesReturnKind(), dayText(0)), dayText(0)};
    }
};

} // namespace

TEST_F(SalesReturnTest, LinesSaveAndAuditAtOnce)
{
    TEntryDoc doc = newEntry();
    // Two cartons of 12 at 120.005, returned through the picker's line dialog.
    const TReturnLineInit init = returnLineInit(TReturnLineMode::BasketAdd, QStringLiteral("B"), kCustomer);
    EXPECT_DOUBLE_EQ(init.price, 10);
    EXPECT_EQ(init.units, (QStringList{QStringLiteral("个"), QStringLiteral("箱")}));
    EXPECT_EQ(saveReturnLine(TReturnLineMode::BasketAdd, 0, doc.date, {QStringLiteral("B"), 120, 0, QStringLiteral("箱"), {}}).message,
              QStringLiteral("数量不能为0或负数，重新输入！"));
    ASSERT_TRUE(saveReturnLine(TReturnLineMode::BasketAdd, 0, doc.date,
                               {QStringLiteral("B"), 120.005, 2, QStringLiteral("箱"), QStringLiteral("破损")})
                    .ok);
    ASSERT_TRUE(returnPickerAddDirect({QStringLiteral("C")}, kCustomer, doc.date).ok);
    ASSERT_TRUE(commitReturnBasket(&doc).ok);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,th_dj,th_sl,th_zsl,g_zhxs,th_zje,th_cbj,th_zcb,dw_name,g_sptm from jxc_xsthsp "
                                  "where gl_djh=? order by id"),
                   {doc.number}),
              (TableRows{{QStringLiteral("B"), 120.01, 2.0, 24.0, 12.0, 240.02, 54.0, 108.0, QStringLiteral("箱"),
                          QStringLiteral("69BX")},
                         {QStringLiteral("C"), 10.0, 1.0, 1.0, 1.0, 10.0, 2.0, 2.0, QStringLiteral("个"), QString()}}));
    EXPECT_DOUBLE_EQ(returnEntryPayable(doc.number), 250.02);

    TReturnSaveInput in{QString(), kCustomer, QStringLiteral("退货"), 250.02};
    EXPECT_EQ(saveSalesReturn(doc, in).outcome.message, QStringLiteral("请选择客户！"));
    in.customerName = QStringLiteral("城东超市");
    setParam(QStringLiteral("cs_shdj"), QString()); // empty: audited at once
    const TReturnSaveResult saved = saveSalesReturn(doc, in);
    ASSERT_TRUE(saved.outcome.ok);
    EXPECT_TRUE(saved.audited);
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后将直接审核")));
    EXPECT_EQ(rows(QStringLiteral("select th_yfje,th_sfje,th_jsfs,th_status from jxc_xsthd where gl_djh=?"), {saved.number}),
              (TableRows{{-250.02, -250.02, 1, 1}}));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 124);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("C")), 101);
    EXPECT_DOUBLE_EQ(customerBalance(kCustomer), 0);
    expectLedgerConsistent();
    expectBalancesConsistent();
}

TEST_F(SalesReturnTest, PendingAmountsPickerListAndTwoOperators)
{
    // The picker lists the customer's goods with cs_xt on (sold, audited or not), all goods off.
    newSale(dayText(-2), kCustomer, {DocLine(QStringLiteral("C"), 1, 10)});
    setParam(QStringLiteral("cs_xt"), 1);
    QList<TSalePickerRow> goods = returnPickerGoods(kCustomer, QString());
    ASSERT_EQ(goods.size(), 1);
    EXPECT_EQ(goods.first().g_sn, QStringLiteral("C"));
    setParam(QStringLiteral("cs_xt"), QStringLiteral("0"));
    EXPECT_EQ(returnPickerGoods(kCustomer, QString()).size(), 2);

    // A pending return's amounts follow its lines (negative); only the payable with settlement 1
    // and cs_xsje on.
    const QString pending = newSalesReturn(dayText(-1), kCustomer, {DocLine(QStringLiteral("C"), 2, 10)}, 20);
    const qint64 line = getSqlValue(QStringLiteral("select id from jxc_xsthsp where gl_djh=?"), {pending}).toLongLong();
    setParam(QStringLiteral("cs_xsje"), QStringLiteral("0"));
    ASSERT_TRUE(saveReturnLine(TReturnLineMode::Pending, line, dayText(-1), {QStringLiteral("C"), 10, 3, QString(), {}}).ok);
    EXPECT_EQ(rows(QStringLiteral("select th_yfje,th_sfje from jxc_xsthd where gl_djh=?"), {pending}), (TableRows{{-30.0, -30.0}}));
    setParam(QStringLiteral("cs_xsje"), 1);
    ASSERT_TRUE(saveReturnLine(TReturnLineMode::Pending, line, dayText(-1), {QStringLiteral("C"), 10, 4, QString(), {}}).ok);
    EXPECT_EQ(rows(QStringLiteral("select th_yfje,th_sfje from jxc_xsthd where gl_djh=?"), {pending}), (TableRows{{-40.0, -30.0}}));
    const TDocAuditView view = salesReturnAuditView(pending);
    EXPECT_DOUBLE_EQ(view.payable, 40);
    EXPECT_DOUBLE_EQ(view.paid, 30);
    ASSERT_TRUE(auditSalesReturnWithPaid(pending, 35, QStringLiteral("核对'")).ok);
    EXPECT_EQ(rows(QStringLiteral("select th_sfje,th_status from jxc_xsthd where gl_djh=?"), {pending}), (TableRows{{-35.0, 1}}));
    EXPECT_DOUBLE_EQ(customerBalance(kCustomer), -5); // goods worth 40 back, 35 paid back: 5 owed to the customer

    // Two operators under one provisional number: the second one's basket goes to a new number.
    TEntryDoc first = newEntry();
    ASSERT_TRUE(returnPickerAddDirect({QStringLiteral("B")}, kCustomer, first.date).ok);
    ASSERT_TRUE(commitReturnBasket(&first).ok);
    addOperator(QStringLiteral("小王"), QStringLiteral("100002"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    loginAs(QStringLiteral("小王"));
    TEntryDoc second = newEntry();
    ASSERT_EQ(second.number, first.number);
    ASSERT_TRUE(returnPickerAddDirect({QStringLiteral("C")}, kCustomer, second.date).ok);
    ASSERT_TRUE(commitReturnBasket(&second).ok);
    EXPECT_NE(second.number, first.number);
    EXPECT_EQ(getSqlValue(QStringLiteral("select a_name from jxc_xsthsp where gl_djh=?"), {first.number}), QStringLiteral("admin"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select a_name from jxc_xsthsp where gl_djh=?"), {second.number}), QStringLiteral("小王"));
}

// A return of the last day of the range is listed when its date carries a time (the date with
// time parameter): the lists end with the end of that day, as the sales lists do.
TEST_F(SalesReturnTest, ListsTakeTheWholeLastDay)
{
    const QString djh = newSalesReturn(dayText(0), kCustomer, {DocLine(QStringLiteral("B"), 2, 10)});
    audit(djh);
    const QString stamped = dayText(0) + QStringLiteral(" 10:30:00");
    execSql(QStringLiteral("update jxc_xsthd set th_xsrq=? where gl_djh=?"), {stamped, djh});
    execSql(QStringLiteral("update jxc_goodslist set gl_kdrq=? where gl_djh=?"), {stamped, djh});
    TSharedQuery q(QStringLiteral("lists"));
    openReturnDocList(dayText(-1), dayText(0), QString(), &q);
    EXPECT_EQ(q.rowCount(), 1);
    openReturnSummary(dayText(-1), dayText(0), QString(), &q);
    EXPECT_EQ(q.rowCount(), 1);
    openReturnDetail(dayText(-1), dayText(0), QString(), &q);
    EXPECT_EQ(q.rowCount(), 1);
    openReturnGoodsRows(QStringLiteral("B"), dayText(-1), dayText(0), QString(), &q);
    EXPECT_EQ(q.rowCount(), 1);
    openReturnDocList(dayText(-3), dayText(-1), QString(), &q);
    EXPECT_EQ(q.rowCount(), 0) << "the day after the range stays out";
}

// The summaries per goods add base units: 3 boxes of 12 and 36 pieces are 72 pieces, not 39.
TEST_F(SalesReturnTest, SummariesPerGoodsAddBaseUnits)
{
    audit(newSale(dayText(-2), kCustomer, {DocLine(QStringLiteral("B"), 3, 110, 12), DocLine(QStringLiteral("B"), 36, 10)}));
    audit(newSalesReturn(dayText(-1), kCustomer, {DocLine(QStringLiteral("B"), 1, 110, 12), DocLine(QStringLiteral("B"), 6, 10)}));
    TSharedQuery q(QStringLiteral("summary"));
    openSaleSummary(dayText(-3), dayText(0), QString(), &q);
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.value(0, QStringLiteral("dw_name")).toString(), QStringLiteral("个"));
    EXPECT_DOUBLE_EQ(q.value(0, QStringLiteral("sl")).toDouble(), 72);
    openReturnSummary(dayText(-3), dayText(0), QString(), &q);
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_DOUBLE_EQ(q.value(0, QStringLiteral("sl")).toDouble(), 18);
}

// A sale is returned whole once: a second whole return is refused with the return it already has
// named, whether that return is still being entered, pending or audited; goods returned freely
// do not stand in the way.
TEST_F(SalesReturnTest, ASaleIsReturnedWholeOnce)
{
    const QString sale = newSale(dayText(-2), kCustomer, {DocLine(QStringLiteral("B"), 2, 10), DocLine(QStringLiteral("C"), 3, 10)});
    audit(sale);
    const QString other = newSale(dayText(-2), kCustomer, {DocLine(QStringLiteral("B"), 1, 10)});
    audit(other);
    // a free return of the same goods first
    audit(newSalesReturn(dayText(-1), kCustomer, {DocLine(QStringLiteral("B"), 1, 10)}));

    ASSERT_TRUE(handOverWholeSaleReturn(sale).ok);
    TEntryDoc doc = newEntry();
    const TWholeSaleReturn taken = takeOverWholeSaleReturn(doc);
    ASSERT_TRUE(taken.found);
    EXPECT_EQ(taken.lines, 2);

    const QString unsaved = QStringLiteral("单据：%1 已有整单退货的%2：%3（尚未保存），不能再次整单退货！")
                                .arg(sale, salesReturnKind().kindName, doc.number);
    EXPECT_EQ(handOverWholeSaleReturn(sale).message, unsaved);
    EXPECT_TRUE(gHandOff.returnDjh.isEmpty());

    setParam(QStringLiteral("cs_shdj"), 0);
    const TReturnSaveResult saved = saveSalesReturn(doc, {QStringLiteral("城东超市"), kCustomer, QString(), 0});
    ASSERT_TRUE(saved.outcome.ok) << saved.outcome.message.toStdString();
    const QString refusal = QStringLiteral("单据：%1 已有整单退货的%2：%3，不能再次整单退货！")
                                .arg(sale, salesReturnKind().kindName, saved.number);
    EXPECT_EQ(handOverWholeSaleReturn(sale).message, refusal); // pending
    audit(saved.number);
    EXPECT_EQ(handOverWholeSaleReturn(sale).message, refusal); // audited
    // another sale stays free
    EXPECT_TRUE(handOverWholeSaleReturn(other).ok);
    gHandOff.returnDjh.clear();
}

// A pending line whose document another operator audited meanwhile keeps its values: a price or
// quantity typed into the pending list and the line dialogs are refused, as deletes are.
TEST_F(SalesReturnTest, PendingLineEditsAfterAnotherAuditAreRefused)
{
    const QString sale = newSale(dayText(-1), kCustomer, {DocLine(QStringLiteral("B"), 2, 10)});
    const QString back = newSalesReturn(dayText(-1), kCustomer, {DocLine(QStringLiteral("B"), 1, 10)});
    const qint64 saleLine = getSqlValue(QStringLiteral("select id from jxc_lsxssp where gl_djh=?"), {sale}).toLongLong();
    const qint64 returnLine = getSqlValue(QStringLiteral("select id from jxc_xsthsp where gl_djh=?"), {back}).toLongLong();
    // while pending the edits go through
    EXPECT_TRUE(setSaleLinePrice(saleLine, QStringLiteral("11"), true).ok);
    // another operator audits both
    audit(sale);
    audit(back);
    const auto before = snapshot();
    const QString saleRefusal = QStringLiteral("单据：%1 已经审核，不能修改！").arg(sale);
    EXPECT_EQ(setSaleLinePrice(saleLine, QStringLiteral("12"), true).message, saleRefusal);
    EXPECT_EQ(setSaleLineQty(saleLine, QStringLiteral("5"), true).message, saleRefusal);
    TSaleLineInput in;
    in.goods = QStringLiteral("B");
    in.price = 12;
    in.qty = 5;
    in.amount = 60;
    EXPECT_EQ(saveSaleLine(TSaleLineMode::Pending, saleLine, in).message, saleRefusal);
    EXPECT_EQ(saveReturnLine(TReturnLineMode::Pending, returnLine, dayText(-1), {QStringLiteral("B"), 12, 3, QString(), {}}).message,
              QStringLiteral("单据：%1 已经审核，不能修改！").arg(back));
    expectSameDatabase(before, snapshot());
}
