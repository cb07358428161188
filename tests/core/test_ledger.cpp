// The stock-ledger recompute on rows written directly: every movement kind, the edge cases of the
// average, removal mode, the decimals, and the worked example through real documents.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/ledger/ledger.h"
#include "core/ledger/posting.h"
#include "core/admin/session.h"

namespace {

struct RawRow
{
    const char* flag;
    int day;       // days before today (negative) of the row
    double qty;
    double amount;
    double price;
};

struct RecalcCase
{
    const char* name;
    double goodsAverage;        // g_pjjj before the first row
    QList<RawRow> rows;         // written in this order (ids ascending)
    int qtyDecimals;
    int moneyDecimals;
    bool totals;                // cs_zjews on with cs_jews 0
    // after recomputing from the first row: the last row by (date, id)
    double stock;
    double average;
    double value;
};

class StockLedgerRecalcTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
    }

    static qint64 raw(const RawRow& r, const QString& goods = QStringLiteral("G1"))
    {
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,gl_kc,gl_pjjj,"
                               "gl_kczje,gl_sqsl,gl_sqje) values (?,'X',?,?,?,?,?,0,0,0,0,0)"),
                {QString::fromLatin1(r.flag), dayText(r.day), goods, r.price, r.qty, r.amount});
        return lastInsertId();
    }

    static QVariantList lastRow()
    {
        return rows(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn='G1' "
                                   "order by gl_kdrq desc,id desc limit 1"))
            .value(0);
    }
};

// Expected values are worked out by hand from the movement rules: inbound kinds add and average
// over absolute values against an opposite stock, outbound kinds subtract, only the listed kinds
// move the average.
const QList<RecalcCase>& recalcCases()
{
    static const QList<RecalcCase> cases = {
        {"no earlier row starts from 0 and the goods average", 7, {{"xs", -5, 2, 30, 15}}, 2, 2, false, -2, 7, -14},
        {"purchase averages value over stock", 0, {{"qc", -9, 10, 100, 10}, {"cj", -5, 5, 60, 12}}, 2, 2, false, 15, 10.67,
         160.05},
        {"sale keeps the average", 0, {{"qc", -9, 10, 100, 10}, {"xs", -5, 4, 80, 20}}, 2, 2, false, 6, 10, 60},
        {"return against positive stock takes absolute values", 0,
         {{"qc", -9, 12, 128.04, 10.67}, {"ct", -5, -2, -24, 12}}, 2, 2, false, 10, 10.86, 108.6},
        {"inbound to exactly zero takes the row's price", 4, {{"xs", -9, 5, 50, 10}, {"cj", -5, 5, 45, 9}}, 2, 2, false, 0, 9,
         0},
        {"opening row to exactly zero keeps the average", 4, {{"xs", -9, 5, 50, 10}, {"qc", -5, 5, 45, 9}}, 2, 2, false, 0, 4,
         0},
        {"sales return against negative stock adds back", 6, {{"xs", -9, 5, 50, 10}, {"xt", -5, -2, -20, 10}}, 2, 2, false,
         -3, 6, -18},
        {"db at or below zero averages from value only", 0, {{"qc", -9, 10, 100, 10}, {"db", -5, -2, -30, 15}}, 2, 2, false,
         8, 10.83, 86.64},
        {"bh at or below zero keeps the average", 0, {{"qc", -9, 10, 100, 10}, {"bh", -5, -2, -30, 15}}, 2, 2, false, 8, 10,
         80},
        {"bh above zero averages", 0, {{"qc", -9, 10, 100, 10}, {"bh", -5, 10, 300, 30}}, 2, 2, false, 20, 20, 400},
        {"kinds that only move stock up", 0,
         {{"qc", -9, 10, 100, 10},
          {"bs", -8, 1, 99, 99},
          {"by", -7, 1, 99, 99},
          {"pl", -6, 1, 99, 99},
          {"bf", -5, 1, 99, 99},
          {"wp", -4, 1, 99, 99},
          {"wt", -3, 1, 99, 99},
          {"hh", -2, 1, 99, 99}},
         2, 2, false, 17, 10, 170},
        {"kinds that only move stock down", 0, {{"qc", -9, 10, 100, 10}, {"dh", -5, 2, 0, 0}, {"jh", -4, 3, 0, 0}}, 2, 2,
         false, 5, 10, 50},
        {"an unknown kind moves nothing", 0, {{"qc", -9, 10, 100, 10}, {"zz", -5, 4, 400, 100}}, 2, 2, false, 10, 10, 100},
        {"stock rounding to zero has no value", 0, {{"qc", -9, 10, 100, 10}, {"xs", -5, 9.996, 100, 10}}, 2, 2, false, 0, 10,
         0},
        {"quantity decimals 0", 0, {{"qc", -9, 10, 100, 10}, {"xs", -5, 2.4, 30, 10}}, 0, 2, false, 8, 10, 80},
        {"money decimals 3", 0, {{"qc", -9, 3, 10, 3.3333}, {"cj", -5, 3, 11, 3.6667}}, 2, 3, false, 6, 3.5, 21},
        {"totals decimals of their own", 0, {{"qc", -9, 3, 32, 10.67}}, 2, 2, true, 3, 10.67, 32},
        {"totals like money without the flag", 0, {{"qc", -9, 3, 32, 10.67}}, 2, 2, false, 3, 10.67, 32.01},
        {"same day rows follow the id", 0, {{"qc", -5, 10, 100, 10}, {"xs", -5, 4, 40, 10}, {"cj", -5, 6, 90, 15}}, 2, 2,
         false, 12, 12.5, 150},
        {"later dates follow whatever the id", 0, {{"cj", -3, 6, 90, 15}, {"qc", -5, 10, 100, 10}}, 2, 2, false, 16, 11.88,
         190.08},
    };
    return cases;
}

TEST_F(StockLedgerRecalcTest, RecomputeFromTheFirstRowGivesTheRulesResult)
{
    for (const RecalcCase& c : recalcCases()) {
        SCOPED_TRACE(c.name);
        execSql(QStringLiteral("delete from jxc_goodslist"));
        execSql(QStringLiteral("update jxc_goods set g_pjjj=?,g_kc=0 where g_sn='G1'"), {c.goodsAverage});
        setParam(QStringLiteral("cs_cbjs"), c.qtyDecimals);
        setParam(QStringLiteral("cs_xsws"), c.moneyDecimals);
        setParam(QStringLiteral("cs_jews"), c.totals ? 0 : 2);
        setParam(QStringLiteral("cs_zjews"), c.totals ? 1 : 0);
        qint64 first = 0;
        QString firstDay;
        for (const RawRow& r : c.rows) {
            const qint64 id = raw(r);
            if (first == 0 || dayText(r.day) < firstDay) {
                first = id;
                firstDay = dayText(r.day);
            }
        }
        recalcStockLedger(QString::number(first), QStringLiteral("0"));
        const QVariantList last = lastRow();
        EXPECT_DOUBLE_EQ(last.value(0).toDouble(), c.stock);
        EXPECT_DOUBLE_EQ(last.value(1).toDouble(), c.average);
        EXPECT_DOUBLE_EQ(last.value(2).toDouble(), c.value);
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G1")), c.stock);
        EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("G1")), c.average);
        EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select g_hyj from jxc_goods where g_sn='G1'")), c.stock * c.average);
    }
}

// Every movement kind in three situations, so that a kind dropped from (or added to) one of the
// four sets shows: stock, average and value after the kind's row, recomputed from the first row.
struct KindRuleCase
{
    const char* flag;
    // +5 for 80 (price 16) onto 10 at 10
    double up[3];
    // +5 for 45 (price 9) onto -5 valued at the goods average 4: the new stock is exactly 0
    double fromNegative[3];
    // -2 for -30 (price 15) onto 2 at 10: the new stock is exactly 0 again
    double downToZero[3];
};

TEST_F(StockLedgerRecalcTest, EveryKindMovesStockAndAverageByItsSets)
{
    setParam(QStringLiteral("cs_cbjs"), 2);
    setParam(QStringLiteral("cs_xsws"), 2);
    setParam(QStringLiteral("cs_zjews"), 0);
    // averages from value and, at a new stock of exactly 0, from the row's price
    const KindRuleCase priced = {"", {15, 12, 180}, {0, 9, 0}, {0, 15, 0}};
    // bh and cf average only above zero; db takes the price only above zero
    const KindRuleCase positiveOnly = {"", {15, 12, 180}, {0, 9, 0}, {0, 10, 0}};
    // moves the stock up, never the average
    const KindRuleCase stockUp = {"", {15, 10, 150}, {0, 4, 0}, {0, 10, 0}};
    const KindRuleCase stockDown = {"", {5, 10, 50}, {-10, 4, -40}, {4, 10, 40}};
    const KindRuleCase nothing = {"", {10, 10, 100}, {-5, 4, -20}, {2, 10, 20}};
    QList<KindRuleCase> cases;
    auto add = [&cases](const char* flag, KindRuleCase c) {
        c.flag = flag;
        cases.append(c);
    };
    for (const char* f : {"cj", "ct", "jg", "sc", "st", "kb", "ws", "pd"})
        add(f, priced);
    for (const char* f : {"db", "bh", "cf"})
        add(f, positiveOnly);
    // an opening row averages from value but never takes the price
    add("qc", {"", {15, 12, 180}, {0, 4, 0}, {0, 10, 0}});
    for (const char* f : {"bs", "by", "pl", "bf", "wp", "wt", "hh"})
        add(f, stockUp);
    for (const char* f : {"xt", "lt", "xs", "ly", "dh", "jh"})
        add(f, stockDown);
    add("zz", nothing);
    add("", nothing);

    const auto check = [this](const char* situation, const char* flag, double goodsAverage, const RawRow& before,
                              RawRow row, const double (&expected)[3]) {
        SCOPED_TRACE(std::string(flag) + " " + situation);
        execSql(QStringLiteral("delete from jxc_goodslist"));
        execSql(QStringLiteral("update jxc_goods set g_pjjj=?,g_kc=0 where g_sn='G1'"), {goodsAverage});
        const qint64 first = raw(before);
        row.flag = flag;
        raw(row);
        recalcStockLedger(QString::number(first), QStringLiteral("0"));
        const QVariantList last = lastRow();
        EXPECT_DOUBLE_EQ(last.value(0).toDouble(), expected[0]);
        EXPECT_DOUBLE_EQ(last.value(1).toDouble(), expected[1]);
        EXPECT_DOUBLE_EQ(last.value(2).toDouble(), expected[2]);
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("G1")), expected[0]);
        EXPECT_DOUBLE_EQ(averageOf(QStringLiteral("G1")), expected[1]);
    };
    for (const KindRuleCase& c : cases) {
        check("up", c.flag, 0, {"qc", -9, 10, 100, 10}, {"", -5, 5, 80, 16}, c.up);
        check("from negative", c.flag, 4, {"xs", -9, 5, 50, 10}, {"", -5, 5, 45, 9}, c.fromNegative);
        check("down to zero", c.flag, 0, {"qc", -9, 2, 20, 10}, {"", -5, -2, -30, 15}, c.downToZero);
    }
}

TEST_F(StockLedgerRecalcTest, StateBeforeEachRowIsThePreviousRowsState)
{
    raw({"qc", -9, 10, 100, 10});
    raw({"cj", -5, 5, 60, 12});
    raw({"xs", -3, 3, 60, 20});
    const qint64 first = getSqlVariant(QStringLiteral("select min(id) from jxc_goodslist")).toLongLong();
    recalcStockLedger(QString::number(first), QStringLiteral("0"));
    const TableRows r = rows(QStringLiteral("select gl_sqsl,gl_sqje,gl_kc,gl_kczje from jxc_goodslist order by id"));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0][0].toDouble(), 0.0);
    EXPECT_EQ(r[0][1].toDouble(), 0.0);
    for (int i = 1; i < r.size(); ++i) {
        EXPECT_EQ(r[i][0].toDouble(), r[i - 1][2].toDouble());
        EXPECT_EQ(r[i][1].toDouble(), r[i - 1][3].toDouble());
    }
}

TEST_F(StockLedgerRecalcTest, RowsOfTheSameDayWithSmallerIdAreWalkedAgain)
{
    const qint64 a = raw({"qc", -5, 10, 100, 10});
    const qint64 b = raw({"xs", -5, 3, 30, 10});
    recalcStockLedger(QString::number(a), QStringLiteral("0"));
    // spoil the first row of the day; a recompute from the second row repairs it
    execSql(QStringLiteral("update jxc_goodslist set gl_kc=999,gl_pjjj=999 where id=?"), {a});
    recalcStockLedger(QString::number(b), QStringLiteral("0"));
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_kc from jxc_goodslist where id=?"), {a}), 10.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_pjjj from jxc_goodslist where id=?"), {a}), 10.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_kc from jxc_goodslist where id=?"), {b}), 7.0);
}

TEST_F(StockLedgerRecalcTest, EarlierDaysAreTheOpeningAndAreNotRewritten)
{
    const qint64 a = raw({"qc", -9, 10, 100, 10});
    recalcStockLedger(QString::number(a), QStringLiteral("0"));
    execSql(QStringLiteral("update jxc_goodslist set gl_kc=20,gl_pjjj=5,gl_kczje=100 where id=?"), {a});
    const qint64 b = raw({"xs", -5, 4, 40, 10});
    recalcStockLedger(QString::number(b), QStringLiteral("0"));
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_kc from jxc_goodslist where id=?"), {a}), 20.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_kc from jxc_goodslist where id=?"), {b}), 16.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_pjjj from jxc_goodslist where id=?"), {b}), 5.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_sqje from jxc_goodslist where id=?"), {b}), 100.0);
}

TEST_F(StockLedgerRecalcTest, RemovalModeRecomputesWithoutTheRowAndDeletesIt)
{
    const qint64 a = raw({"qc", -9, 10, 100, 10});
    const qint64 b = raw({"cj", -7, 10, 200, 20});
    const qint64 c = raw({"xs", -5, 5, 100, 20});
    recalcStockLedger(QString::number(a), QStringLiteral("0"));
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_pjjj from jxc_goodslist where id=?"), {c}), 15.0);
    recalcStockLedger(QString::number(b), QStringLiteral("1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where id=?"), {b}), QStringLiteral("0"));
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_kc from jxc_goodslist where id=?"), {c}), 5.0);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_pjjj from jxc_goodslist where id=?"), {c}), 10.0);
    EXPECT_EQ(stockOf(QStringLiteral("G1")), 5.0);
    EXPECT_EQ(averageOf(QStringLiteral("G1")), 10.0);
}

TEST_F(StockLedgerRecalcTest, RemovingTheOnlyRowLeavesStockZeroAndTheOpeningAverage)
{
    execSql(QStringLiteral("update jxc_goods set g_pjjj=8.5 where g_sn='G1'"));
    const qint64 a = raw({"cj", -5, 10, 120, 12});
    recalcStockLedger(QString::number(a), QStringLiteral("1"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")), QStringLiteral("0"));
    EXPECT_EQ(stockOf(QStringLiteral("G1")), 0.0);
    EXPECT_EQ(averageOf(QStringLiteral("G1")), 8.5);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select g_hyj from jxc_goods where g_sn='G1'")), 0.0);
}

TEST_F(StockLedgerRecalcTest, AnIdWithoutRowChangesNothing)
{
    raw({"qc", -5, 10, 100, 10});
    execSql(QStringLiteral("update jxc_goods set g_kc=3,g_pjjj=4 where g_sn='G1'"));
    const auto before = snapshot();
    recalcStockLedger(QStringLiteral("987654"), QStringLiteral("0"));
    recalcStockLedger(QStringLiteral("987654"), QStringLiteral("1"));
    recalcStockLedger(QStringLiteral("not a number"), QStringLiteral("1"));
    expectSameDatabase(before, snapshot());
}

TEST_F(StockLedgerRecalcTest, OtherGoodsAreLeftAlone)
{
    addGoods(QStringLiteral("G2"), QStringLiteral("螺母"));
    const qint64 other = raw({"qc", -9, 5, 50, 10}, QStringLiteral("G2"));
    execSql(QStringLiteral("update jxc_goodslist set gl_kc=77 where id=?"), {other});
    const qint64 a = raw({"qc", -9, 10, 100, 10});
    recalcStockLedger(QString::number(a), QStringLiteral("0"));
    EXPECT_EQ(getSqlDouble(QStringLiteral("select gl_kc from jxc_goodslist where id=?"), {other}), 77.0);
}

// The example of the average over a receipt, a sale and a return, through real documents.
TEST_F(LedgerTest, WorkedExampleThroughDocuments)
{
    setParam(QStringLiteral("cs_xsws"), 2);
    setParam(QStringLiteral("cs_cbjs"), 2);
    setParam(QStringLiteral("cs_zjews"), 0);
    addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
    addSupplier(QStringLiteral("200001"), QStringLiteral("甲供应商"));
    addCustomer(QStringLiteral("300001"), QStringLiteral("乙客户"));
    addOpening(QStringLiteral("G1"), dayText(-30), 10, 10);

    audit(newReceipt(dayText(-20), QStringLiteral("200001"), {{QStringLiteral("G1"), 5, 12}}));
    const QString row = QStringLiteral("select gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where gl_flag=?");
    EXPECT_EQ(rows(row, {QStringLiteral("cj")}).value(0), (QVariantList{10.0, 100.0, 15.0, 10.67, 160.05}));

    audit(newSale(dayText(-10), QStringLiteral("300001"), {{QStringLiteral("G1"), 3, 20}}));
    EXPECT_EQ(rows(row, {QStringLiteral("xs")}).value(0), (QVariantList{15.0, 160.05, 12.0, 10.67, 128.04}));

    audit(newPurchaseReturn(dayText(-5), QStringLiteral("200001"), {{QStringLiteral("G1"), 2, 12}}));
    EXPECT_EQ(rows(row, {QStringLiteral("ct")}).value(0), (QVariantList{12.0, 128.04, 10.0, 10.86, 108.6}));

    EXPECT_EQ(stockOf(QStringLiteral("G1")), 10.0);
    EXPECT_EQ(averageOf(QStringLiteral("G1")), 10.86);
    EXPECT_DOUBLE_EQ(getSqlDouble(QStringLiteral("select g_hyj from jxc_goods where g_sn='G1'")), 108.6);
    expectLedgerConsistent();
}

} // namespace
