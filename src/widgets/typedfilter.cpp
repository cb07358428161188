/*
 * Keeps the characters of kFilteredChars out of a QLineEdit in the form they were typed in. An
 * event filter owned by the edit rewrites key presses, paste shortcuts and input-method commits
 * through typedCharForm before the edit handles them. A textEdited handler then rewrites whatever
 * else a user edit brought in. typedCharForm converts each listed character through safeTextLite,
 * while stripFilteredChars drops them. installTypedCharFilter finds the line edit inside a plain
 * edit, a combo box or a composite widget and attaches at most one filter, which it recognises by
 * object name.
 */
#include "widgets/typedfilter.h"

#include "core/common/text.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class TypedCharFilter : public QObject
{
public:
    // The edit is the filter's QObject parent, so the filter is deleted with the edit and m_edit
    // stays valid for the filter's whole life.
    explicit TypedCharFilter(QLineEdit* edit) : QObject(edit), m_edit(edit)
    {
        // installTypedCharFilter looks for this name among the edit's direct children to avoid
        // adding a second filter.
        setObjectName(QStringLiteral("typedCharFilter"));
        edit->installEventFilter(this);
        // Whatever got past the key filter (a paste from the context menu, a drop) is cleaned
        // right after the user's edit.
        QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            const QString clean = typedCharForm(text);
            if (clean == text)
                return;
            // The new cursor position is the converted length of only the text left of the old
            // cursor. If that part changes length, the cursor still lands after the same character
            // the user had it after.
            const int cursor = typedCharForm(text.left(m_edit->cursorPosition())).size();
            // setText does not emit textEdited, so this handler does not run again on its own
            // result.
            m_edit->setText(clean);
            m_edit->setCursorPosition(cursor);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit)
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // A paste shortcut inserts the converted clipboard text itself. A read-only edit, or
            // clipboard text that needs no change, falls through to the edit's normal paste.
            if (ke->matches(QKeySequence::Paste)) {
                if (m_edit->isReadOnly())
                    return false;
                const QString pasted = QApplication::clipboard()->text();
                if (pasted == typedCharForm(pasted))
                    return false;
                // insert replaces any selection, as a paste would.
                m_edit->insert(typedCharForm(pasted));
                return true;
            }
            const QString text = ke->text();
            // Keys without text (arrows, most shortcuts) and keys whose text needs no change go on
            // to the edit.
            if (text.isEmpty() || text == typedCharForm(text))
                return false;
            const QString clean = typedCharForm(text);
            // The key is swallowed even when the converted text is empty or the edit is read-only,
            // so in those cases the character is simply lost.
            if (!clean.isEmpty() && !m_edit->isReadOnly())
                m_edit->insert(clean);
            return true; // the typed character goes in in its stored form
        }
        if (event->type() == QEvent::InputMethod) {
            auto* ime = static_cast<QInputMethodEvent*>(event);
            // Only the commit string is rewritten, keeping the replacement range. The preedit text
            // is untouched, and the event still reaches the edit through the false below.
            const QString commit = ime->commitString();
            if (commit != typedCharForm(commit))
                ime->setCommitString(typedCharForm(commit), ime->replacementStart(), ime->replacementLength());
        }
        return false;
    }

private:
    QLineEdit* m_edit;
};

} // namespace

bool isFilteredChar(QChar c)
{
    return kFilteredChars.contains(c);
}

QString typedCharForm(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out += isFilteredChar(c) ? safeTextLite(QString(c)) : QString(c);
    return out;
}

QString stripFilteredChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isFilteredChar(c))
            out += c;
    }
    return out;
}

void installTypedCharFilter(QLineEdit* edit)
{
    // Skips a null edit, such as the lineEdit() of a combo box that is not editable, and an edit
    // that already has a filter child.
    if (!edit || edit->findChild<QObject*>(QStringLiteral("typedCharFilter"), Qt::FindDirectChildrenOnly))
        return;
    new TypedCharFilter(edit);
}

// Tries a line edit first, then a combo box's own line edit, then the first QLineEdit found among
// any other widget's children. With no line edit anywhere, nothing is installed.
void installTypedCharFilter(QWidget* editOrCombo)
{
    if (auto* e = qobject_cast<QLineEdit*>(editOrCombo)) {
        installTypedCharFilter(e);
    } else if (auto* c = qobject_cast<QComboBox*>(editOrCombo)) {
        installTypedCharFilter(c->lineEdit());
    } else if (editOrCombo) {
        // spin boxes and other composite editors keep their line edit as a child
        if (auto* inner = editOrCombo->findChild<QLineEdit*>())
            installTypedCharFilter(inner);
    }
}
