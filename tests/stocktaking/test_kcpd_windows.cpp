// The stocktaking window driven as a clerk drives it: goods through the picker and the quantity
// dialog, the totals, a line deleted, the save and the audit from the pending tab with the stock it
// moves, the change of a pending sheet's date, the query views and their refusals, the cancel of
// every later document, the keys of the tabs and the module's rights.
#include "test_ledger_fixture.h"

#include "common/gui/keydrive.h"
#include "common/gui/windowdrive.h"

#include "core/common/paths.h"
#include "core/admin/session.h"
#include "core/documents/stocktaking.h"
#include "core/ledger/unpost.h"
#include "forms/sheetprogress.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "platform/spreadsheet/sheetchild.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "shell/modules.h"
#include "stock/kcpd.h"
#include "stock/kcpddialogs.h"
#include "widgets/dateedit.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Supplier number that SetUp registers and that the receipts in the cancel cases are written
// against.
const QString kSupplier = QStringLiteral("200001");

// Each case starts with goods A, B and C, each with an opening of 100 at price 2 dated ten days
// back. Every book below is therefore 100 per goods, and a difference of one unit is worth 2.
class KcpdWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // A case the base has skipped gets none of the setup below.
        if (IsSkipped())
            return;
        // Every question is answered yes unless a case turns defaultAnswer off, as some do before
        // closing the window.
        prompt.defaultAnswer = true;
        // The save/rights case later sets cs_shdj to 1. Then the save asks a question that starts
        // with “单据保存后处于“未审核”状态”, which it does not ask under the 0 set here.
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_jews"), 2);
        addSupplier(kSupplier, QStringLiteral("东方供货"));
        for (const char* g : {"A", "B", "C"}) {
            addGoods(QLatin1String(g), QStringLiteral("商品") + QLatin1String(g), 0);
            addOpening(QLatin1String(g), dayText(-10), 100, 2);
        }
    }
    // The report hooks set by the print cases capture locals of those cases, so they are reset
    // before the base tears down.
    void TearDown() override
    {
        resetReportUiHooks();
        LedgerTest::TearDown();
    }
    // Looks up a child by object name. A missing child records a failure and returns null, which
    // the caller then uses as it stands.
    template <class T> static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Selecting all before typing replaces the text the dialog already holds. That is why typing
    // "0" after a refused "-1" in the same dialog leaves 0, not "-10".
    static void typeQty(QDialog* d, const QString& text)
    {
        auto* e = child<TCurrencyEdit>(d, QStringLiteral("tsl"));
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // The picker: each goods chosen alone and counted in the quantity dialog, then 确定(F5).
    struct PickerRunner
    {
        QList<QPair<QString, QString>> counts; // goods, counted quantity
        QStringList dialogs;
        // While a PickerRunner lives, every modal dialog that opens is routed to run.
        DialogRunnerScope scope{[this](QDialog* d) { return run(d); }};
        int run(QDialog* d)
        {
            // Every dialog's object name is recorded, whichever branch handles it.
            dialogs << d->objectName();
            if (d->objectName() == QLatin1String("F_Kcpd_Add")) {
                auto* picker = static_cast<TF_Kcpd_Add*>(d);
                TGrid* g = picker->goodsGrid();
                // The loop works on a copy, because each btnSele click opens a quantity dialog
                // that takes its entry off counts inside the loop.
                const auto todo = counts;
                for (const auto& c : todo) {
                    g->locate(QStringLiteral("g_sn"), c.first);
                    // Only the one goods row is selected before btnSele, so each click adds
                    // exactly that goods and opens one quantity dialog for it.
                    g->clearSelection();
                    g->selectRow(g->currentRow(), false);
                    child<QPushButton>(d, QStringLiteral("btnSele"))->click();
                }
                child<QPushButton>(d, QStringLiteral("btnOK"))->click();
                return d->result();
            }
            if (d->objectName() == QLatin1String("F_Kcpd_Sele")) {
                // Quantity dialogs open in the order the goods are selected, so takeFirst pairs
                // each dialog with its goods' count.
                typeQty(d, counts.takeFirst().second);
                child<QPushButton>(d, QStringLiteral("btnOK"))->click();
                return d->result();
            }
            // Any other dialog fails the case and is rejected, so nothing it would do takes place.
            ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
            return QDialog::Rejected;
        }
    };
    static void pick(TF_Kcpd& w, const QList<QPair<QString, QString>>& counts, const QString& button)
    {
        PickerRunner r;
        r.counts = counts;
        child<QPushButton>(&w, button)->click();
        // counts is empty only if every goods got its own quantity dialog.
        EXPECT_TRUE(r.counts.isEmpty());
    }
    // A stocktaking sheet of goods A, saved and audited on the day; its number.
    static QString auditedSheetOfA(const QString& day)
    {
        TEntryDoc d{provisionalNumber(stocktakingKind(), day), day};
        EXPECT_TRUE(stocktakingPickerAddDirect({QStringLiteral("A")}, d.number).ok);
        EXPECT_TRUE(commitStocktakingBasket(&d, QString()).ok);
        // The number the save reports, not the provisional d.number, is audited and returned.
        const TStocktakingSaveResult r = saveStocktaking(d, QString());
        // Posted means the sheet's counts reached the stock, so A stands at the counted quantity
        // afterwards.
        EXPECT_EQ(auditStocktaking(r.number).result, AuditResult::Posted);
        return r.number;
    }
};

} // namespace

TEST_F(KcpdWindowTest, EntrySaveAndAuditThroughTheWindow)
{
    TF_Kcpd w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("库存盘点"));
    EXPECT_EQ(w.tabs()->tabText(1), QStringLiteral("待审核盘点单"));
    // no partner, barcode or payment on a sheet
    EXPECT_FALSE(child<QLineEdit>(&w, QStringLiteral("tghs"))->isVisible());
    EXPECT_FALSE(child<QWidget>(&w, QStringLiteral("pnlTm"))->isVisible());
    EXPECT_FALSE(child<QWidget>(&w, QStringLiteral("tsfje"))->isVisible());
    const QString number = w.entryNumber();
    // The sheet's number is shown in the gldjh label as soon as the window opens.
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("gldjh"))->text(), number);
    // The change button is hidden while the sheet has no lines and shows once lines are added.
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnModi"))->isVisible());

    // A 97, B 100 and C 104 are counted against books of 100 each: 301 counted and 300 in the
    // books.
    pick(w, {{QStringLiteral("A"), QStringLiteral("97")}, {QStringLiteral("B"), QStringLiteral("100")},
             {QStringLiteral("C"), QStringLiteral("104")}},
         QStringLiteral("btnAddOld"));
    ASSERT_EQ(w.entryGrid()->rowCount(), 3);
    EXPECT_DOUBLE_EQ(w.countedTotal()->value(), 301);
    EXPECT_DOUBLE_EQ(w.bookTotal()->value(), 300);
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("btnModi"))->isVisible());

    // the goods already on the sheet are refused by the picker
    {
        // The runner tries to add A, which is already on the sheet, and then rejects the picker.
        // The refusal comes back as a message.
        DialogRunnerScope r([&](QDialog* d) {
            auto* picker = static_cast<TF_Kcpd_Add*>(d);
            picker->goodsGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("A"));
            picker->goodsGrid()->selectRow(picker->goodsGrid()->currentRow(), false);
            child<QPushButton>(d, QStringLiteral("btnSele"))->click();
            return int(QDialog::Rejected);
        });
        // F2 opens the same picker that btnAddOld opens.
        QTest::keyClick(&w, Qt::Key_F2);
    }
    EXPECT_EQ(prompt.messages.last(), stocktakingDuplicateText());

    // 修改 the selected line through the quantity dialog; a negative count is refused there
    w.entryGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("C"));
    {
        // shown counts how often the dialog opens. One opening covers both tries, because the
        // refused -1 leaves the dialog open for the 0.
        int shown = 0;
        DialogRunnerScope r([&](QDialog* d) {
            ++shown;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("盘点商品设置"));
            typeQty(d, QStringLiteral("-1"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            EXPECT_EQ(prompt.messages.last(), QStringLiteral("数量不能为负数！"));
            typeQty(d, QStringLiteral("0"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        });
        child<QPushButton>(&w, QStringLiteral("btnModi"))->click();
        EXPECT_EQ(shown, 1);
    }
    // C is now counted 0 instead of 104: 301 - 104 = 197.
    EXPECT_DOUBLE_EQ(w.countedTotal()->value(), 197);

    // 删除 takes B out
    w.entryGrid()->locate(QStringLiteral("g_sn"), QStringLiteral("B"));
    child<QPushButton>(&w, QStringLiteral("btnDel"))->click();
    // The delete asks first, and the yes answer lets it go through, leaving A and C.
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要删除当前选中的商品吗！"));
    EXPECT_EQ(w.entryGrid()->rowCount(), 2);

    // F5 saves the sheet pending and starts a new one
    child<QLineEdit>(&w, QStringLiteral("tnote"))->setText(QStringLiteral("年底盘点"));
    QTest::keyClick(&w, Qt::Key_F5);
    // The saved header holds the counts of A and C (97 + 0) against their books (100 + 100),
    // status 0 for pending, and the note.
    EXPECT_EQ(rows(QStringLiteral("select pd_sl,kc_sl,pd_status,pd_note from jxc_kcpd where gl_djh=?"), {number}),
              (TableRows{{97.0, 200.0, 0, QStringLiteral("年底盘点")}}));
    // After the save the entry tab starts a new, empty sheet.
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    EXPECT_DOUBLE_EQ(w.countedTotal()->value(), 0);

    // pending tab: lines with their difference, F5 does nothing there, then 审核单据(&Z)
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 2);
    // cysl is counted minus book for the whole sheet: 97 - 200 = -103.
    EXPECT_DOUBLE_EQ(w.pendingGrid()->value(0, QStringLiteral("cysl")).toDouble(), -103);
    // The question count is taken before F5 so the check shows F5 asked nothing on the pending
    // tab.
    const int questions = int(prompt.questions.size());
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(prompt.questions.size(), questions);
    child<QAction>(&w, QStringLiteral("miAuditOne"))->trigger();
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您确定要审核当前选中的单据吗！"));
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    // The audit sets the stock to the counts: A at 97 and C at 0.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 97);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("C")), 0);
    expectLedgerConsistent();

    // query tab: the sheet and its lines; the detail view refuses both cancels
    w.tabs()->setCurrentIndex(2);
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    EXPECT_EQ(w.lowerGrid()->rowCount(), 2);
    // ykje per line is the difference times the price 2: (97 - 100) × 2 + (0 - 100) × 2 = -6 - 200
    // = -206.
    EXPECT_DOUBLE_EQ(w.lowerGrid()->value(0, QStringLiteral("ykje")).toDouble() +
                         w.lowerGrid()->value(1, QStringLiteral("ykje")).toDouble(),
                     -206);
    // rMxb3 switches to the detail view. Its filter label changes, and the grid lists the sheet's
    // two lines instead of the one sheet.
    child<QPushButton>(&w, QStringLiteral("rMxb3"))->click();
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lDisp"))->text(), QStringLiteral("商品名称编号："));
    {
        // the query range is captioned as this window names it
        QStringList captions;
        for (QLabel* l : w.tabs()->widget(2)->findChildren<QLabel*>())
            captions << l->text();
        EXPECT_TRUE(captions.contains(QStringLiteral("查询日期："))) << captions.join(u' ').toStdString();
    }
    EXPECT_EQ(w.queryGrid()->rowCount(), 2);
    // In the detail view both cancel buttons only tell why they refuse; nothing is cancelled.
    child<QPushButton>(&w, QStringLiteral("btn_UnChk"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("取消审核只能在单据表进行！"));
    child<QPushButton>(&w, QStringLiteral("btnUnChkAll"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("取消审核操作只能在“单据表”进行。"));

    // back in the document view the audit is cancelled: the sheet is pending again
    child<QPushButton>(&w, QStringLiteral("rDjb3"))->click();
    child<QPushButton>(&w, QStringLiteral("btn_UnChk"))->click();
    EXPECT_EQ(prompt.questions.last(), QStringLiteral("您的操作将取消当前的单据，确认吗？"));
    // The cancelled sheet leaves the query of audited sheets, and A's stock goes back to its book
    // of 100.
    EXPECT_EQ(w.queryGrid()->rowCount(), 0);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 100);
    prompt.defaultAnswer = false; // the close asks nothing more than the empty sheet needs
    w.close();
}

TEST_F(KcpdWindowTest, PendingSheetLinesAndDate)
{
    TF_Kcpd w;
    w.show();
    const QString first = w.entryNumber();
    pick(w, {{QStringLiteral("A"), QStringLiteral("99")}}, QStringLiteral("btnAddOld"));
    // The first sheet is saved pending with A counted 99, so the pending tab has one sheet.
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);

    // 新增商品 adds to the pending sheet and its totals follow
    pick(w, {{QStringLiteral("B"), QStringLiteral("90")}}, QStringLiteral("btnAdd"));
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 2);
    // The header totals follow the new line: 99 + 90 = 189 counted against 100 + 100 in the books.
    EXPECT_EQ(rows(QStringLiteral("select pd_sl,kc_sl from jxc_kcpd where gl_djh=?"), {first}), (TableRows{{189.0, 200.0}}));

    // 更改日期: two days back gives the number of that day; the lines follow
    {
        // The date dialog moves the sheet to two days back and confirms.
        DialogRunnerScope r([&](QDialog* d) {
            EXPECT_EQ(d->objectName(), QStringLiteral("F_ModiDate"));
            auto* date = child<TDateEdit>(d, QStringLiteral("dateCg"));
            date->setDateText(dayText(-2));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        });
        child<QPushButton>(&w, QStringLiteral("btn_Date"))->click();
    }
    // The sheet's number changes with its date, and both lines move under the new number.
    const QString moved = w.pendingGrid()->currentText(QStringLiteral("gl_djh"));
    EXPECT_NE(moved, first);
    EXPECT_EQ(w.pendingGrid()->currentText(QStringLiteral("pd_rq")), dayText(-2));
    EXPECT_EQ(stocktakingLineCount(moved), 2);

    // 删除商品 of the last line takes the sheet away
    child<QPushButton>(&w, QStringLiteral("btnDele"))->click();
    child<QPushButton>(&w, QStringLiteral("btnDele"))->click();
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_kcpd")), QStringLiteral("0"));
}

TEST_F(KcpdWindowTest, CancelEveryDocumentAfterTheLastSheet)
{
    // The sheet of A is audited three days back. The receipt of 5 A at 2, dated the day before
    // today, is then the only document after it.
    const QString pd = auditedSheetOfA(dayText(-3));
    const QString receipt = newReceipt(dayText(-1), kSupplier, {{QStringLiteral("A"), 5, 2}});
    audit(receipt);

    TF_Kcpd w;
    w.show();
    w.tabs()->setCurrentIndex(2);
    w.setQueryRange(dayText(-30), dayText(0));
    w.runQuery();
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    // Questions are cleared so the batch's own question is compared alone.
    prompt.questions.clear();
    child<QPushButton>(&w, QStringLiteral("btnUnChkAll"))->click();
    // The batch asks one question only, built from the sheet's number and date.
    EXPECT_EQ(prompt.questions, QStringList{cancelLaterQuestion({true, pd, dayText(-3)})});
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("取消审核完成，共1个单据，\r\n\r\n取消审核 1 个单据。"));
    // The receipt is back at status 0 after the batch.
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), receipt), QStringLiteral("0"));
    EXPECT_TRUE(gHandOff.context.isEmpty());

    // without the right to cancel, the button does not work
    addOperator(QStringLiteral("录入员"), QStringLiteral("300001"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')),
                QStringLiteral("1100000000"));
    loginAs(QStringLiteral("录入员"));
    w.formActivate();
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnUnChkAll"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btn_UnChk"))->isEnabled());
    w.close();
}

// A carried-forward opening or a registration's rounding-off row after the sheet cannot be cancelled
// by the batch, and the sheet could not be cancelled after it: nothing is cancelled, and the
// message names the rows in the way.
TEST_F(KcpdWindowTest, CancelAfterTheSheetChangesNothingWhileRowsStandInTheWay)
{
    const QString pd = auditedSheetOfA(dayText(-3));
    const QString receipt = newReceipt(dayText(-1), kSupplier, {{QStringLiteral("A"), 5, 2}});
    audit(receipt);
    // Number of a rounding-off row dated the day before today: YS, the date as yyyyMMdd, then
    // 0001.
    const QString rounding = QStringLiteral("YS") + QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"))
                             + QStringLiteral("0001");
    // A rounding row of 'xs' with goods 00000000 and an amount of -0.5, dated after the sheet.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,gl_zje) values ('xs',?,?,'00000000',0,-0.5)"),
            {rounding, dayText(-1)});
    // A carried-forward opening row of B with no number, dated two days back and so after the
    // sheet of three days back.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_sl,gl_zje) values ('qc','',?,'B',0,0)"),
            {dayText(-2)});

    TF_Kcpd w;
    w.show();
    w.tabs()->setCurrentIndex(2);
    w.setQueryRange(dayText(-30), dayText(0));
    w.runQuery();
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    // The snapshot taken before the click is compared afterwards to show the refused batch changed
    // no row.
    const auto before = snapshot();
    prompt.messages.clear();
    child<QPushButton>(&w, QStringLiteral("btnUnChkAll"))->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    // The message names the opening by its date and the rounding row by its number and date. The
    // opening, two days back, comes before the rounding row of one day back.
    EXPECT_EQ(prompt.messages[0], QStringLiteral("在【") + dayText(-3) + QStringLiteral("】日期之后有以下记录不能取消审核，")
                                      + QStringLiteral("盘点单之后的单据都没有取消审核：\r\n\r\n结转的期初库存，日期：")
                                      + dayText(-2) + QStringLiteral("\r\n单号：") + rounding + QStringLiteral("，日期：")
                                      + dayText(-1));
    expectSameDatabase(before, snapshot());
    // The receipt stays audited (status 1), because the batch refuses as a whole.
    EXPECT_EQ(status(QStringLiteral("jxc_jhd"), QStringLiteral("j_status"), receipt), QStringLiteral("1"));

    // with the rows gone the batch cancels, and then the sheet itself can be cancelled
    execSql(QStringLiteral("delete from jxc_goodslist where gl_djh=? or gl_flag='qc' and gl_kdrq=?"), {rounding, dayText(-2)});
    child<QPushButton>(&w, QStringLiteral("btnUnChkAll"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("取消审核完成，共1个单据，\r\n\r\n取消审核 1 个单据。"));
    // unpostResult is cleared first, so the "ok" can only come from this cancel of the sheet.
    gHandOff.unpostResult.clear();
    unpostStocktaking(pd);
    EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok"));
    w.close();
}

// The rights the tree has for a sheet guard it where the frame left it open: an audit at save needs
// the audit right (the sheet is saved pending without it), and a pending sheet is changed or
// deleted with the entry right.
TEST_F(KcpdWindowTest, SaveAndPendingChangesFollowTheRights)
{
    // With cs_shdj at 1 the save asks about leaving the sheet pending. This operator's last rights
    // string starts 10, and the sheet is saved pending without moving A's stock.
    setParam(QStringLiteral("cs_shdj"), 1);
    addOperator(QStringLiteral("录入员"), QStringLiteral("300001"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')),
                QStringLiteral("1000000000"));
    loginAs(QStringLiteral("录入员"));
    TF_Kcpd w;
    w.show();
    const QString number = w.entryNumber();
    pick(w, {{QStringLiteral("A"), QStringLiteral("95")}}, QStringLiteral("btnAddOld"));
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后处于“未审核”状态"))) << prompt.questions.last().toStdString();
    EXPECT_EQ(status(QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status"), number), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 100);

    // the entry operator may change the pending sheet ...
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    // The operator who entered the sheet may delete, redate, add to and change it, but not audit
    // it.
    for (const char* b : {"btn_Dele", "btn_Date", "btnAdd", "btnTab2Modi", "btnDele"})
        EXPECT_TRUE(child<QPushButton>(&w, QLatin1String(b))->isEnabled()) << b;
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btn_Check"))->isEnabled());

    // ... an operator who may only audit may not, and a double-click on a line opens nothing
    addOperator(QStringLiteral("审核员"), QStringLiteral("300002"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')),
                QStringLiteral("0100000000"));
    loginAs(QStringLiteral("审核员"));
    w.formActivate();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    for (const char* b : {"btn_Dele", "btn_Date", "btnAdd", "btnTab2Modi", "btnDele"})
        EXPECT_FALSE(child<QPushButton>(&w, QLatin1String(b))->isEnabled()) << b;
    EXPECT_TRUE(child<QPushButton>(&w, QStringLiteral("btn_Check"))->isEnabled());
    // Any dialog opening from here on fails the case. The double-click on a line must open none,
    // and the sheet stays.
    DialogRunnerScope none([](QDialog* d) {
        ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(w.pendingLinesGrid()->rowCount(), 1);
    emit w.pendingLinesGrid()->rowDoubleClicked(0);
    EXPECT_EQ(w.pendingGrid()->rowCount(), 1);
    w.close();
}

TEST_F(KcpdWindowTest, ModuleRights)
{
    registerAllModules();
    struct Case
    {
        QString kcgl;
        bool allowed;
    };
    // Each rights string is given to a fresh operator. The first three open the module and the
    // fourth does not.
    const QList<Case> cases = {{QStringLiteral("1000000000"), true},
                               {QStringLiteral("0100000000"), true},
                               {QStringLiteral("0000100000"), true},
                               {QStringLiteral("0011011111"), false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kcgl.toStdString());
        // Operator names and numbers follow n: the first is 操作员1 with number 400001.
        const QString op = QStringLiteral("操作员%1").arg(++n);
        addOperator(op, QStringLiteral("40000%1").arg(n), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')), c.kcgl);
        loginAs(op);
        const TModuleEntry* entry = findModule(QStringLiteral("btn_Menu3_Btn4"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, QStringLiteral("库存盘点录入"));
        EXPECT_TRUE(entry->keep);
        EXPECT_EQ(entry->allowed(), c.allowed);
    }
    // The module's create gives a TF_Kcpd. The unique_ptr deletes it at the end of the case, since
    // it has no parent.
    std::unique_ptr<QWidget> w(findModule(QStringLiteral("btn_Menu3_Btn4"))->create(nullptr));
    EXPECT_NE(qobject_cast<TF_Kcpd*>(w.get()), nullptr);
}

TEST_F(KcpdWindowTest, ImportsCountsFromAWorkbook)
{
    TSheetData data;
    for (const char16_t* t : {u"盘点数量", u"商品编号", u"商品名称"}) {
        TSheetColumn c;
        c.caption = QString::fromUtf16(t);
        data.columns << c;
    }
    // A is counted 95 and C 101. B has no quantity, and X9 is not a goods number, so these two are
    // refused.
    data.rows = {{95, QStringLiteral("A"), QString()},
                 {QString(), QStringLiteral("B"), QString()},
                 {3, QStringLiteral("X9"), QString()},
                 {101, QStringLiteral("C"), QString()}};
    const QString book = folder->file(QStringLiteral("盘点.xlsx"));
    QString error;
    ASSERT_TRUE(writeXlsx(book, data, &error)) << error.toStdString();

    TF_Kcpd w;
    w.show();
    FileDialogScope files;
    // One file-dialog answer, for the one time the import dialog's open button asks for a file.
    files.answers = {{true, book, 1}};
    QStringList notes;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Kcpd_Import"));
        QStringList texts;
        for (const QLabel* l : d->findChildren<QLabel*>())
            texts << l->text();
        // Each of these label texts has to appear as a whole label in the dialog.
        for (const char* text : {"操作说明：\n1、编辑处理您要导入的Excel文件。格式必须和“软件提供的Excel模板”中的数据格式一致。"
                                 "否则，会导致导入操作失败。\n注：只能导入商品编号准确的信息",
                                 "选择要导入的 数据", "符号："})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
        child<QPushButton>(d, QStringLiteral("btnOpen"))->click();
        child<QPushButton>(d, QStringLiteral("btnNext"))->click();
        TGrid* g = d->findChild<TGrid*>(QStringLiteral("cxGridImport"));
        // The notes are read after btnNext, when the grid holds each row's verdict, and before the
        // import clears it.
        for (int r = 0; r < g->rowCount(); ++r)
            notes << g->text(r, QStringLiteral("ts_note"));
        child<QPushButton>(d, QStringLiteral("btnImport"))->click();
        return d->result();
    });
    child<QPushButton>(&w, QStringLiteral("btnInOut"))->click();
    EXPECT_EQ(notes, (QStringList{QStringLiteral("可顺利导入"), QStringLiteral("数量不能为空"), QStringLiteral("商品编号不正确"),
                                  QStringLiteral("可顺利导入")}));
    // Four rows read, two imported and two refused, matching the notes.
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入2条\r\n\r\n失败2条"));
    ASSERT_EQ(w.entryGrid()->rowCount(), 2);
    // Counted 95 + 101 = 196 against books of 100 + 100 = 200.
    EXPECT_DOUBLE_EQ(w.countedTotal()->value(), 196);
    EXPECT_DOUBLE_EQ(w.bookTotal()->value(), 200);
    // The staging table is empty again after the import.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("0"));
    // the template the link opens is shipped under that name
    EXPECT_TRUE(QFile::exists(QStringLiteral(ORV_SOURCE_DIR "/resources/模板文件/库存盘点模板.xlsx")));
}

// A workbook the reader cannot read is told with the line the import has always said and, below
// it, the reader's reason: a genuine workbook too large to read is not told as a file that is no
// workbook. Nothing is staged either way.
TEST_F(KcpdWindowTest, AWorkbookThatCannotBeReadIsToldWithTheReadersReason)
{
    // The same three-column layout as the import case, with A and C only.
    TSheetData data;
    for (const char16_t* t : {u"盘点数量", u"商品编号", u"商品名称"}) {
        TSheetColumn c;
        c.caption = QString::fromUtf16(t);
        data.columns << c;
    }
    data.rows = {{95, QStringLiteral("A"), QString()}, {101, QStringLiteral("C"), QString()}};
    const QString book = folder->file(QStringLiteral("盘点.xlsx"));
    QString error;
    ASSERT_TRUE(writeXlsx(book, data, &error)) << error.toStdString();
    const QString junk = folder->file(QStringLiteral("junk.xlsx"));
    {
        // A file named .xlsx that holds plain text and cannot be read as a workbook.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    // Puts the reader limits back when the case ends, whether its checks pass or not.
    struct LimitsScope
    {
        TSheetReadLimits saved = sheetReadLimits();
        ~LimitsScope() { setSheetReadLimits(saved); }
    } limitsBack;
    const QString line = QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！\r\n\r\n");
    // The junk file keeps the normal cell limit. The real workbook is read with a limit of 4
    // cells, which its 3 columns by at least 2 rows exceed.
    const struct
    {
        const char* what;
        QString file;
        qint64 maxCells;
        QString says;
    } cases[] = {
        {"no workbook", junk, limitsBack.saved.maxCells,
         line + QStringLiteral("无法读取Excel文件“junk.xlsx”：文件不是Excel工作簿，或已损坏。")},
        {"a workbook too large", book, 4,
         line + QStringLiteral("无法读取Excel文件“盘点.xlsx”：第一个工作表的数据区域过大，请删除表格以外多余的行和列后再导入。")},
    };
    TF_Kcpd w;
    w.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSheetReadLimits limits = limitsBack.saved;
        limits.maxCells = c.maxCells;
        setSheetReadLimits(limits);
        FileDialogScope files;
        files.answers = {{true, c.file, 1}};
        prompt.messages.clear();
        DialogRunnerScope runner([&](QDialog* d) -> int {
            child<QPushButton>(d, QStringLiteral("btnOpen"))->click();
            // After a failed read the next step stays disabled, so the runner rejects the dialog.
            EXPECT_FALSE(child<QPushButton>(d, QStringLiteral("btnNext"))->isEnabled());
            return QDialog::Rejected;
        });
        child<QPushButton>(&w, QStringLiteral("btnInOut"))->click();
        // Exactly one message: the fixed line, followed by the reader's reason for that file.
        EXPECT_EQ(prompt.messages, QStringList{c.says});
        // Neither failed read staged a row or added a line to the sheet.
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf")), QStringLiteral("0"));
        EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    }
}

// The import's steps by the keys the dialog sees first: F2 reads a workbook, N goes on to its
// rows, P back to the first step, F5 imports; each key where the focus happens to be. Each
// reading shows its progress dialog (as a slow one does), after which the keys go to the import
// again.
TEST_F(KcpdWindowTest, TheImportGoesThroughItsStepsByItsKeys)
{
    struct QuietScope
    {
        // Restores the reader's quiet time when the case ends.
        int saved = sheetReadQuietTime();
        ~QuietScope() { setSheetReadQuietTime(saved); }
    } quiet;
    // The quiet time is set to 0 for the case and restored by QuietScope afterwards.
    setSheetReadQuietTime(0);
    TSheetData data;
    for (const char16_t* t : {u"盘点数量", u"商品编号"}) {
        TSheetColumn c;
        c.caption = QString::fromUtf16(t);
        data.columns << c;
    }
    // A is counted 95. X9 is no goods number and is refused, so one line is imported.
    data.rows = {{95, QStringLiteral("A")}, {3, QStringLiteral("X9")}};
    const QString book = folder->file(QStringLiteral("盘点.xlsx"));
    QString error;
    ASSERT_TRUE(writeXlsx(book, data, &error)) << error.toStdString();

    TF_Kcpd w;
    activateWindow(&w);
    FileDialogScope files;
    // Two answers, because F2 reads the workbook twice: before and after P goes back.
    files.answers = {{true, book, 1}, {true, book, 1}};
    TKeyDialogs run;
    run.on(QStringLiteral("F_Kcpd_Import"), [](QDialog* d) {
        auto* grid = d->findChild<TGrid*>(QStringLiteral("cxGridImport"));
        auto* next = child<QPushButton>(d, QStringLiteral("btnNext"));
        ASSERT_NE(focusedWidget(), nullptr);
        // Before anything is read, N does nothing and the grid stays hidden.
        pressKey(Qt::Key_N); // nothing read yet: no next step
        EXPECT_FALSE(grid->isVisible());
        pressKey(Qt::Key_F2);
        EXPECT_TRUE(next->isEnabled());
        pressKey(Qt::Key_N);
        ASSERT_TRUE(grid->isVisible()) << "N did not go on to the rows";
        EXPECT_EQ(grid->rowCount(), 2);
        // P goes back to the first step and disables the next step until another read.
        pressKey(Qt::Key_P);
        EXPECT_FALSE(grid->isVisible()) << "P did not go back";
        EXPECT_FALSE(next->isEnabled());
        pressKey(Qt::Key_F2);
        pressKey(Qt::Key_N);
        ASSERT_TRUE(grid->isVisible());
        pressKey(Qt::Key_F5);
        EXPECT_FALSE(d->isVisible());
    });
    // Space on the focused button opens the import, as a keyboard user would.
    child<QPushButton>(&w, QStringLiteral("btnInOut"))->setFocus();
    pressKey(Qt::Key_Space);
    EXPECT_EQ(run.seen, QStringList{QStringLiteral("F_Kcpd_Import")});
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);
    EXPECT_EQ(w.entryGrid()->text(0, QStringLiteral("g_sn")), QStringLiteral("A"));
}

TEST_F(KcpdWindowTest, PrintsTheSheetAndItsLists)
{
    // The report templates are copied into the program's report folder, where the window's prints
    // look for them.
    QDir().mkpath(programPath(QStringLiteral("report")));
    for (const char* f : {"kcpdd.fr3", "kcpddsh.fr3", "kcpddjb.fr3", "kcpdmxb.fr3"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/resources/report/") + QLatin1String(f),
                                programPath(QStringLiteral("report/") + QLatin1String(f))));
    const QString pdf = folder->file(QStringLiteral("out.pdf"));
    int previews = 0;
    // Every file question gets the one pdf path. Each preview is counted, saved to that pdf and
    // rejected, so no dialog waits.
    reportUiHooks().choosePdfFile = [&](QWidget*, const QString&) { return pdf; };
    reportUiHooks().execDialog = [&](QDialog& d) {
        ++previews;
        if (auto* p = qobject_cast<TReportPreview*>(&d))
            p->savePdf();
        return int(QDialog::Rejected);
    };
    // Reads the pdf as text with pdftotext -layout, then deletes it, so each print is checked on
    // its own output.
    const auto pdfText = [&pdf] {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(20000);
        const QString t = QString::fromUtf8(p.readAllStandardOutput());
        QFile::remove(pdf);
        return t;
    };

    TF_Kcpd w;
    w.show();
    const QString number = w.entryNumber();
    pick(w, {{QStringLiteral("A"), QStringLiteral("97")}}, QStringLiteral("btnAddOld"));
    child<QLineEdit>(&w, QStringLiteral("tnote"))->setText(QStringLiteral("仓库一"));
    // 预览单据 before the save: the entry tab's note, the sheet's number and difference
    child<QPushButton>(&w, QStringLiteral("btnPrin"))->click();
    ASSERT_EQ(previews, 1);
    QString text = pdfText();
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("仓库一"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("商品A"))) << text.toStdString();
    EXPECT_EQ(getSqlValue(QStringLiteral("select log_note from jxc_log order by id desc limit 1")), QStringLiteral("打印库存盘点单"));
    // Printing leaves the unsaved sheet and its line as they were.
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);

    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    w.tabs()->setCurrentIndex(1);
    child<QPushButton>(&w, QStringLiteral("btn_Prin"))->click();
    text = pdfText();
    // Spaces are removed before the title is looked for, since the layout text can space its
    // letters apart.
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("待审核盘点单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(number));
    child<QPushButton>(&w, QStringLiteral("btn_ChaKan"))->click();
    text = pdfText();
    EXPECT_TRUE(text.contains(QStringLiteral("仓库一"))) << text.toStdString();

    // The sheet is audited directly, so the query tab has an audited sheet to print.
    ASSERT_EQ(auditStocktaking(number).result, AuditResult::Posted);
    w.tabs()->setCurrentIndex(2);
    child<QPushButton>(&w, QStringLiteral("btn_Prin4"))->click();
    text = pdfText();
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("库存盘点单据表"))) << text.toStdString();
    // The printed range is checked by the first eight characters of today's date text.
    EXPECT_TRUE(text.contains(dayText(0).left(8))); // the range is printed
    child<QPushButton>(&w, QStringLiteral("rMxb3"))->click();
    child<QPushButton>(&w, QStringLiteral("btn_Prin4"))->click();
    text = pdfText();
    EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("库存盘点明细表"))) << text.toStdString();
    // A's difference: 97 counted - 100 in the books = -3.00.
    EXPECT_TRUE(text.contains(QStringLiteral("-3.00"))) << text.toStdString();
    // Five previews: the entry print, the pending list, the pending sheet, and the query tab's
    // document and detail lists.
    EXPECT_EQ(previews, 5);
}

namespace {

// Footer text with its thousands commas removed before parsing, so "1,200.00" reads 1200. Text
// that is not a number reads 0.
double footerNumber(const TGrid* g, const QString& field)
{
    return QString(g->footerText(field)).remove(QLatin1Char(',')).toDouble();
}

// A sheet that counts A (100 in the books) on two shelves, 40 + 60, and B (100) as 98: its book
// is 200 and it is 2 short, in the entry's totals and footers, the saved header, the pending and
// query tabs and the print; no total adds A's book twice (300, 102 short).
TEST_F(KcpdWindowTest, AGoodsItemOnTwoLinesCountsItsBookOnce)
{
    ASSERT_TRUE(TPdfCapture::copyTemplates({"kcpdd.fr3"}));
    TPdfCapture capture;

    TF_Kcpd w;
    w.show();
    const QString number = w.entryNumber();
    // as an import of the two shelves leaves them
    TLineImportRun run;
    // The import stages A 40, B 98 and A 60, in that order, as three lines.
    ASSERT_TRUE(stageStocktakingImport({{QStringLiteral("40"), QStringLiteral("A")},
                                        {QStringLiteral("98"), QStringLiteral("B")},
                                        {QStringLiteral("60"), QStringLiteral("A")}},
                                       &run)
                    .ok);
    ASSERT_TRUE(commitStocktakingImport(w.entryDoc(), run).ok);
    // The import is committed without its dialog, so the grid and the totals are reloaded by hand.
    w.openGridViewData();
    w.updateBottomJe();
    ASSERT_EQ(w.entryGrid()->rowCount(), 3);
    // Counted 40 + 98 + 60 = 198. The book counts A's 100 once plus B's 100, giving 200.
    EXPECT_DOUBLE_EQ(w.countedTotal()->value(), 198);
    EXPECT_DOUBLE_EQ(w.bookTotal()->value(), 200);
    EXPECT_DOUBLE_EQ(footerNumber(w.entryGrid(), QStringLiteral("pd_sl")), 198);
    EXPECT_DOUBLE_EQ(footerNumber(w.entryGrid(), QStringLiteral("kc_sl")), 200);
    // A's book shows once, on its last line
    EXPECT_EQ(w.entryGrid()->text(0, QStringLiteral("kc_sl")), QString());
    EXPECT_DOUBLE_EQ(w.entryGrid()->value(2, QStringLiteral("kc_sl")).toDouble(), 100);

    child<QPushButton>(&w, QStringLiteral("btnPrin"))->click();
    ASSERT_EQ(capture.previews(), 1);
    // the sums under the lines: book, counted and difference
    const QString text = capture.text();
    EXPECT_TRUE(text.contains(QStringLiteral("200.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("-2.00"))) << text.toStdString();
    // 300 would be A's book added twice, and -102 the difference against it.
    EXPECT_FALSE(text.contains(QStringLiteral("300.00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("-102.00"))) << text.toStdString();

    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(rows(QStringLiteral("select pd_sl,kc_sl from jxc_kcpd where gl_djh=?"), {number}), (TableRows{{198.0, 200.0}}));

    w.tabs()->setCurrentIndex(1);
    ASSERT_TRUE(w.pendingGrid()->locate(QStringLiteral("gl_djh"), number));
    EXPECT_DOUBLE_EQ(w.pendingGrid()->currentValue(QStringLiteral("kc_sl")).toDouble(), 200);
    // Pending difference: 198 - 200 = -2.
    EXPECT_DOUBLE_EQ(w.pendingGrid()->currentValue(QStringLiteral("cysl")).toDouble(), -2);
    ASSERT_EQ(w.pendingLinesGrid()->rowCount(), 3);
    EXPECT_DOUBLE_EQ(footerNumber(w.pendingLinesGrid(), QStringLiteral("kc_sl")), 200);
    EXPECT_DOUBLE_EQ(footerNumber(w.pendingLinesGrid(), QStringLiteral("cysl")), -2);
    // the pending sheet's line changed in the quantity dialog: A counted 40 + 61
    w.pendingLinesGrid()->setCurrentRow(0); // newest first
    ASSERT_DOUBLE_EQ(w.pendingLinesGrid()->currentValue(QStringLiteral("pd_sl")).toDouble(), 60);
    {
        DialogRunnerScope r([&](QDialog* d) {
            typeQty(d, QStringLiteral("61"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        });
        w.btnPendingModifyClick();
    }
    // Changing the 60 to 61 gives 40 + 61 + 98 = 199 counted, with the book still 200.
    EXPECT_EQ(rows(QStringLiteral("select pd_sl,kc_sl from jxc_kcpd where gl_djh=?"), {number}), (TableRows{{199.0, 200.0}}));

    child<QAction>(&w, QStringLiteral("miAuditOne"))->trigger();
    // The audit sets A to both shelves together (40 + 61 = 101) and B to 98.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 101);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 98);
    w.tabs()->setCurrentIndex(2);
    ASSERT_TRUE(w.queryGrid()->locate(QStringLiteral("gl_djh"), number));
    // The audited difference is 199 - 200 = -1 in the sheet, in the lines' footer and in the
    // detail view.
    EXPECT_DOUBLE_EQ(w.queryGrid()->currentValue(QStringLiteral("cysl")).toDouble(), -1);
    EXPECT_DOUBLE_EQ(footerNumber(w.lowerGrid(), QStringLiteral("kc_sl")), 200);
    EXPECT_DOUBLE_EQ(footerNumber(w.lowerGrid(), QStringLiteral("cysl")), -1);
    child<QPushButton>(&w, QStringLiteral("rMxb3"))->click();
    EXPECT_DOUBLE_EQ(footerNumber(w.queryGrid(), QStringLiteral("kc_sl")), 200);
    EXPECT_DOUBLE_EQ(footerNumber(w.queryGrid(), QStringLiteral("cysl")), -1);
    expectLedgerConsistent();
    // No is answered on close, as in the first window case.
    prompt.defaultAnswer = false;
    w.close();
}

} // namespace
