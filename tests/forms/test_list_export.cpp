// Export and print of a list window read its list afresh a page at a time: the workbook and the
// printed rows are those written from every row held in memory (same columns, captions, formats,
// footer), the list keeps only the pages it had loaded, and 取消 leaves no file behind. On both
// engines (the _pg twin).
#include "common/accountdb.h"
#include "core/db/dbo.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "forms/docprint.h"
#include "forms/listwindow.h"
#include "platform/report/report.h"
#include "platform/report/reportlayouts_lists.h"
#include "platform/spreadsheet/spreadsheet.h"

#include <QTableView>
#include "reporttesthelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// The true flag gives the newest date first; the export test finds the last day in the first row.
// The two rows that share a day continue by key across a page's end.
TSelect lineList()
{
    TSelect s;
    s.sql = QStringLiteral("select id,gl_kdrq,gl_djh,g_sn,g_name,gl_sl,gl_dj,gl_zje,gl_note from jxc_goodslist");
    s.order = {{QStringLiteral("gl_kdrq"), true}};
    s.tables = {QStringLiteral("jxc_goodslist")};
    return s;
}

// Count footer on the date, sums on quantity and total. The g_sn column has its last flag set, and
// the exported header leaves 商品编号 out. Quantity, price and total go through the shared column
// formatters.
TListSpec lineSpec()
{
    TListSpec spec;
    spec.objectName = QStringLiteral("F_Lines");
    spec.caption = QStringLiteral("明细");
    spec.columns = {
        {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90, TGrid::ColumnKind::Date, nullptr, TGrid::FooterKind::Count,
         kRowCountCaption},
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120},
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 80, TGrid::ColumnKind::Text, nullptr, TGrid::FooterKind::None,
         QString(), true},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 150},
        {QStringLiteral("gl_sl"), QStringLiteral("数量"), 80, TGrid::ColumnKind::Number, &setQtyColumnFormat,
         TGrid::FooterKind::Sum},
        {QStringLiteral("gl_dj"), QStringLiteral("单价"), 80, TGrid::ColumnKind::Number, &setMoneyColumnFormat},
        {QStringLiteral("gl_zje"), QStringLiteral("总金额"), 90, TGrid::ColumnKind::Number, &setMoneyColumnFormat,
         TGrid::FooterKind::Sum, QStringLiteral("合计：")},
        {QStringLiteral("gl_note"), QStringLiteral("备注"), 120},
    };
    spec.query = &lineList;
    spec.buttons = {{QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit}};
    return spec;
}

class TF_Lines : public TListWindow
{
public:
    // The window adds nothing to the spec, so export and print behave as they do for any list.
    TF_Lines() : TListWindow(lineSpec()) {}
};

// The page size of the list, so an export has to read the rows a page at a time.
constexpr int kPage = 3;
// With 11 rows in pages of 3, the pages hold 3, 3, 3 and 2 rows.
constexpr int kRows = 11; // four pages, the last one short

class ListExportTest : public AccountDbTest
{
protected:
    // The rows are made to exercise the writers. The name at i=1 contains double quotes. Notes are
    // null where i%4==0 and contain an apostrophe otherwise. The quantity at i=4 is -1.5. Day
    // numbers are 1+i/2, so each pair of rows shares a day.
    void SetUp() override
    {
        AccountDbTest::SetUp();
        if (IsSkipped())
            return;
        gParams.cs_xsws = 2;
        gParams.cs_cbjs = 2;
        const QStringList names = {QStringLiteral("苹果"), QStringLiteral("菠萝 \"特级\""), QStringLiteral("香蕉")};
        for (int i = 0; i < kRows; ++i) {
            // two rows share each date: the order goes on by the key across a page's end
            const double qty = i == 4 ? -1.5 : i + 1;
            execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_sl,gl_dj,gl_zje,gl_note) "
                                   "values ('cj',?,?,?,?,?,?,?,?)"),
                    {QStringLiteral("CJ2403%1").arg(i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("2024-03-%1").arg(1 + i / 2, 2, 10, QLatin1Char('0')),
                     QStringLiteral("G%1").arg(i), names.at(i % 3), qty, 1234.5 + i, qty * (1234.5 + i),
                     i % 4 == 0 ? QVariant() : QVariant(QStringLiteral("退'货%1").arg(i))});
        }
        window = std::make_unique<TF_Lines>();
        // The page size is set before activation, so the first reading loads only 3 rows.
        window->list()->setPageSize(kPage);
        // activated as its showing does, but not shown: a shown grid with room for more rows
        // fetches them itself whenever events run (as the progress dialog lets them), and here
        // only export and print may read
        window->formActivate();
        // Events are processed here so any deferred fetch would show up; the assert then confirms
        // only one page is loaded.
        QApplication::processEvents();
        ASSERT_EQ(window->list()->rowCount(), kPage);
        QDir().mkpath(dir());
    }

    // What the grid wrote before the lists were streamed: every row fetched into the grid first
    // (a filter that keeps every row takes the grid's in-memory way).
    QString writeFromMemory(const QString& name, bool xlsx)
    {
        TGrid* g = window->grid();
        g->setLikeFilter(QStringLiteral("gl_djh"), QStringLiteral("%"));
        EXPECT_EQ(g->rowCount(), kRows);
        QString error;
        const QString path = file(name);
        EXPECT_TRUE(g->exportTo(path, xlsx, &error)) << error.toStdString();
        g->setLikeFilter(QStringLiteral("gl_djh"), QString());
        return path;
    }

    // Reads the first sheet of a workbook as rows of cell text. A read error is reported through
    // the expectation.
    QList<QStringList> sheet(const QString& path)
    {
        QList<QStringList> rows;
        QString error;
        EXPECT_TRUE(readFirstSheetRows(path, rows, nullptr, &error)) << error.toStdString();
        return rows;
    }

    // Export files go into an export subfolder, which SetUp creates.
    QString dir() const { return folder->file(QStringLiteral("export")); }
    QString file(const QString& name) const { return dir() + QLatin1Char('/') + name; }

    std::unique_ptr<TF_Lines> window;
};

// Runs once for each format. reread resets the list to one page, so the streamed export has to
// read all 11 rows afresh. The sheet has a header, 11 rows and a footer; every document number
// appears once. The footer quantity is 66-5-1.5=59.5, because i=4 holds -1.5 where 5 would be.
TEST_F(ListExportTest, StreamedWorkbookIsTheOneWrittenFromMemory)
{
    for (const bool xlsx : {true, false}) {
        SCOPED_TRACE(xlsx ? "xlsx" : "xls");
        const QString ext = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls");
        // Starting each format from one loaded page keeps the earlier in-memory export from
        // affecting the streamed one.
        window->reread();
        ASSERT_EQ(window->list()->rowCount(), kPage);
        QString error;
        const QString streamed = file(QStringLiteral("streamed") + ext);
        ASSERT_TRUE(window->grid()->exportTo(streamed, xlsx, &error)) << error.toStdString();
        // read afresh page by page: the list holds what it had loaded, no more
        EXPECT_EQ(window->list()->rowCount(), kPage);

        const QList<QStringList> got = sheet(streamed);
        EXPECT_EQ(got, sheet(writeFromMemory(QStringLiteral("memory") + ext, xlsx)));
        ASSERT_EQ(got.size(), 1 + kRows + 1);
        EXPECT_EQ(got.first(), (QStringList{QStringLiteral("开单日期"), QStringLiteral("单据号"), QStringLiteral("商品名称"),
                                            QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("总金额"),
                                            QStringLiteral("备注")}));
        // newest first, every row once across the pages' ends
        EXPECT_EQ(got.at(1).at(0), QStringLiteral("2024-03-06"));
        EXPECT_EQ(got.at(kRows).at(0), QStringLiteral("2024-03-01"));
        QStringList numbers;
        for (int r = 1; r <= kRows; ++r)
            numbers << got.at(r).at(1);
        numbers.removeDuplicates();
        EXPECT_EQ(numbers.size(), kRows);
        EXPECT_EQ(got.last().at(0), kRowCountCaption + QString::number(kRows));
        EXPECT_EQ(got.last().at(3), QStringLiteral("59.5"));
    }
}

// The progress callback receives the rows done so far against a total of 11. It returns false once
// 6 rows are done, so it is called at 0, 3 and 6. The export then fails with kSheetWriteCancelled,
// and an earlier file is left byte for byte as it was.
TEST_F(ListExportTest, CancelLeavesNoFileAndAnEarlierOneAsItWas)
{
    struct Case
    {
        bool xlsx;
        bool earlierFile;
    };
    for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.xlsx ? "xlsx" : "xls") + (c.earlierFile ? " over an earlier file" : ""));
        const QString path = file(c.xlsx ? QStringLiteral("cancel.xlsx") : QStringLiteral("cancel.xls"));
        QFile::remove(path);
        QByteArray before;
        if (c.earlierFile) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            before = "an earlier export";
            f.write(before);
        }
        QList<qint64> told;
        QString error;
        const bool ok = window->grid()->exportTo(path, c.xlsx, &error, [&told](qint64 done, qint64 total) {
            told << done;
            EXPECT_EQ(total, kRows);
            return done < 2 * kPage; // 取消 after the second page
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(error, kSheetWriteCancelled);
        EXPECT_EQ(told, (QList<qint64>{0, kPage, 2 * kPage}));
        if (c.earlierFile) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        } else {
            EXPECT_FALSE(QFile::exists(path));
        }
        // nothing half-written beside it either
        EXPECT_EQ(QDir(dir()).entryList(QDir::Files | QDir::Hidden).size(), c.earlierFile ? 1 : 0);
        QFile::remove(path);
    }
}

// gridReportRows spools all 11 rows while the list keeps its 3. Naming GL_DJ in upper case still
// nulls the price in every row of the withheld set. The spooled and in-memory sets then print the
// same PDF text; a fixed print time keeps the two comparable, and CJ24030010 is the last row's
// number.
TEST_F(ListExportTest, PrintedRowsAreTheOnesHeldInMemory)
{
    TReportDataSet spooled;
    ASSERT_TRUE(gridReportRows(window->grid(), window.get(), &spooled));
    EXPECT_EQ(window->list()->rowCount(), kPage);
    TReportDataSet withheld;
    ASSERT_TRUE(gridReportRows(window->grid(), window.get(), &withheld, {QStringLiteral("GL_DJ")}));

    const TReportDataSet memory(window->grid()->sourceFields(), window->grid()->shownRows());
    ASSERT_EQ(spooled.fields(), memory.fields());
    ASSERT_EQ(spooled.rowCount(), kRows);
    ASSERT_EQ(memory.rowCount(), kRows);
    const int price = memory.fieldIndex(QStringLiteral("gl_dj"));
    for (int r = 0; r < kRows; ++r) {
        for (int f = 0; f < memory.fields().size(); ++f) {
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(r).arg(memory.fields().at(f)).toStdString());
            EXPECT_EQ(spooled.value(r, f), memory.value(r, f));
            EXPECT_EQ(spooled.value(r, f).isNull(), memory.value(r, f).isNull());
            EXPECT_EQ(withheld.value(r, f), f == price ? QVariant() : memory.value(r, f));
        }
    }

    // printed alike, pages, sums and all
    TRptListLayout layout;
    layout.title = QStringLiteral("明细");
    layout.heading = QStringLiteral("明细表");
    layout.columns = {{QStringLiteral("gl_kdrq"), QStringLiteral("开单日期")}, {QStringLiteral("gl_djh"), QStringLiteral("单据号")},
                      {QStringLiteral("g_name"), QStringLiteral("商品名称")}, {QStringLiteral("gl_zje"), QStringLiteral("总金额"), 20, true}};
    layout.sumField = QStringLiteral("gl_zje");
    QStringList printed;
    for (const TReportDataSet* rows : {static_cast<const TReportDataSet*>(&spooled), &memory}) {
        TReport r;
        r.setTemplate(listReportTemplate(layout));
        r.setDataSet(QStringLiteral("frxDBDataset1"), *rows);
        r.setPrintTime(QDateTime(QDate(2024, 3, 9), QTime(10, 0)));
        const QString pdf = file(QStringLiteral("print%1.pdf").arg(printed.size()));
        ASSERT_TRUE(r.exportPdf(pdf));
        printed << pdfPagesText(pdf).join(u'\n');
    }
    EXPECT_EQ(printed.at(0), printed.at(1));
    EXPECT_TRUE(printed.at(0).contains(QStringLiteral("CJ24030010")));
}

} // namespace
