#pragma once
// The small pieces every window is built from: named controls, the one button size, the
// OK/Cancel row, the form font of the parameters, and the runners that show a dialog or a
// window modally (tests install their own). The function keys (F5 saves, Esc closes ...) are
// widgets/keys.h; fitting a tall window to the screen is core/ui/screenfit.h.
#include "widgets/desktop.h"
#include "widgets/keys.h"
#include "core/ui/screenfit.h"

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

// Font size of every form: cs_cs031 + 8 of the loaded parameters, applied to the program's font
// (see applyProgramFontSize), so that every window, open or opened later, has that size.
void applyFormFont(QWidget* form);

// The typed-character filter of widgets/typedfilter.h: ! " % & ' , ? @ go in as safeText stores
// them, ^ is dropped.
void filterTypedChars(QLineEdit* edit);

// What Enter does in a dialog: nothing (a list, where Enter in a search box must not close
// it), or move on to the next field (an edit dialog), where Enter on the last field confirms as
// F5 does, so that a dialog can be filled and confirmed with Enter alone; NextFieldOnly never
// confirms. F5 saves and Esc cancels (widgets/keys.h).
enum class TEnterKey
{
    Ignore,
    NextField,
    NextFieldOnly
};
// Installs the Enter behaviour on the dialog (its default buttons are switched off too).
void setEnterKey(QDialog* dialog, TEnterKey behaviour);

// The field a refusal names, for the focus to go to after it ("请选择所属角色！" names the box
// labelled "所属角色："): the field beside the label whose text (without its colon and blanks) the
// message holds, the longest first; else the first field typed in (not read only) whose label ends
// in a word of two characters the message holds ("类别名称必须填写！" names "所属类别："). Only
// fields that can take the focus; nullptr when none.
QWidget* fieldNamedIn(QWidget* form, const QString& message);
// Gives that field the focus (else the field otherwise, when there is one) with its text selected,
// so that what is typed next replaces what was refused; false when the message names none.
bool focusFieldNamedIn(QWidget* form, const QString& message, QWidget* otherwise = nullptr);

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

// Opens a page or file with the desktop's default program (see widgets/desktop.h); without one
// the user is told the address. Tests install a recorder instead: it takes the page as given.
void openExternal(const QString& urlOrPath);
using TExternalOpener = std::function<void(const QString&)>;
class ExternalOpenerScope : public DesktopOpenerScope
{
public:
    explicit ExternalOpenerScope(TExternalOpener opener);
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
