#pragma once
// Date fields: always shown and read as "yyyy-MM-dd", whatever the system's date format, with
// a calendar drop-down that F4 and Alt+Down open too (arrows move in it, Enter takes the day, Esc
// closes it and leaves the date as it was). Only digits can be typed; Up and Down step the part
// of the date under the cursor, Left and Right go from part to part (year, month, day), and Tab
// leaves the field as it leaves any other.
#include <QDateEdit>

class TDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);
    explicit TDateEdit(const QDate& date, QWidget* parent = nullptr);

    // "yyyy-MM-dd"
    QString dateText() const;
    // Accepts "yyyy-MM-dd" (a time after it is ignored); false and no change for other text.
    bool setDateText(const QString& text);
    // Opens the calendar below the field, as a click on its arrow does.
    void openCalendar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The part (0 the year, 1 the month, 2 the day) the cursor or the selection is in.
    int partAtCursor() const;
};

inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// Today as "yyyy-MM-dd".
QString todayText();
