#pragma once
// 应收款管理 (TF_Yskgl) and 应付款管理 (TF_Yfkgl): the partner ledger of a period as a detail with
// opening rows and running balances, or as a summary per partner; the goods lines and preview of
// the document behind a detail row, print, export, the detail grid's saved layout and the
// recomputation dialog (TF_Yskgl_Js, TF_Yfkgl_Js). One design configured for either partner;
// the queries are in core/reports/partnerledger.h.
#include "core/reports/partnerledger.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class TDateEdit;
class TGrid;
class TPagedQuery;
class TPartnerLookup;

class TLedgerWindow : public QDialog
{
    Q_OBJECT
public:
    TPartnerKind kind() const { return m_kind; }

    // At every showing: the detail of this month, no partner, no zero option, the stored layout.
    void formActivate();
    void btnSearch1Click();
    void rMxbClick();
    void rHzbClick();
    // The lines panel for the current detail row.
    void setDjxxList();
    void btn_ChaKanClick();
    void btn_CxjsClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btnRDybjClick();

    TPartnerLookup* lookup() const { return m_lookup; }
    TGrid* detailGrid() const { return cxGrid1; }
    TGrid* summaryGrid() const { return cxGrid2; }
    TGrid* linesGrid() const { return cxGrid3; }
    TPagedQuery* detailList() const { return m_detail; }
    TPagedQuery* summaryList() const { return m_summary; }
    TDateEdit* dateFrom() const { return tdate11; }
    TDateEdit* dateTo() const { return tdate12; }
    bool summaryShown() const;

protected:
    TLedgerWindow(TPartnerKind kind, const QString& objectName, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void applyFormats();
    TLedgerViewFilter filter() const;

    TPartnerKind m_kind;
    TPartnerLookup* m_lookup = nullptr;
    TDateEdit* tdate11 = nullptr;
    TDateEdit* tdate12 = nullptr;
    QRadioButton* rMxb = nullptr;
    QRadioButton* rHzb = nullptr;
    QCheckBox* chkAll = nullptr;
    QCheckBox* chkZero = nullptr;
    TGrid* cxGrid1 = nullptr;
    TGrid* cxGrid2 = nullptr;
    TGrid* cxGrid3 = nullptr;
    QFrame* pnlDetail = nullptr;
    QFrame* pnlLines = nullptr;
    QLabel* lblDjxx = nullptr;
    QMenu* PopupMenu_Layout = nullptr;
    TPagedQuery* m_detail = nullptr;
    TPagedQuery* m_summary = nullptr;
};

class TF_Yskgl : public TLedgerWindow
{
    Q_OBJECT
public:
    explicit TF_Yskgl(QWidget* parent = nullptr) : TLedgerWindow(TPartnerKind::Customer, QStringLiteral("F_Yskgl"), parent) {}
};

class TF_Yfkgl : public TLedgerWindow
{
    Q_OBJECT
public:
    explicit TF_Yfkgl(QWidget* parent = nullptr) : TLedgerWindow(TPartnerKind::Supplier, QStringLiteral("F_Yfkgl"), parent) {}
};

// 重新计算应收款 / 重新计算应付款: recomputes the running balances of the ledger window's partner
// (or of every partner when none is chosen) from its start date, in one transaction with
// progress shown; "1" in the mode slot when it ran.
class TRecalcDialog : public QDialog
{
    Q_OBJECT
public:
    // partnerText: the ledger window's partner box (trimmed); "" for every partner.
    TRecalcDialog(TPartnerKind kind, const QString& partnerText, const QString& partnerSn, const QString& startDate,
                  QWidget* parent = nullptr);
    void btnSaveClick();

private:
    TPartnerKind m_kind;
    bool m_onePartner;
    QString m_partnerSn;
    QString m_startDate;
};
