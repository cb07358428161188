#pragma once
// 入库统计表 and 退货统计表 (and the outbound 出库统计表 and 退库统计表): the ledger rows of two kinds
// over a period, narrowed to a supplier (a customer) or a department and a keyword, with the kind filter, the source-document preview,
// the listing print and the export. One window; the two differ only by their configuration.
#include "core/reports/inboundstats.h"

#include <QDialog>

class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TDateEdit;
class TGrid;
class TPagedQuery;
class TPartnerPanel;

struct TStatsWindowConfig
{
    TStatsKind kind = TStatsKind::Receipts;
    QString objectName; // F_Rktj
    QString caption;    // 入库统计表
    QString keyLabel;   // the keyword box's label
};

class TStatsWindow : public QDialog
{
    Q_OBJECT
public:
    // At every showing: the form font, this month, all partners, the search, the columns.
    void formActivate();
    void btnSearch2Click();
    // Kind filter item: 0 every row, 1 the purchase kind, 2 the production kind (narrows the
    // listing; the next search clears it).
    void filterPopUpMenu(int item);
    void btnGhsSeleClick();
    // Narrows the partner panel to the box's text and shows it.
    void tGhsNameKeyUp();
    void btnGhs2OKClick();
    void btnGhs2ExitClick();
    void btn_ChaKanClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btnCopyClick();

    TStatsKind kind() const { return m_config.kind; }
    TGrid* grid() const { return cxGrid1; }
    TGrid* partnerGrid() const { return cxGridGhs; }
    QMenu* dateMenu() const { return PopupMenu_Date; }
    QMenu* filterMenu() const { return PopupMenu_Filter; }
    QMenu* gridMenu() const { return PopupMenu_Grid; }
    bool partnerPanelShown() const;

protected:
    TStatsWindow(const TStatsWindowConfig& config, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildColumns();
    // Reads the listing's first page for the search row and the kind filter.
    void openListing();
    void applyColumns();
    void escPressed();
    // The hand-off slot of the chosen partner: ghs_sn, or kh_sn for the outbound kinds.
    QString& partnerSlot() const;

    TStatsWindowConfig m_config;
    QString m_flag; // the kind filter chosen since the last search
    TPagedQuery* Q_Rktj = nullptr;
    TDateEdit* tdate1 = nullptr;
    TDateEdit* tdate2 = nullptr;
    QPushButton* btnMenu = nullptr;
    QLineEdit* tGhsName = nullptr;
    QToolButton* btnGhsSele = nullptr;
    QLineEdit* tKey = nullptr;
    QPushButton* btnSearch2 = nullptr;
    QToolButton* btn_GuoLv = nullptr;
    QPushButton* btn_ChaKan = nullptr;
    QPushButton* btn_Prin = nullptr;
    QPushButton* btn_Export = nullptr;
    QPushButton* btn_Exit = nullptr;
    TGrid* cxGrid1 = nullptr;
    TPartnerPanel* RzPanel_Ghs = nullptr;
    TGrid* cxGridGhs = nullptr;
    QMenu* PopupMenu_Date = nullptr;
    QMenu* PopupMenu_Filter = nullptr;
    QMenu* PopupMenu_Grid = nullptr;
};

// 入库统计表: purchase and production receipts.
class TF_Rktj : public TStatsWindow
{
    Q_OBJECT
public:
    explicit TF_Rktj(QWidget* parent = nullptr);
};

// 退货统计表: purchase and production returns.
class TF_Rkthtj : public TStatsWindow
{
    Q_OBJECT
public:
    explicit TF_Rkthtj(QWidget* parent = nullptr);
};
