#pragma once
// The clerk's keys, as the keyboard tests drive the windows: every key goes to the control that
// has the focus (QApplication::focusWidget(), or the focus of an open pop-up, as the window system
// delivers it), dialogs are shown and driven as windows of their own, questions are answered by
// the test prompt.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/admin/session.h"
#include "common/gui/keydrive.h"
#include "forms/formkit.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QTest>
#include <functional>
#include <ostream>

class TDocWindow;

// Readable texts in failure messages (tests/goods/printto.cpp).
void PrintTo(const QString& s, std::ostream* os);

// The return windows, whose headers cannot share a unit.
TDocWindow* newPurchaseReturnWindow();
TDocWindow* newSalesReturnWindow();

namespace kbd {

inline QWidget* focused() { return focusedWidget(); }
inline QString focusName() { return focusedName(); }
inline void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { pressKey(key, mods); }
inline void type(const QString& text) { typeKeys(text); }
inline bool tabTo(const QString& name, bool back = false) { return tabToControl(name, back); }
inline void activate(QWidget* w) { activateWindow(w); }
using KeyRunner = TKeyDialogs;

// One line added by keys: the goods picker takes "A", Enter on it and Enter to take it (F5 when it
// is still open), and the line dialog 3 and Enter until it closes, accepted.
inline void addALineByKeys(KeyRunner& run, const QString& picker, const QString& lineDialog)
{
    run.on(picker, [](QDialog* d) {
        type(QStringLiteral("A"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        if (d->isVisible())
            press(Qt::Key_F5);
    });
    run.on(lineDialog, [](QDialog* d) {
        type(QStringLiteral("3"));
        for (int i = 0; i < 10 && d->isVisible(); ++i)
            press(Qt::Key_Return);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    });
}

inline const QString kSupplier = QStringLiteral("200001");
inline const QString kCustomer = QStringLiteral("300001");

class KeyboardTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true;
        addSupplier(kSupplier, QStringLiteral("宁波紧固件制造厂"));
        addCustomer(kCustomer, QStringLiteral("华联超市"));
        setParam(QStringLiteral("cs_cgdj"), 2);
        setParam(QStringLiteral("cs_shdj"), 0);
        setParam(QStringLiteral("cs_barcode"), 1);
        setParam(QStringLiteral("cs_kc"), 1);
        setParam(QStringLiteral("cs_zjews"), 0);
        setParam(QStringLiteral("cs_hcj"), 0);
        gSession.canSeeJj = true;
        gSession.canSeeSj = true;
    }
    static void goods(const QString& sn, double cost, double sale, const QString& barcode)
    {
        addGoods(sn, QStringLiteral("商品") + sn);
        execSql(QStringLiteral("update jxc_goods set g_jj=?,g_sj=?,g_sptm=? where g_sn=?"), {cost, sale, barcode, sn});
    }
    // A scan: the code typed into the focused scan box and Enter.
    static void scanKeys(const QString& code)
    {
        EXPECT_EQ(focusName(), QStringLiteral("tSptm"));
        type(code);
        press(Qt::Key_Return);
    }
};

} // namespace kbd
