#pragma once
// What the stock summary and the movement detail share: a list window with the filter row
// "查询日期：" tdate1 至 tdate2 btnMenu (the date menu searches), "商品类别：" tsplb with its
// category panel, "商品相关信息：" tkey and the search button btnSearch1 (F2), banded number
// columns formatted from the decimals parameters, the list print and the export.
#include "forms/listwindow.h"

class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class TCategoryPanel;
class TDateEdit;

// A number column of a report: quantity or money, summed in the footer or not.
struct TReportNumber
{
    QString field;
    bool money = false;
    bool sum = true;
};

class TStockReportWindow : public TListWindow
{
    Q_OBJECT
public:
    // The window's search (btnSearch1, F2, the date menu, the category panel).
    virtual void search() = 0;

    TDateEdit* dateFrom() const { return tdate1; }
    TDateEdit* dateTo() const { return tdate2; }
    QLineEdit* keyEdit() const { return tkey; }
    QMenu* dateMenu() const { return PopupMenu_Date; }
    TCategoryPanel* categories() const { return m_category; }

protected:
    TStockReportWindow(const TListSpec& spec, const QString& searchCaption, const QList<TReportNumber>& numbers,
                       QWidget* parent);

    // The row the window adds its check boxes to: the button row, at its right, so that the
    // filter row fits a small screen.
    QHBoxLayout* checkRow() const { return m_checks; }
    // Category and keyword emptied, the range this month up to today, the tree at its root.
    void resetFilters();
    // The number formats (quantity and money decimals) on the columns and their footers.
    void applyNumberFormats();
    QString fromText() const;
    QString toText() const;
    // The listTemplate (jxchzb, jxcmxb) previewed over the rows as shown, with the range; only for
    // an operator who sees both the purchase and the sale prices.
    void printList(const QString& listTemplate);

    TDateEdit* tdate1 = nullptr;
    TDateEdit* tdate2 = nullptr;
    QPushButton* btnMenu = nullptr;
    QLineEdit* tkey = nullptr;
    QPushButton* btnSearch1 = nullptr;
    QMenu* PopupMenu_Date = nullptr;
    TCategoryPanel* m_category = nullptr;

private:
    QHBoxLayout* m_filter = nullptr;
    QHBoxLayout* m_checks = nullptr;
    QList<TReportNumber> m_numbers;
};
