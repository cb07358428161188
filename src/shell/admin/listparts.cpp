#include "shell/admin/listparts.h"

#include "shell/admin/adminui.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>

namespace {
// Ends the loop when the watched window is hidden or closed.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget* w, QEventLoop* loop) : QObject(w), m_loop(loop) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};
} // namespace

void runModalLoop(QWidget* w)
{
    w->setWindowFlag(Qt::Window, true);
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    auto* watcher = new HideWatcher(w, &loop);
    w->show();
    if (w->isVisible())
        loop.exec();
    delete watcher;
}

int runModalWindow(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        return execDialog(d);
    runModalLoop(w);
    return 0;
}
