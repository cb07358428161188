// 取消盘点之后的全部单据 cancels every document after the sheet in one go, working the ledgers'
// later rows out in memory. Its books must be the books the documents cancelled one by one in
// number order leave (the way the batch ran before): random histories of every kind of document,
// back-dated and same-day ones, shortages accepted, declined and refused, issues with returns, a
// return without a unit factor, an operator without a right or the checker's leave. Row for row,
// on either engine.
#include "test_ledger_fixture.h"

#include "core/admin/session.h"
#include "core/db/sqlquery.h"
#include "core/documents/stocktaking.h"
#include "core/ledger/unpost.h"

#include <QHash>
#include <QSet>
#include <random>

namespace {

const QStringList kSuppliers = {QStringLiteral("200001"), QStringLiteral("200002")};
const QStringList kCustomers = {QStringLiteral("300001"), QStringLiteral("300002")};
const QStringList kGoods = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                            QStringLiteral("P4"), QStringLiteral("P5"), QStringLiteral("P6")};
// goods that move only after the sheet: once their first rows are taken back, nothing is dated
// before the rest, and the walk starts from the goods record's average
const QStringList kNewGoods = {QStringLiteral("N1"), QStringLiteral("N2")};
const QStringList kKinds = {QStringLiteral("CJ"), QStringLiteral("CT"), QStringLiteral("XS"), QStringLiteral("XT"),
                            QStringLiteral("SC"), QStringLiteral("ST"), QStringLiteral("LY"), QStringLiteral("LT")};

QString sheetDay()
{
    return dayText(-20);
}

// Every table row for row; the log without its times (and, on a server, without its keys: the
// one-by-one run's rolled-back inserts used numbers up).
struct Books
{
    QMap<QString, TableRows> tables;
    TableRows log;
};

struct BatchCase
{
    unsigned seed;
    bool negativeStock; // cs_kc on: shortages are asked before the transaction
    bool clerk;         // an operator without every right, documents audited by another
};

std::ostream& operator<<(std::ostream& os, const BatchCase& c)
{
    return os << "seed " << c.seed << (c.negativeStock ? " negative stock" : " no negative stock")
              << (c.clerk ? " clerk" : "");
}

class BatchCancelBase : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        prompt.defaultAnswer = true;
        setParam(QStringLiteral("cs_kc"), 1);
        for (const QString& s : kSuppliers)
            addSupplier(s, QStringLiteral("供货") + s);
        for (const QString& c : kCustomers)
            addCustomer(c, QStringLiteral("客户") + c);
        for (const QString& g : kGoods + kNewGoods)
            addGoods(g, QStringLiteral("商品") + g, 2.5);
        addGoods(QStringLiteral("00000000"), QStringLiteral("优惠商品"));
        // P5 and P6 first move after the sheet: their walks start from the goods' own average
        addOpening(QStringLiteral("P1"), dayText(-40), 30, 4.2);
        addOpening(QStringLiteral("P2"), dayText(-40), 12, 7.35);
        addOpening(QStringLiteral("P3"), dayText(-40), 0, 3);
        addOpening(QStringLiteral("P4"), dayText(-40), 50, 1.1);
    }

    int pick(int n) { return int(m_rnd() % unsigned(n)); }

    QList<DocLine> randomLines(const QString& date)
    {
        const QStringList goods = date > sheetDay() ? kGoods + kNewGoods : kGoods;
        QList<DocLine> lines;
        const int n = 1 + pick(3);
        for (int i = 0; i < n; ++i) {
            const double qty = 1 + pick(12) + (pick(3) == 0 ? 0.5 : 0);
            lines << DocLine(goods.at(pick(int(goods.size()))), qty, (100 + pick(900)) / 100.0, pick(6) == 0 ? 2 : 1);
        }
        return lines;
    }

    // Sixty documents of every kind dated around the sheet, audited the way their windows do.
    void buildHistory()
    {
        QStringList issues;
        for (int i = 0; i < 60; ++i) {
            const QString date = dayText(-30 + pick(29));
            const QString supplier = kSuppliers.at(pick(2));
            const QString customer = kCustomers.at(pick(2));
            switch (pick(10)) {
            case 0:
            case 1:
                audit(newReceipt(date, supplier, randomLines(date), 1, pick(2) == 0 ? -1 : pick(50)));
                break;
            case 2:
            case 3:
                audit(newSale(date, customer, randomLines(date), 1, pick(2) == 0 ? -1 : pick(50)));
                break;
            case 4:
                audit(newPurchaseReturn(date, supplier, randomLines(date)));
                break;
            case 5:
                audit(newSalesReturn(date, customer, randomLines(date)));
                break;
            case 6:
                auditedProduction(pick(3) == 0 ? QStringLiteral("ST") : QStringLiteral("SC"), date, randomLines(date));
                break;
            case 7:
            case 8:
                issues << auditedDeptIssue(date, randomLines(date));
                break;
            default: {
                if (issues.isEmpty())
                    break;
                // part of an issue back, in the issue's units (dated before or after it)
                const QString issue = issues.at(pick(int(issues.size())));
                QList<DocLine> back;
                QSet<QString> seen;
                for (const QVariantList& l : rows(QStringLiteral("select g_sn,ly_sl,g_zhxs from jxc_bmlysp where gl_djh=? "
                                                                 "order by id"),
                                                  {issue})) {
                    if (seen.contains(l[0].toString()) || pick(3) == 0)
                        continue;
                    seen.insert(l[0].toString());
                    back << DocLine(l[0].toString(), std::max(0.5, l[1].toDouble() / 2), 0, l[2].toDouble());
                }
                if (!back.isEmpty())
                    auditedDeptReturn(date, issue, back);
                break;
            }
            }
        }
        const QStringList after = documentsAfterStocktaking(sheetDay());
        // a settlement difference on a purchase and a sale (the purchase's cancel walks it)
        for (const QString& prefix : {QStringLiteral("CJ"), QStringLiteral("XS")}) {
            for (const QString& n : after) {
                if (n.startsWith(prefix)) {
                    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,"
                                           "gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje) select gl_flag,gl_djh,gl_kdrq,'00000000',"
                                           "'优惠商品',0,0,-3,0,0,0,0,0 from jxc_goodslist where gl_djh=? order by id limit 1"),
                            {n});
                    break;
                }
            }
        }
        // documents of the sheet's own day with a time of day come after it; their headers keep the day
        const QStringList sameDay = PreparedSql(QStringLiteral("select distinct gl_djh from jxc_goodslist where gl_kdrq=? "
                                                               "and gl_flag<>'qc' order by gl_djh"))
                                        .column<QString>({sheetDay()});
        for (int i = 0; i < sameDay.size(); i += 2)
            execSql(QStringLiteral("update jxc_goodslist set gl_kdrq=? where gl_djh=?"),
                    {sheetDay() + QStringLiteral(" 10:15:00"), sameDay.at(i)});
        // a return whose line lost its unit factor: its cancel refuses; another whose first row
        // names no line of it: that row is not walked, only deleted with the return
        QStringList returns;
        for (const QString& n : documentsAfterStocktaking(sheetDay())) {
            if (n.startsWith(QStringLiteral("LT")))
                returns << n;
        }
        if (!returns.isEmpty() && pick(2) == 0)
            execSql(QStringLiteral("update jxc_bmlysp set g_zhxs=0 where gl_djh=?"), {returns.takeFirst()});
        if (!returns.isEmpty())
            execSql(QStringLiteral("update jxc_goodslist set id2=-1 where id=(select min(id) from jxc_goodslist where gl_djh=?)"),
                    {returns.takeLast()});
    }

    // 张三 lacks the cancel of ST; 李四, who audited some purchases and sales, lacks the cancel of
    // purchases, so 张三 may not take back his purchases.
    void asClerk()
    {
        const QString all(60, QLatin1Char('1'));
        QString noSt = all;
        noSt[14] = QLatin1Char('0');
        QString noCj = all;
        noCj[11] = QLatin1Char('0');
        addOperator(QStringLiteral("张三"), QStringLiteral("200001"), noSt, all);
        addOperator(QStringLiteral("李四"), QStringLiteral("200002"), noCj, all);
        for (const QString& n : documentsAfterStocktaking(sheetDay())) {
            if (pick(3) != 0)
                continue;
            if (n.startsWith(QStringLiteral("CJ")))
                execSql(QStringLiteral("update jxc_jhd set j_checker=? where gl_djh=?"), {QStringLiteral("李四"), n});
            else if (n.startsWith(QStringLiteral("XS")))
                execSql(QStringLiteral("update jxc_lsxsd set ls_checker=? where gl_djh=?"), {QStringLiteral("李四"), n});
        }
        loginAs(QStringLiteral("张三"));
    }

    static Books books()
    {
        Books b;
        b.tables = snapshot();
        b.tables.remove(QStringLiteral("jxc_log"));
        b.log = rows(QStringLiteral("select a_name,log_note from jxc_log order by id"));
        return b;
    }

    // The batch against the documents cancelled one by one, both rolled back; the one-by-one run's
    // count and refusals.
    std::pair<int, QStringList> expectSameAsOneByOne(const QStringList& numbers, const QHash<QString, TShortageConsent>& accepted,
                                                     const QSet<QString>& passedOver)
    {
        const Books before = books();
        int formerCancelled = 0;
        QStringList formerRefusals;
        Books former;
        {
            TransactionGuard tx; // rolled back
            for (const QString& n : numbers) {
                if (passedOver.contains(n))
                    continue;
                const QString refusal = unpostInBatch(n, accepted.value(n));
                if (refusal.isEmpty())
                    ++formerCancelled;
                else
                    formerRefusals << refusal;
            }
            former = books();
        }
        TBatchUnpostResult r;
        Books now;
        {
            TransactionGuard tx; // rolled back
            QList<int> seen;
            r = unpostBatch(numbers, accepted, passedOver, [&seen](int done, int total) { seen << done << total; });
            now = books();
            EXPECT_EQ(seen.size(), 2 * numbers.size());
            EXPECT_EQ(seen.mid(seen.size() - 2), (QList<int>{int(numbers.size()), int(numbers.size())}));
        }
        EXPECT_EQ(r.cancelled, formerCancelled);
        EXPECT_EQ(r.refusals, formerRefusals);
        expectSameDatabase(former.tables, now.tables);
        EXPECT_EQ(now.log, former.log);
        expectSameDatabase(before.tables, books().tables); // both rolled back
        // the comparison is not one of untouched books
        EXPECT_NE(former.tables.value(QStringLiteral("jxc_goodslist")), before.tables.value(QStringLiteral("jxc_goodslist")));
        return {formerCancelled, formerRefusals};
    }

    std::mt19937 m_rnd;
};

class BatchCancelTest : public BatchCancelBase, public ::testing::WithParamInterface<BatchCase>
{
};

TEST_P(BatchCancelTest, LeavesTheBooksTheDocumentsCancelledOneByOneLeave)
{
    const BatchCase& c = GetParam();
    m_rnd.seed(c.seed);
    buildHistory();
    ASSERT_TRUE(stocktakingBlockingRows(sheetDay()).isEmpty());
    setParam(QStringLiteral("cs_kc"), c.negativeStock ? 1 : 0);
    if (c.clerk)
        asClerk();
    const QStringList numbers = documentsAfterStocktaking(sheetDay());

    // the questions come before the transaction: some shortages accepted, some declined
    QHash<QString, TShortageConsent> accepted;
    QSet<QString> passedOver;
    for (const QString& n : numbers) {
        if (!kKinds.contains(n.left(2))) {
            passedOver.insert(n);
            continue;
        }
        TShortageConsent shortage;
        if (!c.negativeStock || unpostShortageText(n, &shortage).isEmpty())
            continue;
        if (pick(3) == 0)
            passedOver.insert(n);
        else
            accepted.insert(n, shortage);
    }
    const auto [cancelled, refusals] = expectSameAsOneByOne(numbers, accepted, passedOver);
    // the history is one the comparison means something on
    EXPECT_GE(cancelled, 15);
    if (!c.negativeStock || c.clerk) {
        EXPECT_FALSE(refusals.isEmpty());
    }
}

// A goods item that only moves after the sheet, its first receipt taken back first (by number):
// its other rows have nothing dated before them, and their walk starts, a sale first, from the
// goods record's average as that cancel leaves it; that sale stays (passed over). The second
// receipt's cancel finds the stock short although nothing was short when the questions were asked.
TEST_F(BatchCancelBase, AGoodsItemWhoseFirstRowGoesStartsFromTheRecordAsTheCancelLeavesIt)
{
    audit(newReceipt(dayText(-19), kSuppliers.at(0), {DocLine(QStringLiteral("N1"), 10, 5)}));
    audit(newSale(dayText(-18), kCustomers.at(0), {DocLine(QStringLiteral("N1"), 4, 9)}));
    audit(newReceipt(dayText(-17), kSuppliers.at(1), {DocLine(QStringLiteral("N1"), 20, 8.25)}));
    audit(newSale(dayText(-16), kCustomers.at(1), {DocLine(QStringLiteral("N1"), 3, 9)}));
    const QStringList numbers = documentsAfterStocktaking(sheetDay());
    ASSERT_EQ(numbers.size(), 4);
    for (const QString& n : numbers)
        ASSERT_TRUE(unpostShortageText(n).isEmpty()) << qPrintable(n);
    const QString firstSale = numbers.at(2);
    ASSERT_TRUE(firstSale.startsWith(QStringLiteral("XS")));
    const auto [cancelled, refusals] = expectSameAsOneByOne(numbers, {}, {firstSale});
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(refusals, QStringList{QStringLiteral("取消审核没有完成，单据和库存均未改动。\r\n\r\n库存在确认之后发生了变化，"
                                                   "该单据中至少一种商品库存不足，\r\n\r\n“N1”：不能出库！")});
}

INSTANTIATE_TEST_SUITE_P(RandomHistories, BatchCancelTest,
                         ::testing::Values(BatchCase{11, true, false}, BatchCase{12, true, false}, BatchCase{13, false, false},
                                           BatchCase{14, true, true}, BatchCase{15, false, true}, BatchCase{16, true, false},
                                           BatchCase{17, false, false}, BatchCase{18, true, false}));

} // namespace
