#pragma once
// The sales road ("XS"): barcode entry, kit issue and the kit picker, the sales line dialog,
// the gift line dialog, the sales and gift goods pickers with their basket, the in-place edits of
// price, quantity and discount, saving, the audit with its stock and prepaid-balance questions,
// the audit dialog with its settlement, the pending and query lists, the whole-sale return
// hand-off, printing and the Excel import of lines. Each button or handler of the sales window
// and its dialogs is one call here; the shared parts of every document window are in
// core/documents/docentry.h, the price rules in core/documents/saleprice.h.
//
// Typed values (barcodes, prices, quantities, discounts, workbook cells, search texts) reach SQL
// as bound, parsed values. Questions asked in the middle of an operation go through the prompt
// seam; refusals come back as TDocOutcome::refused with the exact text to show (title "系统提示").
#include "core/documents/docentry.h"
#include "core/documents/purchase.h"
#include "core/documents/saleprice.h"

#include <QList>
#include <QString>
#include <QStringList>

class TSharedQuery;

// The sale's descriptor.
const TDocKind& saleKind();

// Customer and date ("yyyy-MM-dd") that price and cost a line: on the entry tab the window's
// customer (kh_sn slot) and date, on the pending tab those of the selected pending sale.
struct TSaleTarget
{
    QString customer;
    QString date;
};
// The pending sale's customer and date (its ls_xsrq cut to the day).
TSaleTarget pendingSaleTarget(const QString& number);

// ---- Renumbering and the payment record ------------------------------------------------------

// Called inside the renumbering's transaction whenever the sale being entered moves from one
// number to another with its lines (a new date, another operator's lines), so that a wallet
// payment recorded under the old number goes along; not when it leaves a saved sale's number,
// whose payment stays with that sale. By default the payment
// records move (moveWalletRecords); a test may install its own observer, nullptr restores it.
using TSaleRenumberHook = void (*)(const QString& from, const QString& to);
void setSaleRenumberHook(TSaleRenumberHook hook);
// Leaving the date field of the sales entry tab (renumberForDate + the hook).
void renumberSaleForDate(TEntryDoc& doc);
// The change-of-date dialog's save for a pending sale (changePendingDocument + the hook).
// value = the number the sale has now.
TDocOutcome changePendingSale(const QString& oldNumber, const QString& proposedNumber, const QString& date,
                              const QString& customer, const QString& note);

// ---- Entry lines ---------------------------------------------------------------------------------

// Opens q (Q_Lsxssp when null) on the operator's lines of the number with the goods name shown as
// name + barcode remark + gift mark (g_name), the discounted price sj and the goods' columns.
void openSaleEntryLines(const QString& number, TSharedQuery* q = nullptr);

// ---- Entry totals --------------------------------------------------------------------------------

// The owed field: the lines without the pseudo goods (rounded to the totals decimals with
// cs_zjews). The paid field follows it when cs_xsje is "0" (salePaidFollowsOwed), else it keeps
// what was typed.
double saleEntryOwed(const QString& number);
bool salePaidFollowsOwed();

// ---- Barcode entry -------------------------------------------------------------------------------

// Enter in the barcode box: finds the goods by number or barcode (with cs_fzdw also extra-unit and
// extra barcodes), prices it for the customer (level price when not 0, then getSalePrice; an
// extra unit's own price or level price), checks the stock (below 1: asked with cs_kc on, refused
// with it off), moves the operator's lines off a number another operator uses, then raises the
// matching line by one (cs_barcode on) or appends a line of quantity 1 with its cost.
// value = the line's id. An empty code stops silently; an unknown one is refused with
// "没有找到与该条码匹配的商品，请检查！".
TDocOutcome scanSaleBarcode(TEntryDoc& doc, const QString& customer, const QString& code);

// ---- Kit picker and kit issue --------------------------------------------------------------------

struct TKitRow
{
    QString g_sn, g_name, dw_name, gg_name, color_name;
    double g_jj = 0, g_sj = 0, g_pjjj = 0, kc_sl = 0;
};
struct TKitComponent
{
    QString pl_gsn, g_name, dw_name, gg_name;
    double pl_sl = 0, g_kc = 0;
};
// Enabled kit goods (g_tssp set), most often sold first, whose name, short code, number or
// model contains the filter text.
QList<TKitRow> kitPickerList(const QString& filter = QString());
QList<TKitComponent> kitComponents(const QString& kit);
// "确定(F5)" of the kit picker for the kit shown in its labels: refuses a kit without stock while
// negative stock is not allowed ("库存为零不能销售！", tested on that very kit) and a quantity of 0
// or below. value = the kit's number.
TDocOutcome kitPickerAccept(const QString& kit, double qty);
// "材料套料出库(F3)" after the picker: asks "配料库存数量小于出库数量，..." when a component would go
// below zero, moves the operator's lines off a number another operator uses, writes one line per
// component at the customer's level price and the component's average cost, and rounds the amounts
// and costs of the number's lines. value = the remark text "<kit name>：【数量：q】 配料出库。".
TDocOutcome issueSaleKit(TEntryDoc& doc, const QString& customer, const QString& kit, double qty);

// ---- Sales line dialog --------------------------------------------------------------------------

enum class TSaleLineMode
{
    Entry,       // "spxs": the selected entry line
    Pending,     // "spxs_modish": the selected line of a pending sale
    BasketAdd,   // "spxs_add": a new basket row of the picker
    BasketModify // "spxs_modi": the selected basket row
};
bool saleLineModeFromText(const QString& text, TSaleLineMode* mode);

struct TSaleLineInit
{
    bool found = false;
    QString g_sn, g_name, gg_name, baseUnit, color_name, g_bz, g_sccs;
    double g_kc = 0;
    QStringList units;   // the base unit first, then (cs_fzdw on) the extra units
    double price = 0;
    double discount = 1;
    double qty = 1;
    QString unit;
    QString remark, partNo, orderNo;
    double cost = 0;     // tcbj: cost per base unit on the target's date (or the row's ls_cbj2)
    double amount = 0;
    bool costVisible = false; // cs_cs002 on and the purchase-price right
};
// What the line dialog shows for the mode: the level price of the customer's type (getSalePrice
// for BasketAdd), the cost on the target's date, or the stored values of the line or basket row.
TSaleLineInit saleLineInit(TSaleLineMode mode, const QString& goods, const TSaleTarget& target, qint64 rowId = 0);
// Opens q (Q_XsLs when null) on the 20 latest lines of audited sales of the goods, newest first;
// only those of the customer unless cs_activate is "0" or "False".
void openSaleHistory(const QString& goods, const QString& customer, TSharedQuery* q = nullptr);

struct TSaleLineInput
{
    QString goods;
    double price = 0;
    double discount = 1;
    double qty = 0;
    double amount = 0;
    QString unit;        // "" for the base unit
    QString remark, partNo, orderNo;
    double cost = 0;     // the cost field (per base unit)
    double stockShown = 0;
};
// "确定(F5)": the checks of checkSaleLine, then a zero price with a positive amount gives discount 1
// and price amount / quantity; writes the line (Entry, Pending: also the current operator and the
// pending sale's amounts) or the basket row (BasketAdd appends, BasketModify rewrites).
// value = the row's id.
TDocOutcome saveSaleLine(TSaleLineMode mode, qint64 rowId, const TSaleLineInput& in);

// ---- Gift lines -----------------------------------------------------------------------------------

struct TGiftLineInit
{
    bool found = false;
    QString g_sn, g_name, gg_name, baseUnit, color_name, g_bz, g_sccs;
    double g_kc = 0;
    double qty = 1;
    QString remark, partNo, orderNo;
};
TGiftLineInit giftLineInit(TSaleLineMode mode, const QString& goods, qint64 rowId = 0);
// Opens q (Q_XsLs when null) on the ten latest lines of the goods, pending sales included; only
// the customer's unless cs_activate is "0" or "False".
void openGiftHistory(const QString& goods, const QString& customer, TSharedQuery* q = nullptr);
struct TGiftLineInput
{
    QString goods;
    double qty = 0;
    QString remark, partNo, orderNo;
    double stockShown = 0;
};
// "确定(F5)" of the gift dialog: refuses a quantity of 0 or below, asks "库存数量小于赠送数量，..."
// above the shown stock whatever cs_kc says, and writes price 0, amount 0, discount 1, the gift
// mark and the cost on the target's date; Entry and Pending keep the line's unit.
TDocOutcome saveGiftLine(TSaleLineMode mode, qint64 rowId, const TSaleTarget& target, const TGiftLineInput& in);

// ---- Sales and gift goods pickers ------------------------------------------------------------------

struct TSalePickerFilter
{
    QString categoryCode;      // "商品列表": this category ("" on "商品清单")
    bool customerOnly = false; // "只显示当前客户的商品信息": goods of audited sales to the customer
    QString customer;
    bool giftsOnly = false;    // the gift picker: goods with g_iszp set
    QString searchText;
    QString sortField;         // a column of the list; "" most sold first
    bool sortDescending = false;
};
struct TSalePickerRow
{
    QString g_sn, g_name, dw_name, gg_name, color_name, g_sptm;
    double g_sj = 0;
    double kc_sl = 0;
};
// Enabled goods (never the pseudo goods; only those in stock when negative stock is refused).
QList<TSalePickerRow> salePickerGoodsPage(const TSalePickerFilter& f, int offset, int limit = 400);
int salePickerGoodsCount(const TSalePickerFilter& f);
// True when the operator's basket or the target sale already holds the goods.
bool salePickerAlreadyAdded(const QString& goods, const QString& targetNumber);
// One goods item through the line dialog: the duplicate question only. False when answered No.
bool salePickerConfirmDuplicate(const QString& goods, const QString& targetNumber);
// "加入所选商品" with several rows or a direct double-click: at most 300 rows, a default quantity
// above 0; per goods the duplicate question and the stock question (or refusal), each answered once
// per batch; a basket row at the customer's price and the cost on the target's date.
// value = the rows added.
TDocOutcome salePickerAddDirect(const QStringList& goods, double defaultQty, const TSaleTarget& target,
                                const QString& targetNumber);
// The gift picker's "加入所选商品": refuses goods already in the basket ("该商品已加入，不能重复加入！")
// and goods without stock while negative stock is refused ("库存为零不能销售！"); done: open the
// gift dialog with BasketAdd.
TDocOutcome giftPickerCheck(const QString& goods);
// The gift picker's direct double-click (no duplicate test): stock below 1 refused or asked, then a
// gift basket row of quantity 1.
TDocOutcome giftPickerAddDirect(const QString& goods, const TSaleTarget& target);
// In-place edits of a basket row: price (empty or negative: 0), quantity (empty, 0 or negative:
// 1; the cost amount follows), discount (typedGridDiscount).
void setSaleBasketPrice(qint64 rowId, const QString& typed);
void setSaleBasketQty(qint64 rowId, const QString& typed);
void setSaleBasketDiscount(qint64 rowId, const QString& typed);
// "确定(F5)" of either picker: the basket becomes lines of the entry sale (renumbered off another
// operator's number, the operator's earlier lines moving along) or of the pending sale (its
// amounts recomputed); the basket is emptied. value = the lines written.
TDocOutcome commitSaleBasket(TEntryDoc* entry, const QString& pendingNumber = QString());

// ---- In-place edits of the entry and pending grids ----------------------------------------------

// Price (empty or negative: 0), quantity (empty, 0 or negative: 1; base quantity, cost amount and
// amount follow), discount (entry grid; typedGridDiscount). pending: the sale's amounts follow.
// A pending line of a sale audited or deleted meanwhile is refused (pendingLineRefusal).
TDocOutcome setSaleLinePrice(qint64 lineId, const QString& typed, bool pending);
TDocOutcome setSaleLineQty(qint64 lineId, const QString& typed, bool pending);
TDocOutcome setSaleLineDiscount(qint64 lineId, const QString& typed);

// ---- Save ------------------------------------------------------------------------------------------

struct TSaleSaveInput
{
    QString customerName;   // the customer field (empty is refused)
    QString customer;       // its code
    QString dateText;       // the header's date: doc.date, or "yyyy-MM-dd HH:mm:ss" with cs_cs014
    QString note;
    QString externalNumber; // gl_djh2
    int settlement = 0;     // 0 "按实付款结算", 1 "余款记入应收帐"
    double paid = 0;        // the paid field (owed is saleEntryOwed)
};
using TSaleSaveResult = TDocSaveResult;
// "保存(F5)": refuses an empty sale ("单据中没有业务发生，不能保存！") and an empty customer ("请选择客户！"),
// asks the prepaid question (settlement 1 with cs_cs001) and the save confirmation, takes a number no
// saved sale and no other operator uses (the payment record goes along), writes the header, books a
// paid difference in settlement 0, and audits at once (auditPendingSale) or logs the pending save.
TSaleSaveResult saveSale(TEntryDoc& doc, const TSaleSaveInput& in);

// The save confirmation of the sales and sales-return windows ("信息提醒", Yes/No): the pending text,
// or with auditAtOnce the direct-audit text naming the query tab where an audit is cancelled.
bool confirmSaleSave(bool auditAtOnce, const QString& queryTab);

// ---- Audit ------------------------------------------------------------------------------------------

// The prepaid question of settlement 1 with cs_cs001 on: the customer's prepaid balance (minus the
// ledger balance) against owed − paid; true when it covers it or the operator answers Yes.
bool confirmPrepaid(const QString& customer, double owed, double paid);
// The window's checkDj: the pre-audit hook, the lines, the duplicate numbers, the stock question
// (refused with cs_kc off), the prepaid question of the stored settlement, then auditSale.
AuditResult auditPendingSale(const QString& number);
// "审核数据": asks once, then audits every number in order. value = the sales posted.
TDocOutcome auditSaleList(const QStringList& numbers);

// What the audit dialog shows (settlingAuditView): payable is the owed amount.
TDocAuditView saleAuditView(const QString& number);
// "审核通过(F5)" of the audit dialog: the hook, the stock question, the prepaid question with the
// dialog's settlement mode and paid amount, then the header (paid, discount, mode, note), the paid
// difference in mode 0 and the posting, in one transaction.
TDocOutcome auditSaleWithSettlement(const QString& number, double paid, int settlement, const QString& note);
// After a change of a pending sale's lines: owed = the lines without the pseudo goods, paid = all
// lines (paid kept in settlement 1 with cs_xsje on).
void updateSaleCheckShdjYfje(const QString& number);

// "删除商品" of the pending tab: deletePendingLine, and the sale's amounts when lines are left
// (value "kept"); the header goes with the last line (value "deleted").
TDocOutcome deletePendingSaleLine(qint64 lineId);

// ---- Lists ------------------------------------------------------------------------------------------

// Pending tab (Q_Shdj, Q_Shsp): pending sales whose customer matches and whose number or note
// matches the key; the lines of one pending sale with the goods name + barcode remark + gift mark.
void openSalePending(const QString& customerText, const QString& keyText, TSharedQuery* q = nullptr);
void openSalePendingLines(const QString& number, TSharedQuery* q = nullptr);
QString pendingCustomerName(const QString& number);
// Query tab over audited sales dated from .. to: document list (Q_KhDj), summary per goods
// (Q_GXsHZ, in base units: lines of different units add up), ledger detail with profit (Q_GList2), a goods item's sale ledger rows
// (Q_GList). "全部客户" and "当前客户" count as no customer text.
void openSaleDocList(const QString& from, const QString& to, const QString& customerText, TSharedQuery* q = nullptr);
void openSaleSummary(const QString& from, const QString& to, const QString& customerText, TSharedQuery* q = nullptr);
void openSaleDetail(const QString& from, const QString& to, const QString& customerText, TSharedQuery* q = nullptr);
void openSaleGoodsRows(const QString& goods, const QString& from, const QString& to, const QString& customerText,
                       TSharedQuery* q = nullptr);
// The customer panel (Q_Khxx): enabled customers with their type name, by code order, whose name,
// short code, code, telephone, contact or address contains the trimmed filter.
void openCustomerPanel(bool descending, const QString& filter, TSharedQuery* q = nullptr);

// ---- Whole-sale return ------------------------------------------------------------------------------

// "整单退货": an audited sale's number goes into gHandOff.returnDjh.
TDocOutcome handOverWholeSaleReturn(const QString& number);

// ---- Printing ---------------------------------------------------------------------------------------

// The entry tab's fields for a print before the save.
struct TSaleWindowPrint
{
    QString customerName, customer, dateText, note, externalNumber;
    double owed = 0;
    double paid = 0;
    int settlement = 0;
};
// spxs.fr3 with the sale-price right, else spxs4.fr3; the lines of frxDBDataset1; the variables.
// window null: the stored sale. The entry print's ljqkje moves the customer's balance by owed − paid
// only in settlement 1, as the stored sale's print does.
TDocPrintJob salePrintJob(const QString& number, const TSaleWindowPrint* window = nullptr);
// The entry document's customer variables: khName (trimmed), khLxr, khTele, khAddress and, withNote,
// khNote (sales and sales returns).
void setEntryCustomerPrintVariables(QMap<QString, QString>& variables, const QString& customerName, const QString& customer,
                                    bool withNote);
// Variables of the list prints spxsdsh, spxsdjb (bTitle "<customer or 所有客户>销售单据"), spxshzb,
// spxsmxb (date1, date2).
QMap<QString, QString> saleListPrintVariables(const QString& listTemplate, const QString& from, const QString& to,
                                              const QString& customerText = QString());

// ---- Excel import -----------------------------------------------------------------------------------

// Stages one row of jxc_tempspxf per sheet row (titles left out): A number, B name, C price,
// D discount, E quantity, F note; the mark in ghs_sn (0 "可顺利导入", 1 "商品名称和编号不一致", 2 "商品不存在",
// "数量不能为空", "数量不能为零或负数", "单价不能为负数", and a cell that is no number: "单价不是有效的数字" or
// "数量不是有效的数字") with its text in ts_note; a discount that is empty, 0 or no number is 1.
TDocOutcome stageSaleImport(const QList<QStringList>& dataRows, TLineImportRun* run);
// Opens q (Q_XsImport when null) on the staged rows with their goods.
void openSaleImportStaging(TSharedQuery* q = nullptr);
// "导入(F5)": refuses an empty run, moves rows marked 0 and 1 into the entry sale (renumbered off
// another operator's number, the operator's earlier lines moving along), empties the staging;
// value = the summary text.
TDocOutcome commitSaleImport(TEntryDoc& doc, const TLineImportRun& run);
