#pragma once
// The document windows with a department in the partner's place: production receipts and returns
// (inbound/scrk.h), department issues and returns (outbound/bmly.h, outbound/bmth.h). What they
// share: the frame's settings that put the department into the partner's controls, the department
// maintenance behind the panel's 添加(F8), and the hooks that do the same in each of them.
#include "core/documents/deptdocs.h"
#include "core/documents/purchase.h"
#include "forms/docwindow.h"
#include "forms/goodspicker.h"

#include <functional>

struct TGoodsPickFilter;

// The settings of the frame every department window starts from: the department's names of the
// partner's controls, one total, no order choice, new goods or kept date, the shared pending
// queries and the department panel's columns. The window adds its own.
TDocWindowSpec departmentDocSpec();
// 添加(F8) of the department panel: the department maintenance, told which window asks.
bool execDepartmentMaintenance(QWidget* parent, const QString& callerForm);

class TDeptDocWindow : public TDocWindow
{
    Q_OBJECT
public:
    // The query views of a kind that reads each through one core call; key: the query tab's typed
    // key, dept: the query tab's department text, deptCode: the summary row's department.
    struct TDeptQueryCalls
    {
        void (*docList)(const QString& from, const QString& to, const QString& dept, const QString& key, TSharedQuery* q);
        void (*summary)(const QString& from, const QString& to, const QString& dept, const QString& key, TSharedQuery* q);
        void (*detail)(const QString& from, const QString& to, const QString& dept, const QString& key, TSharedQuery* q);
        void (*docLines)(const QString& number, TSharedQuery* q);
        void (*summaryLines)(const QString& goods, const QString& deptCode, const QString& from, const QString& to,
                             TSharedQuery* q);
    };

protected:
    // dateMode: what the change of date, department and note is told (gHandOff.dateMode).
    TDeptDocWindow(const TDocKind& kind, const TDocWindowSpec& spec, const QString& dateMode, QWidget* parent);
    // After build(): the department is chosen from its panel only, and the entry grid's menu keeps
    // the barcode panel's item alone.
    void setUpDepartmentEntry();
    // The issue and return windows' names of the page control and its first three tabs
    // (cxPage; cxTab1 entry, cxTab2 pending, cxTab3 query).
    void nameIssueTabs();

    // The department chosen in the entry tab is handed on in the department slot (gHandOff.de_sn).
    void setPartnerSlot(const QString& code) override;
    // saveDocument of a department kind: save gets the entry document and the department, its code
    // and the trimmed note.
    using TDeptSaveCall = std::function<TDeptDocSaveResult(TEntryDoc&, const TDeptDocSaveInput&)>;
    void saveDeptEntry(const TDeptSaveCall& save);

    void openPartners(bool descending, const QString& filter, TSharedQuery* q) override;
    void resetEntryFields() override;
    TDocOutcome deleteLine(qint64 lineId) override;
    QString changeDocument(const QString& number) override;

    // The query tab's key caption for view v; gives the typed key.
    QString queryKeyFor(QueryView v);
    // The summary's lower rows are captioned "<department>--<goods>" of the current summary row;
    // gives the row's department code.
    QString captionDeptGoods();
    // A kind that reads its query views through calls names them once, in its constructor; the
    // two query hooks then go through them.
    void setDeptQueryCalls(const TDeptQueryCalls* c) { m_queryCalls = c; }
    void openQueryView(QueryView v, const QString& from, const QString& to, const QString& dept,
                       TSharedQuery* q) override;
    void openLowerRows(QueryView v, const QString& key, const QString& from, const QString& to, const QString& dept,
                       TSharedQuery* q) override;
    // The entry tab's print (nothing without lines): the kind's job of the entry number and the
    // tab's date, department and note, previewed or through the print dialog.
    using TEntryPrintJob = std::function<TDocPrintJob(const QString& number, const QString& date, const QString& dept,
                                                      const QString& note)>;
    void printDeptEntry(bool preview, const TEntryPrintJob& job);

private:
    QString m_dateMode;
    const TDeptQueryCalls* m_queryCalls = nullptr;
};

// The goods pickers of the department windows: the basket is the operator's rows of the shared
// basket table, changed through the line dialog only and emptied when the picker closes; a goods
// already in the basket is added again without a question.
class TDeptGoodsPicker : public TGoodsPicker
{
    Q_OBJECT
public:
    using TGoodsPicker::TGoodsPicker;

protected:
    // No default quantity, supplier filter, new goods or typing into the basket.
    static TPickerOptions deptPickerOptions();
    // A page of goods at their average cost in the frame's columns; the price column sorts by the cost.
    static QList<QVariantList> costGoodsPage(TGoodsPickFilter f, const QString& sortField, bool desc, int offset,
                                             int limit);
};
