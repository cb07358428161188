#pragma once
// 查看日志: the operation log of a period, searched by text, emptied by an operator with the right.
#include "forms/listwindow.h"

#include <QDate>

class TDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;

// The period a date-menu item sets, for the given day.
struct TLogPeriod
{
    QDate from;
    QDate to;
};
// Items: 0 今天, 1 昨天, 2 前天, 3 最近七天, 4 最近一月, 5 本月, 6 上月, 7 所有时间.
TLogPeriod logMenuPeriod(int item, const QDate& today);

class TF_ViewLog : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_ViewLog(QWidget* parent = nullptr);

    // This month, an empty key, then the rights and the list as any list window.
    void formActivate() override;
    void btnSearch1Click();
    void btnDeleClick();
    void menuDate(int item);

    // Rows of the period, loaded or not.
    int rowCount() const { return totalRowCount(); }
    QString rowText(int row, const QString& field) const;
    QMenu* dateMenu() const { return PopupMenu_Date; }

private:
    TDateEdit* tdate11 = nullptr;
    TDateEdit* tdate12 = nullptr;
    QPushButton* btnMenu1 = nullptr;
    QPushButton* btnSearch1 = nullptr;
    QLineEdit* tname = nullptr;
    QMenu* PopupMenu_Date = nullptr;
};
