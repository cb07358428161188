#include "core/ui/screenfit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <algorithm>

void fitWindowToScreen(QWidget& window, int width, int height)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize room = screen->availableGeometry().size() - QSize(16, 64);
        width = std::min(width, room.width());
        height = std::min(height, room.height());
    }
    window.resize(width, height);
}

namespace {

void fitPlaceholder(QLineEdit* edit)
{
    // the text, the field's text margins and its frame and padding
    const QMargins m = edit->textMargins();
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + m.left() + m.right() + 14);
}

class TPlaceholderFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::Polish)
            fitPlaceholder(static_cast<QLineEdit*>(watched));
        return false;
    }
};

} // namespace

void keepPlaceholderWhole(QLineEdit* edit)
{
    edit->installEventFilter(new TPlaceholderFitter(edit));
    fitPlaceholder(edit);
}
