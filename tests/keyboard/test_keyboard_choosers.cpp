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
#include <QComboBox>
#include <QFrame>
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
