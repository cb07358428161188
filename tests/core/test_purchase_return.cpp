// The purchase return road through the core calls its windows make: the takeover of a whole
// receipt, the line dialog's and the picker's stock tests, save, audit with the shortage question,
// the audit dialog, the supplier's balance, cancel; two operators under one provisional number.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/documents/purchase.h"
#include "core/documents/purchasereturn.h"
#include "core/admin/session.h"
#include "core/ledger/stockcheck.h"
#include "core/ledger/unpost.h"

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kSupplierName = QStringLiteral("宁波紧固件制造厂");

// Fixture for the purchase return tests: two suppliers, a fixed set of parameters and two extra
// operators, each given two 60-character strings of '1'. Each test starts as the default operator,
// whose lines carry a_name "admin".
class PurchaseReturnTest : public LedgerTest
{
protected:
    // Questions are answered yes unless a test changes prompt. The tests below show what some
    // settings do: cs_kc 0 refuses a return beyond the stock and 1 asks first; cs_ct 1 limits the
    // picker to goods bought from the supplier; cs_cgje 1 keeps the typed received amount; cs_shdj
    // 1 audits on save.
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        addSupplier(kSupplier, kSupplierName);
        addSupplier(QStringLiteral("200002"), QStringLiteral("温州五金"));
        setParam(QStringLiteral("cs_cgdj"), 2); // preset purchase price
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_fzdw"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
        setParam(QStringLiteral("cs_kc"), 0);
        setParam(QStringLiteral("cs_ct"), 0);
        setParam(QStringLiteral("cs_cgje"), 1);
        addOperator(QStringLiteral("张三"), QStringLiteral("200001"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
        addOperator(QStringLiteral("李四"), QStringLiteral("200002"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    }

    // Sets g_jj as well, so that the preset purchase price matches the stored goods price. An
    // opening entry 30 days back at the preset price is written only for nonzero stock, so a
    // default call leaves the goods with no stock.
    static void goods(const QString& sn, double preset, double stock = 0)
    {
        addGoods(sn, QStringLiteral("商品") + sn, preset);
        execSql(QStringLiteral("update jxc_goods set g_jj=? where g_sn=?"), {preset, sn});
        if (stock != 0)
            addOpening(sn, dayText(-30), stock, preset);
    }
    // The provisional number is drawn for the purchase return kind on the same date the document
    // carries, today by default.
    static TEntryDoc entry(const QString& date = dayText(0))
    {
        return {provisionalNumber(purchaseReturnKind(), date), date};
    }
    // The input is the supplier's name and code, a fixed reason text and the received amount.
    // Tests change single fields of the returned value, for example a blank name.
    static TPurchaseReturnSaveInput save(double received)
    {
        return {kSupplierName, kSupplier, QStringLiteral("质量问题"), received};
    }
    // A pending return of the current operator holding the goods at their preset price.
    static QString pendingReturn(const QList<std::pair<QString, double>>& lines, double received)
    {
        // EXPECT is used instead of ASSERT because gtest's ASSERT macros return void and cannot be
        // used in a function returning a QString. A failed step is recorded and the loop goes on.
        TEntryDoc d = entry();
        for (const auto& [g, q] : lines) {
            EXPECT_TRUE(purchaseReturnPickerAdd({g}).ok);
            // The basket is kept per operator, so max(id) filtered by the session's a_name is the
            // row the picker just added.
            const qint64 row = getSqlValue(QStringLiteral("select max(id) from jxc_tempspxf where a_name=?"), {gSession.a_name})
                                   .toLongLong();
            // The price comes from the line dialog's own initialisation, which is the preset price
            // under cs_cgdj 2. For example, goods made with preset 4 and quantity 8 give a line
            // total of 32.
            const TPurchaseLineInit init = purchaseReturnLineInit(TLineTarget::BasketRow, g, row);
            EXPECT_TRUE(savePurchaseReturnLine(TLineTarget::BasketRow, row, {g, init.price, q, QString(), QString()}).ok);
        }
        EXPECT_TRUE(commitPurchaseReturnBasket(&d).ok);
        const TPurchaseReturnSaveResult r = savePurchaseReturn(d, save(received));
        EXPECT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        return r.number;
    }
};

} // namespace

// Receipt: A 10 at 5 = 50 and B 5 at 8 = 40, so 90 payable with 60 paid. A whole return of all 90,
// settled at 80 in the audit dialog, lowers what is owed by 10. Cancelling the return restores the
// balance.
TEST_F(PurchaseReturnTest, WholeReceiptTakenOverSavedAuditedAndCancelled)
{
    goods(QStringLiteral("A"), 5);
    goods(QStringLiteral("B"), 8);
    const QString cj = newReceipt(dayText(-5), kSupplier, {DocLine(QStringLiteral("A"), 10, 5), DocLine(QStringLiteral("B"), 5, 8)},
                                  1, 60);
    // The receipt's note is set so the takeover can be shown to copy it.
    execSql(QStringLiteral("update jxc_jhd set j_note='首批' where gl_djh=?"), {cj});
    audit(cj);
    const double balanceBefore = supplierBalance(kSupplier); // 90 payable, 60 paid: 30 owed
    EXPECT_DOUBLE_EQ(balanceBefore, 30);

    // The hand-over puts the receipt number into gHandOff.returnDjh. The takeover consumes it,
    // which is why the slot is empty right after.
    ASSERT_TRUE(handOverWholeReturn(cj).ok);
    TEntryDoc d = entry();
    const TReturnTakeover t = takeOverWholeReturn(d);
    ASSERT_TRUE(t.found);
    EXPECT_TRUE(gHandOff.returnDjh.isEmpty());
    EXPECT_EQ(t.supplier, kSupplier);
    EXPECT_EQ(t.supplierName, kSupplierName);
    EXPECT_EQ(t.note, QStringLiteral("首批"));
    EXPECT_DOUBLE_EQ(t.payable, 90);
    EXPECT_DOUBLE_EQ(t.paid, 60);
    EXPECT_EQ(t.lines, 2);
    // The lines are copied with the receipt's prices and quantities under the new provisional
    // number, owned by the current operator.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,th_dj,th_sl,th_zje,th_zsl,a_name from jxc_thsp where gl_djh=? order by id"), {d.number}),
              (TableRows{{QStringLiteral("A"), 5.0, 10.0, 50.0, 10.0, QStringLiteral("admin")},
                         {QStringLiteral("B"), 8.0, 5.0, 40.0, 5.0, QStringLiteral("admin")}}));
    EXPECT_DOUBLE_EQ(purchaseReturnEntryTotal(d.number), 90);
    // the slot is empty now: the next opening starts empty
    TEntryDoc next = entry();
    // The slot was emptied by the first takeover, so a second entry window gets nothing.
    EXPECT_FALSE(takeOverWholeReturn(next).found);
    // the receipt is returned whole once: a second whole return names the first
    EXPECT_EQ(handOverWholeReturn(cj).message,
              QStringLiteral("单据：%1 已有整单退货的%2：%3（尚未保存），不能再次整单退货！")
                  .arg(cj, purchaseReturnKind().kindName, d.number));

    // 90 back, 70 received: the supplier is owed 20 less than before
    const TPurchaseReturnSaveResult saved = savePurchaseReturn(d, save(70));
    // Amounts are stored as negatives: -90 payable and -70 received. Status 0 means pending.
    ASSERT_TRUE(saved.outcome.ok);
    EXPECT_EQ(rows(QStringLiteral("select th_yfje,th_sfje,th_jsfs,th_status,ghs_sn from jxc_thd where gl_djh=?"), {saved.number}),
              (TableRows{{-90.0, -70.0, 1, 0, kSupplier}}));
    EXPECT_EQ(lastLog(), QStringLiteral("增加未审核退货单") + saved.number + QStringLiteral("，共2种商品"));

    const TDocAuditView v = purchaseReturnAuditView(saved.number);
    EXPECT_DOUBLE_EQ(v.payable, 90);
    EXPECT_DOUBLE_EQ(v.paid, 70);
    EXPECT_EQ(v.partnerName, kSupplierName);
    // The dialog's received amount (80) replaces the saved 70. The ASCII apostrophe in the note is
    // stored as a full-width quote, as the row read back shows.
    const TDocOutcome audited = auditPurchaseReturnWithDialog(saved.number, 80, QStringLiteral("确认'退回"));
    ASSERT_TRUE(audited.ok) << audited.message.toStdString();
    EXPECT_EQ(audited.value, QStringLiteral("posted"));
    EXPECT_EQ(rows(QStringLiteral("select th_sfje,th_note,th_status from jxc_thd where gl_djh=?"), {saved.number}),
              (TableRows{{-80.0, QStringLiteral("确认‘退回"), 1}}));
    // Both goods held only what the receipt brought (A 10, B 5), and the return takes all of it
    // back.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 0);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 0);
    // 30 owed, minus (90 returned - 80 received) = 20.
    EXPECT_DOUBLE_EQ(supplierBalance(kSupplier), balanceBefore - (90 - 80));
    // The ledger rows carry the flag "ct" with negative quantity and amount for each line, in line
    // order.
    EXPECT_EQ(rows(QStringLiteral("select gl_flag,g_sn,gl_sl,gl_zje from jxc_goodslist where gl_djh=? order by id"), {saved.number}),
              (TableRows{{QStringLiteral("ct"), QStringLiteral("A"), -10.0, -50.0}, {QStringLiteral("ct"), QStringLiteral("B"), -5.0, -40.0}}));
    expectLedgerConsistent();
    expectBalancesConsistent();
    // A second audit of a posted return changes nothing and reports "already".
    EXPECT_EQ(auditPurchaseReturnWithDialog(saved.number, 80, QString()).value, QStringLiteral("already"));

    // After the save, the refusal names the saved number and drops the "not yet saved" remark it
    // had at the earlier hand-over.
    EXPECT_EQ(handOverWholeReturn(cj).message, QStringLiteral("单据：%1 已有整单退货的%2：%3，不能再次整单退货！")
                                                    .arg(cj, purchaseReturnKind().kindName, saved.number));

    // The result is reported through gHandOff.unpostResult rather than by a return value. Stock
    // and balance go back to their values before the audit.
    unpostPurchaseReturn(saved.number);
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_EQ(status(QStringLiteral("jxc_thd"), QStringLiteral("th_status"), saved.number), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 10);
    EXPECT_DOUBLE_EQ(supplierBalance(kSupplier), balanceBefore);
    expectLedgerConsistent();
    expectBalancesConsistent();
}

TEST_F(PurchaseReturnTest, HandOverOfANumberThatIsNoReceiptTakesNothing)
{
    // A number that does not name a receipt: the takeover finds nothing but still clears the slot,
    // so a stale number is not retried.
    gHandOff.returnDjh = QStringLiteral("XS26010110001");
    TEntryDoc d = entry();
    EXPECT_FALSE(takeOverWholeReturn(d).found);
    EXPECT_TRUE(gHandOff.returnDjh.isEmpty());
    EXPECT_EQ(entryLineCount(purchaseReturnKind(), d.number), 0);
}

TEST_F(PurchaseReturnTest, LineDialogTestsTheStockInBaseUnits)
{
    // S has preset 2 and stock 5. Its box unit has conversion factor 12 and its own prices of 20.
    goods(QStringLiteral("S"), 2, 5);
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_scjj,g_pjjj) values ('S','箱','S12',12,20,20,20)"));
    // One line dialog save. refusal is the expected message, with an empty text meaning the line
    // is written. asked tells whether exactly one stock question is expected.
    struct Case
    {
        const char* name;
        bool negativeAllowed;
        QString unit;
        double qty;
        bool answer;
        const char* refusal; // "" when written
        bool asked;
    };
    // The stock test works in base units. One box is 12 pieces, which is over the 5 in stock: it
    // is refused when negative stock is not allowed and asked otherwise. Zero is refused before
    // any stock test.
    const QList<Case> cases = {
        {"equal to the stock", false, QString(), 5, true, "", false},
        {"one box of 12 over 5", false, QStringLiteral("箱"), 1, true, "库存数量小于退货数量，不能退货！", false},
        {"six pieces, negative not allowed", false, QString(), 6, true, "库存数量小于退货数量，不能退货！", false},
        {"six pieces, asked and accepted", true, QString(), 6, true, "", true},
        {"a box, asked and declined", true, QStringLiteral("箱"), 1, false, "", true},
        {"zero", false, QString(), 0, true, "退货数量不能为0或负数！", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // each case from an empty basket (no transaction is held around the dialog's question)
        execSql(QStringLiteral("delete from jxc_tempspxf"));
        setParam(QStringLiteral("cs_kc"), c.negativeAllowed ? 1 : 0);
        prompt.questions.clear();
        prompt.defaultAnswer = c.answer;
        const int before = basketRowCount();
        // The typed price 2.005 is stored rounded to 2.01. The row id comes back in o.value.
        const TDocOutcome o = savePurchaseReturnLine(TLineTarget::NewBasketRow, 0, {QStringLiteral("S"), 2.005, c.qty, c.unit, QString()});
        EXPECT_EQ(o.message, QString::fromUtf8(c.refusal));
        EXPECT_EQ(prompt.questions.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(prompt.questions.first(), QStringLiteral("库存数量小于退货数量，退货后将产生负库存，继续退货吗?"));
        }
        // A row is expected only when there was no refusal and any question was answered yes.
        const bool written = *c.refusal == 0 && c.answer;
        EXPECT_EQ(basketRowCount(), before + (written ? 1 : 0));
        if (written) {
            EXPECT_EQ(rows(QStringLiteral("select ts_dj,ts_sl,ts_zje,ts_zsl from jxc_tempspxf where id=?"), {o.value}),
                      (TableRows{{2.01, c.qty, 2.01 * c.qty, c.qty}}));
        }
    }
    // the price of a unit by cs_cgdj: the box's own preset price, none for a unit without a row
    EXPECT_DOUBLE_EQ(purchasePriceOf(QStringLiteral("S"), QStringLiteral("箱")), 20);
    // A unit with no jxc_goodsdw row has no price.
    EXPECT_DOUBLE_EQ(purchasePriceOf(QStringLiteral("S"), QStringLiteral("托")), 0);
}

// G1 3, G2 0, G3 2, G4 0 and G5 9 in stock. G2 and G4 are the only goods with no stock.
TEST_F(PurchaseReturnTest, PickerAsksOnceForTheBatchAndListsByTheSettings)
{
    for (const auto& [g, stock] : QList<std::pair<const char*, double>>{{"G1", 3}, {"G2", 0}, {"G3", 2}, {"G4", 0}, {"G5", 9}})
        goods(QString::fromLatin1(g), 1, stock);
    const QStringList five{QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"), QStringLiteral("G4"), QStringLiteral("G5")};

    setParam(QStringLiteral("cs_kc"), 1);
    // each round starts from an empty basket (no transaction is held around the questions)
    const auto emptyBasket = [] { execSql(QStringLiteral("delete from jxc_tempspxf")); };
    // With negative stock allowed, the whole batch raises one question. Yes adds all 5 goods; no
    // adds only the 3 that have stock.
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        emptyBasket();
        prompt.questions.clear();
        prompt.defaultAnswer = yes;
        EXPECT_EQ(purchaseReturnPickerAdd(five).value, yes ? QStringLiteral("5") : QStringLiteral("3"));
        EXPECT_EQ(prompt.questions.size(), 1);
    }
    setParam(QStringLiteral("cs_kc"), 0);
    {
        emptyBasket();
        prompt.messages.clear();
        // With negative stock not allowed, nothing is asked. One message covers both refused
        // goods, and each added line is quantity 1 at the preset price 1.
        EXPECT_EQ(purchaseReturnPickerAdd(five).value, QStringLiteral("3"));
        EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("库存数量小于退货数量，不能退货！")});
        EXPECT_EQ(rows(QStringLiteral("select g_sn,ts_dj,ts_sl,ts_zsl from jxc_tempspxf order by id")),
                  (TableRows{{QStringLiteral("G1"), 1.0, 1.0, 1.0}, {QStringLiteral("G3"), 1.0, 1.0, 1.0}, {QStringLiteral("G5"), 1.0, 1.0, 1.0}}));
    }

    // negative stock not allowed: only goods in stock are listed
    EXPECT_EQ(inboundGoodsCount(purchaseReturnPickFilter(kSupplier)), 3);
    // Allowing negative stock lists the goods with no stock too, giving all 5.
    setParam(QStringLiteral("cs_kc"), 1);
    EXPECT_EQ(inboundGoodsCount(purchaseReturnPickFilter(kSupplier)), 5);
    // only goods bought from the supplier, a pending receipt counting too
    setParam(QStringLiteral("cs_ct"), 1);
    // Opening stock is not a purchase, so no goods count as bought from the supplier.
    EXPECT_EQ(inboundGoodsCount(purchaseReturnPickFilter(kSupplier)), 0);
    // The receipt is left pending, yet G4 is now listed, and only for this supplier.
    newReceipt(dayText(-1), kSupplier, {DocLine(QStringLiteral("G4"), 1, 1)});
    const QList<TGoodsPickRow> page = inboundGoodsPage(purchaseReturnPickFilter(kSupplier), 0);
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page.first().g_sn, QStringLiteral("G4"));
    EXPECT_EQ(inboundGoodsCount(purchaseReturnPickFilter(QStringLiteral("200002"))), 0);
}

TEST_F(PurchaseReturnTest, AuditAsksAboutAShortageAndRefusesWhenNegativeStockIsNotAllowed)
{
    // A has 10 in stock and the return takes 8 at 4, with 32 received. The later opening of -5
    // leaves 5, three short.
    goods(QStringLiteral("A"), 4, 10);
    setParam(QStringLiteral("cs_kc"), 1);
    const QString ct = pendingReturn({{QStringLiteral("A"), 8}}, 32);
    // the stock went down meanwhile
    addOpening(QStringLiteral("A"), dayText(-20), -5, 4);

    // The declined answer leaves the return pending.
    prompt.answers = {false};
    EXPECT_EQ(checkPurchaseReturn(ct), AuditResult::Refused);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“A”：退货将会出现负库存，是否继续？"));
    EXPECT_EQ(status(QStringLiteral("jxc_thd"), QStringLiteral("th_status"), ct), QStringLiteral("0"));

    setParam(QStringLiteral("cs_kc"), 0);
    prompt.messages.clear();
    // The list audit returns "0" and shows the refusal as a message instead of asking.
    EXPECT_EQ(auditPurchaseReturnList({ct}).value, QStringLiteral("0"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“A”：不能退货！"));
    EXPECT_EQ(status(QStringLiteral("jxc_thd"), QStringLiteral("th_status"), ct), QStringLiteral("0"));

    setParam(QStringLiteral("cs_kc"), 1);
    prompt.defaultAnswer = true;
    // Accepted: 5 - 8 = -3. Checking again reports that it is already audited.
    EXPECT_EQ(checkPurchaseReturn(ct), AuditResult::Posted);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), -3);
    EXPECT_EQ(checkPurchaseReturn(ct), AuditResult::AlreadyAudited);
    expectLedgerConsistent();
}

TEST_F(PurchaseReturnTest, PendingAmountsFollowTheLinesAndTheReceivedSetting)
{
    goods(QStringLiteral("A"), 4, 50);
    goods(QStringLiteral("B"), 6, 50);
    // A 5 at 4 = 20 with 15 received. B is then added at quantity 1 and price 6 into the existing
    // document: a null entry plus the number.
    const QString ct = pendingReturn({{QStringLiteral("A"), 5}}, 15);
    ASSERT_TRUE(purchaseReturnPickerAdd({QStringLiteral("B")}).ok);
    ASSERT_TRUE(commitPurchaseReturnBasket(nullptr, ct).ok);
    // cs_cgje on: the received amount stays
    EXPECT_EQ(rows(QStringLiteral("select th_yfje,th_sfje from jxc_thd where gl_djh=?"), {ct}), (TableRows{{-26.0, -15.0}}));
    // With cs_cgje off, the received amount follows the payable one. The edit is made by the
    // second operator.
    setParam(QStringLiteral("cs_cgje"), 0);
    loginAs(QStringLiteral("李四"));
    const qint64 lineB = getSqlValue(QStringLiteral("select id from jxc_thsp where gl_djh=? and g_sn='B'"), {ct}).toLongLong();
    EXPECT_EQ(pendingReturnSupplier(ct), kSupplier);
    // B becomes 2 at 6 = 12, and the line takes the editing operator's name. The document total
    // becomes 20 + 12 = 32 for both amounts.
    ASSERT_TRUE(savePurchaseReturnLine(TLineTarget::PendingLine, lineB, {QStringLiteral("B"), 6, 2, QString(), QString()}).ok);
    EXPECT_EQ(rows(QStringLiteral("select a_name,th_zje from jxc_thsp where id=?"), {lineB}), (TableRows{{QStringLiteral("李四"), 12.0}}));
    EXPECT_EQ(rows(QStringLiteral("select th_yfje,th_sfje from jxc_thd where gl_djh=?"), {ct}), (TableRows{{-32.0, -32.0}}));
}

TEST_F(PurchaseReturnTest, TwoOperatorsUnderOneNumberKeepTheirLines)
{
    goods(QStringLiteral("A"), 1, 20);
    goods(QStringLiteral("B"), 2, 20);
    goods(QStringLiteral("C"), 3, 20);
    loginAs(QStringLiteral("张三"));
    TEntryDoc zhang = entry();
    const QString shared = zhang.number;
    // The first operator's line B is committed under the provisional number, which is kept while
    // no other operator's lines use it.
    ASSERT_TRUE(purchaseReturnPickerAdd({QStringLiteral("B")}).ok);
    ASSERT_TRUE(commitPurchaseReturnBasket(&zhang).ok);
    EXPECT_EQ(zhang.number, shared);
    // A line of the second operator written straight under the same number.
    execSql(QStringLiteral("insert into jxc_thsp (gl_djh,g_sn,th_dj,th_sl,th_zje,th_zsl,g_zhxs,a_name) values (?,'C',3,1,3,1,1,'李四')"),
            {shared});
    ASSERT_TRUE(purchaseReturnPickerAdd({QStringLiteral("A")}).ok);
    ASSERT_TRUE(commitPurchaseReturnBasket(&zhang).ok);
    // Committing again while another operator's line holds the number moves the document to a
    // fresh number. B moves along with the new A; C stays behind.
    EXPECT_NE(zhang.number, shared);
    EXPECT_EQ(rows(QStringLiteral("select g_sn from jxc_thsp where gl_djh=? order by id"), {zhang.number}),
              (TableRows{{QStringLiteral("B")}, {QStringLiteral("A")}}));
    // B 1 at 2 plus A 1 at 1 = 3.
    EXPECT_DOUBLE_EQ(purchaseReturnEntryTotal(zhang.number), 3);
    // 李四 saves his document under the shared number; 张三's save takes another and audits alone
    execSql(QStringLiteral("insert into jxc_thd (gl_djh,ghs_sn,th_thrq,th_yfje,th_sfje,a_name,th_status,th_jsfs) "
                           "values (?,?,?,-3,-3,'李四',0,1)"),
            {shared, kSupplier, dayText(0)});
    // With cs_shdj on, the save audits at once.
    setParam(QStringLiteral("cs_shdj"), 1);
    const TPurchaseReturnSaveResult r = savePurchaseReturn(zhang, save(3));
    ASSERT_TRUE(r.audited);
    EXPECT_EQ(rows(QStringLiteral("select g_sn from jxc_goodslist where gl_djh=? order by id"), {r.number}),
              (TableRows{{QStringLiteral("B")}, {QStringLiteral("A")}}));
    // The second operator's document under the shared number stays pending, and its line is
    // untouched.
    EXPECT_EQ(status(QStringLiteral("jxc_thd"), QStringLiteral("th_status"), shared), QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("select g_sn from jxc_thsp where gl_djh=?"), {shared}), (TableRows{{QStringLiteral("C")}}));
}

TEST_F(PurchaseReturnTest, SupplierPanelListsEnabledSuppliersByTheTypedText)
{
    // Suppliers marked ghs_forbid are left out of the panel.
    execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1 where ghs_sn='200002'"));
    TSharedQuery q(QStringLiteral("Q_Ghsxx"));
    const QList<std::pair<QString, QStringList>> cases = {
        {QString(), {QStringLiteral("100001"), kSupplier}},
        {QStringLiteral("宁波"), {kSupplier}},
        {QStringLiteral("0571-1"), {kSupplier}}, // telephone
        {QStringLiteral("温州"), {}},                                      // disabled
        {QStringLiteral("%"), {}},
    };
    for (const auto& [typed, expect] : cases) {
        SCOPED_TRACE(typed.toStdString());
        // The typed text matches the name or the telephone. "%" matches nothing, so the text is
        // not used as a pattern.
        openReturnSuppliers(typed, &q);
        QStringList got;
        for (int i = 0; i < q.rowCount(); ++i)
            got << q.text(i, QStringLiteral("ghs_sn"));
        // Rows with an empty code are dropped before comparing.
        got.removeAll(QString());
        EXPECT_EQ(got, expect);
    }
}

TEST_F(PurchaseReturnTest, SaveRefusesAnEmptyDocumentAndAMissingSupplier)
{
    goods(QStringLiteral("A"), 1, 20);
    TEntryDoc d = entry();
    // The check for lines comes before the supplier check.
    EXPECT_EQ(savePurchaseReturn(d, save(0)).outcome.message, QStringLiteral("单据中没有业务发生，不能保存！"));
    ASSERT_TRUE(purchaseReturnPickerAdd({QStringLiteral("A")}).ok);
    ASSERT_TRUE(commitPurchaseReturnBasket(&d).ok);
    TPurchaseReturnSaveInput in = save(0);
    // A name of spaces counts as missing.
    in.supplierName = QStringLiteral("  ");
    EXPECT_EQ(savePurchaseReturn(d, in).outcome.message, QStringLiteral("请选择供货商！"));
    prompt.defaultAnswer = false;
    // With the question answered no, the save stops, and no document row is written by any of the
    // refused saves.
    EXPECT_FALSE(savePurchaseReturn(d, save(0)).outcome.ok);
    EXPECT_TRUE(getSqlValue(QStringLiteral("select id from jxc_thd")).isEmpty());
}

// A pending line whose document another operator audited meanwhile is not changed: the receipt's
// in-place price and quantity, the return's line dialog.
TEST_F(PurchaseReturnTest, PendingLineEditsAfterAnotherAuditAreRefused)
{
    goods(QStringLiteral("A"), 4, 50);
    const QString cj = newReceipt(dayText(-2), kSupplier, {DocLine(QStringLiteral("A"), 10, 4)});
    const QString ct = pendingReturn({{QStringLiteral("A"), 5}}, 20);
    const qint64 receiptLine = getSqlValue(QStringLiteral("select id from jxc_jhsp where gl_djh=?"), {cj}).toLongLong();
    const qint64 returnLine = getSqlValue(QStringLiteral("select id from jxc_thsp where gl_djh=?"), {ct}).toLongLong();
    // While the receipt is pending, its quantity can still be changed in place.
    EXPECT_TRUE(setPurchaseLineQty(receiptLine, QStringLiteral("11"), true).ok); // pending: taken
    audit(cj);
    prompt.defaultAnswer = true;
    // The return is audited by this same session, standing in for another operator's audit.
    ASSERT_EQ(checkPurchaseReturn(ct), AuditResult::Posted);
    const auto before = snapshot();
    const QString receiptRefusal = QStringLiteral("单据：%1 已经审核，不能修改！").arg(cj);
    EXPECT_EQ(setPurchaseLinePrice(receiptLine, QStringLiteral("9"), true).message, receiptRefusal);
    EXPECT_EQ(setPurchaseLineQty(receiptLine, QStringLiteral("3"), true).message, receiptRefusal);
    EXPECT_EQ(savePurchaseReturnLine(TLineTarget::PendingLine, returnLine, {QStringLiteral("A"), 4, 2, QString(), QString()}).message,
              QStringLiteral("单据：%1 已经审核，不能修改！").arg(ct));
    // Nothing in the database changed through any of the refused edits.
    expectSameDatabase(before, snapshot());
}

// The shortage inside a transaction: it passes only when negative stock is allowed and the goods
// item was accepted before the transaction; another short goods item is a new question (or, where
// nobody can be asked, a refusal saying the stock changed).
TEST_F(PurchaseReturnTest, ShortageRecheckedInsideTheTransaction)
{
    goods(QStringLiteral("A"), 4, 10);
    const QString ct = pendingReturn({{QStringLiteral("A"), 8}}, 32);
    // 10 in stock against 8: no shortage, so no consent is needed.
    EXPECT_TRUE(stockShortageRefusal(ct, QStringLiteral("CT"), TShortageConsent()).isEmpty());
    addOpening(QStringLiteral("A"), dayText(-20), -5, 4); // another operator took stock
    setParam(QStringLiteral("cs_kc"), 1);
    const TShortageConsent acceptedA{{QStringLiteral("A")}};
    // Consent to A, given before the transaction, lets the shortage pass while negative stock is
    // allowed.
    EXPECT_TRUE(stockShortageRefusal(ct, QStringLiteral("CT"), acceptedA).isEmpty());
    // An empty consent or one for other goods makes the shortage a new question, raised by
    // throwing TNewShortage.
    EXPECT_THROW((void)stockShortageRefusal(ct, QStringLiteral("CT"), TShortageConsent()), TNewShortage);
    EXPECT_THROW((void)stockShortageRefusal(ct, QStringLiteral("CT"), TShortageConsent{{QStringLiteral("B")}}), TNewShortage);
    // With the last argument false, nobody can be asked, so a refusal is returned that says the
    // stock changed after the confirmation.
    EXPECT_EQ(stockShortageRefusal(ct, QStringLiteral("CT"), TShortageConsent(), false),
              QStringLiteral("库存在确认之后发生了变化，该单据中至少一种商品库存不足，\r\n\r\n“A”：不能退货！"));
    setParam(QStringLiteral("cs_kc"), 0);
    // When negative stock is not allowed, even consent to A gives the plain refusal.
    EXPECT_EQ(stockShortageRefusal(ct, QStringLiteral("CT"), acceptedA), QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“A”：不能退货！"));
}
