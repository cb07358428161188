// The purchase receipt window's core queries on an account database of 50,000 goods and a
// million stock-ledger rows: what opening the window, the goods picker and the pending list ask,
// and a barcode scan. Run by hand: see bench/README.md.
//
// The database is made once into $ORV_BENCH_DIR (default: <temp>/orvanta-bench) and reused;
// delete bench_purchase.mdb there to make it again.
#include "core/db/dbo.h"
#include "core/documents/docentry.h"
#include "core/ledger/ledger.h"
#include "core/common/paths.h"
#include "core/basicdata/prices.h"
#include "core/common/prompt.h"
#include "core/documents/purchase.h"
#include "core/documents/sales.h"
#include "core/db/schema.h"
#include "core/admin/session.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <random>

namespace {

// Deleting this file, or its .complete marker, in the data folder makes generate build the book
// again.
const QString kDb = QStringLiteral("bench_purchase.mdb");
constexpr int kGoods = 50000;
constexpr int kCategories = 60;
constexpr int kSuppliers = 150;
constexpr int kDays = 730;
// Divided by kLinesPerDocument: 1,000,000 / 5 = 200,000 ledger documents. The 40 pending receipts
// are added on top of these and write no ledger rows.
constexpr qint64 kLedgerRows = 1000000;
constexpr int kLinesPerDocument = 5;
constexpr int kPending = 40;

QString goodsSn(int i)
{
    // Example: goodsSn(7) is "G000007".
    return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0'));
}

QString barcodeOf(int i)
{
    // Thirteen characters: "69" and eleven zero-padded digits. barcodeOf(43210) is
    // "6900000043210", the code the scan benchmarks use.
    return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'));
}

QString benchFolder()
{
    const QByteArray env = qgetenv("ORV_BENCH_DIR");
    return env.isEmpty() ? QDir::tempPath() + QStringLiteral("/orvanta-bench") : QString::fromLocal8Bit(env);
}

// 50,000 goods in 60 categories with barcodes, 150 suppliers, a million stock-ledger rows in
// documents of five lines over two years (the purchase receipts among them with their headers
// and lines), and 40 pending receipts.
void generate()
{
    const QString done = dataPath(kDb) + QStringLiteral(".complete");
    if (QFile::exists(done) && QFile::exists(dataPath(kDb)))
        return;
    QFile::remove(dataPath(kDb));
    std::fprintf(stderr, "generating %s ...\n", qPrintable(dataPath(kDb)));
    F_DataModule()->connectAccountDb(kDb);
    createAllTables();
    loadSystemParameters();
    // A fixed seed makes the mt19937 stream, and with it prices, quantities and document choices,
    // repeat in every generation.
    std::mt19937 rng(20240612);
    // Both bounds are inclusive: uniform(1, 20) can return 1 and 20.
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Indexed by goods number 1..kGoods; index 0 stays unused.
    std::vector<double> price(kGoods + 1);
    {
        TransactionGuard tx;
        // Every category hangs under parent 2, with key and cid 2 + c. Their numbers run 1000001
        // to 1000060.
        PreparedSql cls(QStringLiteral("insert into jxc_goodsclass (gc_sn,gc_name,gc_jm,gc_key,gc_pid,gc_cid) values (?,?,'',?,2,?)"));
        for (int c = 1; c <= kCategories; ++c)
            cls.exec({QStringLiteral("1000%1").arg(c, 3, 10, QLatin1Char('0')), QStringLiteral("类别%1").arg(c), 2 + c, 2 + c});
        PreparedSql goods(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,g_zhxs,g_jj,g_sj,g_kc,g_cgpl,g_xspl,g_jy,g_pjjj,"
                                         "g_scjj,ghs_sn,gc_cid,gc_sn,dw_name,g_dzll,g_hyj,g_gdcbj,g_sptm,gg_name,color_name) "
                                         "values (?,?,?,1,?,?,?,?,0,?,?,?,'100001',?,?,'个',1,0,0,?,?,'')"));
        for (int i = 1; i <= kGoods; ++i) {
            // Purchase prices run from 1.00 to 200.00 in steps of 0.01; the sale price is 1.3
            // times that. Every 97th item gets g_jy = 1.
            price[i] = uniform(100, 20000) / 100.0;
            // Goods go to categories round robin. Category 7 ("1000007", the one the picker
            // benchmark filters on) gets the items with i % 60 == 6, 834 goods in all.
            const int c = 1 + i % kCategories;
            goods.exec({goodsSn(i), QStringLiteral("商品名称%1号").arg(i), QStringLiteral("SPMC%1H").arg(i), price[i], price[i] * 1.3,
                        uniform(0, 500), uniform(0, 300), i % 97 == 0 ? 1 : 0, price[i], price[i], 2 + c,
                        QStringLiteral("1000%1").arg(c, 3, 10, QLatin1Char('0')), barcodeOf(i), QStringLiteral("规格%1").arg(i % 40)});
        }
        // Supplier numbers run 200001 to 200150; the picker's supplier filter uses 200007.
        PreparedSql supplier(QStringLiteral("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lwje,ghs_default,ghs_forbid) "
                                            "values (?,?,?,0,0,0)"));
        for (int i = 1; i <= kSuppliers; ++i)
            supplier.exec({QString::number(200000 + i), QStringLiteral("供应商%1").arg(i), QStringLiteral("GYS%1").arg(i)});
        tx.commit();
    }
    const qint64 documents = kLedgerRows / kLinesPerDocument;
    const QDate first = QDate::currentDate().addDays(-kDays);
    {
        TransactionGuard tx;
        PreparedSql row(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,dw_name,gl_dj,gl_sl,gl_zje,"
                                       "gl_lr,ghs_sn,ghs_name,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje,gl_checker,gl_chkrq) "
                                       "values (?,?,?,?,?,'个',?,?,?,0,?,?,0,0,0,0,0,'admin',?)"));
        PreparedSql header(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,"
                                          "j_checker,j_chkrq,j_yhje,j_th,gl_djh2,j_jsfs) values (?,?,'',?,?,?,'','','admin',?,?,?,0,0,'',1)"));
        PreparedSql line(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,jh_zsl,g_zhxs,dw_name,g_sptm,a_name) "
                                        "values (?,?,?,?,?,?,1,'个',?,'admin')"));
        QDate previous;
        int serial = 10000;
        for (qint64 d = 0; d < documents + kPending; ++d) {
            const bool pending = d >= documents;
            // Ledger documents spread over the 730 days by integer division. d = 0 falls on first,
            // d = 199,999 on 729 days later (yesterday), about 274 documents a day. Pending
            // receipts fall on today and the four days before.
            const QDate day = pending ? QDate::currentDate().addDays(-static_cast<int>(d - documents) % 5)
                                      : first.addDays(static_cast<int>(d * kDays / documents));
            // The number series restarts whenever the day changes, so each day's ledger documents
            // run from 10001 upward.
            if (day != previous)
                serial = pending ? 20000 : 10000;
            previous = day;
            ++serial;
            // Pending documents are always purchase receipts; other documents are purchases about
            // half the time, sales otherwise.
            const bool purchase = pending || uniform(0, 99) < 50;
            const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
            const QString djh = (purchase ? QStringLiteral("CJ") : QStringLiteral("XS")) + day.toString(QStringLiteral("yyMMdd"))
                                + QString::number(serial);
            const int s = uniform(1, kSuppliers);
            double total = 0;
            // Purchase lines go to the receipt's line table; lines of documents that are not
            // pending also go to the stock ledger. 200,000 × 5 lines give exactly kLedgerRows
            // ledger rows.
            for (int l = 0; l < kLinesPerDocument; ++l) {
                const int g = uniform(1, kGoods);
                const double qty = uniform(1, 20);
                total += qty * price[g];
                if (purchase)
                    line.exec({djh, price[g], qty, qty * price[g], goodsSn(g), qty, barcodeOf(g)});
                if (!pending)
                    row.exec({purchase ? QStringLiteral("cj") : QStringLiteral("xs"), djh, date, goodsSn(g),
                              QStringLiteral("商品名称%1号").arg(g), price[g], qty, qty * price[g], QString::number(200000 + s),
                              QStringLiteral("供应商%1").arg(s), date});
            }
            // Sales documents get no header. Finished receipts are written with status 1 and a
            // checker and date; pending ones get status 0 and null checker fields.
            if (purchase)
                header.exec({djh, QString::number(200000 + s), date, total, total, pending ? 0 : 1, pending ? QString() : QStringLiteral("admin"),
                             pending ? QString() : date});
        }
        tx.commit();
    }
    // Folds the write-ahead log into the database file and empties it before the marker is
    // written, so reuse starts with the rows in the file.
    execSql(QStringLiteral("pragma wal_checkpoint(truncate)"));
    QFile marker(done);
    marker.open(QIODevice::WriteOnly);
}

void timed(benchmark::State& state, const std::function<void()>& work)
{
    // The library times this loop itself; there is no manual time here, unlike the list
    // benchmarks.
    for (auto _ : state)
        work();
}

void registerAll()
{
    // Taken once at registration and captured by the closures, so all benchmarks of a run use one
    // date.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const auto reg = [](const char* name, std::function<void()> work) {
        benchmark::RegisterBenchmark(name, [work](benchmark::State& s) { timed(s, work); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
    };
    reg("window: provisional number, lines, total, default supplier", [today] {
        const QString n = provisionalNumber(purchaseReceiptKind(), today);
        openEntryLines(purchaseReceiptKind(), n);
        benchmark::DoNotOptimize(entryTotal(purchaseReceiptKind(), n));
        benchmark::DoNotOptimize(getDefaultGhsSn());
        openQuery(QStringLiteral("Q_Ghsxx"), QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 order by id"));
    });
    reg("picker: opening (first leaf, count, first page of 400)", [] {
        benchmark::DoNotOptimize(pickerFirstLeafCategory());
        TPickerFilter f;
        benchmark::DoNotOptimize(pickerGoodsCount(f));
        benchmark::DoNotOptimize(pickerGoodsPage(f, 0, 400));
        openBasket();
    });
    // Offset 50 × 400 = 20,000, so this page reads rows 20,001 to 20,400 of the picker's order.
    reg("picker: page 50 of all goods", [] { benchmark::DoNotOptimize(pickerGoodsPage(TPickerFilter{}, 50 * 400, 400)); });
    reg("picker: a category, count and first page", [] {
        TPickerFilter f;
        f.categoryCode = QStringLiteral("1000007");
        benchmark::DoNotOptimize(pickerGoodsCount(f));
        benchmark::DoNotOptimize(pickerGoodsPage(f, 0, 400));
    });
    reg("picker: search \"4999\", count and first page", [] {
        TPickerFilter f;
        f.searchText = QStringLiteral("4999");
        benchmark::DoNotOptimize(pickerGoodsCount(f));
        benchmark::DoNotOptimize(pickerGoodsPage(f, 0, 400));
    });
    reg("picker: sorted by name descending, first page", [] {
        TPickerFilter f;
        f.sortField = QStringLiteral("g_name");
        f.sortDescending = true;
        benchmark::DoNotOptimize(pickerGoodsPage(f, 0, 400));
    });
    reg("picker: the supplier's goods only, count and first page", [] {
        TPickerFilter f;
        f.supplierOnly = true;
        f.supplier = QStringLiteral("200007");
        benchmark::DoNotOptimize(pickerGoodsCount(f));
        benchmark::DoNotOptimize(pickerGoodsPage(f, 0, 400));
    });
    reg("pending list and the first document's lines", [] {
        openPurchasePending(QString(), QString());
        TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Shdj"));
        // Reads the document number of the pending list's first row, which openPurchasePending has
        // just loaded.
        openPurchasePendingLines(q->text(0, QStringLiteral("gl_djh")));
    });
    reg("query tab: this month's documents", [today] {
        openPurchaseDocList(today.left(8) + QStringLiteral("01"), today, QString());
    });
    reg("barcode scan (line written and taken out again)", [today] {
        TEntryDoc doc{provisionalNumber(purchaseReceiptKind(), today), today};
        const TDocOutcome r = scanPurchaseBarcode(doc, barcodeOf(43210));
        // Deletes the written line by the id the scan returned, so every iteration scans into the
        // same empty entry.
        execSql(QStringLiteral("delete from jxc_jhsp where id=?"), {r.value});
    });
    // The sales window: a scan prices the goods for the customer and costs it on the date from
    // the ledger; the second scan of the same code raises the line.
    reg("sales: barcode scan (line written and taken out again)", [today] {
        TEntryDoc doc{provisionalNumber(saleKind(), today), today};
        const TDocOutcome r = scanSaleBarcode(doc, QStringLiteral("100001"), barcodeOf(43210));
        execSql(QStringLiteral("delete from jxc_lsxssp where id=?"), {r.value});
    });
    // With "同一条码重复扫描时数量自动累加" on (set for this run in main): the second scan raises
    // the first line instead of writing a second one; every line of the entry is taken out again.
    reg("sales: two scans of one code (the second raises the line)", [today] {
        TEntryDoc doc{provisionalNumber(saleKind(), today), today};
        benchmark::DoNotOptimize(scanSaleBarcode(doc, QStringLiteral("100001"), barcodeOf(43211)));
        benchmark::DoNotOptimize(scanSaleBarcode(doc, QStringLiteral("100001"), barcodeOf(43211)));
        // Deletes by the entry number rather than by id, so whatever lines the two scans left are
        // all removed.
        execSql(QStringLiteral("delete from jxc_lsxssp where gl_djh=?"), {doc.number});
    });
    reg("sales picker: opening (count and first page, most sold first)", [today] {
        TSalePickerFilter f;
        benchmark::DoNotOptimize(salePickerGoodsCount(f));
        benchmark::DoNotOptimize(salePickerGoodsPage(f, 0, 400));
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir().mkpath(benchFolder() + QStringLiteral("/data"));
    setProgramFolder(benchFolder());
    setProductInfo();
    createDataModule();
    ScriptedPrompt answers;
    // Prompts raised by the document functions are answered yes, so the scans never stop to wait.
    answers.defaultAnswer = true;
    PromptScope scope(&answers);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    generate();
    // generate leaves the book connected only when it built it; on a reused book the connection is
    // made here.
    if (F_DataModule()->accountFile() != kDb)
        F_DataModule()->connectAccountDb(kDb);
    // the sales scans run with repeated scans added up, as a scanning shop sets it; the
    // database's own setting comes back afterwards
    const QString barcodeSetting = getSqlValue(QStringLiteral("select cs_barcode from jxc_xtcs"));
    execSql(QStringLiteral("update jxc_xtcs set cs_barcode=1"));
    // lines an earlier run left in today's sales entry would be raised instead of written
    execSql(QStringLiteral("delete from jxc_lsxssp where gl_djh=?"),
            {provisionalNumber(saleKind(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))});
    // Loaded after the setting is changed, so the scans read the added-up setting for this run.
    loadSystemParameters();
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // An empty saved value goes back as a null.
    execSql(QStringLiteral("update jxc_xtcs set cs_barcode=?"), {barcodeSetting.isEmpty() ? QVariant() : QVariant(barcodeSetting)});
    F_DataModule()->closeAccountDb();
    destroyDataModule();
    return 0;
}
