// Department returns through the core calls their window makes: the return quantity dialog's
// bound, the open issue lines, the whole-issue return, the write-off as consumed, saving, the audit
// into the stock ledger and the issue lines' returned quantity, its cancel, a settled period; and
// the issue and returns-into-stock statistics listings.
#include "test_ledger_fixture.h"

#include "core/documents/deptreturn.h"
#include "core/documents/production.h"
#include "core/reports/inboundstats.h"
#include "core/db/pagedquery.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "core/ledger/unpost.h"

namespace {

// Each of the fixture's issues goes to this department; return headers, issue lines and the
// open-line counts are checked against it.
const QString kDept = QStringLiteral("100003"); // the fixture's issues go to it
// A second department: other issues are moved to it, the date change moves a return to it, and it
// serves as a filter that should list nothing.
const QString kOtherDept = QStringLiteral("100002");

// Fixture for the core calls: confirmations default to Yes, cs_shdj at 0 keeps saves pending, and
// G1 (500) and G2 (100) have opening stock twenty days back.
class DeptReturnTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_zjews"), 0);
        setParam(QStringLiteral("cs_kc"), 0);
        addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), 5);
        addGoods(QStringLiteral("G2"), QStringLiteral("手套"), 2);
        addOpening(QStringLiteral("G1"), dayText(-20), 500, 5);
        addOpening(QStringLiteral("G2"), dayText(-20), 100, 2);
    }
    // A new unsaved return: a provisional number of the return kind for the date; lines committed
    // before the save are stored under that number.
    static TEntryDoc entry(const QString& date = dayText(0))
    {
        return {provisionalNumber(deptReturnKind(), date), date};
    }
    static qint64 issueLine(const QString& issue, const QString& goods)
    {
        return getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=? and g_sn=? order by id"), {issue, goods})
            .toLongLong();
    }
    // The column is substituted into the SQL text with arg, so callers pass literal column names
    // only.
    static double lineValue(qint64 id, const QString& column)
    {
        return getSqlDouble(QStringLiteral("select %1 from jxc_bmlysp where id=?").arg(column), {id});
    }
    // One return line of qty of the issue line, through the dialog's new basket row and the picker's OK.
    static void addReturnLine(TEntryDoc& doc, qint64 line, double qty)
    {
        // The quantity dialog's initial values for a new basket row; its price is the issue
        // line's, so each return line is valued at the cost at which the goods left.
        const TDeptReturnLineInit init = deptReturnLineInit(TLineTarget::NewBasketRow, line, 0);
        ASSERT_TRUE(init.found);
        // Save into the basket, then commit the basket into doc's lines; an ASSERT inside this
        // void helper returns only from the helper, so the calling test records the failure and
        // carries on.
        ASSERT_TRUE(saveDeptReturnLine(TLineTarget::NewBasketRow, line, 0, qty, init.price, QString()).ok);
        ASSERT_TRUE(commitDeptReturnBasket(&doc).ok);
    }
    static QString savedReturn(TEntryDoc& doc)
    {
        // Department 设备部 with code kDept and note 退回; on failure the message is reported and the
        // returned number is passed back as it is.
        const TDeptReturnSaveResult r = saveDeptReturn(doc, {QStringLiteral("设备部"), kDept, QStringLiteral("退回")});
        EXPECT_TRUE(r.outcome.ok) << r.outcome.message.toStdString();
        return r.number;
    }
    // A field of every row of a list as the window shows it.
    static QStringList column(TSharedQuery* q, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < q->rowCount(); ++r)
            out << q->text(r, field);
        return out;
    }
    static QStringList openIssueNumbers()
    {
        // Open issues of the last sixty days with no department or key filter, as the open-issues
        // tab lists them.
        TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Bmlycx1"));
        openIssuesWithOpenLines(dayText(-60), dayText(0), QString(), QString(), q);
        return column(q, QStringLiteral("gl_djh"));
    }
};

TEST_F(DeptReturnTest, AuditOfBoxesWritesBaseUnitsAndRaisesTheIssueLine)
{
    // Factor 12: 3 units returned post −36 base units to the ledger and raise stock by 36.
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G1"), 10, 0, 12)});
    const qint64 line = issueLine(issue, QStringLiteral("G1"));
    const double stockBefore = stockOf(QStringLiteral("G1"));
    const double cost = lineValue(line, QStringLiteral("ly_dj"));

    TEntryDoc doc = entry();
    addReturnLine(doc, line, 3);
    const QString number = savedReturn(doc);
    ASSERT_TRUE(number.startsWith(QStringLiteral("LT")));
    // pending: negative total, nothing posted yet
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {number}), -3 * cost);
    // Pending: flag −1, and the issue line's returned quantity stays 0, because only audited
    // returns count against the line.
    EXPECT_EQ(getSqlValue(QStringLiteral("select ly_flag from jxc_bmlyd where gl_djh=?"), {number}), QStringLiteral("-1"));
    EXPECT_DOUBLE_EQ(lineValue(line, QStringLiteral("ly_hhsl")), 0);
    EXPECT_TRUE(prompt.messages.isEmpty());

    prompt.questions.clear();
    EXPECT_EQ(auditDeptReturn(number), AuditResult::Posted);
    EXPECT_TRUE(prompt.questions.isEmpty()) << "a return never asks about stock";
    // One ledger row per return line: flag lt, quantity −36 in base units, amount −3 × cost,
    // gl_sysl 36, id2 pointing at the issue line, ghs_sn holding the department, and a unit price
    // of cost / 12.
    const TableRows ledger = rows(QStringLiteral("select gl_flag,gl_sl,gl_zje,gl_sysl,id2,ghs_sn,gl_dj from jxc_goodslist "
                                                 "where gl_djh=?"),
                                  {number});
    ASSERT_EQ(ledger.size(), 1);
    EXPECT_EQ(ledger[0][0].toString(), QStringLiteral("lt"));
    EXPECT_DOUBLE_EQ(ledger[0][1].toDouble(), -36);
    EXPECT_DOUBLE_EQ(ledger[0][2].toDouble(), -3 * cost);
    EXPECT_DOUBLE_EQ(ledger[0][3].toDouble(), 36);
    EXPECT_EQ(ledger[0][4].toLongLong(), line);
    EXPECT_EQ(ledger[0][5].toString(), kDept);
    // The price per base unit comes from a division, so it is compared with a tolerance.
    EXPECT_NEAR(ledger[0][6].toDouble(), cost / 12, 1e-9);
    // The issue line counts issued units: 3, not the 36 base units.
    EXPECT_DOUBLE_EQ(lineValue(line, QStringLiteral("ly_hhsl")), 3);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G1")), stockBefore + 36);
    EXPECT_EQ(status(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), number), QStringLiteral("1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_log where log_note=?"),
                          {QStringLiteral("部门退回单") + number + QStringLiteral("通过审核，共1种商品")}),
              QStringLiteral("1"));
    expectLedgerConsistent();
    // a second audit does nothing
    EXPECT_EQ(auditDeptReturn(number), AuditResult::AlreadyAudited);

    // the query tab's views: amounts as stored, quantities in base units
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_BmlyDjb"));
    // The document list filtered by department name: 设备 finds the return and 生产 finds nothing; zje
    // is the stored negative amount and zsl the base quantity 36.
    openDeptReturnDocList(dayText(-1), dayText(0), QStringLiteral("设备"), QString(), q);
    EXPECT_EQ(column(q, QStringLiteral("gl_djh")), QStringList({number}));
    EXPECT_DOUBLE_EQ(column(q, QStringLiteral("zje")).value(0).toDouble(), -3 * cost);
    EXPECT_DOUBLE_EQ(column(q, QStringLiteral("zsl")).value(0).toDouble(), 36);
    openDeptReturnDocList(dayText(-1), dayText(0), QStringLiteral("生产"), QString(), q);
    EXPECT_EQ(q->rowCount(), 0);
    openDeptReturnDocLines(number, q);
    EXPECT_EQ(column(q, QStringLiteral("g_name")), QStringList({QStringLiteral("扳手")}));
    openDeptReturnSummary(dayText(-1), dayText(0), QString(), QStringLiteral("扳"), q);
    // The summary and its lines give quantities in base units, as text.
    EXPECT_EQ(column(q, QStringLiteral("zsl")), QStringList({QStringLiteral("36")}));
    openDeptReturnSummaryLines(QStringLiteral("G1"), kDept, dayText(-1), dayText(0), q);
    EXPECT_EQ(column(q, QStringLiteral("rtsl")), QStringList({QStringLiteral("36")}));
    openDeptReturnDetail(dayText(-1), dayText(0), QString(), QStringLiteral("G1"), q);
    EXPECT_EQ(column(q, QStringLiteral("gl_flag")), QStringList({QStringLiteral("lt")}));

    // the cancel takes the stock and the returned quantity back
    unpostDeptReturn(number);
    // Cancelling the audit brings both the returned quantity and the stock back to where they were
    // before it.
    EXPECT_DOUBLE_EQ(lineValue(line, QStringLiteral("ly_hhsl")), 0);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G1")), stockBefore);
    expectLedgerConsistent();
}

TEST_F(DeptReturnTest, SaveRefusesAndLogsAndAuditsAtOnce)
{
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G2"), 8)});
    TEntryDoc doc = entry();
    // A document without lines is refused before the department is checked.
    EXPECT_EQ(saveDeptReturn(doc, {QStringLiteral("设备部"), kDept, QString()}).outcome.message,
              QStringLiteral("单据中没有业务发生，不能保存！"));
    addReturnLine(doc, issueLine(issue, QStringLiteral("G2")), 2);
    // An empty department name is refused even when a code is given.
    EXPECT_EQ(saveDeptReturn(doc, {QString(), kDept, QString()}).outcome.message, QStringLiteral("请选择领用部门！"));

    // declined: nothing written
    prompt.answers = {false};
    // Declining the save question writes no header under the provisional number.
    EXPECT_FALSE(saveDeptReturn(doc, {QStringLiteral("设备部"), kDept, QString()}).outcome.ok);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_bmlyd where gl_djh=?"), {doc.number}), QStringLiteral("0"));

    // Saved pending with the default Yes, and logged with its number and its count of goods.
    const QString pending = savedReturn(doc);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_log where log_note=?"),
                          {QStringLiteral("增加未审核部门退回单") + pending + QStringLiteral("，共1种商品")}),
              QStringLiteral("1"));

    // With cs_shdj at 1 the save audits at once: one question that points to cancelling in 部门退回查询,
    // and the issue line's returned quantity becomes 1, while the first, still pending return of 2
    // does not count.
    setParam(QStringLiteral("cs_shdj"), 1);
    TEntryDoc next = entry();
    addReturnLine(next, issueLine(issue, QStringLiteral("G2")), 1);
    prompt.questions.clear();
    const TDeptReturnSaveResult r = saveDeptReturn(next, {QStringLiteral("设备部"), kDept, QString()});
    ASSERT_TRUE(r.outcome.ok);
    EXPECT_TRUE(r.audited);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_TRUE(prompt.questions[0].contains(QStringLiteral("“部门退回查询”中取消审核")));
    EXPECT_DOUBLE_EQ(lineValue(issueLine(issue, QStringLiteral("G2")), QStringLiteral("ly_hhsl")), 1);
}

TEST_F(DeptReturnTest, QuantityIsBoundedByWhatIsLeftOfTheIssueLine)
{
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G1"), 10)});
    const qint64 line = issueLine(issue, QStringLiteral("G1"));
    // 10 issued, 4 returned and 1 written off leaves 5 open.
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=4,ly_qxsl=1 where id=?"), {line});
    // the goods' average moved since: the proposal is the cost at which the goods left
    execSql(QStringLiteral("update jxc_goods set g_pjjj=99 where g_sn='G1'"));

    // The initial values report the open 5, the issued 10, the 4 returned, the 1 written off and
    // the issue number, and the price is the line's ly_dj rather than the goods' new average.
    const TDeptReturnLineInit init = deptReturnLineInit(TLineTarget::NewBasketRow, line, 0);
    EXPECT_DOUBLE_EQ(init.qty, 5); // what was written off as consumed does not come back
    EXPECT_DOUBLE_EQ(init.issueQty, 10);
    EXPECT_DOUBLE_EQ(init.returned, 4);
    EXPECT_DOUBLE_EQ(init.writtenOff, 1);
    EXPECT_EQ(init.issueNumber, issue);
    EXPECT_DOUBLE_EQ(init.price, lineValue(line, QStringLiteral("ly_dj")));

    struct Case
    {
        double qty;
        QString refusal;
    };
    // 6 exceeds the open 5; 0 and −1 are refused by the sign check with their own message.
    for (const Case& c : {Case{6, QStringLiteral("退回数量不能大于剩余数量！")},
                          Case{0, QStringLiteral("数量不能为0或负数，重新输入！")},
                          Case{-1, QStringLiteral("数量不能为0或负数，重新输入！")}}) {
        const TDocOutcome r = saveDeptReturnLine(TLineTarget::NewBasketRow, line, 0, c.qty, init.price, QString());
        EXPECT_EQ(r.message, c.refusal) << c.qty;
    }
    // Refused quantities leave the basket empty.
    EXPECT_EQ(basketRowCount(), 0);
    // 5 at 2.5 gives amount 12.5; the basket row keeps the issue line id in ghs_sn and the issue
    // number in t_zp, and the note is stored trimmed to 旧.
    const TDocOutcome ok = saveDeptReturnLine(TLineTarget::NewBasketRow, line, 0, 5, 2.5, QStringLiteral("  旧  "));
    ASSERT_TRUE(ok.ok);
    const TableRows basket = rows(QStringLiteral("select ts_sl,ts_dj,ts_zje,ghs_sn,t_zp,t_ph from jxc_tempspxf"));
    ASSERT_EQ(basket.size(), 1);
    EXPECT_DOUBLE_EQ(basket[0][0].toDouble(), 5);
    EXPECT_DOUBLE_EQ(basket[0][2].toDouble(), 12.5);
    EXPECT_EQ(basket[0][3].toLongLong(), line);
    EXPECT_EQ(basket[0][4].toString(), issue);
    EXPECT_EQ(basket[0][5].toString(), QStringLiteral("旧"));
    // ok.value is the new basket row's id, which maps back to the issue line.
    EXPECT_EQ(basketIssueLine(ok.value.toLongLong()), line);

    // another pending return of the same line does not count: only audited returns do
    TEntryDoc doc = entry();
    // Committing moves the basket row into doc's lines under doc.number; that entry line maps back
    // to the same issue line.
    ASSERT_TRUE(commitDeptReturnBasket(&doc).ok);
    const qint64 first = getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=?"), {doc.number}).toLongLong();
    EXPECT_EQ(returnLineIssueLine(first), line);
    // Saving the entry line at 5 again passes: its own unaudited quantity does not reduce what is
    // left.
    EXPECT_TRUE(saveDeptReturnLine(TLineTarget::EntryLine, line, first, 5, 2.5, QString()).ok);
}

// Four issues: open (G1 with 4 returned, and G2 4), closed (4 returned + 6 written off = 10,
// nothing left), other (moved to kOtherDept) and pending (set back to status 0, so it is no longer
// audited).
TEST_F(DeptReturnTest, OpenLinesOfTheDepartmentsAuditedIssuesOnly)
{
    const QString open = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G1"), 10), DocLine(QStringLiteral("G2"), 4)});
    const QString closed = auditedDeptIssue(dayText(-4), {DocLine(QStringLiteral("G1"), 10)});
    const QString other = auditedDeptIssue(dayText(-3), {DocLine(QStringLiteral("G2"), 3)});
    const QString pending = auditedDeptIssue(dayText(-2), {DocLine(QStringLiteral("G2"), 3)});
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=4,ly_qxsl=6 where gl_djh=?"), {closed});
    execSql(QStringLiteral("update jxc_bmlyd set de_sn=? where gl_djh=?"), {kOtherDept, other});
    execSql(QStringLiteral("update jxc_bmlyd set ly_status=0 where gl_djh=?"), {pending});
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=4 where gl_djh=? and g_sn='G1'"), {open});

    // For kDept only the open issue's two lines count: closed has nothing left, other belongs
    // elsewhere and pending is not audited.
    EXPECT_EQ(openIssueLinesCount(kDept, QString(), QString()), 2);
    const QList<QVariantList> page = openIssueLinesPage(kDept, QString(), QString(), QString(), false, 0, 100);
    ASSERT_EQ(page.size(), 2);
    const QStringList fields = openIssueLineFields();
    for (const QVariantList& r : page)
        EXPECT_EQ(r.value(fields.indexOf(QStringLiteral("gl_djh"))).toString(), open);
    // The first page row is G1, showing its 4 returned.
    EXPECT_DOUBLE_EQ(page[0].value(fields.indexOf(QStringLiteral("ly_hhsl"))).toDouble(), 4);
    EXPECT_EQ(openIssueLinesCount(kDept, QString(), QStringLiteral("手套")), 1);
    // The issue moved to kOtherDept is the only open line there.
    EXPECT_EQ(openIssueLinesCount(kOtherDept, QString(), QString()), 1);

    // several rows at once: each with its open quantity
    QList<qint64> ids;
    // Column 0 of each page row is the issue line id.
    for (const QVariantList& r : page)
        ids << r.value(0).toLongLong();
    // A batch takes each line at its open quantity: G1 10 − 4 = 6 and G2 4.
    ASSERT_TRUE(addOpenIssueLinesToBasket(ids).ok);
    const TableRows basket = rows(QStringLiteral("select g_sn,ts_sl from jxc_tempspxf order by id"));
    ASSERT_EQ(basket.size(), 2);
    EXPECT_DOUBLE_EQ(basket[0][1].toDouble(), 6);
    EXPECT_DOUBLE_EQ(basket[1][1].toDouble(), 4);
    // 301 ids are refused with the 300-row limit message; the open-issues list then shows other
    // and open, but never closed or pending.
    QList<qint64> tooMany;
    for (int i = 0; i < 301; ++i)
        tooMany << ids.first();
    EXPECT_EQ(addOpenIssueLinesToBasket(tooMany).message, QStringLiteral("批量添加不能超过300行！"));

    // the open-issues tab lists the open issue only, with base quantities of its open lines
    EXPECT_EQ(openIssueNumbers(), QStringList({other, open}));
}

TEST_F(DeptReturnTest, WholeIssueReplacesTheEntryLines)
{
    // cs_jews at 2 gives amounts two decimals, as the 7.41 below shows.
    setParam(QStringLiteral("cs_jews"), 2);
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G1"), 10, 0, 12)});
    const qint64 line = issueLine(issue, QStringLiteral("G1"));
    // 4 returned leaves 6, with a price of four decimals so that the rounding of the amount shows.
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=4,ly_dj=1.2345 where id=?"), {line});
    const QString before = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G2"), 3)});

    TEntryDoc doc = entry();
    // doc already holds a G2 line from the other issue; the whole-issue return replaces it,
    // leaving one line.
    addReturnLine(doc, issueLine(before, QStringLiteral("G2")), 1);
    // On success the value is the issue's department, which the window puts into the entry.
    const TDocOutcome r = returnWholeIssue(doc, issue);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, kDept);
    const TableRows lines = rows(QStringLiteral("select ly_sl,ly_zsl,ly_zje,gl_djh2,id2,ly_flag,g_zhxs from jxc_bmlysp "
                                                "where gl_djh=?"),
                                 {doc.number});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_DOUBLE_EQ(lines[0][0].toDouble(), 6);
    // 72 = 6 units × 12 base units.
    EXPECT_DOUBLE_EQ(lines[0][1].toDouble(), 72);
    EXPECT_DOUBLE_EQ(lines[0][2].toDouble(), 7.41); // 6 x 1.2345 to the totals decimals
    EXPECT_EQ(lines[0][3].toString(), issue);
    EXPECT_EQ(lines[0][4].toLongLong(), line);
    EXPECT_EQ(lines[0][5].toInt(), -1);

    // audited, the line returned is the issue line itself
    const QString number = savedReturn(doc);
    // After the audit, 4 + 6 = 10 returned: the issue is fully back and leaves the open list.
    EXPECT_EQ(auditDeptReturn(number), AuditResult::Posted);
    EXPECT_DOUBLE_EQ(lineValue(line, QStringLiteral("ly_hhsl")), 10);
    EXPECT_FALSE(openIssueNumbers().contains(issue));
    expectLedgerConsistent();
}

TEST_F(DeptReturnTest, WriteOffClosesTheOpenRemainder)
{
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G1"), 10), DocLine(QStringLiteral("G2"), 5)});
    const qint64 a = issueLine(issue, QStringLiteral("G1"));
    const qint64 b = issueLine(issue, QStringLiteral("G2"));
    // G1 has 3 returned, leaving 7 open; G2 has all 5 open.
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=3 where id=?"), {a});
    // Counts every ledger row, to show that a write-off posts nothing to the ledger.
    const auto ledgerRows = [] { return getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")); };
    const QString ledgerBefore = ledgerRows();

    prompt.answers = {false};
    // Declining the question: the write-off fails and nothing is written.
    EXPECT_FALSE(writeOffOpenIssue(issue).ok);
    EXPECT_DOUBLE_EQ(lineValue(a, QStringLiteral("ly_qxsl")), 0);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_TRUE(prompt.questions[0].startsWith(QStringLiteral("您的操作将取消当前单据所有未退回的商品")));

    // Answered Yes: ly_qxsl becomes 7 and 5, nothing stays open, the issue leaves the open list
    // and the ledger row count is unchanged.
    ASSERT_TRUE(writeOffOpenIssue(issue).ok);
    EXPECT_DOUBLE_EQ(lineValue(a, QStringLiteral("ly_qxsl")), 7);
    EXPECT_DOUBLE_EQ(lineValue(b, QStringLiteral("ly_qxsl")), 5);
    EXPECT_EQ(openIssueLinesCount(kDept, QString(), QString()), 0);
    EXPECT_FALSE(openIssueNumbers().contains(issue));
    EXPECT_EQ(ledgerRows(), ledgerBefore);
    TEntryDoc doc = entry();
    // A whole-issue return of the written-off issue then reports that nothing is left to return.
    EXPECT_EQ(returnWholeIssue(doc, issue).message,
              QStringLiteral("单据：%1 没有可以退回的商品！").arg(issue));
}

TEST_F(DeptReturnTest, SettledPeriodIsRefusedAndNothingChanges)
{
    // Settlement at −10 days; the return dated −15 falls in the settled period.
    runSettlement(dayText(-10));
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G1"), 10)});
    TEntryDoc doc = entry(dayText(-15));
    addReturnLine(doc, issueLine(issue, QStringLiteral("G1")), 2);
    const QString number = savedReturn(doc);
    const auto before = snapshot();
    prompt.messages.clear();
    // The save passes, but the audit is refused with a message and the database stays exactly as
    // it was.
    EXPECT_EQ(auditDeptReturn(number), AuditResult::Refused);
    EXPECT_FALSE(prompt.messages.isEmpty());
    expectSameDatabase(before, snapshot());
}

TEST_F(DeptReturnTest, PendingAmountFollowsItsLines)
{
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G2"), 8)});
    const qint64 line = issueLine(issue, QStringLiteral("G2"));
    TEntryDoc doc = entry();
    addReturnLine(doc, line, 2);
    const QString number = savedReturn(doc);
    const qint64 returnLine = getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=?"), {number}).toLongLong();
    // Editing the pending line to 5 at 10 recomputes the header total to −50.
    ASSERT_TRUE(saveDeptReturnLine(TLineTarget::PendingLine, line, returnLine, 5, 10, QString()).ok);
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {number}), -50);

    // the picker adds to the pending return and recomputes it
    ASSERT_TRUE(saveDeptReturnLine(TLineTarget::NewBasketRow, line, 0, 1, 10, QString()).ok);
    ASSERT_TRUE(commitDeptReturnBasket(nullptr, number).ok);
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {number}), -60);
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Scrkdwsh"));
    openDeptReturnPending(QString(), q);
    EXPECT_EQ(column(q, QStringLiteral("gl_djh")), QStringList({number}));
    EXPECT_EQ(column(q, QStringLiteral("zje")).value(0).toDouble(), -60);
}

// ---- statistics --------------------------------------------------------------------------------------

TEST_F(DeptReturnTest, OutboundStatisticsListTheirKindsByCustomerOrDepartment)
{
    addCustomer(QStringLiteral("K01"), QStringLiteral("东方商行"));
    // The short code DFSH lets the partner search find K01 by it.
    execSql(QStringLiteral("update jxc_khxx set kh_jm='DFSH' where kh_sn='K01'"));
    const QString issue = auditedDeptIssue(dayText(-2), {DocLine(QStringLiteral("G1"), 4)});
    // A return of 1 from the issue and an audited sale of G2 to K01 give the listings three kinds
    // of row.
    auditedDeptReturn(dayText(-1), issue, {DocLine(QStringLiteral("G1"), 1)});
    const QString sale = newSale(dayText(-1), QStringLiteral("K01"), {DocLine(QStringLiteral("G2"), 2, 9)});
    audit(sale);

    // Sorted gl_flag of every row of a listing over thirty days with a partner filter; a code
    // prefixed with d selects a department.
    const auto flags = [](TStatsKind kind, const QString& partner) {
        TPagedQuery q;
        q.setSelect(statsListing(kind, dayText(-30), dayText(0), QString(), partner));
        q.open();
        QStringList out;
        for (int i = 0; i < q.rowCount(); ++i)
            out << q.text(i, QStringLiteral("gl_flag"));
        out.sort();
        return out;
    };
    // The issues listing holds the issue's ly row and the sale's xs row; filtering by K01 leaves
    // the sale.
    EXPECT_EQ(flags(TStatsKind::Issues, QString()), QStringList({QStringLiteral("ly"), QStringLiteral("xs")}));
    EXPECT_EQ(flags(TStatsKind::Issues, QStringLiteral("K01")), QStringList({QStringLiteral("xs")}));
    // the fixture writes its department rows under 100001
    EXPECT_EQ(flags(TStatsKind::Issues, QStringLiteral("d100001")), QStringList({QStringLiteral("ly")}));
    // The return's lt row falls under the same department code as the issue's row; no rows fall
    // under kOtherDept.
    EXPECT_EQ(flags(TStatsKind::ReturnsIn, QStringLiteral("d100001")), QStringList({QStringLiteral("lt")}));
    EXPECT_EQ(flags(TStatsKind::Issues, QStringLiteral("d") + kOtherDept), QStringList());
    EXPECT_EQ(flags(TStatsKind::ReturnsIn, QString()), QStringList({QStringLiteral("lt")}));
    EXPECT_EQ(flags(TStatsKind::ReturnsIn, QStringLiteral("K01")), QStringList());

    // statsKindFilterFlags gives lt for index 2 of returns and xs for index 1 of issues.
    EXPECT_EQ(statsKindFilterFlags(TStatsKind::ReturnsIn, 2), QStringList({QStringLiteral("lt")}));
    EXPECT_EQ(statsKindFilterFlags(TStatsKind::Issues, 1), QStringList({QStringLiteral("xs")}));
    EXPECT_EQ(statsListPrint(TStatsKind::Issues, dayText(-1), dayText(0)).templateFile, QStringLiteral("cktjb.fr3"));
    EXPECT_EQ(statsListPrint(TStatsKind::ReturnsIn, dayText(-1), dayText(0)).dataSet, QStringLiteral("tktjb"));
    // A return number prints from the returns listing with bmthd.fr3; the issues listing gives no
    // template for it.
    EXPECT_EQ(statsSourcePrintJob(TStatsKind::ReturnsIn, QStringLiteral("LT2101010001")).templateFile,
              QStringLiteral("bmthd.fr3"));
    EXPECT_EQ(statsSourcePrintJob(TStatsKind::Issues, QStringLiteral("LT2101010001")).templateFile, QString());

    // customers and departments, found by name or short code but not by code
    const auto partners = [](const QString& filter) {
        // With an empty filter the list also holds departments as d + code; DFSH and 东方 find K01,
        // but the code K01 finds nothing.
        TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Khxx"));
        openStatsCustomers(filter, q);
        return column(q, QStringLiteral("kh_sn"));
    };
    EXPECT_TRUE(partners(QString()).contains(QStringLiteral("d") + kDept));
    EXPECT_EQ(partners(QStringLiteral("DFSH")), QStringList({QStringLiteral("K01")}));
    EXPECT_EQ(partners(QStringLiteral("东方")), QStringList({QStringLiteral("K01")}));
    EXPECT_EQ(partners(QStringLiteral("K01")), QStringList());

    struct Rights
    {
        bool jj, sj, visible;
    };
    // Issues and returns show prices only when both flags are set; the receipts follow jj alone.
    for (const Rights& r : {Rights{true, true, true}, Rights{true, false, false}, Rights{false, true, false}}) {
        gSession.canSeeJj = r.jj;
        gSession.canSeeSj = r.sj;
        EXPECT_EQ(statsPricesVisible(TStatsKind::Issues), r.visible);
        EXPECT_EQ(statsPricesVisible(TStatsKind::ReturnsIn), r.visible);
        // the receipts keep the purchase-price right alone
        EXPECT_EQ(statsPricesVisible(TStatsKind::Receipts), r.jj);
    }
}

} // namespace

namespace {

TEST_F(DeptReturnTest, ChangeOfDateRenumbersAPendingReturn)
{
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G2"), 8)});
    TEntryDoc doc = entry();
    addReturnLine(doc, issueLine(issue, QStringLiteral("G2")), 2);
    const QString number = savedReturn(doc);
    const QString day = dayText(-1);
    // The new number for the day starts with LT and the day as yyMMdd; keeping the same day gives
    // back the same number.
    const QString moved = modiDateNumber(number, dayText(0), day);
    EXPECT_TRUE(moved.startsWith(QStringLiteral("LT") + QDate::fromString(day, QStringLiteral("yyyy-MM-dd"))
                                                           .toString(QStringLiteral("yyMMdd"))))
        << moved.toStdString();
    EXPECT_EQ(modiDateNumber(number, dayText(0), dayText(0)), number);
    // Moves the pending header to the new number, date, department and note; it stays pending
    // (flag −1, status 0), its one line moves with it, and r.value is the new number.
    const TDocOutcome r = saveModiDate(number, moved, day, kOtherDept, QStringLiteral("改期"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select gl_djh,de_sn,ly_rq,ly_note,ly_flag,ly_status from jxc_bmlyd where gl_djh=?"),
                   {r.value}),
              (TableRows{{moved, kOtherDept, day, QStringLiteral("改期"), -1, 0}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=?"), {moved}), QStringLiteral("1"));
}

} // namespace

namespace {

TEST_F(DeptReturnTest, TwoPendingReturnsOfOneLineCannotTogetherReturnMoreThanIssued)
{
    // each return is within the open 6 when entered; together they would bring back 12
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G2"), 10)});
    const qint64 line = issueLine(issue, QStringLiteral("G2"));
    // 4 returned leaves 6, so each return of 6 fits at entry: unaudited returns are not counted
    // against the line.
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=4 where id=?"), {line});
    TEntryDoc first = entry();
    addReturnLine(first, line, 6);
    const QString a = savedReturn(first);
    TEntryDoc second = entry();
    addReturnLine(second, line, 6);
    const QString b = savedReturn(second);
    ASSERT_NE(a, b);
    // The first audit takes the line to 4 + 6 = 10.
    EXPECT_EQ(auditDeptReturn(a), AuditResult::Posted);
    EXPECT_DOUBLE_EQ(lineValue(line, QStringLiteral("ly_hhsl")), 10);

    // the second audit is refused inside its transaction and leaves everything as it was
    const auto before = snapshot();
    prompt.messages.clear();
    // 10 + 6 would exceed the 10 issued: refused inside the transaction with one message naming
    // the issue, b stays at status 0, and no open lines remain.
    EXPECT_EQ(auditDeptReturn(b), AuditResult::Refused);
    expectSameDatabase(before, snapshot());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("合计将超过领用数量"))) << prompt.messages[0].toStdString();
    EXPECT_TRUE(prompt.messages[0].contains(issue));
    EXPECT_EQ(getSqlValue(QStringLiteral("select ly_status from jxc_bmlyd where gl_djh=?"), {b}), QStringLiteral("0"));
    EXPECT_EQ(openIssueLinesCount(kDept, QString(), QString()), 0);

    // once the first return's audit is cancelled the second one fits
    unpostDeptReturn(a);
    // Cancelling a takes the line back to 4, so b fits and the line ends at 10 again.
    EXPECT_DOUBLE_EQ(lineValue(line, QStringLiteral("ly_hhsl")), 4);
    EXPECT_EQ(auditDeptReturn(b), AuditResult::Posted);
    EXPECT_DOUBLE_EQ(lineValue(line, QStringLiteral("ly_hhsl")), 10);
    // a return of exactly the open quantity passes (the bound is not strict)
    expectLedgerConsistent();
}

} // namespace

// An issue whose goods came partly back cannot lose its audit while the return stands audited:
// the stock would count the returned goods twice. Once the return's audit is cancelled it can.
TEST_F(DeptReturnTest, IssueWithAnAuditedReturnKeepsItsAudit)
{
    // Factor 1, so stock moves unit for unit.
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G1"), 10, 0, 1)});
    const qint64 line = issueLine(issue, QStringLiteral("G1"));
    const double stockBefore = stockOf(QStringLiteral("G1")); // 490 after the issue
    TEntryDoc doc = entry();
    addReturnLine(doc, line, 4);
    const QString ret = savedReturn(doc);
    ASSERT_EQ(auditDeptReturn(ret), AuditResult::Posted);
    ASSERT_DOUBLE_EQ(stockOf(QStringLiteral("G1")), stockBefore + 4);

    prompt.messages.clear();
    // Refused with a message naming both the issue and the return; the issue stays audited and the
    // stock stays at stockBefore + 4.
    unpostDeptIssue(issue);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("部门领用单：") + issue + QStringLiteral(" 已有商品退回（部门退回单：") + ret
                                           + QStringLiteral("），请先取消该退回单的审核！"));
    EXPECT_EQ(status(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), issue), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G1")), stockBefore + 4);

    // With the return's audit cancelled first, the issue can be cancelled: 490 + 4 − 4 + 10 =
    // stockBefore + 10.
    unpostDeptReturn(ret);
    unpostDeptIssue(issue);
    EXPECT_EQ(status(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), issue), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G1")), stockBefore + 10);
    expectLedgerConsistent();
}

namespace {

// 取消退回 while a return of the issue line waits for its audit: the write-off leaves what the return
// brings back open, so that the audit fits and the line ends issued 10 = returned 6 + consumed 4;
// the six never come back on top of ten written off.
TEST_F(DeptReturnTest, WriteOffLeavesWhatAPendingReturnBringsBack)
{
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G2"), 10)});
    const qint64 line = issueLine(issue, QStringLiteral("G2"));
    TEntryDoc doc = entry();
    addReturnLine(doc, line, 6);
    // Saved but not audited, so ly_hhsl stays 0.
    const QString pending = savedReturn(doc);
    // lines a clerk has entered and not yet saved count as well
    TEntryDoc typing = entry();
    // Committed into typing's lines but never saved as a header.
    addReturnLine(typing, line, 1);
    const double stock = stockOf(QStringLiteral("G2"));

    // The write-off leaves the 6 + 1 that the returns bring back open: 10 − 7 = 3 written off.
    ASSERT_TRUE(writeOffOpenIssue(issue).ok);
    EXPECT_DOUBLE_EQ(lineValue(line, QStringLiteral("ly_qxsl")), 3);
    // the issue stays listed with what the returns bring back
    ASSERT_TRUE(openIssueNumbers().contains(issue));
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Bmlycx1"));
    openIssuesWithOpenLines(dayText(-60), dayText(0), QString(), issue, q);
    ASSERT_EQ(q->rowCount(), 1);
    // dtsl 7 is the 6 + 1 that the returns bring back.
    EXPECT_DOUBLE_EQ(q->value(0, QStringLiteral("dtsl")).toDouble(), 7);

    // 6 returned + 3 written off fits within 10, so the audit posts.
    EXPECT_EQ(auditDeptReturn(pending), AuditResult::Posted);
    EXPECT_DOUBLE_EQ(lineValue(line, QStringLiteral("ly_hhsl")), 6);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G2")), stock + 6);
    // the unsaved line is dropped; a second write-off closes the line at 6 + 4
    execSql(QStringLiteral("delete from jxc_bmlysp where gl_djh=?"), {typing.number});
    ASSERT_TRUE(writeOffOpenIssue(issue).ok);
    EXPECT_DOUBLE_EQ(lineValue(line, QStringLiteral("ly_qxsl")), 4);
    EXPECT_FALSE(openIssueNumbers().contains(issue));
    expectLedgerConsistent();
}

// A return entered before the rest was written off in full (or written off by an earlier
// version) is refused at its audit, with nothing changed; returns are bounded at entry by what
// was neither returned nor written off.
TEST_F(DeptReturnTest, ReturnedAndWrittenOffNeverExceedTheIssue)
{
    const QString issue = auditedDeptIssue(dayText(-5), {DocLine(QStringLiteral("G2"), 10)});
    const qint64 line = issueLine(issue, QStringLiteral("G2"));
    TEntryDoc doc = entry();
    addReturnLine(doc, line, 6);
    const QString pending = savedReturn(doc);
    // Writes off everything not yet returned, 10, while the return of 6 is still pending.
    execSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=ly_sl-ly_hhsl where id=?"), {line});

    const auto before = snapshot();
    prompt.messages.clear();
    // 6 returned + 10 written off would exceed 10: refused with the quantities in the message, and
    // nothing changes.
    EXPECT_EQ(auditDeptReturn(pending), AuditResult::Refused);
    expectSameDatabase(before, snapshot());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0],
              QStringLiteral("部门领用单：%1 中商品“G2”的退回数量与作为消耗品处理的数量合计将超过领用数量，不能审核！"
                             "\r\n\r\n领用数量：10，作为消耗品处理：10，审核后退回数量：6")
                  .arg(issue));

    // at entry: nothing is left of the line
    EXPECT_EQ(saveDeptReturnLine(TLineTarget::NewBasketRow, line, 0, 1, 2, QString()).message,
              QStringLiteral("退回数量不能大于剩余数量！"));
    // four consumed of ten: six may come back, by the dialog, in a batch and as a whole issue
    execSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=4 where id=?"), {line});
    // With 4 written off, 6 is open: the dialog proposes 6, a batch adds 6, and a whole-issue
    // return takes 6, with ly_zsl also 6 since the factor is 1.
    EXPECT_DOUBLE_EQ(deptReturnLineInit(TLineTarget::NewBasketRow, line, 0).qty, 6);
    ASSERT_TRUE(addOpenIssueLinesToBasket({line}).ok);
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ts_sl from jxc_tempspxf")), 6);
    TEntryDoc whole = entry();
    ASSERT_TRUE(returnWholeIssue(whole, issue).ok);
    EXPECT_EQ(rows(QStringLiteral("select ly_sl,ly_zsl from jxc_bmlysp where gl_djh=?"), {whole.number}),
              (TableRows{{6.0, 6.0}}));
}

} // namespace
