#pragma once
// "库存盘点": the stocktaking window, a member of the document window family without a partner,
// prices or payment: the entry tab takes counted quantities (picker, quantity dialog, Excel import)
// and shows the counted and book totals; the pending tab edits, re-dates and audits saved sheets;
// the query tab lists audited sheets or their lines, cancels the audit of one and can cancel every
// document booked after the last sheet so that it can be redone. The rules are core/documents/stocktaking.h's.
#include "core/documents/stocktaking.h"
#include "forms/docwindow.h"

class TCurrencyEdit;

class TF_Kcpd : public TDocWindow
{
    Q_OBJECT
public:
    explicit TF_Kcpd(QWidget* parent = nullptr);
    static TDocWindowSpec makeSpec();
    void formActivate() override;

    // Audits one pending sheet (the window's own audit; no right and no later business tested here).
    void checkDj(const QString& number);
    // "取消盘点之后的全部单据".
    void btnUnChkAllClick();
    // The pending tab's header totals of the sheet of the current pending line.
    void updatePdsl();

    TCurrencyEdit* countedTotal() const { return m_counted; }
    TCurrencyEdit* bookTotal() const { return m_book; }
    // The entry tab's date as "yyyy-MM-dd".
    QString entryDate() const;

protected:
    void runPicker(const QString& pendingNumber) override;
    void runLineDialog(qint64 lineId, const QString& goods, bool pending) override;
    void saveDocument() override;
    void openQueryView(QueryView v, const QString& from, const QString& to, const QString& partner,
                       TSharedQuery* q) override;
    void openLowerRows(QueryView v, const QString& key, const QString& from, const QString& to,
                       const QString& partner, TSharedQuery* q) override;
    void previewDocument(const QString& number) override;
    void printEntry(bool preview) override;
    void importLines() override;
    void resetEntryFields() override;
    TDocOutcome deleteLine(qint64 lineId) override;
    double entryTotalOf(const QString& number) override;
    void entryTotalsChanged() override;
    QString changeDocument(const QString& number) override;
    void openEntryRows(const QString& number, TSharedQuery* q) override;

private:
    TCurrencyEdit* m_counted = nullptr; // tpdsl
    TCurrencyEdit* m_book = nullptr;    // tkcsl
};
