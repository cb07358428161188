// The sales road through the core calls the sales window and its dialogs make: barcode scans in
// the base and an extra unit, the picker over the customer's earlier goods, a gift line, the save
// with "按实付款结算" and a paid difference, the audit with its stock and prepaid questions, the
// books it writes, the cancel, and the whole-sale return into a sales return and its audit. Also
// the numbers: every path that writes lines moves the operator's earlier lines off a number
// another operator took, and the payment record goes along.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/ledger/posting.h"
#include "core/documents/sales.h"
#include "core/documents/salesreturn.h"
#include "core/admin/session.h"
#include "core/common/text.h"
#include "core/ledger/unpost.h"

#include <functional>

namespace {

// The one customer every sale here goes to; saveInput sends its name and serial with each save.
const QString kCustomer = QStringLiteral("300001");
const QString kCustomerName = QStringLiteral("城东超市");

// Every renumber the hook reports, stored as from->to; SetUp clears it, so each test sees only its
// own moves.
QStringList gMoves;
void recordMove(const QString& from, const QString& to)
{
    gMoves << from + QStringLiteral("->") + to;
}

class SalesTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Questions with no answer queued in prompt.answers are answered Yes.
        prompt.defaultAnswer = true;
        addCustomer(kCustomer, kCustomerName, QStringLiteral("杭州"));
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_fzdw"), 1);
        // With cs_barcode 1, a repeated scan of the same goods adds to its line; with 0, each scan
        // writes a line of its own, as the repeated-scan test shows.
        setParam(QStringLiteral("cs_barcode"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
        // cs_kc 1 lets stock go negative after a question; cs_kc 0 refuses the shortage outright.
        setParam(QStringLiteral("cs_kc"), 1);
        // With cs_xsjgts 1, a paid difference is kept as a line of the pseudo goods 00000000; with
        // 0, it comes off the line amounts, as the paid-difference test shows.
        setParam(QStringLiteral("cs_xsjgts"), QStringLiteral("1"));
        // cs_cs001 1 brings the prepaid balance question to sales settled to the balance; the
        // audit question test turns it off at the end.
        setParam(QStringLiteral("cs_cs001"), 1);
        gMoves.clear();
        // The hook hears of each move of the operator's lines to a new number; TearDown removes
        // it, so later tests do not write into gMoves.
        setSaleRenumberHook(&recordMove);
    }
    void TearDown() override
    {
        setSaleRenumberHook(nullptr);
        LedgerTest::TearDown();
    }
    static void goods(const QString& sn, double price, const QString& barcode)
    {
        addGoods(sn, QStringLiteral("商品") + sn);
        // g_sptm is the goods' main barcode, the one a scan in the base unit finds.
        execSql(QStringLiteral("update jxc_goods set g_sj=?,g_sptm=? where g_sn=?"), {price, barcode, sn});
    }
    static TEntryDoc newEntry(const QString& date = dayText(0))
    {
        // The provisional number for the date, the number an entry holds until a write finds it
        // taken.
        return {provisionalNumber(saleKind(), date), date};
    }
    // Settlement 0 settles by the amount paid, the 按实付款结算 of the save; 1 sends the rest to the
    // customer's balance, as the audit question cases use them.
    static TSaleSaveInput saveInput(int settlement, double paid)
    {
        TSaleSaveInput in;
        in.customerName = kCustomerName;
        in.customer = kCustomer;
        in.note = QStringLiteral("门店零售");
        in.settlement = settlement;
        in.paid = paid;
        return in;
    }
    // The last price recorded for the customer and goods in jxc_khbj, read here after an audit.
    static double khbj(const QString& goods)
    {
        return getSqlDouble(QStringLiteral("select kb_dj from jxc_khbj where kh_sn=? and g_sn=?"), {kCustomer, goods});
    }
};

} // namespace

// Follows one sale from scans through the basket, save, audit, cancel, second audit and whole
// return, checking lines, stock, ledger rows and the customer balance at each step.
TEST_F(SalesTest, TheRoadFromScanToAuditCancelAndWholeReturn)
{
    // A to G each have a base barcode; B also sells in boxes of 12 at 22 under 6902X, C has an
    // extra barcode 6903R with a remark, and G is gift goods.
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 2, QStringLiteral("6902"));
    goods(QStringLiteral("C"), 6, QStringLiteral("6903"));
    goods(QStringLiteral("D"), 30, QStringLiteral("6904"));
    goods(QStringLiteral("G"), 50, QStringLiteral("6905"));
    execSql(QStringLiteral("update jxc_goods set g_iszp=1 where g_sn='G'"));
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_sj) values ('B','箱','6902X',12,22)"));
    execSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_tmbz,g_sptm) values ('C','红色','6903R')"));
    // Opening stock and cost: A 10 at 4, B 100 at 1.5, C 5 at 3, D 10 at 20, G 1 at 25; every cost
    // and stock figure below comes from these.
    addOpening(QStringLiteral("A"), dayText(-30), 10, 4);
    addOpening(QStringLiteral("B"), dayText(-30), 100, 1.5);
    addOpening(QStringLiteral("C"), dayText(-30), 5, 3);
    addOpening(QStringLiteral("D"), dayText(-30), 10, 20);
    addOpening(QStringLiteral("G"), dayText(-30), 1, 25); // one gift in stock
    // An earlier audited sale of D to the customer: the picker's customer list.
    audit(newSale(dayText(-10), kCustomer, {DocLine(QStringLiteral("D"), 1, 30)}));

    TEntryDoc doc = newEntry();
    const QString first = doc.number;
    // The customer and date that the picker and the gift dialog price against.
    const TSaleTarget target{kCustomer, doc.date};

    // Two scans of A make one line of 2; a box of B (12 pieces at the box price, costed per box);
    // C by its extra barcode carries the barcode remark.
    ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6901")).ok);
    // Surrounding spaces are trimmed, so this scan finds A again and its line becomes 2.
    ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral(" 6901 ")).ok);
    ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6902X")).ok);
    ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6903R")).ok);
    // A barcode holding quotes matches no goods and writes no line; the rows below hold only A, B
    // and C.
    EXPECT_EQ(scanSaleBarcode(doc, kCustomer, QStringLiteral("x' or '1'='1")).message,
              QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    // B's line is 1 box of 12 pieces at 22, with a box cost of 1.5 × 12 = 18 and ls_cbj2 keeping
    // the piece cost; C's remark is stored with a leading space.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_sl,ls_zsl,dw_name,ls_dj,ls_zje,ls_cbj,ls_zcb,ls_cbj2,g_tmbz from jxc_lsxssp "
                                  "where gl_djh=? order by id"),
                   {doc.number}),
              (TableRows{{QStringLiteral("A"), 2.0, 2.0, QStringLiteral("个"), 10.0, 20.0, 4.0, 8.0, 4.0, QString()},
                         {QStringLiteral("B"), 1.0, 12.0, QStringLiteral("箱"), 22.0, 22.0, 18.0, 18.0, 1.5, QString()},
                         {QStringLiteral("C"), 1.0, 1.0, QStringLiteral("个"), 6.0, 6.0, 3.0, 3.0, 3.0,
                          QStringLiteral(" 红色")}}));

    // The picker limited to the customer's goods offers D only; D added twice at the customer's
    // last price 30, cost 20.
    TSalePickerFilter f;
    f.customerOnly = true;
    f.customer = kCustomer;
    // customerOnly with the customer set lists the goods of that customer's earlier sales, here D
    // alone.
    const QList<TSalePickerRow> mine = salePickerGoodsPage(f, 0);
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine.first().g_sn, QStringLiteral("D"));
    EXPECT_EQ(salePickerGoodsCount(f), 1);
    // The picker writes to the basket, and its lines reach the entry only at commitSaleBasket.
    ASSERT_TRUE(salePickerAddDirect({QStringLiteral("D")}, 2, target, doc.number).ok);
    // The gift: G, one piece, through the gift dialog's basket row.
    EXPECT_TRUE(giftPickerCheck(QStringLiteral("G")).ok);
    ASSERT_TRUE(saveGiftLine(TSaleLineMode::BasketAdd, 0, target, {QStringLiteral("G"), 1, QStringLiteral("赠送"), {}, {}, 1}).ok);
    // A gift already in the basket is refused a second time.
    EXPECT_EQ(giftPickerCheck(QStringLiteral("G")).message, QStringLiteral("该商品已加入，不能重复加入！"));
    ASSERT_TRUE(commitSaleBasket(&doc).ok);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_sl,ls_dj,ls_zje,ls_cbj,ls_zcb,t_zp from jxc_lsxssp where gl_djh=? and g_sn in "
                                  "('D','G') order by id"),
                   {doc.number}),
              (TableRows{{QStringLiteral("D"), 2.0, 30.0, 60.0, 20.0, 40.0, QString()},
                         {QStringLiteral("G"), 1.0, 0.0, 0.0, 25.0, 25.0, QStringLiteral("(赠品)")}}));
    // The gift adds nothing: 20 for A, 22 for the box, 6 for C and 2 × 30 for D.
    const double owed = 20 + 22 + 6 + 60; // 108
    EXPECT_DOUBLE_EQ(saleEntryOwed(doc.number), owed);
    // No other operator used the number, so nothing was moved.
    EXPECT_EQ(doc.number, first);
    EXPECT_TRUE(gMoves.isEmpty());

    // Saved pending with "按实付款结算": 100 paid, the pseudo line carries −8.
    const TSaleSaveResult saved = saveSale(doc, saveInput(0, 100));
    ASSERT_TRUE(saved.outcome.ok) << saved.outcome.message.toStdString();
    EXPECT_FALSE(saved.audited);
    // ls_yfje keeps the full 108 while ls_sfje holds the 100 paid; status 0 is pending.
    EXPECT_EQ(rows(QStringLiteral("select kh_sn,ls_yfje,ls_sfje,ls_status,ls_jsfs,ls_note from jxc_lsxsd where gl_djh=?"), {first}),
              (TableRows{{kCustomer, owed, 100.0, 0, 0, QStringLiteral("门店零售")}}));
    // The pseudo goods 00000000 carries paid minus owed, 100 − 108 = −8.
    EXPECT_EQ(rows(QStringLiteral("select ls_zje from jxc_lsxssp where gl_djh=? and g_sn='00000000'"), {first}),
              (TableRows{{-8.0}}));

    // Audit: C (5 in stock) is sold out by another sale meanwhile; the shortage is asked, Yes.
    audit(newSale(dayText(0), kCustomer, {DocLine(QStringLiteral("C"), 5, 6)}, 1, 30));
    prompt.questions.clear();
    EXPECT_EQ(auditPendingSale(first), AuditResult::Posted);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_TRUE(prompt.questions.first().contains(QStringLiteral("“C”"))) << prompt.questions.first().toStdString();
    // The 8 the pseudo line held becomes ls_yhje at the audit, and the auditor is recorded as
    // checker.
    EXPECT_EQ(rows(QStringLiteral("select ls_status,ls_checker,ls_yhje from jxc_lsxsd where gl_djh=?"), {first}),
              (TableRows{{1, QStringLiteral("admin"), 8.0}}));
    // Each stock is its opening minus what was sold: A 10 − 2, B 100 − 12 pieces, C 5 − 5 − 1 =
    // −1, D 10 − 1 − 2, G 1 − 1.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 8);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 88);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("C")), -1);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("D")), 7);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G")), 0);
    // The ledger rows are in pieces with the piece cost; profit is amount minus cost: 20 − 8 = 12
    // for A, 22 − 18 = 4 for the box and 0 − 25 for the free gift.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,gl_sl,gl_zje,gl_cbj,gl_zcb,gl_lr from jxc_goodslist where gl_djh=? and gl_flag='xs' "
                                  "and g_sn in ('A','B','G') order by g_sn"),
                   {first}),
              (TableRows{{QStringLiteral("A"), 2.0, 20.0, 4.0, 8.0, 12.0},
                         {QStringLiteral("B"), 12.0, 22.0, 1.5, 18.0, 4.0},
                         {QStringLiteral("G"), 1.0, 0.0, 25.0, 25.0, -25.0}}));
    // The customer owes what the two sales left open: 0 of this one, 30 − 30 of the other.
    EXPECT_DOUBLE_EQ(customerBalance(kCustomer), 0);
    EXPECT_DOUBLE_EQ(khbj(QStringLiteral("A")), 10);
    EXPECT_DOUBLE_EQ(khbj(QStringLiteral("B")), 22.0 / 12); // per piece
    expectLedgerConsistent();
    expectBalancesConsistent();

    // Cancel takes the books back.
    gHandOff.unpostResult.clear();
    // gHandOff.unpostResult is cleared first, so the ok read afterwards comes from this cancel.
    unpostSale(first);
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 10);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 100);
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), first), QStringLiteral("0"));

    // Audited again through the dialog, then returned whole.
    ASSERT_TRUE(auditSaleWithSettlement(first, 100, 0, QStringLiteral("再审")).ok);
    // A sale number with no sale behind it cannot be handed over.
    EXPECT_EQ(handOverWholeSaleReturn(QStringLiteral("XS000")).ok, false);
    ASSERT_TRUE(handOverWholeSaleReturn(first).ok);
    TEntryDoc back{provisionalNumber(salesReturnKind(), dayText(0)), dayText(0)};
    // Taking the hand-off fills the return entry from the sale and empties gHandOff.returnDjh.
    const TWholeSaleReturn taken = takeOverWholeSaleReturn(back);
    ASSERT_TRUE(taken.found);
    EXPECT_TRUE(gHandOff.returnDjh.isEmpty());
    EXPECT_EQ(taken.customer, kCustomer);
    EXPECT_DOUBLE_EQ(taken.owed, owed);
    EXPECT_EQ(taken.lines, 6); // gift and pseudo line included
    EXPECT_DOUBLE_EQ(returnEntryPayable(back.number), owed);
    TReturnSaveInput rin{kCustomerName, kCustomer, QStringLiteral("整单退货"), 100};
    const TReturnSaveResult rsaved = saveSalesReturn(back, rin);
    ASSERT_TRUE(rsaved.outcome.ok);
    // The return stores its amounts negated, −108 owed and −100 paid, with th_jsfs 1 and status 0
    // pending.
    EXPECT_EQ(rows(QStringLiteral("select th_yfje,th_sfje,th_jsfs,th_status from jxc_xsthd where gl_djh=?"), {back.number}),
              (TableRows{{-owed, -100.0, 1, 0}}));
    // The audit view shows those amounts back as positive figures.
    const TDocAuditView rv = salesReturnAuditView(back.number);
    EXPECT_DOUBLE_EQ(rv.payable, owed);
    EXPECT_DOUBLE_EQ(rv.paid, 100);
    ASSERT_TRUE(auditSalesReturnWithPaid(back.number, 92, QStringLiteral("退回")).ok);
    EXPECT_EQ(rows(QStringLiteral("select th_sfje,th_status,th_note from jxc_xsthd where gl_djh=?"), {back.number}),
              (TableRows{{-92.0, 1, QStringLiteral("退回")}}));
    // The returned goods go back into stock, the gift included.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 10);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 100);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G")), 1);
    // 100 received for the sale, 92 paid back for goods worth 108: the customer is owed 16.
    EXPECT_DOUBLE_EQ(customerBalance(kCustomer), -16);
    expectLedgerConsistent();
    expectBalancesConsistent();
}

// Scans against half a piece of stock under both cs_kc settings, then repeated scans with
// cs_barcode off and on.
TEST_F(SalesTest, ScanQuestionsAndRepeatedScansByParameter)
{
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 0.5, 4); // half a piece counts as short

    TEntryDoc doc = newEntry();
    // With cs_kc 0 the shortage is refused and no question is asked.
    setParam(QStringLiteral("cs_kc"), 0);
    EXPECT_EQ(scanSaleBarcode(doc, kCustomer, QStringLiteral("6901")).message, QStringLiteral("库存数量小于销售数量，不能出库！"));
    setParam(QStringLiteral("cs_kc"), 1);
    // With cs_kc 1 the shortage is asked; No writes no line.
    prompt.answers = {false};
    EXPECT_FALSE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6901")).ok);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"));
    EXPECT_EQ(entryLineCount(saleKind(), doc.number), 0);

    // An extra barcode whose goods is gone finds nothing and writes nothing.
    execSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_tmbz,g_sptm) values ('GONE','','6999')"));
    EXPECT_EQ(scanSaleBarcode(doc, kCustomer, QStringLiteral("6999")).message, QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    EXPECT_EQ(entryLineCount(saleKind(), doc.number), 0);

    // With cs_barcode 0 the two scans give two lines of 1 each.
    setParam(QStringLiteral("cs_barcode"), 0);
    ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6901")).ok);
    ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6901")).ok);
    EXPECT_EQ(entryLineCount(saleKind(), doc.number), 2);
    setParam(QStringLiteral("cs_barcode"), 1);
    // Back with cs_barcode 1, the scan adds to the first line of A, so the lines read 2 and 1,
    // each at 10 with a cost of 4 a piece.
    setParam(QStringLiteral("cs_zjews"), 1);
    setParam(QStringLiteral("cs_jews"), 0);
    ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6901")).ok);
    EXPECT_EQ(rows(QStringLiteral("select ls_sl,ls_zje,ls_zcb from jxc_lsxssp where gl_djh=? order by id"), {doc.number}),
              (TableRows{{2.0, 20.0, 8.0}, {1.0, 10.0, 4.0}}));
}

// Runs the four line-writing paths alike against a number that another operator has reached
// meanwhile, and checks that the entry moves, the move is reported once and the other operator's
// line stays.
TEST_F(SalesTest, EveryPathThatWritesLinesMovesTheOperatorsEarlierLinesAndThePayment)
{
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    goods(QStringLiteral("K"), 50, QString());
    addOpening(QStringLiteral("A"), dayText(-30), 100, 4);
    execSql(QStringLiteral("update jxc_goods set g_tssp=1 where g_sn='K'"));
    // K is a kit taking 2 of A, so the kit path writes A through the bill.
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,a_name) values ('K','A',2,'','')"));

    using Path = std::function<void(TEntryDoc&)>;
    // Each path writes lines its own way: a scan, a kit issue, a picker add with a basket commit,
    // and a sheet import.
    const QList<std::pair<const char*, Path>> paths = {
        {"barcode", [](TEntryDoc& d) { ASSERT_TRUE(scanSaleBarcode(d, kCustomer, QStringLiteral("6901")).ok); }},
        {"kit", [](TEntryDoc& d) { ASSERT_TRUE(issueSaleKit(d, kCustomer, QStringLiteral("K"), 1).ok); }},
        {"picker",
         [](TEntryDoc& d) {
             ASSERT_TRUE(salePickerAddDirect({QStringLiteral("A")}, 1, {kCustomer, d.date}, d.number).ok);
             ASSERT_TRUE(commitSaleBasket(&d).ok);
         }},
        {"import",
         [](TEntryDoc& d) {
             TLineImportRun run;
             // The row's columns: serial, name, price, discount, quantity, note.
             ASSERT_TRUE(stageSaleImport({{QStringLiteral("A"), QStringLiteral("商品A"), QStringLiteral("10"), QString(),
                                           QStringLiteral("1"), QString()}},
                                         &run)
                             .ok);
             ASSERT_TRUE(commitSaleImport(d, run).ok);
         }},
    };
    for (const auto& [name, path] : paths) {
        SCOPED_TRACE(name);
        // Each path starts from an empty line table and no recorded moves.
        execSql(QStringLiteral("delete from jxc_lsxssp"));
        gMoves.clear();
        TEntryDoc mine = newEntry();
        ASSERT_TRUE(scanSaleBarcode(mine, kCustomer, QStringLiteral("6901")).ok); // an earlier line
        const QString start = mine.number;
        // Another operator's line reaches the same number meanwhile.
        execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,a_name,ls_dzl,ls_zsl,g_zhxs,t_zp) "
                               "values (?,'A',10,1,10,'小王',1,1,1,'')"),
                {start});
        // Running the path is what finds start taken and moves admin's lines.
        path(mine);
        // The write left the entry on a new number and reported that one move to the hook.
        EXPECT_NE(mine.number, start);
        EXPECT_EQ(gMoves, QStringList{start + QStringLiteral("->") + mine.number});
        // None of admin's lines stay on start, while the other operator's single line is left
        // where it was.
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_lsxssp where gl_djh=? and a_name='admin'"), {start}),
                  QStringLiteral("0"));
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_lsxssp where gl_djh=? and a_name='小王'"), {start}),
                  QStringLiteral("1"));
        // The earlier line came along.
        EXPECT_GE(getSqlDouble(QStringLiteral("select sum(ls_sl) from jxc_lsxssp where gl_djh=?"), {mine.number}), 2);
    }
}

TEST_F(SalesTest, AuditQuestionsFollowTheSettlementChosen)
{
    goods(QStringLiteral("A"), 100, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 100, 40);
    // The customer has 300 paid in advance: a return of goods worth 300 with nothing paid back.
    audit(newSalesReturn(dayText(-5), kCustomer, {DocLine(QStringLiteral("A"), 3, 100)}, 0));
    ASSERT_DOUBLE_EQ(customerBalance(kCustomer), -300);
    const QString prepaidQ = QStringLiteral("该客户当前的预付款余额为：300，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？");

    struct Case
    {
        const char* name;
        int stored;     // the settlement saved with the sale
        int chosen;     // the settlement chosen in the audit dialog
        double paid;
        bool asked;     // the prepaid question
    };
    // Each sale is 5 × 100 = 500, and the settlement chosen in the dialog decides, not the stored
    // one: to the balance with 0 paid is asked, as 500 exceeds the 300 credit; with 200 paid, the
    // rest of 300 is covered, so nothing is asked.
    const QList<Case> cases = {
        {"rest to the balance, not covered", 1, 1, 0, true},
        {"rest to the balance, covered", 1, 1, 200, false},
        {"saved as paid, audited with the rest to the balance", 0, 1, 0, true},
        {"saved with the rest to the balance, audited as paid", 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString djh = newSale(dayText(0), kCustomer, {DocLine(QStringLiteral("A"), 5, 100)}, c.stored, 0);
        prompt.questions.clear();
        // No to the prepaid question leaves the sale pending.
        prompt.answers = {false};
        const TDocOutcome r = auditSaleWithSettlement(djh, c.paid, c.chosen, QString());
        EXPECT_EQ(prompt.questions.contains(prepaidQ), c.asked);
        EXPECT_EQ(r.ok, !c.asked);
        EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), djh), c.asked ? QStringLiteral("0")
                                                                                               : QStringLiteral("1"));
        // An audited case is cancelled again, so the 300 credit holds for the next case.
        if (r.ok) {
            prompt.answers.clear();
            gHandOff.unpostResult.clear();
            unpostSale(djh);
        }
        // The rows are removed, so the next case's sale starts alone.
        execSql(QStringLiteral("delete from jxc_lsxsd where gl_djh=?"), {djh});
        execSql(QStringLiteral("delete from jxc_lsxssp where gl_djh=?"), {djh});
    }

    // The window's audit of a sale saved with the rest to the balance asks the same, and so does
    // its save; without cs_cs001 nothing is asked.
    const QString pending = newSale(dayText(0), kCustomer, {DocLine(QStringLiteral("A"), 5, 100)}, 1, 0);
    // Saved to the balance with 0 paid: 500 against the 300 credit is asked, and No refuses the
    // audit.
    prompt.questions.clear();
    prompt.answers = {false};
    EXPECT_EQ(auditPendingSale(pending), AuditResult::Refused);
    EXPECT_EQ(prompt.questions, QStringList{prepaidQ});
    TEntryDoc doc = newEntry();
    ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6901")).ok);
    setParam(QStringLiteral("cs_jews"), 2);
    prompt.questions.clear();
    prompt.answers = {false};
    const TSaleSaveResult refused = saveSale(doc, saveInput(1, 0)); // 100 owed, 300 prepaid: covered
    EXPECT_FALSE(refused.outcome.ok);
    EXPECT_EQ(prompt.questions.size(), 1); // only the save confirmation, answered No
    // With cs_cs001 0 the same audit posts without a question.
    setParam(QStringLiteral("cs_cs001"), 0);
    prompt.questions.clear();
    prompt.answers = {true};
    EXPECT_EQ(auditPendingSale(pending), AuditResult::Posted);
    EXPECT_TRUE(prompt.questions.isEmpty());
}

TEST_F(SalesTest, StockShortageAtAuditIsAskedOrRefusedBySetting)
{
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 2, 4);
    // 3 sold against 2 in stock.
    const QString djh = newSale(dayText(0), kCustomer, {DocLine(QStringLiteral("A"), 3, 10)});
    setParam(QStringLiteral("cs_kc"), 0);
    prompt.messages.clear();
    // cs_kc 0 refuses with one message naming the goods.
    EXPECT_EQ(auditPendingSale(djh), AuditResult::Refused);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.first().contains(QStringLiteral("“A”")));
    setParam(QStringLiteral("cs_kc"), 1);
    prompt.answers = {false};
    EXPECT_EQ(auditPendingSale(djh), AuditResult::Refused);
    // No leaves the stock untouched at 2.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 2);
    prompt.answers = {true};
    EXPECT_EQ(auditPendingSale(djh), AuditResult::Posted);
    // Yes posts the sale, and stock goes to 2 − 3 = −1.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), -1);
}

TEST_F(SalesTest, PaidDifferenceAtSaveAndInTheAuditDialog)
{
    goods(QStringLiteral("A"), 60, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 40, QStringLiteral("6902"));
    addOpening(QStringLiteral("A"), dayText(-30), 10, 30);
    addOpening(QStringLiteral("B"), dayText(-30), 10, 20);
    struct Case
    {
        const char* xsjgts;
        double storedOwed;
        QList<double> lines; // A, B, pseudo
        double discount;     // ls_yhje after the audit
    };
    // A at 60 and B at 40 owe 100, and 90 is paid. With cs_xsjgts 1 the 10 stays as a −10 pseudo
    // line and becomes ls_yhje 10 at the audit; with 0 it comes off the lines, 5 from each, so
    // owed is saved as 90 and nothing is left as a discount.
    for (const Case& c : {Case{"1", 100, {60, 40, -10}, 10}, Case{"0", 90, {55, 35}, 0}}) {
        SCOPED_TRACE(c.xsjgts);
        setParam(QStringLiteral("cs_xsjgts"), QString::fromLatin1(c.xsjgts));
        TEntryDoc doc = newEntry();
        ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6901")).ok);
        ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6902")).ok);
        const TSaleSaveResult saved = saveSale(doc, saveInput(0, 90));
        ASSERT_TRUE(saved.outcome.ok);
        EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ls_yfje from jxc_lsxsd where gl_djh=?"), {saved.number}), c.storedOwed);
        QList<double> lines;
        for (const QVariantList& r : rows(QStringLiteral("select ls_zje from jxc_lsxssp where gl_djh=? order by id"), {saved.number}))
            lines << r.first().toDouble();
        EXPECT_EQ(lines, c.lines);
        ASSERT_TRUE(auditSaleWithSettlement(saved.number, 90, 0, QString()).ok);
        EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ls_yhje from jxc_lsxsd where gl_djh=?"), {saved.number}), c.discount);
        // Either way the customer owes nothing after paying 90.
        EXPECT_DOUBLE_EQ(customerBalance(kCustomer), 0);
        expectBalancesConsistent();
    }
}

TEST_F(SalesTest, LineDialogGiftDialogAndGridEditsOnEntryAndPendingLines)
{
    goods(QStringLiteral("B"), 2, QStringLiteral("6902"));
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_sj) values ('B','箱','6902X',12,22)"));
    addOpening(QStringLiteral("B"), dayText(-30), 100, 1.5);
    // Discounts under 0.7 are not accepted.
    setParam(QStringLiteral("cs_zdzk"), QStringLiteral("0.7"));
    setParam(QStringLiteral("cs_xsje"), QStringLiteral("0"));

    // A line of the entry tab rewritten in boxes; a zero price with an amount sets the price.
    TEntryDoc doc = newEntry();
    // The scan's value is the id of the base-unit line of B it wrote.
    const qint64 id = scanSaleBarcode(doc, kCustomer, QStringLiteral("6902")).value.toLongLong();
    const TSaleTarget target{kCustomer, doc.date};
    TSaleLineInit init = saleLineInit(TSaleLineMode::Entry, QStringLiteral("B"), target, id);
    EXPECT_EQ(init.units, (QStringList{QStringLiteral("个"), QStringLiteral("箱")}));
    EXPECT_DOUBLE_EQ(init.cost, 1.5);
    // Price 0 with amount 66 for 3 boxes sets the price to 66 / 3 = 22; the box unit gives 36
    // pieces, factor 12, the box barcode and a box cost of 1.5 × 12 = 18.
    TSaleLineInput in{QStringLiteral("B"), 0, 1, 3, 66, QStringLiteral("箱"), QStringLiteral("a'b"), QStringLiteral("L1"),
                      QStringLiteral("K9"), init.cost, init.g_kc};
    ASSERT_TRUE(saveSaleLine(TSaleLineMode::Entry, id, in).ok);
    // The text fields are stored as safeText gives them, and the piece cost stays in ls_cbj2.
    EXPECT_EQ(rows(QStringLiteral("select ls_dj,ls_sl,ls_zsl,g_zhxs,dw_name,g_sptm,ls_zje,ls_cbj,ls_zcb,ls_cbj2,t_ph,t_lh,t_khdh "
                                  "from jxc_lsxssp where id=?"),
                   {id}),
              (TableRows{{22.0, 3.0, 36.0, 12.0, QStringLiteral("箱"), QStringLiteral("6902X"), 66.0, 18.0, 54.0, 1.5,
                          safeText(QStringLiteral("a'b")), QStringLiteral("L1"), QStringLiteral("K9")}}));

    // Grid edits: quantity 0 counts as 1 and the cost follows; a discount below the minimum is none.
    EXPECT_TRUE(setSaleLineQty(id, QStringLiteral("0"), false).ok);
    EXPECT_TRUE(setSaleLineDiscount(id, QStringLiteral("0.5")).ok);
    EXPECT_EQ(rows(QStringLiteral("select ls_sl,ls_zsl,ls_zcb,ls_zje,ls_dzl from jxc_lsxssp where id=?"), {id}),
              (TableRows{{1.0, 12.0, 18.0, 22.0, 1.0}}));
    EXPECT_TRUE(setSaleLineDiscount(id, QStringLiteral("0.8")).ok);
    // A negative price is stored as 0, which zeroes the amount and keeps the 0.8 discount.
    EXPECT_TRUE(setSaleLinePrice(id, QStringLiteral("-5"), false).ok);
    EXPECT_EQ(rows(QStringLiteral("select ls_dj,ls_zje,ls_dzl from jxc_lsxssp where id=?"), {id}), (TableRows{{0.0, 0.0, 0.8}}));

    // A pending sale entered by another operator: the line dialog and the gift dialog take the
    // current operator and recompute the sale's amounts.
    const QString pending = newSale(dayText(-1), kCustomer, {DocLine(QStringLiteral("B"), 2, 2), DocLine(QStringLiteral("B"), 1, 0, 1,
                                                                                                         QStringLiteral("(赠品)"))},
                                    1, 4, QStringLiteral("小王"));
    // The pending sale above: day −1, a line of 2 at 2 and a gift of 1, settlement 1 with 4 paid,
    // entered by another operator; its target gives the stored customer and date.
    const TSaleTarget pt = pendingSaleTarget(pending);
    EXPECT_EQ(pt.customer, kCustomer);
    EXPECT_EQ(pt.date, dayText(-1));
    const QList<QVariantList> ids = rows(QStringLiteral("select id from jxc_lsxssp where gl_djh=? order by id"), {pending});
    const qint64 saleLine = ids.at(0).first().toLongLong();
    const qint64 giftLine = ids.at(1).first().toLongLong();
    TSaleLineInput p{QStringLiteral("B"), 2.5, 1, 4, 10, QString(), {}, {}, {}, 1.5, 100};
    // Price 2.5 × 4 = 10 becomes both owed and paid, the paid following the lines with cs_xsje 0.
    ASSERT_TRUE(saveSaleLine(TSaleLineMode::Pending, saleLine, p).ok);
    EXPECT_EQ(rows(QStringLiteral("select ls_yfje,ls_sfje from jxc_lsxsd where gl_djh=?"), {pending}), (TableRows{{10.0, 10.0}}));
    // The gift line at 2 pieces costs 1.5 × 2 = 3 and keeps its gift mark; both lines now carry
    // admin.
    ASSERT_TRUE(saveGiftLine(TSaleLineMode::Pending, giftLine, pt, {QStringLiteral("B"), 2, {}, {}, {}, 100}).ok);
    EXPECT_EQ(rows(QStringLiteral("select a_name,ls_dj,ls_zje,ls_dzl,ls_sl,ls_cbj,ls_zcb,t_zp from jxc_lsxssp where gl_djh=? "
                                  "order by id"),
                   {pending}),
              (TableRows{{QStringLiteral("admin"), 2.5, 10.0, 1.0, 4.0, 1.5, 6.0, QString()},
                         {QStringLiteral("admin"), 0.0, 0.0, 1.0, 2.0, 1.5, 3.0, QStringLiteral("(赠品)")}}));
    // A gift above the stock shown is asked whatever cs_kc says.
    setParam(QStringLiteral("cs_kc"), 0);
    prompt.answers = {false};
    // A quantity of 3 against the 2 passed in as stock.
    EXPECT_FALSE(saveGiftLine(TSaleLineMode::Pending, giftLine, pt, {QStringLiteral("B"), 3, {}, {}, {}, 2}).ok);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?"));

    // The pending grid's quantity edit keeps the amounts in step too.
    EXPECT_TRUE(setSaleLineQty(saleLine, QStringLiteral("2"), true).ok);
    // 2 × 2.5 = 5 for both owed and paid.
    EXPECT_EQ(rows(QStringLiteral("select ls_yfje,ls_sfje from jxc_lsxsd where gl_djh=?"), {pending}), (TableRows{{5.0, 5.0}}));

    // Deleting the sale line leaves the gift and amounts of 0; deleting the gift deletes the sale.
    prompt.answers.clear();
    prompt.defaultAnswer = true;
    // Removing the only sale line keeps the sale with its gift line, and the value kept comes back
    // with owed and paid at 0.
    TDocOutcome del = deletePendingSaleLine(saleLine);
    EXPECT_EQ(del.value, QStringLiteral("kept"));
    EXPECT_EQ(rows(QStringLiteral("select ls_yfje,ls_sfje from jxc_lsxsd where gl_djh=?"), {pending}), (TableRows{{0.0, 0.0}}));
    // Removing the last line deletes the header too, and the log records the deletion with the
    // number.
    del = deletePendingSaleLine(giftLine);
    EXPECT_EQ(del.value, QStringLiteral("deleted"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_lsxsd where gl_djh=?"), {pending}), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("因删除单据的所有商品而删除商品销售单：") + pending);
}

TEST_F(SalesTest, ImportChecksEveryRowAndStagesNoNumberAsAText)
{
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 20, QStringLiteral("6902"));
    addOpening(QStringLiteral("A"), dayText(-30), 10, 4);
    // The columns are serial, name, price, discount, quantity, note. The first two rows import,
    // the second despite a differing name; each of the other six fails one check.
    const QList<QStringList> sheet = {
        {QStringLiteral("A"), QStringLiteral("商品A"), QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("备")},
        {QStringLiteral("B"), QStringLiteral("别名"), QStringLiteral("20"), QStringLiteral("0.9"), QStringLiteral("2")},
        {QStringLiteral("Z'"), QStringLiteral("不存在"), QStringLiteral("1"), QString(), QStringLiteral("1")},
        {QStringLiteral("A"), QStringLiteral("商品A"), QStringLiteral("十元"), QString(), QStringLiteral("1")},
        {QStringLiteral("A"), QStringLiteral("商品A"), QStringLiteral("-1"), QString(), QStringLiteral("1")},
        {QStringLiteral("A"), QStringLiteral("商品A"), QString(), QString(), QStringLiteral("两个")},
        {QStringLiteral("A"), QStringLiteral("商品A"), QString(), QString(), QString()},
        {QStringLiteral("A"), QStringLiteral("商品A"), QString(), QString(), QStringLiteral("0")},
    };
    TLineImportRun run;
    ASSERT_TRUE(stageSaleImport(sheet, &run).ok);
    EXPECT_EQ(run.read, 8);
    EXPECT_EQ(run.failed, 6);
    // ghs_sn holds the row status: 0 importable, 1 imported with a name warning, 2 refused. A
    // discount of 0 is stored as 1, and B comes to 20 × 2 × 0.9 = 36 with no cost, as it has no
    // opening stock.
    EXPECT_EQ(rows(QStringLiteral("select ghs_sn,ts_note,ts_dj,ts_dzl,ts_sl,ts_zje,ts_cbj,ts_zcb from jxc_tempspxf where a_name='admin' "
                                  "order by id")),
              (TableRows{{QStringLiteral("0"), QStringLiteral("可顺利导入"), 10.0, 1.0, 3.0, 30.0, 4.0, 12.0},
                         {QStringLiteral("1"), QStringLiteral("商品名称和编号不一致"), 20.0, 0.9, 2.0, 36.0, 0.0, 0.0},
                         {QStringLiteral("2"), QStringLiteral("商品不存在"), 1.0, 1.0, 1.0, 1.0, 0.0, 0.0},
                         {QStringLiteral("2"), QStringLiteral("单价不是有效的数字"), 0.0, 1.0, 1.0, 0.0, 4.0, 4.0},
                         {QStringLiteral("2"), QStringLiteral("单价不能为负数"), -1.0, 1.0, 1.0, -1.0, 4.0, 4.0},
                         {QStringLiteral("2"), QStringLiteral("数量不是有效的数字"), 0.0, 1.0, 0.0, 0.0, 4.0, 0.0},
                         {QStringLiteral("2"), QStringLiteral("数量不能为空"), 0.0, 1.0, 0.0, 0.0, 4.0, 0.0},
                         {QStringLiteral("2"), QStringLiteral("数量不能为零或负数"), 0.0, 1.0, 0.0, 0.0, 4.0, 0.0}}));
    TEntryDoc doc = newEntry();
    const TDocOutcome done = commitSaleImport(doc, run);
    ASSERT_TRUE(done.ok);
    EXPECT_EQ(done.value, QStringLiteral("导入完毕\r\n\r\n共8条记录\r\n\r\n成功导入2条\r\n\r\n失败6条\r\n\r\n重复的商品不能导入！"));
    // The note column lands in t_ph.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,ls_cbj,ls_cbj2,t_ph from jxc_lsxssp where gl_djh=? order by id"),
                   {doc.number}),
              (TableRows{{QStringLiteral("A"), 10.0, 3.0, 30.0, 1.0, 4.0, 4.0, QStringLiteral("备")},
                         {QStringLiteral("B"), 20.0, 2.0, 36.0, 0.9, 0.0, 0.0, QString()}}));
    // Committing removes the operator's staging rows.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name='admin'")), QStringLiteral("0"));
    EXPECT_EQ(commitSaleImport(doc, TLineImportRun{}).message, QStringLiteral("模板中没有数据，不能进行导入操作！"));
}

TEST_F(SalesTest, PickerBatchAnswersBasketEditsAndTheGiftPicker)
{
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 20, QStringLiteral("6902"));
    goods(QStringLiteral("C"), 30, QStringLiteral("6903"));
    goods(QStringLiteral("G"), 5, QStringLiteral("6905"));
    execSql(QStringLiteral("update jxc_goods set g_iszp=1 where g_sn='G'"));
    addOpening(QStringLiteral("A"), dayText(-30), 10, 4);
    TEntryDoc doc = newEntry();
    const TSaleTarget target{kCustomer, doc.date};
    ASSERT_TRUE(scanSaleBarcode(doc, kCustomer, QStringLiteral("6901")).ok); // A is on the sale already

    // B and C have no stock: with negative stock allowed the first short goods asks once and the
    // answer holds for the batch; A's duplicate is asked once too.
    prompt.questions.clear();
    prompt.answers = {true, false}; // duplicate: Yes; short stock: No
    // A is asked about as a duplicate and added; B is short and answered No, and that answer holds
    // for C, so the value counts 1 goods added.
    TDocOutcome added = salePickerAddDirect({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 2, target, doc.number);
    ASSERT_TRUE(added.ok);
    EXPECT_EQ(added.value, QStringLiteral("1"));
    EXPECT_EQ(prompt.questions, (QStringList{QStringLiteral("该商品已添加，需要重复添加吗？"),
                                             QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?")}));
    // Negative stock refused: the picker lists only goods in stock, and the batch says so once.
    setParam(QStringLiteral("cs_kc"), QStringLiteral("0"));
    TSalePickerFilter all;
    // With cs_kc 0 the count covers A alone, the one goods in stock.
    EXPECT_EQ(salePickerGoodsCount(all), 1);
    prompt.messages.clear();
    prompt.answers = {false};
    added = salePickerAddDirect({QStringLiteral("B"), QStringLiteral("C")}, 1, target, doc.number);
    // Neither goods is added, and the refusal is shown once for both.
    EXPECT_EQ(added.value, QStringLiteral("0"));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("库存数量小于销售数量，不能销售！")});
    EXPECT_EQ(salePickerAddDirect({QStringLiteral("A")}, 0, target, doc.number).message, QStringLiteral("默认添加数量必须大于0！"));

    // Basket edits: quantity 0 is 1 with the cost following; a discount below the minimum is none.
    setParam(QStringLiteral("cs_zdzk"), QStringLiteral("0.7"));
    // The operator's one basket row, the A from the picker.
    const qint64 row = getSqlValue(QStringLiteral("select id from jxc_tempspxf where a_name='admin'")).toLongLong();
    // Quantity 0 becomes 1 piece costing 4 for 10, and the 0.5 discount becomes 1.
    setSaleBasketQty(row, QStringLiteral("0"));
    setSaleBasketDiscount(row, QStringLiteral("0.5"));
    EXPECT_EQ(rows(QStringLiteral("select ts_sl,ts_zsl,ts_zcb,ts_zje,ts_dzl from jxc_tempspxf where id=?"), {row}),
              (TableRows{{1.0, 1.0, 4.0, 10.0, 1.0}}));
    setSaleBasketDiscount(row, QStringLiteral("0.9"));
    // 20 × 0.9 = 18, with the 0.9 kept.
    setSaleBasketPrice(row, QStringLiteral("20"));
    EXPECT_EQ(rows(QStringLiteral("select ts_dj,ts_zje from jxc_tempspxf where id=?"), {row}), (TableRows{{20.0, 18.0}}));

    // The gift picker offers gift goods only; without stock it refuses them.
    TSalePickerFilter gifts;
    gifts.giftsOnly = true;
    setParam(QStringLiteral("cs_kc"), QStringLiteral("1"));
    const QList<TSalePickerRow> g = salePickerGoodsPage(gifts, 0);
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g.first().g_sn, QStringLiteral("G"));
    setParam(QStringLiteral("cs_kc"), QStringLiteral("0"));
    // G has no stock, so with cs_kc 0 both the check and the direct add refuse it.
    EXPECT_EQ(giftPickerCheck(QStringLiteral("G")).message, QStringLiteral("库存为零不能销售！"));
    EXPECT_EQ(giftPickerAddDirect(QStringLiteral("G"), target).message, QStringLiteral("库存数量小于出库数量，不能出库！"));
    setParam(QStringLiteral("cs_kc"), QStringLiteral("1"));
    prompt.answers = {true};
    // With cs_kc 1 the shortage is asked, and Yes adds the gift.
    ASSERT_TRUE(giftPickerAddDirect(QStringLiteral("G"), target).ok);
    ASSERT_TRUE(commitSaleBasket(&doc).ok);
    // The scan's A at 10, the picker's A at 20 × 0.9 and the gift G at 0.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ls_dj,ls_sl,ls_zje,ls_dzl,t_zp from jxc_lsxssp where gl_djh=? order by id"), {doc.number}),
              (TableRows{{QStringLiteral("A"), 10.0, 1.0, 10.0, 1.0, QString()},
                         {QStringLiteral("A"), 20.0, 1.0, 18.0, 0.9, QString()},
                         {QStringLiteral("G"), 0.0, 1.0, 0.0, 1.0, QStringLiteral("(赠品)")}}));
    // Goods on the sale's entry lines are not moved by a commit into a pending sale.
    const QString pending = newSale(dayText(-1), kCustomer, {DocLine(QStringLiteral("A"), 1, 10)}, 1, 10);
    // A commit with no entry document goes into the pending sale named, and owed and paid become
    // 10 + 3 × 10 = 40.
    ASSERT_TRUE(salePickerAddDirect({QStringLiteral("A")}, 3, pendingSaleTarget(pending), pending).ok);
    ASSERT_TRUE(commitSaleBasket(nullptr, pending).ok);
    EXPECT_EQ(rows(QStringLiteral("select ls_yfje,ls_sfje from jxc_lsxsd where gl_djh=?"), {pending}), (TableRows{{40.0, 40.0}}));
}

TEST_F(SalesTest, ChangeOfDateCustomerAndNoteOfAPendingSale)
{
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    addCustomer(QStringLiteral("300002"), QStringLiteral("城西超市"));
    const QString djh = newSale(dayText(0), kCustomer, {DocLine(QStringLiteral("A"), 1, 10)});
    // Only the note: the number stays.
    TDocOutcome r = changePendingSale(djh, proposeNumberForDate(djh, dayText(0), dayText(0)), dayText(0), kCustomer,
                                      QStringLiteral("改备注"));
    // The date proposed is the same day, so the number comes back unchanged.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, djh);
    EXPECT_TRUE(gMoves.isEmpty());
    // Another day and customer: the day's next number, the lines and the payment along.
    const QString day = dayText(-3);
    const QString proposed = proposeNumberForDate(djh, dayText(0), day);
    r = changePendingSale(djh, proposed, day, QStringLiteral("300002"), QStringLiteral("改期"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, proposed);
    // One move is reported, from the old number to the new one.
    EXPECT_EQ(gMoves, QStringList{djh + QStringLiteral("->") + proposed});
    EXPECT_EQ(rows(QStringLiteral("select ls_xsrq,kh_sn,ls_note from jxc_lsxsd where gl_djh=?"), {proposed}),
              (TableRows{{day, QStringLiteral("300002"), QStringLiteral("改期")}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_lsxssp where gl_djh=?"), {proposed}), QStringLiteral("1"));
    audit(proposed);
    // Once audited, the sale refuses any change.
    EXPECT_EQ(changePendingSale(proposed, proposed, day, kCustomer, QString()).message,
              QStringLiteral("单据：%1 已经审核，不能修改！").arg(proposed));
}

TEST_F(SalesTest, TheEntryGridShowsBarcodeRemarkGiftMarkAndDiscountedPrice)
{
    goods(QStringLiteral("C"), 6, QStringLiteral("6903"));
    execSql(QStringLiteral("insert into jxc_goodstm (g_sn,g_tmbz,g_sptm) values ('C','红色','6903R')"));
    addOpening(QStringLiteral("C"), dayText(-30), 10, 3);
    TEntryDoc doc = newEntry();
    const qint64 id = scanSaleBarcode(doc, kCustomer, QStringLiteral("6903R")).value.toLongLong();
    EXPECT_TRUE(setSaleLineDiscount(id, QStringLiteral("0.5")).ok);
    ASSERT_TRUE(saveGiftLine(TSaleLineMode::BasketAdd, 0, {kCustomer, doc.date}, {QStringLiteral("C"), 1, {}, {}, {}, 10}).ok);
    ASSERT_TRUE(commitSaleBasket(&doc).ok);
    TSharedQuery q(QStringLiteral("Q_Lsxssp"));
    openSaleEntryLines(doc.number, &q);
    ASSERT_EQ(q.rowCount(), 2);
    EXPECT_EQ(q.text(0, QStringLiteral("g_name")), QStringLiteral("商品C 红色"));
    EXPECT_DOUBLE_EQ(q.text(0, QStringLiteral("sj")).toDouble(), 3);
    EXPECT_EQ(q.text(1, QStringLiteral("g_name")), QStringLiteral("商品C(赠品)"));
    EXPECT_DOUBLE_EQ(saleEntryOwed(doc.number), 3);
}

// Without an observer installed, a change of date carries the operator's wallet payment along
// with the sale (and leaves another operator's record where it is).
TEST_F(SalesTest, APaymentRecordFollowsItsSaleToANewNumber)
{
    setSaleRenumberHook(nullptr);
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    const QString djh = newSale(dayText(0), kCustomer, {DocLine(QStringLiteral("A"), 1, 10)});
    // The operator's payment row uses the sale number as out_trade_no; another operator's row sits
    // on the same sale.
    execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,out_trade_no,total_fee,a_name) values (?,?,?,?)"),
            {djh, djh, 10, gSession.a_name});
    execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,out_trade_no,total_fee,a_name) values (?,?,?,?)"),
            {djh, djh + QStringLiteral("9"), 5, QStringLiteral("别人")});
    const QString day = dayText(-3);
    const QString proposed = proposeNumberForDate(djh, dayText(0), day);
    const TDocOutcome r = changePendingSale(djh, proposed, day, kCustomer, QString());
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    // The operator's row now points at the new number.
    EXPECT_EQ(rows(QStringLiteral("select gl_djh,out_trade_no from jxc_wxfk where a_name=?"), {gSession.a_name}),
              (TableRows{{proposed, djh}}))
        << "the record moves with the sale; the number the gateway knows stays";
    EXPECT_EQ(getSqlValue(QStringLiteral("select gl_djh from jxc_wxfk where a_name='别人'")), djh);
}

TEST_F(SalesTest, TheAuditDialogShowsThePendingSaleAsStored)
{
    goods(QStringLiteral("A"), 60, QStringLiteral("6901"));
    // 3 × 10 = 30 owed, settlement 1, 12.5 paid.
    const QString djh = newSale(dayText(-1), kCustomer, {DocLine(QStringLiteral("A"), 3, 10)}, 1, 12.5);
    execSql(QStringLiteral("update jxc_lsxsd set ls_note='月底结' where gl_djh=?"), {djh});
    const TDocAuditView v = saleAuditView(djh);
    ASSERT_TRUE(v.found);
    EXPECT_EQ(v.number, djh);
    EXPECT_EQ(v.partner, kCustomer);
    EXPECT_EQ(v.partnerName, kCustomerName);
    EXPECT_EQ(v.note, QStringLiteral("月底结"));
    EXPECT_EQ(v.settlement, 1);
    EXPECT_DOUBLE_EQ(v.paid, 12.5);
    // Date, author and payable match the stored header.
    EXPECT_EQ(rows(QStringLiteral("select ls_xsrq,a_name,ls_yfje from jxc_lsxsd where gl_djh=?"), {djh}),
              (TableRows{{v.date, v.author, v.payable}}));
    EXPECT_DOUBLE_EQ(v.payable, 30);

    // An unknown number comes back with found false, empty texts and zero amounts.
    const TDocAuditView none = saleAuditView(QStringLiteral("XS999999"));
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.partnerName.isEmpty());
    EXPECT_DOUBLE_EQ(none.payable, 0);
}

TEST_F(SalesTest, PendingAmountsFollowTheLinesAndKeepPaidOnlyInModeOneWithTheSetting)
{
    goods(QStringLiteral("A"), 60, QStringLiteral("6901"));
    struct Case
    {
        int mode;
        const char* xsje;
        double paid; // ls_sfje after the recompute
    };
    // Mode 1 with cs_xsje 1 keeps the 7 paid; the other two recompute paid as the sum of all
    // lines, 30 − 5 = 25.
    for (const Case& c : {Case{1, "1", 7}, Case{1, "0", 25}, Case{0, "1", 25}}) {
        SCOPED_TRACE(testing::Message() << c.mode << c.xsje);
        setParam(QStringLiteral("cs_xsje"), QString::fromLatin1(c.xsje));
        const QString djh = newSale(dayText(-1), kCustomer, {DocLine(QStringLiteral("A"), 3, 10)}, c.mode, 7);
        // A pseudo line of −5 and a paid amount of 7 are set by hand before the recompute.
        execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_zje,a_name) values (?,'00000000',-5,'admin')"), {djh});
        execSql(QStringLiteral("update jxc_lsxsd set ls_sfje=7 where gl_djh=?"), {djh});
        updateSaleCheckShdjYfje(djh);
        // Owed leaves the pseudo goods out; paid takes every line.
        EXPECT_EQ(rows(QStringLiteral("select ls_yfje,ls_sfje from jxc_lsxsd where gl_djh=?"), {djh}), (TableRows{{30.0, c.paid}}));
    }
}
