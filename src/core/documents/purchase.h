#pragma once
// The purchase receipt road ("CJ"): barcode entry, the line dialog, the goods picker and its
// basket, saving, the audit with its settlement, the in-place edits of price and quantity, the
// pending and query lists, the whole-document return hand-off, printing and the Excel import of
// lines. Each button or handler of the purchase receipt window and its dialogs is one call here;
// the shared parts of every document window are in core/documents/docentry.h.
//
// Typed values (barcode, prices, quantities, cells of a workbook) reach SQL as bound, parsed
// values. Questions asked in the middle of an operation go through the prompt seam; refusals come
// back as TDocOutcome::refused with the exact text to show.
#include "core/documents/docentry.h"
#include "core/documents/lineimport.h"
#include "core/reports/printhelpers.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TSharedQuery;

// The purchase price of a goods item by cs_cgdj ("1" last purchase price g_scjj, "2" preset price
// g_jj, otherwise the average g_pjjj), rounded to the money decimals. With a unit other than the
// goods' base unit the extra unit's own columns are read (0 when the goods has no such unit).
double purchasePriceOf(const QString& goods, const QString& unit = QString());

// ---- Barcode entry ---------------------------------------------------------------------------

// Enter in the barcode field: finds the goods by number or barcode (with cs_fzdw also unit and
// extra barcodes), takes its price and unit (an extra unit's when the code is that unit's), moves
// the operator's lines off a number another operator uses, then raises the matching line by one
// (cs_barcode on) or appends a line of quantity 1. value = the line's id. An empty code stops
// silently; an unknown one is refused with "没有找到与该条码匹配的商品，请检查！".
TDocOutcome scanPurchaseBarcode(TEntryDoc& doc, const QString& code);

// ---- Line dialog ------------------------------------------------------------------------------

enum class TPurchaseLineMode
{
    New,         // "cgjh_new": a goods item just created, a new line under the provisional number
    Entry,       // "cgjh": the selected entry line
    Pending,     // "cgjh_modish": the selected line of a pending document
    BasketAdd,   // "cgjh_add": a new basket row of the picker
    BasketModify // "cgjh_modi": the selected basket row
};
// The mode named by the hand-off slot `mode`; false for another text.
bool purchaseLineModeFromText(const QString& text, TPurchaseLineMode* mode);

// What the line dialog shows when it opens.
struct TPurchaseLineInit
{
    bool found = false;  // false when the goods does not exist
    // goods panel
    QString g_sn, g_name, gg_name, baseUnit, color_name, g_bz, g_sccs;
    double g_kc = 0;
    QStringList units;   // the base unit first, then (cs_fzdw on) the extra units
    // the fields
    double price = 0;
    double qty = 0;      // 0 shows empty
    QString unit;
    QString remark;
    QString partNo;
    double amount = 0;   // quantity x price by the typing rule
};
// Initial values for the mode: the goods' price by cs_cgdj and its base unit for New and
// BasketAdd, the stored values of the line (Entry, Pending) or basket row (BasketModify) of rowId.
TPurchaseLineInit purchaseLineInit(TPurchaseLineMode mode, const QString& goods, qint64 rowId = 0);
// Typing rule: amount = quantity x price, rounded to the totals decimals when cs_zjews is on.
double purchaseLineAmount(double price, double qty);
// Opens q (Q_JhLs when null) on the ten latest lines of audited receipts of the goods, the newest
// number first; with cs_employ on only those of the supplier.
void openPurchaseHistory(const QString& goods, const QString& supplier, TSharedQuery* q = nullptr);

struct TPurchaseLineInput
{
    QString goods;
    double price = 0;
    double qty = 0;
    double amount = 0;
    QString unit;     // "" for the base unit
    QString remark;
    QString partNo;
};
// "确定(F5)": refuses a quantity of 0 or below ("数量不能为0或负数，重新输入！"); a positive amount
// with price 0 gives the price amount / quantity; the unit's factor and barcode are stored with it.
// New writes under doc (renumbered off another operator's number), Entry and Pending rewrite line
// rowId (Pending also puts the current operator on it and recomputes the document's amounts),
// BasketAdd appends a basket row, BasketModify rewrites basket row rowId. value = the row's id.
TDocOutcome savePurchaseLine(TPurchaseLineMode mode, TEntryDoc* doc, qint64 rowId, const TPurchaseLineInput& in);

// ---- In-place edits of the entry and pending grids ---------------------------------------------

// Price typed into the grid (empty, unreadable or negative counts as 0): the line's price and
// amount. Quantity (empty, unreadable, 0 or negative counts as 1): the line's quantity, base
// quantity and amount. pending: the document's amounts are recomputed (updateCheckShdjYfje).
// A pending line of a document audited or deleted meanwhile is refused (pendingLineRefusal).
TDocOutcome setPurchaseLinePrice(qint64 lineId, const QString& typed, bool pending);
TDocOutcome setPurchaseLineQty(qint64 lineId, const QString& typed, bool pending);

// ---- Goods picker -------------------------------------------------------------------------------

struct TPickerFilter
{
    QString categoryCode;     // the tab "商品列表": goods of this category ("" on "商品清单")
    bool supplierOnly = false; // "只显示当前供货商的商品信息"
    QString supplier;
    QString searchText;       // number, name, short code, barcode, model, colour (contains)
    QString sortField;        // a column of the list ("kc_sl" sorts by the stock); "" most bought first
    bool sortDescending = false;
};
struct TPickerGoodsRow
{
    QString g_sn, g_name, dw_name, gg_name, color_name, g_sptm;
    double g_jj = 0;
    double kc_sl = 0;
};
// One page of the picker's goods list (enabled goods, never the pseudo goods) and the count of the
// whole list for its footer.
QList<TPickerGoodsRow> pickerGoodsPage(const TPickerFilter& f, int offset, int limit = 400);
int pickerGoodsCount(const TPickerFilter& f);
// The first leaf of the category tree in tree order ("" when there is none).
QString pickerFirstLeafCategory();

// Opens q (Q_Tempspxf when null) on the operator's basket, newest first.
void openBasket(TSharedQuery* q = nullptr);
// True when the operator's basket or the target document already holds the goods.
bool pickerAlreadyAdded(const QString& goods, const QString& targetNumber);
// "加入所选商品" with two or more rows (and double-click with cs_tmzdsc on): refuses more than 300
// rows ("批量添加不能超过300行！") and a quantity of 0 or below ("默认添加数量必须大于0！"); asks
// "该商品已添加，需要重复添加吗？" at the first duplicate, the answer holding for the batch; adds a
// basket row per goods at its price by cs_cgdj. value = the number of rows added.
TDocOutcome pickerAddDirect(const QStringList& goods, double defaultQty, const QString& targetNumber);
// One row: the duplicate question only (the line dialog adds it). False when answered No.
bool pickerConfirmDuplicate(const QString& goods, const QString& targetNumber);
// In-place price and quantity of a basket row (the same rules as the grid edits).
void setBasketPrice(qint64 rowId, const QString& typed);
void setBasketQty(qint64 rowId, const QString& typed);
// "删除(Del)" asks "您确定要删除当前选中的商品吗！"; "删除全部(&Z)" asks "您确定要删除当前全部商品吗！".
TDocOutcome deleteBasketRow(qint64 rowId);
TDocOutcome clearBasket();
int basketRowCount();
// "确定(F5)": the basket becomes lines of the entry document (renumbered off another operator's
// number) or, with pendingNumber set, of that pending document (its amounts recomputed); the basket
// is emptied. value = the number of lines written.
TDocOutcome commitBasket(TEntryDoc* entry, const QString& pendingNumber = QString());

// ---- Save -----------------------------------------------------------------------------------------

struct TPurchaseSaveInput
{
    QString supplierName;  // the supplier field (empty is refused)
    QString supplier;      // its code
    QString note;
    QString externalNumber; // gl_djh2
    int settlement = 0;    // TSettlementMode index
    double paid = 0;       // the paid field (the payable is the sum of the lines, entryTotal)
};
using TPurchaseSaveResult = TDocSaveResult;
// "保存(F5)": refuses an empty document ("单据中没有业务发生，不能保存！") and an empty supplier
// ("请选择供货商！"), asks the confirmation of the save or save-and-audit, takes a number no saved
// document and no other operator uses, writes the header (payable = paid in settlement mode 0 with
// cs_xsjgts "0"), books a paid difference, and audits at once or logs the pending save. The save is
// one transaction; the audit at once is a second one, so a refused audit leaves the receipt saved
// pending: outcome refused with the pre-audit hook's text, or outcome done with audited false when
// the audit itself refused (it has shown why). A declined question: outcome stopped, nothing written.
// doc.number is the number saved under; the window then starts the next document.
TPurchaseSaveResult savePurchaseReceipt(TEntryDoc& doc, const TPurchaseSaveInput& in);

// ---- Audit ------------------------------------------------------------------------------------------

// The window's checkDj: the pre-audit hook (its answer other than "ok" is shown), then the audit
// of a pending receipt with the settlement stored in its header (auditPurchaseReceipt, which shows
// a refusal itself).
AuditResult auditPendingPurchase(const QString& number);
// "审核数据": nothing for an empty list; asks "您的操作将审核当前所有未审核的单据，确认吗？..." and
// audits every number in list order; value = the number of receipts posted.
TDocOutcome auditPurchaseList(const QStringList& numbers);

// What the audit-confirmation dialog shows (settlingAuditView).
TDocAuditView purchaseAuditView(const QString& number);
// "审核通过(F5)": settles with the dialog's paid amount, settlement mode and note and posts, all in
// one transaction. A receipt without lines does nothing (stopped); a hook answer other than "ok"
// is refused with that text.
TDocOutcome auditPurchaseWithSettlement(const QString& number, double paid, int settlement, const QString& note);
// After any change of a pending receipt's lines: payable = the lines without the pseudo goods,
// paid = all lines (paid kept in settlement mode 1 with cs_cgje on).
void updateCheckShdjYfje(const QString& number);

// ---- Lists ------------------------------------------------------------------------------------------

// Pending tab (Q_Shdj, Q_Shsp): pending receipts whose supplier matches s and whose number or note
// matches key ("全部供货商", "当前供货商" count as empty); the lines of one pending receipt.
void openPurchasePending(const QString& supplierText, const QString& keyText, TSharedQuery* q = nullptr);
void openPurchasePendingLines(const QString& number, TSharedQuery* q = nullptr);
QString pendingSupplierName(const QString& number);
// Query tab over audited receipts dated from .. to (inclusive), supplier text s: document list
// (Q_GhsDJ), summary per goods (Q_GoodsHZ), ledger detail (Q_GoodsList); and the lower grids: a
// document's ledger rows, a goods item's purchase ledger rows.
void openPurchaseDocList(const QString& from, const QString& to, const QString& supplierText, TSharedQuery* q = nullptr);
void openPurchaseSummary(const QString& from, const QString& to, const QString& supplierText, TSharedQuery* q = nullptr);
void openPurchaseDetail(const QString& from, const QString& to, const QString& supplierText, TSharedQuery* q = nullptr);
void openDocLedgerRows(const QString& number, TSharedQuery* q);
void openPurchaseGoodsRows(const QString& goods, const QString& from, const QString& to, const QString& supplierText,
                           TSharedQuery* q);

// The supplier panels (Q_Ghsxx when null): enabled suppliers by code order, ascending ("编号顺序")
// or descending ("编号倒序"), whose name, short code, code, telephone or address contains the
// trimmed filter text (all for an empty text).
void openSupplierPanel(bool descending, const QString& filter, TSharedQuery* q = nullptr);

// ---- Whole-document return ------------------------------------------------------------------------

// "整单退货": an audited receipt's number goes into gHandOff.returnDjh.
TDocOutcome handOverWholeReturn(const QString& number);

// ---- Printing ---------------------------------------------------------------------------------------

// The entry tab's fields, for a print before the save (source "1").
struct TPurchaseWindowPrint
{
    QString supplierName, supplier, date, note, externalNumber;
    double payable = 0;
    double paid = 0;
};
// What the report needs: the template (cgjh.fr3 with the purchase-price right, else cgjh2.fr3),
// the lines query of frxDBDataset1 and the variables. window null: the stored receipt (source "2").
struct TDocPrintJob
{
    QString templateFile;  // under report/
    PrintLinesQuery lines;
    QMap<QString, QString> variables;
    bool clearVariablesFirst = true;
};
TDocPrintJob purchasePrintJob(const QString& number, const TPurchaseWindowPrint* window = nullptr);
// The start every document print shares: the template, the lines of kind ("CJ", "XS" ...), whether
// the report's variables are emptied first, and the variables: those setPrintVariables sets for tag
// when the document is stored, else the company's four (the caller adds the entry document's).
TDocPrintJob documentPrintJob(const QString& number, const QString& kind, const QString& tag, const QString& templateFile,
                              bool stored);
// A print before the save, whatever the kind: the tab's date (jhDate) and note (Note), no checker yet
// (checker, chkrq empty).
void setWindowPrintHeader(QMap<QString, QString>& variables, const QString& date, const QString& note);
// The entry tab's print of a department's document (production, department issue and return):
// the print before the save of kind and tag, with the tab's date, note and department (deName); it
// fills every variable it shows itself.
TDocPrintJob departmentEntryPrintJob(const QString& number, const QString& kind, const QString& tag,
                                     const QString& templateFile, const QString& date, const QString& deptName,
                                     const QString& note);
// A print before the save: the two amounts in Chinese capitals (yf, sf).
void setWindowPrintCapitals(QMap<QString, QString>& variables, double payable, double paid);
// The purchase and sale prints before the save also show the operator (aName), the external number
// (gldjh2), no discount (xxyh) and the two amounts as numbers (xxyf, xxsf).
void setWindowPrintFigures(QMap<QString, QString>& variables, const QString& externalNumber, double payable, double paid);
// What every list print starts with: comName, and the range date1, date2 when withDates.
QMap<QString, QString> listPrintVariables(const QString& from, const QString& to, bool withDates);
// The variables of a list print (cgjhdsh, cgjhdjb, cgjhhzb, cgjhmxb): comName, bTitle (the
// document list) and the range date1, date2 ("yyyy-MM-dd", as printed text; not for cgjhdsh).
QMap<QString, QString> purchaseListPrintVariables(const QString& listTemplate, const QString& from, const QString& to);

// ---- Excel import -----------------------------------------------------------------------------------

// Stages one row of jxc_tempspxf per sheet row (the first row, the titles, already left out): the
// columns A number, B name, C price, D quantity, E remark, a status code in ts_dzl (0 "可顺利导入",
// 1 "商品名称和编号不一致", 2 "商品不存在", "数量不能为空", "数量不能为零或负数"; the last matching
// rule wins) with its text in ts_note. A price or quantity that is not a number stops the reading
// with outcome refused; the rows before it stay staged.
TDocOutcome stagePurchaseImport(const QList<QStringList>& dataRows, TLineImportRun* run);
// Opens q (Q_JhImport when null) on the staged rows with their goods.
void openImportStaging(TSharedQuery* q = nullptr);
// "导入(F5)": refuses an empty run ("模板中没有数据，不能进行导入操作！"), moves the rows of code 0 and 1
// into the entry document (renumbered off another operator's number), empties the staging and
// answers the result text ("导入完毕...重复的商品不能导入！") in value.
TDocOutcome commitPurchaseImport(TEntryDoc& doc, const TLineImportRun& run);
