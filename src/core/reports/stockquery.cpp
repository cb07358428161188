/*
 * Builds the listings of the stock query, today's reminders (low stock and customer balances) and
 * the document query, each as a TSelect of SQL, arguments, order, key and the tables it reads. A
 * typed key becomes an "(a or b ...)" of contains-conditions through anyContains, with arguments
 * appended in the same order as the placeholders. The document query is driven by the queryKinds
 * table: documentQuerySelects unions one select per kind, documentQueryList copies that union into
 * the connection's tmp_djcx work rows, and the returned select reads only those rows, so each new
 * search replaces the previous one. Lines and print jobs are chosen by a number's two-letter
 * prefix.
 */
#include "core/reports/stockquery.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/admin/session.h"
#include "core/common/text.h"


namespace {

// The dialect of the account database, used where the SQL differs by engine: the truncation of the
// second-unit stock and the emptying of the work table.
SqlEngine engine()
{
    return sqlEngine(accountDb());
}

// "(a or b or ...)" with one contains-argument per field.
QString anyContains(const QStringList& exprs, const QString& text, SqlArgs& args)
{
    QStringList parts;
    // The argument is built once and appended once per field, so for fields {a,b} and text "x" the
    // result is "(cond(a) or cond(b))" with two equal arguments following any already in args.
    const QVariant arg = containsArgument(text);
    for (const QString& e : exprs) {
        parts << containsCondition(e);
        args << arg;
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString categoryPrefix(const QString& code)
{
    // Escapes the code for a LIKE with escape '\' and appends '%', so "01_2" becomes "01\_2%" and
    // matches that code and every code beginning with it. The backslash is doubled first;
    // otherwise the backslashes added before '%' and '_' would be doubled as well.
    QString t = code;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return t + QLatin1Char('%');
}

} // namespace

// ---- 库存查询 ------------------------------------------------------------------------------

TSelect stockQueryList(const TStockQueryFilter& f)
{
    TSelect s;
    // a factor of 0 leaves the second-unit stock empty instead of failing the whole list
    const QString fzkc = truncTowardZeroSql(QStringLiteral("a.g_kc/nullif(a.g_zhxs,0)"), engine());
    // hsje is stock times g_jj and kcpjje stock times g_pjjj; goods '00000000' and goods whose
    // g_jy is not 0 are left out.
    s.sql = QStringLiteral("select a.*,b.gc_name,a.g_kc*a.g_jj as hsje,a.g_kc*a.g_pjjj as kcpjje,") + fzkc +
            QStringLiteral(" as fzkc from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.g_sn<>'00000000' "
                           "and a.g_jy=0");
    // An empty category adds no condition; otherwise the category and every category whose code
    // begins with it.
    if (!f.category.isEmpty()) {
        s.sql += QStringLiteral(" and a.gc_sn like ? escape '\\'");
        s.args << categoryPrefix(f.category);
    }
    // The key is trimmed and passed through safeText; a blank key adds no condition.
    const QString k = safeText(f.key.trimmed());
    if (!k.isEmpty())
        s.sql += QStringLiteral(" and ") +
                 anyContains({QStringLiteral("a.g_sn"), QStringLiteral("a.g_name"), QStringLiteral("a.g_jm"),
                              QStringLiteral("a.gg_name"), QStringLiteral("a.dw_name"), QStringLiteral("a.color_name"),
                              QStringLiteral("a.g_sptm")},
                             k, s.args);
    // Both bounds are inclusive, so low 0 and high 0 keep only goods with zero stock; a low above
    // the high gives no rows.
    if (f.stockRange) {
        s.sql += QStringLiteral(" and a.g_kc>=? and a.g_kc<=?");
        s.args << f.low << f.high;
    }
    s.order = {{QStringLiteral("g_sn"), false, false}};
    s.key = QStringLiteral("g_sn");
    s.tables = {QStringLiteral("jxc_goods"), QStringLiteral("jxc_goodsclass")};
    return s;
}

// Reads every row in one call rather than a page at a time, with its own order by a.g_sn appended
// to the listing's SQL.
QList<TRecord> stockQueryRows(const TStockQueryFilter& f)
{
    const TSelect s = stockQueryList(f);
    return readRecords(s.sql + QStringLiteral(" order by a.g_sn"), s.args);
}

// Strictly below: stock equal to the minimum is not flagged, the same test as g_kc<g_zdkc in
// lowStockList.
bool isBelowMinimumStock(double stock, double minimum)
{
    return stock < minimum;
}

QMap<QString, QString> stockQueryPrintVariables(const QString& categoryName)
{
    QMap<QString, QString> v;
    // The company name comes from the global gCompany; the category name is used as passed, even
    // when empty.
    v[QStringLiteral("comName")] = gCompany.c_name;
    v[QStringLiteral("goodsclass")] = categoryName;
    return v;
}

// ---- 今日事件提醒 --------------------------------------------------------------------------

TSelect lowStockList(const QString& key)
{
    TSelect s;
    // The same goods exclusions as the stock query; the stock is returned as kc, which is also the
    // list's order.
    s.sql = QStringLiteral("select g_sn,g_name,dw_name,gg_name,color_name,g_zdkc,g_kc as kc from jxc_goods "
                           "where g_kc<g_zdkc and g_sn<>'00000000' and g_jy=0");
    const QString k = safeText(key.trimmed());
    if (!k.isEmpty())
        s.sql += QStringLiteral(" and ") +
                 anyContains({QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("g_jm"),
                              QStringLiteral("gg_name")},
                             k, s.args);
    s.order = {{QStringLiteral("kc"), false, false}};
    s.key = QStringLiteral("g_sn");
    s.tables = {QStringLiteral("jxc_goods")};
    return s;
}

TSelect receivableReminderList(const std::optional<QString>& customer)
{
    TSelect s;
    // the latest row of each customer (the highest id of its latest date): one backwards seek
    // per customer on (k_type,k_ghskh,k_rq,id)
    s.sql = QStringLiteral(
        "select a.*,b.kh_name,b.kh_tele,b.kh_address from jxc_khxx b,jxc_ysyfk a where b.kh_forbid=0 "
        "and a.id=(select c.id from jxc_ysyfk c where c.k_type='kh' and c.k_ghskh=b.kh_sn and c.k_rq is not null "
        "order by c.k_rq desc,c.id desc limit 1) and a.k_ljje<>0");
    // With a customer only that customer's row; with nullopt every enabled customer whose latest
    // row has a nonzero k_ljje.
    if (customer) {
        s.sql += QStringLiteral(" and b.kh_sn=?");
        s.args << *customer;
    }
    s.order = {{QStringLiteral("k_ghskh")}, {QStringLiteral("k_rq")}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_ysyfk"), QStringLiteral("jxc_khxx")};
    return s;
}

bool hasReminders(bool receivables)
{
    // Wraps the listing in "select 1 ... limit 1", so at most one row is read to answer.
    auto any = [](const TSelect& s) {
        return !getSqlValue(QStringLiteral("select 1 from (") + s.sql + QStringLiteral(") r limit 1"), s.args).isEmpty();
    };
    // Low stock is checked first; the receivables are read only when low stock is empty and the
    // caller asks for them.
    return any(lowStockList(QString())) || (receivables && any(receivableReminderList(std::nullopt)));
}

TSelect reminderCustomerList()
{
    TSelect s;
    // The left join keeps customers without a type, with ktname null.
    s.sql = QStringLiteral("select a.*,b.kt_name as ktname from jxc_khxx a left join jxc_khtype b on a.kt_sn=b.kt_sn "
                           "where a.kh_forbid=0");
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_khxx"), QStringLiteral("jxc_khtype")};
    return s;
}

// ---- 单据查询 ------------------------------------------------------------------------------

namespace {

// One document kind of the document query: the table and column names are spliced into the SQL as
// they stand. An empty payable or paid column gives a literal 0, extra is appended verbatim to the
// header's conditions, and sort becomes dsort, the list's first order key.
struct TQueryKind
{
    const char* prefix;
    const char16_t* caption; // zflx
    const char* header;      // header table
    const char* date;
    const char* payable;     // "" for 0
    const char* paid;
    const char* note;
    const char* status;
    const char* partnerTable;
    const char* partnerKey;
    const char* partnerName;
    const char* extra;       // further condition on the header
    int sort;
    const char* lines;       // line table and its quantity
    const char* qty;
};

const QList<TQueryKind>& queryKinds()
{
    // Kinds sharing a header table are told apart by extra: SC and ST by sc_flag 1 or -1, LY, LF
    // and LT by the number's first two letters; kinds sharing a table also share a sort value.
    static const QList<TQueryKind> kinds = {
        {"CJ", u"采购进货单", "jxc_jhd", "j_jhrq", "j_yfje", "j_sfje", "j_note", "j_status", "jxc_ghsxx", "ghs_sn",
         "ghs_name", "", 1, "jxc_jhsp", "jh_sl"},
        {"CT", u"采购退货单", "jxc_thd", "th_thrq", "th_yfje", "th_sfje", "th_note", "th_status", "jxc_ghsxx", "ghs_sn",
         "ghs_name", "", 2, "jxc_thsp", "th_sl"},
        {"XS", u"商品销售单", "jxc_lsxsd", "ls_xsrq", "ls_yfje", "ls_sfje", "ls_note", "ls_status", "jxc_khxx", "kh_sn",
         "kh_name", "", 4, "jxc_lsxssp", "ls_sl"},
        {"XT", u"顾客退货单", "jxc_xsthd", "th_xsrq", "th_yfje", "th_sfje", "th_note", "th_status", "jxc_khxx", "kh_sn",
         "kh_name", "", 5, "jxc_xsthsp", "th_sl"},
        {"SC", u"生产入库单", "jxc_scrkd", "sc_rq", "", "", "sc_note", "sc_status", "jxc_dept", "de_sn", "de_name",
         " and a.sc_flag=1", 14, "jxc_scrksp", "sc_sl"},
        {"ST", u"生产退库单", "jxc_scrkd", "sc_rq", "", "", "sc_note", "sc_status", "jxc_dept", "de_sn", "de_name",
         " and a.sc_flag=-1", 14, "jxc_scrksp", "sc_sl"},
        {"LY", u"部门领用单", "jxc_bmlyd", "ly_rq", "", "", "ly_note", "ly_status", "jxc_dept", "de_sn", "de_name",
         " and substr(a.gl_djh,1,2)='LY'", 15, "jxc_bmlysp", "ly_sl"},
        {"LF", u"部门报废单", "jxc_bmlyd", "ly_rq", "", "", "ly_note", "ly_status", "jxc_dept", "de_sn", "de_name",
         " and substr(a.gl_djh,1,2)='LF'", 15, "jxc_bmlysp", "ly_sl"},
        {"LT", u"部门退回单", "jxc_bmlyd", "ly_rq", "", "", "ly_note", "ly_status", "jxc_dept", "de_sn", "de_name",
         " and substr(a.gl_djh,1,2)='LT'", 15, "jxc_bmlysp", "ly_sl"},
    };
    return kinds;
}

const TQueryKind* queryKindOf(const QString& number)
{
    // Only the first two characters count, upper-cased, so "cj0001" finds CJ; a shorter or unknown
    // number gives nullptr.
    const QString prefix = number.left(2).toUpper();
    for (const TQueryKind& k : queryKinds()) {
        if (prefix == QLatin1String(k.prefix))
            return &k;
    }
    return nullptr;
}

} // namespace

namespace {

// The period's documents of every kind, in the columns the list shows: one select per kind, joined
// by "union all" (the kinds never share a number), each reading its headers off its (status, date)
// index.
QString documentQuerySelects(const QString& from, const QString& to, const QString& key, SqlArgs& args)
{
    const QString k = safeText(key.trimmed());
    // The end day is extended to 23:59:59 so the whole of the to day is included; the from day is
    // compared as given.
    const QString end = to + QStringLiteral(" 23:59:59");
    QStringList selects;
    for (const TQueryKind& q : queryKinds()) {
        const QString date = QLatin1String(q.date);
        const QString note = QLatin1String(q.note);
        const auto amount = [](const char* c) {
            return *c ? QStringLiteral("a.") + QLatin1String(c) : QStringLiteral("0");
        };
        // The first arg call fills %1 to %9 and the second %10 and %11; only headers whose status
        // column equals 1 are listed.
        QString sql = QStringLiteral("select a.gl_djh as djh,a.%1 as rq,%2 as yfje,%3 as sfje,'%4' as zflx,a.%5 as dnote,"
                                     "a.a_name,b.%6 as ghskh,%7 as dsort from %8 a,%9 b where a.%10=b.%10 and a.%11=1 "
                                     "and a.%1>=? and a.%1<=?")
                          .arg(date, amount(q.payable), amount(q.paid), QString::fromUtf16(q.caption), note,
                               QLatin1String(q.partnerName), QString::number(q.sort), QLatin1String(q.header),
                               QLatin1String(q.partnerTable))
                          .arg(QLatin1String(q.partnerKey), QLatin1String(q.status));
        sql += QLatin1String(q.extra);
        // Per kind the arguments are from, end, then the two key arguments, matching the
        // placeholders, so the union's arguments are these lists one after another in kind order.
        args << from << end;
        if (!k.isEmpty())
            sql += QStringLiteral(" and ") + anyContains({QStringLiteral("a.gl_djh"), QStringLiteral("a.") + note}, k, args);
        selects << sql;
    }
    return selects.join(QStringLiteral(" union all "));
}

// The rows of the last search, in a temporary table of the connection: no other program sees them
// and the account set is not written. Made on first use on each connection; its index is the
// list's order (kind, then number), so that a page is a seek.
void makeDocumentRowsTable()
{
    // "if not exists" lets every search on the connection reuse the table and index made by the
    // first.
    execSql(QStringLiteral("create temporary table if not exists tmp_djcx (djh text,rq text,yfje double precision,"
                           "sfje double precision,zflx text,dnote text,a_name text,ghskh text,dsort bigint)"));
    execSql(QStringLiteral("create index if not exists tmp_djcx_ix1 on tmp_djcx (dsort,djh)"));
}

} // namespace

QStringList documentQueryTables()
{
    // Each header table is listed once, though several kinds read jxc_scrkd and jxc_bmlyd.
    return {QStringLiteral("jxc_jhd"),   QStringLiteral("jxc_thd"),   QStringLiteral("jxc_lsxsd"),
            QStringLiteral("jxc_xsthd"), QStringLiteral("jxc_scrkd"), QStringLiteral("jxc_bmlyd")};
}

TSelect documentQueryList(const QString& from, const QString& to, const QString& key)
{
    // The period's documents are gathered once, here: a page is then a seek on the work rows'
    // index in the list's order, where the kinds' headers would otherwise be merged and sorted
    // again for every page.
    SqlArgs args;
    const QString docs = documentQuerySelects(from, to, key, args);
    makeDocumentRowsTable();
    // Emptied before filling so no row of the previous search remains; the arguments collected
    // above are bound to the insert's placeholders.
    execSql(emptyWorkTableSql(QStringLiteral("tmp_djcx"), engine()));
    execSql(QStringLiteral("insert into tmp_djcx (djh,rq,yfje,sfje,zflx,dnote,a_name,ghskh,dsort) "
                           "select djh,rq,yfje,sfje,zflx,dnote,a_name,ghskh,dsort from (") +
                docs + QStringLiteral(") docs"),
            args);
    TSelect s;
    s.sql = QStringLiteral("select djh,rq,yfje,sfje,zflx,dnote,a_name,ghskh,dsort from tmp_djcx");
    s.order = {{QStringLiteral("dsort"), false, false}};
    s.key = QStringLiteral("djh");
    // rows of the search: the window gathers them again on a change notice of documentQueryTables()
    s.tables = {};
    return s;
}

TSelect documentQueryLines(const QString& number)
{
    // For an unknown prefix the select keeps the line columns but its 1>2 condition returns no
    // rows and it names no tables.
    TSelect s;
    s.key = QStringLiteral("id");
    const TQueryKind* k = queryKindOf(number);
    if (!k) {
        s.sql = QStringLiteral("select id,g_sn,g_name,dw_name,gg_name,color_name,0 as sl from jxc_goods where 1>2");
        return s;
    }
    // sl is the kind's own quantity column, so every kind's lines share one column set.
    s.sql = QStringLiteral("select a.id,a.%1 as sl,b.g_sn,b.g_name,a.dw_name,b.gg_name,b.color_name from %2 a,jxc_goods b "
                           "where a.g_sn=b.g_sn and a.gl_djh=?")
                .arg(QLatin1String(k->qty), QLatin1String(k->lines));
    s.args << number;
    s.tables = {QLatin1String(k->lines), QStringLiteral("jxc_goods")};
    return s;
}

TDocPrintJob documentQueryPrintJob(const QString& number)
{
    const QString prefix = number.left(2).toUpper();
    // The purchase-price right picks the template: "cgjh.fr3" with it, "cgjh2.fr3" without; the
    // sales kinds use the configured templates regardless.
    const bool jj = gSession.canSeeJj;
    const auto priced = [jj](const char* name) {
        return QLatin1String(name) + (jj ? QStringLiteral(".fr3") : QStringLiteral("2.fr3"));
    };
    if (prefix == QLatin1String("XS"))
        return documentPrintJob(number, QStringLiteral("XS"), QStringLiteral("spxs"), gTemplates.spxsTemplate, true);
    if (prefix == QLatin1String("XT"))
        return documentPrintJob(number, QStringLiteral("XT"), QStringLiteral("xsth"), gTemplates.xsthTemplate, true);
    if (prefix == QLatin1String("CJ"))
        return documentPrintJob(number, QStringLiteral("CJ"), QStringLiteral("cgjh"), priced("cgjh"), true);
    if (prefix == QLatin1String("CT"))
        return documentPrintJob(number, QStringLiteral("CT"), QStringLiteral("cgth"), priced("cgth"), true);
    if (prefix == QLatin1String("SC"))
        return documentPrintJob(number, QStringLiteral("SC"), QStringLiteral("scrk"), priced("scrkd"), true);
    // ST is printed as an SC document with data set scrk, only its template differs; LT and LF
    // likewise print as LY.
    if (prefix == QLatin1String("ST"))
        return documentPrintJob(number, QStringLiteral("SC"), QStringLiteral("scrk"), priced("sctkd"), true);
    if (prefix == QLatin1String("LY"))
        return documentPrintJob(number, QStringLiteral("LY"), QStringLiteral("bmly"), priced("bmlyd"), true);
    if (prefix == QLatin1String("LT"))
        return documentPrintJob(number, QStringLiteral("LY"), QStringLiteral("bmly"), priced("bmthd"), true);
    if (prefix == QLatin1String("LF"))
        return documentPrintJob(number, QStringLiteral("LY"), QStringLiteral("bmly"), priced("bmbfd"), true);
    // Any other prefix gives an empty job.
    return {};
}
