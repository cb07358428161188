/*
 * Keeps the registrations of receivables, payables, receipts and payments in jxc_ysyfk_dj, each
 * kind told apart by its prefix in k_djlx, and posts them into the partner ledger jxc_ysyfk.
 * regTexts gives every call its kind's captions, columns and templates from one static table
 * indexed by the kind's enum value. A registration is added pending, may be modified or deleted
 * only while unaudited, and is then audited. Audit copies it into the ledger with a running
 * balance, and for receipts and payments also writes off the rounding amount. Cancelling the audit
 * removes those rows again. Each writing call runs inside one TWriteUnit, logs before committing,
 * and recomputes the partner's balances after any ledger change.
 */
#include "core/documents/receivables.h"

#include "core/ledger/audit.h"
#include "core/common/capital.h"
#include "core/ledger/codes.h"
#include "core/ledger/ledger.h"
#include "core/documents/purchase.h"
#include "core/admin/rights.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"

#include <QDate>

namespace {

// Today's date as "yyyy-MM-dd", used as the audit date of registrations and of the rounding goods
// line.
QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Builds every text of one kind: the customer kinds (Receivable, Receipt) get ledger type "kh" and
// customer wording, and the others get "ghs" and supplier wording; the settlement kinds get an
// empty k_fkfs.
TRegTexts makeTexts(TRegKind kind)
{
    TRegTexts t;
    const bool customer = regPartnerKind(kind) == TPartnerKind::Customer;
    t.ledgerType = customer ? QStringLiteral("kh") : QStringLiteral("ghs");
    t.partnerCaption = customer ? QStringLiteral("客户名称") : QStringLiteral("供货商名称");
    t.partnerWord = customer ? QStringLiteral("客户") : QStringLiteral("供货商");
    t.noPartner = customer ? QStringLiteral("请选择客户！") : QStringLiteral("请选择供货商！");
    // prefix, k_fkfs, k_djtxt, caption, item word, amount caption, list, voucher, audit right
    struct Row
    {
        const char* prefix;
        const char* fkfs;
        const char* djtxt;
        const char* caption;
        const char* item;
        const char* amount;
        const char* list;
        const char* voucher;
        int right;
    };
    static const Row rows[] = {
        {"YS", "应收款", "增加应收款", "应收款登记", "应收款", "应收金额", "yskdjb.fr3", "ysyfysk.fr3", 7},
        {"YF", "应付款", "增加应付款", "应付款登记", "应付款", "应付金额", "yfkdjb.fr3", "ysyfyfk.fr3", 9},
        {"SK", "", "收款", "收款登记", "收款", "收款金额", "skdjb.fr3", "ysyfskd.fr3", 8},
        {"FK", "", "付款", "付款登记", "付款", "付款金额", "fkdjb.fr3", "ysyffkd.fr3", 10},
    };
    // The table is indexed by the enum's integer value, so the rows must stay in the enum's order
    // (Receivable, Payable, Receipt, Payment), e.g. Payment takes the fourth row with prefix "FK"
    // and audit right 10.
    const Row& r = rows[static_cast<int>(kind)];
    t.prefix = QString::fromUtf8(r.prefix);
    t.fkfs = QString::fromUtf8(r.fkfs);
    t.djtxt = QString::fromUtf8(r.djtxt);
    t.caption = QString::fromUtf8(r.caption);
    t.itemWord = QString::fromUtf8(r.item);
    t.amountCaption = QString::fromUtf8(r.amount);
    t.listTemplate = QString::fromUtf8(r.list);
    t.voucherTemplate = QString::fromUtf8(r.voucher);
    t.auditRight = r.right;
    // Derived from the item word, e.g. for Payable: "增加应付款", "修改应付款" and the refusal "应付款不能为0！".
    t.addCaption = QStringLiteral("增加") + t.itemWord;
    t.modiCaption = QStringLiteral("修改") + t.itemWord;
    t.zeroRefusal = t.itemWord + QStringLiteral("不能为0！");
    t.auditQuestion = QStringLiteral("您确定要审核该%1信息吗！").arg(t.itemWord);
    t.cancelQuestion = QStringLiteral("您确定要取消审核该%1信息吗！").arg(t.itemWord);
    // a receipt's delete asks in the words of the registrations
    t.deleteQuestion = QStringLiteral("您确定要删除该%1信息吗！")
                           .arg(kind == TRegKind::Receipt ? QStringLiteral("应收款") : t.itemWord);
    return t;
}

// The partner table and the columns that hold a partner's code and name; the field comments show
// the customer values.
struct PartnerNames
{
    QString table; // jxc_khxx
    QString sn;    // kh_sn
    QString name;  // kh_name
};

// Every kind that is not Customer is treated as a supplier and read from jxc_ghsxx.
PartnerNames partnerNames(TPartnerKind kind)
{
    if (kind == TPartnerKind::Customer)
        return {QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"), QStringLiteral("kh_name")};
    return {QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"), QStringLiteral("ghs_name")};
}

// The log's words for an action on a kind ("增加应收款，客户：", "增加未审核应付款，供货商：" ...).
QString logHead(TRegKind kind, const QString& action)
{
    const TRegTexts& t = regTexts(kind);
    QString item = t.itemWord;
    // Only adding or modifying a payable gets the "未审核" prefix, e.g. (Payable, "修改") gives
    // "修改未审核应付款，供货商："; deleting or auditing a payable, and every action on the other kinds, uses
    // the plain item word.
    if (kind == TRegKind::Payable && (action == QStringLiteral("增加") || action == QStringLiteral("修改")))
        item = QStringLiteral("未审核") + item;
    return action + item + QStringLiteral("，") + t.partnerWord + QStringLiteral("：");
}

// The log line is the head, the partner's name, "，金额：" and the amount as numberText gives it.
void writeRegLog(TRegKind kind, const QString& action, const QString& partnerName, double amount)
{
    writeLog(logHead(kind, action) + partnerName + QStringLiteral("，金额：") + numberText(amount));
}

// makeRow reads these columns by position 0 to 12, and readRow appends the partner's name as
// position 13, so any change of order must be mirrored there.
const QString kRegColumns = QStringLiteral(
    "a.id,a.gl_djh,a.k_rq,a.k_ghskh,a.k_yfje,a.k_sfje,a.k_mlje,a.k_note,a.gl_djh2,a.k_check,a.k_checker,a.a_name,a.k_djtxt");

// The amount comes from k_sfje for receipts and payments and from k_yfje for receivables and
// payables, the columns addRegistration writes it to.
TRegRow makeRow(TRegKind kind, const TSqlRow& r)
{
    TRegRow row;
    row.id = r.get<qint64>(0);
    row.number = r.get<QString>(1);
    row.date = r.get<QString>(2);
    row.partnerSn = r.get<QString>(3);
    row.amount = regIsSettlement(kind) ? r.get<double>(5) : r.get<double>(4);
    row.rounding = r.get<double>(6);
    row.note = r.get<QString>(7);
    row.source = r.get<QString>(8);
    row.audited = r.get<int>(9) != 0;
    row.checker = r.get<QString>(10);
    row.operatorName = r.get<QString>(11);
    row.djtxt = r.get<QString>(12);
    row.partnerName = r.get<QString>(13);
    return row;
}

// The kind's prefix is bound first (to k_djlx), so the placeholders in where are bound after it,
// from args in order.
std::optional<TRegRow> readRow(TRegKind kind, const QString& where, const SqlArgs& args)
{
    const PartnerNames p = partnerNames(regPartnerKind(kind));
    // a left join: a row of a partner deleted since is still found (and shown without a name)
    const QString sql = QStringLiteral("select %1,c.%2 from jxc_ysyfk_dj a left join %3 c on a.k_ghskh=c.%4 "
                                       "where a.k_djlx=? and %5 limit 1")
                            .arg(kRegColumns, p.name, p.table, p.sn, where);
    SqlArgs all{regTexts(kind).prefix};
    all << args;
    return PreparedSql(sql).row<TRegRow>(all, [kind](const TSqlRow& r) { return makeRow(kind, r); });
}

// Surrounding spaces are dropped before the cut, so the stored note holds at most kRegNoteMax
// characters of text.
QString cutNote(const QString& note)
{
    return note.trimmed().left(kRegNoteMax);
}

// Delphi's FormatFloat("#.00"): no digit before the point for an amount under 1.
QString hashDotZeroZero(double v)
{
    // Worked: 0.5 gives "0.50" and then ".50"; −0.5 gives "-.50"; 12.3 gives "12.30"; a value that
    // rounds to zero, such as −0.001, gives ".00" with no sign, because the minus is added only
    // when the text is not ".00".
    QString s = QString::number(std::fabs(roundTo(v, 2)), 'f', 2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    return v < 0 && s != QLatin1String(".00") ? QLatin1Char('-') + s : s;
}

} // namespace

// Receivables and receipts belong to customers; payables and payments belong to suppliers.
TPartnerKind regPartnerKind(TRegKind kind)
{
    return kind == TRegKind::Receivable || kind == TRegKind::Receipt ? TPartnerKind::Customer : TPartnerKind::Supplier;
}

// Settlement kinds keep their amount in k_sfje with k_flag −1 and may carry a rounding amount in
// k_mlje.
bool regIsSettlement(TRegKind kind)
{
    return kind == TRegKind::Receipt || kind == TRegKind::Payment;
}

// Built once on the first call; the array order must match the enum values, the same order
// makeTexts relies on.
const TRegTexts& regTexts(TRegKind kind)
{
    static const TRegTexts texts[] = {makeTexts(TRegKind::Receivable), makeTexts(TRegKind::Payable),
                                      makeTexts(TRegKind::Receipt), makeTexts(TRegKind::Payment)};
    return texts[static_cast<int>(kind)];
}

// E.g. (5, 3) gives "审核完成，共 5 个单据，", a blank line, then "审核成功 3 个单据。".
QString regAuditAllResult(int listed, int audited)
{
    return QStringLiteral("审核完成，共 ") + QString::number(listed) + QStringLiteral(" 个单据，") + QStringLiteral("\r\n\r\n")
           + QStringLiteral("审核成功 ") + QString::number(audited) + QStringLiteral(" 个单据。");
}

// An inner join, so unlike readRow a registration whose partner row is gone is not listed; the
// upper date gets " 23:59:59" so that rows stamped with a time on the last day still fall inside.
TSelect registrationList(TRegKind kind, const TRegListFilter& filter)
{
    const PartnerNames p = partnerNames(regPartnerKind(kind));
    TSelect s;
    s.sql = QStringLiteral("select a.*,c.%1 from jxc_ysyfk_dj a,%2 c where a.k_ghskh=c.%3 and a.k_djlx=? "
                           "and a.k_rq>=? and a.k_rq<=?")
                .arg(p.name, p.table, p.sn);
    s.args = {regTexts(kind).prefix, filter.from, filter.to + QStringLiteral(" 23:59:59")};
    if (filter.byPartner) {
        s.sql += QStringLiteral(" and a.k_ghskh=?");
        s.args << filter.partnerSn;
    }
    // Wrapping the join in a subquery lets the list order and key on the plain column name id.
    s.sql = QStringLiteral("select * from (") + s.sql + QStringLiteral(") r");
    s.order = {{QStringLiteral("id"), true, false}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_ysyfk_dj"), p.table};
    return s;
}

std::optional<TRegRow> findRegistration(TRegKind kind, qint64 id)
{
    return readRow(kind, QStringLiteral("a.id=?"), {id});
}

std::optional<TRegRow> findRegistrationByNumber(TRegKind kind, const QString& number)
{
    return readRow(kind, QStringLiteral("a.gl_djh=?"), {number});
}

// Only partners with forbid 0, ordered by id.
void openRegPartners(TPartnerKind kind)
{
    if (kind == TPartnerKind::Customer)
        openQuery(QStringLiteral("Q_Khxx"), QStringLiteral("select * from jxc_khxx where kh_forbid=0 order by id"));
    else
        openQuery(QStringLiteral("Q_Ghsxx"), QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 order by id"));
}

// The running balance k_ljje of the partner's newest ledger row (latest k_rq, then highest id),
// rounded to 2 decimals; empty text when the partner has no ledger row or the value is null.
QString regBalanceLabel(TPartnerKind kind, const QString& partnerSn)
{
    const QVariant v = PreparedSql(QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                  "order by k_rq desc,id desc limit 1"))
                           .value({partnerLedgerKind(kind), partnerSn});
    if (!v.isValid() || v.isNull())
        return {};
    return numberText(roundTo(v.toDouble(), 2));
}

// The number is drawn from the ledger table jxc_ysyfk by the kind's prefix and the given date.
QString proposedRegNumber(TRegKind kind, const QString& date)
{
    return getNewDjhByDate(QStringLiteral("jxc_ysyfk"), QStringLiteral("gl_djh"), regTexts(kind).prefix, date);
}

// Only a zero amount is refused, so negative amounts pass. Settlement kinds store the amount in
// k_sfje, the rounding in k_mlje and flag −1; debt kinds store it in k_yfje with no rounding and
// flag 1. The row starts unaudited and the new number is returned.
TResult<QString> addRegistration(TRegKind kind, const TRegInput& in)
{
    const TRegTexts& t = regTexts(kind);
    if (in.amount == 0)
        return TResult<QString>::refused(t.zeroRefusal);
    const bool settlement = regIsSettlement(kind);
    TWriteUnit w({QStringLiteral("jxc_ysyfk_dj")});
    // drawn inside the write lock, so two operators saving at once get two numbers
    const QString number = proposedRegNumber(kind, in.date);
    TRecord r;
    r.set(QStringLiteral("gl_djh"), number);
    r.set(QStringLiteral("k_rq"), in.date);
    r.set(QStringLiteral("k_fkfs"), t.fkfs);
    r.set(QStringLiteral("k_yfje"), settlement ? 0.0 : in.amount);
    r.set(QStringLiteral("k_sfje"), settlement ? in.amount : 0.0);
    r.set(QStringLiteral("k_qcje"), 0.0);
    r.set(QStringLiteral("k_yhje"), 0.0);
    r.set(QStringLiteral("k_ljje"), 0.0);
    r.set(QStringLiteral("k_mlje"), settlement ? in.rounding : 0.0);
    r.set(QStringLiteral("k_flag"), settlement ? -1 : 1);
    r.set(QStringLiteral("k_type"), t.ledgerType);
    r.set(QStringLiteral("k_djlx"), t.prefix);
    r.set(QStringLiteral("k_djtxt"), t.djtxt);
    r.set(QStringLiteral("gl_djh2"), QStringLiteral(""));
    r.set(QStringLiteral("k_note"), cutNote(in.note));
    r.set(QStringLiteral("k_check"), 0);
    r.set(QStringLiteral("k_checker"), QStringLiteral(""));
    r.set(QStringLiteral("k_chkrq"), QStringLiteral(""));
    r.set(QStringLiteral("u_sn"), QStringLiteral(""));
    r.set(QStringLiteral("a_name"), gSession.a_name);
    r.set(QStringLiteral("k_ghskh"), in.partnerSn);
    insertRecord(QStringLiteral("jxc_ysyfk_dj"), r);
    writeRegLog(kind, QStringLiteral("增加"), in.partnerName, in.amount);
    w.commit();
    return number;
}

// The partner is not rewritten. A settlement also updates its rounding and clears k_fkfs; a debt
// leaves k_fkfs and k_mlje as stored. A row deleted meanwhile counts as success, and an audited
// one is refused.
TOutcome modifyRegistration(TRegKind kind, qint64 id, const TRegInput& in)
{
    const TRegTexts& t = regTexts(kind);
    if (in.amount == 0)
        return TOutcome::refused(t.zeroRefusal);
    TWriteUnit w({QStringLiteral("jxc_ysyfk_dj")});
    const std::optional<TRegRow> row = findRegistration(kind, id);
    if (!row)
        return TOutcome::ok(); // deleted by someone else meanwhile: nothing to change
    if (row->audited)
        return TOutcome::refused(kRegAuditedRefusal);
    if (regIsSettlement(kind))
        execSql(QStringLiteral("update jxc_ysyfk_dj set a_name=?,k_fkfs='',u_sn='',k_sfje=?,k_note=?,k_rq=?,k_mlje=? "
                               "where id=?"),
                {gSession.a_name, in.amount, cutNote(in.note), in.date, in.rounding, id});
    else
        execSql(QStringLiteral("update jxc_ysyfk_dj set a_name=?,u_sn='',k_yfje=?,k_note=?,k_rq=? where id=?"),
                {gSession.a_name, in.amount, cutNote(in.note), in.date, id});
    writeRegLog(kind, QStringLiteral("修改"), in.partnerName, in.amount);
    w.commit();
    return TOutcome::ok();
}

// Only unaudited rows go. A receipt with a source number takes its amount back off that sale's
// ls_hkje, floored at 0 (30 − 50 becomes 0); a payment reduces the purchase's j_hkje with no
// floor.
TOutcome deleteRegistration(TRegKind kind, qint64 id)
{
    TWriteUnit w({QStringLiteral("jxc_ysyfk_dj")});
    const std::optional<TRegRow> row = findRegistration(kind, id);
    if (!row)
        return TOutcome::ok();
    if (row->audited)
        return TOutcome::refused(kRegAuditedDeleteRefusal);
    execSql(QStringLiteral("delete from jxc_ysyfk_dj where id=?"), {id});
    writeRegLog(kind, QStringLiteral("删除"), row->partnerName, row->amount);
    if (kind == TRegKind::Receipt && !row->source.isEmpty()) {
        execSql(QStringLiteral("update jxc_lsxsd set ls_hkje=ls_hkje-? where gl_djh=?"), {row->amount, row->source});
        execSql(QStringLiteral("update jxc_lsxsd set ls_hkje=0 where ls_hkje<0 and gl_djh=?"), {row->source});
        w.touch(QStringLiteral("jxc_lsxsd"));
    } else if (kind == TRegKind::Payment && !row->source.isEmpty()) {
        execSql(QStringLiteral("update jxc_jhd set j_hkje=j_hkje-? where gl_djh=?"), {row->amount, row->source});
        w.touch(QStringLiteral("jxc_jhd"));
    }
    w.commit();
    return TOutcome::ok();
}

// A missing or already audited registration returns ok with nothing written; any hook text other
// than "ok" refuses with that text.
TOutcome auditRegistration(TRegKind kind, const QString& number)
{
    const TRegTexts& t = regTexts(kind);
    const bool settlement = regIsSettlement(kind);
    TWriteUnit w({QStringLiteral("jxc_ysyfk_dj"), QStringLiteral("jxc_ysyfk"), QStringLiteral("jxc_khxx"),
                  QStringLiteral("jxc_ghsxx")});
    // read inside the lock: another operator may have audited it meanwhile
    const std::optional<TRegRow> row = findRegistrationByNumber(kind, number);
    if (!row || row->audited)
        return TOutcome::ok();
    const QString hook = checkBeforeAudit(number, row->date);
    if (hook != QLatin1String("ok"))
        return TOutcome::refused(hook);

    const QString date = row->date;
    const double balance =
        getBalanceAt(row->partnerSn, t.ledgerType, QStringLiteral("0"), date).toDouble() + (settlement ? -row->amount : row->amount);
    // the registration's columns as stored, copied into the ledger
    const std::optional<TRecord> src = readRecord(
        QStringLiteral("select k_ghskh,a_name,u_sn,k_fkfs,k_sfje,k_yhje,k_qcje,k_yfje,k_type,k_djlx,k_djtxt,k_note,k_flag,"
                       "k_rq,gl_djh from jxc_ysyfk_dj where id=?"),
        {row->id});
    if (!src)
        return TOutcome::ok();
    // The ledger row is the stored registration with only k_ljje replaced by the new balance.
    TRecord main = *src;
    main.set(QStringLiteral("k_ljje"), balance);
    insertRecord(QStringLiteral("jxc_ysyfk"), main);

    // Only settlements with a nonzero rounding get these rows. E.g. a receipt with rounding 2
    // gives a receivable (YS) row with k_yfje −2, numbered under the debt kind's prefix and linked
    // back through gl_djh2, which is what cancelRegistrationAudit deletes by.
    if (settlement && row->rounding != 0) {
        // the rounding-off amount is written off as a debt row of its own ...
        const TRegKind debtKind = kind == TRegKind::Receipt ? TRegKind::Receivable : TRegKind::Payable;
        const TRegTexts& d = regTexts(debtKind);
        const QString roundingNumber = proposedRegNumber(debtKind, date);
        const QString roundingNote = t.itemWord + QStringLiteral("单抹零登记：") + number;
        TRecord r;
        r.set(QStringLiteral("k_ghskh"), row->partnerSn);
        r.set(QStringLiteral("a_name"), src->value(QStringLiteral("a_name")));
        r.set(QStringLiteral("u_sn"), src->value(QStringLiteral("u_sn")));
        r.set(QStringLiteral("k_qcje"), src->value(QStringLiteral("k_qcje")));
        r.set(QStringLiteral("k_fkfs"), d.fkfs);
        r.set(QStringLiteral("k_sfje"), 0.0);
        r.set(QStringLiteral("k_yhje"), 0.0);
        r.set(QStringLiteral("k_ljje"), balance);
        r.set(QStringLiteral("k_yfje"), -row->rounding);
        r.set(QStringLiteral("k_type"), d.ledgerType);
        r.set(QStringLiteral("k_djlx"), d.prefix);
        r.set(QStringLiteral("k_djtxt"), d.djtxt + QStringLiteral("(抹零)"));
        r.set(QStringLiteral("k_note"), roundingNote);
        r.set(QStringLiteral("k_flag"), 1);
        r.set(QStringLiteral("gl_djh2"), number);
        r.set(QStringLiteral("k_rq"), date);
        r.set(QStringLiteral("gl_djh"), roundingNumber);
        const qint64 roundingId = insertRecord(QStringLiteral("jxc_ysyfk"), r);

        // ... and as a discount line of the pseudo goods in the stock ledger (a partner that no
        // longer exists gets none, as the row joined with its partner finds nothing)
        const PartnerNames p = partnerNames(regPartnerKind(kind));
        const std::optional<QString> partnerName =
            PreparedSql(QStringLiteral("select %1 from %2 where %3=? limit 1").arg(p.name, p.table, p.sn))
                .optional<QString>({row->partnerSn});
        if (partnerName) {
            const bool receipt = kind == TRegKind::Receipt;
            const QString op = src->text(QStringLiteral("a_name"));
            // The goods ledger line carries no price or quantity, only the amount −rounding;
            // gl_flag is "xs" for a receipt and "cj" for a payment, and only a receipt books the
            // amount as profit (gl_lr).
            TRecord g;
            g.set(QStringLiteral("gl_flag"), receipt ? QStringLiteral("xs") : QStringLiteral("cj"));
            g.set(QStringLiteral("gl_djh"), roundingNumber);
            g.set(QStringLiteral("gl_kdrq"), date);
            g.set(QStringLiteral("g_sn"), kRoundingGoodsSn);
            g.set(QStringLiteral("g_name"), QStringLiteral("优惠商品"));
            g.set(QStringLiteral("g_jm"), QStringLiteral("YHSP"));
            g.set(QStringLiteral("dw_name"), QStringLiteral(""));
            g.set(QStringLiteral("gl_dj"), 0.0);
            g.set(QStringLiteral("gl_sl"), 0.0);
            g.set(QStringLiteral("gl_zje"), -row->rounding);
            g.set(QStringLiteral("gl_lr"), receipt ? -row->rounding : 0.0);
            g.set(QStringLiteral("a_name"), op);
            g.set(QStringLiteral("gl_checker"), op);
            g.set(QStringLiteral("ghs_sn"), row->partnerSn);
            g.set(QStringLiteral("ghs_name"), *partnerName);
            for (const char* c : {"gg_name", "color_name", "gl_fdmc", "t_ph"})
                g.set(QString::fromLatin1(c), QStringLiteral(""));
            for (const char* c : {"gl_sysl", "gl_dqkc", "gl_kc", "gl_pjjj", "gl_kczje", "gl_sqsl", "gl_sqje"})
                g.set(QString::fromLatin1(c), 0.0);
            g.set(QStringLiteral("gl_note"), roundingNote);
            g.set(QStringLiteral("gl_chkrq"), todayText());
            // id2 ties the line to the rounding ledger row, and gl_djh2 to the settlement's
            // number, so cancelling the audit finds it.
            g.set(QStringLiteral("id2"), roundingId);
            g.set(QStringLiteral("gl_djh2"), number);
            insertRecord(QStringLiteral("jxc_goodslist"), g);
            w.touch(QStringLiteral("jxc_goodslist"));
        }
    }

    // Balances are recomputed from the registration's date after every insert, and only then is
    // the registration marked audited with the operator and today's date.
    PartnerBalanceRecalc recalc;
    recalc.run(row->partnerSn, t.ledgerType, date);
    execSql(QStringLiteral("update jxc_ysyfk_dj set k_check=1,k_checker=?,k_chkrq=? where gl_djh=? and k_djlx=?"),
            {gSession.a_name, todayText(), number, t.prefix});
    writeRegLog(kind, QStringLiteral("审核"), row->partnerName, row->amount);
    w.commit();
    return TOutcome::ok();
}

// Does nothing for a missing or unaudited registration. The unpost hook must answer "ok" and the
// closed-date check must return empty text, otherwise the audit stays.
TOutcome cancelRegistrationAudit(TRegKind kind, const QString& number)
{
    const TRegTexts& t = regTexts(kind);
    TWriteUnit w({QStringLiteral("jxc_ysyfk_dj"), QStringLiteral("jxc_ysyfk"), QStringLiteral("jxc_khxx"),
                  QStringLiteral("jxc_ghsxx")});
    const std::optional<TRegRow> row = findRegistrationByNumber(kind, number);
    if (!row || !row->audited)
        return TOutcome::ok();
    const QString hook = checkBeforeUnpost(number);
    if (hook != QLatin1String("ok"))
        return TOutcome::refused(hook);
    if (const QString closed = closedDateRefusal(number, row->date, true); !closed.isEmpty())
        return TOutcome::refused(closed);

    // A settlement's number matches both its own ledger row (gl_djh) and its rounding row
    // (gl_djh2), and its goods ledger line; a debt deletes only its own ledger row.
    if (regIsSettlement(kind)) {
        execSql(QStringLiteral("delete from jxc_ysyfk where gl_djh=? or gl_djh2=?"), {number, number});
        execSql(QStringLiteral("delete from jxc_goodslist where gl_djh2=?"), {number});
        w.touch(QStringLiteral("jxc_goodslist"));
    } else {
        execSql(QStringLiteral("delete from jxc_ysyfk where gl_djh=?"), {number});
    }
    // Balances are recomputed from the date before the audit marks are cleared, all in the same
    // unit.
    PartnerBalanceRecalc recalc;
    recalc.run(row->partnerSn, t.ledgerType, row->date);
    execSql(QStringLiteral("update jxc_ysyfk_dj set k_check=0,k_checker='',k_chkrq='' where gl_djh=? and k_djlx=?"),
            {number, t.prefix});
    writeRegLog(kind, QStringLiteral("取消审核"), row->partnerName, row->amount);
    w.commit();
    return TOutcome::ok();
}

// Delegates to listPrintVariables with its third argument set to true.
QMap<QString, QString> regListPrintVariables(const QString& from, const QString& to)
{
    return listPrintVariables(from, to, true);
}

// Returns nothing for a number unknown to this kind. The report's SQL is an inner join, so it
// finds no row when the partner is gone, although the row itself is read with a left join.
std::optional<TRegVoucher> regVoucher(TRegKind kind, const QString& number)
{
    const std::optional<TRegRow> row = findRegistrationByNumber(kind, number);
    if (!row)
        return std::nullopt;
    const TRegTexts& t = regTexts(kind);
    const PartnerNames p = partnerNames(regPartnerKind(kind));
    TRegVoucher v;
    v.templateFile = t.voucherTemplate;
    v.dataSet = QStringLiteral("ysyfkd");
    v.sql = QStringLiteral("select a.*,c.%1 from jxc_ysyfk_dj a,%2 c where a.k_ghskh=c.%3 and a.gl_djh=? and a.k_djlx=?")
                .arg(p.name, p.table, p.sn);
    v.args = {number, t.prefix};
    double balance = getBalance(row->partnerSn, t.ledgerType).toDouble();
    // a pending registration shows the balance it will leave; a receipt the balance as it stands
    if (!regIsSettlement(kind) && !row->audited)
        balance += row->amount;
    // the report prints variables as the plain text they are
    v.variables[QStringLiteral("comName")] = gCompany.c_name;
    // The balance is the current ledger balance, plus the amount only for an unaudited receivable
    // or payable.
    v.variables[QStringLiteral("ysyfje")] = numberText(balance);
    // The amount goes to getCapitalAmount as hashDotZeroZero's text, e.g. 0.5 as ".50".
    v.variables[QStringLiteral("yf")] = getCapitalAmount(hashDotZeroZero(row->amount));
    return v;
}
