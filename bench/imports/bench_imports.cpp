// The Excel importers against generated workbooks: 20,000 goods rows (all twenty catalogue
// columns, as the template has them) as .xlsx and .xls, and 5,000 customers of which half carry
// an opening receivable. Each iteration starts from a copy of a new account database; the timed
// part is reading the workbook and the whole import (mapping, row list, one transaction with its
// commit). Run by hand: see bench/README.md.
#include "core/db/dbo.h"
#include "platform/spreadsheet/importbook.h"
#include "core/basicdata/importfields.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "platform/spreadsheet/spreadsheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Holds only the empty tables. It is made once and copied before each iteration, so every import
// starts from the same new database.
const QString kTemplateDb = QStringLiteral("bench_import_template.mdb");
const QString kWorkDb = QStringLiteral("bench_import.mdb");
constexpr int kGoodsRows = 20000;
constexpr int kCustomerRows = 5000;

std::map<std::string, double> g_read;   // mean seconds reading the workbook
std::map<std::string, double> g_import; // mean seconds of the import itself
// Rows per label. summary() walks this map, so a label appears only once an iteration has
// completed.
std::map<std::string, int> g_rows;

// Same base folder rule as the goods bench, with an "imports" subfolder for the workbooks and the
// data folder.
QString benchFolder()
{
    const QByteArray env = qgetenv("ORV_BENCH_DIR");
    return (env.isEmpty() ? QDir::tempPath() + QStringLiteral("/orvanta-bench") : QString::fromLocal8Bit(env))
        + QStringLiteral("/imports");
}

QString workbook(const QString& name)
{
    return benchFolder() + QLatin1Char('/') + name;
}

// An existing file is kept as it is, so the workbooks are made once and reused; delete them to
// make them again. A write failure stops the program through qFatal.
void write(const QString& path, TWorkbookKind kind, const QStringList& header, const QList<QVariantList>& rows)
{
    if (QFile::exists(path))
        return;
    TSheetData d;
    for (const QString& h : header)
        d.columns << TSheetColumn{h, 12, QString(), false};
    d.rows = rows;
    QString error;
    if (!writeWorkbook(path, kind, d, &error))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
}

void makeWorkbooks()
{
    const QStringList goodsHeader = {
        QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"),     QStringLiteral("规格型号"),
        QStringLiteral("颜色"),     QStringLiteral("预设进价"), QStringLiteral("预设售价"), QStringLiteral("一级价格"),
        QStringLiteral("二级价格"), QStringLiteral("三级价格"), QStringLiteral("四级价格"), QStringLiteral("五级价格"),
        QStringLiteral("所在库位"), QStringLiteral("成本均价"), QStringLiteral("成本总额"), QStringLiteral("最低库存"),
        QStringLiteral("期初库存"), QStringLiteral("商品条码"), QStringLiteral("生产厂商"), QStringLiteral("备注")};
    QList<QVariantList> goods;
    for (int i = 1; i <= kGoodsRows; ++i) {
        // Prices cycle with period 997, from 1.0 to 100.6: i=1000 gives 1 + 3/10 = 1.3. Quantities
        // run 0 to 49.
        const double price = 1 + (i % 997) / 10.0;
        const double qty = i % 50;
        // One value per header column, in header order. The number looks like "B000001", the
        // column after 所在库位 is left empty, the next one is price times quantity, and the barcode
        // is "69" plus i padded to 11 digits.
        goods << QVariantList{QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')),
                              QStringLiteral("测试商品%1号不锈钢螺丝").arg(i),
                              QStringLiteral("单位%1").arg(i % 20),
                              QStringLiteral("M%1*%2").arg(i % 12).arg(i % 40),
                              QStringLiteral("颜色%1").arg(i % 15),
                              price, price * 1.3, price * 1.25, price * 1.2, price * 1.15, price * 1.1, price * 1.05,
                              QStringLiteral("A-%1").arg(i % 100), QVariant(), price * qty, 5, qty,
                              QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')), QStringLiteral("宁波紧固件厂"),
                              QStringLiteral("备注%1").arg(i)};
    }
    write(workbook(QStringLiteral("goods.xlsx")), TWorkbookKind::Xlsx, goodsHeader, goods);
    // The same rows again, so the xlsx and xls timings compare only the file format.
    write(workbook(QStringLiteral("goods.xls")), TWorkbookKind::Xls, goodsHeader, goods);

    const QStringList customerHeader = {QStringLiteral("客户名称"), QStringLiteral("联系人"), QStringLiteral("联系电话"),
                                        QStringLiteral("期初应收"), QStringLiteral("客户类型"), QStringLiteral("所属地区"),
                                        QStringLiteral("联系地址"), QStringLiteral("备注")};
    QList<QVariantList> customers;
    // Odd i has an opening receivable of 100 + i and even i has 0, which gives the half with
    // receivables. Rows where i is a multiple of 3 get the second customer type.
    for (int i = 1; i <= kCustomerRows; ++i)
        customers << QVariantList{QStringLiteral("客户%1建材商行").arg(i), QStringLiteral("联系人%1").arg(i),
                                  QStringLiteral("0571-%1").arg(80000000 + i), i % 2 ? QVariant(100.0 + i) : QVariant(0),
                                  i % 3 ? QStringLiteral("一级") : QStringLiteral("零售客户"), QStringLiteral("地区%1").arg(i % 30),
                                  QStringLiteral("杭州市某路%1号").arg(i), QString()};
    write(workbook(QStringLiteral("customers.xlsx")), TWorkbookKind::Xlsx, customerHeader, customers);
}

void makeTemplateDatabase()
{
    if (QFile::exists(dataPath(kTemplateDb)))
        return;
    // Closed afterwards so freshDatabase() can copy the file.
    F_DataModule()->connectAccountDb(kTemplateDb);
    createAllTables();
    F_DataModule()->closeAccountDb();
}

// A fresh copy of the new database, connected (not timed).
void freshDatabase()
{
    // The work file is replaced, so its connection must be closed first.
    F_DataModule()->closeAccountDb();
    // The -wal and -shm files of an earlier run are removed as well, so none of them sits next to
    // the fresh copy.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(dataPath(kWorkDb) + QLatin1String(suffix));
    if (!QFile::copy(dataPath(kTemplateDb), dataPath(kWorkDb)))
        qFatal("cannot copy the template database");
    // Makes the copy readable and writable by its owner, whatever permissions it got from the
    // copy.
    QFile(dataPath(kWorkDb)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    F_DataModule()->connectAccountDb(kWorkDb);
    loadSystemParameters();
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The reported time is set by hand to the read plus the import. Preparing the database and
// checking the counts are left out of both figures.
void BM_Import(benchmark::State& state, const QString& file, TFieldImportKind kind, const std::string& label, bool cancelNearEnd)
{
    double readTotal = 0;
    double importTotal = 0;
    int iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshDatabase();
        const QString table = kind == TFieldImportKind::Goods ? QStringLiteral("jxc_goods") : QStringLiteral("jxc_khxx");
        // Row count before the import. It is compared afterwards, because the check must not
        // depend on the template being empty.
        const int before = getSqlValue(QStringLiteral("select count(*) from %1").arg(table)).toInt();
        state.ResumeTiming();

        const auto start = Clock::now();
        TImportSheet sheet;
        QString message;
        if (!readImportSheet(workbook(file), &sheet, &message))
            state.SkipWithError("cannot read the workbook");
        const double read = seconds(start);
        const auto importStart = Clock::now();
        TFieldImport w(kind);
        // setAutoNumber(false) keeps the numbers from the workbook instead of assigning new ones.
        w.setCategory(QStringLiteral("2"), QStringLiteral("1000"));
        w.setAutoNumber(false);
        w.addWorkbook(sheet);
        w.buildRows(true);
        const int total = int(w.rows().size());
        // Returning false cancels the import. With cancelNearEnd the run stops once done reaches
        // total - 200, e.g. at 19,800 of 20,000 rows.
        const TImportRun r = w.run([&](int done, int) { return !(cancelNearEnd && done >= total - 200); });
        const double imported = seconds(importStart);
        state.SetIterationTime(read + imported);

        state.PauseTiming();
        const int after = getSqlValue(QStringLiteral("select count(*) from %1").arg(table)).toInt();
        // A cancelled run must report Cancelled and leave the table as it was. A full run must
        // report every row imported and grow the table by exactly that many.
        if (cancelNearEnd ? (r.status != TImportRun::Status::Cancelled || after != before)
                          : (!r.done() || r.imported != total || after != before + total))
            state.SkipWithError("the import did not do what it should");
        g_rows[label] = total;
        state.ResumeTiming();
        readTotal += read;
        importTotal += imported;
        ++iterations;
    }
    // Means are stored only when at least one iteration ran.
    if (iterations > 0) {
        g_read[label] = readTotal / iterations;
        g_import[label] = importTotal / iterations;
    }
}

// Rows per second divides the row count by read plus import time: 20,000 rows with 2 s read and 6
// s import gives 2,500. For the cancelled run the row count is the whole list, even though no row
// is kept.
void summary()
{
    std::printf("\nImports (mean of the iterations; read = the workbook read as text, import = mapping, row list and\n"
                "the one transaction with its commit):\n");
    for (const auto& [label, rows] : g_rows)
        std::printf("  %-28s %6d rows  read %6.2f s  import %6.2f s  (%.0f rows/s in all)\n", label.c_str(), rows,
                    g_read[label], g_import[label], rows / (g_read[label] + g_import[label]));
}

} // namespace

int main(int argc, char** argv)
{
    // The same setup order as the goods bench; the scripted prompt answers any question the
    // importers ask.
    QCoreApplication app(argc, argv);
    QDir().mkpath(benchFolder() + QStringLiteral("/data"));
    setProgramFolder(benchFolder());
    setProductInfo();
    createDataModule();
    ScriptedPrompt answers;
    PromptScope scope(&answers);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");

    std::fprintf(stderr, "preparing the workbooks and the database in %s ...\n", qPrintable(benchFolder()));
    // Both steps skip files that already exist, so only the first run pays for them.
    makeWorkbooks();
    makeTemplateDatabase();

    // Three iterations each, because every iteration imports a whole workbook into a fresh copy of
    // the database.
    benchmark::RegisterBenchmark("goods 20,000 rows, xlsx", [](benchmark::State& s) {
        BM_Import(s, QStringLiteral("goods.xlsx"), TFieldImportKind::Goods, "goods 20,000 rows, xlsx", false);
    })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("goods 20,000 rows, xls", [](benchmark::State& s) {
        BM_Import(s, QStringLiteral("goods.xls"), TFieldImportKind::Goods, "goods 20,000 rows, xls", false);
    })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    // Same workbook as the first benchmark, cancelled 200 rows before the end.
    benchmark::RegisterBenchmark("goods, cancelled near end", [](benchmark::State& s) {
        BM_Import(s, QStringLiteral("goods.xlsx"), TFieldImportKind::Goods, "goods, cancelled near end", true);
    })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("customers 5,000 rows, xlsx", [](benchmark::State& s) {
        BM_Import(s, QStringLiteral("customers.xlsx"), TFieldImportKind::Customers, "customers 5,000 rows, xlsx", false);
    })->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    F_DataModule()->closeAccountDb();
    destroyDataModule();
    return 0;
}
