#include "widgets/keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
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
