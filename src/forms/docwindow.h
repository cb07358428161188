#pragma once
// The document window every stock document kind is entered, audited and queried in: an entry tab
// (partner, date, provisional number, lines, note, payable and paid, barcode panel), a pending tab
// (saved documents not audited and their lines) and a query tab (audited documents, a summary per
// goods and the ledger detail). A kind configures it with its TDocKind, captions, rights, columns
// and core calls (TDocWindowSpec) and overrides the hooks where its rules differ; the frame holds
// the layout, the keys, the activation, the close question and the one place where the
// document's state decides which buttons work (updateButtons).
//
// Windows hold no SQL: every list is opened and every write made by a core call the hooks name.
#include "core/documents/docentry.h"
#include "forms/changedatedialog.h"
#include "forms/formkit.h"
#include "widgets/grid.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class TCurrencyEdit;
class TDateEdit;

// A column of one of the window's grids.
struct TDocColumn
{
    QString field;
    QString caption;
    int width = 80;
    enum class Format { None, Money, Qty } format = Format::None;
    TGrid::FooterKind footer = TGrid::FooterKind::None;
    QString footerText;
    bool editable = false;
    // shown only with this parameter on ("" always); price columns follow the price right
    QString param;
    bool price = false;
    // what a Sum footer adds instead of the field: a quantity in the line's unit gives its base
    // quantity ("" = the kind's line quantity its base quantity, any other column itself)
    QString footerSumOf;
    // built (its value read, exported when shown) but never shown by the window
    bool hidden = false;
};

// What the Sum footer under a column of a kind's grids adds when the rows are in different units
// (their dw_name; "" = the column itself): the column's footerSumOf, else under the kind's line
// quantity each line's base quantity. Rows all in one unit add up the column itself.
QString footerSumField(const TDocKind& kind, const TDocColumn& column);
// The money and quantity formats of a list's columns and footers.
void applyColumnFormats(TGrid* g, const QList<TDocColumn>& cols);

// The core calls behind the query tab of a kind whose views each read through one call: the
// document list, the summary and the detail, the lines of a listed document and the ledger rows of
// a summed goods item.
struct TDocQueryCalls
{
    void (*docList)(const QString& from, const QString& to, const QString& partner, TSharedQuery* q);
    void (*summary)(const QString& from, const QString& to, const QString& partner, TSharedQuery* q);
    void (*detail)(const QString& from, const QString& to, const QString& partner, TSharedQuery* q);
    void (*docLines)(const QString& number, TSharedQuery* q);
    void (*goodsRows)(const QString& goods, const QString& from, const QString& to, const QString& partner,
                      TSharedQuery* q);
};

struct TDocPrintJob;

// The core calls behind the hooks of a kind that makes each of them through one call (nullptr:
// the kind overrides the hook or has no such thing): the partner panel's list, the pending list
// and its lines, the pending document's totals, the audit of a list, the cancel of audit, the
// list print's variables, the entry tab's total (nullptr: the kind's lines summed), the job a
// saved document is previewed with and the audit confirmation on a pending document.
struct TDocCalls
{
    void (*openPartners)(bool descending, const QString& filter, TSharedQuery* q) = nullptr;
    void (*openPending)(const QString& partner, const QString& key, TSharedQuery* q) = nullptr;
    void (*openPendingLines)(const QString& number, TSharedQuery* q) = nullptr;
    void (*recomputePending)(const QString& number) = nullptr;
    TDocOutcome (*auditAll)(const QStringList& numbers) = nullptr;
    void (*unpost)(const QString& number) = nullptr;
    QMap<QString, QString> (*listPrintVariables)(const QString& tpl, const QString& from, const QString& to) = nullptr;
    double (*entryTotal)(const QString& number) = nullptr;
    TDocPrintJob (*previewJob)(const QString& number) = nullptr;
    void (*auditDialog)(const QString& number, QWidget* parent) = nullptr;
};

// An audit-confirmation dialog class as TDocCalls::auditDialog: made on the number, run modally.
template <class Dialog>
void execAuditDialog(const QString& number, QWidget* parent)
{
    Dialog dlg(number, parent);
    dlg.init();
    execDialog(&dlg);
}

struct TDocWindowSpec
{
    QString objectName;          // F_Cgjh
    QString caption;             // 采购入库
    QStringList tabCaptions;     // entry, pending, query
    QString numberLabel = QStringLiteral("jsn");
    QString listModeEntry;       // "cgjh"
    QString listModePending;     // "cgjh_wsh"
    QString partnerCaption;      // 供货商：
    QString partnerAll;          // 全部供货商
    QString partnerCurrent;      // 当前供货商
    QString unpostOnlyInList = QStringLiteral("取消审核只能在单据表进行！");
    QString returnOnlyInList = QStringLiteral("整单退货只能在单据表进行！");
    // the entry tab's partner, note and external number and the partner panel's search drop the
    // filtered characters (the pending and query tabs' search fields always do)
    bool entryTextFiltered = true;
    // the pending tab's note beside its buttons (none when empty)
    QString pendingNote;
    // price columns and amounts follow the sale-price right instead of the purchase-price right
    bool salePrices = false;
    // list templates: pending, document list, summary, detail ("" where the kind has none)
    QString tplPending, tplDocList, tplSummary, tplDetail;
    // the partner of a pending document: its name's field in the pending list, and where the
    // change-of-date dialog's partner list comes from
    QString pendingPartnerField = QStringLiteral("ghs_name");
    TPartnerSource partnerSource;
    // rights: positions in kind.rightsColumn (0: no right needed)
    int rightOldGoods = 1, rightNewGoods = 18, rightAudit = 2, rightUnpost = 12, rightDeleteDoc = 17,
        rightPendingAdd = 16, rightQueryTab = 19;
    // the pending tab's changes of a document: its lines' dialog and in-place edits and 修改 (0: none)
    int rightPendingEdit = 0;
    QList<int> rightsReturn;     // any of them shows 整单退货 (empty: no such button)
    // shared query names of the lists
    QString qEntry, qPending, qPendingLines, qDocList, qSummary, qDetail, qLower, qPartners;
    QList<TDocColumn> entryColumns, pendingColumns, pendingLineColumns, docListColumns, summaryColumns,
        detailColumns, lowerColumns, partnerColumns;
    // The summary's lower list when it differs from the document list's (its own query and columns).
    QString qLowerSummary;
    // The core calls of the query views (nullptr: the kind overrides openQueryView/openLowerRows).
    const TDocQueryCalls* queryCalls = nullptr;
    // The core calls of the other hooks.
    TDocCalls calls;
    QList<TDocColumn> lowerSummaryColumns;
    // The document list's fields: its number and its partner's name (the lower list's caption).
    QString docListNumberField = QStringLiteral("djh");
    QString docListPartnerField = QStringLiteral("ghs_name");

    // What the kind names differently: a control's key in the frame -> its objectName, its caption.
    // Keys are the frame's names of the controls (tghs, btnGhs, pnlGhs, tGhsKey, tghs2, tghs3, tkey,
    // tyfje, tsfje, tnote, dateCg, tdate1, btnOldGoods, btnDele, btnChange, miAuditOne, ...); a caption
    // key of a field names its label (tdate1: the query range's). "gname" is the text between the number and the partner in the
    // lower list's caption.
    // Also: "lbLines" a caption before the pending tab's line buttons, "lowerDocList" and
    // "lowerSummary" the prefixes of the lower list's caption in those views ("" for none).
    QHash<QString, QString> objectNames, captions;
    // The hint of the entry tab's partner field ("" for none).
    QString partnerHint;
    // Controls a kind does not have.
    bool barcodeEntry = true;       // the barcode panel and its menu item
    bool newGoodsButton = true, importButton = true, externalNumber = true;
    bool inPlaceEdit = true;        // price and quantity typed into the entry and pending grids
    bool partnerOrderChoice = true; // "编号顺序" / "编号倒序" in the entry tab's partner panel
    bool pendingPartnerFilter = true; // the pending tab's partner field
    // the pending tab's search captions above their fields (a long caption in a row of many buttons)
    bool pendingCaptionsAbove = false;
    bool queryKey = false;            // the query tab's key field (tkey3)
    // The partner panel of the pending and query tabs: typing into their partner field opens it;
    // with queryPartnerButton a "…" beside the query tab's field (btnGhs3) opens it.
    bool queryPartnerOnTyping = true;
    bool queryPartnerButton = false;
    // Kinds without payment (production): one total field under this caption and no payable or
    // settlement; "" keeps the payable, paid and settlement footer.
    QString totalCaption;
    // The fixed text shown instead of the settlement choice ("" shows the choice).
    QString settlementText;
    // The partner can change only while the entry document has no line.
    bool partnerLockedWithLines = false;
    // After an entry line was deleted the paid amount is the new total, whatever the setting of
    // the paid amount says.
    bool paidFollowsTotalAfterDelete = false;
    // Said when another partner is taken while the entry document has lines ("" says nothing).
    QString partnerChangeNote;
    // The date of the previous document stays within one opening (cs_djrq "1").
    bool keepsLastDate = true;
    // The query range starts on the first day of last month (else of this month).
    bool rangeFromLastMonth = false;
    // F2 (with the partner panel shown it goes to the panel's search field):
    // f2RunsQuery: the query tab's search on every tab; pickerKeyOnEveryTab: the picker for the
    // entry document on every tab; neither: the picker on the entry tab, the search on the pending tab.
    bool f2RunsQuery = false;
    bool pickerKeyOnEveryTab = false;
    // F5 saves even with the partner panel open (else it takes the panel's partner).
    bool f5AlwaysSaves = false;
    // Kinds without a partner (stocktaking): no partner field or panel on the entry and query tabs.
    bool partnerField = true;
    // Kinds without payment (stocktaking): no payable, paid or settlement fields; the kind puts its
    // own totals into the entry tab's foot (entryFoot, row 1) and shows them in entryTotalsChanged.
    bool paymentRow = true;
    // The pending list's right-click menu, by action key in order.
    QStringList pendingMenu = {QStringLiteral("miAuditOne"), QStringLiteral("miDeleDoc"), QStringLiteral("miPrintList"),
                               QStringLiteral("miExportList")};
    // The pending lines' right-click menu and double-click (modify the line); without them the
    // lines change through the buttons above the grid only.
    bool pendingLinesMenu = true;
    // The partner panel's "添加(F8)" and "修改(F9)": the maintenance dialogs; true when saved (no
    // function: no button).
    std::function<bool(QWidget* parent)> addPartner;
    std::function<bool(const QString& code, QWidget* parent)> modifyPartner;
    // F9 modifies the panel's partner only while the panel is shown (else, in a window without
    // a new-goods button, also with the panel hidden).
    bool modifyPartnerKeyNeedsPanel = false;
};

// The settings the windows of one partner side start from (the window adds its own): the side's
// captions, its change-of-date partner list, its partner panel's query and the shared pending
// lists. Supplier windows: 采购入库, 采购退货; customer windows: 商品销售, 顾客退货, which also name
// the partner field tkh and the paid field tssje, search the panel under F2 and price at sale prices.
TDocWindowSpec supplierDocSpec();
TDocWindowSpec customerDocSpec();
// What a return window (采购退货, 顾客退货) sets over its side's settings: no barcode, new goods,
// import or external number; the rest of the payment goes to the partner's account; the partner
// is fixed once the return has lines; a deleted line sets the paid amount to the new total; the
// pending list's menu views and audits; rights 3 (add),
// 4 (audit) and 13 (cancel of audit), the query open to all; the entry buttons' and menus' names.
void setReturnDocSpec(TDocWindowSpec& s);
// The names the return, department and stocktaking windows give the entry tab's buttons
// (btnAddOld, btnDel, btnPrin, btnCancel).
void setEntryButtonNames(TDocWindowSpec& s);

// What the buttons act on: the document being entered (new), a saved one (pending) or an
// audited one. Each tab has its current document; updateButtons reads them.
enum class TDocState { New, Pending, Audited };

// Whether an action of the window passes its gate (TDocWindow::passGate) before it runs: Entry for
// every action that reads or writes the entry document (the default of the frame's helpers that
// connect an action), None for one that touches no entry document (a list, the saved documents,
// the partner lists) and says so.
enum class TGate { Entry, None };

class TDocWindow : public QDialog
{
    Q_OBJECT
public:
    ~TDocWindow() override;

    const TDocKind& kind() const { return m_kind; }
    const TDocWindowSpec& spec() const { return m_spec; }
    TEntryDoc& entryDoc() { return m_doc; }
    QString entryNumber() const { return m_doc.number; }

    // Re-initialisation: at every opening and when the focus comes back from a non-modal window;
    // the print marker makes the next one do nothing.
    virtual void formActivate();
    void setPrintMarker() { m_printMarker = true; }
    void setVisible(bool visible) override;

    // Entry tab
    void openGridViewData();
    void updateBottomJe();
    void btnSaveClick();
    // The save of F5 and of the exit question: false when it could not save and said why (refused
    // with a message, or failed). A save that fails before anything is written leaves the window
    // as it was before it. One whose commit was never answered leaves the window unsure of it: the
    // next action on the entry document finds out first (passGate).
    bool saveEntryDocument();
    // The one gate of the window: every action that reads or writes the entry document (the entry
    // tab's buttons, menu items, keys, grid edits, scans and date, a kind's added buttons, the
    // pending tab's 修改, closing) passes it before it does anything. After a save whose outcome is
    // not known it asks the server what became of that save's commit: saved, it says so and starts
    // the next document, and the action is not done (false); not saved, the entry document is as it
    // was before the save and the action goes on (true); while the server still runs that commit
    // or cannot be reached, it says so and the action is not done. An action that passes has the
    // date the field shows applied first (renumbering with it), so that what it works on, a save
    // included, is what the field shows. stopped runs when the action is not done (after what was
    // said), to keep what the clerk typed for it.
    bool passGate(const std::function<void()>& stopped = {});
    // Whether the last save's outcome is still to be found out.
    bool saveOutcomeUnknown() const { return m_unsureSave.has_value(); }
    void btnOldGoodsClick();
    void btnNewGoodsClick();
    void btnModifyLineClick();
    void btnDeleteLineClick();
    void barcodeEntered();
    // The barcode box's hint and tip say whether a repeated scan adds up (cs_barcode).
    void showRepeatScanState();
    void dateLeft();
    // Pending tab
    void searchPending();
    void setShspList();
    void btnDeleteDocClick();
    void btnAuditAllClick();
    void auditSelectedClick();
    void btnChangeDocClick();
    void btnPendingAddClick();
    void btnPendingModifyClick();
    void btnPendingDeleteLineClick();
    QString currentPendingNumber() const;
    // Query tab
    enum class QueryView { DocList, Summary, Detail };
    void setQueryView(QueryView v);
    QueryView queryView() const { return m_view; }
    void runQuery();
    void setQueryRange(const QString& from, const QString& to);
    void btnUnpostClick();
    void btnWholeReturnClick();
    void btnPrintListClick();
    // Partner panel of the entry tab
    void showPartnerPanel(const QString& filter);
    // The button beside the partner (or F4 / Alt+Down in the box): the panel with the whole list,
    // its search field focused.
    void choosePartner();
    // 退出(Esc): the panel hidden; the keys it had go back to the partner box.
    void hidePartnerPanel();
    void takePartner();
    // The focus where the entry of a document starts (after opening and after a save).
    void focusEntryStart();
    bool partnerPanelOpen() const;
    void btnPartnerAddClick();
    void btnPartnerModifyClick();
    // The supplier panel of the pending and query tabs: fills the shown tab's supplier field.
    void showQueryPartnerPanel(const QString& filter);
    // The button beside the pending or query tab's partner field: the whole list, the field's
    // text selected for the search.
    void chooseQueryPartner();
    void takeQueryPartner(const QString& text);

    // The one place that decides from the document states what is enabled and shown.
    void updateButtons();
    TDocState stateOf(const QString& number) const;

    TGrid* entryGrid() const { return m_entryGrid; }
    TGrid* pendingGrid() const { return m_pendingGrid; }
    TGrid* pendingLinesGrid() const { return m_pendingLinesGrid; }
    TGrid* queryGrid() const;
    TGrid* lowerGrid() const;
    QTabWidget* tabs() const { return m_tabs; }

protected:
    TDocWindow(const TDocKind& kind, const TDocWindowSpec& spec, QWidget* parent);
    // Builds the widgets; the kind's constructor calls it once its own members exist.
    void build();

    // A button a kind adds to a row of the window, beside (after or before) a button of the
    // frame: the entry tab's row, the partner panel's, the pending tab's or the query tab's. Tab
    // reaches it beside that button too. Its click runs action behind the gate unless gate says
    // None (an action that touches no entry document).
    QPushButton* addButtonBeside(const QString& neighbour, bool after, const QString& name, const QString& text,
                                 std::function<void()> action, TGate gate = TGate::Entry);
    // A button of a kind's own (on a tab it adds, or a frame button it gives another action): its
    // click runs action, behind the gate unless gate says None.
    void onClick(QAbstractButton* button, std::function<void()> action, TGate gate = TGate::Entry);
    // action behind the gate (stopped as passGate's).
    std::function<void()> gated(std::function<void()> action, std::function<void()> stopped = {});
    // A partner box on a tab the kind adds, chosen from the panel of the pending and query tabs:
    // its chooser button, F4 or Alt+Down open the panel below it, typing narrows the panel, the
    // arrows move its row and Enter or F5 takes the row into the box; then search runs.
    void addQueryPartnerBox(QLineEdit* box, QAbstractButton* chooser, std::function<void()> search);

    // ---- hooks: what the kind does ----
    virtual void openPartners(bool descending, const QString& filter, TSharedQuery* q);
    // kinds without barcode entry stop every scan
    virtual TDocOutcome scanBarcode(const QString& /*code*/) { return TDocOutcome::stopped(); }
    // picker for the entry document (pendingNumber empty) or a pending document
    virtual void runPicker(const QString& pendingNumber) = 0;
    // Runs a kind's goods picker Picker(args...) for the entry document (pendingNumber empty) or a
    // pending one; after one for the entry document the entry tab shows its lines again.
    template <class Picker, class... Args>
    void execPicker(const QString& pendingNumber, Args&&... args)
    {
        Picker picker(std::forward<Args>(args)...);
        picker.init();
        execDialog(&picker);
        if (pendingNumber.isEmpty())
            openGridViewData();
    }
    virtual void runNewGoods() {}
    // line dialog on an entry line (pending false) or a pending line
    virtual void runLineDialog(qint64 lineId, const QString& goods, bool pending) = 0;
    // price or quantity typed into a grid (kinds with inPlaceEdit)
    virtual void setLineValue(qint64 /*lineId*/, const QString& /*field*/, const QString& /*typed*/,
                              bool /*pending*/)
    {
    }
    // The price columns of every list, for an operator without the price right: a list print leaves
    // them empty whatever its template asks.
    QStringList withheldPriceFields() const;
    virtual void saveDocument() = 0;
    // The hooks below go through the spec's calls by default.
    virtual void openPending(const QString& partner, const QString& key, TSharedQuery* q);
    virtual void openPendingLines(const QString& number, TSharedQuery* q);
    virtual TDocOutcome auditAll(const QStringList& numbers);
    // the audit-confirmation dialog on a pending document
    virtual void runAuditDialog(const QString& number);
    // The query views and the lower list; by default through the spec's queryCalls.
    virtual void openQueryView(QueryView v, const QString& from, const QString& to, const QString& partner,
                               TSharedQuery* q);
    virtual void openLowerRows(QueryView v, const QString& key, const QString& from, const QString& to,
                               const QString& partner, TSharedQuery* q);
    virtual void unpost(const QString& number);

protected:
    virtual TDocOutcome wholeReturn(const QString& /*number*/) { return TDocOutcome::stopped(); }
    // 预览 of a saved document (nothing for no number)
    virtual void previewDocument(const QString& number);
    // the variables of a list print (comName, bTitle, date1, date2 as the kind wants them)
    virtual QMap<QString, QString> listPrintVariables(const QString& tpl, const QString& from, const QString& to);
    virtual void printEntry(bool /*preview*/) {}
    // A read-only list of the kind's columns with their footers (columns marked editable take typing
    // in a kind with inPlaceEdit); autoWidths: the columns share the grid's width, else they keep
    // theirs and the grid scrolls.
    TGrid* makeGrid(const QString& name, const QList<TDocColumn>& cols, QWidget* parent, bool autoWidths = true);
    // The entry tab's print of a kind (nothing without lines): the job made for the tab's
    // document, previewed or through the print dialog. The dialog is modal: returning from it is no
    // activation, so the entry document stays as it is, without the print marker.
    void printEntryJob(bool preview, const std::function<TDocPrintJob()>& job);
    virtual void importLines() {}
    // "删除" of the entry tab
    virtual TDocOutcome deleteLine(qint64 lineId) { return deleteEntryLine(m_kind, lineId); }
    // "修改" of the pending tab: the change dialog on the document; the number it has now, "" when
    // nothing was saved.
    virtual QString changeDocument(const QString& number);
    // The change dialog of a kind (the frame's or one made from it) run on the pending document.
    QString runChangeDialog(TChangeDateDialog& dlg, const QString& number);
    // the entry document's number for its (new) date
    virtual void renumberEntry(TEntryDoc& doc) { renumberForDate(m_kind, doc); }
    // After a kind's save: refused or declined before anything was written, the document stays
    // as it was and false comes back; otherwise the message, if any, is shown and true comes
    // back (the kind prints, then starts a new document with formActivate).
    bool saveWritten(const TDocOutcome& outcome, const QString& number);
    // the entry lines and whether the paid field follows the entry total
    virtual void openEntryRows(const QString& number, TSharedQuery* q);
    virtual bool paidFollowsOwed();
    // the entry tab's fields of the kind (beside the partner and date)
    virtual void resetEntryFields();
    // The entry tab's partner (and its hand-off slot) for a new document, an empty note and no
    // amounts.
    void resetPartnerAndAmounts(const QString& partnerName, const QString& partner);
    // The end of a kind's saveDocument that prints nothing in between: saveWritten, then the
    // next document starts.
    void saveFinished(const TDocOutcome& outcome, const QString& number);
    // A kind's saveDocument that prints nothing in between: the save button is disabled, save(the
    // entry document) gives the outcome and number, and saveFinished follows.
    void saveEntry(const std::function<TDocSaveResult(TEntryDoc&)>& save);
    // The entry tab's partner (name and code), date, note as typed and amounts, as a return kind
    // saves and prints them.
    struct TPartnerFields
    {
        QString partnerName, partner, date, note;
        double payable = 0;
        double paid = 0;
    };
    TPartnerFields partnerFields() const;
    // The save input of a return kind: the fields of In in the order {partner's name, its code,
    // trimmed note, paid amount}.
    template <class In>
    In partnerSaveInput() const
    {
        const TPartnerFields f = partnerFields();
        return In{f.partnerName, f.partner, f.note.trimmed(), f.paid};
    }
    // The window fields of a return kind's entry print: the fields of W in the order {partner's
    // name, its code, date, note as typed, payable, paid}.
    template <class W>
    W partnerPrintFields() const
    {
        const TPartnerFields f = partnerFields();
        return W{f.partnerName, f.partner, f.date, f.note, f.payable, f.paid};
    }
    // The entry tab's total of the provisional number.
    virtual double entryTotalOf(const QString& number);
    // After an entry line was deleted.
    virtual void entryLineDeleted();
    // The whole-document takeover of a return window, after the new document is set up; true
    // when it filled the entry tab's amounts itself.
    virtual bool takeOver() { return false; }
    // The entry tab's partner, note and amounts of the document a return took over.
    void showTakenOver(const QString& partnerName, const QString& partner, const QString& note, double payable,
                       double paid);
    // the hand-off slot that carries the entry document's partner to the kind's dialogs
    virtual void setPartnerSlot(const QString& code);
    // After the entry tab's totals were shown again (updateBottomJe).
    virtual void entryTotalsChanged() {}
    // The grid under the entry lines: the note in row 0, the payment fields in row 1.
    QGridLayout* entryFoot() const { return m_entryFoot; }

    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // entry fields the kinds read
    QLineEdit* m_partner = nullptr;   // tghs
    QString m_partnerCode;            // the slot ghs_sn
    TDateEdit* m_date = nullptr;      // dateCg
    QLabel* m_number = nullptr;       // jsn
    QLineEdit* m_note = nullptr;      // tnote
    QLineEdit* m_extNumber = nullptr; // tsn2
    QLabel* m_extLabel = nullptr;
    QLabel* m_settlementText = nullptr;
    class QToolButton* m_partnerButton = nullptr; // the button beside the partner field
    TCurrencyEdit* m_payable = nullptr; // tyfje
    TCurrencyEdit* m_paid = nullptr;    // tsfje
    QComboBox* m_settlement = nullptr;  // comJsfs
    QPushButton* m_btnSave = nullptr;
    QGridLayout* m_entryFoot = nullptr;

private:
    QWidget* buildEntryTab();
    QWidget* buildPendingTab();
    QWidget* buildQueryTab();
    void buildPartnerPanel(QWidget* over);
    void buildQueryPartnerPanel();
    // Wraps the query tab's first row onto the second when the window would not fit a small screen.
    void fitQueryRow();
    QLineEdit* shownPartnerField() const;
    // The box's keys and typing serve the pending and query tabs' partner panel.
    void bindQueryPartnerBox(QLineEdit* box, std::function<void()> search);
    void applyFormats();
    // f on each grid of the tabs with its columns (the summary's lower grid where the kind has one);
    // not the partner panels.
    void forEachListGrid(const std::function<void(TGrid*, const QList<TDocColumn>&)>& f) const;
    void pendingChanged();
    void docRowChanged();
    // the shared queries of the window's lists, closed when it closes
    void closeLists();
    void futureDateCheck();
    QString nm(const QString& key) const { return m_spec.objectNames.value(key, key); }
    QString cap(const QString& key, const QString& text) const { return m_spec.captions.value(key, text); }
public:
    QPushButton* btn(const QString& name) const;
    QAction* action(const QString& name) const { return m_actions.value(name); }
    QLineEdit* queryKeyEdit() const { return m_queryKey; }
    // the caption above the query tab's lower grid ("gname")
    QLabel* lowerCaption() const { return m_lowerCaption; }
    // the window's status line (the number of the last document saved)
    QLabel* statusLine() const { return m_statusLine; }

private:

    TDocKind m_kind;
    TDocWindowSpec m_spec;
    TEntryDoc m_doc;
    bool m_printMarker = false;
    bool m_built = false;
    // the last save was refused with a message (saveWritten)
    bool m_saveRefused = false;
    // A save whose outcome could not be found out (the answer to its commit was lost and the server
    // could not be asked): the entry document as it was before it, the number it may be saved
    // under, the commit the server is asked about (null: none of this save's commits was lost, so
    // it was written and what followed it failed), whether a commit of this save went through
    // before the lost one (the lost one then belongs to what followed the save), whose lines they
    // are, and whether the window was opened again since (its entry document is then the one that
    // opening read from the books). Kept over a closing: the next opening finds out first.
    struct TUnsureSave
    {
        TEntryDoc before;
        QString number;
        TLostCommit commit;
        bool committedBefore = false;
        QString operatorName;
        bool sameOpening = true;
    };
    std::optional<TUnsureSave> m_unsureSave;
    // What the server's record tells of the unsure save: not saved, saved (under number, in state;
    // no header under its numbers any more when renumbered), or not finished yet.
    struct TSaveFinding
    {
        enum class What { NotSaved, Saved, Unfinished } what = What::NotSaved;
        QString number;
        TSavedState state = TSavedState::Pending;
        bool renumbered = false;
    };
    // The gate (passGate) telling a save found saved apart from an action stopped otherwise.
    enum class TGateOutcome { Pass, FoundSaved, Stopped };
    TGateOutcome runGate(const std::function<void()>& stopped);
    // Asks the server about the unsure save; throws DbError while it cannot be reached.
    TSaveFinding findOutUnsureSave() const;
    // The message of a save found saved.
    QString foundSavedText(const TSaveFinding& f) const;
    // The gate's ends: a save found saved (the message, the next document with the date the field
    // showed) or not saved (the entry document as before it, where this opening still has it).
    void startAfterFoundSaved(const TSaveFinding& f);
    void takeBackUnsaved();
    // The date the field shows made the entry document's (its number follows), as leaving the field
    // does; nothing when it is already.
    void applyShownDate();
    // At an opening of the window: the status line starts empty for this operator, and a save of
    // theirs whose outcome was not known when the window closed is found out now.
    void startStatusForOpening();
    bool m_opening = false;
    // the opening found the save of the window's last opening not written
    bool m_notSavedAtOpening = false;
    // whose work the status line shows
    QString m_statusOperator;
    QueryView m_view = QueryView::DocList;
    QString m_lastDate;
    QPoint m_dragFrom; // where the barcode panel was grabbed
    QString m_futureAccepted; // the later-than-today date the operator confirmed
    class QSplitter* m_pendingSplit = nullptr;
    class QSplitter* m_querySplit = nullptr;

    QTabWidget* m_tabs = nullptr;
    TGrid* m_entryGrid = nullptr;
    TGrid* m_pendingGrid = nullptr;
    TGrid* m_pendingLinesGrid = nullptr;
    TGrid* m_docGrid = nullptr;
    TGrid* m_summaryGrid = nullptr;
    TGrid* m_detailGrid = nullptr;
    TGrid* m_lowerGrid = nullptr;
    TGrid* m_lowerSummaryGrid = nullptr;
    TGrid* m_partnerGrid = nullptr;
    QStackedWidget* m_queryStack = nullptr;
    QFrame* m_partnerPanel = nullptr;
    QFrame* m_queryPartnerPanel = nullptr;
    TGrid* m_queryPartnerGrid = nullptr;
    QLineEdit* m_partnerSearch = nullptr;
    QComboBox* m_partnerOrder = nullptr;
    QFrame* m_barcodePanel = nullptr;
    QLineEdit* m_barcode = nullptr;
    QLineEdit* m_pendingPartner = nullptr;
    QLineEdit* m_pendingKey = nullptr;
    QLabel* m_pendingName = nullptr;
    QLineEdit* m_queryPartner = nullptr;
    // the boxes the panel of the pending and query tabs fills, and the search each runs then
    QList<QPair<QLineEdit*, std::function<void()>>> m_queryPartnerBoxes;
    QLineEdit* m_queryKey = nullptr;
    TDateEdit* m_from = nullptr;
    TDateEdit* m_to = nullptr;
    QLabel* m_lowerCaption = nullptr;
    QLabel* m_statusLine = nullptr;
    class QHBoxLayout* m_queryRow = nullptr;  // the view buttons, the dates, the filters, the search
    class QHBoxLayout* m_queryRow2 = nullptr; // the buttons on the query's rows
    QList<QWidget*> m_queryWrapped;           // first-row controls moved to the second row
    int m_widthShown = 0;                     // the width the window had when it was shown
    QMenu* m_entryMenu = nullptr;
    QAction* m_toggleBarcode = nullptr;
    QHash<QString, QPushButton*> m_buttons;

    QHash<QString, QAction*> m_actions;
};
