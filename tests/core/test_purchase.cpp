// The purchase receipt road through the core calls the windows make: barcode entry, the line
// dialog, the picker, save, audit with settlement, cancel of audit and re-dating; the settlement
// modes; two operators entering under one provisional number.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/ledger/posting.h"
#include "core/documents/purchase.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"

#include <QDate>

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kSupplierName = QStringLiteral("宁波紧固件制造厂");

// Every test starts from the ledger fixture with one supplier registered and the purchase
// parameters fixed. Tests that need another setting change it themselves, and tests that want a No
// queue it in prompt.answers.
class PurchaseTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Every confirmation the core asks is answered Yes unless a test queues its own answers,
        // so save and audit questions never stop a flow.
        prompt.defaultAnswer = true;
        addSupplier(kSupplier, kSupplierName);
        setParam(QStringLiteral("cs_cgdj"), 2); // preset purchase price
        setParam(QStringLiteral("cs_shdj"), 0); // save leaves the receipt pending
        setParam(QStringLiteral("cs_fzdw"), 1);
        setParam(QStringLiteral("cs_barcode"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
    }

    // Adds a goods row named 商品 plus its code, then writes the preset purchase price and the
    // barcode. With cs_cgdj at 2, that price is what a scanned or picked line starts at.
    static void goods(const QString& sn, double presetPrice, const QString& barcode = QString())
    {
        addGoods(sn, QStringLiteral("商品") + sn);
        execSql(QStringLiteral("update jxc_goods set g_jj=?,g_sptm=? where g_sn=?"), {presetPrice, barcode, sn});
    }
    // Adds a second unit for the goods with its own barcode and conversion factor, and the one
    // price goes into all three price columns. With factor 12, a line of 2 in this unit counts as
    // 24 base pieces.
    static void extraUnit(const QString& sn, const QString& unit, double factor, double price, const QString& barcode)
    {
        execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_scjj,g_pjjj) values (?,?,?,?,?,?,?)"),
                {sn, unit, barcode, factor, price, price, price});
    }
    // Nothing is saved under the provisional number, so two calls for one date before any line
    // exists return the same number; the clash tests depend on that.
    static TEntryDoc newEntry(const QString& date = dayText(0))
    {
        return {provisionalNumber(purchaseReceiptKind(), date), date};
    }
    // Only settlement mode and paid amount vary between callers; the supplier fields always name
    // the fixture's supplier, so the missing-supplier case blanks the name afterwards.
    static TPurchaseSaveInput saveInput(int settlement, double paid)
    {
        TPurchaseSaveInput in;
        in.supplierName = kSupplierName;
        in.supplier = kSupplier;
        in.note = QStringLiteral("月初进货");
        in.settlement = settlement;
        in.paid = paid;
        return in;
    }
    static double sum(const QString& sql, const SqlArgs& args)
    {
        return getSqlDouble(sql, args);
    }
    // Finds the document number that an operator's line for one goods ended up under, which shows
    // whether renumbering moved it.
    static QString lineNumberOf(const QString& op, const QString& goods)
    {
        return getSqlValue(QStringLiteral("select gl_djh from jxc_jhsp where a_name=? and g_sn=?"), {op, goods});
    }
};

} // namespace

TEST_F(PurchaseTest, TheRoadFromScanToAuditCancelAndRedate)
{
    goods(QStringLiteral("A"), 5, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 8, QStringLiteral("6902"));
    goods(QStringLiteral("C"), 2);
    extraUnit(QStringLiteral("C"), QStringLiteral("箱"), 12, 20, QStringLiteral("6903"));
    addOpening(QStringLiteral("A"), dayText(-30), 10, 4); // 10 at 4
    QStringList ten;
    // Ten goods G01 to G10 with preset prices 1 to 10; the code is zero-padded to two digits so
    // G10 sorts after G09.
    for (int i = 1; i <= 10; ++i) {
        const QString sn = QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
        goods(sn, i);
        ten << sn;
    }
    TEntryDoc doc = newEntry();
    const QString first = doc.number;
    // With no receipt saved today, the first provisional number is CJ, the date as yyMMdd, then
    // 10001.
    EXPECT_EQ(first, QStringLiteral("CJ") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("10001"));

    // Two scans of one code make one line of 2; another code its own line.
    EXPECT_TRUE(scanPurchaseBarcode(doc, QStringLiteral("6901")).ok);
    // The spaces are trimmed, so this scan matches 6901 again and raises A's line to 2 instead of
    // adding a second line.
    EXPECT_TRUE(scanPurchaseBarcode(doc, QStringLiteral(" 6901 ")).ok);
    EXPECT_TRUE(scanPurchaseBarcode(doc, QStringLiteral("6902")).ok);
    // The quoted text is matched as a plain value, so no goods are found and only the not-found
    // message comes back.
    const TDocOutcome unknown = scanPurchaseBarcode(doc, QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(unknown.message, QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    // Scanned lines take the preset price: A is 2 × 5 = 10 and B is 1 × 8 = 8, each with its own
    // barcode.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,jh_sl,jh_zsl,jh_dj,jh_zje,g_sptm from jxc_jhsp where gl_djh=? order by id"), {doc.number}),
              (TableRows{{QStringLiteral("A"), 2.0, 2.0, 5.0, 10.0, QStringLiteral("6901")},
                         {QStringLiteral("B"), 1.0, 1.0, 8.0, 8.0, QStringLiteral("6902")}}));

    // The line dialog in the unit "箱" (12 pieces) at that unit's price.
    const TPurchaseLineInit init = purchaseLineInit(TPurchaseLineMode::New, QStringLiteral("C"));
    // The goods' base unit comes first, then the unit added by extraUnit.
    EXPECT_EQ(init.units, (QStringList{QStringLiteral("个"), QStringLiteral("箱")}));
    EXPECT_EQ(purchasePriceOf(QStringLiteral("C"), QStringLiteral("箱")), 20.0);
    // The fields are goods, price, quantity and amount, then unit and note; the amount comes from
    // the core's own helper so it matches what the dialog would compute.
    TPurchaseLineInput line{QStringLiteral("C"), 20, 2, purchaseLineAmount(20, 2), QStringLiteral("箱"), QStringLiteral("加急"), QString()};
    EXPECT_TRUE(savePurchaseLine(TPurchaseLineMode::New, &doc, 0, line).ok);
    // The same input with quantity 0 is refused with a message and adds nothing, as the single row
    // checked below shows.
    line.qty = 0;
    EXPECT_EQ(savePurchaseLine(TPurchaseLineMode::New, &doc, 0, line).message, QStringLiteral("数量不能为0或负数，重新输入！"));
    // The line keeps 2 in the chosen unit, 2 × 12 = 24 base pieces in jh_zsl, the amount 20 × 2 =
    // 40 and the unit's barcode 6903 rather than the goods' own.
    EXPECT_EQ(rows(QStringLiteral("select jh_sl,jh_zsl,g_zhxs,dw_name,jh_zje,g_sptm from jxc_jhsp where g_sn='C'")),
              (TableRows{{2.0, 24.0, 12.0, QStringLiteral("箱"), 40.0, QStringLiteral("6903")}}));

    // Ten goods as the picker adds them: basket rows of 3 each, committed as lines.
    const TDocOutcome added = pickerAddDirect(ten, 3, doc.number);
    ASSERT_TRUE(added.ok);
    EXPECT_EQ(added.value, QStringLiteral("10"));
    EXPECT_EQ(basketRowCount(), 10);
    EXPECT_TRUE(commitBasket(&doc).ok);
    EXPECT_EQ(basketRowCount(), 0);
    // No other operator used this number, so committing keeps it.
    EXPECT_EQ(doc.number, first);
    // 13 lines: A, B and C, plus the ten picked goods.
    EXPECT_EQ(entryLineCount(purchaseReceiptKind(), doc.number), 13);
    // 10 for A, 8 for B, 40 for C, and 3 × (1 + 2 + … + 10) = 3 × 55 = 165 for the picked goods.
    const double total = 10 + 8 + 40 + 3 * 55; // 223
    EXPECT_DOUBLE_EQ(entryTotal(purchaseReceiptKind(), doc.number), total);

    // Saved pending with 200 paid and the rest owed.
    const TPurchaseSaveResult saved = savePurchaseReceipt(doc, saveInput(1, 200));
    ASSERT_TRUE(saved.outcome.ok) << saved.outcome.message.toStdString();
    EXPECT_FALSE(saved.audited);
    EXPECT_EQ(saved.number, first);
    EXPECT_EQ(prompt.questions.last().left(12), QStringLiteral("单据保存后处于“未审核”"));
    EXPECT_EQ(rows(QStringLiteral("select ghs_sn,j_yfje,j_sfje,j_status,j_jsfs,j_note,a_name from jxc_jhd where gl_djh=?"), {first}),
              (TableRows{{kSupplier, total, 200.0, 0, 1, QStringLiteral("月初进货"), QStringLiteral("admin")}}));

    // Audited through the audit dialog.
    const TDocAuditView view = purchaseAuditView(first);
    EXPECT_EQ(view.partnerName, kSupplierName);
    EXPECT_DOUBLE_EQ(view.payable, total);
    // Auditing in mode 1 with 200 paid leaves no discount: j_yhje is 0 and the 23 stays owed. The
    // note given in the dialog replaces the saved one.
    const TDocOutcome audited = auditPurchaseWithSettlement(first, 200, 1, QStringLiteral("已核对"));
    ASSERT_TRUE(audited.ok);
    EXPECT_EQ(audited.value, QStringLiteral("posted"));
    EXPECT_EQ(rows(QStringLiteral("select j_status,j_checker,j_yhje,j_note from jxc_jhd where gl_djh=?"), {first}),
              (TableRows{{1, QStringLiteral("admin"), 0.0, QStringLiteral("已核对")}}));
    // One stock-ledger row per line, with quantities in base pieces: 2 + 1 + 24 + 30 = 57.
    EXPECT_EQ(rows(QStringLiteral("select count(*),sum(gl_sl),sum(gl_zje) from jxc_goodslist where gl_djh=? and gl_flag='cj'"), {first}),
              (TableRows{{13, 2.0 + 1 + 24 + 30, total}}));
    // The ledger prices C per base piece: 20 / 12 for each of 24 pieces, still 40 in all.
    EXPECT_EQ(rows(QStringLiteral("select gl_dj,gl_sl,gl_zje from jxc_goodslist where gl_djh=? and g_sn='C'"), {first}),
              (TableRows{{20.0 / 12, 24.0, 40.0}}));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 12);
    // Opening 10 at 4 is 40, plus 2 at 5 is 10, so 50 / 12 = 4.1666…, stored to two places as
    // 4.17.
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("A")), 4.17); // (40 + 10) / 12
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("C")), 24);
    // 40 / 24 = 1.666…, kept as 1.67.
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("C")), 1.67);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G07")), 3);
    // 223 payable less 200 paid leaves 23 owed to the supplier.
    EXPECT_DOUBLE_EQ(supplierBalance(kSupplier), total - 200);
    expectLedgerConsistent();
    expectBalancesConsistent();

    // Cancel of the audit takes everything back.
    gHandOff.unpostResult.clear();
    // Unposting resets the status to 0, removes every ledger row of the number and returns stock,
    // average and balance to their state before the audit.
    unpostPurchaseReceipt(first);
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), first), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {first}), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 10);
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("A")), 4);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("C")), 0);
    EXPECT_DOUBLE_EQ(supplierBalance(kSupplier), 0);

    // Re-dated to a day that has a receipt already: the next number of that day, lines with it.
    const QString day = dayText(-3);
    newReceipt(day, kSupplier, {DocLine(QStringLiteral("B"), 1, 8)});
    const QString proposed = proposeNumberForDate(first, dayText(0), day);
    EXPECT_EQ(proposed, QStringLiteral("CJ") + QDate::fromString(day, Qt::ISODate).toString(QStringLiteral("yyMMdd")) + QStringLiteral("10002"));
    // When the date does not change, the proposal is the document's own number.
    EXPECT_EQ(proposeNumberForDate(first, dayText(0), dayText(0)), first);
    // The header and all 13 lines move to the new number and date. The typed quote and percent
    // sign are stored as their full-width forms, as the expected note shows.
    const TDocOutcome moved = changePendingDocument(purchaseReceiptKind(), first, proposed, day, kSupplier, QStringLiteral("改期'%"));
    ASSERT_TRUE(moved.ok);
    EXPECT_EQ(moved.value, proposed);
    EXPECT_EQ(rows(QStringLiteral("select j_jhrq,j_note from jxc_jhd where gl_djh=?"), {proposed}),
              (TableRows{{day, QStringLiteral("改期‘％")}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {proposed}), QStringLiteral("13"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {first}), QStringLiteral("0"));
    // Today's number is free again for the next entry.
    EXPECT_EQ(provisionalNumber(purchaseReceiptKind(), dayText(0)), first);
}

TEST_F(PurchaseTest, SettlementModesAndPaidDifferences)
{
    // One settlement scenario: two lines of quantity 1, an amount paid short of their total, and
    // what the header, lines and supplier balance must show after the audit.
    struct Case
    {
        const char* name;
        int mode;
        const char* xsjgts;
        QList<double> amounts; // lines of quantity 1
        double paid;
        QList<double> linesAfter; // the real goods' amounts after the audit
        double pseudo;            // the pseudo line's amount; 0: none
        double payable, paidAfter, discount;
        double balance;
    };
    // Mode 0 settles the 10 shortfall on the document. With cs_xsjgts at 1 it adds a pseudo line
    // of −10 and a discount of 10; at 0 it lowers the lines so payable equals paid. In the first
    // spread case each line lost 5; with 100 and 5 the whole 15 came off the largest line. Mode 1
    // keeps the lines and leaves 10 owed.
    const QList<Case> cases = {
        {"pseudo line", 0, "1", {60, 40}, 90, {60, 40}, -10, 100, 90, 10, 0},
        {"spread", 0, "0", {60, 40}, 90, {55, 35}, 0, 90, 90, 0, 0},
        {"spread onto the largest line", 0, "0", {100, 5}, 90, {85, 5}, 0, 90, 90, 0, 0},
        {"rest owed", 1, "0", {60, 40}, 90, {60, 40}, 0, 100, 90, 0, 10},
    };
    goods(QStringLiteral("A"), 0);
    goods(QStringLiteral("B"), 0);
    for (const Case& c : cases) {
        // Each case runs twice: once through a save that audits straight away (cs_shdj 1), and
        // once through a pending save settled in the audit dialog. Both must end in the same
        // state.
        for (const bool viaDialog : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (viaDialog ? " (audit dialog)" : " (save and audit)"));
            // The balance is compared as an absolute value at the end, so every run depends on
            // this scope leaving no receipts from earlier runs behind.
            ScratchTransaction scratch;
            setParam(QStringLiteral("cs_xsjgts"), QString::fromLatin1(c.xsjgts));
            setParam(QStringLiteral("cs_shdj"), viaDialog ? 0 : 1);
            TEntryDoc doc = newEntry();
            TPurchaseLineInput in{QStringLiteral("A"), c.amounts[0], 1, c.amounts[0], QString(), QString(), QString()};
            ASSERT_TRUE(savePurchaseLine(TPurchaseLineMode::New, &doc, 0, in).ok);
            in = {QStringLiteral("B"), c.amounts[1], 1, c.amounts[1], QString(), QString(), QString()};
            ASSERT_TRUE(savePurchaseLine(TPurchaseLineMode::New, &doc, 0, in).ok);
            QString number;
            if (viaDialog) {
                // saved with nothing paid in mode 1, settled in the dialog
                const TPurchaseSaveResult saved = savePurchaseReceipt(doc, saveInput(1, 0));
                ASSERT_TRUE(saved.outcome.ok);
                number = saved.number;
                ASSERT_TRUE(auditPurchaseWithSettlement(number, c.paid, c.mode, QString()).ok);
            } else {
                const TPurchaseSaveResult saved = savePurchaseReceipt(doc, saveInput(c.mode, c.paid));
                ASSERT_TRUE(saved.outcome.ok);
                EXPECT_TRUE(saved.audited);
                number = saved.number;
            }
            // Code 00000000 marks the pseudo line, so it is left out of the real goods and summed
            // on its own.
            EXPECT_EQ(rows(QStringLiteral("select jh_zje from jxc_jhsp where gl_djh=? and g_sn<>'00000000' order by id"), {number}),
                      (TableRows{{c.linesAfter[0]}, {c.linesAfter[1]}}));
            EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select sum(jh_zje) from jxc_jhsp where gl_djh=? and g_sn='00000000'"), {number}),
                             c.pseudo);
            EXPECT_EQ(rows(QStringLiteral("select j_status,j_yfje,j_sfje,j_yhje from jxc_jhd where gl_djh=?"), {number}),
                      (TableRows{{1, c.payable, c.paidAfter, c.discount}}));
            // The stock ledger carries the line amounts: with a spread they add up to what was paid.
            EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select sum(gl_zje) from jxc_goodslist where gl_djh=?"), {number}),
                             c.mode == 0 ? c.paid : c.payable);
            EXPECT_DOUBLE_EQ(supplierBalance(kSupplier), c.balance);
        }
    }
}

TEST_F(PurchaseTest, PendingAmountsFollowTheirLines)
{
    goods(QStringLiteral("A"), 10);
    goods(QStringLiteral("B"), 20);
    // Pending receipt in mode 1 with 30 paid: A is 2 × 10 and B is 1 × 20.
    const QString djh = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 2, 10), DocLine(QStringLiteral("B"), 1, 20)}, 1, 30);
    const qint64 lineA = getSqlValue(QStringLiteral("select id from jxc_jhsp where gl_djh=? and g_sn='A'"), {djh}).toLongLong();
    // typed values are parsed: text that is no number counts as 0 for a price, 1 for a quantity
    EXPECT_TRUE(setPurchaseLinePrice(lineA, QStringLiteral("12.5"), true).ok);
    EXPECT_EQ(rows(QStringLiteral("select j_yfje,j_sfje from jxc_jhd where gl_djh=?"), {djh}), (TableRows{{45.0, 45.0}}));
    // The statement text in the quantity is never run: the header table is still queried
    // successfully below.
    EXPECT_TRUE(setPurchaseLineQty(lineA, QStringLiteral("1;drop table jxc_jhd"), true).ok);
    EXPECT_EQ(rows(QStringLiteral("select jh_sl,jh_zje from jxc_jhsp where id=?"), {lineA}), (TableRows{{1.0, 12.5}}));
    // A negative price is stored as 0, so the line's amount drops to 0 as well.
    EXPECT_TRUE(setPurchaseLinePrice(lineA, QStringLiteral("-3"), true).ok);
    EXPECT_EQ(rows(QStringLiteral("select jh_dj,jh_zje from jxc_jhsp where id=?"), {lineA}), (TableRows{{0.0, 0.0}}));
    // mode 1 with cs_cgje on keeps the paid amount
    setParam(QStringLiteral("cs_cgje"), 1);
    EXPECT_TRUE(setPurchaseLineQty(lineA, QStringLiteral("4"), true).ok);
    EXPECT_TRUE(setPurchaseLinePrice(lineA, QStringLiteral("10"), true).ok);
    EXPECT_EQ(rows(QStringLiteral("select j_yfje,j_sfje from jxc_jhd where gl_djh=?"), {djh}), (TableRows{{60.0, 20.0}}));
    // the last line deleted takes the header with it
    EXPECT_EQ(deletePendingLine(purchaseReceiptKind(), lineA).value, QStringLiteral("kept"));
    const qint64 lineB = getSqlValue(QStringLiteral("select id from jxc_jhsp where gl_djh=?"), {djh}).toLongLong();
    EXPECT_EQ(deletePendingLine(purchaseReceiptKind(), lineB).value, QStringLiteral("deleted"));
    EXPECT_TRUE(getSqlValue(QStringLiteral("select id from jxc_jhd where gl_djh=?"), {djh}).isEmpty());
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("因删除单据的所有商品而删除采购进货单：") + djh);
}

TEST_F(PurchaseTest, EveryEntryPathMovesTheOperatorsEarlierLinesOffAClash)
{
    // Two operators besides admin, so lines can be told apart by a_name.
    addOperator(QStringLiteral("张三"), QStringLiteral("200001"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    addOperator(QStringLiteral("李四"), QStringLiteral("200002"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    goods(QStringLiteral("A"), 1, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 2);
    goods(QStringLiteral("C"), 3);
    // Each way a line can enter the document (scan, line dialog, picker with basket, workbook
    // import), each run against the same clash.
    const QList<std::pair<const char*, std::function<void(TEntryDoc&)>>> paths = {
        {"barcode", [](TEntryDoc& d) { ASSERT_TRUE(scanPurchaseBarcode(d, QStringLiteral("6901")).ok); }},
        {"line dialog",
         [](TEntryDoc& d) {
             ASSERT_TRUE(savePurchaseLine(TPurchaseLineMode::New, &d, 0,
                                          {QStringLiteral("A"), 1, 1, 1, QString(), QString(), QString()})
                             .ok);
         }},
        {"picker",
         [](TEntryDoc& d) {
             ASSERT_TRUE(pickerAddDirect({QStringLiteral("A")}, 1, d.number).ok);
             ASSERT_TRUE(commitBasket(&d).ok);
         }},
        {"import",
         [](TEntryDoc& d) {
             TLineImportRun run;
             ASSERT_TRUE(stagePurchaseImport({{QStringLiteral("A"), QStringLiteral("商品A"), QStringLiteral("1"), QStringLiteral("1")}}, &run).ok);
             ASSERT_TRUE(commitPurchaseImport(d, run).ok);
         }},
    };
    // For every path, 张三's first line sits under a number 李四 has also written to. The path's add
    // must move 张三's new line and his earlier one to a fresh number and leave 李四's line where it
    // is.
    for (const auto& [name, add] : paths) {
        SCOPED_TRACE(name);
        ScratchTransaction scratch;
        TEntryDoc zhang = newEntry();
        TEntryDoc li = newEntry();
        // Nothing is saved yet, so both entries are handed the same provisional number.
        ASSERT_EQ(zhang.number, li.number);
        const QString shared = zhang.number;
        loginAs(QStringLiteral("张三"));
        ASSERT_TRUE(savePurchaseLine(TPurchaseLineMode::New, &zhang, 0, {QStringLiteral("B"), 2, 1, 2, QString(), QString(), QString()}).ok);
        // 李四 wrote under the same number at the same moment
        loginAs(QStringLiteral("李四"));
        // Inserted directly so 李四's line exists under the shared number without any renumbering by
        // the core.
        execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,jh_zsl,g_zhxs,a_name) values (?,'C',3,1,3,1,1,'李四')"),
                {shared});
        loginAs(QStringLiteral("张三"));
        add(zhang);
        EXPECT_NE(zhang.number, shared);
        EXPECT_EQ(lineNumberOf(QStringLiteral("张三"), QStringLiteral("B")), zhang.number);
        EXPECT_EQ(lineNumberOf(QStringLiteral("张三"), QStringLiteral("A")), zhang.number);
        EXPECT_EQ(lineNumberOf(QStringLiteral("李四"), QStringLiteral("C")), shared);
        // Back to admin so the next path starts logged in as the fixture's own operator.
        loginAs(QStringLiteral("admin"));
    }
}

TEST_F(PurchaseTest, TwoOperatorsUnderOneNumberKeepTheirLinesApartAtSaveAndAudit)
{
    addOperator(QStringLiteral("张三"), QStringLiteral("200001"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    addOperator(QStringLiteral("李四"), QStringLiteral("200002"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    goods(QStringLiteral("A"), 10);
    goods(QStringLiteral("B"), 20);
    // Inserts one line directly for an operator: quantity 1, factor 1, unit 个, amount equal to the
    // price.
    const auto lineOf = [](const QString& op, const QString& number, const QString& goodsSn, double price) {
        execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_dj,jh_sl,jh_zje,jh_zsl,g_zhxs,a_name,dw_name) "
                               "values (?,?,?,1,?,1,1,?,'个')"),
                {number, goodsSn, price, price, op});
    };

    // Save: the later operator takes a fresh number with only his lines.
    {
        ScratchTransaction scratch;
        TEntryDoc zhang = newEntry(), li = newEntry();
        const QString shared = zhang.number;
        lineOf(QStringLiteral("张三"), shared, QStringLiteral("A"), 10);
        lineOf(QStringLiteral("李四"), shared, QStringLiteral("B"), 20);
        loginAs(QStringLiteral("张三"));
        const TPurchaseSaveResult a = savePurchaseReceipt(zhang, saveInput(1, 0));
        ASSERT_TRUE(a.outcome.ok);
        loginAs(QStringLiteral("李四"));
        const TPurchaseSaveResult b = savePurchaseReceipt(li, saveInput(1, 0));
        ASSERT_TRUE(b.outcome.ok);
        EXPECT_NE(a.number, b.number);
        EXPECT_EQ(rows(QStringLiteral("select g_sn,a_name from jxc_jhsp where gl_djh=?"), {a.number}),
                  (TableRows{{QStringLiteral("A"), QStringLiteral("张三")}}));
        EXPECT_EQ(rows(QStringLiteral("select g_sn,a_name from jxc_jhsp where gl_djh=?"), {b.number}),
                  (TableRows{{QStringLiteral("B"), QStringLiteral("李四")}}));
        // The headers are ordered by number, so the expected payables, 10 for 张三 and 20 for 李四,
        // follow whichever number is smaller.
        EXPECT_EQ(rows(QStringLiteral("select j_yfje from jxc_jhd where gl_djh in (?,?) order by gl_djh"), {a.number, b.number}),
                  (TableRows{{a.number < b.number ? 10.0 : 20.0}, {a.number < b.number ? 20.0 : 10.0}}));
        loginAs(QStringLiteral("admin"));
    }

    // Two saves that raced past the checks: two headers of one number. The audit keeps the
    // auditor's document and sends the other, header and lines, to a new number.
    const QString shared = newEntry().number;
    lineOf(QStringLiteral("张三"), shared, QStringLiteral("A"), 10);
    lineOf(QStringLiteral("李四"), shared, QStringLiteral("B"), 20);
    // Two pending headers with one number, one per operator, in mode 1 with nothing paid; each
    // payable matches that operator's line.
    for (const char* op : {"张三", "李四"})
        execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_yfje,j_sfje,a_name,j_status,j_jsfs,j_yhje) "
                               "values (?,?,?,?,0,?,0,1,0)"),
                {shared, kSupplier, dayText(0), QString::fromUtf8(op) == QStringLiteral("张三") ? 10.0 : 20.0, QString::fromUtf8(op)});
    // 李四 audits the shared number: only his line B is posted under it, and 张三's header and line go
    // to a new number still at status 0.
    loginAs(QStringLiteral("李四"));
    ASSERT_EQ(auditPendingPurchase(shared), AuditResult::Posted);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,a_name from jxc_goodslist where gl_djh=?"), {shared}),
              (TableRows{{QStringLiteral("B"), QStringLiteral("李四")}}));
    const QString moved = lineNumberOf(QStringLiteral("张三"), QStringLiteral("A"));
    EXPECT_NE(moved, shared);
    EXPECT_EQ(rows(QStringLiteral("select a_name,j_status from jxc_jhd where gl_djh=?"), {moved}),
              (TableRows{{QStringLiteral("张三"), 0}}));
    loginAs(QStringLiteral("张三"));
    // After 张三 audits the moved number, each goods has stock 1, and the supplier owes 10 + 20 = 30
    // since nothing was paid in mode 1.
    ASSERT_EQ(auditPendingPurchase(moved), AuditResult::Posted);
    EXPECT_EQ(rows(QStringLiteral("select g_sn from jxc_goodslist where gl_djh=?"), {moved}), (TableRows{{QStringLiteral("A")}}));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 1);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 1);
    EXPECT_DOUBLE_EQ(supplierBalance(kSupplier), 30);
    expectLedgerConsistent();
}

TEST_F(PurchaseTest, SaveRefusesAnEmptyDocumentAndAMissingSupplier)
{
    goods(QStringLiteral("A"), 1);
    TEntryDoc doc = newEntry();
    // A document with no lines is refused before any supplier check.
    TPurchaseSaveResult r = savePurchaseReceipt(doc, saveInput(1, 0));
    EXPECT_EQ(r.outcome.message, QStringLiteral("单据中没有业务发生，不能保存！"));
    ASSERT_TRUE(savePurchaseLine(TPurchaseLineMode::New, &doc, 0, {QStringLiteral("A"), 1, 1, 1, QString(), QString(), QString()}).ok);
    TPurchaseSaveInput in = saveInput(1, 0);
    // A name of only spaces counts as no supplier.
    in.supplierName = QStringLiteral("  ");
    r = savePurchaseReceipt(doc, in);
    EXPECT_EQ(r.outcome.message, QStringLiteral("请选择供货商！"));
    // a declined confirmation writes nothing
    prompt.answers = {false};
    r = savePurchaseReceipt(doc, saveInput(1, 0));
    EXPECT_FALSE(r.outcome.ok);
    EXPECT_TRUE(r.outcome.message.isEmpty());
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhd")), QStringLiteral("0"));
}

TEST_F(PurchaseTest, PickerBatchesAskOnceAboutDuplicatesAndRespectTheLimits)
{
    QStringList five;
    for (int i = 1; i <= 5; ++i) {
        // Goods P1 to P5, each priced at its own number.
        goods(QStringLiteral("P%1").arg(i), i);
        five << QStringLiteral("P%1").arg(i);
    }
    TEntryDoc doc = newEntry();
    // P1 to P3 are already lines of the document before the batch below.
    ASSERT_TRUE(pickerAddDirect({QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}, 1, doc.number).ok);
    ASSERT_TRUE(commitBasket(&doc).ok);
    prompt.questions.clear();
    // The five-goods batch finds three duplicates. It must ask once for the whole batch, and this
    // No skips all three, so only P4 and P5 are added.
    prompt.answers = {false};
    const TDocOutcome r = pickerAddDirect(five, 2, doc.number);
    EXPECT_EQ(r.value, QStringLiteral("2"));
    EXPECT_EQ(prompt.questions, (QStringList{QStringLiteral("该商品已添加，需要重复添加吗？")}));
    // A default quantity of 0 and more than 300 goods in one batch are each refused with their own
    // message.
    EXPECT_EQ(pickerAddDirect(five, 0, doc.number).message, QStringLiteral("默认添加数量必须大于0！"));
    EXPECT_EQ(pickerAddDirect(QStringList(301, QStringLiteral("P1")), 1, doc.number).message, QStringLiteral("批量添加不能超过300行！"));

    TPickerFilter f;
    EXPECT_EQ(pickerGoodsCount(f), 5);
    // The search ignores case, since p3 finds P3. A search of % finds nothing, so it is taken
    // literally and not as a pattern.
    f.searchText = QStringLiteral("p3");
    EXPECT_EQ(pickerGoodsCount(f), 1);
    f.searchText = QStringLiteral("%");
    EXPECT_EQ(pickerGoodsCount(f), 0);
    f = {};
    f.sortField = QStringLiteral("g_jj");
    f.sortDescending = true;
    // Sorted by preset price from high to low, the order is P5, P4, P3, P2, P1. The expected P4
    // and P3 show that the call skips one row and returns the next two.
    const QList<TPickerGoodsRow> page = pickerGoodsPage(f, 1, 2);
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page[0].g_sn, QStringLiteral("P4"));
    EXPECT_EQ(page[1].g_sn, QStringLiteral("P3"));
    // only goods of audited receipts of the supplier
    f = {};
    // No receipt of this supplier has been audited in this test, so the supplier-only view lists
    // nothing.
    f.supplierOnly = true;
    f.supplier = kSupplier;
    EXPECT_EQ(pickerGoodsCount(f), 0);
}

TEST_F(PurchaseTest, PendingListAuditAllDeleteAndWholeReturn)
{
    goods(QStringLiteral("A"), 10);
    addSupplier(QStringLiteral("200002"), QStringLiteral("温州五金批发部"));
    // One receipt per supplier, dated yesterday and today. The second one's note holds a
    // full-width percent sign.
    const QString first = newReceipt(dayText(-1), kSupplier, {DocLine(QStringLiteral("A"), 2, 10)});
    const QString second = newReceipt(dayText(0), QStringLiteral("200002"), {DocLine(QStringLiteral("A"), 1, 10)});
    execSql(QStringLiteral("update jxc_jhd set j_note='补货100％' where gl_djh=?"), {second});
    TSharedQuery pending(QStringLiteral("pending"));
    // 全部供货商 as the supplier text lists the pending receipts of every supplier.
    openPurchasePending(QStringLiteral("全部供货商"), QString(), &pending);
    EXPECT_EQ(pending.rowCount(), 2);
    // Part of the supplier name is enough to select the second receipt.
    openPurchasePending(QStringLiteral("温州"), QString(), &pending);
    ASSERT_EQ(pending.rowCount(), 1);
    EXPECT_EQ(pending.text(0, QStringLiteral("gl_djh")), second);
    // a typed % finds the stored full-width character and is no wildcard
    openPurchasePending(QString(), QStringLiteral("100%"), &pending);
    ASSERT_EQ(pending.rowCount(), 1);
    // A lone % is matched literally too, finding only the note that holds that character rather
    // than both receipts.
    openPurchasePending(QString(), QStringLiteral("%"), &pending);
    EXPECT_EQ(pending.rowCount(), 1);
    EXPECT_EQ(pendingSupplierName(second), QStringLiteral("温州五金批发部"));

    TSharedQuery suppliers(QStringLiteral("suppliers"));
    // Matches part of the name, so only the second supplier is listed.
    openSupplierPanel(true, QStringLiteral("五金"), &suppliers);
    ASSERT_EQ(suppliers.rowCount(), 1);
    openSupplierPanel(true, QString(), &suppliers);
    EXPECT_EQ(suppliers.text(0, QStringLiteral("ghs_sn")), QStringLiteral("200002"));

    // audit all of the listed numbers after the question; a No audits nothing
    prompt.answers = {false};
    // Both numbers are listed but nothing is audited; the first receipt stays at status 0.
    EXPECT_FALSE(auditPurchaseList({first, second}).ok);
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), first), QStringLiteral("0"));
    // The default Yes audits the one listed number, and the value counts the receipts audited.
    EXPECT_EQ(auditPurchaseList({first}).value, QStringLiteral("1"));
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), first), QStringLiteral("1"));

    // a document audited meanwhile is not deleted with its posted lines
    EXPECT_EQ(deletePendingDocument(purchaseReceiptKind(), first).message, QStringLiteral("单据：%1 已经审核，不能删除！").arg(first));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {first}), QStringLiteral("1"));
    EXPECT_TRUE(deletePendingDocument(purchaseReceiptKind(), second).ok);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {second}), QStringLiteral("0"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("删除采购进货单：") + second);

    // whole-document return hands an audited receipt to the return window
    EXPECT_EQ(handOverWholeReturn(second).message, QStringLiteral("单据：%1 尚未审核，不能整单退货！").arg(second));
    EXPECT_TRUE(gHandOff.returnDjh.isEmpty());
    EXPECT_TRUE(handOverWholeReturn(first).ok);
    EXPECT_EQ(gHandOff.returnDjh, first);

    // the query tab's lists
    TSharedQuery docs(QStringLiteral("docs")), rowsOfDoc(QStringLiteral("rows"));
    // The query tab lists only the audited first receipt, since the second was deleted.
    openPurchaseDocList(dayText(-30), dayText(0), QString(), &docs);
    ASSERT_EQ(docs.rowCount(), 1);
    EXPECT_EQ(docs.text(0, QStringLiteral("djh")), first);
    openDocLedgerRows(first, &rowsOfDoc);
    EXPECT_EQ(rowsOfDoc.rowCount(), 1);
    // Filtered by part of the supplier name: 宁波 matches the first receipt's supplier; 温州's receipt
    // was deleted.
    openPurchaseGoodsRows(QStringLiteral("A"), dayText(-30), dayText(0), QStringLiteral("宁波"), &rowsOfDoc);
    EXPECT_EQ(rowsOfDoc.rowCount(), 1);
    openPurchaseGoodsRows(QStringLiteral("A"), dayText(-30), dayText(0), QStringLiteral("温州"), &rowsOfDoc);
    EXPECT_EQ(rowsOfDoc.rowCount(), 0);
}

TEST_F(PurchaseTest, LeavingTheDateFieldRenumbersTheOperatorsLines)
{
    goods(QStringLiteral("A"), 1);
    goods(QStringLiteral("B"), 1);
    const QString day = dayText(-5);
    // The saved receipt makes that day's next free number 10002.
    newReceipt(day, kSupplier, {DocLine(QStringLiteral("A"), 1, 1)}); // the day's 10001 is saved
    TEntryDoc doc = newEntry();
    const QString today = doc.number;
    ASSERT_TRUE(savePurchaseLine(TPurchaseLineMode::New, &doc, 0, {QStringLiteral("B"), 1, 1, 1, QString(), QString(), QString()}).ok);
    // unchanged date: the same number
    renumberForDate(purchaseReceiptKind(), doc);
    EXPECT_EQ(doc.number, today);
    // another day: that day's next number, the lines with it
    doc.date = day;
    renumberForDate(purchaseReceiptKind(), doc);
    EXPECT_EQ(doc.number.right(5), QStringLiteral("10002"));
    EXPECT_EQ(lineNumberOf(QStringLiteral("admin"), QStringLiteral("B")), doc.number);
    // back to today while another operator has taken today's number: the line table's next
    execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_sl,a_name) values (?,'A',1,'李四')"), {today});
    doc.date = dayText(0);
    renumberForDate(purchaseReceiptKind(), doc);
    // Today's number now holds 李四's line, so the entry takes another number of the same prefix, CJ
    // plus the date. Admin's line moves with it and 李四's line stays.
    EXPECT_NE(doc.number, today);
    EXPECT_EQ(doc.number.left(8), today.left(8));
    EXPECT_EQ(lineNumberOf(QStringLiteral("admin"), QStringLiteral("B")), doc.number);
    EXPECT_EQ(lineNumberOf(QStringLiteral("李四"), QStringLiteral("A")), today);
    // A date after today yields a question to confirm; today yields none.
    EXPECT_FALSE(futureDateQuestion(dayText(1)).isEmpty());
    EXPECT_TRUE(futureDateQuestion(dayText(0)).isEmpty());
}

// The entry window's audit flows show what the core audit refused; nothing is posted.
TEST_F(PurchaseTest, AuditFlowsShowTheCoreAuditsRefusal)
{
    goods(QStringLiteral("A"), 10);
    const QString djh = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 2, 10)});
    // A factor of 0 on the line makes the core audit refuse the receipt.
    execSql(QStringLiteral("update jxc_jhsp set g_zhxs=0 where gl_djh=?"), {djh});
    // Each flow must show exactly one message ending with the core's reason and post nothing. The
    // messages are cleared so the next flow is checked alone.
    const auto refusedWithReason = [&](const char* flow) {
        SCOPED_TRACE(flow);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_TRUE(prompt.messages.first().endsWith(QStringLiteral("换算系数必须大于0，不能审核！")))
            << qPrintable(prompt.messages.first());
        EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), djh), QStringLiteral("0"));
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {djh}), QStringLiteral("0"));
        prompt.messages.clear();
    };
    // Cleared so that only messages from the audit calls below are counted.
    prompt.messages.clear();
    EXPECT_EQ(auditPendingPurchase(djh), AuditResult::Refused);
    refusedWithReason("pending tab");
    EXPECT_FALSE(auditPurchaseWithSettlement(djh, 20, 1, QString()).ok);
    refusedWithReason("audit dialog");
}

TEST_F(PurchaseTest, PendingAmountsFollowTheLinesAndKeepPaidOnlyInModeOneWithTheSetting)
{
    goods(QStringLiteral("A"), 10);
    struct Case
    {
        int mode;
        const char* cgje;
        double paid; // j_sfje after the recompute
    };
    // Only mode 1 with cs_cgje at 1 keeps the paid 7. In the other two cases paid is recomputed
    // over every line, 30 − 5 = 25.
    for (const Case& c : {Case{1, "1", 7}, Case{1, "0", 25}, Case{0, "1", 25}}) {
        SCOPED_TRACE(testing::Message() << c.mode << c.cgje);
        setParam(QStringLiteral("cs_cgje"), QString::fromLatin1(c.cgje));
        const QString djh = newReceipt(dayText(-1), kSupplier, {DocLine(QStringLiteral("A"), 3, 10)}, c.mode, 7);
        // A pseudo line of −5 under code 00000000, added after the save so only the recompute sees
        // it.
        execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,g_sn,jh_zje,a_name) values (?,'00000000',-5,'admin')"), {djh});
        // Paid is set to 7 again right before the recompute, so the kept case has a known value to
        // keep.
        execSql(QStringLiteral("update jxc_jhd set j_sfje=7 where gl_djh=?"), {djh});
        updateCheckShdjYfje(djh);
        // Payable leaves the pseudo goods out; paid takes every line.
        EXPECT_EQ(rows(QStringLiteral("select j_yfje,j_sfje from jxc_jhd where gl_djh=?"), {djh}), (TableRows{{30.0, c.paid}}));
    }
}
