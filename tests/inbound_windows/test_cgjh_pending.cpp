// The pending tab of 采购入库 on two machines: while this window's picker, line dialog, change
// dialog or question is open, another machine (a process of its own on the same books) audits or
// deletes the receipt. Each way into the receipt then shows the refusal and the tab as it is now,
// and writes nothing.
#include "test_ledger_fixture.h"

#include "common/gui/keydrive.h"
#include "common/gui/pendingdrive.h"
#include "common/peermachine.h"

#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "inbound/cgjh.h"
#include "widgets/grid.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

namespace {

const QString kSupplier = QStringLiteral("200001");

// Records each message with its title and answers Yes; at the first question the other machine
// acts, as while the question stands on this machine's screen.
class OtherMachinePrompt : public IPrompt
{
public:
    void showMessage(const QString& text, const QString& title) override { shown << QStringList{text, title}; }
    bool askYesNo(const QString& text, const QString&) override
    {
        asked << text;
        if (atQuestion) {
            const std::function<void()> act = std::move(atQuestion);
            atQuestion = nullptr;
            act();
        }
        return true;
    }
    QList<QStringList> shown;
    QStringList asked;
    std::function<void()> atQuestion;
};

class CgjhPendingTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        addSupplier(kSupplier, QStringLiteral("宁波紧固件制造厂"));
        setParam(QStringLiteral("cs_cgdj"), 2);
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_zjews"), 0);
        gSession.canSeeJj = true;
        addGoods(QStringLiteral("A"), QStringLiteral("螺丝A"));
        execSql(QStringLiteral("update jxc_goods set g_jj=10 where g_sn='A'"));
        // the other machine's receipt: one line, ¥10, nothing paid
        m_number = newReceipt(dayText(0), kSupplier, {DocLine(QStringLiteral("A"), 1, 10)}, 1, 0);
        m_other = startPeerMachine();
    }

    // The window on its pending tab with the receipt and its line current.
    void openPendingTab(TF_Cgjh& w)
    {
        activateWindow(&w);
        w.tabs()->setCurrentIndex(1);
        ASSERT_TRUE(w.pendingGrid()->locate(QStringLiteral("gl_djh"), m_number));
        ASSERT_EQ(w.pendingLinesGrid()->rowCount(), 1);
    }
    // What the receipt and the books hold.
    TableRows books() const
    {
        return documentRows(QStringLiteral("jxc_jhd"), QStringLiteral("jxc_jhsp"), m_number)
            + rows(QStringLiteral("select * from jxc_goodslist order by id")) + rows(QStringLiteral("select * from jxc_ysyfk order by id"));
    }
    void expectShownNowAndNothingWritten(TF_Cgjh& w, const OtherMachinePrompt& p, const QString& refusal,
                                         const TableRows& before)
    {
        ASSERT_FALSE(p.shown.isEmpty());
        EXPECT_EQ(p.shown.last(), (QStringList{refusal, QStringLiteral("系统提示")}));
        EXPECT_EQ(books(), before);
        // the tab read again: the receipt is no longer among the pending ones
        EXPECT_FALSE(w.pendingGrid()->locate(QStringLiteral("gl_djh"), m_number));
        EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 0);
        expectLedgerConsistent();
        expectBalancesConsistent();
    }

    QString m_number;
    std::unique_ptr<PeerMachine> m_other;
};

} // namespace

// Goods ×2 in the basket of 新增商品, the receipt audited on the other machine, then 确定(F5).
TEST_F(CgjhPendingTest, ThePickersConfirmRefusesAReceiptAuditedMeanwhile)
{
    TF_Cgjh w;
    openPendingTab(w);
    OtherMachinePrompt p;
    PromptScope scope(&p);
    TableRows before;
    // the basket was for a receipt that takes no more lines: it goes with the picker
    ASSERT_NO_FATAL_FAILURE(pickWhileTheOtherMachineActs(
        &w,
        {QStringLiteral("btnAddSp"), QStringLiteral("F_Cgjh_Add"), QStringLiteral("F_Cgjh_Sele"), QStringLiteral("A"), QStringLiteral("btnAdd"),
         QStringLiteral("2")},
        [&](TGoodsPicker*) {
            ASSERT_EQ(m_other->audit(m_number), QStringLiteral("ok"));
            before = books();
        }));
    expectShownNowAndNothingWritten(w, p, QStringLiteral("单据：%1 已经审核，不能修改！").arg(m_number), before);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name=?"), {gSession.a_name}),
              QStringLiteral("0"));
    EXPECT_EQ(rows(QStringLiteral("select sum(jh_zje) from jxc_jhsp where gl_djh=?"), {m_number}), (TableRows{{10.0}}));
}

// 修改商品: the line dialog open on the receipt's line while the other machine deletes the receipt.
TEST_F(CgjhPendingTest, TheLineDialogRefusesALineWhoseReceiptWasDeletedMeanwhile)
{
    TF_Cgjh w;
    openPendingTab(w);
    OtherMachinePrompt p;
    PromptScope scope(&p);
    TableRows before;
    TKeyDialogs run;
    run.on(QStringLiteral("F_Cgjh_Sele"), [&](QDialog* d) {
        auto* qty = d->findChild<TCurrencyEdit*>(QStringLiteral("tsl"));
        ASSERT_NE(qty, nullptr);
        qty->setFocus();
        qty->selectAll();
        typeKeys(QStringLiteral("3"));
        ASSERT_EQ(m_other->deletePending(m_number), QStringLiteral("ok"));
        before = books();
        pressKey(Qt::Key_F5);
        // nothing left to mend: the dialog closes
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    });
    w.findChild<QPushButton*>(QStringLiteral("btnModiSp"))->click();
    ASSERT_EQ(run.seen, QStringList{QStringLiteral("F_Cgjh_Sele")});
    expectShownNowAndNothingWritten(w, p, QStringLiteral("单据中的该商品已经删除，不能修改！"), before);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jhsp where gl_djh=?"), {m_number}), QStringLiteral("0"));
}

// A quantity typed into the pending lines after the other machine deleted the receipt.
TEST_F(CgjhPendingTest, AQuantityTypedIntoTheGridIsRefusedForADeletedReceipt)
{
    TF_Cgjh w;
    openPendingTab(w);
    OtherMachinePrompt p;
    PromptScope scope(&p);
    ASSERT_EQ(m_other->deletePending(m_number), QStringLiteral("ok"));
    const TableRows before = books();
    w.pendingLinesGrid()->editCell(0, QStringLiteral("jh_sl"), QStringLiteral("5"));
    expectShownNowAndNothingWritten(w, p, QStringLiteral("单据中的该商品已经删除，不能修改！"), before);
}

// 删除商品: the other machine deletes the receipt while the question stands.
TEST_F(CgjhPendingTest, DeletingALineIsRefusedWhenTheReceiptWasDeletedAtTheQuestion)
{
    TF_Cgjh w;
    openPendingTab(w);
    OtherMachinePrompt p;
    PromptScope scope(&p);
    TableRows before;
    p.atQuestion = [&] {
        ASSERT_EQ(m_other->deletePending(m_number), QStringLiteral("ok"));
        before = books();
    };
    w.findChild<QPushButton*>(QStringLiteral("btnDeleSp"))->click();
    EXPECT_EQ(p.asked, QStringList{QStringLiteral("您确定要删除当前选中的商品吗！")});
    expectShownNowAndNothingWritten(w, p, QStringLiteral("单据中的该商品已经删除！"), before);
}

// 修改 (date, supplier, note): the change dialog open while the other machine deletes the receipt.
TEST_F(CgjhPendingTest, TheChangeDialogRefusesAReceiptDeletedMeanwhile)
{
    TF_Cgjh w;
    openPendingTab(w);
    OtherMachinePrompt p;
    PromptScope scope(&p);
    TableRows before;
    TKeyDialogs run;
    run.on(QStringLiteral("F_ModiDateJh"), [&](QDialog* d) {
        ASSERT_EQ(m_other->deletePending(m_number), QStringLiteral("ok"));
        before = books();
        pressKey(Qt::Key_F5);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    });
    w.findChild<QPushButton*>(QStringLiteral("btnChange"))->click();
    ASSERT_EQ(run.seen, QStringList{QStringLiteral("F_ModiDateJh")});
    expectShownNowAndNothingWritten(w, p, QStringLiteral("单据：%1 已经删除，不能修改！").arg(m_number), before);
}

// 删除单据: the other machine deletes the receipt while the question stands; nothing is logged as
// deleted here.
TEST_F(CgjhPendingTest, DeletingTheReceiptIsRefusedWhenTheOtherMachineDeletedItAtTheQuestion)
{
    TF_Cgjh w;
    openPendingTab(w);
    OtherMachinePrompt p;
    PromptScope scope(&p);
    TableRows before;
    QString log;
    p.atQuestion = [&] {
        ASSERT_EQ(m_other->deletePending(m_number), QStringLiteral("ok"));
        before = books();
        log = rowsText(QStringLiteral("select * from jxc_log order by id"));
    };
    w.findChild<QPushButton*>(QStringLiteral("btnDeleDoc"))->click();
    EXPECT_EQ(p.asked, QStringList{QStringLiteral("您确定要删除“待审核”单据吗！")});
    expectShownNowAndNothingWritten(w, p, QStringLiteral("单据：%1 已经删除！").arg(m_number), before);
    EXPECT_EQ(rowsText(QStringLiteral("select * from jxc_log order by id")), log);
}
