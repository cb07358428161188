// Every document window, on every tab and in every skin, fits a maximized window on a 1024×768
// screen (about 1024×740 once the title bar is taken): its layout's minimum never asks for more,
// so no control is cut off or pushed out of reach on the smallest screens the clerks use, at the
// default font size and at 10号, the largest the parameters offer without advising against it.
#include "screen_fit.h"
#include "test_ledger_fixture.h"

#include "core/paths.h"
#include "core/session.h"
#include "inbound/cgjh.h"
#include "inbound/cgth.h"
#include "inbound/scrk.h"
#include "shell/skin.h"
#include "stock/kcpd.h"
#include "widgets/appsetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <cstdio>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 740;

// The visible push buttons of a page whose caption does not fit the room the button gives it.
QStringList cutButtons(QWidget* page)
{
    QStringList cut;
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        const int need = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&')));
        if (need > room)
            cut << QStringLiteral("%1 「%2」 %3/%4").arg(b->objectName(), b->text()).arg(need).arg(room);
    }
    return cut;
}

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
            EXPECT_EQ(cutButtons(tabs->widget(i)), QStringList()) << qPrintable(tabs->tabText(i));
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

INSTANTIATE_TEST_SUITE_P(DocWindows, ScreenFitTest, ::testing::ValuesIn(allWindowCases()),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name); });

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

INSTANTIATE_TEST_SUITE_P(ListWindows, ListScreenFitTest, ::testing::ValuesIn(listWindowCases()),
                         [](const ::testing::TestParamInfo<TListCase>& i) { return std::string(i.param.name); });

} // namespace
