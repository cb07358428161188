/*
 * Tests the report template model. It checks that the model writes to XML and reads back
 * unchanged, that the shipped template files load, save and load again to the same content and
 * bytes, and that malformed input is refused with an error naming the problem. It also checks the
 * report catalog entries, meaning their data sets, variables, buttons and groups, and the blank
 * template made for a catalog file. Comparisons use the template's equality operator together with
 * byte comparison of the serialized output.
 */
#include "platform/report/reportcatalog.h"
#include "platform/report/reportlayouts.h"
#include "platform/report/reporttemplate.h"
#include "reporttesthelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A template that sets every attribute away from its default, so that a field the writer or
// the reader forgets shows up as a difference.
TRptTemplate richTemplate()
{
    TRptTemplate t;
    // The title mixes angle brackets, an ampersand and quotes, so the writer must escape them and
    // the reader must restore them exactly.
    t.title = QStringLiteral("测试 <报表> & \"引号\"");
    t.page.paper = QStringLiteral("custom");
    t.page.width = 241;
    t.page.height = 139.7;
    t.page.landscape = true;
    t.page.left = 5.5;
    t.page.top = 6;
    t.page.right = 7.25;
    t.page.bottom = 8;
    t.page.fontFamily = QStringLiteral("DejaVu Sans");
    t.page.fontSize = 9.5;
    // The second variable has an empty default, so an empty value must also survive the round
    // trip.
    t.variables << TRptVariable{QStringLiteral("comName"), QStringLiteral("默认 [公司] <b>")} << TRptVariable{QStringLiteral("empty"), QString()};
    // One data set has a field with an empty caption, and a second data set declares no fields at
    // all. Both must come back unchanged.
    t.dataSets << TRptDataSetDecl{QStringLiteral("frxDBDataset1"),
                                  {TRptField{QStringLiteral("g_sn"), QStringLiteral("商品编号"), QStringLiteral("text")},
                                   TRptField{QStringLiteral("jh_sl"), QString(), QStringLiteral("number")},
                                   TRptField{QStringLiteral("j_jhrq"), QStringLiteral("日期"), QStringLiteral("date")}}}
                << TRptDataSetDecl{QStringLiteral("rktjb"), {}};

    TRptObject text;
    text.name = QStringLiteral("txt1");
    text.x = 1.25;
    text.y = 2.5;
    text.w = 33.3;
    text.h = 7.1;
    // A newline, a double space, markup characters and embedded tags in the body test that
    // whitespace and escaping are kept in element text.
    text.text = QStringLiteral("第一行 [comName]\n第二行  两个空格 & <tag> [frxDBDataset1.\"g_sn\"]");
    text.fontFamily = QStringLiteral("DejaVu Serif");
    text.fontSize = 12.5;
    text.bold = text.italic = text.underline = true;
    text.hAlign = TRptHAlign::Right;
    text.vAlign = TRptVAlign::Bottom;
    text.wordWrap = text.shrinkToFit = true;
    text.format = QStringLiteral("num:3:sep");
    text.color = QColor(0x12, 0x34, 0x56);
    text.fill = QColor(0xAB, 0xCD, 0xEF);
    // The frame has a mix of true and false sides and a non-default width, so a swapped side or a
    // dropped width changes equality.
    text.frame = TRptFrame{true, false, true, false, 0.35};
    TRptObject line;
    line.type = TRptObjectType::Line;
    line.x = 0;
    line.y = 3;
    // The line has a negative width, so the reader must accept a signed extent instead of
    // rejecting it or taking its absolute value.
    line.w = -20;
    line.h = 4;
    line.lineWidth = 0.6;
    line.dashed = true;
    line.color = Qt::red;
    TRptObject rect;
    rect.type = TRptObjectType::Rect;
    rect.fill = Qt::yellow;
    // The rectangle has a zero line width with a fill, which covers a zero value that still has to
    // be written out.
    rect.lineWidth = 0;
    TRptObject image;
    image.type = TRptObjectType::Image;
    image.text = QStringLiteral("picture/[frxDBDataset1.\"g_sn\"].jpg");
    image.keepAspect = false;
    TRptObject code;
    code.type = TRptObjectType::Barcode;
    code.text = QStringLiteral("[frxDBDataset1.\"g_sn\"]");
    code.barcodeType = QStringLiteral("ean13");
    code.showText = false;
    code.fontFamily = QStringLiteral("DejaVu Sans");

    TRptBand header;
    header.type = TRptBandType::PageHeader;
    header.height = 22.5;
    header.objects << text << line << rect << image << code;
    TRptBand data;
    data.type = TRptBandType::MasterData;
    data.height = 6.5;
    data.dataSet = QStringLiteral("frxDBDataset1");
    // Rows per page is stored as a parameter reference string, not as a number.
    data.rowsPerPage = QStringLiteral("param:cs_cs006");
    data.objects << text;
    TRptBand footer;
    footer.type = TRptBandType::PageFooter;
    footer.height = 5;
    TRptBand title;
    title.type = TRptBandType::ReportTitle;
    title.height = 9;
    TRptBand summary;
    summary.type = TRptBandType::Summary;
    summary.height = 11;
    TRptBand colHeader;
    colHeader.type = TRptBandType::ColumnHeader;
    colHeader.height = 8;
    // Out of page order on purpose: the reader puts bands in order.
    t.bands << footer << data << header << summary << title << colHeader;
    // The parsed template comes back in band order, so the source is sorted too; otherwise the ==
    // checks would fail on order alone.
    t.sortBands();
    return t;
}

// Gives an empty array when the file cannot be opened, so a missing file compares as empty and
// does not throw.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ReportTemplate, EveryAttributeSurvivesSaveAndLoad)
{
    const TRptTemplate t = richTemplate();
    TRptTemplate back;
    QString err;
    // The err output explains a parse failure; ASSERT stops the test before the comparisons use a
    // half-filled template.
    ASSERT_TRUE(parseTemplate(serializeTemplate(t), &back, &err)) << err.toStdString();
    EXPECT_TRUE(back == t);
    ASSERT_NE(back.band(TRptBandType::PageHeader), nullptr);
    EXPECT_EQ(back.band(TRptBandType::PageHeader)->objects.size(), 5);
    EXPECT_EQ(back.band(TRptBandType::PageHeader)->objects.first().text, t.band(TRptBandType::PageHeader)->objects.first().text);
    // Writing the reloaded template must give the same bytes as writing the source, which proves
    // the serializer is deterministic.
    EXPECT_EQ(serializeTemplate(back), serializeTemplate(t));

    // Label grids have their own attributes (columns, rows, label size, gaps), so they get a
    // separate round trip.
    TRptTemplate labels;
    TRptBand grid;
    grid.type = TRptBandType::LabelData;
    grid.dataSet = QStringLiteral("frxDBDataset1");
    grid.columns = 4;
    grid.rows = 11;
    grid.labelWidth = 48.5;
    grid.labelHeight = 25.4;
    grid.gapX = 1.5;
    grid.gapY = 0.5;
    labels.bands << grid;
    labels.sortBands();
    ASSERT_TRUE(parseTemplate(serializeTemplate(labels), &back, &err)) << err.toStdString();
    EXPECT_TRUE(back == labels);
    // The grid page height is rows × label height plus the gaps between rows: 11 × 25.4 + 10 × 0.5
    // = 284.4. Columns and the horizontal gap do not affect it.
    EXPECT_DOUBLE_EQ(back.bands.first().pageHeight(), 11 * 25.4 + 10 * 0.5);
}

TEST(ReportTemplate, ShippedTemplatesLoadSaveLoadUnchanged)
{
    const QDir dir(shippedTemplateDir());
    const QStringList files = dir.entryList({QStringLiteral("*.fr3")}, QDir::Files);
    // The number of .fr3 files on disk must equal the shipped list, so an extra or missing file is
    // caught before the loop.
    ASSERT_EQ(files.size(), shippedReportFiles().size());
    QTemporaryDir tmp;
    for (const QString& f : files) {
        TRptTemplate first;
        QString err;
        ASSERT_EQ(loadTemplateFile(dir.filePath(f), &first, &err), TRptLoadStatus::Loaded) << f.toStdString() << err.toStdString();
        const QString copy = tmp.filePath(f);
        ASSERT_TRUE(saveTemplateFile(copy, first, &err)) << err.toStdString();
        TRptTemplate second;
        ASSERT_EQ(loadTemplateFile(copy, &second, &err), TRptLoadStatus::Loaded) << err.toStdString();
        EXPECT_TRUE(second == first) << f.toStdString();
        // After one load and save, saving again must give identical bytes. The first save may
        // normalize the file, but after that the output must be stable.
        const QByteArray once = readAll(copy);
        ASSERT_TRUE(saveTemplateFile(copy, second, &err));
        EXPECT_EQ(readAll(copy), once) << f.toStdString();
    }
}

TEST(ReportTemplate, ShippedDocumentsBindTheirDataAndVariables)
{
    for (const QString& f : shippedReportFiles()) {
        TRptTemplate t;
        QString err;
        ASSERT_EQ(loadTemplateFile(QDir(shippedTemplateDir()).filePath(f), &t, &err), TRptLoadStatus::Loaded) << f.toStdString();
        const TReportTemplateInfo* info = findReportTemplate(f);
        ASSERT_NE(info, nullptr) << f.toStdString();
        // Each shipped file must have a data band, and that band must bind the data set named in
        // the catalog.
        ASSERT_NE(t.dataBand(), nullptr) << f.toStdString();
        EXPECT_EQ(t.dataBand()->dataSet, info->dataSet) << f.toStdString();
        // Every variable the print handler sets is declared, so the designer lists them all.
        for (const QString& v : info->variables)
            EXPECT_GE(t.variableIndex(v), 0) << f.toStdString() << " " << v.toStdString();
    }
}

TEST(ReportTemplate, BrokenTemplatesAreRefusedWithTheLine)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report version=\"1\">\n";
    struct Case
    {
        const char* name;
        QByteArray xml;
        const char16_t* mentions;
    };
    const Case cases[] = {
        {"unknown element in a band", head + "<Bands>\n<PageHeader height=\"10\">\n<Chart x=\"1\"/>\n</PageHeader>\n</Bands>\n</Report>", u"第 5 行"},
        {"unknown element at the top", head + "<Script>alert(1)</Script>\n</Report>", u"<Script>"},
        {"unknown attribute", head + "<Page paper=\"A4\" onload=\"x\"/>\n</Report>", u"onload"},
        {"malformed xml", head + "<Bands>\n<PageHeader height=\"10\">\n</Bands>\n</Report>", u"XML"},
        {"truncated file", head + "<Bands>\n<PageHeader height=\"10\">\n<Text x=\"1\">abc", u"XML"},
        {"not a template", "<html><body/></html>", u"<html>"},
        {"empty file", "", u"报表模板"},
        {"other version", "<Report version=\"2\"/>", u"版本"},
        {"bad number", head + "<Bands>\n<PageHeader height=\"ten\"/>\n</Bands>\n</Report>", u"ten"},
        {"band twice", head + "<Bands>\n<PageFooter height=\"5\"/>\n<PageFooter height=\"5\"/>\n</Bands>\n</Report>", u"重复"},
        {"two data bands", head + "<Bands>\n<MasterData height=\"5\" dataSet=\"a\"/>\n<LabelData dataSet=\"a\" columns=\"2\" rows=\"2\" labelWidth=\"10\" labelHeight=\"10\"/>\n</Bands>\n</Report>", u"数据区"},
        {"unknown format", head + "<Bands>\n<Summary height=\"5\"><Text format=\"eval\">x</Text></Summary>\n</Bands>\n</Report>", u"eval"},
        {"unknown barcode type", head + "<Bands>\n<Summary height=\"5\"><Barcode type=\"qr\">x</Barcode></Summary>\n</Bands>\n</Report>", u"qr"},
        {"element inside text", head + "<Bands>\n<Summary height=\"5\"><Text>a<b>x</b></Text></Summary>\n</Bands>\n</Report>", u"Text"},
        {"unknown paper", head + "<Page paper=\"A7\"/>\n</Report>", u"A7"},
        {"margins eat the paper", head + "<Page paper=\"A4\" left=\"150\" right=\"100\"/>\n</Report>", u"页边距"},
        {"bad rows per page", head + "<Bands>\n<MasterData height=\"5\" dataSet=\"a\" rowsPerPage=\"ten\"/>\n</Bands>\n</Report>", u"每页行数"},
    };
    for (const Case& c : cases) {
        TRptTemplate t;
        QString err;
        EXPECT_FALSE(parseTemplate(c.xml, &t, &err)) << c.name;
        // Checks a substring only, so the exact wording of the message can change as long as it
        // still names the problem.
        EXPECT_TRUE(err.contains(QString::fromUtf16(c.mentions))) << c.name << ": " << err.toStdString();
    }
}

TEST(ReportTemplate, LoadReportsMissingAndInvalidFilesWithoutTouchingThem)
{
    QTemporaryDir tmp;
    TRptTemplate t;
    t.title = QStringLiteral("unchanged");
    QString err;
    // A missing file returns Missing with the file name in the message and leaves the target
    // template untouched.
    EXPECT_EQ(loadTemplateFile(tmp.filePath(QStringLiteral("nothing.fr3")), &t, &err), TRptLoadStatus::Missing);
    EXPECT_TRUE(err.contains(QStringLiteral("nothing.fr3")));
    EXPECT_EQ(t.title, QStringLiteral("unchanged"));

    const QString bad = tmp.filePath(QStringLiteral("bad.fr3"));
    // The XML is well formed but has an unknown element, so loading returns Invalid rather than
    // Missing.
    const QByteArray junk = "<Report version=\"1\"><Bands><Foo/></Bands></Report>";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    EXPECT_EQ(loadTemplateFile(bad, &t, &err), TRptLoadStatus::Invalid);
    EXPECT_TRUE(err.contains(QStringLiteral("bad.fr3")) && err.contains(QStringLiteral("Foo")));
    EXPECT_EQ(t.title, QStringLiteral("unchanged"));
    // A failed load must not rewrite or truncate the file on disk.
    EXPECT_EQ(readAll(bad), junk);
}

TEST(ReportTemplate, CatalogHoldsTheDesignerButtonsInOrder)
{
    // Counts only entries that have a button label; catalog entries without a button are still
    // checked for unique file names.
    int buttons = 0;
    QStringList files;
    for (const TReportTemplateInfo& i : reportTemplateCatalog()) {
        if (!i.button.isEmpty())
            ++buttons;
        EXPECT_FALSE(files.contains(i.file)) << i.file.toStdString();
        files << i.file;
    }
    EXPECT_EQ(buttons, 79);
    // Groups are compared as an ordered list, so a change in order fails the test as well.
    EXPECT_EQ(reportTemplateGroups(), (QStringList{QStringLiteral("表单类"), QStringLiteral("入库管理类"), QStringLiteral("往来账款类"),
                                                   QStringLiteral("统计报表类"), QStringLiteral("库存管理类"), QStringLiteral("系统设置类"),
                                                   QStringLiteral("出库管理类")}));
    struct Case
    {
        const char16_t* file;
        const char16_t* dataSet;
        const char16_t* variable;
    };
    const Case cases[] = {
        {u"cgjh.fr3", u"frxDBDataset1", u"ghsName"},   {u"spxs4.fr3", u"frxDBDataset1", u"ljqkje"},
        {u"rktjb.fr3", u"rktjb", u"date1"},            {u"spxsdjb.fr3", u"spxsdjb", u"bTitle"},
        {u"yshzb.fr3", u"frxDBDataset2", u"date2"},    {u"ysyfskd.fr3", u"ysyfkd", u"ysyfje"},
        {u"spxx.fr3", u"frxDB_Goods", u"goodsclass"},  {u"fhdzd.fr3", u"fhdzd", u"title"},
        {u"kcpdd.fr3", u"frxDBDataset1", u"jhDate"},   {u"scrkd.fr3", u"frxDBDataset1", u"deName"},
    };
    for (const Case& c : cases) {
        const TReportTemplateInfo* i = findReportTemplate(QString::fromUtf16(c.file));
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->dataSet, QString::fromUtf16(c.dataSet));
        EXPECT_TRUE(i->variables.contains(QString::fromUtf16(c.variable)));
    }
    // The three pairs that are easily confused.
    const auto fileOf = [](const char16_t* caption) {
        for (const TReportTemplateInfo& i : reportTemplateCatalog())
            if (i.caption == QString::fromUtf16(caption))
                return i.file;
        return QString();
    };
    EXPECT_EQ(fileOf(u"次品返工单"), QStringLiteral("sctkd.fr3"));
    EXPECT_EQ(fileOf(u"生产入库单"), QStringLiteral("scrkd.fr3"));
    EXPECT_EQ(fileOf(u"销售单(不含售价)"), QStringLiteral("spxs4.fr3"));
    EXPECT_EQ(fileOf(u"顾客退货单(不含售价)"), QStringLiteral("xsth4.fr3"));
    EXPECT_EQ(fileOf(u"采购入库单(无进价)"), QStringLiteral("cgjh2.fr3"));
    EXPECT_EQ(fileOf(u"采购退货单(无进价)"), QStringLiteral("cgth2.fr3"));
}

TEST(ReportTemplate, NewReportCarriesDataSetAndVariables)
{
    // A new template for a catalog file starts as portrait A4 with 10 mm margins and a 10 pt font.
    // It declares that file's data set, binds it to the data band and declares its print
    // variables.
    const TRptTemplate t = newReportTemplate(QStringLiteral("spxsdjb.fr3"));
    EXPECT_EQ(t.page.paper, QStringLiteral("A4"));
    EXPECT_FALSE(t.page.landscape);
    EXPECT_DOUBLE_EQ(t.page.left, 10);
    EXPECT_DOUBLE_EQ(t.page.bottom, 10);
    EXPECT_DOUBLE_EQ(t.page.fontSize, 10);
    ASSERT_EQ(t.dataSets.size(), 1);
    EXPECT_EQ(t.dataSets.first().name, QStringLiteral("spxsdjb"));
    ASSERT_NE(t.dataBand(), nullptr);
    EXPECT_EQ(t.dataBand()->dataSet, QStringLiteral("spxsdjb"));
    EXPECT_GE(t.variableIndex(QStringLiteral("bTitle")), 0);
    EXPECT_GE(t.variableIndex(QStringLiteral("date1")), 0);
    // It is a valid template: it saves and reads back unchanged.
    TRptTemplate back;
    QString err;
    ASSERT_TRUE(parseTemplate(serializeTemplate(t), &back, &err)) << err.toStdString();
    EXPECT_TRUE(back == t);
}
