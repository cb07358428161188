// The department issue window driven as a clerk drives it: the department panel, a scan in an
// extra unit, the picker with its line dialog, the kit issue, a pending save, the audit from the
// pending tab, the books it moves, the query views, the cancel of the audit and the combined
// query; the pending tab's line changes and the change of date; closing with unsaved lines; the
// main window's button.
#include "test_ledger_fixture.h"

#include "common/gui/windowdrive.h"

#include "core/documents/deptissue.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "outbound/bmly.h"
#include "outbound/bmlydialogs.h"
#include "outbound/kitpicker.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "widgets/filedialogs.h"
#include "shell/modules.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The seeded department code; saved headers (de_sn) and ledger rows (ghs_sn) are checked against
// it.
const QString kDept = QStringLiteral("100002"); // 生产部 (seed)

// One step for the Runner: the goods number the picker locates, and the quantity typed into the
// line dialog that the pick opens.
struct Pick
{
    QString goods;
    QString qty;
};

class BmlyWindowTest : public LedgerTest
{
protected:
    // Every question is answered yes unless a test queues its own answers in prompt.answers.
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        setDocumentEntryParams();
        gSession.canSeeJj = true;
    }
    // Adds goods named 材料 plus its number and always writes the barcode, even an empty one.
    // Opening stock thirty days back at the average cost is added only for nonzero stock. For
    // example, goods("A", 5, 100, "6901") gives 材料A with 100 on hand at 5.
    static void goods(const QString& sn, double average, double stock, const QString& barcode = QString())
    {
        addGoods(sn, QStringLiteral("材料") + sn, average);
        execSql(QStringLiteral("update jxc_goods set g_sptm=? where g_sn=?"), {barcode, sn});
        if (stock != 0)
            addOpening(sn, dayText(-30), stock, average);
    }
    // Answers the picker (one goods at a time through the line dialog, then 确定), the line
    // dialog and the kit picker; other dialogs fail the test.
    struct Runner
    {
        // The picker walks a copy of this list, because each btnSele click opens the line dialog
        // and that dialog takeFirst()s from it; after one pick, picks is empty and captions holds
        // both titles.
        QList<Pick> picks;
        QStringList captions;
        double kitQty = 1;
        DialogRunnerScope scope{[this](QDialog* d) { return run(d); }};
        int run(QDialog* d)
        {
            if (d->objectName() == QLatin1String("F_Bmly_Add")) {
                captions << d->windowTitle();
                auto* picker = static_cast<TF_Bmly_Add*>(d);
                TGrid* g = picker->goodsGrid();
                const QList<Pick> todo = picks;
                for (const Pick& p : todo) {
                    g->locate(QStringLiteral("g_sn"), p.goods);
                    g->clearSelection();
                    // The selection is cleared first, so btnSele acts on the located goods alone.
                    g->selectRow(g->currentRow(), false);
                    child<QPushButton>(d, QStringLiteral("btnSele"))->click();
                }
                child<QPushButton>(d, QStringLiteral("btnOK"))->click();
                return d->result();
            }
            if (d->objectName() == QLatin1String("F_Bmly_Sele")) {
                captions << d->windowTitle();
                const Pick p = picks.takeFirst();
                typeInto(child<TCurrencyEdit>(d, QStringLiteral("tsl")), p.qty);
                child<QPushButton>(d, QStringLiteral("btnOK"))->click();
                return d->result();
            }
            if (d->objectName() == QLatin1String("F_Spxs_Clsele")) {
                auto* kit = static_cast<TF_Spxs_Clsele*>(d);
                kit->qtyEdit()->setValue(kitQty);
                child<QPushButton>(d, QStringLiteral("btnOK"))->click();
                return d->result();
            }
            // Any other dialog fails the test and is rejected, so the window goes on as if it had
            // been cancelled.
            ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
            return QDialog::Rejected;
        }
    };
    // The ledger rows of one document in id order, so the rows can be compared in the order they
    // were posted.
    static TableRows ledger(const QString& djh)
    {
        return rows(QStringLiteral("select gl_flag,g_sn,gl_dj,gl_sl,gl_zje,ghs_sn,ghs_name from jxc_goodslist where gl_djh=? order by id"),
                    {djh});
    }
};

} // namespace

TEST_F(BmlyWindowTest, IssueThroughTheWindowToAuditQueryAndCancel)
{
    // A costs 5 with 100 on hand. Its 箱 unit has barcode A12 and a factor of 12, so one scan of
    // A12 issues 12 pieces at 60. B costs 2 with 50 on hand, and KIT is flagged as a kit of three
    // B each.
    goods(QStringLiteral("A"), 5, 100, QStringLiteral("6901"));
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_scjj,g_pjjj) values ('A','箱','A12',12,0,0,60)"));
    goods(QStringLiteral("B"), 2, 50);
    goods(QStringLiteral("KIT"), 0, 0);
    execSql(QStringLiteral("update jxc_goods set g_tssp=1 where g_sn='KIT'"));
    execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('KIT','B',3)"));
    setParam(QStringLiteral("cs_kc"), 1); // the kit item itself has no stock

    TF_Bmly w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("部门领用"));
    ASSERT_EQ(w.tabs()->count(), 4);
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("部门领用单"));
    EXPECT_EQ(w.tabs()->tabText(1), QStringLiteral("待审核领用单"));
    EXPECT_EQ(w.tabs()->tabText(2), QStringLiteral("部门领用查询"));
    EXPECT_EQ(w.tabs()->tabText(3), QStringLiteral("综合查询"));
    const QString first = w.entryNumber();
    // Entry numbers are LY plus the date as yyMMdd; the label gldjh shows the same number.
    EXPECT_TRUE(first.startsWith(QStringLiteral("LY") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))));
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("gldjh"))->text(), first);
    auto* dept = child<QLineEdit>(&w, QStringLiteral("tBmmc"));
    EXPECT_EQ(dept->text(), QStringLiteral("默认部门"));

    // The department panel: filtered by a part of the name; 添加(F8) opens the maintenance.
    child<QToolButton>(&w, QStringLiteral("btnBm"))->click();
    auto* panel = child<QFrame>(&w, QStringLiteral("cxPanelBm"));
    ASSERT_TRUE(panel->isVisible());
    child<QLineEdit>(&w, QStringLiteral("tbmkey"))->setText(QStringLiteral("生产"));
    {
        QString caller;
        DialogRunnerScope runner([&](QDialog* d) -> int {
            caller = gHandOff.callerForm;
            EXPECT_EQ(d->objectName(), QStringLiteral("F_Dept"));
            return QDialog::Rejected;
        });
        // While the maintenance dialog runs, gHandOff.callerForm names this window; afterwards it
        // is cleared again.
        QTest::keyClick(&w, Qt::Key_F8);
        EXPECT_EQ(caller, QStringLiteral("bmly"));
        EXPECT_TRUE(gHandOff.callerForm.isEmpty());
    }
    child<QLineEdit>(&w, QStringLiteral("tnote"))->setFocus();
    // With the panel open, F2 moves the focus to the name filter box. Once the panel is closed,
    // the same key opens the picker.
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, QStringLiteral("tbmkey")));
    child<QPushButton>(&w, QStringLiteral("btnBmOK"))->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(dept->text(), QStringLiteral("生产部"));
    // The chosen department is handed on through gHandOff.de_sn as well as shown in the box.
    EXPECT_EQ(gHandOff.de_sn, kDept);

    // A box scan at twelve times the cost, then three pieces of B from the picker.
    scan(&w, QStringLiteral("A12"));
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("btnModi"))->isVisibleTo(&w));
    {
        Runner r;
        r.picks = {{QStringLiteral("B"), QStringLiteral("3")}};
        // F2 opens the picker. The Runner selects B and clicks btnSele, the line dialog takes "3",
        // and then the picker's 确定 closes it.
        QTest::keyClick(&w, Qt::Key_F2);
        EXPECT_TRUE(r.picks.isEmpty());
        EXPECT_EQ(r.captions, (QStringList{QStringLiteral("领用商品添加"), QStringLiteral("领用商品设置")}));
    }
    // Two kits of three B each, by F3.
    {
        Runner r;
        r.kitQty = 2;
        // Two kits of three B each add 6 B as a third line, and the kit's description is written
        // into the note.
        QTest::keyClick(&w, Qt::Key_F3);
    }
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("tnote"))->text(), QStringLiteral("材料KIT：【数量：2】  配料领用出库。"));
    ASSERT_EQ(w.entryGrid()->rowCount(), 3);
    // 12 A at 5 is 60, 3 B at 2 is 6, and 6 B at 2 is 12, which gives 78.
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->value(), 60 + 6 + 12);

    // A pending save: asked first, the department box's department.
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    // Saving asks first and stores the header with status 0. The grid is then emptied and a new
    // number drawn, while the department box keeps its choice for the next document.
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后处于“未审核”状态")));
    EXPECT_EQ(rows(QStringLiteral("select de_sn,ly_zje,ly_status,ly_flag from jxc_bmlyd where gl_djh=?"), {first}),
              (TableRows{{kDept, 78.0, 0, 1}}));
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    EXPECT_NE(w.entryNumber(), first);
    EXPECT_EQ(dept->text(), QStringLiteral("生产部"));

    // Pending tab: audited through 单据审核(&Z), which asks first.
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    EXPECT_EQ(w.pendingGrid()->text(0, QStringLiteral("de_name")), QStringLiteral("生产部"));
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 3);
    auto* auditOne = child<QAction>(&w, QStringLiteral("miAuditOne"));
    EXPECT_EQ(auditOne->text(), QStringLiteral("单据审核(&Z)"));
    // The audit posts one ly ledger row per line in entry order and lowers stock: A goes from 100
    // to 88 and B from 50 to 41 (3 + 6).
    auditOne->trigger();
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要审核当前选中的单据吗！"));
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_EQ(ledger(first),
              (TableRows{{QStringLiteral("ly"), QStringLiteral("A"), 5.0, 12.0, 60.0, kDept, QStringLiteral("生产部")},
                         {QStringLiteral("ly"), QStringLiteral("B"), 2.0, 3.0, 6.0, kDept, QStringLiteral("生产部")},
                         {QStringLiteral("ly"), QStringLiteral("B"), 2.0, 6.0, 12.0, kDept, QStringLiteral("生产部")}}));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 88);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 41);
    expectLedgerConsistent();

    // Query tab: the document with its lines, the summary per department and goods, the ledger.
    w.tabs()->setCurrentIndex(2);
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(w.queryGrid()->value(0, QStringLiteral("zje")).toDouble(), 78);
    EXPECT_EQ(w.lowerGrid()->rowCount(), 3);
    // The summary groups by department and goods, so A and B give two rows. B's total is 3 + 6 =
    // 9, and the lower grid then shows B's two lines.
    child<QPushButton>(&w, QStringLiteral("rHzb"))->click();
    ASSERT_EQ(w.queryGrid()->rowCount(), 2);
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lDisp"))->text(), QStringLiteral("商品名称编号："));
    {
        // the query range is captioned as this window names it
        QStringList captions;
        for (QLabel* l : w.tabs()->widget(2)->findChildren<QLabel*>())
            captions << l->text();
        EXPECT_TRUE(captions.contains(QStringLiteral("查询日期："))) << captions.join(u' ').toStdString();
    }
    w.queryGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(w.queryGrid()->currentValue(QStringLiteral("zsl")).toDouble(), 9);
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lName"))->text(), QStringLiteral("生产部--材料B"));
    EXPECT_EQ(w.lowerGrid()->rowCount(), 2);
    // In the summary view the audit cannot be cancelled; only the document list (rDjb) allows it.
    child<QPushButton>(&w, QStringLiteral("btn_UnChk"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("取消审核只能在单据表进行！"));
    child<QPushButton>(&w, QStringLiteral("rMxb"))->click();
    EXPECT_EQ(w.queryGrid()->rowCount(), 3);
    // The department filter matches part of a name: "产" finds 生产部, so the three lines remain,
    // while "设备" matches none of them.
    child<QLineEdit>(&w, QStringLiteral("tBmmc3"))->setText(QStringLiteral("产"));
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_EQ(w.queryGrid()->rowCount(), 3);
    child<QLineEdit>(&w, QStringLiteral("tBmmc3"))->setText(QStringLiteral("设备"));
    child<QPushButton>(&w, QStringLiteral("btnSearch2"))->click();
    EXPECT_EQ(w.queryGrid()->rowCount(), 0);
    child<QLineEdit>(&w, QStringLiteral("tBmmc3"))->clear();

    // The combined query: the lines with what came back and what was used up.
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=2 where gl_djh=? and g_sn='A'"), {first});
    w.tabs()->setCurrentIndex(3);
    TGrid* combined = w.combinedGrid();
    ASSERT_EQ(combined->rowCount(), 3);
    combined->locate(QStringLiteral("g_sn"), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(combined->currentValue(QStringLiteral("ly_hhsl")).toDouble(), 2);
    EXPECT_EQ(combined->currentText(QStringLiteral("de_name")), QStringLiteral("生产部"));
    // The key filter on the goods name leaves B's two lines.
    child<QLineEdit>(&w, QStringLiteral("tKey4"))->setText(QStringLiteral("材料B"));
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_EQ(combined->rowCount(), 2);
    child<QLineEdit>(&w, QStringLiteral("tKey4"))->clear();
    // the department comes from the department chooser: its 确定 fills the box and searches
    auto* pick = child<QToolButton>(&w, QStringLiteral("SpeedButton1"));
    auto* chooser = child<QFrame>(&w, QStringLiteral("pnlGhs2"));
    TGrid* depts = child<TGrid>(chooser, QStringLiteral("cxGridGhs2"));
    // A failed ASSERT inside this lambda returns only from the lambda; the test itself goes on.
    auto chooseDept = [&](const QString& name) {
        pick->click();
        ASSERT_TRUE(chooser->isVisible());
        ASSERT_TRUE(depts->locate(QStringLiteral("de_name"), name));
        child<QPushButton>(chooser, QStringLiteral("btnGhs2OK"))->click();
        EXPECT_FALSE(chooser->isVisible());
    };
    // The chooser is opened once to read its order, with 默认部门, 生产部 and 设备部 first.
    pick->click();
    QStringList names;
    for (int r = 0; r < depts->rowCount(); ++r)
        names << depts->text(r, QStringLiteral("de_name"));
    EXPECT_EQ(names.mid(0, 3), (QStringList{QStringLiteral("默认部门"), QStringLiteral("生产部"), QStringLiteral("设备部")}));
    // 设备部 has no issues, so the search that 确定 starts finds nothing; choosing 生产部 brings the three
    // lines back.
    chooseDept(QStringLiteral("设备部"));
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("tBmmc4"))->text(), QStringLiteral("设备部"));
    EXPECT_EQ(combined->rowCount(), 0);
    chooseDept(QStringLiteral("生产部"));
    EXPECT_EQ(combined->rowCount(), 3);
    execSql(QStringLiteral("update jxc_bmlysp set ly_hhsl=0 where gl_djh=?"), {first});

    // Cancel of the audit from the document list.
    w.tabs()->setCurrentIndex(2);
    // From the document list the cancel goes through: the document leaves the audited list, its
    // status returns to 0, and stock is back to 100 and 50.
    child<QPushButton>(&w, QStringLiteral("rDjb"))->click();
    child<QPushButton>(&w, QStringLiteral("btn_UnChk"))->click();
    EXPECT_EQ(w.queryGrid()->rowCount(), 0);
    EXPECT_EQ(status(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), first), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 100);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 50);
    expectLedgerConsistent();
    w.close();
}

TEST_F(BmlyWindowTest, PendingLinesAndTheChangeOfDate)
{
    goods(QStringLiteral("A"), 5, 100, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 2, 100, QStringLiteral("6902"));
    // 张三 is given rights strings of sixty 1s, so no right check stops him.
    addOperator(QStringLiteral("张三"), QStringLiteral("200001"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    TF_Bmly w;
    w.show();
    const QString first = w.entryNumber();
    scan(&w, QStringLiteral("6901"));
    scan(&w, QStringLiteral("6902"));
    child<QLineEdit>(&w, QStringLiteral("tnote"))->setText(QStringLiteral("二车间"));
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    // the status line names the number saved
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lblStatus"))->text(), QStringLiteral("已保存单据：") + first);
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    ASSERT_EQ(w.pendingLinesGrid()->rowCount(), 2);

    // 修改商品: another operator changes the line; it becomes his and the total follows.
    loginAs(QStringLiteral("张三"));
    w.pendingLinesGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("B"));
    {
        Runner r;
        r.picks = {{QStringLiteral("B"), QStringLiteral("4")}};
        child<QPushButton>(&w, QStringLiteral("btnTab2Modi"))->click();
        EXPECT_EQ(r.captions, QStringList{QStringLiteral("领用商品设置")});
    }
    EXPECT_EQ(rows(QStringLiteral("select a_name,ly_sl,ly_zje from jxc_bmlysp where gl_djh=? and g_sn='B'"), {first}),
              (TableRows{{QStringLiteral("张三"), 4.0, 8.0}}));
    EXPECT_DOUBLE_EQ(w.pendingGrid()->value(0, QStringLiteral("ly_zje")).toDouble(), 13);

    // 更改: a date three days back renumbers the issue and its lines.
    const QDate back = QDate::currentDate().addDays(-3);
    QString shown;
    {
        // While the date dialog runs, gHandOff.dateMode is "bmly", and it is cleared after the
        // dialog.
        DialogRunnerScope runner([&](QDialog* d) -> int {
            EXPECT_EQ(d->objectName(), QStringLiteral("F_ModiDateLy"));
            EXPECT_EQ(gHandOff.dateMode, QStringLiteral("bmly"));
            EXPECT_EQ(child<QComboBox>(d, QStringLiteral("comDept"))->currentText(), QStringLiteral("默认部门"));
            auto* date = child<TDateEdit>(d, QStringLiteral("dateCg"));
            date->setDate(back);
            // editingFinished is emitted by hand, so the number label is read after the dialog has
            // reacted to the new date.
            emit date->editingFinished();
            shown = child<QLabel>(d, QStringLiteral("gldjh"))->text();
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        });
        child<QPushButton>(&w, QStringLiteral("btn_Date"))->click();
    }
    EXPECT_TRUE(gHandOff.dateMode.isEmpty());
    // The new number carries the back date. The header moves to it with its date and note, and
    // both lines follow.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("LY") + back.toString(QStringLiteral("yyMMdd"))));
    EXPECT_EQ(rows(QStringLiteral("select ly_rq,ly_note from jxc_bmlyd where gl_djh=?"), {shown}),
              (TableRows{{back.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("二车间")}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=?"), {shown}), QStringLiteral("2"));
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    EXPECT_EQ(w.pendingGrid()->currentText(QStringLiteral("gl_djh")), shown);

    // 删除商品 twice: the last line takes the header with it.
    child<QPushButton>(&w, QStringLiteral("btnDele"))->click();
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除当前选中的商品吗！"));
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {shown}),
                     getSqlDouble(QStringLiteral("select sum(ly_zje) from jxc_bmlysp where gl_djh=?"), {shown}));
    child<QPushButton>(&w, QStringLiteral("btnDele"))->click();
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_bmlyd")), QStringLiteral("0"));
    w.close();
}

TEST_F(BmlyWindowTest, ShortageAtTheScanAndClosingWithUnsavedLines)
{
    // H has 0.5 on hand, so scanning one piece is refused and no line is added.
    goods(QStringLiteral("H"), 2, 0.5, QStringLiteral("H1"));
    goods(QStringLiteral("A"), 2, 10, QStringLiteral("6901"));
    TF_Bmly w;
    w.show();
    scan(&w, QStringLiteral("H1"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("库存数量小于领用数量，不能出库！"));
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    // an empty department box is refused even with a department code in hand
    scan(&w, QStringLiteral("6901"));
    child<QLineEdit>(&w, QStringLiteral("tBmmc"))->clear();
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("请选择领用部门！"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_bmlyd")), QStringLiteral("0"));
    // closing asks; No drops the lines
    const QString number = w.entryNumber();
    // The close question is answered No: the window closes, and no lines remain stored under the
    // entry number.
    prompt.answers = {false};
    w.close();
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("当前单据还未保存，是否保存？"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_bmlysp where gl_djh=?"), {number}), QStringLiteral("0"));
}

TEST_F(BmlyWindowTest, TheMainWindowButtonAndTheShippedFiles)
{
    registerDeptIssueModules();
    const TModuleEntry* m = findModule(QStringLiteral("btn_Menu2_Btn5"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, QStringLiteral("部门领用"));
    EXPECT_TRUE(m->keep);
    // rights 5, 6 or 14 of xsgl open it
    const struct
    {
        const char* rights;
        bool allowed;
    } cases[] = {{"00001", true}, {"000001", true}, {"00000000000001", true}, {"11110001111110111", false}};
    int role = 300001;
    // Each case gets its own operator and role number (300001, 300002, ...), and a login as that
    // operator precedes the check.
    for (const auto& c : cases) {
        const QString name = QStringLiteral("王五") + QString::number(role);
        addOperator(name, QString::number(role++), QString(60, QLatin1Char('1')), QString::fromLatin1(c.rights));
        loginAs(name);
        EXPECT_EQ(m->allowed(), c.allowed) << c.rights;
    }
    // The import template and the six report layouts must exist in the source tree.
    for (const char* f : {"resources/模板文件/部门领用单模板.xlsx", "resources/report/bmlyd.fr3", "resources/report/bmlydsh.fr3",
                          "resources/report/bmlydjb.fr3", "resources/report/bmlyhzb.fr3", "resources/report/bmlymxb.fr3",
                          "resources/report/bmlyzhb.fr3"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(ORV_SOURCE_DIR "/") + QString::fromUtf8(f))) << f;
}

TEST_F(BmlyWindowTest, PrintsTheEntryTheDocumentAndTheCombinedList)
{
    // The layouts are copied for the capture; TPdfCapture counts previews and gives the text of
    // the last one.
    ASSERT_TRUE(TPdfCapture::copyTemplates({"bmlyd.fr3", "bmlyzhb.fr3", "bmlydsh.fr3"}));
    TPdfCapture capture;
    goods(QStringLiteral("A"), 2, 50, QStringLiteral("6901"));

    TF_Bmly w;
    w.show();
    const QString number = w.entryNumber();
    scan(&w, QStringLiteral("6901"));
    child<QLineEdit>(&w, QStringLiteral("tnote"))->setText(QStringLiteral("机修领料"));
    // 预览单据(&X) before the save: the window's department, date and note
    child<QPushButton>(&w, QStringLiteral("btnPrin"))->menu()->actions().at(1)->trigger();
    ASSERT_EQ(capture.previews(), 1);
    QString text = capture.text();
    EXPECT_TRUE(text.contains(QStringLiteral("部门领用单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("机修领料"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("默认部门"))) << text.toStdString();
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);

    // saved: the pending list and its document
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    w.tabs()->setCurrentIndex(1);
    // btn_Prin3 and btn_ChaKan3 each add one preview, so the combined list below is the fourth.
    child<QPushButton>(&w, QStringLiteral("btn_Prin3"))->click();
    text = capture.text();
    EXPECT_TRUE(text.contains(QStringLiteral("待审核部门领用单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    child<QPushButton>(&w, QStringLiteral("btn_ChaKan3"))->click();
    text = capture.text();
    EXPECT_TRUE(text.contains(QStringLiteral("机修领料"))) << text.toStdString();

    // audited: the combined list with its range
    ASSERT_EQ(auditDeptIssue(number), AuditResult::Posted);
    w.tabs()->setCurrentIndex(3);
    ASSERT_EQ(w.combinedGrid()->rowCount(), 1);
    child<QPushButton>(&w, QStringLiteral("btn_Prin4"))->click();
    EXPECT_EQ(capture.previews(), 4);
    text = capture.text();
    EXPECT_TRUE(text.contains(QStringLiteral("部门领用综合表"))) << text.toStdString();
    EXPECT_TRUE(text.contains(dayText(0))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("材料A"))) << text.toStdString();
    w.close();
}

TEST_F(BmlyWindowTest, ImportsLinesFromAWorkbookAtCost)
{
    // A costs 2.5 with 10 on hand. Of the four rows, the one with a different name still imports,
    // while the unknown goods and the negative quantity are refused.
    goods(QStringLiteral("A"), 2.5, 10);
    TSheetData data;
    for (const char16_t* t : {u"商品编号", u"商品名称", u"数量", u"备注"}) {
        TSheetColumn c;
        c.caption = QString::fromUtf16(t);
        data.columns << c;
    }
    data.rows = {{QStringLiteral("A"), QStringLiteral("材料A"), 4, QStringLiteral("首批")},
                 {QStringLiteral("A"), QStringLiteral("别名"), 20, QString()},
                 {QStringLiteral("X9"), QStringLiteral("材料A"), 1, QString()},
                 {QStringLiteral("A"), QStringLiteral("材料A"), -2, QString()}};
    const QString book = folder->file(QStringLiteral("领用.xlsx"));
    QString error;
    ASSERT_TRUE(writeXlsx(book, data, &error)) << error.toStdString();

    TF_Bmly w;
    w.show();
    FileDialogScope files;
    // The open-file dialog is answered with the workbook just written.
    files.answers = {{true, book, 1}};
    QStringList notes;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Bmly_Import"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("部门领用单数据导入"));
        QStringList texts;
        for (const QLabel* l : d->findChildren<QLabel*>())
            texts << l->text();
        for (const char* text : {"选择要导入的商品", "符号："})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
        const QString steps = texts.filter(QStringLiteral("1、")).value(0);
        EXPECT_TRUE(steps.startsWith(QStringLiteral("1、编辑处理您要导入的Excel文件。格式必须和"))) << steps.toStdString();
        EXPECT_TRUE(steps.endsWith(QStringLiteral("4、导入操作完成。点击“完成”按钮，结束当前导入操作。"))) << steps.toStdString();
        // Open loads the file, btnNext3 moves to the check grid, whose notes are collected row by
        // row, and btnImport brings in the rows that passed.
        child<QPushButton>(d, QStringLiteral("btnOpen"))->click();
        child<QPushButton>(d, QStringLiteral("btnNext3"))->click();
        TGrid* g = d->findChild<TGrid*>(QStringLiteral("cxGrid4View"));
        for (int r = 0; r < g->rowCount(); ++r)
            notes << g->text(r, QStringLiteral("ts_note"));
        child<QPushButton>(d, QStringLiteral("btnImport"))->click();
        return d->result();
    });
    child<QPushButton>(&w, QStringLiteral("btnImport"))->click();
    EXPECT_EQ(notes, (QStringList{QStringLiteral("可顺利导入"), QStringLiteral("商品名称和编号不一致"), QStringLiteral("商品不存在"),
                                  QStringLiteral("数量不能为零或负数")}));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入2条\r\n\r\n失败2条"));
    // at cost, in the base unit, not tested against the stock (20 of 10 comes in)
    ASSERT_EQ(w.entryGrid()->rowCount(), 2);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,ly_dj,ly_sl,ly_zje,t_ph from jxc_bmlysp where gl_djh=? order by id"), {w.entryNumber()}),
              (TableRows{{QStringLiteral("A"), 2.5, 4.0, 10.0, QStringLiteral("首批")}, {QStringLiteral("A"), 2.5, 20.0, 50.0, QString()}}));
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->value(), 60);
    // the shortage is the audit's to find
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    const QString number = getSqlValue(QStringLiteral("select gl_djh from jxc_bmlyd"));
    // The audit refuses, because 24 are issued against 10 on hand, and the document stays at
    // status 0.
    EXPECT_EQ(auditDeptIssue(number), AuditResult::Refused);
    EXPECT_EQ(status(QStringLiteral("jxc_bmlyd"), QStringLiteral("ly_status"), number), QStringLiteral("0"));
    w.close();
}

TEST_F(BmlyWindowTest, TheControlsCarryTheirNames)
{
    TF_Bmly w;
    w.show();
    // Each name must belong to exactly one object, so a missing or a doubled name fails.
    for (const char* name :
         {"cxPage", "cxTab1", "cxTab2", "cxTab3", "cxTab4", "tBmmc", "btnBm", "gldjh", "dateCg", "tnote", "tsfje", "cxGridView",
          "btnAddOld", "btnAddNew", "btnImport", "btnModi", "btnDel", "btnPrin", "btnOK", "btnCancel", "RzPanel_Tm", "tSptm",
          "btnPanelClose", "cxPanelBm", "tbmkey", "btnBmOK", "btnBmAdd", "btnBmExit", "tchkKey", "btnSearch3", "btn_ChaKan3",
          "btn_Check", "btn_Dele3", "btn_Date", "btn_Prin3", "btn_Export3", "btn_Exit3", "btnAdd", "btnTab2Modi", "btnDele",
          "cxGrid2View", "cxGrid4View", "tdate1", "tdate2", "btnMenu", "tBmmc3", "btnBm3", "tKey", "lDisp", "rDjb", "rHzb",
          "rMxb", "btnSearch2", "btn_ChaKan", "btn_UnChk", "btn_Prin", "btn_Export", "btn_Exit", "cxGrid11View",
          "cxGrid12View", "cxGrid21View", "cxGrid22View", "cxGrid3View", "lName", "tdate41", "tdate42", "btnMenu4", "tKey4",
          "tBmmc4", "SpeedButton1", "btnSearch4", "btn_ChaKan4", "btn_Prin4", "btn_Export4", "btn_Exit4", "cxGrid42View"})
        EXPECT_EQ(w.findChildren<QObject*>(QLatin1String(name)).size(), 1) << name;
    EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnAddNew"))->text(), QStringLiteral("材料套料领用(F3)"));
    EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnAddOld"))->text(), QStringLiteral("领用商品添加(F2)"));
    w.close();
}
