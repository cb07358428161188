// Every writer of the books, run through the core functions its window calls, over one set of
// books: goods with opening stock from the goods dialogs and the import, the modify dialog's stock
// and average, random back-dated receipts, sales, returns and gifts with cancels and audits again,
// goods sold before any stock, fixed-cost goods received free, the outbound cost synchronisation
// with and without the documents, the difference check of the stock summary, two year-end
// settlements, a clearing, the decimals changed midway, stocktaking and the cancel of everything
// after it. Whatever they leave, the check a restored file passes finds it sound, and the set
// moves to the other engine and back with every row and figure as it was. Runs on a file set and
// on a server set.
#include "test_ledger_fixture.h"

#include "common/pgserver.h"

#include "core/admin/movebooks.h"
#include "core/admin/restore.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "core/basicdata/goods.h"
#include "core/basicdata/importfields.h"
#include "core/db/dbo.h"
#include "core/db/schema.h"
#include "core/documents/docentry.h"
#include "core/documents/stocktaking.h"
#include "core/ledger/bookscheck.h"
#include "core/ledger/costsync.h"
#include "core/ledger/posting.h"
#include "core/ledger/unpost.h"
#include "core/reports/stocksummary.h"

#include <QFile>
#include <QSqlQuery>

#include <random>

namespace {

const QString kSupplier = QStringLiteral("200001");
const QString kCustomer = QStringLiteral("300001");

class EveryWriterTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (IsSkipped())
            return;
        prompt.defaultAnswer = true; // every confirmation and every shortage question: Yes
        setParam(QStringLiteral("cs_kc"), 1); // negative stock allowed
        addSupplier(kSupplier, QStringLiteral("供应商"));
        addSupplier(QStringLiteral("200002"), QStringLiteral("二号供应商"));
        addCustomer(kCustomer, QStringLiteral("客户"));
        addCustomer(QStringLiteral("300002"), QStringLiteral("二号客户"));
    }

    // The books as they stand pass the check a restored file passes.
    static void expectSound(const char* after)
    {
        const TBooksCheck books = checkBooks(accountDb());
        EXPECT_TRUE(books.ok()) << "after " << after << ": " << qPrintable(books.problem);
    }

    // A goods item through the add dialog (or the sales windows' new-goods dialog), with its
    // opening stock and average.
    static void dialogGoods(const QString& sn, double stock, double average, TGoodsAddKind kind = TGoodsAddKind::AddDialog,
                            bool fixedCost = false, double preset = 0)
    {
        TGoodsRecord r;
        r.gc_sn = QStringLiteral("1000");
        r.gc_cid = QStringLiteral("2");
        r.gc_name = QStringLiteral("默认类别");
        r.g_sn = sn;
        r.g_name = QStringLiteral("商品") + sn;
        r.dw_name = QStringLiteral("个");
        r.g_kc = stock;
        r.g_pjjj = average;
        r.g_hyj = stock * average;
        r.g_gdcbj = fixedCost;
        r.g_jj = preset;
        const TGoodsResult res = saveNewGoods(r, kind);
        ASSERT_TRUE(res.ok) << qPrintable(sn) << " " << qPrintable(res.message);
    }

    // The modify dialog: the stock (while no document moved the goods) and the average typed.
    static void modifyGoods(const QString& sn, double stock, double average)
    {
        TGoodsRecord r = loadGoods(sn);
        ASSERT_NE(r.id, 0) << qPrintable(sn);
        const TGoodsModifyBase base = goodsModifyBase(r);
        if (base.stockEditable)
            r.g_kc = stock;
        r.g_pjjj = average;
        r.g_hyj = r.g_kc * average;
        const TGoodsResult res = saveModifiedGoods(r, base);
        ASSERT_TRUE(res.ok) << qPrintable(sn) << " " << qPrintable(res.message);
    }

    // Goods from a workbook through the goods import wizard, with their opening stock and its cost.
    static void importGoods(const QList<QStringList>& records)
    {
        TImportSheet sheet;
        sheet.fields = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("期初库存"),
                        QStringLiteral("成本总额")};
        sheet.rows = records;
        TFieldImport w(TFieldImportKind::Goods);
        w.setCategory(QStringLiteral("2"), QStringLiteral("1000"));
        w.setAutoNumber(false);
        w.clearMapping();
        w.addWorkbook(sheet);
        w.buildRows(true);
        const TImportRun r = w.run();
        ASSERT_TRUE(r.done()) << qPrintable(r.message);
    }

    // A stocktaking sheet of the day, saved and audited through the stocktaking core.
    static QString stocktaking(const QString& date, const QList<DocLine>& counted)
    {
        TEntryDoc d{provisionalNumber(stocktakingKind(), date), date};
        for (const DocLine& l : counted)
            EXPECT_TRUE(saveStocktakingQty(TStocktakingTarget::NewBasketRow, 0, l.goods, l.qty, stockOf(l.goods)).ok);
        EXPECT_TRUE(commitStocktakingBasket(&d, QString()).ok);
        const TStocktakingSaveResult r = saveStocktaking(d, QStringLiteral("盘点"));
        EXPECT_TRUE(r.outcome.ok) << qPrintable(r.outcome.message);
        if (status(QStringLiteral("jxc_kcpd"), QStringLiteral("pd_status"), r.number) != QLatin1String("1")) {
            EXPECT_EQ(auditStocktaking(r.number).result, AuditResult::Posted);
        }
        return r.number;
    }

    // 差额核对 over the whole stock summary in cost mode from fromDate: the goods whose summary
    // does not add up are synchronised.
    static void differenceCheck(const QString& fromDate, bool rewrite)
    {
        TStockSummaryFilter f;
        f.from = fromDate;
        f.to = dayText(0);
        f.costMode = true;
        buildStockSummary(f);
        const TSelect s = stockSummarySelect(f);
        QList<TSummaryDifference> differences;
        for (const QVariantList& r : rows(QStringLiteral("select g_sn,ceje from (%1) x").arg(s.sql), s.args))
            differences << TSummaryDifference{r[0].toString(), r[1].toDouble()};
        syncOutboundCosts(goodsWithDifference(differences), fromDate, rewrite);
    }

    // Random documents dated from..to days back: receipts, purchase returns, sales with gifts,
    // sales returns, in other units now and then, each audited; some cancelled, some of those
    // audited again.
    void randomHistory(std::mt19937& rng, int steps, int from, int to, const QStringList& goods)
    {
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        QStringList audited;
        QStringList cancelled;
        for (int i = 0; i < steps; ++i) {
            const int r = pick(0, 99);
            if (r >= 85 && !audited.isEmpty()) {
                const QString djh = audited.takeAt(pick(0, int(audited.size()) - 1));
                gHandOff.unpostResult.clear();
                unpostByNumber(djh);
                ASSERT_EQ(gHandOff.unpostResult, QStringLiteral("ok")) << qPrintable(djh) << qPrintable(prompt.messages.join('|'));
                cancelled << djh;
                continue;
            }
            if (r >= 78 && !cancelled.isEmpty()) {
                const QString djh = cancelled.takeAt(pick(0, int(cancelled.size()) - 1));
                audit(djh);
                audited << djh;
                continue;
            }
            const QString date = dayText(-pick(to, from));
            QList<DocLine> lines;
            const int n = pick(1, 3);
            for (int k = 0; k < n; ++k) {
                const QString g = goods.at(pick(0, int(goods.size()) - 1));
                const double factor = pick(0, 4) == 0 ? 6 : 1;
                const bool gift = r >= 40 && r < 70 && pick(0, 5) == 0;
                lines << DocLine(g, pick(1, 30) / 2.0, pick(50, 5000) / 100.0, factor, gift ? QStringLiteral("(赠品)") : QString());
            }
            const bool firstPartner = pick(0, 1) == 0;
            const double share = pick(0, 2) / 2.0;
            QString djh;
            if (r < 40) {
                for (DocLine& l : lines)
                    l.gift.clear();
                djh = newReceipt(date, firstPartner ? kSupplier : QStringLiteral("200002"), lines, 1, share * 1000);
            } else if (r < 50) {
                for (DocLine& l : lines)
                    l.gift.clear();
                djh = newPurchaseReturn(date, kSupplier, lines, share * 10);
            } else if (r < 70) {
                djh = newSale(date, firstPartner ? kCustomer : QStringLiteral("300002"), lines, 1, share * 500);
            } else {
                for (DocLine& l : lines)
                    l.gift.clear();
                djh = newSalesReturn(date, kCustomer, lines, share * 10);
            }
            audit(djh);
            if (HasFatalFailure())
                return;
            audited << djh;
        }
    }

    // The set copied to the other engine and back into a new set of its own engine: both copies
    // succeed and hold every table of the books row for row.
    void expectMovesThereAndBack()
    {
        const QMap<QString, QList<QStringList>> books = accountTablesOf(accountDb());
        TestPgServer& server = TestPgServer::instance();
        if (!server.available())
            GTEST_SKIP() << "PostgreSQL not available: " << qPrintable(server.reason());
        const QString there = server.createDatabase();
        const QString back = testOnPostgres() ? server.createDatabase() : QString();
        const QString file = folder->file(QStringLiteral("data/moved.mdb"));
        {
            openPostgresConnection(QStringLiteral("orv_moved_there"), server.set(there));
            if (testOnPostgres())
                openPostgresConnection(QStringLiteral("orv_moved_back"), server.set(back));
            ScopedSqliteConnection fileSet(file, QStringLiteral("orv_moved_file"));
            ASSERT_TRUE(fileSet.isOpen()) << qPrintable(fileSet.error());
            // a file set goes to a server and back into a file; a server set into a file and back
            // onto a server
            const QSqlDatabase other =
                testOnPostgres() ? fileSet.db() : QSqlDatabase::database(QStringLiteral("orv_moved_there"), false);
            const QSqlDatabase home =
                testOnPostgres() ? QSqlDatabase::database(QStringLiteral("orv_moved_back"), false) : fileSet.db();
            const TOutcome moved = copyBooks(accountDb(), other);
            ASSERT_TRUE(moved.isOk()) << qPrintable(moved.reason());
            EXPECT_EQ(accountTablesOf(other), books);
            const TOutcome returned = copyBooks(other, home);
            ASSERT_TRUE(returned.isOk()) << qPrintable(returned.reason());
            EXPECT_EQ(accountTablesOf(home), books);
            const TBooksCheck movedBooks = checkBooks(home);
            EXPECT_TRUE(movedBooks.ok()) << qPrintable(movedBooks.problem);
        }
        for (const QString& conn : {QStringLiteral("orv_moved_there"), QStringLiteral("orv_moved_back")}) {
            if (!QSqlDatabase::contains(conn))
                continue;
            QSqlDatabase::database(conn, false).close();
            QSqlDatabase::removeDatabase(conn);
        }
        server.dropDatabase(there);
        if (!back.isEmpty())
            server.dropDatabase(back);
    }
};

TEST_F(EveryWriterTest, BooksOfEveryWriterAreSoundAndMoveToTheOtherEngineAndBack)
{
    std::mt19937 rng(20261214);

    // Books that are cleared again: their goods stay, their business goes.
    dialogGoods(QStringLiteral("C1"), 8, 2.5);
    audit(newReceipt(dayText(-500), kSupplier, {DocLine(QStringLiteral("C1"), 5, 3)}));
    audit(newSale(dayText(-490), kCustomer, {DocLine(QStringLiteral("C1"), 4, 9)}));
    clearAccountData(TClearMode::KeepBasicData);
    expectSound("the clearing");

    // Opening stock from both goods dialogs and the import, changed in the modify dialog before
    // any document; a fixed-cost goods item with none.
    dialogGoods(QStringLiteral("D1"), 20, 3.5);
    dialogGoods(QStringLiteral("D2"), 7, 1.25, TGoodsAddKind::SalesDialog);
    dialogGoods(QStringLiteral("D3"), 0, 0);
    dialogGoods(QStringLiteral("F"), 0, 0, TGoodsAddKind::AddDialog, true, 5);
    importGoods({{QStringLiteral("I1"), QStringLiteral("导入一"), QStringLiteral("个"), QStringLiteral("12"), QStringLiteral("30")},
                 {QStringLiteral("I2"), QStringLiteral("导入二"), QStringLiteral("个"), QString(), QString()}});
    ASSERT_FALSE(HasFatalFailure());
    modifyGoods(QStringLiteral("D1"), 25, 4);
    modifyGoods(QStringLiteral("I2"), 3, 2.2);
    expectSound("the goods dialogs and the import");
    const QStringList goods = {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3"), QStringLiteral("I1"),
                               QStringLiteral("I2"), QStringLiteral("C1")};

    // Goods sold before any stock of them, and a fixed-cost item received free into an empty stock
    // and sold (its sale's cost is its preset price, its average 0).
    audit(newSale(dayText(-420), kCustomer, {DocLine(QStringLiteral("D3"), 4, 6)}));
    audit(newReceipt(dayText(-410), kSupplier, {DocLine(QStringLiteral("F"), 10, 0)}));
    audit(newSale(dayText(-405), kCustomer, {DocLine(QStringLiteral("F"), 3, 8)}));
    randomHistory(rng, 40, 400, 301, goods);
    ASSERT_FALSE(HasFatalFailure());
    modifyGoods(QStringLiteral("D2"), 0, 2.75); // an average typed once documents moved the goods
    syncOutboundCosts(costSyncGoods(dayText(-450)), dayText(-450), false);
    expectSound("the cost synchronisation without the documents");

    runSettlement(dayText(-300));
    expectSound("the first settlement");
    // the settlement carried the stock forward: opening rows whose stock before them is their stock
    EXPECT_GT(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='qc' and gl_sqsl<>0 and gl_sqsl=gl_kc"))
                  .toInt(),
              0);

    // The decimals changed midway, more business after the settlement, the fixed-cost item again.
    setParam(QStringLiteral("cs_xsws"), 3);
    setParam(QStringLiteral("cs_cbjs"), 1);
    audit(newReceipt(dayText(-290), kSupplier, {DocLine(QStringLiteral("F"), 4, 0)}));
    audit(newSale(dayText(-280), kCustomer, {DocLine(QStringLiteral("F"), 5, 8, 1, QStringLiteral("(赠品)"))}));
    randomHistory(rng, 40, 299, 151, goods);
    ASSERT_FALSE(HasFatalFailure());
    syncOutboundCosts(costSyncGoods(dayText(-299)), dayText(-299), true);
    expectSound("the cost synchronisation with the documents");
    differenceCheck(dayText(-299), false);
    expectSound("the difference check");

    runSettlement(dayText(-150));
    expectSound("the second settlement");

    setParam(QStringLiteral("cs_xsws"), 2);
    setParam(QStringLiteral("cs_cbjs"), 2);
    randomHistory(rng, 40, 149, 31, goods);
    ASSERT_FALSE(HasFatalFailure());
    audit(newReceipt(dayText(-30), kSupplier, {DocLine(QStringLiteral("F"), 2, 0)}));
    audit(newSale(dayText(-29), kCustomer, {DocLine(QStringLiteral("F"), 6, 8)}));
    differenceCheck(dayText(-149), true);
    expectSound("the second difference check");

    // Stocktaking, business after it, and the cancel of everything after the sheet.
    stocktaking(dayText(-25), {DocLine(QStringLiteral("D1"), 3), DocLine(QStringLiteral("I1"), 40), DocLine(QStringLiteral("F"), 1)});
    expectSound("the stocktaking");
    randomHistory(rng, 15, 24, 1, goods);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='pd'")).toInt(), 0);
    const TDocOutcome cancelled = cancelDocumentsAfter(dayText(-25));
    EXPECT_TRUE(cancelled.ok) << qPrintable(cancelled.message);
    EXPECT_FALSE(cancelled.value.contains(QStringLiteral("取消审核 0 个单据"))) << qPrintable(cancelled.value);
    expectSound("the cancel of everything after the stocktaking");
    audit(newSale(dayText(-2), kCustomer, {DocLine(QStringLiteral("F"), 1, 8)}));
    syncOutboundCosts(costSyncGoods(dayText(-40)), dayText(-40), false);
    expectSound("the last synchronisation");

    expectMovesThereAndBack();
}

} // namespace
