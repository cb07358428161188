#pragma once
// "修改开单日期": the date, partner and note of a pending document, with the number that belongs
// to the date shown as it changes (the opening number again for the opening date). Saving
// renumbers the document and its lines through the core in one transaction.
#include "core/documents/docentry.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class TDateEdit;

// Where the partner combo's rows come from: table, shown field, key field ("jxc_ghsxx",
// "ghs_name", "ghs_sn"; the rows with ghs_forbid=0 by id) and the caption ("供货商名称："). No table:
// the dialog shows the number and the date only.
struct TPartnerSource
{
    QString table;
    QString displayField;
    QString keyField;
    QString filter;
    QString caption;
    QString comboName = QStringLiteral("comGhs"); // the partner combo's name
    QString dialogName = QStringLiteral("F_ModiDate");
};

class TChangeDateDialog : public QDialog
{
    Q_OBJECT
public:
    TChangeDateDialog(const TDocKind& kind, const TPartnerSource& partners, QWidget* parent);
    // The date field loses its focus while the dialog is torn down: by then its number is no one's.
    ~TChangeDateDialog() override;
    // The document as the pending list shows it.
    void init(const QString& number, const QString& date, const QString& partnerName, const QString& note);
    // Leaving the date field: the number of the date.
    void dateLeft();
    // "保存(F5)": the change through the core; false (and the refusal shown) when refused.
    void btnSaveClick();
    // The number the document has after a save ("" before).
    QString savedNumber() const { return m_saved; }
    QComboBox* partnerCombo() const { return m_partner; }

protected:
    // The number the label shows for a date, and the save through the core (value = the number
    // the document has now).
    virtual QString numberForDate(const QString& date);
    virtual TDocOutcome saveChange(const QString& number, const QString& date, const QString& partner,
                                   const QString& note);
    // The note's caption ("单据备注：" unless a kind gives its own).
    void setNoteCaption(const QString& caption);
    // A partner no longer in the list: the first one is shown (true) or none.
    bool m_firstWhenMissing = true;
    QString openNumber() const { return m_openNumber; }
    QString openDate() const { return m_openDate; }

private:
    TDocKind m_kind;
    TPartnerSource m_partners;
    QLabel* m_number = nullptr;
    TDateEdit* m_date = nullptr;
    QComboBox* m_partner = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_noteCaption = nullptr;
    QString m_openNumber;
    QString m_openDate;
    QString m_saved;
};

// The purchase receipt's and purchase return's change of date is the dialog as it stands; the
// other kinds derive their own.
using TF_ModiDateJh = TChangeDateDialog;
