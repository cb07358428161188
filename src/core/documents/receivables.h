#pragma once
// Receivable and payable registrations ("YS", "YF"), customer receipts ("SK") and supplier
// payments ("FK"): pending rows of jxc_ysyfk_dj that change the books only when audited. The
// audit copies a row into the partner ledger jxc_ysyfk (a receipt or payment with a rounding-off
// amount also writes the rounding-off ledger row and its discount line of the goods "00000000"
// in the stock ledger) and recomputes the partner's running balances from the row's date on;
// the cancel removes those rows and recomputes again. Audit and cancel each run in one
// transaction and refuse a settled period.
//
// The four windows are one design: a TRegKind says which of them, and every text that differs
// comes from TRegTexts.
#include "core/db/pagedquery.h"
#include "core/basicdata/partners.h"
#include "core/db/sqlquery.h"

#include <QMap>
#include <QString>
#include <optional>

enum class TRegKind
{
    Receivable, // 应收款登记, customers, "YS"
    Payable,    // 应付款登记, suppliers, "YF"
    Receipt,    // 收款登记, customers, "SK"
    Payment     // 付款登记, suppliers, "FK"
};

TPartnerKind regPartnerKind(TRegKind kind);
// A receipt or a payment (lowers the balance, may carry a rounding-off amount).
bool regIsSettlement(TRegKind kind);

// The texts and names of one kind.
struct TRegTexts
{
    QString prefix;        // "YS", "YF", "SK", "FK"
    QString ledgerType;    // "kh" or "ghs"
    QString fkfs;          // k_fkfs: "应收款", "应付款", "" for receipts and payments
    QString djtxt;         // k_djtxt: "增加应收款", "增加应付款", "收款", "付款"
    QString caption;       // window: "应收款登记" ...
    QString addCaption;    // dialog: "增加应收款" ...
    QString modiCaption;   // dialog: "修改应收款" ...
    QString amountCaption; // grid and dialog: "应收金额" / "应付金额" / "收款金额" / "付款金额"
    QString partnerCaption; // "客户名称" / "供货商名称"
    QString partnerWord;   // "客户" / "供货商" (log texts)
    QString itemWord;      // the questions' "应收款信息" ...: "应收款", "应付款", "收款", "付款"
    QString zeroRefusal;   // "应收款不能为0！" ...
    QString noPartner;     // "请选择客户！" / "请选择供货商！"
    QString deleteQuestion;
    QString auditQuestion;
    QString cancelQuestion;
    QString listTemplate;    // "yskdjb.fr3", "yfkdjb.fr3", "skdjb.fr3", "fkdjb.fr3"
    QString voucherTemplate; // "ysyfysk.fr3", "ysyfyfk.fr3", "ysyfskd.fr3", "ysyffkd.fr3"
    int auditRight = 0;      // position of wlzk: 7, 9, 8, 10
};
const TRegTexts& regTexts(TRegKind kind);

// The registrations table's texts that every kind shares.
inline const QString kRegAuditedRefusal = QStringLiteral("该单据已审核，不能修改！");
inline const QString kRegAuditedDeleteRefusal = QStringLiteral("该单据已审核，不能删除！");
inline const QString kRegAuditAllQuestion =
    QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n如需审核某个单据，请按右键！");
QString regAuditAllResult(int listed, int audited);
// The goods whose stock-ledger lines carry the rounding-off amounts.
inline const QString kRoundingGoodsSn = QStringLiteral("00000000");

// ---- The list --------------------------------------------------------------------------------

struct TRegListFilter
{
    QString from; // "yyyy-MM-dd"
    QString to;   // "yyyy-MM-dd", the whole day counts
    // Narrowed to partnerSn (an empty code then lists nothing, as a name typed but never taken
    // from the partner panel does).
    bool byPartner = false;
    QString partnerSn{};
};
// Every column of the registration and the partner's name (kh_name or ghs_name), newest first.
TSelect registrationList(TRegKind kind, const TRegListFilter& filter);

// One registration as the dialogs and the audit read it.
struct TRegRow
{
    qint64 id = 0;
    QString number;
    QString date;
    QString partnerSn;
    QString partnerName;
    double amount = 0;   // k_yfje of a registration, k_sfje of a receipt or payment
    double rounding = 0; // k_mlje
    QString note;
    QString source;      // gl_djh2
    bool audited = false;
    QString checker;
    QString operatorName;
    QString djtxt;
};
std::optional<TRegRow> findRegistration(TRegKind kind, qint64 id);
std::optional<TRegRow> findRegistrationByNumber(TRegKind kind, const QString& number);

// The partner panel's list (Q_Khxx or Q_Ghsxx): the enabled partners in the order of id.
void openRegPartners(TPartnerKind kind);

// The dialog's balance label: the partner's latest ledger balance rounded to 2 decimals as
// shortest text, "" when the partner has no ledger row.
QString regBalanceLabel(TPartnerKind kind, const QString& partnerSn);
// The number the dialog shows for a date ("yyyy-MM-dd").
QString proposedRegNumber(TRegKind kind, const QString& date);

// ---- Writes ----------------------------------------------------------------------------------

struct TRegInput
{
    QString partnerSn;
    QString partnerName; // for the log
    QString date;        // "yyyy-MM-dd"
    double amount = 0;
    double rounding = 0; // receipts and payments only
    QString note;        // trimmed and cut to 64 characters here
};
inline constexpr int kRegNoteMax = 64;

// The dialog's save in mode "add": refuses an amount of 0; draws the number for the date and
// appends the pending row. value = the new number.
TResult<QString> addRegistration(TRegKind kind, const TRegInput& input);
// The dialog's save in mode "modi": the row's operator, amount(s), note and date; its number,
// partner and kind stay. Refuses an amount of 0 and a row audited in the meantime.
TOutcome modifyRegistration(TRegKind kind, qint64 id, const TRegInput& input);
// 删除 of a pending row: refused for an audited one. A receipt gives its amount back to the
// sale it names (ls_hkje, never below 0), a payment to the purchase receipt (j_hkje).
TOutcome deleteRegistration(TRegKind kind, qint64 id);

// Audits the registration of that number in one transaction: the ledger row(s) and the stock
// line, the running balances from its date on, the audit mark and the log. A registration
// already audited (or not found) changes nothing and is no refusal. Refuses a settled period.
TOutcome auditRegistration(TRegKind kind, const QString& number);
// Cancels the audit in one transaction: the ledger rows of the number (and a receipt's or
// payment's rounding-off row and stock line) deleted, balances recomputed, the row pending again,
// the log. A pending row changes nothing. Refuses a settled period.
TOutcome cancelRegistrationAudit(TRegKind kind, const QString& number);

// The list print's variables: comName, date1 and date2 ("yyyy-MM-dd").
QMap<QString, QString> regListPrintVariables(const QString& from, const QString& to);

// ---- The voucher ("查看单据") ------------------------------------------------------------------

struct TRegVoucher
{
    QString templateFile;           // under report/
    QString dataSet;                // "ysyfkd"
    QString sql;                    // the registration with the partner's name
    SqlArgs args;
    QMap<QString, QString> variables; // comName, ysyfje (the balance), yf (the amount in capitals)
};
// nullopt when there is no such registration.
std::optional<TRegVoucher> regVoucher(TRegKind kind, const QString& number);
