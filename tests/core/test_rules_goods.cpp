/*
 * Tests goods numbers and category codes on a full account database. A goods number is the
 * category's prefix followed by a serial. It continues the series whose length matches the latest
 * numeric goods of that prefix, counting from the largest number of that length. When that series
 * is used up, it moves on to the eight-digit series. The same case table is run twice: through
 * getNewGoodsSn on the database, and through nextGoodsSnAfter over numbers held by the caller.
 * Category codes are four digits at the top level, and each child level adds three digits to its
 * parent's code.
 */
#include "common/accountdb.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/basicdata/goodsno.h"
#include "core/admin/session.h"

#include <QHash>

namespace {

class GoodsNumbersTest : public AccountDbTest
{
protected:
    // Each goods name is made from its number, so every row it inserts is distinct.
    void addGoods(const QString& sn)
    {
        execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name) values (?,?)"), {sn, QStringLiteral("商品") + sn});
    }
    // gc_cid is set to the same value as the key, as setGoodsClassCodes does for a new row.
    void addClass(int key, int parent, const QString& sn, const QString& name = QStringLiteral("类别"))
    {
        execSql(QStringLiteral("insert into jxc_goodsclass (gc_key,gc_pid,gc_cid,gc_sn,gc_name) values (?,?,?,?,?)"),
                {key, parent, key, sn, name});
    }
    QString classSn(int key)
    {
        return getSqlValue(QStringLiteral("select gc_sn from jxc_goodsclass where gc_key=?"), {key});
    }
};

struct TGoodsNumberCase
{
    const char* category;
    // The order matters, because the latest numeric goods of a prefix decides the series length.
    QStringList existing; // created in this order
    const char* expected;
};

// The prefix is the category padded with zeros to three characters: "2" becomes 200 and "12"
// becomes 120. Take category 100 after 10000005 then 1000023: the latest is seven digits, so
// 1000024. When 1009999 has used up the seven-digit series, the eight-digit series follows from
// its largest, 10000400, giving 10000401.
const TGoodsNumberCase kGoodsNumberCases[] = {
    {"2", {}, "20000001"},
    {"2", {"20000001", "20000002"}, "20000003"},
    {"2", {"20000002", "20000001"}, "20000003"},             // the largest, not the latest
    {"100", {"1000022", "1000023"}, "1000024"},             // a seven-digit series continues
    {"100", {"10000005", "1000023"}, "1000024"},            // in the style of the latest goods
    {"100", {"1000023", "10000005"}, "10000006"},
    {"5", {}, "50000001"},                                   // one character: "500"
    {"12", {"12000009"}, "12000010"},                        // two characters: "120"
    {"100", {"10000001", "100ABC"}, "10000002"},            // a number with letters is not numeric
    {"100", {"1009999"}, "10000001"},                        // seven digits used up: eight-digit series
    {"100", {"10000400", "1009999"}, "10000401"},
    {"3", {"2000001"}, "30000001"},                          // other prefixes do not count
    {"100", {"10000000"}, "10000001"},
};

TEST_F(GoodsNumbersTest, AutomaticGoodsNumbers)
{
    for (const auto& c : kGoodsNumberCases) {
        // This clears every goods row except 00000000, so each case sees only its own numbers.
        execSql(QStringLiteral("delete from jxc_goods where g_sn<>'00000000'"));
        for (const QString& sn : c.existing)
            addGoods(sn);
        EXPECT_EQ(getNewGoodsSn(QString::fromLatin1(c.category)), QString::fromLatin1(c.expected))
            << c.category << " after " << c.existing.join(QLatin1Char(',')).toStdString();
    }
}

// The rule over numbers a caller holds (an import's run) gives what the database gives.
TEST(GoodsNumberRule, NumbersHeldByTheCaller)
{
    for (const auto& c : kGoodsNumberCases) {
        // The loop repeats what the database search keeps: the latest numeric number of the
        // prefix, and the largest number for each length.
        const QString prefix = goodsSnPrefix(QString::fromLatin1(c.category));
        QString last;
        QHash<int, QString> largest;
        for (const QString& sn : c.existing) {
            if (!isNumericGoodsSn(sn) || !sn.startsWith(prefix))
                continue;
            last = sn;
            QString& best = largest[int(sn.size())];
            // All the candidates are digits of the same length here, so comparing them as strings
            // orders them the same as comparing them as numbers.
            if (sn > best)
                best = sn;
        }
        // The callback gives the largest number of a length, or an empty string when there is
        // none, because QHash::value returns a default value for a missing key.
        EXPECT_EQ(nextGoodsSnAfter(prefix, last, [&largest](int length) { return largest.value(length); }),
                  QString::fromLatin1(c.expected))
            << c.category << " after " << c.existing.join(QLatin1Char(',')).toStdString();
    }
    // the eight-digit series of a prefix used up
    EXPECT_THROW(nextGoodsSnAfter(QStringLiteral("100"), QStringLiteral("10099999"),
                                  [](int length) { return length == 8 ? QStringLiteral("10099999") : QString(); }),
                 NumberRangeExhausted);
}

TEST_F(GoodsNumbersTest, UsedUpPrefixIsRefused)
{
    // 10099999 ends the eight-digit series of prefix 100, so a further number throws. Prefix 101
    // starts fresh at 10100001.
    addGoods(QStringLiteral("10099999"));
    EXPECT_THROW(getNewGoodsSn(QStringLiteral("100")), NumberRangeExhausted);
    // another category is not affected
    EXPECT_EQ(getNewGoodsSn(QStringLiteral("101")), QStringLiteral("10100001"));
}

TEST_F(GoodsNumbersTest, CategoryCodes)
{
    // a new database has the root (key 1) and "默认类别" 1000 (key 2)
    addClass(3, 1, QString());
    // The default category 1000 exists, so the new top-level category gets 1001. Once it is
    // deleted, the same row gets 1000.
    EXPECT_EQ(getNewGoodsClassSn(QStringLiteral("3")), QStringLiteral("1001"));

    execSql(QStringLiteral("delete from jxc_goodsclass where gc_key>1"));
    addClass(3, 1, QString());
    EXPECT_EQ(getNewGoodsClassSn(QStringLiteral("3")), QStringLiteral("1000"));

    addClass(5, 1, QStringLiteral("1003"));
    addClass(6, 5, QString());
    // The first child of 1003 appends 100. getNewGoodsClassSn only returns the code, so the test
    // writes it into the row itself before asking for the next code.
    EXPECT_EQ(getNewGoodsClassSn(QStringLiteral("6")), QStringLiteral("1003100"));
    execSql(QStringLiteral("update jxc_goodsclass set gc_sn='1003100' where gc_key=6"));
    addClass(7, 5, QString());
    EXPECT_EQ(getNewGoodsClassSn(QStringLiteral("7")), QStringLiteral("1003101"));
    execSql(QStringLiteral("update jxc_goodsclass set gc_sn='1003101' where gc_key=7"));
    addClass(8, 7, QString());
    EXPECT_EQ(getNewGoodsClassSn(QStringLiteral("8")), QStringLiteral("1003101100"));
    // a grandchild's code does not count among the children
    execSql(QStringLiteral("update jxc_goodsclass set gc_sn='1003101100' where gc_key=8"));
    addClass(9, 5, QString());
    // The grandchild 1003101100 is not among the children of 1003, so the next child is 1003102.
    EXPECT_EQ(getNewGoodsClassSn(QStringLiteral("9")), QStringLiteral("1003102"));
}

TEST_F(GoodsNumbersTest, FullLevelsAreRefused)
{
    // 9999 fills the top level and 9999999 fills the level below it, so each request throws.
    addClass(5, 1, QStringLiteral("9999"));
    addClass(6, 1, QString());
    EXPECT_THROW(getNewGoodsClassSn(QStringLiteral("6")), NumberRangeExhausted);
    addClass(7, 5, QStringLiteral("9999999"));
    addClass(8, 5, QString());
    EXPECT_THROW(getNewGoodsClassSn(QStringLiteral("8")), NumberRangeExhausted);
}

TEST_F(GoodsNumbersTest, NewCategoryRowGetsItsCodes)
{
    // The row is inserted with no code, no abbreviation and no gc_cid. setGoodsClassCodes fills
    // all three: the next top-level code 1001, an abbreviation built from the name, and the row's
    // own key.
    execSql(QStringLiteral("insert into jxc_goodsclass (gc_key,gc_pid,gc_name) values (?,?,?)"), {12, 1, QStringLiteral("电脑配件A型")});
    setGoodsClassCodes(QStringLiteral("12"));
    QSqlQuery q = selectRows(QStringLiteral("select gc_sn,gc_jm,gc_cid from jxc_goodsclass where gc_key=12"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(variantText(q.value(0)), QStringLiteral("1001"));
    EXPECT_EQ(variantText(q.value(1)), QStringLiteral("DNPJAX"));
    EXPECT_EQ(variantText(q.value(2)), QStringLiteral("12"));
    // finish closes the result set, so no open query remains while renameGoodsClass writes.
    q.finish();

    // Renaming stores the new name and rebuilds the abbreviation from it, keeping the space. The
    // code is not changed.
    renameGoodsClass(QStringLiteral("12"), QStringLiteral("显示器 LED"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where gc_key=12")), QStringLiteral("显示器 LED"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select gc_jm from jxc_goodsclass where gc_key=12")), QStringLiteral("XSQ LED"));
    // the code stays
    EXPECT_EQ(classSn(12), QStringLiteral("1001"));
}

TEST_F(GoodsNumbersTest, ImportFieldIds)
{
    // getImportFieldId maps an import column title to a field of the given table. A title unknown
    // for that table gives empty, and so does a title containing quotes.
    EXPECT_EQ(getImportFieldId(QStringLiteral("预设售价"), QStringLiteral("jxc_goods")), QStringLiteral("g_sj"));
    EXPECT_EQ(getImportFieldId(QStringLiteral("预设售价"), QStringLiteral("jxc_khxx")), QString());
    EXPECT_EQ(getImportFieldId(QStringLiteral("x' or '1'='1"), QStringLiteral("jxc_goods")), QString());
}

} // namespace
