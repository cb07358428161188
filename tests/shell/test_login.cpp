// The login dialog driven as a user would: pick the set and the operator, type, press the buttons.
#include "common/accountdb.h"
#include "common/tornbooks.h"
#include "logindriver.h"
#include "shelltest.h"

#include "core/db/dbo.h"
#include "core/admin/password.h"
#include "core/common/paths.h"
#include "core/admin/rights.h"
#include "core/db/schema.h"
#include "core/db/upgrade.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "shell/login.h"
#include "shell/skin.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

class LoginTest : public AccountDbTest, public TLoginDriver
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        copySkinFiles();
        makeRegistry();
        // Nobody is logged in before the first login.
        gSession = TSessionInfo();
        gHandOff.clear();
        scope = std::make_unique<PromptScope>(&prompt);
    }
    void TearDown() override
    {
        dialog.reset();
        scope.reset();
        AccountDbTest::TearDown();
    }

    void typePassword(const QString& text)
    {
        child<QLineEdit>("tpwd")->setText(text);
    }
    void clickOk() { child<QPushButton>("btnOK")->click(); }

    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
};

} // namespace

TEST_F(LoginTest, RightPasswordLogsInAndFillsTheSession)
{
    const QString role = addRole(QStringLiteral("仓管"), {{QStringLiteral("kcgl"), {3}}});
    addOperator(QStringLiteral("张三"), QStringLiteral("abc123"), role);
    open();
    EXPECT_EQ(dialog->windowTitle(), gProduct.shortBrand + QStringLiteral("Orvanta管理系统 ---- 操作员登录"));
    EXPECT_EQ(items("comZt"), QStringList{QStringLiteral("总帐套")});
    EXPECT_EQ(items("comAdmin"), (QStringList{QStringLiteral("admin"), QStringLiteral("张三")}));

    choose("comAdmin", QStringLiteral("张三"));
    typePassword(QStringLiteral("abc123"));
    clickOk();

    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialog->loggedIn());
    EXPECT_FALSE(dialog->endsProgram());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(gSession.a_name, QStringLiteral("张三"));
    EXPECT_EQ(gSession.r_sn, role);
    EXPECT_EQ(gSession.zt_dbname, QStringLiteral("jxc.mdb"));
    EXPECT_EQ(gSession.zt_name, QStringLiteral("总帐套"));
    EXPECT_EQ(gSession.loggedIn, QStringLiteral("1"));
    EXPECT_FALSE(gSession.localIp.isEmpty());
    EXPECT_EQ(logCount(QStringLiteral("张三"), QStringLiteral("登录系统")), 1);
    // An operator without a skin row gets the default one.
    EXPECT_EQ(getSqlValue(QStringLiteral("select skin_name from jxc_skin where a_name=?"), {QStringLiteral("张三")}),
              QStringLiteral("iMaginary"));
    EXPECT_EQ(currentSkin(), QStringLiteral("iMaginary"));
}

// An old database that lacks a table which an upgrade step alters: the step fails at every login
// until the table is there. It stays atomic and pending, but the operator gets in; the failure is
// shown once per login and written to the log, and the step runs again at the next login.
TEST_F(LoginTest, AFailingUpgradeStepDoesNotLockTheBooks)
{
    execSql(QStringLiteral("drop table jxc_jxchz")); // the step of 2019-04-04 adds a column to it
    execSql(QStringLiteral("update jxc_xtcs set cs_employdate='2019-04-01'"));

    for (int login = 1; login <= 2; ++login) {
        SCOPED_TRACE(login);
        prompt.messages.clear();
        open(login == 1 ? QString() : QStringLiteral("hb"));
        choose("comAdmin", QStringLiteral("admin"));
        typePassword(QString());
        clickOk();
        EXPECT_TRUE(dialog->loggedIn());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(gSession.loggedIn, QStringLiteral("1"));
        ASSERT_EQ(prompt.messages.size(), 1) << qPrintable(prompt.messages.join(QLatin1Char('|')));
        EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("升级步骤 2019-04-04 失败"))) << qPrintable(prompt.messages[0]);
        EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("jxc_jxchz")));
        EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("下次登录时再次尝试")));
        // the step left nothing behind and the later steps wait for it
        EXPECT_EQ(getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs")), QStringLiteral("2019-04-01"));
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_log where a_name='admin' and log_note like ?"),
                              {QStringLiteral("数据库升级步骤 2019-04-04 失败%")}),
                  QString::number(login));
        EXPECT_EQ(logCount(QStringLiteral("admin"), QStringLiteral("登录系统")), login);
    }

    // once the table is back, the next login finishes the upgrade and says nothing
    createTableByName(QStringLiteral("jxc_jxchz"));
    prompt.messages.clear();
    open(QStringLiteral("hb"));
    choose("comAdmin", QStringLiteral("admin"));
    clickOk();
    EXPECT_TRUE(dialog->loggedIn());
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs")), kSchemaDateCurrent);
}

// A set whose database cannot be opened is reported with its reason when it is chosen.
TEST_F(LoginTest, ASetThatCannotBeOpenedSaysWhy)
{
    makeRegistry({{QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb")}});
    {
        QFile f(dataPath(QStringLiteral("jxc_100002.mdb")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    open();
    choose("comZt", QStringLiteral("分店"));
    EXPECT_TRUE(items("comAdmin").isEmpty());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("jxc_100002.mdb")));
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("是空文件（0 字节）"))) << qPrintable(prompt.messages[0]);
}

// A set whose file was left by a program that did not end cleanly is checked whole when it is
// chosen. Its file is whole but its ledgers do not add up: the user is asked, told what does not
// add up. Kept closed (the default answer) the set offers no operator and its file is not changed;
// opened anyway, the opening is in the operation log and the operator logs in.
TEST_F(LoginTest, ASetLeftByACrashIsCheckedWholeWhenChosen)
{
    makeAccountDatabase(QStringLiteral("jxc_100002.mdb"));
    makeRegistry({{QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb")}});
    const QString path = dataPath(QStringLiteral("jxc_100002.mdb"));
    unbalanceLedgers(path);
    leaveUncleanEnd(path);
    ASSERT_FALSE(HasFatalFailure());
    const auto bytes = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray fileBefore = bytes(path);
    const QByteArray logBefore = bytes(path + QStringLiteral("-wal"));
    open();
    choose("comZt", QStringLiteral("分店"));
    ASSERT_EQ(prompt.destructive.size(), 1) << "asked with No as the default";
    EXPECT_TRUE(prompt.destructive[0].contains(QStringLiteral("jxc_100002.mdb"))) << qPrintable(prompt.destructive[0]);
    EXPECT_TRUE(prompt.destructive[0].contains(QStringLiteral("数据库文件本身完好"))) << qPrintable(prompt.destructive[0]);
    EXPECT_TRUE(prompt.destructive[0].contains(QStringLiteral("商品 A"))) << qPrintable(prompt.destructive[0]);
    // the set's own file, told in the clerk's words
    for (const QString& not_ : {QStringLiteral("SQLite"), QStringLiteral("单独复制")})
        EXPECT_FALSE(prompt.destructive[0].contains(not_)) << qPrintable(prompt.destructive[0]);
    EXPECT_TRUE(items("comAdmin").isEmpty());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("jxc_100002.mdb")));
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("帐目对不上"))) << qPrintable(prompt.messages[0]);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("商品 A"))) << qPrintable(prompt.messages[0]);
    EXPECT_FALSE(prompt.messages[0].contains(QStringLiteral("单独复制"))) << qPrintable(prompt.messages[0]);
    clickOk();
    EXPECT_FALSE(dialog->loggedIn());
    EXPECT_EQ(bytes(path), fileBefore);
    EXPECT_EQ(bytes(path + QStringLiteral("-wal")), logBefore);

    // the next time it is chosen the user opens it anyway
    prompt.messages.clear();
    prompt.destructive.clear();
    prompt.answers = {true};
    open();
    choose("comZt", QStringLiteral("分店"));
    EXPECT_EQ(prompt.destructive.size(), 1);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")});
    EXPECT_EQ(F_DataModule()->accountFile(), QStringLiteral("jxc_100002.mdb"));
    const QString opened = getSqlValue(QStringLiteral("select log_note from jxc_log where log_note like ?"),
                                       {QStringLiteral("帐目对不上时仍打开了帐套数据库 data/jxc_100002.mdb%")});
    EXPECT_TRUE(opened.contains(QStringLiteral("商品 A"))) << qPrintable(opened);
    choose("comAdmin", QStringLiteral("admin"));
    clickOk();
    EXPECT_TRUE(dialog->loggedIn());
    EXPECT_EQ(gSession.zt_dbname, QStringLiteral("jxc_100002.mdb"));
}

TEST_F(LoginTest, WrongPasswordIsRefusedAndCanBeTriedAgain)
{
    addOperator(QStringLiteral("张三"), QStringLiteral("abc123"));
    open();
    choose("comAdmin", QStringLiteral("张三"));
    for (const QString& wrong : {QStringLiteral("abc12"), QString(), QStringLiteral("ABC123")}) {
        typePassword(wrong);
        clickOk();
        EXPECT_FALSE(dialog->loggedIn());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(child<QLineEdit>("tpwd")->text().isEmpty()) << "the password is cleared after a refusal";
    }
    EXPECT_EQ(prompt.messages, QStringList(3, QStringLiteral("用户密码不正确，请重新输入！")));
    EXPECT_TRUE(gSession.a_name.isEmpty());
    EXPECT_EQ(logCount(QStringLiteral("张三"), QStringLiteral("登录系统")), 0);

    typePassword(QStringLiteral("abc123"));
    clickOk();
    EXPECT_TRUE(dialog->loggedIn());
}

TEST_F(LoginTest, TypedPasswordIsComparedInItsStoredForm)
{
    const struct
    {
        const char* stored;
        const char* typed;
        bool ok;
    } cases[] = {
        {"", "", true},                 // the seeded empty password
        {"abc", "  abc  ", true},       // blanks around are trimmed
        {"a-(1)/b+", "a-(1)/b+", true}, // minus, brackets, slash and plus stay as typed
        {"a$b", "a$b", true},           // both sides become the full-width form
        {"abc", "ab c", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("操作员%1").arg(++n);
        addOperator(name, QString::fromUtf8(c.stored));
        open();
        choose("comAdmin", name);
        typePassword(QString::fromUtf8(c.typed));
        clickOk();
        EXPECT_EQ(dialog->loggedIn(), c.ok) << c.stored << " / " << c.typed;
    }
}

TEST_F(LoginTest, EmptyPasswordShowsItsHint)
{
    addOperator(QStringLiteral("张三"), QStringLiteral("abc"));
    open();
    EXPECT_EQ(child<QComboBox>("comAdmin")->currentText(), QStringLiteral("admin"));
    EXPECT_EQ(child<QLabel>("lMsg")->text(), QStringLiteral("初始密码为空"));
    choose("comAdmin", QStringLiteral("张三"));
    EXPECT_TRUE(child<QLabel>("lMsg")->text().isEmpty());
    choose("comAdmin", QStringLiteral("admin"));
    EXPECT_EQ(child<QLabel>("lMsg")->text(), QStringLiteral("初始密码为空"));
    // OK with an empty field logs the administrator in.
    QTest::keyClick(dialog.get(), Qt::Key_F5);
    EXPECT_TRUE(dialog->loggedIn());
    EXPECT_EQ(gSession.a_name, QStringLiteral("admin"));
}

TEST_F(LoginTest, DisabledOperatorIsNotOfferedAndCannotLogIn)
{
    addOperator(QStringLiteral("李四"), QStringLiteral("1"), QStringLiteral("100001"), true);
    addOperator(QStringLiteral("王五"), QStringLiteral("2"));
    open();
    EXPECT_EQ(items("comAdmin"), (QStringList{QStringLiteral("admin"), QStringLiteral("王五")}));

    // Disabled while the dialog was open: the list still shows the name, the login refuses.
    choose("comAdmin", QStringLiteral("王五"));
    execSql(QStringLiteral("update jxc_admin set a_jy=1,a_jyt=1 where a_name=?"), {QStringLiteral("王五")});
    typePassword(QStringLiteral("2"));
    clickOk();
    EXPECT_FALSE(dialog->loggedIn());
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("该操作员已停用，不能登录！")});
    EXPECT_TRUE(gSession.a_name.isEmpty());
}

TEST_F(LoginTest, PasswordStoredAsTextIsCheckedOnceAndReplacedByItsHash)
{
    addOperator(QStringLiteral("老员工"), QStringLiteral("x"));
    execSql(QStringLiteral("update jxc_admin set a_pwd=? where a_name=?"), {QStringLiteral("旧密码"), QStringLiteral("老员工")});
    open();
    choose("comAdmin", QStringLiteral("老员工"));
    typePassword(QStringLiteral("旧密码"));
    clickOk();
    ASSERT_TRUE(dialog->loggedIn());
    const QString stored = getSqlValue(QStringLiteral("select a_pwd from jxc_admin where a_name=?"), {QStringLiteral("老员工")});
    EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2$")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("旧密码"), stored));
}

TEST_F(LoginTest, AccountSetsDefaultFirstDisabledHiddenChoosingOneConnectsIt)
{
    makeAccountDatabase(QStringLiteral("jxc_100002.mdb"));
    makeAccountDatabase(QStringLiteral("jxc_100003.mdb"));
    makeRegistry({{QStringLiteral("100002"), QStringLiteral("分公司"), QStringLiteral("jxc_100002.mdb"), true, false},
                  {QStringLiteral("100003"), QStringLiteral("停用帐套"), QStringLiteral("jxc_100003.mdb"), false, true}});
    open();
    EXPECT_EQ(items("comZt"), (QStringList{QStringLiteral("分公司"), QStringLiteral("总帐套")}));
    EXPECT_EQ(F_DataModule()->accountFile(), QStringLiteral("jxc_100002.mdb")) << "the first listed set is connected";

    choose("comZt", QStringLiteral("总帐套"));
    EXPECT_EQ(F_DataModule()->accountFile(), QStringLiteral("jxc.mdb"));
    addOperator(QStringLiteral("总部会计"), QStringLiteral("k"));
    choose("comZt", QStringLiteral("分公司"));
    EXPECT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")}) << "operators of the chosen set";
    choose("comZt", QStringLiteral("总帐套"));
    EXPECT_EQ(items("comAdmin"), (QStringList{QStringLiteral("admin"), QStringLiteral("总部会计")}));

    choose("comZt", QStringLiteral("分公司"));
    clickOk();
    ASSERT_TRUE(dialog->loggedIn());
    EXPECT_EQ(gSession.zt_dbname, QStringLiteral("jxc_100002.mdb"));
    EXPECT_EQ(gSession.zt_name, QStringLiteral("分公司"));
    EXPECT_EQ(logCount(QStringLiteral("admin"), QStringLiteral("登录系统")), 1);
}

TEST_F(LoginTest, ASetWhoseFileIsGoneIsReportedAndNotRecreated)
{
    makeRegistry({{QStringLiteral("100002"), QStringLiteral("分公司"), QStringLiteral("jxc_100002.mdb"), true, false}});
    open();
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("jxc_100002.mdb")))) << "no empty database is made for it";
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("jxc_100002.mdb"))) << prompt.messages[0].toStdString();
    EXPECT_TRUE(items("comAdmin").isEmpty());
    clickOk();
    EXPECT_FALSE(dialog->loggedIn());

    // the other set still works
    choose("comZt", QStringLiteral("总帐套"));
    EXPECT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")});
    clickOk();
    EXPECT_TRUE(dialog->loggedIn());
    EXPECT_EQ(gSession.zt_dbname, QStringLiteral("jxc.mdb"));
}

TEST_F(LoginTest, CancellingTheFirstLoginEndsTheProgram)
{
    open();
    child<QPushButton>("btnCancel")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->endsProgram());
    EXPECT_FALSE(dialog->loggedIn());

    open();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->endsProgram());

    open(QStringLiteral("hb"));
    dialog->close(); // the close box ends the program in either mode
    EXPECT_TRUE(dialog->endsProgram());
}

TEST_F(LoginTest, CancelledChangeOfOperatorKeepsTheOperatorAndItsBooks)
{
    makeAccountDatabase(QStringLiteral("jxc_100002.mdb"));
    makeRegistry({{QStringLiteral("100002"), QStringLiteral("分公司"), QStringLiteral("jxc_100002.mdb"), true, false}});
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    gSession.zt_dbname = QStringLiteral("jxc.mdb");
    gSession.zt_name = QStringLiteral("总帐套");
    gSession.loggedIn = QStringLiteral("1");
    const TSessionInfo before = gSession;

    open(QStringLiteral("hb"));
    ASSERT_EQ(F_DataModule()->accountFile(), QStringLiteral("jxc_100002.mdb"));
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->endsProgram());
    EXPECT_FALSE(dialog->loggedIn());
    EXPECT_EQ(gSession.a_name, before.a_name);
    EXPECT_EQ(gSession.zt_dbname, before.zt_dbname);
    EXPECT_EQ(F_DataModule()->accountFile(), QStringLiteral("jxc.mdb"));

    // Later writes land in the session's own books.
    writeLog(QStringLiteral("取消之后"));
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_set"));
    other.setDatabaseName(dataPath(QStringLiteral("jxc_100002.mdb")));
    ASSERT_TRUE(other.open());
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from jxc_log where log_note='取消之后'")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other_set"));
    EXPECT_EQ(logCount(QStringLiteral("admin"), QStringLiteral("取消之后")), 1);
}
