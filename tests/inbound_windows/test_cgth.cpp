// The purchase return window driven through the real windows: the takeover of a whole audited
// receipt from the receipt window, the stock test of the line dialog and the picker under both
// settings of negative stock, the audit with its shortage question, what the audit does to stock
// and the supplier's balance, the cancel of the audit, and two operators on one provisional number.
#include "test_ledger_fixture.h"

#include "common/gui/windowdrive.h"

#include "core/documents/docentry.h"
#include "core/documents/purchasereturn.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "inbound/cgjh.h"
#include "inbound/cgth.h"
#include "shell/modules.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kSupplierName = QStringLiteral("宁波紧固件制造厂");

class CgthWindowTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        addSupplier(kSupplier, kSupplierName);
        setParam(QStringLiteral("cs_cgdj"), 2);
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_fzdw"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
        setParam(QStringLiteral("cs_kc"), 0);
        gSession.canSeeJj = true;
        for (const char* sn : {"A", "B", "C"}) {
            addGoods(QLatin1String(sn), QStringLiteral("商品") + QLatin1String(sn));
            execSql(QStringLiteral("update jxc_goods set g_jj=5 where g_sn=?"), {QLatin1String(sn)});
        }
    }
    // Looks up a named child of the given type; when it is absent the test records a failure
    // naming the widget and gets nullptr back.
    template <class T> static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // Types a quantity (and a unit) into the line dialog and confirms it.
    static int fillLineDialog(QDialog* d, const QString& qty, const QString& unit = QString())
    {
        // The unit is chosen before the quantity is typed. Choosing 箱 brings in that unit's own
        // price of 50 in place of the goods' price of 5.
        if (!unit.isEmpty())
            chooseUnit(d, unit);
        auto* q = child<TCurrencyEdit>(d, QStringLiteral("tsl"));
        // Focusing the field and selecting its text makes the typed keys replace the quantity
        // already shown, so "2" means 2 rather than being appended to it.
        q->setFocus();
        q->selectAll();
        QTest::keyClicks(q, qty);
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        // The result is Accepted only when the line was taken. A refused quantity, or a No to the
        // shortage question, leaves the dialog open, and callers read that as not accepted.
        return d->result();
    }
    // The picker with one goods row chosen: the line dialog runs through lineDialog.
    static int pickOne(QDialog* d, const QString& goods)
    {
        // Every dialog except F_Cgth_Sele that the runner passes here is the goods picker, so the
        // cast takes it as TF_Cgth_Add.
        auto* p = static_cast<TF_Cgth_Add*>(d);
        TGrid* g = p->goodsGrid();
        EXPECT_EQ(g->footerText(QStringLiteral("g_sn")), QStringLiteral("合计数量"));
        // locate makes the goods the current row. If the goods is not listed, the picker is
        // rejected without adding anything, so the window gets no line.
        if (!g->locate(QStringLiteral("g_sn"), goods)) {
            ADD_FAILURE() << "not listed: " << goods.toStdString();
            return QDialog::Rejected;
        }
        // The selection is cleared first so that only the located row goes into the basket.
        g->clearSelection();
        g->selectRow(g->currentRow(), false);
        // btnAdd opens the line dialog for the chosen row through the same runner, and that runner
        // hands F_Cgth_Sele to fillLineDialog. btnOK then closes the picker.
        child<QPushButton>(d, QStringLiteral("btnAdd"))->click();
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    }
};

} // namespace

TEST_F(CgthWindowTest, WholeReceiptTakenOverSavedAuditedAndCancelled)
{
    // Opening stock for A is 2. The receipt below adds 10, so A stands at 12 before the return,
    // and that is why the audit later asks no shortage question.
    addOpening(QStringLiteral("A"), dayText(-30), 2, 4);
    // A 10×5 = 50 and B 4×2.5 = 10 give a payable of 60, with 30 paid on the receipt.
    const QString receipt = newReceipt(dayText(0), kSupplier,
                                       {DocLine(QStringLiteral("A"), 10, 5), DocLine(QStringLiteral("B"), 4, 2.5)}, 1, 30);
    execSql(QStringLiteral("update jxc_jhd set j_note='原单' where gl_djh=?"), {receipt});
    // Auditing the receipt is what lists it on the receipt window's query tab, which is where the
    // whole-receipt return is started.
    audit(receipt);
    const double payable = 60, paid = 30;
    ASSERT_DOUBLE_EQ(supplierBalance(kSupplier), payable - paid);

    // "整单退货" in the receipt window hands the receipt over and closes it
    {
        TF_Cgjh r;
        r.show();
        // Tab 2 is the query tab, which holds the audited documents.
        r.tabs()->setCurrentIndex(2);
        ASSERT_EQ(r.queryGrid()->rowCount(), 1);
        child<QPushButton>(&r, QStringLiteral("btnReturn"))->click();
        EXPECT_EQ(gHandOff.returnDjh, receipt);
        EXPECT_FALSE(r.isVisible());
    }

    // the next opening of the return window takes it over: supplier locked, amounts, note, lines
    TF_Cgth w;
    w.show();
    // Opening the return window takes the number out of gHandOff, so a second opening would not
    // copy the receipt again.
    EXPECT_TRUE(gHandOff.returnDjh.isEmpty());
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("采购退货"));
    EXPECT_EQ(w.tabs()->tabText(1), QStringLiteral("退货审核"));
    EXPECT_EQ(w.tabs()->tabText(2), QStringLiteral("退货查询"));
    const QString number = w.entryNumber();
    // Return numbers carry the CT prefix. The sales number used in a later test carries XS.
    EXPECT_TRUE(number.startsWith(QStringLiteral("CT")));
    auto* supplier = child<QLineEdit>(&w, QStringLiteral("tghs"));
    EXPECT_EQ(supplier->text(), kSupplierName);
    EXPECT_FALSE(supplier->isEnabled());
    EXPECT_FALSE(child<QToolButton>(&w, QStringLiteral("btnSeleGhs"))->isVisibleTo(&w));
    EXPECT_EQ(child<QLineEdit>(&w, QStringLiteral("tnote"))->text(), QStringLiteral("原单"));
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("yfje"))->value(), payable);
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->value(), paid);
    ASSERT_EQ(w.entryGrid()->rowCount(), 2);
    // The receipt's lines are copied under the return's new number with their prices and
    // quantities, and each line is stamped with the logged-in operator.
    EXPECT_EQ(rows(QStringLiteral("select g_sn,th_dj,th_sl,th_zje,a_name from jxc_thsp where gl_djh=? order by id"), {number}),
              (TableRows{{QStringLiteral("A"), 5.0, 10.0, 50.0, QStringLiteral("admin")},
                         {QStringLiteral("B"), 2.5, 4.0, 10.0, QStringLiteral("admin")}}));
    // no barcode, import, new goods or settlement choice in this window
    EXPECT_FALSE(child<QWidget>(&w, QStringLiteral("pnlTm"))->isVisibleTo(&w));
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnImport"))->isVisibleTo(&w));
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnNewGoods"))->isVisibleTo(&w));
    EXPECT_FALSE(child<QComboBox>(&w, QStringLiteral("comJsfs"))->isVisibleTo(&w));
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("lblJsfs"))->text(), QStringLiteral("余款记入应付帐款"));

    // saved pending with 20 received
    child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->setValue(20);
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后处于“未审核”状态")));
    // A return is stored with negative amounts: 60 payable becomes -60 and 20 received becomes
    // -20. Status 0 is pending, and th_jsfs 1 matches the label shown above.
    EXPECT_EQ(rows(QStringLiteral("select ghs_sn,th_yfje,th_sfje,th_status,th_jsfs from jxc_thd where gl_djh=?"), {number}),
              (TableRows{{kSupplier, -60.0, -20.0, 0, 1}}));
    // After the save the entry tab is emptied and the supplier is unlocked, ready for the next
    // return.
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    EXPECT_TRUE(supplier->isEnabled());

    // pending tab: audited through the confirmation dialog, amounts shown positive
    int dialogs = 0;
    // The audit opens F_Cgth_Check with the amounts shown positive. The runner raises received to
    // 25 before OK, and the stored value then becomes -25.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        ++dialogs;
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Cgth_Check"));
        EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tyfje"))->value(), 60);
        EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tsfje"))->value(), 20);
        EXPECT_EQ(child<QComboBox>(d, QStringLiteral("comJsfs"))->currentText(), QStringLiteral("余款记入应付帐款"));
        child<TCurrencyEdit>(d, QStringLiteral("tsfje"))->setValue(25);
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 2);
    QAction* auditOne = child<QAction>(&w, QStringLiteral("miAuditOne"));
    EXPECT_EQ(auditOne->text(), QStringLiteral("审核单据(&Z)"));
    // A has 12 in stock, so the return of 10 needs no question
    const int asked = prompt.questions.size();
    auditOne->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(prompt.questions.size(), asked);
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("select th_status,th_checker,th_sfje from jxc_thd where gl_djh=?"), {number}),
              (TableRows{{1, QStringLiteral("admin"), -25.0}}));
    // Stock drops by the returned quantities: A 12 - 10 = 2 and B 4 - 4 = 0.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 2);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 0);
    // the balance falls by what was returned less what came back
    EXPECT_DOUBLE_EQ(supplierBalance(kSupplier), payable - paid - (60 - 25));

    // query tab: the document, its lines below; the detail with positive quantities
    w.tabs()->setCurrentIndex(2);
    ASSERT_EQ(w.queryGrid()->rowCount(), 1);
    EXPECT_EQ(w.queryGrid()->text(0, QStringLiteral("gl_djh")), number);
    EXPECT_EQ(w.lowerGrid()->rowCount(), 2);
    // btnMxb switches the query grid to one row per line, and btnHzb switches it to a summary
    // whose lower grid has a single row.
    child<QPushButton>(&w, QStringLiteral("btnMxb"))->click();
    ASSERT_EQ(w.queryGrid()->rowCount(), 2);
    EXPECT_EQ(w.queryGrid()->text(0, QStringLiteral("sl")), QStringLiteral("10"));
    child<QPushButton>(&w, QStringLiteral("btnHzb"))->click();
    ASSERT_EQ(w.queryGrid()->rowCount(), 2);
    EXPECT_EQ(w.lowerGrid()->rowCount(), 1);
    // Cancelling an audit is only accepted in the document view, so btnDjb has to be chosen first.
    child<QPushButton>(&w, QStringLiteral("btnUnpost"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("取消审核只能在单据表进行！"));
    child<QPushButton>(&w, QStringLiteral("btnDjb"))->click();
    child<QPushButton>(&w, QStringLiteral("btnUnpost"))->click();
    // The cancel undoes the audit completely: status goes back to 0, A returns to 12 and the
    // balance returns to 30.
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("您的操作将取消当前选中的已审核单据：") + number));
    EXPECT_EQ(w.queryGrid()->rowCount(), 0);
    EXPECT_EQ(status(QStringLiteral("jxc_thd"), QStringLiteral("th_status"), number), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 12);
    EXPECT_DOUBLE_EQ(supplierBalance(kSupplier), payable - paid);
    expectLedgerConsistent();
    expectBalancesConsistent();

    // the slot was used up: the next opening starts an empty document
    w.close();
    w.show();
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_thsp where gl_djh=?"), {w.entryNumber()}),
              QStringLiteral("0"));
}

TEST_F(CgthWindowTest, LineDialogAndPickerTestTheStockUnderBothSettings)
{
    // A gets a unit 箱 worth 12 pieces, priced at 50. With only 5 in stock, one 箱 is more than the
    // stock.
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_scjj,g_pjjj) values ('A','箱','',12,50,50,50)"));
    addOpening(QStringLiteral("A"), dayText(-10), 5, 4);
    // B has half a unit in stock. C gets no opening at all, so it has no stock.
    addOpening(QStringLiteral("B"), dayText(-10), 0.5, 4);

    struct Case
    {
        int cs_kc;           // negative stock allowed
        QString qty, unit;   // typed into the line dialog
        QList<bool> answers; // to the shortage question
        QString shown;       // the last message or question
        bool written;
    };
    const QString refused = QStringLiteral("库存数量小于退货数量，不能退货！");
    const QString asked = QStringLiteral("库存数量小于退货数量，退货后将产生负库存，继续退货吗?");
    // Each case names the setting, the quantity and the unit typed, the answers to queue, the
    // message expected, and whether a line is written. A quantity of 5 equals A's stock, so it
    // passes silently.
    const QList<Case> cases = {
        {0, QStringLiteral("1"), QStringLiteral("箱"), {}, refused, false},       // 12 > 5
        {1, QStringLiteral("1"), QStringLiteral("箱"), {false}, asked, false},    // No keeps the dialog
        {1, QStringLiteral("1"), QStringLiteral("箱"), {true}, asked, true},
        {0, QStringLiteral("5"), QString(), {}, QString(), true},                // equal to the stock
        {0, QStringLiteral("0"), QString(), {}, QStringLiteral("退货数量不能为0或负数！"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("cs_kc %1 qty %2 %3").arg(c.cs_kc).arg(c.qty, c.unit).toStdString());
        setParam(QStringLiteral("cs_kc"), c.cs_kc);
        // A new window for each case starts with no lines, so rowCount counts only that case's
        // line.
        TF_Cgth w;
        w.show();
        prompt.messages.clear();
        prompt.questions.clear();
        // Answers queued here are consumed by the shortage question in the order given. An empty
        // list falls back to the fixture's default Yes.
        prompt.answers = c.answers;
        bool stayedOpen = false;
        DialogRunnerScope runner([&](QDialog* d) -> int {
            if (d->objectName() == QLatin1String("F_Cgth_Sele")) {
                EXPECT_EQ(d->windowTitle(), QStringLiteral("商品信息(采购退货)"));
                // The line dialog of this window hides the line total field tzje.
                EXPECT_FALSE(child<QWidget>(d, QStringLiteral("tzje"))->isVisibleTo(d));
                if (!c.unit.isEmpty()) { // the unit's own price replaces the goods'
                    chooseUnit(d, c.unit);
                    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tgpjjj"))->value(), 50);
                }
                const int r = fillLineDialog(d, c.qty);
                // A dialog that is still not accepted after OK counts as having stayed open. When
                // a line is written it must have closed, and otherwise it must have stayed open.
                stayedOpen = d->result() != QDialog::Accepted;
                return r;
            }
            return pickOne(d, QStringLiteral("A"));
        });
        child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
        // Messages and questions are checked together, because the expected text is a refusal in
        // one case and a question in another.
        const QStringList shown = prompt.messages + prompt.questions;
        if (c.shown.isEmpty())
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        else
            EXPECT_TRUE(shown.contains(c.shown)) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(stayedOpen, !c.written);
        EXPECT_EQ(w.entryGrid()->rowCount(), c.written ? 1 : 0);
        // The close asks whether to save, and No is the answer given.
        YesNoCancelScope close;
        close.answers = {TAnswer::No};
        w.close();
    }

    // several goods at once: one shortage answer for the whole batch
    for (int kc : {0, 1}) {
        SCOPED_TRACE(kc);
        setParam(QStringLiteral("cs_kc"), kc);
        prompt.messages.clear();
        prompt.questions.clear();
        // One Yes is queued. The case with negative stock allowed expects exactly one shortage
        // question for all three goods.
        prompt.answers = {true};
        TF_Cgth w;
        w.show();
        QStringList listed;
        DialogRunnerScope runner([&](QDialog* d) -> int {
            auto* p = static_cast<TF_Cgth_Add*>(d);
            EXPECT_EQ(p->windowTitle(), QStringLiteral("增加商品(采购退货)"));
            // The picker of this window hides its default quantity field.
            EXPECT_FALSE(p->defaultQtyEdit()->isVisibleTo(p));
            TGrid* g = p->goodsGrid();
            g->clearSelection();
            // Every listed row is recorded and selected, so the whole list goes into the basket at
            // once.
            for (int r = 0; r < g->rowCount(); ++r) {
                listed << g->text(r, QStringLiteral("g_sn"));
                g->selectRow(r, true);
            }
            child<QPushButton>(d, QStringLiteral("btnAdd"))->click();
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        });
        child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
        listed.sort();
        QStringList added;
        for (const QVariantList& r : rows(QStringLiteral("select g_sn from jxc_thsp where gl_djh=? order by g_sn"), {w.entryNumber()}))
            added << r.value(0).toString();
        // With negative stock not allowed, C is not listed at all. B's half unit is refused with
        // one message, and only A is written.
        if (kc == 0) {
            // out of stock not even listed; B (half a unit) refused once
            EXPECT_EQ(listed, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
            EXPECT_EQ(prompt.messages, QStringList{refused});
            EXPECT_EQ(added, QStringList{QStringLiteral("A")});
        } else {
            // With negative stock allowed, all three goods are listed. A single question covers
            // the whole batch, and after the Yes all three are written.
            EXPECT_EQ(listed, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
            EXPECT_EQ(prompt.questions, QStringList{asked});
            EXPECT_EQ(added, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        }
        YesNoCancelScope close;
        close.answers = {TAnswer::No};
        w.close();
    }
}

TEST_F(CgthWindowTest, AuditAllAsksOrRefusesAShortageAndAuditsTheOthers)
{
    // A has 3 in stock against a return of 5, so that return is short. B has 9 against 2, so that
    // one is fine.
    addOpening(QStringLiteral("A"), dayText(-10), 3, 4);
    addOpening(QStringLiteral("B"), dayText(-10), 9, 4);
    const QString shortOne = newPurchaseReturn(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 5, 4)}, 0);
    const QString fine = newPurchaseReturn(dayText(0), kSupplier, {DocLine(QStringLiteral("B"), 2, 4)}, 0);
    // The shortage message names the goods that is short, which here is A, after a fixed opening.
    const QString shortage = QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“A”：");

    TF_Cgth w;
    w.show();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 2);
    // not allowed: refused, the other audited
    child<QPushButton>(&w, QStringLiteral("btnAudit"))->click();
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？")));
    EXPECT_TRUE(prompt.messages.last().startsWith(shortage)) << prompt.messages.last().toStdString();
    EXPECT_TRUE(prompt.messages.last().endsWith(QStringLiteral("不能退货！")));
    EXPECT_EQ(status(QStringLiteral("jxc_thd"), QStringLiteral("th_status"), shortOne), QStringLiteral("0"));
    EXPECT_EQ(status(QStringLiteral("jxc_thd"), QStringLiteral("th_status"), fine), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 7);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);

    // allowed: asked; No keeps it pending, Yes audits into negative stock
    setParam(QStringLiteral("cs_kc"), 1);
    // The first answer confirms audit-all. The second answers the shortage question: No keeps the
    // return pending, and the next round with Yes audits it.
    prompt.answers = {true, false};
    child<QPushButton>(&w, QStringLiteral("btnAudit"))->click();
    EXPECT_TRUE(prompt.questions.last().startsWith(shortage));
    EXPECT_TRUE(prompt.questions.last().endsWith(QStringLiteral("退货将会出现负库存，是否继续？")));
    EXPECT_EQ(status(QStringLiteral("jxc_thd"), QStringLiteral("th_status"), shortOne), QStringLiteral("0"));
    prompt.answers = {true, true};
    child<QPushButton>(&w, QStringLiteral("btnAudit"))->click();
    EXPECT_EQ(status(QStringLiteral("jxc_thd"), QStringLiteral("th_status"), shortOne), QStringLiteral("1"));
    // A audited into negative stock: 3 - 5 = -2.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), -2);
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    expectLedgerConsistent();
}

TEST_F(CgthWindowTest, TwoOperatorsOnOneProvisionalNumberKeepTheirOwnLines)
{
    addOpening(QStringLiteral("A"), dayText(-10), 10, 4);
    addOpening(QStringLiteral("B"), dayText(-10), 10, 4);
    addOperator(QStringLiteral("李四"), QStringLiteral("100009"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));

    // Picks one goods through the picker and fills its line dialog with the given quantity. The
    // runner lives only for this one click.
    auto pickThroughWindow = [&](TF_Cgth& w, const QString& goods, const QString& qty) {
        DialogRunnerScope runner([&](QDialog* d) -> int {
            if (d->objectName() == QLatin1String("F_Cgth_Sele"))
                return fillLineDialog(d, qty);
            return pickOne(d, goods);
        });
        child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
    };

    TF_Cgth first;
    first.show();
    // This is the provisional number both windows see before either operator has entered a line.
    const QString shared = first.entryNumber();

    // opened before either has a line: nobody saved yet, the same provisional number
    loginAs(QStringLiteral("李四"));
    TF_Cgth second;
    second.show();
    EXPECT_EQ(second.entryNumber(), shared);
    EXPECT_EQ(second.entryGrid()->rowCount(), 0);

    // loginAs switches the session operator. The admin line A×2 stays on the shared number.
    loginAs(QStringLiteral("admin"));
    pickThroughWindow(first, QStringLiteral("A"), QStringLiteral("2"));
    EXPECT_EQ(first.entryNumber(), shared);

    // 李四's first line finds admin's line already on the shared number, so his window moves to a
    // number of its own.
    loginAs(QStringLiteral("李四"));
    pickThroughWindow(second, QStringLiteral("B"), QStringLiteral("3"));
    const QString own = second.entryNumber();
    EXPECT_NE(own, shared); // moved off the number the other operator's lines use
    ASSERT_EQ(second.entryGrid()->rowCount(), 1);
    // B at purchase price 5 × 3 = 15.
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&second, QStringLiteral("yfje"))->value(), 15);
    child<QPushButton>(&second, QStringLiteral("btnOK"))->click();

    // back at the first operator's desk (one window per program: the lines list is shared here)
    loginAs(QStringLiteral("admin"));
    // openGridViewData reloads the lines list. Only admin's own A line appears, not the line 李四
    // saved.
    first.openGridViewData();
    EXPECT_EQ(first.entryGrid()->rowCount(), 1);
    child<QPushButton>(&first, QStringLiteral("btnOK"))->click();
    // Each saved return holds only its own operator's line. A 2×5 gives -10, and B 3×5 gives -15.
    EXPECT_EQ(rows(QStringLiteral("select a.gl_djh,a.a_name,a.th_yfje,count(b.id),min(b.a_name),min(b.g_sn) from jxc_thd a "
                                  "join jxc_thsp b on b.gl_djh=a.gl_djh group by a.gl_djh,a.a_name,a.th_yfje order by a.gl_djh")),
              (TableRows{{shared, QStringLiteral("admin"), -10.0, 1, QStringLiteral("admin"), QStringLiteral("A")},
                         {own, QStringLiteral("李四"), -15.0, 1, QStringLiteral("李四"), QStringLiteral("B")}}));
}

TEST_F(CgthWindowTest, EntryRulesTheMainWindowButtonAndThePendingLines)
{
    addOpening(QStringLiteral("A"), dayText(-10), 10, 4);
    // The module table entry for btn_Menu1_Btn2 has to be marked keep and allowed, and it has to
    // build a TF_Cgth titled 采购退货.
    registerAllModules();
    const TModuleEntry* entry = findModule(QStringLiteral("btn_Menu1_Btn2"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->keep);
    EXPECT_TRUE(entry->allowed());
    std::unique_ptr<QWidget> made(entry->create(nullptr));
    ASSERT_NE(qobject_cast<TF_Cgth*>(made.get()), nullptr);
    EXPECT_EQ(made->windowTitle(), QStringLiteral("采购退货"));

    TF_Cgth w;
    w.show();
    // adding goods needs a supplier
    child<QLineEdit>(&w, QStringLiteral("tghs"))->clear();
    child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("请选择供货商！"));
    // F2 on the entry tab runs the query, not the picker
    QTest::keyClick(&w, Qt::Key_F2);
    // the supplier panel: typed text filters it, its button takes the supplier; no add button here
    auto* supplier = child<QLineEdit>(&w, QStringLiteral("tghs"));
    // Typing part of a supplier code into the field opens the partner panel, filtered by that
    // text.
    QTest::keyClicks(supplier, QStringLiteral("2000"));
    ASSERT_TRUE(w.partnerPanelOpen());
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnGhsAdd"))->isVisibleTo(&w));
    // F5 saves here even with the panel open
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("单据中没有业务发生，不能保存！"));
    ASSERT_TRUE(w.partnerPanelOpen());
    // btnGhsOK takes the panel's current supplier and puts its name into the field.
    child<QPushButton>(&w, QStringLiteral("btnGhsOK"))->click();
    EXPECT_EQ(supplier->text(), kSupplierName);

    // a line, the supplier locked; deleting it unlocks and both amounts follow
    setParam(QStringLiteral("cs_cgje"), 1);
    DialogRunnerScope runner([&](QDialog* d) -> int {
        if (d->objectName() == QLatin1String("F_Cgth_Sele"))
            return fillLineDialog(d, QStringLiteral("2"));
        return pickOne(d, QStringLiteral("A"));
    });
    child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);
    EXPECT_FALSE(supplier->isEnabled());
    // Received is set to 3. When the only line is deleted, received falls back to 0 and the
    // supplier field is unlocked.
    child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->setValue(3);
    child<QPushButton>(&w, QStringLiteral("btnDel"))->click();
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    EXPECT_TRUE(supplier->isEnabled());
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tsfje"))->value(), 0);

    // save without lines
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("单据中没有业务发生，不能保存！"));

    // a pending return: goods added raise the amount owed back (more negative), received kept
    const QString pending = newPurchaseReturn(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 1, 5)}, 5);
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    // The runner above is still active, so btnAddSp adds A with quantity 2. That makes 5 + 2×5 =
    // 15 owed back, stored as -15, while received stays at -5.
    child<QPushButton>(&w, QStringLiteral("btnAddSp"))->click();
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 2);
    EXPECT_EQ(rows(QStringLiteral("select th_yfje,th_sfje from jxc_thd where gl_djh=?"), {pending}), (TableRows{{-15.0, -5.0}}));
    // deleting both lines deletes the return
    child<QPushButton>(&w, QStringLiteral("btnDeleSp"))->click();
    child<QPushButton>(&w, QStringLiteral("btnDeleSp"))->click();
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_thd where gl_djh=?"), {pending}), QStringLiteral("0"));
}

TEST_F(CgthWindowTest, SupplierPanelsOpenTheSupplierDialogs)
{
    // the receipt window: 添加(F8) adds and lists the new supplier first, 修改(F9) changes the chosen one
    TF_Cgjh r;
    r.show();
    // An empty filter shows every supplier in the panel.
    r.showPartnerPanel(QString());
    DialogRunnerScope runner([&](QDialog* d) -> int {
        if (d->objectName() == QLatin1String("F_Ghsgl_Add"))
            child<QLineEdit>(d, QStringLiteral("ghs_name"))->setText(QStringLiteral("常州新供货商"));
        else if (d->objectName() == QLatin1String("F_Ghsgl_Modi"))
            child<QLineEdit>(d, QStringLiteral("ghs_name"))->setText(QStringLiteral("常州改名供货商"));
        else
            ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    // F8 opens F_Ghsgl_Add. The supplier it adds is listed at the top of the panel, and its code
    // is read from there.
    QTest::keyClick(&r, Qt::Key_F8);
    TGrid* panel = r.findChild<TGrid*>(QStringLiteral("cxGridGhs"));
    ASSERT_GE(panel->rowCount(), 2);
    EXPECT_EQ(panel->text(0, QStringLiteral("ghs_name")), QStringLiteral("常州新供货商"));
    const QString code = panel->text(0, QStringLiteral("ghs_sn"));
    // F9 changes the supplier at the panel's current row. Both the table and the panel row show
    // the new name.
    panel->locate(QStringLiteral("ghs_sn"), code);
    QTest::keyClick(&r, Qt::Key_F9);
    EXPECT_EQ(getSqlValue(QStringLiteral("select ghs_name from jxc_ghsxx where ghs_sn=?"), {code}), QStringLiteral("常州改名供货商"));
    EXPECT_EQ(panel->currentText(QStringLiteral("ghs_name")), QStringLiteral("常州改名供货商"));
    YesNoCancelScope close;
    r.close();

    // the return window has no add button; F9 modifies the panel's supplier even with the panel hidden
    TF_Cgth w;
    w.show();
    // The panel is hidden here, yet F9 still opens F_Ghsgl_Modi for the supplier located in it.
    // The runner gives kSupplier the same new name.
    EXPECT_FALSE(w.partnerPanelOpen());
    w.findChild<TGrid*>(QStringLiteral("cxGridGhs"))->locate(QStringLiteral("ghs_sn"), kSupplier);
    QTest::keyClick(&w, Qt::Key_F9);
    EXPECT_EQ(getSqlValue(QStringLiteral("select ghs_name from jxc_ghsxx where ghs_sn=?"), {kSupplier}), QStringLiteral("常州改名供货商"));
}

TEST_F(CgthWindowTest, ASaleNumberInTheSlotIsDroppedAndAPendingReturnIsRedated)
{
    // the slot is shared with the sales return window: a number of no receipt copies nothing
    gHandOff.returnDjh = QStringLiteral("XS2612120001");
    TF_Cgth w;
    w.show();
    EXPECT_TRUE(gHandOff.returnDjh.isEmpty());
    EXPECT_EQ(w.entryGrid()->rowCount(), 0);
    EXPECT_TRUE(child<QLineEdit>(&w, QStringLiteral("tghs"))->isEnabled());

    // 更改: another day, another supplier; the lines move with the number
    addSupplier(QStringLiteral("200002"), QStringLiteral("苏州精密五金"));
    const QString pending = newPurchaseReturn(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 1, 5)}, 0);
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    const QString day = dayText(-2);
    QString proposed;
    DialogRunnerScope runner([&](QDialog* d) -> int {
        // editingFinished on the new date makes the dialog propose a new number in the gldjh
        // label.
        auto* date = child<TDateEdit>(d, QStringLiteral("dateCg"));
        date->setDateText(day);
        emit date->editingFinished();
        proposed = child<QLabel>(d, QStringLiteral("gldjh"))->text();
        child<QComboBox>(d, QStringLiteral("comGhs"))->setCurrentText(QStringLiteral("苏州精密五金"));
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnChange"))->text(), QStringLiteral("更改"));
    child<QPushButton>(&w, QStringLiteral("btnChange"))->click();
    // After the change the return lives under the proposed number, with the new date and supplier
    // 200002, and its single line has moved with it.
    EXPECT_NE(proposed, pending);
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("CT")));
    EXPECT_EQ(rows(QStringLiteral("select th_thrq,ghs_sn from jxc_thd where gl_djh=?"), {proposed}),
              (TableRows{{day, QStringLiteral("200002")}}));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_thsp where gl_djh=?"), {proposed}), QStringLiteral("1"));
}

// A return left unsaved (closed with the save declined) waits while a whole receipt handed over for
// return is entered: the takeover starts a return of its own with the receipt's lines only, and
// once it is saved the next opening is the left return again.
TEST_F(CgthWindowTest, AWholeReturnStartsAReturnOfItsOwnAndTheLeftOneFollows)
{
    addOpening(QStringLiteral("A"), dayText(-10), 10, 4);
    addOpening(QStringLiteral("B"), dayText(-10), 10, 4);
    // This receipt has A 2×5, and it is audited so that it can be handed over for return.
    const QString receipt = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 2, 5)});
    audit(receipt);

    TF_Cgth w;
    w.show();
    {
        DialogRunnerScope runner([&](QDialog* d) -> int {
            if (d->objectName() == QLatin1String("F_Cgth_Sele"))
                return fillLineDialog(d, QStringLiteral("1"));
            return pickOne(d, QStringLiteral("B"));
        });
        child<QPushButton>(&w, QStringLiteral("btnAddOld"))->click();
    }
    const QString left = w.entryNumber();
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);
    {
        // The close is answered Yes to saving, but the save's own confirmation gets No. The window
        // closes with the B line left unsaved under the number it had.
        YesNoCancelScope answers;
        answers.answers = {TAnswer::Yes};
        prompt.answers = {false}; // the save's own confirmation declined
        w.close();
    }
    ASSERT_FALSE(w.isVisible());

    // Hands the audited receipt to the purchase return window, in the same way btnReturn does from
    // the receipt window.
    ASSERT_TRUE(handOverAuditedDocument(purchaseReceiptKind(), receipt, purchaseReturnKind()).ok);
    w.show();
    // The takeover starts a return of its own. It holds only the receipt's A 2 line, and gl_djh2
    // on that line points back to the receipt.
    const QString whole = w.entryNumber();
    EXPECT_NE(whole, left);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,th_sl,gl_djh2 from jxc_thsp where gl_djh=? order by id"), {whole}),
              (TableRows{{QStringLiteral("A"), 2.0, receipt}}));
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);
    // 2 × 5 = 10 owed back.
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("yfje"))->value(), 10);
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(isSavedNumber(purchaseReturnKind(), whole));

    // Once the takeover is saved, the window returns to the return that was left, with its B 1
    // line and 1 × 5 = 5.
    EXPECT_EQ(w.entryNumber(), left);
    EXPECT_EQ(w.entryGrid()->rowCount(), 1);
    EXPECT_EQ(rows(QStringLiteral("select g_sn,th_sl from jxc_thsp where gl_djh=?"), {left}), (TableRows{{QStringLiteral("B"), 1.0}}));
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("yfje"))->value(), 5);
}
