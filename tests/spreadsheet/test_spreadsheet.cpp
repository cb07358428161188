// Reading and writing workbooks: fixtures written by other tools, round trips through our two
// writers, the number and date texts the importers see, and the failures they must report.
#include "common/textrows.h"
#include "platform/spreadsheet/spreadsheet.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds an absolute path into the source tree's fixture folder, so the tests do not depend on the
// working directory.
QString fixture(const QString& name)
{
    return QStringLiteral(ORV_SOURCE_DIR "/tests/spreadsheet/data/") + name;
}

// ---------------------------------------------------------------------------------------------
// Fixture workbooks

struct FixtureCase
{
    // UTF-8 literals, converted with QString::fromUtf8 where they are compared or opened.
    const char* file;
    const char* sheet;
    QStringList fields;
    QList<QStringList> rows;
};

// goods.xlsx and goods.xls hold the same data, so both formats must read to identical texts;
// handmade.xlsx has its own layout.
QList<FixtureCase> fixtureCases()
{
    const QStringList goodsFields = L({"商品编号", "商品名称", "单位", "期初库存", "成本总额", "预设进价", "入库日期", "备注"});
    // The expected texts show the reader's rules: numbers as plain decimals (10, 2.5, -3,
    // 1234567.891), a date alone as yyyy-MM-dd, a date with time adding hh:mm:ss, and an all-empty
    // row kept as empty strings rather than dropped.
    const QList<QStringList> goodsRows = {
        L({"0001", "苹果", "个", "10", "25", "0.00", "2024-03-05", ""}),
        L({"0002", "香蕉 Banana", "", "2.5", "0", "", "2024-03-05 14:30:00", "备注'引号"}),
        L({"", "", "", "", "", "", "", ""}),
        L({"0004", "", "箱", "-3", "1234567.891", "12.5", "", "x"}),
    };
    return {
        {"goods.xlsx", "商品", goodsFields, goodsRows},
        {"goods.xls", "商品", goodsFields, goodsRows},
        {"handmade.xlsx", "导入", L({"编号", "名称 ", "日期", "数量", "备注"}),
         {
             L({"A-1", "  前后空格  ", "2024-03-05", "10", "甲乙"}),
             L({"B-2", "1", "2024-03-06 12:00:00", "2.5", "0"}),
             L({"C-3", "", "18:00:00", "0.001", "#N/A"}),
         }},
    };
}

TEST(SpreadsheetRead, FixtureWorkbooksReadAsTheImportersSeeThem)
{
    for (const auto& c : fixtureCases()) {
        SCOPED_TRACE(c.file);
        TSheetTable t;
        QString error;
        ASSERT_TRUE(readFirstSheet(fixture(QString::fromUtf8(c.file)), t, &error)) << error.toStdString();
        EXPECT_EQ(t.sheetName, QString::fromUtf8(c.sheet));
        EXPECT_EQ(t.fields, c.fields);
        EXPECT_EQ(t.rows, c.rows) << show(t.rows);
        // Every row is padded or cut to the number of header fields, empty row included.
        for (const auto& r : t.rows)
            EXPECT_EQ(r.size(), t.fields.size());
    }
}

// Workbooks as users keep them: the values an importer gets are the cell values, not their
// display (a percent style still gives 0.15, a currency style 1234.5), whatever the styles,
// merges, formulas and sheet order around them.
TEST(SpreadsheetRead, AwkwardWorkbooksGiveTheCellValues)
{
    // names and amounts run in parallel, one entry per data row; e.g. "huge" is kept to 15
    // significant digits as 123456789012346000 and "dateish" reads as date text.
    const QStringList names = L({"big", "huge", "neg", "pct", "cur", "cur2", "acc", "sci", "dateish", "neg0", "negdate"});
    const QStringList amounts = L({"6901234567890", "123456789012346000", "-1234.5", "0.15", "1234.5", "99.9", "5",
                                   "0.00000000015", "2024-03-05", "-0.5", "-1"});
    // Rows 0 to 3 of the formula column: 13802469135780 is the cached result, twice big's
    // 6901234567890; row 1 has no cached result and reads empty; row 2 a text, row 3 an error.
    const QStringList totals = L({"13802469135780", "", "negx", "#DIV/0!"}); // no cached result: empty
    for (const char* file : {"awkward.xlsx", "awkward.xls"}) {
        SCOPED_TRACE(file);
        // The .xls fixture has no 合计 column and lacks the last row (negdate), hence count = 11 - 1
        // = 10 there.
        const bool xlsx = QString::fromUtf8(file).endsWith(QLatin1String("xlsx"));
        TSheetTable t;
        QString error;
        ASSERT_TRUE(readFirstSheet(fixture(QString::fromUtf8(file)), t, &error)) << error.toStdString();
        EXPECT_EQ(t.sheetName, QStringLiteral("导入")); // the sheet listed first, not sheet1.xml
        // the two empty rows above the headers are skipped
        EXPECT_EQ(t.fields, xlsx ? L({"编号", "金额", "比例", "说明", "启用", "合计"}) : L({"编号", "金额", "比例", "说明", "启用"}));
        const int count = xlsx ? names.size() : names.size() - 1;
        ASSERT_EQ(t.rowCount(), count) << show(t.rows);
        for (int r = 0; r < count; ++r) {
            SCOPED_TRACE(names.at(r).toStdString());
            EXPECT_EQ(t.value(r, QStringLiteral("编号")), names.at(r));
            EXPECT_EQ(t.value(r, QStringLiteral("金额")), amounts.at(r));
            EXPECT_EQ(t.rows.at(r).size(), t.fields.size());
        }
        // a merged cell's value is in its first cell only
        EXPECT_EQ(t.value(0, QStringLiteral("比例")), QStringLiteral("合并"));
        EXPECT_EQ(t.value(1, QStringLiteral("比例")), QString());
        EXPECT_EQ(t.value(0, QStringLiteral("启用")), QStringLiteral("1"));
        EXPECT_EQ(t.value(1, QStringLiteral("启用")), QStringLiteral("0"));
        // The same long cell reads as 32767 characters from .xlsx but only 8000 from .xls.
        EXPECT_EQ(t.value(2, QStringLiteral("说明")), QString(xlsx ? 32767 : 8000, QChar(0x957F)));
        if (xlsx) {
            for (int r = 0; r < totals.size(); ++r)
                EXPECT_EQ(t.value(r, QStringLiteral("合计")), totals.at(r)) << r;
        }
    }
}

TEST(SpreadsheetRead, AStrayCellFarAwayIsRefusedNotExhaustingMemory)
{
    // A1 and one stray value at XFD1048576 would make a table of 17 billion cells.
    TSheetTable t;
    // Pre-filled so the test proves a failed read empties rows instead of leaving the previous
    // content.
    t.rows << L({"stale"});
    QString error;
    EXPECT_FALSE(readFirstSheet(fixture(QStringLiteral("stray.xlsx")), t, &error));
    // The message names both the reason and the file.
    EXPECT_TRUE(error.contains(QStringLiteral("数据区域过大"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("stray.xlsx"))) << error.toStdString();
    EXPECT_TRUE(t.rows.isEmpty());
}

// FreeXL leaves formula cells empty; their last computed values are read all the same (a number,
// a text, an error, a date by the cell's date style).
TEST(SpreadsheetRead, FormulaCellsOfAnXlsGiveTheirLastValues)
{
    TSheetTable t;
    QString error;
    ASSERT_TRUE(readFirstSheet(fixture(QStringLiteral("formulas.xls")), t, &error)) << error.toStdString();
    // formulas.xls has the goods headers and rows except row 2, whose formula cells must give a
    // number, a text, an error and a date by style.
    const auto goods = fixtureCases().first();
    EXPECT_EQ(t.fields, goods.fields);
    QList<QStringList> expected = goods.rows;
    expected[2] = L({"12.5", "hello", "#DIV/0!", "", "", "", "2024-03-05", ""});
    EXPECT_EQ(t.rows, expected) << show(t.rows);
}

TEST(SpreadsheetRead, ValueByFieldName)
{
    TSheetTable t;
    // A null error pointer is accepted when the caller needs no message.
    ASSERT_TRUE(readFirstSheet(fixture(QStringLiteral("goods.xls")), t, nullptr));
    EXPECT_EQ(t.value(0, QStringLiteral("商品名称")), QStringLiteral("苹果"));
    EXPECT_EQ(t.value(3, QStringLiteral("期初库存")), QStringLiteral("-3"));
    // An unknown field or a row past the end gives an empty string rather than failing.
    EXPECT_EQ(t.value(0, QStringLiteral("没有的字段")), QString());
    EXPECT_EQ(t.value(99, QStringLiteral("商品名称")), QString());
    // fieldIndex counts from 0, so 备注, the eighth header, is 7.
    EXPECT_EQ(t.fieldIndex(QStringLiteral("备注")), 7);
}

// Each copy carries the other format's extension; both still read, so the format is judged from
// the bytes.
TEST(SpreadsheetRead, ContentDecidesTheFormatNotTheExtension)
{
    QTemporaryDir dir;
    const QString asXls = dir.filePath(QStringLiteral("really_xlsx.xls"));
    const QString asXlsx = dir.filePath(QStringLiteral("really_xls.xlsx"));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("goods.xlsx")), asXls));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("goods.xls")), asXlsx));
    for (const QString& p : {asXls, asXlsx}) {
        TSheetTable t;
        QString error;
        ASSERT_TRUE(readFirstSheet(p, t, &error)) << error.toStdString();
        EXPECT_EQ(t.rows.value(0).value(1), QStringLiteral("苹果"));
    }
}

// ---------------------------------------------------------------------------------------------
// Failures give a clear message and no rows

struct BadFile
{
    const char* name;
    QByteArray content; // empty: the file is not created
    const char* messagePart;
};

TEST(SpreadsheetRead, UnreadableFilesGiveAClearMessage)
{
    QTemporaryDir dir;
    QByteArray zipNoWorkbook;
    {
        // A real zip archive that holds no workbook: take the xlsx fixture and cut it short.
        QFile f(fixture(QStringLiteral("goods.xlsx")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Only the first 300 bytes are kept: the start of an archive without the workbook inside,
        // which must still be reported as not a workbook.
        zipNoWorkbook = f.readAll().left(300);
    }
    // Eight fixed leading bytes followed by 600 bytes of 0x07, so the start of the file looks
    // right while the rest holds nothing readable.
    QByteArray cfbGarbage = QByteArray::fromHex("D0CF11E0A1B11AE1");
    cfbGarbage.append(600, '\x07');
    const QList<BadFile> cases = {
        {"missing.xlsx", QByteArray(), "不存在"},
        {"text.xlsx", QByteArray("商品编号,商品名称\n1,苹果\n"), "不是Excel工作簿"},
        {"empty.xls", QByteArray(" "), "不是Excel工作簿"},
        {"truncated.xlsx", zipNoWorkbook, "不是Excel工作簿"},
        {"broken.xls", cfbGarbage, "不是Excel工作簿"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        // missing.xlsx has empty content and is never written, giving the 不存在 case; empty.xls
        // holds one space so that it does get created.
        if (!c.content.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        TSheetTable t;
        t.rows << L({"stale"});
        QString error;
        EXPECT_FALSE(readFirstSheet(path, t, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.messagePart))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.name))) << error.toStdString();
        // Every failure clears the stale row, and the message always includes the file's name.
        EXPECT_TRUE(t.rows.isEmpty());
    }
}

// ---------------------------------------------------------------------------------------------
// Texts of numbers and dates

TEST(SpreadsheetText, NumbersArePlainDecimalText)
{
    // Worked cases: 0.1 + 0.2 reads 0.3 rather than float noise, -0.0 loses its sign, 1e20 and
    // 1e-7 are spelled out without exponents, and 999999999999999.9 rounds at 15 digits to
    // 1000000000000000.
    const QList<QPair<double, const char*>> cases = {
        {10, "10"},           {2.5, "2.5"},       {0, "0"},          {-0.0, "0"},
        {-3, "-3"},           {0.1 + 0.2, "0.3"}, {1234567.891, "1234567.891"},
        {1e-7, "0.0000001"},  {1e20, "100000000000000000000"},     {-0.125, "-0.125"},
        {99999.99, "99999.99"}, {1.0 / 3.0, "0.333333333333333"},
        // 15 significant digits as a spreadsheet keeps them, never float noise past them
        {123456789012345678.0, "123456789012346000"}, {6901234567890, "6901234567890"},
        {-1.5e-10, "-0.00000000015"}, {999999999999999.9, "1000000000000000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(plainNumberText(value), QString::fromUtf8(text)) << value;
}

TEST(SpreadsheetText, SerialDatesBecomeDateText)
{
    struct Case
    {
        double serial;
        bool date1904;
        const char* text;
    };
    // Serial 0 in the 1904 system is 1904-01-01; serials 60 and 61 give the consecutive days
    // 1900-02-28 and 1900-03-01, and 2958465 is the last serial that still has a date.
    const QList<Case> cases = {
        {45356, false, "2024-03-05"},
        {45356.5, false, "2024-03-05 12:00:00"},
        {45356.999999999, false, "2024-03-06"}, // a hair below midnight is midnight
        {0.75, false, "18:00:00"},
        {60, false, "1900-02-28"},
        {61, false, "1900-03-01"},
        {0, true, "1904-01-01"},
        {1, true, "1904-01-02"},
        // no date exists for these: the number stays
        {-1, false, "-1"},
        {2958466, false, "2958466"}, // 10000-01-01
        {2958465, false, "9999-12-31"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serialDateText(c.serial, c.date1904), QString::fromUtf8(c.text)) << c.serial;
}

// ---------------------------------------------------------------------------------------------
// Round trips through our writers

class SpreadsheetRoundTrip : public ::testing::TestWithParam<TWorkbookKind>
{
protected:
    // File name from the base plus the parameter's extension, inside this test's own temporary
    // folder.
    QString path(const QString& base) const
    {
        return m_dir.filePath(base + (GetParam() == TWorkbookKind::Xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".xls")));
    }
    // Created per test and removed with the fixture, so runs of the two kinds do not share files.
    QTemporaryDir m_dir;
};

TEST_P(SpreadsheetRoundTrip, ValuesComeBackAsTheImportersExpect)
{
    TSheetData d;
    d.sheetName = QStringLiteral("商品列表");
    // The third value is a number format and the fourth is true only for the date column 开单日期.
    d.columns = {{QStringLiteral("商品编号"), 10, QString(), false},
                 {QStringLiteral("商品名称"), 20, QString(), false},
                 {QStringLiteral("数量"), 10, QStringLiteral("0.00"), false},
                 {QStringLiteral("开单日期"), 12, QString(), true},
                 {QStringLiteral("备注"), 30, QString(), false}};
    // Cells mix types: a QDate, a QDateTime, date and non-date strings, a bool, an int and null
    // QVariants; null and "" both read back as "", true as "1", the datetime keeps its time, and a
    // date string at midnight loses 00:00:00.
    d.rows = {
        {QStringLiteral("0001"), QStringLiteral("苹果"), 10, QStringLiteral("2024-02-29"), QVariant()},
        {QStringLiteral("0002"), QStringLiteral("Ünïcode ü"), 2.5, QDate(2023, 12, 31), QStringLiteral("")},
        {QStringLiteral("0003"), QVariant(), 0.0, QDateTime(QDate(2024, 1, 2), QTime(8, 5, 9)), QStringLiteral("0.00")},
        {QStringLiteral("0004"), QStringLiteral("负数"), -1234567.891, QStringLiteral("不是日期"), true},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QStringLiteral("0006"), QStringLiteral("引号'\"和逗号,"), 0.1 + 0.2, QStringLiteral("2024-03-05 00:00:00"), 7},
    };
    QString error;
    ASSERT_TRUE(writeWorkbook(path(QStringLiteral("round")), GetParam(), d, &error)) << error.toStdString();

    TSheetTable t;
    ASSERT_TRUE(readFirstSheet(path(QStringLiteral("round")), t, &error)) << error.toStdString();
    EXPECT_EQ(t.sheetName, QStringLiteral("商品列表"));
    EXPECT_EQ(t.fields, L({"商品编号", "商品名称", "数量", "开单日期", "备注"}));
    const QList<QStringList> expected = {
        L({"0001", "苹果", "10", "2024-02-29", ""}),
        L({"0002", "Ünïcode ü", "2.5", "2023-12-31", ""}),
        L({"0003", "", "0", "2024-01-02 08:05:09", "0.00"}),
        L({"0004", "负数", "-1234567.891", "不是日期", "1"}),
        L({"", "", "", "", ""}),
        L({"0006", "引号'\"和逗号,", "0.3", "2024-03-05", "7"}),
    };
    EXPECT_EQ(t.rows, expected) << show(t.rows);
}

TEST_P(SpreadsheetRoundTrip, LongAndManyStringsSurvive)
{
    // Many distinct strings and one longer than a record, so the string table spans several
    // records and a string is split across them; 3000 rows make the file bigger than one
    // small stream.
    TSheetData d;
    d.columns = {{QStringLiteral("编号"), 10, QString(), false}, {QStringLiteral("名称"), 30, QString(), false}};
    QString longText;
    // Numbered pieces are appended until the text reaches at least 7000 characters.
    for (int i = 0; longText.size() < 7000; ++i)
        longText += QStringLiteral("长文本%1；").arg(i);
    d.rows.append({QStringLiteral("L"), longText});
    for (int i = 0; i < 3000; ++i)
        d.rows.append({QStringLiteral("N%1").arg(i), QStringLiteral("商品名称第%1号").arg(i)});
    QString error;
    ASSERT_TRUE(writeWorkbook(path(QStringLiteral("long")), GetParam(), d, &error)) << error.toStdString();
    TSheetTable t;
    ASSERT_TRUE(readFirstSheet(path(QStringLiteral("long")), t, &error)) << error.toStdString();
    ASSERT_EQ(t.rowCount(), 3001);
    EXPECT_EQ(t.rows.at(0).at(1), longText);
    // Stepping by 97 samples 31 rows across the range; the offset of 1 skips row 0, which holds
    // the long text.
    for (int i = 0; i < 3000; i += 97) {
        EXPECT_EQ(t.rows.at(i + 1).at(0), QStringLiteral("N%1").arg(i));
        EXPECT_EQ(t.rows.at(i + 1).at(1), QStringLiteral("商品名称第%1号").arg(i));
    }
    EXPECT_EQ(t.rows.last().at(1), QStringLiteral("商品名称第2999号"));
}

TEST_P(SpreadsheetRoundTrip, BandsCaptionsAndFooterRows)
{
    TSheetData d;
    // Each band gives a caption, a first column and a span: 商品信息 covers columns 0-1 and 本期入库
    // columns 2-3, written as a row above the headers with the caption in its first cell.
    d.bands = {{QStringLiteral("商品信息"), 0, 2}, {QStringLiteral("本期入库"), 2, 2}};
    d.columns = {{QStringLiteral("商品编号"), 10, QString(), false},
                 {QStringLiteral("商品名称"), 10, QString(), false},
                 {QStringLiteral("数量"), 10, QStringLiteral("#,##0.00"), false},
                 {QStringLiteral("金额"), 10, QStringLiteral("#,##0.00"), false}};
    d.rows = {{QStringLiteral("1"), QStringLiteral("甲"), 1.5, 3000}, {QStringLiteral("2"), QStringLiteral("乙"), 2, 4000.25}};
    // The footer's null cell reads empty, and a #,##0.00 format does not change the value text:
    // 7000.25 reads 7000.25 and 3000 reads 3000.
    d.footer = {QStringLiteral("记录数：2"), QVariant(), 3.5, 7000.25};
    QString error;
    ASSERT_TRUE(writeWorkbook(path(QStringLiteral("bands")), GetParam(), d, &error)) << error.toStdString();
    QList<QStringList> rows;
    QString sheet;
    // readFirstSheetRows returns every row as written, band and footer included, without taking
    // any row as the field names.
    ASSERT_TRUE(readFirstSheetRows(path(QStringLiteral("bands")), rows, &sheet, &error)) << error.toStdString();
    const QList<QStringList> expected = {
        L({"商品信息", "", "本期入库", ""}),
        L({"商品编号", "商品名称", "数量", "金额"}),
        L({"1", "甲", "1.5", "3000"}),
        L({"2", "乙", "2", "4000.25"}),
        L({"记录数：2", "", "3.5", "7000.25"}),
    };
    EXPECT_EQ(rows, expected) << show(rows);
}

TEST_P(SpreadsheetRoundTrip, EmptySheetAndReplacedFile)
{
    // A default TSheetData with no columns or rows still writes a workbook that reads back with no
    // fields and no rows.
    TSheetData d;
    QString error;
    const QString p = path(QStringLiteral("empty"));
    ASSERT_TRUE(writeWorkbook(p, GetParam(), d, &error)) << error.toStdString();
    TSheetTable t;
    ASSERT_TRUE(readFirstSheet(p, t, &error)) << error.toStdString();
    EXPECT_TRUE(t.fields.isEmpty());
    EXPECT_TRUE(t.rows.isEmpty());
    // writing again replaces the file
    d.columns = {{QStringLiteral("新"), 8, QString(), false}};
    d.rows = {{QStringLiteral("值")}};
    // Writing to the same path again replaces the earlier file entirely.
    ASSERT_TRUE(writeWorkbook(p, GetParam(), d, &error)) << error.toStdString();
    ASSERT_TRUE(readFirstSheet(p, t, &error)) << error.toStdString();
    EXPECT_EQ(t.fields, L({"新"}));
    EXPECT_EQ(t.rows, QList<QStringList>{L({"值"})});
}

TEST_P(SpreadsheetRoundTrip, AFolderThatDoesNotExistIsReported)
{
    TSheetData d;
    d.columns = {{QStringLiteral("a"), 8, QString(), false}};
    QString error;
    // Missing folders are not created: the write fails with 失败 in its message and leaves no file.
    const QString p = m_dir.filePath(QStringLiteral("no/such/folder/x.") + (GetParam() == TWorkbookKind::Xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls")));
    EXPECT_FALSE(writeWorkbook(p, GetParam(), d, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("失败"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(p));
}

// The name generator gives the two instances the suffixes xlsx and xls.
INSTANTIATE_TEST_SUITE_P(BothKinds, SpreadsheetRoundTrip, ::testing::Values(TWorkbookKind::Xlsx, TWorkbookKind::Xls),
                         [](const auto& info) { return info.param == TWorkbookKind::Xlsx ? "xlsx" : "xls"; });

TEST(SpreadsheetXls, BigSheetNeedsMoreThanTheHeaderFatList)
{
    // 36000 rows of 12 cells: a workbook stream of about 7.8 MB, past the
    // 109 FAT sectors the header can list, so the extra FAT list sectors are exercised.
    QTemporaryDir dir;
    TSheetData d;
    for (int c = 0; c < 12; ++c)
        d.columns.append({QStringLiteral("列%1").arg(c), 8, QString(), false});
    for (int r = 0; r < 36000; ++r) {
        QVariantList row;
        for (int c = 0; c < 12; ++c)
            row << (c == 0 ? QVariant(QStringLiteral("行%1").arg(r)) : QVariant(r * 12 + c + 0.5));
        d.rows << row;
    }
    const QString p = dir.filePath(QStringLiteral("big.xls"));
    QString error;
    ASSERT_TRUE(writeXls(p, d, &error)) << error.toStdString();
    // One FAT sector lists 128 sectors of 512 bytes, so 109 header entries cover 7143424 bytes;
    // requiring more than 110 * 128 * 512 = 7208960 bytes makes sure the extra list is used.
    ASSERT_GT(QFileInfo(p).size(), 110 * 128 * 512);
    TSheetTable t;
    ASSERT_TRUE(readFirstSheet(p, t, &error)) << error.toStdString();
    ASSERT_EQ(t.rowCount(), 36000);
    EXPECT_EQ(t.rows.at(0).at(0), QStringLiteral("行0"));
    EXPECT_EQ(t.rows.at(35999).at(0), QStringLiteral("行35999"));
    EXPECT_EQ(t.rows.at(35999).at(11), plainNumberText(35999 * 12 + 11 + 0.5));
    EXPECT_EQ(t.rows.at(12345).at(5), plainNumberText(12345 * 12 + 5 + 0.5));
}

TEST(SpreadsheetXls, VeryLongTextIsCutToWhatTheReaderTakes)
{
    QTemporaryDir dir;
    TSheetData d;
    d.columns = {{QStringLiteral("备注"), 8, QString(), false}};
    // Both texts have 20000 characters, one wide and one narrow; both are cut to exactly 8000
    // characters, and the row after them must still read as 之后.
    const QString wide = QString(20000, QChar(0x4E2D));
    const QString narrow = QString(20000, QLatin1Char('a'));
    d.rows = {{wide}, {narrow}, {QStringLiteral("之后")}};
    QString error;
    const QString p = dir.filePath(QStringLiteral("cut.xls"));
    ASSERT_TRUE(writeXls(p, d, &error)) << error.toStdString();
    TSheetTable t;
    ASSERT_TRUE(readFirstSheet(p, t, &error)) << error.toStdString();
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.rows.at(0).at(0), wide.left(8000));
    EXPECT_EQ(t.rows.at(1).at(0), narrow.left(8000));
    EXPECT_EQ(t.rows.at(2).at(0), QStringLiteral("之后"));
    // .xlsx keeps it whole
    const QString px = dir.filePath(QStringLiteral("whole.xlsx"));
    ASSERT_TRUE(writeXlsx(px, d, &error)) << error.toStdString();
    ASSERT_TRUE(readFirstSheet(px, t, &error)) << error.toStdString();
    EXPECT_EQ(t.rows.at(0).at(0), wide);
}

TEST(SpreadsheetXls, MoreRowsThanTheFormatHoldsAreRefused)
{
    QTemporaryDir dir;
    TSheetData d;
    d.columns = {{QStringLiteral("a"), 8, QString(), false}};
    // 65536 data rows plus the header make 65537 rows, one too many: the write is refused with
    // 65536 in the message and leaves no file.
    for (int r = 0; r < 65536; ++r)
        d.rows << QVariantList{r};
    QString error;
    const QString p = dir.filePath(QStringLiteral("toomany.xls"));
    EXPECT_FALSE(writeXls(p, d, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("65536"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(p));
    d.rows.removeLast(); // header + 65535 rows fit
    EXPECT_TRUE(writeXls(p, d, &error)) << error.toStdString();
}

// ---------------------------------------------------------------------------------------------
// The workbook being imported

TEST(ExcelConnection, PrepareOpenReadClose)
{
    // Preparing records the path only; nothing is read until the table name is asked for or the
    // connection is opened.
    prepareExcelConnection(fixture(QStringLiteral("goods.xlsx")));
    EXPECT_FALSE(excelConnected());
    EXPECT_TRUE(excelSheet().fields.isEmpty());
    EXPECT_EQ(excelFirstTableName(), QStringLiteral("商品")); // listing the tables opens it
    EXPECT_TRUE(excelConnected());
    EXPECT_EQ(excelSheet().fields.value(1), QStringLiteral("商品名称"));
    EXPECT_EQ(excelSheet().rowCount(), 4);
    // Closing drops the loaded sheet; the text argument makes no difference here.
    closeExcelConnection(QStringLiteral("ignored"));
    EXPECT_FALSE(excelConnected());
    EXPECT_EQ(excelSheet().rowCount(), 0);
    // reopening reads the workbook again
    ASSERT_TRUE(openExcelConnection());
    EXPECT_EQ(excelSheet().value(0, QStringLiteral("商品编号")), QStringLiteral("0001"));
    // preparing another workbook closes the first
    prepareExcelConnection(fixture(QStringLiteral("goods.xls")));
    EXPECT_FALSE(excelConnected());
    EXPECT_EQ(excelWorkbookPath(), fixture(QStringLiteral("goods.xls")));
    ASSERT_TRUE(openExcelConnection());
    EXPECT_EQ(excelSheet().value(1, QStringLiteral("商品名称")), QStringLiteral("香蕉 Banana"));
    closeExcelConnection();
}

TEST(ExcelConnection, AnUnreadableWorkbookStaysClosedWithItsReason)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("坏文件.xlsx"));
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    prepareExcelConnection(p);
    // An unreadable workbook leaves the connection closed, the table name empty and no rows, with
    // the file name in excelErrorText.
    EXPECT_FALSE(openExcelConnection());
    EXPECT_FALSE(excelConnected());
    EXPECT_EQ(excelFirstTableName(), QString());
    EXPECT_TRUE(excelErrorText().contains(QStringLiteral("坏文件.xlsx"))) << excelErrorText().toStdString();
    EXPECT_EQ(excelSheet().rowCount(), 0);
    // An empty path also fails to open and leaves an error text.
    prepareExcelConnection(QString());
    EXPECT_FALSE(openExcelConnection());
    EXPECT_FALSE(excelErrorText().isEmpty());
}

} // namespace
