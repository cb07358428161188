// The login to a set of books on a PostgreSQL server, driven as a user would: the set is chosen
// in the list, its operators are offered, the password of the server comes from libpq's password
// file or from the small dialog and stays in memory only; a server that is down, refuses the
// password or holds no books of ours is told in Chinese and changes nothing (the set open before
// stays open). After the login the program works on the server set as on a file.
#include "common/accountdb.h"
#include "common/pgserver.h"
#include "logindriver.h"
#include "shelltest.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/admin/login.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "core/admin/setplace.h"
#include "core/db/upgrade.h"
#include "forms/formkit.h"
#include "shell/admin/xtsd.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "shell/modules.h"
#include "core/admin/backup.h"

#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QSqlQuery>
#include <QToolButton>

namespace {

class ServerLoginTest : public AccountDbTest, public TLoginDriver
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        if (IsSkipped())
            return;
        if (!server().available())
            GTEST_SKIP() << "PostgreSQL not available: " << qPrintable(server().reason());
        // no password file of the machine's user takes part unless a test makes one
        m_passFile = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", folder->file(QStringLiteral("no-such-pgpass")).toLocal8Bit());
        forgetServerPasswords();
        copySkinFiles();
        makeRegistry();
        gSession = TSessionInfo();
        gHandOff.clear();
        scope = std::make_unique<PromptScope>(&prompt);
    }
    void TearDown() override
    {
        dialog.reset();
        scope.reset();
        forgetServerPasswords();
        if (m_passFile.isNull())
            qunsetenv("PGPASSFILE");
        else
            qputenv("PGPASSFILE", m_passFile);
        if (F_DataModule())
            F_DataModule()->closeAccountDb();
        for (const QString& db : std::as_const(m_databases))
            server().dropDatabase(db);
        AccountDbTest::TearDown();
    }
    static TestPgServer& server() { return TestPgServer::instance(); }

    // A server set in the registry; its database a fresh copy of the account template.
    TServerSet addServerSet(const QString& sn, const QString& name, TServerSet set = {})
    {
        if (set.database.isEmpty()) {
            set = server().set(server().createDatabase(server().accountTemplate()));
            m_databases << set.database;
        }
        F_DataModule()->connectRegistryDb();
        execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname,zt_dbpwd,zt_note,"
                                 "zt_host,zt_port,zt_database,zt_user) values (?,?,0,0,'','','',?,?,?,?)"),
                  {sn, name, set.host, set.port, set.database, set.user});
        F_DataModule()->closeRegistryDb();
        return set;
    }

    void clickOk() { child<QPushButton>("btnOK")->click(); }
    // Nothing changed: the built-in file set is still open and no session began.
    void expectFileSetStillOpen()
    {
        EXPECT_TRUE(F_DataModule()->accountConnected());
        EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
        EXPECT_TRUE(F_DataModule()->accountServer().database.isEmpty());
        EXPECT_TRUE(items("comAdmin").isEmpty());
        EXPECT_TRUE(gSession.a_name.isEmpty());
    }

    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
    QStringList m_databases;
    QByteArray m_passFile;
};

TEST_F(ServerLoginTest, ServerSetLogsInAndTheProgramWorksOnIt)
{
    const TServerSet set = addServerSet(QStringLiteral("100002"), QStringLiteral("服务器帐套"));
    // a mark in the server's books that the file set does not have
    {
        openPostgresConnection(QStringLiteral("orv_mark"), set);
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("orv_mark")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) "
                                          "select '100009','服务器上的操作员',r_sn,a_pwd,0,0,0,0 from jxc_admin where a_name='admin'")));
        QSqlDatabase::database(QStringLiteral("orv_mark")).close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("orv_mark"));

    open();
    EXPECT_EQ(items("comZt"), (QStringList{QStringLiteral("总帐套"), QStringLiteral("服务器帐套")}));
    EXPECT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")});
    choose("comZt", QStringLiteral("服务器帐套"));
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(items("comAdmin"), (QStringList{QStringLiteral("admin"), QStringLiteral("服务器上的操作员")}));
    EXPECT_EQ(F_DataModule()->accountServer().database, set.database);
    EXPECT_TRUE(F_DataModule()->accountFile().isEmpty());

    choose("comAdmin", QStringLiteral("服务器上的操作员"));
    clickOk();
    EXPECT_TRUE(dialog->loggedIn()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    // the session is on the server set
    EXPECT_EQ(gSession.zt_name, QStringLiteral("服务器帐套"));
    EXPECT_TRUE(gSession.zt_dbname.isEmpty());
    EXPECT_EQ(gSession.zt_server.database, set.database);
    EXPECT_TRUE(sessionPlace().sameAs(TSetPlace::ofServer(set)));
    EXPECT_EQ(gSession.a_name, QStringLiteral("服务器上的操作员"));
    EXPECT_EQ(gSession.r_sn, QStringLiteral("100001"));
    // its log, parameters and schema are those of the server's books
    EXPECT_EQ(logCount(QStringLiteral("服务器上的操作员"), QStringLiteral("登录系统")), 1);
    EXPECT_EQ(getSqlValue(QStringLiteral("select cs_employdate from jxc_xtcs")), kSchemaDateCurrent);
    EXPECT_FALSE(gParams.values.isEmpty());
    EXPECT_TRUE(checkRight(QStringLiteral("qtcz"), 8));

    // a change of operator that is cancelled keeps the session's server set
    open(QStringLiteral("hb"));
    choose("comZt", QStringLiteral("总帐套"));
    EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
    child<QPushButton>("btnCancel")->click();
    EXPECT_EQ(F_DataModule()->accountServer().database, set.database);
    EXPECT_EQ(gSession.a_name, QStringLiteral("服务器上的操作员"));
}

TEST_F(ServerLoginTest, ServerThatIsDownOrBooksThatAreNotOursChangeNothing)
{
    TServerSet down = server().set(QStringLiteral("books"));
    down.host = folder->path(); // no server listens there
    addServerSet(QStringLiteral("100002"), QStringLiteral("停机的服务器"), down);
    const QString foreign = server().createDatabase();
    m_databases << foreign;
    {
        openPostgresConnection(QStringLiteral("orv_prep"), server().set(foreign));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("orv_prep")));
        ASSERT_TRUE(q.exec(QStringLiteral("create table invoices (id int)")));
        QSqlDatabase::database(QStringLiteral("orv_prep")).close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("orv_prep"));
    addServerSet(QStringLiteral("100003"), QStringLiteral("别人的数据库"), server().set(foreign));

    open();
    ASSERT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")});
    struct Case
    {
        QString set;
        QString words;
    };
    for (const Case& c : {Case{QStringLiteral("停机的服务器"), QStringLiteral("无法连接数据库服务器")},
                          Case{QStringLiteral("别人的数据库"), QStringLiteral("不是本系统的帐套数据库")}}) {
        SCOPED_TRACE(qPrintable(c.set));
        prompt.messages.clear();
        choose("comZt", c.set);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_TRUE(prompt.messages[0].contains(c.words)) << qPrintable(prompt.messages[0]);
        EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("没有对帐套作任何改动")));
        expectFileSetStillOpen();
        // OK does not log in to the set open before under the name of the chosen one: it tries
        // the chosen set again, which still cannot be opened, and says why
        prompt.messages.clear();
        clickOk();
        EXPECT_FALSE(dialog->loggedIn());
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_TRUE(prompt.messages[0].contains(c.words)) << qPrintable(prompt.messages[0]);
        expectFileSetStillOpen();
        choose("comZt", QStringLiteral("总帐套"));
        EXPECT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")});
    }
}

// The server set chosen while its server is away offers no operator; once the server is back,
// choosing the set again, or OK, reads its operators (OK then lets the clerk choose one rather than
// refusing a password), and the login goes through.
TEST_F(ServerLoginTest, OperatorsNotReadWhileTheServerWasAwayAreReadWhenTheSetIsChosenAgainOrOnOk)
{
    addServerSet(QStringLiteral("100002"), QStringLiteral("服务器帐套"));
    const QString serverGone = QStringLiteral("无法连接数据库服务器");
    open();
    auto* sets = child<QComboBox>("comZt");
    const struct
    {
        const char* how;
        std::function<void()> again;
    } ways[] = {
        {"chosen again", [&] { emit sets->activated(sets->currentIndex()); }},
        {"OK", [&] { clickOk(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        choose("comZt", QStringLiteral("总帐套"));
        server().adminSql(QStringLiteral("checkpoint"));
        server().stopServer();
        prompt.messages.clear();
        choose("comZt", QStringLiteral("服务器帐套"));
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_TRUE(prompt.messages[0].contains(serverGone)) << qPrintable(prompt.messages[0]);
        EXPECT_TRUE(items("comAdmin").isEmpty());
        server().restartServer();
        QCoreApplication::processEvents(); // the event of the choice is over
        prompt.messages.clear();
        way.again();
        EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
        EXPECT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")});
        EXPECT_FALSE(dialog->loggedIn());
    }
    clickOk();
    EXPECT_TRUE(dialog->loggedIn()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(gSession.zt_name, QStringLiteral("服务器帐套"));
}

// A message box runs an event loop of its own while the clerk reads it.
class ModalPrompt : public ScriptedPrompt
{
public:
    void showMessage(const QString& text, const QString& title) override
    {
        ScriptedPrompt::showMessage(text, title);
        QTest::qWait(50);
    }
};

// The login opened while the server set's server is away: choosing the set in the list (the box
// tells the change, then the activation of the same choice) says once that the server does not
// answer, choosing it again says it again, and once the server is back the next choice lists its
// operators.
TEST_F(ServerLoginTest, AServerAwayIsToldOnceForEachChoiceOfTheSet)
{
    addServerSet(QStringLiteral("100002"), QStringLiteral("服务器帐套"));
    server().adminSql(QStringLiteral("checkpoint"));
    server().stopServer();
    ModalPrompt boxes;
    PromptScope shown(&boxes);
    open();
    auto* sets = child<QComboBox>("comZt");
    ASSERT_EQ(sets->currentText(), QStringLiteral("总帐套"));
    ASSERT_TRUE(boxes.messages.isEmpty()) << qPrintable(boxes.messages.join(QLatin1Char('|')));

    const struct
    {
        const char* how;
        std::function<void()> choose;
        int index;
    } choices[] = {
        {"Down in the box", [&] { QTest::keyClick(sets, Qt::Key_Down); }, 1},
        {"chosen again from the list", [&] { emit sets->activated(sets->currentIndex()); }, 1},
        {"back with Up", [&] { QTest::keyClick(sets, Qt::Key_Up); }, 0},
        {"the list's item clicked", [&] {
             sets->setCurrentIndex(1);
             emit sets->activated(1);
         }, 1},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.how);
        boxes.messages.clear();
        c.choose();
        QCoreApplication::processEvents();
        ASSERT_EQ(sets->currentIndex(), c.index);
        if (c.index == 0) {
            EXPECT_TRUE(boxes.messages.isEmpty()) << qPrintable(boxes.messages.join(QLatin1Char('|')));
            EXPECT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")});
            continue;
        }
        ASSERT_EQ(boxes.messages.size(), 1) << qPrintable(boxes.messages.join(QLatin1Char('|')));
        EXPECT_TRUE(boxes.messages[0].contains(QStringLiteral("无法连接数据库服务器"))) << qPrintable(boxes.messages[0]);
        EXPECT_TRUE(items("comAdmin").isEmpty());
    }

    server().restartServer();
    boxes.messages.clear();
    QTest::keyClick(sets, Qt::Key_Up);
    QTest::keyClick(sets, Qt::Key_Down);
    EXPECT_TRUE(boxes.messages.isEmpty()) << qPrintable(boxes.messages.join(QLatin1Char('|')));
    EXPECT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")});
}

// A module closed while the server set's server is away (the work in it found the connection
// broken and could not connect again) returns the main window to panel 1, as any module does.
TEST_F(ServerLoginTest, AModuleClosedWhileTheServerIsAwayReturnsToPanelOne)
{
    addServerSet(QStringLiteral("100002"), QStringLiteral("服务器帐套"));
    TF_MainForm form;
    form.show();
    onNextModal([](QWidget* w) {
        auto* sets = w->findChild<QComboBox*>(QStringLiteral("comZt"));
        sets->setCurrentIndex(sets->findText(QStringLiteral("服务器帐套")));
        w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    ASSERT_TRUE(form.formShow());
    ASSERT_EQ(gSession.zt_name, QStringLiteral("服务器帐套"));
    form.timer1()->stop(); // no tip of the day in between
    registerModule({QStringLiteral("btn_Menu2_Btn6"), QStringLiteral("测试窗口"), {},
                    [](QWidget* owner) -> QWidget* {
                        auto* d = new QDialog(owner);
                        d->setObjectName(QStringLiteral("probe"));
                        return d;
                    },
                    true});
    form.showPanel(2);
    onNextModal(
        [this](QWidget* w) {
            server().adminSql(QStringLiteral("checkpoint")); // the test cluster commits without waiting for its disk
            server().stopServer();
            // the window's work while the server is away: each piece is told and fails
            for (int i = 0; i < 2; ++i)
                EXPECT_THROW(getSqlValue(QStringLiteral("select count(*) from jxc_goods")), DbError);
            static_cast<QDialog*>(w)->reject();
        },
        QStringLiteral("probe"));
    auto* open = form.findChild<QToolButton*>(QStringLiteral("btn_Menu2_Btn6"));
    ASSERT_NE(open, nullptr);
    open->click();
    EXPECT_EQ(form.currentPanel(), 1);
    server().restartServer();
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_admin")), QStringLiteral("1"));
}

// Another machine on the same server set works as admin (a connection of the test's own holds
// admin's hold, as the other machine's login does): every door of this machine refuses admin with
// the reason and what to do, and changes nothing else; another operator gets in. Once the other
// machine lets admin go, the doors let it in; this machine's own operator unlocks its screen, and
// an operator taken by another machine meanwhile is refused there too and the login comes again.
TEST_F(ServerLoginTest, AnOperatorWorkingOnAnotherMachineIsRefusedAtEveryDoor)
{
    const TServerSet set = addServerSet(QStringLiteral("100002"), QStringLiteral("服务器帐套"));
    const QString machine2 = QStringLiteral("orv_machine2");
    openPostgresConnection(machine2, set);
    struct Close
    {
        QString name;
        ~Close()
        {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    } closeLater{machine2};
    QSqlDatabase other = QSqlDatabase::database(machine2);
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) "
                                          "select '100009','clerk2',r_sn,a_pwd,0,0,0,0 from jxc_admin where a_name='admin'")));
    }
    // the other machine takes (true) or lets go (false) an operator: true when that went through
    const auto onOther = [&other](const QString& name, bool take) {
        QSqlQuery k = selectRows(QStringLiteral("select min(id) from jxc_admin where a_name=?"), {name}, other);
        const qint64 id = k.next() ? k.value(0).toLongLong() : 0;
        k.finish();
        QSqlQuery q(other);
        q.prepare(take ? takeOperatorHoldSql() : releaseOperatorHoldSql());
        q.addBindValue(id);
        q.addBindValue(id);
        return q.exec() && q.next() && q.value(0).toBool();
    };
    ASSERT_TRUE(onOther(QStringLiteral("admin"), true));
    const QString adminElsewhere = loginElsewhereText(QStringLiteral("admin"));

    // the login window
    open();
    choose("comZt", QStringLiteral("服务器帐套"));
    ASSERT_EQ(items("comAdmin"), (QStringList{QStringLiteral("admin"), QStringLiteral("clerk2")}));
    clickOk();
    EXPECT_FALSE(dialog->loggedIn());
    EXPECT_EQ(prompt.messages, QStringList{adminElsewhere});
    EXPECT_TRUE(dialog->isVisible()) << "the login window stays";
    EXPECT_TRUE(gSession.a_name.isEmpty());
    EXPECT_EQ(F_DataModule()->accountServer().database, set.database);
    choose("comAdmin", QStringLiteral("clerk2"));
    clickOk();
    ASSERT_TRUE(dialog->loggedIn()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(gSession.a_name, QStringLiteral("clerk2"));
    EXPECT_FALSE(onOther(QStringLiteral("clerk2"), true)) << "clerk2 works on this machine now";

    // 更换操作员: admin refused, clerk2 stays this machine's operator
    prompt.messages.clear();
    open(QStringLiteral("hb"));
    choose("comZt", QStringLiteral("服务器帐套"));
    choose("comAdmin", QStringLiteral("admin"));
    clickOk();
    EXPECT_FALSE(dialog->loggedIn());
    EXPECT_EQ(prompt.messages, QStringList{adminElsewhere});
    EXPECT_EQ(gSession.a_name, QStringLiteral("clerk2"));
    EXPECT_FALSE(onOther(QStringLiteral("clerk2"), true)) << "still held here";
    // the other machine logs out: admin gets in, and clerk2 is let go
    ASSERT_TRUE(onOther(QStringLiteral("admin"), false));
    prompt.messages.clear();
    clickOk();
    ASSERT_TRUE(dialog->loggedIn()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(gSession.a_name, QStringLiteral("admin"));
    EXPECT_TRUE(onOther(QStringLiteral("clerk2"), true));
    EXPECT_TRUE(onOther(QStringLiteral("clerk2"), false));
    EXPECT_FALSE(onOther(QStringLiteral("admin"), true));
    dialog.reset();

    // the lock screen of this machine's own operator: unlocked, and held once (one let-go frees it)
    prompt.messages.clear();
    {
        TF_Xtsd lock;
        lock.show();
        lock.findChild<QLineEdit*>(QStringLiteral("tpwd"))->clear();
        lock.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        EXPECT_FALSE(lock.isVisible()) << "unlocked";
    }
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    releaseOperatorHold();
    ASSERT_TRUE(onOther(QStringLiteral("admin"), true)) << "admin was held once";

    // admin went to the other machine while this one did not hold it: the lock screen refuses it
    // there too, and this machine's session ends for a new login
    {
        TF_Xtsd lock;
        lock.show();
        lock.findChild<QLineEdit*>(QStringLiteral("tpwd"))->clear();
        lock.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        EXPECT_FALSE(lock.isVisible());
    }
    EXPECT_EQ(prompt.messages, QStringList{adminElsewhere});
    EXPECT_EQ(gSession.loggedIn, QStringLiteral("0")) << "the login comes again";
}

TEST_F(ServerLoginTest, PasswordIsAskedWhenTheServerWantsOneAndKeptInMemoryOnly)
{
    server().addPasswordRole(QStringLiteral("pw_clerk"), QStringLiteral("right-word"));
    TServerSet set = server().set(server().createDatabase(server().accountTemplate()));
    m_databases << set.database;
    set.user = QStringLiteral("pw_clerk");
    addServerSet(QStringLiteral("100002"), QStringLiteral("要密码的帐套"), set);

    QStringList asked;
    QString answer;
    bool cancel = false;
    DialogRunnerScope runner([&](QDialog* d) {
        asked << d->objectName();
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("tuser"))->text(), QStringLiteral("pw_clerk"));
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("tpwd"))->echoMode(), QLineEdit::Password);
        if (cancel)
            return int(QDialog::Rejected);
        d->findChild<QLineEdit*>(QStringLiteral("tpwd"))->setText(answer);
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return d->result();
    });

    open();
    // cancelled: nothing said, nothing changed
    cancel = true;
    choose("comZt", QStringLiteral("要密码的帐套"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("F_ServerPassword")});
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    expectFileSetStillOpen();

    // a wrong password: refused in Chinese, nothing changed, the typed word not in the message
    cancel = false;
    answer = QStringLiteral("wrong-word");
    choose("comZt", QStringLiteral("总帐套"));
    choose("comZt", QStringLiteral("要密码的帐套"));
    EXPECT_EQ(asked.size(), 2);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("拒绝了用户 pw_clerk 的登录"))) << qPrintable(prompt.messages[0]);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("没有对帐套作任何改动")));
    EXPECT_FALSE(prompt.messages[0].contains(answer));
    expectFileSetStillOpen();
    EXPECT_TRUE(serverPassword(set).isEmpty());

    // the right one opens the set and is kept for the session, in memory
    answer = QStringLiteral("right-word");
    choose("comZt", QStringLiteral("总帐套"));
    choose("comZt", QStringLiteral("要密码的帐套"));
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")});
    EXPECT_EQ(F_DataModule()->accountServer().user, QStringLiteral("pw_clerk"));
    EXPECT_EQ(serverPassword(set), QStringLiteral("right-word"));
    clickOk();
    EXPECT_TRUE(dialog->loggedIn());
    // going back to the set asks no more this session
    choose("comZt", QStringLiteral("总帐套"));
    choose("comZt", QStringLiteral("要密码的帐套"));
    EXPECT_EQ(asked.size(), 3);
    // and it is written nowhere: neither in the registry nor in the program folder
    F_DataModule()->connectRegistryDb();
    EXPECT_EQ(getSqlValueZT(QStringLiteral("select count(*) from jxc_xtzt where zt_dbpwd<>''")), QStringLiteral("0"));
    F_DataModule()->closeRegistryDb();
    for (const QFileInfo& fi : QDir(dataPath(QString())).entryInfoList(QDir::Files)) {
        QFile f(fi.absoluteFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("right-word")) << qPrintable(fi.fileName());
    }
}

TEST_F(ServerLoginTest, PasswordFileOfLibpqAnswersWithoutAsking)
{
    server().addPasswordRole(QStringLiteral("pw_file"), QStringLiteral("from-the-file"));
    TServerSet set = server().set(server().createDatabase(server().accountTemplate()));
    m_databases << set.database;
    set.user = QStringLiteral("pw_file");
    addServerSet(QStringLiteral("100002"), QStringLiteral("密码文件帐套"), set);
    const QString passFile = folder->file(QStringLiteral("pgpass"));
    {
        QFile f(passFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("*:*:*:pw_file:from-the-file\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    qputenv("PGPASSFILE", passFile.toLocal8Bit());
    int asked = 0;
    DialogRunnerScope runner([&](QDialog*) {
        ++asked;
        return int(QDialog::Rejected);
    });
    open();
    choose("comZt", QStringLiteral("密码文件帐套"));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_EQ(items("comAdmin"), QStringList{QStringLiteral("admin")});
    clickOk();
    EXPECT_TRUE(dialog->loggedIn());
    EXPECT_TRUE(serverPassword(set).isEmpty()) << "the file's password is libpq's, not kept by the program";

    // a password file whose password is wrong: the dialog is asked
    {
        QFile f(passFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("*:*:*:pw_file:stale\n");
    }
    F_DataModule()->connectAccountDb(kAccountDbFile);
    gSession = TSessionInfo();
    open();
    choose("comZt", QStringLiteral("密码文件帐套"));
    EXPECT_EQ(asked, 1);
    expectFileSetStillOpen();
}

// The timed backup and the backup at exit of a server set are pg_dump archives under the naming
// rule of a file set's copies; the password typed at login reaches pg_dump (in its environment).
TEST_F(ServerLoginTest, TimedAndExitBackupsOfAServerSetArePgDumpArchives)
{
    server().addPasswordRole(QStringLiteral("pw_backup"), QStringLiteral("dump-word"));
    TServerSet set = server().set(server().createDatabase(server().accountTemplate()));
    m_databases << set.database;
    set.user = QStringLiteral("pw_backup");
    addServerSet(QStringLiteral("100002"), QStringLiteral("服务器帐套"), set);
    DialogRunnerScope runner([&](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("tpwd"))->setText(QStringLiteral("dump-word"));
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return d->result();
    });
    open();
    choose("comZt", QStringLiteral("服务器帐套"));
    clickOk();
    ASSERT_TRUE(dialog->loggedIn()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    dialog.reset();

    const QString dir = folder->file(QStringLiteral("bak"));
    QDir().mkpath(dir);
    execSql(QStringLiteral("delete from jxc_backup"));
    execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,1,7,?,1)"), {dir});
    loadSystemParameters();
    auto form = std::make_unique<TF_MainForm>();
    int endings = 0;
    QObject::connect(form.get(), &TF_MainForm::programEnding, [&endings] { ++endings; });

    // the timer's backup
    form->timerBackUpTimer();
    EXPECT_TRUE(prompt.messages.isEmpty()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    QStringList copies = QDir(dir).entryList({QStringLiteral("*.DAT")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies[0].startsWith(QStringLiteral("服务器帐套")));
    EXPECT_TRUE(isBackupFileName(copies[0]));
    EXPECT_TRUE(isServerDumpFile(dir + QLatin1Char('/') + copies[0]));

    // the backup at exit
    QTest::qWait(1100); // a stamp of its own
    form->show();
    prompt.answers = {true};
    form->findChild<QToolButton*>(QStringLiteral("btn_Tcxt"))->click();
    EXPECT_EQ(endings, 1);
    copies = QDir(dir).entryList({QStringLiteral("*.DAT")}, QDir::Files);
    ASSERT_EQ(copies.size(), 2) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    for (const QString& c : copies) {
        EXPECT_TRUE(isBackupFileName(c)) << qPrintable(c);
        EXPECT_TRUE(isServerDumpFile(dir + QLatin1Char('/') + c)) << qPrintable(c);
    }
    EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
    EXPECT_EQ(logCount(QStringLiteral("admin"), QStringLiteral("退出系统")), 1);

    // without the session's password pg_dump cannot log in: the failure is reported, no file left
    forgetServerPasswords();
    prompt.messages.clear();
    EXPECT_FALSE(form->backupDatabase());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].startsWith(QStringLiteral("数据库备份失败！"))) << qPrintable(prompt.messages[0]);
    EXPECT_FALSE(prompt.messages[0].contains(QStringLiteral("dump-word")));
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*.DAT")}, QDir::Files).size(), 2);
    form.reset();
}

} // namespace
