// Real documents, posted by the core routines, printed through the shipped templates to PDF and
// read back as text.
#include "test_ledger_fixture.h"

#include "core/common/capital.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/reports/printhelpers.h"
#include "core/admin/session.h"
#include "platform/barcode/barcode.h"
#include "platform/report/report.h"
#include "platform/report/reportlayouts.h"
#include "reporttesthelpers.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

// Company name written into jxc_company in SetUp; the tests expect it on every printed page.
const QString kCompany = QStringLiteral("杭州华联五金商贸有限公司");

// A goods code paired with its name, both kept as UTF-16 literals.
struct Goods
{
    const char16_t* sn;
    const char16_t* name;
};
// The three goods created in SetUp. expectGoods looks for all of their names, and the sale test
// cycles through them by index.
const Goods kGoods[] = {
    {u"A001", u"不锈钢内六角螺丝"},
    {u"A002", u"镀锌平垫片M8"},
    {u"A003", u"尼龙自锁螺母"},
};

class ReportDocumentsTest : public LedgerTest
{
protected:
    // Builds the ledger every test prints from. It sets the company, adds three goods with a spec
    // and a colour, one supplier and one customer, and gives each goods an opening of 500 units.
    // It also places the shipped templates where the program looks for them.
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Every test here reads PDFs back through pdftotext, so the whole fixture is skipped when
        // the tool is absent.
        if (!haveTool(QStringLiteral("pdftotext")))
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        // The company row is changed directly, so loadSystemParameters must run after it for the
        // globals read later to hold the new values.
        execSql(QStringLiteral("update jxc_company set c_name=?,c_tele=?,c_lxr=?,c_address=?"),
                {kCompany, QStringLiteral("0571-88886666"), QStringLiteral("陈经理"), QStringLiteral("杭州市拱墅区莫干山路100号")});
        loadSystemParameters();
        for (const Goods& g : kGoods) {
            addGoods(QString::fromUtf16(g.sn), QString::fromUtf16(g.name));
            // Every goods gets the same spec and colour.
            execSql(QStringLiteral("update jxc_goods set gg_name='M8*30',color_name='银色' where g_sn=?"), {QString::fromUtf16(g.sn)});
        }
        addSupplier(QStringLiteral("200001"), QStringLiteral("宁波紧固件制造厂"));
        addCustomer(QStringLiteral("300001"), QStringLiteral("余杭建材市场王记"), QStringLiteral("杭州市余杭区"));
        // Openings are dated 60 days back at costs 10, 0.5 and 100, so later documents have stock
        // on hand and a cost to carry.
        addOpening(QStringLiteral("A001"), dayText(-60), 500, 10);
        addOpening(QStringLiteral("A002"), dayText(-60), 500, 0.5);
        addOpening(QStringLiteral("A003"), dayText(-60), 500, 100);
        // The program reads its templates from report/ of the program folder.
        QDir().mkpath(programPath(QStringLiteral("report")));
        // QFile::copy does not overwrite an existing file, so each copy succeeds only into a
        // report folder that does not yet hold that file.
        for (const QString& f : shippedReportFiles())
            ASSERT_TRUE(QFile::copy(QDir(shippedTemplateDir()).filePath(f), programPath(QStringLiteral("report/") + f))) << f.toStdString();
    }

    // 3 x 12.50 + 10 x 0.85 + 2 x 128 = 302.00
    static QList<DocLine> threeLines()
    {
        // Quantities 3, 10 and 2 sum to the 15 that the totals row is checked for.
        return {DocLine(QStringLiteral("A001"), 3, 12.5), DocLine(QStringLiteral("A002"), 10, 0.85),
                DocLine(QStringLiteral("A003"), 2, 128)};
    }
    // Same sum as threeLines, worked out here: 37.5 + 8.5 + 256 = 302.
    static double threeLinesTotal() { return 3 * 12.5 + 10 * 0.85 + 2 * 128; }

    // Formats an amount with gParams.moneyDecimals() places; with two places, 302 becomes 302.00.
    static QString money(double v) { return QString::number(v, 'f', gParams.moneyDecimals()); }

    // Prints a stored document the way the document windows do and returns the text per page.
    QStringList printDocument(const QString& file, const QString& djh, const QString& linesKind, const QString& varsKind,
                              QMap<QString, QString>* varsOut = nullptr)
    {
        // A template that fails to load is recorded as a failure, but the method carries on and
        // still exports.
        TReport r;
        QString err;
        EXPECT_TRUE(r.load(programPath(QStringLiteral("report/") + file), &err)) << err.toStdString();
        // getPrintLinesSql picks the line query from the lines kind. The rows are bound as
        // frxDBDataset1.
        const PrintLinesQuery lines = getPrintLinesSql(djh, linesKind);
        QSqlQuery q = selectRows(lines.sql, lines.args);
        r.setDataSet(QStringLiteral("frxDBDataset1"), q);
        QMap<QString, QString> vars;
        // setPrintVariables fills vars from the stored document; varsOut hands the same map to the
        // caller.
        setPrintVariables(vars, djh, varsKind);
        const bool emptiedFirst = QStringList{QStringLiteral("cgjh"), QStringLiteral("cgth"), QStringLiteral("spxs"), QStringLiteral("xsth")}
                                      .contains(varsKind);
        // clearVariables runs only for the four kinds listed above, and always before
        // setVariables.
        if (emptiedFirst)
            r.clearVariables();
        r.setVariables(vars);
        if (varsOut)
            *varsOut = vars;
        const QString pdf = folder->file(QStringLiteral("tmp-") + file + QStringLiteral(".pdf"));
        EXPECT_TRUE(r.exportPdf(pdf, &err)) << err.toStdString();
        // ORV_REPORT_SAMPLES=<folder> keeps the printed forms for a look with the eyes.
        const QString keep = qEnvironmentVariable("ORV_REPORT_SAMPLES");
        // The kept copy is named after the template without .fr3, followed by the document number;
        // for example, cgjh.fr3 gives cgjh-<djh>.pdf.
        if (!keep.isEmpty())
            QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("%1-%2.pdf").arg(QString(file).remove(QStringLiteral(".fr3")), djh)));
        // Any report warning fails the test, tagged with the template file.
        EXPECT_TRUE(r.warnings().isEmpty()) << file.toStdString() << ": " << r.warnings().join(u';').toStdString();
        return pdfPagesText(pdf);
    }

    // Fails once for each goods whose name is missing, and names that goods in the message.
    static void expectGoods(const QString& text)
    {
        for (const Goods& g : kGoods)
            EXPECT_TRUE(text.contains(QString::fromUtf16(g.name))) << QString::fromUtf16(g.name).toStdString();
    }
};

} // namespace

TEST_F(ReportDocumentsTest, EveryDocumentKindPrintsItsHeaderLinesAndTotals)
{
    // One case for each printed document kind. prices false marks the forms without amounts.
    // partner is null for production and department documents. lineTable and prefix build the
    // column names used to read the stored amounts.
    struct Case
    {
        const char* file;
        const char* linesKind;
        const char* varsKind;
        std::function<QString()> make;
        bool prices;       // amounts are shown
        const char16_t* partner;
        const char* lineTable;
        const char* prefix;  // of the price and amount columns
    };
    // Every make lambda posts the document it creates. bmthd.fr3 first posts an issue three days
    // back, then returns against it two days back. All other documents are dated two days back.
    const QList<Case> cases = {
        {"cgjh.fr3", "CJ", "cgjh", [this] { const QString d = newReceipt(dayText(-2), QStringLiteral("200001"), threeLines()); audit(d); return d; }, true, u"宁波紧固件制造厂", "jxc_jhsp", "jh"},
        {"cgjh2.fr3", "CJ", "cgjh", [this] { const QString d = newReceipt(dayText(-2), QStringLiteral("200001"), threeLines()); audit(d); return d; }, false, u"宁波紧固件制造厂", "jxc_jhsp", "jh"},
        {"cgth.fr3", "CT", "cgth", [this] { const QString d = newPurchaseReturn(dayText(-2), QStringLiteral("200001"), threeLines()); audit(d); return d; }, true, u"宁波紧固件制造厂", "jxc_thsp", "th"},
        {"cgth2.fr3", "CT", "cgth", [this] { const QString d = newPurchaseReturn(dayText(-2), QStringLiteral("200001"), threeLines()); audit(d); return d; }, false, u"宁波紧固件制造厂", "jxc_thsp", "th"},
        {"spxs.fr3", "XS", "spxs", [this] { const QString d = newSale(dayText(-2), QStringLiteral("300001"), threeLines()); audit(d); return d; }, true, u"余杭建材市场王记", "jxc_lsxssp", "ls"},
        {"spxs4.fr3", "XS", "spxs", [this] { const QString d = newSale(dayText(-2), QStringLiteral("300001"), threeLines()); audit(d); return d; }, false, u"余杭建材市场王记", "jxc_lsxssp", "ls"},
        {"xsth.fr3", "XT", "xsth", [this] { const QString d = newSalesReturn(dayText(-2), QStringLiteral("300001"), threeLines()); audit(d); return d; }, true, u"余杭建材市场王记", "jxc_xsthsp", "th"},
        {"xsth4.fr3", "XT", "xsth", [this] { const QString d = newSalesReturn(dayText(-2), QStringLiteral("300001"), threeLines()); audit(d); return d; }, false, u"余杭建材市场王记", "jxc_xsthsp", "th"},
        {"scrkd.fr3", "SC", "scrk", [this] { return auditedProduction(QStringLiteral("SC"), dayText(-2), threeLines()); }, true, nullptr, "jxc_scrksp", "sc"},
        {"sctkd.fr3", "ST", "scrk", [this] { return auditedProduction(QStringLiteral("ST"), dayText(-2), threeLines()); }, true, nullptr, "jxc_scrksp", "sc"},
        {"bmlyd.fr3", "LY", "bmly", [this] { return auditedDeptIssue(dayText(-2), threeLines()); }, true, nullptr, "jxc_bmlysp", "ly"},
        {"bmthd.fr3", "LT", "bmly", [this] {
             const QString issue = auditedDeptIssue(dayText(-3), threeLines());
             return auditedDeptReturn(dayText(-2), issue, threeLines());
         }, true, nullptr, "jxc_bmlysp", "ly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString djh = c.make();
        ASSERT_FALSE(djh.isEmpty());
        QMap<QString, QString> vars;
        const QStringList pages = printDocument(QString::fromLatin1(c.file), djh, QString::fromLatin1(c.linesKind),
                                                QString::fromLatin1(c.varsKind), &vars);
        // Three lines fit on one page, so a second page would mean the layout overflowed.
        ASSERT_EQ(pages.size(), 1);
        const QString& text = pages.first();
        EXPECT_TRUE(text.contains(kCompany));
        EXPECT_TRUE(text.contains(djh)) << djh.toStdString();
        EXPECT_TRUE(text.contains(dayText(-2)));
        expectGoods(text);
        if (c.partner) {
            EXPECT_TRUE(text.contains(QString::fromUtf16(c.partner)));
        }
        // Quantities: 3 + 10 + 2 in the totals row.
        EXPECT_TRUE(text.contains(QString::number(15.0, 'f', gParams.qtyDecimals())));
        // The amounts the document holds (department documents carry the goods' cost, not the
        // price typed).
        const QString p = QString::fromLatin1(c.prefix);
        const QString table = QString::fromLatin1(c.lineTable);
        // The prefix and table fill the query. For example, "jh" and "jxc_jhsp" give select
        // sum(jh_zje) from jxc_jhsp where gl_djh=?.
        const QString total = money(getSqlDouble(QStringLiteral("select sum(%1_zje) from %2 where gl_djh=?").arg(p, table), {djh}));
        // Price of the line with the lowest id.
        const QString firstPrice = money(getSqlDouble(QStringLiteral("select %1_dj from %2 where gl_djh=? order by id limit 1").arg(p, table), {djh}));
        const QString capitals = getCapitalAmount(total);
        ASSERT_FALSE(capitals.isEmpty());
        // On forms with prices, the total, the first price and the capitals must all appear.
        if (c.prices) {
            EXPECT_TRUE(text.contains(total)) << "total " << total.toStdString();
            EXPECT_TRUE(text.contains(firstPrice));
            // In capitals: from the document's variables where the print handler sets them,
            // else the lines' total turned into words by the template.
            const QString shown = vars.value(QStringLiteral("yf"), capitals);
            EXPECT_FALSE(shown.isEmpty());
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
            EXPECT_TRUE(shown.endsWith(capitals)) << shown.toStdString() << " / " << capitals.toStdString();
        } else {
            // On forms without prices, none of the three may appear.
            EXPECT_FALSE(text.contains(firstPrice)) << "no price on this form";
            EXPECT_FALSE(text.contains(total)) << "no amount on this form";
            EXPECT_FALSE(text.contains(capitals));
        }
    }
}

TEST_F(ReportDocumentsTest, LongGoodsNamesStayWholeAndReadableInTheirColumn)
{
    // Names as long as the goods table allows in practice, on the forms with and without prices.
    const QString longName = QStringLiteral("不锈钢六角法兰面自锁螺母带尼龙圈国标GB6187热镀锌加厚型");
    // Changes goods A001 only. The receipts below still use threeLines, so the long name prints as
    // the first line.
    execSql(QStringLiteral("update jxc_goods set g_name=?,gg_name=? where g_sn='A001'"),
            {longName, QStringLiteral("M10*1.25细牙")});
    struct Case
    {
        const char* file;
        const char* kind;
        // Column bounds in millimetres, turned into PDF points through ptPerMm; the two forms
        // place the name column differently.
        double nameLeft;  // the name column, millimetres from the paper's left edge
        double nameRight;
    };
    const Case cases[] = {{"cgjh.fr3", "cgjh", 44, 88}, {"cgjh2.fr3", "cgjh", 46, 102}};
    // 72 points to the inch over 25.4 mm gives about 2.835. For example, 44 mm to 88 mm becomes
    // about 124.7 to 249.4 points.
    const double ptPerMm = 72 / 25.4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case prints its own newly posted receipt.
        const QString djh = newReceipt(dayText(-2), QStringLiteral("200001"), threeLines());
        audit(djh);
        const QStringList pages = printDocument(QString::fromLatin1(c.file), djh, QStringLiteral("CJ"), QString::fromLatin1(c.kind));
        ASSERT_EQ(pages.size(), 1) << "a long name keeps its row height";
        const QString pdf = folder->file(QStringLiteral("tmp-") + QString::fromLatin1(c.file) + QStringLiteral(".pdf"));
        const QList<PdfWord> words = pdfFirstPageWords(pdf);
        // The name's row: from its first word down one row of 7 mm.
        double rowTop = -1;
        // The row's top is the first word longer than one character that starts the long name.
        // Single characters are skipped because one character can match elsewhere on the page.
        for (const PdfWord& w : words)
            if (rowTop < 0 && w.text.size() > 1 && longName.startsWith(w.text))
                rowTop = w.yMin;
        ASSERT_GE(rowTop, 0) << "the name is not printed";
        QString shown;
        double smallest = 1e9;
        for (const PdfWord& w : words) {
            // Keeps only the words inside the column, with 1 point of slack on the left. It also
            // keeps only words between 3 points above the row top and 3 points short of 7 mm below
            // it, and only pieces of the name.
            if (w.xMin < c.nameLeft * ptPerMm - 1 || w.xMin > c.nameRight * ptPerMm || w.yMin < rowTop - 3 ||
                w.yMin > rowTop + 7 * ptPerMm - 3 || !longName.contains(w.text))
                continue;
            shown += w.text;
            smallest = std::min(smallest, w.yMax - w.yMin);
            // A word's right edge may pass the column edge by at most half a point.
            EXPECT_LE(w.xMax, c.nameRight * ptPerMm + 0.5) << "cut off at the column's edge: " << w.text.toStdString();
        }
        // The pieces, joined in the order extracted, must rebuild the whole name, so a wrap may
        // not drop or repeat any part.
        EXPECT_EQ(shown, longName);
        // The shortest word box must be at least 7 points tall.
        EXPECT_GE(smallest, 7.0) << "type too small to read";
    }
}

TEST_F(ReportDocumentsTest, StocktakingPrintsCountedBookAndDifference)
{
    // The counts are 480, 505 and 500 against 500 of each on the books, posted the day before.
    const QString djh = auditedStocktaking(dayText(-1), {DocLine(QStringLiteral("A001"), 480), DocLine(QStringLiteral("A002"), 505),
                                                         DocLine(QStringLiteral("A003"), 500)});
    const QStringList pages = printDocument(QStringLiteral("kcpdd.fr3"), djh, QStringLiteral("PD"), QStringLiteral("kcpd"));
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages.first();
    EXPECT_TRUE(text.contains(kCompany));
    EXPECT_TRUE(text.contains(djh));
    expectGoods(text);
    const int q = gParams.qtyDecimals();
    // Book 3 x 500 = 1500 and counted 480 + 505 + 500 = 1485 give a total difference of -15. The
    // -20 is the A001 line, 480 - 500.
    EXPECT_TRUE(text.contains(QString::number(1500.0, 'f', q)));  // book
    EXPECT_TRUE(text.contains(QString::number(1485.0, 'f', q)));  // counted
    EXPECT_TRUE(text.contains(QString::number(-15.0, 'f', q)));   // difference
    EXPECT_TRUE(text.contains(QString::number(-20.0, 'f', q)));
}

TEST_F(ReportDocumentsTest, TwentyThreeSaleLinesAtTenRowsAPageGiveThreePages)
{
    // Sets cs_cs005 to 10, the rows per page that the test's name gives.
    setParam(QStringLiteral("cs_cs005"), QStringLiteral("10"));
    QList<DocLine> lines;
    for (int i = 0; i < 23; ++i)
        lines << DocLine(QString::fromUtf16(kGoods[i % 3].sn), i + 1, 2);
    const QString djh = newSale(dayText(-1), QStringLiteral("300001"), lines);
    audit(djh);
    QMap<QString, QString> vars;
    const QStringList pages = printDocument(QStringLiteral("spxs.fr3"), djh, QStringLiteral("XS"), QStringLiteral("spxs"), &vars);
    // 23 lines at 10 a page split into 10, 10 and 3 rows, so there must be three pages.
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(pages.at(p).contains(kCompany)) << p;
        EXPECT_TRUE(pages.at(p).contains(djh)) << p;
        // Every page carries its own page counter, and the company and document number repeat on
        // every page.
        EXPECT_TRUE(containsIgnoringSpaces(pages.at(p), QStringLiteral("第 %1 页 / 共 3 页").arg(p + 1))) << p;
        // The total text may appear on the third page only.
        EXPECT_EQ(containsIgnoringSpaces(pages.at(p), QStringLiteral("合计")), p == 2) << "totals on the last page only";
        expectGoods(pages.at(p));
    }
    // Lines 1-10, 11-20 and 21-23 (each line's quantity is its number).
    const int q = gParams.qtyDecimals();
    EXPECT_TRUE(pages.at(0).contains(QString::number(10.0, 'f', q)));
    EXPECT_FALSE(pages.at(0).contains(QString::number(11.0, 'f', q)));
    EXPECT_TRUE(pages.at(1).contains(QString::number(20.0, 'f', q)));
    EXPECT_TRUE(pages.at(2).contains(QString::number(23.0, 'f', q)));
    // Totals: 276 pieces for 552.00, and the amount in capitals.
    EXPECT_TRUE(pages.at(2).contains(QString::number(276.0, 'f', q)));
    EXPECT_TRUE(pages.at(2).contains(money(552)));
    ASSERT_FALSE(vars.value(QStringLiteral("yf")).isEmpty());
    EXPECT_TRUE(pages.at(2).contains(vars.value(QStringLiteral("yf"))));
}

TEST_F(ReportDocumentsTest, BuiltInSalesLayoutPrintsWhenNoTemplateCanBeRead)
{
    const QString djh = newSale(dayText(-1), QStringLiteral("300001"), threeLines());
    audit(djh);
    // Deleting the copied template makes load fail, so the built-in layout is the only template
    // left.
    QFile::remove(programPath(QStringLiteral("report/spxs.fr3")));
    TReport r;
    EXPECT_FALSE(r.load(programPath(QStringLiteral("report/spxs.fr3"))));
    // The built-in template receives the same dataset name and variables as the shipped one;
    // clearVariables is not called here.
    r.setTemplate(builtinSalesTemplate());
    const PrintLinesQuery lines = getPrintLinesSql(djh, QStringLiteral("XS"));
    QSqlQuery q = selectRows(lines.sql, lines.args);
    r.setDataSet(QStringLiteral("frxDBDataset1"), q);
    QMap<QString, QString> vars;
    setPrintVariables(vars, djh, QStringLiteral("spxs"));
    r.setVariables(vars);
    const QString pdf = folder->file(QStringLiteral("builtin.pdf"));
    ASSERT_TRUE(r.exportPdf(pdf));
    const QString text = pdfPagesText(pdf).join(QString());
    EXPECT_TRUE(text.contains(QStringLiteral("商品销售单")));
    EXPECT_TRUE(text.contains(kCompany));
    EXPECT_TRUE(text.contains(QStringLiteral("余杭建材市场王记")));
    EXPECT_TRUE(text.contains(dayText(-1)));
    EXPECT_TRUE(text.contains(djh));
    expectGoods(text);
    // The capitals are those of 302.00, the three lines' total.
    EXPECT_TRUE(text.contains(getCapitalAmount(money(threeLinesTotal()))));
}

TEST_F(ReportDocumentsTest, BarcodeLabelsScanBackToTheGoodsBarcodes)
{
    if (!haveTool(QStringLiteral("zbarimg")) || !haveTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm is not installed";
    // A001 and A003 get numeric codes and A002 an alphanumeric one; the expected symbology at the
    // end follows from these.
    execSql(QStringLiteral("update jxc_goods set g_sptm='6901234567892',g_sj=9.9 where g_sn='A001'"));
    execSql(QStringLiteral("update jxc_goods set g_sptm='HW-M8-0002',g_sj=0.3 where g_sn='A002'"));
    execSql(QStringLiteral("update jxc_goods set g_sptm='692345678901',g_sj=2 where g_sn='A003'"));
    // The label rows as the barcode window writes them: one per copy.
    execSql(QStringLiteral("delete from jxc_txm"));
    // HW-M8-0002 is inserted twice, so its goods gets two labels.
    for (const char* code : {"6901234567892", "HW-M8-0002", "HW-M8-0002", "692345678901"})
        execSql(QStringLiteral("insert into jxc_txm (tm_code) values (?)"), {QString::fromLatin1(code)});
    // The join matches labels to goods by barcode, in insertion order.
    QSqlQuery q = selectRows(QStringLiteral("select a.*,b.g_sn,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sj from jxc_txm a,"
                                            "jxc_goods b where a.tm_code=b.g_sptm order by a.id"));
    TReport r;
    ASSERT_TRUE(r.load(programPath(QStringLiteral("report/txm.fr3"))));
    r.setDataSet(QStringLiteral("frxDBDataset1"), q);
    const QString pdf = folder->file(QStringLiteral("labels.pdf"));
    ASSERT_TRUE(r.exportPdf(pdf));
    if (!qEnvironmentVariable("ORV_REPORT_SAMPLES").isEmpty())
        QFile::copy(pdf, QDir(qEnvironmentVariable("ORV_REPORT_SAMPLES")).filePath(QStringLiteral("txm.pdf")));
    const QString text = pdfPagesText(pdf).join(QString());
    EXPECT_EQ(text.count(QStringLiteral("不锈钢内六角螺丝")), 1);
    // Name counts of 1, 2 and 1 follow the four rows inserted.
    EXPECT_EQ(text.count(QStringLiteral("镀锌平垫片M8")), 2) << "one label per copy";
    EXPECT_EQ(text.count(QStringLiteral("尼龙自锁螺母")), 1);
    // pdftoppm renders at 300 dpi into one PNG, with -singlefile so the name carries no page
    // suffix. -H 1400 crops to the top 1400 pixels, about 118.5 mm of the sheet.
    const ToolRun png = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                              QStringLiteral("-singlefile"), QStringLiteral("-H"), QStringLiteral("1400"),
                                                              pdf, folder->file(QStringLiteral("labels"))});
    ASSERT_EQ(png.exitCode, 0);
    // The top of the sheet holds every label (zbarimg reports a symbol found twice in one image
    // once).
    QStringList scanned = decodeBarcodes(folder->file(QStringLiteral("labels.png")));
    // Sorting and removing duplicates turns the repeated label's two hits into one entry and puts
    // the list in the order given below.
    scanned.sort();
    scanned.removeDuplicates();
    // The 13-digit and alphanumeric codes come back as given. The 12-digit code is expected with
    // its EAN-13 check digit appended.
    EXPECT_EQ(scanned, (QStringList{QStringLiteral("CODE-128:HW-M8-0002"), QStringLiteral("EAN-13:6901234567892"),
                                    QStringLiteral("EAN-13:692345678901") + ean13CheckDigit(QStringLiteral("692345678901"))}));
}

TEST_F(ReportDocumentsTest, PriceTagsShowEveryListedGoodsWithItsPrice)
{
    // The short company name is reloaded into gCompany, which the query below binds as company.
    execSql(QStringLiteral("update jxc_company set c_jc=?"), {QStringLiteral("华联五金")});
    loadSystemParameters();
    execSql(QStringLiteral("update jxc_goods set g_sj=18.8,g_sccs='浙江宁波',g_sptm='6901234567892' where g_sn='A001'"));
    execSql(QStringLiteral("update jxc_goods set g_sj=0.35,g_sccs='江苏无锡' where g_sn='A002'"));
    // g_jy=1 puts A003 outside the query's g_jy=0 filter, so it gets no tag.
    execSql(QStringLiteral("update jxc_goods set g_sj=1288,g_jy=1 where g_sn='A003'"));  // disabled: not listed
    // The price-tag rows of all listed goods, as the goods window asks for them.
    QSqlQuery q = selectRows(QStringLiteral("select a.*,b.gc_name,? as company from jxc_goods a,jxc_goodsclass b "
                                            "where a.gc_sn=b.gc_sn and g_sn<>'00000000' and g_jy=0 order by a.g_sn"),
                             {gCompany.c_jc});
    TReport r;
    ASSERT_TRUE(r.load(programPath(QStringLiteral("report/goodsprice.fr3"))));
    r.setDataSet(QStringLiteral("frxDBDataset1"), q);
    const QString pdf = folder->file(QStringLiteral("tags.pdf"));
    ASSERT_TRUE(r.exportPdf(pdf));
    if (!qEnvironmentVariable("ORV_REPORT_SAMPLES").isEmpty())
        QFile::copy(pdf, QDir(qEnvironmentVariable("ORV_REPORT_SAMPLES")).filePath(QStringLiteral("goodsprice.pdf")));
    EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u';').toStdString();
    const QStringList pages = pdfPagesText(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString& text = pages.first();
    // The short name is printed once per tag: two listed goods give two tags.
    EXPECT_EQ(text.count(QStringLiteral("华联五金")), 2) << "one tag per listed goods";
    EXPECT_TRUE(text.contains(QStringLiteral("不锈钢内六角螺丝")));
    EXPECT_TRUE(text.contains(QStringLiteral("镀锌平垫片M8")));
    EXPECT_FALSE(text.contains(QStringLiteral("尼龙自锁螺母")));
    EXPECT_TRUE(text.contains(QStringLiteral("浙江宁波")));
    EXPECT_TRUE(containsIgnoringSpaces(text, QStringLiteral("¥") + money(18.8)));
    EXPECT_TRUE(containsIgnoringSpaces(text, QStringLiteral("¥") + money(0.35)));
    // A003's price 1288 must not appear anywhere on the page.
    EXPECT_FALSE(text.contains(money(1288)));
    if (haveTool(QStringLiteral("zbarimg")) && haveTool(QStringLiteral("pdftoppm"))) {
        const ToolRun png = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                                  QStringLiteral("-singlefile"), QStringLiteral("-H"), QStringLiteral("800"),
                                                                  pdf, folder->file(QStringLiteral("tags"))});
        ASSERT_EQ(png.exitCode, 0);
        // Only A001 was given a barcode here, so exactly one symbol must decode.
        EXPECT_EQ(decodeBarcodes(folder->file(QStringLiteral("tags.png"))), QStringList{QStringLiteral("EAN-13:6901234567892")});
    }
}
