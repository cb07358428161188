#pragma once
// Driving windows and their modal dialogs as a clerk does: every key goes to the control that has
// the focus (QApplication::focusWidget()), so a key that lands in the wrong control shows as a
// failure. Dialogs run through the dialog runner as windows of their own, shown and active.
#include "core/common/prompt.h"
#include "forms/formkit.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

inline QWidget* focusedWidget()
{
    return QApplication::focusWidget();
}

inline QString focusedName()
{
    return focusedWidget() ? focusedWidget()->objectName() : QStringLiteral("<none>");
}

// A key pressed where the focus is; an open pop-up (a menu, a calendar) takes it first, at its
// own focus as the window system hands it on.
inline void pressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* to = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : focusedWidget();
    ASSERT_NE(to, nullptr) << "no focus for key " << key;
    QTest::keyClick(to, Qt::Key(key), mods);
}

// Digits and Latin letters typed where the focus is.
inline void typeKeys(const QString& text)
{
    ASSERT_NE(focusedWidget(), nullptr) << "no focus for " << text.toStdString();
    QTest::keyClicks(focusedWidget(), text);
}

// Tab (or Shift+Tab) until the control of that name has the focus; false after a full round.
inline bool tabToControl(const QString& name, bool back = false)
{
    for (int i = 0; i < 80; ++i) {
        if (focusedWidget() && focusedWidget()->objectName() == name)
            return true;
        if (!focusedWidget())
            return false;
        QTest::keyClick(focusedWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return false;
}

inline void activateWindow(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// Runs each dialog shown meanwhile as an active window of its own, driven by the step of its
// object name; a dialog without a step fails the test. A step that leaves its dialog open has
// it hidden (rejected).
class TKeyDialogs
{
public:
    using Step = std::function<void(QDialog*)>;
    void on(const QString& objectName, Step step) { m_steps.insert(objectName, std::move(step)); }
    QStringList seen;

private:
    QHash<QString, Step> m_steps;

public:
    DialogRunnerScope scope{[this](QDialog* d) -> int {
        seen << d->objectName();
        QWidget* back = QApplication::activeWindow();
        activateWindow(d);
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
};

// The test prompt as a message box on a screen answers: while the message or the question shows,
// the box is the active window and the window that said it has lost the focus; that window gets
// the activation back only after the call returned, when the window system hands it back
// (giveBack()).
class TWindowedPrompt : public ScriptedPrompt
{
public:
    void showMessage(const QString& text, const QString& title) override
    {
        ScriptedPrompt::showMessage(text, title);
        showBox(title);
    }
    // (askYesNoDestructive asks through here too)
    bool askYesNo(const QString& text, const QString& title) override
    {
        const bool yes = ScriptedPrompt::askYesNo(text, title);
        showBox(title);
        return yes;
    }
    // The box is gone and its window active again.
    void giveBack()
    {
        m_box.hide();
        QApplication::processEvents();
        if (m_back)
            activateWindow(m_back);
    }

private:
    void showBox(const QString& title)
    {
        if (QApplication::activeWindow() != &m_box)
            m_back = QApplication::activeWindow();
        m_box.setWindowTitle(title);
        activateWindow(&m_box);
    }
    QWidget m_box;
    QPointer<QWidget> m_back;
};
