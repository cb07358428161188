// What differs between the engines and what the user is told when a statement fails, on a set of
// books in a file and on a server: names compare without regard to case on both, and a failure
// that no rule explains is told in Chinese with the engine's own text as the detail.
#include "common/accountdb.h"

#include "core/common/prompt.h"
#include "core/db/dbo.h"
#include "core/db/sqlquery.h"

#include <QRegularExpression>

namespace {

class EngineTextTest : public AccountDbTest
{
};

TEST_F(EngineTextTest, NamesCompareWithoutRegardToCase)
{
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name) values ('100090','Kasse Nord'),('100091','会计 A')"));
    const struct
    {
        const char* typed;
        const char* found; // the stored name, "" for none
    } cases[] = {
        {"Kasse Nord", "Kasse Nord"}, {"kasse nord", "Kasse Nord"}, {"KASSE NORD", "Kasse Nord"},
        {"会计 a", "会计 A"},           {"会计 A", "会计 A"},           {"Kasse", ""},
        {"Kasse Nord ", ""},           {"kasse_nord", ""},           {"%", ""},
    };
    const QString sql = QStringLiteral("select r_name from jxc_role where ") + sameTextCondition(QStringLiteral("r_name")) +
                        QStringLiteral(" order by id");
    for (const auto& c : cases)
        EXPECT_EQ(rowsText(sql, {QString::fromUtf8(c.typed)}), QString::fromUtf8(c.found)) << c.typed;
}

// A statement made to fail (a missing table, a trigger that refuses the row): the message says
// what was being done and that it was not done, in Chinese; the engine's text, its case kept, and
// the statement follow only as the detail; the application's handler shows it as it stands.
TEST_F(EngineTextTest, AnUnexpectedFailureIsToldInChineseWithTheEnginesTextAsDetail)
{
    injectFault(QStringLiteral("orv_refuse_ins"), QStringLiteral("before insert"), QStringLiteral("jxc_role"), {},
                QStringLiteral("Refused-Insert"));
    injectFault(QStringLiteral("orv_refuse_upd"), QStringLiteral("before update"), QStringLiteral("jxc_role"), {},
                QStringLiteral("Refused-Update"));
    injectFault(QStringLiteral("orv_refuse_del"), QStringLiteral("before delete"), QStringLiteral("jxc_role"), {},
                QStringLiteral("Refused-Delete"));
    const QString roles = rowsText(QStringLiteral("select r_sn,r_name from jxc_role order by id"));
    const struct
    {
        const char* sql;
        const char* told;
        const char* engineSays;
    } cases[] = {
        {"select r_name from jxc_no_such_table", "读取数据时数据库出错，本次操作没有完成。", "jxc_no_such_table"},
        {"insert into jxc_role (r_sn,r_name) values ('100099','x')", "写入数据时数据库出错，本次操作没有完成。",
         "Refused-Insert"},
        {"update jxc_role set r_name='y'", "修改数据时数据库出错，本次操作没有完成。", "Refused-Update"},
        {"delete from jxc_role where r_sn='100001'", "删除数据时数据库出错，本次操作没有完成。", "Refused-Delete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        std::optional<DbError> error;
        try {
            execSql(sql);
        } catch (const DbError& e) {
            error = e;
        }
        ASSERT_TRUE(error.has_value()) << "the statement did not fail";
        EXPECT_EQ(error->fault(), DbFault::General);
        const QString told = QString::fromUtf8(c.told);
        const QString detail = QStringLiteral("\r\n\r\n详细信息：");
        EXPECT_TRUE(error->message().startsWith(told + detail)) << qPrintable(error->message());
        const QString rest = error->message().mid(told.size() + detail.size());
        EXPECT_TRUE(rest.contains(QString::fromUtf8(c.engineSays))) << qPrintable(rest);
        EXPECT_TRUE(rest.contains(sql)) << qPrintable(rest);

        ScriptedPrompt p;
        PromptScope scope(&p);
        EXPECT_FALSE(handleApplicationException(*error));
        EXPECT_EQ(p.messages, QStringList{error->message()});
    }
    EXPECT_EQ(rowsText(QStringLiteral("select r_sn,r_name from jxc_role order by id")), roles);
}

} // namespace

// A piece of work that failed says that nothing was changed only when that is known: after a
// commit whose outcome could not be found out it says that alone (the work may have been done).
TEST(FailedWorkTextTest, NothingChangedIsSaidOnlyWhenItIsKnown)
{
    const QString notDone = QStringLiteral("数据清理失败，数据没有改动！\r\n\r\n");
    const DbError lost(DbFault::Unreachable, dbFaultText(DbFault::Unreachable));
    const DbError unknown(DbFault::Unreachable, kCommitOutcomeUnknown);
    const DbError refused(DbFault::General, QStringLiteral("单据：CJ1 已经审核，不能删除！"));
    EXPECT_EQ(failedWorkText(notDone, lost), notDone + lost.message());
    EXPECT_EQ(failedWorkText(notDone, refused), notDone + refused.message());
    EXPECT_EQ(failedWorkText(notDone, unknown), kCommitOutcomeUnknown);
}
