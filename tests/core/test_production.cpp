// The production road through the core calls its windows make: barcode entry with extra units,
// the line dialog, the picker, save, audit into the stock ledger, the lists, cancel and the change
// of date; two operators entering under one provisional number.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/documents/production.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"

#include <QDate>

namespace {

// Drives the production receipt and return paths end to end against the ledger fixture and checks
// the database rows, log entries, stock and averages each step leaves behind. The fixture helpers
// seed goods and box units, open a provisional number, and build saved pending documents through
// the same calls the windows use: picker, line dialog, basket commit and save. Most tests then
// audit, list or unpost those documents. Several tests switch the logged-in operator or insert
// another operator's rows directly, so that lines sharing one number can be told apart by a_name.
const QString kDept = QStringLiteral("100002"); // 生产部 (seed)

class ProductionTest : public LedgerTest
{
protected:
    // Every test starts with prompts answered yes, the document entry parameters set and two extra
    // clerks added. Tests that need a refusal or a different parameter change these afterwards.
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        setDocumentEntryParams();
        addTwoClerks();
    }

    // Adds a goods at the given average and then writes its barcode. When no barcode is given,
    // g_sptm is set from an empty QString.
    static void goods(const QString& sn, double average, const QString& barcode = QString())
    {
        addGoods(sn, QStringLiteral("产品") + sn, average);
        execSql(QStringLiteral("update jxc_goods set g_sptm=? where g_sn=?"), {barcode, sn});
    }
    // Registers an extra unit named 箱 for a goods. factor is how many base units one box holds,
    // and average is the box's own cost, stored in g_pjjj. The purchase price columns are zero.
    static void box(const QString& sn, double factor, double average, const QString& barcode)
    {
        execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_scjj,g_pjjj) values (?,'箱',?,?,0,0,?)"),
                {sn, barcode, factor, average});
    }
    // Opens an entry tab: a fresh provisional number for the receipt or return kind on the given
    // day, paired with that day.
    static TEntryDoc entry(bool isReturn, const QString& date = dayText(0))
    {
        return {provisionalNumber(productionKind(isReturn), date), date};
    }
    // The header fields a save needs: department name, its number kDept, and the workshop text.
    // The ledger rows later carry all three.
    static TProductionSaveInput dept()
    {
        return {QStringLiteral("生产部"), kDept, QStringLiteral("一车间")};
    }
    // A pending document saved by the current operator with the given lines (price per line unit).
    static QString savedWith(bool isReturn, const QList<DocLine>& lines, const QString& date = dayText(0))
    {
        // The document starts as a provisional number. Each line goes into the operator's basket
        // and is priced there, then the basket is committed under the number and the header is
        // saved.
        TEntryDoc d = entry(isReturn, date);
        for (const DocLine& l : lines) {
            EXPECT_TRUE(productionPickerAddDirect({l.goods}).ok);
            // The picker returns no row id, so the newest basket row of the current operator is
            // taken. This assumes lines are added one at a time.
            const qint64 row = getSqlValue(QStringLiteral("select max(id) from jxc_tempspxf where a_name=?"), {gSession.a_name})
                                   .toLongLong();
            // Any factor other than 1 selects the 箱 unit. The conversion applied is therefore the
            // one stored by box(), so a DocLine's factor has to match it.
            const QString unit = l.factor == 1 ? QString() : QStringLiteral("箱");
            EXPECT_TRUE(saveProductionLine(TLineTarget::BasketRow, row,
                                           {l.goods, l.price, l.qty, l.price * l.qty, unit, QString()})
                            .ok);
        }
        EXPECT_TRUE(commitProductionBasket(productionKind(isReturn), &d).ok);
        const TProductionSaveResult r = saveProduction(productionKind(isReturn), d, dept());
        EXPECT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        return r.number;
    }
};

} // namespace

TEST_F(ProductionTest, BarcodeEntryWithAnExtraUnitToAuditAndCancel)
{
    goods(QStringLiteral("P1"), 5, QStringLiteral("6901"));
    box(QStringLiteral("P1"), 12, 60, QStringLiteral("6901X"));
    goods(QStringLiteral("P2"), 8);
    TEntryDoc d = entry(false);

    // Scanning the same barcode twice, once with surrounding spaces, gives one P1 row of quantity
    // 2 at 5, amount 10, rather than two rows.
    ASSERT_EQ(scanProductionBarcode(d, QStringLiteral("6901")).ok, true);
    ASSERT_EQ(scanProductionBarcode(d, QStringLiteral(" 6901 ")).ok, true);
    // the part before a full-width comma is the code: the box's barcode, at the box's own cost
    ASSERT_TRUE(scanProductionBarcode(d, QStringLiteral("6901X，批次7")).ok);
    // An unknown code is refused with a message. An empty code before the comma is passed over
    // silently, with no message.
    EXPECT_EQ(scanProductionBarcode(d, QStringLiteral("999")).message, QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    EXPECT_FALSE(scanProductionBarcode(d, QStringLiteral("，x")).refusedWithMessage());
    // The box row keeps its entered quantity 1 and price 60. sc_zsl holds 12 base units. The
    // base-unit row reads 2 of 个 at 5.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,dw_name,sc_dj,sc_sl,sc_zsl,sc_zje,sc_flag from jxc_scrksp where gl_djh=? "
                                  "order by id"),
                   {d.number}),
              (TableRows{{QStringLiteral("P1"), QStringLiteral("个"), 5.0, 2.0, 2.0, 10.0, 1},
                         {QStringLiteral("P1"), QStringLiteral("箱"), 60.0, 1.0, 12.0, 60.0, 1}}));

    // the picker adds one row per goods at its rounded average, the line dialog sets 3 of them
    ASSERT_EQ(productionPickerAddDirect({QStringLiteral("P2")}).value, QStringLiteral("1"));
    const qint64 row = getSqlValue(QStringLiteral("select id from jxc_tempspxf where g_sn='P2'")).toLongLong();
    // The dialog opens with the picker's values: the average 8 and a quantity of 1.
    const TProductionLineInit init = productionLineInit(TLineTarget::BasketRow, QStringLiteral("P2"), row);
    EXPECT_EQ(init.price, 8);
    EXPECT_EQ(init.qty, 1);
    EXPECT_EQ(saveProductionLine(TLineTarget::BasketRow, row, {QStringLiteral("P2"), 8, 0, 0, QString(), QString()}).message,
              QStringLiteral("数量不能为0或负数，重新输入！"));
    ASSERT_TRUE(saveProductionLine(TLineTarget::BasketRow, row, {QStringLiteral("P2"), 8, 3, 24, QString(), QString()}).ok);
    // Committing moves the one basket row into the document and reports 1, leaving the basket
    // empty. The entry total is 10 + 60 + 24 = 94.
    ASSERT_EQ(commitProductionBasket(productionKind(false), &d).value, QStringLiteral("1"));
    EXPECT_EQ(basketRowCount(), 0);
    EXPECT_DOUBLE_EQ(productionEntryTotal(productionKind(false), d.number), 94);

    // An empty department is refused before anything is written.
    EXPECT_EQ(saveProduction(productionKind(false), d, {QString(), QString(), QString()}).outcome.message,
              QStringLiteral("请选择生产部门！"));
    // With direct audit left off by the entry parameters, the save keeps the document pending
    // (sc_status 0). Both amounts equal the 94 total, and the log counts three lines.
    const TProductionSaveResult saved = saveProduction(productionKind(false), d, dept());
    ASSERT_TRUE(saved.outcome.ok);
    EXPECT_FALSE(saved.audited);
    EXPECT_EQ(lastLog(), QStringLiteral("增加未审核生产入库单") + saved.number + QStringLiteral("，共3种商品"));
    EXPECT_EQ(rows(QStringLiteral("select sc_yfje,sc_sfje,sc_status,sc_flag,de_sn from jxc_scrkd where gl_djh=?"), {saved.number}),
              (TableRows{{94.0, 94.0, 0, 1, kDept}}));

    // A second audit of the same number is reported as already audited and posts nothing twice.
    ASSERT_EQ(auditProduction(saved.number), AuditResult::Posted);
    EXPECT_EQ(auditProduction(saved.number), AuditResult::AlreadyAudited);
    // Posting turns the box line into base units at the base price: 12 at 5 for 60. P1 therefore
    // gains 2 + 12 = 14 units worth 70, and its average stays 70 / 14 = 5.
    EXPECT_EQ(documentLedger(saved.number),
              (TableRows{{QStringLiteral("sc"), QStringLiteral("P1"), 5.0, 2.0, 10.0, kDept, QStringLiteral("生产部"), QStringLiteral("一车间")},
                         {QStringLiteral("sc"), QStringLiteral("P1"), 5.0, 12.0, 60.0, kDept, QStringLiteral("生产部"), QStringLiteral("一车间")},
                         {QStringLiteral("sc"), QStringLiteral("P2"), 8.0, 3.0, 24.0, kDept, QStringLiteral("生产部"), QStringLiteral("一车间")}}));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("P1")), 14);
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("P1")), 5);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("P2")), 3);
    EXPECT_EQ(status(QStringLiteral("jxc_scrkd"), QStringLiteral("sc_status"), saved.number), QStringLiteral("1"));
    EXPECT_EQ(lastLog(), QStringLiteral("生产入库单") + saved.number + QStringLiteral("通过审核，共3种商品"));
    expectLedgerConsistent();

    // Unposting reverses all three lines. The status returns to 0, P1's stock drops back to 0, and
    // the document leaves no ledger rows.
    unpostProductionReceipt(saved.number);
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_EQ(status(QStringLiteral("jxc_scrkd"), QStringLiteral("sc_status"), saved.number), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("P1")), 0);
    EXPECT_TRUE(documentLedger(saved.number).isEmpty());
    expectLedgerConsistent();
}

TEST_F(ProductionTest, ReturnAverageStockAndTheCostOfTheRecompute)
{
    goods(QStringLiteral("W"), 0);
    // W starts with an opening stock of 10 at 10, so the receipt below works on existing stock.
    addOpening(QStringLiteral("W"), dayText(-10), 10, 10);
    // 10 at 10 and 5 at 12: 15 at 10.67
    const QString sc = savedWith(false, {DocLine(QStringLiteral("W"), 5, 12)}, dayText(-5));
    // The receipt's value follows: (10 × 10 + 5 × 12) / 15 = 160 / 15, shown as 10.67.
    ASSERT_EQ(auditProduction(sc), AuditResult::Posted);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("W")), 15);
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("W")), 10.67);

    // a return of 3 for 30
    const QString st = savedWith(true, {DocLine(QStringLiteral("W"), 3, 10)}, dayText(-1));
    // A return is stored with negative amounts and sc_flag -1, and it has no supplier number.
    EXPECT_EQ(rows(QStringLiteral("select sc_yfje,sc_sfje,sc_flag,ghs_sn from jxc_scrkd where gl_djh=?"), {st}),
              (TableRows{{-30.0, -30.0, -1, QString()}}));
    EXPECT_EQ(lastLog(), QStringLiteral("增加次品返工商品") + st + QStringLiteral("，共1种商品"));
    ASSERT_EQ(auditProduction(st), AuditResult::Posted);
    // The return posts at its line price 10, with quantity -3 and amount -30, to the same
    // department fields as a receipt. Stock falls from 15 to 12.
    EXPECT_EQ(documentLedger(st), (TableRows{{QStringLiteral("st"), QStringLiteral("W"), 10.0, -3.0, -30.0, kDept, QStringLiteral("生产部"),
                                      QStringLiteral("一车间")}}));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("W")), 12);
    // the window's provisional average is replaced by the recompute's, which is what stays
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("W")), 10.56);
    EXPECT_EQ(lastLog(), QStringLiteral("生产退库单") + st + QStringLiteral("通过审核，共1种商品"));
    expectLedgerConsistent();

    // Unposting the return restores both the stock of 15 and the average of 10.67 the receipt
    // left.
    unpostProductionReturn(st);
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("W")), 15);
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("W")), 10.67);
    expectLedgerConsistent();
}

TEST_F(ProductionTest, AReturnBeyondTheStockIsRefusedOrAskedByTheNegativeStockSetting)
{
    goods(QStringLiteral("R"), 4);
    addOpening(QStringLiteral("R"), dayText(-3), 2, 4);
    // The return asks for 5 of R while only 2 are in stock. It is still saved, because the stock
    // test runs at audit.
    const QString st = savedWith(true, {DocLine(QStringLiteral("R"), 5, 6)});

    // With the negative stock parameter as the fixture leaves it, the audit refuses outright even
    // though prompts would answer yes. Nothing is posted, and the refusal names the goods.
    prompt.defaultAnswer = true;
    ASSERT_EQ(auditProduction(st), AuditResult::Refused);
    EXPECT_EQ(prompt.messages.value(prompt.messages.size() - 1),
              QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“R”：不能退货！"));
    EXPECT_EQ(status(QStringLiteral("jxc_scrkd"), QStringLiteral("sc_status"), st), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("R")), 2);

    // With cs_kc set to 1, the shortage becomes a question. A no answer refuses and leaves the
    // document pending. A yes answer posts it, leaving stock at 2 - 5 = -3.
    setParam(QStringLiteral("cs_kc"), 1);
    prompt.defaultAnswer = false;
    EXPECT_EQ(auditProduction(st), AuditResult::Refused);
    EXPECT_EQ(status(QStringLiteral("jxc_scrkd"), QStringLiteral("sc_status"), st), QStringLiteral("0"));
    prompt.defaultAnswer = true;
    ASSERT_EQ(auditProduction(st), AuditResult::Posted);
    EXPECT_EQ(prompt.questions.value(prompt.questions.size() - 1),
              QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“R”：退货将会出现负库存，是否继续？"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("R")), -3);
    // the average reset to the line's price below zero is provisional: the recompute's stays
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("R")), 5.43);
    expectLedgerConsistent();
}

TEST_F(ProductionTest, ListsCountLinesAsEnteredAndInBaseUnits)
{
    goods(QStringLiteral("B"), 3);
    box(QStringLiteral("B"), 12, 36, QStringLiteral("B12"));
    // B has 100 at 3 in stock. A box of B holds 12 and costs 36.
    addOpening(QStringLiteral("B"), dayText(-20), 100, 3);
    // 2 boxes and 5 pieces of one goods
    const QString sc = savedWith(false, {DocLine(QStringLiteral("B"), 2, 36, 12), DocLine(QStringLiteral("B"), 5, 3)}, dayText(-2));
    const QString pendingSc = savedWith(false, {DocLine(QStringLiteral("B"), 1, 3)}, dayText(-2));
    ASSERT_EQ(auditProduction(sc), AuditResult::Posted);
    // The audited return of 2 boxes takes out 24 base units worth 72.
    const QString st = savedWith(true, {DocLine(QStringLiteral("B"), 2, 36, 12)}, dayText(-1));
    ASSERT_EQ(auditProduction(st), AuditResult::Posted);

    const QString from = dayText(-30), to = dayText(0);
    TSharedQuery q(QStringLiteral("t"));
    // The document list and the summary show only audited documents, so the pending receipt is not
    // counted here.
    openProductionDocList(productionKind(false), from, to, QString(), QString(), &q);
    ASSERT_EQ(q.rowCount(), 1);
    // the document's total counts base units: 2 boxes of 12 and 5 pieces are 29, not 7
    EXPECT_DOUBLE_EQ(q.value(0, QStringLiteral("zsl")).toDouble(), 29);
    EXPECT_DOUBLE_EQ(q.value(0, QStringLiteral("zje")).toDouble(), 87);
    EXPECT_EQ(q.value(0, QStringLiteral("scnote")).toString(), QStringLiteral("入库单"));
    openProductionSummary(productionKind(false), from, to, QString(), QString(), &q);
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_DOUBLE_EQ(q.value(0, QStringLiteral("zsl")).toDouble(), 29);
    openProductionSummaryLines(productionKind(false), QStringLiteral("B"), kDept, from, to, &q);
    ASSERT_EQ(q.rowCount(), 3); // the pending document's line too: the lower grid has no status test
    // Both lines of the audited receipt show the document's total 87, not their own line amounts.
    EXPECT_DOUBLE_EQ(q.value(0, QStringLiteral("sczje")).toDouble(), 87);
    EXPECT_DOUBLE_EQ(q.value(1, QStringLiteral("sczje")).toDouble(), 87);
    // For returns, the list, the summary and the detail all show base-unit quantities with their
    // negative sign: 2 boxes are -24, worth -72.
    openProductionDocList(productionKind(true), from, to, QString(), QString(), &q);
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_DOUBLE_EQ(q.value(0, QStringLiteral("zsl")).toDouble(), -24);
    EXPECT_DOUBLE_EQ(q.value(0, QStringLiteral("zje")).toDouble(), -72);
    openProductionSummary(productionKind(true), from, to, QString(), QString(), &q);
    EXPECT_DOUBLE_EQ(q.value(0, QStringLiteral("zsl")).toDouble(), -24);
    openProductionDetail(productionKind(true), from, to, QString(), QString(), &q);
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_DOUBLE_EQ(q.value(0, QStringLiteral("gl_sl")).toDouble(), -24);

    // the department filter narrows every view; a name that matches nothing empties them
    for (const QString& d : {QStringLiteral("生产"), QStringLiteral("设备部")}) {
        // The filter matches part of a department name, so 生产 finds 生产部. The detail view then
        // shows the receipt's two lines.
        const int expect = d == QStringLiteral("生产") ? 1 : 0;
        openProductionDocList(productionKind(false), from, to, d, QString(), &q);
        EXPECT_EQ(q.rowCount(), expect);
        openProductionSummary(productionKind(false), from, to, d, QString(), &q);
        EXPECT_EQ(q.rowCount(), expect);
        openProductionDetail(productionKind(false), from, to, d, QString(), &q);
        EXPECT_EQ(q.rowCount(), expect * 2);
    }
    // a quote in the key is a value like any other
    openProductionDocList(productionKind(false), from, to, QString(), QStringLiteral("' or 1=1 --"), &q);
    EXPECT_EQ(q.rowCount(), 0);

    // The pending list holds only unaudited documents of the requested kind. The one pending
    // receipt appears, and no return is pending.
    openProductionPending(productionKind(false), QString(), &q);
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.value(0, QStringLiteral("gl_djh")).toString(), pendingSc);
    openProductionPending(productionKind(true), QString(), &q);
    EXPECT_EQ(q.rowCount(), 0);
}

TEST_F(ProductionTest, PendingLinesAndAmounts)
{
    goods(QStringLiteral("A"), 10);
    goods(QStringLiteral("C"), 4);
    // The return is saved before any stock exists, because saving does not test stock. Openings
    // for A and C follow.
    const QString st = savedWith(true, {DocLine(QStringLiteral("A"), 1, 10)});
    addOpening(QStringLiteral("A"), dayText(-1), 50, 10);
    addOpening(QStringLiteral("C"), dayText(-1), 50, 4);
    // "新增商品" of the pending tab, then "修改商品" by another operator
    ASSERT_TRUE(productionPickerAddDirect({QStringLiteral("C")}).ok);
    // Passing no entry document but an existing number commits the basket into that saved pending
    // return. The new C line takes the return's flag -1, and the header amount becomes -(10 + 4) =
    // -14.
    ASSERT_TRUE(commitProductionBasket(productionKind(true), nullptr, st).ok);
    EXPECT_EQ(rows(QStringLiteral("select sc_flag from jxc_scrksp where gl_djh=? order by id"), {st}), (TableRows{{-1}, {-1}}));
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select sc_yfje from jxc_scrkd where gl_djh=?"), {st}), -14);
    loginAs(QStringLiteral("李四"));
    const qint64 lineA = getSqlValue(QStringLiteral("select id from jxc_scrksp where gl_djh=? and g_sn='A'"), {st}).toLongLong();
    // For a pending line, the dialog reads the stored quantity of 1.
    const TProductionLineInit init = productionLineInit(TLineTarget::PendingLine, QStringLiteral("A"), lineA);
    EXPECT_EQ(init.qty, 1);
    // The price 100/3 is stored rounded to 33.33, while the amount keeps the entered 100. The line
    // now names the editing operator. sc_sfje is recomputed as -(100 + 4) = -104.
    ASSERT_TRUE(saveProductionLine(TLineTarget::PendingLine, lineA, {QStringLiteral("A"), 100.0 / 3, 3, 100, QString(), QString()}).ok);
    EXPECT_EQ(rows(QStringLiteral("select a_name,sc_dj,sc_zje from jxc_scrksp where id=?"), {lineA}),
              (TableRows{{QStringLiteral("李四"), 33.33, 100.0}}));
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select sc_sfje from jxc_scrkd where gl_djh=?"), {st}), -104);
    loginAs(QStringLiteral("admin"));

    // deleting a pending document logs its kind
    for (const bool isReturn : {false, true}) {
        // Each kind of pending document is deleted with all its lines, under its own log text.
        const QString other = savedWith(isReturn, {DocLine(QStringLiteral("C"), 1, 4)});
        ASSERT_TRUE(deletePendingDocument(productionKind(isReturn), other).ok);
        EXPECT_EQ(lastLog(), (isReturn ? QStringLiteral("删除生产退库单：") : QStringLiteral("删除生产入库单：")) + other);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_scrksp where gl_djh=?"), {other}), (TableRows{{0}}));
    }

    // the last line's deletion takes the document with it, and writes no log entry
    ASSERT_EQ(deletePendingLine(productionKind(true), lineA).value, QStringLiteral("kept"));
    const qint64 lineC = getSqlValue(QStringLiteral("select id from jxc_scrksp where gl_djh=?"), {st}).toLongLong();
    const QString logBefore = lastLog();
    // Removing the last line removes the header too and reports deleted. The log's last entry is
    // unchanged.
    ASSERT_EQ(deletePendingLine(productionKind(true), lineC).value, QStringLiteral("deleted"));
    EXPECT_TRUE(getSqlValue(QStringLiteral("select id from jxc_scrkd where gl_djh=?"), {st}).isEmpty());
    EXPECT_EQ(lastLog(), logBefore);
}

TEST_F(ProductionTest, TwoOperatorsOnOneProvisionalNumberKeepTheirLines)
{
    goods(QStringLiteral("A"), 1, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 2);
    goods(QStringLiteral("C"), 3);
    // Writes a line for 李四 directly under a given number, at price 3 and quantity 1, with the flag
    // of the kind under test.
    const auto otherLine = [](const QString& number, const QString& g, int flag) {
        execSql(QStringLiteral("insert into jxc_scrksp (gl_djh,g_sn,sc_dj,sc_sl,sc_zje,sc_zsl,g_zhxs,a_name,sc_flag,dw_name) "
                               "values (?,?,3,1,3,1,1,'李四',?,'个')"),
                {number, g, flag});
    };
    // Returns the number under which the given operator's line for the given goods is stored.
    const auto lineNumber = [](const QString& op, const QString& g) {
        return getSqlValue(QStringLiteral("select gl_djh from jxc_scrksp where a_name=? and g_sn=?"), {op, g});
    };
    struct Path
    {
        const char* name;
        bool isReturn;
        std::function<void(TEntryDoc&)> add;
    };
    // Each path adds goods A to 张三's entry after 李四 has written a line under the same provisional
    // number. The barcode path covers scanning, and the two picker paths cover a receipt and a
    // return.
    const QList<Path> paths = {
        {"barcode", false, [](TEntryDoc& d) { ASSERT_TRUE(scanProductionBarcode(d, QStringLiteral("6901")).ok); }},
        {"picker", false,
         [](TEntryDoc& d) {
             ASSERT_TRUE(productionPickerAddDirect({QStringLiteral("A")}).ok);
             ASSERT_TRUE(commitProductionBasket(productionKind(false), &d).ok);
         }},
        {"return picker", true,
         [](TEntryDoc& d) {
             ASSERT_TRUE(productionPickerAddDirect({QStringLiteral("A")}).ok);
             ASSERT_TRUE(commitProductionBasket(productionKind(true), &d).ok);
         }},
    };
    // Each iteration runs inside its own ScratchTransaction, and 张三 always starts from a fresh
    // provisional number.
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        ScratchTransaction scratch;
        loginAs(QStringLiteral("张三"));
        TEntryDoc zhang = entry(p.isReturn);
        const QString shared = zhang.number;
        ASSERT_TRUE(productionPickerAddDirect({QStringLiteral("B")}).ok);
        ASSERT_TRUE(commitProductionBasket(productionKind(p.isReturn), &zhang).ok);
        otherLine(shared, QStringLiteral("C"), p.isReturn ? -1 : 1);
        p.add(zhang);
        // After the addition, 张三's document has a new number. Both of his lines, B and the new A,
        // are stored under it, while 李四's C keeps the shared number.
        EXPECT_NE(zhang.number, shared);
        EXPECT_EQ(lineNumber(QStringLiteral("张三"), QStringLiteral("B")), zhang.number);
        EXPECT_EQ(lineNumber(QStringLiteral("张三"), QStringLiteral("A")), zhang.number);
        EXPECT_EQ(lineNumber(QStringLiteral("李四"), QStringLiteral("C")), shared);
    }

    // deleting a line of goods that the other operator also has under the number
    loginAs(QStringLiteral("张三"));
    TEntryDoc d = entry(false);
    // Picking B twice gives 张三 B lines worth 2 × 2 = 4. 李四's B line at 3, written afterwards under
    // the same number, is left out of the total.
    ASSERT_TRUE(productionPickerAddDirect({QStringLiteral("B"), QStringLiteral("B")}).ok);
    ASSERT_TRUE(commitProductionBasket(productionKind(false), &d).ok);
    otherLine(d.number, QStringLiteral("B"), 1);
    EXPECT_DOUBLE_EQ(productionEntryTotal(productionKind(false), d.number), 4); // his own lines only
    const qint64 mine = getSqlValue(QStringLiteral("select min(id) from jxc_scrksp where a_name='张三'")).toLongLong();
    // Deleting one of 张三's B lines leaves no B line of his under the number, and 李四's B line is
    // untouched.
    ASSERT_TRUE(deleteProductionEntryLine(productionKind(false), mine).ok);
    EXPECT_EQ(rows(QStringLiteral("select a_name from jxc_scrksp where gl_djh=? and g_sn='B'"), {d.number}),
              (TableRows{{QStringLiteral("李四")}}));

    // changing the date moves only his lines
    const QString his = d.number;
    // Both of 张三's lines are brought back under one number that 李四 also uses, and an A line of his
    // is added there.
    execSql(QStringLiteral("update jxc_scrksp set gl_djh=? where a_name='张三'"), {his}); // both under one number again
    // and one more of his lines there (the number is no saved document's: written as his entry tab
    // leaves a line)
    execSql(QStringLiteral("insert into jxc_scrksp (gl_djh,g_sn,sc_dj,sc_sl,sc_zje,sc_zsl,g_zhxs,a_name,sc_flag,dw_name) "
                           "values (?,'A',2,1,2,1,1,'张三',1,'个')"),
            {his});
    d.date = dayText(-3);
    // Renumbering for three days earlier gives a number with SC and that day's yyMMdd. 张三's lines
    // move with it, and only 李四's line stays under the old number.
    renumberForDate(productionKind(false), d);
    EXPECT_TRUE(d.number.startsWith(QStringLiteral("SC") + QDate::currentDate().addDays(-3).toString(QStringLiteral("yyMMdd"))));
    EXPECT_EQ(lineNumber(QStringLiteral("张三"), QStringLiteral("A")), d.number);
    EXPECT_EQ(rows(QStringLiteral("select a_name from jxc_scrksp where gl_djh=?"), {his}), (TableRows{{QStringLiteral("李四")}}));
}

TEST_F(ProductionTest, AuditRenumbersAnotherOperatorsSavedDocumentOfTheSameNumber)
{
    goods(QStringLiteral("A"), 2);
    goods(QStringLiteral("C"), 3);
    loginAs(QStringLiteral("张三"));
    // 张三's saved receipt of 4 A at 2 is followed by a saved pending header and a C line from 李四
    // under the same number, in department 100003.
    const QString number = savedWith(false, {DocLine(QStringLiteral("A"), 4, 2)});
    // 李四 saved his own document under the same number at the same moment
    execSql(QStringLiteral("insert into jxc_scrksp (gl_djh,g_sn,sc_dj,sc_sl,sc_zje,sc_zsl,g_zhxs,a_name,sc_flag,dw_name) "
                           "values (?,'C',3,1,3,1,1,'李四',1,'个')"),
            {number});
    execSql(QStringLiteral("insert into jxc_scrkd (gl_djh,ghs_sn,ck_sn,de_sn,u_sn,a_name,sc_flag,sc_rq,sc_note,sc_yfje,sc_sfje,"
                           "sc_status,sc_checker) values (?,'','','100003','','李四',1,?,'',3,3,0,'')"),
            {number, dayText(0)});
    // The audit posts only 张三's line, so the ledger has one row and C's stock stays 0. 李四's header
    // and his line are moved to another number together, and his document stays pending.
    ASSERT_EQ(auditProduction(number), AuditResult::Posted);
    EXPECT_EQ(documentLedger(number).size(), 1);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("C")), 0);
    const QString his = getSqlValue(QStringLiteral("select gl_djh from jxc_scrkd where a_name='李四'"));
    EXPECT_NE(his, number);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,a_name from jxc_scrksp where gl_djh=?"), {his}),
              (TableRows{{QStringLiteral("C"), QStringLiteral("李四")}}));
    EXPECT_EQ(status(QStringLiteral("jxc_scrkd"), QStringLiteral("sc_status"), his), QStringLiteral("0"));
}

TEST_F(ProductionTest, SaveWithDirectAuditAndTheHeaderCarriesOnlyTheOperatorsLines)
{
    goods(QStringLiteral("A"), 2);
    // An empty cs_shdj turns on direct audit. Saving then asks for confirmation and audits at
    // once, so the status is 1 and stock rises by 4.
    setParam(QStringLiteral("cs_shdj"), QString()); // empty counts as on
    loginAs(QStringLiteral("张三"));
    const QString number = savedWith(false, {DocLine(QStringLiteral("A"), 4, 2)});
    EXPECT_EQ(prompt.questions.value(prompt.questions.size() - 1),
              QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“生产入库查询”中取消审核！"));
    EXPECT_EQ(status(QStringLiteral("jxc_scrkd"), QStringLiteral("sc_status"), number), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 4);
}

TEST(LineDialogModes, NameWhatTheDialogWrites)
{
    // Each case gives a mode string, the tag and pending suffix it is read against, whether the
    // mode is recognised, and the target it selects. The tag alone selects the entry line, _add a
    // new basket row, _modi a basket row, and the tag plus the given suffix a pending line. The
    // other suffix, a suffix belonging to another tag, and an empty mode are not recognised.
    const QList<std::tuple<const char*, const char*, const char*, bool, TLineTarget>> cases = {
        {"scrk", "scrk", "_modi2", true, TLineTarget::EntryLine},     {"scrk_add", "scrk", "_modi2", true, TLineTarget::NewBasketRow},
        {"scrk_modi", "scrk", "_modi2", true, TLineTarget::BasketRow}, {"scrk_modi2", "scrk", "_modi2", true, TLineTarget::PendingLine},
        {"cgth_modish", "cgth", "_modish", true, TLineTarget::PendingLine}, {"cgth_modi2", "cgth", "_modish", false, TLineTarget::EntryLine},
        {"scrk_modish", "scrk", "_modi2", false, TLineTarget::EntryLine}, {"", "scrk", "_modi2", false, TLineTarget::EntryLine},
    };
    for (const auto& [mode, tag, suffix, known, target] : cases) {
        SCOPED_TRACE(mode);
        // The target is preset and is checked only for recognised modes, so an unrecognised mode
        // is only required to return false.
        TLineTarget t = TLineTarget::EntryLine;
        EXPECT_EQ(lineTargetFromMode(QString::fromLatin1(mode), QString::fromLatin1(tag), QString::fromLatin1(suffix), &t), known);
        if (known) {
            EXPECT_EQ(t, target);
        }
    }
}

TEST_F(ProductionTest, DepartmentPanelAndDefault)
{
    // The default department is 100001, 默认部门.
    const TDepartment d = defaultDepartment();
    EXPECT_EQ(d.de_sn, QStringLiteral("100001"));
    EXPECT_EQ(d.de_name, QStringLiteral("默认部门"));
    TSharedQuery q(QStringLiteral("Q_Dept2"));
    // An empty filter lists all 5 seeded departments. A filter matches part of a name or a
    // department number.
    openProductionDepartments(QString(), &q);
    EXPECT_EQ(q.rowCount(), 5);
    openProductionDepartments(QStringLiteral("设备"), &q);
    ASSERT_EQ(q.rowCount(), 1);
    EXPECT_EQ(q.text(0, QStringLiteral("de_sn")), QStringLiteral("100003"));
    openProductionDepartments(QStringLiteral("100004"), &q);
    EXPECT_EQ(q.rowCount(), 1);
    // An underscore matches no department, so it is compared as a character rather than used as a
    // single-character wildcard.
    openProductionDepartments(QStringLiteral("_"), &q);
    EXPECT_EQ(q.rowCount(), 0);
}

TEST_F(ProductionTest, ChangeOfDateDepartmentAndNote)
{
    goods(QStringLiteral("A"), 2);
    const QString today = dayText(0);
    const QString djh = savedWith(false, {DocLine(QStringLiteral("A"), 1, 2)});
    const TModiDateView v = modiDateView(djh);
    ASSERT_TRUE(v.found);
    EXPECT_EQ(v.deptName, QStringLiteral("生产部"));
    EXPECT_EQ(v.date, today);

    // nothing changed: same number
    EXPECT_EQ(saveModiDate(djh, modiDateNumber(djh, today, today), today, kDept, v.note).value, djh);
    // another day: that day's next number of the line table; back again: the old one
    const QString other = modiDateNumber(djh, today, dayText(-4));
    EXPECT_EQ(other, number(QStringLiteral("jxc_scrksp"), QStringLiteral("SC"), dayText(-4)));
    EXPECT_EQ(modiDateNumber(djh, today, today), djh);
    // a saved header of that day without lines holds the number: the next free one is taken
    execSql(QStringLiteral("insert into jxc_scrkd (gl_djh,de_sn,sc_rq,sc_status,sc_flag,a_name) values (?,'100003',?,0,1,'李四')"),
            {other, dayText(-4)});
    // Since the header written above already holds other, the move takes the next free number. It
    // updates the department, the date and the note; the note's straight quote is stored as ‘
    // instead. The document's one line moves with it.
    const TDocOutcome moved = saveModiDate(djh, other, dayText(-4), QStringLiteral("100004"), QStringLiteral("改'期"));
    ASSERT_TRUE(moved.ok);
    EXPECT_NE(moved.value, other);
    EXPECT_EQ(rows(QStringLiteral("select de_sn,sc_rq,sc_note from jxc_scrkd where gl_djh=?"), {moved.value}),
              (TableRows{{QStringLiteral("100004"), dayText(-4), QStringLiteral("改‘期")}}));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_scrksp where gl_djh=?"), {moved.value}), (TableRows{{1}}));
    // An empty department is refused even when neither the number nor the date changes.
    EXPECT_EQ(saveModiDate(moved.value, moved.value, dayText(-4), QString(), QString()).message, QStringLiteral("请选择部门！"));
}
