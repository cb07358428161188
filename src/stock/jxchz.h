#pragma once
// 进销存汇总表: per goods item and period the opening stock and value, what came in and went out,
// and the closing stock and value, from the stock ledger; in cost mode also the difference of the
// four, which 差额核对 repairs through the outbound cost synchronisation.
#include "core/reports/stocksummary.h"
#include "stock/stockreportwindow.h"

class QCheckBox;

class TF_Jxchz : public TStockReportWindow
{
    Q_OBJECT
public:
    explicit TF_Jxchz(QWidget* parent = nullptr);

    // At every showing: this month, every category, "统计本期" on, cost mode off, the summary.
    void formActivate() override;
    // 汇总(F2): the work table built afresh, then read back.
    void search() override;
    void btn_JgtbClick();
    void btn_PrinClick();
    void btn_ExportClick();

    TStockSummaryFilter filter() const;

private:
    void applyColumns();

    QCheckBox* chkBq = nullptr;
    QCheckBox* chkCbj = nullptr;
};
