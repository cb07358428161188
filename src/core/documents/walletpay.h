#pragma once
// Wallet-code payment: the pay request ("unified.trade.micropay") and the status query
// ("unified.trade.query") of the payment gateway, their signature, what a reply means, and the
// payment records in jxc_wxfk with the queries of the records window.
//
// The payment dialog works through one TWalletPaySession per opening: one call per button,
// each returning a TWalletOutcome that says what to show. The exchange with the gateway is
// handed in (TWalletPost), so the core holds no network client; platform/net/walletpayservice.h
// wraps the session with the real HTTPS client and runs the exchange off the window's thread.
//
// The merchant key is used only inside signatures: no function here returns, writes or logs it.
#include "core/documents/payhelpers.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class TSharedQuery;
struct TSelect;

// ---- configuration ------------------------------------------------------------------------

// The gateway's path below its base address.
inline const QString kWalletGatewayPath = QStringLiteral("/pay/gateway");

struct TWalletPayConfig
{
    QString gatewayBase;        // the base address (parameter cs_gateway), https only
    QString mchId;              // cs_mchid
    QString key;                // cs_key; used only inside signatures
    QString caFile;             // extra CA bundle to trust; empty: the system's
    int connectTimeoutMs = 90000;
    int readTimeoutMs = 90000;
    QString bodyText;           // sent as "body": the company short name c_jc
    QString clientIp;           // sent as "mch_create_ip": the session's local address
    QString operatorName;       // a_name of the records written
    QString callerTag;          // wx_flag of the records written ("spxs" from the sales window)
};

// The configuration from the loaded parameters, company and session.
TWalletPayConfig walletPayConfigFromSession(const QString& callerTag);
// The full gateway address (base + "/pay/gateway"), or "" when the base is not an https address
// with a host.
QString walletGatewayUrl(const QString& base);
// "" when the payment can be attempted, else the message for the user (no gateway address,
// merchant id or key set).
QString checkWalletPayConfig(const TWalletPayConfig& config);

// ---- amounts -------------------------------------------------------------------------------

// Whole cents of an amount in yuan written as decimal text, computed on the digits (never
// through a binary fraction): "19.99" is 1999, "0.1" is 10, "12" is 1200; a third decimal and
// beyond round half away from zero ("0.125" is 13). nullopt for anything that is not a plain
// decimal number (a sign is allowed), or beyond 15 digits.
std::optional<qint64> yuanToCents(const QString& text);
// Cents as yuan with two decimals: 1234 is "12.34", 5 is "0.05", -150 is "-1.50".
QString centsToYuanText(qint64 cents);

// ---- the protocol --------------------------------------------------------------------------

// The signature of a set of fields: the pairs with a value, "sign" left out, sorted by name
// ignoring case, then key=<key> appended, joined as a query string, MD5 of its UTF-8 bytes in
// upper-case hexadecimal.
QString walletSignature(const TNameValueList& fields, const QString& key);

// The pay request's fields in body order, empty values left out, "sign" last.
TNameValueList walletPayFields(const TWalletPayConfig& config, const QString& authCode, const QString& nonce,
                               const QString& outTradeNo, qint64 totalFeeCents);
// The status query's fields in body order, empty values left out, "sign" last.
TNameValueList walletQueryFields(const TWalletPayConfig& config, const QString& nonce, const QString& outTradeNo);

// The text of each child element of the reply's document element, by name. A reply that is empty
// or not XML never fails: the fields read before the fault are kept, every other reads as empty.
QMap<QString, QString> readWalletReply(const QByteArray& reply);
// True when the reply carries a sign equal to walletSignature of its other fields.
bool walletReplySignOk(const QMap<QString, QString>& reply, const QString& key);

// ---- input checks --------------------------------------------------------------------------

// "" when the trimmed auth code may be sent: digits only, 1 to 32 of them (the width of its
// column); otherwise the message for the user.
QString checkWalletAuthCode(const QString& authCode);

// ---- what a reply means ----------------------------------------------------------------------

enum class TWalletRequestKind { Pay, Query };

struct TWalletOutcome
{
    enum Kind {
        Refused,         // not sent: the message says why (input or parameters)
        TransportFailed, // the post failed: "错误提示: " + the error
        Failed,          // status not "0": "支付失败" / "查询失败"
        Untrusted,       // the reply's sign, order number or amount did not check: the same texts
        TradeState,      // a trade state was reported; paid when it is "SUCCESS"
        Paid,            // the payment went through and a success record was written
        Pending,         // the payment waits for the buyer: a pending record; query it later
    };
    Kind kind = Refused;
    QString message;       // for a "系统提示" box with the information icon
    QString replyText;     // the raw reply for the reply box ("" when none arrived)
    bool paid = false;     // a payment of this sale is confirmed
    qint64 paidCents = 0;  // its amount when paid
    qint64 recordId = 0;   // the jxc_wxfk row written, 0 when none
};

// The decision on a reply, without side effects. expectedCents < 0 means not known (a query
// without a known amount): the reply's total_fee must then be present, but is not compared.
struct TWalletDecision
{
    TWalletOutcome::Kind kind = TWalletOutcome::Failed;
    QString message;
    bool writeSuccessRecord = false;
    bool writePendingRecord = false;
    bool paid = false;
    qint64 paidCents = 0;
};
TWalletDecision decideWalletReply(TWalletRequestKind kind, const QMap<QString, QString>& reply, const QString& key,
                                  const QString& outTradeNo, qint64 expectedCents);

// ---- the exchange ----------------------------------------------------------------------------

struct TWalletPostRequest
{
    QString url;
    QByteArray body;
    QString caFile;
    int connectTimeoutMs = 90000;
    int readTimeoutMs = 90000;
};

struct TWalletPostResult
{
    bool ok = false;
    QByteArray body;  // the reply body when ok
    QString error;    // why the post failed
};

// Sends one request and returns the reply; called off the window's thread by the service, so it
// must not touch the database.
using TWalletPost = std::function<TWalletPostResult(const TWalletPostRequest&)>;

// A request built and written to its scratch file, ready to be posted.
struct TWalletPrepared
{
    bool ready = false;         // false: refused, see refusal
    TWalletOutcome refusal;
    TWalletRequestKind kind = TWalletRequestKind::Pay;
    QString requestFile;        // full path in tmp/, a name the program made
    TWalletPostRequest post;    // everything but the body, which is read from requestFile
    QString outTradeNo;
    QString authCode;           // for the record
    qint64 expectedCents = -1;
};

// Reads the request file, posts its bytes (byte-order mark included, as the gateway takes them)
// and removes the file whatever happens. Touches no database: safe on a worker thread.
TWalletPostResult postWalletRequest(const TWalletPrepared& prepared, const TWalletPost& post);

// ---- the payment dialog ------------------------------------------------------------------------

// The state of one opening of the payment dialog.
class TWalletPaySession
{
public:
    // payDjh and givenAmount are the hand-off slots payDjh and dialogResult.
    TWalletPaySession(TWalletPayConfig config, const QString& payDjh, const QString& givenAmount);

    // What the number and amount boxes show on opening.
    QString initialNumber() const { return m_payDjh; }
    QString initialAmount() const { return m_givenAmount; }

    // "付款(F5)": checks the parameters, the auth code ("授权码不能为空！" and the digits rule),
    // the number and the amount ("付款金额必须大于0！"), builds and signs the pay request and
    // writes it to a scratch file; a refusal writes nothing. The pending mark is cleared first.
    TWalletPrepared preparePay(const QString& authCode, const QString& number, const QString& amountText);
    // "付款查询(F6)": the status query for the number. The amount it must report is that of the
    // pending payment of this dialog, else of the last record of the number, else the amount box.
    TWalletPrepared prepareQuery(const QString& number, const QString& amountText);
    // Reads the reply (through a scratch file that is removed again), decides the outcome, writes
    // the success or pending record and updates the dialog state. Removes the request file too.
    TWalletOutcome finish(const TWalletPrepared& prepared, const TWalletPostResult& result);

    // The three steps at once, blocking (tests, tools).
    TWalletOutcome pay(const QString& authCode, const QString& number, const QString& amountText,
                       const TWalletPost& post);
    TWalletOutcome query(const QString& number, const QString& amountText, const TWalletPost& post);

    // The query button is shown (once a payment was left pending in this dialog).
    bool queryVisible() const { return m_queryVisible; }
    // A pending payment of this dialog is still unresolved.
    bool pendingMark() const { return m_pending; }
    // A payment was confirmed in this dialog.
    bool paid() const { return m_paid; }
    // "退出(Esc)": what goes back into dialogResult, i.e. the sale's paid amount: the confirmed
    // payment's amount, else the amount the dialog was given (nothing paid, nothing changes).
    QString exitAmount() const;

private:
    TWalletPrepared refuse(const QString& message) const;
    TWalletPrepared writeRequest(TWalletRequestKind kind, const TNameValueList& fields, const QString& number,
                                 const QString& authCode, qint64 expectedCents) const;

    TWalletPayConfig m_config;
    QString m_payDjh;
    QString m_givenAmount;
    bool m_queryVisible = false;
    bool m_pending = false;
    bool m_paid = false;
    qint64 m_paidCents = 0;
    QString m_pendingNumber;
    QString m_pendingAuthCode;
    qint64 m_pendingCents = -1;
};

// ---- payment records ---------------------------------------------------------------------------

// The records of a sale follow it when the sale's save or audit renumbers it: the current
// operator's records of the old number get the new one (out_trade_no stays: it is the order
// number the gateway knows). Returns the number of records moved; joins the caller's transaction.
int moveWalletRecords(const QString& oldDjh, const QString& newDjh, const QString& operatorName);
int moveWalletRecords(const QString& oldDjh, const QString& newDjh);

// The largest well-formed sales number of the day base ("XS" + "yyMMdd") that a payment record
// names (as its sale or as its order number); "" when none. getNewDjh goes past it.
QString largestWalletNumber(const QString& base);

// The filter of the records window.
struct TWalletRecordFilter
{
    QDate from;
    QDate to;
    QString key;       // the "单号/操作员：" box as typed
    int walletKind = 0; // 0 "全部", 1 "微信支付", 2 "支付宝支付"
};
// The items of the wallet-kind box, in index order.
QStringList walletKindItems();
// Opens the shared query Q_Xjyh2 (or q) on the records of the filter, newest first: every column
// plus xsje (total_fee in yuan) and thje (refund_fee in yuan). The key matches the number or the
// operator; "微信支付" lists the trade types with "weixin" and the empty ones.
void openWalletRecords(const TWalletRecordFilter& filter, TSharedQuery* q = nullptr);
// The same records as a list the records window pages through (newest first, key id).
TSelect walletRecordList(const TWalletRecordFilter& filter);
// Deletes one record; false when there was none with that id.
bool deleteWalletRecord(qint64 id);
