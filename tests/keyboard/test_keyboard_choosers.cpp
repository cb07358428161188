// The choosers from the keys: F4 or Alt+Down in a box opens its list with the keys in the
// chooser's search, typing there filters at once, Down and Up move the list's row where it
// shows and Enter takes that row; a combo box drops its own list with Alt+Down and opens its
// maintenance with F4. Every key goes where the focus is (keyboard_kit.h).
#include "keyboard_kit.h"

#include "basicdata/partnerwin.h"
#include "basicdata/spxxgl.h"
#include "common/gui/typing.h"
#include "core/basicdata/goodsdict.h"
#include "inbound/cgjh.h"
#include "inbound/statswindow.h"
#include "outbound/bmly.h"
#include "shell/modules.h"
#include "widgets/grid.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

using namespace kbd;

namespace {

// The rows' texts of one field, in the order the list shows them.
QStringList column(const TGrid* grid, const QString& field)
{
    QStringList r;
    for (int i = 0; i < grid->rowCount(); ++i)
        r << grid->text(i, field);
    return r;
}

} // namespace

// 部门领用: F4 on the department opens the whole list on its search field; typing filters it,
// the arrows move its row and Enter takes it, the department box never typed into.
TEST_F(KeyboardTest, TheDepartmentChooserOpensOnItsSearchWhereTypingFiltersAndTheArrowsMoveTheRow)
{
    TF_Bmly w;
    activate(&w);
    auto* dept = w.findChild<QLineEdit*>(QStringLiteral("tBmmc"));
    auto* panel = w.findChild<QFrame*>(QStringLiteral("cxPanelBm"));
    auto* grid = panel ? panel->findChild<TGrid*>(QStringLiteral("cxGridGhs")) : nullptr;
    ASSERT_TRUE(dept && panel && grid);
    ASSERT_EQ(dept->text(), QStringLiteral("默认部门"));
    ASSERT_TRUE(tabTo(QStringLiteral("tBmmc"), true));

    press(Qt::Key_F4);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(focusName(), QStringLiteral("tbmkey")) << "the keys stay in the department box";
    const QStringList all = column(grid, QStringLiteral("de_name"));
    ASSERT_GE(all.size(), 4) << all.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(grid->currentRow(), 0) << "the row Enter takes shows from the start";

    typeText(focused(), QStringLiteral("设备"));
    EXPECT_EQ(dept->text(), QStringLiteral("默认部门"));
    EXPECT_EQ(column(grid, QStringLiteral("de_name")), QStringList{QStringLiteral("设备部")});
    EXPECT_EQ(grid->currentRow(), 0);
    press(Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(dept->text(), QStringLiteral("设备部"));
    EXPECT_EQ(gHandOff.de_sn, QStringLiteral("100003"));

    // opened again: the filter cleared; each arrow moves the row that shows, the focus stays
    ASSERT_TRUE(tabTo(QStringLiteral("tBmmc"), true));
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(focusName(), QStringLiteral("tbmkey"));
    EXPECT_EQ(column(grid, QStringLiteral("de_name")), all);
    press(Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_TRUE(grid->view()->selectionModel()->isRowSelected(1, QModelIndex())) << "the moved row is not marked";
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(focusName(), QStringLiteral("tbmkey"));
    press(Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(dept->text(), all.at(1));
}

// The department of the query tab: F4 opens the list with the box's text selected; typing
// narrows it, the arrows move its row from the box and Enter takes it.
TEST_F(KeyboardTest, TheQueryTabsDepartmentChooserTakesTheRowTheArrowsMovedTo)
{
    TF_Bmly w;
    activate(&w);
    w.tabs()->setCurrentIndex(2);
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("tBmmc3"));
    auto* panel = w.findChild<QFrame*>(QStringLiteral("pnlGhs2"));
    auto* grid = panel ? panel->findChild<TGrid*>(QStringLiteral("cxGridGhs2")) : nullptr;
    ASSERT_TRUE(box && panel && grid);
    box->setFocus();
    press(Qt::Key_F4);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(focused(), box);
    const QStringList all = column(grid, QStringLiteral("de_name"));
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(grid->currentRow(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(focused(), box);
    press(Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(box->text(), all.at(1));

    // again: what is typed replaces the name and narrows the list
    press(Qt::Key_F4);
    EXPECT_EQ(box->selectedText(), all.at(1));
    typeText(focused(), QStringLiteral("设备"));
    EXPECT_EQ(column(grid, QStringLiteral("de_name")), QStringList{QStringLiteral("设备部")});
    press(Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("设备部"));
}

// The supplier's chooser of a document window: Alt+Down, Down, Enter takes the second supplier.
TEST_F(KeyboardTest, TheSupplierChooserTakesTheRowTheArrowsMovedTo)
{
    addSupplier(QStringLiteral("200002"), QStringLiteral("温州五金批发部"));
    TF_Cgjh w;
    activate(&w);
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("tghs"));
    auto* grid = w.findChild<TGrid*>(QStringLiteral("cxGridGhs"));
    ASSERT_TRUE(box && grid);
    ASSERT_TRUE(tabTo(QStringLiteral("tghs"), true));
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(w.partnerPanelOpen());
    EXPECT_EQ(focusName(), QStringLiteral("tGhsKey"));
    ASSERT_GE(grid->rowCount(), 3);
    const QString second = grid->text(1, QStringLiteral("ghs_name"));
    press(Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(focusName(), QStringLiteral("tGhsKey"));
    press(Qt::Key_Return);
    EXPECT_FALSE(w.partnerPanelOpen());
    EXPECT_EQ(box->text(), second);

    // typed into the supplier box itself: the arrows move the row from there too
    ASSERT_TRUE(tabTo(QStringLiteral("tghs"), true));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("2000"));
    ASSERT_TRUE(w.partnerPanelOpen());
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(focusName(), QStringLiteral("tghs"));
    const QString last = grid->text(1, QStringLiteral("ghs_name"));
    press(Qt::Key_Return);
    EXPECT_EQ(box->text(), last);
}

// The floating partner panel of the statistics and statement windows: the box is its search.
TEST_F(KeyboardTest, TheStatisticsPartnerChooserKeepsTheKeysInItsBox)
{
    addSupplier(QStringLiteral("200002"), QStringLiteral("温州五金批发部"));
    TF_Rktj w;
    activate(&w);
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("tGhsName"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    press(Qt::Key_F4);
    ASSERT_TRUE(w.partnerPanelShown());
    EXPECT_EQ(focused(), box);
    TGrid* grid = w.partnerGrid();
    ASSERT_GE(grid->rowCount(), 3);
    EXPECT_EQ(grid->currentRow(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    EXPECT_EQ(grid->currentRow(), 1) << "the arrows narrowed the panel again instead of moving its row";
    EXPECT_TRUE(w.partnerPanelShown());
    const QString second = grid->text(1, QStringLiteral("ghs_name"));
    press(Qt::Key_Return);
    EXPECT_FALSE(w.partnerPanelShown());
    EXPECT_EQ(box->text(), second);

    // typing filters at once; Enter takes the one left
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("200002"));
    ASSERT_TRUE(w.partnerPanelShown());
    ASSERT_EQ(grid->rowCount(), 1);
    press(Qt::Key_Return);
    EXPECT_FALSE(w.partnerPanelShown());
    EXPECT_EQ(box->text(), QStringLiteral("温州五金批发部"));
}

// Alt+Down drops a combo box's own list; F4 opens the list's maintenance; the hints say so.
TEST_F(KeyboardTest, ComboBoxesDropTheirListWithAltDownAndOpenTheirMaintenanceWithF4)
{
    for (const char* c : {"红", "蓝"})
        (void)addGoodsDictEntry(TGoodsDict::Color, QString::fromUtf8(c));
    (void)addGoodsDictEntry(TGoodsDict::Shelf, QStringLiteral("A架"));
    (void)addGoodsDictEntry(TGoodsDict::Unit, QStringLiteral("个"));
    for (const char* p : {"cs_ys", "cs_huojia"})
        setParam(QString::fromLatin1(p), 1);
    registerGoodsModules();

    // drops the box's list with Alt+Down: no maintenance, Down and Enter take the next entry
    auto dropsItsList = [](const char* name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(tabTo(QString::fromLatin1(name)));
        auto* combo = qobject_cast<QComboBox*>(focused());
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->toolTip().contains(QStringLiteral("按F4选择"))) << combo->toolTip().toStdString();
        EXPECT_TRUE(combo->toolTip().contains(QStringLiteral("按Alt+↓展开列表"))) << combo->toolTip().toStdString();
        ASSERT_GE(combo->count(), 2);
        combo->setCurrentIndex(0);
        press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(combo->view()->isVisible()) << "Alt+Down did not drop the list";
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(focused(), combo);
    };

    TF_Spxxgl goodsList;
    activate(&goodsList);
    KeyRunner run;
    run.on(QStringLiteral("F_Spxxgl_Add"), [&](QDialog*) {
        dropsItsList("comColor");
        dropsItsList("comHjxx");
        press(Qt::Key_F4);
        press(Qt::Key_Escape);
    });
    run.on(QStringLiteral("F_HJxx"), [](QDialog* d) {
        press(Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    press(Qt::Key_F8);
    EXPECT_EQ(run.seen, (QStringList{QStringLiteral("F_Spxxgl_Add"), QStringLiteral("F_HJxx")}));

    TF_Ghsgl suppliers;
    activate(&suppliers);
    KeyRunner add;
    add.on(QStringLiteral("F_Ghsgl_Add"), [&](QDialog* d) {
        dropsItsList("comType");
        EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("btnType"))->toolTip().contains(QStringLiteral("F4")));
        press(Qt::Key_F4);
        press(Qt::Key_Escape);
    });
    add.on(QStringLiteral("F_Ghsgl_Type"), [](QDialog*) { press(Qt::Key_Escape); });
    press(Qt::Key_F8);
    EXPECT_EQ(add.seen, (QStringList{QStringLiteral("F_Ghsgl_Add"), QStringLiteral("F_Ghsgl_Type")}));
}

// The department chooser of the query tab opens inside the window, as the window opens (1000 wide,
// on either screen) and maximized on 1024×768: the box is near the right edge, and the panel
// moves in, its list and buttons whole.
TEST_F(KeyboardTest, TheQueryTabsDepartmentChooserOpensInsideTheWindow)
{
    for (const QSize size : {QSize(1000, 640), QSize(1024, 740)}) {
        SCOPED_TRACE(size.width());
        TF_Bmly w;
        w.resize(size);
        activate(&w);
        press(Qt::Key_Tab, Qt::ControlModifier);
        press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(w.tabs()->currentIndex(), 2);
        ASSERT_TRUE(tabTo(QStringLiteral("tBmmc3")));
        press(Qt::Key_F4);
        auto* panel = w.findChild<QFrame*>(QStringLiteral("pnlGhs2"));
        ASSERT_TRUE(panel && panel->isVisible());
        EXPECT_EQ(focusName(), QStringLiteral("tBmmc3"));
        const QRect inWindow(panel->mapTo(&w, QPoint(0, 0)), panel->size());
        EXPECT_TRUE(w.rect().contains(inWindow)) << inWindow.x() << "," << inWindow.y() << " " << inWindow.width() << "×"
                                                 << inWindow.height() << " in " << w.width() << "×" << w.height();
        // below the box, not over it
        EXPECT_GE(inWindow.top(), focused()->mapTo(&w, QPoint(0, focused()->height())).y());
        for (const char* name : {"btnGhs2OK", "btnGhs2Exit"}) {
            auto* b = panel->findChild<QPushButton*>(QLatin1String(name));
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(w.rect().contains(QRect(b->mapTo(&w, QPoint(0, 0)), b->size()))) << name;
        }
        TGrid* grid = panel->findChild<TGrid*>(QStringLiteral("cxGridGhs2"));
        ASSERT_NE(grid, nullptr);
        const int col = grid->columnIndex(QStringLiteral("de_name"));
        QHeaderView* header = grid->view()->horizontalHeader();
        EXPECT_LE(header->sectionViewportPosition(col) + header->sectionSize(col), grid->view()->viewport()->width())
            << "部门名称 is cut";
        press(Qt::Key_Escape);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(w.isVisible());
    }
}

// 综合查询's department: F4, Alt+Down and its "…" open the query tab's chooser below the box (no
// bare menu of names): the first row marked, the keys in the box, the arrows move the row, typing
// narrows the list and Enter takes the row and searches that department's lines.
TEST_F(KeyboardTest, TheCombinedQueryChoosesItsDepartmentFromTheChooser)
{
    goods(QStringLiteral("A"), 5, 9, QStringLiteral("6901"));
    addOpening(QStringLiteral("A"), dayText(-30), 50, 4);
    const QString production = auditedDeptIssue(dayText(0), {DocLine(QStringLiteral("A"), 2)});
    execSql(QStringLiteral("update jxc_bmlyd set de_sn='100002' where gl_djh=?"), {production});
    (void)auditedDeptIssue(dayText(0), {DocLine(QStringLiteral("A"), 3)});

    TF_Bmly w;
    activate(&w);
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(w.tabs()->currentIndex(), 3);
    ASSERT_EQ(w.combinedGrid()->rowCount(), 2);
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("tBmmc4"));
    auto* panel = w.findChild<QFrame*>(QStringLiteral("pnlGhs2"));
    TGrid* grid = panel ? panel->findChild<TGrid*>(QStringLiteral("cxGridGhs2")) : nullptr;
    ASSERT_TRUE(box && panel && grid);
    ASSERT_TRUE(tabTo(QStringLiteral("tBmmc4")));

    press(Qt::Key_F4);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(focused(), box);
    EXPECT_GE(panel->mapTo(&w, QPoint(0, 0)).y(), box->mapTo(&w, QPoint(0, box->height())).y());
    EXPECT_TRUE(w.rect().contains(QRect(panel->mapTo(&w, QPoint(0, 0)), panel->size())));
    const QStringList all = column(grid, QStringLiteral("de_name"));
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_TRUE(grid->view()->selectionModel()->isRowSelected(0, QModelIndex())) << "the first row is not marked";
    press(Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(focused(), box);
    ASSERT_EQ(all.at(1), QStringLiteral("生产部"));
    press(Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("生产部"));
    ASSERT_EQ(w.combinedGrid()->rowCount(), 1) << "the department's lines were not searched";
    EXPECT_EQ(w.combinedGrid()->text(0, QStringLiteral("gl_djh")), production);

    // Alt+Down: the name selected, typing replaces it and narrows the list; F5 takes the one left
    ASSERT_TRUE(tabTo(QStringLiteral("tBmmc4")));
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(box->selectedText(), QStringLiteral("生产部"));
    typeText(focused(), QStringLiteral("设备"));
    EXPECT_EQ(column(grid, QStringLiteral("de_name")), QStringList{QStringLiteral("设备部")});
    press(Qt::Key_F5);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("设备部"));
    EXPECT_EQ(w.combinedGrid()->rowCount(), 1);

    // the "…" opens the same chooser; Esc closes it and leaves the box and the window as they were
    auto* pick = w.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"));
    ASSERT_NE(pick, nullptr);
    pick->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("设备部"));

    // the chooser belongs to the tab: another tab does not show it
    press(Qt::Key_F4);
    ASSERT_TRUE(panel->isVisible());
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.tabs()->currentIndex(), 2);
    EXPECT_FALSE(panel->isVisible());
}

// The lists of the goods dialog's boxes (Alt+Down): the box's entry is the marked row; an empty
// box marks none, so Down marks the first entry and Enter takes it; every row has room for its
// characters.
TEST_F(KeyboardTest, ComboListsMarkTheBoxsEntryAndGiveTheirRowsRoom)
{
    for (const char* c : {"红", "蓝"})
        (void)addGoodsDictEntry(TGoodsDict::Color, QString::fromUtf8(c));
    for (const char* s : {"A架", "B架"})
        (void)addGoodsDictEntry(TGoodsDict::Shelf, QString::fromUtf8(s));
    for (const char* p : {"cs_ys", "cs_huojia"})
        setParam(QString::fromLatin1(p), 1);
    registerGoodsModules();

    auto marked = [](QComboBox* combo) {
        QList<int> rows;
        for (const QModelIndex& i : combo->view()->selectionModel()->selectedRows())
            rows << i.row();
        return rows;
    };
    auto dropped = [&](const char* name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(tabTo(QString::fromLatin1(name)));
        auto* combo = qobject_cast<QComboBox*>(focused());
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->currentIndex(), -1) << "the box does not start empty";
        ASSERT_GE(combo->count(), 2);
        const QString first = combo->itemText(0);

        press(Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible());
        EXPECT_FALSE(list->currentIndex().isValid()) << "an empty box has row " << list->currentIndex().row() << " current";
        EXPECT_TRUE(marked(combo).isEmpty());
        // room for the characters: a row at least a line and its margins high
        const int need = list->fontMetrics().height() + 6;
        for (int r = 0; r < combo->count(); ++r)
            EXPECT_GE(list->visualRect(list->model()->index(r, 0)).height(), need) << "row " << r;
        press(Qt::Key_Down);
        EXPECT_EQ(list->currentIndex().row(), 0);
        EXPECT_EQ(marked(combo), QList<int>{0});
        press(Qt::Key_Return);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(combo->currentText(), first);
        EXPECT_EQ(focused(), combo);

        // opened again: the entry taken is the marked row, Down marks the next
        press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(list->isVisible());
        EXPECT_EQ(list->currentIndex().row(), 0);
        EXPECT_EQ(marked(combo), QList<int>{0});
        press(Qt::Key_Down);
        EXPECT_EQ(marked(combo), QList<int>{1});
        press(Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(combo->currentText(), first) << "Esc changed the entry";
    };

    TF_Spxxgl goodsList;
    activate(&goodsList);
    KeyRunner run;
    run.on(QStringLiteral("F_Spxxgl_Add"), [&](QDialog*) {
        dropped("comColor");
        dropped("comHjxx");
        press(Qt::Key_Escape);
    });
    press(Qt::Key_F8);
    EXPECT_EQ(run.seen, QStringList{QStringLiteral("F_Spxxgl_Add")});
}
