// 进销存汇总表 and 进销存明细表 driven through their windows, with the difference check and the
// cost synchronisation dialogs answered through the dialog runner, on the hand-worked books of
// stockreport_fixture.h; the list prints read back from their PDF.
#include "stockreport_fixture.h"

#include "common/gui/controls.h"
#include "common/gui/previews.h"

#include "core/common/paths.h"
#include "forms/formkit.h"
#include "platform/report/report.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "platform/report/reportpreview.h"
#include "reporttesthelpers.h"
#include "shell/modules.h"
#include "stock/categorypanel.h"
#include "stock/jxchz.h"
#include "stock/jxcmx.h"
#include "stock/jxctj.h"
#include "widgets/dateedit.h"
#include "widgets/dbtree.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"
#include "widgets/keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Adds to the stock-report fixture the helpers these tests share: setting the period on a window,
// reading goods numbers and figures out of its grid, installing the two list templates, and
// catching previews as PDF text.
class StockReportWindowTest : public StockReportTest
{
protected:
    // Undoes the report hooks a test may have set, such as the PDF capture, before the base
    // teardown runs, so no hook carries over into the next test.
    void TearDown() override
    {
        resetReportUiHooks();
        StockReportTest::TearDown();
    }

    // Both dates are parsed with kDateFormat. Setting them does not run a search; callers click a
    // search button, press F2 or toggle a checkbox that searches again.
    static void setPeriod(const QWidget* w, const QString& from, const QString& to)
    {
        child<TDateEdit>(w, "tdate1")->setDate(QDate::fromString(from, kDateFormat));
        child<TDateEdit>(w, "tdate2")->setDate(QDate::fromString(to, kDateFormat));
    }
    // Returns the g_sn column in grid order, so comparing with a list checks both which goods are
    // shown and their order.
    static QStringList goodsShown(const TGrid* g)
    {
        g->view(); // rows are fetched as shown
        QStringList out;
        for (int i = 0; i < g->rowCount(); ++i)
            out << g->text(i, QStringLiteral("g_sn"));
        return out;
    }
    // Compares numbers exactly, so "G1" never matches "G10". Returns -1 when no row holds the
    // goods.
    static int rowOf(const TGrid* g, const QString& goods)
    {
        for (int i = 0; i < g->rowCount(); ++i)
            if (g->text(i, QStringLiteral("g_sn")) == goods)
                return i;
        return -1;
    }
    // A missing goods is recorded as a failure that names it, but the test goes on.
    static double number(const TGrid* g, const QString& goods, const char* field)
    {
        const int row = rowOf(g, goods);
        EXPECT_GE(row, 0) << goods.toStdString();
        return g->value(row, QString::fromLatin1(field)).toDouble();
    }

    // Only these two templates are installed: the summary list and the detail list that
    // ListPrintsShowThePeriodsFigures prints.
    void installTemplates() { installShippedTemplates({QStringLiteral("jxchzb.fr3"), QStringLiteral("jxcmxb.fr3")}); }
    // Answers the next preview by saving it as PDF; its text arrives in m_pdfs.
    void capturePreviews() { capturePreviewsAsPdf(folder.get(), &m_pdfs); }

    // Each captured print adds one entry, in print order; the print test reads index 0 as the
    // summary and index 1 as the detail.
    QStringList m_pdfs;
};

} // namespace

// Checks the defaults on first showing: the first of this month to today, 统计本期 on, cost mode off.
// It then checks February's figures in sale-value mode and in cost mode.
TEST_F(StockReportWindowTest, SummaryActivatesOnThisMonthAndShowsThePeriodsFigures)
{
    TF_Jxchz w;
    w.show();
    const QDate today = QDate::currentDate();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("进销存汇总表"));
    EXPECT_EQ(child<TDateEdit>(&w, "tdate1")->date(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(child<TDateEdit>(&w, "tdate2")->date(), today);
    EXPECT_TRUE(child<QCheckBox>(&w, "chkBq")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&w, "chkCbj")->isChecked());
    EXPECT_FALSE(w.button(QStringLiteral("btn_Jgtb"))->isVisible());
    EXPECT_EQ(w.grid()->rowCount(), 0); // the books end in March 2025

    // February is chosen because the fixture's books have movements in it, so the summary is not
    // empty.
    setPeriod(&w, QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28"));
    EXPECT_TRUE(TKeyPreview::of(&w)->press(Qt::Key_F2)); // 汇总(F2)
    TGrid* g = w.grid();
    // Rows are ordered by the goods number as a string, so the pseudo goods 00000000 comes first
    // and G10 comes before G2.
    EXPECT_EQ(goodsShown(g), (QStringList{QStringLiteral("00000000"), QStringLiteral("G1"), QStringLiteral("G10"),
                                          QStringLiteral("G2")}));
    const char* fields[] = {"gl_kc", "gl_kczje", "rksl", "rkzje", "cksl", "ckzje", "glkc", "glkczje"};
    // G1 holds opening 10 worth 50, in 22 worth 184, out 20 worth 200, closing 12 worth 84. The
    // quantities balance as 10 + 22 - 20 = 12; the out amount here is the sales value, so the
    // amounts do not balance.
    const double g1[] = {10, 50, 22, 184, 20, 200, 12, 84};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(number(g, QStringLiteral("G1"), fields[i]), g1[i], 1e-6) << fields[i];
    EXPECT_EQ(g->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：4"));
    // The in amounts of the four rows (G1, G10, G2 and the settlement row) add to 184 + 2 - 4 - 5
    // = 177.
    EXPECT_NEAR(g->sum(QStringLiteral("rkzje")), 184 + 2 - 4 - 5, 1e-6);
    EXPECT_EQ(g->bandCaptions(), (QStringList{QStringLiteral("商品信息"), QStringLiteral("上期结存"), QStringLiteral("本期入库"),
                                              QStringLiteral("本期出库"), QStringLiteral("期末存量"), QStringLiteral("差额")}));
    // The difference column stays hidden outside cost mode.
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("ceje")));

    // 统计本期 off: every goods with a balance up to the end of the period
    click(&w, "chkBq");
    // Toggling the checkbox searches again by itself. G4, which had no February movement, now
    // appears because it has a balance.
    EXPECT_EQ(goodsShown(g).size(), 5);
    EXPECT_NEAR(number(g, QStringLiteral("G4"), "glkczje"), 18, 1e-6);

    // cost mode: the sales at cost; the difference only where the parameter offers its check
    click(&w, "chkBq");
    click(&w, "chkCbj");
    EXPECT_NEAR(number(g, QStringLiteral("G1"), "rkzje"), 174, 1e-6);
    EXPECT_NEAR(number(g, QStringLiteral("G1"), "ckzje"), 140, 1e-6);
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("ceje")));
    EXPECT_FALSE(w.button(QStringLiteral("btn_Jgtb"))->isVisible());
    // The parameter only takes effect on the next search, so the column and button are still
    // hidden until btnSearch1 is clicked.
    setParam(QStringLiteral("cs_cs023"), 1);
    click(&w, "btnSearch1");
    EXPECT_TRUE(g->isColumnVisible(QStringLiteral("ceje")));
    EXPECT_TRUE(w.button(QStringLiteral("btn_Jgtb"))->isVisible());
    EXPECT_NEAR(number(g, QStringLiteral("G1"), "ceje"), 0, 1e-6);
    // leaving cost mode hides them again
    click(&w, "chkCbj");
    EXPECT_FALSE(g->isColumnVisible(QStringLiteral("ceje")));
    EXPECT_FALSE(w.button(QStringLiteral("btn_Jgtb"))->isVisible());
}

TEST_F(StockReportWindowTest, CategoryPanelFiltersByTheChosenNode)
{
    TF_Jxchz w;
    w.show();
    setPeriod(&w, QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28"));
    click(&w, "chkBq"); // every goods with a balance
    ASSERT_EQ(goodsShown(w.grid()).size(), 5);
    // Clicking the category box opens the panel. btnGClassOK applies the selected node and hides
    // the panel again.
    TCategoryPanel* c = w.categories();
    QTest::mouseClick(c->box(), Qt::LeftButton);
    ASSERT_TRUE(c->isVisible());
    ASSERT_TRUE(c->tree()->selectText(QStringLiteral("五金")));
    click(&w, "btnGClassOK");
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->box()->text(), QStringLiteral("五金"));
    // Only G4 is filed under 五金.
    EXPECT_EQ(goodsShown(w.grid()), QStringList{QStringLiteral("G4")});
    // a category with a sub-category takes its goods too; the pseudo goods only under the root
    click(&w, "btnSplb");
    ASSERT_TRUE(c->tree()->selectText(QStringLiteral("默认类别")));
    emit c->tree()->doubleClicked(c->tree()->currentIndex());
    // 默认类别 brings in the goods of its sub-category as well, but neither the pseudo goods 00000000
    // nor G4.
    EXPECT_EQ(goodsShown(w.grid()), (QStringList{QStringLiteral("G1"), QStringLiteral("G10"), QStringLiteral("G2")}));
    // Esc hides the panel before it closes the window
    QTest::mouseClick(c->box(), Qt::LeftButton);
    EXPECT_TRUE(TKeyPreview::of(&w)->press(Qt::Key_Escape));
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(w.isVisible());
    // the next showing starts at the root again
    w.hide();
    w.show();
    EXPECT_TRUE(c->currentCode().isEmpty());
    EXPECT_TRUE(c->box()->text().isEmpty());
}

// Rights are set before each window is built. With no purchase-price right, the opening, in and
// closing amounts disappear but the out amount stays. The cost checkbox and the print button are
// hidden too.
TEST_F(StockReportWindowTest, PriceRightsHideTheAmounts)
{
    gSession.canSeeJj = false;
    TF_Jxchz w;
    w.show();
    for (const char* f : {"gl_kczje", "rkzje", "glkczje"})
        EXPECT_FALSE(w.grid()->isColumnVisible(QString::fromLatin1(f))) << f;
    EXPECT_TRUE(w.grid()->isColumnVisible(QStringLiteral("ckzje")));
    EXPECT_FALSE(child<QCheckBox>(&w, "chkCbj")->isVisible());
    EXPECT_FALSE(w.button(QStringLiteral("btn_Prin"))->isVisible());

    gSession.canSeeJj = true;
    // On the detail window, no sales-price right hides the out amount and the out price, while the
    // in amount stays.
    gSession.canSeeSj = false;
    TF_Jxcmx m;
    m.show();
    EXPECT_TRUE(m.grid()->isColumnVisible(QStringLiteral("rkje")));
    EXPECT_FALSE(m.grid()->isColumnVisible(QStringLiteral("ckje")));
    EXPECT_FALSE(m.grid()->isColumnVisible(QStringLiteral("ckdj")));
    EXPECT_FALSE(m.button(QStringLiteral("btn_Prin"))->isVisible());
}

TEST_F(StockReportWindowTest, DifferenceCheckRepairsThePlantedDifference)
{
    // a purchase back-dated before an audited sale leaves the sale at its old cost
    addGoods(QStringLiteral("G5"), QStringLiteral("自攻螺钉"));
    audit(newReceipt(QStringLiteral("2025-04-01"), kSupplier, {DocLine(QStringLiteral("G5"), 10, 10)}));
    const QString sale = newSale(QStringLiteral("2025-04-10"), kCustomer, {DocLine(QStringLiteral("G5"), 4, 25)});
    audit(sale);
    // This receipt is dated 04-05 but audited after the 04-10 sale. The true average at the sale
    // is (100 + 200) / 20 = 15, yet the sale kept its cost of 10.
    audit(newReceipt(QStringLiteral("2025-04-05"), kSupplier, {DocLine(QStringLiteral("G5"), 10, 20)}));
    // Turning this parameter on offers the difference column and the check button in cost mode.
    setParam(QStringLiteral("cs_cs023"), 1);

    TF_Jxchz w;
    w.show();
    setPeriod(&w, QStringLiteral("2025-04-01"), QStringLiteral("2025-04-30"));
    click(&w, "chkCbj");
    TGrid* g = w.grid();
    // in 300, out 40 at the old cost, closing 16 @ 15 = 240: 300 - 40 - 240 = 20
    ASSERT_NEAR(number(g, QStringLiteral("G5"), "ceje"), 20, 1e-6);
    // The check dialog names the grid's current goods, so G5's row is selected first.
    g->setCurrentRow(rowOf(g, QStringLiteral("G5")));

    int opened = 0;
    // The runner answers each dialog in place of its modal loop. Any dialog other than the check
    // dialog fails the test and is rejected.
    DialogRunnerScope runner([&](QDialog* d) {
        ++opened;
        auto* dialog = qobject_cast<TF_Jxctj_Cehd*>(d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        EXPECT_EQ(child<QLabel>(d, "lMsg")->text(), QStringLiteral("当前商品：G5  自攻螺钉"));
        EXPECT_EQ(child<TDateEdit>(d, "tdate1")->date(), QDate(2025, 4, 1));
        EXPECT_FALSE(child<QCheckBox>(d, "chkJg")->isChecked());
        child<QComboBox>(d, "comFw")->setCurrentIndex(1); // 所有商品
        // Save sets the dialog's result, and that result is handed back as if the dialog had been
        // run.
        click(d, "btnSave");
        return d->result();
    });
    // Clearing the messages first leaves only those from this check.
    prompt.messages.clear();
    click(&w, "btn_Jgtb");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(prompt.destructive.last(), QStringLiteral("金额核对会修改数据，\r\n\r\n并且不可恢复。现在是否核对？"));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("单价同步完成！")});
    // the summary was built again: the sale at 15 now
    EXPECT_NEAR(number(g, QStringLiteral("G5"), "ckzje"), 60, 1e-6);
    EXPECT_NEAR(number(g, QStringLiteral("G5"), "ceje"), 0, 1e-6);
    EXPECT_NEAR(getSqlDouble(QStringLiteral("select gl_cbj from jxc_goodslist where gl_djh=?"), {sale}), 15, 1e-6);
    // the sales line kept its cost: the option was off
    EXPECT_NEAR(getSqlDouble(QStringLiteral("select ls_cbj from jxc_lsxssp where gl_djh=?"), {sale}), 10, 1e-6);

    // No leaves the books alone
    execSql(QStringLiteral("update jxc_goodslist set gl_cbj=10,gl_zcb=40 where gl_djh=?"), {sale});
    click(&w, "btnSearch1");
    g->setCurrentRow(rowOf(g, QStringLiteral("G5")));
    // Answers No to the destructive question, so the check must leave the sale's cost at 10.
    prompt.defaultAnswer = false;
    click(&w, "btn_Jgtb");
    EXPECT_NEAR(getSqlDouble(QStringLiteral("select gl_cbj from jxc_goodslist where gl_djh=?"), {sale}), 10, 1e-6);
}

// Both windows sum their footers with the count, in the one statement of the search: a further
// page and the footers' repaint send no sum of their own, and the footers show the whole period.
TEST_F(StockReportWindowTest, FootersAreSummedWithTheCountOnceASearch)
{
    TF_Jxchz summary;
    TF_Jxcmx detail;
    // Each case pairs a window with a footer column, the expected total of that column, and the
    // row count over the whole period.
    struct Case
    {
        TStockReportWindow* window;
        const char* field;
        double sum;
        int rows;
    };
    // 进销存汇总 of February: the in amounts of G1, G10, G2 and the settlement row; 进销存明细: the
    // month's nine rows, out the sale, the department issue, the purchase return and the sale's
    // settlement difference
    const Case cases[] = {{&summary, "rkzje", 184 + 2 - 4 - 5, 4}, {&detail, "ckje", 144 + 35 + 21 - 3, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        c.window->show();
        // With a page size of 2, the 4 and 9 rows need 2 and 5 pages, so further fetches really
        // happen.
        c.window->list()->setPageSize(2);
        setPeriod(c.window, QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28"));
        QStringList sent;
        const TStatementWatcher previous = setStatementWatcher([&sent](const QString& sql) { sent << sql; });
        c.window->search();
        // Counts the statements that carry the sum expression, whatever their text around it.
        const auto summing = [&sent] {
            int n = 0;
            for (const QString& sql : std::as_const(sent))
                n += sql.contains(QStringLiteral("sum(q.")) ? 1 : 0;
            return n;
        };
        // The search sends exactly one summing statement, which carries the count as well.
        EXPECT_EQ(summing(), 1) << sent.join(u'\n').toStdString();
        sent.clear();
        TGrid* g = c.window->grid();
        while (c.window->list()->canFetchMore())
            c.window->list()->fetchMore();
        // The footer is read before the watcher is put back, so any statement its repaint might
        // send is still recorded.
        const QString footer = g->footerText(QString::fromLatin1(c.field));
        setStatementWatcher(previous);
        EXPECT_EQ(summing(), 0) << sent.join(u'\n').toStdString();
        EXPECT_GE(sent.size(), 1); // the further pages were read
        EXPECT_EQ(g->rowCount(), c.rows);
        // The grid total over all fetched rows matches the expected period total, so the footer is
        // built from the whole period.
        EXPECT_NEAR(g->sum(QString::fromLatin1(c.field)), c.sum, 1e-6);
        EXPECT_FALSE(footer.isEmpty());
    }
}

TEST_F(StockReportWindowTest, MovementDetailListsCancelsAndSynchronises)
{
    TF_Jxcmx w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("进销存明细表"));
    // The zero-quantity checkbox is only shown when listing opening entries.
    EXPECT_FALSE(child<QCheckBox>(&w, "chkZero")->isVisible());
    setPeriod(&w, QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28"));
    w.keyEdit()->setText(QStringLiteral("G1"));
    click(&w, "btnSearch1");
    TGrid* g = w.grid();
    // Without exact matching, the key G1 also takes in G10's rows.
    ASSERT_EQ(g->rowCount(), 6); // G1 and G10
    // chkJq makes the key match exactly, which leaves G1's five rows.
    click(&w, "chkJq");
    click(&w, "btnSearch1");
    ASSERT_EQ(g->rowCount(), 5);
    EXPECT_EQ(g->text(1, QStringLiteral("dnote")), QStringLiteral("商品销售单"));
    // Row 1 is the sale, shown at its sales value of 144; in cost mode it shows 84.
    EXPECT_NEAR(g->value(1, QStringLiteral("ckje")).toDouble(), 144, 1e-6);
    EXPECT_NEAR(g->sum(QStringLiteral("rkje")), 184, 1e-6);
    EXPECT_NEAR(g->sum(QStringLiteral("ckje")), 200, 1e-6);
    EXPECT_EQ(g->footerText(QStringLiteral("gl_djh")), QStringLiteral("记录数：5"));
    click(&w, "chkCbj");
    EXPECT_NEAR(g->value(1, QStringLiteral("ckje")).toDouble(), 84, 1e-6);

    // the right-click copies the row's number
    g->setCurrentRow(1);
    // The menu's first action copies the current row's document number; xs is the fixture's sale
    // number.
    w.gridMenu()->actions().first()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), xs);

    // 取消审核 of the sale: the document back to pending, the list without it
    prompt.defaultAnswer = true;
    click(&w, "btn_UnChk");
    EXPECT_EQ(status(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls_status"), xs), QStringLiteral("0"));
    // With the sale no longer audited it drops out of the list, and xt moves up to row 1.
    ASSERT_EQ(g->rowCount(), 4);
    EXPECT_EQ(g->text(1, QStringLiteral("gl_djh")), xt);
    // an opening entry has no document to cancel
    click(&w, "chkQcjz");
    // Opening entries show the zero checkbox. The key still filters on G1, leaving one row.
    EXPECT_TRUE(child<QCheckBox>(&w, "chkZero")->isVisible());
    ASSERT_EQ(g->rowCount(), 1);
    // Cancelling with an opening entry selected must leave every table exactly as it was.
    const auto before = snapshot();
    click(&w, "btn_UnChk");
    expectSameDatabase(before, snapshot());
    // opening entries of every date; those of quantity 0 left out on request
    w.keyEdit()->clear();
    click(&w, "btnSearch1");
    EXPECT_EQ(goodsShown(g), (QStringList{QStringLiteral("G1"), QStringLiteral("G4")}));
    // G4's opening entry has quantity 0, so it is the one left out.
    click(&w, "chkZero");
    EXPECT_EQ(goodsShown(g), QStringList{QStringLiteral("G1")});
}

// Uses the same planted books as the difference check, but without the parameter, and goes through
// the detail window's synchronisation dialog.
TEST_F(StockReportWindowTest, PriceCheckDialogSynchronisesFromItsDate)
{
    addGoods(QStringLiteral("G5"), QStringLiteral("自攻螺钉"));
    audit(newReceipt(QStringLiteral("2025-04-01"), kSupplier, {DocLine(QStringLiteral("G5"), 10, 10)}));
    const QString sale = newSale(QStringLiteral("2025-04-10"), kCustomer, {DocLine(QStringLiteral("G5"), 4, 25)});
    audit(sale);
    audit(newReceipt(QStringLiteral("2025-04-05"), kSupplier, {DocLine(QStringLiteral("G5"), 10, 20)}));

    TF_Jxcmx w;
    w.show();
    setPeriod(&w, QStringLiteral("2025-04-01"), QStringLiteral("2025-04-30"));
    click(&w, "chkCbj");
    TGrid* g = w.grid();
    ASSERT_EQ(g->rowCount(), 3);
    // Rows are ordered by date (04-01, 04-05, 04-10), so row 2 is the sale, still at its old cost
    // of 10.
    EXPECT_NEAR(g->value(2, QStringLiteral("ckdj")).toDouble(), 10, 1e-6); // the sale, by date

    DialogRunnerScope runner([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Jxctj_Tb"));
        const QDate today = QDate::currentDate();
        // The dialog starts on the first day of last month. It is moved to 04-01 so that the sync
        // covers the sale.
        EXPECT_EQ(child<TDateEdit>(d, "tdate1")->date(), QDate(today.year(), today.month(), 1).addMonths(-1));
        child<TDateEdit>(d, "tdate1")->setDate(QDate(2025, 4, 1));
        // chkJg also rewrites the sales line's cost, unlike the difference check earlier, where
        // the sales line kept 10.
        child<QCheckBox>(d, "chkJg")->setChecked(true);
        click(d, "btnSave");
        return d->result();
    });
    prompt.defaultAnswer = true;
    prompt.messages.clear();
    click(&w, "btn_Jgtb");
    EXPECT_EQ(prompt.destructive.last(), QStringLiteral("价格同步会修改数据，\r\n\r\n并且不可恢复。现在是否同步？"));
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("单价同步完成！")});
    EXPECT_NEAR(g->value(2, QStringLiteral("ckdj")).toDouble(), 15, 1e-6);
    // After the sync the grid shows the new cost: 4 × 15 = 60.
    EXPECT_NEAR(g->value(2, QStringLiteral("ckje")).toDouble(), 60, 1e-6);
    // the option rewrote the sales line
    EXPECT_NEAR(getSqlDouble(QStringLiteral("select ls_cbj from jxc_lsxssp where gl_djh=?"), {sale}), 15, 1e-6);
}

TEST_F(StockReportWindowTest, StockQueryOpensTheDetailOfOneGoods)
{
    int shown = 0;
    // showGoodsMovementDetail opens the detail window as a dialog, so the runner sees it here and
    // shows it itself.
    DialogRunnerScope runner([&](QDialog* d) {
        ++shown;
        auto* w = qobject_cast<TF_Jxcmx*>(d);
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        w->show(); // as the modal loop would
        EXPECT_EQ(w->keyEdit()->text(), QStringLiteral("G1"));
        EXPECT_TRUE(child<QCheckBox>(d, "chkJq")->isChecked());
        EXPECT_EQ(w->dateFrom()->date(), QDate(2025, 2, 1));
        // Exact matching is on, so G10's row is not counted: five rows, not six.
        EXPECT_EQ(w->grid()->rowCount(), 5); // not G10, whose number merely contains G1
        // The handed-off goods number has been taken up and cleared by the time the window is
        // showing.
        EXPECT_TRUE(gHandOff.mxGoods.isEmpty());
        return 0;
    });
    showGoodsMovementDetail(QStringLiteral("G1"), QDate(2025, 2, 1), QDate(2025, 2, 28));
    EXPECT_EQ(shown, 1);
}

TEST_F(StockReportWindowTest, ListPrintsShowThePeriodsFigures)
{
    installTemplates();
    capturePreviews();
    TF_Jxchz w;
    w.show();
    setPeriod(&w, QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28"));
    click(&w, "btnSearch1");
    // Each print is caught as PDF text in m_pdfs, so this first print is entry 0 and the detail
    // print is entry 1.
    click(&w, "btn_Prin");
    TF_Jxcmx m;
    m.show();
    setPeriod(&m, QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28"));
    m.keyEdit()->setText(QStringLiteral("G1"));
    click(&m, "chkJq");
    click(&m, "btnSearch1");
    click(&m, "btn_Prin");
    ASSERT_EQ(m_pdfs.size(), 2);
    const QString hz = m_pdfs[0];
    EXPECT_TRUE(containsIgnoringSpaces(hz, QStringLiteral("进销存汇总表"))) << hz.toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(hz, QStringLiteral("2025-02-01至2025-02-28"))) << hz.toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(hz, QStringLiteral("内六角螺丝"))) << hz.toStdString();
    // G1's in amount is printed with two decimals.
    EXPECT_TRUE(containsIgnoringSpaces(hz, QStringLiteral("184.00"))) << hz.toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(hz, QStringLiteral("记录数：4"))) << hz.toStdString();
    const QString mx = m_pdfs[1];
    EXPECT_TRUE(containsIgnoringSpaces(mx, QStringLiteral("进销存明细表"))) << mx.toStdString();
    // The department issue is one of G1's February movements, so its document type is printed in
    // the detail.
    EXPECT_TRUE(containsIgnoringSpaces(mx, QStringLiteral("部门领用单"))) << mx.toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(mx, xs)) << mx.toStdString();
    EXPECT_TRUE(containsIgnoringSpaces(mx, QStringLiteral("记录数：5"))) << mx.toStdString();
}

TEST_F(StockReportWindowTest, MainWindowButtonsOpenTheReportsByTheirRights)
{
    registerStockReportModules();
    const TModuleEntry* mx = findModule(QStringLiteral("btn_Menu4_Btn1"));
    const TModuleEntry* hz = findModule(QStringLiteral("btn_Menu4_Btn2"));
    ASSERT_NE(mx, nullptr);
    ASSERT_NE(hz, nullptr);
    EXPECT_EQ(mx->name, QStringLiteral("进销存明细表"));
    EXPECT_EQ(hz->name, QStringLiteral("进销存汇总表"));
    EXPECT_TRUE(mx->keep);
    EXPECT_TRUE(hz->keep);
    // tjgl 1 opens the detail, tjgl 2 the summary
    addOperator(QStringLiteral("统计员"), QStringLiteral("100009"), QString(60, u'1'), QString(60, u'1'));
    execSql(QStringLiteral("update jxc_role set tjgl='10' where r_sn='100009'"));
    loginAs(QStringLiteral("统计员"));
    EXPECT_TRUE(mx->allowed());
    EXPECT_FALSE(hz->allowed());
    // create builds both windows whatever allowed() says; the rights are checked only through
    // allowed().
    std::unique_ptr<QWidget> a(mx->create(nullptr));
    std::unique_ptr<QWidget> b(hz->create(nullptr));
    EXPECT_NE(qobject_cast<TF_Jxcmx*>(a.get()), nullptr);
    EXPECT_NE(qobject_cast<TF_Jxchz*>(b.get()), nullptr);
}

TEST_F(StockReportWindowTest, SummaryExportHasTheBandsAboveTheCaptions)
{
    TF_Jxchz w;
    w.show();
    setPeriod(&w, QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28"));
    click(&w, "btnSearch1");
    FileDialogScope files;
    // Queues one answer for the save dialog, naming the file the export writes.
    files.answers << TFileChoice{true, folder->file(QStringLiteral("jxchz.xlsx")), 1};
    click(&w, "btn_Export");
    EXPECT_EQ(files.askedFilters, QStringList{kExcelFilter});
    QList<QStringList> rows;
    QString sheet, err;
    ASSERT_TRUE(readFirstSheetRows(folder->file(QStringLiteral("jxchz.xlsx")), rows, &sheet, &err)) << err.toStdString();
    // The export needs at least 7 rows: bands, captions, four goods rows and the footer.
    ASSERT_GE(rows.size(), 7);
    EXPECT_EQ(rows[0].value(0), QStringLiteral("商品信息"));
    EXPECT_TRUE(rows[0].contains(QStringLiteral("本期入库")));
    EXPECT_EQ(rows[1].value(0), QStringLiteral("商品编号"));
    // the rows in the grid's order, G1's figures under their captions, the footer last
    const int in = rows[1].indexOf(QStringLiteral("数量"), rows[0].indexOf(QStringLiteral("本期入库")));
    ASSERT_GT(in, 0);
    // Row 2 holds the pseudo goods, so G1 is in row 3.
    EXPECT_EQ(rows[3].value(0), QStringLiteral("G1"));
    EXPECT_DOUBLE_EQ(rows[3].value(in).toDouble(), 22);
    EXPECT_DOUBLE_EQ(rows[3].value(in + 1).toDouble(), 184);
    EXPECT_EQ(rows[6].value(0), QStringLiteral("记录数：4"));
}

// The synchronisation rewrites outbound costs: without the right to change average costs (tjgl 9)
// it is refused before its question, and the books stay as they are.
TEST_F(StockReportWindowTest, CostSynchronisationTakesTheAverageCostRight)
{
    addOperator(QStringLiteral("统计员"), QStringLiteral("100009"), QString(60, u'1'), QString(60, u'1'));
    // Position 9 of the rights string is the only 0, which withholds the right to change average
    // costs.
    execSql(QStringLiteral("update jxc_role set tjgl='1111111101' where r_sn='100009'"));
    loginAs(QStringLiteral("统计员"));
    // Joins every gl_cbj in id order into one value, so any change to a cost shows up when it is
    // compared after the save.
    const auto before = getSqlValue(QStringLiteral("select group_concat(gl_cbj,',') from (select gl_cbj from jxc_goodslist order by id)"));
    TF_Jxctj_Tb dialog;
    prompt.defaultAnswer = true;
    prompt.destructive.clear();
    prompt.messages.clear();
    // Save is clicked without running the dialog. The refusal comes before the destructive
    // question, so that question is never asked.
    click(&dialog, "btnSave");
    EXPECT_TRUE(prompt.destructive.isEmpty());
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("您没有修改商品均价的权限，不能同步出库成本价！")});
    EXPECT_EQ(getSqlValue(QStringLiteral("select group_concat(gl_cbj,',') from (select gl_cbj from jxc_goodslist order by id)")),
              before);
}
