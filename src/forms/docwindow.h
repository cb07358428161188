#pragma once
// The document window every stock document kind is entered, audited and queried in: an entry tab
// (partner, date, provisional number, lines, note, payable and paid, barcode panel), a pending tab
// (saved documents not audited and their lines) and a query tab (audited documents, a summary per
// goods and the ledger detail). A kind configures it with its TDocKind, captions, rights and
// columns (TDocWindowSpec) and fills the hooks where its rules differ; the frame holds the
// layout, the keys, the activation, the close question and the one place where the document's
// state decides which buttons work (updateButtons).
//
// Windows hold no SQL: every list is opened and every write made by a core call the hooks name.
#include "core/docentry.h"
#include "forms/changedatedialog.h"
#include "forms/formkit.h"
#include "widgets/grid.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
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
};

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
    QString partnerSearchCaption = QStringLiteral("查找供货商(F2)：");
    QString dateCaption = QStringLiteral("日期：");
    // what the entry tab of the kind has: barcode panel, new goods, line import, external number
    bool barcodeEntry = true, newGoods = true, lineImport = true, extNumber = true;
    // a kind without a settlement choice shows this fixed text in place of the combo
    QString settlementText;
    // the paid amount follows the payable while this parameter is "0"
    QString paidFollowsParam = QStringLiteral("cs_cgje");
    // deleting a line sets the paid amount to the new payable whatever that parameter says
    bool paidFollowsDelete = false;
    // the partner is fixed once the document has a line
    bool partnerFixedByLines = false;
    // prices shown by the sale-price right (else the purchase-price right)
    bool salePrices = false;
    QString docNumberField = QStringLiteral("djh"); // the number in the query document list
    QString unpostOnlyInList = QStringLiteral("取消审核只能在单据表进行！");
    QString returnOnlyInList = QStringLiteral("整单退货只能在单据表进行！");
    // list templates: pending, document list, summary, detail ("" where the kind has none)
    QString tplPending, tplDocList, tplSummary, tplDetail;
    // the partner of a pending document: its name's field in the pending list, and where the
    // change-of-date dialog's partner list comes from
    QString pendingPartnerField = QStringLiteral("ghs_name");
    TPartnerSource partnerSource;
    // rights: positions in kind.rightsColumn (0: not guarded)
    int rightOldGoods = 1, rightNewGoods = 18, rightAudit = 2, rightUnpost = 12, rightDeleteDoc = 17,
        rightPendingAdd = 16, rightQueryTab = 19;
    QList<int> rightsReturn;     // any of them shows 整单退货 (empty: no such button)
    // shared query names of the lists
    QString qEntry, qPending, qPendingLines, qDocList, qSummary, qDetail, qLower, qPartners;
    QList<TDocColumn> entryColumns, pendingColumns, pendingLineColumns, docListColumns, summaryColumns,
        detailColumns, lowerColumns, partnerColumns;
};

// What the buttons act on: the document being entered (new), a saved one (pending) or an
// audited one. Each tab has its current document; updateButtons reads them.
enum class TDocState { New, Pending, Audited };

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

    // Entry tab
    void openGridViewData();
    void updateBottomJe();
    void btnSaveClick();
    void btnOldGoodsClick();
    void btnNewGoodsClick();
    void btnModifyLineClick();
    void btnDeleteLineClick();
    void barcodeEntered();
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
    void takePartner();
    bool partnerPanelOpen() const;
    // The supplier panel of the pending and query tabs: fills the shown tab's supplier field.
    void showQueryPartnerPanel(const QString& filter);
    void takeQueryPartner(const QString& text);

    // The one place that decides from the document states what is enabled and shown.
    void updateButtons();
    TDocState stateOf(const QString& number) const;

    TGrid* entryGrid() const { return m_entryGrid; }
    TGrid* pendingGrid() const { return m_pendingGrid; }
    TGrid* pendingLinesGrid() const { return m_pendingLinesGrid; }
    TGrid* queryGrid() const;
    TGrid* lowerGrid() const { return m_lowerGrid; }
    QTabWidget* tabs() const { return m_tabs; }

protected:
    TDocWindow(const TDocKind& kind, const TDocWindowSpec& spec, QWidget* parent);
    // Builds the widgets; the kind's constructor calls it once its own members exist.
    void build();

    // ---- hooks: what the kind does ----
    virtual void openPartners(bool descending, const QString& filter, TSharedQuery* q) = 0;
    virtual TDocOutcome scanBarcode(const QString& code) = 0;
    // picker for the entry document (pendingNumber empty) or a pending document
    virtual void runPicker(const QString& pendingNumber) = 0;
    virtual void runNewGoods() = 0;
    // line dialog on an entry line (pending false) or a pending line
    virtual void runLineDialog(qint64 lineId, const QString& goods, bool pending) = 0;
    virtual void setLineValue(qint64 lineId, const QString& field, const QString& typed, bool pending) = 0;
    virtual void saveDocument() = 0;
    virtual void openPending(const QString& partner, const QString& key, TSharedQuery* q) = 0;
    virtual void openPendingLines(const QString& number, TSharedQuery* q) = 0;
    virtual void recomputePending(const QString& number) = 0;
    virtual TDocOutcome auditAll(const QStringList& numbers) = 0;
    // the audit-confirmation dialog on a pending document
    virtual void runAuditDialog(const QString& number) = 0;
    virtual void openQueryView(QueryView v, const QString& from, const QString& to, const QString& partner,
                               TSharedQuery* q) = 0;
    virtual void openLowerRows(QueryView v, const QString& key, const QString& from, const QString& to,
                               const QString& partner, TSharedQuery* q) = 0;
    virtual void unpost(const QString& number) = 0;
    virtual TDocOutcome wholeReturn(const QString& number) { return TDocOutcome::stopped(); }
    virtual void previewDocument(const QString& number) {}
    // the variables of a list print (comName, bTitle, date1, date2 as the kind wants them)
    virtual QMap<QString, QString> listPrintVariables(const QString& tpl, const QString& from, const QString& to)
    {
        return {};
    }
    virtual void printEntry(bool preview) {}
    virtual void importLines() {}
    // the entry tab's fields of the kind (beside the partner and date)
    virtual void resetEntryFields();
    // the hand-off slot that carries the entry document's partner to the kind's dialogs
    virtual void setPartnerSlot(const QString& code);
    // the payable of the entry document shown under the lines
    virtual double entryPayable();
    bool printMarker() const { return m_printMarker; }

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
    TCurrencyEdit* m_payable = nullptr; // tyfje
    TCurrencyEdit* m_paid = nullptr;    // tsfje
    QComboBox* m_settlement = nullptr;  // comJsfs
    QLabel* m_settlementLabel = nullptr;
    class QToolButton* m_partnerBtn = nullptr;
    QPushButton* m_btnSave = nullptr;

private:
    QWidget* buildEntryTab();
    QWidget* buildPendingTab();
    QWidget* buildQueryTab();
    void buildPartnerPanel(QWidget* over);
    void buildQueryPartnerPanel();
    QLineEdit* shownPartnerField() const;
    TGrid* makeGrid(const QString& name, const QList<TDocColumn>& cols, QWidget* parent);
    void applyFormats();
    void pendingChanged();
    void docRowChanged();
    void futureDateCheck();
public:
    QPushButton* btn(const QString& name) const;

private:

    TDocKind m_kind;
    TDocWindowSpec m_spec;
    TEntryDoc m_doc;
    bool m_printMarker = false;
    bool m_built = false;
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
    TDateEdit* m_from = nullptr;
    TDateEdit* m_to = nullptr;
    QLabel* m_lowerCaption = nullptr;
    QMenu* m_entryMenu = nullptr;
    QAction* m_toggleBarcode = nullptr;
    QHash<QString, QPushButton*> m_buttons;
    QHash<QString, QAction*> m_actions;
};
