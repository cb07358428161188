#pragma once
// The period filter of the lists and statistics: two dates "tdate11" and "tdate12", the button
// "btnMenu1" ("▼") and its date menu "PopupMenu_Date" with 今天(&T) ... 所有时间(&A). An item of the
// menu puts its period into the dates, then runs the window's search.
#include <QDate>
#include <QPair>
#include <functional>

class QMenu;
class QPushButton;
class QWidget;
class TDateEdit;

struct TDateRangeBar
{
    TDateEdit* from = nullptr;
    TDateEdit* to = nullptr;
    QPushButton* menuButton = nullptr;
    QMenu* menu = nullptr;
};

// period(item) gives the dates of menu item 0 to 7 (今天, 昨天, 前天, 最近七天, 最近一月, 本月, 上月,
// 所有时间), which the windows count alike but for the whole period. menuOffsetY: where the menu
// opens below the button's top (-1: at the button's foot).
// The dates of item 0 to 7 of the date menu as the lists count them (the period of the statistics).
QPair<QDate, QDate> menuDates(int item);

TDateRangeBar makeDateRangeBar(QWidget* parent, std::function<QPair<QDate, QDate>(int item)> period,
                               std::function<void()> search, int menuOffsetY = -1);
