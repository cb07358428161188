#include "core/admin/settlement.h"

#include "core/db/dbo.h"
#include "core/db/schema.h"
#include "core/admin/session.h"

#include <QSqlQuery>

namespace {

const QString kCarriedForward = QStringLiteral("数据结算结转");

// One document kind of the summary: the header table with its status and date columns, the
// line table with its quantity column, the number prefix when two kinds share one table, and
// the sign of the amount (returns store theirs negative).
struct TSummaryKind
{
    const char* name;
    const char* header;
    const char* status;
    const char* date;
    const char* amount;
    int sign;
    const char* prefix; // "" when the table holds one kind only
    const char* lines;
    const char* quantity;
};

const TSummaryKind kSummaryKinds[] = {
    {"采购进货单", "jxc_jhd", "j_status", "j_jhrq", "j_yfje", 1, "", "jxc_jhsp", "jh_sl"},
    {"采购退货单", "jxc_thd", "th_status", "th_thrq", "th_yfje", -1, "", "jxc_thsp", "th_sl"},
    {"商品销售单", "jxc_lsxsd", "ls_status", "ls_xsrq", "ls_yfje", 1, "", "jxc_lsxssp", "ls_sl"},
    {"顾客退货单", "jxc_xsthd", "th_status", "th_xsrq", "th_yfje", -1, "", "jxc_xsthsp", "th_sl"},
    // Stocktaking: the counted quantity as quantity, the book stock quantity as "amount".
    {"库存盘点单", "jxc_kcpd", "pd_status", "pd_rq", "kc_sl", 1, "", "", "pd_sl"},
    {"部门领用单", "jxc_bmlyd", "ly_status", "ly_rq", "ly_zje", 1, "LY", "jxc_bmlysp", "ly_sl"},
    {"部门退回单", "jxc_bmlyd", "ly_status", "ly_rq", "ly_zje", -1, "LT", "jxc_bmlysp", "ly_sl"},
    {"生产入库单", "jxc_scrkd", "sc_status", "sc_rq", "sc_yfje", 1, "SC", "jxc_scrksp", "sc_sl"},
    {"生产退库单", "jxc_scrkd", "sc_status", "sc_rq", "sc_yfje", -1, "ST", "jxc_scrksp", "sc_sl"},
};

// Document families deleted up to the limit: lines first, then headers.
struct TDocFamily
{
    const char* header;
    const char* date;
    const char* lines;
};

const TDocFamily kDocFamilies[] = {
    {"jxc_jhd", "j_jhrq", "jxc_jhsp"},     {"jxc_thd", "th_thrq", "jxc_thsp"},
    {"jxc_lsxsd", "ls_xsrq", "jxc_lsxssp"}, {"jxc_xsthd", "th_xsrq", "jxc_xsthsp"},
    {"jxc_kcpd", "pd_rq", "jxc_kcpdsp"},   {"jxc_bmlyd", "ly_rq", "jxc_bmlysp"},
    {"jxc_scrkd", "sc_rq", "jxc_scrksp"},
};

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

void writeSummaryRows(const QString& date, const QString& limit, const QString& today)
{
    for (const TSummaryKind& k : kSummaryKinds) {
        const QString prefixCond = *k.prefix ? QStringLiteral(" and gl_djh like ?") : QString();
        SqlArgs headArgs{limit};
        if (*k.prefix)
            headArgs << s(k.prefix) + QStringLiteral("%");

        QString ds, je, sl;
        if (!*k.lines) {
            // one statement gives count, quantity and "amount"
            QSqlQuery q = selectRows(QStringLiteral("select count(*),sum(%1),sum(%2) from %3 where %4=1 and %5<=?%6")
                                         .arg(s(k.quantity), s(k.amount), s(k.header), s(k.status), s(k.date), prefixCond),
                                     headArgs);
            if (q.next()) {
                ds = variantText(q.value(0));
                sl = variantText(q.value(1));
                je = variantText(q.value(2));
            }
        } else {
            QSqlQuery q = selectRows(QStringLiteral("select count(*),sum(%1*%2) from %3 where %4=1 and %5<=?%6")
                                         .arg(QString::number(k.sign), s(k.amount), s(k.header), s(k.status), s(k.date),
                                              prefixCond),
                                     headArgs);
            if (q.next()) {
                ds = variantText(q.value(0));
                je = variantText(q.value(1));
            }
            q.finish();
            const QString linePrefix = *k.prefix ? QStringLiteral(" and b.gl_djh like ?") : QString();
            sl = getSqlValue(QStringLiteral("select sum(a.%1) from %2 a,%3 b where b.%4=1%5 and a.gl_djh=b.gl_djh and b.%6<=?")
                                 .arg(s(k.quantity), s(k.lines), s(k.header), s(k.status), linePrefix, s(k.date)),
                             *k.prefix ? SqlArgs{s(k.prefix) + QStringLiteral("%"), limit} : SqlArgs{limit});
        }
        // No documents: the sums are empty and count as 0.
        execSql(QStringLiteral("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je) values (?,?,?,?,?,?)"),
                {today, date, s(k.name), ds.isEmpty() ? 0 : ds.toLongLong(), sl.isEmpty() ? 0.0 : sl.toDouble(),
                 je.isEmpty() ? 0.0 : je.toDouble()});
    }
}

void deleteDocuments(const QString& limit)
{
    execSql(QStringLiteral("delete from jxc_log where log_time<=?"), {limit});
    for (const TDocFamily& f : kDocFamilies) {
        // Pending documents go too, counted or not.
        execSql(QStringLiteral("delete from %1 where gl_djh in (select gl_djh from %2 where %3<=?)")
                    .arg(s(f.lines), s(f.header), s(f.date)),
                {limit});
        execSql(QStringLiteral("delete from %1 where %2<=?").arg(s(f.header), s(f.date)), {limit});
    }
}

void collapseStockLedger(const QString& limit)
{
    // Each goods item keeps its last row on or before the limit (latest date, then largest id).
    execSql(QStringLiteral("delete from jxc_goodslist where gl_kdrq<=? and id not in "
                           "(select max(x.id) from jxc_goodslist x,"
                           "(select max(gl_kdrq) as kdrq,g_sn from jxc_goodslist where gl_kdrq<=? group by g_sn) y "
                           "where x.g_sn=y.g_sn and x.gl_kdrq=y.kdrq group by x.g_sn)"),
            {limit, limit});
    // That row becomes the opening row: its movement is the whole stock and value after it, so
    // the running values of later rows stay right without a recompute.
    execSql(QStringLiteral("update jxc_goodslist set gl_sl=gl_kc,gl_dj=gl_pjjj,gl_zje=gl_kczje,gl_sqje=gl_kczje,"
                           "gl_sqsl=gl_kc,gl_djh='',gl_flag='qc',ghs_name=?,gl_note=?,gl_kdrq=? where gl_kdrq<=?"),
            {kCarriedForward, kCarriedForward, limit, limit});
}

void collapsePartnerLedger(const QString& limit)
{
    clearTempspxf();
    for (const QString& kind : {QStringLiteral("ghs"), QStringLiteral("kh")}) {
        // The partner's row that remains: the largest id among its rows of its latest date on or
        // before the limit.
        execSql(QStringLiteral("insert into jxc_tempspxf (rid,a_name) "
                               "select max(x.id),? from jxc_ysyfk x,"
                               "(select k_ghskh,max(k_rq) as rq from jxc_ysyfk where k_type=? and k_rq<=? group by k_ghskh) y "
                               "where x.k_type=? and x.k_ghskh=y.k_ghskh and x.k_rq=y.rq group by x.k_ghskh"),
                {gSession.a_name, kind, limit, kind});
    }
    execSql(QStringLiteral("delete from jxc_ysyfk where k_rq<=? and id not in "
                           "(select rid from jxc_tempspxf where a_name=? and rid is not null)"),
            {limit, gSession.a_name});
    // A partner whose balance was zero needs no row.
    execSql(QStringLiteral("delete from jxc_ysyfk where k_ljje=0 and k_rq<=?"), {limit});
    execSql(QStringLiteral("update jxc_ysyfk set gl_djh='',k_yfje=k_ljje,k_sfje=0,k_yhje=0,k_qcje=0,k_djtxt=?,"
                           "k_note=?,k_rq=? where k_rq<=?"),
            {kCarriedForward, kCarriedForward, limit, limit});
    clearTempspxf();
}

} // namespace

QString lastSettlementDate()
{
    // Carried-forward rows have no document number: the index on gl_djh finds them quickly.
    return getSqlValue(QStringLiteral("select max(d) from ("
                                      "select max(nj_year) as d from jxc_nj "
                                      "union all select max(substr(gl_kdrq,1,10)) from jxc_goodslist "
                                      "where gl_djh='' and gl_note=? "
                                      "union all select max(substr(k_rq,1,10)) from jxc_ysyfk where gl_djh='' and k_djtxt=?) as t"),
                       {kCarriedForward, kCarriedForward});
}

QString closedPeriodRefusal(const QString& header, const QString& djh, bool cancel)
{
    const TDocFamily* family = nullptr;
    for (const TDocFamily& f : kDocFamilies) {
        if (header == QLatin1String(f.header))
            family = &f;
    }
    if (!family)
        return {};
    const QString date =
        getSqlValue(QStringLiteral("select %1 from %2 where gl_djh=? order by id limit 1").arg(s(family->date), header), {djh});
    return closedDateRefusal(djh, date, cancel);
}

QString closedDateRefusal(const QString& djh, const QString& documentDate, bool cancel)
{
    const QString date = documentDate.left(10);
    if (date.isEmpty())
        return {};
    const QString settled = lastSettlementDate();
    if (settled.isEmpty() || date > settled)
        return {};
    return QStringLiteral("单据：%1 的日期为【%2】，数据已结算到【%3】，该日期及之前的单据不能%4！")
        .arg(djh, date, settled, cancel ? QStringLiteral("取消审核") : QStringLiteral("审核"));
}

QString settlementLimit(const QString& date)
{
    return date + QStringLiteral(" 23:59:59");
}

QDate defaultSettlementDate(const QDate& today)
{
    return QDate(today.addMonths(-12).year(), 12, 31);
}

bool isAlreadySettled(const QString& date)
{
    return !getSqlValue(QStringLiteral("select nj_year from jxc_nj where nj_year>=? limit 1"), {date}).isEmpty();
}

void runSettlement(const QString& date, const QDate& today)
{
    const QString limit = settlementLimit(date);
    TransactionGuard guard;
    writeSummaryRows(date, limit, today.toString(QStringLiteral("yyyy-MM-dd")));
    deleteDocuments(limit);
    collapseStockLedger(limit);
    collapsePartnerLedger(limit);
    execSql(QStringLiteral("delete from jxc_ysyfk_dj where k_rq<=?"), {limit});
    execSql(QStringLiteral("delete from jxc_nj where nj_sl=0 and nj_ds=0"));
    guard.commit();
    // The settled books go into the database file itself, not only its log.
    checkpointDatabase();
}

TSelect settlementSummaryList()
{
    TSelect s;
    s.sql = QStringLiteral("select * from jxc_nj");
    s.order = {{QStringLiteral("nj_year"), true, true}, {QStringLiteral("id"), false, false}};
    s.tables = {QStringLiteral("jxc_nj")};
    return s;
}
