// The parts of the grid on their own, without a grid or a database: the row filter and the
// order of values, the footer cells and the cells the exporter writes.
#include "widgets/gridexport.h"
#include "widgets/gridfooter.h"
#include "widgets/gridproxy.h"

#include <QCollator>
#include <QHash>
#include <gtest/gtest.h>

namespace {

// accepts reads a row only through the function it is given, which here looks each field up in a
// hash.
TEST(GridRowFilter, ContainsAnyFieldAndEveryLike)
{
    const QHash<QString, QString> row{{QStringLiteral("g_name"), QStringLiteral("Apple 红富士")},
                                      {QStringLiteral("g_sn"), QStringLiteral("A-001")}};
    const auto textOf = [&](const QString& f) { return row.value(f); };
    TRowFilter f;
    // With no contains text and no like patterns the filter is inactive and accepts every row.
    EXPECT_FALSE(f.active());
    EXPECT_TRUE(f.accepts(textOf));

    // Contains text matches in any listed field and ignores case: 'a-0' is found only in g_sn, and
    // 'apple' in 'Apple 红富士'.
    f.containsFields = {QStringLiteral("g_name"), QStringLiteral("g_sn")};
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {{"apple", true}, {"a-0", true}, {"富士", true}, {"pear", false}};
    for (const auto& c : cases) {
        f.containsText = QString::fromUtf8(c.text);
        EXPECT_TRUE(f.active());
        EXPECT_EQ(f.accepts(textOf), c.accepted) << c.text;
    }
    f.containsText.clear();
    EXPECT_FALSE(f.active()); // fields without a text filter nothing

    // Like patterns use _ for one character and % for any run, and they ignore case: 'a-0_1'
    // matches 'A-001'.
    f.setLike(QStringLiteral("g_sn"), QStringLiteral("a-0_1"));
    EXPECT_TRUE(f.accepts(textOf));
    // Field names match without regard to case, so G_SN replaces the g_sn pattern instead of
    // adding a second one.
    f.setLike(QStringLiteral("G_SN"), QStringLiteral("B%")); // replaces the field's pattern
    EXPECT_EQ(f.likes.size(), 1);
    EXPECT_FALSE(f.accepts(textOf));
    // An empty pattern removes that field's pattern.
    f.setLike(QStringLiteral("g_sn"), QString());
    EXPECT_FALSE(f.active());
    // the pattern's other characters are taken as they stand
    EXPECT_TRUE(likeRegex(QStringLiteral("(a)%")).match(QStringLiteral("(A)bc")).hasMatch());
    EXPECT_FALSE(likeRegex(QStringLiteral("a.c")).match(QStringLiteral("abc")).hasMatch());
}

TEST(GridRowFilter, ValuesOrderAndTicks)
{
    QCollator collator;
    // The boolean argument turns on numeric comparison for text. With true, '9' sorts before '10';
    // with false it sorts after, because text compares first characters.
    EXPECT_LT(compareGridValues(QVariant(), QVariant(1), false, collator), 0); // NULL first
    EXPECT_EQ(compareGridValues(QVariant(), QVariant(), false, collator), 0);
    EXPECT_LT(compareGridValues(QVariant(9), QVariant(10), false, collator), 0); // numbers as numbers
    EXPECT_LT(compareGridValues(QVariant(QStringLiteral("9")), QVariant(QStringLiteral("10")), true, collator), 0);
    EXPECT_GT(compareGridValues(QVariant(QStringLiteral("9")), QVariant(QStringLiteral("10")), false, collator), 0);
    // 1 and -1 count as ticked, as do true and the text 'true'. Empty, zero, the empty string and
    // 'False' are not ticked.
    for (const QVariant& on : {QVariant(1), QVariant(QStringLiteral("true")), QVariant(true), QVariant(-1)})
        EXPECT_TRUE(isTicked(on)) << on.toString().toStdString();
    for (const QVariant& off : {QVariant(), QVariant(0), QVariant(QStringLiteral("")), QVariant(QStringLiteral("False"))})
        EXPECT_FALSE(isTicked(off)) << off.toString().toStdString();
}

TEST(GridFooter, CellTextByKind)
{
    // footerCellText takes the column, the row count, the sum and a custom text. It picks one of
    // them by footer kind and puts the column's label first.
    TGrid::Column c;
    c.footerText = QStringLiteral("合计：");
    c.footerKind = TGrid::FooterKind::None;
    EXPECT_EQ(footerCellText(c, 3, 1.5, QString()), QString());
    c.footerKind = TGrid::FooterKind::Count;
    EXPECT_EQ(footerCellText(c, 3, 1.5, QString()), QStringLiteral("合计：3"));
    c.footerKind = TGrid::FooterKind::Sum;
    EXPECT_EQ(footerCellText(c, 3, 1234.5, QString()), QStringLiteral("合计：1234.5"));
    // A footer format adds grouping and fixed decimals: 1234.5 with ',0.00' reads 1,234.50.
    c.format.footerFormat = QStringLiteral(",0.00");
    EXPECT_EQ(footerCellText(c, 3, 1234.5, QString()), QStringLiteral("合计：1,234.50"));
    c.footerKind = TGrid::FooterKind::Custom;
    EXPECT_EQ(footerCellText(c, 3, 0, QStringLiteral("7 张")), QStringLiteral("合计：7 张"));
    // A Text footer shows only its label and ignores the custom text.
    c.footerKind = TGrid::FooterKind::Text;
    EXPECT_EQ(footerCellText(c, 3, 0, QStringLiteral("x")), QStringLiteral("合计："));
}

TEST(GridExporter, CellsAsWritten)
{
    TGrid::Column text;
    TGrid::Column number;
    number.kind = TGrid::ColumnKind::Number;
    TGrid::Column tick;
    tick.kind = TGrid::ColumnKind::Check;
    TGrid::Column lookup;
    lookup.lookup = {{QStringLiteral("1"), QStringLiteral("启用")}};

    // A tick column writes 1 or 0 whatever the stored form, with null giving 0. A lookup column
    // writes the display text it is given.
    EXPECT_EQ(exportCellValue(tick, false, QStringLiteral("True"), QString()), QVariant(1));
    EXPECT_EQ(exportCellValue(tick, false, QVariant(), QString()), QVariant(0));
    EXPECT_EQ(exportCellValue(lookup, false, 1, QStringLiteral("启用")), QVariant(QStringLiteral("启用")));
    // a number column writes numbers, also from text; text that is no number stays text
    EXPECT_EQ(exportCellValue(number, true, QStringLiteral(" 12.5 "), QString()), QVariant(12.5));
    EXPECT_EQ(exportCellValue(number, true, QStringLiteral("n/a"), QString()), QVariant(QStringLiteral("n/a")));
    // An empty number cell writes an invalid QVariant, so the cell gets no value.
    EXPECT_FALSE(exportCellValue(number, true, QVariant(), QString()).isValid());
    // a text column keeps numbers as numbers and leading zeros of codes as text
    EXPECT_EQ(exportCellValue(text, false, 7, QString()), QVariant(7));
    EXPECT_EQ(exportCellValue(text, false, QStringLiteral("000123"), QString()), QVariant(QStringLiteral("000123")));

    EXPECT_EQ(excelNumberFormat(QStringLiteral("￥,0.00;-￥,0.00")), QStringLiteral("\"￥\"#,##0.00"));
    EXPECT_EQ(excelNumberFormat(QString()), QString());
}

} // namespace
