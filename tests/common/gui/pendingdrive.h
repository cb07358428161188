#pragma once
// A picker of an entry window's pending tab driven to its 确定(F5), with another machine (a process
// of its own on the same books) acting on the document just before.
#include "common/gui/keydrive.h"

#include "core/ui/columnformat.h"
#include "forms/goodspicker.h"
#include "widgets/grid.h"

#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

// A picker of the window and what the clerk chooses in it.
struct TPickerChoice
{
    QString button;     // the window's button that opens the picker
    QString picker;     // the picker's object name
    QString lineDialog; // its line dialog's
    QString goods;      // the goods item located in the picker's list (g_sn)
    QString take;       // the picker's button that takes it into the line dialog
    QString quantity;   // typed into the line dialog
};

// Opens the picker by its button and chooses one goods item: its quantity in the line dialog and
// F5 there, into the basket. Then meanwhile(picker) runs (the other machine acts; a fatal failure
// in it stops here) and F5 in the picker: the document takes no more lines, so the basket goes with
// the picker (hidden, rejected). Both dialogs were shown, the picker first.
inline void pickWhileTheOtherMachineActs(QWidget* window, const TPickerChoice& c,
                                         const std::function<void(TGoodsPicker*)>& meanwhile)
{
    TKeyDialogs run;
    run.on(c.lineDialog, [&](QDialog* d) {
        auto* qty = d->findChild<TCurrencyEdit*>(QStringLiteral("tsl"));
        ASSERT_NE(qty, nullptr);
        qty->setFocus();
        qty->selectAll();
        typeKeys(c.quantity);
        pressKey(Qt::Key_F5);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    });
    run.on(c.picker, [&](QDialog* d) {
        auto* picker = static_cast<TGoodsPicker*>(d);
        ASSERT_TRUE(picker->goodsGrid()->locate(QStringLiteral("g_sn"), c.goods));
        picker->findChild<QPushButton*>(c.take)->click();
        ASSERT_EQ(picker->basketGrid()->rowCount(), 1);
        ASSERT_NO_FATAL_FAILURE(meanwhile(picker));
        pressKey(Qt::Key_F5);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
    });
    window->findChild<QPushButton*>(c.button)->click();
    ASSERT_EQ(run.seen, (QStringList{c.picker, c.lineDialog}));
}
