#pragma once
// The statements and outbound statistics (收货对帐单, 发货对帐单, 销售毛利统计表, 发货成本统计):
// the stock-ledger rows of a period, narrowed to a partner (its panel below the partner box), a
// goods category (its panel below the category box) and a keyword, with the kind filter, the
// source document's preview, the list print and the export; the profit and cost statistics add a
// summary per goods and partner. One window; the four differ only by their configuration.
#include "core/reports/statements.h"

#include <QDialog>

class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TCategoryPanel;
class TDateEdit;
class TGrid;
class TPagedQuery;
class TPartnerPanel;

struct TStatementWindowConfig
{
    TStatementKind kind = TStatementKind::Receiving;
    QString objectName;   // F_Shdzd
    QString caption;      // 收货对帐单
    QString partnerLabel; // 供货商/部门：
    QString keyLabel;     // 商品名称或编码：
    // names of the partner box, its button, panel, grid and buttons
    QString partnerEdit, partnerButton, partnerPanel, partnerGrid, partnerOk, partnerExit;
};

class TStatementWindow : public QDialog
{
    Q_OBJECT
public:
    void formActivate();
    void btnSearch2Click();
    void filterPopUpMenu(int item);
    void partnerKeyUp();
    void btnPartnerSeleClick();
    void btnPartnerOKClick();
    void btn_ChaKanClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btnCopyClick();
    // The view shown (the document view unless the summary is chosen).
    TStatementView view() const;
    void setView(TStatementView view);

    TStatementKind kind() const { return m_config.kind; }
    TGrid* grid() const { return cxGrid1; }
    TGrid* summaryGrid() const { return cxGrid2; }
    TGrid* partnerGrid() const { return m_partnerGrid; }
    TCategoryPanel* categoryPanel() const { return m_category; }
    QMenu* dateMenu() const { return m_dateMenu; }
    QMenu* filterMenu() const { return PopupMenu_Filter; }
    bool partnerPanelShown() const;

protected:
    TStatementWindow(const TStatementWindowConfig& config, QWidget* parent);
    void showEvent(QShowEvent* e) override;

private:
    void buildGrid(TGrid* grid, TStatementView view);
    // Reads the shown view's first page for the last search and the kind filter.
    void openListing();
    void applyColumns();
    void escPressed();
    TGrid* shownGrid() const;

    TStatementWindowConfig m_config;
    QString m_flag; // the kind filter chosen last
    TStatementFilter m_filter; // the last search
    TPagedQuery* m_documents = nullptr;
    TPagedQuery* m_summary = nullptr;
    TDateEdit* tdate1 = nullptr;
    TDateEdit* tdate2 = nullptr;
    QMenu* m_dateMenu = nullptr;
    QLineEdit* m_partnerEdit = nullptr;
    QLineEdit* tKey = nullptr;
    QRadioButton* rbDjb = nullptr;
    QRadioButton* rbHzb = nullptr;
    QPushButton* btn_Prin = nullptr;
    QStackedWidget* m_views = nullptr;
    TGrid* cxGrid1 = nullptr;
    TGrid* cxGrid2 = nullptr;
    TPartnerPanel* m_partnerPanel = nullptr;
    TGrid* m_partnerGrid = nullptr;
    TCategoryPanel* m_category = nullptr;
    QMenu* PopupMenu_Filter = nullptr;
    QMenu* PopupMenu_Grid = nullptr;
};
