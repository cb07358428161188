#pragma once
// 微信支付宝业务查询: the wallet-code payment records of a period, filtered by number or operator
// and wallet kind; deleted, exported and printed from here.
#include "forms/listwindow.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TDateEdit;
struct TRptTemplate;

// The built-in report of the records: "微信支付宝付款信息表", one line per record, the total.
TRptTemplate walletRecordsReport();

class TF_Wxcx : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_Wxcx(QWidget* parent = nullptr);

    // This month, every wallet kind, then the list.
    void formActivate() override;
    void btnSearch1Click();
    void btnExportClick();
    void btnPrinClick();
    QMenu* dateMenu() const { return PopupMenu_Date; }

protected:
    void deleteRow() override;

private:
    TDateEdit* tdate11 = nullptr;
    TDateEdit* tdate12 = nullptr;
    QPushButton* btnMenu1 = nullptr;
    QLineEdit* tkey = nullptr;
    QComboBox* cbZffs = nullptr;
    QMenu* PopupMenu_Date = nullptr;
};
