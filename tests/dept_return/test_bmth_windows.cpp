// The department return window driven as a clerk drives it: the open issue lines picker with its
// return quantity dialog, the department locked by the lines, save and audit into the stock and
// the issue line, the pending tab, the open-issues tab's whole-issue return and write-off; the
// issue statistics with its customer and department panel and the price rights; the main
// window's buttons.
#include "test_ledger_fixture.h"

#include "common/gui/windowdrive.h"

#include "core/documents/deptreturn.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "outbound/bmth.h"
#include "outbound/cktj.h"
#include "core/common/paths.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "shell/modules.h"
#include "widgets/grid.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QString kDept = QStringLiteral("100003"); // 设备部: the fixture's issues go to it

// Fixture for the window tests: every confirmation is answered Yes unless a test queues answers in
// prompt.answers, both session flags start set, and G1 and G2 get opening stock twenty days back,
// so issues dated a few days ago have stock to leave.
class BmthWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        // With cs_shdj at 0 a save leaves the return pending, which the tests rely on when they
        // audit it from the pending tab or print the pending list.
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_zjews"), 0);
        // Both flags start set so the windows open in their fullest form; the statistics test
        // changes them per case.
        gSession.canSeeJj = true;
        gSession.canSeeSj = true;
        addGoods(QStringLiteral("G1"), QStringLiteral("扳手"), 5);
        addGoods(QStringLiteral("G2"), QStringLiteral("手套"), 2);
        addOpening(QStringLiteral("G1"), dayText(-20), 500, 5);
        addOpening(QStringLiteral("G2"), dayText(-20), 100, 2);
    }
    // Id of the lowest-numbered line of the goods in the issue; a missing line converts to 0.
    static qint64 issueLine(const QString& issue, const QString& goods)
    {
        return getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=? and g_sn=? order by id"), {issue, goods})
            .toLongLong();
    }
    // Answers the picker: the issue line of the goods into the basket through the return quantity
    // dialog (each typed quantity in turn: a refused one keeps the dialog open), then 确定.
    struct PickerRunner
    {
        // Goods code located in the picker grid; left empty when the window opens the quantity
        // dialog directly on a pending line, so only the second branch of run() is reached.
        QString goods;
        // Typed in order until the dialog accepts one; if none is accepted, run() returns the
        // dialog's last result.
        QStringList quantities;
        QString proposed; // what the dialog proposed
        // Routes dialogs to run(); the tests keep each runner in its own braces so its answers
        // apply only to the dialogs opened inside them.
        DialogRunnerScope scope{[this](QDialog* d) { return run(d); }};
        int run(QDialog* d)
        {
            // The picker: the goods row is located and made the only selection, btnAdd moves it to
            // the basket, and the quantity dialog that the add opens comes back through run()
            // before 确定 is clicked.
            if (d->objectName() == QLatin1String("F_Bmth_Add")) {
                auto* picker = static_cast<TF_Bmth_Add*>(d);
                TGrid* g = picker->goodsGrid();
                EXPECT_TRUE(g->locate(QStringLiteral("g_sn"), goods));
                // Clearing first leaves only the located row selected, so exactly one issue line
                // goes to the basket.
                g->clearSelection();
                g->selectRow(g->currentRow(), false);
                child<QPushButton>(d, QStringLiteral("btnAdd"))->click();
                child<QPushButton>(d, QStringLiteral("btnOK"))->click();
                return d->result();
            }
            if (d->objectName() == QLatin1String("F_Bmth_Sele")) {
                EXPECT_EQ(d->windowTitle(), QStringLiteral("退回商品设置"));
                QStringList captions;
                for (const QLabel* l : d->findChildren<QLabel*>())
                    captions << l->text();
                // The captions are joined into the failure text so that a wrong dialog layout
                // shows what it did contain.
                EXPECT_TRUE(captions.contains(QStringLiteral("退回数量："))) << captions.join(u' ').toStdString();
                EXPECT_TRUE(captions.contains(QStringLiteral("已退回数：")));
                auto* qty = child<TCurrencyEdit>(d, QStringLiteral("tsl"));
                // Read before any typing, so it is the dialog's own proposal: in the first test
                // this is 10 issued − 4 returned = 6.
                proposed = qty->text();
                for (const QString& q : quantities) {
                    typeInto(qty, q);
                    child<QPushButton>(d, QStringLiteral("btnOK"))->click();
                    // Until the dialog is accepted, result() keeps its initial value, so the loop
                    // goes on to the next quantity while the refused one leaves the dialog open.
                    if (d->result() == QDialog::Accepted)
                        break;
                }
                return d->result();
            }
            // Any other dialog fails the test and is rejected so that the window does not wait on
            // it.
            ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
            return QDialog::Rejected;
        }
    };
};

} // namespace

TEST_F(BmthWindowTest, ReturnEnteredSavedAndAuditedThroughTheWindow)
{
    // The last DocLine argument of 12 shows later as 3 returned → stock +36, so each issued unit
    // counts as 12 in stock.
    const QString issue = auditedDeptIssue(dayText(-3), {DocLine(QStringLiteral("G1"), 10, 0, 12)});
    const qint64 line = issueLine(issue, QStringLiteral("G1"));
    // 4 already returned leaves 6 open: the picker's proposal, and the bound that refuses 7.
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=4 where id=?"), {line});
    // Issue line unit price: every amount of the return below is a negative multiple of it.
    const double cost = getSqlDouble(QStringLiteral("select ly_dj from jxc_bmlysp where id=?"), {line});
    const double stock = stockOf(QStringLiteral("G1"));

    TF_Bmth w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("部门退回"));
    // Four tabs: entry (0), pending (1), query (2) and open issues (3), as the later
    // setCurrentIndex calls use them.
    EXPECT_EQ(w.tabs()->count(), 4);
    EXPECT_EQ(w.tabs()->tabText(3), QStringLiteral("待退回单据查询"));
    // the tabs carry the issue window's names
    EXPECT_EQ(w.tabs()->objectName(), QStringLiteral("cxPage"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.tabs()->widget(i)->objectName(), QStringLiteral("cxTab%1").arg(i + 1));
    // Opening the window fills gHandOff.context; the close at the end checks that it is cleared.
    EXPECT_EQ(gHandOff.context, QStringLiteral("bmth"));
    EXPECT_TRUE(w.entryNumber().startsWith(QStringLiteral("LT")));
    EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnAddOld"))->text(), QStringLiteral("退回商品添加(F2)"));
    // The import button exists in the window but is not shown.
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("btnImport"))->isVisibleTo(&w), false);

    // the department through its panel
    auto* deptButton = child<QToolButton>(&w, QStringLiteral("btnBm"));
    // The department panel: the key 设备 and then 确定 fill the name field and hand the code kDept on.
    deptButton->click();
    ASSERT_TRUE(child<QFrame>(&w, QStringLiteral("cxPanelBm"))->isVisible());
    child<QLineEdit>(&w, QStringLiteral("tbmkey"))->setText(QStringLiteral("设备"));
    child<QPushButton>(&w, QStringLiteral("btnBmOK"))->click();
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("tBmmc"))->text(), QStringLiteral("设备部"));
    EXPECT_EQ(gHandOff.de_sn, kDept);

    // 7 of the 6 left is refused and the dialog stays; 3 is taken
    {
        PickerRunner r;
        r.goods = QStringLiteral("G1");
        r.quantities = {QStringLiteral("7"), QStringLiteral("3")};
        // F2 does what btnAddOld does; the runner types 7 (refused) and then 3.
        QTest::keyClick(&w, Qt::Key_F2);
        EXPECT_DOUBLE_EQ(r.proposed.toDouble(), 6);
    }
    EXPECT_TRUE(prompt.messages.contains(QStringLiteral("退回数量不能大于剩余数量！")));
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(w.entryGrid()->value(0, QStringLiteral("ly_sl")).toDouble(), 3);
    // Returns carry negative totals: 3 returned at cost shows −3 × cost.
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->value(), -3 * cost);
    // lines fix the department; deleting the last one frees it again
    EXPECT_FALSE(deptButton->isEnabled());
    // Removing the only line, which unlocks the department again.
    child<QPushButton>(&w, QStringLiteral("btnDel"))->click();
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    EXPECT_TRUE(deptButton->isEnabled());
    {
        // The same issue line is added again so that the save below has one line of 3.
        PickerRunner r;
        r.goods = QStringLiteral("G1");
        r.quantities = {QStringLiteral("3")};
        child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
    }
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);

    // a pending save, then the audit from the pending tab
    const QString number = w.entryNumber();
    // Saves the entry as a pending document (status 0, flag −1) under the department picked in the
    // panel; the entry grid is then cleared for a new entry, which is why the number is read
    // beforehand.
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_EQ(rows(QStringLiteral("select de_sn,ly_zje,ly_status,ly_flag from jxc_bmlyd where gl_djh=?"), {number}),
              (TableRows{{kDept, -3 * cost, 0, -1}}));
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    // The pending tab lists the saved return with its −3 × cost total.
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(w.pendingGrid()->value(0, QStringLiteral("zje")).toDouble(), -3 * cost);
    // 修改商品 on the pending line: against the same issue line, the document's amount follows
    {
        PickerRunner r;
        // No goods set: 修改商品 opens the quantity dialog straight on the pending line, which
        // proposes that line's own 3; typing 2 brings the header total to −2 × cost.
        r.quantities = {QStringLiteral("2")};
        child<QPushButton>(&w, QStringLiteral("btnModiSp"))->click();
        EXPECT_DOUBLE_EQ(r.proposed.toDouble(), 3);
    }
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {number}), -2 * cost);
    // 新增商品: the picker lists the pending return's department's issues and adds to it
    {
        // 新增商品 adds one more of G1 to the same pending return: two lines, 2 + 1 = 3, total −3 ×
        // cost.
        PickerRunner r;
        r.goods = QStringLiteral("G1");
        r.quantities = {QStringLiteral("1")};
        child<QPushButton>(&w, QStringLiteral("btnAddSp"))->click();
    }
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 2);
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {number}), -3 * cost);
    EXPECT_EQ(gHandOff.listMode, QStringLiteral("bmth"));
    // Cleared so that the audit's single confirmation can be compared exactly.
    prompt.questions.clear();
    // Auditing the selected pending document removes it from the pending list, raises stock by 3 ×
    // 12 = 36 and the issue line's returned quantity from 4 to 7.
    child<QAction>(&w, QStringLiteral("miAuditOne"))->trigger();
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("您确定要审核当前选中的单据吗！")});
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G1")), stock + 36);
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {line}), 7);
    expectLedgerConsistent();

    // the query tab lists it with its negative amount
    w.tabs()->setCurrentIndex(2);
    // The query tab shows the audited return with its negative amount.
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(w.queryGrid()->value(0, QStringLiteral("zje")).toDouble(), -3 * cost);
    w.close();
    // Closing clears the hand-off context that was set when the window opened.
    EXPECT_TRUE(gHandOff.context.isEmpty());
}

TEST_F(BmthWindowTest, OpenIssuesTabReturnsAWholeIssueAndWritesOff)
{
    // Issue a has G1 10 and G2 5, issue b has G2 4; with 3 of a's G1 returned, a has 7 + 5 = 12
    // open, the dtsl checked below.
    const QString a = auditedDeptIssue(dayText(-3), {DocLine(QStringLiteral("G1"), 10), DocLine(QStringLiteral("G2"), 5)});
    const QString b = auditedDeptIssue(dayText(-2), {DocLine(QStringLiteral("G2"), 4)});
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=3 where id=?"), {issueLine(a, QStringLiteral("G1"))});

    TF_Bmth w;
    w.show();
    // With no department chosen, the entry shows 默认部门.
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("tBmmc"))->text(), QStringLiteral("默认部门"));
    w.tabs()->setCurrentIndex(3);
    TGrid* issues = w.issuesGrid();
    ASSERT_EQ(issues->rowCount(), 2);
    ASSERT_TRUE(issues->locate(QStringLiteral("gl_djh"), a));
    EXPECT_DOUBLE_EQ(issues->currentValue(QStringLiteral("dtsl")).toDouble(), 12);
    // Selecting issue a lists its two open lines in the lower grid.
    EXPECT_EQ(w.issueLinesGrid()->rowCount(), 2);

    // 整单退回: the issue's open lines become the entry's lines, under the issue's department
    child<QPushButton>(&w, QStringLiteral("btn_Zdrk4"))->click();
    EXPECT_EQ(w.tabs()->currentIndex(), 0);
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("tBmmc"))->text(), QStringLiteral("设备部"));
    EXPECT_EQ(w.entryDepartmentCode(), kDept);
    ASSERT_EQ(w.entryGrid()->rowCount(), 2);
    EXPECT_DOUBLE_EQ(w.entryGrid()->value(0, QStringLiteral("ly_sl")).toDouble(), 7);
    EXPECT_FALSE(child<QToolButton>(&w, QStringLiteral("btnBm"))->isEnabled());

    // 取消退回 on the other issue: answered No nothing changes, Yes writes the open rest off
    w.tabs()->setCurrentIndex(3);
    // the tab's department panel: 确定 fills 领用部门 and searches; a department without open issues
    // lists nothing
    child<QToolButton>(&w, QStringLiteral("SpeedButton1"))->click();
    // The open-issues tab has its own department panel, separate from the entry's.
    auto* deptPanel = child<QFrame>(&w, QStringLiteral("cxPanelBm4"));
    ASSERT_TRUE(deptPanel->isVisible());
    TGrid* depts = child<TGrid>(&w, QStringLiteral("cxGridBm4"));
    ASSERT_TRUE(depts->locate(QStringLiteral("de_sn"), QStringLiteral("100002")));
    // F5 on the department grid confirms 100002: the panel closes, 生产部 is filled in, and the
    // search finds nothing because all of the fixture's issues belong to kDept.
    QTest::keyClick(depts, Qt::Key_F5);
    EXPECT_FALSE(deptPanel->isVisible());
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("tBmmc4"))->text(), QStringLiteral("生产部"));
    EXPECT_EQ(issues->rowCount(), 0);
    child<QToolButton>(&w, QStringLiteral("SpeedButton1"))->click();
    ASSERT_TRUE(depts->locate(QStringLiteral("de_sn"), kDept));
    // Confirming kDept through btnBmOK4 brings both issues back.
    child<QPushButton>(&w, QStringLiteral("btnBmOK4"))->click();
    EXPECT_EQ(issues->rowCount(), 2);
    child<QToolButton>(&w, QStringLiteral("SpeedButton1"))->click();
    // Escape closes only the panel; the window stays open.
    QTest::keyClick(depts, Qt::Key_Escape);
    EXPECT_FALSE(deptPanel->isVisible());
    EXPECT_TRUE(w.isVisible());
    // F2 searches the tab's list again: the key narrows it to one issue
    child<QLineEdit>(&w, QStringLiteral("tKey4"))->setText(b);
    // With b's number as the key, the list narrows to b alone.
    QTest::keyClick(issues, Qt::Key_F2);
    EXPECT_EQ(issues->rowCount(), 1);
    child<QLineEdit>(&w, QStringLiteral("tKey4"))->clear();
    // Searching again with the key cleared lists both issues and keeps the open-issues tab
    // current.
    child<QPushButton>(&w, QStringLiteral("btnSearch4"))->click();
    EXPECT_EQ(w.tabs()->currentIndex(), 3);
    ASSERT_TRUE(issues->locate(QStringLiteral("gl_djh"), b));
    // The first 取消退回 is answered No: both issues stay listed and b stays open.
    prompt.answers = {false};
    child<QPushButton>(&w, QStringLiteral("btn_Qxck"))->click();
    EXPECT_EQ(issues->rowCount(), 2);
    ASSERT_TRUE(issues->locate(QStringLiteral("gl_djh"), b));
    // Answered Yes by default: b's whole 4 is written off (ly_qxsl 4) and b leaves the list.
    child<QPushButton>(&w, QStringLiteral("btn_Qxck"))->click();
    EXPECT_EQ(issues->rowCount(), 1);
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ly_qxsl from jxc_bmlysp where gl_djh=?"), {b}), 4);
    // writing off takes the return entry right
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("btn_Qxck"))->isEnabled());
    // A rights string of twenty '1' with one position set to '0', given to a new operator; after
    // logging in as that operator, the write-off button is disabled.
    QString xsgl(20, QLatin1Char('1'));
    xsgl[6] = QLatin1Char('0');
    addOperator(QStringLiteral("审核员"), QStringLiteral("300003"), QString(60, QLatin1Char('1')), xsgl);
    loginAs(QStringLiteral("审核员"));
    // Called so that the window picks up the operator who is now logged in.
    w.formActivate();
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btn_Qxck"))->isEnabled());
    // discarding the entry on close
    prompt.answers = {false};
    // The entry still holds issue a's lines; the queued answer No is used for the question the
    // close asks about them.
    w.close();
}

TEST_F(BmthWindowTest, IssueStatisticsFollowBothPriceRights)
{
    // K01 exists only for the partner panel; the only movement is a department issue, so each
    // listing has one row until the panel filters to K01.
    addCustomer(QStringLiteral("K01"), QStringLiteral("东方商行"));
    auditedDeptIssue(dayText(0), {DocLine(QStringLiteral("G1"), 2)});
    struct Case
    {
        bool jj, sj;
    };
    // Three flag combinations: the gl_zje column and the print button appear only when both flags
    // are set, while the issue row is listed in each case.
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        gSession.canSeeJj = c.jj;
        gSession.canSeeSj = c.sj;
        TF_Cktj w;
        w.show();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("出库统计表"));
        const bool prices = c.jj && c.sj;
        EXPECT_EQ(w.grid()->isColumnVisible(QStringLiteral("gl_zje")), prices) << c.jj << c.sj;
        EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btn_Prin"))->isEnabled(), prices);
        EXPECT_EQ(w.grid()->rowCount(), 1);
        w.close();
    }

    TF_Cktj w;
    w.show();
    // the customer code finds nothing, the name does
    auto* partner = child<QLineEdit>(&w, QStringLiteral("tGhsName"));
    // Typing opens RzPanelKh; the code K01 matches no row because the panel searches names and
    // short codes.
    typeInto(partner, QStringLiteral("K01"));
    EXPECT_TRUE(child<QFrame>(&w, QStringLiteral("RzPanelKh"))->isVisible());
    EXPECT_EQ(w.partnerGrid()->rowCount(), 0);
    partner->setText(QStringLiteral("东方"));
    // setText alone does not refresh the panel; the key press and release on the field do.
    QTest::keyClick(partner, Qt::Key_End); // the panel follows the released key
    ASSERT_EQ(w.partnerGrid()->rowCount(), 1);
    // Confirming hands K01 on and filters the grid to it: no rows, since the only movement is a
    // department issue.
    child<QPushButton>(&w, QStringLiteral("btnKhOK"))->click();
    EXPECT_EQ(gHandOff.kh_sn, QStringLiteral("K01"));
    EXPECT_EQ(w.grid()->rowCount(), 0); // no sale to it
    w.close();

    TF_Cktktj t;
    t.show();
    EXPECT_EQ(t.windowTitle(), QStringLiteral("退库统计表"));
    // The returns-into-stock statistics hide the gl_note column.
    EXPECT_FALSE(t.grid()->isColumnVisible(QStringLiteral("gl_note")));
}

TEST_F(BmthWindowTest, MainWindowButtons)
{
    registerDeptReturnModules();
    struct Case
    {
        const char* button;
        const char* name;
        const char* objectName;
    };
    // For each main-window button: the module is registered under its button name, carries its
    // caption, is kept and allowed, and create() builds a widget with the expected objectName that
    // unique_ptr then deletes.
    for (const Case& c : {Case{"btn_Menu2_Btn2", "部门退回！", "F_Bmth"}, Case{"btn_Menu2_Btn6", "出库统计！", "F_Cktj"},
                          Case{"btn_Menu2_Btn7", "退库统计！", "F_Cktktj"}}) {
        const TModuleEntry* m = findModule(QLatin1String(c.button));
        ASSERT_NE(m, nullptr) << c.button;
        EXPECT_EQ(m->name, QString::fromUtf8(c.name));
        EXPECT_TRUE(m->keep);
        EXPECT_TRUE(m->allowed());
        std::unique_ptr<QWidget> w(m->create(nullptr));
        EXPECT_EQ(w->objectName(), QLatin1String(c.objectName));
    }
}

TEST_F(BmthWindowTest, PrintsTheReturnAndItsLists)
{
    // The report templates are copied first; ASSERT stops the test before any preview if one is
    // missing.
    ASSERT_TRUE(TPdfCapture::copyTemplates({"bmthd.fr3", "bmthdsh.fr3", "bmthdjb.fr3", "bmthhzb.fr3", "bmthmxb.fr3", "tktjb.fr3"}));
    TPdfCapture capture;
    const QString issue = auditedDeptIssue(dayText(-3), {DocLine(QStringLiteral("G2"), 6)});

    TF_Bmth w;
    w.show();
    // Sets the department directly instead of going through the panel.
    w.setEntryDepartment(kDept, QStringLiteral("设备部"));
    {
        PickerRunner r;
        r.goods = QStringLiteral("G2");
        r.quantities = {QStringLiteral("2")};
        child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
    }
    const QString number = w.entryNumber();
    child<QLineEdit>(&w, QStringLiteral("tnote"))->setText(QStringLiteral("多领退回"));
    // 预览单据(&X) before the save
    child<QPushButton>(&w, QStringLiteral("btnPrin"))->menu()->actions().at(1)->trigger();
    // Action 1 of the print button's menu previews the unsaved entry, with its number, note and
    // department, and logs 打印部门退回单 as the last log line; the entry keeps its line afterwards.
    ASSERT_EQ(capture.previews(), 1);
    QString text = capture.text();
    EXPECT_TRUE(text.contains(QStringLiteral("部门退回单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("多领退回"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("设备部"))) << text.toStdString();
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("打印部门退回单"));
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);

    // the pending list
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    // Saved pending, so the pending tab's list print shows it; it is then audited through the core
    // so that the query tab's views have it.
    w.tabs()->setCurrentIndex(1);
    child<QPushButton>(&w, QStringLiteral("btnPrintList"))->click();
    EXPECT_EQ(capture.previews(), 2);
    text = capture.text();
    EXPECT_TRUE(text.contains(QStringLiteral("待审核部门退回"))) << text.toStdString();
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    EXPECT_EQ(auditDeptReturn(number), AuditResult::Posted);

    // the query tab's three lists
    w.tabs()->setCurrentIndex(2);
    // Each view button switches the query tab's list and btnPrint2 prints the current view;
    // depending on the view, the text holds the goods name or the document number, hence the
    // either-or check.
    for (const char* view : {"btnDjb", "btnHzb", "btnMxb"}) {
        child<QPushButton>(&w, QLatin1String(view))->click();
        child<QPushButton>(&w, QStringLiteral("btnPrint2"))->click();
        text = capture.text();
        EXPECT_TRUE(text.contains(QStringLiteral("部门退回"))) << view << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("手套")) || text.contains(number)) << view << text.toStdString();
    }
    w.close();

    // the returns-into-stock statistics' listing
    TF_Cktktj t;
    t.show();
    ASSERT_EQ(t.grid()->rowCount(), 1);
    // Printing is called directly; the listing shows the audited return's number.
    t.btn_PrinClick();
    text = capture.text();
    EXPECT_TRUE(text.contains(QStringLiteral("退库统计表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
}
