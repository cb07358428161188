#include "core/common/capital.h"
#include "core/common/numfmt.h"

#include <gtest/gtest.h>

namespace {

struct CapitalCase
{
    const char* amount;
    const char* expected;
};

class CapitalAmount : public ::testing::TestWithParam<CapitalCase>
{
};

TEST_P(CapitalAmount, ReadsAsWritten)
{
    const CapitalCase& c = GetParam();
    EXPECT_EQ(getCapitalAmount(QString::fromUtf8(c.amount)), QString::fromUtf8(c.expected)) << c.amount;
}

const CapitalCase kCases[] = {
    {"0", "零元整"},
    {"", "零元整"},
    {"0.00", "零元整"},
    {"0.5", "伍角"},
    {".29", "贰角玖分"},
    {"0.05", "零伍分"},
    {"10.5", "壹拾元伍角"},
    {"100", "壹佰元整"},
    {"1005.06", "壹仟零伍元零陆分"},
    {"1010", "壹仟零壹拾元整"},
    {"10005", "壹万零伍元整"},
    {"100000", "壹拾万元整"},
    {"1500000", "壹佰伍拾万元整"},
    {"100000000", "壹亿元整"},
    {"100010000", "壹亿零壹万元整"},
    {"12.345", "壹拾贰元叁角肆分"},
    {"-12.5", "负壹拾贰元伍角"},
    {"1E-5", ""},
    {"12,345.00", ""},
    // further shapes the callers produce
    {".50", "伍角"},          // the "#.00" pattern of half a yuan
    {"1234.5", "壹仟贰佰叁拾肆元伍角"},
    {"-12.05", "负壹拾贰元零伍分"},
    {"3.", "叁元整"},
    {"1.2.3", ""},           // two points
    {"1-2", ""},             // a minus sign only in front
    {"１２", ""},             // full-width digits are not digits here
    {"-0", "零元整"},         // zero has no sign
    {"00.5", "伍角"},         // one decimal after leading zeros is still five jiao
    {"123456789012.34", "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分"},
    {"10000000000000", "壹拾万亿元整"},
    {"100000001", "壹亿零壹元整"},
    {"1000000000000000000000000000", "壹仟亿亿亿元整"}, // rank 30, the largest supported
    {"10000000000000000000000000000", ""},               // rank 31: beyond the table
};

INSTANTIATE_TEST_SUITE_P(Table, CapitalAmount, ::testing::ValuesIn(kCases));

// The printing code hands over amounts formatted with "#.00"; the text it gets for a value
// below one yuan starts with the point.
TEST(CapitalOfPrintedAmounts, FormattedWithPointPattern)
{
    const struct
    {
        double value;
        const char* expected;
    } cases[] = {
        {0, "零元整"},
        {0.5, "伍角"},
        {0.05, "伍分"}, // ".05": a short text below one yuan is read as its number of fen
        {1234.5, "壹仟贰佰叁拾肆元伍角"},
        {-12.05, "负壹拾贰元零伍分"},
        {100010000, "壹亿零壹万元整"},
        {12.345, "壹拾贰元叁角伍分"}, // the format rounds; reading the text only cuts
    };
    for (const auto& c : cases)
        EXPECT_EQ(getCapitalAmount(formatFloat(QStringLiteral("#.00"), c.value)), QString::fromUtf8(c.expected)) << c.value;
}

TEST(CapitalNames, DigitsAndPlaces)
{
    const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(getCapitalDigit(QChar(u'0' + i)), digits.mid(i, 1));
    EXPECT_EQ(getCapitalDigit(QLatin1Char('.')), QString());

    const struct
    {
        int rank;
        const char* name;
    } places[] = {{1, "分"}, {2, "角"}, {3, ""}, {4, "拾"}, {5, "佰"}, {6, "仟"}, {7, "万"}, {8, "拾"},
                  {9, "佰"}, {10, "仟"}, {11, "亿"}, {12, "拾"}, {15, "万亿"}, {19, "亿亿"}, {23, "万亿亿"},
                  {26, "仟"}, {27, "亿亿亿"}, {28, "拾"}, {29, "佰"}, {30, "仟"}, {31, ""}};
    for (const auto& p : places)
        EXPECT_EQ(getCapitalUnit(p.rank), QString::fromUtf8(p.name)) << p.rank;
}

} // namespace
