/*
 * Tests the report text parser, the value formatter and the format-name check, using a local
 * helper that turns parsed segments into a short readable string so that each case can be one
 * table row. The value test changes the global parameters and resets them at the end.
 */
#include "core/admin/session.h"
#include "platform/report/reportformat.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Renders each segment as a short token such as L(text), V(name), F(set.field) or S(set.field),
// joined by single spaces. Field and Sum show both the data set and the field; Count shows only
// its text; the position and clock kinds print a fixed word. An empty list gives an empty string,
// which the last parser case relies on.
QString kinds(const QList<TRptSegment>& segs)
{
    QStringList out;
    for (const TRptSegment& s : segs) {
        switch (s.kind) {
        case TRptSegmentKind::Literal: out << QStringLiteral("L(%1)").arg(s.text); break;
        case TRptSegmentKind::Variable: out << QStringLiteral("V(%1)").arg(s.text); break;
        case TRptSegmentKind::Field: out << QStringLiteral("F(%1.%2)").arg(s.text, s.field); break;
        case TRptSegmentKind::Sum: out << QStringLiteral("S(%1.%2)").arg(s.text, s.field); break;
        case TRptSegmentKind::Count: out << QStringLiteral("C(%1)").arg(s.text); break;
        case TRptSegmentKind::Page: out << QStringLiteral("Page"); break;
        case TRptSegmentKind::TotalPages: out << QStringLiteral("Total"); break;
        case TRptSegmentKind::LineNo: out << QStringLiteral("Line"); break;
        case TRptSegmentKind::Date: out << QStringLiteral("Date"); break;
        case TRptSegmentKind::Time: out << QStringLiteral("Time"); break;
        }
    }
    return out.join(u' ');
}

} // namespace

TEST(ReportText, TagsAreSplitFromLiteralText)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* parsed;
    };
    // The bracket cases show what stays literal. A pair of brackets with nothing usable inside
    // stays text, such as "[]" or "[[注]]". An unclosed "[" stays text until a later bracket closes
    // a tag: in "a [b [c] d" only "[c]" becomes a variable.
    const Case cases[] = {
        {u"供货单位：[ghsName]", u"L(供货单位：) V(ghsName)"},
        {u"No. [frxDBDataset1.\"gl_djh\"]", u"L(No. ) F(frxDBDataset1.gl_djh)"},
        {u"[SUM(frxDBDataset1.\"jh_zje\")]", u"S(frxDBDataset1.jh_zje)"},
        {u"[sum( ds.\"a b\" )]", u"S(ds.a b)"},
        {u"共[COUNT(rktjb)]条", u"L(共) C(rktjb) L(条)"},
        {u"第 [Page#] 页 / 共 [TotalPages#] 页", u"L(第 ) Page L( 页 / 共 ) Total L( 页)"},
        {u"[Line#][Date] [Time]", u"Line Date L( ) Time"},
        // brackets that are no tag stay text
        {u"[[注]] a[b", u"L([注]] a[b)"},
        {u"[]", u"L([])"},
        {u"a [b [c] d", u"L(a [b ) V(c) L( d)"},
        {u"", u""},
    };
    // The failure message prints the source text, so a failing row can be found in the table.
    for (const Case& c : cases)
        EXPECT_EQ(kinds(parseReportText(QString::fromUtf16(c.text))), QString::fromUtf16(c.parsed)) << QString::fromUtf16(c.text).toStdString();
}

TEST(ReportText, ValueFormats)
{
    // The cases below show what these settings produce: "money" gives three places (2.0005 →
    // 2.001, "150" → 150.000), "qty" gives one (3.25 → 3.3) and "total" gives none (1999.5 →
    // 2,000).
    gParams.cs_xsws = 3;
    gParams.cs_cbjs = 1;
    gParams.cs_jews = QStringLiteral("0");
    struct Case
    {
        QVariant value;
        const char16_t* format;
        const char16_t* shown;
    };
    // Null and empty values print nothing. Text that is not a number or a date is printed
    // unchanged. An empty format prints the shortest decimal, so 0.1 + 0.2 prints as 0.3. A tiny
    // negative value rounds to "0.00" with no minus sign.
    const Case cases[] = {
        {QVariant(), u"num:2", u""},
        {QVariant(QString()), u"money", u""},
        {QVariant(1234.5), u"", u"1234.5"},
        {QVariant(2.0), u"", u"2"},
        {QVariant(0.1 + 0.2), u"", u"0.3"},
        {QVariant(1234.5), u"num:2", u"1234.50"},
        {QVariant(1234567.891), u"num:2:sep", u"1,234,567.89"},
        {QVariant(-1234.6), u"num:0:sep", u"-1,235"},
        {QVariant(-0.001), u"num:2", u"0.00"},
        {QVariant(2.0005), u"money", u"2.001"},
        {QVariant(3.25), u"qty", u"3.3"},
        {QVariant(1999.5), u"total:sep", u"2,000"},
        {QVariant(QStringLiteral("150")), u"money", u"150.000"},
        {QVariant(QStringLiteral("abc")), u"num:2", u"abc"},
        {QVariant(42), u"num:1", u"42.0"},
        {QVariant(QStringLiteral("2024-03-05")), u"date:yyyy年MM月dd日", u"2024年03月05日"},
        {QVariant(QStringLiteral("2024-03-05 08:30:00")), u"date:yyyy-MM-dd HH:mm", u"2024-03-05 08:30"},
        {QVariant(QDate(2024, 1, 2)), u"", u"2024-01-02"},
        {QVariant(QStringLiteral("不是日期")), u"date:yyyy", u"不是日期"},
        {QVariant(1234.5), u"capital", u"壹仟贰佰叁拾肆元伍角"},
        {QVariant(QStringLiteral("100")), u"capital", u"壹佰元整"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatReportValue(c.value, QString::fromUtf16(c.format)), QString::fromUtf16(c.shown))
            << c.value.toString().toStdString() << " / " << QString::fromUtf16(c.format).toStdString();
    // Restores the default parameters so later tests do not inherit the changed decimal settings.
    gParams = TSystemParameters();
}

TEST(ReportText, FormatNamesAreChecked)
{
    // A format is a known name with an optional ":sep". "num" needs a place count from 0 to 8, and
    // "date" needs a pattern. Extra parts, unknown names or a place count on "money" are rejected.
    for (const char* ok : {"", "money", "qty:sep", "total", "num:0", "num:8:sep", "date:yyyy", "capital"})
        EXPECT_TRUE(isValidReportFormat(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"num", "num:9", "num:x", "money:2", "date:", "percent", "num:2:sep:x"})
        EXPECT_FALSE(isValidReportFormat(QString::fromLatin1(bad))) << bad;
}
