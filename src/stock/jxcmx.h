#pragma once
// 进销存明细表: the stock-ledger rows of a period goods by goods, each with the balance before it,
// what came in or went out and the balance after it; the cancel of audit of a row's document,
// 价格核对 (the outbound cost synchronisation), print and export. 查看期初建账信息 lists the
// opening-stock entries instead.
#include "core/reports/stocksummary.h"
#include "stock/stockreportwindow.h"

#include <QDate>

class QCheckBox;

class TF_Jxcmx : public TStockReportWindow
{
    Q_OBJECT
public:
    explicit TF_Jxcmx(QWidget* parent = nullptr);

    // At every showing: a goods number handed over in gHandOff.mxGoods becomes an exact keyword
    // (the slot is cleared); this month unless a range was handed in (openRange); the list.
    void formActivate() override;
    void search() override;
    // The period of the next showing (once), instead of this month.
    void openRange(const QDate& from, const QDate& to);

    void btn_UnChkClick();
    void btn_JgtbClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btnCopyClick();
    QMenu* gridMenu() const { return PopupMenu_Grid; }

    TStockMovementFilter filter() const;

private:
    void applyColumns();

    QCheckBox* chkJq = nullptr;
    QCheckBox* chkCbj = nullptr;
    QCheckBox* chkQcjz = nullptr;
    QCheckBox* chkZero = nullptr;
    QMenu* PopupMenu_Grid = nullptr;
    QDate m_openFrom;
    QDate m_openTo;
};

// The stock query's way in: the movement detail of one goods item (exact match on its number)
// over the period, shown modally and freed afterwards. An invalid date leaves this month; a
// caption, when given, is the window's.
void showGoodsMovementDetail(const QString& goodsSn, const QDate& from, const QDate& to, QWidget* parent = nullptr,
                             const QString& caption = QString());
