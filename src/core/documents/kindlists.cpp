/*
 * Builds the SQL statements of the pending and query tabs from a document kind's table and column
 * names, then opens them on the caller's shared query. Each statement leaves its `?` placeholders
 * to the caller, so a caller's bound values must follow the placeholder order of the statement.
 * The partner-match helpers and the outstanding-amount expression are pieces that the list
 * statements paste in. The department summary is the only function that builds its own bound
 * values.
 */
#include "core/documents/kindlists.h"

#include "core/db/dbo.h"
#include "core/documents/inboundrules.h"

namespace {

// Joins one `like` test per column with `or` and wraps the group in parentheses so that it stays
// one term inside the surrounding `and` chain. Each column takes one bound value, so two columns
// give "(x like ? escape '\' or y like ? escape '\')" and need two patterns.
QString likeAny(const QStringList& columns)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << c + QStringLiteral(" like ? escape '\\'");
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// payable - paid (- discount) of header alias a.
QString outstanding(const TDocKind& k)
{
    // `coalesce` makes a null amount count as 0. For example, payable 100, paid 60 and discount 5
    // give 35.
    QString e = QStringLiteral("coalesce(a.%1,0)-coalesce(a.%2,0)").arg(k.column("yfje"), k.column("sfje"));
    if (!k.discountColumn.isEmpty())
        e += QStringLiteral("-coalesce(a.%1,0)").arg(k.discountColumn);
    return e;
}

} // namespace

QString partnerCodeMatch(const TDocKind& k, const QString& alias)
{
    // Code, name and short code are tested in that order, so a caller binds one pattern per
    // column, three in all.
    return likeAny({alias + QLatin1Char('.') + k.partnerColumn, alias + QLatin1Char('.') + k.partnerName,
                    alias + QLatin1Char('.') + k.partnerShort});
}

QString partnerNameMatch(const TDocKind& k, const QString& alias)
{
    return likeAny({alias + QLatin1Char('.') + k.partnerName, alias + QLatin1Char('.') + k.partnerShort,
                    alias + QLatin1Char('.') + k.partnerColumn});
}

void openKindPending(const TDocKind& k, const QString& partnerCondition, const QString& order, const SqlArgs& args,
                     TSharedQuery* q)
{
    // Status 0 selects pending headers. The two trailing placeholders take the key for the number
    // and for the note, after the values of partnerCondition.
    openQuery(q,
              QStringLiteral("select a.*,b.%1,%2 as wfje from %3 a,%4 b where a.%5=b.%5 and a.%6=0 and %7 "
                             "and (a.gl_djh like ? escape '\\' or a.%8 like ? escape '\\') order by %9")
                  .arg(k.partnerName, outstanding(k), k.header, k.partnerTable, k.partnerColumn, k.statusColumn,
                       partnerCondition, k.noteColumn, order),
              args);
}

QString kindPendingPartnerName(const TDocKind& k, const QString& number)
{
    // When several header rows share the number, the one with the lowest id supplies the partner.
    return getSqlValue(QStringLiteral("select b.%1 from %2 a,%3 b where a.%4=b.%4 and a.gl_djh=? order by a.id limit 1")
                           .arg(k.partnerName, k.header, k.partnerTable, k.partnerColumn),
                       {number});
}

void openKindDocList(const TDocKind& k, const QString& moreColumns, const QString& label,
                     const QString& partnerCondition, const SqlArgs& args, TSharedQuery* q)
{
    // Status 1 selects audited headers. `%1` and `%3` each appear twice, for the join column and
    // for both date bounds. The placeholder order is from, to, then those of partnerCondition.
    const QString sql =
        QStringLiteral("select a.gl_djh as djh,a.%1%2,a.%3 as rq,a.%4 as yfje,a.%5 as sfje,(%6) as wfje,a.%7 as yhje,%8,"
                       "a.%9 as dnote,a.a_name,b.%10,b.%11,'1' as dsort,a.%12,a.%13,a.gl_djh2 from %14 a,%15 b "
                       "where a.%1=b.%1 and a.%16=1 and a.%3>=? and a.%3<=? and %17 order by a.%3 desc,a.gl_djh desc")
            .arg(k.partnerColumn, moreColumns, k.dateColumn, k.column("yfje"), k.column("sfje"), outstanding(k),
                 k.discountColumn, label, k.noteColumn)
            .arg(k.partnerName, k.partnerShort, k.column("checker"), k.column("chkrq"), k.header, k.partnerTable,
                 k.statusColumn, partnerCondition);
    openQuery(q, sql, args);
}

void openReturnKindDocList(const TDocKind& k, const QString& label, const SqlArgs& args, TSharedQuery* q)
{
    // The key's three placeholders come before the date ones, so the bound values are key, key,
    // key, from, to. The second `arg` call fills `%10` to `%12`.
    openQuery(q,
              QStringLiteral("select a.*,%1 as wfje,a.%2 as yfje,a.%3 as sfje,b.%4,b.%5,'%6' as gtype,0 as yhje from %7 a,"
                             "%8 b where a.%9=b.%9 and a.%10=1 and %11 and a.%12>=? and a.%12<=? order by a.gl_djh desc")
                  .arg(outstanding(k), k.column("yfje"), k.column("sfje"), k.partnerName, k.partnerShort, label, k.header,
                       k.partnerTable, k.partnerColumn)
                  .arg(k.statusColumn,
                       likeAny({QStringLiteral("a.gl_djh"), QStringLiteral("b.") + k.partnerName,
                                QStringLiteral("b.") + k.partnerShort}),
                       k.dateColumn),
              args);
}

void openKindGoodsSummary(const TDocKind& k, const QString& lineAlias, const QString& headerAlias, const QString& where,
                          const QString& orderColumn, const SqlArgs& args, TSharedQuery* q)
{
    // The inner select sums quantity and amount per goods over the joined lines, headers and
    // partner alias `e`. The caller's where must supply every join and filter itself, because the
    // statement adds none.
    openQuery(q,
              QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.g_kc,a.gg_name,a.color_name,a.g_sccs,a.g_bz,b.sl,b.zje "
                             "from jxc_goods a,(select %1.g_sn,sum(%1.%2) as sl,sum(%1.%3) as zje from %4 %1,%5 %6,%7 e "
                             "where %8 group by %1.g_sn) b where a.g_sn=b.g_sn order by a.%9")
                  .arg(lineAlias, k.lineBaseQty, k.lineAmount, k.lines, k.header, headerAlias, k.partnerTable, where,
                       orderColumn),
              args);
}

void openReturnKindGoodsSummary(const TDocKind& k, const SqlArgs& args, TSharedQuery* q)
{
    // The placeholder order here is from, to, then the key three times. The summary is ordered by
    // the goods' id.
    const QString where = QStringLiteral("c.gl_djh=d.gl_djh and d.%1=e.%1 and d.%2=1 and d.%3>=? and d.%3<=? and %4")
                              .arg(k.partnerColumn, k.statusColumn, k.dateColumn,
                                   likeAny({QStringLiteral("d.gl_djh"), QStringLiteral("e.") + k.partnerName,
                                            QStringLiteral("e.") + k.partnerShort}));
    openKindGoodsSummary(k, QStringLiteral("c"), QStringLiteral("d"), where, QStringLiteral("id"), args, q);
}

void openReturnLedgerRows(const TDocKind& k, bool oneGoods, const SqlArgs& args, TSharedQuery* q)
{
    // Quantity and amount are negated to give the return its sign. When `oneGoods` is set, the
    // `g_sn=?` placeholder comes first, so the goods code is bound ahead of the key.
    openQuery(q,
              QStringLiteral("select *,(-1*gl_sl) as sl,(-1*gl_zje) as zje from jxc_goodslist where gl_flag='%1'%2 "
                             "and (gl_djh like ? escape '\\' or ghs_name like ? escape '\\') and gl_kdrq>=? and gl_kdrq<=? "
                             "order by id")
                  .arg(k.ledgerFlag, oneGoods ? QStringLiteral(" and g_sn=?") : QString()),
              args);
}

void openDeptKindGoodsSummary(const TDocKind& k, const QString& lineSign, const QString& from, const QString& to,
                              const QString& dept, const QString& key, TSharedQuery* q)
{
    // The key pattern is built once and bound for code, name and short code alike.
    const QString kp = typedContains(key);
    // Flag, from and end-of-day to match the first three placeholders of the inner select.
    SqlArgs args{k.flag, from, endOfDayText(to)};
    // Appends the department pattern only when a department is given, so its value must go in
    // before the key patterns, matching the clause's place ahead of the key test.
    const QString clause = deptNameClause(QStringLiteral("c.de_name"), dept, args);
    args << kp << kp << kp;
    // With `lineSign` "m.sc_flag*", each sum becomes `sum(m.sc_flag*m.<qty>)`. Each line is
    // multiplied by its own flag.
    openQuery(q,
              QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sccs,c.de_name,b.de_sn,"
                             "b.zsl,b.zje from jxc_goods a,(select m.g_sn,n.de_sn,sum(%1m.%2) as zsl,sum(%1m.%3) as zje "
                             "from %4 m,%5 n where m.gl_djh=n.gl_djh and n.%6=? and n.%7=1 and n.%8>=? and n.%8<=? "
                             "group by m.g_sn,n.de_sn) b,jxc_dept c where a.g_sn=b.g_sn and b.de_sn=c.de_sn%9 "
                             "and (a.g_sn like ? escape '\\' or a.g_name like ? escape '\\' or a.g_jm like ? escape '\\') "
                             "order by b.de_sn,a.g_sn")
                  .arg(lineSign, k.lineBaseQty, k.lineAmount, k.lines, k.header, k.column("flag"), k.statusColumn,
                       k.dateColumn, clause),
              args);
}
