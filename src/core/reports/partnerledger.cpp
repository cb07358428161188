#include "core/reports/partnerledger.h"

#include "core/ledger/ledger.h"
#include "core/admin/session.h"
#include "core/db/sqlquery.h"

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

// The partner's last ledger row dated before the limit (its latest date, on it the largest id):
// one backwards seek on (k_type,k_ghskh,k_rq,id). Parameters: the kind, the date limit; the
// partner's code is the expression sn, the comparison op ("<" or "<="); col the column read.
QString lastRowBefore(const QString& col, const QString& sn, const QString& op)
{
    return QStringLiteral("(select l.%1 from jxc_ysyfk l where l.k_type=? and l.k_ghskh=%2 and l.k_rq%3? "
                          "order by l.k_rq desc,l.id desc limit 1)")
        .arg(col, sn, op);
}

QString endOfDay(const QString& date)
{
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
    return kind == TPartnerKind::Customer ? customer : supplier;
}

TSelect ledgerDetailSelect(TPartnerKind kind, const TLedgerViewFilter& f)
{
    const Names n = names(kind);
    const QString opening = ledgerTexts(kind).openingText;
    const QString to = endOfDay(f.to);
    SqlArgs args;
    // the opening rows: per enabled partner the one row its balance stands on before the period.
    // Their constants are cast to the types of the ledger's columns on both engines (text, double
    // precision, bigint): with the same types on both sides SQLite merges the two parts in the order
    // of the ledger index instead of sorting the rest of the period for every page, and a server
    // takes a page's condition into each part, down to the ledger index.
    QString sql = QStringLiteral(
                      "select * from (select a.id,b.%4 as k_ghskh,cast('' as text) as a_name,"
                      "cast('' as text) as u_sn,cast(? as text) as k_fkfs,"
                      "cast(0 as double precision) as k_sfje,cast(0 as double precision) as k_yhje,a.k_ljje as k_qcje,"
                      "a.k_ljje,cast(0 as double precision) as k_yfje,cast('' as text) as k_type,"
                      "cast(? as text) as k_djlx,cast(? as text) as k_djtxt,cast('' as text) as k_note,"
                      "cast(0 as bigint) as k_flag,cast(? as text) as k_rq,cast('' as text) as gl_djh,"
                      "b.%1,1 as dsort from %2 b,jxc_ysyfk a "
                      "where b.%3=0 and a.id=")
                      .arg(n.name, n.table, n.forbid, n.sn)
                  + lastRowBefore(QStringLiteral("id"), QStringLiteral("b.") + n.sn, QStringLiteral("<"));
    args << opening << opening << opening << f.from << n.type << f.from;
    if (f.byPartner) {
        sql += QStringLiteral(" and b.%1=?").arg(n.sn);
        args << f.partnerSn;
    }
    if (f.hideZero)
        sql += QStringLiteral(" and ") + kNonZero.arg(QStringLiteral("a.k_ljje"));
    // the period's rows: partner by partner in the order of their codes, each partner's off the
    // ledger index by its code and the dates (cross join: SQLite keeps the partners outside; a
    // server plans the join freely). The partner's code is taken from the partner (the same text):
    // a page's condition on it then picks the partners, and each partner's rows stay one seek.
    sql += QStringLiteral(" union all select a.id,b.%3 as k_ghskh,a.a_name,a.u_sn,a.k_fkfs,a.k_sfje,a.k_yhje,a.k_qcje,a.k_ljje,"
                          "a.k_yfje,a.k_type,a.k_djlx,a.k_djtxt,a.k_note,a.k_flag,a.k_rq,a.gl_djh,b.%1,2 as dsort "
                          "from %2 b cross join jxc_ysyfk a where b.%4=0 and a.k_type=? and a.k_ghskh=b.%3 "
                          "and a.k_rq>=? and a.k_rq<=?")
               .arg(n.name, n.table, n.sn, n.forbid);
    args << n.type << f.from << to;
    if (f.byPartner) {
        sql += QStringLiteral(" and b.%1=?").arg(n.sn);
        args << f.partnerSn;
    }
    if (f.hideZero) {
        // the partner's balance at the end of the period is not 0: asked once per partner
        sql += QStringLiteral(" and ")
               + kNonZero.arg(lastRowBefore(QStringLiteral("k_ljje"), QStringLiteral("b.") + n.sn, QStringLiteral("<=")));
        args << n.type << to;
    }
    sql += QStringLiteral(") t");
    TSelect s;
    s.sql = sql;
    s.args = args;
    // an opening row carries the id of a row before the period, so the id alone is unique
    s.order = {{QStringLiteral("k_ghskh"), false, false}, {QStringLiteral("k_rq"), false, false},
               {QStringLiteral("dsort"), false, false}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_ysyfk"), n.table};
    return s;
}

void openLedgerDetail(TPartnerKind kind, const TLedgerViewFilter& f, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Ysk"));
    const TSelect s = ledgerDetailSelect(kind, f);
    openQuery(q, s.sql + QStringLiteral(" order by k_ghskh,k_rq,dsort,id"), s.args);
}

TSelect ledgerSummarySelect(TPartnerKind kind, const TLedgerViewFilter& f, bool allPartners)
{
    const Names n = names(kind);
    const QString to = endOfDay(f.to);
    const QString op = gSession.a_name;
    SqlArgs args;
    QString sql = QStringLiteral("select * from (");
    if (allPartners) {
        // the partners that did not move: the operator's own work rows, written again (no change
        // notice: no other list shows them). They carry the ledger's partner type as their flag:
        // the list reads them page by page, so 进销存汇总 and the other side's summary, which
        // share the operator's work table, must neither delete nor list them.
        TransactionGuard w;
        execSql(QStringLiteral("delete from jxc_jxchz where a_name=? and hz_flag=?"), {op, n.type});
        QString fill = QStringLiteral("insert into jxc_jxchz (g_sn,hz_rkzje,hz_ckzje,hz_glkc,hz_glkczje,a_name,hz_flag) "
                                      "select x.k_ghskh,0,0,x.k_ljje,x.k_ljje,cast(? as varchar(32)),"
                                      "cast(? as varchar(4)) from "
                                      "(select distinct %1 as sn from %2) p,jxc_ysyfk x where x.id=")
                           .arg(n.sn, n.table)
                       + lastRowBefore(QStringLiteral("id"), QStringLiteral("p.sn"), QStringLiteral("<"))
                       + QStringLiteral(" and not exists (select 1 from jxc_ysyfk y where y.k_type=? and y.k_ghskh=p.sn "
                                        "and y.k_rq>=? and y.k_rq<=?)");
        SqlArgs fillArgs{op, n.type, n.type, f.from, n.type, f.from, to};
        if (f.byPartner) {
            fill += QStringLiteral(" and p.sn=?");
            fillArgs << f.partnerSn;
        }
        if (f.hideZero)
            fill += QStringLiteral(" and ") + kNonZero.arg(QStringLiteral("x.k_ljje"));
        execSql(fill, fillArgs);
        w.commit();
        sql += QStringLiteral("select a.%1,b.g_sn as k_ghskh,b.hz_glkc as qcje,b.hz_rkzje as yfje,b.hz_ckzje as sfje,"
                              "b.hz_glkczje as wfje from %2 a,jxc_jxchz b where a.%3=b.g_sn and b.a_name=? and b.hz_flag=? union ")
                   .arg(n.name, n.table, n.sn);
        args << op << n.type;
    }
    // the movers: per enabled partner its rows of the period (off the ledger index by its code and
    // the dates; cross join: SQLite keeps the partners outside) and the balance it started from
    sql += QStringLiteral("select distinct %1,k_ghskh,qcje,yfje,sfje,qcje+yfje-sfje as wfje from "
                          "(select a.%1,a.%2 as k_ghskh,coalesce(")
               .arg(n.name, n.sn)
           + lastRowBefore(QStringLiteral("k_ljje"), QStringLiteral("a.") + n.sn, QStringLiteral("<"))
           + QStringLiteral(",0) as qcje,sum(y.k_yfje) as yfje,sum(y.k_sfje) as sfje from %1 a cross join jxc_ysyfk y "
                            "where a.%2=0 and y.k_type=? and y.k_ghskh=a.%3 and y.k_rq>=? and y.k_rq<=?")
                 .arg(n.table, n.forbid, n.sn);
    args << n.type << f.from << n.type << f.from << to;
    if (f.byPartner) {
        sql += QStringLiteral(" and a.%1=?").arg(n.sn);
        args << f.partnerSn;
    }
    sql += QStringLiteral(" group by a.id,a.%1,a.%2) s) t").arg(n.name, n.sn);
    if (f.hideZero)
        sql += QStringLiteral(" where ") + kNonZero.arg(QStringLiteral("wfje"));
    TSelect s;
    s.sql = sql;
    s.args = args;
    s.order = {};
    s.key = QStringLiteral("k_ghskh"); // one row per partner
    s.tables = {QStringLiteral("jxc_ysyfk"), n.table};
    return s;
}

void openLedgerSummary(TPartnerKind kind, const TLedgerViewFilter& f, bool allPartners, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Yskhz"));
    const TSelect s = ledgerSummarySelect(kind, f, allPartners);
    openQuery(q, s.sql + QStringLiteral(" order by k_ghskh"), s.args);
}

bool ledgerRowHasDocument(TPartnerKind kind, const QString& number)
{
    const QString p = number.left(2);
    if (kind == TPartnerKind::Customer)
        return p == QLatin1String("XS") || p == QLatin1String("XT");
    return p == QLatin1String("CJ") || p == QLatin1String("CT");
}

void openLedgerDocumentLines(TPartnerKind kind, const QString& number)
{
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_GoodsList"));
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
    if (p == QLatin1String("CJ"))
        return documentPrintJob(number, p, QStringLiteral("cgjh"),
                                gSession.canSeeJj ? QStringLiteral("cgjh.fr3") : QStringLiteral("cgjh2.fr3"), true);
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
    p.variables = listPrintVariables(from, to, true);
    return p;
}

int recomputePartnerBalances(TPartnerKind kind, bool onePartner, const QString& partnerSn, const QString& fromDate,
                             const std::function<void(int, int)>& progress)
{
    const Names n = names(kind);
    TWriteUnit w({QStringLiteral("jxc_ysyfk"), n.table});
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
