#include "widgets/smallbutton.h"

#include <QEvent>
#include <QPushButton>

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
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange || e->type() == QEvent::Polish)
            fit(static_cast<QPushButton*>(watched));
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
