#pragma once
// Reaching a window's controls by their object names in the widget tests: a failed look-up is a
// test failure that names the control.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QString>
#include <QWidget>

template <class T>
T* child(const QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << "no control " << name;
    return c;
}

inline void click(const QWidget* w, const char* name)
{
    auto* b = child<QAbstractButton>(w, name);
    ASSERT_NE(b, nullptr);
    b->click();
}

// Triggers the menu's item of that caption.
inline void trigger(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == caption) {
            a->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << caption.toStdString();
}
