// The production receipt and return windows driven as a clerk drives them: the department panel,
// barcode scans in an extra unit, the picker with its line dialog, pending saves, the audit from
// the pending tab, the books it moves (stock, average, ledger rows), the query lists and the
// cancel of the audit; the change of date, department and note; and two operators on one
// provisional number in each window.
#include "test_ledger_fixture.h"

#include "common/gui/windowdrive.h"

#include "core/documents/docentry.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "core/common/paths.h"
#include "core/ledger/unpost.h"
#include "inbound/scrk.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "shell/modules.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QAction>
#include <algorithm>
#include <QComboBox>
#include <QDate>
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

namespace {

const QString kDept = QStringLiteral("100002"); // 生产部 (seed)

// One goods item as the picker's line dialog takes it.
struct Pick
{
    QString goods;
    QString unit; // "" keeps the base unit
    QString qty;
    QString price; // "" keeps the cost price the dialog brings
};

// Fixture for the receipt and return windows: the setup answers every question with yes and lets
// the operator see purchase prices, and the helpers seed goods, add a box unit, drive the picker
// and read ledger rows.
class ScrkWindowTest : public LedgerTest
{
protected:
    // Questions default to yes so saves, audits and deletes go through without a dialog. The
    // purchase-price flag starts on, and the list-print test turns it off to check what is
    // withheld.
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        setDocumentEntryParams();
        gSession.canSeeJj = true;
    }
    // Seeds a goods item with its average cost, then writes its barcode in a second statement;
    // with no barcode given, the default QString is written.
    static void goods(const QString& sn, double average, const QString& barcode = QString())
    {
        addGoods(sn, QStringLiteral("产品") + sn, average);
        execSql(QStringLiteral("update jxc_goods set g_sptm=? where g_sn=?"), {barcode, sn});
    }
    // Adds a '箱' unit row for the goods with its own barcode, conversion factor and average cost;
    // the other two price columns are set to zero.
    static void box(const QString& sn, double factor, double average, const QString& barcode)
    {
        execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_scjj,g_pjjj) values (?,'箱',?,?,0,0,?)"),
                {sn, barcode, factor, average});
    }
    // Answers the picker (one goods at a time through the line dialog, then 确定) and the line
    // dialog; other dialogs fail the test.
    struct PickerRunner
    {
        // Consumed front to back: the picker reads them all to select goods, and each line dialog
        // takes the first one left.
        QList<Pick> picks;
        // Window titles of the line dialogs, in the order they opened.
        QStringList captions;
        // Declared last so picks and captions are built before the scope starts routing dialogs.
        // The lambda holds this, so the runner must stay at the address where it was built.
        DialogRunnerScope scope{[this](QDialog* d) { return run(d); }};
        // Answers the goods picker and its line dialog, and rejects any other dialog with a test
        // failure.
        int run(QDialog* d)
        {
            if (d->objectName() == QLatin1String("F_Scrk_Add")) {
                auto* picker = static_cast<TF_Scrk_Add*>(d);
                EXPECT_EQ(child<QLabel>(d, QStringLiteral("lblHint"))->text(),
                          QStringLiteral("请输入商品编号或名称查询商品,查询到商品后添加到右边所选商品\n\n"
                                         "可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选"));
                TGrid* g = picker->goodsGrid();
                // Iterates over a copy because each btnAdd click opens the line dialog, and that
                // reentrant call removes entries from picks.
                const QList<Pick> todo = picks;
                for (const Pick& p : todo) {
                    // Moves to the goods row by its number and selects only that row, so btnAdd
                    // adds just this goods.
                    g->locate(QStringLiteral("g_sn"), p.goods);
                    g->clearSelection();
                    g->selectRow(g->currentRow(), false);
                    child<QPushButton>(d, QStringLiteral("btnAdd"))->click();
                }
                // One basket row for each pick shows that each add went through its line dialog.
                EXPECT_EQ(picker->basketGrid()->rowCount(), todo.size());
                child<QPushButton>(d, QStringLiteral("btnOK"))->click();
                return d->result();
            }
            if (d->objectName() == QLatin1String("F_Scrk_Sele")) {
                captions << d->windowTitle();
                // Picks are taken in the same order the picker added them, so the dialog for the
                // first goods gets the first entry.
                const Pick p = picks.takeFirst();
                if (!p.unit.isEmpty())
                    chooseUnit(d, p.unit);
                // An empty price keeps the cost the dialog brings with it. A price typed here is
                // the line's unit price, for example 4 at 12.5 gives 50.
                if (!p.price.isEmpty())
                    typeInto(child<TCurrencyEdit>(d, QStringLiteral("tgpjjj")), p.price);
                // The quantity is typed last, after any unit change, and counts in whichever unit
                // is chosen.
                typeInto(child<TCurrencyEdit>(d, QStringLiteral("tsl")), p.qty);
                child<QPushButton>(d, QStringLiteral("btnOK"))->click();
                return d->result();
            }
            // Every other dialog is rejected and fails the test.
            ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
            return QDialog::Rejected;
        }
    };
    // Opens the picker from btnAddOld inside a PickerRunner scope. An empty list afterwards means
    // every pick reached a line dialog.
    static void pick(TProductionWindow& w, const QList<Pick>& picks, QStringList* captions = nullptr)
    {
        // The runner lives only for this call, so dialogs opened later are not answered by it.
        PickerRunner r;
        r.picks = picks;
        child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
        EXPECT_TRUE(r.picks.isEmpty());
        if (captions)
            *captions = r.captions;
    }
    // Ledger rows for one document number, in insertion order by id, so tests compare rows in the
    // order the audit wrote them.
    static TableRows ledger(const QString& djh)
    {
        return rows(QStringLiteral("select gl_flag,g_sn,gl_dj,gl_sl,gl_zje,ghs_sn,ghs_name from jxc_goodslist where gl_djh=? order by id"),
                    {djh});
    }
};

} // namespace

// Opening stock is 100 at cost 3, and each box of 12 costs 36. The receipt adds 2 boxes and 5
// pieces (24 + 5 = 29 base units, 72 + 15 = 87). The return takes 2 boxes back, and the cancel of
// its audit restores the stock.
TEST_F(ScrkWindowTest, ReceiptAndReturnThroughTheWindows)
{
    goods(QStringLiteral("B"), 3, QStringLiteral("6902"));
    box(QStringLiteral("B"), 12, 36, QStringLiteral("B12"));
    addOpening(QStringLiteral("B"), dayText(-20), 100, 3);

    TF_Scrk w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("生产入库"));
    EXPECT_EQ(gHandOff.newGoods, QStringLiteral("scrk"));
    const QString first = w.entryNumber();
    // The provisional number is "SC" followed by today's date as yyMMdd.
    EXPECT_TRUE(first.startsWith(QStringLiteral("SC") + QDate::currentDate().toString(QStringLiteral("yyMMdd"))));
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("gldjh"))->text(), first);
    auto* dept = child<QLineEdit>(&w, QStringLiteral("tBmmc"));
    // Before the panel is used, the entry shows the first department by id, which also owns the
    // number 100001 seen in the later ledger check.
    EXPECT_EQ(dept->text(), QStringLiteral("默认部门")); // the first by id

    // The department panel: filtered by a part of the name, taken with 确定(F5).
    child<QToolButton>(&w, QStringLiteral("btnBm"))->click();
    auto* panel = child<QFrame>(&w, QStringLiteral("cxPanelBm"));
    ASSERT_TRUE(panel->isVisible());
    child<QLineEdit>(&w, QStringLiteral("tGhsKey"))->setText(QStringLiteral("生产"));
    {
        // 添加(F8) opens the department maintenance for the production window
        QString caller;
        // Records the caller form while the department dialog is open, then rejects it so no
        // department is added.
        DialogRunnerScope runner([&](QDialog* d) -> int {
            caller = gHandOff.callerForm;
            EXPECT_EQ(d->objectName(), QStringLiteral("F_Dept"));
            return QDialog::Rejected;
        });
        QTest::keyClick(&w, Qt::Key_F8);
        EXPECT_EQ(caller, QStringLiteral("scrk"));
        // The caller form is cleared again once the department dialog closes.
        EXPECT_TRUE(gHandOff.callerForm.isEmpty());
    }
    // F2 with the panel shown goes to its search field, not to the picker
    child<QLineEdit>(&w, QStringLiteral("tnote"))->setFocus();
    // Focus starts in the note field, so landing in tGhsKey proves F2 is routed to the open panel.
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_EQ(w.focusWidget(), child<QLineEdit>(&w, QStringLiteral("tGhsKey")));
    child<QPushButton>(&w, QStringLiteral("btnGhsOK"))->click();
    EXPECT_FALSE(panel->isVisible());
    // The filter "生产" leaves the seed department, which 确定 takes; the save later stores its number
    // kDept.
    EXPECT_EQ(dept->text(), QStringLiteral("生产部"));

    // A box barcode adds a line in the box at the box's own cost; a second scan raises it.
    scan(&w, QStringLiteral("B12"));
    scan(&w, QStringLiteral("B12"));
    scan(&w, QStringLiteral("nope"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    TGrid* lines = w.entryGrid();
    ASSERT_EQ(lines->rowCount(), 1);
    EXPECT_EQ(rows(QStringLiteral("select dw_name,sc_dj,sc_sl,sc_zsl,sc_zje,sc_flag from jxc_scrksp where gl_djh=?"), {first}),
              (TableRows{{QStringLiteral("箱"), 36.0, 2.0, 24.0, 72.0, 1}}));
    // The modify button is shown only while the entry has lines; after the save it is hidden
    // again.
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("btnModi"))->isVisibleTo(&w));

    // Five pieces from the picker through the line dialog at the goods' cost.
    QStringList captions;
    pick(w, {{QStringLiteral("B"), QString(), QStringLiteral("5"), QString()}}, &captions);
    EXPECT_EQ(captions, QStringList{QStringLiteral("生产入库商品设置")});
    ASSERT_EQ(lines->rowCount(), 2);
    // 72 for the boxes plus 5 × 3 for the pieces gives 87.
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->value(), 87);

    // A pending save.
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    // A pending save first asks a question; the default yes lets it go through.
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后处于“未审核”状态")));
    EXPECT_EQ(rows(QStringLiteral("select de_sn,sc_yfje,sc_sfje,sc_status,sc_flag from jxc_scrkd where gl_djh=?"), {first}),
              (TableRows{{kDept, 87.0, 87.0, 0, 1}}));
    // The save empties the entry grid, but the chosen department is kept.
    EXPECT_EQ(lines->rowCount(), 0);
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnModi"))->isVisibleTo(&w));
    EXPECT_EQ(dept->text(), QStringLiteral("生产部")); // the department stays for the next document

    // Pending tab: audited through 审核单据(&Z), which asks first.
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    EXPECT_EQ(w.pendingGrid()->text(0, QStringLiteral("de_name")), QStringLiteral("生产部"));
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 2);
    // Audits the selected pending document after a question, which takes it off the pending list.
    child<QAction>(&w, QStringLiteral("miAuditOne"))->trigger();
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要审核当前选中的单据吗！"));
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {first}), QStringLiteral("1"));
    EXPECT_EQ(ledger(first), (TableRows{{QStringLiteral("sc"), QStringLiteral("B"), 3.0, 24.0, 72.0, kDept, QStringLiteral("生产部")},
                                        {QStringLiteral("sc"), QStringLiteral("B"), 3.0, 5.0, 15.0, kDept, QStringLiteral("生产部")}}));
    // 100 opening + 24 + 5 = 129.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 129);

    // Query tab: 29 base units in the document list (2 boxes of 12 and 5 pieces, not 7) and the summary.
    w.tabs()->setCurrentIndex(2);
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    // zsl sums base units, 24 + 5 = 29; it does not count the lines' own quantities 2 + 5 = 7.
    EXPECT_DOUBLE_EQ(w.queryGrid()->value(0, QStringLiteral("zsl")).toDouble(), 29);
    EXPECT_DOUBLE_EQ(w.queryGrid()->value(0, QStringLiteral("zje")).toDouble(), 87);
    EXPECT_EQ(w.lowerGrid()->rowCount(), 2);
    // btnHzb switches to the summary, one row per department and goods, with the selected row
    // named in gname.
    child<QPushButton>(&w, QStringLiteral("btnHzb"))->click();
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(w.queryGrid()->value(0, QStringLiteral("zsl")).toDouble(), 29);
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("gname"))->text(), QStringLiteral("生产部--产品B"));
    EXPECT_EQ(w.lowerGrid()->rowCount(), 2);
    // btnMxb shows the detail view, one row per document line.
    child<QPushButton>(&w, QStringLiteral("btnMxb"))->click();
    EXPECT_EQ(w.queryGrid()->rowCount(), 2);
    // a department that matches nothing empties the view
    child<QLineEdit>(&w, QStringLiteral("tBmmc3"))->setText(QStringLiteral("设备部"));
    child<QPushButton>(&w, QStringLiteral("btnQuery"))->click();
    EXPECT_EQ(w.queryGrid()->rowCount(), 0);
    child<QLineEdit>(&w, QStringLiteral("tBmmc3"))->clear();
    w.close();

    // The return window: two boxes back for rework, audited with 审核数据.
    TF_Sctk r;
    r.show();
    EXPECT_EQ(r.windowTitle(), QStringLiteral("次品返工"));
    EXPECT_EQ(gHandOff.newGoods, QStringLiteral("sctk"));
    // The return window has no barcode panel, so its lines come only from the picker.
    EXPECT_FALSE(child<QFrame>(&r, QStringLiteral("pnlTm"))->isVisible()); // no barcode panel
    const QString st = r.entryNumber();
    EXPECT_TRUE(st.startsWith(QStringLiteral("ST")));
    // A return of 2 in the box unit at the box's cost: 2 × 36 = 72, stored with flag −1.
    pick(r, {{QStringLiteral("B"), QStringLiteral("箱"), QStringLiteral("2"), QString()}}, &captions);
    EXPECT_EQ(captions, QStringList{QStringLiteral("生产退库商品设置")});
    EXPECT_EQ(rows(QStringLiteral("select dw_name,sc_dj,sc_sl,sc_zsl,sc_zje,sc_flag from jxc_scrksp where gl_djh=?"), {st}),
              (TableRows{{QStringLiteral("箱"), 36.0, 2.0, 24.0, 72.0, -1}}));
    child<QPushButton>(&r, QStringLiteral("btnOK"))->click();
    EXPECT_EQ(rows(QStringLiteral("select sc_yfje,sc_sfje,sc_flag from jxc_scrkd where gl_djh=?"), {st}),
              (TableRows{{-72.0, -72.0, -1}}));
    r.tabs()->setCurrentIndex(1);
    ASSERT_EQ(r.pendingGrid()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(r.pendingGrid()->value(0, QStringLiteral("sc_yfje")).toDouble(), -72);
    child<QPushButton>(&r, QStringLiteral("btnAudit"))->click();
    // btnAudit audits every pending document after a question, unlike the single audit through the
    // menu action.
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("您的操作将审核当前所有未审核的单据")));
    EXPECT_EQ(r.pendingGrid()->rowCount(), 0);
    // 129 − 24 = 105.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 105);
    r.tabs()->setCurrentIndex(2);
    ASSERT_EQ(r.queryGrid()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(r.queryGrid()->value(0, QStringLiteral("zsl")).toDouble(), -24);
    // The query list shows a return's note as "退库单", although no note was typed.
    EXPECT_EQ(r.queryGrid()->text(0, QStringLiteral("scnote")), QStringLiteral("退库单"));

    // Cancel of the audit, from the document list only.
    child<QPushButton>(&r, QStringLiteral("btnHzb"))->click();
    // In the summary view the cancel is refused with a message, and nothing changes.
    child<QPushButton>(&r, QStringLiteral("btnUnpost"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("取消审核只能在单据表进行！"));
    child<QPushButton>(&r, QStringLiteral("btnDjb"))->click();
    child<QPushButton>(&r, QStringLiteral("btnUnpost"))->click();
    // The cancel removes the document from the audited list and sets its status back to 0. The
    // stock returns to 129.
    EXPECT_EQ(r.queryGrid()->rowCount(), 0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {st}), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 129);
    expectLedgerConsistent();
    r.close();
    // Closing the return window clears the goods hand-off.
    EXPECT_TRUE(gHandOff.newGoods.isEmpty());
}

// Opening stock is 10 at 10 (100). Receiving 5 at 12 adds 60, and 160 / 15 = 10.67. The return's
// expected average is checked as the code computes it.
TEST_F(ScrkWindowTest, TheWorkedExampleOfTheAverage)
{
    goods(QStringLiteral("W"), 0);
    addOpening(QStringLiteral("W"), dayText(-10), 10, 10);

    // 5 at 12 saved and audited at once: 15 at 10.67
    setParam(QStringLiteral("cs_shdj"), 1);
    TF_Scrk w;
    w.show();
    const QString sc = w.entryNumber();
    pick(w, {{QStringLiteral("W"), QString(), QStringLiteral("5"), QStringLiteral("12")}});
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后将直接审核")));
    EXPECT_EQ(getSqlValue(QStringLiteral("select sc_status from jxc_scrkd where gl_djh=?"), {sc}), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("W")), 15);
    // (10 × 10 + 5 × 12) / 15 = 160 / 15 = 10.666…, shown as 10.67.
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("W")), 10.67);
    w.close();

    // a return of 3 for 30: 12 at 10.56
    TF_Sctk r;
    r.show();
    const QString st = r.entryNumber();
    pick(r, {{QStringLiteral("W"), QString(), QStringLiteral("3"), QStringLiteral("10")}});
    // 3 returned at the typed price 10 is 30.
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&r, QStringLiteral("tsfje"))->value(), 30);
    child<QPushButton>(&r, QStringLiteral("btnOK"))->click();
    // The department is never chosen here, so the return's ledger row carries the default
    // department.
    EXPECT_EQ(ledger(st), (TableRows{{QStringLiteral("st"), QStringLiteral("W"), 10.0, -3.0, -30.0, QStringLiteral("100001"),
                                      QStringLiteral("默认部门")}}));
    // 15 − 3 = 12.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("W")), 12);
    EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("W")), 10.56);
    expectLedgerConsistent();
}

// A scanned receipt is saved pending, then changed from the pending tab. The new date renumbers
// the document and its lines, and the department and note are kept as set. The delete then writes
// a log entry.
TEST_F(ScrkWindowTest, ChangeOfDateDepartmentAndNoteFromThePendingTab)
{
    goods(QStringLiteral("A"), 2, QStringLiteral("6901"));
    TF_Scrk w;
    w.show();
    const QString first = w.entryNumber();
    scan(&w, QStringLiteral("6901"));
    child<QLineEdit>(&w, QStringLiteral("tnote"))->setText(QStringLiteral("一车间"));
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);

    const QDate back = QDate::currentDate().addDays(-3);
    QString shown;
    {
        // Checks that the change dialog starts with the saved number and department. It then sets
        // the other department and a date three days back and reads the number after the date's
        // editingFinished.
        DialogRunnerScope runner([&](QDialog* d) -> int {
            EXPECT_EQ(d->objectName(), QStringLiteral("F_ModiDateLy"));
            EXPECT_EQ(child<QLabel>(d, QStringLiteral("gldjh"))->text(), first);
            auto* combo = child<QComboBox>(d, QStringLiteral("comDept"));
            EXPECT_EQ(combo->currentText(), QStringLiteral("默认部门"));
            combo->setCurrentText(QStringLiteral("设备部"));
            auto* date = child<TDateEdit>(d, QStringLiteral("dateCg"));
            date->setDate(back);
            emit date->editingFinished();
            shown = child<QLabel>(d, QStringLiteral("gldjh"))->text();
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        });
        child<QPushButton>(&w, QStringLiteral("btnChange"))->click();
    }
    // The number is rebuilt from the new date, so its prefix becomes "SC" plus that day as yyMMdd.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("SC") + back.toString(QStringLiteral("yyMMdd"))));
    // The header is found under the new number, with the changed department, the date as
    // yyyy-MM-dd and the note typed before the save.
    EXPECT_EQ(rows(QStringLiteral("select de_sn,sc_rq,sc_note from jxc_scrkd where gl_djh=?"), {shown}),
              (TableRows{{QStringLiteral("100003"), back.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("一车间")}}));
    // The single line moved with the header to the new number.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_scrksp where gl_djh=?"), {shown}), QStringLiteral("1"));
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    // The pending list stays on the renumbered document.
    EXPECT_EQ(w.pendingGrid()->currentText(QStringLiteral("gl_djh")), shown);
    EXPECT_EQ(w.pendingGrid()->currentText(QStringLiteral("de_name")), QStringLiteral("设备部"));

    // Deleting the pending document asks and logs.
    child<QPushButton>(&w, QStringLiteral("btnDeleDoc"))->click();
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("删除生产入库单：") + shown);
}

// Runs the same steps for the receipt and the return. A second operator's line under the same
// provisional number makes the logged-in operator's window move its own lines to a fresh number,
// and the save takes only those lines.
TEST_F(ScrkWindowTest, TwoOperatorsOnOneProvisionalNumberKeepTheirLines)
{
    goods(QStringLiteral("A"), 1, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 2);
    goods(QStringLiteral("C"), 3);
    // The logged-in operator gets a role with every position set in both rights strings.
    addOperator(QStringLiteral("张三"), QStringLiteral("200001"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    const auto lineNumber = [](const QString& op, const QString& g) {
        return getSqlValue(QStringLiteral("select gl_djh from jxc_scrksp where a_name=? and g_sn=?"), {op, g});
    };
    for (const bool isReturn : {false, true}) {
        SCOPED_TRACE(isReturn ? "return" : "receipt");
        // Clears all entry lines, so the return pass starts without the receipt pass's lines.
        execSql(QStringLiteral("delete from jxc_scrksp"));
        loginAs(QStringLiteral("张三"));
        // Held as the common base, so both windows are driven by the same code.
        std::unique_ptr<TProductionWindow> w;
        if (isReturn)
            w = std::make_unique<TF_Sctk>();
        else
            w = std::make_unique<TF_Scrk>();
        w->show();
        const QString shared = w->entryNumber();
        pick(*w, {{QStringLiteral("B"), QString(), QStringLiteral("1"), QString()}});
        // 李四 enters a line under the same provisional number in his own window
        execSql(QStringLiteral("insert into jxc_scrksp (gl_djh,g_sn,sc_dj,sc_sl,sc_zje,sc_zsl,g_zhxs,a_name,sc_flag,dw_name) "
                               "values (?,'C',3,1,3,1,1,'李四',?,'个')"),
                {shared, isReturn ? -1 : 1});
        if (isReturn)
            pick(*w, {{QStringLiteral("A"), QString(), QStringLiteral("1"), QString()}});
        else
            scan(w.get(), QStringLiteral("6901"));
        // The add that follows the other operator's insert moves this operator's lines to a new
        // number, and the label shows that number.
        const QString mine = w->entryNumber();
        EXPECT_NE(mine, shared);
        EXPECT_EQ(child<QLabel>(w.get(), QStringLiteral("gldjh"))->text(), mine);
        EXPECT_EQ(w->entryGrid()->rowCount(), 2);
        EXPECT_EQ(lineNumber(QStringLiteral("张三"), QStringLiteral("A")), mine);
        EXPECT_EQ(lineNumber(QStringLiteral("张三"), QStringLiteral("B")), mine);
        EXPECT_EQ(lineNumber(QStringLiteral("李四"), QStringLiteral("C")), shared);
        // the save takes his own lines only
        child<QPushButton>(w.get(), QStringLiteral("btnOK"))->click();
        // A = 1 and B = 2 give 3. abs covers the return's negative amount, and the other
        // operator's line (3) would have made it 6.
        EXPECT_EQ(getSqlValue(QStringLiteral("select abs(sc_yfje) from jxc_scrkd where gl_djh=?"), {mine}).toDouble(), 3.0);
        EXPECT_EQ(lineNumber(QStringLiteral("李四"), QStringLiteral("C")), shared);
        // Nothing was saved under the shared number; the other operator's line stays there
        // unsaved.
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_scrkd where gl_djh=?"), {shared}), QStringLiteral("0"));
        w->close();
    }
}

// A saved pending return gets a line through btnAddSp. The new line is a return line and the
// header amount follows it. F2 on the pending tab then opens the picker for the entry document,
// not the pending one.
TEST_F(ScrkWindowTest, ThePendingTabOfTheReturnAndItsPickerKey)
{
    goods(QStringLiteral("A"), 2);
    goods(QStringLiteral("B"), 5);
    goods(QStringLiteral("C"), 7);
    TF_Sctk r;
    r.show();
    const QString st = r.entryNumber();
    pick(r, {{QStringLiteral("A"), QString(), QStringLiteral("1"), QString()}});
    child<QPushButton>(&r, QStringLiteral("btnOK"))->click();

    // Lines added to the pending return are return lines; its amounts follow, negative.
    r.tabs()->setCurrentIndex(1);
    ASSERT_EQ(r.pendingGrid()->rowCount(), 1);
    auto* add = child<QPushButton>(&r, QStringLiteral("btnAddSp"));
    // Enabled for the logged-in operator without any extra right being set.
    ASSERT_TRUE(add->isEnabled()); // no right needed
    {
        PickerRunner runner;
        runner.picks = {{QStringLiteral("B"), QString(), QStringLiteral("2"), QString()}};
        add->click();
        EXPECT_TRUE(runner.picks.isEmpty());
    }
    EXPECT_EQ(r.pendingLinesGrid()->rowCount(), 2);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,sc_flag from jxc_scrksp where gl_djh=? order by id"), {st}),
              (TableRows{{QStringLiteral("A"), -1}, {QStringLiteral("B"), -1}}));
    // A costs 2 × 1 and B costs 5 × 2; together 12, stored negative for a return.
    EXPECT_EQ(getSqlValue(QStringLiteral("select sc_yfje from jxc_scrkd where gl_djh=?"), {st}).toDouble(), -12.0);

    // F2 on the pending tab opens the picker for the entry document.
    {
        PickerRunner runner;
        runner.picks = {{QStringLiteral("C"), QString(), QStringLiteral("1"), QString()}};
        QTest::keyClick(&r, Qt::Key_F2);
        EXPECT_TRUE(runner.picks.isEmpty());
    }
    // The line from F2 went under the entry document's number with the return flag −1.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_scrksp where gl_djh=? and g_sn='C' and sc_flag=-1"),
                          {r.entryNumber()}),
              QStringLiteral("1"));
    // After the save the entry document has a fresh number, so the C line is not part of the saved
    // return.
    EXPECT_NE(r.entryNumber(), st);
}

TEST_F(ScrkWindowTest, TheMainWindowButtonsOpenBothWindowsByTheirRights)
{
    // Registers the shell's module entries so findModule can look up the main window buttons.
    registerAllModules();
    struct Case
    {
        const char* button;
        const char* title;
        QString cggl; // the role's purchase rights
        bool allowed;
    };
    // Builds a 20-character rights string of '0' with '1' at each 1-based position; {7, 8, 15}
    // sets indexes 6, 7 and 14.
    const auto rightsAt = [](std::initializer_list<int> positions) {
        QString r(20, QLatin1Char('0'));
        for (int p : positions)
            r[p - 1] = QLatin1Char('1');
        return r;
    };
    const QList<Case> cases = {
        {"btn_Menu1_Btn5", "生产入库", rightsAt({14}), true},
        {"btn_Menu1_Btn5", "生产入库", rightsAt({7, 8, 15}), false},
        {"btn_Menu1_Btn4", "次品返工", rightsAt({8}), true},
        {"btn_Menu1_Btn4", "次品返工", rightsAt({5, 6, 14}), false},
    };
    int n = 0;
    // Each case logs in a new operator whose purchase rights come from the case, then checks
    // whether the module allows that operator. The window is built either way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const QString op = QStringLiteral("操作员%1").arg(++n);
        addOperator(op, QStringLiteral("30000%1").arg(n), c.cggl, QString(60, QLatin1Char('1')));
        loginAs(op);
        const TModuleEntry* entry = findModule(QString::fromLatin1(c.button));
        ASSERT_NE(entry, nullptr);
        // keep is expected set on both entries.
        EXPECT_TRUE(entry->keep);
        EXPECT_EQ(entry->allowed(), c.allowed);
        // The created window is owned here and destroyed at the end of each case.
        std::unique_ptr<QWidget> w(entry->create(nullptr));
        EXPECT_NE(qobject_cast<TProductionWindow*>(w.get()), nullptr);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
    }
}

TEST_F(ScrkWindowTest, PrintsTheReturnAsARework)
{
    // Copies both report templates so the preview can render the receipt and the return forms.
    ASSERT_TRUE(TPdfCapture::copyTemplates({"scrkd.fr3", "sctkd.fr3"}));
    TPdfCapture capture;
    goods(QStringLiteral("A"), 2);

    TF_Sctk r;
    r.show();
    const QString st = r.entryNumber();
    pick(r, {{QStringLiteral("A"), QString(), QStringLiteral("4"), QString()}});
    child<QLineEdit>(&r, QStringLiteral("tnote"))->setText(QStringLiteral("划伤返工"));
    // 预览单据(&X) before the save: the window's department, date and note, the kind "ST"
    child<QPushButton>(&r, QStringLiteral("btnPrin"))->menu()->actions().at(1)->trigger();
    ASSERT_EQ(capture.previews(), 1);
    QString text = capture.text();
    EXPECT_TRUE(text.contains(QStringLiteral("次品返工单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(st)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("划伤返工"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("默认部门"))) << text.toStdString();
    // The preview also writes a print entry to the log.
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
              QStringLiteral("打印生产退回单"));
    // the entry document is still there after the print
    EXPECT_EQ(r.entryGrid()->rowCount(), 1);
    EXPECT_EQ(child<QLineEdit>(&r, QStringLiteral("tnote"))->text(), QStringLiteral("划伤返工"));

    // saved, then 查看单据 on the pending tab
    child<QPushButton>(&r, QStringLiteral("btnOK"))->click();
    r.tabs()->setCurrentIndex(1);
    // Removes the first preview's PDF, so the text checked next can only come from the second
    // preview.
    QFile::remove(capture.pdf());
    // 查看单据 previews the selected pending document; its title and number match the entry preview.
    child<QPushButton>(&r, QStringLiteral("btnView"))->click();
    EXPECT_EQ(capture.previews(), 2);
    text = capture.text();
    EXPECT_TRUE(text.contains(QStringLiteral("次品返工单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(st));
}

// With no audited document the lower list of each view still shows only that view's columns:
// the document's lines under the document list, the goods' rows under the summary.
// The production cost is a purchase price: without that right both list prints of the window are
// off (the pending tab's 打印 and its right-click 打印(&Z) too), and the frame's list print leaves
// the cost columns empty whatever its template asks.
TEST_F(ScrkWindowTest, ListPrintsFollowThePurchasePriceRight)
{
    // Only the pending-list template is copied; the saved document's cost is 4 × 12.5 = 50,
    // printed as "50.00".
    ASSERT_TRUE(TPdfCapture::copyTemplates({"scrkdsh.fr3"}));
    TPdfCapture capture;
    goods(QStringLiteral("A"), 2);
    TF_Scrk w;
    w.show();
    pick(w, {{QStringLiteral("A"), QString(), QStringLiteral("4"), QStringLiteral("12.5")}});
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    child<QPushButton>(&w, QStringLiteral("btnPrintList"))->click();
    ASSERT_EQ(capture.previews(), 1);
    EXPECT_TRUE(capture.text().contains(QStringLiteral("50.00"))) << capture.text().toStdString();

    // Turning off the purchase-price flag takes effect when formActivate reapplies the operator's
    // rights to the window.
    gSession.canSeeJj = false;
    w.formActivate();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnPrintList"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnPrint2"))->isEnabled());
    const QList<QAction*> menu = w.findChildren<QAction*>();
    // The menu action is found by its text among all actions of the window.
    const auto print = std::find_if(menu.begin(), menu.end(), [](QAction* a) { return a->text() == QStringLiteral("打印(&Z)"); });
    ASSERT_NE(print, menu.end());
    EXPECT_FALSE((*print)->isEnabled());
    (*print)->trigger();
    EXPECT_EQ(capture.previews(), 1);

    // the list print itself withholds the cost from such an operator
    QFile::remove(capture.pdf());
    // Enabled by hand to show that the print itself drops the cost for this operator, not just the
    // button state.
    child<QPushButton>(&w, QStringLiteral("btnPrintList"))->setEnabled(true);
    child<QPushButton>(&w, QStringLiteral("btnPrintList"))->click();
    ASSERT_EQ(capture.previews(), 2);
    const QString withheld = capture.text();
    EXPECT_FALSE(withheld.contains(QStringLiteral("50.00"))) << withheld.toStdString();
    // the rest of the list still prints
    EXPECT_TRUE(withheld.contains(w.pendingGrid()->text(0, QStringLiteral("gl_djh")))) << withheld.toStdString();
    w.close();
}

// With no audited document, each query view still sets its own columns on the empty lower list.
TEST_F(ScrkWindowTest, TheLowerListShowsItsViewsColumnsWithoutRows)
{
    TF_Scrk w;
    w.show();
    w.tabs()->setCurrentIndex(2);
    ASSERT_EQ(w.queryGrid()->rowCount(), 0);
    struct Case
    {
        // Each view has the lower-list columns it must show and those it must hide.
        TDocWindow::QueryView view;
        QStringList shown, hidden;
    };
    const QList<Case> cases = {
        {TDocWindow::QueryView::DocList, {QStringLiteral("g_name"), QStringLiteral("sc_sl")},
         {QStringLiteral("scsl"), QStringLiteral("sc_rq"), QStringLiteral("de_name")}},
        {TDocWindow::QueryView::Summary, {QStringLiteral("scsl"), QStringLiteral("sc_rq"), QStringLiteral("de_name")},
         {QStringLiteral("g_name"), QStringLiteral("sc_sl")}},
    };
    for (const Case& c : cases) {
        // Switching the view alone sets the columns; no query is run.
        w.setQueryView(c.view);
        for (const QString& f : c.shown)
            EXPECT_TRUE(w.lowerGrid()->isColumnVisible(f)) << f.toStdString();
        for (const QString& f : c.hidden)
            EXPECT_FALSE(w.lowerGrid()->isColumnVisible(f)) << f.toStdString();
    }
}

namespace {

// The production receipt window's own texts on its pending and query tabs.
TEST_F(ScrkWindowTest, TheProductionWindowsOwnTexts)
{
    // Collects the text of every label in the receipt window and checks for the window's own
    // texts.
    TF_Scrk w;
    w.show();
    QStringList labels;
    for (const QLabel* l : w.findChildren<QLabel*>())
        labels << l->text();
    for (const char* text : {"单据详细信息：", "查询日期：",
                             "说明：“待审核”的入库单只有变成“已审核”状态后，\n才会使库存量、帐务等信息发生变化。“已审核”状态的单据\n"
                             "不允许再修改，“待审核”的单据允许修改"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    // The query range's label has the window's own text, not the plain "日期：".
    EXPECT_FALSE(labels.contains(QStringLiteral("日期："))) << "the query range's label is the window's own";
}

} // namespace
