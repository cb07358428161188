/*
 * Builds the statement windows over the stock ledger jxc_goodslist: receiving, delivery, gross
 * profit and delivery cost. statementListing turns a TStatementFilter into a TSelect. The
 * documents view filters ledger rows by period, category, key, partner or department and flag, and
 * pages by id, newest first. The summary view, offered only for gross profit and delivery cost,
 * first groups the period into a temporary work table of the connection through buildSummary and
 * then pages along each row's place id2, so each call of statementListing for a summary regroups.
 * The other functions supply the filter captions and flags, the columns and their visibility
 * rules, the partners panel query, and the print jobs.
 */
#include "core/reports/statements.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/db/pagedquery.h"
#include "core/admin/session.h"
#include "core/reports/stockquery.h"
#include "core/common/text.h"

namespace {

// Turns a UTF-16 literal into a QString.
QString S(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// The kinds of ledger rows a statement lists: with no partner, with a supplier or customer, with
// a department.
struct TStatementFlags
{
    QStringList all;
    QStringList partner;
    QStringList department;
};

// The default branch serves delivery and delivery cost alike. For receiving, supplier rows are cj
// and ct, department rows sc and st.
TStatementFlags flagsOf(TStatementKind kind)
{
    switch (kind) {
    case TStatementKind::Receiving:
        return {{"cj", "sc", "ct", "st"}, {"cj", "ct"}, {"sc", "st"}};
    case TStatementKind::GrossProfit:
        return {{"xs", "xt"}, {"xs", "xt"}, {"xs", "xt"}};
    default:
        return {{"xs", "ly", "xt", "lt"}, {"xs", "xt"}, {"ly", "lt"}};
    }
}

// One placeholder per flag: ["cj","ct"] on x.gl_flag gives " and (x.gl_flag=? or x.gl_flag=?)" and
// appends "cj" and "ct" to args.
QString flagCondition(const QString& column, const QStringList& flags, SqlArgs& args)
{
    QStringList parts;
    for (const QString& f : flags) {
        parts << column + QStringLiteral("=?");
        args << f;
    }
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// The partner condition: the kinds of the partner's rows and the partner itself.
QString partnerCondition(TStatementKind kind, const QString& alias, const QString& partner, SqlArgs& args)
{
    // With no partner every kind of row is listed and no partner condition is added.
    const TStatementFlags flags = flagsOf(kind);
    const QString flag = alias + QStringLiteral("gl_flag");
    if (partner.isEmpty())
        return flagCondition(flag, flags.all, args);
    // A code beginning with 'd' is a department, as the partners panel names them ('d'||de_sn),
    // except in gross profit, which has no departments. "d03" restricts to the department flags
    // and compares ghs_sn with "03", the code without its prefix.
    const bool department = kind != TStatementKind::GrossProfit && partner.startsWith(u'd');
    QString sql = flagCondition(flag, department ? flags.department : flags.partner, args);
    sql += QStringLiteral(" and ") + alias + QStringLiteral("ghs_sn=?");
    args << (department ? partner.mid(1) : partner);
    return sql;
}

QString keyCondition(const QStringList& fields, const QString& key, SqlArgs& args)
{
    // The key is trimmed and passed through safeText; when nothing remains, no condition is added.
    const QString k = safeText(key.trimmed());
    if (k.isEmpty())
        return {};
    QStringList parts;
    for (const QString& f : fields) {
        // Each field gets its own containment test and its own argument, joined by or.
        parts << containsCondition(f);
        args << containsArgument(k);
    }
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString categoryCondition(TStatementKind kind, const QString& column, const QString& category, SqlArgs& args)
{
    if (category.isEmpty())
        return {};
    // The backslash is escaped first so that the escapes added for % and _ are not doubled; "01_a"
    // becomes the pattern "01\_a%".
    if (kind == TStatementKind::GrossProfit) {
        // the category and every category below it
        QString t = category;
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        args << t + QLatin1Char('%');
        return QStringLiteral(" and ") + column + QStringLiteral(" like ? escape '\\'");
    }
    // Other kinds match the category code exactly, without its sub-categories.
    args << category;
    return QStringLiteral(" and ") + column + QStringLiteral("=?");
}

QString profitRate(const QString& profit, const QString& amount)
{
    // A percentage: profit 25 on amount 200 gives 12.5; a zero amount gives 0 instead of a
    // division by zero.
    return QStringLiteral("case when %2<>0 then %1*100.0/%2 else 0 end").arg(profit, amount);
}

// The summaries' work rows live in a temporary table of the connection, one for each summary: a
// search of a year groups some 150,000 rows, which then need not be written into the account set
// (nor deleted from it at the next search), and no other program sees them. Made on first use on
// each connection. A row's place in its list is its key id2, numbered as the rows are written in
// the list's order (later searches number on, above the rows deleted); a page is a walk along the
// key. A row names the goods, category and customer rows it was listed with (g_id, gc_id, kh_id),
// so that its page shows it once, as it was listed.
QString summaryRowsTable(TStatementKind kind)
{
    const QString table = kind == TStatementKind::GrossProfit ? QStringLiteral("tmp_tjhz_ml") : QStringLiteral("tmp_tjhz_fh");
    // figures as the program's doubles on both engines: a server's numeric would cost a conversion
    // of every figure on the way in and out
    const SqlEngine engine = sqlEngine(accountDb());
    // The id2 column takes the engine's counter type, the codes varchar(32), the four figures the
    // numeric mapping and the three row references int.
    execSql(QStringLiteral("create temporary table if not exists %1 (id2 %2,g_sn %3,hz_txt1 %3,hz_kc %4,hz_kczje %4,"
                           "hz_rksl %4,hz_rkzje %4,g_id %5,gc_id %5,kh_id %5)")
                .arg(table, dialectColumnType(QStringLiteral("Counter"), engine),
                     dialectColumnType(QStringLiteral("varchar(32)"), engine),
                     dialectColumnType(QStringLiteral("numeric(28,8)"), engine),
                     dialectColumnType(QStringLiteral("int"), engine)));
    return table;
}

// The period's rows of the listed kinds summed by goods and the partner column: with neither a
// partner nor a key, the goods in number order drive the ledger's goods index, which carries the
// figures and the partner (each code once, by its first goods row), so a year is read off that
// index alone; a partner's rows come off the partner index, a key's need the ledger rows.
QString summaryGroups(TStatementKind kind, const TStatementFilter& f, const QString& partnerColumn, const QString& figures,
                      const QStringList& keyFields, SqlArgs& args)
{
    // The goods-driven form is taken only when neither a partner nor a key is given. The subselect
    // on min(d.id) keeps one goods row per code, so a code entered twice is not counted twice.
    const bool byGoods = f.partner.isEmpty() && safeText(f.key.trimmed()).isEmpty();
    QString sql;
    if (byGoods) {
        sql = QStringLiteral("select n.g_sn,x.%1,%2 from jxc_goods n cross join jxc_goodslist x where "
                             "n.id=(select min(d.id) from jxc_goods d where d.g_sn=n.g_sn) and x.g_sn=n.g_sn and "
                             "x.gl_kdrq>=? and x.gl_kdrq<=?")
                  .arg(partnerColumn, figures);
    } else {
        sql = QStringLiteral("select x.g_sn,x.%1,%2 from jxc_goodslist x where x.gl_kdrq>=? and x.gl_kdrq<=?")
                  .arg(partnerColumn, figures);
    }
    // The whole of the to day counts. The date arguments go in first, then the partner and key
    // arguments, matching the order of their placeholders.
    args << f.from << f.to + QStringLiteral(" 23:59:59");
    sql += partnerCondition(kind, QStringLiteral("x."), f.partner, args);
    QStringList fields;
    for (const QString& k : keyFields)
        fields << QStringLiteral("x.") + k;
    sql += keyCondition(fields, f.key, args);
    // Grouped by the goods row's code in the goods-driven form, by the ledger row's code
    // otherwise, and always by the partner column.
    return sql + QStringLiteral(" group by %1.g_sn,x.%2").arg(byGoods ? QStringLiteral("n") : QStringLiteral("x"), partnerColumn);
}

// Groups the period's rows by goods and partner into the work rows, in one transaction (delete,
// then fill), written in the list's order so that each gets its place (id2): the gross profit's by
// goods number descending and customer name, the delivery cost's by goods number and partner name.
// Returns the work rows' table.
QString buildSummary(TStatementKind kind, const TStatementFilter& f)
{
    // the connection's own scratch rows: no other list shows them, so no change notice goes out
    const QString table = summaryRowsTable(kind);
    // The inner select's arguments are appended first and the category's after, matching where
    // their placeholders stand in the statement.
    SqlArgs args;
    QString sql;
    if (kind == TStatementKind::GrossProfit) {
        const QString inner = summaryGroups(kind, f, QStringLiteral("ghs_sn"),
                                            QStringLiteral("sum(x.gl_zcb) as glzcb,sum(x.gl_sl) as zsl,"
                                                           "sum(x.gl_zje) as zje,sum(x.gl_lr) as zlr"),
                                            {QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("g_jm"),
                                             QStringLiteral("ck_name")},
                                            args);
        // groups whose partner is not a customer drop out through the join
        sql = QStringLiteral("insert into %1 (g_sn,hz_txt1,hz_kc,hz_kczje,hz_rksl,hz_rkzje,g_id,gc_id,kh_id) "
                             "select d.g_sn,d.ghs_sn,d.glzcb,d.zsl,d.zje,d.zlr,a.id,b.id,c.id from jxc_goods a,"
                             "jxc_goodsclass b,jxc_khxx c,(").arg(table) +
              inner + QStringLiteral(") d where a.gc_sn=b.gc_sn and a.g_sn=d.g_sn and c.kh_sn=d.ghs_sn");
        sql += categoryCondition(kind, QStringLiteral("b.gc_sn"), f.category, args);
        // Within one goods code, rows without a customer name come first; the code|partner key
        // breaks remaining ties so that the written order, and with it id2, is fixed.
        sql += QStringLiteral(" order by d.g_sn desc,case when c.kh_name is null then 0 else 1 end,c.kh_name,"
                              "d.g_sn||'|'||d.ghs_sn");
    } else {
        const QString inner = summaryGroups(kind, f, QStringLiteral("ghs_name"),
                                            QStringLiteral("sum(x.gl_sl) as zsl,sum(x.gl_zcb) as zje"),
                                            {QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("g_jm")}, args);
        // Delivery cost groups by the stored partner name and joins no partner table, so groups of
        // any partner, or none, are kept; kh_id stays unset.
        sql = QStringLiteral("insert into %1 (g_sn,hz_txt1,hz_kc,hz_kczje,g_id,gc_id) "
                             "select b.g_sn,b.ghs_name,b.zsl,b.zje,a.id,c.id from jxc_goods a,jxc_goodsclass c,(")
                  .arg(table) +
              inner + QStringLiteral(") b where a.g_sn=b.g_sn and a.gc_sn=c.gc_sn");
        sql += categoryCondition(kind, QStringLiteral("a.gc_sn"), f.category, args);
        sql += QStringLiteral(" order by b.g_sn,case when b.ghs_name is null then 0 else 1 end,b.ghs_name,"
                              "b.g_sn||'|'||coalesce(b.ghs_name,'')");
    }
    // Emptying, filling and the table statistics run in one transaction, so a failed insert leaves
    // the earlier work rows.
    const SqlEngine engine = sqlEngine(accountDb());
    TransactionGuard w;
    execSql(emptyWorkTableSql(table, engine));
    execSql(sql, args);
    for (const QString& statistics : tableStatisticsSql(table, engine))
        execSql(statistics);
    w.commit();
    return table;
}

} // namespace

bool statementHasSummary(TStatementKind kind)
{
    // Only these two kinds have a summary view; the others always list documents.
    return kind == TStatementKind::GrossProfit || kind == TStatementKind::DeliveryCost;
}

void openStatementPartners(TStatementKind kind, TSharedQuery* q)
{
    // Receiving takes its panel from openStatsPartners with an empty argument.
    if (kind == TStatementKind::Receiving) {
        openStatsPartners(QString(), q);
        return;
    }
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Khxx"));
    // Only customers with kh_forbid = 0 are listed.
    QString sql = QStringLiteral("select kh_sn,kh_name,kh_tele,kh_address,kh_lxr,kh_jm from jxc_khxx where kh_forbid=0");
    // Outside gross profit the departments join the list with their code prefixed by 'd', which
    // partnerCondition takes apart again; union also drops duplicate rows.
    if (kind != TStatementKind::GrossProfit)
        sql = QStringLiteral("select * from (") + sql +
              QStringLiteral(" union select 'd'||de_sn as kh_sn,de_name as kh_name,'' as kh_tele,'' as kh_address,"
                             "'' as kh_lxr,'' as kh_jm from jxc_dept) p");
    openQuery(q, sql + QStringLiteral(" order by kh_sn"));
}

QString statementPartnerKeyField(TStatementKind kind)
{
    // Receiving lists suppliers, the other kinds customers; the name field below follows the same
    // split.
    return kind == TStatementKind::Receiving ? QStringLiteral("ghs_sn") : QStringLiteral("kh_sn");
}

QString statementPartnerNameField(TStatementKind kind)
{
    return kind == TStatementKind::Receiving ? QStringLiteral("ghs_name") : QStringLiteral("kh_name");
}

QString statementQueryName(TStatementView view, TStatementKind kind)
{
    // Every documents view shares Q_Rktj; the summaries each have their own query.
    if (view == TStatementView::Documents)
        return QStringLiteral("Q_Rktj");
    return kind == TStatementKind::GrossProfit ? QStringLiteral("Q_Mltj") : QStringLiteral("Q_Fhtj");
}

TSelect statementListing(TStatementKind kind, TStatementView view, const TStatementFilter& f)
{
    // A summary asked for a kind without one falls back to the documents view.
    if (view == TStatementView::Summary && !statementHasSummary(kind))
        view = TStatementView::Documents;
    const bool profit = kind == TStatementKind::GrossProfit;
    const QString end = f.to + QStringLiteral(" 23:59:59");
    TSelect s;
    SqlArgs& args = s.args;
    QString& sql = s.sql;
    // The list follows these tables' change notices; the summary branch removes the ledger from
    // them.
    s.tables = {QStringLiteral("jxc_goodslist"), QStringLiteral("jxc_goods"), QStringLiteral("jxc_goodsclass")};
    if (view == TStatementView::Documents) {
        QStringList keyFields{QStringLiteral("a.g_sn"), QStringLiteral("a.g_name"), QStringLiteral("a.g_jm")};
        if (profit)
            keyFields << QStringLiteral("a.ck_name");
        // Gross profit adds its profit rate lrl as a computed column.
        sql = QStringLiteral("select a.*,c.gc_name") +
              (profit ? QStringLiteral(",") + profitRate(QStringLiteral("a.gl_lr"), QStringLiteral("a.gl_zje")) +
                            QStringLiteral(" as lrl")
                      : QString()) +
              QStringLiteral(" from jxc_goodslist a,jxc_goods b,jxc_goodsclass c where a.gl_djh<>'' and a.g_sn=b.g_sn "
                             "and b.gc_sn=c.gc_sn and a.gl_kdrq>=? and a.gl_kdrq<=?");
        args << f.from << end;
        // one partner's rows come off the (partner, date) index instead
        if (f.partner.isEmpty())
            sql += ledgerPeriodIds(QStringLiteral("a."), f.from, end, args);
        sql += categoryCondition(kind, QStringLiteral("b.gc_sn"), f.category, args);
        sql += keyCondition(keyFields, f.key, args);
        sql += partnerCondition(kind, QStringLiteral("a."), f.partner, args);
        // The flag comes from statementFilterFlag; empty means every kind of row the partner
        // condition allows.
        if (!f.flag.isEmpty()) {
            sql += QStringLiteral(" and a.gl_flag=?");
            args << f.flag;
        }
        // newest row first
        s.order = {{QStringLiteral("id"), true, false}};
        s.key = QStringLiteral("id");
    } else {
        // grouped once, here, into the operator's work rows; a page is a walk along their place
        const QString table = buildSummary(kind, f);
        if (profit) {
            // The work table's generic columns are renamed to what statementColumns expects: hz_kc
            // is glzcb, hz_kczje zsl, hz_rksl zje and hz_rkzje zlr; lrl is computed from zlr over
            // zje, and rkey joins the goods code and customer.
            sql = QStringLiteral("select a.g_name,b.gc_name,a.dw_name,a.gg_name,a.color_name,c.kh_name,c.kh_address,"
                                 "w.g_sn,w.hz_txt1 as ghs_sn,w.hz_kc as glzcb,w.hz_kczje as zsl,w.hz_rksl as zje,"
                                 "w.hz_rkzje as zlr,") +
                  profitRate(QStringLiteral("w.hz_rkzje"), QStringLiteral("w.hz_rksl")) +
                  QStringLiteral(" as lrl,w.g_sn||'|'||w.hz_txt1 as rkey,w.id2 as hz_pos from %1 w,jxc_goods a,"
                                 "jxc_goodsclass b,jxc_khxx c where a.id=w.g_id and b.id=w.gc_id and c.id=w.kh_id")
                      .arg(table);
            // The customer table is added because the page joins it.
            s.tables << QStringLiteral("jxc_khxx");
        } else {
            // Delivery cost: hz_txt1 is the partner name, hz_kc the quantity and hz_kczje the
            // cost; rkey uses "" for a missing name.
            sql = QStringLiteral("select a.g_name,a.dw_name,a.gg_name,a.color_name,c.gc_name,w.g_sn,w.hz_txt1 as ghs_name,"
                                 "w.hz_kc as zsl,w.hz_kczje as zje,w.g_sn||'|'||coalesce(w.hz_txt1,'') as rkey,"
                                 "w.id2 as hz_pos from %1 w,jxc_goods a,jxc_goodsclass c where a.id=w.g_id "
                                 "and c.id=w.gc_id")
                      .arg(table);
        }
        // the ledger's notices do not re-group: the summary is as of its search, as 进销存汇总
        s.tables.removeAll(QStringLiteral("jxc_goodslist"));
        // Pages walk the work rows' place, in the order buildSummary wrote them.
        s.order = {{QStringLiteral("hz_pos"), false, false}};
        s.key = QStringLiteral("hz_pos");
    }
    return s;
}

QStringList statementFilterCaptions(TStatementKind kind)
{
    // Each caption's position matches the flag at the same position in statementFilterFlag, the
    // first meaning all documents.
    switch (kind) {
    case TStatementKind::Receiving:
        return {S(u"所有单据(&V)"), S(u"采购入库单(&W)"), S(u"采购退货单(&X)"), S(u"生产入库单(&Y)"), S(u"次品返工单(&Z)")};
    case TStatementKind::GrossProfit:
        return {S(u"所有单据(&X)"), S(u"销售出库单(&Y)"), S(u"顾客退货单(&Z)")};
    default:
        return {S(u"所有单据(&V)"), S(u"销售出库单(&W)"), S(u"顾客退货单(&X)"), S(u"部门领用单(&Y)"), S(u"部门退回单(&Z)")};
    }
}

QString statementFilterFlag(TStatementKind kind, int item)
{
    QStringList flags;
    switch (kind) {
    case TStatementKind::Receiving:
        flags = {QString(), "cj", "ct", "sc", "st"};
        break;
    case TStatementKind::GrossProfit:
        flags = {QString(), "xs", "xt"};
        break;
    default:
        flags = {QString(), "xs", "xt", "ly", "lt"};
        break;
    }
    // An index outside the list gives "", which lists all documents.
    return flags.value(item);
}

QList<TStatementColumn> statementColumns(TStatementKind kind, TStatementView view)
{
    using R = TStatementColumn::Rule;
    const QString money = QStringLiteral("money");
    const QString qty = QStringLiteral("qty");
    const QString rate = QStringLiteral("rate");
    const auto c = [](const char* field, const char16_t* caption, const QString& format = QString(), R rule = R::Always,
                      bool sum = false) {
        return TStatementColumn{QLatin1String(field), QString::fromUtf16(caption), format, rule, sum};
    };
    switch (kind) {
    case TStatementKind::Receiving:
    case TStatementKind::Delivery: {
        // Receiving shows the goods columns before the figures, delivery the figures first;
        // receiving's prices need only the purchase-price right, delivery's both.
        const bool receiving = kind == TStatementKind::Receiving;
        const R price = receiving ? R::PurchasePrice : R::BothPrices;
        QList<TStatementColumn> cols{c("gl_djh", u"单据号"), c("gl_kdrq", receiving ? u"开单日期" : u"出库日期"),
                                     c("ghs_name", u"相关单位"), c("g_sn", u"商品编号"), c("g_name", u"商品名称"),
                                     c("gc_name", receiving ? u"商品类别" : u"类别名称")};
        const QList<TStatementColumn> goods{c("dw_name", u"单位"), c("gg_name", u"规格型号")};
        const QList<TStatementColumn> figures{c("gl_dj", u"单价", money, price), c("gl_sl", u"数量", qty, R::Always, true),
                                              c("gl_zje", u"总金额", money, price, true)};
        cols << (receiving ? goods + figures : figures + goods);
        cols << c("color_name", u"颜色", QString(), R::Colour) << c("t_ph", u"备注", QString(), R::Remark);
        return cols;
    }
    case TStatementKind::GrossProfit:
        if (view == TStatementView::Summary)
            return {c("kh_name", u"客户名称"),           c("g_sn", u"商品编号"),
                    c("g_name", u"商品名称"),            c("gc_name", u"商品类别"),
                    c("dw_name", u"单位"),               c("gg_name", u"规格型号"),
                    c("color_name", u"颜色", QString(), R::Colour),
                    c("glzcb", u"销售成本", money, R::Always, true),
                    c("zsl", u"销售数量", qty, R::Always, true),
                    c("zje", u"销售额", money, R::Always, true),
                    c("zlr", u"毛利", money, R::Always, true),
                    c("lrl", u"利润率", rate),
                    c("kh_address", u"客户地址")};
        return {c("gl_djh", u"单据号"),
                c("ghs_name", u"客户名称"),
                c("g_sn", u"商品编号"),
                c("g_name", u"商品名称"),
                c("gc_name", u"商品类别"),
                c("gl_sl", u"数量", qty, R::Always, true),
                c("gl_cbj", u"成本价", money, R::PurchasePrice),
                c("gl_zcb", u"成本额", money, R::PurchasePrice, true),
                c("gl_dj", u"销售价", money, R::SalePrice),
                c("gl_zje", u"销售额", money, R::SalePrice, true),
                c("gl_lr", u"毛利", money, R::BothPrices, true),
                c("lrl", u"利润率", rate, R::BothPrices),
                c("gl_kdrq", u"销售日期"),
                c("dw_name", u"单位"),
                c("gg_name", u"规格型号"),
                c("color_name", u"颜色", QString(), R::Colour),
                c("ck_name", u"客户地址"),
                c("t_ph", u"备注", QString(), R::Remark)};
    case TStatementKind::DeliveryCost:
        if (view == TStatementView::Summary)
            return {c("ghs_name", u"相关单位"),
                    c("g_sn", u"商品编号"),
                    c("g_name", u"商品名称"),
                    c("gc_name", u"类别名称"),
                    c("dw_name", u"单位"),
                    c("gg_name", u"规格型号"),
                    c("color_name", u"颜色", QString(), R::Colour),
                    c("zsl", u"数量", qty, R::Always, true),
                    c("zje", u"成本", money, R::Always, true)};
        return {c("gl_djh", u"单据号"),
                c("gl_kdrq", u"出库日期"),
                c("ghs_name", u"相关单位"),
                c("g_sn", u"商品编号"),
                c("g_name", u"商品名称"),
                c("gc_name", u"类别名称"),
                c("gl_dj", u"单价", money, R::SalePrice),
                c("gl_cbj", u"成本价", money, R::BothPrices),
                c("gl_sl", u"数量", qty, R::Always, true),
                c("gl_zje", u"总金额", money, R::SalePrice, true),
                c("gl_zcb", u"总成本", money, R::BothPrices, true),
                c("dw_name", u"单位"),
                c("gg_name", u"规格型号"),
                c("color_name", u"颜色", QString(), R::Colour),
                c("t_ph", u"备注", QString(), R::Remark)};
    }
    return {};
}

bool statementColumnShown(const TStatementColumn& column, bool canSeeJj, bool canSeeSj)
{
    // A parameter hides its column only when it reads "0" or "False"; a missing or empty parameter
    // shows it.
    const auto paramShown = [](const char* name) {
        const QString v = gParams.value(QLatin1String(name));
        return v != QLatin1String("0") && v != QLatin1String("False");
    };
    switch (column.rule) {
    case TStatementColumn::Rule::PurchasePrice:
        return canSeeJj;
    case TStatementColumn::Rule::SalePrice:
        return canSeeSj;
    case TStatementColumn::Rule::BothPrices:
        return canSeeJj && canSeeSj;
    case TStatementColumn::Rule::Colour:
        return paramShown("cs_ys");
    case TStatementColumn::Rule::Remark:
        return paramShown("cs_possk");
    case TStatementColumn::Rule::Always:
        break;
    }
    return true;
}

bool statementPrintAllowed(TStatementKind kind, bool canSeeJj, bool canSeeSj)
{
    // Receiving prints with the purchase-price right alone; every other kind needs both price
    // rights.
    return kind == TStatementKind::Receiving ? canSeeJj : canSeeJj && canSeeSj;
}

QStringList statementHiddenFields()
{
    // The stats list's hidden fields plus gl_lr and ck_name, each named once.
    QStringList f = statsHiddenFields();
    f << QStringLiteral("gl_lr") << QStringLiteral("ck_name");
    f.removeDuplicates();
    return f;
}

TDocPrintJob statementSourcePrintJob(TStatementKind kind, const QString& number)
{
    // The first two characters of the number, in upper case, decide the document kind.
    const QString prefix = number.left(2).toUpper();
    if (kind == TStatementKind::Receiving) {
        // Receiving tries the receipts' print job first and, when it finds no template, the
        // returns'.
        const TDocPrintJob receipt = statsSourcePrintJob(TStatsKind::Receipts, number);
        return receipt.templateFile.isEmpty() ? statsSourcePrintJob(TStatsKind::Returns, number) : receipt;
    }
    // Sales and sales returns print through documentQueryPrintJob for every non-receiving kind.
    if (prefix == QLatin1String("XS") || prefix == QLatin1String("XT"))
        return documentQueryPrintJob(number);
    if (kind == TStatementKind::GrossProfit)
        return {};
    // department returns print through the department issue's kinds
    if (prefix == QLatin1String("LY"))
        return documentPrintJob(number, QStringLiteral("LY"), QStringLiteral("bmly"), QStringLiteral("bmlyd.fr3"), true);
    if (prefix == QLatin1String("LT"))
        return documentPrintJob(number, QStringLiteral("LY"), QStringLiteral("bmly"), QStringLiteral("bmthd.fr3"), true);
    return {};
}

TListPrint statementListPrint(TStatementKind kind, TStatementView view, const QString& from, const QString& to,
                              const QString& caption)
{
    // A summary print is chosen only when the kind has a summary; otherwise the document list
    // prints.
    const bool summary = view == TStatementView::Summary && statementHasSummary(kind);
    TListPrint p;
    switch (kind) {
    case TStatementKind::Receiving:
        p.dataSet = QStringLiteral("shdzd");
        break;
    case TStatementKind::Delivery:
        p.dataSet = QStringLiteral("fhdzd");
        break;
    case TStatementKind::GrossProfit:
        p.dataSet = summary ? QStringLiteral("xsmlhzb") : QStringLiteral("xsmldjb");
        break;
    case TStatementKind::DeliveryCost:
        p.dataSet = summary ? QStringLiteral("fhcbhzb") : QStringLiteral("fhcbdjb");
        break;
    }
    // The template file is always the data set's name with ".fr3".
    p.templateFile = p.dataSet + QStringLiteral(".fr3");
    p.variables = listPrintVariables(from, to, true);
    // Only the delivery statement and the delivery cost document list receive the window's caption
    // as their title.
    if (p.dataSet == QLatin1String("fhdzd") || p.dataSet == QLatin1String("fhcbdjb"))
        p.variables[QStringLiteral("title")] = caption;
    return p;
}
