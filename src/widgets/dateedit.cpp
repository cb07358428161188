#include "widgets/dateedit.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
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

// The calendar moves the field's date as its arrows move; Esc leaves it as it was before the
// calendar opened.
class TCalendarEsc : public QObject
{
public:
    TCalendarEsc(QDateEdit* edit, QCalendarWidget* cal) : QObject(cal), m_edit(edit), m_cal(cal)
    {
        cal->installEventFilter(this);
        if (auto* view = cal->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
            view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_cal && e->type() == QEvent::Show)
            m_before = m_edit->date();
        if (watched != m_cal && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            m_cal->window()->hide();
            if (m_before.isValid())
                m_edit->setDate(m_before);
            return true;
        }
        return false;
    }

private:
    QDateEdit* m_edit;
    QCalendarWidget* m_cal;
    QDate m_before;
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
        new TCalendarEsc(this, calendarWidget());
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

void TDateEdit::openCalendar()
{
    if (!calendarPopup() || isReadOnly() || !isEnabled())
        return;
    // The drop-down has no call of its own: it opens as a click on the arrow would.
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    opt.subControls = QStyle::SC_All;
    const QPoint at = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

void TDateEdit::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_F4 && mods == Qt::NoModifier) || (e->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
        openCalendar();
        e->accept();
        return;
    }
    // Alt with an arrow would step the year unseen by the one who meant to open the calendar
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && (mods & Qt::AltModifier)) {
        e->accept();
        return;
    }
    // the arrows walk the parts, a part at a time and no further than the year or the day
    if ((e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        const int to = partAtCursor() + (e->key() == Qt::Key_Right ? 1 : -1);
        if (to >= 0 && to < sectionCount())
            setSelectedSection(sectionAt(to));
        e->accept();
        return;
    }
    QDateEdit::keyPressEvent(e);
}

int TDateEdit::partAtCursor() const
{
    // the parts are the runs of digits; a part selected counts from its start, a cursor just
    // after a part is still in it
    const QLineEdit* e = lineEdit();
    const int at = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const QString t = e->text();
    int part = -1;
    bool inPart = false;
    for (int i = 0; i < t.size() && i <= at; ++i) {
        const bool digit = t.at(i).isDigit();
        if (digit && !inPart)
            ++part;
        inPart = digit;
    }
    return qMax(0, part);
}

bool TDateEdit::focusNextPrevChild(bool next)
{
    // a date is one field: Tab goes on to the next control, not to the month and the day
    return QWidget::focusNextPrevChild(next);
}

QString todayText()
{
    return QDate::currentDate().toString(kDateFormat);
}
