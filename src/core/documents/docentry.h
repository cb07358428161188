#pragma once
// What every stock document window shares, whatever its kind: the kind descriptor (header and
// line tables, prefix, columns, posting), the provisional number of the entry tab and its
// renumbering when the date changes or clashes with another operator's lines or a saved document,
// the entry lines and their total, deletion of lines and pending documents, and the change of
// date, partner and note of a pending document.
//
// The entry document exists only as the operator's lines under the provisional number until it
// is saved; every renumbering moves the operator's lines with the number and leaves other
// operators' lines where they are. Windows call these functions and hold no SQL; questions asked
// in the middle of an operation go through the prompt seam (core/common/prompt.h). Each write of more
// than one statement runs in one transaction.
#include "core/common/actionresult.h"

#include "core/db/dbo.h"
#include "core/ledger/posting.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TSharedQuery;

// One document kind as the document windows see it. The members a kind may leave blank have an
// initialiser, so the kinds' table gives only the ones each kind has.
struct TDocKind
{
    QString prefix;        // "CJ" (the number's first two letters)
    QString tag;           // "cgjh": line-dialog modes, report variables
    QString header;        // jxc_jhd
    QString lines;         // jxc_jhsp
    QString dateColumn;    // j_jhrq
    QString statusColumn;  // j_status
    QString noteColumn;    // j_note
    QString partnerColumn{}; // ghs_sn (kh_sn, de_sn; "" for stocktaking)
    QString linePrice{};   // jh_dj ("" when the lines carry no price)
    QString lineQty;       // jh_sl
    QString lineBaseQty{}; // jh_zsl ("" when the lines have no unit)
    QString lineAmount{};  // jh_zje ("" when the lines carry no amount)
    QString kindName;      // "采购进货单" (the log's and the messages' name of the kind)
    QString rightsColumn;  // cggl
    QString partnerTable{}; // jxc_ghsxx (jxc_khxx; "" where the partner is a department or there is none)
    QString partnerName{}; // ghs_name (kh_name)
    QString partnerShort{}; // ghs_jm (kh_jm)
    QString discountColumn{}; // j_yhje (ls_yhje; "" where the header has no discount)
    QString ledgerFlag;    // "cj": gl_flag of the kind's rows in jxc_goodslist
    // <prefix>flag of the kinds that share their tables (sc_flag, ly_flag): -1 for the return (ST,
    // LT), 1 for the receipt or issue.
    int flag = 1;
    // The core audit that posts a pending document of this kind (purchases, sales, production);
    // nullptr where the window audits the kind itself.
    TAuditOutcome (*audit)(const QString& djh) = nullptr;
    // Whether deleting the last line of a pending document, which deletes the document, is
    // logged (purchase receipts and sales are; the other kinds leave no entry).
    bool logsEmptiedDelete = false;

    // A header column named with the prefix of the status column: column("yfje") is j_yfje.
    QString column(const char* suffix) const
    {
        return statusColumn.section(QLatin1Char('_'), 0, 0) + QLatin1Char('_') + QLatin1String(suffix);
    }
    // The partner ledger's kind of the partner (k_type of jxc_ysyfk, the prefix of the partner
    // column): "ghs" for suppliers, "kh" for customers, "" where the partner keeps no ledger.
    QString partnerLedgerKind() const
    {
        return partnerTable.isEmpty() ? QString() : partnerColumn.section(QLatin1Char('_'), 0, 0);
    }
};

// For the audit flows of the entry windows that show their own refusals: shows the core audit's
// reason (title "系统提示") when there is one and gives its result.
AuditResult showAuditOutcome(const TAuditOutcome& outcome);

// The descriptor of a prefix ("CJ", "CT", "SC", "ST", "XS", "XT", "LY", "LT", "PD"); nullptr for
// any other prefix.
const TDocKind* findDocKind(const QString& prefix);
// The descriptor of a document number's prefix; throws DbError for a number of no known kind.
const TDocKind& docKindOf(const QString& djhOrPrefix);
// The purchase receipt's descriptor.
const TDocKind& purchaseReceiptKind();

// What an operation answers its window: done (with the number or id it made), refused (with the
// exact text to show in a "系统提示" box), or stopped silently (a question answered No).
using TDocOutcome = TActionResult;

// The document of an entry tab: its provisional number and date ("yyyy-MM-dd"). The functions
// that may renumber it take it by reference and leave the number the operator goes on under.
struct TEntryDoc
{
    QString number;
    QString date;
};

// What a save answers its window: the outcome, the number the document was saved under and whether
// it was audited at once (cs_shdj).
struct [[nodiscard]] TDocSaveResult
{
    TDocOutcome outcome = TDocOutcome::stopped();
    QString number;
    bool audited = false;
};

// ---- Provisional number ------------------------------------------------------------------------

// The number the next saved document of the date gets (the largest of the header table + 1).
QString provisionalNumber(const TDocKind& k, const QString& date);
// The entry document a window of the kind starts, at its opening and after each save. With resume,
// the current operator's lines that no saved document holds come back (a window closed while its
// save could not be confirmed, one closed with the save declined, a program that ended), whatever
// numbers others took meanwhile, as long as they are among the operator's latest kLeftLinesReach
// lines of the table: of several such numbers the one whose lines were entered last, the others one
// by one after each save; the document's date is the one its number carries. Otherwise,
// or without such lines, a new document of date under a free number: the header table's next, or
// the line table's next when lines wait under that one.
// How many of the operator's latest lines of a line table the opening looks through for lines left
// unsaved.
inline constexpr int kLeftLinesReach = 5000;
TEntryDoc openingEntryDoc(const TDocKind& k, const QString& date, bool resume = true);
// The date ("yyyy-MM-dd") a document number carries after its prefix (yymmdd); "" for a number not
// of the form prefix + yymmdd + five digits.
QString numberDate(const QString& number);
// "您选择的日期：...确认继续吗？" when the date ("yyyy-MM-dd") is later than today, else "".
QString futureDateQuestion(const QString& date);
// Whether a saved document (pending or audited) holds the number. Every line under such a number
// is that document's, whoever entered it: the writers of the entry tab never touch them, and an
// entry document that finds itself under such a number (a save whose answer never came may have
// written it) goes on under a free number without them.
bool isSavedNumber(const TDocKind& k, const QString& number);
// What became of a document that may have been saved under number (a save whose commit was never
// answered): not saved, saved and pending, or audited.
enum class TSavedState { NotSaved, Pending, Audited };
TSavedState savedStateOf(const TDocKind& k, const QString& number);
// "单据：n 已经保存，不能重复保存！"
QString savedNumberRefusal(const QString& number);
// The refusal of a change of entry line lineId (修改, 删除, a price or quantity typed into the grid)
// when the line is a saved document's; "" for a line of a document still being entered.
QString savedEntryLineRefusal(const TDocKind& k, qint64 lineId);
// Leaving the date field: the number of the new date (the line table's next number when another
// operator's lines already use the header table's); the operator's lines move to it. Unchanged
// when the date's number is the one in hand.
void renumberForDate(const TDocKind& k, TEntryDoc& doc);
// Before lines are written (barcode, line dialog, picker, import): a number a saved document holds
// is left for a free one (its lines stay the document's); when another operator's lines use the
// number, the operator's lines move to the next number of the line table. True when the number
// changed.
bool claimNumberForLines(const TDocKind& k, TEntryDoc& doc);
// Before the header is written: a number a saved document holds is refused (LedgerRefusal,
// savedNumberRefusal: its lines are that document's and would be saved twice); when other
// operators' lines use the number, the operator's lines move to the next of the line table.
bool claimNumberForSave(const TDocKind& k, TEntryDoc& doc);
// Moves the current operator's lines of number from to number to.
void moveOperatorLines(const TDocKind& k, const QString& from, const QString& to);

// ---- Typed values and scanned codes ------------------------------------------------------------

// The code of a scanned or typed barcode text: what stands before a full-width comma "，", trimmed.
QString scannedCode(const QString& scanned);
// A number typed by the user or read from a workbook cell; nullopt for text that is no number.
std::optional<double> parseTypedNumber(const QString& typed);
// A price typed into a grid: empty, unreadable or negative count as 0.
double typedGridPrice(const QString& typed);
// A quantity typed into a grid: empty, unreadable, 0 or negative count as 1.
double typedGridQty(const QString& typed);
// The factor of the unit of row id of a line or basket table (g_sn, dw_name) with extra units on
// (cs_fzdw), else 1.
double rowUnitFactor(const QString& table, qint64 id);
// The goods a scanned code names: its number or main barcode, with cs_fzdw on also an extra unit's
// barcode or an extra barcode; "" for none.
QString findGoodsByCode(const QString& code);
// The goods of a barcode entry's code (findGoodsByCode): stopped for an empty code, refused
// ("没有找到与该条码匹配的商品，请检查！") when no goods has it; value = the goods' number.
TDocOutcome goodsForScan(const QString& code);

// A scanned goods item as the entry document takes it.
struct TScannedLine
{
    QString goods, code, unit;
    double price = 0;  // per line unit
    double factor = 1; // base units per line unit
};
// Writes a scan into the entry document in one transaction: the operator's lines move off a number
// another operator's lines use; with cs_barcode on the operator's line of the goods and the code is
// raised by one (the amount by the totals decimals with cs_zjews), else a line of one unit is added
// (extraColumns take extraValues: a kind's flag, remark ...). value = the line's id.
TDocOutcome writeScannedLine(const TDocKind& k, TEntryDoc& doc, const TScannedLine& line,
                             const QString& extraColumns = QString(), const SqlArgs& extraValues = {});

// ---- Line dialogs --------------------------------------------------------------------------------

// The mode of a line dialog that the hand-off slot's text names (modes: text to mode); false for
// another text.
template <class Mode>
bool lineModeFromText(const QHash<QString, Mode>& modes, const QString& text, Mode* mode)
{
    const auto it = modes.constFind(text);
    if (it == modes.constEnd())
        return false;
    *mode = it.value();
    return true;
}

// The goods panel of a line dialog; found false for no such goods.
struct TLineGoods
{
    bool found = false;
    QString g_sn, g_name, gg_name, baseUnit, color_name, g_bz, g_sccs;
    double g_kc = 0;
};
TLineGoods lineDialogGoods(const QString& goods);
// The units a line may be entered in: the base unit first, then with cs_fzdw on the extra units.
QStringList lineDialogUnits(const QString& goods, const QString& baseUnit);
// Puts the panel into a line dialog's start (found and the panel's fields).
template <class Init>
void setLineDialogGoods(Init& r, const TLineGoods& p)
{
    r.found = p.found;
    r.g_sn = p.g_sn;
    r.g_name = p.g_name;
    r.gg_name = p.gg_name;
    r.baseUnit = p.baseUnit;
    r.color_name = p.color_name;
    r.g_bz = p.g_bz;
    r.g_sccs = p.g_sccs;
    r.g_kc = p.g_kc;
}
// What the line dialog of a return (purchase or sales return) saves.
struct TReturnLineInput
{
    QString goods;
    double price = 0;
    double qty = 0;
    QString unit; // "" for the base unit
    QString remark;
};

// ---- Entry lines ---------------------------------------------------------------------------------

// Opens q (the kind's entry-lines query when null: Q_Jhsp for purchases) on the operator's lines of
// the number joined with their goods (g_name, g_jm, gg_name, color_name, g_sccs, g_kc, g_bz), by id.
void openEntryLines(const TDocKind& k, const QString& number, TSharedQuery* q = nullptr);
// Opens q on every line of the number (whoever entered it) with g_name, gg_name and color_name of
// its goods, by id: the lines of a pending or an audited document.
void openDocumentLines(const TDocKind& k, const QString& number, TSharedQuery* q);
// Number of the current operator's lines of the number.
int entryLineCount(const TDocKind& k, const QString& number);
// The totals of an entry tab count the current operator's own lines of the number only: another
// operator's lines under the same provisional number are his entry, and the lines of a document
// another operator saved under it are that document's.
// The payable total: the operator's lines without the pseudo goods, rounded to the totals decimals
// when cs_zjews is on.
double entryTotal(const TDocKind& k, const QString& number);
// The sum of the line amounts of the operator's lines of the number (withPseudo false: without the
// pseudo goods), unrounded.
double operatorLinesTotal(const TDocKind& k, const QString& number, bool withPseudo = true);
// Asks "您确定要删除当前选中的商品吗！" and deletes the line; a line of a saved document is refused
// (savedEntryLineRefusal).
TDocOutcome deleteEntryLine(const TDocKind& k, qint64 lineId);
// Closing with unsaved lines answered No: the operator's lines of the number are deleted, unless a
// saved document holds the number (they are its lines).
void discardEntryLines(const TDocKind& k, const QString& number);

// "确定(F5)" of a goods picker, in one transaction: empty basket rows are dropped; insertSelect (bound
// values: the number, the operator) writes the operator's basket into the entry document, after claim
// moved it off a number another operator uses, or into the pending document pendingNumber, whose
// amounts recompute then sets; the basket is emptied. value = the lines written. A pending document
// audited or deleted meanwhile is refused (pendingDocumentRefusal) and nothing is written.
TDocOutcome commitBasketRows(TEntryDoc* entry, const QString& pendingNumber, const QString& insertSelect,
                             const std::function<void(TEntryDoc&)>& claim, void (*recompute)(const QString& number));
// A picker's batch of count rows before anything is written: stopped for none, refused for more
// than 300 ("批量添加不能超过300行！") or a default quantity of 0 or less ("默认添加数量必须大于0！");
// done otherwise (the pickers without a default quantity pass none).
TDocOutcome checkPickerBatch(qsizetype count, double defaultQty = 1);

// ---- Save ----------------------------------------------------------------------------------------

// The first checks of every save: a document without lines ("单据中没有业务发生，不能保存！") and an
// empty partner field (noPartnerText, e.g. "请选择客户！") are refused; done otherwise.
TDocOutcome checkEntrySaveable(const TDocKind& k, const QString& number, const QString& partnerName,
                               const QString& noPartnerText);
// Whether a save audits at once: cs_shdj neither "0" nor "False" (an empty text counts as on).
bool saveAuditsAtOnce();
// The write every save shares, in one transaction: writeHeader claims the number and writes the
// header (doc.number is then the number saved under); a save that leaves the document pending logs
// pendingLog + number + "，共n种商品". The result is done with the number; the caller audits at once
// where the save does.
TDocSaveResult writeSavedDocument(const TDocKind& k, TEntryDoc& doc, bool auditAtOnce, const QString& pendingLog,
                                  const std::function<void()>& writeHeader);

// "审核数据" of a pending tab: nothing for an empty list; asks "您的操作将审核当前所有未审核的单据，
// 确认吗？..." and audits every number in list order with the window's audit. value = the documents
// posted.
TDocOutcome auditDocumentList(const QStringList& numbers, AuditResult (*audit)(const QString& number));

// The start of posting a pending document inside the audit's transaction: a line whose unit factor
// is 0 or less, or no pending header, is refused (LedgerRefusal); otherwise the first pending header
// of the number becomes audited (<prefix>checker = the operator, <prefix>chkrq = today) and every
// other pending header of the number goes. What the posting needs of the header comes back.
struct TPostingHeader
{
    QString partner, note, date;
};
TPostingHeader markPendingHeaderAudited(const TDocKind& k, const QString& number);
// The date of the number's first header (by id), as the audit hook of a pending document is
// asked about it.
QString firstHeaderDate(const TDocKind& k, const QString& number);
// "单据审核(&Z)" of a pending tab: asks "您确定要审核当前选中的单据吗！", then the window's audit.
AuditResult auditSelectedAsked(const QString& number, AuditResult (*audit)(const QString& number));
// The audit hook of a document about to be audited (checkBeforeAudit): true when it lets the audit
// go on; otherwise its text is shown (title "系统提示") and false.
bool auditHookAllows(const QString& number, const QString& date);
// The audit of a pending document of a kind that asks nothing of its own first: the audit hook for
// its date, then the kind's core audit; either's refusal is shown.
AuditResult auditPendingDocument(const TDocKind& k, const QString& number, const QString& date);
// What the audit-confirmation dialog shows of a pending document (the audited row first when a
// pending copy remains): number, partner and its name, date, author, note, the payable and paid
// amounts (<prefix>yfje, <prefix>sfje, the prefix that of the status column) and the settlement
// (<prefix>jsfs). found false for no such document.
struct TDocAuditView
{
    bool found = false;
    QString number, partner, partnerName, date, author, note;
    double payable = 0;
    double paid = 0;
    int settlement = 0;
};
// The view of a kind whose dialog chooses the settlement (purchase receipts, sales): the amounts
// as stored.
TDocAuditView settlingAuditView(const TDocKind& k, const QString& number);
// The view of a return, which settles one way only: no settlement is read (0), and the amounts,
// stored negative, are shown positive.
TDocAuditView returnAuditView(const TDocKind& k, const QString& number);
// The end of an audit dialog's flow, inside tx: the kind's core audit; a refused or busy audit
// stops (tx rolls back first, then the refusal is shown), otherwise tx commits and value is
// "posted" or "already".
TDocOutcome finishDialogAudit(std::optional<TransactionGuard>& tx, const TDocKind& k, const QString& number);

// ---- Pending documents ---------------------------------------------------------------------------

// Every writer of a pending tab (its picker's 确定, the line dialog, a value typed into its grid,
// 删除商品, 删除单据, 修改) checks inside its own transaction, after its questions, that the document
// is still pending: another machine may have audited or deleted it since the tab was read.
enum class TPendingChange { Modify, Delete };
// "" while the number is a pending document's; otherwise the refusal: "单据：n 已经审核，不能修改！"
// (a delete: "…不能删除！") once it is audited, "单据：n 已经删除，不能修改！" (a delete: "单据：n 已经删除！")
// once its header is gone (deleted, emptied of its lines, or moved to another number).
QString pendingDocumentRefusal(const TDocKind& k, const QString& number, TPendingChange change = TPendingChange::Modify);
// The same for the document of line lineId of a pending tab; a line gone meanwhile (with its
// document, or deleted alone): "单据中的该商品已经删除，不能修改！" (a delete: "单据中的该商品已经删除！").
QString pendingLineRefusal(const TDocKind& k, qint64 lineId, TPendingChange change = TPendingChange::Modify);
// Such a refusal as the writer answers it: refused and stale, so that the window lets go of what it
// held for the document and reads the pending tab again.
TDocOutcome pendingRefused(const QString& refusal);
// Inside the write of line lineId: on a pending tab (pending) a line whose document was audited or
// deleted meanwhile is refused (pendingLineRefusal, stale), on an entry tab a saved document's line
// (savedEntryLineRefusal); done otherwise.
TDocOutcome checkLineWrite(const TDocKind& k, qint64 lineId, bool pending);

// Asks "您确定要删除“待审核”单据吗！", deletes header and lines of the pending document and logs
// "删除" + kind name + "：" + number. Refuses a document audited or deleted meanwhile
// (pendingDocumentRefusal).
TDocOutcome deletePendingDocument(const TDocKind& k, const QString& number);
// Asks "您确定要删除当前选中的商品吗！" and deletes the line of a pending document; when it was the
// last line the header goes too (for kinds that log it: "因删除单据的所有商品而删除" + kind name +
// "：" + number) and
// value is "deleted"; otherwise value is "kept" and the caller recomputes the amounts. A line whose
// document was audited or deleted meanwhile is refused (pendingLineRefusal).
TDocOutcome deletePendingLine(const TDocKind& k, qint64 lineId);

// After a change of a pending document's lines, its stored amounts: payable (<prefix>yfje) = the
// lines without the pseudo goods, paid (<prefix>sfje) = all lines, both by the totals decimals when
// cs_zjews is on; in settlement mode 1 (<prefix>jsfs) with the setting keepPaidParam on the paid
// amount stays. Nothing for an empty number.
void updatePendingPayable(const TDocKind& k, const QString& number, const QString& keepPaidParam);
// deletePendingLine in one transaction with recompute(number) of the amounts when the document
// stays (none for a null recompute).
TDocOutcome deletePendingLineAndRecompute(const TDocKind& k, qint64 lineId, void (*recompute)(const QString& number));
// Whole-document return: an empty number stops, a document not audited is refused ("单据：... 尚未审核，
// 不能整单退货！"), and so is one that already has a whole return of returnKind, pending, audited or
// still being entered (the message names that return); otherwise the number is handed over to the
// return window (gHandOff.returnDjh). Lines returned freely do not count.
TDocOutcome handOverAuditedDocument(const TDocKind& k, const QString& number, const TDocKind& returnKind);
// An in-place edit of a line of the entry or pending grid, in one transaction: on a pending line a
// document audited or deleted meanwhile is refused (pendingLineRefusal), on an entry line a saved
// document's line (savedEntryLineRefusal); update is written with its bound values; for a pending
// line recompute(number) sets the document's amounts again.
TDocOutcome editGridLine(const TDocKind& k, qint64 lineId, bool pending, const QString& update, const SqlArgs& args,
                         void (*recompute)(const QString& number));
// The number of the return whose lines were taken whole from the document ("" when none).
QString wholeReturnOf(const TDocKind& returnKind, const QString& number);

// ---- Change of date, partner and note --------------------------------------------------------

// The line table that numbers a prefix when a pending document changes its date; "" for a prefix
// no document kind of this program has.
QString renumberLineTable(const QString& prefix);
// The change-of-date dialog's number for the date it shows: the opening number for the opening
// date, else the next number of that date in the line table of the number's prefix.
QString proposeNumberForDate(const QString& openingNumber, const QString& openingDate, const QString& date);
// Saves the dialog: number n (the next of the line table when another operator's lines use it),
// date, partner and note (safeTextLite, at most 200 characters) on the header, the lines moved to
// n. value = the number the document has now. A document audited or deleted meanwhile is refused
// (pendingDocumentRefusal).
TDocOutcome changePendingDocument(const TDocKind& k, const QString& oldNumber, const QString& proposedNumber,
                                  const QString& date, const QString& partner, const QString& note);
