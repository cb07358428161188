// A figure a field opens with is there to be typed over: the line dialogs of every kind, the audit
// dialog and the grids' in-place editors select it when they take the focus (by keys, by a click
// or as the dialog opens), so that 6 typed over a prefilled 1 is 6, not 16. Keys and clicks go
// where the focus is.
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
const QString kGift = QStringLiteral("(赠品)");

// A double click as the mouse gives it: a click, then the second press.
void doubleClickCell(QTableView* view, const QModelIndex& index)
{
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// True once the entry line's quantity is stored as qty (within two seconds).
bool storedWithin(const TDocWindow* w, qint64 id, double qty)
{
    for (int i = 0; i < 100; ++i) {
        if (entryLineValues(w, id).value(1).toDouble() == qty)
            return true;
        QTest::qWait(20);
    }
    return false;
}

class TypedOverTest : public KindWindowsTest
{
protected:
    void SetUp() override
    {
        KindWindowsTest::SetUp();
        addGoods(kGoods, QStringLiteral("矿泉水"), 2.2);
        execSql(QStringLiteral("update jxc_goods set dw_name='瓶',g_jj=2.5,g_sj=4,g_iszp=1 where g_sn=?"), {kGoods});
        addOpening(kGoods, dayText(-30), 24, 2.2);
        addSupplier(kSupplier, QStringLiteral("饮料厂"));
    }
};

} // namespace

// Each kind's line dialog opens on its prefilled quantity (a count of 24 for a stocktaking
// line) and the figure typed replaces it.
TEST_F(TypedOverTest, TheTypedQuantityReplacesThePrefilledOne)
{
    const struct
    {
        const char* prefix;
        const char* dialog;
        double prefilled;
        const char* typed;
        bool gift;
    } cases[] = {{"CJ", "F_Cgjh_Sele", 1, "6", false},  {"CT", "F_Cgth_Sele", 1, "6", false},
                 {"SC", "F_Scrk_Sele", 1, "6", false},  {"XS", "F_Spxs_Sele", 1, "6", false},
                 {"XS", "F_Spxs_Sele2", 1, "6", true},  {"XT", "F_Xsth_Sele", 1, "6", false},
                 {"LY", "F_Bmly_Sele", 1, "6", false},  {"LT", "F_Bmth_Sele", 1, "6", false},
                 {"PD", "F_Kcpd_Sele", 24, "23", false}};
    const QString issue = auditedDeptIssue(dayText(-2), {DocLine(kGoods, 10)});
    const QString issueLine = getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=?"), {issue});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<TDocWindow> w = openKindWindow(QString::fromLatin1(c.prefix));
        activateWindow(w.get());
        QList<QPair<QString, QVariant>> extra;
        if (c.gift)
            extra = {{QStringLiteral("t_zp"), kGift}};
        if (QLatin1String(c.prefix) == QLatin1String("LT"))
            extra = {{QStringLiteral("id2"), issueLine.toLongLong()}, {QStringLiteral("gl_djh2"), issue}};
        if (QLatin1String(c.prefix) == QLatin1String("PD"))
            extra = {{QStringLiteral("kc_sl"), 24}};
        const qint64 id = addEntryLine(w.get(), kGoods, c.prefilled, 2.5, extra);
        TKeyDialogs dialogs;
        dialogs.on(QString::fromLatin1(c.dialog), [&](QDialog*) {
            ASSERT_EQ(focusedName(), QStringLiteral("tsl"));
            typeKeys(QString::fromLatin1(c.typed));
            pressKey(Qt::Key_F5);
        });
        w->btnModifyLineClick();
        EXPECT_EQ(dialogs.seen, QStringList{QString::fromLatin1(c.dialog)});
        EXPECT_DOUBLE_EQ(entryLineValues(w.get(), id).value(1).toDouble(), QString::fromLatin1(c.typed).toDouble());
        w->close();
    }
}

// A field reached with the mouse, or by Tab, is typed over too: the price of a line and the
// amount paid in the audit dialog. A second click, or the window activated again, leaves the
// figure being typed as it is.
TEST_F(TypedOverTest, AFieldReachedByClickOrTabIsTypedOver)
{
    std::unique_ptr<TDocWindow> w = openKindWindow(QStringLiteral("CJ"));
    activateWindow(w.get());
    const qint64 id = addEntryLine(w.get(), kGoods, 1, 2.5);
    TKeyDialogs dialogs;
    dialogs.on(QStringLiteral("F_Cgjh_Sele"), [&](QDialog* d) {
        TCurrencyEdit* price = static_cast<TLineDialog*>(d)->priceEdit();
        QTest::mouseClick(price, Qt::LeftButton, Qt::NoModifier, QPoint(price->width() / 2, price->height() / 2));
        ASSERT_EQ(focusedWidget(), price);
        typeKeys(QStringLiteral("7"));
        // a second click in the field that has the focus places the cursor as usual
        QTest::mouseClick(price, Qt::LeftButton, Qt::NoModifier, QPoint(price->width() - 3, price->height() / 2));
        typeKeys(QStringLiteral("5"));
        ASSERT_TRUE(tabToControl(QStringLiteral("tsl")));
        typeKeys(QStringLiteral("4"));
        // a figure being typed when the dialog's window lost the focus is gone on with
        QApplication::setActiveWindow(w.get());
        QApplication::setActiveWindow(d);
        ASSERT_EQ(focusedName(), QStringLiteral("tsl"));
        typeKeys(QStringLiteral("5"));
        pressKey(Qt::Key_F5);
    });
    w->btnModifyLineClick();
    EXPECT_EQ(entryLineValues(w.get(), id), (QVariantList{75.0, 45.0, 45.0, QStringLiteral("瓶"), 3375.0}));

    // the pending receipt's audit: 100 payable, 30 paid typed over it with a click
    const QString djh = newReceipt(dayText(-1), kSupplier, {DocLine(kGoods, 40, 2.5)});
    w->tabs()->setCurrentIndex(1);
    w->searchPending();
    ASSERT_TRUE(w->pendingGrid()->locate(QStringLiteral("gl_djh"), djh));
    dialogs.on(QStringLiteral("F_Cgjh_Check"), [&](QDialog* d) {
        auto* paid = d->findChild<TCurrencyEdit*>(QStringLiteral("tsfje"));
        auto* note = d->findChild<QLineEdit*>(QStringLiteral("tnote"));
        ASSERT_NE(paid, nullptr);
        ASSERT_NE(note, nullptr);
        // from the note, wherever the dialog put the focus first
        QTest::mouseClick(note, Qt::LeftButton, Qt::NoModifier, QPoint(4, note->height() / 2));
        QTest::mouseClick(paid, Qt::LeftButton, Qt::NoModifier, QPoint(paid->width() / 2, paid->height() / 2));
        ASSERT_EQ(focusedWidget(), paid);
        typeKeys(QStringLiteral("30"));
        pressKey(Qt::Key_F5);
    });
    w->auditSelectedClick();
    EXPECT_EQ(rows(QStringLiteral("select j_status,j_yfje,j_sfje from jxc_jhd where gl_djh=?"), {djh}),
              (TableRows{{1, 100.0, 30.0}}));
}

// The in-place editor of a grid opens with the cell's figure selected, whether a key or a double
// click opened it.
TEST_F(TypedOverTest, AGridCellIsTypedOver)
{
    std::unique_ptr<TDocWindow> w = openKindWindow(QStringLiteral("CJ"));
    activateWindow(w.get());
    const qint64 id = addEntryLine(w.get(), kGoods, 1, 2.5);
    QTableView* view = w->entryGrid()->view();
    const QModelIndex qty = view->model()->index(0, w->entryGrid()->columnIndex(QStringLiteral("jh_sl")));
    view->setFocus();
    view->setCurrentIndex(qty);
    ASSERT_EQ(focusedWidget(), view);
    typeKeys(QStringLiteral("6"));
    pressKey(Qt::Key_Return);
    // the edit is reported once its editor has gone
    EXPECT_TRUE(storedWithin(w.get(), id, 6));

    view->setCurrentIndex(view->model()->index(0, w->entryGrid()->columnIndex(QStringLiteral("jh_sl"))));
    doubleClickCell(view, view->currentIndex());
    ASSERT_NE(qobject_cast<QLineEdit*>(focusedWidget()), nullptr) << focusedName().toStdString();
    typeKeys(QStringLiteral("8"));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(storedWithin(w.get(), id, 8));
}
