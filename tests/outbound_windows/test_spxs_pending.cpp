// The pending tab of 商品销售 on two machines: while this window's picker (新增商品) or gift picker
// (添加赠品) holds goods for a pending sale, another machine (a process of its own on the same
// books) audits the sale. 确定(F5) then shows the refusal, writes nothing, lets the basket go and
// shows the tab as it is now.
#include "test_ledger_fixture.h"

#include "common/gui/pendingdrive.h"
#include "common/peermachine.h"

#include "core/admin/session.h"
#include "outbound/spxs.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

namespace {

const QString kCustomer = QStringLiteral("300001");

// Records each message with its title and answers every question Yes.
class TitledPrompt : public IPrompt
{
public:
    void showMessage(const QString& text, const QString& title) override { shown << QStringList{text, title}; }
    bool askYesNo(const QString&, const QString&) override { return true; }
    QList<QStringList> shown;
};

class SpxsPendingTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        addCustomer(kCustomer, QStringLiteral("华联超市"));
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_kc"), 0);
        setParam(QStringLiteral("cs_zjews"), 0);
        gSession.canSeeJj = true;
        gSession.canSeeSj = true;
        for (const char* sn : {"A", "G"}) {
            addGoods(QLatin1String(sn), QStringLiteral("货品") + QLatin1String(sn));
            execSql(QStringLiteral("update jxc_goods set g_sj=3 where g_sn=?"), {QLatin1String(sn)});
            addOpening(QLatin1String(sn), dayText(-30), 50, 2);
        }
        execSql(QStringLiteral("update jxc_goods set g_iszp=1 where g_sn='G'"));
        // the other machine's sale: one line, ¥3, nothing received
        m_number = newSale(dayText(0), kCustomer, {DocLine(QStringLiteral("A"), 1, 3)}, 1, 0);
        m_other = startPeerMachine();
    }

    void openPendingTab(TF_Spxs& w)
    {
        activateWindow(&w);
        w.tabs()->setCurrentIndex(1);
        ASSERT_TRUE(w.pendingGrid()->locate(QStringLiteral("gl_djh"), m_number));
        ASSERT_EQ(w.pendingLinesGrid()->rowCount(), 1);
    }
    TableRows books() const
    {
        return documentRows(QStringLiteral("jxc_lsxsd"), QStringLiteral("jxc_lsxssp"), m_number)
            + rows(QStringLiteral("select * from jxc_goodslist order by id")) + rows(QStringLiteral("select * from jxc_ysyfk order by id"));
    }
    void expectRefusedAndNothingWritten(TF_Spxs& w, const TitledPrompt& p, const TableRows& before)
    {
        ASSERT_FALSE(p.shown.isEmpty());
        EXPECT_EQ(p.shown.last(), (QStringList{QStringLiteral("单据：%1 已经审核，不能修改！").arg(m_number), QStringLiteral("系统提示")}));
        EXPECT_EQ(books(), before);
        EXPECT_EQ(rows(QStringLiteral("select sum(ls_zje),count(*) from jxc_lsxssp where gl_djh=?"), {m_number}),
                  (TableRows{{3.0, 1}}));
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name=?"), {gSession.a_name}),
                  QStringLiteral("0"));
        EXPECT_FALSE(w.pendingGrid()->locate(QStringLiteral("gl_djh"), m_number));
        EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 0);
        expectLedgerConsistent();
        expectBalancesConsistent();
    }

    // The window's picker holds goods for the pending sale while the other machine audits it; then
    // inPicker (where the clerk is when he presses 确定) and F5: refused, nothing written.
    void pickWhileTheSaleIsAudited(const TPickerChoice& choice, const std::function<void(TGoodsPicker*)>& inPicker = {})
    {
        TF_Spxs w;
        openPendingTab(w);
        TitledPrompt p;
        PromptScope scope(&p);
        TableRows before;
        ASSERT_NO_FATAL_FAILURE(pickWhileTheOtherMachineActs(&w, choice, [&](TGoodsPicker* picker) {
            ASSERT_EQ(m_other->audit(m_number), QStringLiteral("ok"));
            before = books();
            if (inPicker)
                inPicker(picker);
        }));
        expectRefusedAndNothingWritten(w, p, before);
    }

    QString m_number;
    std::unique_ptr<PeerMachine> m_other;
};

} // namespace

// Goods ×10 in the basket of 新增商品, the sale audited on the other machine, then 确定(F5).
TEST_F(SpxsPendingTest, ThePickersConfirmRefusesASaleAuditedMeanwhile)
{
    pickWhileTheSaleIsAudited({QStringLiteral("btnAddSp"), QStringLiteral("F_Spxs_Add"), QStringLiteral("F_Spxs_Sele"),
                               QStringLiteral("A"), QStringLiteral("btnAdd"), QStringLiteral("10")});
}

// 添加赠品 of the pending tab: a gift in the gift picker's basket, the sale audited on the other
// machine, then 确定(F5) from the gift picker's search field.
TEST_F(SpxsPendingTest, TheGiftPickersConfirmRefusesASaleAuditedMeanwhile)
{
    pickWhileTheSaleIsAudited({QStringLiteral("btnAddZp"), QStringLiteral("F_Spxs_Add2"), QStringLiteral("F_Spxs_Sele2"),
                               QStringLiteral("G"), QStringLiteral("btnSele"), QStringLiteral("2")},
                              [](TGoodsPicker* picker) {
                                  QApplication::setActiveWindow(picker);
                                  picker->searchEdit()->setFocus();
                              });
}
