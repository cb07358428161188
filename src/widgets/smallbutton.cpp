#include "widgets/smallbutton.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPushButton>
#include <QTimer>

namespace {

void fit(QPushButton* b)
{
    // the sign, the skin's padding of small buttons and the frame, never narrower than square
    const int w = qMax(b->fontMetrics().horizontalAdvance(b->text()) + 14, b->fontMetrics().height() + 10);
    b->setFixedWidth(w);
}

class SmallButtonFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* b = static_cast<QPushButton*>(watched);
        if (e->type() == QEvent::Show) {
            // Its window is about to be sized and placed: the width it keeps, not the skin's
            // rule, counts there. A width fixed only later made the window grow after it was
            // mapped, and a window manager then put it at the screen's corner.
            fit(b);
            return false;
        }
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::Polish) {
            fit(b);
            // a skin's rule sets the button's minimum width when it is polished, after these
            // events at times: the button came out a few pixels wide, its sign cut
            QTimer::singleShot(0, b, [b] { fit(b); });
        }
        return false;
    }
};

} // namespace

void makeSmallButton(QPushButton* b)
{
    b->setProperty("small", true);
    b->setAutoDefault(false);
    b->installEventFilter(new SmallButtonFitter(b));
    fit(b);
}

void makeDateMenuButton(QAbstractButton* b)
{
    b->setFocusPolicy(Qt::NoFocus);
}
