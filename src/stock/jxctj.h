#pragma once
// 出库成本价同步 (TF_Jxctj_Tb, opened by 价格核对 of the movement detail) and 进销存差额核对
// (TF_Jxctj_Cehd, opened by 差额核对 of the stock summary): both rewrite the cost of outbound
// ledger rows through the core's synchronisation, in one transaction under a progress dialog.
#include "core/ledger/costsync.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TDateEdit;

class TF_Jxctj_Tb : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Jxctj_Tb(QWidget* parent = nullptr);
    // 确定(F5): asked first; every goods item with outbound rows from the start date on.
    void btnSaveClick();

private:
    TDateEdit* tdate1 = nullptr;
    QCheckBox* chkJg = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnExit = nullptr;
};

// What the difference check reads of the summary: the selected row's goods (number and name)
// and difference, every listed row, and how to build the summary again.
struct TDifferenceSource
{
    QString goodsSn;
    QString goodsName;
    double difference = 0;
    QDate startDate;
    std::function<QList<TSummaryDifference>()> allRows;
    std::function<void()> rebuild;
};

class TF_Jxctj_Cehd : public QDialog
{
    Q_OBJECT
public:
    TF_Jxctj_Cehd(const TDifferenceSource& source, QWidget* parent = nullptr);
    void btnSaveClick();

private:
    TDifferenceSource m_source;
    QLabel* lMsg = nullptr;
    TDateEdit* tdate1 = nullptr;
    QComboBox* comFw = nullptr;
    QCheckBox* chkJg = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnExit = nullptr;
};
