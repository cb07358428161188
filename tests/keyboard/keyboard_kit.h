#pragma once
// The clerk's keys, as the keyboard tests drive the windows: every key goes to the control that
// has the focus (QApplication::focusWidget(), or the focus of an open pop-up, as the window system
// delivers it), dialogs are shown and driven as windows of their own, questions are answered by
// the test prompt.
#include "test_ledger_fixture.h"

#include "core/dbo.h"
#include "core/session.h"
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

inline QWidget* focused()
{
    return QApplication::focusWidget();
}

inline QString focusName()
{
    return focused() ? focused()->objectName() : QStringLiteral("<none>");
}

// A key pressed where the focus is; an open pop-up (a menu, a calendar) takes it first, at its
// own focus as the window system hands it on.
inline void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* to = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : focused();
    ASSERT_NE(to, nullptr) << "no focus for key " << key;
    QTest::keyClick(to, Qt::Key(key), mods);
}

// Text typed where the focus is (digits and Latin letters).
inline void type(const QString& text)
{
    ASSERT_NE(focused(), nullptr) << "no focus for " << text.toStdString();
    QTest::keyClicks(focused(), text);
}

// Tab (or Shift+Tab) until the control of that name has the focus; false after a full round.
inline bool tabTo(const QString& name, bool back = false)
{
    for (int i = 0; i < 80; ++i) {
        if (focused() && focused()->objectName() == name)
            return true;
        QTest::keyClick(focused(), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return false;
}

inline void activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// Runs each dialog as a window of its own: shown, active, driven by the step of its name, and
// hidden when the step leaves it open. Unknown dialogs fail the test.
class KeyRunner
{
public:
    using Step = std::function<void(QDialog*)>;
    void on(const QString& objectName, Step step) { m_steps.insert(objectName, std::move(step)); }
    QStringList seen;

    DialogRunnerScope scope{[this](QDialog* d) -> int {
        seen << d->objectName();
        QWidget* back = QApplication::activeWindow();
        activate(d);
        if (m_steps.contains(d->objectName()))
            m_steps.value(d->objectName())(d);
        else
            ADD_FAILURE() << "unexpected dialog " << d->objectName().toStdString();
        if (d->isVisible())
            d->hide();
        if (back)
            QApplication::setActiveWindow(back);
        return d->result();
    }};

private:
    QHash<QString, Step> m_steps;
};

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
