/*
 * Builds the read-only queries and display data behind the four stock statistics windows:
 * receipts, returns, issues and returns-in. Each kind owns two gl_flag values, one for partner
 * rows and one for department rows, and these drive the listing's filter and the kind menu.
 * statsListing assembles a paged select over jxc_goodslist whose id range comes from
 * ledgerPeriodIds. The partner lists, column sets, date menu, preview and print setup are
 * independent helpers around it. The date menu's today comes from a replaceable source, so a test
 * can fix it.
 */
#include "core/reports/inboundstats.h"

#include "core/db/dbo.h"
#include "core/basicdata/goods.h"
#include "core/db/pagedquery.h"
#include "core/documents/production.h"
#include "core/reports/outboundstats.h"
#include "core/documents/purchasereturn.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <limits>

namespace {

// Builds a QString from a UTF-16 literal, so the Chinese captions below do not depend on the
// source file's narrow encoding.
QString S(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// The two ledger kinds of a statistics window: the partner's (supplier or customer) and the
// department's.
struct StatsFlags
{
    QString partner, dept;
};

// Maps a kind to its two gl_flag values, partner first; an out-of-range kind gets two empty
// strings.
StatsFlags statsFlags(TStatsKind kind)
{
    switch (kind) {
    case TStatsKind::Receipts:
        return {QStringLiteral("cj"), QStringLiteral("sc")};
    case TStatsKind::Returns:
        return {QStringLiteral("ct"), QStringLiteral("st")};
    case TStatsKind::Issues:
        return {QStringLiteral("xs"), QStringLiteral("ly")};
    case TStatsKind::ReturnsIn:
        return {QStringLiteral("xt"), QStringLiteral("lt")};
    }
    return {};
}

// The kinds whose keyword also searches the model and the remarks.
bool wideKeyword(TStatsKind kind)
{
    return kind == TStatsKind::Receipts || kind == TStatsKind::Issues;
}

} // namespace

// Issues and ReturnsIn deal with customers; Receipts and Returns deal with suppliers.
bool statsListsCustomers(TStatsKind kind)
{
    return kind == TStatsKind::Issues || kind == TStatsKind::ReturnsIn;
}

bool statsPricesVisible(TStatsKind kind)
{
    // Every kind needs the purchase-price right, and the customer kinds also need the sale-price
    // right. So with only canSeeJj, Issues hides prices while Receipts shows them.
    return gSession.canSeeJj && (!statsListsCustomers(kind) || gSession.canSeeSj);
}

void openStatsCustomers(const QString& filterText, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Khxx"));
    // One pattern fills both placeholders. Departments are keyed 'd' plus their code, so
    // statsListing can tell them from customer codes, and the union drops duplicate rows. Unlike
    // openStatsPartners, the key itself is not searched here.
    const QString p = sqlLikeContains(filterText.trimmed());
    openQuery(q,
              QStringLiteral("select * from (select kh_sn,kh_name,kh_tele,kh_address,kh_lxr,kh_jm from jxc_khxx "
                             "where kh_forbid=0 union select 'd'||de_sn as kh_sn,de_name as kh_name,'' as kh_tele,"
                             "'' as kh_address,'' as kh_lxr,'' as kh_jm from jxc_dept) p where (p.kh_name like ? "
                             "escape '\\' or p.kh_jm like ? escape '\\') order by p.kh_sn"),
              {p, p});
}

void openStatsPartners(const QString& filterText, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Ghsxx"));
    // Three placeholders here (name, short code and key), so typing a department's 'd'-prefixed
    // key also finds it.
    const QString p = sqlLikeContains(filterText.trimmed());
    openQuery(q,
              QStringLiteral("select * from (select ghs_sn,ghs_name,ghs_tele,ghs_address,ghs_lxr,ghs_jm from jxc_ghsxx "
                             "where ghs_forbid=0 union select 'd'||de_sn as ghs_sn,de_name as ghs_name,'' as ghs_tele,"
                             "'' as ghs_address,'' as ghs_lxr,'' as ghs_jm from jxc_dept) p where (p.ghs_name like ? "
                             "escape '\\' or p.ghs_jm like ? escape '\\' or p.ghs_sn like ? escape '\\') order by p.ghs_sn"),
              {p, p, p});
}

QString ledgerPeriodIds(const QString& alias, const QString& from, const QString& end, SqlArgs& args)
{
    // The first id of the period, read once: rows written later have higher ids, so it never
    // keeps a new row out. An empty period has none: no bound then.
    // min(id+0), max(id+0): over the period's entries of the date index, which holds the id, so
    // neither engine reads a ledger row for them. A bare min(id) lets a server walk the id index
    // from the first row and test every row's date on the way, the whole earlier ledger for a
    // recent period. (The earliest-dated row is no bound: a document back-dated into the period
    // has a higher id than rows dated after it.)
    QString sql;
    // Arguments are appended in the order their placeholders appear in the returned fragment, so
    // the caller must splice this fragment right after the placeholders it has already bound.
    const QVariant first =
        getSqlVariant(QStringLiteral("select min(id+0) from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=?"), {from, end});
    if (!first.isNull()) {
        sql += QStringLiteral(" and %1id>=?").arg(alias);
        args << first;
    }
    // The last id only matters when the ledger goes on after the period; read when the statement
    // runs, so that a row back-dated into the period meanwhile is listed too.
    const QString lastDate = getSqlValue(QStringLiteral("select max(gl_kdrq) from jxc_goodslist"));
    // This is a plain string comparison, which follows date order only while gl_kdrq and end share
    // one fixed-width layout. An empty ledger gives an empty lastDate and no subquery.
    if (!lastDate.isEmpty() && lastDate > end) {
        sql += QStringLiteral(" and %1id<=(select max(id+0) from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=?)").arg(alias);
        args << from << end;
    } else if (!first.isNull()) {
        // open above; bounded all the same, so that the planner walks the ids rather than
        // sorting the period's rows off the date index for every page
        sql += QStringLiteral(" and %1id<=?").arg(alias);
        args << std::numeric_limits<qint64>::max();
    }
    // Returns an empty string, with nothing appended to args, when the period has no rows and the
    // ledger does not reach past end.
    return sql;
}

TSelect statsListing(TStatsKind kind, const QString& from, const QString& to, const QString& key,
                     const QString& partner, const QString& flag)
{
    // True for Receipts and Issues, the kinds whose keyword also searches gg_name, gl_note and
    // t_ph.
    const bool receipts = wideKeyword(kind);
    // The keyword is trimmed and passed through safeText before it becomes a contains pattern; a
    // blank keyword adds no condition at all.
    const QString typed = safeText(key.trimmed());
    const QString k = sqlLikeContains(typed);
    TSelect s;
    // The end date gets ' 23:59:59' so rows stamped at any time on the last day stay in; the same
    // end is passed to ledgerPeriodIds.
    s.args = {from, to + QStringLiteral(" 23:59:59")};
    SqlArgs& args = s.args;
    QString sql = QStringLiteral("select * from jxc_goodslist where gl_djh<>'' and gl_kdrq>=? and gl_kdrq<=?");
    // one partner's rows come off the (partner, date) index instead
    if (partner.isEmpty())
        sql += ledgerPeriodIds(QString(), from, to + QStringLiteral(" 23:59:59"), args);
    // no key, no condition: six patterns matching anything cost as much as the rest of the count
    if (!typed.isEmpty() && receipts) {
        sql += QStringLiteral(" and (g_sn like ? escape '\\' or g_name like ? escape '\\' or gg_name like ? escape '\\' "
                              "or g_jm like ? escape '\\' or gl_note like ? escape '\\' or t_ph like ? escape '\\')");
        args << k << k << k << k << k << k;
    } else if (!typed.isEmpty()) {
        sql += QStringLiteral(" and (g_sn like ? escape '\\' or g_name like ? escape '\\' or g_jm like ? escape '\\')");
        args << k << k << k;
    }
    const StatsFlags flags = statsFlags(kind);
    const QString purchaseFlag = flags.partner;
    const QString productionFlag = flags.dept;
    if (partner.isEmpty()) {
        sql += QStringLiteral(" and (gl_flag=? or gl_flag=?)");
        args << purchaseFlag << productionFlag;
    } else if (partner.startsWith(u'd')) {
        sql += QStringLiteral(" and gl_flag=? and ghs_sn=?");
        args << productionFlag << partner.mid(1);
    } else {
        sql += QStringLiteral(" and gl_flag=? and ghs_sn=?");
        args << purchaseFlag << partner;
    }
    // The kind filter is ANDed on top. With no partner it narrows the two flags to one; with a
    // partner of the other flag, no row can match.
    if (!flag.isEmpty()) {
        sql += QStringLiteral(" and gl_flag=?");
        args << flag;
    }
    s.sql = sql;
    // newest row first
    s.order = {{QStringLiteral("id"), true, false}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("jxc_goodslist")};
    return s;
}

// Index order matches statsKindFilterFlags: 0 is all, 1 the partner kind, 2 the department kind.
QStringList statsKindFilterCaptions(TStatsKind kind)
{
    switch (kind) {
    case TStatsKind::Receipts:
        return {S(u"所有单据(&X)"), S(u"采购入库单(&Y)"), S(u"生产入库单(&Z)")};
    case TStatsKind::Returns:
        return {S(u"所有单据(&X)"), S(u"采购退单(&Y)"), S(u"次品返工单(&Z)")};
    case TStatsKind::Issues:
        return {S(u"所有单据(&X)"), S(u"销售出库单(&Y)"), S(u"部门领用单(&Z)")};
    case TStatsKind::ReturnsIn:
        return {S(u"所有单据(&X)"), S(u"顾客退货单(&Y)"), S(u"部门退回单(&Z)")};
    }
    return {};
}

QStringList statsKindFilterFlags(TStatsKind kind, int item)
{
    const StatsFlags flags = statsFlags(kind);
    if (item == 1)
        return {flags.partner};
    if (item == 2)
        return {flags.dept};
    // Item 0 and any other index return an empty list, which means every row stays.
    return {};
}

QList<TStatsColumn> statsAllColumns(TStatsKind kind)
{
    const bool receipts = wideKeyword(kind);
    // Receipts get 入库日期 and Returns get 退货日期 here; Issues and ReturnsIn then override it.
    QString dateCaption = receipts ? S(u"入库日期") : S(u"退货日期");
    if (kind == TStatsKind::Issues)
        dateCaption = S(u"出库日期");
    else if (kind == TStatsKind::ReturnsIn)
        dateCaption = S(u"退库日期");
    QList<TStatsColumn> c;
    c << TStatsColumn{QStringLiteral("gl_djh"), S(u"单据号"), QString()}
      << TStatsColumn{QStringLiteral("gl_kdrq"), dateCaption, QString()}
      << TStatsColumn{QStringLiteral("ghs_name"), S(u"相关单位"), QString()}
      << TStatsColumn{QStringLiteral("g_sn"), S(u"商品编号"), QString()}
      << TStatsColumn{QStringLiteral("g_name"), S(u"商品名称"), QString()}
      << TStatsColumn{QStringLiteral("gl_dj"), S(u"单价"), QStringLiteral("money")}
      << TStatsColumn{QStringLiteral("gl_sl"), S(u"数量"), QStringLiteral("qty")}
      << TStatsColumn{QStringLiteral("gl_zje"), S(u"总金额"), QStringLiteral("money")}
      << TStatsColumn{QStringLiteral("dw_name"), S(u"单位"), QString()}
      << TStatsColumn{QStringLiteral("gg_name"), S(u"规格型号"), QString()}
      << TStatsColumn{QStringLiteral("color_name"), S(u"颜色"), QString()}
      << TStatsColumn{QStringLiteral("t_ph"), S(u"备注"), QString()};
    // Only Receipts and Issues get the document remark column, the same kinds whose keyword
    // searches gl_note.
    if (receipts)
        c << TStatsColumn{QStringLiteral("gl_note"), S(u"单据备注"), QString()};
    return c;
}

QStringList statsHiddenFields()
{
    return {QStringLiteral("id"),      QStringLiteral("gl_flag"), QStringLiteral("g_jm"),    QStringLiteral("gl_lr"),
            QStringLiteral("a_name"),  QStringLiteral("ghs_sn"),  QStringLiteral("gl_sysl"), QStringLiteral("gl_fdmc"),
            QStringLiteral("gl_dqkc"), QStringLiteral("gl_dzl"),  QStringLiteral("u_name"),  QStringLiteral("ck_sn"),
            QStringLiteral("ck_name"), QStringLiteral("t_scrq"),  QStringLiteral("g_xlh")};
}

QList<TStatsColumn> statsColumns(TStatsKind kind, bool canSeeJj)
{
    // A column stays unless its parameter is exactly '0' or 'False'; any other value, an empty one
    // included, shows it.
    const QString ys = gParams.value(QStringLiteral("cs_ys"));
    const bool colour = ys != QLatin1String("0") && ys != QLatin1String("False");
    const QString possk = gParams.value(QStringLiteral("cs_possk"));
    const bool remark = possk != QLatin1String("0") && possk != QLatin1String("False");
    QList<TStatsColumn> c = statsAllColumns(kind);
    // Prices follow the canSeeJj passed in rather than the session, so the caller decides. Every
    // other column always stays.
    c.removeIf([&](const TStatsColumn& col) {
        if (col.field == QLatin1String("gl_dj") || col.field == QLatin1String("gl_zje"))
            return !canSeeJj;
        if (col.field == QLatin1String("color_name"))
            return !colour;
        if (col.field == QLatin1String("t_ph"))
            return !remark;
        return false;
    });
    return c;
}

QStringList dateMenuCaptions()
{
    return {S(u"今天(&T)"), S(u"昨天(&U)"), S(u"前天(&V)"), S(u"最近七天(&W)"),
            S(u"最近一月(&X)"), S(u"本月(&Y)"), S(u"上月(&Z)"), S(u"所有时间(&A)")};
}

namespace {
std::function<QDate()>& dateMenuTodaySource()
{
    // This is a function-local static, built on first use. While it is empty, dateMenuToday falls
    // back to the computer's date.
    static std::function<QDate()> source;
    return source;
}
} // namespace

QDate dateMenuToday()
{
    return dateMenuTodaySource() ? dateMenuTodaySource()() : QDate::currentDate();
}

void setDateMenuToday(std::function<QDate()> today)
{
    dateMenuTodaySource() = std::move(today);
}

TDateRange dateMenuRange(int item, const QDate& today)
{
    const QString f = QStringLiteral("yyyy-MM-dd");
    // The previous month's start is one month before monthStart, and its last day is monthStart
    // minus one day.
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate lastMonthStart = monthStart.addMonths(-1);
    const auto range = [&f](const QDate& a, const QDate& b) { return TDateRange{a.toString(f), b.toString(f)}; };
    switch (item) {
    case 0:
        return range(today, today);
    case 1:
        return range(today.addDays(-1), today.addDays(-1));
    case 2:
        return range(today.addDays(-2), today.addDays(-2));
    case 3:
        // Eight days inclusive: on the 10th it covers the 3rd to the 10th.
        return range(today.addDays(-7), today);
    case 4:
        // This does not go thirty days back. It starts on the first of the previous month, so on
        // the 10th it spans about forty days.
        return range(lastMonthStart, today);
    case 5:
        return range(monthStart, today);
    case 6:
        return range(lastMonthStart, monthStart.addDays(-1));
    // Item 7 and any unknown index give the fixed all-time range.
    default:
        return {QStringLiteral("2000-01-01"), QStringLiteral("9999-12-31")};
    }
}

TDocPrintJob statsSourcePrintJob(TStatsKind kind, const QString& number)
{
    // Only the first two characters decide, compared upper-cased, so 'cj…' and 'CJ…' route alike.
    const QString prefix = number.left(2).toUpper();
    if (kind == TStatsKind::Receipts) {
        if (prefix == QLatin1String("CJ"))
            return purchasePrintJob(number);
        if (prefix == QLatin1String("SC"))
            return productionPrintJob(number);
    } else if (kind == TStatsKind::Returns) {
        if (prefix == QLatin1String("CT"))
            return purchaseReturnPrintJob(number);
        if (prefix == QLatin1String("ST"))
            return productionPrintJob(number);
    }
    // each outbound window previews its own two kinds only
    const bool issues = prefix == QLatin1String("XS") || prefix == QLatin1String("LY");
    const bool returnsIn = prefix == QLatin1String("XT") || prefix == QLatin1String("LT");
    // A number of a kind that is not the window's own, such as CJ in the Issues window, falls
    // through to an empty job.
    if ((kind == TStatsKind::Issues && issues) || (kind == TStatsKind::ReturnsIn && returnsIn))
        return outboundSourcePrintJob(number);
    return {};
}

TListPrint statsListPrint(TStatsKind kind, const QString& from, const QString& to)
{
    TListPrint p;
    switch (kind) {
    case TStatsKind::Receipts:
        p.dataSet = QStringLiteral("rktjb");
        break;
    case TStatsKind::Returns:
        p.dataSet = QStringLiteral("thtjb");
        break;
    case TStatsKind::Issues:
        p.dataSet = QStringLiteral("cktjb");
        break;
    case TStatsKind::ReturnsIn:
        p.dataSet = QStringLiteral("tktjb");
        break;
    }
    // The template is named after the data set; for example, Receipts prints rktjb.fr3 from data
    // set rktjb.
    p.templateFile = p.dataSet + QStringLiteral(".fr3");
    p.variables = inboundListPrintVariables(p.dataSet, from, to);
    return p;
}

QMap<QString, QString> inboundListPrintVariables(const QString& listTemplate, const QString& from, const QString& to)
{
    // This works on a copy with '.fr3' removed, so 'abcdsh.fr3' and 'abcdsh' both get no date
    // range, while rktjb and thtjb get one.
    const bool range = !QString(listTemplate).remove(QStringLiteral(".fr3")).endsWith(QStringLiteral("dsh"));
    return listPrintVariables(from, to, range);
}
