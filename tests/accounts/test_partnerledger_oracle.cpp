// The detail and summary of the ledger windows against the statements they replaced (each
// partner's earlier rows searched once per row), over a random history: the same rows and sums,
// read whole or a page at a time.
#include "accountsfixture.h"

#include "core/reports/partnerledger.h"
#include "core/admin/session.h"
#include "core/db/sqlquery.h"

#include <QDate>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <random>

namespace {

// ---- The former statements, kept as they were ------------------------------------------------

struct OldNames
{
    // type is the k_type value of jxc_ysyfk; table, sn, name and forbid are the partner table and
    // its key, name and disabled-flag columns.
    QString type, table, sn, name, forbid;
};

// Customer maps to the kh columns; every other kind maps to the ghs columns.
OldNames oldNames(TPartnerKind kind)
{
    if (kind == TPartnerKind::Customer)
        return {"kh", "jxc_khxx", "kh_sn", "kh_name", "kh_forbid"};
    return {"ghs", "jxc_ghsxx", "ghs_sn", "ghs_name", "ghs_forbid"};
}

// Counts a value as non-zero only when its magnitude is above 0.000000005, so tiny floating-point
// residue reads as 0.
const QString kOldNonZero = QStringLiteral("abs(%1)>0.000000005");

// Builds a NOT EXISTS clause that holds when the row aliased x is the latest of its partner and
// kind among the rows whose k_rq compares by op with one bound value. Later means a later date, or
// the same date with a higher id. It adds one placeholder, so each caller must push one argument
// at that point. With op "<" and the period's first day, it picks the last row before the period,
// whose k_ljje is the opening balance.
QString oldLastRowCondition(const QString& x, const QString& op)
{
    return QStringLiteral("not exists (select 1 from jxc_ysyfk l where l.k_type=%1.k_type and l.k_ghskh=%1.k_ghskh "
                          "and l.k_rq%2? and (l.k_rq>%1.k_rq or (l.k_rq=%1.k_rq and l.id>%1.id)))")
        .arg(x, op);
}

// Unions one opening row per partner (dsort 1) with the period's rows (dsort 2). The opening row
// copies the last earlier row's k_ljje into both k_qcje and k_ljje, carries the kind's opening
// text and an empty number, and is dated the period's first day. Joining on forbid=0 drops
// disabled partners from both parts.
void oldLedgerDetail(TPartnerKind kind, const TLedgerViewFilter& f, TSharedQuery* q)
{
    const OldNames n = oldNames(kind);
    const QString opening = ledgerTexts(kind).openingText;
    // Appending the end of the day keeps rows of the last date from comparing after the bound,
    // whether or not their k_rq carries a time.
    const QString to = f.to + QStringLiteral(" 23:59:59");
    SqlArgs args;
    QString sql = QStringLiteral(
                      "select * from (select a.id,a.k_ghskh,'' as a_name,'' as u_sn,cast(? as varchar(32)) as k_fkfs,"
                      "0 as k_sfje,0 as k_yhje,a.k_ljje as k_qcje,a.k_ljje,0 as k_yfje,'' as k_type,"
                      "cast(? as varchar(32)) as k_djlx,cast(? as varchar(32)) as k_djtxt,'' as k_note,0 as k_flag,"
                      "cast(? as varchar(32)) as k_rq,'' as gl_djh,b.%1,1 as dsort from jxc_ysyfk a,%2 b "
                      "where a.k_ghskh=b.%3 and b.%4=0 and a.k_type=? and a.k_rq<? and ")
                      .arg(n.name, n.table, n.sn, n.forbid)
                  + oldLastRowCondition(QStringLiteral("a"), QStringLiteral("<"));
    // Must follow the placeholder order: the opening text for k_fkfs, k_djlx and k_djtxt, from as
    // the k_rq column, the type, from for k_rq<?, and from again for the last-row clause.
    args << opening << opening << opening << f.from << n.type << f.from << f.from;
    if (f.byPartner) {
        sql += QStringLiteral(" and a.k_ghskh=?");
        args << f.partnerSn;
    }
    // With hideZero, a partner whose balance before the period is 0 gets no opening row.
    if (f.hideZero)
        sql += QStringLiteral(" and ") + kOldNonZero.arg(QStringLiteral("a.k_ljje"));
    sql += QStringLiteral(" union all select a.id,a.k_ghskh,a.a_name,a.u_sn,a.k_fkfs,a.k_sfje,a.k_yhje,a.k_qcje,a.k_ljje,"
                          "a.k_yfje,a.k_type,a.k_djlx,a.k_djtxt,a.k_note,a.k_flag,a.k_rq,a.gl_djh,b.%1,2 as dsort "
                          "from jxc_ysyfk a,%2 b where a.k_ghskh=b.%3 and b.%4=0 and a.k_type=? and a.k_rq>=? and a.k_rq<=?")
               .arg(n.name, n.table, n.sn, n.forbid);
    args << n.type << f.from << to;
    if (f.byPartner) {
        sql += QStringLiteral(" and a.k_ghskh=?");
        args << f.partnerSn;
    }
    // With hideZero, period rows are kept only when the partner's last row up to the end of the
    // period has a non-zero balance. A partner that opens at 40 and closes at 0 keeps its opening
    // row but loses these rows. Both to arguments feed this clause: one for e.k_rq<=?, one for the
    // last-row clause.
    if (f.hideZero) {
        sql += QStringLiteral(" and exists (select 1 from jxc_ysyfk e where e.k_type=a.k_type and e.k_ghskh=a.k_ghskh "
                              "and e.k_rq<=? and ")
               + kOldNonZero.arg(QStringLiteral("e.k_ljje")) + QStringLiteral(" and ")
               + oldLastRowCondition(QStringLiteral("e"), QStringLiteral("<=")) + QStringLiteral(")");
        args << to << to;
    }
    // dsort places the opening row ahead of any period row sharing its partner and date, and id
    // settles rows of equal date.
    sql += QStringLiteral(") t order by k_ghskh,k_rq,dsort,id");
    openQuery(q, sql, args);
}

// Lists partners that moved in the period, with opening, sums and closing. With allPartners it
// also lists partners without movement, through work rows in jxc_jxchz tagged with the operator's
// name.
void oldLedgerSummary(TPartnerKind kind, const TLedgerViewFilter& f, bool allPartners, TSharedQuery* q)
{
    const OldNames n = oldNames(kind);
    const QString to = f.to + QStringLiteral(" 23:59:59");
    const QString op = gSession.a_name;
    SqlArgs args;
    QString sql = QStringLiteral("select * from (");
    if (allPartners) {
        // Clears only this operator's earlier work rows, so a refill never doubles them and other
        // operators' rows are left alone.
        execSql(QStringLiteral("delete from jxc_jxchz where a_name=?"), {op});
        // Stores each partner's last balance before the period as both opening (hz_glkc) and
        // closing (hz_glkczje), with zero sums, unless the partner has a row inside the period.
        // There is no forbid filter here, so a disabled partner without movement is still listed.
        QString fill = QStringLiteral("insert into jxc_jxchz (g_sn,hz_rkzje,hz_ckzje,hz_glkc,hz_glkczje,a_name) "
                                      "select x.k_ghskh,0,0,x.k_ljje,x.k_ljje,cast(? as varchar(32)) from jxc_ysyfk x "
                                      "where x.k_type=? and x.k_rq<? and ")
                       + oldLastRowCondition(QStringLiteral("x"), QStringLiteral("<"))
                       + QStringLiteral(" and x.k_ghskh not in (select k_ghskh from jxc_ysyfk where k_type=? and k_rq>=? "
                                        "and k_rq<=?)");
        // In placeholder order: operator, type, from for x.k_rq<?, from for the last-row clause,
        // then type, from and to for the exclusion of movers.
        SqlArgs fillArgs{op, n.type, f.from, f.from, n.type, f.from, to};
        if (f.byPartner) {
            fill += QStringLiteral(" and x.k_ghskh=?");
            fillArgs << f.partnerSn;
        }
        if (f.hideZero)
            fill += QStringLiteral(" and ") + kOldNonZero.arg(QStringLiteral("x.k_ljje"));
        execSql(fill, fillArgs);
        // Plain union, not union all, so a work row identical to a mover row appears once.
        sql += QStringLiteral("select a.%1,b.g_sn as k_ghskh,b.hz_glkc as qcje,b.hz_rkzje as yfje,b.hz_ckzje as sfje,"
                              "b.hz_glkczje as wfje from %2 a,jxc_jxchz b where a.%3=b.g_sn and b.a_name=? union ")
                   .arg(n.name, n.table, n.sn);
        args << op;
    }
    // Sums k_yfje and k_sfje per partner over the period, takes the opening from the last earlier
    // row (0 when there is none), and closes at qcje + yfje - sfje. For example, 70 + 49.5 - 20
    // gives 99.5.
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
    // The forbid filter applies to this branch only, so disabled partners that moved are left out.
    sql += QStringLiteral(" group by k_ghskh) m on a.%1=m.k_ghskh left outer join (select x.k_ghskh,x.k_ljje as qcje "
                          "from jxc_ysyfk x where x.k_type=? and x.k_rq<? and ")
               .arg(n.sn)
           + oldLastRowCondition(QStringLiteral("x"), QStringLiteral("<"))
           + QStringLiteral(") o on m.k_ghskh=o.k_ghskh where a.%1=0").arg(n.forbid);
    args << n.type << f.from << f.from;
    sql += QStringLiteral(") t");
    // hideZero is tested on the closing balance, over work rows and movers alike.
    if (f.hideZero)
        sql += QStringLiteral(" where ") + kOldNonZero.arg(QStringLiteral("wfje"));
    sql += QStringLiteral(" order by k_ghskh");
    openQuery(q, sql, args);
}

// ---- The comparison ---------------------------------------------------------------------------

// Every row with every column; numbers to 6 places (sums may add in another order).
QStringList rowsOf(const TSharedQuery& q)
{
    QStringList out;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < q.rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < rec.count(); ++c) {
            const QVariant v = q.value(i, rec.fieldName(c));
            bool isNumber = false;
            // Text columns whose content parses as a number are formatted too, but the old and new
            // rows are formatted the same way.
            const double d = v.toDouble(&isNumber);
            // Adding 0.0 turns -0.0 into 0.0, so a negative zero from either side prints the same.
            // NULL keeps its text form, so it stays apart from 0.
            cells << rec.fieldName(c) + QLatin1Char('=')
                         + (isNumber && !v.isNull() ? QString::number(d + 0.0, 'f', 6) : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The rows of the list the windows show, read in small pages so that every page boundary (a
// partner's opening row, rows of one date) is crossed.
QStringList pagedRowsOf(const TSelect& select)
{
    TPagedQuery list;
    // Seven rows per page makes most listings span several fetches, so an opening row or rows of
    // one date often straddle a page boundary.
    list.setPageSize(7);
    list.setSelect(select);
    list.open();
    // Fetches until the whole list is loaded, so the comparison sees every row.
    while (list.canFetchMore())
        list.fetchMore();
    QStringList out;
    for (int i = 0; i < list.rowCount(); ++i) {
        QStringList cells;
        // Matches rowsOf only while fields() come in the same order as the old statement's
        // columns.
        for (const QString& field : list.fields()) {
            const QVariant v = list.value(i, field);
            bool isNumber = false;
            const double d = v.toDouble(&isNumber);
            cells << field + QLatin1Char('=') + (isNumber && !v.isNull() ? QString::number(d + 0.0, 'f', 6) : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    // The loaded rows must add up to the total the query reports.
    EXPECT_EQ(out.size(), list.totalCount());
    return out;
}

class PartnerLedgerOracleTest : public AccountsTest
{
protected:
    // Partners of both kinds (one disabled, one without rows) and a history of random rows: dates
    // repeated within a day, amounts and balances of either sign, balances of exactly 0.
    void SetUp() override
    {
        AccountsTest::SetUp();
        for (int i = 0; i < 5; ++i) {
            TCustomerInput c;
            c.name = QStringLiteral("客户%1").arg(i);
            c.typeSn = QStringLiteral("1000");
            ASSERT_TRUE(addCustomer(c).ok);
            TSupplierInput s;
            s.name = QStringLiteral("供货商%1").arg(i);
            ASSERT_TRUE(addSupplier(s).ok);
        }
        customers = PreparedSql(QStringLiteral("select kh_sn from jxc_khxx order by id")).column<QString>();
        suppliers = PreparedSql(QStringLiteral("select ghs_sn from jxc_ghsxx order by id")).column<QString>();
        execSql(QStringLiteral("update jxc_khxx set kh_forbid=1 where kh_sn=?"), {customers.at(1)});
        execSql(QStringLiteral("update jxc_ghsxx set ghs_forbid=1 where ghs_sn=?"), {suppliers.at(1)});
        // A fixed seed gives the same history on every run, so a failure can be reproduced.
        std::mt19937 rnd(20261218);
        // Yields 0 to n-1.
        auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
        // All 600 inserts go in one transaction, committed at the end of the loop.
        TransactionGuard w;
        for (int i = 0; i < 600; ++i) {
            const bool customer = pick(2) == 0;
            const QStringList& partners = customer ? customers : suppliers;
            // the last partner of each kind never moves
            const QString sn = partners.at(pick(int(partners.size()) - 1));
            // Dates span the first 150 days of 2026, 2026-01-01 to 2026-05-30, so the 2025 and
            // July–December periods hold no rows of their own.
            const QString date = QDate(2026, 1, 1).addDays(pick(150)).toString(QStringLiteral("yyyy-MM-dd"));
            // Amounts run from -10.00 to 29.99.
            const double amount = (pick(4000) - 1000) / 100.0;
            // About one row in five stores a balance of exactly 0; the others run from -50.00 to
            // 149.99. The balances need not follow from the amounts, since both statements read
            // k_ljje as stored.
            const double balance = pick(5) == 0 ? 0.0 : (pick(20000) - 5000) / 100.0;
            // About one row in three is a settlement: its amount goes to k_sfje with flag -1 and
            // type SK instead of k_yfje, flag 1 and YS.
            const bool settlement = pick(3) == 0;
            execSql(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,"
                                   "k_type,k_djlx,k_djtxt,gl_djh2,k_note,u_sn,a_name,k_ghskh) "
                                   "values (?,?,'',?,?,0,0,?,?,?,?,'',?,'','','x',?)"),
                    {QStringLiteral("N%1").arg(i), date, settlement ? 0.0 : amount, settlement ? amount : 0.0, balance,
                     settlement ? -1 : 1, customer ? "kh" : "ghs", settlement ? "SK" : "YS", QString(), sn});
        }
        w.commit();
    }
    QStringList customers;
    QStringList suppliers;
};

TEST_F(PartnerLedgerOracleTest, DetailAndSummaryGiveTheFormerRows)
{
    const QList<QPair<QString, QString>> periods = {
        {"2026-01-01", "2026-01-31"}, {"2026-03-01", "2026-03-31"}, {"2026-02-14", "2026-05-09"},
        {"2026-03-07", "2026-03-07"}, {"2025-01-01", "2025-12-31"}, {"2026-07-01", "2026-12-31"},
    };
    TSharedQuery oldQ(QStringLiteral("old"));
    TSharedQuery newQ(QStringLiteral("new"));
    int compared = 0;
    int nonEmpty = 0;
    for (const TPartnerKind kind : {TPartnerKind::Customer, TPartnerKind::Supplier}) {
        const QStringList& partners = kind == TPartnerKind::Customer ? customers : suppliers;
        // all, one moving, the disabled one, the one without rows, a code taken from nowhere
        const QList<std::optional<QString>> narrowed = {std::nullopt, partners.at(0), partners.at(1), partners.last(),
                                                        QString()};
        for (const auto& [from, to] : periods) {
            for (const std::optional<QString>& one : narrowed) {
                for (const bool hideZero : {false, true}) {
                    TLedgerViewFilter f;
                    f.from = from;
                    f.to = to;
                    f.hideZero = hideZero;
                    f.byPartner = one.has_value();
                    f.partnerSn = one.value_or(QString());
                    const std::string what = QStringLiteral("%1..%2 partner %3 hideZero %4")
                                                 .arg(from, to, one.value_or(QStringLiteral("*")))
                                                 .arg(hideZero)
                                                 .toStdString();
                    oldLedgerDetail(kind, f, &oldQ);
                    openLedgerDetail(kind, f, &newQ);
                    EXPECT_EQ(rowsOf(newQ), rowsOf(oldQ)) << "detail " << what;
                    // The paged list of the same select must match the whole-read old rows, row
                    // for row.
                    EXPECT_EQ(pagedRowsOf(ledgerDetailSelect(kind, f)), rowsOf(oldQ)) << "paged detail " << what;
                    nonEmpty += oldQ.rowCount() > 0 ? 1 : 0;
                    for (const bool all : {false, true}) {
                        oldLedgerSummary(kind, f, all, &oldQ);
                        // Captured before openLedgerSummary runs, since the old statement rebuilds
                        // this operator's work rows and, as the first ledger test shows, so does
                        // the new one.
                        const QStringList expected = rowsOf(oldQ);
                        openLedgerSummary(kind, f, all, &newQ);
                        EXPECT_EQ(rowsOf(newQ), expected) << "summary all " << all << ' ' << what;
                        EXPECT_EQ(pagedRowsOf(ledgerSummarySelect(kind, f, all)), expected)
                            << "paged summary all " << all << ' ' << what;
                        nonEmpty += expected.isEmpty() ? 0 : 1;
                        ++compared;
                    }
                }
            }
        }
    }
    // Two kinds × 6 periods × 5 narrowings × 2 hideZero values × 2 summary modes = 240
    // comparisons.
    EXPECT_EQ(compared, 2 * 6 * 5 * 2 * 2);
    // nonEmpty counts the detail and both summaries of each case, so it can reach 1.5 × compared.
    // The bound asks that at least 80 of them list rows.
    EXPECT_GE(nonEmpty, compared / 3); // many cases list rows: the comparison is not of empty lists
}

} // namespace
