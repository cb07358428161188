#include "core/common/text.h"

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    const char* in;
    const char* out;
};

TEST(SafeText, ReplacesOrRemovesEveryRiskyCharacter)
{
    const TextCase full[] = {
        {"x'y (A/B) 50%", "x‘y （A／B） 50％"},
        {"a^b`c", "abc"},
        {"#*", "#*"},
        {"'?%!$&,()+-/@~\"", "‘？％！￥＆，（）＋－／＠～“"},
        {"螺丝 M6", "螺丝 M6"},
        {"", ""},
    };
    for (const TextCase& c : full)
        EXPECT_EQ(safeText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    const TextCase lite[] = {
        {"x'y (A/B) 50%", "x‘y (A/B) 50％"},
        {"a^b`c", "abc"},
        {"'?%!$&,()+-/@~\"", "‘？％！￥＆，()+-/＠～“"},
        {"p@ss-(1)", "p＠ss-(1)"},
    };
    for (const TextCase& c : lite)
        EXPECT_EQ(safeTextLite(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SafeText, NoRuleFeedsAnother)
{
    // applying it twice changes nothing more: the replacements are never themselves replaced
    const QString once = safeText(QStringLiteral("'a'?(b)-c/d$"));
    EXPECT_EQ(safeText(once), once);
    EXPECT_EQ(safeTextLite(once), once);
}

TEST(PinyinCode, ShortCodes)
{
    const TextCase cases[] = {
        {"商品 box", "SP BOX"},
        {"丁万", "DW"},
        {"一", "Y"},
        {"北京电脑城", "BJDNC"},
        {"螺丝刀M6", "LSDM6"},
        {"ａ·Ｂ", "ａ·Ｂ"},          // full-width letters and the middle dot stay
        {"上海（浦东）", "SH（PD）"}, // full-width brackets are outside the table
        {"abc-1", "ABC-1"},
        {"", ""},
        {"兙兡嗧桛烪瓧瓰瓱瓼甅", "SBJNGSFHLL"}, // the code points read by hand
        {"\xe4\xb8\x80\xe9\xbe\xa5", "YY"},     // U+4E00 and U+9FA5 (yù), both ends of the table
        {"\xe9\xbe\xa6", "\xe9\xbe\xa6"},       // U+9FA6: just past the table, kept
        {"\xe3\x90\x80", "\xe3\x90\x80"},       // U+3400 (extension A): kept
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(getPyCode(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(PinyinCode, CharacterInitials)
{
    const struct
    {
        const char* ch;
        const char* first;
        const char* all;
    } cases[] = {
        {"一", "y", "y"},
        {"丁", "d", "dz"},
        {"万", "w", "wm"},
        {"A", "A", "A"},
        {"·", "·", "·"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getCharPy(QString::fromUtf8(c.ch), true), QString::fromUtf8(c.first)) << c.ch;
        EXPECT_EQ(getCharPy(QString::fromUtf8(c.ch), false), QString::fromUtf8(c.all)) << c.ch;
    }
}

TEST(PinyinCode, TableIsWellFormed)
{
    // every entry: one to three letters a..z (never i, u, v), left-aligned, blank-padded
    const int entries = kPinyinLast - kPinyinFirst + 1;
    ASSERT_EQ(int(strlen(kPinyinTable)), entries * kPinyinEntryWidth);
    int multi = 0;
    for (int i = 0; i < entries; ++i) {
        const char* e = kPinyinTable + i * kPinyinEntryWidth;
        ASSERT_TRUE(e[0] >= 'a' && e[0] <= 'z' && e[0] != 'i' && e[0] != 'u' && e[0] != 'v')
            << "entry " << std::hex << kPinyinFirst + i;
        bool blank = false;
        for (int k = 1; k < kPinyinEntryWidth; ++k) {
            if (e[k] == ' ') {
                blank = true;
                continue;
            }
            ASSERT_FALSE(blank) << "letter after a blank at " << std::hex << kPinyinFirst + i;
            ASSERT_TRUE(e[k] >= 'a' && e[k] <= 'z');
            ++multi;
        }
    }
    EXPECT_GT(multi, 0);
}

TEST(PinyinCode, AnsiVariantDropsWhatGbkCannotHold)
{
    const TextCase cases[] = {
        {"商品 box", "SP BOX"},
        {"类别ÿ", "LB"},              // ÿ is not in GBK
        {"分类😀A", "FLA"},           // nor is an emoji (a surrogate pair)
        {"上海（浦东）·", "SH（PD）·"}, // full-width brackets and the middle dot are
        {"\xf0\xa0\x80\x80" "木", "M"}, // U+20000 (extension B) is dropped
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(getPyCodeAnsi(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // getPyCode itself keeps them
    EXPECT_EQ(getPyCode(QStringLiteral("分类😀A")), QStringLiteral("FL😀A"));
}

} // namespace
