// Settlement on random books: purchases, purchase returns, sales and sales returns dated over
// some two hundred days in random order, some of them cancelled again, settled at a random day
// inside the history. Whatever the history, the settlement must leave every stock, average cost
// and balance as it was, condense what lies on or before the date into one opening row per goods
// item and one carried-forward row per partner with a balance, leave later rows alone, and leave
// ledgers that a full recompute does not change, also after a later posting and its cancel.
#include "adminb_fixture.h"

#include "core/db/dbo.h"
#include "core/ledger/ledger.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "shell/admin/nzjs.h"
#include "core/ledger/unpost.h"

#include <QDate>
#include <random>

namespace {

const QStringList kGoods = {QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3"), QStringLiteral("G4")};
const QStringList kSuppliers = {QStringLiteral("200001"), QStringLiteral("200002")};
const QStringList kCustomers = {QStringLiteral("300001"), QStringLiteral("300002"), QStringLiteral("300003")};

struct TGoodsState
{
    double stock = 0, average = 0;
    bool hasRowsUpTo = false;
    double kc = 0, pjjj = 0, kczje = 0; // the last ledger row on or before the limit
};

struct TPartnerState
{
    QString kind, sn;
    double master = 0;      // kh_lwje / ghs_lwje
    double lastRunning = 0; // k_ljje of the last row
    bool hasRowsUpTo = false;
    double balanceUpTo = 0; // k_ljje of the last row on or before the limit
};

class SettlementRandomTest : public AdminBTest
{
protected:
    std::mt19937 rng;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    template <typename T>
    const T& pickOf(const QList<T>& list)
    {
        return list.at(pick(0, int(list.size()) - 1));
    }

    static QString day(int offset) { return QDate(2023, 1, 1).addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

    QList<DocLine> randomLines(int maxQty)
    {
        QList<DocLine> lines;
        QStringList goods = kGoods;
        const int n = pick(1, 2);
        for (int i = 0; i < n; ++i) {
            const QString g = goods.takeAt(pick(0, int(goods.size()) - 1));
            lines << DocLine(g, pick(1, maxQty), pick(1, 40));
        }
        return lines;
    }

    // A paid amount: in full, nothing, or part of the total.
    double randomPaid(const QList<DocLine>& lines)
    {
        double total = 0;
        for (const DocLine& l : lines)
            total += l.qty * l.price;
        switch (pick(0, 2)) {
        case 0:
            return -1;
        case 1:
            return 0;
        default:
            return double(pick(0, int(total)));
        }
    }

    // One audited purchase, purchase return, sale or sales return of random content.
    QString postRandom(const QString& date)
    {
        switch (pick(0, 5)) {
        case 0:
        case 1: {
            const QList<DocLine> l = randomLines(20);
            const QString djh = newReceipt(date, pickOf(kSuppliers), l, 1, randomPaid(l));
            audit(djh);
            return djh;
        }
        case 2: {
            const QList<DocLine> l = randomLines(4);
            const QString djh = newPurchaseReturn(date, pickOf(kSuppliers), l, pick(0, 1) ? -1.0 : 0.0);
            audit(djh);
            return djh;
        }
        case 3:
        case 4: {
            const QList<DocLine> l = randomLines(8);
            const QString djh = newSale(date, pickOf(kCustomers), l, 1, randomPaid(l));
            audit(djh);
            return djh;
        }
        default: {
            const QList<DocLine> l = randomLines(3);
            const QString djh = newSalesReturn(date, pickOf(kCustomers), l, pick(0, 1) ? -1.0 : 0.0);
            audit(djh);
            return djh;
        }
        }
    }

    void cancel(const QString& djh)
    {
        gHandOff.unpostResult.clear();
        ASSERT_TRUE(unpostByNumber(djh)) << qPrintable(djh);
        ASSERT_EQ(gHandOff.unpostResult, QStringLiteral("ok")) << qPrintable(djh);
    }

    static QMap<QString, TGoodsState> goodsStates(const QString& limit)
    {
        QMap<QString, TGoodsState> out;
        for (const QString& g : kGoods) {
            TGoodsState s;
            s.stock = stockOf(g);
            s.average = averageOf(g);
            const TableRows last = rows(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn=? and "
                                                       "gl_kdrq<=? order by gl_kdrq desc,id desc limit 1"),
                                        {g, limit});
            if (!last.isEmpty()) {
                s.hasRowsUpTo = true;
                s.kc = last[0][0].toDouble();
                s.pjjj = last[0][1].toDouble();
                s.kczje = last[0][2].toDouble();
            }
            out.insert(g, s);
        }
        return out;
    }

    static QList<TPartnerState> partnerStates(const QString& limit)
    {
        QList<TPartnerState> out;
        auto add = [&](const QString& kind, const QString& sn, double master) {
            TPartnerState p{kind, sn, master};
            const QString last = QStringLiteral("select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=? "
                                                "order by k_rq desc,id desc limit 1");
            const TableRows all = rows(last, {kind, sn, QStringLiteral("9999")});
            p.lastRunning = all.isEmpty() ? 0.0 : all[0][0].toDouble();
            const TableRows upTo = rows(last, {kind, sn, limit});
            p.hasRowsUpTo = !upTo.isEmpty();
            p.balanceUpTo = upTo.isEmpty() ? 0.0 : upTo[0][0].toDouble();
            out << p;
        };
        for (const QString& s : kSuppliers)
            add(QStringLiteral("ghs"), s, supplierBalance(s));
        for (const QString& c : kCustomers)
            add(QStringLiteral("kh"), c, customerBalance(c));
        return out;
    }

    static void expectSameStockAndBalances(const QMap<QString, TGoodsState>& goodsBefore,
                                           const QList<TPartnerState>& partnersBefore, const QString& limit)
    {
        const QMap<QString, TGoodsState> goods = goodsStates(limit);
        for (const QString& g : kGoods) {
            SCOPED_TRACE(qPrintable(QStringLiteral("goods ") + g));
            EXPECT_EQ(goods[g].stock, goodsBefore[g].stock);
            EXPECT_EQ(goods[g].average, goodsBefore[g].average);
        }
        const QList<TPartnerState> partners = partnerStates(limit);
        for (int i = 0; i < partners.size(); ++i) {
            SCOPED_TRACE(qPrintable(partners[i].kind + QLatin1Char(' ') + partners[i].sn));
            EXPECT_EQ(partners[i].master, partnersBefore[i].master);
            EXPECT_EQ(partners[i].lastRunning, partnersBefore[i].lastRunning);
            EXPECT_EQ(partners[i].master, partners[i].lastRunning);
        }
    }

    // A recompute of every goods ledger from its first row and of every partner ledger from its
    // beginning, rolled back afterwards, must find nothing to change. The carried-forward row
    // holds its own stock as the stock before it, so the before-columns of the first row are
    // not compared: a recompute starts that row from nothing.
    static void expectFullRecomputeChangesNothing()
    {
        const QString running = QStringLiteral("select id,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje,gl_flag from jxc_goodslist "
                                               "where g_sn=? order by gl_kdrq,id");
        const QString record = QStringLiteral("select g_kc,g_pjjj,g_hyj from jxc_goods where g_sn=?");
        for (const QString& g : kGoods) {
            SCOPED_TRACE(qPrintable(QStringLiteral("recompute goods ") + g));
            const TableRows stored = rows(running, {g});
            if (stored.isEmpty())
                continue;
            const TableRows storedRecord = rows(record, {g});
            TableRows full, fullRecord;
            {
                ScratchTransaction scratch; // rolled back
                recalcStockLedger(stored.first().first().toString(), QStringLiteral("0"));
                full = rows(running, {g});
                fullRecord = rows(record, {g});
            }
            ASSERT_EQ(full.size(), stored.size());
            for (int i = 0; i < stored.size(); ++i) {
                const bool openingQc = i == 0 && stored[i][6].toString() == QLatin1String("qc");
                for (int c = openingQc ? 3 : 1; c <= 5; ++c)
                    EXPECT_EQ(full[i][c].toDouble(), stored[i][c].toDouble())
                        << "row id " << stored[i][0].toLongLong() << " column " << c;
            }
            EXPECT_EQ(fullRecord, storedRecord);
        }

        const QString ljje = QStringLiteral("select id,k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? order by k_rq,id");
        const QString masters = QStringLiteral("select kh_sn,kh_lwje from jxc_khxx union all select ghs_sn,ghs_lwje "
                                               "from jxc_ghsxx order by 1");
        const TableRows storedMasters = rows(masters);
        for (const QVariantList& p : rows(QStringLiteral("select distinct k_type,k_ghskh from jxc_ysyfk order by 1,2"))) {
            const QString kind = p[0].toString(), sn = p[1].toString();
            SCOPED_TRACE(qPrintable(QStringLiteral("recompute partner ") + kind + QLatin1Char(' ') + sn));
            const TableRows stored = rows(ljje, {kind, sn});
            TableRows full, fullMasters;
            {
                ScratchTransaction scratch; // rolled back
                recalcBalances(sn, kind, QStringLiteral("0000-00-00"));
                full = rows(ljje, {kind, sn});
                fullMasters = rows(masters);
            }
            EXPECT_EQ(full, stored);
            EXPECT_EQ(fullMasters, storedMasters);
        }
        expectBalancesConsistent();
    }

    void runSeed(unsigned seed)
    {
        rng.seed(seed);
        prompt.defaultAnswer = true; // shortage questions and cancel confirmations: yes
        for (const QString& g : kGoods)
            addGoods(g, QStringLiteral("商品") + g);
        for (const QString& s : kSuppliers)
            addSupplier(s, QStringLiteral("供应商") + s);
        for (const QString& c : kCustomers)
            addCustomer(c, QStringLiteral("客户") + c);
        // Opening stock for some goods only: the others start from their first receipt.
        addOpening(kGoods[0], day(0), pick(10, 50), pick(5, 20));
        addOpening(kGoods[1], day(pick(0, 30)), pick(10, 50), pick(5, 20));

        // The history, in random date order so that back-dated postings recompute later rows.
        QStringList audited;
        for (int i = 0; i < 45; ++i) {
            if (!audited.isEmpty() && pick(0, 6) == 0) {
                const QString djh = audited.takeAt(pick(0, int(audited.size()) - 1));
                ASSERT_NO_FATAL_FAILURE(cancel(djh));
            } else {
                audited << postRandom(day(pick(0, 199)));
            }
        }
        ASSERT_NO_FATAL_FAILURE(expectFullRecomputeChangesNothing());

        const QString date = day(pick(40, 160));
        const QString limit = settlementLimit(date);
        SCOPED_TRACE(qPrintable(QStringLiteral("settled at ") + date));
        // On the date itself: one goods item sold out, so that an opening row of no stock is
        // carried, and two documents of one customer and of one supplier, so that the row kept
        // per partner has to be the last of several on its day.
        const QString soldOut = pickOf(kGoods);
        const double left = goodsStates(limit)[soldOut].kc;
        const QString customer = pickOf(kCustomers);
        const QString supplier = pickOf(kSuppliers);
        if (left > 0)
            audit(newSale(date, customer, {DocLine(soldOut, left, pick(1, 40))}, 1, pick(0, 1) ? -1.0 : 0.0));
        else
            audit(newSale(date, customer, {DocLine(soldOut, 1, pick(1, 40))}, 1, 0));
        audit(newSale(date, customer, {DocLine(kGoods[(kGoods.indexOf(soldOut) + 1) % 4], 1, pick(1, 40))}, 1, 0));
        for (int i = 0; i < 2; ++i)
            audit(newReceipt(date, supplier, {DocLine(kGoods[(kGoods.indexOf(soldOut) + 2) % 4], pick(1, 5), pick(1, 40))}, 1,
                             pick(0, 1) ? -1.0 : 0.0));
        const QMap<QString, TGoodsState> goodsBefore = goodsStates(limit);
        if (left > 0) {
            ASSERT_EQ(goodsBefore[soldOut].kc, 0.0);
        }
        const QList<TPartnerState> partnersBefore = partnerStates(limit);
        const QString stockAfterSql = QStringLiteral("select * from jxc_goodslist where gl_kdrq>? order by id");
        const QString partnerAfterSql = QStringLiteral("select * from jxc_ysyfk where k_rq>? order by id");
        const TableRows stockAfterDate = rows(stockAfterSql, {limit});
        const TableRows partnerAfterDate = rows(partnerAfterSql, {limit});

        prompt.answers = {true};
        ASSERT_EQ(settleBooks(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")), false), TSettlementOutcome::Done);
        EXPECT_EQ(prompt.messages.last(), QStringLiteral("结算完成！"));

        expectSameStockAndBalances(goodsBefore, partnersBefore, limit);

        // One carried-forward opening row per goods item that had rows on or before the date.
        const TableRows qc = rows(QStringLiteral("select g_sn,gl_flag,gl_djh,gl_kdrq,gl_sl,gl_dj,gl_zje,gl_kc,gl_pjjj,"
                                                 "gl_kczje,gl_sqsl,gl_sqje,ghs_name,gl_note from jxc_goodslist "
                                                 "where gl_kdrq<=? order by g_sn"),
                                  {limit});
        QStringList carried;
        for (const QString& g : kGoods)
            if (goodsBefore[g].hasRowsUpTo)
                carried << g;
        QStringList qcGoods;
        for (const QVariantList& r : qc)
            qcGoods << r[0].toString();
        EXPECT_EQ(qcGoods, carried);
        for (const QVariantList& r : qc) {
            const TGoodsState& was = goodsBefore[r[0].toString()];
            SCOPED_TRACE(qPrintable(QStringLiteral("opening row of ") + r[0].toString()));
            EXPECT_EQ(r[1].toString(), QStringLiteral("qc"));
            EXPECT_EQ(r[2].toString(), QString());
            EXPECT_EQ(r[3].toString(), limit);
            const double expected[] = {was.kc, was.pjjj, was.kczje, was.kc, was.pjjj, was.kczje, was.kc, was.kczje};
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(r[4 + c].toDouble(), expected[c]) << "column " << 4 + c;
            EXPECT_EQ(r[12].toString(), QStringLiteral("数据结算结转"));
            EXPECT_EQ(r[13].toString(), QStringLiteral("数据结算结转"));
        }

        // One carried-forward row per partner with a balance at the date.
        const TableRows kept = rows(QStringLiteral("select k_type,k_ghskh,k_rq,gl_djh,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje "
                                                   "from jxc_ysyfk where k_rq<=? order by k_type,k_ghskh"),
                                    {limit});
        QMap<QString, QVariantList> keptBy;
        for (const QVariantList& r : kept) {
            const QString key = r[0].toString() + QLatin1Char('/') + r[1].toString();
            EXPECT_FALSE(keptBy.contains(key)) << qPrintable(key);
            keptBy.insert(key, r);
        }
        for (const TPartnerState& p : partnersBefore) {
            const QString key = p.kind + QLatin1Char('/') + p.sn;
            SCOPED_TRACE(qPrintable(QStringLiteral("carried balance of ") + key));
            const bool expectRow = p.hasRowsUpTo && p.balanceUpTo != 0;
            ASSERT_EQ(keptBy.contains(key), expectRow);
            if (!expectRow)
                continue;
            const QVariantList r = keptBy.value(key);
            EXPECT_EQ(r[2].toString(), limit);
            EXPECT_EQ(r[3].toString(), QString());
            EXPECT_EQ(r[4].toDouble(), p.balanceUpTo);
            EXPECT_EQ(r[5].toDouble(), 0.0);
            EXPECT_EQ(r[6].toDouble(), 0.0);
            EXPECT_EQ(r[7].toDouble(), 0.0);
            EXPECT_EQ(r[8].toDouble(), p.balanceUpTo);
        }

        EXPECT_EQ(rows(stockAfterSql, {limit}), stockAfterDate);
        EXPECT_EQ(rows(partnerAfterSql, {limit}), partnerAfterDate);
        ASSERT_NO_FATAL_FAILURE(expectFullRecomputeChangesNothing());

        // Later postings build on the condensed books: a few new documents after the date, each
        // cancelled again, leave the ledgers consistent and the books as they were.
        const TableRows stockLedger = rows(QStringLiteral("select * from jxc_goodslist order by id"));
        const TableRows partnerLedger = rows(QStringLiteral("select * from jxc_ysyfk order by id"));
        const int from = int(QDate(2023, 1, 1).daysTo(QDate::fromString(date, QStringLiteral("yyyy-MM-dd")))) + 1;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const QString djh = postRandom(day(pick(from, 199)));
            ASSERT_NO_FATAL_FAILURE(expectFullRecomputeChangesNothing());
            ASSERT_NO_FATAL_FAILURE(cancel(djh));
            ASSERT_NO_FATAL_FAILURE(expectFullRecomputeChangesNothing());
            expectSameStockAndBalances(goodsBefore, partnersBefore, limit);
            EXPECT_EQ(rows(QStringLiteral("select * from jxc_goodslist order by id")), stockLedger);
            EXPECT_EQ(rows(QStringLiteral("select * from jxc_ysyfk order by id")), partnerLedger);
        }
    }
};

TEST_F(SettlementRandomTest, Seed1)
{
    runSeed(1);
}

TEST_F(SettlementRandomTest, Seed20231231)
{
    runSeed(20231231);
}

TEST_F(SettlementRandomTest, Seed777)
{
    runSeed(777);
}

} // namespace
