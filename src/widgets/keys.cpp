#include "widgets/keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QWidget>

TKeyPreview::TKeyPreview(QWidget* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("keyPreview"));
    // Installed on the application so the window sees a key before the focused control does.
    qApp->installEventFilter(this);
}

TKeyPreview* TKeyPreview::of(QWidget* window)
{
    if (auto* existing = window->findChild<TKeyPreview*>(QStringLiteral("keyPreview"), Qt::FindDirectChildrenOnly))
        return existing;
    return new TKeyPreview(window);
}

void TKeyPreview::bind(int key, std::function<void()> action)
{
    m_actions.insert(key, [action = std::move(action)]() {
        action();
        return true;
    });
}

void TKeyPreview::bind(int key, QAbstractButton* button)
{
    QPointer<QAbstractButton> b(button);
    m_actions.insert(key, [b]() {
        if (!b || !b->isVisible() || !b->isEnabled())
            return false;
        b->click();
        return true;
    });
}

void TKeyPreview::unbind(int key)
{
    m_actions.remove(key);
}

bool TKeyPreview::isBound(int key) const
{
    return m_actions.contains(key);
}

void TKeyPreview::bindEscClose()
{
    QPointer<QWidget> w(m_window);
    bind(Qt::Key_Escape, [w]() {
        if (w)
            w->close();
    });
}

bool TKeyPreview::press(int key)
{
    const auto it = m_actions.constFind(key);
    if (it == m_actions.cend())
        return false;
    const auto action = it.value(); // the action may rebind keys or delete the window
    return action();
}

namespace {

// A widget a list or tree opened over one of its cells to edit it (it lives on the view's viewport).
bool isItemEditor(const QWidget* w)
{
    const QWidget* child = w;
    for (const QWidget* p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
        if (const auto* view = qobject_cast<const QAbstractItemView*>(p))
            return child == view->viewport() && child != w;
    }
    return false;
}

} // namespace

bool TKeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // Only plain keys (Shift allowed for nothing here); Ctrl+F5 and the like go on as usual.
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (!m_actions.contains(ke->key()))
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // the form itself or a control of it in the same window (a dialog it opens is not)
    if ((w != m_window && !m_window->isAncestorOf(w)) || !m_window->isVisible())
        return false;
    // A key event travels up the parents; act on it once, where it was first sent.
    if (ke->isAutoRepeat() && ke->key() == Qt::Key_Escape)
        return true;
    // An open drop-down (combo box popup, calendar) keeps its own Esc, and so does an in-place
    // editor of a list or tree: Esc there cancels the edit, it does not close the window.
    if (ke->key() == Qt::Key_Escape && (QApplication::activePopupWidget() || isItemEditor(w)))
        return false;
    return press(ke->key());
}

bool isContextMenuKey(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Menu && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
           || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier);
}

QPoint contextMenuPoint(const QAbstractItemView* view)
{
    const QRect r = view->visualRect(view->currentIndex());
    return view->viewport()->mapToGlobal(r.isValid() ? r.bottomLeft() : QPoint(0, 0));
}

namespace {

class ChooserKeyFilter : public QObject
{
public:
    ChooserKeyFilter(QWidget* box, std::function<void()> open, TChooserKeys keys)
        : QObject(box), m_open(std::move(open)), m_keys(keys)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* ke = static_cast<QKeyEvent*>(e);
        const bool f4 = m_keys != TChooserKeys::AltDownOnly && ke->key() == Qt::Key_F4 && ke->modifiers() == Qt::NoModifier;
        const bool altDown = m_keys != TChooserKeys::F4Only && ke->key() == Qt::Key_Down
                             && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
        if (!f4 && !altDown)
            return false;
        m_open();
        return true;
    }

private:
    std::function<void()> m_open;
    TChooserKeys m_keys;
};

// The hint as it is, with the keys after it; alone when there was none.
void addHint(QWidget* w, const QString& alone, const QString& after)
{
    if (w->toolTip().contains(after))
        return;
    w->setToolTip(w->toolTip().isEmpty() ? alone : w->toolTip() + QStringLiteral("（") + after + QStringLiteral("）"));
}

} // namespace

QString chooserKeyText(TChooserKeys keys)
{
    switch (keys) {
    case TChooserKeys::F4AndAltDown: return QStringLiteral("F4或Alt+↓");
    case TChooserKeys::AltDownOnly: return QStringLiteral("Alt+↓");
    case TChooserKeys::F4Only: return QStringLiteral("F4");
    }
    return QString();
}

namespace {

// A combo box's Alt+Down drops its own list.
TChooserKeys keysFor(const QWidget* box, TChooserKeys keys)
{
    return keys == TChooserKeys::F4AndAltDown && qobject_cast<const QComboBox*>(box) ? TChooserKeys::F4Only : keys;
}

} // namespace

void bindChooserKey(QWidget* box, std::function<void()> open, TChooserKeys keys)
{
    keys = keysFor(box, keys);
    new ChooserKeyFilter(box, std::move(open), keys);
    QString hint = QStringLiteral("按") + chooserKeyText(keys) + QStringLiteral("选择");
    if (qobject_cast<QComboBox*>(box))
        hint += QStringLiteral("，按Alt+↓展开列表");
    addHint(box, hint, hint);
}

void makeChooserButton(QAbstractButton* chooser)
{
    chooser->setFocusPolicy(Qt::ClickFocus);
}

void bindChooserKey(QWidget* box, QAbstractButton* chooser, TChooserKeys keys)
{
    makeChooserButton(chooser);
    QPointer<QAbstractButton> b(chooser);
    bindChooserKey(
        box,
        [b] {
            // as a mouse could: only while the button is there to click
            if (b && b->isEnabled() && b->isVisibleTo(b->window()))
                b->click();
        },
        keys);
    keys = keysFor(box, keys);
    addHint(chooser, QStringLiteral("选择（") + chooserKeyText(keys) + QStringLiteral("）"), chooserKeyText(keys));
}

bool isChooserListKey(const QKeyEvent* e)
{
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (e->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: return true;
    default: return false;
    }
}

namespace {

class ChooserListKeys : public QObject
{
public:
    ChooserListKeys(QWidget* field, QAbstractItemView* list, std::function<bool()> active, std::function<void()> take)
        : QObject(field), m_list(list), m_active(std::move(active)), m_take(std::move(take))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !m_list || !m_active())
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (isChooserListKey(ke)) {
            // the list moves its row as if it had the focus (first row when none is current)
            QKeyEvent copy(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text());
            QApplication::sendEvent(m_list, &copy);
            return true;
        }
        const bool enter = (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
                           && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (enter && m_take) {
            m_take();
            return true;
        }
        return false;
    }

private:
    QPointer<QAbstractItemView> m_list;
    std::function<bool()> m_active;
    std::function<void()> m_take;
};

} // namespace

void bindChooserListKeys(QWidget* field, QAbstractItemView* list, std::function<bool()> active, std::function<void()> take)
{
    new ChooserListKeys(field, list, std::move(active), std::move(take));
}

namespace {

class EnterClicks : public QObject
{
public:
    explicit EnterClicks(QAbstractButton* button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* ke = static_cast<QKeyEvent*>(e);
        if ((ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            || (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // a held Enter opens it once
        if (!ke->isAutoRepeat() && m_button->isEnabled())
            m_button->click();
        return true;
    }

private:
    QAbstractButton* m_button;
};

} // namespace

void clickOnEnter(QAbstractButton* button)
{
    new EnterClicks(button);
}

namespace {

// Keeps the key mark at the right of its button and the button wide enough for both texts.
class KeyMarkPlacer : public QObject
{
public:
    KeyMarkPlacer(QAbstractButton* button, QLabel* mark) : QObject(button), m_button(button), m_mark(mark)
    {
        button->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
            place();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void place()
    {
        m_mark->setFont(m_button->font());
        m_mark->adjustSize();
        const int gap = 6;
        // the caption stays centred: room for the mark on both sides of it
        const int need = m_button->fontMetrics().horizontalAdvance(m_button->text()) + 2 * (m_mark->width() + gap) + 16;
        if (m_button->minimumWidth() < need)
            m_button->setMinimumWidth(need);
        m_mark->move(m_button->width() - m_mark->width() - gap, (m_button->height() - m_mark->height()) / 2);
    }
    QAbstractButton* m_button;
    QLabel* m_mark;
};

} // namespace

void showKeyOnButton(QAbstractButton* button, int key)
{
    const QString text = QKeySequence(key).toString(QKeySequence::NativeText);
    if (auto* mark = button->findChild<QLabel*>(QStringLiteral("keyMark"), Qt::FindDirectChildrenOnly)) {
        mark->setText(text);
        return;
    }
    auto* mark = new QLabel(text, button);
    mark->setObjectName(QStringLiteral("keyMark"));
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark->setStyleSheet(QStringLiteral("background: transparent;"));
    new KeyMarkPlacer(button, mark);
}
