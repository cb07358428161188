/*
 * Tests how loadSystemParameters fills the global parameter, session, template, company, backup
 * and mail state from the account database, and how isParamOn reads a parameter's text as on or
 * off. Each ParameterLoadTest case first writes the rows or columns it needs, then reloads, then
 * checks the globals. The load is driven entirely by the tables. So the missing-column and
 * missing-table cases drop parts of the schema and rely on each later load to still finish. The
 * last of those cases leaves the table dropped.
 */
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/admin/session.h"

#include <QDate>

#include <iterator>

namespace {

class ParameterLoadTest : public AccountDbTest
{
protected:
    // Writes one column of every row in jxc_xtcs. The column name is spliced into the SQL text, so
    // only fixed literals from the tests are passed.
    void setParam(const char* column, const QVariant& value)
    {
        execSql(QStringLiteral("update jxc_xtcs set %1=?").arg(QLatin1String(column)), {value});
    }
};

// Empty text, "0" and "False" are off; every other listed text is on, including negative numbers.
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

// Out-of-range money or quantity decimals fall back to 2, as in the cases with 9 and -1. With
// cs_zjews off, the totals take the money decimals. With it on, an empty or out-of-range cs_jews
// gives totals of 2, not the money decimals: in the case of 3, -1 and 1, the money is 3 but the
// totals are 2.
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
        // The loader runs after all four columns are written, so each case is read as one complete
        // set.
        loadSystemParameters();
        EXPECT_EQ(gParams.cs_xsws, c.money) << c.xsws.toString().toStdString();
        EXPECT_EQ(gParams.cs_cbjs, c.qty);
        EXPECT_EQ(gParams.cs_jews, QString::fromLatin1(c.totals))
            << c.xsws.toString().toStdString() << "/" << c.jews.toString().toStdString() << "/" << c.zjews;
        EXPECT_EQ(gParams.totalDecimals(), QString::fromLatin1(c.totals).toInt());
    }
}

// The font size is the stored value plus 8; an empty value counts as 0.
TEST_F(ParameterLoadTest, FontSize)
{
    setParam("cs_cs031", 2);
    loadSystemParameters();
    EXPECT_EQ(gParams.fontSize, 10);
    setParam("cs_cs031", QString());
    loadSystemParameters();
    EXPECT_EQ(gParams.fontSize, 8);
}

// The row is copied column by column in a fixed order; a column that an older database lacks
// ends the copy there: the parameters before it are refreshed, it and every later one keep the
// values they had, and the load goes on with the decimals rules.
TEST_F(ParameterLoadTest, MissingColumnKeepsItAndEveryLaterParameter)
{
    struct Probe
    {
        const char* column;
        QVariant first, second;
    };
    // in load order: cs_cs005, (cs_cs021), cs_cs006, ..., cs_xsws, (cs_pyjm), ..., cs_cs031,
    // (cs_cs023), ..., cs_zdzk
    const Probe probes[] = {{"cs_cs005", 7, 8}, {"cs_cs006", 5, 6}, {"cs_xsws", 4, 3}, {"cs_cs031", 3, 1}, {"cs_zdzk", 0.9, 0.5}};
    // The refreshed count follows from where the dropped column falls in the load order. For
    // example, cs_cgdj comes before cs_cs005, so no probe is refreshed, while dropping cs_zdzk
    // refreshes the four probes ahead of it and leaves cs_zdzk itself at its first value.
    const struct
    {
        const char* dropped;
        const char* dropType;
        int refreshed; // how many probes (from the first) see the second value
    } cases[] = {
        {"cs_cs021", "integer", 1}, {"cs_pyjm", "integer", 3}, {"cs_cs023", "integer", 4}, {"cs_zdzk", "real", 4},
        {"cs_cgdj", "integer", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped);
        // The first values are loaded before the drop, so the globals hold a known value for every
        // probe that the cut-short load then leaves unchanged.
        for (const Probe& p : probes)
            setParam(p.column, p.first);
        loadSystemParameters();
        const QString column = QString::fromLatin1(c.dropped);
        execSql(QStringLiteral("alter table jxc_xtcs drop column %1").arg(column));
        for (const Probe& p : probes) {
            // The dropped column no longer exists, so writing it would make the update fail.
            if (column != QLatin1String(p.column))
                setParam(p.column, p.second);
        }
        loadSystemParameters();

        for (int i = 0; i < int(std::size(probes)); ++i) {
            const Probe& p = probes[i];
            const QVariant want = i < c.refreshed ? p.second : p.first;
            SCOPED_TRACE(p.column);
            if (QLatin1String(p.column) == QLatin1String("cs_xsws")) {
                EXPECT_EQ(gParams.cs_xsws, want.toInt());
                EXPECT_EQ(gParams.cs_jews, want.toString()); // cs_zjews off: totals follow money
            } else if (QLatin1String(p.column) == QLatin1String("cs_cs031")) {
                EXPECT_EQ(gParams.fontSize, want.toInt() + 8);
            } else {
                EXPECT_EQ(gParams.value(QString::fromLatin1(p.column)), want.toString());
            }
        }
        // The column is added back so that the next case starts from the full schema. Its values
        // are written again at the top of the loop.
        execSql(QStringLiteral("alter table jxc_xtcs add column %1 %2").arg(column, QString::fromLatin1(c.dropType)));
    }

    // no parameter table at all: every parameter keeps its value and the rest still loads
    setParam("cs_kc", 0);
    loadSystemParameters();
    // The mail state is set to due before the table goes. It then shows that the mail check after
    // the parameters still runs.
    execSql(QStringLiteral("update jxc_email set e_send=1,e_date=''"));
    dropTableIfExists(QStringLiteral("jxc_xtcs"));
    EXPECT_NO_THROW(loadSystemParameters());
    EXPECT_EQ(gParams.value(QStringLiteral("cs_kc")), QStringLiteral("0"));
    EXPECT_EQ(gParams.mailDue, QStringLiteral("1"));
}

// The price-visibility rights pick the sales templates; the company row is copied as text.
TEST_F(ParameterLoadTest, RightsTemplatesAndCompany)
{
    const struct
    {
        const char* qtcz;
        bool jj, sj;
        const char* spxs;
        const char* xsth;
    } cases[] = {
        {"111111111111111", true, true, "spxs.fr3", "xsth.fr3"},
        {"111111111111011", true, false, "spxs4.fr3", "xsth4.fr3"},
        {"111111111110111", false, true, "spxs.fr3", "xsth.fr3"},
        {"11111111111", false, false, "spxs4.fr3", "xsth4.fr3"}, // positions beyond the string
    };
    // The role is added and becomes the session's role, so the qtcz string written below is the
    // one the load reads.
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name) values (?,?)"), {QStringLiteral("100002"), QStringLiteral("收银")});
    gSession.r_sn = QStringLiteral("100002");
    // In these cases the 12th character of qtcz sets canSeeJj and the 13th sets canSeeSj. The
    // spxs/xsth templates without the 4 are chosen only when canSeeSj is on. A string of 11
    // characters turns both rights off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qtcz);
        execSql(QStringLiteral("update jxc_role set qtcz=? where r_sn=?"), {QString::fromLatin1(c.qtcz), QStringLiteral("100002")});
        loadSystemParameters();
        EXPECT_EQ(gSession.canSeeJj, c.jj);
        EXPECT_EQ(gSession.canSeeSj, c.sj);
        EXPECT_EQ(gTemplates.spxsTemplate, QString::fromLatin1(c.spxs));
        EXPECT_EQ(gTemplates.xsthTemplate, QString::fromLatin1(c.xsth));
    }

    execSql(QStringLiteral("update jxc_company set c_lxr=?,c_address=?"), {QStringLiteral("李四"), QStringLiteral("北京")});
    loadSystemParameters();
    // Before any change, the fixture's company row matches the product's name, brand name and
    // telephone.
    EXPECT_EQ(gCompany.c_name, gProduct.companyName);
    EXPECT_EQ(gCompany.c_jc, gProduct.brandName);
    EXPECT_EQ(gCompany.c_tele, gProduct.telephone);
    EXPECT_EQ(gCompany.c_lxr, QStringLiteral("李四"));
    EXPECT_EQ(gCompany.c_address, QStringLiteral("北京"));
    // With no company row at all, the company fields are empty strings rather than keeping the
    // previous values.
    execSql(QStringLiteral("delete from jxc_company"));
    loadSystemParameters();
    EXPECT_EQ(gCompany.c_name, QString());
    EXPECT_EQ(gCompany.c_lxr, QString());
}

TEST_F(ParameterLoadTest, BackupFlags)
{
    // the settings form saves the table by deleting every row and appending one
    execSql(QStringLiteral("delete from jxc_backup"));
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_exit,back_sj) values (1,0,3)"));
    loadSystemParameters();
    EXPECT_EQ(gBackup.back_auto, QStringLiteral("1"));
    // A stored 0 reads as off and is not "1".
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
        // Mail is due only when sending is on and the stored date is not today. An empty date
        // counts as due.
        execSql(QStringLiteral("update jxc_email set e_send=?,e_date=?"), {c.send, c.date});
        loadSystemParameters();
        EXPECT_EQ(gParams.mailDue, QString::fromLatin1(c.due)) << c.send << " " << c.date.toStdString();
    }
    // a missing mail table leaves it off
    execSql(QStringLiteral("update jxc_email set e_send=1,e_date=?"), {yesterday});
    // Mail is due before the drop, so the check shows that a missing table resets the flag to "0".
    dropTableIfExists(QStringLiteral("jxc_email"));
    EXPECT_NO_THROW(loadSystemParameters());
    EXPECT_EQ(gParams.mailDue, QStringLiteral("0"));
}

} // namespace
