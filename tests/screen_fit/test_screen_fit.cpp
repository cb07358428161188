// Every document window, on every tab and in every skin, fits a maximized window on a 1024×768
// screen (about 1024×740 once the title bar is taken): its layout's minimum never asks for more,
// so no control is cut off or pushed out of reach on the smallest screens the clerks use, at the
// default font size and at 10号, the largest the parameters offer without advising against it.
#include "fit_checks.h"
#include "screen_fit.h"
#include "test_ledger_fixture.h"

#include "core/common/paths.h"
#include "core/admin/session.h"
#include "inbound/cgjh.h"
#include "inbound/cgth.h"
#include "inbound/scrk.h"
#include "shell/skin.h"
#include "stock/kcpd.h"
#include "widgets/grid.h"
#include "forms/goodspicker.h"
#include "forms/formkit.h"
#include <QLabel>
#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include "widgets/dateedit.h"
#include "widgets/appsetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <cstdio>

// What is cut, one item a line.
static ::testing::AssertionResult nothingCut(const QStringList& cut)
{
    if (cut.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n" << qPrintable(cut.join(QLatin1Char('\n')));
}
#define EXPECT_NOTHING_CUT(list) EXPECT_TRUE(nothingCut(list))

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 740;

QList<WindowCase> allWindowCases()
{
    QList<WindowCase> cases = {windowCase<TF_Cgjh>("TF_Cgjh"), windowCase<TF_Cgth>("TF_Cgth"),
                               windowCase<TF_Scrk>("TF_Scrk"), windowCase<TF_Sctk>("TF_Sctk")};
    cases += outboundWindowCases();
    cases << windowCase<TF_Kcpd>("TF_Kcpd");
    return cases;
}

// The books of a new account set, every optional control shown, the skins in the program folder.
class FitTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // prices, barcodes, units and the sales window's wallet payment
        gSession.canSeeJj = true;
        gSession.canSeeSj = true;
        setParam(QStringLiteral("cs_barcode"), 1);
        setParam(QStringLiteral("cs_fzdw"), 1);
        setParam(QStringLiteral("cs_wxzf"), 1);
        setParam(QStringLiteral("cs_mchid"), QStringLiteral("1900000001"));
        setParam(QStringLiteral("cs_key"), QStringLiteral("k"));
        // the skins as the program applies them, from the program folder
        const QString from = QStringLiteral(ORV_SOURCE_DIR "/resources/skinfiles/");
        QDir().mkpath(programPath(QStringLiteral("skinfiles")));
        for (const QString& skin : skinNames())
            QFile::copy(from + skin + QStringLiteral(".qss"), skinFilePath(skin));
    }
    // A shop's day: goods with long codes and names, a supplier, a customer, and every kind of
    // document audited today, so the lists show rows as wide as a clerk's.
    static void seedDay()
    {
        const QString today = dayText(0);
        const QStringList goods = {QStringLiteral("6901234567892"), QStringLiteral("CS2026120001"), QStringLiteral("CS2026120002")};
        addGoods(goods[0], QStringLiteral("可口可乐 330ml 罐装 (24罐/箱)"));
        addGoods(goods[1], QStringLiteral("康师傅红烧牛肉面 五连包"));
        addGoods(goods[2], QStringLiteral("农夫山泉 550ml"));
        execSql(QStringLiteral("update jxc_goods set gg_name='330ml×24', g_jj=1234.56, g_sj=1888.88"));
        addSupplier(QStringLiteral("200001"), QStringLiteral("杭州西湖食品饮料批发有限公司"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("宁波北仑区便民超市连锁店"));
        QList<DocLine> lines;
        for (const QString& g : goods)
            lines << DocLine(g, 1200, 1234.56);
        audit(newReceipt(today, QStringLiteral("200001"), lines, 1, 100));
        audit(newPurchaseReturn(today, QStringLiteral("200001"), {DocLine(goods[0], 2, 1234.56)}));
        QList<DocLine> sold;
        for (const QString& g : goods)
            sold << DocLine(g, 120, 1888.88);
        audit(newSale(today, QStringLiteral("300001"), sold, 1, 50));
        audit(newSalesReturn(today, QStringLiteral("300001"), {DocLine(goods[1], 3, 1888.88)}));
        auditedProduction(QStringLiteral("SC"), today, {DocLine(goods[2], 100, 3.25)});
        const QString issue = auditedDeptIssue(today, {DocLine(goods[0], 10), DocLine(goods[1], 5)});
        auditedDeptReturn(today, issue, {DocLine(goods[0], 2)});
        auditedStocktaking(today, {DocLine(goods[2], 1190)});
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        applyProgramFontSize(kDefaultFontSize);
        LedgerTest::TearDown();
    }
    // the parameters' font size (8 + size) applied as the main window applies it at login
    static void useFontSize(int size)
    {
        setParam(QStringLiteral("cs_cs031"), size);
        applyProgramFontSize(gParams.fontSize);
    }
};

class ScreenFitTest : public FitTest, public ::testing::WithParamInterface<WindowCase>
{
};

TEST_P(ScreenFitTest, EveryTabFitsA1024By768ScreenInEverySkin)
{
    const WindowCase& c = GetParam();
    // 8号 (the default) in the default skin, 10号 in every skin; a window takes the size of the
    // parameters when it is activated
    QList<QPair<QString, int>> looks = {{kDefaultSkin, 0}};
    for (const QString& skin : skinNames())
        looks.append({skin, 2});
    for (const auto& [skin, size] : looks) {
        SCOPED_TRACE(qPrintable(skin + QStringLiteral(" %1号").arg(size + 8)));
        ASSERT_EQ(changeSkin(skin), skin);
        useFontSize(size);
        std::unique_ptr<TDocWindow> w = c.make();
        w->resize(1000, 640);
        w->show();
        QApplication::processEvents();
        // the entry tab's buttons of a document with lines
        for (const char* name : {"btnModi", "btnDele", "btnPrint"})
            w->btn(QLatin1String(name))->show();
        QApplication::processEvents();
        // the window is not made wider than the screen on its way up
        EXPECT_LE(w->width(), kScreenWidth);
        QTabWidget* tabs = w->tabs();
        ASSERT_GE(tabs->count(), 3);
        // the window asks for its widest and tallest page plus the tab bar, the frame and the margins
        QList<QSize> pages;
        QSize largest;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            pages << tabs->widget(i)->minimumSizeHint();
            EXPECT_NOTHING_CUT(cutButtons(tabs->widget(i))) << qPrintable(tabs->tabText(i));
            largest = largest.expandedTo(pages.last());
        }
        const QSize whole = w->minimumSizeHint();
        const QSize around = whole - largest;
        for (int i = 0; i < tabs->count(); ++i) {
            const QSize need = pages[i] + around;
            if (skin == kDefaultSkin)
                std::printf("%s %d号 %s: %d×%d\n", c.name, size + 8, qPrintable(tabs->tabText(i)), need.width(), need.height());
            EXPECT_LE(need.width(), kScreenWidth) << qPrintable(tabs->tabText(i));
            EXPECT_LE(need.height(), kScreenHeight) << qPrintable(tabs->tabText(i));
        }
        EXPECT_LE(whole.width(), kScreenWidth);
        EXPECT_LE(whole.height(), kScreenHeight);
        EXPECT_LE(w->width(), kScreenWidth);
    }
}

// On a maximized window of the 1024×768 screen, the query tab's lists (every view, and the lines
// of the document chosen) show their codes, numbers, dates and amounts whole wherever the list
// has the room, at 8号 and 10号.
TEST_P(ScreenFitTest, QueryListsShowTheirColumnsWhole)
{
    seedDay();
    for (int size : {0, 2}) {
        SCOPED_TRACE(size + 8);
        ASSERT_EQ(changeSkin(kDefaultSkin), kDefaultSkin);
        useFontSize(size);
        std::unique_ptr<TDocWindow> w = GetParam().make();
        w->resize(kScreenWidth, kScreenHeight);
        w->show();
        QApplication::processEvents();
        w->tabs()->setCurrentIndex(2);
        w->setQueryRange(dayText(-1), dayText(0));
        for (TDocWindow::QueryView v : {TDocWindow::QueryView::DocList, TDocWindow::QueryView::Summary,
                                        TDocWindow::QueryView::Detail}) {
            w->setQueryView(v);
            w->runQuery();
            QApplication::processEvents();
            if (TGrid* g = w->queryGrid(); g && g->rowCount() > 0)
                g->setCurrentRow(0);
            QApplication::processEvents();
            EXPECT_NOTHING_CUT(cutColumns(w->tabs()->widget(2))) << int(v);
            keepShot(w.get(), QStringLiteral("%1_query%2_%3").arg(QLatin1String(GetParam().name)).arg(int(v)).arg(size + 8));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DocWindows, ScreenFitTest, ::testing::ValuesIn(allWindowCases()),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

// The goods picker of each window, as it opens on a 1024×768 screen: the goods list shows code,
// name, unit, price and stock whole, so does the basket with two goods in it, and the steps name
// what this basket lets the clerk change (the production pickers show their two hints instead).
TEST_P(ScreenFitTest, GoodsPickerShowsItsListsWhole)
{
    static const QHash<QString, QString> steps = {
        {QStringLiteral("TF_Cgjh"), QStringLiteral("修改进价和数量")},  {QStringLiteral("TF_Cgth"), QStringLiteral("修改进价和数量")},
        {QStringLiteral("TF_Spxs"), QStringLiteral("修改单价和数量")},  {QStringLiteral("TF_Xsth"), QStringLiteral("修改价格和数量")},
        {QStringLiteral("TF_Bmly"), QStringLiteral("修改领用数量")},    {QStringLiteral("TF_Bmth"), QStringLiteral("修改退回数量")},
        {QStringLiteral("TF_Kcpd"), QStringLiteral("输入盘点数量")}};
    seedDay();
    for (int size : {0, 2}) {
        SCOPED_TRACE(size + 8);
        ASSERT_EQ(changeSkin(kDefaultSkin), kDefaultSkin);
        useFontSize(size);
        std::unique_ptr<TDocWindow> w = GetParam().make();
        w->resize(kScreenWidth, kScreenHeight);
        w->show();
        QApplication::processEvents();
        int pickers = 0;
        DialogRunnerScope runner([&](QDialog* d) {
            auto* p = qobject_cast<TGoodsPicker*>(d);
            if (!p)
                return int(QDialog::Rejected);
            ++pickers;
            // init() makes it no larger than the screen: 1008×620 on 1024×768
            p->resize(kScreenWidth - 16, 620);
            p->show();
            QApplication::processEvents();
            TGrid* goods = p->goodsGrid();
            EXPECT_GE(goods->rowCount(), 2);
            QStringList cut;
            for (const char* f : {"g_sn", "g_name", "dw_name", "g_jj", "kc_sl"}) {
                const int i = goods->columnIndex(QLatin1String(f));
                if (i >= 0 && goods->isColumnVisible(QLatin1String(f)) && goods->columnWidth(QLatin1String(f)) < columnNeed(goods, i))
                    cut << QStringLiteral("%1 %2/%3").arg(QLatin1String(f)).arg(columnNeed(goods, i)).arg(goods->columnWidth(QLatin1String(f)));
            }
            EXPECT_NOTHING_CUT(cut) << "goods list";
            goods->selectRow(0, false);
            goods->selectRow(1, true);
            p->btnAddSelectedClick();
            QApplication::processEvents();
            EXPECT_GE(p->basketGrid()->rowCount(), 1);
            EXPECT_NOTHING_CUT(cutColumns(p->basketGrid()->parentWidget())) << "basket";
            EXPECT_NOTHING_CUT(cutButtons(p));
            keepShot(p, QStringLiteral("%1_picker_%2").arg(QLatin1String(GetParam().name)).arg(size + 8));
            auto* label = p->findChild<QLabel*>(QStringLiteral("lblHint"));
            EXPECT_NE(label, nullptr);
            if (label && steps.contains(QLatin1String(GetParam().name))) {
                EXPECT_TRUE(label->text().contains(QStringLiteral("第三步：") + steps.value(QLatin1String(GetParam().name))))
                    << qPrintable(label->text());
            }
            p->btnDeleteAllClick();
            return int(QDialog::Rejected);
        });
        if (QLatin1String(GetParam().name) == QLatin1String("TF_Bmth")) {
            // the return picker lists the open issue lines of the department chosen: the issue's
            w->showPartnerPanel(QString());
            QApplication::processEvents();
            ASSERT_TRUE(w->partnerPanelOpen());
            bool found = false;
            for (TGrid* g : w->findChildren<TGrid*>())
                for (const QString& f : g->isVisible() && g != w->entryGrid() ? g->fields() : QStringList())
                    found = found || g->locate(f, QStringLiteral("100003"));
            ASSERT_TRUE(found);
            w->takePartner();
        }
        w->btnOldGoodsClick();
        EXPECT_EQ(pickers, 1);
    }
}

// The list, statistics and statement windows, in the default skin at 8号 and 10号.
class ListScreenFitTest : public FitTest, public ::testing::WithParamInterface<TListCase>
{
};

TEST_P(ListScreenFitTest, FitsA1024By768Screen)
{
    for (int size : {0, 2}) {
        SCOPED_TRACE(size + 8);
        ASSERT_EQ(changeSkin(kDefaultSkin), kDefaultSkin);
        useFontSize(size);
        std::unique_ptr<QWidget> w = GetParam().make();
        w->show();
        QApplication::processEvents();
        const QSize need = w->minimumSizeHint();
        std::printf("%s %d号: %d×%d\n", GetParam().name, size + 8, need.width(), need.height());
        EXPECT_LE(need.width(), kScreenWidth);
        EXPECT_LE(need.height(), kScreenHeight);
    }
}

// With a day's documents on the books, the lists show their columns whole wherever they have the
// room, at the window's own size and maximized on the 1024×768 screen.
TEST_P(ListScreenFitTest, ListsShowTheirColumnsWhole)
{
    seedDay();
    for (int size : {0, 2}) {
        SCOPED_TRACE(size + 8);
        ASSERT_EQ(changeSkin(kDefaultSkin), kDefaultSkin);
        useFontSize(size);
        std::unique_ptr<QWidget> w = GetParam().make();
        w->show();
        QApplication::processEvents();
        // the first row chosen, so the lists below it show that row's lines
        for (TGrid* g : w->findChildren<TGrid*>())
            if (g->isVisible() && g->rowCount() > 0 && g->currentRow() < 0)
                g->setCurrentRow(0);
        QApplication::processEvents();
        EXPECT_NOTHING_CUT(cutColumns(w.get()));
        // as it opens on the 1024×768 screen (never wider than the screen less its frame)
        w->resize(std::max(w->width(), kScreenWidth - 16), w->height());
        QApplication::processEvents();
        EXPECT_NOTHING_CUT(cutButtons(w.get())) << "opened";
        w->resize(kScreenWidth, kScreenHeight);
        QApplication::processEvents();
        EXPECT_NOTHING_CUT(cutColumns(w.get())) << "maximized";
        // no button is narrower than its caption or picture
        EXPECT_NOTHING_CUT(cutButtons(w.get()));
        keepShot(w.get(), QStringLiteral("%1_%2").arg(QLatin1String(GetParam().name)).arg(size + 8));
    }
}

INSTANTIATE_TEST_SUITE_P(ListWindows, ListScreenFitTest, ::testing::ValuesIn(listWindowCases()),
                         [](const ::testing::TestParamInfo<TListCase>& i) { return std::string(i.param.name); });

// The price chooser "…" beside the price of the sales and sales return line dialogs shows its sign
// whole (it showed "·" at a fixed 26 dots), as do the dialogs' other buttons, in every skin at the
// default size and at 10号.
TEST_F(FitTest, TheLineDialogsPriceChooserShowsItsSignWhole)
{
    seedDay();
    setParam(QStringLiteral("cs_xgdj"), 1); // the price may be changed: the chooser is on
    for (const QString& skin : skinNames()) {
        for (int size : {0, 2}) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2号").arg(skin).arg(size + 8)));
            ASSERT_EQ(changeSkin(skin), skin);
            useFontSize(size);
            for (const TDialogCase& c : priceChooserDialogCases(QStringLiteral("CS2026120001"), QStringLiteral("300001"))) {
                SCOPED_TRACE(c.name);
                std::unique_ptr<QDialog> d = c.make();
                d->show();
                QApplication::processEvents();
                auto* chooser = d->findChild<QPushButton*>(QStringLiteral("btnPrice"));
                ASSERT_NE(chooser, nullptr);
                EXPECT_TRUE(chooser->isVisible());
                EXPECT_EQ(chooser->text(), QStringLiteral("…"));
                EXPECT_NOTHING_CUT(cutButtons(d.get()));
                keepShot(d.get(), QStringLiteral("%1_%2_%3").arg(QLatin1String(c.name), skin).arg(size + 8));
            }
        }
    }
}

// The date fields' calendar shows all six weeks of a month whole, in every skin at 10号.
TEST_F(FitTest, CalendarPopupShowsItsLastRow)
{
    for (const QString& skin : skinNames()) {
        SCOPED_TRACE(qPrintable(skin));
        ASSERT_EQ(changeSkin(skin), skin);
        useFontSize(2);
        QWidget host;
        auto* edit = new TDateEdit(QDate(2026, 8, 1), &host); // August 2026 spans six weeks
        host.show();
        edit->setFocus();
        QApplication::processEvents();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 6, edit->height() / 2)); // the arrow
        QApplication::processEvents();
        QCalendarWidget* cal = edit->calendarWidget();
        ASSERT_TRUE(cal && cal->isVisible());
        auto* view = cal->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(view, nullptr);
        const int last = view->model()->rowCount() - 1;
        EXPECT_LE(view->rowViewportPosition(last) + view->rowHeight(last), view->viewport()->height())
            << view->rowViewportPosition(last) << "+" << view->rowHeight(last) << " in " << view->viewport()->height();
        keepShot(cal->window(), QStringLiteral("calendar_%1").arg(skin));
        cal->window()->hide();
    }
}

} // namespace
