// The statements and statistics read a page at a time must list what the statements they replaced
// listed: the replaced statements stand here as the oracle, run over a random ledger, and the new
// ones are paged through in small pages (every page boundary a keyset seek) and summed by SQL.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/basicdata/goods.h"
#include "core/reports/inboundstats.h"
#include "core/db/pagedquery.h"
#include "core/admin/session.h"
#include "core/reports/partnerledger.h"
#include "core/reports/statements.h"
#include "core/reports/stocksummary.h"
#include "core/reports/stockquery.h"
#include "core/db/dialect.h"
#include "core/common/text.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <random>

namespace {

// Converts a UTF-16 literal to a QString, so the non-ASCII names, addresses and keys below come
// straight from u"" literals without going through the narrow character set.
QString S(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// --- the replaced statements, as they read every row at once ---------------------------------

struct Statement
{
    // Statement text with positional '?' placeholders; each helper below appends its arguments in
    // the same order it appends its placeholders, so the two stay aligned however the pieces are
    // combined.
    QString sql;
    // Bound in order, one per '?' in sql.
    SqlArgs args;
};

// Picks the ledger flags a kind lists: which is 0 for every flag of the kind, 1 for the partner
// flags, 2 for the department flags, and must lie in 0..2 for the list kinds (QList::at).
// GrossProfit ignores which and always gives the two sales flags; every kind not named falls to
// the default sales/issue set.
QStringList oldFlags(TStatementKind kind, int which) // 0 all, 1 partner, 2 department
{
    switch (kind) {
    case TStatementKind::Receiving:
        return QList<QStringList>{{"cj", "sc", "ct", "st"}, {"cj", "ct"}, {"sc", "st"}}.at(which);
    case TStatementKind::GrossProfit:
        return {"xs", "xt"};
    default:
        return QList<QStringList>{{"xs", "ly", "xt", "lt"}, {"xs", "xt"}, {"ly", "lt"}}.at(which);
    }
}

// Builds " and (col=? or col=? ...)" with one argument per flag. For {"xs","xt"} on a.gl_flag the
// text is " and (a.gl_flag=? or a.gl_flag=?)" and args grows by "xs","xt".
QString oldFlagCondition(const QString& column, const QStringList& flags, SqlArgs& args)
{
    QStringList parts;
    for (const QString& f : flags) {
        parts << column + QStringLiteral("=?");
        args << f;
    }
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// An empty partner keeps every flag of the kind. A partner starting with 'd' names a department:
// the department flags apply and the 'd' is dropped from the code. For Delivery, "d100002" gives
// (gl_flag='ly' or gl_flag='lt') and ghs_sn='100002'. GrossProfit never takes this branch, so
// there a 'd' code is compared as it stands.
QString oldPartner(TStatementKind kind, const QString& alias, const QString& partner, SqlArgs& args)
{
    const QString flag = alias + QStringLiteral("gl_flag");
    if (partner.isEmpty())
        return oldFlagCondition(flag, oldFlags(kind, 0), args);
    // Only non-GrossProfit kinds read the 'd' prefix; the flag set and the stripped code both
    // depend on this one decision.
    const bool department = kind != TStatementKind::GrossProfit && partner.startsWith(u'd');
    QString sql = oldFlagCondition(flag, oldFlags(kind, department ? 2 : 1), args);
    sql += QStringLiteral(" and ") + alias + QStringLiteral("ghs_sn=?");
    args << (department ? partner.mid(1) : partner);
    return sql;
}

// The key is trimmed and passed through safeText; if nothing is left, no condition is added.
// Otherwise every field gets one contains condition and one argument, joined by "or", so the row
// matches when any field contains the key.
QString oldKey(const QStringList& fields, const QString& key, SqlArgs& args)
{
    const QString k = safeText(key.trimmed());
    if (k.isEmpty())
        return {};
    QStringList parts;
    for (const QString& f : fields) {
        parts << containsCondition(f);
        args << containsArgument(k);
    }
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// GrossProfit matches the category as a prefix (like '1001%'), so "1001" takes in the child
// category "10010001" as well; every other kind wants an exact category code.
QString oldCategory(TStatementKind kind, const QString& column, const QString& category, SqlArgs& args)
{
    if (category.isEmpty())
        return {};
    if (kind == TStatementKind::GrossProfit) {
        args << category + QLatin1Char('%');
        return QStringLiteral(" and ") + column + QStringLiteral(" like ? escape '\\'");
    }
    args << category;
    return QStringLiteral(" and ") + column + QStringLiteral("=?");
}

// Profit as a percentage of amount, or 0 where the amount is 0 so the division never runs. Profit
// 4.5 over amount 7.5 gives 60.
QString oldRate(const QString& profit, const QString& amount)
{
    return QStringLiteral("case when %2<>0 then %1*100.0/%2 else 0 end").arg(profit, amount);
}

// Three shapes. Documents lists every ledger row of the period joined to its goods and category,
// newest id first. The GrossProfit summary sums by goods and partner and joins the customer table,
// so groups whose partner is not a customer (300004 in the random ledger) drop out. Other
// summaries sum by goods and partner name.
Statement oldStatementListing(TStatementKind kind, TStatementView view, const TStatementFilter& f)
{
    const bool profit = kind == TStatementKind::GrossProfit;
    // The last day's end as text: rows dated "yyyy-MM-dd" and rows dated "yyyy-MM-dd 23:59:59" on
    // the last day both compare <= it, and nothing from the next day does.
    const QString end = f.to + QStringLiteral(" 23:59:59");
    Statement s;
    SqlArgs& args = s.args;
    QString& sql = s.sql;
    if (view == TStatementView::Documents) {
        // The key fields searched; GrossProfit also searches ck_name, which the random ledger
        // fills with customer addresses, so a key such as the street name finds rows only through
        // that column.
        QStringList keyFields{QStringLiteral("a.g_sn"), QStringLiteral("a.g_name"), QStringLiteral("a.g_jm")};
        if (profit)
            keyFields << QStringLiteral("a.ck_name");
        // Only rows with a non-empty number are listed, so the random ledger's rows without a
        // number never reach the comparison.
        sql = QStringLiteral("select a.*,c.gc_name") +
              (profit ? QStringLiteral(",") + oldRate(QStringLiteral("a.gl_lr"), QStringLiteral("a.gl_zje")) +
                            QStringLiteral(" as lrl")
                      : QString()) +
              QStringLiteral(" from jxc_goodslist a,jxc_goods b,jxc_goodsclass c where a.gl_djh<>'' and a.g_sn=b.g_sn "
                             "and b.gc_sn=c.gc_sn and a.gl_kdrq>=? and a.gl_kdrq<=?");
        // Arguments follow the text: the two dates, then category, key and partner, each appended
        // by the helper that appends its condition.
        args << f.from << end;
        sql += oldCategory(kind, QStringLiteral("b.gc_sn"), f.category, args);
        sql += oldKey(keyFields, f.key, args);
        sql += oldPartner(kind, QStringLiteral("a."), f.partner, args);
        sql += QStringLiteral(" order by a.id desc");
    } else if (profit) {
        // Per goods and partner over the period: cost, quantity, amount and profit totals,
        // filtered before grouping.
        QString inner = QStringLiteral("select g_sn,ghs_sn,sum(gl_zcb) as glzcb,sum(gl_sl) as zsl,sum(gl_zje) as zje,"
                                       "sum(gl_lr) as zlr from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=?");
        args << f.from << end;
        // Here the partner condition comes before the key, unlike the other summary; the order
        // does not matter, as each helper keeps its own text and arguments together.
        inner += oldPartner(kind, QString(), f.partner, args);
        inner += oldKey({QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("ck_name")},
                        f.key, args);
        // The outer query joins goods, category and customer; a goods code held by two goods rows
        // lists each group once per goods row.
        sql = QStringLiteral("select a.g_name,b.gc_name,a.dw_name,a.gg_name,a.color_name,c.kh_name,c.kh_address,d.*,") +
              oldRate(QStringLiteral("d.zlr"), QStringLiteral("d.zje")) +
              QStringLiteral(" as lrl from jxc_goods a,jxc_goodsclass b,jxc_khxx c,(") + inner +
              QStringLiteral(" group by g_sn,ghs_sn) d where a.gc_sn=b.gc_sn and a.g_sn=d.g_sn and c.kh_sn=d.ghs_sn");
        // The category is applied after grouping, on the goods' category in the outer query.
        sql += oldCategory(kind, QStringLiteral("b.gc_sn"), f.category, args);
        // lists order NULL first on every engine (a server by itself puts it last)
        sql += QStringLiteral(" order by a.g_sn desc,case when c.kh_name is null then 0 else 1 end,c.kh_name");
    } else {
        // The other kinds' summary groups by partner name rather than code and reports the cost
        // total as zje.
        QString inner = QStringLiteral("select g_sn,ghs_name,sum(gl_sl) as zsl,sum(gl_zcb) as zje from jxc_goodslist "
                                       "where gl_kdrq>=? and gl_kdrq<=?");
        args << f.from << end;
        inner += oldKey({QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("g_jm")}, f.key, args);
        inner += oldPartner(kind, QString(), f.partner, args);
        // Joined to goods by code, so a code held twice doubles every group of that code; the test
        // of missing figures depends on this.
        sql = QStringLiteral("select a.g_name,a.dw_name,a.gg_name,a.color_name,c.gc_name,b.* from jxc_goods a,"
                             "jxc_goodsclass c,(") +
              inner + QStringLiteral(" group by g_sn,ghs_name) b where a.g_sn=b.g_sn and a.gc_sn=c.gc_sn");
        sql += oldCategory(kind, QStringLiteral("a.gc_sn"), f.category, args);
        // Goods ascending here, descending in the profit summary; within a goods, NULL partner
        // names first on every engine.
        sql += QStringLiteral(" order by a.g_sn,case when b.ghs_name is null then 0 else 1 end,b.ghs_name");
    }
    return s;
}

// Receipts and Issues search six text columns, the other two kinds three. Unlike the helpers
// above, the contains pattern is bound even when the key is blank.
Statement oldStatsListing(TStatsKind kind, const QString& from, const QString& to, const QString& key, const QString& partner)
{
    const bool wide = kind == TStatsKind::Receipts || kind == TStatsKind::Issues;
    const QString k = sqlLikeContains(safeText(key.trimmed()));
    Statement s;
    s.args = {from, to + QStringLiteral(" 23:59:59")};
    s.sql = QStringLiteral("select * from jxc_goodslist where gl_djh<>'' and gl_kdrq>=? and gl_kdrq<=?");
    if (wide) {
        s.sql += QStringLiteral(" and (g_sn like ? escape '\\' or g_name like ? escape '\\' or gg_name like ? escape '\\' "
                                "or g_jm like ? escape '\\' or gl_note like ? escape '\\' or t_ph like ? escape '\\')");
        s.args << k << k << k << k << k << k;
    } else {
        s.sql += QStringLiteral(" and (g_sn like ? escape '\\' or g_name like ? escape '\\' or g_jm like ? escape '\\')");
        s.args << k << k << k;
    }
    // Each kind maps to its pair of flags: the partner (purchase or sale) flag first, the
    // department (production or issue) flag second.
    const QMap<TStatsKind, QPair<QString, QString>> flags{{TStatsKind::Receipts, {"cj", "sc"}},
                                                          {TStatsKind::Returns, {"ct", "st"}},
                                                          {TStatsKind::Issues, {"xs", "ly"}},
                                                          {TStatsKind::ReturnsIn, {"xt", "lt"}}};
    // Every kind the tests pass is in the map; an unmapped kind would give two empty flags.
    const auto [purchase, production] = flags.value(kind);
    // No partner: both flags. A 'd' code: the department flag with the 'd' removed. Any other
    // code: the partner flag with the code unchanged, so "d100003" on Issues gives gl_flag='ly'
    // and ghs_sn='100003'.
    if (partner.isEmpty()) {
        s.sql += QStringLiteral(" and (gl_flag=? or gl_flag=?)");
        s.args << purchase << production;
    } else if (partner.startsWith(u'd')) {
        s.sql += QStringLiteral(" and gl_flag=? and ghs_sn=?");
        s.args << production << partner.mid(1);
    } else {
        s.sql += QStringLiteral(" and gl_flag=? and ghs_sn=?");
        s.args << purchase << partner;
    }
    // Newest row first, the same order the Documents view uses.
    s.sql += QStringLiteral(" order by id desc");
    return s;
}

// --- reading both -------------------------------------------------------------------------------

using Rows = QList<QStringList>;

// Brings a value to comparable text: null becomes "null", a non-string number gets six decimals,
// and anything else goes through variantText.
QString cell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("null");
    bool number = false;
    // A text value that parses as a number, such as a partner code "300001", is kept as text by
    // the type check below.
    const double d = v.toDouble(&number);
    // engines give sums and rates as integers or reals: compare their values
    if (number && v.typeId() != QMetaType::QString)
        return QString::number(d, 'f', 6);
    // Integer 15 and real 15.0 both reach here as "15.000000" above; only strings and non-numbers
    // fall through.
    return variantText(v);
}

// Reads every row of the old statement at once and keeps the named fields, in the statement's own
// order.
Rows oldRows(const Statement& s, const QStringList& fields, const QString& flag = QString())
{
    Rows out;
    for (const TRecord& r : readRecords(s.sql, s.args)) {
        // the kind filter was the grid's filter over the rows read
        if (!flag.isEmpty() && variantText(r.value(QStringLiteral("gl_flag"))) != flag)
            continue;
        // Fields are read by name in the order given, so a row's column positions match the paged
        // rows built from the same list.
        QStringList row;
        for (const QString& f : fields)
            row << cell(r.value(f));
        out << row;
    }
    return out;
}

// Every row through pages of five, and the footers by SQL (read with the count).
Rows pagedRows(TPagedQuery& q, const TSelect& s, const QStringList& fields, const QStringList& sums = {})
{
    // Sums and page settings are given before setSelect and open, so the first read already has
    // them.
    q.setSumFields(sums);
    // Pages of five with at most two resident force a seek at every fifth row and the dropping of
    // older pages on any ledger longer than ten rows.
    q.setPageSize(5);
    q.setResidentPages(2);
    q.setSelect(s);
    q.open();
    // Fetches to the end, so rowCount covers the whole result.
    while (q.canFetchMore())
        q.fetchMore();
    Rows out;
    // Reads every row by index after the fetch, while at most two pages may stay resident.
    for (int i = 0; i < q.rowCount(); ++i) {
        QStringList row;
        for (const QString& f : fields)
            row << cell(q.value(i, f));
        out << row;
    }
    // Holds the query to its resident-page limit across the whole walk.
    EXPECT_LE(q.residentPageCount(), 2);
    return out;
}

// The cells are text, so a "null" cell converts to 0 and adds nothing, as SQL sum skips nulls; the
// footer comparisons rely on this.
double columnSum(const Rows& rows, int column)
{
    double t = 0;
    for (const QStringList& r : rows)
        t += r.value(column).toDouble();
    return t;
}

// Two categories, two suppliers, three customers and six goods G0..G5 spread over categories by g
// % 3 (G0 and G3 in 1000, G1 and G4 in 1001, G2 and G5 in 10010001), then 400 random ledger rows.
class StatementPagesTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The base fixture may skip the test; nothing is set up then.
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        execSql(QStringLiteral("insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values "
                               "('五金',1,3,'1001','WJ',3)"));
        execSql(QStringLiteral("insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values "
                               "('螺丝',3,4,'10010001','LS',4)"));
        addSupplier(QStringLiteral("200001"), S(u"宁波紧固件制造厂"));
        addSupplier(QStringLiteral("200002"), S(u"温州标准件厂"));
        addCustomer(QStringLiteral("300001"), S(u"东方五金店"), S(u"中山路8号"));
        addCustomer(QStringLiteral("300002"), S(u"西湖建材"), S(u"文三路"));
        addCustomer(QStringLiteral("300003"), S(u"停用客户"));
        // Category codes indexed by goods number modulo 3.
        const QStringList categories{"1000", "1001", "10010001"};
        const QStringList names{S(u"内六角螺丝"), S(u"平垫片"), S(u"弹簧"), S(u"螺母"), S(u"扳手"), S(u"钻头")};
        for (int g = 0; g < names.size(); ++g) {
            addGoods(QStringLiteral("G%1").arg(g), names.at(g));
            execSql(QStringLiteral("update jxc_goods set gc_sn=?,g_jm=? where g_sn=?"),
                    {categories.at(g % 3), QStringLiteral("JM%1").arg(g), QStringLiteral("G%1").arg(g)});
        }

        // rows of every kind over two months, some back-dated, some at the end of a day
        std::mt19937 rng(22);
        const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        const QStringList flags{"cj", "ct", "sc", "st", "xs", "xt", "ly", "lt"};
        const QStringList addresses{S(u"中山路8号"), S(u"文三路"), QString()};
        // All 400 rows go in under one transaction through one prepared insert; commit runs only
        // after the loop.
        TransactionGuard tx;
        PreparedSql row(QStringLiteral(
            "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_cbj,gl_zcb,gl_sl,gl_zje,"
            "gl_lr,ghs_sn,ghs_name,ck_name,gg_name,color_name,t_ph,gl_note) values (?,?,?,?,?,?,'个',?,?,?,?,?,?,?,?,?,'','','','')"));
        for (int i = 0; i < 400; ++i) {
            const QString flag = flags.at(pick(flags.size()));
            const int g = pick(names.size());
            QString partner, partnerName;
            // Purchase rows get supplier 200001 or 200002, sale rows a code 300001..300004, and
            // production and issue rows a department code 100001..100003, named "dept" plus the
            // code.
            if (flag == QLatin1String("cj") || flag == QLatin1String("ct")) {
                partner = QStringLiteral("20000%1").arg(1 + pick(2));
                partnerName = partner;
            } else if (flag == QLatin1String("xs") || flag == QLatin1String("xt")) {
                partner = QStringLiteral("30000%1").arg(1 + pick(4)); // 300004 is no customer
                partnerName = partner;
            } else {
                partner = QStringLiteral("10000%1").arg(1 + pick(3));
                partnerName = QStringLiteral("dept") + partner;
            }
            // Flags ending in 't' are the returns (ct, st, xt, lt); their quantities, amounts,
            // costs and profits come out negative.
            const bool back = flag.endsWith(u't');
            // Quantity 1..9, negated for returns: pick 3 on a return gives -4.
            const double qty = (back ? -1 : 1) * (1 + pick(9));
            // Price runs from 1 to 10.75 and cost from 1 to 8.25, both in quarter steps.
            const double price = 1 + pick(40) / 4.0;
            const double cost = 1 + pick(30) / 4.0;
            // Dates reach up to 59 days back, so the 70-day filter takes every row; about one in
            // four carries " 23:59:59" to test the end-of-day bound.
            QString date = QDate::currentDate().addDays(-pick(60)).toString(QStringLiteral("yyyy-MM-dd"));
            if (pick(4) == 0)
                date += QStringLiteral(" 23:59:59");
            // About one row in forty has an empty number, which both listings leave out; the
            // others share a number in threes (i / 3).
            const QString number = pick(40) == 0 ? QString() : flag.toUpper() + QString::number(100000 + i / 3);
            // Cost, amount and profit follow from quantity: qty -4, price 3.5, cost 2 give gl_zcb
            // -8, gl_zje -14, gl_lr -6. The last value fills ck_name with an address or an empty
            // string.
            row.exec({flag, number, date, QStringLiteral("G%1").arg(g), names.at(g), QStringLiteral("JM%1").arg(g), price,
                      cost, qty * cost, qty, qty * price, qty * (price - cost), partner, partnerName, addresses.at(pick(3))});
        }
        // Rows become visible to the listings only here.
        tx.commit();
    }
};

} // namespace

namespace {

// Every filter of the views against the replaced statements, paged and summed; the rows compared.
int compareStatementViews(const QList<TStatementView>& views)
{
    // The filter fields run from, to, key, category, partner. The filters are the default window,
    // a window wider than the ledger, a customer, a supplier, a department by its 'd' code, a
    // category, a key in goods names, a key in ck_name only, and a single day.
    const QString from = dayText(-45), to = dayText(-3);
    const QList<TStatementFilter> filters{
        {from, to, {}, {}, {}},
        {dayText(-70), dayText(0), {}, {}, {}},
        {from, to, {}, {}, QStringLiteral("300001")},
        {from, to, {}, {}, QStringLiteral("200002")},
        {from, to, {}, {}, QStringLiteral("d100002")},
        {from, to, {}, QStringLiteral("1001"), {}},
        {from, to, S(u"螺"), {}, {}},
        {from, to, S(u"中山"), {}, {}},
        {dayText(-10), dayText(-10), {}, {}, {}},
    };
    // The four statement kinds, each compared under every view given.
    const QList<TStatementKind> kinds{TStatementKind::Receiving, TStatementKind::Delivery, TStatementKind::GrossProfit,
                                      TStatementKind::DeliveryCost};
    // One paged query reused for every kind, view and filter, so state left by one listing would
    // show in the next comparison.
    TPagedQuery q;
    int compared = 0;
    for (TStatementKind kind : kinds) {
        for (TStatementView view : views) {
            // Some kinds have no summary view; statementHasSummary decides.
            if (view == TStatementView::Summary && !statementHasSummary(kind))
                continue;
            QStringList fields;
            QStringList sums;
            // The column definitions give both the compared fields and the footer fields, so a new
            // summed column is checked without changing this test.
            for (const TStatementColumn& c : statementColumns(kind, view)) {
                fields << c.field;
                if (c.sum)
                    sums << c.field;
            }
            // Documents rows also carry id and flag, so two ledger rows with equal figures are
            // still told apart and their order is checked.
            if (view == TStatementView::Documents)
                fields << QStringLiteral("id") << QStringLiteral("gl_flag");
            for (const TStatementFilter& f : filters) {
                SCOPED_TRACE(QStringLiteral("kind %1 view %2 partner %3 category %4 key %5 from %6")
                                 .arg(int(kind)).arg(int(view)).arg(f.partner, f.category, f.key, f.from).toStdString());
                // The old statement read at once against the new one paged in fives; the rows and
                // their order must be equal.
                const Rows before = oldRows(oldStatementListing(kind, view, f), fields);
                const Rows after = pagedRows(q, statementListing(kind, view, f), fields, sums);
                EXPECT_EQ(after, before);
                // The count read by SQL must match the rows the old statement returned.
                EXPECT_EQ(q.totalCount(), before.size());
                for (const QString& s : sums)
                    EXPECT_NEAR(q.sum(s), columnSum(before, int(fields.indexOf(s))), 1e-6) << s.toStdString();
                // Counts the rows of unnarrowed listings only.
                compared += int(before.size());
                // the kind filter, on the database now
                if (view == TStatementView::Documents) {
                    // A flag from the kind's filter list, applied by the new listing in SQL and by
                    // oldRows in memory, as the grid did.
                    const QString flag = statementFilterFlag(kind, 2);
                    TStatementFilter narrowed = f;
                    narrowed.flag = flag;
                    EXPECT_EQ(pagedRows(q, statementListing(kind, view, narrowed), fields),
                              oldRows(oldStatementListing(kind, view, f), fields, flag));
                }
            }
        }
    }
    // The row total lets the tests require the random ledger to have yielded enough rows.
    return compared;
}

} // namespace

TEST_F(StatementPagesTest, StatementsListAndSumWhatTheReplacedStatementsDid)
{
    // More than 1000 rows across kinds, views and filters, so the comparison is not trivially
    // empty.
    EXPECT_GT(compareStatementViews({TStatementView::Documents, TStatementView::Summary}), 1000)
        << "the random ledger gives the statements rows to compare";
}

// The summaries over rows without a quantity, an amount, a cost or a partner name, and a goods
// code the goods table holds twice (each of its goods rows lists the code's groups, once).
TEST_F(StatementPagesTest, SummariesOfMissingFiguresAndATwiceHeldCodeAreTheReplacedOnes)
{
    // Distinct moduli scatter the nulls, so some rows lose several figures: id 187 (11 x 17) loses
    // cost, profit and partner name together.
    execSql(QStringLiteral("update jxc_goodslist set gl_sl=null where id%23=0"));
    execSql(QStringLiteral("update jxc_goodslist set gl_zje=null where id%19=0"));
    execSql(QStringLiteral("update jxc_goodslist set gl_zcb=null,gl_lr=null where id%17=0"));
    execSql(QStringLiteral("update jxc_goodslist set ghs_name=null where id%11=0"));
    // Copies goods G2 into a second goods row with the same code, category and names.
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,gc_sn,dw_name,gg_name,color_name) "
                           "select g_sn,g_name,g_jm,gc_sn,dw_name,gg_name,color_name from jxc_goods where g_sn='G2'"));
    // Stops before the comparison if the copy did not land.
    ASSERT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn='G2'")), QStringLiteral("2"));
    // The summaries only, where the goods join meets the twice-held code; more than 200 rows must
    // take part.
    EXPECT_GT(compareStatementViews({TStatementView::Summary}), 200);
}

// Each statistics kind under every case, the new listing paged against the old one read at once;
// the fields include id and flag so ordering ties are still checked.
TEST_F(StatementPagesTest, StatisticsListAndSumWhatTheReplacedStatementsDid)
{
    const QStringList fields{"id", "gl_djh", "gl_kdrq", "ghs_name", "g_sn", "gl_dj", "gl_sl", "gl_zje", "gl_flag"};
    struct Case
    {
        QString from, to, key, partner;
    };
    // The cases are the default window, a window wider than the ledger, a supplier, a customer, a
    // department by its 'd' code, a key on the JM codes, and a single day.
    const QList<Case> cases{{dayText(-45), dayText(-3), {}, {}},
                            {dayText(-70), dayText(0), {}, {}},
                            {dayText(-45), dayText(-3), {}, QStringLiteral("200001")},
                            {dayText(-45), dayText(-3), {}, QStringLiteral("300002")},
                            {dayText(-45), dayText(-3), {}, QStringLiteral("d100003")},
                            {dayText(-45), dayText(-3), QStringLiteral("jm2"), {}},
                            {dayText(-20), dayText(-20), {}, {}}};
    TPagedQuery q;
    int compared = 0;
    for (TStatsKind kind : {TStatsKind::Receipts, TStatsKind::Returns, TStatsKind::Issues, TStatsKind::ReturnsIn}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("kind %1 partner %2 key %3 from %4").arg(int(kind)).arg(c.partner, c.key, c.from).toStdString());
            // A partner of the wrong side (a customer under Receipts) gives no rows in either
            // listing, which still compares equal.
            const Rows before = oldRows(oldStatsListing(kind, c.from, c.to, c.key, c.partner), fields);
            EXPECT_EQ(pagedRows(q, statsListing(kind, c.from, c.to, c.key, c.partner), fields, {"gl_sl", "gl_zje"}), before);
            // Columns 6 and 7 of fields are gl_sl and gl_zje.
            EXPECT_NEAR(q.sum(QStringLiteral("gl_sl")), columnSum(before, 6), 1e-6);
            EXPECT_NEAR(q.sum(QStringLiteral("gl_zje")), columnSum(before, 7), 1e-6);
            compared += int(before.size());
            // The first flag of the kind's filter list, applied in SQL by the new listing and in
            // memory by the old one.
            const QString flag = statsKindFilterFlags(kind, 2).value(0);
            EXPECT_EQ(pagedRows(q, statsListing(kind, c.from, c.to, c.key, c.partner, flag), fields),
                      oldRows(oldStatsListing(kind, c.from, c.to, c.key, c.partner), fields, flag));
        }
    }
    // More than 500 rows in total across the kinds and cases.
    EXPECT_GT(compared, 500);
}

// A list stays open while others post: a row written later into its period (back-dated into a past
// period, or dated in a period that runs to today) is listed when the list reads again; a row
// dated outside the period is not.
TEST_F(StatementPagesTest, RowsWrittenIntoThePeriodLaterAreListedOnReading)
{
    // Writes one sale row of G1: quantity 2, amount 7.5, cost 3, profit 4.5, partner 300001, with
    // the number and date given.
    const auto write = [](const QString& number, const QString& date) {
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,gl_sl,gl_zje,gl_zcb,gl_lr,"
                               "ghs_sn,ghs_name) values ('xs',?,?,'G1','x','JM1',2,7.5,3,4.5,'300001','300001')"),
                {number, date});
    };
    struct Case
    {
        QString from, to, inside, outside;
    };
    // A past period with its added row back-dated into it and the other row after its end; a
    // period running to today with its added row at the last second of today and the other row one
    // day before its start.
    const QList<Case> cases{{dayText(-40), dayText(-20), dayText(-30), dayText(-10)},
                            {dayText(-10), dayText(0), dayText(0) + QStringLiteral(" 23:59:59"), dayText(-11)}};
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + QStringLiteral("..") + c.to).toStdString());
        // The listings are made before the rows are written, so the test holds only if nothing a
        // listing fixes when it is made shuts out rows added later.
        const QList<std::pair<const char*, TSelect>> lists{
            {"delivery", statementListing(TStatementKind::Delivery, TStatementView::Documents, {c.from, c.to, {}, {}, {}})},
            {"gross profit", statementListing(TStatementKind::GrossProfit, TStatementView::Documents, {c.from, c.to, {}, {}, {}})},
            {"issues", statsListing(TStatsKind::Issues, c.from, c.to, QString(), QString())}};
        for (const auto& [name, select] : lists) {
            SCOPED_TRACE(name);
            TPagedQuery q;
            q.setSumFields({QStringLiteral("gl_zje")});
            q.setSelect(select);
            q.open();
            // The count and footer before the writes, to compare after the reload.
            const int before = q.totalCount();
            const double sum = q.sum(QStringLiteral("gl_zje"));
            ASSERT_GT(before, 0);
            // Zero-padded serials keep the numbers apart across cases and lists: serial 1 gives
            // "XS900001" inside and "XS800001" outside.
            const QString inside = QStringLiteral("XS9%1").arg(++serial, 5, 10, QLatin1Char('0'));
            // The outside row is written first, so the inside row gets the higher id and leads the
            // id-descending list.
            write(QStringLiteral("XS8%1").arg(serial, 5, 10, QLatin1Char('0')), c.outside);
            write(inside, c.inside);
            // Reading again must take in rows written since open.
            q.reload();
            // Only the inside row counts: one more row and 7.5 more in the footer.
            EXPECT_EQ(q.totalCount(), before + 1);
            EXPECT_NEAR(q.sum(QStringLiteral("gl_zje")), sum + 7.5, 1e-6);
            // the newest row first
            EXPECT_EQ(q.text(0, QStringLiteral("gl_djh")), inside);
        }
    }
}

namespace {

// --- the document query as it read every kind's headers for every page ---------------------------

struct OldQueryKind
{
    // A document kind as the old query read it: its number prefix, caption, header table and its
    // date, amount, note and status columns, its partner table and key, an extra condition, and
    // its sort place.
    const char* prefix;
    const char* caption;
    const char* header;
    const char* date;
    // An empty payable or paid column makes the query select 0 in its place.
    const char* payable;
    const char* paid;
    const char* note;
    const char* status;
    const char* partnerTable;
    const char* partnerKey;
    const char* partnerName;
    // Narrows a header table shared by several kinds, by production flag or number prefix.
    const char* extra;
    // The list's first order key: kinds sharing a header table share a value.
    int sort;
};

// Nine kinds: SC and ST share jxc_scrkd and are split by sc_flag 1 or -1; LY, LF and LT share
// jxc_bmlyd and are split by the first two letters of the number.
const QList<OldQueryKind> kOldQueryKinds = {
    {"CJ", "采购进货单", "jxc_jhd", "j_jhrq", "j_yfje", "j_sfje", "j_note", "j_status", "jxc_ghsxx", "ghs_sn", "ghs_name", "", 1},
    {"CT", "采购退货单", "jxc_thd", "th_thrq", "th_yfje", "th_sfje", "th_note", "th_status", "jxc_ghsxx", "ghs_sn", "ghs_name", "", 2},
    {"XS", "商品销售单", "jxc_lsxsd", "ls_xsrq", "ls_yfje", "ls_sfje", "ls_note", "ls_status", "jxc_khxx", "kh_sn", "kh_name", "", 4},
    {"XT", "顾客退货单", "jxc_xsthd", "th_xsrq", "th_yfje", "th_sfje", "th_note", "th_status", "jxc_khxx", "kh_sn", "kh_name", "", 5},
    {"SC", "生产入库单", "jxc_scrkd", "sc_rq", "", "", "sc_note", "sc_status", "jxc_dept", "de_sn", "de_name", " and a.sc_flag=1", 14},
    {"ST", "生产退库单", "jxc_scrkd", "sc_rq", "", "", "sc_note", "sc_status", "jxc_dept", "de_sn", "de_name", " and a.sc_flag=-1", 14},
    {"LY", "部门领用单", "jxc_bmlyd", "ly_rq", "", "", "ly_note", "ly_status", "jxc_dept", "de_sn", "de_name",
     " and substr(a.gl_djh,1,2)='LY'", 15},
    {"LF", "部门报废单", "jxc_bmlyd", "ly_rq", "", "", "ly_note", "ly_status", "jxc_dept", "de_sn", "de_name",
     " and substr(a.gl_djh,1,2)='LF'", 15},
    {"LT", "部门退回单", "jxc_bmlyd", "ly_rq", "", "", "ly_note", "ly_status", "jxc_dept", "de_sn", "de_name",
     " and substr(a.gl_djh,1,2)='LT'", 15},
};

// The nine kinds' headers joined by "union all", paged as the list pages it (by kind, then number).
TSelect oldDocumentQueryList(const QString& from, const QString& to, const QString& key)
{
    // Joins each kind's select with "union all" under one argument list filled kind by kind.
    TSelect s;
    // The key is trimmed and passed through safeText once for all nine kinds.
    const QString k = safeText(key.trimmed());
    const QString end = to + QStringLiteral(" 23:59:59");
    QStringList selects;
    for (const OldQueryKind& q : kOldQueryKinds) {
        // A named column reads from the header; an empty name gives the literal 0.
        const auto amount = [](const char* c) { return *c ? QStringLiteral("a.") + QLatin1String(c) : QStringLiteral("0"); };
        // Each header is inner-joined to its partner table, so a header whose partner code is
        // absent is dropped; only status 1 is listed, within the inclusive period. Placeholders
        // %10 and %11 are filled by the second arg call.
        QString sql = QStringLiteral("select a.gl_djh as djh,a.%1 as rq,%2 as yfje,%3 as sfje,'%4' as zflx,a.%5 as dnote,"
                                     "a.a_name,b.%6 as ghskh,%7 as dsort from %8 a,%9 b where a.%10=b.%10 and a.%11=1 "
                                     "and a.%1>=? and a.%1<=?")
                          .arg(QLatin1String(q.date), amount(q.payable), amount(q.paid), QString::fromUtf8(q.caption),
                               QLatin1String(q.note), QLatin1String(q.partnerName), QString::number(q.sort),
                               QLatin1String(q.header), QLatin1String(q.partnerTable))
                          .arg(QLatin1String(q.partnerKey), QLatin1String(q.status));
        sql += QLatin1String(q.extra);
        // Two date arguments per kind, in the same place as that kind's own placeholders in the
        // union.
        s.args << from << end;
        // The key is searched in the number and the note, with one contains argument for each.
        if (!k.isEmpty()) {
            sql += QStringLiteral(" and (") + containsCondition(QStringLiteral("a.gl_djh")) + QStringLiteral(" or ") +
                   containsCondition(QStringLiteral("a.") + QLatin1String(q.note)) + QStringLiteral(")");
            s.args << containsArgument(k) << containsArgument(k);
        }
        selects << sql;
    }
    // The union is wrapped as one table, ordered by dsort with djh as the key column.
    s.sql = QStringLiteral("select * from (") + selects.join(QStringLiteral(" union all ")) + QStringLiteral(") docs");
    s.order = {{QStringLiteral("dsort"), false, false}};
    s.key = QStringLiteral("djh");
    return s;
}

// Headers of the nine kinds in random date order: audited and pending ones, partners that exist
// and one that does not, production rows whose flag contradicts their prefix, dates at the ends of
// the periods (some with a time), notes with the words searched for.
class DocumentQueryPagesTest : public LedgerTest
{
protected:
    // 360 headers of kinds drawn at random, written straight into the header tables.
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        addSupplier(QStringLiteral("200001"), S(u"宁波紧固件制造厂"));
        addSupplier(QStringLiteral("200002"), S(u"温州标准件厂"));
        addCustomer(QStringLiteral("300001"), S(u"东方五金店"));
        addCustomer(QStringLiteral("300002"), S(u"西湖建材"));
        // A fixed seed gives the same headers on every run.
        std::mt19937 rng(20261220);
        const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        // Two empty notes in five make empty notes the most common; the others hold the words the
        // cases search for.
        const QStringList notes{QString(), QString(), S(u"月初进货"), S(u"月底结清"), QStringLiteral("Ab")};
        TransactionGuard tx;
        for (int i = 0; i < 360; ++i) {
            const OldQueryKind& kind = kOldQueryKinds.at(pick(int(kOldQueryKinds.size())));
            const QString prefix = QLatin1String(kind.prefix);
            QString date = QDate::currentDate().addDays(-pick(70)).toString(QStringLiteral("yyyy-MM-dd"));
            if (pick(6) == 0)
                date += QStringLiteral(" 23:59:59");
            // numbers of one kind and day in random order, and some days of a kind with many
            const QString number = prefix + date.left(10).remove(u'-').mid(2) + QStringLiteral("%1").arg(9000 - i, 4, 10, QLatin1Char('0'));
            const QString table = QLatin1String(kind.partnerTable);
            QString partner;
            // Supplier codes 200001..200003 and customer codes 300001..300003; 300003 is not added
            // by this fixture either, so its headers drop out of the join too.
            if (table == QLatin1String("jxc_ghsxx"))
                partner = QStringLiteral("20000%1").arg(1 + pick(3)); // 200003 is no supplier
            else if (table == QLatin1String("jxc_khxx"))
                partner = QStringLiteral("30000%1").arg(1 + pick(3));
            else
                partner = QStringLiteral("10000%1").arg(1 + pick(6)); // 100006 is no department
            // About one header in five is pending (status 0) and is never listed.
            const int status = pick(5) == 0 ? 0 : 1;
            const QString note = notes.at(pick(int(notes.size())));
            // Payable runs from -50.00 to 349.99 in cents; paid is 0 a third of the time,
            // otherwise a whole-percent share of payable.
            const double payable = (pick(40000) - 5000) / 100.0;
            const double paid = pick(3) == 0 ? 0.0 : payable * pick(100) / 100.0;
            const QString header = QLatin1String(kind.header);
            if (header == QLatin1String("jxc_scrkd")) {
                // SC headers normally get flag 1 and ST headers -1; one in eight gets the
                // opposite, so the flag, not the prefix, decides which kind lists it.
                const int flag = pick(8) == 0 ? -(prefix == QLatin1String("SC") ? 1 : -1) : (prefix == QLatin1String("SC") ? 1 : -1);
                // The production and department tables have no payable or paid columns; the query
                // selects 0 for them.
                execSql(QStringLiteral("insert into jxc_scrkd (gl_djh,de_sn,sc_rq,sc_status,sc_flag,sc_note,a_name) "
                                       "values (?,?,?,?,?,?,'admin')"),
                        {number, partner, date, status, flag, note});
            } else if (header == QLatin1String("jxc_bmlyd")) {
                execSql(QStringLiteral("insert into jxc_bmlyd (gl_djh,de_sn,ly_rq,ly_status,ly_note,a_name) values (?,?,?,?,?,'admin')"),
                        {number, partner, date, status, note});
            } else {
                // The four trading kinds use their own column names from the kind table; the
                // operator is op0..op2.
                execSql(QStringLiteral("insert into %1 (gl_djh,%2,%3,%4,%5,%6,%7,a_name) values (?,?,?,?,?,?,?,?)")
                            .arg(header, QLatin1String(kind.partnerKey), QLatin1String(kind.date), QLatin1String(kind.payable),
                                 QLatin1String(kind.paid), QLatin1String(kind.note), QLatin1String(kind.status)),
                        {number, partner, date, payable, paid, note, status, QStringLiteral("op%1").arg(pick(3))});
            }
        }
        // The headers are committed together before any test reads them.
        tx.commit();
    }
};

} // namespace

// The documents gathered once per search and paged off their own index list what the nine kinds'
// headers merged for every page listed: the same rows in the same order, in the list's order and
// in an order the user sorts by, search after search.
TEST_F(DocumentQueryPagesTest, ListsWhatTheReplacedStatementDid)
{
    // Every column the old query selected, so the comparison covers all of them.
    const QStringList fields{"djh", "rq", "yfje", "sfje", "zflx", "dnote", "a_name", "ghskh", "dsort"};
    struct Case
    {
        QString from, to, key;
    };
    // The cases include a single day, a key in notes, a key in mixed case, a key of digits found
    // in numbers, a key full of quotes which must match the same rows in both, and a year without
    // headers, where both lists are empty.
    const QList<Case> cases{{dayText(-30), dayText(0), {}},
                            {dayText(-80), dayText(0), {}},
                            {dayText(-45), dayText(-10), {}},
                            {dayText(-20), dayText(-20), {}},
                            {dayText(-70), dayText(0), S(u"月初")},
                            {dayText(-70), dayText(0), QStringLiteral("ab")},
                            {dayText(-70), dayText(0), QStringLiteral("0000")},
                            {dayText(-70), dayText(0), QStringLiteral("' or ''='")},
                            {QStringLiteral("2000-01-01"), QStringLiteral("2000-12-31"), {}}};
    // Both queries are reused across cases, so each search must replace the previous one's rows.
    TPagedQuery oldList;
    TPagedQuery newList;
    int compared = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1..%2 key %3").arg(c.from, c.to, c.key).toStdString());
        // The old union is paged through TPagedQuery as well, as the list pages it.
        const Rows before = pagedRows(oldList, oldDocumentQueryList(c.from, c.to, c.key), fields);
        EXPECT_EQ(pagedRows(newList, documentQueryList(c.from, c.to, c.key), fields), before);
        // The new list's count must equal the old list's rows.
        EXPECT_EQ(newList.totalCount(), before.size());
        compared += int(before.size());
        // a column the user sorts by, its ties broken by number as before
        for (const QString& by : {QStringLiteral("rq"), QStringLiteral("yfje"), QStringLiteral("ghskh")}) {
            oldList.sortByField(by, Qt::DescendingOrder);
            newList.sortByField(by, Qt::DescendingOrder);
            // Fetches every row of the re-sorted lists before the row counts are compared.
            while (oldList.canFetchMore())
                oldList.fetchMore();
            while (newList.canFetchMore())
                newList.fetchMore();
            ASSERT_EQ(newList.rowCount(), oldList.rowCount()) << by.toStdString();
            // ASSERT stops at the first mismatch, so one sort error does not flood the output.
            for (int i = 0; i < oldList.rowCount(); ++i)
                ASSERT_EQ(newList.text(i, QStringLiteral("djh")), oldList.text(i, QStringLiteral("djh")))
                    << by.toStdString() << " row " << i;
        }
    }
    EXPECT_GT(compared, 300) << "the random headers give the query rows to compare";
    // the last search's rows only: an earlier, wider search leaves none behind
    TPagedQuery wide;
    (void)pagedRows(wide, documentQueryList(dayText(-80), dayText(0), {}), fields);
    EXPECT_EQ(pagedRows(newList, documentQueryList(dayText(-20), dayText(-20), {}), fields),
              pagedRows(oldList, oldDocumentQueryList(dayText(-20), dayText(-20), {}), fields));
}

namespace {

// The file engine's plan of a statement, one detail per step.
QStringList planOf(const QString& sql, const SqlArgs& args)
{
    // SQLite's explain query plan returns id, parent, notused and detail; column 3 is the step's
    // text.
    QSqlQuery q(accountDb());
    q.prepare(QStringLiteral("explain query plan ") + sql);
    // The values are bound in order, one for each '?' of the statement.
    for (const QVariant& v : args)
        q.addBindValue(v);
    // A statement that fails to prepare shows its SQL and error here, rather than as an empty
    // plan.
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    QStringList steps;
    while (q.next())
        steps << q.value(3).toString();
    return steps;
}

// Whether a step reads a whole table under any of the names.
bool scansAny(const QStringList& steps, const QStringList& names)
{
    // A step counts when it reads one of the names whole: "SCAN a" or "SCAN a USING ..." match,
    // while "SCAN ab" and any SEARCH step do not.
    for (const QString& s : steps) {
        for (const QString& n : names) {
            if (s == QStringLiteral("SCAN ") + n || s.startsWith(QStringLiteral("SCAN ") + n + QLatin1Char(' ')))
                return true;
        }
    }
    return false;
}

// The statements a call sends to the database (the listings read the period's first id, a search
// gathers its rows).
QStringList statementsSentBy(const std::function<void()>& call)
{
    // The previous watcher is put back after the call, so watchers can nest.
    QStringList sent;
    const TStatementWatcher before = setStatementWatcher([&sent](const QString& sql) { sent << sql; });
    call();
    setStatementWatcher(before);
    return sent;
}

} // namespace

// No statement of a bounded period reads the whole ledger or a document table: not the first page,
// not a further page, not the count and footer sums, nor what the listing reads when it is made.
TEST_F(StatementPagesTest, BoundedPeriodsReadTheirRowsOffIndexes)
{
    // The plans are SQLite's; the server has its own test below.
    if (isPostgres(accountDb()))
        GTEST_SKIP() << "the file engine's planner";
    TPagedQuery q;
    // Plans a select's first page and, after open, a further page, then its count; none may read a
    // named table whole.
    const auto check = [&q](const TSelect& s, const QStringList& ledgerNames, const QStringList& sums) {
        // close before setSelect so nothing is left from the previous listing.
        q.close();
        q.setSelect(s);
        q.setSumFields(sums);
        q.setPageSize(3);
        // the first page, then a further one (after the last row read)
        for (int page = 0; page < 2; ++page) {
            SqlArgs args;
            // nextPageSql fills the arguments the page needs; before open they are the first
            // page's.
            const QStringList steps = planOf(q.nextPageSql(&args), args);
            EXPECT_FALSE(scansAny(steps, ledgerNames)) << steps.join(u'|').toStdString();
            // Opening after the first plan makes the next one a page after the last row read.
            if (page == 0)
                q.open();
        }
        // The count is planned with the select's own arguments, wrapped as the footer reads it.
        const QStringList totals = planOf(QStringLiteral("select count(*) from (") + s.sql + QStringLiteral(") q"), s.args);
        EXPECT_FALSE(scansAny(totals, ledgerNames)) << totals.join(u'|').toStdString();
    };
    const QString from = dayText(-30), to = dayText(0);
    // the period's first and last id and the ledger's last date: off the date index alone
    const auto periodReads = [](const QStringList& sent) {
        for (const QString& sql : sent) {
            SCOPED_TRACE(sql.toStdString());
            // Each '?' is bound to an empty value; only the plan is read, and it must hold for any
            // period.
            const QStringList steps = planOf(sql, SqlArgs(sql.count(u'?')));
            // Exactly one step, a seek on the date index that covers the read.
            EXPECT_EQ(steps.size(), 1) << steps.join(u'|').toStdString();
            EXPECT_TRUE(steps.value(0).startsWith(QStringLiteral("SEARCH jxc_goodslist USING COVERING INDEX jxc_goodslist_ix3")))
                << steps.join(u'|').toStdString();
        }
    };
    for (TStatementKind kind : {TStatementKind::Receiving, TStatementKind::Delivery, TStatementKind::GrossProfit,
                                TStatementKind::DeliveryCost}) {
        SCOPED_TRACE(int(kind));
        TSelect documents;
        // Records the statements sent while the listing is made, which read the period's bounds.
        const QStringList sent =
            statementsSentBy([&] { documents = statementListing(kind, TStatementView::Documents, {from, to, {}, {}, {}}); });
        // A listing that sent nothing would leave the plan checks with nothing to check.
        ASSERT_FALSE(sent.isEmpty());
        periodReads(sent);
        // the period ends before the ledger does: its last id is read by the statement itself,
        // off the same index
        const TSelect past = statementListing(kind, TStatementView::Documents, {dayText(-40), dayText(-20), {}, {}, {}});
        // The past listing's own SQL holds the last-id read.
        EXPECT_TRUE(past.sql.contains(QStringLiteral("max(id+0)"))) << past.sql.toStdString();
        // A period ending before the ledger ends must page and count off indexes as well.
        check(past, {"a", "jxc_goodslist"}, {"gl_sl"});
        check(documents, {"a", "jxc_goodslist"}, {"gl_sl", "gl_zje"});
        // the count joins every row of the period to its goods' category off the index alone
        const QStringList counted =
            planOf(QStringLiteral("select count(*) from (") + documents.sql + QStringLiteral(") q"), documents.args);
        // Each period row looks up its goods by code off a covering index, not by reading the
        // goods table.
        EXPECT_TRUE(counted.contains(QStringLiteral("SEARCH b USING COVERING INDEX jxc_goods_ix7 (g_sn=?)")))
            << counted.join(u'|').toStdString();
        // A partner filter without footer sums must also read its rows off indexes.
        check(statementListing(kind, TStatementView::Documents, {from, to, {}, {}, QStringLiteral("300001")}),
              {"a", "jxc_goodslist"}, {});
        if (statementHasSummary(kind)) {
            // grouped once at the search: its pages and footers read the work rows alone (the summary's
            // own table, which the count reads whole), a page along their place
            const TSelect summary = statementListing(kind, TStatementView::Summary, {from, to, {}, {}, {}});
            // Work-row summaries may read the summary's own table, so only the ledger is forbidden
            // here.
            check(summary, {"jxc_goodslist"}, {"zsl"});
            // Reopened so nextPageSql is a page after the first.
            q.open();
            SqlArgs args;
            const QStringList steps = planOf(q.nextPageSql(&args), args) +
                                      planOf(QStringLiteral("select count(*),sum(q.zsl) from (") + summary.sql +
                                                 QStringLiteral(") q"),
                                             summary.args);
            // Pages and footers must not touch the ledger at all.
            EXPECT_FALSE(steps.join(u'|').contains(QStringLiteral("jxc_goodslist"))) << steps.join(u'|').toStdString();
            // The page seeks its work table by rowid after the last row read.
            EXPECT_TRUE(steps.first().startsWith(QStringLiteral("SEARCH w USING INTEGER PRIMARY KEY (rowid>?)")))
                << steps.join(u'|').toStdString();
            // No TEMP B-TREE step: the rows come in order without a sort.
            EXPECT_FALSE(steps.join(u'|').contains(QStringLiteral("TEMP B-TREE"))) << steps.join(u'|').toStdString();
        }
    }
    for (TStatsKind kind : {TStatsKind::Receipts, TStatsKind::Returns, TStatsKind::Issues, TStatsKind::ReturnsIn}) {
        // Every statistics kind, unfiltered and by department, must read off indexes.
        check(statsListing(kind, from, to, QString(), QString()), {"jxc_goodslist"}, {"gl_sl"});
        // no key typed, no keyword condition: patterns matching anything cost as much as the count
        EXPECT_FALSE(statsListing(kind, from, to, QStringLiteral("  "), QString()).sql.contains(QStringLiteral(" like ")));
        EXPECT_TRUE(statsListing(kind, from, to, QStringLiteral("jm"), QString()).sql.contains(QStringLiteral(" like ")));
        check(statsListing(kind, from, to, QString(), QStringLiteral("d100002")), {"jxc_goodslist"}, {"gl_sl"});
    }
    // the document query: the search gathers each kind's headers by status and date and its partner
    // by code; its pages and count read the gathered rows, a page off their index in the list's order
    const QStringList headers{"a", "b", "jxc_jhd", "jxc_thd", "jxc_lsxsd", "jxc_xsthd", "jxc_scrkd", "jxc_bmlyd",
                              "jxc_khxx", "jxc_ghsxx", "jxc_dept"};
    TSelect documents;
    // The key "k" forces a search; its gathering insert fills tmp_djcx.
    const QStringList gathering = statementsSentBy([&] { documents = documentQueryList(from, to, QStringLiteral("k")); });
    int gathered = 0;
    for (const QString& sql : gathering) {
        if (!sql.startsWith(QStringLiteral("insert into tmp_djcx")))
            continue;
        ++gathered;
        // Gathering must seek every header table by index, once per kind: nine index searches in
        // one insert.
        const QStringList steps = planOf(sql, SqlArgs(sql.count(u'?')));
        EXPECT_FALSE(scansAny(steps, headers)) << steps.join(u'|').toStdString();
        EXPECT_EQ(steps.filter(QStringLiteral("SEARCH a USING INDEX")).size(), 9) << steps.join(u'|').toStdString();
    }
    // One search sends one gathering statement.
    EXPECT_EQ(gathered, 1);
    // Three audited purchase headers on the three days before today, all inside the period.
    for (int i = 1; i <= 3; ++i)
        execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,j_jhrq,j_status) values (?,'200001',?,1)"),
                {QStringLiteral("CJ0000%1").arg(i), dayText(-i)});
    // Searched again after the inserts, so the gathered rows hold the three new headers.
    documents = documentQueryList(from, to, QString());
    check(documents, headers, {"yfje"});
    q.close();
    q.setSelect(documents);
    // Two rows per page over three rows, so a second page exists.
    q.setPageSize(2);
    q.open();
    // Only the three inserted headers are listed.
    ASSERT_EQ(q.totalCount(), 3);
    SqlArgs args;
    const QStringList page = planOf(q.nextPageSql(&args), args);
    // The further page seeks the gathered rows' index after the last (dsort, djh) read.
    EXPECT_EQ(page, QStringList{QStringLiteral("SEARCH tmp_djcx USING INDEX tmp_djcx_ix1 ((dsort,djh)>(?,?))")})
        << page.join(u'|').toStdString();
}

// On a server a list's page statement stays prepared and runs again for page after page; it is
// planned with each run's values, where a plan made once for any values reads the whole period
// off the date index for every page.
TEST_F(StatementPagesTest, ServerPlansEveryRunWithItsValues)
{
    // Runs only on the server; the setting is read back from the connection.
    if (!isPostgres(accountDb()))
        GTEST_SKIP() << "the server's plan cache";
    // force_custom_plan makes each run of a prepared page statement be planned with its own
    // values.
    EXPECT_EQ(getSqlValue(QStringLiteral("select current_setting('plan_cache_mode')")), QStringLiteral("force_custom_plan"));
}

// Every summary pages over work rows of its own search: 进销存汇总 and the partner summaries
// share the operator's work table, the two statement summaries a table of the connection; no
// search lists or deletes the rows another summary is paging.
TEST_F(StatementPagesTest, SummaryWorkRowsStayApartFromTheOtherSummaries)
{
    // Builds the stock summary's work rows, pages them, then checks other summaries never disturb
    // them.
    const QString from = dayText(-45), to = dayText(-3);
    TStockSummaryFilter stock;
    stock.from = from;
    stock.to = to;
    // The work rows must be built before stockSummarySelect can page them.
    buildStockSummary(stock);
    const QStringList stockFields{"g_sn", "gl_kc", "rksl", "rkzje", "cksl", "ckzje", "glkc"};
    TPagedQuery q;
    // Paged in fives, so its rows are read across pages while others run.
    const Rows stockRows = pagedRows(q, stockSummarySelect(stock), stockFields, {"rkzje"});
    ASSERT_FALSE(stockRows.isEmpty());

    QMap<TStatementKind, Rows> summaries;
    // Both statement summaries searched over the same period.
    for (TStatementKind kind : {TStatementKind::GrossProfit, TStatementKind::DeliveryCost}) {
        QStringList fields;
        for (const TStatementColumn& c : statementColumns(kind, TStatementView::Summary))
            fields << c.field;
        summaries[kind] = pagedRows(q, statementListing(kind, TStatementView::Summary, {from, to, {}, {}, {}}), fields);
        ASSERT_FALSE(summaries[kind].isEmpty());
    }
    // 进销存汇总 pages on over its own rows only, then is searched again and the summaries page on
    EXPECT_EQ(pagedRows(q, stockSummarySelect(stock), stockFields, {"rkzje"}), stockRows);
    buildStockSummary(stock);
    TLedgerViewFilter partners;
    partners.from = from;
    partners.to = to;
    (void)ledgerSummarySelect(TPartnerKind::Customer, partners, true);
    for (TStatementKind kind : {TStatementKind::GrossProfit, TStatementKind::DeliveryCost}) {
        TStatementFilter f{from, to, {}, {}, {}};
        // Kept to page after other searches have run.
        TSelect shown = statementListing(kind, TStatementView::Summary, f);
        // the other view's search in between: each view keeps its own rows
        (void)statementListing(kind == TStatementKind::GrossProfit ? TStatementKind::DeliveryCost : TStatementKind::GrossProfit,
                               TStatementView::Summary, {dayText(-10), dayText(-10), {}, {}, {}});
        buildStockSummary(stock);
        QStringList fields;
        for (const TStatementColumn& c : statementColumns(kind, TStatementView::Summary))
            fields << c.field;
        // The summary kept from before still pages its own first rows.
        EXPECT_EQ(pagedRows(q, shown, fields), summaries.value(kind));
    }
    EXPECT_EQ(pagedRows(q, stockSummarySelect(stock), stockFields, {"rkzje"}), stockRows);

    // the partner summaries with every partner page on over their own rows too: neither side's
    // search nor 进销存汇总's deletes or lists the other's, and 进销存汇总 keeps its own
    const QStringList partnerFields{"k_ghskh", "qcje", "yfje", "sfje", "wfje"};
    partners.from = dayText(-3);
    partners.to = dayText(0);
    // balances from before those days, and one customer that moves in them
    for (const auto& [type, partner, date, due] :
         {std::tuple{"kh", "300001", -20, 50.0}, std::tuple{"kh", "300002", -2, 20.0}, std::tuple{"ghs", "200001", -20, 30.0}})
        execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_yfje,k_sfje,k_ljje,gl_djh) values (?,?,?,?,0,?,'')"),
                {QString::fromLatin1(type), QString::fromLatin1(partner), dayText(date), due, due});
    QMap<TPartnerKind, QPair<TSelect, Rows>> partnerSummaries;
    for (TPartnerKind kind : {TPartnerKind::Customer, TPartnerKind::Supplier}) {
        // Each side's summary is searched and its rows kept with its select, to page again later.
        const TSelect s = ledgerSummarySelect(kind, partners, true);
        partnerSummaries[kind] = {s, pagedRows(q, s, partnerFields, {"wfje"})};
    }
    // partners that did not move in those days come from the work rows
    const auto lists = [&](TPartnerKind kind, const char* partner) {
        for (const QStringList& r : partnerSummaries[kind].second)
            if (r.value(0) == QLatin1String(partner))
                return true;
        return false;
    };
    // Partners with no movement in the period are listed too.
    ASSERT_TRUE(lists(TPartnerKind::Customer, "300001"));
    ASSERT_TRUE(lists(TPartnerKind::Customer, "300002"));
    ASSERT_TRUE(lists(TPartnerKind::Supplier, "200001"));
    // A stock summary rebuild between the partner searches and their paging.
    buildStockSummary(stock);
    for (TPartnerKind kind : {TPartnerKind::Customer, TPartnerKind::Supplier}) {
        (void)ledgerSummarySelect(kind == TPartnerKind::Customer ? TPartnerKind::Supplier : TPartnerKind::Customer,
                                  partners, true);
        EXPECT_EQ(pagedRows(q, partnerSummaries[kind].first, partnerFields, {"wfje"}), partnerSummaries[kind].second);
    }
    // The stock summary's rows are still its own after every other search.
    EXPECT_EQ(pagedRows(q, stockSummarySelect(stock), stockFields, {"rkzje"}), stockRows);
}
