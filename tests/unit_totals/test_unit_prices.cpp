// A unit the clerk chooses in a line dialog takes that unit's own price by the kind's rule, and
// the line is booked at it: purchase receipts and returns by cs_cgdj, production receipts and
// department issues at the stored average cost, sales and sales returns at the sale price of the
// customer's level. The dialogs are driven by keys sent where the focus is.
#include "test_ledger_fixture.h"

#include "common/gui/keydrive.h"
#include "entrylines.h"
#include "kinds.h"

#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "forms/linedialog.h"
#include "widgets/grid.h"

#include <QTableView>
#include <memory>

namespace {

const QString kGoods = QStringLiteral("P");
const QString kSupplier = QStringLiteral("200001");

struct UnitCase
{
    const char* prefix;
    const char* dialog;
    double basePrice; // of the bottle (瓶)
    double boxPrice;  // of the box of 12 (箱), its jxc_goodsdw row's own
};

// cs_cgdj "2": the purchase kinds take g_jj; production and issues g_pjjj; sales g_sj.
const UnitCase kCases[] = {{"CJ", "F_Cgjh_Sele", 2.5, 30}, {"CT", "F_Cgth_Sele", 2.5, 30}, {"SC", "F_Scrk_Sele", 2.2, 27},
                           {"XS", "F_Spxs_Sele", 4, 45},   {"XT", "F_Xsth_Sele", 4, 45},   {"LY", "F_Bmly_Sele", 2.2, 27}};

double shownPrice(QDialog* d)
{
    return static_cast<TLineDialog*>(d)->priceEdit()->value();
}

class UnitPriceTest : public KindWindowsTest
{
protected:
    void SetUp() override
    {
        KindWindowsTest::SetUp();
        setParam(QStringLiteral("cs_cgdj"), QStringLiteral("2"));
        addGoods(kGoods, QStringLiteral("矿泉水"), 2.2);
        execSql(QStringLiteral("update jxc_goods set dw_name='瓶',g_jj=2.5,g_scjj=2.4,g_sj=4 where g_sn=?"), {kGoods});
        execSql(QStringLiteral("insert into jxc_goodsdw (g_sn,dw_name,g_sptm,g_zhxs,g_jj,g_sj,g_scjj,g_pjjj) "
                               "values (?,'箱','69000024',12,30,45,29,27)"),
                {kGoods});
        addOpening(kGoods, dayText(-30), 1000, 2.2);
        addSupplier(kSupplier, QStringLiteral("饮料厂"));
    }
};

} // namespace

// 瓶 at its price, then 箱 chosen with the arrow key: the box's price shows, back to 瓶 the
// bottle's; 2 boxes are booked at the box's price (2 x 30 = 60, not 2 x 2.50).
TEST_F(UnitPriceTest, AChosenUnitTakesItsOwnPriceInEveryKind)
{
    for (const UnitCase& c : kCases) {
        SCOPED_TRACE(c.prefix);
        std::unique_ptr<TDocWindow> w = openKindWindow(QString::fromLatin1(c.prefix));
        ASSERT_NE(w, nullptr);
        activateWindow(w.get());
        const qint64 id = addEntryLine(w.get(), kGoods, 1, c.basePrice);
        TKeyDialogs dialogs;
        dialogs.on(QString::fromLatin1(c.dialog), [&](QDialog* d) {
            EXPECT_EQ(focusedName(), QStringLiteral("tsl"));
            ASSERT_TRUE(tabToControl(QStringLiteral("comDw"))) << focusedName().toStdString();
            pressKey(Qt::Key_Down);
            EXPECT_DOUBLE_EQ(shownPrice(d), c.boxPrice);
            pressKey(Qt::Key_Up);
            EXPECT_DOUBLE_EQ(shownPrice(d), c.basePrice);
            pressKey(Qt::Key_Down);
            ASSERT_TRUE(tabToControl(QStringLiteral("tsl")));
            typeKeys(QStringLiteral("2"));
            pressKey(Qt::Key_F5);
        });
        w->btnModifyLineClick();
        EXPECT_EQ(dialogs.seen, QStringList{QString::fromLatin1(c.dialog)});
        EXPECT_EQ(entryLineValues(w.get(), id), (QVariantList{c.boxPrice, 2.0, 24.0, QStringLiteral("箱"), 2 * c.boxPrice}));
        w->close();
    }
}

// A unit the dialog sets itself keeps the price: a history line taken over by a double click is
// in the base unit at the history's price, not at the bottle's preset price.
TEST_F(UnitPriceTest, AHistoryLineKeepsItsOwnPrice)
{
    audit(newReceipt(dayText(-3), kSupplier, {DocLine(kGoods, 5, 2.8)}));
    std::unique_ptr<TDocWindow> w = openKindWindow(QStringLiteral("CJ"));
    activateWindow(w.get());
    const qint64 id = addEntryLine(w.get(), kGoods, 1, 2.5);
    TKeyDialogs dialogs;
    dialogs.on(QStringLiteral("F_Cgjh_Sele"), [&](QDialog* d) {
        ASSERT_TRUE(tabToControl(QStringLiteral("comDw")));
        pressKey(Qt::Key_Down);
        EXPECT_DOUBLE_EQ(shownPrice(d), 30);
        TGrid* history = static_cast<TLineDialog*>(d)->historyGrid();
        ASSERT_EQ(history->rowCount(), 1);
        QTableView* view = history->view();
        const QPoint cell = view->visualRect(view->model()->index(0, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        EXPECT_EQ(static_cast<TLineDialog*>(d)->unitCombo()->currentIndex(), 0);
        EXPECT_DOUBLE_EQ(shownPrice(d), 2.8);
        pressKey(Qt::Key_F5);
    });
    w->btnModifyLineClick();
    EXPECT_EQ(entryLineValues(w.get(), id), (QVariantList{2.8, 5.0, 5.0, QStringLiteral("瓶"), 14.0}));
}
