#pragma once
// Date fields: always shown and read as "yyyy-MM-dd", whatever the system's date format, with
// a calendar drop-down. Only digits can be typed.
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
};

inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kTimeFormat = QStringLiteral("HH:mm:ss");

// Today as "yyyy-MM-dd".
QString todayText();
