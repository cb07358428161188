// Keys that act where a clerk expects them to, and dialogs that open where the clerk looks:
// Enter on a document's line opens its line dialog in every kind, the stocktaking's keys work on
// its entry tab only, and 增加商品 opens over its window at the size it keeps. Every key goes
// where the focus is (keyboard_kit.h).
#include "keyboard_kit.h"

#include "basicdata/spxxgl.h"
#include "core/common/paths.h"
#include "core/documents/stocktaking.h"
#include "forms/docwindow.h"
#include "inbound/cgjh.h"
#include "inbound/scrk.h"
#include "outbound/bmly.h"
#include "outbound/spxs.h"
#include "shell/modules.h"
#include "shell/skin.h"
#include "stock/kcpd.h"
#include "widgets/appsetup.h"
#include "widgets/grid.h"

#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

using namespace kbd;

namespace {

// The program's default skin, as the main window applies it, for the test's lifetime.
class SkinScope
{
public:
    SkinScope()
    {
        const QString from = QStringLiteral(ORV_SOURCE_DIR "/resources/skinfiles/");
        QDir().mkpath(programPath(QStringLiteral("skinfiles")));
        for (const QString& skin : skinNames())
            QFile::copy(from + skin + QStringLiteral(".qss"), skinFilePath(skin));
        EXPECT_EQ(changeSkin(kDefaultSkin), kDefaultSkin);
    }
    ~SkinScope()
    {
        qApp->setStyleSheet(QString());
        applyProgramFontSize(kDefaultFontSize);
    }
    SkinScope(const SkinScope&) = delete;
    SkinScope& operator=(const SkinScope&) = delete;
};

} // namespace

// Enter on a line of the entry tab opens its line dialog (修改) as a double-click does, in every
// kind; in a kind that takes figures typed into the lines, the Enter that ends a cell's figure
// stays the cell's.
TEST_F(KeyboardTest, EnterOnALineOpensItsLineDialogInEveryKind)
{
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 50, 4);
    struct Case
    {
        const char* name;
        std::function<TDocWindow*()> make;
        QString partnerField, partnerText, picker, lineDialog; // no picker: the line is scanned
    };
    const QList<Case> cases = {
        {"purchase", [] { return new TF_Cgjh; }, QString(), QString(), QString(), QStringLiteral("F_Cgjh_Sele")},
        {"purchase return", [] { return newPurchaseReturnWindow(); }, QStringLiteral("tghs"), kSupplier,
         QStringLiteral("F_Cgth_Add"), QStringLiteral("F_Cgth_Sele")},
        {"production", [] { return new TF_Scrk; }, QString(), QString(), QStringLiteral("F_Scrk_Add"), QStringLiteral("F_Scrk_Sele")},
        {"sale", [] { return new TF_Spxs; }, QString(), QString(), QString(), QStringLiteral("F_Spxs_Sele")},
        {"sales return", [] { return newSalesReturnWindow(); }, QStringLiteral("tkh"), kCustomer, QStringLiteral("F_Xsth_Add"),
         QStringLiteral("F_Xsth_Sele")},
        {"department issue", [] { return new TF_Bmly; }, QString(), QString(), QStringLiteral("F_Bmly_Add"),
         QStringLiteral("F_Bmly_Sele")},
        {"stocktaking", [] { return new TF_Kcpd; }, QString(), QString(), QString(), QStringLiteral("F_Kcpd_Sele")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TDocWindow> w(c.make());
        activate(w.get());
        if (QLatin1String(c.name) == QLatin1String("stocktaking")) {
            // (a sheet is counted in its picker's basket)
            ASSERT_TRUE(stocktakingPickerAddDirect({QStringLiteral("A")}, w->entryNumber()).ok);
            ASSERT_TRUE(commitStocktakingBasket(&w->entryDoc(), QString()).ok);
            w->openGridViewData();
        } else if (c.picker.isEmpty()) {
            scanKeys(QStringLiteral("6901"));
        } else {
            if (!c.partnerField.isEmpty()) {
                ASSERT_TRUE(tabTo(c.partnerField, true));
                type(c.partnerText);
                press(Qt::Key_Return);
                ASSERT_FALSE(w->partnerPanelOpen());
            }
            KeyRunner run;
            addALineByKeys(run, c.picker, c.lineDialog);
            // the goods button has the focus after the partner; elsewhere F2 opens the picker
            press(focused() == w->btn(QStringLiteral("btnOldGoods")) ? Qt::Key_Space : Qt::Key_F2);
            ASSERT_EQ(run.seen, (QStringList{c.picker, c.lineDialog}));
        }
        TGrid* lines = w->entryGrid();
        ASSERT_EQ(lines->rowCount(), 1);
        lines->setFocus();
        ASSERT_EQ(focused(), lines->view());

        KeyRunner open;
        open.on(c.lineDialog, [](QDialog* d) {
            press(Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
        });
        press(Qt::Key_Return);
        EXPECT_EQ(open.seen, QStringList{c.lineDialog}) << "Enter on the line opened nothing";
        EXPECT_EQ(lines->rowCount(), 1);
        EXPECT_EQ(focused(), lines->view()) << focusName().toStdString();

        const int qty = lines->columnIndex(w->kind().lineQty);
        if (qty >= 0 && (lines->view()->model()->flags(lines->view()->model()->index(0, qty)) & Qt::ItemIsEditable)) {
            // a figure typed into the quantity's cell: its Enter ends the figure, no dialog
            KeyRunner none;
            lines->view()->setCurrentIndex(lines->view()->model()->index(0, qty));
            type(QStringLiteral("7"));
            press(Qt::Key_Return);
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_TRUE(none.seen.isEmpty()) << none.seen.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(lines->text(0, w->kind().lineQty), QStringLiteral("7"));
        }
        // (the lines are left to the next opening: no question at the close)
        lines->close();
        w->hide();
    }
}

// 库存盘点's keys work on its entry tab only: F2 picks goods, F5 saves and Esc closes there (with
// the window's question while the sheet has unsaved lines); on the pending and query tabs no key
// does anything, whatever control of theirs has the focus.
TEST_F(KeyboardTest, TheStocktakingsKeysWorkOnItsEntryTabOnly)
{
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    goods(QStringLiteral("B"), 5, 9, QStringLiteral("6902"));
    addOpening(QStringLiteral("A"), dayText(-30), 50, 4);
    addOpening(QStringLiteral("B"), dayText(-30), 50, 4);
    // a sheet in each list: audited (the query tab) and pending (the pending tab)
    auditedStocktaking(dayText(-20), {DocLine(QStringLiteral("A"), 48)});
    {
        TEntryDoc pending{provisionalNumber(stocktakingKind(), dayText(0)), dayText(0)};
        ASSERT_TRUE(stocktakingPickerAddDirect({QStringLiteral("B")}, pending.number).ok);
        ASSERT_TRUE(commitStocktakingBasket(&pending, QString()).ok);
        const TStocktakingSaveResult saved = saveStocktaking(pending, QString());
        ASSERT_TRUE(saved.outcome.ok) << qPrintable(saved.outcome.message);
        ASSERT_FALSE(saved.audited);
    }
    const QString sheets = QStringLiteral("select count(*) from jxc_kcpd");
    const int sheetCount = getSqlValue(sheets).toInt();

    // the entry sheet with an unsaved line
    TF_Kcpd w;
    activate(&w);
    ASSERT_TRUE(stocktakingPickerAddDirect({QStringLiteral("A")}, w.entryNumber()).ok);
    ASSERT_TRUE(commitStocktakingBasket(&w.entryDoc(), QString()).ok);
    w.openGridViewData();
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);

    for (int tab : {1, 2}) {
        SCOPED_TRACE(tab);
        press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(w.tabs()->currentIndex(), tab);
        ASSERT_NE(focused(), nullptr);
        ASSERT_EQ(focused()->window(), &w);
        prompt.messages.clear();
        prompt.questions.clear();
        KeyRunner none;
        YesNoCancelScope answers;
        for (int key : {Qt::Key_Escape, Qt::Key_F5, Qt::Key_F2, Qt::Key_F8, Qt::Key_F9}) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            press(key);
            EXPECT_TRUE(w.isVisible()) << "the key closed the window";
            EXPECT_EQ(w.tabs()->currentIndex(), tab);
        }
        EXPECT_TRUE(none.seen.isEmpty()) << none.seen.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(answers.questions.isEmpty()) << answers.questions.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(prompt.questions.isEmpty()) << prompt.questions.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(getSqlValue(sheets).toInt(), sheetCount) << "nothing saved";
    }

    // back on the entry tab the keys work
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(w.tabs()->currentIndex(), 0);
    ASSERT_NE(focused(), nullptr);
    ASSERT_EQ(focused()->window(), &w);
    {
        KeyRunner run;
        run.on(QStringLiteral("F_Kcpd_Add"), [](QDialog*) { press(Qt::Key_Escape); });
        press(Qt::Key_F2);
        EXPECT_EQ(run.seen, QStringList{QStringLiteral("F_Kcpd_Add")}) << "F2 opens the goods picker";
    }
    prompt.questions.clear();
    prompt.answers = {false};
    press(Qt::Key_F5);
    EXPECT_EQ(prompt.questions.size(), 1) << "F5 asks the save question";
    EXPECT_EQ(getSqlValue(sheets).toInt(), sheetCount) << "answered 否";
    YesNoCancelScope answers;
    answers.answers = {TAnswer::Cancel, TAnswer::No};
    press(Qt::Key_Escape);
    EXPECT_EQ(answers.questions, QStringList{QStringLiteral("当前单据还未保存，是否保存？")});
    EXPECT_TRUE(w.isVisible()) << "取消 keeps it open";
    press(Qt::Key_Escape);
    EXPECT_EQ(answers.questions.size(), 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_kcpdsp where gl_djh=?"), {w.entryNumber()}).toInt(), 0)
        << "否 discards the unsaved lines";
}

// 增加商品 (F8 in the goods list, in the program's skin) has its final size when it is shown, so
// it stays where it was placed over its window: a dialog that grew after it was shown was put
// at the screen's corner by the window manager, its title bar off the screen.
TEST_F(KeyboardTest, TheNewGoodsDialogOpensOverItsWindowAtTheSizeItKeeps)
{
    SkinScope skin;
    registerGoodsModules();
    TF_Spxxgl list;
    list.resize(1000, 640);
    activate(&list);
    int shown = 0;
    DialogRunnerScope runner([&](QDialog* d) {
        ++shown;
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Spxxgl_Add"));
        d->show();
        // the size and place the window system maps it with
        const QRect shownAt = d->geometry();
        QApplication::setActiveWindow(d);
        QApplication::processEvents();
        // what the event loop still had for it (the skin's and the fields' late work)
        QTest::qWait(50);
        EXPECT_EQ(d->size(), shownAt.size()) << "the dialog changed its size after it was shown";
        EXPECT_EQ(d->geometry(), shownAt);
        // placed over its window: its middle is the window's, as far as the screen lets it be
        const QRect screen = d->screen()->availableGeometry();
        const QPoint middle = list.frameGeometry().center();
        const int x = qBound(screen.left(), middle.x() - d->width() / 2, qMax(screen.left(), screen.right() - d->width()));
        const int y = qBound(screen.top(), middle.y() - d->height() / 2, qMax(screen.top(), screen.bottom() - d->height()));
        EXPECT_NEAR(d->geometry().center().x(), x + d->width() / 2, 12);
        EXPECT_NEAR(d->geometry().center().y(), y + d->height() / 2, 45);
        EXPECT_EQ(focusName(), QStringLiteral("g_name"));
        press(Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
        return d->result();
    });
    press(Qt::Key_F8);
    EXPECT_EQ(shown, 1);
}
