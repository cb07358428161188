#pragma once
// The list frame of the registrations, receipts and payments (应收款登记, 应付款登记, 收款登记,
// 付款登记): the period and partner filter, the list, add / modify / delete through the dialog,
// audit of one row (right-click menu) or of every pending row, cancel of an audit, the voucher,
// the list print and the export. One window configured by TRegKind; the rules are in
// core/documents/receivables.h.
#include "core/documents/receivables.h"
#include "forms/fieldtable.h"
#include "forms/listwindow.h"

class QAction;
class QLabel;
class QMenu;
class TDateEdit;
class TPartnerLookup;
class TRegDialog;

class TRegWindow : public TListWindow
{
    Q_OBJECT
public:
    TRegKind kind() const { return m_kind; }

    // At every showing: no partner, this month, the list, the audit right of 审核全部.
    void formActivate() override;
    void btnSearch1Click();
    // Audits the registration of that number when the list holds it.
    void checkDJ(const QString& number);
    // Cancels the audit of the current row (after the question).
    void unCheck();
    // The right-click menu's audit item: audit a pending row (after the question) or cancel.
    void btnRCheckClick();
    // 审核全部: every pending row of the list.
    void btn_CheckClick();
    // 查看单据: the voucher of the current row.
    void prinDj(const QString& number);
    void btn_PrinClick();
    void btn_ExportClick();

    TPartnerLookup* lookup() const { return m_lookup; }
    QMenu* rowMenu() const { return PopupMenu1; }
    // Opens the right-click menu's states for the current row without showing it.
    void prepareRowMenu();
    TDateEdit* dateFrom() const { return tdate11; }
    TDateEdit* dateTo() const { return tdate12; }

protected:
    TRegWindow(TRegKind kind, const QString& objectName, QWidget* parent);
    QVariant addRow() override;
    TOutcome modifyRefusal() override;
    void modifyRow() override;
    TOutcome deleteRefusal() override;
    void deleteRow() override;

private:
    TRegDialog* dialog();
    bool currentAudited() const;

    TRegKind m_kind;
    TPartnerLookup* m_lookup = nullptr;
    TDateEdit* tdate11 = nullptr;
    TDateEdit* tdate12 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* btnRModi = nullptr;
    QAction* btnRDele = nullptr;
    QAction* btnRCheck = nullptr;
    TRegDialog* m_dialog = nullptr;
};

// The add and modify dialog of a registration, receipt or payment.
class TRegDialog : public TEditDialog
{
    Q_OBJECT
public:
    TRegDialog(TRegKind kind, QWidget* parent);
    // Mode "add" for the partner taken in the list.
    void prepareAdd(const QString& partnerSn, const QString& partnerName);
    // Mode "modi" for the row.
    void prepareModify(const TRegRow& row);
    // The number an add saved ("" before, and after a modify).
    QString savedNumber() const { return m_saved; }

protected:
    TOutcome save(const TRecord& values) override;

private:
    void dateCgChange();
    TRegKind m_kind;
    bool m_adding = true;
    qint64 m_id = 0;
    QString m_partnerSn;
    QString m_saved;
    QLabel* gldjh = nullptr;
    QLabel* partnerName = nullptr;
    QLabel* balance = nullptr;
};
