#pragma once
// The sales return road ("XT"): the whole-sale return taken over from the sales window, the return
// line dialog, the return goods picker and its basket, saving, the audit and the audit dialog, the
// pending and query lists and the entry print. Lines are stored positive; the header keeps the
// returned value and the amount paid back negative. There is no stock test, discount, gift,
// barcode entry or settlement choice in a return: its settlement is always 1.
#include "core/documents/docentry.h"
#include "core/documents/purchase.h"
#include "core/documents/sales.h"

#include <QString>
#include <QStringList>

class TSharedQuery;

const TDocKind& salesReturnKind();

// ---- Whole-sale return -----------------------------------------------------------------------

struct TWholeSaleReturn
{
    bool found = false;
    QString sale;                 // the sale's number
    QString customer, customerName, note;
    double owed = 0;              // the sale's ls_yfje: the payable shown
    double paid = 0;              // its ls_sfje: the amount paid back
    int lines = 0;                // lines copied
};
// Activation with gHandOff.returnDjh set: every line of that sale (gift and pseudo-goods lines
// included) is copied under the entry number and the operator, after the operator's lines moved
// off a number another operator uses; the slot is cleared. found false (and the slot kept) when
// no sale has that number.
TWholeSaleReturn takeOverWholeSaleReturn(TEntryDoc& doc);

// The payable label: the operator's lines of the number without the pseudo goods (not rounded).
double returnEntryPayable(const QString& number);

// ---- Return line dialog --------------------------------------------------------------------------

enum class TReturnLineMode
{
    Entry,       // "xsth"
    Pending,     // "xsth_modish"
    BasketAdd,   // "xsth_add"
    BasketModify // "xsth_modi"
};
bool returnLineModeFromText(const QString& text, TReturnLineMode* mode);

struct TReturnLineInit
{
    bool found = false;
    QString g_sn, g_name, gg_name, baseUnit, color_name, g_bz, g_sccs;
    double g_kc = 0;
    QStringList units;
    double price = 0;
    double qty = 1;
    QString unit;
    QString remark;
};
// The level price of the customer's type (getSalePrice for BasketAdd), or the stored values.
TReturnLineInit returnLineInit(TReturnLineMode mode, const QString& goods, const QString& customer, qint64 rowId = 0);

// "确定(F5)": refuses a quantity of 0 or below; price rounded to the money decimals, amount and cost
// (the cost on date x the unit's factor) follow; Pending also takes the operator and recomputes the
// pending return's amounts. value = the row's id.
TDocOutcome saveReturnLine(TReturnLineMode mode, qint64 rowId, const QString& date, const TReturnLineInput& in);

// ---- Return goods picker -------------------------------------------------------------------------

// Goods of any sale of the customer with cs_xt on (else every enabled goods), whatever the stock.
QList<TSalePickerRow> returnPickerGoods(const QString& customer, const QString& categoryCode,
                                            const QString& searchText = QString());
// Several rows, or a double-click: one basket row each, quantity 1, at the customer's price and the
// cost on the date; no duplicate or stock test. value = the rows added.
TDocOutcome returnPickerAddDirect(const QStringList& goods, const QString& customer, const QString& date);
// "确定(F5)": the basket becomes lines of the entry return (renumbered off another operator's number)
// or of the pending return (amounts recomputed); the basket is emptied. value = the lines written.
TDocOutcome commitReturnBasket(TEntryDoc* entry, const QString& pendingNumber = QString());

// ---- Save -------------------------------------------------------------------------------------------

struct TReturnSaveInput
{
    QString customerName;
    QString customer;
    QString note;
    double paidBack = 0; // the "实付金额" field, positive
};
using TReturnSaveResult = TDocSaveResult;
// "保存(F5)": refuses an empty return and an empty customer ("请选择客户！"), asks the confirmation,
// moves off a number another operator's lines or a saved return use, writes the header (payable and
// paid back negative, settlement 1) and audits at once (cs_shdj not "0"/"False") or logs.
TReturnSaveResult saveSalesReturn(TEntryDoc& doc, const TReturnSaveInput& in);

// ---- Audit ------------------------------------------------------------------------------------------

// checkDj with the pre-audit hook: auditSalesReturn of a return with lines.
AuditResult auditPendingSalesReturn(const QString& number);
TDocOutcome auditSalesReturnList(const QStringList& numbers);
// What the audit dialog shows (returnAuditView: amounts shown positive, paid is the amount paid
// back).
TDocAuditView salesReturnAuditView(const QString& number);
// "审核通过(F5)": the paid-back amount (stored negative) and the note, then the posting, in one
// transaction.
TDocOutcome auditSalesReturnWithPaid(const QString& number, double paidBack, const QString& note);
// After a change of a pending return's lines: payable and paid back = −(sum of the lines); only the
// payable with settlement 1 and cs_xsje on.
void updateReturnCheckShdjYfje(const QString& number);

// "删除商品" of the pending tab: deletePendingLine, and the return's amounts when lines are left.
TDocOutcome deletePendingReturnLine(qint64 lineId);

// ---- Lists ------------------------------------------------------------------------------------------

void openReturnPending(const QString& customerText, const QString& keyText, TSharedQuery* q = nullptr);
void openReturnPendingLines(const QString& number, TSharedQuery* q = nullptr);
// Query tab: audited returns dated from .. to whose number, customer name or short code contains key.
void openReturnDocList(const QString& from, const QString& to, const QString& keyText, TSharedQuery* q = nullptr);
// The lines of an audited return under the document list (Q_Xsth2), their price, quantity and
// amount also under the ledger rows' names gl_dj, sl and zje, so that one grid shows either.
void openReturnDocLines(const QString& number, TSharedQuery* q = nullptr);
// Summary per goods (Q_GoodsKhHZ, in base units), a goods item's return ledger rows (Q_GoodsXsth) and
// the ledger detail (Q_GoodsList); ledger quantities and amounts come negated as sl and zje.
void openReturnSummary(const QString& from, const QString& to, const QString& keyText, TSharedQuery* q = nullptr);
void openReturnGoodsRows(const QString& goods, const QString& from, const QString& to, const QString& keyText,
                         TSharedQuery* q = nullptr);
void openReturnDetail(const QString& from, const QString& to, const QString& keyText, TSharedQuery* q = nullptr);
// Variables of the list prints xsthdsh, xsthdjb, xsthhzb, xsthmxb: comName, and date1, date2 but for
// the pending list.
QMap<QString, QString> returnListPrintVariables(const QString& listTemplate, const QString& from, const QString& to);

// ---- Printing ---------------------------------------------------------------------------------------

struct TSalesReturnWindowPrint
{
    QString customerName, customer, date, note;
    double payable = 0;
    double paidBack = 0;
};
// xsth.fr3 with the sale-price right, else xsth4.fr3; window null: the stored return.
TDocPrintJob salesReturnPrintJob(const QString& number, const TSalesReturnWindowPrint* window = nullptr);
