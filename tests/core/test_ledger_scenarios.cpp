// A run of documents through the real audit and cancel routines: receipts, sales beyond stock,
// returns against positive and negative stock, stock reaching exactly zero, back-dated documents,
// cancels and re-audits, the settlement pseudo goods, and the documents the production,
// department and stocktaking windows audit themselves. After every step the incremental ledger
// equals a full recompute, every goods record equals its last ledger row, every partner balance
// is its running sum, and the stock is what the movements say.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/ledger/posting.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"

#include <functional>

namespace {

struct Step
{
    const char* name;
    std::function<void()> run;
    // expected stock of A, B, C after the step
    double a;
    double b;
    double c;
};

class LedgerScenarioTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        prompt.defaultAnswer = true; // shortage questions and confirmations: go on
        addGoods(QStringLiteral("A"), QStringLiteral("甲商品"));
        addGoods(QStringLiteral("B"), QStringLiteral("乙商品"));
        addGoods(QStringLiteral("C"), QStringLiteral("丙商品"));
        addSupplier(QStringLiteral("200001"), QStringLiteral("一号供应商"));
        addSupplier(QStringLiteral("200002"), QStringLiteral("二号供应商"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("一号客户"), QStringLiteral("北京"));
        addCustomer(QStringLiteral("300002"), QStringLiteral("二号客户"), QStringLiteral("上海"));
    }

    // Keeps document numbers under short step keys (R1, X1, SC, LY), so later steps can cancel,
    // re-audit or return against them.
    QMap<QString, QString> docs; // step documents by name
};

TEST_F(LedgerScenarioTest, IncrementalEqualsFullRecomputeAfterEveryStep)
{
    const QString s1 = QStringLiteral("200001");
    const QString s2 = QStringLiteral("200002");
    const QString k1 = QStringLiteral("300001");
    const QString k2 = QStringLiteral("300002");
    // Clears the shared result before each cancel, so an "ok" left over from an earlier cancel
    // cannot pass; on failure the prompt messages seen so far are printed joined by '|'.
    auto unpostOk = [this](void (*routine)(const QString&), const QString& djh) {
        gHandOff.unpostResult.clear();
        routine(djh);
        EXPECT_EQ(gHandOff.unpostResult, QStringLiteral("ok")) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    };

    // Steps run in list order and each expected stock is cumulative: after opening 10/5/1, the
    // receipt adds 10/5/4 for 20/10/5, then the sale of 12 B and 5 A gives 15/-2/5.
    const QList<Step> steps = {
        {"opening stock",
         [&] {
             addOpening(QStringLiteral("A"), dayText(-60), 10, 10);
             addOpening(QStringLiteral("B"), dayText(-60), 5, 20);
             addOpening(QStringLiteral("C"), dayText(-60), 1, 5);
         },
         10, 5, 1},
        {"receipt with a settlement difference on the pseudo goods",
         [&] {
             setParam(QStringLiteral("cs_xsjgts"), 1);
             const QString d = newReceipt(dayText(-40), s1,
                                          {{QStringLiteral("A"), 10, 12}, {QStringLiteral("B"), 5, 22}, {QStringLiteral("C"), 4, 5}},
                                          0, 215);
             // The rows total 10*12+5*22+4*5 = 250 against 215 paid, and that 35 difference must
             // land as exactly one pseudo goods row for this document.
             applyPurchasePaidDifference(d, {.payable = 250, .paid = 215});
             audit(d);
             docs[QStringLiteral("R1")] = d;
             EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where g_sn='00000000' and gl_djh=?"), {d}),
                       QStringLiteral("1"));
         },
         20, 10, 5},
        {"sale beyond the stock",
         [&] {
             // 12 B against a stock of 10 drives B to -2; the shortage question is answered yes by
             // the default answer set in SetUp.
             const QString d = newSale(dayText(-30), k1, {{QStringLiteral("B"), 12, 30}, {QStringLiteral("A"), 5, 20}});
             audit(d);
             docs[QStringLiteral("X1")] = d;
         },
         15, -2, 5},
        {"sales return against negative stock",
         [&] { audit(newSalesReturn(dayText(-25), k2, {{QStringLiteral("B"), 1, 30}})); }, 15, -1, 5},
        {"receipt bringing the stock to exactly zero",
         [&] {
             audit(newReceipt(dayText(-20), s2, {{QStringLiteral("B"), 1, 25}}));
             // B moves from -1 to 0, so the average is taken as this receipt's price, 25, not one
             // mixed with the negative stock.
             EXPECT_EQ(averageOf(QStringLiteral("B")), 25.0); // the row's own price
         },
         15, 0, 5},
        {"purchase return against positive stock",
         [&] { audit(newPurchaseReturn(dayText(-15), s1, {{QStringLiteral("A"), 3, 12}})); }, 12, 0, 5},
        {"back-dated receipt", [&] { audit(newReceipt(dayText(-50), s2, {{QStringLiteral("A"), 4, 15}})); }, 16, 0, 5},
        {"back-dated sale", [&] { audit(newSale(dayText(-45), k2, {{QStringLiteral("C"), 2, 9}}, 0, 10)); }, 16, 0, 3},
        {"sale to exactly zero",
         [&] {
             audit(newSale(dayText(-10), k1, {{QStringLiteral("C"), 3, 9}}, 1, 0));
             EXPECT_EQ(getSqlDouble(QStringLiteral("select g_hyj from jxc_goods where g_sn='C'")), 0.0);
         },
         16, 0, 0},
        {"cancel of the first receipt", [&] { unpostOk(&unpostPurchaseReceipt, docs.value(QStringLiteral("R1"))); }, 6, -5,
         -4},
        {"cancel of the sale", [&] { unpostOk(&unpostSale, docs.value(QStringLiteral("X1"))); }, 11, 7, -4},
        {"back-dated sales return", [&] { audit(newSalesReturn(dayText(-35), k1, {{QStringLiteral("C"), 1, 9}}, 0)); }, 11, 7,
         -3},
        {"the cancelled receipt audited again", [&] { audit(docs.value(QStringLiteral("R1"))); }, 21, 12, 1},
        {"stocktaking", [&] { auditedStocktaking(dayText(0), {{QStringLiteral("A"), 20}}); }, 20, 12, 1},
        {"back-dated production receipt",
         [&] { docs[QStringLiteral("SC")] = auditedProduction(QStringLiteral("SC"), dayText(-5), {{QStringLiteral("C"), 5, 6}}); },
         20, 12, 6},
        {"department issue",
         [&] { docs[QStringLiteral("LY")] = auditedDeptIssue(dayText(-3), {{QStringLiteral("A"), 2}}); }, 18, 12, 6},
        {"department return",
         [&] { auditedDeptReturn(dayText(-2), docs.value(QStringLiteral("LY")), {{QStringLiteral("A"), 1}}); }, 19, 12, 6},
        {"cancel of the production receipt",
         [&] { unpostOk(&unpostProductionReceipt, docs.value(QStringLiteral("SC"))); }, 19, 12, 1},
    };

    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Cleared per step so a failure message shows only that step's prompts.
        prompt.messages.clear();
        s.run();
        // An ASSERT inside a step lambda only returns from the lambda; this stops the loop so
        // later steps do not run on broken books.
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("A")), s.a);
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("B")), s.b);
        EXPECT_DOUBLE_EQ(stockOf(QStringLiteral("C")), s.c);
        EXPECT_EQ(stockOf(QStringLiteral("00000000")), 0.0); // the pseudo goods never holds stock
        // Checked after every step rather than once at the end, so the first step that leaves the
        // ledger and the recompute apart is the one named by the trace.
        expectLedgerConsistent();
        expectBalancesConsistent();
    }
}

// The same documents audited in date order and in a scrambled order end in the same books.
TEST_F(LedgerScenarioTest, OrderOfEntryDoesNotChangeTheResult)
{
    addOpening(QStringLiteral("A"), dayText(-90), 10, 10);
    struct Doc
    {
        int day;
        bool sale;
        double qty;
        double price;
    };
    // In date order A runs 10, +10=20, -15=5, +7=12, -4=8, +3=11, -2=9, so the 15-unit sale is the
    // only one that needs the earlier receipt.
    const QList<Doc> docsInDateOrder = {{-80, false, 10, 14}, {-70, true, 15, 20}, {-60, false, 7, 9},
                                        {-50, true, 4, 20},   {-40, false, 3, 11}, {-30, true, 2, 20}};
    // Rows are read ordered by date and flag, so the comparison does not depend on the order in
    // which rows were inserted.
    auto runAll = [&](const QList<int>& order) {
        for (int i : order) {
            const Doc& d = docsInDateOrder.at(i);
            if (d.sale)
                audit(newSale(dayText(d.day), QStringLiteral("300001"), {{QStringLiteral("A"), d.qty, d.price}}));
            else
                audit(newReceipt(dayText(d.day), QStringLiteral("200001"), {{QStringLiteral("A"), d.qty, d.price}}));
        }
        return rows(QStringLiteral("select gl_kdrq,gl_flag,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist "
                                   "order by gl_kdrq,gl_flag"));
    };
    TableRows inOrder;
    {
        // The comparison only holds if the books are back at the opening row before the second
        // run; this scope closes before it starts.
        ScratchTransaction scratch;
        inOrder = runAll({0, 1, 2, 3, 4, 5});
    }
    // The first document audited is the latest one (day -30), so each later audit is back-dated
    // before rows already posted and must reflow them; the sale of 15 at day -70 is audited while
    // only the opening 10 and the day -60 receipt are in.
    const TableRows scrambled = runAll({5, 2, 0, 4, 1, 3});
    EXPECT_EQ(inOrder, scrambled);
    // Consistency is checked on the books left by the scrambled run, the one that reflowed rows on
    // each audit.
    expectLedgerConsistent();
    expectBalancesConsistent();
}

} // namespace
