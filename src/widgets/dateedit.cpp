#include "widgets/dateedit.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace {

// The calendar's rows do not shrink below the font's height, and the pop-up was sized for a
// smaller font: with a larger one its last week was cut. Once shown, it grows to hold them all.
class TCalendarFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            auto* cal = static_cast<QCalendarWidget*>(watched);
            QTimer::singleShot(0, cal, [cal] { fit(cal); });
        }
        return false;
    }

private:
    static void fit(QCalendarWidget* cal)
    {
        auto* view = cal->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        if (!view || !view->model())
            return;
        int need = 0;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            need += std::max(view->rowHeight(r), view->verticalHeader()->minimumSectionSize());
        const int deficit = need - view->viewport()->height();
        if (deficit <= 0)
            return;
        cal->setMinimumHeight(cal->height() + deficit);
        QWidget* popup = cal->window();
        popup->resize(popup->width(), popup->height() + deficit);
    }
};

} // namespace

TDateEdit::TDateEdit(QWidget* parent) : TDateEdit(QDate::currentDate(), parent)
{
}

TDateEdit::TDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    setDisplayFormat(kDateFormat);
    setCalendarPopup(true);
    // The full range Excel and the program's text dates can hold.
    setMinimumDate(QDate(1900, 1, 1));
    setMaximumDate(QDate(9999, 12, 31));
    if (calendarWidget()) {
        calendarWidget()->setFirstDayOfWeek(Qt::Monday);
        calendarWidget()->setGridVisible(true);
        calendarWidget()->installEventFilter(new TCalendarFitter(calendarWidget()));
    }
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
}

QString TDateEdit::dateText() const
{
    return date().toString(kDateFormat);
}

bool TDateEdit::setDateText(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed().left(10), kDateFormat);
    if (!d.isValid() || d < minimumDate() || d > maximumDate())
        return false;
    setDate(d);
    return true;
}

QString todayText()
{
    return QDate::currentDate().toString(kDateFormat);
}
