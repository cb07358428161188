#pragma once
// The small pieces every window is built from: named controls, the one button size, the
// OK/Cancel row, the form font of the parameters, and the runners that show a dialog or a
// window modally (tests install their own). The function keys (F5 saves, Esc closes ...) are
// widgets/keys.h; fitting a tall window to the screen is widgets/screenfit.h.
#include "widgets/keys.h"
#include "widgets/screenfit.h"

#include <QDialog>
#include <QString>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The width every button of a button row has at least: one look for all windows.
inline constexpr int kButtonMinWidth = 72;

QPushButton* namedButton(QWidget* parent, const QString& objectName, const QString& text);
QLabel* namedLabel(QWidget* parent, const QString& objectName, const QString& text);
QLineEdit* namedEdit(QWidget* parent, const QString& objectName, int maxLength, bool masked = false);

// Font size of every form: cs_cs031 + 8 of the loaded parameters.
void applyFormFont(QWidget* form);

// Drops ! " % & ' , = ? @ [ \ ] ^ as they are typed (or pasted).
void filterTypedChars(QLineEdit* edit);

// What Enter does in a dialog: nothing (a list, where Enter in a search box must not close
// it), or move on to the next field (an edit dialog). Neither closes the dialog; F5 saves and
// Esc cancels (widgets/keys.h).
enum class TEnterKey
{
    Ignore,
    NextField
};
// Installs the Enter behaviour on the dialog (its default buttons are switched off too).
void setEnterKey(QDialog* dialog, TEnterKey behaviour);

// Shows a dialog modally and returns its result. Tests install a runner that drives the dialog
// (fills its fields, clicks its buttons) instead of entering a modal loop.
int execDialog(QDialog* dialog);
using TDialogRunner = std::function<int(QDialog*)>;
// Installs a runner for the lifetime of the object; the previous one comes back after.
class DialogRunnerScope
{
public:
    explicit DialogRunnerScope(TDialogRunner runner);
    ~DialogRunnerScope();
    DialogRunnerScope(const DialogRunnerScope&) = delete;
    DialogRunnerScope& operator=(const DialogRunnerScope&) = delete;

private:
    TDialogRunner m_prev;
};

// Runs a module window modally: a dialog through execDialog (tests drive it), any other window
// in a modal loop of its own until it is hidden.
int runModalWindow(QWidget* w);
// Shows a window that is not a dialog application-modal and waits until it is hidden or closed.
void runModalLoop(QWidget* w);

// Opens a page or file with the desktop's default program; tests install a recorder instead.
void openExternal(const QString& urlOrPath);
using TExternalOpener = std::function<void(const QString&)>;
class ExternalOpenerScope
{
public:
    explicit ExternalOpenerScope(TExternalOpener opener);
    ~ExternalOpenerScope();
    ExternalOpenerScope(const ExternalOpenerScope&) = delete;
    ExternalOpenerScope& operator=(const ExternalOpenerScope&) = delete;

private:
    TExternalOpener m_prev;
};

// 确定(F5) and 取消(Esc) at the right of a dialog's last row: 取消 and Esc close the dialog, F5
// clicks 确定 (the caller connects 确定 to its save).
struct TOkCancelRow
{
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* row = nullptr;
};
TOkCancelRow okCancelRow(QDialog* dialog);
