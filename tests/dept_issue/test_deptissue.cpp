// The department issue through the core calls its window makes: barcode entry with extra units
// and the stock test, the kit issue, the line dialog, the picker, the import, save, the window's own
// audit into the stock ledger at cost with its refusals, the lists, cancel and the change of date;
// two operators entering under one provisional number.
#include "test_ledger_fixture.h"

#include "core/documents/deptissue.h"
#include "core/documents/docentry.h"
#include "core/documents/production.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ledger/stockcheck.h"
#include "core/ledger/unpost.h"

#include <QDate>

namespace {

// Every issue saved through dept() carries this code as its department; the header rows, the
// ledger rows' partner and the list filters are all checked against it.
const QString kDept = QStringLiteral("100002"); // 生产部 (seed)

// Fixture on the ledger test base, with helpers that create goods with opening stock, extra units
// and provisional entry documents, and push lines through the same calls the window makes.
class DeptIssueTest : public LedgerTest
{
protected:
    // The base SetUp runs first so the database exists before the entry parameters are set and the
    // two clerks are added.
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Any question not scripted through prompt.answers is answered yes, so each test lists
        // only the answers it wants as No; once the scripted answers are used up, the default
        // applies again.
        prompt.defaultAnswer = true;
        setDocumentEntryParams();
        addTwoClerks();
    }

    // A goods item with stock at its average cost (an opening row well before today).
    static void goods(const QString& sn, double average, double stock, const QString& barcode = QString())
    {
        // The name is the code with a fixed prefix; the kit message and the combined query by name
        // rely on that prefix.
        addGoods(sn, QStringLiteral("材料") + sn, average);
        // This runs even when no barcode is given, so every goods row gets its barcode column set
        // here rather than in addGoods.
        execSql(QStringLiteral("update jxc_goods set g_sptm=? where g_sn=?"), {barcode, sn});
        // Zero stock writes no opening row, so such goods start with nothing on hand; the opening
        // 30 days back lies before every document date these tests use (today, -1 and -3 days).
        if (stock != 0)
            addOpening(sn, dayText(-30), stock, average);
    }
    // Adds the box as an extra unit with its own barcode and conversion factor; its prices are
    // zero, so a scanned box is priced from the base cost times the factor, e.g. factor 12 at cost
    // 5 gives 60 a box.
    static void box(const QString& sn, double factor, const QString& barcode)
    {
        execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_scjj,g_pjjj) values (?,'箱',?,?,0,0,0)"),
                {sn, barcode, factor});
    }
    // Two operators asking on the same date get the same provisional number; a distinct one is
    // handed out only when goods are first added.
    static TEntryDoc entry(const QString& date = dayText(0))
    {
        return {provisionalNumber(deptIssueKind(), date), date};
    }
    // Department name, department code and note, in that order; an empty name is refused at save
    // even when the code is set.
    static TDeptIssueSaveInput dept()
    {
        return {QStringLiteral("生产部"), kDept, QStringLiteral("一车间领料")};
    }
    // Lines through the picker and its line dialog (quantity in the base unit), then saved pending.
    static QString savedWith(const QList<DocLine>& lines, const QString& date = dayText(0))
    {
        // d may be changed by the commit, which is why it is passed by pointer below and its
        // number is read from the save result.
        TEntryDoc d = entry(date);
        for (const DocLine& l : lines) {
            // The picker adds one basket row per goods to jxc_tempspxf under the session's
            // operator.
            EXPECT_TRUE(deptIssuePickerAdd({l.goods}, d.date).ok);
            // The row just added is the highest id among this operator's basket rows.
            const qint64 row =
                getSqlValue(QStringLiteral("select max(id) from jxc_tempspxf where a_name=?"), {gSession.a_name}).toLongLong();
            // The price comes from the line dialog's initial values, so the saved line carries the
            // cost the dialog would show for that date.
            const TPurchaseLineInit init = deptIssueLineInit(TLineTarget::BasketRow, l.goods, row, d.date);
            // Unit and note are left empty, so the quantity stays in the base unit.
            EXPECT_TRUE(saveDeptIssueLine(TLineTarget::BasketRow, row, {l.goods, init.price, l.qty, QString(), QString()}).ok);
        }
        // The commit moves the basket rows into entry lines under d's number before the header can
        // be saved.
        EXPECT_TRUE(commitDeptIssueBasket(&d).ok);
        const TDeptIssueSaveResult r = saveDeptIssue(d, dept());
        EXPECT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        return r.number;
    }
};

} // namespace

// Two scans of 6901 make one line of 2 at 5; the box scan makes a line of 1 box, 12 base units, at
// 60; total 10 + 60 = 70.
TEST_F(DeptIssueTest, ScansInAnExtraUnitSaveAuditAtCostAndCancel)
{
    goods(QStringLiteral("A"), 5, 30, QStringLiteral("6901"));
    box(QStringLiteral("A"), 12, QStringLiteral("A12"));
    TEntryDoc d = entry();

    ASSERT_TRUE(scanDeptIssueBarcode(d, QStringLiteral("6901")).ok);
    // The padded repeat raises the existing line to 2 instead of adding one, which the row check
    // below shows.
    ASSERT_TRUE(scanDeptIssueBarcode(d, QStringLiteral(" 6901 ")).ok);
    // the part before a full-width comma is the code: the box's barcode, at 12 times the cost
    ASSERT_TRUE(scanDeptIssueBarcode(d, QStringLiteral("A12，批次7")).ok);
    // An unknown code is refused with a message and adds no line.
    EXPECT_EQ(scanDeptIssueBarcode(d, QStringLiteral("999")).message, QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    // Nothing before the comma: no line is added (the table below still holds two rows) and no
    // message is shown.
    EXPECT_FALSE(scanDeptIssueBarcode(d, QStringLiteral("，x")).refusedWithMessage());
    // ly_zsl is quantity times factor (1 × 12 = 12) and ly_zje is price times quantity (60 × 1 =
    // 60).
    EXPECT_EQ(rows(QStringLiteral("select g_sn,dw_name,ly_dj,ly_sl,ly_zsl,ly_zje,ly_flag,g_sptm from jxc_bmlysp where gl_djh=? "
                                  "order by id"),
                   {d.number}),
              (TableRows{{QStringLiteral("A"), QStringLiteral("个"), 5.0, 2.0, 2.0, 10.0, 1, QStringLiteral("6901")},
                         {QStringLiteral("A"), QStringLiteral("箱"), 60.0, 1.0, 12.0, 60.0, 1, QStringLiteral("A12")}}));
    // The entry total sums the lines' amounts: 10 + 60 = 70.
    EXPECT_DOUBLE_EQ(deptIssueEntryTotal(d.number), 70);

    // The empty department name alone is enough for the refusal.
    EXPECT_EQ(saveDeptIssue(d, {QString(), kDept, QString()}).outcome.message, QStringLiteral("请选择领用部门！"));
    const TDeptIssueSaveResult saved = saveDeptIssue(d, dept());
    ASSERT_TRUE(saved.outcome.ok);
    // Without cs_shdj the save leaves the issue pending.
    EXPECT_FALSE(saved.audited);
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后处于“未审核”状态")));
    // The log counts lines, not goods: both lines are goods A and it still says 2.
    EXPECT_EQ(lastLog(), QStringLiteral("增加未审核部门领用单") + saved.number + QStringLiteral("，共2种商品"));
    // The pending header has no warehouse, no checker and status 0; its total is the lines' 70.
    EXPECT_EQ(rows(QStringLiteral("select ck_sn,de_sn,u_sn,a_name,ly_rq,ly_zje,ly_note,ly_status,ly_checker,ly_flag from jxc_bmlyd "
                                  "where gl_djh=?"),
                   {saved.number}),
              (TableRows{{QString(), kDept, QString(), QStringLiteral("admin"), dayText(0), 70.0, QStringLiteral("一车间领料"), 0,
                          QString(), 1}}));

    ASSERT_EQ(auditDeptIssue(saved.number), AuditResult::Posted);
    // A second audit of the same issue posts nothing more.
    EXPECT_EQ(auditDeptIssue(saved.number), AuditResult::AlreadyAudited);
    // cost per base unit, base quantity, the department as the row's partner, the header's note
    EXPECT_EQ(documentLedger(saved.number),
              (TableRows{{QStringLiteral("ly"), QStringLiteral("A"), 5.0, 2.0, 10.0, kDept, QStringLiteral("生产部"), QStringLiteral("一车间领料")},
                         {QStringLiteral("ly"), QStringLiteral("A"), 5.0, 12.0, 60.0, kDept, QStringLiteral("生产部"), QStringLiteral("一车间领料")}}));
    // the cost also stands in the cost columns, which the delivery cost statistics sum
    EXPECT_EQ(rows(QStringLiteral("select gl_cbj,gl_zcb from jxc_goodslist where gl_djh=? order by id"), {saved.number}),
              (TableRows{{5.0, 10.0}, {5.0, 60.0}}));
    // 30 on hand less 2 and 12 base units leaves 16.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 16);
    // Issued at cost, the average stays at 5.
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("A")), 5);
    // each line is an issue line of its own, nothing returned or used up yet
    EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=? and id2=id and ly_hhsl=0 and ly_qxsl=0"),
                   {saved.number}),
              (TableRows{{2}}));
    EXPECT_EQ(rows(QStringLiteral("select ly_status,ly_checker,ly_chkrq from jxc_bmlyd where gl_djh=?"), {saved.number}),
              (TableRows{{1, QStringLiteral("admin"), dayText(0)}}));
    EXPECT_EQ(lastLog(), QStringLiteral("部门领用单") + saved.number + QStringLiteral("通过审核，共2种商品"));
    expectLedgerConsistent();

    // a return took one piece back before the cancel
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=1 where gl_djh=? and dw_name='个'"), {saved.number});
    // Cancelling removes the ledger rows and restores the stock to 30, whatever was marked as
    // returned.
    unpostDeptIssue(saved.number);
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    EXPECT_EQ(status(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), saved.number), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 30);
    EXPECT_TRUE(documentLedger(saved.number).isEmpty());
    expectLedgerConsistent();

    // audited again, the issue keeps what was returned against it
    ASSERT_EQ(auditDeptIssue(saved.number), AuditResult::Posted);
    // The 个 line still shows 1 returned, the box line none.
    EXPECT_EQ(rows(QStringLiteral("select ly_hhsl,ly_qxsl from jxc_bmlysp where gl_djh=? order by id"), {saved.number}),
              (TableRows{{1.0, 0.0}, {0.0, 0.0}}));
    // Posting again takes 2 + 12 out, back to 16; the returned piece does not change the posted
    // quantity.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 16);
    expectLedgerConsistent();
}

// H has 0.5 on hand and E exactly 1; each scan asks for one base unit.
TEST_F(DeptIssueTest, ScanStockTestAndRepeatedScans)
{
    goods(QStringLiteral("H"), 2, 0.5, QStringLiteral("H1"));
    goods(QStringLiteral("E"), 2, 1, QStringLiteral("E1"));
    TEntryDoc d = entry();
    // a stock of exactly the factor passes without a question
    ASSERT_TRUE(scanDeptIssueBarcode(d, QStringLiteral("E1")).ok);
    EXPECT_TRUE(prompt.questions.isEmpty());
    // 0.5 in stock for a factor of 1: refused with negative stock off, asked with it on
    EXPECT_EQ(scanDeptIssueBarcode(d, QStringLiteral("H1")).message, QStringLiteral("库存数量小于领用数量，不能出库！"));
    setParam(QStringLiteral("cs_kc"), 1);
    prompt.answers = {false};
    // Answering No to the question leaves the scan refused and adds nothing.
    EXPECT_FALSE(scanDeptIssueBarcode(d, QStringLiteral("H1")).ok);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("库存数量小于领用数量，领用后将产生负库存，继续领用吗?"));
    // The scripted answers are used up, so the default yes lets H in; E and H make 2 lines.
    EXPECT_TRUE(scanDeptIssueBarcode(d, QStringLiteral("H1")).ok);
    EXPECT_EQ(entryLineCount(deptIssueKind(), d.number), 2);

    // cs_barcode off: two scans make two lines; deleting one deletes the goods' other line too
    setParam(QStringLiteral("cs_barcode"), 0);
    // This second E scan adds a line of 1 next to the first rather than raising it.
    ASSERT_TRUE(scanDeptIssueBarcode(d, QStringLiteral("E1")).ok);
    EXPECT_EQ(rows(QStringLiteral("select ly_sl from jxc_bmlysp where gl_djh=? and g_sn='E' order by id"), {d.number}),
              (TableRows{{1.0}, {1.0}}));
    // The earlier of the two E lines is the one deleted.
    const qint64 first = getSqlValue(QStringLiteral("select min(id) from jxc_bmlysp where g_sn='E'")).toLongLong();
    // The confirmation is asked first; both E lines go, leaving only H.
    ASSERT_TRUE(deleteProductionEntryLine(deptIssueKind(), first).ok);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除当前选中的产品吗！"));
    EXPECT_EQ(rows(QStringLiteral("select g_sn from jxc_bmlysp where gl_djh=?"), {d.number}), (TableRows{{QStringLiteral("H")}}));
    // with cs_barcode on a repeat raises the line
    setParam(QStringLiteral("cs_barcode"), 1);
    // H's line goes from 1 to 2, and the amount to 2 × 2 = 4.
    ASSERT_TRUE(scanDeptIssueBarcode(d, QStringLiteral("H1")).ok);
    EXPECT_EQ(rows(QStringLiteral("select ly_sl,ly_zsl,ly_zje from jxc_bmlysp where gl_djh=?"), {d.number}),
              (TableRows{{2.0, 2.0, 4.0}}));
}

// The kit takes 3 of A and 0.5 of B per kit; two kits give A 6 at 2.5 = 15 and B 1 at 4.125,
// stored as 4.13.
TEST_F(DeptIssueTest, KitIssueWritesOneLinePerComponentAtItsCost)
{
    goods(QStringLiteral("KIT"), 0, 0);
    goods(QStringLiteral("A"), 2.5, 100);
    goods(QStringLiteral("B"), 4.125, 0.5);
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('KIT','A',3),('KIT','B',0.5)"));
    TEntryDoc d = entry();
    // B would go below zero: asked even with negative stock off, never refused; No writes nothing
    prompt.answers = {false};
    // B needs 1 with 0.5 on hand; the question comes even though cs_kc is off.
    EXPECT_FALSE(issueDeptKit(d, QStringLiteral("KIT"), 2).ok);
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?"));
    EXPECT_EQ(entryLineCount(deptIssueKind(), d.number), 0);
    // The default yes now applies and both component lines are written, each in the base unit with
    // factor 1.
    const TDocOutcome r = issueDeptKit(d, QStringLiteral("KIT"), 2);
    ASSERT_TRUE(r.ok);
    // The result names the kit by its goods name and the kit quantity, not the components.
    EXPECT_EQ(r.value, QStringLiteral("材料KIT：【数量：2】  配料领用出库。"));
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ly_sl,ly_zsl,ly_dj,ly_zje,g_zhxs from jxc_bmlysp where gl_djh=? order by id"),
                   {d.number}),
              (TableRows{{QStringLiteral("A"), 6.0, 6.0, 2.5, 15.0, 1.0}, {QStringLiteral("B"), 1.0, 1.0, 4.13, 4.13, 1.0}}));
    EXPECT_EQ(entryLineCount(deptIssueKind(), d.number), 2);
}

// A stock of 3 covers either issue of 2 but not both; once the other is posted, 1 is left for this
// one.
TEST_F(DeptIssueTest, AuditRefusalsLeaveTheBooksAlone)
{
    goods(QStringLiteral("A"), 5, 3);
    // Both issues save while the stock is still 3, since nothing is posted until audit.
    const QString issue = savedWith({DocLine(QStringLiteral("A"), 2)});
    // another issue takes the stock meanwhile
    const QString other = savedWith({DocLine(QStringLiteral("A"), 2)});
    ASSERT_EQ(auditDeptIssue(other), AuditResult::Posted);
    auto before = snapshot();

    // negative stock off: the shortage is shown and nothing is posted
    const int shown = prompt.messages.size();
    EXPECT_EQ(auditDeptIssue(issue), AuditResult::Refused);
    ASSERT_EQ(prompt.messages.size(), shown + 1);
    // The message shown is the same text the stock check returns for this issue under the LY kind.
    EXPECT_EQ(prompt.messages.last(), checkStockShortage(issue, QStringLiteral("LY")));
    // The refusal leaves every table unchanged.
    expectSameDatabase(before, snapshot());
    // on: asked, No posts nothing
    setParam(QStringLiteral("cs_kc"), 1);
    before = snapshot();
    prompt.answers = {false};
    EXPECT_EQ(auditDeptIssue(issue), AuditResult::Refused);
    expectSameDatabase(before, snapshot());

    // a settled period is closed
    execSql(QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds) values (?,?,'部门领用单',0)"), {dayText(0), dayText(0)});
    before = snapshot();
    prompt.answers = {true};
    EXPECT_EQ(auditDeptIssue(issue), AuditResult::Refused);
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("数据已结算到"))) << prompt.messages.last().toStdString();
    expectSameDatabase(before, snapshot());
    // Deleting the settlement row reopens the period for the next step.
    execSql(QStringLiteral("delete from jxc_nj"));

    // lines all deleted meanwhile: nothing happens and nothing is shown
    execSql(QStringLiteral("delete from jxc_bmlysp where gl_djh=?"), {issue});
    const int messages = prompt.messages.size();
    const int questions = prompt.questions.size();
    // Neither a message nor a question is added, and the header stays pending.
    EXPECT_EQ(auditDeptIssue(issue), AuditResult::NoLines);
    EXPECT_EQ(prompt.messages.size(), messages);
    EXPECT_EQ(prompt.questions.size(), questions);
    EXPECT_EQ(status(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), issue), QStringLiteral("0"));
}

// A has 10 and Z none; the issues take 4 and 3 of A and 1 of Z, so only the Z issue is short.
TEST_F(DeptIssueTest, AuditOfTheListTakesEveryOperatorsIssuesAndSkipsAShortOne)
{
    goods(QStringLiteral("A"), 5, 10);
    goods(QStringLiteral("Z"), 1, 0);
    loginAs(QStringLiteral("张三"));
    const QString a = savedWith({DocLine(QStringLiteral("A"), 4)});
    loginAs(QStringLiteral("李四"));
    setParam(QStringLiteral("cs_kc"), 1); // the short line may be entered
    const QString shortIssue = savedWith({DocLine(QStringLiteral("Z"), 1)});
    // Switched off again so the Z issue is refused at audit without a question.
    setParam(QStringLiteral("cs_kc"), 0);
    const QString b = savedWith({DocLine(QStringLiteral("A"), 3)});
    loginAs(QStringLiteral("admin"));
    // The list audit calls the given audit for each number; its value is the count posted, here 2
    // of 3.
    const TDocOutcome r = auditDocumentList({a, shortIssue, b}, &auditDeptIssue);
    EXPECT_EQ(r.value, QStringLiteral("2"));
    EXPECT_EQ(status(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), a), QStringLiteral("1"));
    EXPECT_EQ(status(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), shortIssue), QStringLiteral("0"));
    EXPECT_EQ(status(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), b), QStringLiteral("1"));
    // 10 less 4 and 3 leaves 3; the Z issue stays pending and posts nothing.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 3);
    // each ledger row keeps its line's operator; the checker is the auditor
    EXPECT_EQ(rows(QStringLiteral("select a_name,gl_checker from jxc_goodslist where gl_djh=?"), {a}),
              (TableRows{{QStringLiteral("张三"), QStringLiteral("admin")}}));
    expectLedgerConsistent();
}

// With cs_shdj on, the save posts the issue at once; the question warns of that instead of the
// pending state.
TEST_F(DeptIssueTest, SaveAndAuditAtOnceLogsTheAuditOnly)
{
    goods(QStringLiteral("A"), 5, 10);
    setParam(QStringLiteral("cs_shdj"), 1);
    TEntryDoc d = entry();
    // No line dialog here, so the picker's default quantity of 1 goes in.
    ASSERT_TRUE(deptIssuePickerAdd({QStringLiteral("A")}, d.date).ok);
    ASSERT_TRUE(commitDeptIssueBasket(&d).ok);
    // The log count is taken after the lines are entered, so only what the save itself writes is
    // counted.
    const int logs = getSqlValue(QStringLiteral("select count(*) from jxc_log")).toInt();
    const TDeptIssueSaveResult r = saveDeptIssue(d, dept());
    ASSERT_TRUE(r.outcome.ok);
    EXPECT_TRUE(r.audited);
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后将直接审核")));
    EXPECT_TRUE(prompt.questions.last().contains(QStringLiteral("“部门领用查询”")));
    // Exactly one log row is added, and it is the audit's, not a save entry.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_log")).toInt(), logs + 1);
    EXPECT_EQ(lastLog(), QStringLiteral("部门领用单") + r.number + QStringLiteral("通过审核，共1种商品"));
    // 10 less the one unit issued.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 9);
}

TEST_F(DeptIssueTest, TwoOperatorsOnOneProvisionalNumber)
{
    goods(QStringLiteral("A"), 5, 10, QStringLiteral("6901"));
    loginAs(QStringLiteral("张三"));
    TEntryDoc first = entry();
    ASSERT_TRUE(scanDeptIssueBarcode(first, QStringLiteral("6901")).ok);
    loginAs(QStringLiteral("李四"));
    TEntryDoc second = entry();
    // Both entries start under the same provisional number before the second operator adds
    // anything.
    ASSERT_EQ(second.number, first.number);
    // the second operator gets a new number at the first goods added
    ASSERT_TRUE(scanDeptIssueBarcode(second, QStringLiteral("6901")).ok);
    EXPECT_NE(second.number, first.number);
    const TDeptIssueSaveResult r2 = saveDeptIssue(second, dept());
    ASSERT_TRUE(r2.outcome.ok);
    loginAs(QStringLiteral("张三"));
    const TDeptIssueSaveResult r1 = saveDeptIssue(first, dept());
    ASSERT_TRUE(r1.outcome.ok);
    // The first operator keeps the original number.
    EXPECT_EQ(r1.number, first.number);
    // each header carries its own operator's lines only
    EXPECT_EQ(rows(QStringLiteral("select gl_djh,a_name,ly_zje from jxc_bmlyd order by gl_djh"), {}),
              (TableRows{{r1.number, QStringLiteral("张三"), 5.0}, {r2.number, QStringLiteral("李四"), 5.0}}));
}

// A costs 4 with 10 on hand; a box of 6 is scanned, stored at 24 a box.
TEST_F(DeptIssueTest, LineDialogPricesAtTheCostOfTheDateAndTestsTheStock)
{
    goods(QStringLiteral("A"), 4, 10);
    box(QStringLiteral("A"), 6, QStringLiteral("A6"));
    TEntryDoc d = entry();
    ASSERT_TRUE(scanDeptIssueBarcode(d, QStringLiteral("A6")).ok);
    const qint64 line = getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=?"), {d.number}).toLongLong();
    // the stored cost of the line (24 a box) gives way to the cost per base unit on the date
    execSql(QStringLiteral("update jxc_goods set g_pjjj=9 where g_sn='A'"));
    const TPurchaseLineInit init = deptIssueLineInit(TLineTarget::EntryLine, QStringLiteral("A"), line, d.date);
    // The price is per base unit while quantity and unit come from the stored line: 1 box.
    EXPECT_DOUBLE_EQ(init.price, 4);
    EXPECT_DOUBLE_EQ(init.qty, 1);
    EXPECT_EQ(init.unit, QStringLiteral("箱"));

    // Each case: quantity in boxes, cs_kc, the scripted answer, whether the save passes, and the
    // expected message or question.
    const struct
    {
        double qty;
        bool kc;
        bool answer;
        bool ok;
        QString text;
    } cases[] = {
        {0, false, true, false, QStringLiteral("数量不能为0或负数，重新输入！")},
        {2, false, true, false, QStringLiteral("库存数量小于销售数量，不能出库！")}, // 12 of 10
        {2, true, false, false, QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?")},
        {2, true, true, true, QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?")},
    };
    // The cases run on the same line, so the last passing case decides what is stored.
    for (const auto& c : cases) {
        setParam(QStringLiteral("cs_kc"), c.kc ? 1 : 0);
        prompt.answers = {c.answer};
        prompt.questions.clear();
        // The line keeps the box unit, so 2 boxes are 12 base units against 10 on hand.
        const TDocOutcome r = saveDeptIssueLine(TLineTarget::EntryLine, line, {QStringLiteral("A"), 24, c.qty, QStringLiteral("箱"), QStringLiteral("急用")});
        EXPECT_EQ(r.ok, c.ok) << c.qty << c.kc;
        // The text checked is the first question when the save passes or is refused without a
        // message, otherwise the message.
        EXPECT_EQ(r.ok ? prompt.questions.value(0) : (r.message.isEmpty() ? prompt.questions.value(0) : r.message), c.text);
    }
    // Price 24 as entered, 2 × 6 = 12 base units, 24 × 2 = 48, the scanned barcode kept and the
    // note in t_ph.
    EXPECT_EQ(rows(QStringLiteral("select ly_dj,ly_sl,ly_zsl,ly_zje,g_zhxs,dw_name,g_sptm,t_ph from jxc_bmlysp where id=?"), {line}),
              (TableRows{{24.0, 2.0, 12.0, 48.0, 6.0, QStringLiteral("箱"), QStringLiteral("A6"), QStringLiteral("急用")}}));

    // a pending line becomes the current operator's and the header's total follows
    setParam(QStringLiteral("cs_kc"), 0);
    const QString pending = savedWith({DocLine(QStringLiteral("A"), 1)}, dayText(-1));
    loginAs(QStringLiteral("张三"));
    const qint64 pl = getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=?"), {pending}).toLongLong();
    // Edited by another operator, the pending line becomes 3 at 4 = 12.
    ASSERT_TRUE(saveDeptIssueLine(TLineTarget::PendingLine, pl, {QStringLiteral("A"), 4, 3, QString(), QString()}).ok);
    EXPECT_EQ(rows(QStringLiteral("select a_name,ly_zje from jxc_bmlysp where id=?"), {pl}), (TableRows{{QStringLiteral("张三"), 12.0}}));
    // The header total follows the line, 12 instead of the 4 it was saved with.
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {pending}), 12);
}

// IN has 5, HALF 0.5 and ten Z goods none; the picker adds one unit per goods.
TEST_F(DeptIssueTest, PickerFiltersByStockAndAsksOnceForABatch)
{
    goods(QStringLiteral("IN"), 2, 5);
    goods(QStringLiteral("HALF"), 2, 0.5);
    QStringList ten;
    for (int i = 0; i < 10; ++i) {
        const QString sn = QStringLiteral("Z%1").arg(i);
        goods(sn, 1, 0);
        ten << sn;
    }
    // negative stock off: only goods in stock are listed; half a unit is listed but refused once
    const TGoodsPickFilter off = deptIssuePickFilter(QString(), QString());
    EXPECT_TRUE(off.inStockOnly);
    // Only IN and HALF have stock, so two goods are listed.
    EXPECT_EQ(inboundGoodsCount(off), 2);
    // HALF's 0.5 is below the one unit requested and is refused; IN is added, so the value is 1.
    EXPECT_EQ(deptIssuePickerAdd({QStringLiteral("HALF"), QStringLiteral("IN")}, dayText(0)).value, QStringLiteral("1"));
    // The refusal message appears once for the batch.
    EXPECT_EQ(prompt.messages.count(QStringLiteral("领用数量不能大于库存数量，重新输入！")), 1);
    // The basket is emptied so the next batch counts only its own rows.
    clearTempspxf();

    setParam(QStringLiteral("cs_kc"), 1);
    EXPECT_FALSE(deptIssuePickFilter(QString(), QString()).inStockOnly);
    prompt.answers = {false};
    // All ten are short, yet one question covers the batch; No adds none.
    EXPECT_EQ(deptIssuePickerAdd(ten, dayText(0)).value, QStringLiteral("0"));
    prompt.answers = {true};
    prompt.questions.clear();
    EXPECT_EQ(deptIssuePickerAdd(ten, dayText(0)).value, QStringLiteral("10"));
    // Yes adds all ten after exactly one question.
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?")});
    QStringList many;
    for (int i = 0; i < 301; ++i)
        many << QStringLiteral("IN");
    // 301 rows are refused as a whole; 300 are accepted, so the limit includes 300.
    EXPECT_EQ(deptIssuePickerAdd(many, dayText(0)).message, QStringLiteral("批量添加不能超过300行！"));
    EXPECT_EQ(deptIssuePickerAdd(many.mid(1), dayText(0)).value, QStringLiteral("300"));
}

// Columns are code, name, quantity and note; two rows pass, one of them with a name that differs
// from the goods name.
TEST_F(DeptIssueTest, ImportChecksEachRowAndAddsTheImportableOnes)
{
    goods(QStringLiteral("A"), 2.5, 10);
    const QList<QStringList> sheet = {
        {QStringLiteral("A"), QStringLiteral("材料A"), QStringLiteral("2"), QStringLiteral("一号")},
        {QStringLiteral("A"), QStringLiteral("别名"), QStringLiteral("3"), QString()},
        {QStringLiteral("NO"), QStringLiteral("材料A"), QStringLiteral("1"), QString()},
        {QStringLiteral("A"), QStringLiteral("材料A"), QStringLiteral("0"), QString()},
        {QStringLiteral("A"), QStringLiteral("材料A"), QStringLiteral("-2"), QString()},
        {QStringLiteral("A"), QStringLiteral("材料A"), QString(), QString()},
        {QStringLiteral("A"), QStringLiteral("材料A"), QStringLiteral("两个"), QString()},
    };
    TEntryDoc d = entry();
    // Two rounds of the same sheet show that staging and commit repeat without merging.
    for (int round = 0; round < 2; ++round) {
        TLineImportRun run;
        ASSERT_TRUE(stageDeptIssueImport(sheet, d.date, &run).ok);
        EXPECT_EQ(run.read, 7);
        EXPECT_EQ(run.failed, 5);
        // ghs_sn holds the row state: 0 imports, 1 imports despite the name, 2 fails; prices come
        // from the 2.5 average, e.g. 2.5 × 3 = 7.5.
        EXPECT_EQ(rows(QStringLiteral("select ghs_sn,ts_note,ts_dj,ts_sl,ts_zje from jxc_tempspxf where a_name=? order by id"),
                       {gSession.a_name}),
                  (TableRows{{QStringLiteral("0"), QStringLiteral("可顺利导入"), 2.5, 2.0, 5.0},
                             {QStringLiteral("1"), QStringLiteral("商品名称和编号不一致"), 2.5, 3.0, 7.5},
                             {QStringLiteral("2"), QStringLiteral("商品不存在"), 0.0, 1.0, 0.0},
                             {QStringLiteral("2"), QStringLiteral("数量不能为零或负数"), 0.0, 0.0, 0.0},
                             {QStringLiteral("2"), QStringLiteral("数量不能为零或负数"), 0.0, -2.0, 0.0},
                             {QStringLiteral("2"), QStringLiteral("数量不能为空"), 0.0, 0.0, 0.0},
                             {QStringLiteral("2"), QStringLiteral("数量不是有效的数字"), 0.0, 0.0, 0.0}}));
        const TDocOutcome r = commitDeptIssueImport(d, run);
        ASSERT_TRUE(r.ok);
        // The summary counts the 7 rows read, 2 imported and 5 failed.
        EXPECT_EQ(r.value, QStringLiteral("导入完毕\r\n\r\n共7条记录\r\n\r\n成功导入2条\r\n\r\n失败5条"));
        // Committing empties the operator's basket each round.
        EXPECT_EQ(basketRowCount(), 0);
    }
    // the same goods on two rows gives two lines, in the base unit, not checked against the stock
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ly_sl,ly_zsl,g_zhxs,ly_dj,ly_zje,t_ph,ly_flag,gl_djh2 from jxc_bmlysp where gl_djh=? "
                                  "order by id"),
                   {d.number}),
              (TableRows{{QStringLiteral("A"), 2.0, 2.0, 1.0, 2.5, 5.0, QStringLiteral("一号"), 1, QString()},
                         {QStringLiteral("A"), 3.0, 3.0, 1.0, 2.5, 7.5, QString(), 1, QString()},
                         {QStringLiteral("A"), 2.0, 2.0, 1.0, 2.5, 5.0, QStringLiteral("一号"), 1, QString()},
                         {QStringLiteral("A"), 3.0, 3.0, 1.0, 2.5, 7.5, QString(), 1, QString()}}));
    // A run with no rows staged is refused.
    TLineImportRun empty;
    EXPECT_EQ(commitDeptIssueImport(d, empty).message, QStringLiteral("模板中没有数据，不能进行导入操作！"));
}

// One issue of 4 is audited and one of 1 stays pending, both dated today.
TEST_F(DeptIssueTest, QueryListsAndTheCombinedQuery)
{
    goods(QStringLiteral("A"), 5, 100);
    const QString audited = savedWith({DocLine(QStringLiteral("A"), 4)});
    ASSERT_EQ(auditDeptIssue(audited), AuditResult::Posted);
    const QString pending = savedWith({DocLine(QStringLiteral("A"), 1)});
    // part of this issue came back and part was used up
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=1,ly_qxsl=0.5 where gl_djh=?"), {audited});
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_BmlyHzb"));
    // The period runs from yesterday to today, which covers both issues.
    const QString from = dayText(-1), to = dayText(0);

    openDeptIssueSummary(from, to, QString(), QString(), q);
    ASSERT_EQ(q->rowCount(), 1);
    EXPECT_DOUBLE_EQ(q->value(0, QStringLiteral("zsl")).toDouble(), 4); // audited issues only
    // its detail lists the pending issue's line as well
    TSharedQuery* lines = F_DataModule()->query(QStringLiteral("Q_BmlyHzb2"));
    // The detail for goods A and the department takes both lines, the pending one included.
    openDeptIssueSummaryLines(QStringLiteral("A"), kDept, from, to, lines);
    EXPECT_EQ(lines->rowCount(), 2);
    // a department typed as a part of its name
    for (const auto& [typed, count] : {std::pair{"产", 1}, std::pair{"生产部", 1}, std::pair{"设备", 0}, std::pair{"", 1}}) {
        openDeptIssueDocList(from, to, QString::fromUtf8(typed), QString(), q);
        EXPECT_EQ(q->rowCount(), count) << typed;
        openDeptIssueDetail(from, to, QString::fromUtf8(typed), QString(), q);
        EXPECT_EQ(q->rowCount(), count) << typed;
    }
    // Filtering by the pending issue's number gives nothing, since the list holds audited issues
    // only.
    openDeptIssueDocList(from, to, QString(), pending, q);
    EXPECT_EQ(q->rowCount(), 0);
    // The pending list has just the unaudited issue.
    openDeptIssuePending(QString(), q);
    ASSERT_EQ(q->rowCount(), 1);
    EXPECT_EQ(q->value(0, QStringLiteral("gl_djh")).toString(), pending);

    // Goods are matched by part of their name; the row carries the returned and used-up quantities
    // and the department name.
    openDeptIssueCombined(from, to, QString(), QStringLiteral("材料"), q);
    ASSERT_EQ(q->rowCount(), 1);
    EXPECT_EQ(q->value(0, QStringLiteral("gl_djh")).toString(), audited);
    EXPECT_DOUBLE_EQ(q->value(0, QStringLiteral("ly_hhsl")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(q->value(0, QStringLiteral("ly_qxsl")).toDouble(), 0.5);
    EXPECT_EQ(q->value(0, QStringLiteral("de_name")).toString(), QStringLiteral("生产部"));
    openDeptIssueCombined(from, to, QString(), QStringLiteral("一车间"), q); // the note
    EXPECT_EQ(q->rowCount(), 1);
    // A department text that matches no department gives no rows.
    openDeptIssueCombined(from, to, QStringLiteral("工程"), QString(), q);
    EXPECT_EQ(q->rowCount(), 0);
    // a typed wildcard is a plain character
    openDeptIssueCombined(from, to, QString(), QStringLiteral("%"), q);
    EXPECT_EQ(q->rowCount(), 0);
}

// Two lines of A, 1 and 2, saved today and then moved three days back.
TEST_F(DeptIssueTest, ChangeOfDateRenumbersTheIssueAndItsLines)
{
    goods(QStringLiteral("A"), 5, 100);
    const QString issue = savedWith({DocLine(QStringLiteral("A"), 1), DocLine(QStringLiteral("A"), 2)});
    const QString day = dayText(-3);
    // The proposed number starts with LY and the new date as yyMMdd.
    const QString proposed = modiDateNumber(issue, dayText(0), day);
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("LY") + QDate::fromString(day, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyMMdd"))));
    // Same old and new date: the number stays as it is.
    EXPECT_EQ(modiDateNumber(issue, dayText(0), dayText(0)), issue);
    // The date, department and note change together; the returned number is the new one.
    const TDocOutcome r = saveModiDate(issue, proposed, day, QStringLiteral("100003"), QStringLiteral("改到设备部"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(rows(QStringLiteral("select gl_djh,de_sn,ly_rq,ly_note,ly_status from jxc_bmlyd"), {}),
              (TableRows{{r.value, QStringLiteral("100003"), day, QStringLiteral("改到设备部"), 0}}));
    // Both lines move to the new number.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=?"), {r.value}), (TableRows{{2}}));
    // audited at the new date through the kind's descriptor, the ledger rows carry it
    ASSERT_EQ(auditPendingDocument(deptIssueKind(), r.value, day), AuditResult::Posted);
    // Every ledger row carries the new date and the new department's name, so the distinct query
    // gives a single row.
    EXPECT_EQ(rows(QStringLiteral("select distinct gl_kdrq,ghs_name from jxc_goodslist where gl_djh=?"), {r.value}),
              (TableRows{{day, QStringLiteral("设备部")}}));
    expectLedgerConsistent();
}
