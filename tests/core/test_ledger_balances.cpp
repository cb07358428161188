// Partner balances: the readers, the recompute from a date, and the balances through posting,
// back-dating and cancelling.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/ledger/ledger.h"
#include "core/ledger/posting.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"

namespace {

// Each test starts with supplier 200001 and customer 300001, and the fixture gives both a master
// balance (ghs_lwje, kh_lwje) of 0.
class BalanceTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        addSupplier(QStringLiteral("200001"), QStringLiteral("一号供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("一号客户"));
    }

    // Writes a jxc_ysyfk row directly, without posting, so its running balance k_ljje is whatever
    // `stored` says. gl_djh is left empty. The returned id gives the row's entry order, which
    // tests use to order rows of the same day.
    static qint64 row(const QString& kind, const QString& code, const QString& date, double opening, double owed,
                      double paid, double stored = 0)
    {
        execSql(QStringLiteral("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_qcje,k_yfje,k_sfje,k_ljje,gl_djh) "
                               "values (?,?,?,?,?,?,?,'')"),
                {kind, code, date, opening, owed, paid, stored});
        return lastInsertId();
    }

    // Reads back the running balance k_ljje of one row.
    static double stored(qint64 id)
    {
        return getSqlDouble(QStringLiteral("select k_ljje from jxc_ysyfk where id=?"), {id});
    }
};

// The recompute starts from the k_ljje of the last row dated before the given day (555 on 03-01).
// It then adds opening plus owed minus paid over the later rows, by date and then id. So
// 555+50-10=595, then the later-entered row of 03-05 gives 595+20=615. The 03-07 row was entered
// before that one but dated after it, so it comes last: 615+30=645. The customer master takes 645.
TEST_F(BalanceTest, RecomputeRunsFromTheLastEarlierRow)
{
    const QString kh = QStringLiteral("300001");
    const qint64 before = row(QStringLiteral("kh"), kh, QStringLiteral("2024-03-01"), 0, 100, 0, 555); // opening, kept
    const qint64 sameDayFirst = row(QStringLiteral("kh"), kh, QStringLiteral("2024-03-05"), 0, 50, 10);
    const qint64 opening = row(QStringLiteral("kh"), kh, QStringLiteral("2024-03-07"), 30, 0, 0);
    const qint64 sameDaySecond = row(QStringLiteral("kh"), kh, QStringLiteral("2024-03-05"), 0, 20, 0);
    // Same code but kind ghs, so a recompute of kind kh must leave its 7 and the supplier master
    // untouched.
    const qint64 other = row(QStringLiteral("ghs"), kh, QStringLiteral("2024-03-05"), 0, 999, 0, 7); // other kind
    recalcBalances(kh, QStringLiteral("kh"), QStringLiteral("2024-03-05"));
    EXPECT_EQ(stored(before), 555.0);
    EXPECT_EQ(stored(sameDayFirst), 555.0 + 50 - 10);
    EXPECT_EQ(stored(sameDaySecond), 595.0 + 20);
    EXPECT_EQ(stored(opening), 615.0 + 30);
    EXPECT_EQ(stored(other), 7.0);
    EXPECT_EQ(customerBalance(kh), 645.0);
    EXPECT_EQ(supplierBalance(QStringLiteral("200001")), 0.0);
}

// With no rows at all, the master is written as 0 and its earlier 99 is lost. With a single row
// dated before the start day, the master takes that row's stored 70.
TEST_F(BalanceTest, RecomputeWithoutRowsWritesTheOpeningBalance)
{
    execSql(QStringLiteral("update jxc_ghsxx set ghs_lwje=99 where ghs_sn='200001'"));
    recalcBalances(QStringLiteral("200001"), QStringLiteral("ghs"), QStringLiteral("2024-01-01"));
    EXPECT_EQ(supplierBalance(QStringLiteral("200001")), 0.0);
    row(QStringLiteral("ghs"), QStringLiteral("200001"), QStringLiteral("2023-12-31"), 0, 70, 0, 70);
    recalcBalances(QStringLiteral("200001"), QStringLiteral("ghs"), QStringLiteral("2024-01-01"));
    EXPECT_EQ(supplierBalance(QStringLiteral("200001")), 70.0);
    // a kind that names no master updates none
    execSql(QStringLiteral("update jxc_ghsxx set ghs_lwje=5"));
    // Kind xx matches neither master, so the supplier's 5 must survive the recompute.
    recalcBalances(QStringLiteral("200001"), QStringLiteral("xx"), QStringLiteral("2024-01-01"));
    EXPECT_EQ(supplierBalance(QStringLiteral("200001")), 5.0);
}

// getBalanceAt returns, as text, the stored k_ljje of the last row dated on or before the day.
// With an entry id other than "0", only rows whose id is below it count.
TEST_F(BalanceTest, BalanceAtIncludesTheDayAndHonoursTheEntryId)
{
    const QString kh = QStringLiteral("300001");
    // Before any row exists the answer is "0".
    EXPECT_EQ(getBalanceAt(kh, QStringLiteral("kh"), QStringLiteral("0"), QStringLiteral("2024-03-05")), QStringLiteral("0"));
    row(QStringLiteral("kh"), kh, QStringLiteral("2024-03-01"), 0, 0, 0, 100);
    const qint64 second = row(QStringLiteral("kh"), kh, QStringLiteral("2024-03-05"), 0, 0, 0, 150);
    // The date carries a time, so it sorts after the bare day 2024-03-05: it counts for 03-06 but
    // not for 03-05.
    row(QStringLiteral("kh"), kh, QStringLiteral("2024-03-05 09:30:00"), 0, 0, 0, 175.5);
    row(QStringLiteral("kh"), kh, QStringLiteral("2024-03-09"), 0, 0, 0, 200);
    struct Case
    {
        const char* entry;
        const char* date;
        const char* balance;
    };
    const QList<Case> cases = {
        {"0", "2024-03-04", "100"},
        {"0", "2024-03-05", "150"},          // the day itself counts; a time of that day sorts after it
        {"", "2024-03-06", "175.5"},         // an empty entry id counts as "0"
        {"0", "9999-12-31", "200"},          // the present balance
        {"0", "2024-02-01", "0"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the date of the case.
        SCOPED_TRACE(c.date);
        EXPECT_EQ(getBalanceAt(kh, QStringLiteral("kh"), QString::fromLatin1(c.entry), QString::fromLatin1(c.date)),
                  QString::fromLatin1(c.balance));
    }
    // only rows entered before the given row count
    EXPECT_EQ(getBalanceAt(kh, QStringLiteral("kh"), QString::number(second), QStringLiteral("2024-03-31")), QStringLiteral("100"));
    // The customer's code has rows only of kind kh, so asking for kind ghs finds none and gives
    // "0".
    EXPECT_EQ(getBalanceAt(kh, QStringLiteral("ghs"), QStringLiteral("0"), QStringLiteral("9999-12-31")), QStringLiteral("0"));
}

// getBalance takes the row with the latest date, not the latest id. The 03-09 row was entered
// first yet wins over the 03-01 row with 99. By default its 10.125 shows as "10.13"; once cs_zjews
// is 1, the decimals follow cs_jews (0 gives "10", 3 gives "10.125").
TEST_F(BalanceTest, LatestBalanceIsRoundedToTheTotalsDecimals)
{
    const QString kh = QStringLiteral("300001");
    // No rows: "0".
    EXPECT_EQ(getBalance(kh, QStringLiteral("kh")), QStringLiteral("0"));
    row(QStringLiteral("kh"), kh, QStringLiteral("2024-03-09"), 0, 0, 0, 10.125);
    row(QStringLiteral("kh"), kh, QStringLiteral("2024-03-01"), 0, 0, 0, 99);
    EXPECT_EQ(getBalance(kh, QStringLiteral("kh")), QStringLiteral("10.13"));
    setParam(QStringLiteral("cs_zjews"), 1);
    setParam(QStringLiteral("cs_jews"), 0);
    EXPECT_EQ(getBalance(kh, QStringLiteral("kh")), QStringLiteral("10"));
    setParam(QStringLiteral("cs_jews"), 3);
    EXPECT_EQ(getBalance(kh, QStringLiteral("kh")), QStringLiteral("10.125"));
}

// Receipts of one supplier, a back-dated one and a cancel: the balances always equal a ledger
// rebuilt from the documents that stay audited.
TEST_F(BalanceTest, PostingBackDatingAndCancellingKeepTheBalances)
{
    addGoods(QStringLiteral("A"), QStringLiteral("甲商品"));
    addOpening(QStringLiteral("A"), dayText(-90), 100, 10);
    const QString s = QStringLiteral("200001");
    const QString k = QStringLiteral("300001");
    // Amount 100 less 40 paid leaves +60. The later comments give each document's effect on its
    // partner's balance.
    const QString r1 = newReceipt(dayText(-30), s, {{QStringLiteral("A"), 10, 10}}, 1, 40);  // +60
    const QString r2 = newReceipt(dayText(-10), s, {{QStringLiteral("A"), 5, 10}}, 1, 0);    // +50
    const QString r3 = newReceipt(dayText(-20), s, {{QStringLiteral("A"), 2, 10}}, 1, 20);   // 0
    const QString r4 = newReceipt(dayText(-20), s, {{QStringLiteral("A"), 3, 10}}, 0, 25);   // 0, settled by paid
    // The return is stored negated: owed -10, paid -4, which nets -6.
    const QString ct = newPurchaseReturn(dayText(-15), s, {{QStringLiteral("A"), 1, 10}}, 4); // -6
    const QString x1 = newSale(dayText(-25), k, {{QStringLiteral("A"), 4, 25}}, 1, 30);        // +70
    const QString x2 = newSale(dayText(-12), k, {{QStringLiteral("A"), 2, 25}}, 1, 50);        // 0
    const QString t1 = newSalesReturn(dayText(-11), k, {{QStringLiteral("A"), 1, 25}}, 5);     // -20
    // Documents are audited in entry order, not date order. So r3, r4, ct and x1 are posted
    // back-dated behind rows already posted, and every audit is followed by a rebuild check.
    for (const QString& d : {r1, r2, r3, r4, ct, x1, x2, t1}) {
        audit(d);
        expectBalancesConsistent();
    }
    // Supplier: 60+50+0+0-6=104. Customer: 70+0-20=50.
    EXPECT_EQ(supplierBalance(s), 104.0);
    EXPECT_EQ(customerBalance(k), 50.0);
    EXPECT_EQ(getBalance(s, QStringLiteral("ghs")), QStringLiteral("104"));
    // Day -16 covers r1 (-30) and r3/r4 (-20) but not ct (-15) or r2 (-10), so 60+0+0=60.
    EXPECT_EQ(getBalanceAt(s, QStringLiteral("ghs"), QStringLiteral("0"), dayText(-16)), QStringLiteral("60"));

    // Any confirmation the cancels ask through the prompt is answered yes.
    prompt.defaultAnswer = true;
    unpostPurchaseReceipt(r1);
    unpostSale(x1);
    expectBalancesConsistent();
    // Removing r1's +60 and x1's +70 leaves 104-60=44 and 50-70=-20.
    EXPECT_EQ(supplierBalance(s), 44.0);
    EXPECT_EQ(customerBalance(k), -20.0);
    // the rows after the cancelled ones moved with them
    EXPECT_EQ(getSqlDouble(QStringLiteral("select k_ljje from jxc_ysyfk where gl_djh=?"), {r2}), 44.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select k_ljje from jxc_ysyfk where gl_djh=?"), {t1}), -20.0);

    unpostPurchaseReceipt(r2);
    unpostPurchaseReceipt(r3);
    unpostPurchaseReceipt(r4);
    unpostPurchaseReturn(ct);
    unpostSale(x2);
    unpostSalesReturn(t1);
    // After every document is cancelled, no balance rows may be left.
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_ysyfk")), QStringLiteral("0"));
    EXPECT_EQ(supplierBalance(s), 0.0);
    EXPECT_EQ(customerBalance(k), 0.0);
}

} // namespace
