#pragma once
// Stocktaking ("PD"): a sheet lists goods with the counted quantity (pd_sl) and the book quantity
// (kc_sl, the goods' stock when the line was made). Its audit writes one stock-ledger row "pd" per
// goods item whose count (the sum of its lines) differs from the book, carrying the signed difference at the goods' average
// cost, and recomputes each goods item's ledger from the sheet's date on. A sheet can only be
// saved for a day on or after every other sheet and not before the latest stock movement, so
// that the difference it posts is the difference on that day.
//
// The entry sheet exists as the operator's lines under the provisional number (core/documents/docentry.h);
// every write of more than one statement runs in one transaction, values are bound, questions go
// through the prompt seam and refusals come back as outcomes with the text to show.
#include "core/documents/docentry.h"
#include "core/documents/purchase.h"

#include <QString>
#include <QStringList>
#include <functional>

class TSharedQuery;

// The stocktaking descriptor (jxc_kcpd / jxc_kcpdsp, rights column kcgl).
const TDocKind& stocktakingKind();

// ---- Entry tab ---------------------------------------------------------------------------------

// Opens q (Q_Kcpdsp when null) on the operator's lines of the number with their goods' name, unit,
// model and colour, by id.
void openStocktakingEntryLines(const QString& number, TSharedQuery* q = nullptr);
// The columns of a sheet's line a (jxc_kcpdsp a) as the lists and the print show it: id, gl_djh,
// g_sn, pd_sl, a_name, kc_sl and cysl. A goods item on several lines has one book quantity: its
// last line shows it (the line the audit posts the item's count against) with the difference of
// all the item's lines, its earlier lines show their count only, so that every sum of the lines
// counts the book once.
QString stocktakingLineColumns();
// ykje of such a line: its difference at the goods' b.g_pjjj, rounded to the totals decimals
// (bound first), NULL on the earlier lines of an item.
QString stocktakingLineValue();
// The two totals of a sheet's lines, every operator's ("盘点数量：", "库存数量："): a goods item's
// book quantity counts once.
struct TStocktakingTotals
{
    double counted = 0;
    double book = 0;
};
TStocktakingTotals stocktakingTotals(const QString& number);
// The same totals of the entry tab: the current operator's own lines of the number.
TStocktakingTotals stocktakingEntryTotals(const QString& number);
// The number of a sheet's lines, every operator's.
int stocktakingLineCount(const QString& number);
// "删除": asks "您确定要删除当前选中的商品吗！", then deletes the line and the operator's other lines of
// the same goods under the number.
TDocOutcome deleteStocktakingEntryLine(qint64 lineId);

struct [[nodiscard]] TStocktakingSaveResult
{
    TDocOutcome outcome = TDocOutcome::stopped();
    QString number;       // the number the sheet was saved under ("" when nothing was written)
    bool audited = false; // audited at once (cs_shdj)
};
// "保存(F5)": refuses a sheet without lines, a date before another sheet's
// ("在【d】日期之后已有盘点单，不能再次盘点?") and a date before a later stock movement
// ("在【d】日期之后已发生业务，不能盘点！"); asks the save (or save-and-audit) question; in one
// transaction takes a number no saved sheet and no other operator's lines use, writes the header
// (totals of the sheet's lines, status 0) and either audits it at once (cs_shdj, empty counting as
// on) or logs "增加库存盘点单...". A refused audit rolls the save back.
TStocktakingSaveResult saveStocktaking(TEntryDoc& doc, const QString& note);

// ---- Audit -------------------------------------------------------------------------------------

// getPdMsg: "" when no stock movement lies after the sheet's day, else
// "在【date】日期之后已发生业务，不能盘点，该盘点单 n 已作废！" and two line breaks.
QString stocktakingLaterBusinessText(const QString& number, const QString& date);
// checkDj: in one transaction the first header of the number becomes audited (checker, today),
// other pending headers of the number go, a "pd" ledger row is written for each line whose count
// differs from the book, each goods item's stock and ledger are recomputed from the row on, and the
// log gets "库存盘点单通过n审核，共r个商品". Refuses a sheet of a settled period and an unknown
// number; an audited sheet is AlreadyAudited. Tests no right and no later business (its callers do).
TAuditOutcome auditStocktaking(const QString& number);
// "审核数据": asks "您的操作将审核当前所有未审核的单据，确认吗？..."; each listed sheet with later
// business is left pending and named in the collected refusal, every other one is audited.
// value = the sheets audited; a non-empty collection comes back as the refusal to show.
TDocOutcome auditStocktakingList(const QStringList& numbers);
// "审核单据(&Z)": asks "您确定要审核当前选中的单据吗！", then refuses a sheet with later business,
// else audits it.
TDocOutcome auditStocktakingAsked(const QString& number);

// ---- Pending tab -------------------------------------------------------------------------------

// Pending sheets (Q_Kcpd) whose number contains key, by number, with cysl = pd_sl - kc_sl.
void openStocktakingPending(const QString& key, TSharedQuery* q = nullptr);
// A sheet's lines, newest first, with cysl, the goods' current g_pjjj and ykje (Q_Kcpdsp2, Q_Kcpdcx1).
void openStocktakingLines(const QString& number, TSharedQuery* q);
// updatePdsl: the pending header's totals from its lines.
void updateStocktakingPendingTotals(const QString& number);
// "更改日期": the pending sheet and its lines move to the proposed number (the next of the line
// table when another operator's lines use it) and the date; a sheet audited or deleted meanwhile is
// refused (pendingDocumentRefusal). value = the sheet's number now.
TDocOutcome changeStocktakingDate(const QString& oldNumber, const QString& proposedNumber, const QString& date);

// ---- Query tab ---------------------------------------------------------------------------------

// Audited sheets dated from .. to (inclusive) whose number contains key, newest number first (Q_Kcpdcx).
void openStocktakingDocList(const QString& from, const QString& to, const QString& key, TSharedQuery* q = nullptr);
// Lines of audited sheets dated from .. to whose goods number, short code or name contains key, by
// sheet (newest first) and line (Q_Kcpdcx2).
void openStocktakingDetail(const QString& from, const QString& to, const QString& key, TSharedQuery* q = nullptr);

// The latest audited sheet by date, then id.
struct TLastStocktaking
{
    bool found = false;
    QString number, date;
};
TLastStocktaking lastAuditedStocktaking();
// "您的操作将取消审核最后一笔库存盘点单：..." for the sheet.
QString cancelLaterQuestion(const TLastStocktaking& last);
// The audited documents with stock movements after the sheet's date (its own day's rows with a
// time of day included), by number; stocktaking and opening rows are not among them.
QStringList documentsAfterStocktaking(const QString& date);
// Stock-ledger rows dated after the sheet's date that the batch below cannot take away (a
// carried-forward opening, a registration's rounding-off row "YS"/"YF", another sheet's row), one
// text each ("单号：n，日期：d"); empty when none stands in the way.
QStringList stocktakingBlockingRows(const QString& date);
// "取消盘点之后的全部单据" after the question: refused, with nothing changed, while
// stocktakingBlockingRows names a row (the sheet could not be cancelled afterwards). Otherwise the
// stock-shortage questions of the documents are asked first (a No leaves that document audited);
// then in one transaction every document of documentsAfterStocktaking of a known kind (CJ CT XS XT
// SC ST LY LT) has its audit cancelled, in number order, as its own routine would cancel it without
// a question or message (refusals, a shortage that nobody accepted included, leave it audited and
// are collected; see unpostBatch). A failure of the database anywhere undoes every cancel.
// progress(done, total) is told after each document. value = "取消审核完成，共N个单据，...取消审核 c
// 个单据。" followed by the collected refusals.
TDocOutcome cancelDocumentsAfter(const QString& date, const std::function<void(int, int)>& progress = {});

// ---- Quantity dialog ---------------------------------------------------------------------------

// The dialog's modes (gHandOff.mode): "kcpd" an entry line, "kcpd_add" a new basket row,
// "kcpd_modi" a basket row, "kcpd_modi2" a pending line.
enum class TStocktakingTarget { EntryLine, NewBasketRow, BasketRow, PendingLine };
TStocktakingTarget stocktakingTargetOf(const QString& mode);
// What the dialog shows: the goods panel and the quantity it starts with (the goods' stock, then
// the row's counted quantity for a line or a basket row).
struct TStocktakingQtyInit
{
    TLineGoods goods;
    double qty = 0;
};
TStocktakingQtyInit stocktakingQtyInit(TStocktakingTarget target, const QString& goods, qint64 rowId);
// "确定(F5)": refuses a negative quantity ("数量不能为负数！"); 0 is taken. A new basket row keeps
// bookQty (the stock the dialog showed) as its book quantity; a pending line becomes the operator's
// and its sheet's totals are recomputed. value = the row's id.
TDocOutcome saveStocktakingQty(TStocktakingTarget target, qint64 rowId, const QString& goods, double qty, double bookQty);

// ---- Goods picker ------------------------------------------------------------------------------

// The picker's goods lists are inboundGoodsPage/inboundGoodsCount (core/basicdata/goodspick.h) with
// mostSoldFirst.
// The text refusing goods already in the basket or on the sheet (number).
QString stocktakingDuplicateText();
// True when the operator's basket or the sheet already holds the goods.
bool stocktakingAlreadyAdded(const QString& goods, const QString& number);
// Several goods at once: each not yet in the basket or on the sheet becomes a basket row counted at
// its stock; the duplicate text comes back (once) when some were passed over. value = rows added.
TDocOutcome stocktakingPickerAddDirect(const QStringList& goods, const QString& number);
// Opens q (Q_Tempspxf when null) on the operator's basket, newest first.
void openStocktakingBasket(TSharedQuery* q = nullptr);
// "确定(F5)": the basket becomes lines of the entry sheet (moved off a number another operator's
// lines use) or of the pending sheet pendingNumber (totals recomputed); goods already on the sheet
// are left out; the basket is emptied. value = the lines written.
TDocOutcome commitStocktakingBasket(TEntryDoc* entry, const QString& pendingNumber);

// ---- Import ------------------------------------------------------------------------------------

// Stages one row per sheet row: A the counted quantity, B the goods number. Status in ghs_sn: "0"
// "可顺利导入", "2" "数量不能为空", "数量不能为负数", "商品编号不正确" (the last matching wins); ts_zje
// keeps the goods' stock as the book quantity, ts_dj its sale price. A quantity that is no number
// stops the reading (refused); the rows before it stay staged.
TDocOutcome stageStocktakingImport(const QList<QStringList>& dataRows, TLineImportRun* run);
// Opens q (Q_JhImport when null) on the staged rows with their goods.
void openStocktakingStaging(TSharedQuery* q = nullptr);
// "导入(F5)": refuses an empty run; the rows of status "0" become lines of the entry sheet (moved off
// a number another operator's lines use); the staging is emptied. value = the result text.
TDocOutcome commitStocktakingImport(TEntryDoc& doc, const TLineImportRun& run);

// ---- Printing ----------------------------------------------------------------------------------

// The entry sheet (kcpdd.fr3) with the entry tab's date and note.
TDocPrintJob stocktakingEntryPrintJob(const QString& number, const QString& date, const QString& note);
// A saved sheet (kcpdd.fr3, variables of the stored header).
TDocPrintJob stocktakingPrintJob(const QString& number);
// The list prints: kcpddsh.fr3 none, kcpddjb.fr3 and kcpdmxb.fr3 the range as date1 and date2.
QMap<QString, QString> stocktakingListPrintVariables(const QString& listTemplate, const QString& from, const QString& to);
