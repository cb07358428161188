#pragma once
// The department issue ("LY", ly_flag 1): goods handed out of stock to a department at cost, in the
// shared tables jxc_bmlyd / jxc_bmlysp. Barcode entry, the kit issue, the line dialog, the goods
// picker and its basket, the Excel import, saving, the window's own audit that posts into the stock
// ledger, the pending amounts, the pending, query and combined lists and the print jobs. The parts
// every document window shares (provisional number, entry lines, deleting pending documents) are in
// core/documents/docentry.h, what it does alike with the department return in core/documents/deptdocs.h; the
// department panel, the change of date, department and note and the unit cost of a line's unit are
// those of the production road (core/documents/production.h).
//
// Every renumbering moves the current operator's lines only; other operators' lines stay where
// they are. Typed values reach SQL as bound values. Refusals come back as TDocOutcome::refused
// with the exact text to show; questions go through the prompt seam.
#include "core/documents/deptdocs.h"
#include "core/documents/docentry.h"
#include "core/basicdata/goodspick.h"
#include "core/documents/inboundrules.h"
#include "core/documents/purchase.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class TSharedQuery;

// The descriptor of the issue ("LY").
const TDocKind& deptIssueKind();

// ---- Entry tab -------------------------------------------------------------------------------

// Enter in the barcode field: the text before a full-width comma "，" is the code; goods number,
// main barcode and (cs_fzdw on) a unit's or an extra barcode find the goods, a unit's barcode its
// unit and factor. A stock below the factor is refused ("库存数量小于领用数量，不能出库！", cs_kc off)
// or asked ("库存数量小于领用数量，领用后将产生负库存，继续领用吗?"; No stops). The price is the cost on
// the document's date times the factor. The operator's lines move off a number another operator
// uses; with cs_barcode on a repeated scan of the code raises the operator's line by one. value = the
// line's id. Empty: stopped; unknown: "没有找到与该条码匹配的商品，请检查！".
TDocOutcome scanDeptIssueBarcode(TEntryDoc& doc, const QString& code);

// "材料套料领用(F3)": asks "配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?" when a component
// would go below zero (whatever cs_kc says; No stops), then writes one line per component of the
// kit (its quantity times qty, at the component's rounded average cost) under the entry number
// (moved off another operator's number) and rounds the number's amounts. value = the remark
// "<kit name>：【数量：q】  配料领用出库。".
TDocOutcome issueDeptKit(TEntryDoc& doc, const QString& kit, double qty);

// The entry tab's total ("总金额："): the operator's own lines of the number.
double deptIssueEntryTotal(const QString& number);

using TDeptIssueSaveInput = TDeptDocSaveInput;
using TDeptIssueSaveResult = TDeptDocSaveResult;
// "保存(F5)": refuses no lines ("单据中没有业务发生，不能保存！") and no department ("请选择领用部门！"),
// asks the save or save-and-audit confirmation, takes a number no saved document and no other
// operator's lines use, writes the pending header (ly_zje = the operator's lines) and audits at once
// (cs_shdj, empty counting as on) or logs "增加未审核部门领用单<number>，共n种商品".
TDeptIssueSaveResult saveDeptIssue(TEntryDoc& doc, const TDeptIssueSaveInput& in);

// ---- Line dialog -------------------------------------------------------------------------------

// The dialog's modes (gHandOff.mode): lineTargetFromMode(mode, "bmly", "_modi2", &target).
// What it shows: the goods panel and units, the line's (or basket row's) quantity, unit and remark,
// and always the cost per base unit on costDate, not the stored price.
TPurchaseLineInit deptIssueLineInit(TLineTarget target, const QString& goods, qint64 rowId, const QString& costDate);
// The cost date of a dialog opened for the pending document number: its date.
QString deptIssuePendingDate(const QString& number);

struct TDeptIssueLineInput
{
    QString goods;
    double price = 0; // unit cost as typed
    double qty = 0;
    QString unit; // "" for the base unit
    QString remark;
};
// "确定(F5)": refuses a quantity of 0 or below ("数量不能为0或负数，重新输入！"); quantity x factor above
// the goods' stock is refused ("库存数量小于销售数量，不能出库！", cs_kc "0" or "False") or asked
// ("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"; No stops). Amount = price x quantity (totals
// decimals with cs_zjews). EntryLine and PendingLine rewrite line rowId (PendingLine makes it the
// current operator's line and recomputes the document's total), NewBasketRow appends a basket row,
// BasketRow rewrites basket row rowId. value = the row's id.
TDocOutcome saveDeptIssueLine(TLineTarget target, qint64 rowId, const TDeptIssueLineInput& in);

// ---- Goods picker ------------------------------------------------------------------------------

// The picker's list filter: enabled goods, with cs_kc "0" or "False" only those in stock; the
// category tab lists the goods filed directly under its category. Read with inboundGoodsPage.
TGoodsPickFilter deptIssuePickFilter(const QString& categoryCode, const QString& searchText);
// Several rows, or a double-click with cs_tmzdsc on: one basket row per goods, one base unit at its
// cost on costDate. A goods with less than one unit in stock is refused once for the batch (cs_kc
// off: "领用数量不能大于库存数量，重新输入！") or asked once ("领用数量不能大于库存数量，领用后将产生负库
// 存，继续领用吗?"; No skips those goods). More than 300 goods: "批量添加不能超过300行！". value = the
// rows added.
TDocOutcome deptIssuePickerAdd(const QStringList& goods, const QString& costDate);
// "确定(F5)": the basket becomes issue lines of the entry document (moved off a number another
// operator's lines use) or, with pendingNumber, of that pending issue (its total recomputed); the
// basket is emptied. value = the lines written.
TDocOutcome commitDeptIssueBasket(TEntryDoc* entry, const QString& pendingNumber = QString());

// ---- Excel import ------------------------------------------------------------------------------

// Stages one row of jxc_tempspxf per sheet row (titles left out): A number, B name, C quantity in
// the base unit, D remark; the code in ghs_sn (0 "可顺利导入", 1 "商品名称和编号不一致", 2 "商品不存在",
// "数量不能为空", "数量不是有效的数字", "数量不能为零或负数"; the last matching rule wins) with its text
// in ts_note; importable rows are priced at their cost on costDate.
TDocOutcome stageDeptIssueImport(const QList<QStringList>& dataRows, const QString& costDate, TLineImportRun* run);
// Opens q (Q_JhImport when null) on the staged rows with their goods.
void openDeptIssueImportStaging(TSharedQuery* q = nullptr);
// "导入(F5)": refuses an empty run ("模板中没有数据，不能进行导入操作！"), moves the rows of code 0 and 1
// into the entry document (the operator's lines moved off another operator's number), empties the
// staging; value = "导入完毕...成功导入n条...失败m条".
TDocOutcome commitDeptIssueImport(TEntryDoc& doc, const TLineImportRun& run);

// ---- Audit ------------------------------------------------------------------------------------------

// checkDj of the window: a document without lines or already audited is left alone (NoLines,
// AlreadyAudited) silently; a shortage is asked (cs_kc on, No stops) or shown (off); the hook's
// refusal (a settled period) is shown. Then, in one transaction: another operator's pending
// document of the number is renumbered, the header audited, the lines made their own issue lines
// (id2 = id, nothing returned or written off yet), one "ly" ledger row per line written at cost,
// the goods' stock lowered and each goods item's ledger recomputed, and the log written. Any
// failure rolls back all and is shown.
AuditResult auditDeptIssue(const QString& number);
// "单据审核(&Z)": asks "您确定要审核当前选中的单据吗！" first.
AuditResult auditDeptIssueAsked(const QString& number);

// After a change of a pending issue's lines: ly_zje = the sum of its lines.
void updateDeptIssuePendingAmount(const QString& number);

// ---- Lists ----------------------------------------------------------------------------------------

// Pending tab (Q_Scrkdwsh): pending issues whose number or note contains key, by number.
void openDeptIssuePending(const QString& keyText, TSharedQuery* q = nullptr);
// Its lines (Q_Scrkspwsh), every operator's.
void openDeptIssuePendingLines(const QString& number, TSharedQuery* q = nullptr);

// Query tab over audited issues dated from .. to (inclusive). dept: part of a department name
// ("" for all); key: number (document list) or goods number, name, short code (summary, detail).
void openDeptIssueDocList(const QString& from, const QString& to, const QString& dept, const QString& key,
                          TSharedQuery* q = nullptr); // Q_BmlyDjb, zje = ly_zje
void openDeptIssueDocLines(const QString& number, TSharedQuery* q = nullptr); // Q_BmlyDjb2
// Per goods and department: zsl in base units, zje (Q_BmlyHzb).
void openDeptIssueSummary(const QString& from, const QString& to, const QString& dept, const QString& key,
                          TSharedQuery* q = nullptr);
// The summary's detail (Q_BmlyHzb2): the goods' issue lines of the department (deptCode "" for
// all) in the period, pending issues included.
void openDeptIssueSummaryLines(const QString& goods, const QString& deptCode, const QString& from, const QString& to,
                               TSharedQuery* q = nullptr);
// The "ly" ledger rows (Q_BmlyMxb).
void openDeptIssueDetail(const QString& from, const QString& to, const QString& dept, const QString& key,
                         TSharedQuery* q = nullptr);
// 综合查询 (Q_Bmlycx2): the lines of audited issues with their returned and written-off quantities;
// key: part of the number, note, goods number, short code or name.
void openDeptIssueCombined(const QString& from, const QString& to, const QString& dept, const QString& key,
                           TSharedQuery* q = nullptr);

// ---- Printing ----------------------------------------------------------------------------------------

// Entry print: bmlyd.fr3 with the entry tab's date, department and note.
TDocPrintJob deptIssueEntryPrintJob(const QString& number, const QString& date, const QString& deptName,
                                    const QString& note);
// A saved issue: bmlyd.fr3 with the variables of kind "bmly".
TDocPrintJob deptIssuePrintJob(const QString& number);
// The list templates: bmlydsh (comName) and bmlydjb, bmlyhzb, bmlymxb, bmlyzhb (and date1, date2).
QMap<QString, QString> deptIssueListPrintVariables(const QString& listTemplate, const QString& from, const QString& to);
