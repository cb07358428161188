/*
 * Describes every document kind in one table (prefix, header and line tables, column names, ledger
 * flag, audit) and gives the shared steps that each entry window runs on a kind: opening and
 * renumbering the entry document, moving the operator's lines off numbers others use, reading
 * typed values and scanned codes, writing, summing and deleting lines, committing the basket,
 * saving the header, and auditing, editing or deleting pending documents. A document's lines live
 * in the kind's line table under gl_djh and the entering operator's a_name; it counts as saved
 * once a header row with that number exists, and as audited once a header's status is 1. The usual
 * order is openingEntryDoc, then claimNumberForLines before each line write, then
 * claimNumberForSave and writeSavedDocument, then the kind's audit, which calls
 * markPendingHeaderAudited inside its own transaction. gSession.a_name and gParams are read
 * throughout; writes of more than one statement run under a TransactionGuard.
 */
#include "core/documents/docentry.h"

#include "core/ledger/audit.h"
#include "core/ledger/codes.h"
#include "core/documents/deptissue.h"
#include "core/documents/inboundrules.h"
#include "core/ledger/ledger.h"
#include "core/documents/production.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/common/rounding.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include "core/basicdata/prices.h"

#include <QDate>
#include <QSqlQuery>
#include <cmath>

namespace {

// The production audit is the window's own flow (it shows its refusals itself); the descriptor
// takes its result in the shape of the core audits.
TAuditOutcome productionAuditOutcome(const QString& djh)
{
    // The reason is left empty, so showAuditOutcome adds no message to what the production flow
    // has already shown.
    return {auditProduction(djh), {}};
}

// The department issue's audit is the window's own flow as well.
TAuditOutcome deptIssueAuditOutcome(const QString& djh)
{
    // As for production, the empty reason means showAuditOutcome shows nothing further.
    return {auditDeptIssue(djh), {}};
}

// Lets the designated initializers in kinds() stay short; the char16_t literal is taken as UTF-16.
QString S(const char16_t* s)
{
    return QString::fromUtf16(s);
}

QString todayText()
{
    // This form compares correctly as text with the typed dates in futureDateQuestion and is what
    // audits store as the check date.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

const QList<TDocKind>& kinds()
{
    // Built once, on first call, and never changed, so the pointers that findDocKind returns stay
    // valid for the whole run. SC/ST share jxc_scrkd/jxc_scrksp and LY/LT share
    // jxc_bmlyd/jxc_bmlysp; within each pair the kinds are told apart by the number's prefix, and
    // the returning kind carries flag -1. PD has no price or amount column, so entryTotal and
    // operatorLinesTotal give 0 for it.
    static const QList<TDocKind> k = {
        {.prefix = S(u"CJ"), .tag = S(u"cgjh"), .header = S(u"jxc_jhd"), .lines = S(u"jxc_jhsp"), .dateColumn = S(u"j_jhrq"),
         .statusColumn = S(u"j_status"), .noteColumn = S(u"j_note"), .partnerColumn = S(u"ghs_sn"), .linePrice = S(u"jh_dj"),
         .lineQty = S(u"jh_sl"), .lineBaseQty = S(u"jh_zsl"), .lineAmount = S(u"jh_zje"), .kindName = S(u"采购进货单"),
         .rightsColumn = S(u"cggl"), .partnerTable = S(u"jxc_ghsxx"), .partnerName = S(u"ghs_name"),
         .partnerShort = S(u"ghs_jm"), .discountColumn = S(u"j_yhje"), .ledgerFlag = S(u"cj"),
         .audit = &auditPurchaseReceipt, .logsEmptiedDelete = true},
        {.prefix = S(u"CT"), .tag = S(u"cgth"), .header = S(u"jxc_thd"), .lines = S(u"jxc_thsp"), .dateColumn = S(u"th_thrq"),
         .statusColumn = S(u"th_status"), .noteColumn = S(u"th_note"), .partnerColumn = S(u"ghs_sn"), .linePrice = S(u"th_dj"),
         .lineQty = S(u"th_sl"), .lineBaseQty = S(u"th_zsl"), .lineAmount = S(u"th_zje"), .kindName = S(u"采购退货单"),
         .rightsColumn = S(u"cggl"), .partnerTable = S(u"jxc_ghsxx"), .partnerName = S(u"ghs_name"),
         .partnerShort = S(u"ghs_jm"), .ledgerFlag = S(u"ct"), .audit = &auditPurchaseReturn},
        {.prefix = S(u"SC"), .tag = S(u"scrk"), .header = S(u"jxc_scrkd"), .lines = S(u"jxc_scrksp"), .dateColumn = S(u"sc_rq"),
         .statusColumn = S(u"sc_status"), .noteColumn = S(u"sc_note"), .partnerColumn = S(u"de_sn"), .linePrice = S(u"sc_dj"),
         .lineQty = S(u"sc_sl"), .lineBaseQty = S(u"sc_zsl"), .lineAmount = S(u"sc_zje"), .kindName = S(u"生产入库单"),
         .rightsColumn = S(u"cggl"), .discountColumn = S(u"sc_yhje"), .ledgerFlag = S(u"sc"),
         .audit = &productionAuditOutcome},
        {.prefix = S(u"ST"), .tag = S(u"sctk"), .header = S(u"jxc_scrkd"), .lines = S(u"jxc_scrksp"), .dateColumn = S(u"sc_rq"),
         .statusColumn = S(u"sc_status"), .noteColumn = S(u"sc_note"), .partnerColumn = S(u"de_sn"), .linePrice = S(u"sc_dj"),
         .lineQty = S(u"sc_sl"), .lineBaseQty = S(u"sc_zsl"), .lineAmount = S(u"sc_zje"), .kindName = S(u"生产退库单"),
         .rightsColumn = S(u"cggl"), .discountColumn = S(u"sc_yhje"), .ledgerFlag = S(u"st"), .flag = -1,
         .audit = &productionAuditOutcome},
        {.prefix = S(u"XS"), .tag = S(u"spxs"), .header = S(u"jxc_lsxsd"), .lines = S(u"jxc_lsxssp"), .dateColumn = S(u"ls_xsrq"),
         .statusColumn = S(u"ls_status"), .noteColumn = S(u"ls_note"), .partnerColumn = S(u"kh_sn"), .linePrice = S(u"ls_dj"),
         .lineQty = S(u"ls_sl"), .lineBaseQty = S(u"ls_zsl"), .lineAmount = S(u"ls_zje"), .kindName = S(u"商品销售单"),
         .rightsColumn = S(u"xsgl"), .partnerTable = S(u"jxc_khxx"), .partnerName = S(u"kh_name"),
         .partnerShort = S(u"kh_jm"), .discountColumn = S(u"ls_yhje"), .ledgerFlag = S(u"xs"), .audit = &auditSale,
         .logsEmptiedDelete = true},
        {.prefix = S(u"XT"), .tag = S(u"xsth"), .header = S(u"jxc_xsthd"), .lines = S(u"jxc_xsthsp"), .dateColumn = S(u"th_xsrq"),
         .statusColumn = S(u"th_status"), .noteColumn = S(u"th_note"), .partnerColumn = S(u"kh_sn"), .linePrice = S(u"th_dj"),
         .lineQty = S(u"th_sl"), .lineBaseQty = S(u"th_zsl"), .lineAmount = S(u"th_zje"), .kindName = S(u"顾客退货单"),
         .rightsColumn = S(u"xsgl"), .partnerTable = S(u"jxc_khxx"), .partnerName = S(u"kh_name"),
         .partnerShort = S(u"kh_jm"), .ledgerFlag = S(u"xt"), .audit = &auditSalesReturn},
        {.prefix = S(u"LY"), .tag = S(u"bmly"), .header = S(u"jxc_bmlyd"), .lines = S(u"jxc_bmlysp"), .dateColumn = S(u"ly_rq"),
         .statusColumn = S(u"ly_status"), .noteColumn = S(u"ly_note"), .partnerColumn = S(u"de_sn"), .linePrice = S(u"ly_dj"),
         .lineQty = S(u"ly_sl"), .lineBaseQty = S(u"ly_zsl"), .lineAmount = S(u"ly_zje"), .kindName = S(u"部门领用单"),
         .rightsColumn = S(u"xsgl"), .ledgerFlag = S(u"ly"), .audit = &deptIssueAuditOutcome},
        {.prefix = S(u"LT"), .tag = S(u"bmth"), .header = S(u"jxc_bmlyd"), .lines = S(u"jxc_bmlysp"), .dateColumn = S(u"ly_rq"),
         .statusColumn = S(u"ly_status"), .noteColumn = S(u"ly_note"), .partnerColumn = S(u"de_sn"), .linePrice = S(u"ly_dj"),
         .lineQty = S(u"ly_sl"), .lineBaseQty = S(u"ly_zsl"), .lineAmount = S(u"ly_zje"), .kindName = S(u"部门退回单"),
         .rightsColumn = S(u"xsgl"), .ledgerFlag = S(u"lt"), .flag = -1},
        {.prefix = S(u"PD"), .tag = S(u"kcpd"), .header = S(u"jxc_kcpd"), .lines = S(u"jxc_kcpdsp"), .dateColumn = S(u"pd_rq"),
         .statusColumn = S(u"pd_status"), .noteColumn = S(u"pd_note"), .lineQty = S(u"pd_sl"), .kindName = S(u"库存盘点单"),
         .rightsColumn = S(u"kcgl"), .ledgerFlag = S(u"pd")},
    };
    return k;
}

// The shared entry-lines query of each window.
QString entryQueryName(const TDocKind& k)
{
    // A prefix that is not in this map gives an empty query name. Kinds that share a line table
    // also share a query.
    static const QHash<QString, QString> names = {
        {S(u"CJ"), S(u"Q_Jhsp")},    {S(u"CT"), S(u"Q_Thsp")},     {S(u"SC"), S(u"Q_Scrksp")},
        {S(u"ST"), S(u"Q_Scrksp")},  {S(u"XS"), S(u"Q_Lsxssp")},   {S(u"XT"), S(u"Q_Xsth")},
        {S(u"LY"), S(u"Q_Bmlysp")},  {S(u"LT"), S(u"Q_Bmlysp")},   {S(u"PD"), S(u"Q_Kcpdsp")},
    };
    return names.value(k.prefix);
}

// Lines whose g_sn equals this value are left out of the entry total and of the payable sum. They
// are counted only where withPseudo is true and in the paid sum.
const QString kPseudo = QStringLiteral("00000000");

} // namespace

// Matching is exact and case-sensitive, so callers upper-case first; nullptr when no kind has the
// prefix.
const TDocKind* findDocKind(const QString& prefix)
{
    for (const TDocKind& k : kinds())
        if (k.prefix == prefix)
            return &k;
    return nullptr;
}

const TDocKind& docKindOf(const QString& djhOrPrefix)
{
    // Only the first two characters count, upper-cased, so a full number and a bare prefix such as
    // "lt" find the same kind; an unknown one throws rather than returning null.
    const TDocKind* k = findDocKind(djhOrPrefix.left(2).toUpper());
    if (!k)
        throw DbError(DbFault::General, QStringLiteral("单据：%1 不是本系统的单据类型！").arg(djhOrPrefix));
    return *k;
}

const TDocKind& purchaseReceiptKind()
{
    // The unchecked dereference holds because CJ is in the table.
    return *findDocKind(QStringLiteral("CJ"));
}

// ---- Provisional number ----------------------------------------------------------------------

QString provisionalNumber(const TDocKind& k, const QString& date)
{
    // The candidate is the next number from the header table only; the callers then check it
    // against the line table.
    return getNewDjhByDate(k.header, QStringLiteral("gl_djh"), k.prefix, date);
}

QString futureDateQuestion(const QString& date)
{
    const QString today = todayText();
    // Plain text comparison works because both sides are yyyy-MM-dd; an empty result tells the
    // caller there is no question to ask.
    if (date <= today)
        return QString();
    return QStringLiteral("您选择的日期：") + date + QStringLiteral("，\r\n\r\n大于计算机的当前日期：") + today
           + QStringLiteral("，\r\n\r\n确认继续吗？");
}

void moveOperatorLines(const TDocKind& k, const QString& from, const QString& to)
{
    // A move onto the same number is a no-op, so callers need not compare first.
    if (from == to)
        return;
    // Only this operator's lines move; lines other operators keep under the old number stay where
    // they are.
    execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=? and a_name=?").arg(k.lines), {to, from, gSession.a_name});
}

bool isSavedNumber(const TDocKind& k, const QString& number)
{
    // An empty number is never taken for a saved one, and no query is run for it.
    return !number.isEmpty() && existsValue(k.header, QStringLiteral("gl_djh"), number);
}

TSavedState savedStateOf(const TDocKind& k, const QString& number)
{
    // max() over all headers of the number means one audited header (1) outweighs any pending ones
    // (0), and no header at all gives NULL, read as empty, so NotSaved.
    const QString status =
        getSqlValue(QStringLiteral("select max(%1) from %2 where gl_djh=?").arg(k.statusColumn, k.header), {number});
    if (status.isEmpty())
        return TSavedState::NotSaved;
    return status.toInt() == 1 ? TSavedState::Audited : TSavedState::Pending;
}

QString savedNumberRefusal(const QString& number)
{
    return QStringLiteral("单据：%1 已经保存，不能重复保存！").arg(number);
}

QString savedEntryLineRefusal(const TDocKind& k, qint64 lineId)
{
    // A line belongs to a saved document when its number also has a header row; limit 1 stops at
    // the first match.
    const QString number = getSqlValue(QStringLiteral("select a.gl_djh from %1 a,%2 b where a.id=? and a.gl_djh=b.gl_djh "
                                                      "limit 1")
                                           .arg(k.lines, k.header),
                                       {lineId});
    // Empty means the line may still be changed in entry, which also covers a line id that no
    // longer exists.
    if (number.isEmpty())
        return {};
    return QStringLiteral("单据：%1 已经保存，它的商品不能在录入中修改或删除！").arg(number);
}

namespace {

// The number the entry document goes on under when the one in hand is a saved document's: the
// header table's next, or the line table's next when another operator's lines use that.
QString freeEntryNumber(const TDocKind& k, const QString& date)
{
    // Starts from the header table's next number and falls back to the line table's next only when
    // other operators already hold lines under the first one.
    QString n = provisionalNumber(k, date);
    if (isUsedByOtherOperator(k.lines, QStringLiteral("gl_djh"), n))
        n = getNewDjhByDate(k.lines, QStringLiteral("gl_djh"), k.prefix, date);
    return n;
}

} // namespace

QString numberDate(const QString& number)
{
    // Accepts only two prefix characters followed by eleven digits; digits 3 to 8 are read as
    // yyMMdd in the 2000s, and an impossible calendar day gives empty as well.
    if (number.size() != 13)
        return {};
    for (int i = 2; i < number.size(); ++i)
        if (number.at(i).unicode() < '0' || number.at(i).unicode() > '9')
            return {};
    const QDate d = QDate::fromString(QStringLiteral("20") + number.mid(2, 6), QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

TEntryDoc openingEntryDoc(const TDocKind& k, const QString& date, bool resume)
{
    // Of the operator's newest kLeftLinesReach lines, numbers that have no header row are listed
    // newest first. The first one of this kind whose number carries a readable date is resumed,
    // and its date comes from the number, not from the date argument.
    if (resume) {
        // The lines under a saved document's number are that document's, whoever entered them.
        // Looked for among the operator's latest lines of the table, newest first, each number
        // looked up in the header table by its index (a server would otherwise hash the whole
        // table): the opening costs the same however long the books' history is.
        QSqlQuery q = selectRows(QStringLiteral("select a.gl_djh from (select c.gl_djh,max(c.id) as last_id from "
                                                "(select gl_djh,id from %1 where a_name=? order by id desc limit %3) c "
                                                "where c.gl_djh like ? group by c.gl_djh) a "
                                                "where (select b.id from %2 b where b.gl_djh=a.gl_djh limit 1) is null "
                                                "order by a.last_id desc")
                                     .arg(k.lines, k.header)
                                     .arg(kLeftLinesReach),
                                 {gSession.a_name, k.prefix + QLatin1Char('%')});
        while (q.next()) {
            const QString number = q.value(0).toString();
            // the kinds that share a line table tell theirs by the prefix; like ignores case
            if (!number.startsWith(k.prefix))
                continue;
            if (const QString day = numberDate(number); !day.isEmpty())
                return {number, day};
        }
    }
    // a number under which lines wait (another operator's, or this one's left for later) is not a
    // new document's
    QString n = provisionalNumber(k, date);
    if (existsValue(k.lines, QStringLiteral("gl_djh"), n))
        n = getNewDjhByDate(k.lines, QStringLiteral("gl_djh"), k.prefix, date);
    return {n, date};
}

void renumberForDate(const TDocKind& k, TEntryDoc& doc)
{
    // Picking the number and moving the lines commit together, so a clash found while picking
    // cannot leave the lines half moved.
    TransactionGuard tx;
    const QString n = freeEntryNumber(k, doc.date);
    // An unchanged date without a clash gives the number in hand again.
    if (n == doc.number)
        return;
    // the lines under a saved document's number are that document's: none of them comes along
    if (!isSavedNumber(k, doc.number))
        moveOperatorLines(k, doc.number, n);
    tx.commit();
    // doc.number changes only after a successful commit, so a throw above leaves the window on the
    // number it already had.
    doc.number = n;
}

bool claimNumberForLines(const TDocKind& k, TEntryDoc& doc)
{
    // Returns true whenever doc.number changed, so the window can show the new number.
    if (isSavedNumber(k, doc.number)) {
        // A save whose answer never came may have written the document: its lines stay its own,
        // and the new lines start a document of their own.
        doc.number = freeEntryNumber(k, doc.date);
        return true;
    }
    // The usual case: the number is still the operator's alone, nothing is written and false comes
    // back.
    if (!isUsedByOtherOperator(k.lines, QStringLiteral("gl_djh"), doc.number))
        return false;
    TransactionGuard tx;
    // The line table's next number is used here, since the clash is among lines and not headers.
    const QString n = getNewDjhByDate(k.lines, QStringLiteral("gl_djh"), k.prefix, doc.date);
    moveOperatorLines(k, doc.number, n);
    tx.commit();
    doc.number = n;
    return true;
}

// Unlike claimNumberForLines this refuses a saved number instead of moving on, and returns whether
// the number had to change.
bool claimNumberForSave(const TDocKind& k, TEntryDoc& doc)
{
    // The lines under a saved document's number are that document's (a save whose answer never
    // came may have written it): saved again they would make a second document of the same lines.
    if (isSavedNumber(k, doc.number))
        throw LedgerRefusal(savedNumberRefusal(doc.number));
    TransactionGuard tx;
    const QString start = doc.number;
    if (isUsedByOtherOperator(k.lines, QStringLiteral("gl_djh"), doc.number)) {
        const QString n = getNewDjhByDate(k.lines, QStringLiteral("gl_djh"), k.prefix, doc.date);
        moveOperatorLines(k, doc.number, n);
        doc.number = n;
    }
    tx.commit();
    return doc.number != start;
}

// ---- Typed values and scanned codes ------------------------------------------------------------

std::optional<double> parseTypedNumber(const QString& typed)
{
    // Surrounding blanks are ignored; empty, non-numeric, NaN and infinite text all give nullopt.
    bool ok = false;
    const double v = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Unreadable or negative text gives 0, so a price cell can be cleared by typing nonsense.
double typedGridPrice(const QString& typed)
{
    const auto v = parseTypedNumber(typed);
    return v && *v >= 0 ? *v : 0;
}

// Unreadable, zero or negative text gives 1, for example "-3" gives 1 and "2.5" gives 2.5.
double typedGridQty(const QString& typed)
{
    const auto v = parseTypedNumber(typed);
    return v && *v > 0 ? *v : 1;
}

// Without cs_fzdw, and for a missing row, every unit counts as 1 base unit; otherwise the factor
// is the one for the row's own goods and unit.
double rowUnitFactor(const QString& table, qint64 id)
{
    if (!gParams.on(QStringLiteral("cs_fzdw")))
        return 1;
    QSqlQuery q = selectRows(QStringLiteral("select g_sn,dw_name from %1 where id=?").arg(table), {id});
    if (!q.next())
        return 1;
    return getUnitFactor(q.value(0).toString(), q.value(1).toString());
}

// Keeps what comes before the first full-width comma, so "ABC，12" gives "ABC"; without that comma
// the whole trimmed text is the code.
QString scannedCode(const QString& scanned)
{
    QString code = scanned.trimmed();
    const int comma = code.indexOf(QStringLiteral("，"));
    if (comma >= 0)
        code = code.left(comma).trimmed();
    return code;
}

// Searched in this order: the goods number or main barcode in jxc_goods, then, only with cs_fzdw,
// unit barcodes in jxc_goodsdw, then extra barcodes in jxc_goodstm. In each table the lowest id
// wins.
QString findGoodsByCode(const QString& code)
{
    QString goods = getSqlValue(QStringLiteral("select g_sn from jxc_goods where g_sn=? or g_sptm=? order by id limit 1"),
                                {code, code});
    if (goods.isEmpty() && gParams.on(QStringLiteral("cs_fzdw"))) {
        goods = getSqlValue(QStringLiteral("select g_sn from jxc_goodsdw where g_sptm=? order by id limit 1"), {code});
        if (goods.isEmpty())
            goods = getSqlValue(QStringLiteral("select g_sn from jxc_goodstm where g_sptm=? order by id limit 1"), {code});
    }
    return goods;
}

// An empty scan stops silently, an unknown code is refused with its text, and a match gives the
// goods number as value.
TDocOutcome goodsForScan(const QString& code)
{
    if (code.isEmpty())
        return TDocOutcome::stopped();
    const QString goods = findGoodsByCode(code);
    if (goods.isEmpty())
        return TDocOutcome::refused(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    return TDocOutcome::done(goods);
}

// The number is claimed first so that the new or raised line lands under a number that no other
// operator's lines use.
TDocOutcome writeScannedLine(const TDocKind& k, TEntryDoc& doc, const TScannedLine& line, const QString& extraColumns,
                             const SqlArgs& extraValues)
{
    TransactionGuard tx;
    claimNumberForLines(k, doc);
    QString id;
    // With cs_barcode, a repeat scan of the same goods and code by this operator on this number
    // raises the existing line rather than adding one.
    if (gParams.on(QStringLiteral("cs_barcode")))
        id = getSqlValue(QStringLiteral("select id from %1 where gl_djh=? and g_sn=? and g_sptm=? and a_name=? order by id limit 1")
                             .arg(k.lines),
                         {doc.number, line.goods, line.code, gSession.a_name});
    // One more unit raises the base quantity by the line's own g_zhxs, for example factor 12 adds
    // 12 base units per scan.
    const QString raise = QStringLiteral("update %1 set %2=%2+1,%3=%3+g_zhxs,").arg(k.lines, k.lineQty, k.lineBaseQty);
    if (!id.isEmpty()) {
        // The tiny addend before round() lets an amount held just under a half (for example
        // 2.67499999…) round up as the typed value would.
        if (gParams.on(QStringLiteral("cs_zjews")))
            execSql(raise + QStringLiteral("%1=round(%2*(%3+1)+0.000000001,?) where id=?").arg(k.lineAmount, k.linePrice, k.lineQty),
                    {gParams.totalDecimals(), id});
        else
            execSql(raise + QStringLiteral("%1=%2*(%3+1) where id=?").arg(k.lineAmount, k.linePrice, k.lineQty), {id});
    } else {
        // extraColumns and extraValues must have the same count, since one "?" is added per value.
        const QString extra = extraColumns.isEmpty() ? QString() : QStringLiteral(",") + extraColumns;
        const QString marks = QStringLiteral(",?").repeated(int(extraValues.size()));
        // A new line starts at quantity 1, base quantity equal to the factor and amount equal to
        // one unit's price rounded by the totals rule.
        execSql(QStringLiteral("insert into %1 (gl_djh,%2,%3,%4,g_sn,a_name,g_zhxs,%5,dw_name,g_sptm%6) "
                               "values (?,?,1,?,?,?,?,?,?,?%7)")
                    .arg(k.lines, k.linePrice, k.lineQty, k.lineAmount, k.lineBaseQty, extra, marks),
                SqlArgs{doc.number, line.price, amountByTotals(line.price), line.goods, gSession.a_name, line.factor,
                        line.factor, line.unit, line.code}
                    + extraValues);
        // Read straight after the insert and inside the same transaction, so it is this insert's
        // id.
        id = QString::number(lastInsertId());
    }
    tx.commit();
    return TDocOutcome::done(id);
}

// ---- Line dialogs --------------------------------------------------------------------------------

TLineGoods lineDialogGoods(const QString& goods)
{
    // When the goods no longer exists, found stays false and every field is empty or 0.
    TLineGoods p;
    QSqlQuery g = selectRows(QStringLiteral("select g_sn,g_name,gg_name,dw_name,color_name,g_bz,g_sccs,g_kc from jxc_goods "
                                            "where g_sn=?"),
                             {goods});
    if (!g.next())
        return p;
    p.found = true;
    p.g_sn = g.value(0).toString();
    p.g_name = g.value(1).toString();
    p.gg_name = g.value(2).toString();
    p.baseUnit = g.value(3).toString();
    p.color_name = g.value(4).toString();
    p.g_bz = g.value(5).toString();
    p.g_sccs = g.value(6).toString();
    p.g_kc = g.value(7).toDouble();
    return p;
}

QStringList lineDialogUnits(const QString& goods, const QString& baseUnit)
{
    // The base unit always comes first, then, only with cs_fzdw, the extra units in id order;
    // repeated names are not removed.
    QStringList units{baseUnit};
    if (gParams.on(QStringLiteral("cs_fzdw"))) {
        QSqlQuery u = selectRows(QStringLiteral("select dw_name from jxc_goodsdw where g_sn=? order by id"), {goods});
        while (u.next())
            units << u.value(0).toString();
    }
    return units;
}

// ---- Entry lines -----------------------------------------------------------------------------

void openEntryLines(const TDocKind& k, const QString& number, TSharedQuery* q)
{
    // When no query is given, the window's shared entry query is used.
    if (!q)
        q = F_DataModule()->query(entryQueryName(k));
    // Only this operator's lines are shown; the left join keeps lines whose goods has been
    // removed, with empty goods columns.
    openQuery(q,
              QStringLiteral("select a.*,b.g_name,b.g_jm,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from %1 a "
                             "left join jxc_goods b on a.g_sn=b.g_sn where a.gl_djh=? and a.a_name=? order by a.id")
                  .arg(k.lines),
              {number, gSession.a_name});
}

void openDocumentLines(const TDocKind& k, const QString& number, TSharedQuery* q)
{
    // Every operator's lines are shown, and the inner join drops lines whose goods row is gone.
    openQuery(q,
              QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name from %1 a,jxc_goods b where a.g_sn=b.g_sn "
                             "and a.gl_djh=? order by a.id")
                  .arg(k.lines),
              {number});
}

int entryLineCount(const TDocKind& k, const QString& number)
{
    // Counts only this operator's lines, which are the ones an entry save turns into the document.
    return getSqlValue(QStringLiteral("select count(*) from %1 where gl_djh=? and a_name=?").arg(k.lines),
                       {number, gSession.a_name})
        .toInt();
}

double entryTotal(const TDocKind& k, const QString& number)
{
    // Kinds without an amount column (PD) give 0 before any query runs.
    if (k.lineAmount.isEmpty())
        return 0;
    const double total = operatorLinesTotal(k, number, false);
    // Rounding applies only with cs_zjews; otherwise the raw sum is shown.
    return gParams.on(QStringLiteral("cs_zjews")) ? roundTotal(total) : total;
}

double operatorLinesTotal(const TDocKind& k, const QString& number, bool withPseudo)
{
    if (k.lineAmount.isEmpty())
        return 0;
    SqlArgs args{number, gSession.a_name};
    if (!withPseudo)
        args << kPseudo;
    // An empty sum comes back as whatever getSqlDouble gives for NULL.
    return getSqlDouble(QStringLiteral("select sum(%1) from %2 where gl_djh=? and a_name=?%3")
                            .arg(k.lineAmount, k.lines, withPseudo ? QString() : QStringLiteral(" and g_sn<>?")),
                        args);
}

TDocOutcome deleteEntryLine(const TDocKind& k, qint64 lineId)
{
    // Checked once before the question and again inside the transaction, because another session
    // may save the document while the question is open.
    if (const QString saved = savedEntryLineRefusal(k, lineId); !saved.isEmpty())
        return TDocOutcome::refused(saved);
    if (!askYesNo(QStringLiteral("您确定要删除当前选中的商品吗！")))
        return TDocOutcome::stopped();
    TransactionGuard tx;
    if (const QString saved = savedEntryLineRefusal(k, lineId); !saved.isEmpty())
        return TDocOutcome::refused(saved);
    execSql(QStringLiteral("delete from %1 where id=?").arg(k.lines), {lineId});
    tx.commit();
    return TDocOutcome::done();
}

void discardEntryLines(const TDocKind& k, const QString& number)
{
    // The not-exists guard keeps a saved document's lines even when they carry this operator's
    // name.
    execSql(QStringLiteral("delete from %1 where gl_djh=? and a_name=? and not exists (select 1 from %2 where gl_djh=?)")
                .arg(k.lines, k.header),
            {number, gSession.a_name, number});
}

TDocOutcome commitBasketRows(TEntryDoc* entry, const QString& pendingNumber, const QString& insertSelect,
                             const std::function<void(TEntryDoc&)>& claim, void (*recompute)(const QString& number))
{
    // The pending document's state is checked inside the transaction that writes, so a document
    // audited or deleted meanwhile is refused rather than written to.
    TransactionGuard tx;
    if (!pendingNumber.isEmpty())
        if (const QString refusal = pendingDocumentRefusal(docKindOf(pendingNumber), pendingNumber); !refusal.isEmpty())
            return pendingRefused(refusal);
    // Basket rows without goods are dropped first, so the insert-select never copies them.
    execSql(QStringLiteral("delete from jxc_tempspxf where (g_sn='' or g_sn is null) and a_name=?"), {gSession.a_name});
    QString number = pendingNumber;
    if (number.isEmpty()) {
        if (!entry)
            throw DbError(DbFault::General, QStringLiteral("没有要写入的单据！"));
        // Only an entry target claims a number; a pending document keeps its own.
        claim(*entry);
        number = entry->number;
    }
    // insertSelect must bind exactly two values, number then operator, in that order; n is the row
    // count it reports.
    const int n = execSql(insertSelect, {number, gSession.a_name});
    if (!pendingNumber.isEmpty())
        recompute(pendingNumber);
    // The basket is emptied in the same transaction, so a failure keeps both the basket and the
    // document as they were.
    clearTempspxf();
    tx.commit();
    return TDocOutcome::done(QString::number(n));
}

TDocOutcome checkPickerBatch(qsizetype count, double defaultQty)
{
    // The checks run in this order: an empty selection stops silently, more than 300 rows is
    // refused (301 fails, 300 passes), then a default quantity of 0 or below is refused.
    if (count == 0)
        return TDocOutcome::stopped();
    if (count > 300)
        return TDocOutcome::refused(QStringLiteral("批量添加不能超过300行！"));
    if (defaultQty <= 0)
        return TDocOutcome::refused(QStringLiteral("默认添加数量必须大于0！"));
    return TDocOutcome::done();
}

// ---- Save ----------------------------------------------------------------------------------------

TDocOutcome checkEntrySaveable(const TDocKind& k, const QString& number, const QString& partnerName,
                               const QString& noPartnerText)
{
    // Only the operator's own lines count, so lines under the number that belong to others do not
    // make it saveable.
    if (entryLineCount(k, number) == 0)
        return TDocOutcome::refused(QStringLiteral("单据中没有业务发生，不能保存！"));
    if (partnerName.trimmed().isEmpty())
        return TDocOutcome::refused(noPartnerText);
    return TDocOutcome::done();
}

bool saveAuditsAtOnce()
{
    // Every value other than "0" and "False", an empty or unset one included, audits at once.
    const QString v = gParams.value(QStringLiteral("cs_shdj"));
    return v != QLatin1String("0") && v != QLatin1String("False");
}

TDocSaveResult writeSavedDocument(const TDocKind& k, TEntryDoc& doc, bool auditAtOnce, const QString& pendingLog,
                                  const std::function<void()>& writeHeader)
{
    {
        // The header and the pending log commit together. The audit itself is left to the caller,
        // so the log is written only for a document saved as pending.
        TransactionGuard tx;
        writeHeader();
        if (!auditAtOnce)
            writeLog(pendingLog + doc.number + QStringLiteral("，共") + QString::number(entryLineCount(k, doc.number))
                     + QStringLiteral("种商品"));
        tx.commit();
    }
    TDocSaveResult r;
    r.number = doc.number;
    r.outcome = TDocOutcome::done(doc.number);
    return r;
}

// An empty list returns before the question is asked; every number is then audited through
// auditEach.
TDocOutcome auditDocumentList(const QStringList& numbers, AuditResult (*audit)(const QString& number))
{
    if (numbers.isEmpty())
        return TDocOutcome::stopped();
    if (!askYesNo(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）")))
        return TDocOutcome::stopped();
    return auditEach(numbers, audit);
}

// Opens no transaction of its own, so its updates and deletes commit or roll back with the
// caller's audit.
TPostingHeader markPendingHeaderAudited(const TDocKind& k, const QString& number)
{
    // A unit factor of 0 would give the ledger row no price per base unit: refused as a whole.
    if (!getSqlValue(QStringLiteral("select id from %1 where gl_djh=? and (g_zhxs is null or g_zhxs<=0) limit 1").arg(k.lines),
                     {number})
             .isEmpty())
        throw LedgerRefusal(QStringLiteral("单据：%1 中有商品的单位换算系数不大于0，不能审核！").arg(number));
    // The lowest-id pending header is the one kept; without any pending header the document counts
    // as not saved.
    QSqlQuery h = selectRows(QStringLiteral("select id,%1,%2,%3 from %4 where gl_djh=? and %5=0 order by id limit 1")
                                 .arg(k.partnerColumn, k.noteColumn, k.dateColumn, k.header, k.statusColumn),
                             {number});
    if (!h.next())
        throw LedgerRefusal(QStringLiteral("单据：%1 尚未保存，不能审核！").arg(number));
    const qint64 headerId = h.value(0).toLongLong();
    const TPostingHeader r{h.value(1).toString(), h.value(2).toString(), h.value(3).toString()};
    // The read is closed before the same table is updated.
    h.finish();
    const QString prefix = k.statusColumn.left(k.statusColumn.indexOf(u'_') + 1);
    // The checker and check-date columns share the status column's prefix, so ly_status gives
    // ly_checker and ly_chkrq.
    execSql(QStringLiteral("update %1 set %2=1,%3checker=?,%3chkrq=? where id=?").arg(k.header, k.statusColumn, prefix),
            {gSession.a_name, todayText(), headerId});
    // The other pending headers of the number are removed, so only the audited header stays.
    execSql(QStringLiteral("delete from %1 where %2=0 and gl_djh=?").arg(k.header, k.statusColumn), {number});
    return r;
}

AuditResult auditSelectedAsked(const QString& number, AuditResult (*audit)(const QString& number))
{
    // Answering no counts as Refused, and nothing is read or written.
    if (!askYesNo(QStringLiteral("您确定要审核当前选中的单据吗！")))
        return AuditResult::Refused;
    return audit(number);
}

QString firstHeaderDate(const TDocKind& k, const QString& number)
{
    // The lowest-id header's date is used when there are several.
    return getSqlValue(QStringLiteral("select %1 from %2 where gl_djh=? order by id limit 1").arg(k.dateColumn, k.header),
                       {number});
}

bool auditHookAllows(const QString& number, const QString& date)
{
    // Only the exact text "ok" lets the audit go ahead; any other text is shown as the reason and
    // refuses.
    const QString hook = checkBeforeAudit(number, date);
    if (hook == QLatin1String("ok"))
        return true;
    showMsg(hook, kTitleInfo);
    return false;
}

namespace {

// The header's amount columns share the prefix of its status column (j_, ls_, th_ ...).
QString amountPrefix(const TDocKind& k)
{
    // Everything up to and including the first underscore, so "th_status" gives "th_"; a column
    // without an underscore gives an empty prefix.
    return k.statusColumn.left(k.statusColumn.indexOf(u'_') + 1);
}

} // namespace

AuditResult auditPendingDocument(const TDocKind& k, const QString& number, const QString& date)
{
    // The hook runs before the kind's audit and can stop it; the audit's own reason is shown
    // through showAuditOutcome.
    if (!auditHookAllows(number, date))
        return AuditResult::Refused;
    return showAuditOutcome(k.audit(number));
}

namespace {

// The audit view's row; sign 1 gives the amounts as stored, -1 a return's shown positive.
TDocAuditView readAuditView(const TDocKind& k, bool withSettlement, int sign, const QString& number)
{
    // Without settlement, the literal 0 stands in the select, so settlement is 0 for returns.
    const QString prefix = amountPrefix(k);
    const QString settlement = withSettlement ? QStringLiteral("a.") + prefix + QStringLiteral("jsfs") : QStringLiteral("0");
    // Ordering by status descending lets an audited header win over pending ones, then the lowest
    // id.
    QSqlQuery q = selectRows(QStringLiteral("select a.gl_djh,b.%1,a.%2,a.%3,a.a_name,a.%4,a.%5yfje,a.%5sfje,%6 from %7 a "
                                            "left join %8 b on a.%2=b.%2 where a.gl_djh=? order by a.%9 desc,a.id limit 1")
                                 .arg(k.partnerName, k.partnerColumn, k.dateColumn, k.noteColumn, prefix, settlement,
                                      k.header, k.partnerTable, k.statusColumn),
                             {number});
    TDocAuditView h;
    if (!q.next())
        return h;
    h.found = true;
    h.number = q.value(0).toString();
    h.partnerName = q.value(1).toString();
    h.partner = q.value(2).toString();
    h.date = q.value(3).toString();
    h.author = q.value(4).toString();
    h.note = q.value(5).toString();
    // With sign -1, a return stored as -120 is shown as 120.
    h.payable = sign * q.value(6).toDouble();
    h.paid = sign * q.value(7).toDouble();
    h.settlement = q.value(8).toInt();
    return h;
}

} // namespace

TDocAuditView settlingAuditView(const TDocKind& k, const QString& number)
{
    return readAuditView(k, true, 1, number);
}

TDocAuditView returnAuditView(const TDocKind& k, const QString& number)
{
    return readAuditView(k, false, -1, number);
}

TDocOutcome finishDialogAudit(std::optional<TransactionGuard>& tx, const TDocKind& k, const QString& number)
{
    // The caller keeps its transaction open through the kind's audit, so the dialog's own writes
    // and the posting commit or fail together.
    const TAuditOutcome a = k.audit(number);
    const AuditResult result = a.result;
    if (result == AuditResult::Refused || result == AuditResult::Busy) {
        // Resetting the optional ends the transaction before the message box opens, so no locks
        // are held while the operator reads.
        tx.reset(); // rolled back: the reason is shown once the books are free again
        showAuditOutcome(a);
        return TDocOutcome::stopped();
    }
    tx->commit();
    showAuditOutcome(a);
    // The value tells the caller whether this call posted the document or found it already
    // audited.
    return TDocOutcome::done(result == AuditResult::Posted ? QStringLiteral("posted") : QStringLiteral("already"));
}

// ---- Pending documents ---------------------------------------------------------------------------

TDocOutcome deletePendingDocument(const TDocKind& k, const QString& number)
{
    // The question comes before the transaction, so no locks are held while it waits for an
    // answer.
    if (!askYesNo(QStringLiteral("您确定要删除“待审核”单据吗！")))
        return TDocOutcome::stopped();
    TransactionGuard tx;
    // Another operator may have audited it since the list was read (its lines are posted now), or
    // deleted it (then there is nothing to log).
    if (const QString refusal = pendingDocumentRefusal(k, number, TPendingChange::Delete); !refusal.isEmpty()) {
        // Only pending headers are removed here; an audited header and its lines stay, and the
        // refusal is marked stale.
        execSql(QStringLiteral("delete from %1 where gl_djh=? and %2=0").arg(k.header, k.statusColumn), {number});
        tx.commit();
        return pendingRefused(refusal);
    }
    // Headers and lines of the number go regardless of operator.
    execSql(QStringLiteral("delete from %1 where gl_djh=?").arg(k.header), {number});
    execSql(QStringLiteral("delete from %1 where gl_djh=?").arg(k.lines), {number});
    writeLog(QStringLiteral("删除") + k.kindName + QStringLiteral("：") + number);
    tx.commit();
    return TDocOutcome::done(number);
}

namespace {

// The delete after its question (asked before any transaction).
TDocOutcome deleteAskedPendingLine(const TDocKind& k, qint64 lineId)
{
    // The number is read before the delete, because afterwards the line that carries it is gone.
    TransactionGuard tx;
    if (const QString refusal = pendingLineRefusal(k, lineId, TPendingChange::Delete); !refusal.isEmpty())
        return pendingRefused(refusal);
    const QString number = getSqlValue(QStringLiteral("select gl_djh from %1 where id=?").arg(k.lines), {lineId});
    execSql(QStringLiteral("delete from %1 where id=?").arg(k.lines), {lineId});
    // Deleting the last line removes the header too, so no pending document is left without lines;
    // only kinds with logsEmptiedDelete (CJ, XS) log it.
    if (!number.isEmpty() && getFirstId(k.lines, QStringLiteral("gl_djh"), number).isEmpty()) {
        execSql(QStringLiteral("delete from %1 where gl_djh=?").arg(k.header), {number});
        if (k.logsEmptiedDelete)
            writeLog(QStringLiteral("因删除单据的所有商品而删除") + k.kindName + QStringLiteral("：") + number);
        tx.commit();
        return TDocOutcome::done(QStringLiteral("deleted"));
    }
    tx.commit();
    return TDocOutcome::done(QStringLiteral("kept"));
}

} // namespace

TDocOutcome deletePendingLine(const TDocKind& k, qint64 lineId)
{
    // The question is asked before deleteAskedPendingLine opens its transaction.
    if (!askYesNo(QStringLiteral("您确定要删除当前选中的商品吗！")))
        return TDocOutcome::stopped();
    return deleteAskedPendingLine(k, lineId);
}

void updatePendingPayable(const TDocKind& k, const QString& number, const QString& keepPaidParam)
{
    // An empty number does nothing, which covers a line whose document could not be found.
    if (number.isEmpty())
        return;
    const QString prefix = amountPrefix(k);
    // Payable leaves out kPseudo lines while paid counts every line; both are rounded by the
    // totals rule.
    const double payable = amountByTotals(
        getSqlDouble(QStringLiteral("select sum(%1) from %2 where g_sn<>? and gl_djh=?").arg(k.lineAmount, k.lines), {kPseudo, number}));
    const double paid =
        amountByTotals(getSqlDouble(QStringLiteral("select sum(%1) from %2 where gl_djh=?").arg(k.lineAmount, k.lines), {number}));
    const QString mode =
        getSqlValue(QStringLiteral("select %1jsfs from %2 where gl_djh=? order by id limit 1").arg(prefix, k.header), {number});
    // Settlement mode "1" with the given parameter on keeps the paid amount as entered and
    // rewrites only the payable.
    if (mode == QLatin1String("1") && gParams.on(keepPaidParam))
        execSql(QStringLiteral("update %1 set %2yfje=? where gl_djh=? and %3=0").arg(k.header, prefix, k.statusColumn),
                {payable, number});
    else
        execSql(QStringLiteral("update %1 set %2yfje=?,%2sfje=? where gl_djh=? and %3=0").arg(k.header, prefix, k.statusColumn),
                {payable, paid, number});
}

TDocOutcome deletePendingLineAndRecompute(const TDocKind& k, qint64 lineId, void (*recompute)(const QString& number))
{
    if (!askYesNo(QStringLiteral("您确定要删除当前选中的商品吗！")))
        return TDocOutcome::stopped();
    TransactionGuard tx;
    // The number is read before the delete for the recompute that follows.
    const QString number = getSqlValue(QStringLiteral("select gl_djh from %1 where id=?").arg(k.lines), {lineId});
    const TDocOutcome r = deleteAskedPendingLine(k, lineId);
    // The recompute runs only when lines remain; when the whole document went with its last line
    // there is nothing to recompute.
    if (r.ok && r.value == QLatin1String("kept") && recompute)
        recompute(number);
    tx.commit();
    return r;
}

// An empty result means the pending document may be changed; audited and deleted documents get
// different texts for a delete and for a change.
QString pendingDocumentRefusal(const TDocKind& k, const QString& number, TPendingChange change)
{
    const bool deleting = change == TPendingChange::Delete;
    switch (savedStateOf(k, number)) {
    case TSavedState::Pending:
        return {};
    case TSavedState::Audited:
        return (deleting ? QStringLiteral("单据：%1 已经审核，不能删除！") : QStringLiteral("单据：%1 已经审核，不能修改！")).arg(number);
    case TSavedState::NotSaved:
        break;
    }
    return (deleting ? QStringLiteral("单据：%1 已经删除！") : QStringLiteral("单据：%1 已经删除，不能修改！")).arg(number);
}

QString pendingLineRefusal(const TDocKind& k, qint64 lineId, TPendingChange change)
{
    // A line that is gone is refused with its own text before its document's state is looked at.
    QSqlQuery q = selectRows(QStringLiteral("select gl_djh from %1 where id=?").arg(k.lines), {lineId});
    if (!q.next())
        return change == TPendingChange::Delete ? QStringLiteral("单据中的该商品已经删除！")
                                                : QStringLiteral("单据中的该商品已经删除，不能修改！");
    const QString number = q.value(0).toString();
    q.finish();
    return pendingDocumentRefusal(k, number, change);
}

TDocOutcome pendingRefused(const QString& refusal)
{
    // Differs from a plain refusal only by the stale flag, which every pending-document refusal
    // carries.
    TDocOutcome r = TDocOutcome::refused(refusal);
    r.stale = true;
    return r;
}

// A pending line is checked against its document's pending state, and an entry line against
// belonging to a saved document.
TDocOutcome checkLineWrite(const TDocKind& k, qint64 lineId, bool pending)
{
    if (pending) {
        if (const QString refusal = pendingLineRefusal(k, lineId); !refusal.isEmpty())
            return pendingRefused(refusal);
    } else if (const QString refusal = savedEntryLineRefusal(k, lineId); !refusal.isEmpty()) {
        return TDocOutcome::refused(refusal);
    }
    return TDocOutcome::done();
}

TDocOutcome editGridLine(const TDocKind& k, qint64 lineId, bool pending, const QString& update, const SqlArgs& args,
                         void (*recompute)(const QString& number))
{
    // The check and the update run in one transaction, so a document audited between the two
    // cannot be changed.
    TransactionGuard tx;
    if (const TDocOutcome checked = checkLineWrite(k, lineId, pending); !checked.ok)
        return checked;
    // The caller builds the update and its arguments; this function adds only the checks around
    // it.
    execSql(update, args);
    if (pending)
        recompute(getSqlValue(QStringLiteral("select gl_djh from %1 where id=?").arg(k.lines), {lineId}));
    tx.commit();
    return TDocOutcome::done();
}

QString wholeReturnOf(const TDocKind& returnKind, const QString& number)
{
    // Any operator's return line that names this document in gl_djh2 counts, saved or not; the
    // lowest id wins.
    return getSqlValue(QStringLiteral("select gl_djh from %1 where gl_djh2=? order by id limit 1").arg(returnKind.lines), {number});
}

TDocOutcome handOverAuditedDocument(const TDocKind& k, const QString& number, const TDocKind& returnKind)
{
    // An empty number stops silently.
    if (number.isEmpty())
        return TDocOutcome::stopped();
    if (getSqlValue(QStringLiteral("select id from %1 where gl_djh=? and %2=1 limit 1").arg(k.header, k.statusColumn), {number})
            .isEmpty())
        return TDocOutcome::refused(QStringLiteral("单据：%1 尚未审核，不能整单退货！").arg(number));
    if (const QString taken = wholeReturnOf(returnKind, number); !taken.isEmpty()) {
        // A taken return without a header row is still in someone's entry, so the refusal says
        // that it is not yet saved.
        const bool saved = !getSqlValue(QStringLiteral("select id from %1 where gl_djh=? limit 1").arg(returnKind.header), {taken})
                                .isEmpty();
        return TDocOutcome::refused(QStringLiteral("单据：%1 已有整单退货的%2：%3%4，不能再次整单退货！")
                                        .arg(number, returnKind.kindName, taken,
                                             saved ? QString() : QStringLiteral("（尚未保存）")));
    }
    // The number is handed off through gHandOff for the return window to pick up.
    gHandOff.returnDjh = number;
    return TDocOutcome::done(number);
}

// ---- Change of date, partner and note --------------------------------------------------------

QString renumberLineTable(const QString& prefix)
{
    // Only the kinds this program has; a number of another prefix keeps its number.
    const TDocKind* k = findDocKind(prefix.left(2).toUpper());
    // An unknown prefix gives an empty table, which makes proposeNumberForDate keep the opening
    // number.
    return k ? k->lines : QString();
}

QString proposeNumberForDate(const QString& openingNumber, const QString& openingDate, const QString& date)
{
    // An unchanged date keeps the opening number, so reopening a change without touching the date
    // never renumbers.
    if (date == openingDate)
        return openingNumber;
    const QString prefix = openingNumber.left(2).toUpper();
    const QString table = renumberLineTable(prefix);
    if (table.isEmpty())
        return openingNumber;
    // The number comes from the line table, so numbers already held by anyone's entry lines on
    // that day are seen as used.
    return getNewDjhByDate(table, QStringLiteral("gl_djh"), prefix, date);
}

TDocOutcome changePendingDocument(const TDocKind& k, const QString& oldNumber, const QString& proposedNumber,
                                  const QString& date, const QString& partner, const QString& note)
{
    // The state check and the renumbering share one transaction, so a document audited meanwhile
    // is refused rather than moved.
    TransactionGuard tx;
    if (const QString refusal = pendingDocumentRefusal(k, oldNumber); !refusal.isEmpty())
        return pendingRefused(refusal);
    QString n = proposedNumber.isEmpty() ? oldNumber : proposedNumber;
    // A number of another day that someone else's lines took meanwhile: the next free one.
    if (n != oldNumber && isUsedByOtherOperator(k.lines, QStringLiteral("gl_djh"), n))
        n = getNewDjhByDate(k.lines, QStringLiteral("gl_djh"), k.prefix, date);
    // The note is trimmed, passed through safeTextLite and cut to 200 characters before it is
    // stored.
    const QString cleanNote = safeTextLite(note.trimmed()).left(200);
    // Kinds without a partner column (PD) leave the partner out of the update.
    if (k.partnerColumn.isEmpty())
        execSql(QStringLiteral("update %1 set gl_djh=?,%2=?,%3=? where gl_djh=?").arg(k.header, k.dateColumn, k.noteColumn),
                {n, date, cleanNote, oldNumber});
    else
        execSql(QStringLiteral("update %1 set gl_djh=?,%2=?,%3=?,%4=? where gl_djh=?")
                    .arg(k.header, k.dateColumn, k.partnerColumn, k.noteColumn),
                {n, date, partner, cleanNote, oldNumber});
    // Lines follow the header only when the number actually changed.
    if (n != oldNumber)
        execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=?").arg(k.lines), {n, oldNumber});
    tx.commit();
    return TDocOutcome::done(n);
}

AuditResult showAuditOutcome(const TAuditOutcome& outcome)
{
    // An empty reason shows nothing; the result is returned unchanged for the caller to act on.
    if (!outcome.reason.isEmpty())
        showMsg(outcome.reason, kTitleInfo);
    return outcome.result;
}
