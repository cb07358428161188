#pragma once
// 查看日志: the operation log of a period, searched by text, emptied by an operator with the right.
#include "core/dbo.h"

#include <QDate>
#include <QDialog>
#include <QPointer>

class TDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TGrid;

// The period a date-menu item sets, for the given day.
struct TLogPeriod
{
    QDate from;
    QDate to;
};
// Items: 0 今天, 1 昨天, 2 前天, 3 最近七天, 4 最近一月, 5 本月, 6 上月, 7 所有时间.
TLogPeriod logMenuPeriod(int item, const QDate& today);

// Opens the query on the log rows of the period whose note or operator contains the key (the key as
// typed; it is passed through safeText here). Newest first.
void openLogQuery(TSharedQuery* q, const QString& from, const QString& to, const QString& typedKey);

class TF_ViewLog : public QDialog
{
    Q_OBJECT
public:
    explicit TF_ViewLog(QWidget* parent = nullptr);
    ~TF_ViewLog() override;

    void formActivate();
    void btnSearch1Click();
    void btnDeleClick();
    void menuDate(int item);

    int rowCount() const;
    QString rowText(int row, const QString& field) const;
    QMenu* dateMenu() const { return PopupMenu_Date; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QPointer<TSharedQuery> Q_Log;
    QPushButton* btn_Dele = nullptr;
    QPushButton* btn_Exit = nullptr;
    TDateEdit* tdate11 = nullptr;
    TDateEdit* tdate12 = nullptr;
    QPushButton* btnMenu1 = nullptr;
    QPushButton* btnSearch1 = nullptr;
    QLineEdit* tname = nullptr;
    TGrid* cxGrid1View = nullptr;
    QMenu* PopupMenu_Date = nullptr;
};
