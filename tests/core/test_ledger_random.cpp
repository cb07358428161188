// Random runs of purchase receipts, purchase returns, sales and sales returns over five goods,
// three suppliers and three customers, back-dated or not, in random units, with cancels of audit
// and audits again, negative stock allowed. After every step the books must hold together:
//  - a full recompute of each goods item's stock ledger from its first row changes nothing;
//  - each goods record holds the stock and average of its last ledger row;
//  - a full recompute of each partner's balances changes nothing, and the partner record holds
//    the last running balance;
//  - each goods item's stock is the signed sum of its movements.
// The runs are seeded, so a failure repeats; a failing run is shrunk to a short sequence of steps
// that still breaks the books, and that sequence is printed.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/ledger/ledger.h"
#include "core/ledger/posting.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <random>
#include <vector>

namespace {

const QStringList kGoods = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"), QStringLiteral("G4"),
                            QStringLiteral("G5")};
const QStringList kSuppliers = {QStringLiteral("200001"), QStringLiteral("200002"), QStringLiteral("200003")};
const QStringList kCustomers = {QStringLiteral("300001"), QStringLiteral("300002"), QStringLiteral("300003")};

enum class Act { Receipt, PurchaseReturn, Sale, SalesReturn, Cancel, AuditAgain };

struct Line
{
    int goods;
    double qty;
    double price;
    double factor;
};

struct Action
{
    Act act;
    int day = 0;      // days before today
    int partner = 0;
    double paidShare = 1; // share of the amount paid at once
    QList<Line> lines;
    int pick = 0;     // cancel / audit again: which document of the list
};

QString describe(const Action& a)
{
    static const char* names[] = {"receipt", "purchase return", "sale", "sales return", "cancel", "audit again"};
    QString s = QString::fromLatin1(names[static_cast<int>(a.act)]);
    if (a.act == Act::Cancel || a.act == Act::AuditAgain)
        return s + QStringLiteral(" #%1").arg(a.pick);
    s += QStringLiteral(" day -%1 partner %2 paid %3:").arg(a.day).arg(a.partner).arg(a.paidShare);
    for (const Line& l : a.lines)
        s += QStringLiteral(" [%1 %2x%3 @%4]").arg(kGoods[l.goods]).arg(l.qty).arg(l.factor).arg(l.price);
    return s;
}

QString describe(const std::vector<Action>& plan)
{
    QString s;
    for (size_t i = 0; i < plan.size(); ++i)
        s += QStringLiteral("\n  %1. ").arg(i + 1) + describe(plan[i]);
    return s;
}

// Decimals settings as the system parameters store them.
struct Decimals
{
    int money;      // cs_xsws
    int qty;        // cs_cbjs
    bool ownTotals; // cs_zjews
    int totals;     // cs_jews, used when ownTotals
};

void PrintTo(const Decimals& d, std::ostream* os)
{
    *os << "money " << d.money << ", quantity " << d.qty << ", totals "
        << (d.ownTotals ? std::to_string(d.totals) : std::string("as money"));
}

// The kind, target, date and partner of one random step (the lines are the plan's own).
template <class Pick>
Action randomAction(Pick& pick)
{
    Action a;
    const int r = pick(0, 99);
    a.act = r < 25 ? Act::Receipt
            : r < 37 ? Act::PurchaseReturn
            : r < 62 ? Act::Sale
            : r < 72 ? Act::SalesReturn
            : r < 90 ? Act::Cancel
                     : Act::AuditAgain;
    a.pick = pick(0, 1000);
    // most business is recent, some is back-dated well before it
    a.day = pick(0, 3) == 0 ? pick(30, 120) : pick(0, 30);
    a.partner = pick(0, 2);
    return a;
}

// Plans for other decimals: quantities and prices kept at the decimals the entry windows keep
// (some of them at the finest), units that are fractions or multiples of the base unit.
std::vector<Action> makePlan(unsigned seed, int steps, const Decimals& d)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    static const double factors[] = {1, 1, 2, 6, 12, 0.5, 0.25, 1.5};
    static const double shares[] = {1, 1, 0, 0.5, 0.25, 1.0 / 3};
    const double qtyUnit = std::pow(10.0, -d.qty);
    const double moneyUnit = std::pow(10.0, -d.money);
    std::vector<Action> plan;
    for (int i = 0; i < steps; ++i) {
        Action a = randomAction(pick);
        a.paidShare = shares[pick(0, 5)];
        const int n = pick(1, 3);
        for (int k = 0; k < n; ++k) {
            const double factor = factors[pick(0, 7)];
            // the base quantity (line quantity x factor) is kept at the quantity decimals too
            int units = 1;
            while (std::fabs(units * factor - std::round(units * factor)) > 1e-12)
                ++units;
            const double step = qtyUnit * units;
            const double qty = std::max(step, std::round(real(0.1, 25) / step) * step);
            const double price = std::max(moneyUnit, roundTo(real(0.01, 95), d.money));
            a.lines << Line{pick(0, 4), roundTo(qty, d.qty), price, factor};
        }
        plan.push_back(a);
    }
    return plan;
}

std::vector<Action> makePlan(unsigned seed, int steps)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const double factors[] = {1, 1, 1, 2, 6, 12, 0.5};
    static const double shares[] = {1, 1, 0, 0.5, 0.25};
    std::vector<Action> plan;
    for (int i = 0; i < steps; ++i) {
        Action a = randomAction(pick);
        a.paidShare = shares[pick(0, 4)];
        const int n = pick(1, 3);
        for (int k = 0; k < n; ++k)
            a.lines << Line{pick(0, 4), pick(1, 40) / 2.0, pick(50, 9000) / 100.0, factors[pick(0, 6)]};
        plan.push_back(a);
    }
    return plan;
}

class LedgerRandomTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        applySettings();
        for (int i = 0; i < kGoods.size(); ++i)
            addGoods(kGoods[i], QStringLiteral("商品%1").arg(i + 1));
        for (int i = 0; i < kSuppliers.size(); ++i)
            addSupplier(kSuppliers[i], QStringLiteral("供应商%1").arg(i + 1));
        for (int i = 0; i < kCustomers.size(); ++i)
            addCustomer(kCustomers[i], QStringLiteral("客户%1").arg(i + 1));
        setParam(QStringLiteral("cs_kc"), 1); // negative stock allowed
        // two goods start with an opening stock, the others with their first movement
        addOpening(kGoods[0], dayText(-150), 40, 12.5);
        addOpening(kGoods[1], dayText(-150), 10, 3.2);
    }

    // Settings the books are kept under, applied before the first row is written.
    virtual void applySettings() {}

    // Runs each seed's plan from the same books; a broken run is reported with its shortest
    // failing sequence.
    void runSeeds(const std::vector<std::pair<unsigned, std::vector<Action>>>& plans)
    {
        for (const auto& [seed, plan] : plans) {
            SCOPED_TRACE(seed);
            QString broken;
            {
                ScratchTransaction scratch; // every seed starts from the same books
                broken = run(plan);
            }
            if (!broken.isEmpty()) {
                const std::vector<Action> shortest = shrink(plan);
                ADD_FAILURE() << qPrintable(broken) << "\nshortest failing sequence:" << qPrintable(describe(shortest))
                              << "\n" << qPrintable(runAndRollBack(shortest));
            }
        }
    }

    // Runs the plan; returns "" when the books held together after every step, else the first
    // broken rule with the step's number.
    QString run(const std::vector<Action>& plan)
    {
        QStringList audited;
        QStringList cancelled;
        for (size_t i = 0; i < plan.size(); ++i) {
            const QString broken = step(plan[i], audited, cancelled);
            const QString why = broken.isEmpty() ? brokenRule() : broken;
            if (!why.isEmpty())
                return QStringLiteral("step %1 (%2): %3").arg(i + 1).arg(describe(plan[i]), why);
        }
        return {};
    }

    // Runs the plan in a transaction that is rolled back, so that the books are as before.
    QString runAndRollBack(const std::vector<Action>& plan)
    {
        ScratchTransaction scratch;
        return run(plan);
    }

    // The shortest sequence found by dropping steps that still breaks the books.
    std::vector<Action> shrink(std::vector<Action> plan)
    {
        size_t chunk = plan.size() / 2;
        while (chunk >= 1) {
            bool dropped = false;
            for (size_t start = 0; start + chunk <= plan.size();) {
                std::vector<Action> shorter(plan.begin(), plan.begin() + start);
                shorter.insert(shorter.end(), plan.begin() + start + chunk, plan.end());
                if (!runAndRollBack(shorter).isEmpty()) {
                    plan = shorter;
                    dropped = true;
                } else {
                    start += chunk;
                }
            }
            if (!dropped)
                chunk /= 2;
        }
        return plan;
    }

private:
    static AuditResult auditAny(const QString& djh)
    {
        const QString prefix = djh.left(2);
        if (prefix == QLatin1String("CJ"))
            return auditPurchaseReceipt(djh);
        if (prefix == QLatin1String("CT"))
            return auditPurchaseReturn(djh);
        if (prefix == QLatin1String("XS"))
            return auditSale(djh);
        return auditSalesReturn(djh);
    }

    QString step(const Action& a, QStringList& audited, QStringList& cancelled)
    {
        prompt.messages.clear();
        prompt.questions.clear();
        if (a.act == Act::Cancel) {
            if (audited.isEmpty())
                return {};
            const QString djh = audited.takeAt(a.pick % audited.size());
            gHandOff.unpostResult.clear();
            prompt.answers = {true}; // the confirmation: Yes
            prompt.defaultAnswer = true;
            unpostByNumber(djh);
            if (gHandOff.unpostResult != QLatin1String("ok"))
                return QStringLiteral("cancel of %1 not done: %2").arg(djh, prompt.messages.join(QLatin1Char('|')));
            const QString asked = QStringLiteral("您的操作将取消当前选中的已审核单据：") + djh + QStringLiteral("，确认吗？");
            if (!prompt.questions.contains(asked))
                return QStringLiteral("cancel of %1 asked no confirmation").arg(djh);
            if (status(header(djh), statusColumn(djh), djh) != QLatin1String("0"))
                return QStringLiteral("cancel of %1 left it audited").arg(djh);
            cancelled << djh;
            return {};
        }
        if (a.act == Act::AuditAgain) {
            if (cancelled.isEmpty())
                return {};
            const QString djh = cancelled.takeAt(a.pick % cancelled.size());
            if (auditAny(djh) != AuditResult::Posted)
                return QStringLiteral("audit of %1 again refused: %2").arg(djh, prompt.messages.join(QLatin1Char('|')));
            audited << djh;
            return {};
        }
        QList<DocLine> lines;
        double total = 0;
        for (const Line& l : a.lines) {
            lines << DocLine(kGoods[l.goods], l.qty, l.price, l.factor);
            total += l.qty * l.price;
        }
        const QString date = dayText(-a.day);
        const double paid = total * a.paidShare;
        QString djh;
        switch (a.act) {
        case Act::Receipt:
            djh = newReceipt(date, kSuppliers[a.partner], lines, 1, paid);
            break;
        case Act::PurchaseReturn:
            djh = newPurchaseReturn(date, kSuppliers[a.partner], lines, paid);
            break;
        case Act::Sale:
            djh = newSale(date, kCustomers[a.partner], lines, 1, paid);
            break;
        case Act::SalesReturn:
            djh = newSalesReturn(date, kCustomers[a.partner], lines, paid);
            break;
        default:
            break;
        }
        if (auditAny(djh) != AuditResult::Posted)
            return QStringLiteral("audit of %1 refused: %2").arg(djh, prompt.messages.join(QLatin1Char('|')));
        audited << djh;
        return {};
    }

    static QString header(const QString& djh)
    {
        const QString p = djh.left(2);
        return p == QLatin1String("CJ")   ? QStringLiteral("jxc_jhd")
               : p == QLatin1String("CT") ? QStringLiteral("jxc_thd")
               : p == QLatin1String("XS") ? QStringLiteral("jxc_lsxsd")
                                          : QStringLiteral("jxc_xsthd");
    }
    static QString statusColumn(const QString& djh)
    {
        const QString p = djh.left(2);
        return p == QLatin1String("CJ") ? QStringLiteral("j_status")
               : p == QLatin1String("XS") ? QStringLiteral("ls_status")
                                          : QStringLiteral("th_status");
    }

    // "" while every rule of the books holds, else the first one broken.
    static QString brokenRule()
    {
        const QString running = QStringLiteral("select id,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist "
                                               "where g_sn=? order by gl_kdrq,id");
        const QString goodsSql = QStringLiteral("select g_kc,g_pjjj,g_hyj from jxc_goods where g_sn=?");
        for (const QString& g : kGoods) {
            const TableRows stored = rows(running, {g});
            const QVariantList goods = rows(goodsSql, {g}).value(0);
            const double stock = goods.value(0).toDouble();

            // stock is the signed sum of the movements
            const double moved = getSqlDouble(
                QStringLiteral("select coalesce(sum(case when gl_flag in ('cj','ct','qc') then gl_sl "
                               "when gl_flag in ('xs','xt') then -gl_sl else 0 end),0) from jxc_goodslist where g_sn=?"),
                {g});
            if (std::fabs(stock - moved) > 1e-9)
                return QStringLiteral("%1: stock %2, movements %3").arg(g).arg(stock).arg(moved);
            if (stored.isEmpty())
                continue;

            // the goods record follows the last row
            const QVariantList last = stored.last();
            if (stock != last[3].toDouble() || goods.value(1).toDouble() != last[4].toDouble())
                return QStringLiteral("%1: goods %2 @ %3, last row %4 @ %5")
                    .arg(g)
                    .arg(stock)
                    .arg(goods.value(1).toDouble())
                    .arg(last[3].toDouble())
                    .arg(last[4].toDouble());

            // a full recompute from the first row changes nothing
            TableRows full;
            QVariantList goodsAfter;
            {
                ScratchTransaction scratch;
                recalcStockLedger(stored.first().first().toString(), QStringLiteral("0"));
                full = rows(running, {g});
                goodsAfter = rows(goodsSql, {g}).value(0);
            }
            for (int i = 0; i < stored.size(); ++i) {
                for (int c = 1; c < stored[i].size(); ++c) {
                    if (stored[i][c].toDouble() != full.value(i).value(c).toDouble())
                        return QStringLiteral("%1: row id %2 column %3 holds %4, a full recompute gives %5")
                            .arg(g)
                            .arg(stored[i][0].toLongLong())
                            .arg(c)
                            .arg(stored[i][c].toDouble(), 0, 'g', 17)
                            .arg(full.value(i).value(c).toDouble(), 0, 'g', 17);
                }
            }
            for (int c = 0; c < 3; ++c) {
                if (goods.value(c).toDouble() != goodsAfter.value(c).toDouble())
                    return QStringLiteral("%1: goods column %2 holds %3, a full recompute gives %4")
                        .arg(g)
                        .arg(c)
                        .arg(goods.value(c).toDouble(), 0, 'g', 17)
                        .arg(goodsAfter.value(c).toDouble(), 0, 'g', 17);
            }
        }

        const QString balances = QStringLiteral("select id,k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? "
                                                "order by k_rq,id");
        for (const QString& kind : {QStringLiteral("ghs"), QStringLiteral("kh")}) {
            const QString masterSql = kind == QLatin1String("kh")
                                          ? QStringLiteral("select kh_lwje from jxc_khxx where kh_sn=?")
                                          : QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?");
            for (const QString& p : kind == QLatin1String("kh") ? kCustomers : kSuppliers) {
                const TableRows stored = rows(balances, {kind, p});
                const double master = getSqlDouble(masterSql, {p});
                const double last = stored.isEmpty() ? 0.0 : stored.last()[1].toDouble();
                if (master != last)
                    return QStringLiteral("%1 %2: balance %3, last row %4").arg(kind, p).arg(master).arg(last);
                TableRows full;
                double masterAfter = 0;
                {
                    ScratchTransaction scratch;
                    recalcBalances(p, kind, QStringLiteral("1900-01-01")); // from the first row
                    full = rows(balances, {kind, p});
                    masterAfter = getSqlDouble(masterSql, {p});
                }
                if (full != stored)
                    return QStringLiteral("%1 %2: a full recompute of the balances changes the rows").arg(kind, p);
                if (masterAfter != master)
                    return QStringLiteral("%1 %2: balance %3, a full recompute gives %4")
                        .arg(kind, p)
                        .arg(master)
                        .arg(masterAfter);
            }
        }
        return {};
    }
};

// One case per seed, so that the seeds run side by side.
class LedgerRandomSeedTest : public LedgerRandomTest, public ::testing::WithParamInterface<unsigned>
{
};

TEST_P(LedgerRandomSeedTest, BooksHoldTogetherAfterEveryRandomStep)
{
    const std::vector<Action> plan = makePlan(GetParam(), 150);
    QString broken;
    {
        ScratchTransaction scratch; // every seed starts from the same books
        broken = run(plan);
    }
    if (!broken.isEmpty()) {
        const std::vector<Action> shortest = shrink(plan);
        ADD_FAILURE() << qPrintable(broken) << "\nshortest failing sequence:" << qPrintable(describe(shortest))
                      << "\n" << qPrintable(runAndRollBack(shortest));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LedgerRandomSeedTest, ::testing::Values(11u, 2024u, 777u));

// The shortest sequences the random runs once found: a sale booked before every other row of a
// goods item, before a later receipt or back-dated before an earlier one, kept the cost it was
// given only until the next full recompute.
TEST_F(LedgerRandomTest, FirstRowOfAGoodsKeepsItsCostOnAFullRecompute)
{
    const QList<std::vector<Action>> cases = {
        {{Act::Sale, 58, 1, 0.25, {{2, 7, 49.04, 2}}, 0}, {Act::Receipt, 6, 2, 0, {{2, 4, 40.34, 1}}, 0}},
        {{Act::Receipt, 2, 0, 0, {{4, 11, 76.41, 0.5}, {4, 4, 57.12, 12}}, 0},
         {Act::Sale, 22, 0, 1, {{4, 10, 33.52, 12}}, 0}},
        // the same, then the receipt cancelled and audited again
        {{Act::Receipt, 2, 0, 0, {{4, 11, 76.41, 0.5}}, 0}, {Act::Sale, 22, 0, 1, {{4, 10, 33.52, 12}}, 0},
         {Act::Cancel, 0, 0, 1, {}, 0}, {Act::AuditAgain, 0, 0, 1, {}, 0}, {Act::Receipt, 1, 1, 1, {{4, 3, 20, 1}}, 0}},
    };
    for (const std::vector<Action>& plan : cases) {
        SCOPED_TRACE(qPrintable(describe(plan)));
        EXPECT_EQ(runAndRollBack(plan), QString());
    }
}

// The same random runs with the money, quantity and totals decimals set otherwise.
class LedgerRandomDecimalsTest : public LedgerRandomTest, public ::testing::WithParamInterface<Decimals>
{
protected:
    void applySettings() override
    {
        const Decimals d = GetParam();
        setParam(QStringLiteral("cs_xsws"), d.money);
        setParam(QStringLiteral("cs_cbjs"), d.qty);
        setParam(QStringLiteral("cs_zjews"), d.ownTotals ? 1 : 0);
        setParam(QStringLiteral("cs_jews"), d.totals);
        ASSERT_EQ(gParams.cs_xsws, d.money);
        ASSERT_EQ(gParams.cs_cbjs, d.qty);
        ASSERT_EQ(gParams.cs_jews, QString::number(d.ownTotals ? d.totals : d.money));
    }
};

TEST_P(LedgerRandomDecimalsTest, BooksHoldTogetherAfterEveryRandomStep)
{
    std::vector<std::pair<unsigned, std::vector<Action>>> plans;
    for (unsigned seed : {5u, 4242u})
        plans.emplace_back(seed, makePlan(seed, 60, GetParam()));
    runSeeds(plans);
}

INSTANTIATE_TEST_SUITE_P(Settings, LedgerRandomDecimalsTest,
                         ::testing::Values(Decimals{0, 0, false, 0}, Decimals{4, 3, false, 0}, Decimals{2, 2, true, 0},
                                           Decimals{2, 3, true, 4}, Decimals{8, 8, false, 0}, Decimals{3, 0, true, 1}),
                         [](const ::testing::TestParamInfo<Decimals>& info) {
                             const Decimals& d = info.param;
                             return "Money" + std::to_string(d.money) + "Qty" + std::to_string(d.qty)
                                    + (d.ownTotals ? "Totals" + std::to_string(d.totals) : std::string());
                         });

} // namespace
