/*
 * Builds the customer receivable and supplier payable ledgers from jxc_ysyfk, where k_type tells
 * the two kinds apart. The k_ljje of a partner's last row before a date is read as its balance at
 * that date, and lastRowCondition picks that row. The detail view puts one opening row per partner
 * ahead of the period's own rows. The summary sets opening balance, period sums and closing
 * balance side by side. names supplies each kind's table and column names.
 */
#include "core/partnerledger.h"

#include "core/ledger.h"
#include "core/session.h"
#include "core/sqlquery.h"

namespace {

struct Names
{
    QString type;   // kh
    QString table;  // jxc_khxx
    QString sn;     // kh_sn
    QString name;   // kh_name
    QString forbid; // kh_forbid
};

Names names(TPartnerKind kind)
{
    if (kind == TPartnerKind::Customer)
        return {QStringLiteral("kh"), QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"), QStringLiteral("kh_name"),
                QStringLiteral("kh_forbid")};
    return {QStringLiteral("ghs"), QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"), QStringLiteral("ghs_name"),
            QStringLiteral("ghs_forbid")};
}

// Balances are sums of doubles: a balance within this of 0 is 0.
const QString kNonZero = QStringLiteral("abs(%1)>0.000000005");

// "the row x is the partner's last row dated before ? (its latest date, on it the largest id)":
// one parameter, the date limit, compared with op ("<" or "<=").
QString lastRowCondition(const QString& x, const QString& op)
{
    // Example: a partner has two rows before the limit on the same date, with ids 5 and 9. Row 5
    // has a later row (9) and is excluded, so row 9 stands for the partner.
    return QStringLiteral("not exists (select 1 from jxc_ysyfk l where l.k_type=%1.k_type and l.k_ghskh=%1.k_ghskh "
                          "and l.k_rq%2? and (l.k_rq>%1.k_rq or (l.k_rq=%1.k_rq and l.id>%1.id)))")
        .arg(x, op);
}

QString endOfDay(const QString& date)
{
    // Adding the last second of the day lets rows of the end date that carry a time still pass a
    // <= compare.
    return date + QStringLiteral(" 23:59:59");
}

} // namespace

const TLedgerTexts& ledgerTexts(TPartnerKind kind)
{
    static const TLedgerTexts customer{
        QStringLiteral("应收款管理"), QStringLiteral("期初应收"), QStringLiteral("yskgl"), QStringLiteral("所有客户"),
        QStringLiteral("期末应收为零的客户不显示"), QStringLiteral("说明：期末应收为负数表示该客户在我方存有货品的预付款。"),
        QStringLiteral("重新计算应收款")};
    static const TLedgerTexts supplier{
        QStringLiteral("应付款管理"), QStringLiteral("期初应付"), QStringLiteral("yfkgl"), QStringLiteral("所有供货商"),
        QStringLiteral("期末应付为零的供货商不显示"), QStringLiteral("说明：期末应付为负数表示我方在该供货商那里有预存款。"),
        QStringLiteral("重新计算应付款")};
    // Both text sets are function statics, so the returned reference stays valid.
    return kind == TPartnerKind::Customer ? customer : supplier;
}

void openLedgerDetail(TPartnerKind kind, const TLedgerViewFilter& f, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Ysk"));
    const Names n = names(kind);
    const QString opening = ledgerTexts(kind).openingText;
    const QString to = endOfDay(f.to);
    SqlArgs args;
    // The first part gives one opening row per partner from its last row before the period: k_ljje
    // serves as both opening and balance, and dsort 1 sorts it ahead of same-dated rows.
    // Arguments: the opening text three times, the from date as k_rq, the kind, then the from date
    // for k_rq<? and for lastRowCondition. A partner with no earlier row gets no opening row.
    QString sql = QStringLiteral(
                      "select * from (select a.id,a.k_ghskh,'' as a_name,'' as u_sn,cast(? as varchar(32)) as k_fkfs,"
                      "0 as k_sfje,0 as k_yhje,a.k_ljje as k_qcje,a.k_ljje,0 as k_yfje,'' as k_type,"
                      "cast(? as varchar(32)) as k_djlx,cast(? as varchar(32)) as k_djtxt,'' as k_note,0 as k_flag,"
                      "cast(? as varchar(32)) as k_rq,'' as gl_djh,b.%1,1 as dsort from jxc_ysyfk a,%2 b "
                      "where a.k_ghskh=b.%3 and b.%4=0 and a.k_type=? and a.k_rq<? and ")
                      .arg(n.name, n.table, n.sn, n.forbid)
                  + lastRowCondition(QStringLiteral("a"), QStringLiteral("<"));
    args << opening << opening << opening << f.from << n.type << f.from << f.from;
    if (f.byPartner) {
        sql += QStringLiteral(" and a.k_ghskh=?");
        args << f.partnerSn;
    }
    // In this part hideZero drops only a zero opening row.
    if (f.hideZero)
        sql += QStringLiteral(" and ") + kNonZero.arg(QStringLiteral("a.k_ljje"));
    // The second part gives the period's own rows, from the first day through the end of the last.
    sql += QStringLiteral(" union all select a.id,a.k_ghskh,a.a_name,a.u_sn,a.k_fkfs,a.k_sfje,a.k_yhje,a.k_qcje,a.k_ljje,"
                          "a.k_yfje,a.k_type,a.k_djlx,a.k_djtxt,a.k_note,a.k_flag,a.k_rq,a.gl_djh,b.%1,2 as dsort "
                          "from jxc_ysyfk a,%2 b where a.k_ghskh=b.%3 and b.%4=0 and a.k_type=? and a.k_rq>=? and a.k_rq<=?")
               .arg(n.name, n.table, n.sn, n.forbid);
    args << n.type << f.from << to;
    if (f.byPartner) {
        sql += QStringLiteral(" and a.k_ghskh=?");
        args << f.partnerSn;
    }
    if (f.hideZero) {
        // the partner's balance at the end of the period is not 0
        sql += QStringLiteral(" and exists (select 1 from jxc_ysyfk e where e.k_type=a.k_type and e.k_ghskh=a.k_ghskh "
                              "and e.k_rq<=? and ")
               + kNonZero.arg(QStringLiteral("e.k_ljje")) + QStringLiteral(" and ")
               + lastRowCondition(QStringLiteral("e"), QStringLiteral("<=")) + QStringLiteral(")");
        // One end-of-day limit is for e.k_rq<=? and one is for the lastRowCondition inside it.
        args << to << to;
    }
    sql += QStringLiteral(") t order by k_ghskh,k_rq,dsort,id");
    openQuery(q, sql, args);
}

void openLedgerSummary(TPartnerKind kind, const TLedgerViewFilter& f, bool allPartners, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Yskhz"));
    const Names n = names(kind);
    const QString to = endOfDay(f.to);
    const QString op = gSession.a_name;
    SqlArgs args;
    QString sql = QStringLiteral("select * from (");
    // The fill lists partners with an opening balance but no row in the period, so the summary
    // still shows them with zero movement, opening and closing both taking that k_ljje. These rows
    // are kept under the operator's name, cleared and written in their own committed unit before
    // the select reads them.
    if (allPartners) {
        // the partners that did not move: the operator's own work rows, written again
        TWriteUnit w({QStringLiteral("jxc_jxchz")});
        execSql(QStringLiteral("delete from jxc_jxchz where a_name=?"), {op});
        QString fill = QStringLiteral("insert into jxc_jxchz (g_sn,hz_rkzje,hz_ckzje,hz_glkc,hz_glkczje,a_name) "
                                      "select x.k_ghskh,0,0,x.k_ljje,x.k_ljje,cast(? as varchar(32)) from jxc_ysyfk x "
                                      "where x.k_type=? and x.k_rq<? and ")
                       + lastRowCondition(QStringLiteral("x"), QStringLiteral("<"))
                       + QStringLiteral(" and x.k_ghskh not in (select k_ghskh from jxc_ysyfk where k_type=? and k_rq>=? "
                                        "and k_rq<=?)");
        // Arguments follow the placeholders: operator, kind, the from date for x.k_rq<?, the from
        // date for lastRowCondition, then kind, from and end for the not-in list.
        SqlArgs fillArgs{op, n.type, f.from, f.from, n.type, f.from, to};
        if (f.byPartner) {
            fill += QStringLiteral(" and x.k_ghskh=?");
            fillArgs << f.partnerSn;
        }
        if (f.hideZero)
            fill += QStringLiteral(" and ") + kNonZero.arg(QStringLiteral("x.k_ljje"));
        execSql(fill, fillArgs);
        w.commit();
        sql += QStringLiteral("select a.%1,b.g_sn as k_ghskh,b.hz_glkc as qcje,b.hz_rkzje as yfje,b.hz_ckzje as sfje,"
                              "b.hz_glkczje as wfje from %2 a,jxc_jxchz b where a.%3=b.g_sn and b.a_name=? union ")
                   .arg(n.name, n.table, n.sn);
        args << op;
    }
    // The main part takes each partner moving in the period, with its sums of k_yfje and k_sfje
    // and its opening balance (0 when there is no earlier row). closing = opening + yfje - sfje,
    // for example 100 + 50 - 30 = 120.
    sql += QStringLiteral("select distinct a.%1,m.k_ghskh,coalesce(o.qcje,0) as qcje,m.yfje,m.sfje,"
                          "coalesce(o.qcje,0)+m.yfje-m.sfje as wfje from %2 a inner join "
                          "(select k_ghskh,sum(k_yfje) as yfje,sum(k_sfje) as sfje from jxc_ysyfk where k_type=? "
                          "and k_rq>=? and k_rq<=?")
               .arg(n.name, n.table);
    args << n.type << f.from << to;
    if (f.byPartner) {
        sql += QStringLiteral(" and k_ghskh=?");
        args << f.partnerSn;
    }
    sql += QStringLiteral(" group by k_ghskh) m on a.%1=m.k_ghskh left outer join (select x.k_ghskh,x.k_ljje as qcje "
                          "from jxc_ysyfk x where x.k_type=? and x.k_rq<? and ")
               .arg(n.sn)
           + lastRowCondition(QStringLiteral("x"), QStringLiteral("<"))
           + QStringLiteral(") o on m.k_ghskh=o.k_ghskh where a.%1=0").arg(n.forbid);
    // These are the kind and from date for the opening subquery, then the from date again for its
    // lastRowCondition.
    args << n.type << f.from << f.from;
    sql += QStringLiteral(") t");
    // Here hideZero tests the closing balance of both parts of the union.
    if (f.hideZero)
        sql += QStringLiteral(" where ") + kNonZero.arg(QStringLiteral("wfje"));
    sql += QStringLiteral(" order by k_ghskh");
    openQuery(q, sql, args);
}

bool ledgerRowHasDocument(TPartnerKind kind, const QString& number)
{
    // Prefixes match case-sensitively. A customer row opens sale and sales-return documents; a
    // supplier row opens purchase and purchase-return ones.
    const QString p = number.left(2);
    if (kind == TPartnerKind::Customer)
        return p == QLatin1String("XS") || p == QLatin1String("XT");
    return p == QLatin1String("CJ") || p == QLatin1String("CT");
}

void openLedgerDocumentLines(TPartnerKind kind, const QString& number)
{
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_GoodsList"));
    // Any other row closes the lines query, so the lines of an earlier row are not left on show.
    if (!ledgerRowHasDocument(kind, number)) {
        q->close();
        return;
    }
    openQuery(q, QStringLiteral("select * from jxc_goodslist where gl_djh=? order by id"), {number});
}

TDocPrintJob ledgerDocumentPrintJob(TPartnerKind kind, const QString& number)
{
    if (!ledgerRowHasDocument(kind, number))
        return {};
    const QString p = number.left(2);
    if (p == QLatin1String("XS"))
        return documentPrintJob(number, p, QStringLiteral("spxs"), gTemplates.spxsTemplate, true);
    if (p == QLatin1String("XT"))
        return documentPrintJob(number, p, QStringLiteral("xsth"), gTemplates.xsthTemplate, true);
    // Purchases pick their template by gSession.canSeeJj, while sales take theirs from gTemplates.
    if (p == QLatin1String("CJ"))
        return documentPrintJob(number, p, QStringLiteral("cgjh"),
                                gSession.canSeeJj ? QStringLiteral("cgjh.fr3") : QStringLiteral("cgjh2.fr3"), true);
    // Only CT reaches this line: ledgerRowHasDocument passed just CJ and CT for suppliers and XS
    // and XT for customers, and the others returned above.
    return documentPrintJob(number, p, QStringLiteral("cgth"),
                            gSession.canSeeJj ? QStringLiteral("cgth.fr3") : QStringLiteral("cgth2.fr3"), true);
}

TListPrint ledgerListPrint(TPartnerKind kind, bool summary, const QString& from, const QString& to)
{
    const bool customer = kind == TPartnerKind::Customer;
    TListPrint p;
    if (summary) {
        p.templateFile = customer ? QStringLiteral("yshzb.fr3") : QStringLiteral("yfkhzb.fr3");
        p.dataSet = QStringLiteral("frxDBDataset2");
    } else {
        p.dataSet = customer ? QStringLiteral("yskmxb") : QStringLiteral("yfkmxb");
        p.templateFile = p.dataSet + QStringLiteral(".fr3");
    }
    // Dates are wrapped in single quotes before they are handed over as report variables.
    p.variables[QStringLiteral("date1")] = QLatin1Char('\'') + from + QLatin1Char('\'');
    p.variables[QStringLiteral("date2")] = QLatin1Char('\'') + to + QLatin1Char('\'');
    return p;
}

int recomputePartnerBalances(TPartnerKind kind, bool onePartner, const QString& partnerSn, const QString& fromDate,
                             const std::function<void(int, int)>& progress)
{
    const Names n = names(kind);
    // One write unit over the ledger and the partner table covers every partner's recalculation
    // and is committed only after the last one.
    TWriteUnit w({QStringLiteral("jxc_ysyfk"), n.table});
    // The single-partner list has one entry, or none when the number is unknown. Either list is in
    // id order.
    const QList<QString> partners =
        onePartner ? PreparedSql(QStringLiteral("select %1 from %2 where %1=? order by id").arg(n.sn, n.table))
                         .column<QString>({partnerSn})
                   : PreparedSql(QStringLiteral("select %1 from %2 order by id").arg(n.sn, n.table)).column<QString>();
    PartnerBalanceRecalc recalc;
    int done = 0;
    for (const QString& sn : partners) {
        recalc.run(sn, n.type, fromDate);
        ++done;
        if (progress)
            progress(done, partners.size());
    }
    w.commit();
    return done;
}
