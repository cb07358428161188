// The keys that finish the clerk's day without a mouse: the menus of lists and trees, the date
// calendar, the goods dialog's order and its numeric fields, the choosers of the boxes, the lists
// of units, colours and shelves, the keys shown on the list buttons, the focus after a refused
// save, and the reminders' first tab. Every key goes where the focus is (keyboard_kit.h).
#include "keyboard_kit.h"

#include "basicdata/spxxgl.h"
#include "core/basicdata/goodsdict.h"
#include "forms/goodspicker.h"
#include "inbound/cgjh.h"
#include "inbound/scrk.h"
#include "shell/admin/admin.h"
#include "shell/modules.h"
#include "stock/categorypanel.h"
#include "stock/kcbj.h"
#include "stock/kccx.h"
#include "widgets/dateedit.h"
#include "widgets/dbtree.h"
#include "widgets/grid.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>

using namespace kbd;

namespace {

QMenu* openMenu()
{
    QApplication::processEvents();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The goods dialog is opened from the goods list with F8; step drives it.
void inGoodsAddDialog(const std::function<void(QDialog*)>& step)
{
    TF_Spxxgl list;
    activate(&list);
    KeyRunner run;
    run.on(QStringLiteral("F_Spxxgl_Add"), step);
    run.on(QStringLiteral("F_Color"), [](QDialog*) { ADD_FAILURE() << "the colour list was not expected"; });
    press(Qt::Key_F8);
    EXPECT_EQ(run.seen.value(0), QStringLiteral("F_Spxxgl_Add"));
}

// The goods dialog with its price levels, colour, shelf and origin rows.
const char* const kEveryGoodsRow[] = {"cs_cs013", "cs_ys", "cs_huojia", "cs_chandi"};

} // namespace

// The menu key and Shift+F10 open a list's or a tree's menu below its current row.
TEST_F(KeyboardTest, ListsAndTreesOpenTheirMenusAtTheCurrentRowFromKeys)
{
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    for (int i = 0; i < 3; ++i)
        (void)newReceipt(dayText(-1), kSupplier, {{QStringLiteral("A"), 1, 5}});

    struct Case
    {
        const char* name;
        TGrid* grid;
        QTreeView* tree;
    };
    TF_Cgjh receipts;
    activate(&receipts);
    receipts.tabs()->setCurrentIndex(1);
    TF_Admin operators;
    TF_Spxxgl goodsList;
    TF_Kccx stock;
    for (QWidget* w : std::initializer_list<QWidget*>{&operators, &goodsList, &stock})
        w->show();
    const QList<Case> cases = {
        {"pending documents", receipts.pendingGrid(), nullptr},
        {"operators", operators.grid(), nullptr},
        {"goods", goodsList.findChild<TGrid*>(QStringLiteral("cxGridView")), nullptr},
        {"stock query", stock.grid(), nullptr},
        {"goods categories", nullptr, goodsList.findChild<TDbTree*>()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* window = c.grid ? c.grid->window() : c.tree->window();
        QApplication::setActiveWindow(window);
        QAbstractItemView* view = c.grid ? static_cast<QAbstractItemView*>(c.grid->view()) : c.tree;
        ASSERT_NE(view, nullptr);
        ASSERT_GT(view->model()->rowCount(), 0);
        if (c.grid && c.grid->rowCount() > 1)
            c.grid->setCurrentRow(c.grid->rowCount() - 1);
        view->setFocus();
        ASSERT_EQ(focused(), view);
        QPoint at;
        const auto seen = c.grid ? QObject::connect(c.grid, &TGrid::contextMenuRequested, [&at](QPoint p) { at = p; })
                                 : QObject::connect(static_cast<TDbTree*>(c.tree), &TDbTree::contextMenuRequested,
                                                    [&at](QPoint p) { at = p; });
        // the two keys in turn
        if (n++ % 2 == 0)
            press(Qt::Key_Menu);
        else
            press(Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr) << "no menu";
        const QRect row = view->visualRect(view->currentIndex());
        ASSERT_TRUE(row.isValid());
        EXPECT_EQ(at, view->viewport()->mapToGlobal(row.bottomLeft())) << "not below the current row";
        QObject::disconnect(seen);
        menu->close();
    }
}

// F4 and Alt+Down open the calendar, the arrows move in it, Enter takes the day, Esc leaves the
// date as it was; no key changes the date unseen.
TEST_F(KeyboardTest, TheCalendarOfADateFieldOpensAndChoosesFromKeys)
{
    TF_Cgjh w;
    activate(&w);
    auto* date = w.findChild<TDateEdit*>(QStringLiteral("dateCg"));
    ASSERT_NE(date, nullptr);
    date->setDate(QDate(2025, 12, 1));
    date->setFocus();
    ASSERT_EQ(focused(), date);

    press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(date->dateText(), QStringLiteral("2025-12-01")) << "Alt+Up stepped the date";
    press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(date->dateText(), QStringLiteral("2025-12-01")) << "Alt+Down stepped the date";
    ASSERT_TRUE(date->calendarWidget()->isVisible()) << "Alt+Down did not open the calendar";
    EXPECT_EQ(QApplication::activePopupWidget(), date->calendarWidget()->window());
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_FALSE(date->calendarWidget()->isVisible());
    EXPECT_EQ(date->dateText(), QStringLiteral("2025-12-09"));
    EXPECT_EQ(focused(), date);

    press(Qt::Key_F4);
    ASSERT_TRUE(date->calendarWidget()->isVisible()) << "F4 did not open the calendar";
    press(Qt::Key_Left); // (the field follows the calendar as it moves)
    EXPECT_EQ(date->dateText(), QStringLiteral("2025-12-08"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(date->calendarWidget()->isVisible());
    EXPECT_TRUE(w.isVisible()) << "Esc in the calendar closed the window";
    EXPECT_EQ(date->dateText(), QStringLiteral("2025-12-09"));
    EXPECT_EQ(focused(), date);
}

// Number, scan box, name, 规格型号, unit, barcode, then prices, stock and the flags; a field refuses
// what it cannot take and says so instead of cutting it.
TEST_F(KeyboardTest, TheGoodsDialogTabsAsAClerkFillsItAndRefusesWhatAFieldCannotTake)
{
    (void)addGoodsDictEntry(TGoodsDict::Unit, QStringLiteral("个"));
    for (const char* p : kEveryGoodsRow)
        setParam(QString::fromLatin1(p), 1);
    inGoodsAddDialog([](QDialog*) {
        ASSERT_EQ(focusName(), QStringLiteral("g_name"));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(focusName(), QStringLiteral("tewm")); // the scan box, before the fields it fills
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(focusName(), QStringLiteral("g_sn"));
        const QStringList expected = {"tewm", "g_name", "gg_name", "ComDw", "g_sptm", "g_jj", "g_sj", "g_sj1", "g_sj2", "g_sj3",
                                      "g_sj4", "g_sj5", "g_zdkc", "g_kc", "g_pjjj", "tcbze", "comColor", "comHjxx",
                                      "g_sccs", "g_bz", "chkZp", "chkGdcbj", "chkAlert"};
        QStringList order;
        for (int i = 0; i < expected.size(); ++i) {
            press(Qt::Key_Tab);
            order << focusName();
        }
        EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());

        // a barcode typed after the unit lands whole in 商品条码
        ASSERT_TRUE(tabTo(QStringLiteral("ComDw"), true));
        press(Qt::Key_Tab);
        type(QStringLiteral("6901234567890"));
        EXPECT_EQ(focusName(), QStringLiteral("g_sptm"));
        EXPECT_EQ(qobject_cast<QLineEdit*>(focused())->text(), QStringLiteral("6901234567890"));

        // 库存下限 takes six figures: the seventh is refused with a hint, not cut silently
        ASSERT_TRUE(tabTo(QStringLiteral("g_zdkc")));
        auto* minStock = qobject_cast<QLineEdit*>(focused());
        minStock->selectAll();
        QToolTip::hideText();
        type(QStringLiteral("123456"));
        EXPECT_FALSE(QToolTip::isVisible());
        type(QStringLiteral("7"));
        EXPECT_EQ(minStock->text(), QStringLiteral("123456"));
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QStringLiteral("最多只能输入6位数字"));
        // a letter in a price is refused, and says so
        QToolTip::hideText();
        ASSERT_TRUE(tabTo(QStringLiteral("g_jj"), true));
        auto* price = qobject_cast<QLineEdit*>(focused());
        price->selectAll();
        type(QStringLiteral("5x"));
        EXPECT_EQ(price->text(), QStringLiteral("5"));
        EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("只能输入数字"))) << QToolTip::text().toStdString();
        // a text field past its length says so too
        QToolTip::hideText();
        ASSERT_TRUE(tabTo(QStringLiteral("g_sn"), true));
        auto* number = qobject_cast<QLineEdit*>(focused());
        number->setText(QString(32, QLatin1Char('9')));
        number->end(false);
        type(QStringLiteral("1"));
        EXPECT_EQ(number->text().size(), 32);
        EXPECT_EQ(QToolTip::text(), QStringLiteral("最多只能输入32个字符"));
        press(Qt::Key_Escape);
    });
}

// F4 or Alt+Down on a box opens its chooser, and the hints say so; in the unit, colour and shelf
// lists Enter takes the chosen entry.
TEST_F(KeyboardTest, ChoosersOpenFromTheirBoxesAndTheGoodsListsTakeWithEnter)
{
    for (const char* c : {"红", "蓝"})
        (void)addGoodsDictEntry(TGoodsDict::Color, QString::fromUtf8(c));
    (void)addGoodsDictEntry(TGoodsDict::Shelf, QStringLiteral("A架"));
    for (const char* u : {"个", "箱"})
        (void)addGoodsDictEntry(TGoodsDict::Unit, QString::fromUtf8(u));
    for (const char* p : kEveryGoodsRow)
        setParam(QString::fromLatin1(p), 1);
    registerGoodsModules(); // the program's own opener of the lists

    TF_Spxxgl list;
    activate(&list);
    KeyRunner run;
    // each list opens on its first row: Down and Enter take the second
    auto takeSecond = [](QDialog* d) {
        EXPECT_EQ(focused(), d->findChild<TGrid*>()->view());
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        EXPECT_FALSE(d->isVisible()) << "Enter did not take the entry";
        EXPECT_EQ(d->result(), QDialog::Accepted);
    };
    run.on(QStringLiteral("F_Color"), takeSecond);
    run.on(QStringLiteral("F_HJxx"), takeSecond);
    run.on(QStringLiteral("F_Dwgl"), takeSecond);
    run.on(QStringLiteral("F_Spxxgl_Add"), [](QDialog* d) {
        auto* gcName = d->findChild<QLineEdit*>(QStringLiteral("gc_name"));
        EXPECT_TRUE(gcName->placeholderText().startsWith(QStringLiteral("请点击红色按钮,选择商品分类!")));
        EXPECT_TRUE(gcName->placeholderText().contains(QStringLiteral("F4"))) << "the category hint names no key";
        // colour: F4 on its box
        auto* color = d->findChild<QComboBox*>(QStringLiteral("comColor"));
        EXPECT_TRUE(color->toolTip().contains(QStringLiteral("F4")));
        ASSERT_TRUE(tabTo(QStringLiteral("comColor")));
        press(Qt::Key_F4);
        EXPECT_EQ(color->currentText(), QStringLiteral("红")); // the newest colour comes first
        EXPECT_EQ(focusName(), QStringLiteral("comColor"));
        // shelf: F4 on its box too (the default shelf first, then A架); Alt+Down drops the
        // box's own list (test_keyboard_choosers.cpp)
        auto* shelf = d->findChild<QComboBox*>(QStringLiteral("comHjxx"));
        ASSERT_TRUE(tabTo(QStringLiteral("comHjxx")));
        press(Qt::Key_F4);
        EXPECT_EQ(shelf->currentText(), QStringLiteral("A架"));
        // unit: its first item 增加新单位... opens the list
        auto* unit = d->findChild<QComboBox*>(QStringLiteral("ComDw"));
        ASSERT_TRUE(tabTo(QStringLiteral("ComDw"), true));
        press(Qt::Key_Home);
        EXPECT_EQ(unit->currentText(), QStringLiteral("个")); // units come newest first
        press(Qt::Key_Escape);
    });
    press(Qt::Key_F8);
    EXPECT_EQ(run.seen, (QStringList{"F_Spxxgl_Add", "F_Color", "F_HJxx", "F_Dwgl"}));

    // the partner box of a document window
    TF_Cgjh w;
    activate(&w);
    ASSERT_TRUE(tabTo(QStringLiteral("tghs"), true));
    EXPECT_TRUE(focused()->toolTip().contains(QStringLiteral("F4")));
    for (const auto& [key, mods] : {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
        press(key, mods);
        EXPECT_TRUE(w.partnerPanelOpen()) << "key " << key;
        press(Qt::Key_Escape);
        EXPECT_FALSE(w.partnerPanelOpen());
    }
    // the whole list, its first row (the default supplier) marked: Down moves to the next, a
    // second Down stays on the last, Enter takes it
    press(Qt::Key_F4);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("tghs"))->text(), QStringLiteral("宁波紧固件制造厂"));

    // the category box of the stock query: F4, then the tree takes with Enter
    TF_Kccx stock;
    activate(&stock);
    TCategoryPanel* panel = stock.categoryPanel();
    panel->box()->setFocus();
    press(Qt::Key_F4);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(focused(), panel->tree());
    press(Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->box()->text(), panel->currentName());
}

// The list buttons show their keys beside captions kept as they are; the tree's hint names the
// menu key.
TEST_F(KeyboardTest, ListButtonsShowTheirKeysAndTheTreeHintNamesTheMenuKey)
{
    TF_Admin operators;
    activate(&operators);
    for (const auto& [name, key] : {std::pair{"btn_Add", "F8"}, std::pair{"btn_Modi", "F9"}}) {
        auto* b = operators.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        auto* mark = b->findChild<QLabel*>(QStringLiteral("keyMark"));
        ASSERT_NE(mark, nullptr) << name;
        EXPECT_EQ(mark->text(), QString::fromLatin1(key));
        EXPECT_TRUE(mark->isVisible());
        EXPECT_TRUE(b->text() == QStringLiteral("增加") || b->text() == QStringLiteral("修改"));
        // the mark stands clear of the caption
        const int captionRight = (b->width() + b->fontMetrics().horizontalAdvance(b->text())) / 2;
        EXPECT_GT(mark->x(), captionRight) << name;
        EXPECT_LE(mark->geometry().right(), b->width());
    }
    KeyRunner run;
    run.on(QStringLiteral("F_Admin_Add"), [](QDialog*) { press(Qt::Key_Escape); });
    press(Qt::Key_F8);
    EXPECT_EQ(run.seen, QStringList{QStringLiteral("F_Admin_Add")});

    TF_Spxxgl goodsList;
    QStringList hints;
    for (QLabel* l : goodsList.findChildren<QLabel*>())
        hints << l->text();
    EXPECT_TRUE(hints.contains(QStringLiteral("单击右键,在弹出菜单中选择不同")));
    EXPECT_TRUE(std::any_of(hints.begin(), hints.end(), [](const QString& t) { return t.contains(QStringLiteral("菜单键")); }));
}

// After a refused save the focus is on the field the message names.
TEST_F(KeyboardTest, ARefusedSaveLeavesTheFocusOnTheFieldItNames)
{
    inGoodsAddDialog([this](QDialog*) {
        // no category chosen yet
        type(QStringLiteral("KB"));
        press(Qt::Key_F5);
        EXPECT_EQ(prompt.messages.value(0), QStringLiteral("类别名称必须填写！"));
        EXPECT_EQ(focusName(), QStringLiteral("gc_name"));
        press(Qt::Key_F4);
        press(Qt::Key_Return);
        ASSERT_TRUE(tabTo(QStringLiteral("g_name")));
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        ASSERT_TRUE(tabTo(QStringLiteral("g_jj")));
        press(Qt::Key_F5);
        EXPECT_EQ(prompt.messages.value(1), QStringLiteral("商品名称必须填写！"));
        EXPECT_EQ(focusName(), QStringLiteral("g_name"));
        press(Qt::Key_Escape);
    });

    prompt.messages.clear();
    TF_Admin operators;
    activate(&operators);
    KeyRunner run;
    run.on(QStringLiteral("F_Admin_Add"), [this](QDialog* d) {
        EXPECT_EQ(focusName(), QStringLiteral("tname"));
        type(QStringLiteral("clerk"));
        press(Qt::Key_F5);
        EXPECT_EQ(prompt.messages.value(0), QStringLiteral("请选择所属角色！"));
        EXPECT_EQ(focusName(), QStringLiteral("comRole"));
        // and an empty name
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("tname"));
        name->clear();
        press(Qt::Key_F5);
        EXPECT_EQ(prompt.messages.value(1), QStringLiteral("用户名称必须填写！"));
        EXPECT_EQ(focused(), name);
        press(Qt::Key_Escape);
    });
    // (增加 from its button here: F8 is another test's)
    operators.button(QStringLiteral("btn_Add"))->setFocus();
    press(Qt::Key_Space);
    EXPECT_EQ(run.seen, QStringList{QStringLiteral("F_Admin_Add")});

    // a document: the production receipt without its department goes back to the department
    prompt.messages.clear();
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    TF_Scrk w;
    activate(&w);
    KeyRunner lines;
    lines.on(QStringLiteral("F_Scrk_Add"), [](QDialog* d) {
        type(QStringLiteral("A"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        if (d->isVisible())
            press(Qt::Key_F5);
    });
    lines.on(QStringLiteral("F_Scrk_Sele"), [](QDialog* d) {
        type(QStringLiteral("3"));
        for (int i = 0; i < 10 && d->isVisible(); ++i)
            press(Qt::Key_Return);
    });
    press(Qt::Key_F2);
    ASSERT_EQ(w.entryGrid()->rowCount(), 1);
    w.findChild<QLineEdit*>(QStringLiteral("tBmmc"))->clear();
    w.entryGrid()->setFocus();
    press(Qt::Key_F5);
    EXPECT_EQ(prompt.messages.value(0), QStringLiteral("请选择生产部门！"));
    EXPECT_EQ(focusName(), QStringLiteral("tBmmc"));
    execSql(QStringLiteral("delete from jxc_scrksp"));
    w.entryGrid()->close();
}

// 今日事件提醒 opens on the goods when some are below their minimum, else on the customers who owe.
TEST_F(KeyboardTest, TheRemindersOpenOnTheTabWithSomethingToShow)
{
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 50, 4);
    audit(newSale(dayText(-1), kCustomer, {{QStringLiteral("A"), 2, 9}}, 1, 0));
    {
        TF_Kcbj w;
        activate(&w);
        EXPECT_EQ(w.goodsGrid()->rowCount(), 0);
        EXPECT_EQ(w.tabs()->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
        EXPECT_EQ(w.receivablesGrid()->rowCount(), 1);
        EXPECT_EQ(focused(), w.receivablesGrid()->view());
    }
    // goods below their minimum come first, as always
    execSql(QStringLiteral("update jxc_goods set g_zdkc=100 where g_sn='A'"));
    TF_Kcbj w;
    activate(&w);
    EXPECT_EQ(w.tabs()->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
    EXPECT_EQ(w.goodsGrid()->rowCount(), 1);
}
