// 帐套管理 with sets on a PostgreSQL server (the throw-away cluster), driven as a user would: a
// set that is on a server is registered only once it answers and holds our books; a new set is
// made on a server with the tables and seed rows of a file set; a set moves from its file onto a
// server and back in one run with the progress dialog, and comes back equal table by table; a
// target that is not empty is refused; the list shows where each set lives.
#include "adminb_fixture.h"
#include "common/pgserver.h"

#include "core/admin/accountsets.h"
#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/common/paths.h"
#include "core/admin/restore.h"
#include "core/db/schema.h"
#include "core/admin/serversets.h"
#include "core/admin/session.h"
#include "core/admin/setplace.h"
#include "forms/formkit.h"
#include "shell/admin/backup.h"
#include "shell/admin/nzjs.h"
#include "shell/admin/ztgl.h"
#include "widgets/grid.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>

namespace {

class ServerSetsWindowTest : public AdminBTest
{
protected:
    void SetUp() override
    {
        AdminBTest::SetUp();
        if (IsSkipped())
            return;
        if (!server().available())
            GTEST_SKIP() << "PostgreSQL not available: " << qPrintable(server().reason());
        forgetServerPasswords();
    }
    void TearDown() override
    {
        forgetServerPasswords();
        // the session's connection leaves a server set before its database goes
        if (F_DataModule() && !F_DataModule()->accountServer().database.isEmpty())
            F_DataModule()->connectAccountDb(kAccountDbFile);
        for (const QString& db : std::as_const(databases))
            server().dropDatabase(db);
        AdminBTest::TearDown();
    }
    static TestPgServer& server() { return TestPgServer::instance(); }

    QString freshName()
    {
        const QString name = QStringLiteral("orvset_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        databases << name;
        return name;
    }
    QString bookDatabase()
    {
        const QString name = server().createDatabase(server().accountTemplate());
        databases << name;
        return name;
    }
    QString foreignDatabase()
    {
        const QString name = server().createDatabase();
        databases << name;
        openPostgresConnection(QStringLiteral("orv_prep"), server().set(name));
        {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("orv_prep")));
            EXPECT_TRUE(q.exec(QStringLiteral("create table invoices (id int)")));
        }
        QSqlDatabase::database(QStringLiteral("orv_prep")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("orv_prep"));
        return name;
    }

    // Fills a server dialog's fields; name "" leaves the name fields alone.
    static void fill(QDialog* d, const QString& name, const TServerSet& set, const QString& password = {})
    {
        if (!name.isEmpty())
            d->findChild<QLineEdit*>(QStringLiteral("tname"))->setText(name);
        d->findChild<QLineEdit*>(QStringLiteral("thost"))->setText(set.host);
        d->findChild<QDoubleSpinBox*>(QStringLiteral("tport"))->setValue(set.port);
        d->findChild<QLineEdit*>(QStringLiteral("tdatabase"))->setText(set.database);
        d->findChild<QLineEdit*>(QStringLiteral("tuser"))->setText(set.user);
        d->findChild<QLineEdit*>(QStringLiteral("tpwd"))->setText(password);
    }
    // OK; a dialog that refused stays open and is then cancelled.
    static int okOrCancel(QDialog* d)
    {
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        if (d->result() != QDialog::Accepted)
            d->reject();
        return d->result();
    }

    // Every row of every account table of a database on the server, as text.
    static QMap<QString, QList<QStringList>> contents(const QSqlDatabase& db)
    {
        QMap<QString, QList<QStringList>> out;
        for (const TTableDef& def : accountTables()) {
            QSqlQuery q = selectRows(QStringLiteral("select * from %1 order by id").arg(def.name), {}, db);
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << variantText(q.value(i));
                out[def.name] << row;
            }
        }
        return out;
    }
    static QMap<QString, QList<QStringList>> fileContents(const QString& path)
    {
        ScopedSqliteConnection c(path, QStringLiteral("orv_look"), true);
        EXPECT_TRUE(c.isOpen());
        return contents(c.db());
    }
    static QMap<QString, QList<QStringList>> serverContents(const TServerSet& set)
    {
        ScopedServerConnection c(QStringLiteral("orv_look"));
        EXPECT_TRUE(c.open(set, QString(), {}).ok());
        return contents(c.db());
    }
    static std::optional<TAccountSet> setOf(const QString& sn)
    {
        for (const TAccountSet& s : listAccountSets())
            if (s.zt_sn == sn)
                return s;
        return std::nullopt;
    }

    QStringList databases;
    int serial = 0;
};

TEST_F(ServerSetsWindowTest, RegistersOnlyASetThatAnswersAndHoldsOurBooks)
{
    const TServerSet books = server().set(bookDatabase());
    TServerSet down = books;
    down.host = folder->path();
    const TServerSet foreign = server().set(foreignDatabase());
    const TServerSet empty = server().set(server().createDatabase());
    databases << empty.database;

    TF_Ztgl w;
    w.show();
    QString name;
    TServerSet target;
    QStringList opened;
    DialogRunnerScope runner([&](QDialog* d) {
        opened << d->objectName();
        saveScreenshot(d, d->objectName().mid(2).toLower());
        fill(d, name, target);
        return okOrCancel(d);
    });
    const int before = w.rowCount();
    struct Refused
    {
        TServerSet set;
        QString words;
    };
    name = QStringLiteral("不该登记的");
    for (const Refused& c : {Refused{down, QStringLiteral("无法连接数据库服务器")},
                             Refused{foreign, QStringLiteral("不是本系统的帐套数据库")},
                             Refused{empty, QStringLiteral("是空的，其中还没有帐套")},
                             Refused{server().set(QStringLiteral("Bad-Name")), QStringLiteral("数据库名“Bad-Name”不合规定")}}) {
        SCOPED_TRACE(qPrintable(c.words));
        target = c.set;
        w.findChild<QAction*>(QStringLiteral("btnRegister"))->trigger();
        EXPECT_TRUE(prompt.messages.last().contains(c.words)) << qPrintable(prompt.messages.last());
        EXPECT_EQ(w.rowCount(), before);
    }

    name = QStringLiteral("服务器上的帐套");
    target = books;
    w.findChild<QAction*>(QStringLiteral("btnRegister"))->trigger();
    ASSERT_EQ(w.rowCount(), before + 1);
    const std::optional<TAccountSet> set = w.currentSet();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->zt_name, QStringLiteral("服务器上的帐套"));
    EXPECT_TRUE(set->onServer());
    EXPECT_TRUE(set->zt_dbname.isEmpty());
    EXPECT_EQ(set->zt_server.database, books.database);
    EXPECT_EQ(set->zt_server.user, books.user);
    EXPECT_EQ(w.grid()->text(w.grid()->currentRow(), QStringLiteral("zt_place")),
              QStringLiteral("服务器 %1:5432/%2").arg(books.host, books.database));
    EXPECT_EQ(w.grid()->text(0, QStringLiteral("zt_place")), QStringLiteral("data/jxc.mdb"));
    EXPECT_EQ(registryValue(QStringLiteral("select count(*) from jxc_xtzt where coalesce(zt_dbpwd,'')<>''")), QStringLiteral("0"));
    saveScreenshot(&w, QStringLiteral("ztgl_server"));

    // once is enough
    w.findChild<QAction*>(QStringLiteral("btnRegister"))->trigger();
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("不能重复登记"))) << qPrintable(prompt.messages.last());
    EXPECT_EQ(w.rowCount(), before + 1);

    // the set in use and the server set: deleting the server set leaves its database on the server
    ASSERT_TRUE(w.selectSet(set->zt_sn));
    prompt.answers = {true};
    w.btnDeleClick();
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("上的数据库没有删除"))) << qPrintable(prompt.messages.last());
    EXPECT_EQ(w.rowCount(), before);
    EXPECT_TRUE(checkServerSet(books, QString(), {}).ok());

    w.reject();
    EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
}

TEST_F(ServerSetsWindowTest, CreatesANewSetOnAServerWithTheSeedRowsOfAFileSet)
{
    TF_Ztgl w;
    w.show();
    QString name = QStringLiteral("新服务器帐套");
    TServerSet target = server().set(freshName()); // not there yet: made, the cluster's user may
    DialogRunnerScope runner([&](QDialog* d) {
        fill(d, name, target);
        return okOrCancel(d);
    });
    w.findChild<QAction*>(QStringLiteral("btnServerAdd"))->trigger();
    ASSERT_EQ(w.rowCount(), 2) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    const std::optional<TAccountSet> made = w.currentSet();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->onServer());
    EXPECT_EQ(made->zt_server.database, target.database);

    // the same tables, columns and seed rows as a new file set (the administrator's salted hash aside)
    const auto onServer = serverContents(target);
    makeAccountDatabase(QStringLiteral("seed.mdb"));
    const auto seed = fileContents(dataPath(QStringLiteral("seed.mdb")));
    for (auto it = seed.begin(); it != seed.end(); ++it) {
        if (it.key() == QLatin1String("jxc_admin"))
            continue; // a fresh salt for each database
        EXPECT_EQ(onServer.value(it.key()), it.value()) << qPrintable(it.key());
    }
    EXPECT_EQ(onServer.value(QStringLiteral("jxc_admin")).size(), 1);

    // a database that holds tables already is refused and left alone
    const QString foreign = foreignDatabase();
    target = server().set(foreign);
    name = QStringLiteral("覆盖别人的");
    w.findChild<QAction*>(QStringLiteral("btnServerAdd"))->trigger();
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("已有数据表，系统不会覆盖它"))) << qPrintable(prompt.messages.last());
    EXPECT_EQ(w.rowCount(), 2);

    // a role that may not create databases is told what to do; nothing is registered
    server().addPlainRole(QStringLiteral("plain_clerk"));
    target = server().set(freshName());
    target.user = QStringLiteral("plain_clerk");
    name = QStringLiteral("无权建库");
    w.findChild<QAction*>(QStringLiteral("btnServerAdd"))->trigger();
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("无法建立它"))) << qPrintable(prompt.messages.last());
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("createdb -O plain_clerk")));
    EXPECT_EQ(w.rowCount(), 2);
}

TEST_F(ServerSetsWindowTest, MovesAFileSetToAServerAndBackWithTheProgressDialog)
{
    // a set of books with documents of every kind, in a file set of its own
    postBooks();
    checkpoint();
    ASSERT_TRUE(QFile::copy(dataPath(kAccountDbFile), dataPath(QStringLiteral("jxc_100002.mdb"))));
    execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                             "values ('100002','分店',0,0,'','jxc_100002.mdb','')"));
    const auto original = fileContents(dataPath(QStringLiteral("jxc_100002.mdb")));
    ASSERT_FALSE(original.value(QStringLiteral("jxc_goodslist")).isEmpty());

    TF_Ztgl w;
    w.show();
    // the set in use is not moved
    ASSERT_TRUE(w.selectSet(QStringLiteral("100001")));
    w.findChild<QAction*>(QStringLiteral("btnToServer"))->trigger();
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("该帐套为当前正在使用帐套，不能移动！")));

    TServerSet target = server().set(foreignDatabase()); // not empty: refused
    int dialogs = 0;
    DialogRunnerScope runner([&](QDialog* d) {
        ++dialogs;
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Ztgl_ToServer"));
        fill(d, QString(), target);
        return okOrCancel(d);
    });
    ASSERT_TRUE(w.selectSet(QStringLiteral("100002")));
    w.findChild<QAction*>(QStringLiteral("btnToServer"))->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("目标数据库中已有数据表"))) << qPrintable(prompt.messages.last());
    EXPECT_FALSE(setOf(QStringLiteral("100002"))->onServer());

    // into a database not there yet (made for it): one run, the progress dialog table by table
    target = server().set(freshName());
    w.findChild<QAction*>(QStringLiteral("btnToServer"))->trigger();
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("已移到数据库服务器"))) << qPrintable(prompt.messages.last());
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("核对无误")));
    QProgressDialog* bar = w.moveProgress();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("pdMove"));
    EXPECT_EQ(bar->maximum(), int(accountTables().size()));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(bar->isVisible());
    const std::optional<TAccountSet> moved = setOf(QStringLiteral("100002"));
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->onServer());
    EXPECT_EQ(moved->zt_server.database, target.database);
    ASSERT_TRUE(w.selectSet(QStringLiteral("100002")));
    EXPECT_TRUE(w.grid()->text(w.grid()->currentRow(), QStringLiteral("zt_place")).startsWith(QStringLiteral("服务器 ")));
    EXPECT_EQ(serverContents(target), original);

    // and back into a file of its own: asked, one run, the same books table by table
    prompt.answers = {true};
    w.findChild<QAction*>(QStringLiteral("btnToFile"))->trigger();
    EXPECT_TRUE(prompt.questions.last().contains(QStringLiteral("移回本机的数据库文件")));
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("已移回本机的数据库文件 data/jxc_100002.mdb")))
        << qPrintable(prompt.messages.last());
    EXPECT_EQ(bar->value(), bar->maximum());
    const std::optional<TAccountSet> back = setOf(QStringLiteral("100002"));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->onServer());
    EXPECT_EQ(back->zt_dbname, QStringLiteral("jxc_100002.mdb"));
    EXPECT_EQ(accountDatabaseProblem(dataPath(back->zt_dbname)), QString());
    EXPECT_EQ(fileContents(dataPath(back->zt_dbname)), original);
    // the file there before was moved aside, not overwritten
    EXPECT_EQ(QDir(dataPath(QString())).entryList({QStringLiteral("jxc_100002.mdb.*.old")}, QDir::Files).size(), 1);
    // a file set is not moved "back"
    w.findChild<QAction*>(QStringLiteral("btnToFile"))->trigger();
    EXPECT_TRUE(prompt.messages.last().contains(QStringLiteral("不在数据库服务器上")));

    w.reject();
    EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
}

TEST_F(ServerSetsWindowTest, BackupOfAServerSetFromTheListIsAPgDumpArchive)
{
    const TServerSet books = server().set(bookDatabase());
    const TAccountSetResult r = registerServerSet(QStringLiteral("服务器帐套"), QString(), books, QString());
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    const QString dir = folder->file(QStringLiteral("backups"));
    QDir().mkpath(dir);
    TF_Ztgl w;
    w.show();
    DialogRunnerScope runner([&](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("tPath"))->setText(dir);
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return d->result();
    });
    ASSERT_TRUE(w.selectSet(r.sn));
    w.findChild<QAction*>(QStringLiteral("btnBackUp"))->trigger();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("备份完成！"));
    const QStringList made = QDir(dir).entryList({QStringLiteral("服务器帐套*.DAT")}, QDir::Files);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(isBackupFileName(made.first()));
    EXPECT_TRUE(isServerDumpFile(dir + QLatin1Char('/') + made.first()));
}

// ---------------------------------------------------------------------------------------------
// The session on a server set: its restore and its backups

class ServerSessionTest : public ServerSetsWindowTest
{
protected:
    void SetUp() override
    {
        ServerSetsWindowTest::SetUp();
        if (IsSkipped())
            return;
        set = server().set(bookDatabase());
        F_DataModule()->connectAccountServer(set);
        setSessionPlace(TSetPlace::ofServer(set));
        gSession.zt_name = QStringLiteral("服务器帐套");
        loadSystemParameters();
        addGoods(QStringLiteral("KEEP"), QStringLiteral("备份前的商品"));
        dir = folder->file(QStringLiteral("backups"));
        QDir().mkpath(dir);
    }
    // The databases of the cluster whose names start with the set's.
    QStringList databasesLike() const
    {
        ScopedServerConnection c(QStringLiteral("orv_list"));
        TServerSet m = set;
        m.database = QStringLiteral("postgres");
        EXPECT_TRUE(c.open(m, QString(), {}).ok());
        QStringList out;
        QSqlQuery q = selectRows(QStringLiteral("select datname from pg_database where datname like ? order by datname"),
                                 {set.database + QStringLiteral("%")}, c.db());
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QString goods(const QString& sn) { return getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn=?"), {sn}); }

    TServerSet set;
    QString dir;
};

TEST_F(ServerSessionTest, ManualAndSettlementBackupsArePgDumpArchives)
{
    // the backup window's manual backup
    TF_Backup w;
    w.show();
    w.findChild<QLineEdit*>(QStringLiteral("tPath"))->setText(dir);
    EXPECT_TRUE(w.okClick()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    QStringList made = QDir(dir).entryList({QStringLiteral("*.DAT")}, QDir::Files);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made[0].startsWith(QStringLiteral("服务器帐套")));
    EXPECT_TRUE(isBackupFileName(made[0]));
    EXPECT_TRUE(isServerDumpFile(dir + QLatin1Char('/') + made[0]));
    w.close();

    // the settlement's backup into the program folder, before anything is settled
    prompt.answers = {true};
    QString file;
    EXPECT_EQ(settleBooks(QDate(2023, 12, 31), true, &file), TSettlementOutcome::Done) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("服务器帐套(数据结算)")));
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder->path()).absoluteFilePath());
    EXPECT_TRUE(isServerDumpFile(file));
}

// The backup window of a server set: it says what keeps a copy there (its own backup, the server's
// backups) instead of how to copy a file by hand, which it says again once the set in use is a
// file; a backup that fails while the server is away leaves no full bar beside its failure.
TEST_F(ServerSessionTest, TheBackupWindowOfAServerSetAdvisesItsOwnBackupAndClaimsNoFailedOne)
{
    TF_Backup w;
    w.show();
    auto* note = w.findChild<QLabel*>(QStringLiteral("lCopyNote"));
    auto* bar = w.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    ASSERT_NE(note, nullptr);
    ASSERT_NE(bar, nullptr);
    for (const QString& says : {QStringLiteral("数据库服务器"), QStringLiteral("用本窗口备份"), QStringLiteral("数据库服务器自身的备份")})
        EXPECT_TRUE(note->text().contains(says)) << qPrintable(says) << " | " << qPrintable(note->text());
    for (const QString& fileAdvice : {QStringLiteral("jxc.mdb"), QStringLiteral("-wal"), QStringLiteral("请先退出本系统")})
        EXPECT_FALSE(note->text().contains(fileAdvice)) << qPrintable(fileAdvice) << " | " << qPrintable(note->text());

    w.findChild<QLineEdit*>(QStringLiteral("tPath"))->setText(dir);
    ASSERT_TRUE(w.okClick()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    QTest::qWait(800); // the bar fills while "备份完成！" is read
    ASSERT_EQ(bar->value(), 100);

    server().adminSql(QStringLiteral("checkpoint")); // the test cluster commits without waiting for its disk
    server().stopServer();
    try {
        w.okClick();
        ADD_FAILURE() << "a backup with the server away";
    } catch (const DbError& e) {
        // the application's handler tells it, beside the bar as it is now
        EXPECT_EQ(e.fault(), DbFault::Unreachable) << qPrintable(e.message());
    }
    EXPECT_LT(bar->value(), 100);
    QTest::qWait(800); // nor does it fill while the failure is read
    EXPECT_LT(bar->value(), 100);
    server().restartServer();
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("*.DAT")}, QDir::Files).size(), 1);

    // the window stays for later uses: on a file set it tells how to copy the file again
    w.hide();
    F_DataModule()->connectAccountDb(kAccountDbFile);
    setSessionPlace(TSetPlace::ofFile(kAccountDbFile));
    w.show();
    for (const QString& says : {QStringLiteral("jxc.mdb"), QStringLiteral("-wal"), QStringLiteral("请先退出本系统")})
        EXPECT_TRUE(note->text().contains(says)) << qPrintable(says);
    EXPECT_FALSE(note->text().contains(QStringLiteral("数据库服务器")));
}

TEST_F(ServerSessionTest, RestoreGoesIntoAFreshDatabaseAndOnlyThenTakesTheSetsName)
{
    const TBackupResult b = backupSessionSet(dir);
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    addGoods(QStringLiteral("LATE"), QStringLiteral("备份后的商品"));

    // the backup window's restore tab, on the set in use
    TF_Backup w;
    w.show();
    w.findChild<QTabWidget*>(QStringLiteral("cxPage"))->setCurrentIndex(1);
    w.findChild<QLineEdit*>(QStringLiteral("tPath1"))->setText(b.file);
    prompt.answers = {true};
    EXPECT_TRUE(w.okClick()) << qPrintable(prompt.messages.join(QLatin1Char('|')));
    EXPECT_TRUE(prompt.questions.last().contains(QStringLiteral("恢复前的数据会保留在服务器上")));
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("恢复完成！"))) << qPrintable(prompt.messages.last());
    // the set's database, under its own name, holds the backup's books; the session goes on
    EXPECT_EQ(F_DataModule()->accountServer().database, set.database);
    EXPECT_EQ(goods(QStringLiteral("KEEP")), QStringLiteral("备份前的商品"));
    EXPECT_EQ(goods(QStringLiteral("LATE")), QString());
    EXPECT_EQ(sessionEnds, 0);
    // the data before the restore are kept on the server, and no half-made database is left
    const QStringList dbs = databasesLike();
    ASSERT_EQ(dbs.size(), 2) << qPrintable(dbs.join(QLatin1Char(',')));
    EXPECT_EQ(dbs[0], set.database);
    EXPECT_TRUE(dbs[1].startsWith(set.database + QStringLiteral("_old")));
    databases << dbs[1];
    EXPECT_TRUE(prompt.messages.last().contains(dbs[1]));
    {
        ScopedServerConnection before(QStringLiteral("orv_before"));
        ASSERT_TRUE(before.open(server().set(dbs[1]), QString(), {}).ok());
        EXPECT_EQ(selectRows(QStringLiteral("select count(*) from jxc_goods where g_sn='LATE'"), {}, before.db()).next(), true);
    }
}

TEST_F(ServerSessionTest, FailedRestoreLeavesTheSetAsItWas)
{
    const TBackupResult b = backupSessionSet(dir);
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    addGoods(QStringLiteral("LATE"), QStringLiteral("备份后的商品"));
    const auto before = serverContents(set);

    // an archive whose table of contents reads but whose data are cut off
    const QString cut = dir + QStringLiteral("/cut.DAT");
    {
        QFile in(b.file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() - 64));
    }
    prompt.answers = {true};
    TRestoreResult r = restoreCurrentDatabase(cut, [](const QString&) { return true; });
    EXPECT_EQ(r.status, TRestoreResult::Status::Failed) << qPrintable(r.message);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("恢复失败，数据没有改动。"))) << qPrintable(r.message);
    EXPECT_EQ(databasesLike(), QStringList{set.database});
    EXPECT_EQ(F_DataModule()->accountServer().database, set.database);
    EXPECT_EQ(goods(QStringLiteral("LATE")), QStringLiteral("备份后的商品"));
    EXPECT_EQ(serverContents(set), before);

    // a file that is no backup of ours is refused before anything is made
    const QString junk = dir + QStringLiteral("/junk.DAT");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a backup at all");
    }
    r = restoreCurrentDatabase(junk, [](const QString&) { return true; });
    EXPECT_EQ(r.status, TRestoreResult::Status::Refused);
    EXPECT_EQ(databasesLike(), QStringList{set.database});

    // another machine on the set: refused, the fresh database dropped, the set as it was
    ScopedServerConnection other(QStringLiteral("orv_other_machine"));
    ASSERT_TRUE(other.open(set, QString(), {}).ok());
    r = restoreCurrentDatabase(b.file, [](const QString&) { return true; });
    EXPECT_EQ(r.status, TRestoreResult::Status::Refused) << qPrintable(r.message);
    EXPECT_TRUE(r.message.contains(QStringLiteral("其他电脑（或程序）正在使用该帐套"))) << qPrintable(r.message);
    EXPECT_EQ(databasesLike(), QStringList{set.database});
    EXPECT_TRUE(F_DataModule()->accountConnected());
    EXPECT_EQ(goods(QStringLiteral("LATE")), QStringLiteral("备份后的商品"));
    EXPECT_EQ(serverContents(set), before);
}

// An archive whose ledgers do not add up is restored into the fresh database and checked there:
// refused before the swap, the fresh database dropped, the set as it was.
TEST_F(ServerSessionTest, AnArchiveWhoseLedgersDoNotAddUpIsNotRestored)
{
    execSql(QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_sl,gl_sqsl,gl_kc,gl_pjjj,gl_kczje,gl_djh) "
                           "values ('KEEP','2024-01-02','qc',5,0,5,2,10,'')"));
    execSql(QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_sl,gl_sqsl,gl_kc,gl_pjjj,gl_kczje,gl_djh) "
                           "values ('KEEP','2024-01-03','cj',2,9,11,2,22,'CJ24010300001')"));
    execSql(QStringLiteral("update jxc_goods set g_kc=11,g_pjjj=2 where g_sn='KEEP'"));
    const TBackupResult b = backupSessionSet(dir);
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    execSql(QStringLiteral("delete from jxc_goodslist where g_sn='KEEP'"));
    const auto before = serverContents(set);

    const TRestoreResult r = restoreCurrentDatabase(b.file, [](const QString&) { return true; });
    EXPECT_EQ(r.status, TRestoreResult::Status::Failed) << qPrintable(r.message);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("恢复失败，数据没有改动。"))) << qPrintable(r.message);
    EXPECT_TRUE(r.message.contains(QStringLiteral("备份中的帐目对不上"))) << qPrintable(r.message);
    EXPECT_TRUE(r.message.contains(QStringLiteral("商品 KEEP"))) << qPrintable(r.message);
    EXPECT_EQ(databasesLike(), QStringList{set.database});
    EXPECT_TRUE(F_DataModule()->accountConnected());
    EXPECT_EQ(serverContents(set), before);
}

// A new file set is built on the account connection and the connection given back: to the
// session's server set.
TEST_F(ServerSessionTest, CreatingAFileSetLeavesTheServerSetConnected)
{
    const TAccountSetResult r = createAccountSet(QStringLiteral("新文件帐套"), QString());
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    EXPECT_EQ(accountDatabaseProblem(dataPath(r.file)), QString());
    EXPECT_EQ(F_DataModule()->accountServer().database, set.database);
    EXPECT_TRUE(F_DataModule()->accountFile().isEmpty());
    EXPECT_EQ(goods(QStringLiteral("KEEP")), QStringLiteral("备份前的商品"));
}

// A server set that is not in use, restored from 帐套管理 with the backup file of a file set.
TEST_F(ServerSessionTest, ServerSetRestoredFromTheListWithAFileSetsBackup)
{
    // back on the built-in file set; the server set is another registered set
    F_DataModule()->connectAccountDb(kAccountDbFile);
    setSessionPlace(TSetPlace::ofFile(kAccountDbFile));
    gSession.zt_name = QStringLiteral("总帐套");
    addGoods(QStringLiteral("FILE"), QStringLiteral("文件帐套的商品"));
    const TBackupResult fileBackup = copyAccountDatabase(kAccountDbFile, dir, QStringLiteral("总帐套"));
    ASSERT_TRUE(fileBackup.ok());
    const TAccountSetResult reg = registerServerSet(QStringLiteral("分店"), QString(), set, QString());
    ASSERT_TRUE(reg.ok) << qPrintable(reg.message);

    TF_Ztgl w;
    w.show();
    DialogRunnerScope runner([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("F_Ztgl_Restore"));
        d->findChild<QLineEdit*>(QStringLiteral("tPath"))->setText(fileBackup.file);
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        return d->result();
    });
    ASSERT_TRUE(w.selectSet(reg.sn));
    prompt.answers = {true};
    w.findChild<QAction*>(QStringLiteral("btnRestore"))->trigger();
    EXPECT_TRUE(prompt.messages.last().startsWith(QStringLiteral("恢复完成！"))) << qPrintable(prompt.messages.last());
    const auto restored = serverContents(set);
    EXPECT_EQ(restored, fileContents(fileBackup.file));
    for (const QString& db : databasesLike())
        if (db != set.database)
            databases << db;
    w.reject();
    EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
}

} // namespace
