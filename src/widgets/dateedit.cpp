#include "widgets/dateedit.h"

#include <QCalendarWidget>
#include <QLineEdit>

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
