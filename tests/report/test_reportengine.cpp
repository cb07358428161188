/*
 * Tests for the report engine: how pages are laid out, how field and variable expressions
 * evaluate, how data sets are built, and how pages render and export. The helpers build a template
 * of bands holding text objects, feed it rows through `TReportEngine` or `TReport`, and read back
 * `placedBands`, `evaluate`, `renderPage` or an exported PDF. `checkedPages` checks the geometry
 * of every page and returns the row indices each page printed, so each test only has to check
 * counts and order. Global parameters set in a test are reset after it.
 */
#include "common/testenv.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "platform/report/report.h"
#include "platform/report/reportengine.h"
#include "reporttesthelpers.h"

#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Name of the data set that every data band is bound to and that every field expression in these
// tests refers to.
const QString kDs = QStringLiteral("frxDBDataset1");

// Builds a text object; positions and sizes are in millimetres, the unit `checkedPages` and the
// render tests measure in.
TRptObject textObj(double x, double y, double w, double h, const QString& t)
{
    TRptObject o;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = h;
    o.text = t;
    return o;
}

TRptBand band(TRptBandType type, double h, const QList<TRptObject>& objects = {})
{
    TRptBand b;
    b.type = type;
    b.height = h;
    b.objects = objects;
    // Only data bands get a data set. Header, footer and summary bands stay unbound, so they print
    // once per page or once per report rather than once per row.
    if (b.isData())
        b.dataSet = kDs;
    return b;
}

// A document: header, column header, lines, totals and footer.
TRptTemplate documentTemplate(const QString& rowsPerPage, double summaryHeight = 30)
{
    // The template declares comName with a default value, so a test that supplies no variables
    // still gets text for the page header.
    TRptTemplate t;
    t.variables << TRptVariable{QStringLiteral("comName"), QStringLiteral("默认公司")};
    t.bands << band(TRptBandType::PageHeader, 30, {textObj(0, 0, 190, 10, QStringLiteral("[comName]"))});
    t.bands << band(TRptBandType::ColumnHeader, 8, {textObj(0, 0, 50, 8, QStringLiteral("商品名称"))});
    TRptBand lines = band(TRptBandType::MasterData, 7, {textObj(0, 0, 50, 7, QStringLiteral("[frxDBDataset1.\"g_name\"]"))});
    // `rowsPerPage` is passed through as text. The tests use an empty string, a number, or a
    // "param:" reference to a system parameter.
    lines.rowsPerPage = rowsPerPage;
    t.bands << lines;
    if (summaryHeight > 0)
        t.bands << band(TRptBandType::Summary, summaryHeight, {textObj(0, 0, 80, 7, QStringLiteral("合计 [SUM(frxDBDataset1.\"qty\")]"))});
    t.bands << band(TRptBandType::PageFooter, 8, {textObj(0, 0, 190, 8, QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页"))});
    return t;
}

// Real rows are named 商品1, 商品2 and so on, with quantity 1, 2 and so on; blank rows are all null.
// For example, goodsRows(2, 1) gives ("商品1", 1), ("商品2", 2), (null, null).
TReportDataSet goodsRows(int lines, int blanks = 0)
{
    QList<QVariantList> rows;
    for (int i = 0; i < lines; ++i)
        rows << QVariantList{QStringLiteral("商品%1").arg(i + 1), double(i + 1)};
    for (int i = 0; i < blanks; ++i)
        rows << QVariantList{QVariant(), QVariant()};
    return TReportDataSet({QStringLiteral("g_name"), QStringLiteral("qty")}, rows);
}

// The rows printed on each page, checking on the way that the page is sound: bands inside the
// printable area, none over another, the footer last, the column header above every page's rows.
QList<QList<int>> checkedPages(const TReportEngine& e, const TRptPage& page)
{
    QList<QList<int>> out;
    // The printable area is the page less its margins. Every placed band must lie inside it,
    // within a 1e-6 mm tolerance for floating point.
    const QRectF area(page.left, page.top, page.contentWidth(), page.contentHeight());
    for (int p = 0; p < e.pageCount(); ++p) {
        const QList<TPlacedBand> bands = e.placedBands(p);
        QList<int> rows;
        bool sawColumnHeader = false;
        for (int i = 0; i < bands.size(); ++i) {
            const TPlacedBand& b = bands.at(i);
            EXPECT_GE(b.rectMm.top(), area.top() - 1e-6) << "page " << p;
            EXPECT_LE(b.rectMm.bottom(), area.bottom() + 1e-6) << "page " << p << " band " << int(b.type);
            // Each band is shrunk by 0.01 mm on every side before the overlap test, so two bands
            // that only share an edge do not count as overlapping.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(b.rectMm.adjusted(0.01, 0.01, -0.01, -0.01).intersects(bands.at(j).rectMm))
                    << "page " << p << " bands " << int(bands.at(j).type) << " and " << int(b.type) << " overlap";
            if (b.type == TRptBandType::ColumnHeader)
                sawColumnHeader = true;
            if (b.type == TRptBandType::MasterData) {
                EXPECT_TRUE(sawColumnHeader) << "rows without column header on page " << p;
                rows << b.row;
            }
        }
        // A page footer must sit on the bottom of the printable area, not directly under the last
        // row.
        if (!bands.isEmpty() && bands.last().type == TRptBandType::PageFooter) {
            EXPECT_NEAR(bands.last().rectMm.bottom(), area.bottom(), 1e-6);
        }
        out << rows;
    }
    return out;
}

class ReportEngineTest : public ::testing::Test
{
protected:
    // Tests write into the global `gParams`; resetting it here keeps one test's parameters from
    // reaching the next.
    void TearDown() override { gParams = TSystemParameters(); }
};

} // namespace

TEST_F(ReportEngineTest, PaddedDocumentPrintsFixedRowsPerPage)
{
    // The band's "param:cs_cs005" resolves through this entry to 10 rows per page.
    gParams.values.insert(QStringLiteral("cs_cs005"), QStringLiteral("10"));
    const TRptTemplate t = documentTemplate(QStringLiteral("param:cs_cs005"));
    // 23 real rows plus 7 blank ones give 30 rows, which fill exactly 3 pages of 10.
    const TReportEngine e(t, {{kDs, goodsRows(23, 7)}}, {});
    ASSERT_EQ(e.pageCount(), 3);
    const QList<QList<int>> pages = checkedPages(e, t.page);
    for (int p = 0; p < 3; ++p) {
        ASSERT_EQ(pages.at(p).size(), 10) << "page " << p;
        EXPECT_EQ(pages.at(p).first(), p * 10);
        EXPECT_EQ(pages.at(p).last(), p * 10 + 9);
    }
    // The totals come once, after the last row, and every page has its header and footer.
    for (int p = 0; p < 3; ++p) {
        int summaries = 0, headers = 0, footers = 0;
        for (const TPlacedBand& b : e.placedBands(p)) {
            summaries += b.type == TRptBandType::Summary;
            headers += b.type == TRptBandType::PageHeader;
            footers += b.type == TRptBandType::PageFooter;
        }
        EXPECT_EQ(summaries, p == 2 ? 1 : 0);
        EXPECT_EQ(headers, 1);
        EXPECT_EQ(footers, 1);
    }
    // With row -1 (outside any row) and zero-based page index 1, the page number evaluates to 2
    // and the total to 3.
    EXPECT_EQ(e.evaluate(QStringLiteral("[Page#]/[TotalPages#]"), QString(), -1, 1), QStringLiteral("2/3"));
}

TEST_F(ReportEngineTest, PaginationKeepsEveryRowOnceAndClearOfHeaderAndFooter)
{
    struct Case
    {
        int rows;
        const char* perPage;
        double summary;
    };
    // The cases cover no rows, one row, rows that flow freely, no summary (height 0), tall
    // summaries of 240 and 238 mm that may not fit after the last rows, fixed counts, a parameter
    // that does not resolve, and an explicit 0.
    const Case cases[] = {
        {0, "", 30},      {1, "", 30},     {37, "", 30},      {100, "", 0},      {100, "", 240},
        {37, "7", 30},    {20, "10", 30},  {5, "param:none", 30}, {60, "0", 200}, {36, "", 238},
    };
    for (const Case& c : cases) {
        const TRptTemplate t = documentTemplate(QString::fromLatin1(c.perPage), c.summary);
        const TReportEngine e(t, {{kDs, goodsRows(c.rows)}}, {});
        const QList<QList<int>> pages = checkedPages(e, t.page);
        QList<int> all;
        for (const QList<int>& p : pages)
            all << p;
        ASSERT_EQ(all.size(), c.rows) << c.rows << "/" << c.perPage << "/" << c.summary;
        for (int i = 0; i < c.rows; ++i)
            EXPECT_EQ(all.at(i), i);
        // toInt gives 0 for "", "param:none" and "0", so those cases are checked as flowing rows
        // rather than fixed counts.
        const int perPage = QString::fromLatin1(c.perPage).toInt();
        if (perPage > 0) {
            for (const QList<int>& p : pages)
                EXPECT_LE(p.size(), perPage);
        }
        // Nothing but full pages before the last one when the rows flow.
        if (perPage == 0 && c.rows > 0) {
            // 277 mm of content height, less the 30 mm page header and the two 8 mm column header
            // and footer, leaves 231 mm, which holds 33 rows of 7 mm. Only pages followed by a
            // non-empty page are checked, because the last page with rows may be partly filled.
            for (int p = 0; p + 1 < pages.size() && !pages.at(p + 1).isEmpty(); ++p)
                EXPECT_EQ(pages.at(p).size(), (277 - 30 - 8 - 8) / 7) << "page " << p;
        }
        int summaries = 0;
        for (int p = 0; p < e.pageCount(); ++p)
            for (const TPlacedBand& b : e.placedBands(p))
                summaries += b.type == TRptBandType::Summary;
        // However far the rows run, the summary band appears exactly once, or not at all when its
        // height is 0.
        EXPECT_EQ(summaries, c.summary > 0 ? 1 : 0);
    }
}

TEST_F(ReportEngineTest, LabelGridFillsRowsLeftToRight)
{
    TRptTemplate t;
    TRptBand labels = band(TRptBandType::LabelData, 33.9, {textObj(1, 1, 40, 6, QStringLiteral("[frxDBDataset1.\"g_name\"]"))});
    // A grid of 3 columns by 8 rows holds 24 labels per page.
    labels.columns = 3;
    labels.rows = 8;
    labels.labelWidth = 63.5;
    labels.labelHeight = 33.9;
    labels.gapX = 2.5;
    t.page.left = t.page.right = 6.5;
    t.page.top = t.page.bottom = 12.9;
    t.bands << labels;
    t.sortBands();

    const TReportEngine seven(t, {{kDs, goodsRows(7)}}, {});
    ASSERT_EQ(seven.pageCount(), 1);
    const QList<TPlacedBand> cells = seven.placedBands(0);
    ASSERT_EQ(cells.size(), 7);
    // Label 4 is in grid row 1, column 1. Its x is 6.5 + (63.5 + 2.5) = 72.5, and its y is the top
    // margin plus one label height, since no vertical gap is set.
    EXPECT_EQ(cells.at(4).rectMm, QRectF(6.5 + 66, 12.9 + 33.9, 63.5, 33.9));
    // Label 6 wraps to grid row 2, column 0, which is back at the left margin.
    EXPECT_EQ(cells.at(6).rectMm.topLeft(), QPointF(6.5, 12.9 + 2 * 33.9));

    const TReportEngine thirty(t, {{kDs, goodsRows(30)}}, {});
    ASSERT_EQ(thirty.pageCount(), 2);
    // 30 labels fill the first page with 24 and put the remaining 6 on the second, starting at row
    // 24.
    EXPECT_EQ(thirty.placedBands(0).size(), 24);
    EXPECT_EQ(thirty.placedBands(1).size(), 6);
    EXPECT_EQ(thirty.placedBands(1).first().row, 24);
    // Row indices are zero-based, so row 25 holds the 26th name.
    EXPECT_EQ(thirty.evaluate(QStringLiteral("[frxDBDataset1.\"g_name\"]"), QString(), 25, 1), QStringLiteral("商品26"));
}

TEST_F(ReportEngineTest, VariablesPrintAsTheTextTheyAre)
{
    TRptTemplate t = documentTemplate(QString());
    t.variables << TRptVariable{QStringLiteral("Note"), QString()};
    const QMap<QString, QString> vars = {
        {QStringLiteral("Note"), QStringLiteral("[comName]")},
        {QStringLiteral("a"), QStringLiteral("<b>粗体</b>")},
        {QStringLiteral("b"), QStringLiteral("[SUM(frxDBDataset1.\"qty\")]")},
        {QStringLiteral("c"), QStringLiteral("'abc'+1")},
        {QStringLiteral("d"), QStringLiteral("[Page#] & [[x]]")},
    };
    // The values are chosen to look like markup, aggregates, script and built-ins. Each must come
    // back unchanged rather than being evaluated again.
    const TReportEngine e(t, {{kDs, goodsRows(3)}}, vars);
    for (auto it = vars.begin(); it != vars.end(); ++it)
        EXPECT_EQ(e.evaluate(QStringLiteral("[%1]").arg(it.key()), QString(), -1, 0), it.value()) << it.key().toStdString();
    // A variable set by the caller that the template does not declare is added.
    QString v;
    EXPECT_TRUE(e.variable(QStringLiteral("c"), &v));
    // Names are matched without case; a name that is neither variable nor built-in stays text.
    EXPECT_EQ(e.evaluate(QStringLiteral("[COMNAME]"), QString(), -1, 0), QStringLiteral("默认公司"));
    // "[注]" matches no variable or built-in, so the text keeps its brackets.
    EXPECT_EQ(e.evaluate(QStringLiteral("注意：[注]"), QString(), -1, 0), QStringLiteral("注意：[注]"));
}

TEST_F(ReportEngineTest, FieldsSumsLineNumbersAndPadding)
{
    TRptTemplate t = documentTemplate(QString());
    // Padding rows first, as an order by name puts them.
    QList<QVariantList> rows = {{QVariant(), QVariant()}, {QVariant(), QVariant()},
                                {QStringLiteral("苹果"), 2.5}, {QStringLiteral("香蕉"), QVariant()}, {QStringLiteral("橙子"), 4.0}};
    // The column is named "QTY" while the expressions ask for "qty", so column names are matched
    // without regard to case. The fixed timestamp makes [Date] and [Time] predictable.
    const TReportEngine e(t, {{kDs, TReportDataSet({QStringLiteral("g_name"), QStringLiteral("QTY")}, rows)}}, {},
                          QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)));
    const QString name = QStringLiteral("[frxDBDataset1.\"g_name\"]");
    // Row 0 is a padding row, so the field prints blank.
    EXPECT_EQ(e.evaluate(name, QString(), 0, 0), QString());
    EXPECT_EQ(e.evaluate(name, QString(), 3, 0), QStringLiteral("香蕉"));
    // Outside the rows, a field is the first value the data set has.
    EXPECT_EQ(e.evaluate(name, QString(), -1, 0), QStringLiteral("苹果"));
    // A null quantity prints blank even with the "num:2" number format.
    EXPECT_EQ(e.evaluate(QStringLiteral("[frxDBDataset1.\"qty\"]"), QStringLiteral("num:2"), 3, 0), QString());
    // SUM skips nulls: 2.5 + 4.0 = 6.5, shown as "6.50" under num:2.
    EXPECT_EQ(e.evaluate(QStringLiteral("[SUM(frxDBDataset1.\"qty\")]"), QStringLiteral("num:2"), -1, 0), QStringLiteral("6.50"));
    // COUNT counts the 3 named rows and skips the 2 padding rows.
    EXPECT_EQ(e.evaluate(QStringLiteral("[COUNT(frxDBDataset1)]"), QString(), -1, 0), QStringLiteral("3"));
    EXPECT_EQ(e.evaluate(QStringLiteral("[Line#]"), QString(), 1, 0), QString());
    EXPECT_EQ(e.evaluate(QStringLiteral("[Line#]"), QString(), 2, 0), QStringLiteral("1"));
    EXPECT_EQ(e.evaluate(QStringLiteral("[Line#]"), QString(), 4, 0), QStringLiteral("3"));
    EXPECT_EQ(e.evaluate(QStringLiteral("[Date] [Time]"), QString(), -1, 0), QStringLiteral("2024-03-05 08:09:10"));
    // What was not supplied prints blank and is reported.
    EXPECT_EQ(e.evaluate(QStringLiteral("[frxDBDataset1.\"nope\"][other.\"x\"]"), QString(), 2, 0), QString());
    // One warning for the unknown field and one for the unknown data set.
    EXPECT_EQ(e.warnings().size(), 2);
}

TEST_F(ReportEngineTest, DataSetsFromQueriesAndModelsReadColumnsByName)
{
    // A named in-memory SQLite connection, so the test needs no file and the connection can be
    // removed at the end.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("report_ds"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table t (id integer, g_name text, jh_sl real)")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into t values (1,'甲',2.5),(2,NULL,NULL),(3,'丙',1)")));
        QSqlQuery sel(db);
        sel.setForwardOnly(true);
        // The join yields two g_name columns plus an alias. Row id 2 has a null a.g_name and a
        // null jh_sl, but b.g_name comes from id 3, and its id is set.
        ASSERT_TRUE(sel.exec(QStringLiteral("select a.*, a.g_name as G_NAME2, b.g_name from t a left join t b on b.id=a.id+1 order by a.id")));
        const TReportDataSet fromQuery = TReportDataSet::fromQuery(sel);
        ASSERT_EQ(fromQuery.rowCount(), 3);
        EXPECT_EQ(fromQuery.value(0, QStringLiteral("G_NAME")).toString(), QStringLiteral("甲"));  // first of two g_name columns
        EXPECT_EQ(fromQuery.value(0, QStringLiteral("g_name2")).toString(), QStringLiteral("甲"));
        EXPECT_TRUE(fromQuery.value(1, QStringLiteral("jh_sl")).isNull());
        // Row 1 has nulls, but its id and b.g_name are set, so it is not treated as a blank
        // padding row.
        EXPECT_FALSE(fromQuery.isBlankRow(1));

        QSqlQueryModel model;
        model.setQuery(QStringLiteral("select id, g_name from t order by id"), db);
        const TReportDataSet fromModel = TReportDataSet::fromModel(model);
        ASSERT_EQ(fromModel.rowCount(), 3);
        EXPECT_EQ(fromModel.value(2, QStringLiteral("g_name")).toString(), QStringLiteral("丙"));
        EXPECT_TRUE(fromModel.value(1, QStringLiteral("g_name")).isNull());

        TReport r;
        TRptTemplate t = documentTemplate(QString());
        r.setTemplate(t);
        r.setDataSet(kDs, model);
        // The `TReport` here holds a data set built from the model, in which row 1's g_name is
        // null, so the field prints blank.
        EXPECT_EQ(r.prepare().evaluate(QStringLiteral("[frxDBDataset1.\"g_name\"]"), QString(), 1, 0), QString());
    }
    db.close();
    // The handle is released before `removeDatabase`; Qt warns when a connection is removed while
    // still in use. The inner block has already destroyed the queries and the model.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("report_ds"));
}

TEST_F(ReportEngineTest, ClearedVariablesPrintBlankAndSetOnesAreAdded)
{
    TReport r;
    r.setTemplate(documentTemplate(QString()));
    EXPECT_EQ(r.variable(QStringLiteral("comName")), QStringLiteral("默认公司"));
    r.setVariable(QStringLiteral("extra"), QStringLiteral("加上的"));
    EXPECT_EQ(r.prepare().evaluate(QStringLiteral("[extra]"), QString(), -1, 0), QStringLiteral("加上的"));
    r.clearVariables();
    // After clearing, the declared comName prints blank, while the added "extra" is gone entirely
    // and stays as literal text.
    EXPECT_EQ(r.prepare().evaluate(QStringLiteral("[comName]|[extra]"), QString(), -1, 0), QStringLiteral("|[extra]"));
    // The two names differ only in case, so they set one variable; the value applied later, 乙公司,
    // is the one that prints.
    r.setVariables({{QStringLiteral("COMNAME"), QStringLiteral("甲公司")}, {QStringLiteral("comname"), QStringLiteral("乙公司")}});
    EXPECT_EQ(r.prepare().evaluate(QStringLiteral("[comName]"), QString(), -1, 0), QStringLiteral("乙公司"));
}

TEST_F(ReportEngineTest, MissingTemplateGivesOneBlankPage)
{
    QTemporaryDir dir;
    TReport r;
    r.setDataSet(kDs, goodsRows(5));
    QString err;
    // Loading a template that does not exist fails, but the report still keeps one blank page
    // rather than none.
    EXPECT_FALSE(r.load(dir.filePath(QStringLiteral("none.fr3")), &err));
    EXPECT_EQ(r.loadStatus(), TRptLoadStatus::Missing);
    ASSERT_EQ(r.pageCount(), 1);
    const QImage img = r.prepare().renderPage(0, 30);
    // At 30 dpi an A4 page of 210 × 297 mm is 210 / 25.4 × 30 ≈ 248 by 297 / 25.4 × 30 ≈ 351
    // pixels.
    EXPECT_EQ(img.size(), QSize(248, 351));
    bool blank = true;
    for (int y = 0; y < img.height() && blank; ++y)
        for (int x = 0; x < img.width() && blank; ++x)
            blank = img.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(blank);
    EXPECT_TRUE(r.hasDataSet(kDs)) << "data handed over before loading stays";
}

TEST_F(ReportEngineTest, ObjectsNeverPaintOutsideTheirBand)
{
    TRptTemplate t;
    TRptObject tall;
    tall.type = TRptObjectType::Rect;
    tall.x = 10;
    tall.w = 50;
    tall.h = 60;  // far taller than its 7 mm row
    tall.fill = Qt::black;
    t.bands << band(TRptBandType::MasterData, 7, {tall});
    t.bands << band(TRptBandType::Summary, 20);
    t.bands << band(TRptBandType::PageFooter, 10);
    t.sortBands();
    const TReportEngine e(t, {{kDs, goodsRows(1)}}, {});
    const QImage img = e.renderPage(0, 100);
    // Pixels per millimetre at 100 dpi, used to sample the page at millimetre positions.
    const double k = 100 / 25.4;
    const auto px = [&](double xmm, double ymm) { return img.pixel(int(xmm * k), int(ymm * k)); };
    EXPECT_EQ(px(35, 10 + 3.5), qRgb(0, 0, 0)) << "the row itself is painted";
    // With the row at 10–17 mm, this point at 22 mm falls inside the 20 mm summary, where the 60
    // mm rectangle would reach if it were not clipped to its row.
    EXPECT_EQ(px(35, 10 + 7 + 5), qRgb(255, 255, 255)) << "nothing spills into the summary";
    EXPECT_EQ(px(35, 297 - 10 - 5), qRgb(255, 255, 255)) << "nothing spills into the footer";
}

TEST_F(ReportEngineTest, ImagesComeOnlyFromTheProgramFolder)
{
    TestProgramFolder folder;
    QImage red(20, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    QDir(folder.path()).mkpath(QStringLiteral("picture"));
    ASSERT_TRUE(red.save(folder.file(QStringLiteral("picture/A01.png"))));
    QTemporaryDir outside;
    ASSERT_TRUE(red.save(outside.filePath(QStringLiteral("x.png"))));

    const auto colourAt = [&](const QString& file) {
        TRptTemplate t;
        TRptObject img;
        img.type = TRptObjectType::Image;
        img.x = 0;
        img.w = 20;
        img.h = 20;
        img.keepAspect = false;
        img.text = file;
        t.bands << band(TRptBandType::MasterData, 20, {img});
        const TReportEngine e(t, {{kDs, TReportDataSet({QStringLiteral("g_sn")}, {{QStringLiteral("A01")}})}}, {});
        // The sample point at 20 mm is converted to pixels at 50 dpi; it falls inside the image
        // when the image is drawn and on white paper when it is not.
        return e.renderPage(0, 50).pixel(int(20 / 25.4 * 50), int(20 / 25.4 * 50));
    };
    // The field in the path expands to A01, giving picture/A01.png inside the program folder.
    EXPECT_EQ(colourAt(QStringLiteral("picture/[frxDBDataset1.\"g_sn\"].png")), qRgb(255, 0, 0));
    EXPECT_EQ(colourAt(outside.filePath(QStringLiteral("x.png"))), qRgb(255, 255, 255));
    // A relative path that climbs out of the program folder with ".." is refused in the same way
    // as an absolute path outside it.
    EXPECT_EQ(colourAt(QStringLiteral("picture/../../") + QDir(outside.path()).dirName() + QStringLiteral("/x.png")), qRgb(255, 255, 255));
}

TEST_F(ReportEngineTest, PdfCarriesTheChineseTextAndItsFont)
{
    if (!haveTool(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    TReport r;
    r.setTemplate(documentTemplate(QString()));
    r.setDataSet(kDs, goodsRows(3));
    // The value looks like markup, a page built-in and script; the PDF must show it as plain text.
    r.setVariable(QStringLiteral("comName"), QStringLiteral("<b>华联</b> [Page#] 'x'+1"));
    const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
    QString err;
    ASSERT_TRUE(r.exportPdf(pdf, &err)) << err.toStdString();
    const QStringList pages = pdfPagesText(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().contains(QStringLiteral("<b>华联</b> [Page#] 'x'+1")));
    EXPECT_TRUE(pages.first().contains(QStringLiteral("商品3")));
    // The quantities of the three rows sum to 1 + 2 + 3 = 6.
    EXPECT_TRUE(pages.first().contains(QStringLiteral("合计 6")));
    // Spaces are ignored when comparing, because the text that pdftotext extracts may space the
    // Chinese characters differently.
    EXPECT_TRUE(containsIgnoringSpaces(pages.first(), QStringLiteral("第 1 页 / 共 1 页"))) << pages.first().toStdString();
    // A file that cannot be written is reported, not claimed as done.
    err.clear();
    EXPECT_FALSE(r.exportPdf(dir.filePath(QStringLiteral("no/such/folder/doc.pdf")), &err));
    EXPECT_TRUE(err.contains(QStringLiteral("doc.pdf"))) << err.toStdString();
    if (haveTool(QStringLiteral("pdffonts"))) {
        const ToolRun fonts = runTool(QStringLiteral("pdffonts"), {pdf});
        // pdffonts prints one line per font; in that line the " yes " column marks a font as
        // embedded.
        const QString line = fonts.out.split(u'\n').filter(QStringLiteral("WenQuanYi")).value(0);
        ASSERT_FALSE(line.isEmpty()) << fonts.out.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "the font is embedded: " << line.toStdString();
    }
}
