// The stock summary's work table and figures, the movement detail's rows, and the outbound cost
// synchronisation with the difference check, on the hand-worked books of stockreport_fixture.h.
#include "stockreport_fixture.h"

#include "core/ledger/bookscheck.h"
#include "core/ledger/costsync.h"
#include "core/db/dialect.h"
#include "core/ledger/ledger.h"
#include "core/db/pagedquery.h"
#include "core/reports/statements.h"
#include "core/ledger/stockcheck.h"
#include "core/reports/stocksummary.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

// The rows of a list as the window reads them: in its order, each by column name.
QList<QVariantMap> listRows(const TSelect& s)
{
    QStringList order;
    for (const TSortKey& k : s.order)
        order << k.field + (k.desc ? QStringLiteral(" desc") : QString());
    order << s.key;
    QSqlQuery q = selectRows(QStringLiteral("select * from (") + s.sql + QStringLiteral(") x order by ") + order.join(u','),
                             s.args);
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), q.value(i));
        out << m;
    }
    return out;
}

QMap<QString, QVariantMap> byGoods(const QList<QVariantMap>& rows)
{
    QMap<QString, QVariantMap> m;
    for (const QVariantMap& r : rows)
        m.insert(r.value(QStringLiteral("g_sn")).toString(), r);
    return m;
}

QStringList column(const QList<QVariantMap>& rows, const QString& field)
{
    QStringList out;
    for (const QVariantMap& r : rows)
        out << r.value(field).toString();
    return out;
}

TStockSummaryFilter february(bool costMode = false, bool thisPeriod = true)
{
    TStockSummaryFilter f;
    f.from = QStringLiteral("2025-02-01");
    f.to = QStringLiteral("2025-02-28");
    f.costMode = costMode;
    f.thisPeriod = thisPeriod;
    return f;
}

QList<QVariantMap> summary(const TStockSummaryFilter& f)
{
    buildStockSummary(f);
    return listRows(stockSummarySelect(f));
}

// opening qty, value, in qty, amount, out qty, amount, closing qty, value
using Figures = std::array<double, 8>;

Figures figuresOf(const QVariantMap& r)
{
    Figures f{};
    const char* fields[] = {"gl_kc", "gl_kczje", "rksl", "rkzje", "cksl", "ckzje", "glkc", "glkczje"};
    for (int i = 0; i < 8; ++i)
        f[i] = r.value(QString::fromLatin1(fields[i])).toDouble();
    return f;
}

void expectFigures(const QVariantMap& row, const Figures& expected, const char* what)
{
    const Figures got = figuresOf(row);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-6) << what << " figure " << i;
}

} // namespace

TEST_F(StockReportTest, SummaryOfThePeriodInQuantityMode)
{
    const QList<QVariantMap> rows = summary(february());
    // goods with a ledger row in February only, by number; G3 moved after it, G4 before it
    EXPECT_EQ(column(rows, QStringLiteral("g_sn")),
              (QStringList{QStringLiteral("00000000"), QStringLiteral("G1"), QStringLiteral("G10"), QStringLiteral("G2")}));
    const auto m = byGoods(rows);
    expectFigures(m[QStringLiteral("G1")], {10, 50, 22, 184, 20, 200, 12, 84}, "G1");
    expectFigures(m[QStringLiteral("G10")], {0, 0, 1, 2, 0, 0, 1, 2}, "G10");
    // a stocktaking loss lowers what came in instead of raising what went out
    expectFigures(m[QStringLiteral("G2")], {5, 20, -1, -4, 0, 0, 4, 16}, "G2");
    // settlement differences: amounts only, under the root category
    expectFigures(m[QStringLiteral("00000000")], {0, 0, 0, -5, 0, -3, 0, 0}, "00000000");
    EXPECT_EQ(m[QStringLiteral("G2")].value(QStringLiteral("gc_name")).toString(), QStringLiteral("子类"));
    EXPECT_EQ(m[QStringLiteral("00000000")].value(QStringLiteral("gc_name")).toString(), QStringLiteral("所有类别"));
    EXPECT_EQ(m[QStringLiteral("G2")].value(QStringLiteral("gg_name")).toString(), QStringLiteral("M8"));
}

TEST_F(StockReportTest, SummaryInCostModeTakesSalesAtCostAndBalances)
{
    const auto m = byGoods(summary(february(true)));
    expectFigures(m[QStringLiteral("G1")], {10, 50, 22, 174, 20, 140, 12, 84}, "G1");
    for (const QString& g : {QStringLiteral("G1"), QStringLiteral("G10"), QStringLiteral("G2")}) {
        EXPECT_NEAR(m[g].value(QStringLiteral("cesl")).toDouble(), 0, 1e-6) << g.toStdString();
        EXPECT_NEAR(m[g].value(QStringLiteral("ceje")).toDouble(), 0, 1e-6) << g.toStdString();
    }
}

TEST_F(StockReportTest, SummaryOfEveryGoodsWithABalanceUpToTheEnd)
{
    const QList<QVariantMap> rows = summary(february(false, false));
    EXPECT_EQ(column(rows, QStringLiteral("g_sn")),
              (QStringList{QStringLiteral("00000000"), QStringLiteral("G1"), QStringLiteral("G10"), QStringLiteral("G2"),
                           QStringLiteral("G4")}));
    // nothing moved in February: its balance stands at both ends
    expectFigures(byGoods(rows)[QStringLiteral("G4")], {3, 18, 0, 0, 0, 0, 3, 18}, "G4");
    expectFigures(byGoods(rows)[QStringLiteral("G1")], {10, 50, 22, 184, 20, 200, 12, 84}, "G1");
}

TEST_F(StockReportTest, SummaryNarrowedByCategoryAndKeyword)
{
    struct Case
    {
        const char* category;
        const char* key;
        QStringList goods;
    };
    const Case cases[] = {
        {"1000", "", {QStringLiteral("G1"), QStringLiteral("G10"), QStringLiteral("G2")}}, // with its sub-category
        {"10000001", "", {QStringLiteral("G2")}},
        {"1001", "", {}},
        {"", "垫", {QStringLiteral("G10"), QStringLiteral("G2")}},       // by name
        {"", "m8", {QStringLiteral("G2")}},                              // by model, any case
        {"", "G1", {QStringLiteral("G1"), QStringLiteral("G10")}},
        {"", "50%", {}},                                                 // % is a character, not a wildcard
    };
    for (const Case& c : cases) {
        TStockSummaryFilter f = february();
        f.category = QString::fromLatin1(c.category);
        f.key = QString::fromUtf8(c.key);
        const QList<QVariantMap> rows = summary(f);
        EXPECT_EQ(column(rows, QStringLiteral("g_sn")), c.goods) << c.category << " " << c.key;
    }
    // the opening balance is still the one before the period, whatever narrows the list, also
    // for goods renamed since their ledger rows were written
    execSql(QStringLiteral("update jxc_goods set g_name='不锈钢内六角螺丝' where g_sn='G1'"));
    TStockSummaryFilter f = february();
    f.key = QStringLiteral("不锈钢");
    expectFigures(byGoods(summary(f))[QStringLiteral("G1")], {10, 50, 22, 184, 20, 200, 12, 84}, "G1");
}

TEST_F(StockReportTest, WorkTableHoldsEachOperatorsLastSummary)
{
    summary(february());
    const int adminRows = getSqlValue(QStringLiteral("select count(*) from jxc_jxchz where a_name='admin'")).toInt();
    EXPECT_GT(adminRows, 0);
    // a second search replaces the operator's rows instead of adding to them
    summary(february());
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jxchz where a_name='admin'")).toInt(), adminRows);
    expectFigures(byGoods(listRows(stockSummarySelect(february())))[QStringLiteral("G1")],
                  {10, 50, 22, 184, 20, 200, 12, 84}, "G1 after the second search");

    addOperator(QStringLiteral("会计"), QStringLiteral("100009"), QString(60, u'1'), QString(60, u'1'));
    loginAs(QStringLiteral("会计"));
    TStockSummaryFilter f = february();
    f.category = QStringLiteral("10000001");
    EXPECT_EQ(column(summary(f), QStringLiteral("g_sn")), QStringList{QStringLiteral("G2")});
    loginAs(QStringLiteral("admin"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_jxchz where a_name='admin'")).toInt(), adminRows);
    EXPECT_EQ(column(listRows(stockSummarySelect(february())), QStringLiteral("g_sn")).size(), 4);
    // the scratch rows of the picks are not left behind
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf")).toInt(), 0);
}

TEST_F(StockReportTest, MovementDetailRowByRow)
{
    TStockMovementFilter f;
    f.from = QStringLiteral("2025-02-01");
    f.to = QStringLiteral("2025-02-28");
    f.key = QStringLiteral("G1");
    f.exact = true;
    const QList<QVariantMap> rows = listRows(stockMovementSelect(f));
    struct Expect
    {
        const char* dnote;
        double before, beforeValue, inPrice, inQty, inAmount, outPrice, outQty, outAmount, after, afterValue;
    };
    const Expect expected[] = {
        {"采购入库单", 10, 50, 8, 20, 160, 0, 0, 0, 30, 210},
        {"商品销售单", 30, 210, 0, 0, 0, 12, 12, 144, 18, 126},
        {"顾客退货单", 18, 126, 12, 2, 24, 0, 0, 0, 20, 140},
        {"部门领用单", 20, 140, 0, 0, 0, 7, 5, 35, 15, 105},
        {"采购退货单", 15, 105, 0, 0, 0, 7, 3, 21, 12, 84},
    };
    ASSERT_EQ(rows.size(), 5);
    const char* fields[] = {"gl_sqsl", "gl_sqje", "rkdj", "rksl", "rkje", "ckdj", "cksl", "ckje", "gl_kc", "gl_kczje"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].value(QStringLiteral("dnote")).toString(), QString::fromUtf8(expected[i].dnote));
        EXPECT_EQ(rows[i].value(QStringLiteral("gc_name")).toString(), QStringLiteral("默认类别"));
        const double* want = &expected[i].before;
        for (int k = 0; k < 10; ++k)
            EXPECT_NEAR(rows[i].value(QString::fromLatin1(fields[k])).toDouble(), want[k], 1e-6)
                << expected[i].dnote << " " << fields[k];
    }
    EXPECT_EQ(rows[0].value(QStringLiteral("gl_djh")).toString(), cj);
    EXPECT_EQ(rows[4].value(QStringLiteral("gl_djh")).toString(), ct);

    // at cost the sale and its return show their cost price and cost amount
    f.costMode = true;
    const QList<QVariantMap> cost = listRows(stockMovementSelect(f));
    ASSERT_EQ(cost.size(), 5);
    EXPECT_NEAR(cost[1].value(QStringLiteral("ckdj")).toDouble(), 7, 1e-6);
    EXPECT_NEAR(cost[1].value(QStringLiteral("ckje")).toDouble(), 84, 1e-6);
    EXPECT_NEAR(cost[2].value(QStringLiteral("rkdj")).toDouble(), 7, 1e-6);
    EXPECT_NEAR(cost[2].value(QStringLiteral("rkje")).toDouble(), 14, 1e-6);
}

TEST_F(StockReportTest, MovementDetailSearchesAndOpeningEntries)
{
    TStockMovementFilter f;
    f.from = QStringLiteral("2025-02-01");
    f.to = QStringLiteral("2025-02-28");
    // goods by goods, each by date; the settlement pseudo goods as any goods
    EXPECT_EQ(column(listRows(stockMovementSelect(f)), QStringLiteral("g_sn")),
              (QStringList{QStringLiteral("00000000"), QStringLiteral("00000000"), QStringLiteral("G1"), QStringLiteral("G1"),
                           QStringLiteral("G1"), QStringLiteral("G1"), QStringLiteral("G1"), QStringLiteral("G10"),
                           QStringLiteral("G2")}));
    const QList<QVariantMap> g2 = [&] {
        TStockMovementFilter k = f;
        k.key = QStringLiteral("G2");
        return listRows(stockMovementSelect(k));
    }();
    ASSERT_EQ(g2.size(), 1);
    EXPECT_EQ(g2[0].value(QStringLiteral("dnote")).toString(), QStringLiteral("库存盘点单"));
    EXPECT_NEAR(g2[0].value(QStringLiteral("rksl")).toDouble(), -1, 1e-6);
    EXPECT_NEAR(g2[0].value(QStringLiteral("rkje")).toDouble(), -4, 1e-6);

    f.key = QStringLiteral("G1");
    EXPECT_EQ(listRows(stockMovementSelect(f)).size(), 6); // G1 and G10
    f.exact = true;
    EXPECT_EQ(listRows(stockMovementSelect(f)).size(), 5);
    f.key.clear();
    f.exact = false;
    f.category = QStringLiteral("1000");
    EXPECT_EQ(listRows(stockMovementSelect(f)).size(), 7);

    // opening entries of every date, also outside the period; without those of quantity 0 on request
    TStockMovementFilter o;
    o.from = QStringLiteral("2025-02-01");
    o.to = QStringLiteral("2025-02-28");
    o.openingEntries = true;
    const QList<QVariantMap> openings = listRows(stockMovementSelect(o));
    EXPECT_EQ(column(openings, QStringLiteral("g_sn")), (QStringList{QStringLiteral("G1"), QStringLiteral("G4")}));
    EXPECT_EQ(openings[0].value(QStringLiteral("dnote")).toString(), QStringLiteral("期初数"));
    EXPECT_NEAR(openings[0].value(QStringLiteral("gl_sqsl")).toDouble(), 10, 1e-6);
    o.hideZeroOpenings = true;
    EXPECT_EQ(column(listRows(stockMovementSelect(o)), QStringLiteral("g_sn")), QStringList{QStringLiteral("G1")});
}

// ---------------------------------------------------------------------------------------------
// Outbound cost synchronisation

namespace {

// G5 in April: purchase 04-01 10 @ 10; sale 04-10 4 @ 25 (cost 10); issue 04-12 2 (cost 10); sales
// return 04-15 1 @ 25 (cost 10); then a purchase back-dated to 04-05 of 10 @ 20 raises the average
// from 04-05 on to (100 + 200) / 20 = 15, which the outbound rows do not know yet.
class CostSyncTest : public StockReportTest
{
protected:
    void SetUp() override
    {
        StockReportTest::SetUp();
        if (IsSkipped())
            return;
        addGoods(QStringLiteral("G5"), QStringLiteral("自攻螺钉"));
        audit(newReceipt(QStringLiteral("2025-04-01"), kSupplier, {DocLine(QStringLiteral("G5"), 10, 10)}));
        sale = newSale(QStringLiteral("2025-04-10"), kCustomer, {DocLine(QStringLiteral("G5"), 4, 25)});
        audit(sale);
        issue = auditedDeptIssue(QStringLiteral("2025-04-12"), {DocLine(QStringLiteral("G5"), 2)});
        back = newSalesReturn(QStringLiteral("2025-04-15"), kCustomer, {DocLine(QStringLiteral("G5"), 1, 25)});
        audit(back);
        audit(newReceipt(QStringLiteral("2025-04-05"), kSupplier, {DocLine(QStringLiteral("G5"), 10, 20)}));
    }

    // gl_dj, gl_zje, gl_cbj, gl_zcb, gl_lr of the goods' ledger row of a document
    static QVariantList ledger(const QString& djh, const QString& goods = QStringLiteral("G5"))
    {
        return rows(QStringLiteral("select gl_dj,gl_zje,gl_cbj,gl_zcb,gl_lr from jxc_goodslist where gl_djh=? and g_sn=?"),
                    {djh, goods})
            .value(0);
    }
    static void expectRow(const QVariantList& got, const QList<double>& want, const char* what)
    {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (int i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i].toDouble(), want[i], 1e-6) << what << " column " << i;
    }

    QString sale, issue, back;
};

} // namespace

namespace {

// The file engine's plan of a statement (its values unbound: the plan does not depend on them),
// one step a line.
QString planText(const QString& sql)
{
    QSqlQuery q(accountDb());
    q.prepare(QStringLiteral("explain query plan ") + sql);
    for (qsizetype i = sql.count(u'?'); i > 0; --i)
        q.addBindValue(QVariant());
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QStringList steps;
    while (q.next())
        steps << q.value(3).toString();
    return steps.join(u'\n');
}

// The statements a step sends that read the ledger.
QStringList ledgerStatements(const std::function<void()>& step)
{
    QStringList sent;
    const TStatementWatcher previous = setStatementWatcher([&sent](const QString& sql) {
        if (sql.contains(QStringLiteral("jxc_goodslist")) && !sql.startsWith(QStringLiteral("create")))
            sent << sql;
    });
    step();
    setStatementWatcher(previous);
    return sent;
}

} // namespace

// A period of the movement detail, the stock summary and the two sales summaries is read off the
// ledger's goods index, goods by goods, and its figures from that index alone: no statement reads
// the whole ledger or fetches each ledger row of the period, none sorts the period's rows whole.
TEST_F(StockReportTest, PeriodReportsReadTheGoodsIndexAlone)
{
    if (isPostgres(accountDb()))
        GTEST_SKIP() << "the file engine's planner";
    const QString index = QStringLiteral("USING COVERING INDEX jxc_goodslist_ix1 (g_sn=? AND gl_kdrq>? AND gl_kdrq<?)");
    const auto readsOffIndex = [&](const QString& plan, bool covering) {
        EXPECT_FALSE(plan.contains(QStringLiteral("SCAN x")) || plan.contains(QStringLiteral("SCAN jxc_goodslist"))
                     || plan.contains(QStringLiteral("jxc_goodslist_ix3")))
            << plan.toStdString();
        if (covering) {
            EXPECT_TRUE(plan.contains(index)) << plan.toStdString();
        }
    };
    for (const bool costMode : {false, true}) {
        SCOPED_TRACE(costMode);
        TStockMovementFilter m;
        m.from = QStringLiteral("2025-02-01");
        m.to = QStringLiteral("2025-02-28");
        m.costMode = costMode;
        TPagedQuery q;
        q.setPageSize(2);
        q.setSumFields({QStringLiteral("rksl"), QStringLiteral("rkje"), QStringLiteral("cksl"), QStringLiteral("ckje")});
        q.setSelect(stockMovementSelect(m));
        SqlArgs args;
        readsOffIndex(planText(q.countSql(&args)), true);
        // the first page and a further one: the goods along their number's index (so that a full
        // page leaves each further goods item after one row), each item's rows off the goods index
        for (int page = 0; page < 2; ++page) {
            const QString plan = planText(q.nextPageSql(&args));
            readsOffIndex(plan, false);
            EXPECT_TRUE(plan.startsWith(QStringLiteral("SEARCH n USING INDEX jxc_goods_ix"))
                        && plan.section(u'\n', 0, 0).endsWith(QStringLiteral("(g_sn>?)")))
                << plan.toStdString();
            EXPECT_TRUE(plan.contains(QStringLiteral("SEARCH x USING INDEX jxc_goodslist_ix1 (g_sn=? AND gl_kdrq>? AND gl_kdrq<?)")))
                << plan.toStdString();
            q.open();
        }

        TStockSummaryFilter f;
        f.from = m.from;
        f.to = m.to;
        f.costMode = costMode;
        const QStringList built = ledgerStatements([&] { buildStockSummary(f); });
        ASSERT_GE(built.size(), 3);
        int summed = 0;
        for (const QString& sql : built) {
            const QString plan = planText(sql);
            readsOffIndex(plan, false);
            EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE FOR GROUP BY"))) << plan.toStdString();
            summed += plan.contains(index) ? 1 : 0;
        }
        EXPECT_GE(summed, 1) << "the goods' movements are summed off the goods index";
    }
    for (TStatementKind kind : {TStatementKind::GrossProfit, TStatementKind::DeliveryCost}) {
        const QStringList built = ledgerStatements(
            [&] { (void)statementListing(kind, TStatementView::Summary, {QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28"), {}, {}, {}}); });
        ASSERT_EQ(built.size(), 1);
        readsOffIndex(planText(built.first()), true);
    }
}

TEST_F(CostSyncTest, BackDatedPurchaseMovesTheCostOfLaterOutboundRows)
{
    // before: the costs of the day they were posted
    expectRow(ledger(sale), {25, 100, 10, 40, 60}, "sale before");
    expectRow(ledger(issue), {10, 20, 0, 0, 0}, "issue before");
    EXPECT_EQ(costSyncGoods(QStringLiteral("2025-04-01")), QStringList{QStringLiteral("G5")});
    const auto documentsBefore = rows(QStringLiteral("select ls_cbj,ls_zcb from jxc_lsxssp where gl_djh=?"), {sale});

    syncOutboundCosts(costSyncGoods(QStringLiteral("2025-04-01")), QStringLiteral("2025-04-01"), false);

    // sale: cost 15 on 4, profit 100 - 60; issue: 2 at 15; return: -1 at 15, profit -25 + 15
    expectRow(ledger(sale), {25, 100, 15, 60, 40}, "sale after");
    // an issue carries its cost as its price, and in the cost columns the delivery cost statistics read
    expectRow(ledger(issue), {15, 30, 15, 30, 0}, "issue after");
    expectRow(ledger(back), {25, -25, 15, -15, -10}, "return after");
    // the running columns stay as the ledger recompute left them
    expectLedgerConsistent();
    // with the option off no document changes
    EXPECT_EQ(rows(QStringLiteral("select ls_cbj,ls_zcb from jxc_lsxssp where gl_djh=?"), {sale}), documentsBefore);
    expectRow(rows(QStringLiteral("select ly_dj,ly_zje from jxc_bmlysp where gl_djh=?"), {issue}).value(0), {10, 20}, "issue line");
    EXPECT_NEAR(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {issue}), 20, 1e-6);
    // February's figures are older than the start: untouched
    expectFigures(byGoods(summary(february(true)))[QStringLiteral("G1")], {10, 50, 22, 174, 20, 140, 12, 84}, "G1");
}

TEST_F(CostSyncTest, OptionRewritesTheSourceLinesAndTotals)
{
    syncOutboundCosts({QStringLiteral("G5")}, QStringLiteral("2025-04-01"), true);
    expectRow(rows(QStringLiteral("select ls_cbj,ls_zcb from jxc_lsxssp where gl_djh=?"), {sale}).value(0), {15, 60}, "sale line");
    expectRow(rows(QStringLiteral("select th_cbj,th_zcb from jxc_xsthsp where gl_djh=?"), {back}).value(0), {15, 15},
              "return line");
    expectRow(rows(QStringLiteral("select ly_dj,ly_zje from jxc_bmlysp where gl_djh=?"), {issue}).value(0), {15, 30}, "issue line");
    EXPECT_NEAR(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {issue}), 30, 1e-6);
    // a department return's header stays negative
    const QString lt = auditedDeptReturn(QStringLiteral("2025-04-16"), issue, {DocLine(QStringLiteral("G5"), 1)});
    EXPECT_NEAR(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {lt}), -15, 1e-6);
    execSql(QStringLiteral("update jxc_bmlysp set ly_dj=9,ly_zje=9 where gl_djh=?"), {lt});
    syncOutboundCosts({QStringLiteral("G5")}, QStringLiteral("2025-04-16"), true);
    expectRow(rows(QStringLiteral("select ly_dj,ly_zje from jxc_bmlysp where gl_djh=?"), {lt}).value(0), {15, 15}, "return line");
    EXPECT_NEAR(getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {lt}), -15, 1e-6);
}

TEST_F(CostSyncTest, EqualCostLeavesTheRowButTheOptionStillRewritesTheLine)
{
    syncOutboundCosts({QStringLiteral("G5")}, QStringLiteral("2025-04-01"), false);
    // marks that only a rewrite of the row would remove
    execSql(QStringLiteral("update jxc_goodslist set gl_zcb=1234 where gl_djh=? and g_sn='G5'"), {sale});
    execSql(QStringLiteral("update jxc_lsxssp set ls_cbj=99,ls_zcb=99 where gl_djh=?"), {sale});
    syncOutboundCosts({QStringLiteral("G5")}, QStringLiteral("2025-04-01"), true);
    expectRow(ledger(sale), {25, 100, 15, 1234, 40}, "sale row untouched");
    expectRow(rows(QStringLiteral("select ls_cbj,ls_zcb from jxc_lsxssp where gl_djh=?"), {sale}).value(0), {15, 60}, "sale line");
}

TEST_F(CostSyncTest, ExtraUnitLinesTakeTheCostOfTheirUnit)
{
    addGoods(QStringLiteral("G6"), QStringLiteral("螺丝（盒）"));
    audit(newReceipt(QStringLiteral("2025-05-01"), kSupplier, {DocLine(QStringLiteral("G6"), 24, 1)}));
    // one box of 12 sold, then the pieces turn out to have cost 2 each
    const QString box = newSale(QStringLiteral("2025-05-03"), kCustomer, {DocLine(QStringLiteral("G6"), 1, 30, 12)});
    audit(box);
    execSql(QStringLiteral("update jxc_goodslist set gl_dj=2,gl_zje=48 where g_sn='G6' and gl_flag='cj'"));
    recalcStockLedger(getSqlValue(QStringLiteral("select id from jxc_goodslist where g_sn='G6' and gl_flag='cj'")),
                      QStringLiteral("0"));
    syncOutboundCosts({QStringLiteral("G6")}, QStringLiteral("2025-05-01"), true);
    expectRow(ledger(box, QStringLiteral("G6")), {2.5, 30, 2, 24, 6}, "box row");
    // the line's cost is per box, its cost amount that of 12 pieces
    expectRow(rows(QStringLiteral("select ls_cbj,ls_zcb from jxc_lsxssp where gl_djh=?"), {box}).value(0), {24, 24}, "box line");
}

TEST_F(CostSyncTest, FixedCostGoodsAndThePseudoGoods)
{
    execSql(QStringLiteral("update jxc_goods set g_gdcbj=1,g_jj=7 where g_sn='G5'"));
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,gl_cbj,gl_zcb,"
                           "gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje) values ('xs',?,'2025-04-10','00000000','优惠商品',0,0,"
                           "-2,5,0,0,0,0,0,0)"),
            {sale});
    const QStringList goods = costSyncGoods(QStringLiteral("2025-04-01"));
    EXPECT_EQ(goods, QStringList{QStringLiteral("G5")});
    syncOutboundCosts(goods, QStringLiteral("2025-04-01"), false);
    expectRow(ledger(sale), {25, 100, 7, 28, 72}, "sale at the fixed cost");
    expectRow(ledger(issue), {7, 14, 7, 14, 0}, "issue at the fixed cost");
    expectRow(ledger(back), {25, -25, 7, -7, -18}, "return at the fixed cost");
    // asked for it directly, the pseudo goods is still left alone
    updateglist(QStringLiteral("00000000"), QStringLiteral("2025-04-01"), true);
    expectRow(ledger(sale, QStringLiteral("00000000")), {0, -2, 5, 0, 0}, "pseudo goods");
    // a start after every outbound row finds nothing
    EXPECT_TRUE(costSyncGoods(QStringLiteral("2025-04-16")).isEmpty());
}

TEST_F(CostSyncTest, ZeroAverageOfAnUnchangedRowIsFilledIn)
{
    syncOutboundCosts({QStringLiteral("G5")}, QStringLiteral("2025-04-01"), false);
    execSql(QStringLiteral("update jxc_goodslist set gl_pjjj=0,gl_kczje=0 where gl_djh=? and g_sn='G5'"), {issue});
    syncOutboundCosts({QStringLiteral("G5")}, QStringLiteral("2025-04-01"), false);
    // 4 of 20 sold, 2 issued: 14 in stock at 15
    expectRow(rows(QStringLiteral("select gl_pjjj,gl_kczje from jxc_goodslist where gl_djh=? and g_sn='G5'"), {issue}).value(0),
              {15, 210}, "issue row");
}

// A fixed-cost item received free into an empty stock keeps an average of 0 while its sale costs
// its preset price: the sale's row, its last, takes that price as its average, and the goods
// record with it, so the record still holds its last row's figures (the books check's rule) and
// the copy of these books is not refused. A row filled before the last leaves the record alone.
TEST_F(CostSyncTest, FilledAverageOfTheLastRowIsTheGoodsAverageToo)
{
    addGoods(QStringLiteral("F"), QStringLiteral("定价件"));
    execSql(QStringLiteral("update jxc_goods set g_gdcbj=1,g_jj=5 where g_sn='F'"));
    audit(newReceipt(QStringLiteral("2025-05-01"), kSupplier, {DocLine(QStringLiteral("F"), 10, 0)}));
    const QString first = newSale(QStringLiteral("2025-05-02"), kCustomer, {DocLine(QStringLiteral("F"), 1, 8)});
    audit(first);
    const QString last = newSale(QStringLiteral("2025-05-03"), kCustomer, {DocLine(QStringLiteral("F"), 2, 8)});
    audit(last);
    const auto average = [](const QString& djh) {
        return rows(QStringLiteral("select gl_pjjj,gl_kczje,gl_cbj from jxc_goodslist where gl_djh=? and g_sn='F'"), {djh}).value(0);
    };
    expectRow(average(last), {0, 0, 5}, "the sale costs the preset price, its average is 0");
    ASSERT_EQ(averageOf(QStringLiteral("F")), 0);

    syncOutboundCosts(costSyncGoods(QStringLiteral("2025-05-01")), QStringLiteral("2025-05-01"), false);
    expectRow(average(first), {5, 45, 5}, "an earlier sale");
    expectRow(average(last), {5, 35, 5}, "the last sale");
    EXPECT_EQ(averageOf(QStringLiteral("F")), 5);
    EXPECT_EQ(getSqlDouble(QStringLiteral("select g_hyj from jxc_goods where g_sn='F'")), 35);
    EXPECT_EQ(stockOf(QStringLiteral("F")), 7);
    const TBooksCheck books = checkBooks(accountDb());
    EXPECT_TRUE(books.ok()) << qPrintable(books.problem);

    // an outbound row that is not the last: the record keeps its own average
    execSql(QStringLiteral("update jxc_goodslist set gl_pjjj=0,gl_kczje=0 where gl_djh=? and g_sn='F'"), {first});
    execSql(QStringLiteral("update jxc_goods set g_pjjj=5.5 where g_sn='F'"));
    updateglist(QStringLiteral("F"), QStringLiteral("2025-05-01"), false);
    expectRow(average(first), {5, 45, 5}, "the earlier sale filled again");
    EXPECT_EQ(averageOf(QStringLiteral("F")), 5.5);
}

TEST_F(CostSyncTest, FailureHalfWayChangesNothing)
{
    const auto before = snapshot();
    injectFault(QStringLiteral("no_issue_lines"), QStringLiteral("before update"), QStringLiteral("jxc_bmlysp"), QString(),
                QStringLiteral("磁盘已满"));
    EXPECT_THROW(syncOutboundCosts({QStringLiteral("G5")}, QStringLiteral("2025-04-01"), true), DbError);
    removeFault(QStringLiteral("no_issue_lines"), QStringLiteral("jxc_bmlysp"));
    expectSameDatabase(before, snapshot());
}

TEST_F(CostSyncTest, DifferenceCheckFindsThePlantedDifferenceAndRepairsIt)
{
    TStockSummaryFilter april;
    april.from = QStringLiteral("2025-04-01");
    april.to = QStringLiteral("2025-04-30");
    april.costMode = true;
    // in: 100 + 200 + the return at its stale cost 10; out: the sale at 40 and the issue at 20;
    // closing 15 @ 15: 310 - 60 - 225 = 25
    auto g5 = byGoods(summary(april))[QStringLiteral("G5")];
    EXPECT_NEAR(g5.value(QStringLiteral("ceje")).toDouble(), 25, 1e-6);
    EXPECT_NEAR(g5.value(QStringLiteral("cesl")).toDouble(), 0, 1e-6);

    QList<TSummaryDifference> listed;
    for (const QVariantMap& r : listRows(stockSummarySelect(april)))
        listed << TSummaryDifference{r.value(QStringLiteral("g_sn")).toString(), r.value(QStringLiteral("ceje")).toDouble()};
    EXPECT_EQ(goodsWithDifference(listed), QStringList{QStringLiteral("G5")});
    syncOutboundCosts(goodsWithDifference(listed), april.from, false);
    g5 = byGoods(summary(april))[QStringLiteral("G5")];
    EXPECT_NEAR(g5.value(QStringLiteral("rkzje")).toDouble(), 315, 1e-6);
    EXPECT_NEAR(g5.value(QStringLiteral("ckzje")).toDouble(), 90, 1e-6);
    EXPECT_NEAR(g5.value(QStringLiteral("ceje")).toDouble(), 0, 1e-6);
}

TEST(DifferenceCheck, OnlyDifferencesBeyondOneCount)
{
    const QList<TSummaryDifference> rows = {
        {QStringLiteral("A"), 1},          {QStringLiteral("B"), -1},   {QStringLiteral("C"), 1.01},
        {QStringLiteral("D"), -1.01},      {QStringLiteral("E"), 0},    {QStringLiteral("00000000"), 50},
        {QStringLiteral("F"), 1.0000000000002}, {QStringLiteral("C"), 3},
    };
    EXPECT_EQ(goodsWithDifference(rows), (QStringList{QStringLiteral("C"), QStringLiteral("D")}));
}
