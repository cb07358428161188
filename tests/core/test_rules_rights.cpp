/*
 * Checks the right lookups against role strings, and the log writer, on the database AccountDbTest
 * prepares. SetUp adds a role whose right columns are digit strings, an operator holding it, and
 * an operator whose role has no jxc_role row. checkRight takes the role from gSession.r_sn, so the
 * session's role is switched before each group of calls. checkOperatorRight looks up the named
 * operator's role instead. A position n is granted only where character n of the column is '1'.
 */
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"

namespace {

class RightsTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        // Right columns are read one character per position, counting from 1; tjgl is empty, so no
        // position of it passes.
        execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,tjgl,wlzk,qtcz) values "
                               "('100002','仓管','10','1 12','11111','','0','111111111111')"));
        execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn) values ('100002','仓管员','100002')"));
        // Role 100099 has no jxc_role row, so this operator holds no rights at all.
        execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn) values ('100003','无角色','100099')"));
    }
};

TEST_F(RightsTest, PositionsOfTheRoleStrings)
{
    // the seeded administrator role grants positions 1 to 60 of every column
    for (const char* col : {"cggl", "xsgl", "kcgl", "tjgl", "wlzk", "qtcz"}) {
        // The session still holds the seeded administrator role here.
        EXPECT_TRUE(checkRight(QString::fromLatin1(col), 1)) << col;
        EXPECT_TRUE(checkRight(QString::fromLatin1(col), 60)) << col;
        EXPECT_FALSE(checkRight(QString::fromLatin1(col), 61)) << col;
    }
    const struct
    {
        const char* column;
        int position;
        bool granted;
    } cases[] = {
        {"cggl", 1, true}, {"cggl", 2, false}, {"cggl", 3, false}, // "10": beyond the end
        {"xsgl", 1, true}, {"xsgl", 2, false},                      // a blank
        {"xsgl", 3, true}, {"xsgl", 4, false},                      // "2"
        {"kcgl", 5, true}, {"kcgl", 10, false}, {"kcgl", 14, false},
        {"tjgl", 1, false}, {"wlzk", 1, false},
        {"qtcz", 12, true}, {"qtcz", 13, false}, {"qtcz", 0, false},
        {"a_pwd", 1, false},                                        // not a right column
    };
    gSession.r_sn = QStringLiteral("100002");
    for (const auto& c : cases) {
        EXPECT_EQ(checkRight(QString::fromLatin1(c.column), c.position), c.granted) << c.column << " " << c.position;
        EXPECT_EQ(checkOperatorRight(QString::fromLatin1(c.column), c.position, QStringLiteral("仓管员")), c.granted)
            << c.column << " " << c.position;
    }
    // a role that does not exist, an operator without a role, an unknown operator: nothing
    gSession.r_sn = QStringLiteral("100099");
    EXPECT_FALSE(checkRight(QStringLiteral("cggl"), 1));
    EXPECT_FALSE(checkOperatorRight(QStringLiteral("cggl"), 1, QStringLiteral("无角色")));
    EXPECT_FALSE(checkOperatorRight(QStringLiteral("cggl"), 1, QStringLiteral("nobody")));
    // The named operator's own role decides, while gSession.r_sn still points at the missing role.
    EXPECT_TRUE(checkOperatorRight(QStringLiteral("cggl"), 60, QStringLiteral("admin")));
}

TEST_F(RightsTest, LogRowsAreCutTo200Characters)
{
    const QString longNote = QString(250, QChar(u'记'));
    writeLog(longNote);
    writeLog(QStringLiteral("登录系统"));
    // Newest row first: the short note written last, then the long one.
    QSqlQuery q = selectRows(QStringLiteral("select a_name,log_note,log_time from jxc_log order by id desc limit 2"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(variantText(q.value(1)), QStringLiteral("登录系统"));
    EXPECT_EQ(variantText(q.value(0)), QStringLiteral("admin"));
    EXPECT_EQ(variantText(q.value(2)).size(), 19); // yyyy-MM-dd HH:mm:ss
    ASSERT_TRUE(q.next());
    // The 250 characters come back as their first 200.
    EXPECT_EQ(variantText(q.value(1)), longNote.left(200));
}

} // namespace
