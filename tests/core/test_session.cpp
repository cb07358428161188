#include "common/accountdb.h"

#include "core/dbo.h"
#include "core/session.h"

#include <QDate>

namespace {

class ParameterLoadTest : public AccountDbTest
{
protected:
    void setParam(const char* column, const QVariant& value)
    {
        execSql(QStringLiteral("update jxc_xtcs set %1=?").arg(QLatin1String(column)), {value});
    }
};

TEST(IsParamOn, Table)
{
    const struct
    {
        const char* text;
        bool on;
    } cases[] = {{"", false}, {"0", false}, {"False", false}, {"1", true}, {"True", true}, {"2", true}, {"-1", true}};
    for (const auto& c : cases)
        EXPECT_EQ(isParamOn(QString::fromLatin1(c.text)), c.on) << c.text;
}

TEST_F(ParameterLoadTest, Decimals)
{
    const struct
    {
        QVariant xsws, cbjs, jews;
        int zjews;
        int money, qty;
        const char* totals;
    } cases[] = {
        {2, 2, QString(), 0, 2, 2, "2"},          // totals follow the money decimals
        {4, 3, QString(), 0, 4, 3, "4"},
        {9, 1, QStringLiteral("5"), 0, 2, 1, "2"}, // 9 is out of range
        {3, 9, QStringLiteral("-1"), 0, 3, 2, "3"},
        {3, 2, QStringLiteral("-1"), 1, 3, 2, "2"}, // separate totals decimals out of range
        {2, 2, QStringLiteral("4"), 1, 2, 2, "4"},
        {2, 2, QString(), 1, 2, 2, "2"},
        {-1, 0, QStringLiteral("9"), 1, 2, 0, "2"},
    };
    for (const auto& c : cases) {
        setParam("cs_xsws", c.xsws);
        setParam("cs_cbjs", c.cbjs);
        setParam("cs_jews", c.jews);
        setParam("cs_zjews", c.zjews);
        loadSystemParameters();
        EXPECT_EQ(gParams.cs_xsws, c.money) << c.xsws.toString().toStdString();
        EXPECT_EQ(gParams.cs_cbjs, c.qty);
        EXPECT_EQ(gParams.cs_jews, QString::fromLatin1(c.totals))
            << c.xsws.toString().toStdString() << "/" << c.jews.toString().toStdString() << "/" << c.zjews;
        EXPECT_EQ(gParams.totalDecimals(), QString::fromLatin1(c.totals).toInt());
    }
}

TEST_F(ParameterLoadTest, FontSize)
{
    setParam("cs_cs031", 2);
    loadSystemParameters();
    EXPECT_EQ(gParams.fontSize, 10);
    setParam("cs_cs031", QString());
    loadSystemParameters();
    EXPECT_EQ(gParams.fontSize, 8);
}

TEST_F(ParameterLoadTest, BackupFlags)
{
    // the settings form saves the table by deleting every row and appending one
    execSql(QStringLiteral("delete from jxc_backup"));
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_exit,back_sj) values (1,0,3)"));
    loadSystemParameters();
    EXPECT_EQ(gBackup.back_auto, QStringLiteral("1"));
    EXPECT_FALSE(isParamOn(gBackup.back_exit));
    EXPECT_NE(gBackup.back_exit, QStringLiteral("1"));
    EXPECT_EQ(gBackup.back_sj, 3);
}

TEST_F(ParameterLoadTest, MailDue)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const struct
    {
        int send;
        QString date;
        const char* due;
    } cases[] = {{1, today, "0"}, {1, yesterday, "1"}, {1, QString(), "1"}, {0, yesterday, "0"}};
    for (const auto& c : cases) {
        execSql(QStringLiteral("update jxc_email set e_send=?,e_date=?"), {c.send, c.date});
        loadSystemParameters();
        EXPECT_EQ(gParams.mailDue, QString::fromLatin1(c.due)) << c.send << " " << c.date.toStdString();
    }
    // a missing mail table leaves it off
    execSql(QStringLiteral("update jxc_email set e_send=1,e_date=?"), {yesterday});
    dropTableIfExists(QStringLiteral("jxc_email"));
    EXPECT_NO_THROW(loadSystemParameters());
    EXPECT_EQ(gParams.mailDue, QStringLiteral("0"));
}

} // namespace
