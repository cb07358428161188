/*
 * Carries out a scan-to-pay wallet payment and its follow-up query against a payment gateway, and
 * keeps a record of each payment in jxc_wxfk. A TWalletPaySession checks the input, builds the
 * signed field list (walletPayFields or walletQueryFields) and writeRequest puts it as XML in a
 * scratch file. postWalletRequest reads that file back as the body and hands it to the caller's
 * post function. finish parses the reply, lets decideWalletReply classify it, writes a success or
 * pending record and updates the session's paid and pending state, which a later query of the same
 * number checks its reply against. The other functions convert yuan to cents and back, and move,
 * list and delete records.
 */
#include "core/documents/walletpay.h"

#include "core/db/dbo.h"
#include "core/db/pagedquery.h"
#include "core/common/paths.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

// The "service" values of the two requests: a pay request and a query of an earlier order.
const QString kPayService = QStringLiteral("unified.trade.micropay");
const QString kQueryService = QStringLiteral("unified.trade.query");
// The longest auth code checkWalletAuthCode accepts.
constexpr int kAuthCodeWidth = 32;

// The message shown for a failed or Untrusted reply, chosen by the kind of request.
QString failText(TWalletRequestKind kind)
{
    return kind == TWalletRequestKind::Pay ? QStringLiteral("支付失败") : QStringLiteral("查询失败");
}

// A trade_state outside this table gives an empty text, so decideWalletReply's message then begins
// with " 付款金额：".
QString tradeStateText(const QString& state)
{
    static const QMap<QString, QString> texts{
        {QStringLiteral("SUCCESS"), QStringLiteral("SUCCESS—支付成功")},
        {QStringLiteral("REFUND"), QStringLiteral("REFUND—转入退款")},
        {QStringLiteral("NOTPAY"), QStringLiteral("NOTPAY—未支付")},
        {QStringLiteral("CLOSED"), QStringLiteral("CLOSED—已关闭")},
        {QStringLiteral("REVOKED"), QStringLiteral("REVOKED—已冲正")},
        {QStringLiteral("USERPAYING"), QStringLiteral("USERPAYING—用户支付中")},
        {QStringLiteral("PAYERROR"), QStringLiteral("PAYERROR—支付失败(其他原因，如银行返回失败)")},
    };
    return texts.value(state);
}

// The pairs with a value, in the given order.
TNameValueList withValues(const TNameValueList& fields)
{
    TNameValueList out;
    // Empty values are dropped here, so neither the signature nor the XML that writeRequest writes
    // carries them.
    for (const auto& f : fields) {
        if (!f.second.isEmpty())
            out.append(f);
    }
    return out;
}

TNameValueList signedFields(const TNameValueList& fields, const QString& key)
{
    TNameValueList out = withValues(fields);
    // The sign is computed over the filtered pairs and appended last; walletSignature skips a
    // "sign" entry anyway.
    out.append({QStringLiteral("sign"), walletSignature(out, key)});
    return out;
}

// The cents a reply reports; nullopt when absent or not a whole number.
std::optional<qint64> replyCents(const QString& text)
{
    // For example " 1250 " gives 1250, while "12.50" gives nullopt because toLongLong does not
    // accept a fraction.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A scratch file name of the program's own making: never anything typed.
QString scratchName(const QString& kind)
{
    // The timestamp goes down to milliseconds and 8 hex digits of a random 32-bit value follow it,
    // so two files made in the same millisecond still get different names.
    return QStringLiteral("wx%1_%2_%3.xml")
        .arg(kind, QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmsszzz")))
        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

QString scratchPath(const QString& name)
{
    return programPath(QStringLiteral("tmp/")) + name;
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A sales number of the form the program issues: "XS" + yyMMdd + five digits.
bool isWellFormedNumber(const QString& number, const QString& base)
{
    // With a base of 8 characters the number must be exactly 13 characters: the base, then five
    // digits.
    if (number.size() != base.size() + 5 || !number.startsWith(base))
        return false;
    for (int i = base.size(); i < number.size(); ++i) {
        // isDigit also accepts other Unicode digits; the test against 127 keeps only '0' to '9'.
        if (!number.at(i).isDigit() || number.at(i).unicode() > 127)
            return false;
    }
    return true;
}

} // namespace

// ---- configuration ------------------------------------------------------------------------

TWalletPayConfig walletPayConfigFromSession(const QString& callerTag)
{
    // Gateway, merchant id and key come trimmed from the system parameters; the body text is the
    // company's c_jc. callerTag ends up in wx_flag of every record finish writes.
    TWalletPayConfig c;
    c.gatewayBase = gParams.value(QStringLiteral("cs_gateway")).trimmed();
    c.mchId = gParams.value(QStringLiteral("cs_mchid")).trimmed();
    c.key = gParams.value(QStringLiteral("cs_key")).trimmed();
    c.bodyText = gCompany.c_jc;
    c.clientIp = gSession.localIp;
    c.operatorName = gSession.a_name;
    c.callerTag = callerTag;
    return c;
}

QString walletGatewayUrl(const QString& base)
{
    // Trailing slashes are stripped before kWalletGatewayPath is appended, so a base typed with or
    // without them gives the same URL.
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    const QUrl url(b, QUrl::StrictMode);
    // Anything other than an https URL with a host and without a query or fragment yields "",
    // which checkWalletPayConfig treats as unset.
    if (b.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()
        || url.hasQuery() || url.hasFragment())
        return {};
    return b + kWalletGatewayPath;
}

QString checkWalletPayConfig(const TWalletPayConfig& config)
{
    // Merchant id and key must be non-empty, and the gateway counts as set only when
    // walletGatewayUrl accepts it.
    if (config.mchId.isEmpty() || config.key.isEmpty() || walletGatewayUrl(config.gatewayBase).isEmpty())
        return QStringLiteral("微信支付宝参数（商户号、商户密钥、支付网关地址）未设置或不正确，请先在系统参数中设置！");
    return {};
}

// ---- amounts -------------------------------------------------------------------------------

std::optional<qint64> yuanToCents(const QString& text)
{
    // An optional sign, whole digits and optional decimals; "1e3", "1,5" or "" do not match and
    // give nullopt.
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString frac = m.captured(3);
    // A lone "." or "-" matches the pattern but holds no digits, so it is refused here.
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    // At most 13 whole digits keeps whole*100 far inside qint64.
    if (whole.size() > 13)
        return std::nullopt;
    qint64 cents = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    const QString two = (frac + QStringLiteral("00")).left(2);
    // Worked: "12.345" gives 1200 for the whole part plus "34" from the fraction, making 1234
    // before rounding; "-0.5" pads "5" to "50" and gives -50.
    cents += two.toLongLong();
    // Only the third decimal is looked at: "12.345" becomes 1235, but "0.0049" stays 0.
    if (frac.size() > 2 && frac.at(2) >= QLatin1Char('5'))
        cents += 1; // half away from zero: the sign is applied afterwards
    return m.captured(1) == QLatin1String("-") ? -cents : cents;
}

QString centsToYuanText(qint64 cents)
{
    // The magnitude is formatted and the sign put in front, so -5 becomes "-0.05" and 123456
    // becomes "1234.56".
    const qint64 a = cents < 0 ? -cents : cents;
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.')
        + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

// ---- the protocol --------------------------------------------------------------------------

QString walletSignature(const TNameValueList& fields, const QString& key)
{
    // Empty values and any existing sign are left out, the rest is sorted by name
    // case-insensitively (stable, so equal names keep their order), and key=<key> is appended
    // after sorting so it always comes last. The joined text's MD5 in upper-case hex is the sign.
    TNameValueList pairs;
    for (const auto& f : fields) {
        if (!f.second.isEmpty() && f.first != QLatin1String("sign"))
            pairs.append(f);
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    pairs.append({QStringLiteral("key"), key});
    return md5Hex(joinQueryString(pairs)).toUpper();
}

TNameValueList walletPayFields(const TWalletPayConfig& config, const QString& authCode, const QString& nonce,
                               const QString& outTradeNo, qint64 totalFeeCents)
{
    // Field order does not change the sign, since walletSignature sorts; the XML carries them in
    // this order with the sign at the end. total_fee is whole cents, and an empty client IP or
    // body is left out.
    return signedFields({{QStringLiteral("auth_code"), authCode},
                         {QStringLiteral("mch_id"), config.mchId},
                         {QStringLiteral("nonce_str"), nonce},
                         {QStringLiteral("body"), config.bodyText},
                         {QStringLiteral("out_trade_no"), outTradeNo},
                         {QStringLiteral("total_fee"), QString::number(totalFeeCents)},
                         {QStringLiteral("service"), kPayService},
                         {QStringLiteral("mch_create_ip"), config.clientIp}},
                        config.key);
}

TNameValueList walletQueryFields(const TWalletPayConfig& config, const QString& nonce, const QString& outTradeNo)
{
    // A query carries no amount and no auth code; the amount check happens later against
    // prepared.expectedCents.
    return signedFields({{QStringLiteral("mch_id"), config.mchId},
                         {QStringLiteral("nonce_str"), nonce},
                         {QStringLiteral("out_trade_no"), outTradeNo},
                         {QStringLiteral("service"), kQueryService}},
                        config.key);
}

// Reads the root element, then each of its children as name to text, the text of nested children
// included. On an XML error it stops and keeps what it read so far; a reply that is not XML gives
// an empty map. A repeated name keeps its last value.
QMap<QString, QString> readWalletReply(const QByteArray& reply)
{
    QMap<QString, QString> fields;
    QXmlStreamReader r(reply);
    if (!r.readNextStartElement())
        return fields;
    while (r.readNextStartElement()) {
        const QString name = r.name().toString();
        const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
        if (r.hasError())
            break;
        fields.insert(name, text);
    }
    return fields;
}

bool walletReplySignOk(const QMap<QString, QString>& reply, const QString& key)
{
    // A reply without a sign is never accepted. The sign is recomputed over every reply field, and
    // walletSignature drops the sign field itself and the empty ones.
    const QString sign = reply.value(QStringLiteral("sign"));
    if (sign.isEmpty())
        return false;
    TNameValueList fields;
    for (auto it = reply.cbegin(); it != reply.cend(); ++it)
        fields.append({it.key(), it.value()});
    return walletSignature(fields, key).compare(sign, Qt::CaseInsensitive) == 0;
}

// ---- input checks --------------------------------------------------------------------------

QString checkWalletAuthCode(const QString& authCode)
{
    const QString code = authCode.trimmed();
    if (code.isEmpty())
        return QStringLiteral("授权码不能为空！");
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (code.size() > kAuthCodeWidth || !digits.match(code).hasMatch())
        return QStringLiteral("授权码只能是数字，且不能超过32位！");
    return {};
}

// ---- what a reply means ----------------------------------------------------------------------

TWalletDecision decideWalletReply(TWalletRequestKind kind, const QMap<QString, QString>& reply, const QString& key,
                                  const QString& outTradeNo, qint64 expectedCents)
{
    // The tests run in a fixed order: status not "0" gives Failed before any signature check; a
    // bad sign or a reply naming another order or amount gives Untrusted; only then does
    // result_code decide between TradeState, Paid, Pending and Failed.
    TWalletDecision d;
    const QString failed = failText(kind);
    // untrusted resets d to a fresh decision, so no flag set before it can survive into the
    // Untrusted outcome.
    auto untrusted = [&] {
        d = TWalletDecision();
        d.kind = TWalletOutcome::Untrusted;
        d.message = failed;
        return d;
    };
    if (reply.value(QStringLiteral("status")) != QLatin1String("0")) {
        d.kind = TWalletOutcome::Failed;
        d.message = failed;
        return d;
    }
    if (!walletReplySignOk(reply, key))
        return untrusted();

    // A reply about another order or another amount is not about this payment.
    const QString replyNo = reply.value(QStringLiteral("out_trade_no"));
    const QString replyFee = reply.value(QStringLiteral("total_fee"));
    const std::optional<qint64> cents = replyCents(replyFee);
    // An absent out_trade_no or total_fee passes these two tests. Example: with expectedCents
    // 1250, total_fee "1250" passes while "1200" or "12.50" is Untrusted. With expectedCents -1
    // only a whole number is required.
    if (!replyNo.isEmpty() && replyNo != outTradeNo)
        return untrusted();
    if (!replyFee.isEmpty() && (!cents || (expectedCents >= 0 && *cents != expectedCents)))
        return untrusted();
    // A payment is counted only when the reply names the order and states a whole amount, so a
    // SUCCESS without them is Untrusted.
    auto confirmsPayment = [&] { return !replyNo.isEmpty() && cents.has_value(); };

    const QString resultCode = reply.value(QStringLiteral("result_code"));
    const QString tradeState = reply.value(QStringLiteral("trade_state"));
    // A reply carrying trade_state is reported with the state's text and the raw total_fee in
    // cents; only SUCCESS marks it paid, and no record is written for it.
    if (resultCode == QLatin1String("0") && !tradeState.isEmpty()) {
        d.kind = TWalletOutcome::TradeState;
        d.message = tradeStateText(tradeState) + QStringLiteral(" 付款金额：") + replyFee + QStringLiteral(" 分");
        if (tradeState == QLatin1String("SUCCESS")) {
            if (!confirmsPayment())
                return untrusted();
            d.paid = true;
            d.paidCents = *cents;
        }
        return d;
    }
    // result_code "0" without a trade_state is taken as a completed payment and asks finish for a
    // success record.
    if (resultCode == QLatin1String("0")) {
        if (!confirmsPayment())
            return untrusted();
        d.kind = TWalletOutcome::Paid;
        d.message = QStringLiteral("支付成功");
        d.writeSuccessRecord = true;
        d.paid = true;
        d.paidCents = *cents;
        return d;
    }
    // Any other result is Failed with the gateway's err_msg, which may be empty; need_query "Y"
    // turns it into Pending, and finish then writes a pending record and remembers the order.
    d.kind = TWalletOutcome::Failed;
    d.message = reply.value(QStringLiteral("err_msg"));
    if (reply.value(QStringLiteral("need_query")) == QLatin1String("Y")) {
        d.kind = TWalletOutcome::Pending;
        d.writePendingRecord = true;
    }
    return d;
}

// ---- the exchange ----------------------------------------------------------------------------

TWalletPostResult postWalletRequest(const TWalletPrepared& prepared, const TWalletPost& post)
{
    TWalletPostResult result;
    TWalletPostRequest request = prepared.post;
    {
        QFile f(prepared.requestFile);
        if (f.open(QIODevice::ReadOnly))
            request.body = f.readAll();
        else
            result.error = QStringLiteral("无法写入或读取请求文件：%1").arg(f.errorString());
    }
    QFile::remove(prepared.requestFile);
    if (!result.error.isEmpty())
        return result;
    result = post(request);
    return result;
}

// ---- the payment dialog ------------------------------------------------------------------------

TWalletPaySession::TWalletPaySession(TWalletPayConfig config, const QString& payDjh, const QString& givenAmount)
    : m_config(std::move(config)), m_payDjh(payDjh), m_givenAmount(givenAmount)
{
}

TWalletPrepared TWalletPaySession::refuse(const QString& message) const
{
    // Only the refusal is filled in; pay and query return it whenever ready is not set, without
    // writing a file or posting.
    TWalletPrepared p;
    p.refusal.kind = TWalletOutcome::Refused;
    p.refusal.message = message;
    return p;
}

TWalletPrepared TWalletPaySession::writeRequest(TWalletRequestKind kind, const TNameValueList& fields,
                                                const QString& number, const QString& authCode,
                                                qint64 expectedCents) const
{
    TWalletPrepared p;
    p.ready = true;
    p.kind = kind;
    p.outTradeNo = number;
    p.authCode = authCode;
    p.expectedCents = expectedCents;
    // The URL, CA file and timeouts are taken from the configuration on each request;
    // expectedCents is what decideWalletReply later holds total_fee against.
    p.post.url = walletGatewayUrl(m_config.gatewayBase);
    p.post.caFile = m_config.caFile;
    p.post.connectTimeoutMs = m_config.connectTimeoutMs;
    p.post.readTimeoutMs = m_config.readTimeoutMs;
    const QString name = scratchName(QStringLiteral("req"));
    writeTmpFileUtf8(name, makeXmlCdata(fields));
    p.requestFile = scratchPath(name);
    return p;
}

TWalletPrepared TWalletPaySession::preparePay(const QString& authCode, const QString& number, const QString& amountText)
{
    // A new pay attempt drops the pending flag, while the remembered number, auth code and amount
    // stay for a later query.
    m_pending = false;
    const QString code = authCode.trimmed();
    const QString no = number.trimmed();
    // The tests stop at the first that fails: auth code, a positive amount, the number, then the
    // configuration. For example "0.004" rounds to 0 cents and is refused.
    if (const QString why = checkWalletAuthCode(code); !why.isEmpty())
        return refuse(why);
    const std::optional<qint64> cents = yuanToCents(amountText);
    if (!cents || *cents <= 0)
        return refuse(QStringLiteral("付款金额必须大于0！"));
    if (no.isEmpty())
        return refuse(QStringLiteral("销售单号不能为空！"));
    if (const QString why = checkWalletPayConfig(m_config); !why.isEmpty())
        return refuse(why);
    return writeRequest(TWalletRequestKind::Pay, walletPayFields(m_config, code, makeNonce(), no, *cents), no, code,
                        *cents);
}

TWalletPrepared TWalletPaySession::prepareQuery(const QString& number, const QString& amountText)
{
    const QString no = number.trimmed();
    if (no.isEmpty())
        return refuse(QStringLiteral("销售单号不能为空！"));
    if (const QString why = checkWalletPayConfig(m_config); !why.isEmpty())
        return refuse(why);
    // -1 means no known amount, and decideWalletReply then skips the amount comparison.
    qint64 expected = -1;
    QString authCode;
    // The expected amount comes first from this session's pending payment of the same number, then
    // from the newest record of the number (total_fee is stored in cents), then from the typed
    // amount when it is positive.
    if (m_pendingCents >= 0 && m_pendingNumber == no) {
        expected = m_pendingCents;
        authCode = m_pendingAuthCode;
    } else {
        QSqlQuery q = selectRows(
            QStringLiteral("select total_fee,auth_code from jxc_wxfk where out_trade_no=? order by id desc limit 1"), {no});
        if (q.next()) {
            expected = qRound64(q.value(0).toDouble());
            authCode = variantText(q.value(1));
        } else if (const std::optional<qint64> cents = yuanToCents(amountText); cents && *cents > 0) {
            expected = *cents;
        }
    }
    return writeRequest(TWalletRequestKind::Query, walletQueryFields(m_config, makeNonce(), no), no, authCode, expected);
}

TWalletOutcome TWalletPaySession::finish(const TWalletPrepared& prepared, const TWalletPostResult& result)
{
    // A refused preparation has no file and no exchange; its refusal comes back unchanged.
    if (!prepared.ready)
        return prepared.refusal;
    // Removes the request file again, for the case where the exchange went past postWalletRequest.
    QFile::remove(prepared.requestFile);

    TWalletOutcome out;
    // Nothing arrived to decide on: the transport error is shown and no record or state changes.
    if (!result.ok) {
        out.kind = TWalletOutcome::TransportFailed;
        out.message = QStringLiteral("错误提示: ") + result.error;
        return out;
    }
    out.replyText = QString::fromUtf8(result.body);

    // The reply goes through a scratch file of its own, removed again once it has been read.
    QByteArray replyBytes = result.body;
    {
        const QString name = scratchName(QStringLiteral("rep"));
        writeTmpFileUtf8(name, out.replyText);
        QFile f(scratchPath(name));
        if (f.open(QIODevice::ReadOnly)) {
            replyBytes = f.readAll();
            f.close();
        }
        QFile::remove(scratchPath(name));
    }
    const QMap<QString, QString> reply = readWalletReply(replyBytes);
    const TWalletDecision d =
        decideWalletReply(prepared.kind, reply, m_config.key, prepared.outTradeNo, prepared.expectedCents);
    out.kind = d.kind;
    out.message = d.message;
    out.paid = d.paid;
    out.paidCents = d.paidCents;

    auto field = [&reply](const char* name) { return reply.value(QString::fromLatin1(name)); };
    // One row for a success or a pending result. A success stores the paid cents and the reply's
    // service, err_code and err_msg. A pending result stores the expected amount (negative becomes
    // 0) with err_msg "需要查询". gl_djh and out_trade_no both get the order number.
    if (d.writeSuccessRecord || d.writePendingRecord) {
        const qint64 cents = d.writeSuccessRecord ? d.paidCents : prepared.expectedCents;
        const bool ok = d.writeSuccessRecord;
        execSql(QStringLiteral("insert into jxc_wxfk (gl_djh,auth_code,out_trade_no,total_fee,refund_fee,mch_create_ip,"
                               "service,out_refund_no,err_code,err_msg,refund_id,trade_type,transaction_id,"
                               "out_transaction_id,mch_id,time_end,wx_flag,wx_time,a_name) "
                               "values (?,?,?,?,0,?,?,'',?,?,'',?,?,?,?,?,?,?,?)"),
                {prepared.outTradeNo, prepared.authCode, prepared.outTradeNo, double(cents < 0 ? 0 : cents),
                 m_config.clientIp, ok ? field("service") : QString(), ok ? field("err_code") : QString(),
                 ok ? field("err_msg") : QStringLiteral("需要查询"), field("trade_type"), field("transaction_id"),
                 field("out_transaction_id"), m_config.mchId, field("time_end"), m_config.callerTag, nowText(),
                 m_config.operatorName});
        out.recordId = lastInsertId();
    }
    if (d.writePendingRecord) {
        // Remembering the pending order lets a later query of the same number check the reply
        // against this amount and record the same auth code.
        m_queryVisible = true;
        m_pending = true;
        m_pendingNumber = prepared.outTradeNo;
        m_pendingAuthCode = prepared.authCode;
        m_pendingCents = prepared.expectedCents;
    }
    // A confirmed payment, from a pay or from a SUCCESS query, ends the pending state and fixes
    // the amount exitAmount reports.
    if (d.paid) {
        m_paid = true;
        m_paidCents = d.paidCents;
        m_pending = false;
    }
    return out;
}

TWalletOutcome TWalletPaySession::pay(const QString& authCode, const QString& number, const QString& amountText,
                                      const TWalletPost& post)
{
    // Prepare, post, finish: a refusal returns before anything is written or sent.
    const TWalletPrepared p = preparePay(authCode, number, amountText);
    if (!p.ready)
        return p.refusal;
    return finish(p, postWalletRequest(p, post));
}

TWalletOutcome TWalletPaySession::query(const QString& number, const QString& amountText, const TWalletPost& post)
{
    const TWalletPrepared p = prepareQuery(number, amountText);
    if (!p.ready)
        return p.refusal;
    return finish(p, postWalletRequest(p, post));
}

QString TWalletPaySession::exitAmount() const
{
    // After a confirmed payment its cents as yuan text (1235 gives "12.35"), otherwise the amount
    // given at construction, unchanged.
    return m_paid ? centsToYuanText(m_paidCents) : m_givenAmount;
}

// ---- payment records ---------------------------------------------------------------------------

int moveWalletRecords(const QString& oldDjh, const QString& newDjh, const QString& operatorName)
{
    // Empty or equal numbers change nothing and run no statement; only the given operator's
    // records are moved.
    if (oldDjh.isEmpty() || newDjh.isEmpty() || oldDjh == newDjh)
        return 0;
    return execSql(QStringLiteral("update jxc_wxfk set gl_djh=? where gl_djh=? and a_name=?"),
                   {newDjh, oldDjh, operatorName});
}

int moveWalletRecords(const QString& oldDjh, const QString& newDjh)
{
    // The current session's operator.
    return moveWalletRecords(oldDjh, newDjh, gSession.a_name);
}

QString largestWalletNumber(const QString& base)
{
    QString largest;
    const QString like = base + QLatin1Char('%');
    // Both columns are searched. base is used in LIKE, so a % or _ in it would widen the match,
    // but isWellFormedNumber checks the prefix again.
    QSqlQuery q = selectRows(QStringLiteral("select gl_djh from jxc_wxfk where gl_djh like ? "
                                            "union select out_trade_no from jxc_wxfk where out_trade_no like ?"),
                             {like, like});
    while (q.next()) {
        const QString n = variantText(q.value(0));
        // All accepted numbers have the same length and end in digits, so string comparison orders
        // them like their serial numbers; "" comes back when none fits.
        if (isWellFormedNumber(n, base) && n > largest)
            largest = n;
    }
    return largest;
}

QStringList walletKindItems()
{
    // The index of the chosen item is filter.walletKind: 1 and 2 add a trade_type clause in
    // walletRecordWhere, and 0 adds none.
    return {QStringLiteral("全部"), QStringLiteral("微信支付"), QStringLiteral("支付宝支付")};
}

namespace {
// The select of the records window without its order: every column, the amounts in yuan.
QString walletRecordWhere(const TWalletRecordFilter& filter, SqlArgs* args)
{
    // The date range is inclusive, since the end date is extended to 23:59:59; xsje and thje give
    // the amounts in yuan.
    QString sql = QStringLiteral("select *,total_fee/100.0 as xsje,refund_fee/100.0 as thje from jxc_wxfk "
                                 "where wx_time>=? and wx_time<=? ");
    *args = {filter.from.toString(QStringLiteral("yyyy-MM-dd")),
             filter.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
    // The search text is trimmed, cut and passed through safeText, then bound as a %key% pattern
    // on the document number and the operator.
    const QString key = safeText(cutSearchText(filter.key.trimmed()));
    if (!key.isEmpty()) {
        sql += QStringLiteral("and (gl_djh like ? or a_name like ?) ");
        const QString pattern = QLatin1Char('%') + key + QLatin1Char('%');
        *args << pattern << pattern;
    }
    // Kind 1 also takes records with an empty trade_type, so rows without a type are listed under
    // it and under "全部".
    if (filter.walletKind == 1)
        sql += QStringLiteral("and (trade_type like '%weixin%' or coalesce(trade_type,'')='') ");
    else if (filter.walletKind == 2)
        sql += QStringLiteral("and trade_type like '%alipay%' ");
    return sql;
}
} // namespace

void openWalletRecords(const TWalletRecordFilter& filter, TSharedQuery* q)
{
    // With no query given, Q_Xjyh2 is opened, newest record first.
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Xjyh2"));
    SqlArgs args;
    const QString sql = walletRecordWhere(filter, &args) + QStringLiteral("order by id desc");
    openQuery(q, sql, args);
}

TSelect walletRecordList(const TWalletRecordFilter& filter)
{
    TSelect s;
    // Same filter as openWalletRecords, with the order on id, the key and the table handed to the
    // paged select instead of appended to the SQL.
    s.sql = walletRecordWhere(filter, &s.args);
    s.order = {{QStringLiteral("id"), true, false}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_wxfk")};
    return s;
}

bool deleteWalletRecord(qint64 id)
{
    // Reading the row, the delete and its log entry happen in one transaction; an unknown id
    // returns false before anything is written.
    TransactionGuard tx;
    QSqlQuery q = selectRows(QStringLiteral("select out_trade_no,gl_djh,total_fee from jxc_wxfk where id=?"), {id});
    if (!q.next())
        return false;
    // logged like every other delete: the payment's own number, its document and amount
    const QString note = QStringLiteral("删除移动支付记录：") + q.value(0).toString() + QStringLiteral("，单号：")
                         + q.value(1).toString() + QStringLiteral("，金额：") + numberText(q.value(2).toDouble() / 100.0);
    // The select is released before the delete runs.
    q.finish();
    execSql(QStringLiteral("delete from jxc_wxfk where id=?"), {id});
    writeLog(note);
    tx.commit();
    return true;
}
