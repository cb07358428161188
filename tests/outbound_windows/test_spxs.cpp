// The sales road driven through the real windows: barcode scans in the base and an extra unit,
// the picker limited to the customer's earlier goods with the price-level chooser, a save that
// settles by the paid amount with a difference, a save on account with the prepaid question, the
// audits (dialog with the stock question, audit of the list with the prepaid question), the books
// they move, the cancel of an audit; and the printed sale with and without the sale-price right.
#include "test_ledger_fixture.h"

#include "core/documents/docentry.h"
#include "core/common/paths.h"
#include "core/ledger/posting.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "outbound/spxs.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// what a field of a dialog holds as typed
struct TLineDialogProbe : TLineDialog
{
    // Derived only to reach the protected static typedValue, which is read at the line dialog's
    // discount after an amount is typed.
    static double typed(const TCurrencyEdit* e) { return typedValue(e); }
};

// kCustomer is the customer number every test uses, and takeCustomer checks that the panel picks
// it.
const QString kCustomer = QStringLiteral("300001");
const QString kCustomerName = QStringLiteral("华联超市");

class SpxsWindowTest : public LedgerTest
{
protected:
    // The base SetUp runs first and the parameters go on top of it. Defaulting answers to yes lets
    // the negative-stock, save and prepaid questions continue. Both price rights start on; the
    // print test turns canSeeSj off.
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        addCustomer(kCustomer, kCustomerName, QStringLiteral("杭州市文三路8号"));
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_fzdw"), 1);
        setParam(QStringLiteral("cs_barcode"), 1);
        setParam(QStringLiteral("cs_kc"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
        setParam(QStringLiteral("cs_xgdj"), 1);
        setParam(QStringLiteral("cs_jhzk"), 1);
        setParam(QStringLiteral("cs_cs001"), 1);
        setParam(QStringLiteral("cs_xsje"), 1);
        gSession.canSeeJj = true;
        gSession.canSeeSj = true;
    }
    // Resets the report hooks first, because the print test installs lambdas that capture its
    // locals by reference.
    void TearDown() override
    {
        resetReportUiHooks();
        LedgerTest::TearDown();
    }
    // The first level price is two below the sale price. For example, B at 20 gets 18, which is
    // what the chooser button picks in the road test.
    static void goods(const QString& sn, double salePrice, const QString& barcode = QString())
    {
        addGoods(sn, QStringLiteral("商品") + sn);
        execSql(QStringLiteral("update jxc_goods set g_sj=?,g_sj1=?,g_sptm=? where g_sn=?"),
                {salePrice, salePrice - 2, barcode, sn});
    }
    // Uses EXPECT rather than ASSERT, so a missing child logs its name and returns null. A caller
    // that uses it anyway will then crash.
    template <class T> static T* child(QWidget* w, const QString& name)
    {
        T* c = w->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    // A barcode goes in through tSptm and is entered with Return, as a scanner would do.
    static void scan(TF_Spxs& w, const QString& code)
    {
        auto* e = child<QLineEdit>(&w, QStringLiteral("tSptm"));
        e->setText(code);
        QTest::keyClick(e, Qt::Key_Return);
    }
    // setText does not emit textEdited, so the signal is emitted by hand to open the filtered
    // panel.
    static void takeCustomer(TF_Spxs& w)
    {
        auto* customer = child<QLineEdit>(&w, QStringLiteral("tkh"));
        // typed: the panel opens filtered (keyClicks does not type Chinese)
        customer->setText(QStringLiteral("华联"));
        emit customer->textEdited(customer->text());
        EXPECT_TRUE(w.partnerPanelOpen());
        child<QPushButton>(&w, QStringLiteral("btnGhsOK"))->click();
        EXPECT_EQ(customer->text(), kCustomerName);
        EXPECT_EQ(w.customer(), kCustomer);
    }
    // selectAll makes the keystrokes replace the old value instead of appending to it.
    static void typeInto(TCurrencyEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Runs the pdftotext tool and waits up to 20 s. If the tool is missing or fails, the output is
    // empty, so every contains check after it fails.
    static QString pdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace

TEST_F(SpxsWindowTest, TheSalesRoadThroughTheWindows)
{
    // A sells at 10 by its base barcode 6901, and by the box barcode 6911 at 100 with a factor of
    // 12. Openings are a quantity and a cost: A is 30 at 4, B is 5 at 8, and C is 5 at 3.
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_sj,g_sj1,g_pjjj) "
                           "values ('A','箱','6911',12,40,100,95,40)"));
    goods(QStringLiteral("B"), 20);
    goods(QStringLiteral("C"), 7);
    addOpening(QStringLiteral("A"), dayText(-30), 30, 4);
    addOpening(QStringLiteral("B"), dayText(-30), 5, 8);
    addOpening(QStringLiteral("C"), dayText(-30), 5, 3);
    // the customer bought B before
    const QString earlier = newSale(dayText(-5), kCustomer, {DocLine(QStringLiteral("B"), 1, 20)}, 0);
    ASSERT_EQ(auditPendingSale(earlier), AuditResult::Posted);
    ASSERT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 4);

    TF_Spxs w;
    w.show();
    const QString first = w.entryNumber();
    EXPECT_TRUE(first.startsWith(QStringLiteral("XS")));
    EXPECT_EQ(child<QLabel>(&w, QStringLiteral("gldjh"))->text(), first);
    EXPECT_EQ(child<QPushButton>(&w, QStringLiteral("btnOldGoods"))->text(), QStringLiteral("商品添加(F2)"));
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnNewGoods"))->isVisibleTo(&w));
    EXPECT_FALSE(child<QPushButton>(&w, QStringLiteral("btnWxfk"))->isVisibleTo(&w)); // wallet payment off
    TGrid* lines = w.entryGrid();

    // Scans: the base unit twice raises its line, the box's barcode is a line of its own in 箱.
    scan(w, QStringLiteral("6901"));
    scan(w, QStringLiteral("6901"));
    scan(w, QStringLiteral("6911"));
    // An unknown barcode only gives a message, so there are still two lines. The first is 2 × 10 =
    // 20 in the base unit. The second is one box, which counts as 12 base units at 100. The cost
    // per base unit is 4 on both, and the owed amount is 20 + 100 = 120.
    scan(w, QStringLiteral("nope"));
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    ASSERT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(rows(QStringLiteral("select dw_name,ls_sl,ls_zsl,ls_dj,ls_zje,ls_cbj2 from jxc_lsxssp where gl_djh=? order by id"), {first}),
              (TableRows{{QStringLiteral("个"), 2.0, 2.0, 10.0, 20.0, 4.0}, {QStringLiteral("箱"), 1.0, 12.0, 100.0, 100.0, 4.0}}));
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(), 120);

    // The picker with the customer's earlier goods: B through the line dialog at the first level
    // price from the chooser, six of them against a stock of four (asked).
    takeCustomer(w);
    // The counters show that the nested line dialog and price chooser each ran exactly once.
    int lineDialogs = 0, choosers = 0;
    // The runner stays alive to the end of the test, so it also handles the audit dialog opened
    // from the pending tab. The picker shows A, B and C until chkKh narrows it to B alone. The
    // first level price 18 times 6 gives 108. Because 6 is more than the stock of 4, the question
    // is asked and answered yes.
    DialogRunnerScope runner([&](QDialog* d) -> int {
        if (d->objectName() == QLatin1String("F_Spxs_Add")) {
            auto* picker = static_cast<TF_Spxs_Add*>(d);
            EXPECT_EQ(picker->goodsGrid()->rowCount(), 3);
            auto* mine = child<QCheckBox>(d, QStringLiteral("chkKh"));
            mine->click();
            TGrid* g = picker->goodsGrid();
            EXPECT_EQ(g->rowCount(), 1);
            EXPECT_EQ(g->text(0, QStringLiteral("g_sn")), QStringLiteral("B"));
            EXPECT_DOUBLE_EQ(g->value(0, QStringLiteral("g_jj")).toDouble(), 20); // shown as 预设售价
            g->clearSelection();
            g->selectRow(0, false);
            child<QPushButton>(d, QStringLiteral("btnAdd"))->click();
            EXPECT_EQ(picker->basketGrid()->rowCount(), 1);
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        if (d->objectName() == QLatin1String("F_Spxs_Sele")) {
            ++lineDialogs;
            auto* price = child<TCurrencyEdit>(d, QStringLiteral("tgsj"));
            EXPECT_DOUBLE_EQ(price->value(), 20);
            child<QPushButton>(d, QStringLiteral("btnPrice"))->click();
            EXPECT_DOUBLE_EQ(price->value(), 18);
            typeInto(child<TCurrencyEdit>(d, QStringLiteral("tsl")), QStringLiteral("6"));
            EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tzje"))->value(), 108);
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            EXPECT_EQ(prompt.questions.last(), QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"));
            return d->result();
        }
        if (d->objectName() == QLatin1String("F_Price")) {
            ++choosers;
            child<QPushButton>(d, QStringLiteral("btnSj1"))->click();
            return d->result();
        }
        if (d->objectName() == QLatin1String("F_Spxs_Check")) {
            // The owed amount is 120 + 108 = 228 and 200 is paid; this dialog is reached only from
            // the pending tab's single audit.
            EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tyfje"))->value(), 228);
            EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tsfje"))->value(), 200);
            EXPECT_EQ(child<QComboBox>(d, QStringLiteral("comJsfs"))->currentText(), QStringLiteral("按实付款结算"));
            child<QLineEdit>(d, QStringLiteral("tnote"))->setText(QStringLiteral("已核对"));
            child<QPushButton>(d, QStringLiteral("btnOK"))->click();
            return d->result();
        }
        ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
        return QDialog::Rejected;
    });
    child<QPushButton>(&w, QStringLiteral("btnOldGoods"))->click();
    EXPECT_EQ(lineDialogs, 1);
    EXPECT_EQ(choosers, 1);
    ASSERT_EQ(lines->rowCount(), 3);
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(), 228);

    // Saved settling by the paid amount: 200 paid of 228.
    auto* settlement = child<QComboBox>(&w, QStringLiteral("comJsfs"));
    // Index 0 settles by the paid amount, so paying 200 of the 228 brings the line sum down to
    // 200. The pending tab shows a fourth line for that difference.
    settlement->setCurrentIndex(0);
    EXPECT_EQ(settlement->currentText(), QStringLiteral("按实付款结算"));
    child<TCurrencyEdit>(&w, QStringLiteral("tssje"))->setValue(200);
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    EXPECT_TRUE(prompt.questions.last().startsWith(QStringLiteral("单据保存后处于“未审核”状态"))) << prompt.questions.last().toStdString();
    EXPECT_EQ(rows(QStringLiteral("select kh_sn,ls_yfje,ls_sfje,ls_status,ls_jsfs from jxc_lsxsd where gl_djh=?"), {first}),
              (TableRows{{kCustomer, 228.0, 200.0, 0, 0}}));
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select sum(ls_zje) from jxc_lsxssp where gl_djh=?"), {first}), 200);
    EXPECT_EQ(lines->rowCount(), 0); // the next sale starts

    // A second sale on account: the prepaid question at the save.
    const QString second = w.entryNumber();
    EXPECT_NE(second, first);
    scan(w, QStringLiteral("6901"));
    takeCustomer(w);
    settlement->setCurrentIndex(1);
    child<TCurrencyEdit>(&w, QStringLiteral("tssje"))->setValue(0);
    const qsizetype asked = prompt.questions.size();
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    ASSERT_EQ(prompt.questions.size(), asked + 2);
    EXPECT_TRUE(prompt.questions.at(asked).startsWith(QStringLiteral("该客户当前的预付款余额为：0，"))) << prompt.questions.at(asked).toStdString();
    EXPECT_EQ(getSqlValue(QStringLiteral("select ls_jsfs from jxc_lsxsd where gl_djh=?"), {second}), QStringLiteral("1"));

    // Pending tab: the first audited through the dialog (B short: asked), the rest audited as a list
    // (the prepaid question again).
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 2);
    // Selects the first sale before the single audit. Auditing it asks about B going below zero,
    // and it stores a discount of 228 − 200 = 28 together with the note typed in the dialog.
    w.pendingGrid()->locate(QStringLiteral("gl_djh"), first);
    EXPECT_EQ(w.pendingLinesGrid()->rowCount(), 4); // with the paid difference's line
    child<QAction>(&w, QStringLiteral("miAuditOne"))->trigger();
    EXPECT_TRUE(prompt.questions.last().contains(QStringLiteral("“B”：销售将会出现负库存"))) << prompt.questions.last().toStdString();
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    EXPECT_EQ(rows(QStringLiteral("select ls_status,ls_checker,ls_sfje,ls_yhje,ls_note from jxc_lsxsd where gl_djh=?"), {first}),
              (TableRows{{1, QStringLiteral("admin"), 200.0, 28.0, QStringLiteral("已核对")}}));
    // btnAudit audits what is left in the list, which is only the second sale. It asks the prepaid
    // question again.
    const qsizetype before = prompt.questions.size();
    child<QPushButton>(&w, QStringLiteral("btnAudit"))->click();
    EXPECT_EQ(w.pendingGrid()->rowCount(), 0);
    bool prepaidAsked = false;
    for (qsizetype i = before; i < prompt.questions.size(); ++i)
        prepaidAsked = prepaidAsked || prompt.questions.at(i).startsWith(QStringLiteral("该客户当前的预付款余额为："));
    EXPECT_TRUE(prepaidAsked);
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), second), QStringLiteral("1"));

    // The books: stock, cost and profit of the ledger rows, the receivable and the last prices.
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 30 - 2 - 12 - 1);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 4 - 6);
    EXPECT_EQ(rows(QStringLiteral("select gl_sl,gl_zje,gl_zcb,gl_lr from jxc_goodslist where gl_djh=? and gl_flag='xs' "
                                  "and g_sn='B'"), {first}),
              (TableRows{{6.0, 108.0, 48.0, 60.0}}));
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select sum(gl_zcb) from jxc_goodslist where gl_djh=? and g_sn='A'"), {first}),
                     14 * 4);
    // the first sale settled by its payment, the second owes its 10
    EXPECT_DOUBLE_EQ(customerBalance(kCustomer), 10);
    // The customer's last price for B is the 18 chosen from the level price.
    EXPECT_EQ(getSqlValue(QStringLiteral("select kb_dj from jxc_khbj where kh_sn=? and g_sn='B'"), {kCustomer}).toDouble(), 18);

    // Query tab: the cancel only from the document list, then the first sale is pending again.
    w.tabs()->setCurrentIndex(2);
    // Three audited sales appear: the earlier one, the first and the second. The summary view
    // refuses both the cancel and the whole-sale return, while the document list allows the
    // cancel. After it, A and B get back the first sale's quantities. The balance stays at 10
    // because the first sale was settled by its payment.
    ASSERT_EQ(w.queryGrid()->rowCount(), 3);
    child<QPushButton>(&w, QStringLiteral("btnHzb"))->click();
    child<QPushButton>(&w, QStringLiteral("btnUnpost"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("取消审核只能在单据表进行！"));
    child<QPushButton>(&w, QStringLiteral("btnReturn"))->click();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("整单退货只能在单据表进行！"));
    child<QPushButton>(&w, QStringLiteral("btnDjb"))->click();
    w.queryGrid()->locate(QStringLiteral("djh"), first);
    EXPECT_GT(w.lowerGrid()->rowCount(), 0);
    child<QPushButton>(&w, QStringLiteral("btnUnpost"))->click();
    EXPECT_EQ(w.queryGrid()->rowCount(), 2);
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), first), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), 30 - 1);
    EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), 4);
    EXPECT_DOUBLE_EQ(customerBalance(kCustomer), 10);
    expectLedgerConsistent();
}

TEST_F(SpxsWindowTest, EditsInTheEntryGridFollowTheDiscountRules)
{
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 30, 4);
    // With cs_zdzk at 0.7, a discount of 0.8 is kept but 0.5 is put back to 1 with a message. The
    // cases run in order on the same row, each starting where the last one left it: 3 × 10 = 30,
    // then 30 × 0.8 = 24, then back to 30. A quantity of 0 leaves the row at 1, giving 10.
    setParam(QStringLiteral("cs_zdzk"), QStringLiteral("0.7"));
    setParam(QStringLiteral("cs_xsje"), 0);
    TF_Spxs w;
    w.show();
    scan(w, QStringLiteral("6901"));
    TGrid* lines = w.entryGrid();
    ASSERT_EQ(lines->rowCount(), 1);
    struct Case
    {
        const char* field;
        QString typed;
        double qty, discount, amount;
        QString message;
    };
    const QList<Case> cases = {
        {"ls_sl", QStringLiteral("3"), 3, 1, 30, {}},
        {"ls_dzl", QStringLiteral("0.8"), 3, 0.8, 24, {}},
        {"ls_dzl", QStringLiteral("0.5"), 3, 1, 30, QStringLiteral("已恢复到无折扣状态！")},
        {"ls_sl", QStringLiteral("0"), 1, 1, 10, {}},
    };
    for (const Case& c : cases) {
        prompt.messages.clear();
        lines->setCurrentRow(0);
        lines->editCell(0, QLatin1String(c.field), c.typed);
        EXPECT_EQ(rows(QStringLiteral("select ls_sl,ls_dzl,ls_zje from jxc_lsxssp where gl_djh=?"), {w.entryNumber()}),
                  (TableRows{{c.qty, c.discount, c.amount}}))
            << c.field << " " << c.typed.toStdString();
        if (c.message.isEmpty())
            EXPECT_TRUE(prompt.messages.isEmpty());
        else
            EXPECT_TRUE(!prompt.messages.isEmpty() && prompt.messages.last().endsWith(c.message));
        // with cs_xsje "0" the paid field follows the owed one
        EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tssje"))->value(), c.amount);
    }
    // Closing asks a three-way question; answering No leaves no sale lines behind.
    YesNoCancelScope answers;
    answers.answers = {TAnswer::No};
    w.close();
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_lsxssp")), QStringLiteral("0"));
}

TEST_F(SpxsWindowTest, PrintsTheSaleWithTheTemplateOfTheSalePriceRight)
{
    // spxs.fr3 is the template used with the sale-price right and spxs4.fr3 the one used without
    // it.
    QDir().mkpath(programPath(QStringLiteral("report")));
    for (const char* f : {"spxs.fr3", "spxs4.fr3"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_SOURCE_DIR "/resources/report/") + QLatin1String(f),
                                programPath(QStringLiteral("report/") + QLatin1String(f))));
    goods(QStringLiteral("A"), 12.5, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 30, 4);
    const QString pdf = folder->file(QStringLiteral("out.pdf"));
    int previews = 0;
    // The hooks count each preview and save its PDF to one path instead of showing a dialog.
    reportUiHooks().choosePdfFile = [&](QWidget*, const QString&) { return pdf; };
    reportUiHooks().execDialog = [&](QDialog& d) {
        ++previews;
        if (auto* p = qobject_cast<TReportPreview*>(&d))
            p->savePdf();
        return int(QDialog::Rejected);
    };

    TF_Spxs w;
    w.show();
    const QString number = w.entryNumber();
    // Two scans of A at 12.5 make an amount of 25.00, which the PDF must show.
    scan(w, QStringLiteral("6901"));
    scan(w, QStringLiteral("6901"));
    takeCustomer(w);
    child<QLineEdit>(&w, QStringLiteral("tnote"))->setText(QStringLiteral("窗口备注"));
    // preview before the save: the window's fields
    child<QPushButton>(&w, QStringLiteral("btnPrint"))->menu()->actions().at(1)->trigger();
    ASSERT_EQ(previews, 1);
    QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("商品A"))) << text.toStdString();
    EXPECT_TRUE(text.contains(kCustomerName)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("窗口备注"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("25.00"))) << text.toStdString();

    // saved, then previewed from the pending tab with the stored header
    child<QPushButton>(&w, QStringLiteral("btnOK"))->click();
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.pendingGrid()->rowCount(), 1);
    // The old PDF is removed so that a stale file cannot pass the checks.
    QFile::remove(pdf);
    child<QPushButton>(&w, QStringLiteral("btnView"))->click();
    EXPECT_EQ(previews, 2);
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("25.00"))) << text.toStdString();

    // without the sale-price right: spxs4.fr3, no amounts
    gSession.canSeeSj = false;
    QFile::remove(pdf);
    child<QPushButton>(&w, QStringLiteral("btnView"))->click();
    EXPECT_EQ(previews, 3);
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("商品A"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("25.00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("12.50"))) << text.toStdString();
}

TEST_F(SpxsWindowTest, TheLineDialogTakesTheUnitsLevelPriceAndWorksAnAmountBackIntoTheDiscount)
{
    goods(QStringLiteral("A"), 10, QStringLiteral("6901"));
    // The box unit has a factor of 12 and a sale price of 100. The opening is 60 at a cost of 4.
    execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_sj,g_sj1,g_pjjj) "
                           "values ('A','箱','6911',12,40,100,95,40)"));
    addOpening(QStringLiteral("A"), dayText(-30), 60, 4);
    TF_Spxs w;
    w.show();
    scan(w, QStringLiteral("6901"));
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);
    DialogRunnerScope runner([&](QDialog* d) -> int {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Spxs_Sele"));
        EXPECT_EQ(child<QPushButton>(d, QStringLiteral("btnCancel"))->text(), QStringLiteral("退出(Esc)"));
        auto* unit = child<QComboBox>(d, QStringLiteral("comDw"));
        // setCurrentIndex does not emit activated, so the signal is emitted by hand for the dialog
        // to load the box price of 100. Two boxes make 200. Typing 160 then gives a discount of
        // 160 / 200 = 0.8.
        unit->setCurrentIndex(unit->findText(QStringLiteral("箱")));
        emit unit->activated(unit->currentIndex());
        EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tgsj"))->value(), 100);
        typeInto(child<TCurrencyEdit>(d, QStringLiteral("tsl")), QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(d, QStringLiteral("tzje"))->value(), 200);
        // an amount typed works back into the discount
        typeInto(child<TCurrencyEdit>(d, QStringLiteral("tzje")), QStringLiteral("160"));
        EXPECT_DOUBLE_EQ(TLineDialogProbe::typed(child<TCurrencyEdit>(d, QStringLiteral("tdzl"))), 0.8);
        child<QPushButton>(d, QStringLiteral("btnOK"))->click();
        return d->result();
    });
    // Opens the line dialog on the scanned row. The result is 2 boxes, which is 24 base units,
    // costing 24 × 4 = 48.
    child<QPushButton>(&w, QStringLiteral("btnModi"))->click();
    EXPECT_EQ(rows(QStringLiteral("select dw_name,g_zhxs,ls_sl,ls_zsl,ls_dj,ls_dzl,ls_zje,ls_cbj from jxc_lsxssp")),
              (TableRows{{QStringLiteral("箱"), 12.0, 2.0, 24.0, 100.0, 0.8, 160.0, 48.0}}));
    EXPECT_DOUBLE_EQ(child<TCurrencyEdit>(&w, QStringLiteral("tyfje"))->value(), 160);
}
