/*
 * Builds the common pieces of the program's windows and runs them modally. It makes named buttons,
 * labels and edits, and sets what Enter does in a dialog through an event filter that the dialog
 * owns. It finds the field that a refusal message names by matching label captions against the
 * message. It shows dialogs and other windows modally through one replaceable runner, which a
 * scope object swaps in and restores. It opens pages and files on the desktop through an opener
 * that can also be swapped by a scope. The OK/Cancel row also wires the F5 and Esc keys.
 */
#include "forms/formkit.h"

#include "core/common/prompt.h"
#include "core/db/transactioncheck.h"
#include "core/admin/session.h"
#include "core/ui/inputrefusal.h"
#include "widgets/appsetup.h"
#include "widgets/desktop.h"
#include "widgets/typedfilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVariant>

QPushButton* namedButton(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // With auto-default off, Enter in a dialog never clicks this button on its own; only the key
    // bindings and the Enter filter act on Enter.
    b->setAutoDefault(false);
    return b;
}

QLabel* namedLabel(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    return l;
}

QLineEdit* namedEdit(QWidget* parent, const QString& objectName, int maxLength, bool masked)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    // A max length of zero or less keeps QLineEdit's own limit and installs no notice for refused
    // input.
    if (maxLength > 0) {
        e->setMaxLength(maxLength);
        sayRefusedInput(e);
    }
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

void applyFormFont(QWidget*)
{
    // One size for every window: the program's font (a window's own font would not reach the
    // controls a style sheet has already polished).
    applyProgramFontSize(gParams.fontSize);
}

void filterTypedChars(QLineEdit* edit)
{
    installTypedCharFilter(edit);
}

namespace {

// Enter that reaches the dialog (no control took it) does what the dialog asks, never closes it.
class EnterKeyFilter : public QObject
{
public:
    // The filter is parented to the dialog, so it is deleted with it.
    EnterKeyFilter(QDialog* dialog, TEnterKey behaviour) : QObject(dialog), m_behaviour(behaviour), m_dialog(dialog)
    {
        dialog->installEventFilter(this);
    }
    // Public so that setEnterKey can change the behaviour of a filter that is already installed.
    TEnterKey m_behaviour;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only key presses that reach the dialog itself pass this point; keys that a child control
        // consumes never get here.
        if (watched != m_dialog || e->type() != QEvent::KeyPress)
            return false;
        const auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            return false;
        // Under Ignore neither branch runs, but the key is still consumed below, so Enter never
        // reaches QDialog and never closes it.
        if (m_behaviour == TEnterKey::NextFieldOnly) {
            focusNext();
        } else if (m_behaviour == TEnterKey::NextField) {
            // on the last field Enter confirms as F5 does (a dialog without F5 stays open)
            auto* keys = m_dialog->findChild<TKeyPreview*>(QStringLiteral("keyPreview"), Qt::FindDirectChildrenOnly);
            // Both conditions must hold: focus is on the last typed-in field, and a direct child
            // "keyPreview" has F5 bound. Otherwise Enter just moves on.
            if (m_dialog->focusWidget() && m_dialog->focusWidget() == lastField() && keys && keys->isBound(Qt::Key_F5))
                keys->press(Qt::Key_F5);
            else
                focusNext();
        }
        return true;
    }

private:
    // Read-only line edits do not count as fields, so a read-only total never counts as the last
    // field.
    static bool isField(QWidget* w)
    {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return !e->isReadOnly();
        return qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w)
               || qobject_cast<QPlainTextEdit*>(w);
    }
    bool reachable(QWidget* w) const
    {
        // isVisible also fails when an ancestor is hidden, so controls on a hidden page are
        // skipped.
        return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && m_dialog->isAncestorOf(w);
    }
    // The last field a clerk types into, in Tab order.
    QWidget* lastField() const
    {
        QWidget* last = nullptr;
        // Walks the whole focus chain once, from the dialog around back to it, and keeps the last
        // match. That match is the last field in Tab order.
        for (QWidget* w = m_dialog->nextInFocusChain(); w && w != m_dialog; w = w->nextInFocusChain())
            if (reachable(w) && isField(w))
                last = w;
        return last;
    }
    void focusNext()
    {
        QWidget* from = m_dialog->focusWidget();
        if (!from)
            return;
        // Unlike lastField, any reachable widget qualifies here, so focus can land on a button.
        // The loop stops after one full turn back to the start.
        for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
            if (reachable(w)) {
                w->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
    QDialog* m_dialog;
};

TDialogRunner& dialogRunner()
{
    // A function-local static, so one runner is shared by every caller and is built on first use.
    static TDialogRunner r;
    return r;
}

// Ends the loop when the watched window is hidden or closed.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget* w, QEventLoop* loop) : QObject(w), m_loop(loop) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            m_loop->quit();
        // Returns false, so the hide or close still reaches the window after the loop is told to
        // quit.
        return false;
    }

private:
    QEventLoop* m_loop;
};

} // namespace

void setEnterKey(QDialog* dialog, TEnterKey behaviour)
{
    static const char* const kProperty = "orvEnterKeyFilter";
    // The filter pointer is stored in a dialog property. A second call then changes the existing
    // filter instead of stacking a second one on the same dialog.
    if (auto* existing = static_cast<EnterKeyFilter*>(dialog->property(kProperty).value<QObject*>())) {
        existing->m_behaviour = behaviour;
        return;
    }
    dialog->setProperty(kProperty, QVariant::fromValue<QObject*>(new EnterKeyFilter(dialog, behaviour)));
}

namespace {

QString bareCaption(const QString& text)
{
    QString c;
    for (QChar ch : text) {
        // Keeps only the characters that matter for matching: "&Name :" becomes "Name". Blanks,
        // ':', '&' and the one further listed character are dropped.
        if (!ch.isSpace() && ch != QChar(0xFF1A) && ch != QLatin1Char(':') && ch != QLatin1Char('&'))
            c += ch;
    }
    return c;
}

bool takesFocus(const QWidget* w)
{
    // isHidden looks only at the widget's own flag. This lets a field count before its window has
    // been shown.
    return w->isEnabled() && !w->isHidden() && (w->focusPolicy() & Qt::TabFocus);
}

// The first widget of a layout item that takes the focus (the box before its "…").
QWidget* focusableIn(QLayoutItem* item)
{
    if (!item)
        return nullptr;
    if (QWidget* w = item->widget())
        return takesFocus(w) ? w : nullptr;
    if (QLayout* l = item->layout()) {
        for (int i = 0; i < l->count(); ++i) {
            if (QWidget* w = focusableIn(l->itemAt(i)))
                return w;
        }
    }
    return nullptr;
}

// The field standing beside the label in the layout (or a layout inside it).
QWidget* fieldBeside(QLayout* layout, const QLabel* label, bool* found)
{
    // In a form layout, the field is the FieldRole item of the label's row.
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        for (int r = 0; r < form->rowCount(); ++r) {
            const QLayoutItem* l = form->itemAt(r, QFormLayout::LabelRole);
            if (l && l->widget() == label) {
                *found = true;
                return focusableIn(form->itemAt(r, QFormLayout::FieldRole));
            }
        }
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        const int at = grid->indexOf(label);
        if (at >= 0) {
            int row = 0, column = 0, rows = 1, columns = 1;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            *found = true;
            // Takes the cell just right of the label's span. For a label at row 2, column 0,
            // spanning 1 column, this is (2, 1).
            return focusableIn(grid->itemAtPosition(row, column + columns));
        }
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        const int at = box->indexOf(label);
        if (at >= 0) {
            *found = true;
            // In a box layout, the item right after the label is taken.
            return focusableIn(box->itemAt(at + 1));
        }
    }
    // Recurses into nested layouts. Once the label is found the search stops, even when its
    // neighbour takes no focus and nullptr comes back.
    for (int i = 0; i < layout->count() && !*found; ++i) {
        if (QLayout* sub = layout->itemAt(i)->layout()) {
            if (QWidget* w = fieldBeside(sub, label, found))
                return w;
        }
    }
    return nullptr;
}

QWidget* fieldOf(const QLabel* label)
{
    // An explicit buddy wins over the layout position, but only when it can take the focus.
    if (label->buddy())
        return takesFocus(label->buddy()) ? label->buddy() : nullptr;
    QWidget* parent = label->parentWidget();
    if (!parent || !parent->layout())
        return nullptr;
    bool found = false;
    return fieldBeside(parent->layout(), label, &found);
}

} // namespace

QWidget* fieldNamedIn(QWidget* form, const QString& message)
{
    QList<std::pair<QString, QWidget*>> fields; // bare caption, field; in the form's order
    // Labels with a caption shorter than two characters after trimming are skipped. Hidden labels
    // are skipped too.
    for (const QLabel* l : form->findChildren<QLabel*>()) {
        const QString caption = bareCaption(l->text());
        if (caption.size() < 2 || l->isHidden())
            continue;
        if (QWidget* w = fieldOf(l))
            fields.append({caption, w});
    }
    QWidget* best = nullptr;
    qsizetype bestLength = 0;
    for (const auto& [caption, w] : fields) {
        // The strict '>' keeps the longest caption the message holds. On equal lengths, the
        // earlier label in the list wins.
        if (caption.size() > bestLength && message.contains(caption)) {
            best = w;
            bestLength = caption.size();
        }
    }
    if (best)
        return best;
    // by the last word only a field that is typed in (not a read-only total)
    for (const auto& [caption, w] : fields) {
        const auto* edit = qobject_cast<const QLineEdit*>(w);
        // The fallback takes the first caption longer than two characters whose last two
        // characters appear in the message. For example, a caption "商品名称" matches any message
        // containing "名称".
        if (caption.size() > 2 && message.contains(caption.right(2)) && !(edit && edit->isReadOnly()))
            return w;
    }
    return nullptr;
}

bool focusFieldNamedIn(QWidget* form, const QString& message, QWidget* otherwise)
{
    QWidget* named = fieldNamedIn(form, message);
    // The fallback widget is focused only when no label matched. The return value still reports
    // only a real match.
    QWidget* w = named ? named : otherwise;
    if (!w)
        return false;
    w->setFocus(Qt::OtherFocusReason);
    // (the window may get the focus back from the message box only later: the selection stays)
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    return named != nullptr;
}

int execDialog(QDialog* dialog)
{
    // Runs before either path, so a test runner and a real exec both start with the idle limits
    // lifted.
    liftIdleLimits();
    if (dialogRunner())
        return dialogRunner()(dialog);
    return dialog->exec();
}

DialogRunnerScope::DialogRunnerScope(TDialogRunner runner) : m_prev(dialogRunner())
{
    // The constructor saves the previous runner, and the destructor below puts it back. Nested
    // scopes therefore restore in reverse order.
    dialogRunner() = std::move(runner);
}

DialogRunnerScope::~DialogRunnerScope()
{
    dialogRunner() = m_prev;
}

void runModalLoop(QWidget* w)
{
    // The window flag and application modality must be set before show() for the modality to take
    // effect.
    w->setWindowFlag(Qt::Window, true);
    w->setWindowModality(Qt::ApplicationModal);
    liftIdleLimits();
    QEventLoop loop;
    // The watcher is parented to the window and points to the local loop. Deleting it after the
    // loop ends keeps it from outliving that loop.
    auto* watcher = new HideWatcher(w, &loop);
    w->show();
    // If show() left the window hidden, the loop is not entered, because no Hide event would come
    // to end it.
    if (w->isVisible())
        loop.exec();
    delete watcher;
}

int runModalWindow(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        return execDialog(d);
    runModalLoop(w);
    // A window run in the loop has no dialog result, so it always reports 0.
    return 0;
}

void openExternal(const QString& urlOrPath)
{
    // Without a program to open it the user learns where it is.
    openOnDesktop(urlOrPath, [urlOrPath] { showMsg(noBrowserText(QDir::toNativeSeparators(urlOrPath))); });
}

ExternalOpenerScope::ExternalOpenerScope(TExternalOpener opener)
    : DesktopOpenerScope([opener](const QUrl& url) {
          opener(url.isLocalFile() ? url.toLocalFile() : url.toString());
          return true;
      })
{
}

TOkCancelRow okCancelRow(QDialog* dialog)
{
    TOkCancelRow r;
    r.ok = namedButton(dialog, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    r.cancel = namedButton(dialog, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    QObject::connect(r.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The row layout has no parent. The caller must add it to a layout of the dialog, or it is
    // never shown.
    r.row = new QHBoxLayout;
    r.row->addStretch();
    r.row->addWidget(r.ok);
    r.row->addWidget(r.cancel);
    // The OK button has no click handler here. F5 only clicks it, and the caller connects it to
    // its save.
    bindSaveKey(dialog, r.ok);
    bindEscClose(dialog);
    return r;
}
