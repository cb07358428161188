#pragma once
// The audit-confirmation dialog of a pending document: the document's number, partner, date,
// operator and payable, the paid amount, settlement mode and note the operator may change, and
// "审核通过(F5)", which settles and posts it through the kind's hook.
#include "core/documents/docentry.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;

// What the dialog shows: the kind's audit view (core/documents/docentry.h).
using TAuditValues = TDocAuditView;

class TAuditDialog : public QDialog
{
    Q_OBJECT
public:
    ~TAuditDialog() override;
    void init();
    void btnOKClick();
    TCurrencyEdit* paidEdit() const { return m_paid; }
    QComboBox* settlementCombo() const { return m_settlement; }
    QLineEdit* noteEdit() const { return m_note; }
    // A kind that settles one way only shows its text instead of the choice.
    void setFixedSettlement(const QString& text) { m_fixedSettlement = text; }

protected:
    // partnerCaption "供  货  商：", payableCaption "应付金额：", paidCaption "实付金额：",
    // settlementKind "cg" (fillJsfsCombo).
    TAuditDialog(const QString& objectName, const QString& partnerCaption, const QString& payableCaption,
                 const QString& paidCaption, const QString& settlementKind, QWidget* parent);
    // the payable and paid fields follow the kind's price right
    void setPricesVisible(bool visible);
    virtual TAuditValues load() = 0;
    virtual TDocOutcome audit(double paid, int settlement, const QString& note) = 0;

private:
    QLabel *m_number, *m_partner, *m_date, *m_author;
    TCurrencyEdit* m_payable = nullptr;
    QLabel* m_payableCaption = nullptr;
    QLabel* m_paidCaption = nullptr;
    QLabel* m_paidUnit = nullptr;
    TCurrencyEdit* m_paid = nullptr;
    QComboBox* m_settlement = nullptr;
    QLineEdit* m_note = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_settlementKind;
    QString m_fixedSettlement;
};
