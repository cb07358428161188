/*
 * Tests number rendering and rounding. formatFloat takes sections for positive, negative and zero
 * values, with a comma for grouping, # for an optional digit, 0 for a required digit and quoted
 * text. The pattern builders derive money, footer and quantity patterns from the global gParams. A
 * value that rounds to zero is shown in the positive or zero section, so it carries no sign.
 */
#include "core/common/numfmt.h"
#include "core/common/rounding.h"
#include "core/admin/session.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase
{
    const char* pattern;
    double value;
    const char* expected;
};

// Each FormatCase becomes its own test instance through the instantiation below.
class FormatFloat : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatFloat, Renders)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected))
        << c.pattern << " of " << c.value;
}

// Some cases, traced: -0.004 rounds to 0.00 and uses the positive section. "#" prints nothing for
// 0 and for 0.4. "#.00" drops the leading zero, so 0.5 becomes .50. An empty negative section
// falls back to the positive one with a minus sign in front.
const FormatCase kFormats[] = {
    // money with the defaults
    {"￥,0.00;-￥,0.00", 1234.5, "￥1,234.50"},
    {"￥,0.00;-￥,0.00", -1234.5, "-￥1,234.50"},
    {"￥,0.00;-￥,0.00", 0, "￥0.00"},
    {"￥,0.00;-￥,0.00", 1234567.891, "￥1,234,567.89"},
    {"￥,0.00;-￥,0.00", 999.995, "￥1,000.00"},
    {"￥,0.00;-￥,0.00", 0.005, "￥0.01"},
    {"￥,0.00;-￥,0.00", -0.004, "￥0.00"}, // rounds to zero: no sign
    // money decimals 0
    {"￥,0;-￥,0", 1234.5, "￥1,235"},
    {"￥,0;-￥,0", -3, "-￥3"},
    // empty currency sign
    {"#,0.00;-#,0.00", 1234.5, "1,234.50"},
    {"#,0.00;-#,0.00", 0.25, "0.25"},
    {"#,0.00;-#,0.00", -0.25, "-0.25"},
    // quantities
    {"#0.00;-#.00", -0.5, "-.50"},
    {"#0.00;-#.00", 0.5, "0.50"},
    {"#0.00;-#.00", -12.345, "-12.35"},
    {"#0.000;-#.000", -0.25, "-.250"},
    {"#;-#", 0, ""},
    {"#;-#", 5, "5"},
    {"#;-#", -5, "-5"},
    {"#;-#", 0.4, ""},
    {"#0;-#0", 0, "0"},
    {"#0;-#0", -7.5, "-8"},
    // totals footers
    {"#,0.0000;-#,0.0000", 1234.5, "1,234.5000"},
    // rounding of values stored a little below a half
    {"0.00", 2.675, "2.68"},
    {"0.00", 1.005, "1.01"},
    {"0.00", 0.125, "0.13"},
    // one section only: the sign goes in front
    {"￥,0.00", -1234.5, "-￥1,234.50"},
    // optional decimals and a zero section
    {"#.##", 1.5, "1.5"},
    {"#.##", 2, "2"},
    {"0.00;-0.00;零", 0, "零"},
    {"0.00;;零", -3, "-3.00"}, // an empty negative section uses the positive one
    {"'￥'0.00", 3, "￥3.00"},   // quoted text is copied
    {"", 2.5, "2.5"},
    {"00000", 42, "00042"},
    {",0", 1234567, "1,234,567"},
    {"#,##0.00", 123, "123.00"},
    {"#,##0.00", 1e15, "1,000,000,000,000,000.00"},
    // "#.00", which the printing code uses for amounts read out in capitals
    {"#.00", 0.5, ".50"},
    {"#.00", 0, ".00"},
    {"#.00", 1234.5, "1234.50"},
    {"#.00", -0.5, "-.50"},
    {"#.00", 12.345, "12.35"},
    // signs and rounding at the section boundaries
    {"￥,0.00;-￥,0.00", -0.5, "-￥0.50"},
    {"￥,0.00;-￥,0.00", 999, "￥999.00"},
    {"#0.00;-#.00", 0, "0.00"},
    {"#0.00;-#.00", -1234.567, "-1234.57"},
    {"#;-#", -0.4, ""},  // rounds to zero: the positive section, which shows nothing
    {"#0;-#0", -0.4, "0"},
    {"#0;-#0", 2.5, "3"},
};

INSTANTIATE_TEST_SUITE_P(Patterns, FormatFloat, ::testing::ValuesIn(kFormats));

class PatternsByParameters : public ::testing::Test
{
protected:
    // gParams is global, so it is reset to a default-constructed value after each test and the
    // changes made here do not reach other tests.
    void TearDown() override { gParams = TSystemParameters(); }
    // n goes to cs_xsws, q to cs_cbjs, t to cs_jews as text, and the currency sign to cs_hbfh.
    void set(int n, int q, int t, const char* sign)
    {
        gParams.cs_xsws = n;
        gParams.cs_cbjs = q;
        gParams.cs_jews = QString::number(t);
        gParams.values[QStringLiteral("cs_hbfh")] = QString::fromUtf8(sign);
    }
};

TEST_F(PatternsByParameters, DefaultsAndEdges)
{
    set(2, 2, 2, "￥");
    EXPECT_EQ(moneyPattern(), QStringLiteral("￥,0.00;-￥,0.00"));
    EXPECT_EQ(moneyFooterPattern(), QStringLiteral("#,0.00;-#,0.00"));
    EXPECT_EQ(qtyEditPattern(), QStringLiteral("#0.00;-#.00"));
    EXPECT_EQ(qtyColumnPattern(), QStringLiteral("#0.00;-#.00"));

    set(0, 0, 0, "￥");
    EXPECT_EQ(moneyPattern(), QStringLiteral("￥,0;-￥,0"));
    EXPECT_EQ(formatFloat(moneyPattern(), 1234.5), QStringLiteral("￥1,235"));
    EXPECT_EQ(formatFloat(moneyPattern(), -3), QStringLiteral("-￥3"));
    EXPECT_EQ(qtyEditPattern(), QStringLiteral("#;-#"));
    EXPECT_EQ(qtyColumnPattern(), QStringLiteral("#0;-#0"));
    EXPECT_EQ(formatFloat(qtyEditPattern(), 0), QString());
    EXPECT_EQ(formatFloat(qtyColumnPattern(), 0), QStringLiteral("0"));

    set(2, 3, 4, "￥");
    // q = 3 gives the quantity column three decimals, with no leading zero on the negative side,
    // so -0.25 becomes -.250. t = 4 gives the footer four decimals, while the banded footer keeps
    // n = 2.
    EXPECT_EQ(formatFloat(qtyColumnPattern(), -0.25), QStringLiteral("-.250"));
    EXPECT_EQ(moneyFooterPattern(), QStringLiteral("#,0.0000;-#,0.0000"));
    EXPECT_EQ(moneyBandedFooterPattern(), QStringLiteral("#,0.00;-#,0.00"));

    set(2, 2, 2, "");
    EXPECT_EQ(moneyPattern(), QStringLiteral("#,0.00;-#,0.00"));
    // With an empty sign, currencySign gives "#", so the money pattern starts with a digit
    // placeholder instead of a symbol.
    EXPECT_EQ(currencySign(), QStringLiteral("#"));
    EXPECT_EQ(decimalsPattern(0), QString());
    EXPECT_EQ(decimalsPattern(3), QStringLiteral(".000"));
}

TEST(Rounding, HalfAwayFromZeroAfterTheNudge)
{
    const struct
    {
        double value;
        int decimals;
        double expected;
    } cases[] = {{2.675, 2, 2.68}, {0.125, 2, 0.13}, {-0.125, 2, -0.12}, {2.5, 0, 3}, {-2.5, 0, -2},
                 {12.345, 2, 12.35}, {1.0049, 2, 1.0}, {-1.006, 2, -1.01}, {0, 4, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundTo(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
}

} // namespace
