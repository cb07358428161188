// The parameters form (company, parameters, mail settings) and the daily report mail against a
// local SMTP sink.
#include "adminfixture.h"
#include "smtpsink.h"

#include "core/common/paths.h"
#include "core/admin/session.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "forms/formkit.h"
#include "shell/admin/dailymail.h"
#include "shell/admin/sendmail.h"
#include "shell/admin/xtcs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

#define START_SINK(sink, opts)                                    \
    do {                                                          \
        const QString why = (sink).start(opts);                   \
        if (!why.isEmpty())                                       \
            GTEST_SKIP() << why.toStdString();                    \
    } while (0)

// The controls of the form and the columns they are stored in.
const QList<QPair<const char*, const char*>> kFlagControls = {
    {"chkXgdj", "cs_xgdj"},     {"chkKc", "cs_kc"},           {"chkCt", "cs_ct"},         {"chkXt", "cs_xt"},
    {"chkEmploy", "cs_employ"}, {"chkActivate", "cs_activate"}, {"chkShdj", "cs_shdj"},   {"chkDjzddy", "cs_djzddy"},
    {"chkDjzddycg", "cs_cs016"}, {"chkKhyfk", "cs_cs001"},    {"chkXscbj", "cs_cs002"},   {"chkJxchzje", "cs_cs023"},
    {"chkYs", "cs_ys"},         {"chkHuojia", "cs_huojia"},   {"chkChandi", "cs_chandi"}, {"chkPossk", "cs_possk"},
    {"chkTx", "cs_tx"},         {"chkMryt", "cs_mryt"},       {"chkTmzdsc", "cs_tmzdsc"}, {"chkBcqdy", "cs_bcqdy"},
    {"chkHcj", "cs_hcj"},       {"chkDjpfj", "cs_cs013"},     {"chkXstime", "cs_cs014"},  {"chkFzdwsl", "cs_cs003"},
    {"chkBarcode", "cs_barcode"}, {"chkYsdh", "cs_ysdh"},     {"chkGhsKhlh", "cs_cs021"},
};
// Flags that switch an edit (or another flag) on: ticked in the round trips.
const QList<QPair<const char*, const char*>> kParentFlags = {
    {"chkJhzk", "cs_jhzk"}, {"chkXsdhs", "cs_cs015"}, {"chkCgdhs", "cs_cs019"}, {"chkZjews", "cs_zjews"}, {"chkFzdw", "cs_fzdw"}};
const struct
{
    const char* control;
    const char* column;
    int items;
} kLists[] = {{"comCgdj", "cs_cgdj", 3},       {"comXsdj", "cs_xsdj", 2}, {"comDjrq", "cs_djrq", 2},
              {"comDysx", "cs_dysx", 3},       {"comXsjgts", "cs_xsjgts", 2}, {"comActivatets", "cs_activatets", 2},
              {"comCgje", "cs_cgje", 2},       {"comXsje", "cs_xsje", 2}, {"comFontSize", "cs_cs031", 5}};

struct Pattern
{
    int k;
    QString name, jc, tele, lxr, address;
    QString zdzk, xsdhs, cgdhs, xsws, cbjs, jews, hbfh;
    int mailKind;
    QString smtp, code, email;
};

const Pattern kPatterns[] = {
    {0, QStringLiteral("甲公司(上海)有限公司"), QStringLiteral("甲公司"), QStringLiteral("021-1234"), QStringLiteral("王经理"),
     QStringLiteral("上海市某路1号"), QStringLiteral("0.85"), QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("3"),
     QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("$"), 1, QStringLiteral("smtp.example.com"),
     QStringLiteral("ABCDEFGH"), QStringLiteral("boss@example.com")},
    {1, QStringLiteral("乙商行"), QStringLiteral("乙"), QStringLiteral("010-9"), QStringLiteral("李"), QStringLiteral("北京"),
     QStringLiteral("0.5"), QStringLiteral("9"), QStringLiteral("15"), QStringLiteral("0"), QStringLiteral("6"),
     QStringLiteral("1"), QStringLiteral("HK$"), 2, QString(), QString(), QStringLiteral("x@y.cn")},
};

class SettingsTest : public AdminTest
{
public:
    void SetUp() override
    {
        AdminTest::SetUp();
        form = std::make_unique<TF_Xtcs>();
        form->formActivate();
    }
    void TearDown() override
    {
        form.reset();
        AdminTest::TearDown();
    }
    QString xtcs(const char* column) { return value(QStringLiteral("select %1 from jxc_xtcs").arg(QString::fromLatin1(column))); }
    QString email(const char* column) { return value(QStringLiteral("select %1 from jxc_email").arg(QString::fromLatin1(column))); }
    QString company(const char* column)
    {
        return value(QStringLiteral("select %1 from jxc_company").arg(QString::fromLatin1(column)));
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(form.get(), name); }
    QCheckBox* check(const char* name) { return child<QCheckBox>(form.get(), name); }
    QComboBox* combo(const char* name) { return child<QComboBox>(form.get(), name); }
    // Clicks the test mail button and waits for the answer (the mail goes out beside the window).
    void sendTestMail()
    {
        click(form.get(), "btnEmail");
        QTRY_VERIFY_WITH_TIMEOUT(!form->testMailBusy(), 30000);
    }

    void fill(const Pattern& p)
    {
        edit("tname")->setText(p.name);
        edit("tjc")->setText(p.jc);
        edit("ttele")->setText(p.tele);
        edit("tlxr")->setText(p.lxr);
        edit("taddress")->setText(p.address);
        for (int i = 0; i < kFlagControls.size(); ++i)
            check(kFlagControls[i].first)->setChecked((i + p.k) % 2 == 0);
        for (const auto& f : kParentFlags)
            check(f.first)->setChecked(true);
        child<QRadioButton>(form.get(), p.k == 0 ? "chkSpbh" : "chkPyjm")->setChecked(true);
        for (const auto& l : kLists)
            combo(l.control)->setCurrentIndex(p.k == 0 ? l.items - 1 : 1);
        edit("tzdzk")->setText(p.zdzk);
        edit("txsdhs")->setText(p.xsdhs);
        edit("tcgdhs")->setText(p.cgdhs);
        edit("tXsws")->setText(p.xsws);
        edit("tCbjs")->setText(p.cbjs);
        edit("tzjews")->setText(p.jews);
        edit("tXshbfh")->setText(p.hbfh);
        combo("comLx")->setCurrentIndex(p.mailKind);
        edit("tsmtp")->setText(p.smtp);
        edit("tsqpwd")->setText(p.code);
        edit("temail")->setText(p.email);
        for (int i = 1; i <= 4; ++i)
            check(QStringLiteral("chkFj%1").arg(i).toLatin1().constData())->setChecked((i + p.k) % 2 == 1);
    }

    // Every control as the given pattern set it, in the form as it is now.
    void expectControls(const Pattern& p)
    {
        EXPECT_EQ(edit("tname")->text(), p.name);
        EXPECT_EQ(edit("tjc")->text(), p.jc);
        EXPECT_EQ(edit("ttele")->text(), p.tele);
        EXPECT_EQ(edit("tlxr")->text(), p.lxr);
        EXPECT_EQ(edit("taddress")->text(), p.address);
        for (int i = 0; i < kFlagControls.size(); ++i)
            EXPECT_EQ(check(kFlagControls[i].first)->isChecked(), (i + p.k) % 2 == 0) << kFlagControls[i].first;
        for (const auto& f : kParentFlags)
            EXPECT_TRUE(check(f.first)->isChecked()) << f.first;
        EXPECT_EQ(child<QRadioButton>(form.get(), "chkSpbh")->isChecked(), p.k == 0);
        EXPECT_EQ(child<QRadioButton>(form.get(), "chkPyjm")->isChecked(), p.k == 1);
        for (const auto& l : kLists)
            EXPECT_EQ(combo(l.control)->currentIndex(), p.k == 0 ? l.items - 1 : 1) << l.control;
        EXPECT_EQ(edit("tzdzk")->text(), p.zdzk);
        EXPECT_EQ(edit("txsdhs")->text(), p.xsdhs);
        EXPECT_EQ(edit("tcgdhs")->text(), p.cgdhs);
        EXPECT_EQ(edit("tXsws")->text(), p.xsws);
        EXPECT_EQ(edit("tCbjs")->text(), p.cbjs);
        EXPECT_EQ(edit("tzjews")->text(), p.jews);
        EXPECT_EQ(edit("tXshbfh")->text(), p.hbfh);
        EXPECT_EQ(combo("comLx")->currentIndex(), p.mailKind);
        EXPECT_EQ(edit("tsmtp")->text(), p.smtp);
        EXPECT_EQ(edit("tsqpwd")->text(), p.code);
        EXPECT_EQ(edit("temail")->text(), p.email);
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(check(QStringLiteral("chkFj%1").arg(i).toLatin1().constData())->isChecked(), (i + p.k) % 2 == 1) << i;
    }

    bool save()
    {
        prompt.messages.clear();
        click(form.get(), "btnOK");
        return form->result() == QDialog::Accepted;
    }

    std::unique_ptr<TF_Xtcs> form;
};

TEST_F(SettingsTest, EveryControlOfTheThreeTabsRoundTrips)
{
    execSql(QStringLiteral("update jxc_xtcs set cs_employdate='2022-01-07',cs_wxzf=1,cs_mchid='M1',cs_key='K1',"
                            "cs_gateway='https://pay.example.com'"));
    for (const Pattern& p : kPatterns) {
        form = std::make_unique<TF_Xtcs>();
        form->formActivate();
        fill(p);
        ASSERT_TRUE(save()) << prompt.messages.join(QLatin1Char('|')).toStdString();

        // stored as the controls said
        EXPECT_EQ(company("c_name"), p.name);
        EXPECT_EQ(company("c_jc"), p.jc);
        EXPECT_EQ(company("c_address"), p.address);
        for (int i = 0; i < kFlagControls.size(); ++i)
            EXPECT_EQ(xtcs(kFlagControls[i].second), (i + p.k) % 2 == 0 ? "1" : "0") << kFlagControls[i].second;
        for (const auto& l : kLists)
            EXPECT_EQ(xtcs(l.column).toInt(), p.k == 0 ? l.items - 1 : 1) << l.column;
        EXPECT_EQ(xtcs("cs_spbh"), p.k == 0 ? "1" : "0");
        EXPECT_EQ(xtcs("cs_pyjm"), p.k == 1 ? "1" : "0");
        EXPECT_DOUBLE_EQ(xtcs("cs_zdzk").toDouble(), p.zdzk.toDouble());
        EXPECT_EQ(xtcs("cs_cs005"), p.xsdhs);
        EXPECT_EQ(xtcs("cs_cs006"), p.cgdhs);
        EXPECT_EQ(xtcs("cs_xsws"), p.xsws);
        EXPECT_EQ(xtcs("cs_cbjs"), p.cbjs);
        EXPECT_EQ(xtcs("cs_jews"), p.jews);
        EXPECT_EQ(xtcs("cs_hbfh"), p.hbfh);
        // carried through as they were
        EXPECT_EQ(xtcs("cs_employdate"), QStringLiteral("2022-01-07"));
        EXPECT_EQ(xtcs("cs_wxzf"), QStringLiteral("1"));
        EXPECT_EQ(xtcs("cs_mchid"), QStringLiteral("M1"));
        EXPECT_EQ(xtcs("cs_key"), QStringLiteral("K1"));
        EXPECT_EQ(xtcs("cs_gateway"), QStringLiteral("https://pay.example.com"));
        // one row; columns the form does not show are left empty
        EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_xtcs")), QStringLiteral("1"));
        EXPECT_EQ(xtcs("cs_posrq"), QString());
        EXPECT_EQ(email("e_lx").toInt(), p.mailKind);
        EXPECT_EQ(email("e_email"), p.email);
        EXPECT_EQ(email("e_sqpwd"), p.code);
        EXPECT_EQ(email("e_date"), QString());
        EXPECT_EQ(email("e_send"), QStringLiteral("1"));

        // and shown again by a new form
        form = std::make_unique<TF_Xtcs>();
        form->formActivate();
        expectControls(p);
    }
    // the parameters were reloaded by OK
    EXPECT_EQ(gParams.cs_cbjs, 6);
    EXPECT_EQ(gParams.value(QStringLiteral("cs_hbfh")), QStringLiteral("HK$"));
}

TEST_F(SettingsTest, ValidationMessagesInOrderAndNothingWritten)
{
    const QString before = company("c_name");
    const struct
    {
        const char* name;
        const char* jc;
        int kind;
        const char* smtp;
        const char* code;
        const char* email;
        const char* message;
    } cases[] = {
        {"", "简称", 1, "", "", "", "公司信息必须填写！"},
        {"全称", "  ", 0, "", "", "", "公司信息必须填写！"},
        {"全称", "简称", 1, "smtp.a.com", "c", " ", "邮箱地址必须输入！"},
        {"全称", "简称", 2, "", "", "abc.com", "邮箱地址不对，请重新输入！"},
        {"全称", "简称", 1, "smtp.a.com", "c", "a@bcom", "邮箱地址不对，请重新输入！"},
        {"全称", "简称", 1, "", "c", "a@b.com", "SMTP邮件服务器和邮箱授权密码必须输入！"},
        {"全称", "简称", 1, "smtp.a.com", " ", "a@b.com", "SMTP邮件服务器和邮箱授权密码必须输入！"},
        {"全称", "简称", 1, "localhost", "c", "a@b.com", "SMTP邮件服务器不正确，请重新输入！"},
    };
    for (const auto& c : cases) {
        edit("tname")->setText(QString::fromUtf8(c.name));
        edit("tjc")->setText(QString::fromUtf8(c.jc));
        combo("comLx")->setCurrentIndex(c.kind);
        edit("tsmtp")->setText(QString::fromUtf8(c.smtp));
        edit("tsqpwd")->setText(QString::fromUtf8(c.code));
        edit("temail")->setText(QString::fromUtf8(c.email));
        EXPECT_FALSE(save()) << c.message;
        EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(company("c_name"), before);
    }
    // F5 validates the same way (showing the form loads it again)
    form->show();
    combo("comLx")->setCurrentIndex(1);
    edit("tsmtp")->setText(QStringLiteral("localhost"));
    edit("tsqpwd")->setText(QStringLiteral("c"));
    edit("temail")->setText(QStringLiteral("a@b.com"));
    prompt.messages.clear();
    QTest::keyClick(edit("tname"), Qt::Key_F5);
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("SMTP邮件服务器不正确，请重新输入！")});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SettingsTest, ConditionalValuesAndLimits)
{
    const struct
    {
        const char* what;
        std::function<void(SettingsTest*)> set;
        const char* column;
        const char* stored;
    } cases[] = {
        {"decimals 9", [](SettingsTest* t) { t->edit("tXsws")->setText(QStringLiteral("9")); }, "cs_xsws", "8"},
        {"decimals -1", [](SettingsTest* t) { t->edit("tCbjs")->setText(QStringLiteral("-1")); }, "cs_cbjs", "0"},
        {"totals off",
         [](SettingsTest* t) {
             t->check("chkZjews")->setChecked(false);
             t->edit("tzjews")->setText(QStringLiteral("4"));
         },
         "cs_jews", "0"},
        {"totals 9",
         [](SettingsTest* t) {
             t->check("chkZjews")->setChecked(true);
             t->edit("tzjews")->setText(QStringLiteral("9"));
         },
         "cs_jews", "8"},
        {"fixed sales lines off",
         [](SettingsTest* t) {
             t->check("chkXsdhs")->setChecked(false);
             t->edit("txsdhs")->setText(QStringLiteral("20"));
         },
         "cs_cs005", "0"},
        {"fixed purchase lines off",
         [](SettingsTest* t) {
             t->check("chkCgdhs")->setChecked(false);
             t->edit("tcgdhs")->setText(QStringLiteral("20"));
         },
         "cs_cs006", "0"},
        {"discount off",
         [](SettingsTest* t) {
             t->check("chkJhzk")->setChecked(false);
             t->edit("tzdzk")->setText(QStringLiteral("0.9"));
         },
         "cs_zdzk", "0"},
        {"discount negative",
         [](SettingsTest* t) {
             t->check("chkJhzk")->setChecked(true);
             t->edit("tzdzk")->setText(QStringLiteral("-0.5"));
         },
         "cs_zdzk", "0"},
        {"aux units off",
         [](SettingsTest* t) {
             t->check("chkFzdw")->setChecked(false);
             t->check("chkFzdwsl")->setChecked(true);
         },
         "cs_cs003", "0"},
        {"aux units on",
         [](SettingsTest* t) {
             t->check("chkFzdw")->setChecked(true);
             t->check("chkFzdwsl")->setChecked(true);
         },
         "cs_cs003", "1"},
    };
    for (const auto& c : cases) {
        form = std::make_unique<TF_Xtcs>();
        form->formActivate();
        c.set(this);
        ASSERT_TRUE(save()) << c.what;
        EXPECT_EQ(xtcs(c.column), QString::fromLatin1(c.stored)) << c.what;
    }
    // the forced decimals are what the edits show after the save
    form = std::make_unique<TF_Xtcs>();
    form->formActivate();
    edit("tXsws")->setText(QStringLiteral("9"));
    ASSERT_TRUE(save());
    EXPECT_EQ(edit("tXsws")->text(), QStringLiteral("8"));

    // a short name of 20 characters keeps its first 16; the full name its first 64
    form = std::make_unique<TF_Xtcs>();
    form->formActivate();
    edit("tjc")->setText(QStringLiteral("一二三四五六七八九十abcdefghij"));
    edit("taddress")->setText(QStringLiteral(" a'b (c) "));
    ASSERT_TRUE(save());
    EXPECT_EQ(company("c_jc"), QStringLiteral("一二三四五六七八九十abcdef"));
    EXPECT_EQ(company("c_address"), QStringLiteral("a‘b (c)"));
}

TEST_F(SettingsTest, MailSettingsByMailboxKind)
{
    const struct
    {
        int kind;
        const char* email;
        bool fj[4];
        const char* send;
        const char* fjStored;
    } cases[] = {
        {0, "not an address", {true, true, false, false}, "0", "0000"},
        {1, "a@b.com", {false, false, false, false}, "0", "0000"},
        {2, "a@b.com", {false, false, false, false}, "0", "0000"},
        {2, "a@b.com", {false, true, false, true}, "1", "0101"},
        {1, "a@b.com", {true, false, false, false}, "1", "1000"},
    };
    execSql(QStringLiteral("update jxc_email set e_date='2024-01-01',e_fj9=1"));
    for (const auto& c : cases) {
        form = std::make_unique<TF_Xtcs>();
        form->formActivate();
        combo("comLx")->setCurrentIndex(c.kind);
        edit("tsmtp")->setText(c.kind == 1 ? QStringLiteral("smtp.b.com") : QString());
        edit("tsqpwd")->setText(c.kind == 1 ? QStringLiteral("CODE") : QString());
        edit("temail")->setText(QString::fromUtf8(c.email));
        for (int i = 0; i < 4; ++i)
            check(QStringLiteral("chkFj%1").arg(i + 1).toLatin1().constData())->setChecked(c.fj[i]);
        ASSERT_TRUE(save()) << c.kind << prompt.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(email("e_send"), QString::fromLatin1(c.send)) << c.kind;
        EXPECT_EQ(rowsText(QStringLiteral("select e_fj1,e_fj2,e_fj3,e_fj4,e_fj9 from jxc_email")).remove(QLatin1Char('|')),
                  QString::fromLatin1(c.fjStored) + QLatin1Char('0'));
        EXPECT_EQ(email("e_date"), QString());
    }
}

TEST_F(SettingsTest, PublicMailboxHidesServerAndCode)
{
    auto* smtp = edit("tsmtp");
    form->show();
    combo("comLx")->setCurrentIndex(1);
    for (const char* name : {"tsmtp", "tsqpwd", "btnMenu", "lsmtp", "lsqpwd"})
        EXPECT_FALSE(child<QWidget>(form.get(), name)->isHidden()) << name;
    combo("comLx")->setCurrentIndex(2);
    for (const char* name : {"tsmtp", "tsqpwd", "btnMenu", "lsmtp", "lsqpwd"})
        EXPECT_TRUE(child<QWidget>(form.get(), name)->isHidden()) << name;

    // the secrets sit in password fields
    EXPECT_EQ(edit("tsqpwd")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("tkey")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(child<QGroupBox>(form.get(), "RzGroupBox_Wx")->isHidden());

    // the preset menu puts the providers' hosts into the server field
    const QStringList hosts{QStringLiteral("smtp.163.com"), QStringLiteral("smtp.qq.com"), QStringLiteral("smtp.sina.com")};
    const char* actions[] = {"btnT1", "btnU1", "btnV1"};
    for (int i = 0; i < 3; ++i) {
        QAction* a = form->mailMenu()->findChild<QAction*>(QString::fromLatin1(actions[i]));
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(smtp->text(), hosts[i]);
    }
}

TEST_F(SettingsTest, OtherRolesDoNotSeeTheMailButTheirSaveEmptiesTheDate)
{
    execSql(QStringLiteral("update jxc_email set e_lx=1,e_smtp='smtp.b.com',e_sqpwd='CODE',e_email='a@b.com',"
                           "e_fj2=1,e_send=1,e_date='2024-01-01'"));
    gSession.r_sn = QStringLiteral("100002");
    form = std::make_unique<TF_Xtcs>();
    form->show();
    EXPECT_TRUE(child<QGroupBox>(form.get(), "RzGroupBox_EMail")->isHidden());
    ASSERT_TRUE(save());
    EXPECT_EQ(rowsText(QStringLiteral("select e_lx,e_smtp,e_sqpwd,e_email,e_fj1,e_fj2,e_send from jxc_email")).remove(QLatin1Char('|')),
              QStringLiteral("1smtp.b.comCODEa@b.com011"));
    EXPECT_EQ(email("e_date"), QString());
}

TEST_F(SettingsTest, RestoreDefaultsKeepsSchemaDateCompanyAndMail)
{
    execSql(QStringLiteral("update jxc_xtcs set cs_employdate='2022-01-07'"));
    execSql(QStringLiteral("update jxc_email set e_email='keep@b.com'"));
    form = std::make_unique<TF_Xtcs>();
    form->formActivate();
    check("chkKc")->setChecked(false);
    edit("tXsws")->setText(QStringLiteral("5"));
    edit("tname")->setText(QStringLiteral("保留的公司"));
    ASSERT_TRUE(save());
    form = std::make_unique<TF_Xtcs>();
    form->formActivate();

    prompt.answers = {false};
    click(form.get(), "btnDefault");
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("您的操作要恢复系统默认设置，确认吗？")});
    EXPECT_EQ(xtcs("cs_xsws"), QStringLiteral("5"));

    prompt.answers = {true};
    prompt.messages.clear();
    click(form.get(), "btnDefault");
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("默认系统设置已恢复！")});
    EXPECT_EQ(xtcs("cs_xsws"), QStringLiteral("2"));
    EXPECT_EQ(xtcs("cs_kc"), QStringLiteral("1"));
    EXPECT_EQ(xtcs("cs_hbfh"), QStringLiteral("￥"));
    EXPECT_EQ(xtcs("cs_employdate"), QStringLiteral("2022-01-07")); // no upgrade step runs again
    EXPECT_EQ(company("c_name"), QStringLiteral("保留的公司"));
    EXPECT_EQ(email("e_email"), QStringLiteral("keep@b.com"));
    // the form shows the defaults on the parameters tab, and they are loaded
    EXPECT_EQ(child<QTabWidget>(form.get(), "cxPage")->currentIndex(), 1);
    EXPECT_EQ(edit("tXsws")->text(), QStringLiteral("2"));
    EXPECT_TRUE(check("chkKc")->isChecked());
    EXPECT_EQ(gParams.cs_xsws, 2);
}

TEST_F(SettingsTest, AFailedSaveChangesNothing)
{
    const QString name = company("c_name");
    const QString xsws = xtcs("cs_xsws");
    const QString rows = value(QStringLiteral("select count(*) from jxc_xtcs"));
    edit("tname")->setText(QStringLiteral("新名称"));
    edit("tXsws")->setText(QStringLiteral("4"));
    // the mail table goes missing: the last write of the save fails
    execSql(QStringLiteral("alter table jxc_email rename to jxc_email_gone"));
    EXPECT_THROW(save(), DbError);
    execSql(QStringLiteral("alter table jxc_email_gone rename to jxc_email"));
    EXPECT_EQ(company("c_name"), name);
    EXPECT_EQ(xtcs("cs_xsws"), xsws);
    EXPECT_EQ(value(QStringLiteral("select count(*) from jxc_xtcs")), rows);
}

TEST_F(SettingsTest, DatabaseSizeIsShown)
{
    click(form.get(), "btnDbSize");
    EXPECT_TRUE(child<QLabel>(form.get(), "lDbSize")->text().startsWith(QStringLiteral("当前已用数据库空间为：")));
}

// ---------------------------------------------------------------------------------------------
// Test mail and daily mail

void writePublicMailbox(const QString& server, const QString& address, const QString& code)
{
    QSettings s(settingsFilePath(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("PublicMailbox"));
    s.setValue(QStringLiteral("server"), server);
    s.setValue(QStringLiteral("address"), address);
    s.setValue(QStringLiteral("code"), code);
    s.endGroup();
    s.sync();
}

TEST_F(SettingsTest, TestMailButton)
{
    SmtpSink sink;
    START_SINK(sink, (SmtpSink::Options{QStringLiteral("boss@example.com"), QStringLiteral("GOODCODE")}));
    const QString server = QStringLiteral("127.0.0.1:%1").arg(sink.port());

    combo("comLx")->setCurrentIndex(0);
    click(form.get(), "btnEmail"); // kind 0: nothing
    EXPECT_TRUE(prompt.messages.isEmpty());

    combo("comLx")->setCurrentIndex(1);
    edit("tsmtp")->setText(server);
    edit("tsqpwd")->setText(QStringLiteral("WRONG"));
    edit("temail")->setText(QStringLiteral("boss@example.com"));
    sendTestMail();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].startsWith(QStringLiteral("邮件发送失败！\r\n\r\n邮件服务器拒绝登录"))) << prompt.messages[0].toStdString();
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("详细信息：")));
    EXPECT_FALSE(prompt.messages[0].contains(QStringLiteral("WRONG")));

    prompt.messages.clear();
    edit("tsqpwd")->setText(QStringLiteral("GOODCODE"));
    sendTestMail(); // typed values count, saved or not
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("邮件发送成功！")});
    EXPECT_TRUE(gHandOff.mode.isEmpty());
    const auto mails = sink.waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].value("subject").toString(), QStringLiteral("测试邮件"));
    EXPECT_EQ(mails[0].value("body").toString(), QStringLiteral("测试邮件，没有其他信息了。"));
    EXPECT_EQ(mails[0].value("mail_from").toString(), QStringLiteral("<boss@example.com>"));
    EXPECT_TRUE(mails[0].value("attachments").toArray().isEmpty());

    // the public mailbox: plainly not configured, then configured in the program folder
    prompt.messages.clear();
    combo("comLx")->setCurrentIndex(2);
    edit("temail")->setText(QStringLiteral("owner@shop.cn"));
    sendTestMail();
    EXPECT_EQ(prompt.messages, QStringList{kPublicMailboxMissing});

    writePublicMailbox(server, QStringLiteral("boss@example.com"), QStringLiteral("GOODCODE"));
    prompt.messages.clear();
    sendTestMail();
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("邮件发送成功！")});
    const auto more = sink.waitForMails(2);
    ASSERT_EQ(more.size(), 2);
    EXPECT_EQ(more[1].value("mail_from").toString(), QStringLiteral("<boss@example.com>"));
    EXPECT_EQ(more[1].value("rcpts").toArray().first().toString(), QStringLiteral("<owner@shop.cn>"));
}


TEST_F(SettingsTest, TestMailLeavesTheWindowUsableAndTellsFailuresInChinese)
{
    // a server that takes the connection and never answers
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    combo("comLx")->setCurrentIndex(1);
    edit("tsmtp")->setText(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    edit("tsqpwd")->setText(QStringLiteral("CODE"));
    edit("temail")->setText(QStringLiteral("boss@example.com"));
    QElapsedTimer clock;
    clock.start();
    click(form.get(), "btnEmail");
    EXPECT_LT(clock.elapsed(), 1000) << "the click returns at once";
    auto* button = form->findChild<QPushButton*>(QStringLiteral("btnEmail"));
    EXPECT_TRUE(form->testMailBusy());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->text().contains(QStringLiteral("正在发送"))) << button->text().toStdString();
    // the rest of the window works meanwhile
    QTest::qWait(300);
    edit("tname")->setText(QStringLiteral("还能输入"));
    form->findChild<QTabWidget*>(QStringLiteral("cxPage"))->setCurrentIndex(0);
    EXPECT_TRUE(prompt.messages.isEmpty());
    click(form.get(), "btnEmail"); // a second click while sending does nothing
    // the server goes away: the failure is told in Chinese, the server's text as the detail
    while (QTcpSocket* s = silent.nextPendingConnection())
        s->abort();
    silent.close();
    QTRY_VERIFY_WITH_TIMEOUT(!form->testMailBusy(), 30000);
    ASSERT_EQ(prompt.messages.size(), 1);
    const QString text = prompt.messages.first();
    EXPECT_TRUE(text.startsWith(QStringLiteral("邮件发送失败！\r\n\r\n"))) << text.toStdString();
    const QString head = text.section(QStringLiteral("详细信息："), 0, 0);
    EXPECT_FALSE(head.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("详细信息："))) << text.toStdString();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("发送测试邮件(仅测试,不含附件)"));

    // nobody listening at all
    prompt.messages.clear();
    edit("tsmtp")->setText(QStringLiteral("127.0.0.1:%1").arg(unusedLocalPort()));
    sendTestMail();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages.first().startsWith(QStringLiteral("邮件发送失败！\r\n\r\n无法连接邮件服务器"))) << prompt.messages.first().toStdString();
}

class DailyMailTest : public AdminTest
{
protected:
    const QDate today{2024, 5, 10};

    void SetUp() override
    {
        AdminTest::SetUp();
        const QStringList rows = {
            "insert into jxc_goodsclass (gc_sn,gc_name) values ('0001','饮料'),('0002','零食')",
            "insert into jxc_goods (g_sn,g_name,gc_sn,g_kc,g_jj,g_pjjj,g_zhxs,g_jy,dw_name,dw_name2,gg_name,color_name,"
            "hj_name,g_sccs,g_bz,g_zdkc) values "
            "('10010001','可乐','0001',10,2,1.5,6,0,'瓶','箱','500ml','红','A1','上海','热销',5),"
            "('10010002','雪碧','0001',-7,1,1,6,0,'瓶','箱','','','','','',0),"
            "('20010001','薯片','0002',3,1,1,1,1,'包','','','','','','',0),"
            "('00000000','结算差额','0001',0,0,0,1,0,'','','','','','','',0)",
            "insert into jxc_khxx (kh_sn,kh_name) values ('100002','张三')", // 100001 is seeded
            "insert into jxc_lsxsd (gl_djh,kh_sn,ls_status,ls_xsrq) values "
            "('XS24050910001','100002',1,'2024-05-09 15:30:00'),('XS24050910002','100002',0,'2024-05-09'),"
            "('XS24050810001','100002',1,'2024-05-08'),('XS24050910003','999999',1,'2024-05-09'),"
            "('XS24050910004','100001',1,'2024-05-09')",
            // one line of 可乐 in cases of 6 (ls_zsl, the quantity in bottles, is what adds up)
            "insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,g_zhxs,ls_zsl,ls_zje) values "
            "('XS24050910001','10010001',3,1,3,9),('XS24050910001','10010001',1,6,6,12),"
            "('XS24050910001','10010002',1,1,1,3),('XS24050910002','10010001',100,1,100,300),"
            "('XS24050810001','10010001',50,1,50,150),('XS24050910003','10010002',40,1,40,120),"
            "('XS24050910004','10010001',2,1,2,6)",
            "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_dj,gl_sl,gl_zje,ghs_name,dw_name,gl_note) values "
            "('xs','XS24050910001','2024-05-09','10010001','可乐',3,3,9,'张三','瓶','送货'),"
            "('ly','LY24050910001','2024-05-09','10010002','雪碧',1,2,2,'车间','瓶',''),"
            "('cj','CJ24050910001','2024-05-09','10010001','可乐',2,20,40,'供货商甲','瓶',''),"
            "('sc','SC24050910001','2024-05-09','10010002','雪碧',1,5,5,'车间','瓶',''),"
            "('ct','CT24050910001','2024-05-09','10010001','可乐',2,-1,-2,'供货商甲','瓶',''),"
            "('xt','XT24050910001','2024-05-09','10010001','可乐',3,-1,-3,'张三','瓶',''),"
            "('qc','','2024-05-09','10010001','可乐',1,5,5,'','瓶','期初数'),"
            "('cj','CJ24050810001','2024-05-08','10010001','可乐',2,9,18,'供货商甲','瓶','')",
        };
        for (const QString& sql : rows)
            execSql(sql);
    }

    void configure(int kind, const QString& server, const QString& code, const QString& address, const QString& flags)
    {
        execSql(QStringLiteral("update jxc_email set e_lx=?,e_smtp=?,e_sqpwd=?,e_email=?,e_fj1=?,e_fj2=?,e_fj3=?,e_fj4=?,"
                               "e_send=1,e_date='2024-05-09'"),
                {kind, server, code, address, flags.mid(0, 1).toInt(), flags.mid(1, 1).toInt(), flags.mid(2, 1).toInt(),
                 flags.mid(3, 1).toInt()});
        loadSystemParameters();
    }
    TSheetTable readBack(const SmtpSink& sink, const QJsonObject& mail, int index)
    {
        const QString path = QDir(mail.value("dir").toString()).filePath(QStringLiteral("read%1.xls").arg(index));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(sink.attachment(mail, index));
        f.close();
        TSheetTable t;
        QString error;
        EXPECT_TRUE(readFirstSheet(path, t, &error)) << error.toStdString();
        return t;
    }
    QStringList logNotes()
    {
        QStringList notes;
        QSqlQuery q = selectRows(QStringLiteral("select log_note from jxc_log order by id"));
        while (q.next())
            notes << q.value(0).toString();
        return notes;
    }
};

TEST_F(DailyMailTest, YesterdaysFiguresArriveAsFourWorkbooks)
{
    SmtpSink sink;
    START_SINK(sink, (SmtpSink::Options{QStringLiteral("boss@example.com"), QStringLiteral("GOODCODE")}));
    configure(1, QStringLiteral("127.0.0.1:%1").arg(sink.port()), QStringLiteral("GOODCODE"), QStringLiteral("boss@example.com"),
              QStringLiteral("1111"));
    EXPECT_EQ(gParams.mailDue, QStringLiteral("1"));

    TF_SendMail mail;
    mail.sendmail(today);
    ASSERT_TRUE(mail.lastResult().ok()) << mail.lastResult().error.toStdString();
    EXPECT_EQ(value(QStringLiteral("select e_date from jxc_email")), QStringLiteral("2024-05-10"));
    EXPECT_EQ(gParams.mailDue, QStringLiteral("0"));
    EXPECT_EQ(gHandOff.mode, QStringLiteral("ok"));
    for (const char* f : {"商品销售汇总表.xls", "出库统计表.xls", "入库统计表 .xls", "商品库存.xls"})
        EXPECT_FALSE(QFile::exists(programPath(QString::fromUtf8(f)))) << f;

    const auto mails = sink.waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject m = mails[0];
    EXPECT_EQ(m.value("subject").toString(), QStringLiteral("2024-05-09 日数据报表"));
    EXPECT_EQ(m.value("body").toString(), QStringLiteral("2024-05-09 日数据报表，详见附件。"));
    EXPECT_EQ(m.value("auth_user").toString(), QStringLiteral("boss@example.com"));
    EXPECT_EQ(m.value("mail_from").toString(), QStringLiteral("<boss@example.com>")); // to itself
    EXPECT_EQ(m.value("rcpts").toArray().first().toString(), QStringLiteral("<boss@example.com>"));
    EXPECT_EQ(m.value("priority").toString(), QStringLiteral("1"));
    const QJsonArray atts = m.value("attachments").toArray();
    ASSERT_EQ(atts.size(), 4);
    EXPECT_EQ(atts[0].toObject().value("name").toString(), QStringLiteral("商品销售汇总表.xls"));
    EXPECT_EQ(atts[1].toObject().value("name").toString(), QStringLiteral("出库统计表.xls"));
    EXPECT_EQ(atts[2].toObject().value("name").toString(), QStringLiteral("入库统计表 .xls"));
    EXPECT_EQ(atts[3].toObject().value("name").toString(), QStringLiteral("商品库存.xls"));

    // sales summary: audited sales of known customers of yesterday only
    const TSheetTable sales = readBack(sink, m, 0);
    EXPECT_EQ(sales.fields, (QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"),
                                         QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("库存数量"),
                                         QStringLiteral("规格型号"), QStringLiteral("颜色"), QStringLiteral("备注")}));
    ASSERT_EQ(sales.rowCount(), 2);
    EXPECT_EQ(sales.value(0, QStringLiteral("商品编号")), QStringLiteral("10010001"));
    EXPECT_EQ(sales.value(0, QStringLiteral("数量")), QStringLiteral("11")) << "3 bottles, a case of 6 and 2 bottles";
    EXPECT_EQ(sales.value(0, QStringLiteral("总金额")), QStringLiteral("27"));
    EXPECT_EQ(sales.value(0, QStringLiteral("库存数量")), QStringLiteral("10"));
    EXPECT_EQ(sales.value(0, QStringLiteral("备注")), QStringLiteral("热销"));
    EXPECT_EQ(sales.value(1, QStringLiteral("商品编号")), QStringLiteral("10010002"));
    EXPECT_EQ(sales.value(1, QStringLiteral("数量")), QStringLiteral("1"));

    // issues and receipts: yesterday's numbered rows of their kinds, newest first, no returns
    const QStringList ledgerCaptions{QStringLiteral("单据号"), QStringLiteral("出库日期"), QStringLiteral("相关单位"),
                                     QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"),
                                     QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("单位"),
                                     QStringLiteral("规格型号"), QStringLiteral("颜色"), QStringLiteral("备注"),
                                     QStringLiteral("单据备注")};
    const TSheetTable issues = readBack(sink, m, 1);
    EXPECT_EQ(issues.fields, ledgerCaptions);
    ASSERT_EQ(issues.rowCount(), 2);
    EXPECT_EQ(issues.value(0, QStringLiteral("单据号")), QStringLiteral("LY24050910001"));
    EXPECT_EQ(issues.value(1, QStringLiteral("单据号")), QStringLiteral("XS24050910001"));
    EXPECT_EQ(issues.value(1, QStringLiteral("出库日期")), QStringLiteral("2024-05-09"));
    EXPECT_EQ(issues.value(1, QStringLiteral("相关单位")), QStringLiteral("张三"));
    EXPECT_EQ(issues.value(1, QStringLiteral("总金额")), QStringLiteral("9"));
    EXPECT_EQ(issues.value(1, QStringLiteral("单据备注")), QStringLiteral("送货"));
    const TSheetTable receipts = readBack(sink, m, 2);
    QStringList receiptCaptions = ledgerCaptions;
    receiptCaptions[1] = QStringLiteral("入库日期");
    EXPECT_EQ(receipts.fields, receiptCaptions);
    ASSERT_EQ(receipts.rowCount(), 2);
    EXPECT_EQ(receipts.value(0, QStringLiteral("单据号")), QStringLiteral("SC24050910001"));
    EXPECT_EQ(receipts.value(1, QStringLiteral("单据号")), QStringLiteral("CJ24050910001"));
    EXPECT_EQ(receipts.value(1, QStringLiteral("数量")), QStringLiteral("20"));

    // stock: every enabled goods item but the pseudo goods
    const TSheetTable stock = readBack(sink, m, 3);
    EXPECT_EQ(stock.fields,
              (QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品类别"), QStringLiteral("单位"),
                           QStringLiteral("产品规格"), QStringLiteral("当前库存"), QStringLiteral("成本价"),
                           QStringLiteral("库存金额"), QStringLiteral("核算价"), QStringLiteral("核算金额"),
                           QStringLiteral("最低库存"), QStringLiteral("颜色"), QStringLiteral("所在货架"), QStringLiteral("单位2"),
                           QStringLiteral("单位2库存"), QStringLiteral("转换系数"), QStringLiteral("产品产地"), QStringLiteral("备注")}));
    ASSERT_EQ(stock.rowCount(), 2);
    EXPECT_EQ(stock.value(0, QStringLiteral("商品编号")), QStringLiteral("10010001"));
    EXPECT_EQ(stock.value(0, QStringLiteral("商品类别")), QStringLiteral("饮料"));
    EXPECT_EQ(stock.value(0, QStringLiteral("库存金额")), QStringLiteral("15"));
    EXPECT_EQ(stock.value(0, QStringLiteral("核算金额")), QStringLiteral("20"));
    EXPECT_EQ(stock.value(0, QStringLiteral("单位2库存")), QStringLiteral("1"));
    EXPECT_EQ(stock.value(0, QStringLiteral("所在货架")), QStringLiteral("A1"));
    EXPECT_EQ(stock.value(1, QStringLiteral("商品编号")), QStringLiteral("10010002"));
    EXPECT_EQ(stock.value(1, QStringLiteral("单位2库存")), QStringLiteral("-1")); // cut toward zero

    // a second call on the same day only resets the due flag
    gParams.mailDue = QStringLiteral("1");
    mail.sendmail(today);
    EXPECT_EQ(gParams.mailDue, QStringLiteral("0"));
    execSql(QStringLiteral("update jxc_email set e_date=?"), {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))});
    gParams.mailDue = QStringLiteral("1");
    sendDailyMail(); // the timer's call, on the real today
    EXPECT_EQ(gParams.mailDue, QStringLiteral("0"));
    EXPECT_EQ(sink.waitForMails(2, 300).size(), 1);
}

TEST_F(DailyMailTest, RefusedLoginIsLoggedAndTheMailStaysDue)
{
    SmtpSink refusing;
    SmtpSink::Options o;
    o.refuseAuth = true;
    START_SINK(refusing, o);
    configure(1, QStringLiteral("127.0.0.1:%1").arg(refusing.port()), QStringLiteral("SECRETCODE"),
              QStringLiteral("boss@example.com"), QStringLiteral("1010"));
    TF_SendMail mail;
    mail.sendmail(today);
    EXPECT_EQ(mail.lastResult().kind, TSmtpResult::AuthFailed);
    EXPECT_EQ(value(QStringLiteral("select e_date from jxc_email")), QStringLiteral("2024-05-09")); // not marked sent
    EXPECT_EQ(gParams.mailDue, QStringLiteral("0"));
    const QStringList notes = logNotes();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].startsWith(QStringLiteral("每日数据报表邮件发送失败："))) << notes[0].toStdString();
    EXPECT_FALSE(notes[0].contains(QStringLiteral("SECRETCODE")));
    for (const char* f : {"商品销售汇总表.xls", "入库统计表 .xls"})
        EXPECT_FALSE(QFile::exists(programPath(QString::fromUtf8(f)))) << f;
    EXPECT_TRUE(refusing.waitForMails(1, 300).isEmpty());

    // due again at the next load of the parameters, and sent when the server takes it
    loadSystemParameters();
    EXPECT_EQ(gParams.mailDue, QStringLiteral("1"));
    SmtpSink good;
    START_SINK(good, (SmtpSink::Options{QStringLiteral("boss@example.com"), QStringLiteral("SECRETCODE")}));
    execSql(QStringLiteral("update jxc_email set e_smtp=?"), {QStringLiteral("127.0.0.1:%1").arg(good.port())});
    mail.sendmail(today);
    EXPECT_TRUE(mail.lastResult().ok()) << mail.lastResult().error.toStdString();
    EXPECT_EQ(value(QStringLiteral("select e_date from jxc_email")), QStringLiteral("2024-05-10"));
    const auto mails = good.waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].value("attachments").toArray().size(), 2);
}

TEST_F(DailyMailTest, NoServerIsLoggedToo)
{
    configure(1, QStringLiteral("127.0.0.1:%1").arg(unusedLocalPort()), QStringLiteral("C"), QStringLiteral("a@b.com"),
              QStringLiteral("0001"));
    TF_SendMail mail;
    mail.sendmail(today);
    EXPECT_EQ(mail.lastResult().kind, TSmtpResult::ConnectFailed);
    EXPECT_EQ(value(QStringLiteral("select e_date from jxc_email")), QStringLiteral("2024-05-09"));
    EXPECT_EQ(logNotes().size(), 1);
    EXPECT_FALSE(QFile::exists(programPath(QStringLiteral("商品库存.xls"))));
}

TEST_F(DailyMailTest, PublicMailboxSendsFromItsOwnAddressOrSaysItIsMissing)
{
    configure(2, QString(), QString(), QStringLiteral("owner@shop.cn"), QStringLiteral("0000"));
    TF_SendMail mail;
    mail.sendmail(today);
    EXPECT_EQ(mail.lastResult().kind, TSmtpResult::BadInput);
    EXPECT_EQ(value(QStringLiteral("select e_date from jxc_email")), QStringLiteral("2024-05-09"));
    ASSERT_EQ(logNotes().size(), 1);
    EXPECT_TRUE(logNotes()[0].startsWith(QStringLiteral("每日数据报表邮件未发送：公共邮箱尚未配置")));

    SmtpSink sink;
    START_SINK(sink, (SmtpSink::Options{QStringLiteral("sender@public.cn"), QStringLiteral("PUBLICCODEABCDEF")}));
    writePublicMailbox(QStringLiteral("127.0.0.1:%1").arg(sink.port()), QStringLiteral("sender@public.cn"),
                       QStringLiteral("PUBLICCODEABCDEF"));
    mail.sendmail(today);
    ASSERT_TRUE(mail.lastResult().ok()) << mail.lastResult().error.toStdString();
    const auto mails = sink.waitForMails(1);
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].value("auth_user").toString(), QStringLiteral("sender@public.cn"));
    EXPECT_EQ(mails[0].value("mail_from").toString(), QStringLiteral("<sender@public.cn>"));
    EXPECT_EQ(mails[0].value("rcpts").toArray().first().toString(), QStringLiteral("<owner@shop.cn>"));
    // all flags off: the mail still goes, without attachments
    EXPECT_TRUE(mails[0].value("attachments").toArray().isEmpty());
    EXPECT_EQ(mails[0].value("subject").toString(), QStringLiteral("2024-05-09 日数据报表"));
}

} // namespace
