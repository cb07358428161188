/*
 * Tests the ledger numbering rules in the codes module. Master codes continue from the largest
 * numeric code in a column, starting at 100001. Document numbers are a prefix, the day as yyMMdd,
 * and a five-digit serial that starts at 10001 and stops at 99999. The fixture connects the
 * account database and creates bare tables holding only a number and an operator column. It also
 * sets the session operator, which addNumber and isUsedByOtherOperator both rely on. The pure
 * helpers nextDjh and posOfNth are tested on their own, without a database.
 */
#include "common/testenv.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/admin/session.h"

#include <QDate>

namespace {

// Just the columns the numbering reads: a header table, the registration table shared by the
// receivable and payable prefixes, and a master table.
class CodesTest : public ProgramFolderTest
{
protected:
    // The base setup has to run before anything else here. The account database is connected
    // before the tables are created, so the tables land in that database.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        F_DataModule()->connectAccountDb(kAccountDbFile);
        // The three document tables and the registration table share one layout: an id, the number
        // gl_djh and the operator a_name.
        for (const char* t : {"jxc_jhd", "jxc_ysyfk", "jxc_ysyfk_dj", "jxc_jhsp"})
            execSql(QStringLiteral("create table %1 (id integer primary key autoincrement, gl_djh text, a_name text)")
                        .arg(QLatin1String(t)));
        execSql(QStringLiteral("create table jxc_khxx (id integer primary key autoincrement, kh_sn text)"));
        // This is the operator of the session. isUsedByOtherOperator compares a_name against it,
        // and addNumber stores it unless told otherwise.
        gSession.a_name = QStringLiteral("张三");
    }

    // Inserts one row holding a number and an operator. Passing an empty QVariant stores NULL in
    // a_name, which is how a row with no operator is made.
    void addNumber(const char* table, const QString& djh, const QVariant& op = QStringLiteral("张三"))
    {
        execSql(QStringLiteral("insert into %1 (gl_djh,a_name) values (?,?)").arg(QLatin1String(table)), {djh, op});
    }
};

TEST_F(CodesTest, MasterCodeFollowsTheLargest)
{
    const QString t = QStringLiteral("jxc_khxx"), c = QStringLiteral("kh_sn");
    // An empty column yields the first code, 100001.
    EXPECT_EQ(getNewSn(t, c), QStringLiteral("100001"));
    for (const char* sn : {"100001", "100009", "100002"})
        execSql(QStringLiteral("insert into jxc_khxx (kh_sn) values (?)"), {QString::fromLatin1(sn)});
    // The largest value counts, not the latest: 100002 was inserted last, but 100009 gives 100010.
    EXPECT_EQ(getNewSn(t, c), QStringLiteral("100010"));
    // a code with a letter stops the numbering instead of issuing a guess
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn) values ('A00001')"));
    EXPECT_THROW(getNewSn(t, c), DbError);
}

TEST_F(CodesTest, MasterCodeOnTheRegistry)
{
    // The registry is a second connection. execSqlZT and getNewSnZT work on it, while execSql and
    // tableExists keep to the account database.
    F_DataModule()->connectRegistryDb();
    execSqlZT(QStringLiteral("create table jxc_xtzt (id integer primary key autoincrement, zt_sn text)"));
    EXPECT_EQ(getNewSnZT(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn")), QStringLiteral("100001"));
    execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn) values ('100004')"));
    // One stored code, 100004, makes the next code 100005.
    EXPECT_EQ(getNewSnZT(QStringLiteral("jxc_xtzt"), QStringLiteral("zt_sn")), QStringLiteral("100005"));
    // the account database's table of the same name is not looked at
    EXPECT_FALSE(tableExists(QStringLiteral("jxc_xtzt")));
}

// One row of the day test. The stored number is put into an emptied jxc_jhd before the call.
struct DjhCase
{
    const char* stored;   // number already in jxc_jhd ("" for none)
    const char* expected; // next "CJ" number of 1 March 2024
};

TEST_F(CodesTest, DocumentNumbersOfADay)
{
    // Each expected value is built on the base CJ240301. A stored serial below 10000, a shorter
    // number, another day or another prefix is not counted, so the day starts again at 10001.
    const DjhCase cases[] = {
        {"", "CJ24030110001"},
        {"CJ24030110057", "CJ24030110058"},
        {"CJ24030100012", "CJ24030110001"}, // hand-typed serial below 10000
        {"CJ2403011", "CJ24030110001"},     // an old short number is ignored
        {"CJ24030199998", "CJ24030199999"},
        {"CJ24022999999", "CJ24030110001"}, // another day
        {"CT24030110500", "CJ24030110001"}, // another prefix
    };
    for (const DjhCase& c : cases) {
        // The table is emptied for each case, so only that case's number can be seen.
        execSql(QStringLiteral("delete from jxc_jhd"));
        // An empty stored string means that no row is inserted.
        if (*c.stored)
            addNumber("jxc_jhd", QString::fromLatin1(c.stored));
        EXPECT_EQ(getNewDjhByDate(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"), QStringLiteral("CJ"),
                                  QStringLiteral("2024-03-01")),
                  QString::fromLatin1(c.expected))
            << c.stored;
    }
}

TEST_F(CodesTest, TodaysNumber)
{
    const QString base = QStringLiteral("XT") + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    // getNewDjh takes today's date. The base is built with the same yyMMdd format: an empty table
    // gives serial 10001, and a stored 10041 then gives 10042.
    EXPECT_EQ(getNewDjh(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"), QStringLiteral("XT")), base + QStringLiteral("10001"));
    addNumber("jxc_jhd", base + QStringLiteral("10041"));
    EXPECT_EQ(getNewDjh(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"), QStringLiteral("XT")), base + QStringLiteral("10042"));
}

TEST_F(CodesTest, ExhaustedDayIsRefusedNotRepeated)
{
    addNumber("jxc_jhd", QStringLiteral("CJ24030199999"));
    // A try block is used instead of EXPECT_THROW so that the message can be checked as well. It
    // must name the day's base and contain the fixed phrase.
    try {
        getNewDjhByDate(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"), QStringLiteral("CJ"), QStringLiteral("2024-03-01"));
        FAIL() << "a number past 99999 was issued";
    } catch (const NumberRangeExhausted& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("CJ240301"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("已用完")));
    }
    // the next day is unaffected
    EXPECT_EQ(getNewDjhByDate(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"), QStringLiteral("CJ"), QStringLiteral("2024-03-02")),
              QStringLiteral("CJ24030210001"));
}

TEST_F(CodesTest, BadDateOrSerialIsRefused)
{
    // Month 13 and day 45 are not a valid date, so the call throws instead of producing a number.
    EXPECT_THROW(getNewDjhByDate(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"), QStringLiteral("CJ"), QStringLiteral("2024-13-45")), DbError);
    // A stored serial made of letters raises DbError instead of being skipped.
    addNumber("jxc_jhd", QStringLiteral("CJ240301ABCDE"));
    EXPECT_THROW(getNewDjhByDate(QStringLiteral("jxc_jhd"), QStringLiteral("gl_djh"), QStringLiteral("CJ"), QStringLiteral("2024-03-01")), DbError);
}

TEST_F(CodesTest, ReceivablePrefixesShareTheRegistrationNumbers)
{
    // For SK the next serial comes from whichever of jxc_ysyfk and jxc_ysyfk_dj holds the larger
    // number. The registration table gives 10005, so the next is 10006. Then jxc_ysyfk gives
    // 10009, so 10010. Then the registration table gives 10020, so 10021.
    const QString t = QStringLiteral("jxc_ysyfk"), c = QStringLiteral("gl_djh"), day = QStringLiteral("2024-03-01");
    addNumber("jxc_ysyfk_dj", QStringLiteral("SK24030110005"));
    EXPECT_EQ(getNewDjhByDate(t, c, QStringLiteral("SK"), day), QStringLiteral("SK24030110006"));
    // the larger of the two tables counts
    addNumber("jxc_ysyfk", QStringLiteral("SK24030110009"));
    EXPECT_EQ(getNewDjhByDate(t, c, QStringLiteral("SK"), day), QStringLiteral("SK24030110010"));
    addNumber("jxc_ysyfk_dj", QStringLiteral("SK24030110020"));
    EXPECT_EQ(getNewDjhByDate(t, c, QStringLiteral("SK"), day), QStringLiteral("SK24030110021"));
    // other prefixes never look at the registration table
    addNumber("jxc_ysyfk_dj", QStringLiteral("CJ24030110300"));
    EXPECT_EQ(getNewDjhByDate(t, c, QStringLiteral("CJ"), day), QStringLiteral("CJ24030110001"));
    // YS, YF and FK also read the registration table: a stored 10077 gives 10078 for each.
    for (const char* p : {"YS", "YF", "FK"}) {
        const QString prefix = QString::fromLatin1(p);
        addNumber("jxc_ysyfk_dj", prefix + QStringLiteral("24030110077"));
        EXPECT_EQ(getNewDjhByDate(t, c, prefix, day), prefix + QStringLiteral("24030110078")) << p;
    }
}

// A number counts as used by another operator if any of its rows has an a_name other than the
// session's, including NULL. The two rows of mine are both the session's, so the result is false.
// Mixed has one row of each, so the result is true.
TEST_F(CodesTest, NumberUsedByAnotherOperator)
{
    const QString t = QStringLiteral("jxc_jhsp"), c = QStringLiteral("gl_djh");
    const QString mine = QStringLiteral("CJ24030110001"), mixed = QStringLiteral("CJ24030110002"),
                  theirs = QStringLiteral("CJ24030110003"), nobody = QStringLiteral("CJ24030110004");
    addNumber("jxc_jhsp", mine);
    addNumber("jxc_jhsp", mine);
    addNumber("jxc_jhsp", mixed);
    addNumber("jxc_jhsp", mixed, QStringLiteral("李四"));
    addNumber("jxc_jhsp", theirs, QStringLiteral("李四"));
    addNumber("jxc_jhsp", nobody, QVariant());

    EXPECT_FALSE(isUsedByOtherOperator(t, c, mine));
    EXPECT_TRUE(isUsedByOtherOperator(t, c, mixed));
    EXPECT_TRUE(isUsedByOtherOperator(t, c, theirs));
    EXPECT_TRUE(isUsedByOtherOperator(t, c, nobody)); // rows of no operator are not mine
    // A number with no rows, and an empty number, both give false.
    EXPECT_FALSE(isUsedByOtherOperator(t, c, QStringLiteral("CJ24030110099")));
    EXPECT_FALSE(isUsedByOtherOperator(t, c, QString()));
    // quotes in a value are data, not SQL
    EXPECT_FALSE(isUsedByOtherOperator(t, c, QStringLiteral("x' or '1'='1")));
}

// nextDjh adds one to the serial after the base when the largest stored number has the full length
// and a serial of at least 10000. Otherwise it starts at 10001, as seen for 09999 and for the
// short LY240301123. A serial of 99999 throws instead.
TEST(NextDjh, FromTheLargestStoredNumber)
{
    const QString base = QStringLiteral("LY240301");
    EXPECT_EQ(nextDjh(base, QString()), QStringLiteral("LY24030110001"));
    EXPECT_EQ(nextDjh(base, QStringLiteral("LY24030110001")), QStringLiteral("LY24030110002"));
    EXPECT_EQ(nextDjh(base, QStringLiteral("LY24030109999")), QStringLiteral("LY24030110001"));
    EXPECT_EQ(nextDjh(base, QStringLiteral("LY240301123")), QStringLiteral("LY24030110001"));
    EXPECT_EQ(nextDjh(base, QStringLiteral("LY24030199998")), QStringLiteral("LY24030199999"));
    EXPECT_THROW(nextDjh(base, QStringLiteral("LY24030199999")), NumberRangeExhausted);
}

// posOfNth returns the 1-based position of the nth match, compared with case. "order" in the first
// text starts at index 16, so the result is 17. When there are fewer matches than n it returns the
// last one found, and 0 when there is none or the needle is empty.
TEST(PosOfNth, NthOccurrenceOrTheLastFound)
{
    const struct
    {
        const char* needle;
        const char* text;
        int n;
        int expected;
    } cases[] = {
        {"order", "select * from t order by a", 1, 17},
        {"order", "select * from t order by a", 4, 17},      // fewer: the last one found
        {"order", "select (x order) from t order by a order by b", 2, 25},
        {"order", "select (x order) from t order by a order by b", 4, 36},
        {"order", "select 1", 4, 0},
        {"ab", "ababab", 3, 5},
        {"ORDER", "order by", 1, 0},                         // case counts
        {"", "abc", 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(posOfNth(QString::fromLatin1(c.needle), QString::fromLatin1(c.text), c.n), c.expected)
            << c.needle << " in " << c.text << " #" << c.n;
}

} // namespace
