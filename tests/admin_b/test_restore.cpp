// Restoring a set from a backup file: the data come back, a file that is not an account database
// of the program is refused before anything is asked, the current data are copied aside first,
// and the set in use is reopened cleanly (or put back when the restored file cannot be used).
#include "adminb_fixture.h"

#include "common/tornbooks.h"

#include "core/admin/accountsets.h"
#include "core/admin/backup.h"
#include "core/ledger/bookscheck.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/restore.h"
#include "core/admin/session.h"
#include "core/db/upgrade.h"
#include "shell/admin/restoreflow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

class RestoreTest : public AdminBTest
{
protected:
    static QByteArray digest(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A SQLite file with a table of its own and none of the program's.
    static void writeForeignDatabase(const QString& path)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("create table notes (id integer primary key, txt text)")));
            ASSERT_TRUE(q.exec(QStringLiteral("insert into notes (txt) values ('hello')")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    }
    // A second set with a goods row to recognise it by.
    QString setWithGoods(const QString& goodsName)
    {
        addSet(QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb"));
        F_DataModule()->connectAccountDb(QStringLiteral("jxc_100002.mdb"));
        addGoods(QStringLiteral("G1"), goodsName);
        checkpoint();
        F_DataModule()->connectAccountDb(kAccountDbFile);
        return dataPath(QStringLiteral("jxc_100002.mdb"));
    }
    static void execSqlIn(const QString& path, const QString& sql)
    {
        ScopedSqliteConnection conn(path, QStringLiteral("restore_test"));
        ASSERT_TRUE(conn.isOpen());
        QSqlQuery q(conn.db());
        ASSERT_TRUE(q.exec(sql));
    }
    QString backupsFolder()
    {
        const QString f = folder->file(QStringLiteral("backups"));
        QDir().mkpath(f);
        return f;
    }
};

TEST_F(RestoreTest, TheCoreAsksThroughTheWindowsAnswerAndShowsNothing)
{
    setWithGoods(QStringLiteral("商品"));
    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    const TBackupResult b = backupAccountSet(set, backupsFolder());
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    QStringList asked;
    const TRestoreResult no = restoreAccountDatabase(set.zt_dbname, set.zt_name, b.file, [&](const QString& q) {
        asked << q;
        return false;
    });
    EXPECT_EQ(no.status, TRestoreResult::Status::Cancelled);
    EXPECT_EQ(asked, QStringList{restoreQuestion(QStringLiteral("分店"))});
    const TRestoreResult yes = restoreAccountDatabase(set.zt_dbname, set.zt_name, b.file, [](const QString&) { return true; });
    EXPECT_TRUE(yes.ok()) << qPrintable(yes.message);
    EXPECT_TRUE(yes.message.startsWith(QStringLiteral("恢复完成！")));
    const TRestoreResult refused = restoreAccountDatabase(set.zt_dbname, set.zt_name, QStringLiteral("/nowhere/x.DAT"),
                                                          [](const QString&) { return true; });
    EXPECT_EQ(refused.status, TRestoreResult::Status::Refused);
    EXPECT_FALSE(refused.message.isEmpty());
    // nothing went through the prompt: the window shows what the results say
    EXPECT_TRUE(prompt.questions.isEmpty());
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(RestoreTest, BackupThenRestoreGivesBackTheDataAndKeepsTheReplacedOnesAside)
{
    const QString target = setWithGoods(QStringLiteral("备份时的商品"));
    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    const TBackupResult b = backupAccountSet(set, backupsFolder());
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    const QMap<QString, TableRows> atBackup = snapshotOf(target);

    // work goes on in that set after the backup
    F_DataModule()->connectAccountDb(QStringLiteral("jxc_100002.mdb"));
    execSql(QStringLiteral("update jxc_goods set g_name='后来改的名' where g_sn='G1'"));
    addGoods(QStringLiteral("G2"), QStringLiteral("后来加的商品"));
    F_DataModule()->connectAccountDb(kAccountDbFile);
    ASSERT_NE(snapshotOf(target), atBackup);

    prompt.answers = {true};
    const TRestoreResult r = restoreSetAsked(set.zt_dbname, set.zt_name, b.file);
    ASSERT_TRUE(r.ok()) << qPrintable(r.message);
    EXPECT_EQ(prompt.questions, QStringList{restoreQuestion(QStringLiteral("分店"))});
    EXPECT_EQ(snapshotOf(target), atBackup);
    EXPECT_EQ(r.message, QStringLiteral("恢复完成！\r\n\r\n恢复前的数据已备份到：") + QDir::toNativeSeparators(r.safetyCopy));
    EXPECT_EQ(prompt.messages.last(), r.message);

    // the replaced data are in the safety copy, so the restore itself can be undone
    EXPECT_TRUE(QFileInfo(r.safetyCopy).fileName().startsWith(QStringLiteral("分店(恢复前)")));
    EXPECT_EQ(rowsIn(r.safetyCopy, QStringLiteral("select g_name from jxc_goods where g_sn in ('G1','G2') order by g_sn")),
              (TableRows{{QStringLiteral("后来改的名")}, {QStringLiteral("后来加的商品")}}));
    // the backup file itself was only read
    EXPECT_EQ(accountDatabaseProblem(b.file), QString());
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".restore")));
    // the set in use was not touched
    EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
}

TEST_F(RestoreTest, AFileThatIsNotAnAccountDatabaseIsRefusedBeforeAnythingIsAsked)
{
    const QString target = setWithGoods(QStringLiteral("原有商品"));
    const QByteArray before = digest(target);
    const QString dir = backupsFolder();

    const QString text = dir + QStringLiteral("/notes.DAT");
    writeFile(text, "这不是数据库");
    const QString empty = dir + QStringLiteral("/empty.DAT");
    writeFile(empty, QByteArray());
    const QString foreign = dir + QStringLiteral("/foreign.DAT");
    writeForeignDatabase(foreign);
    const QString damaged = dir + QStringLiteral("/damaged.DAT");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        bytes.truncate(bytes.size() / 3); // the header survives, the pages do not
        writeFile(damaged, bytes);
    }

    struct Case
    {
        const char* what;
        QString path;
        QString messageStart;
    };
    const QString notOurs = QStringLiteral("所选文件不是本系统的帐套数据库，不能恢复！");
    const Case cases[] = {
        {"text file", text, notOurs},
        {"empty file", empty, notOurs},
        {"database of another program", foreign, notOurs},
        {"damaged database", damaged, QStringLiteral("所选文件已损坏，不能恢复！")},
        {"the set's own file", target, QStringLiteral("所选文件就是该帐套正在使用的数据库文件")},
        {"missing file", dir + QStringLiteral("/none.DAT"), QStringLiteral("恢复文件不存在")},
        {"no file chosen", QStringLiteral("  "), QStringLiteral("恢复路径必须填写！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.questions.clear();
        prompt.answers = {true};
        const TRestoreResult r = restoreSetAsked(QStringLiteral("jxc_100002.mdb"), QStringLiteral("分店"), c.path);
        EXPECT_EQ(r.status, TRestoreResult::Status::Refused);
        EXPECT_TRUE(r.message.startsWith(c.messageStart)) << qPrintable(r.message);
        EXPECT_TRUE(prompt.questions.isEmpty());
        EXPECT_EQ(digest(target), before);
        EXPECT_TRUE(r.safetyCopy.isEmpty());
    }
    EXPECT_TRUE(programFiles(QStringLiteral(".DAT")).isEmpty());
    EXPECT_EQ(QDir(dataPath(QString())).entryList({QStringLiteral("*.restore*")}, QDir::Files), QStringList{});
}

TEST_F(RestoreTest, AnsweringNoChangesNothing)
{
    const QString target = setWithGoods(QStringLiteral("原有商品"));
    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    const TBackupResult b = backupAccountSet(set, backupsFolder());
    ASSERT_TRUE(b.ok());
    F_DataModule()->connectAccountDb(QStringLiteral("jxc_100002.mdb"));
    addGoods(QStringLiteral("G2"), QStringLiteral("后来的"));
    checkpoint();
    F_DataModule()->connectAccountDb(kAccountDbFile);
    const QByteArray before = digest(target);

    prompt.answers = {false};
    const TRestoreResult r = restoreSetAsked(set.zt_dbname, set.zt_name, b.file);
    EXPECT_EQ(r.status, TRestoreResult::Status::Cancelled);
    EXPECT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(digest(target), before);
    EXPECT_TRUE(programFiles(QStringLiteral(".DAT")).isEmpty());
}

TEST_F(RestoreTest, TheSetInUseIsReopenedOnTheRestoredData)
{
    upgradeDatabase(); // brought up to date, as at every login
    execSql(QStringLiteral("update jxc_xtcs set cs_xsws=3"));
    addGoods(QStringLiteral("OLD"), QStringLiteral("备份前的商品"));
    const TBackupResult b = copyAccountDatabase(gSession.zt_dbname, backupsFolder(), gSession.zt_name);
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    const QMap<QString, TableRows> atBackup = snapshot();

    execSql(QStringLiteral("update jxc_xtcs set cs_xsws=4"));
    execSql(QStringLiteral("delete from jxc_goods where g_sn='OLD'"));
    loadSystemParameters();
    ASSERT_EQ(gParams.cs_xsws, 4);

    prompt.answers = {true};
    const TRestoreResult r = restoreCurrentAsked(b.file);
    ASSERT_TRUE(r.ok()) << qPrintable(r.message);
    EXPECT_TRUE(F_DataModule()->accountConnected());
    EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
    expectSameDatabase(atBackup, snapshot());
    EXPECT_EQ(gParams.cs_xsws, 3); // parameters of the restored data
    EXPECT_EQ(sessionEnds, 0);
    EXPECT_EQ(rowsIn(r.safetyCopy, QStringLiteral("select count(*) from jxc_goods where g_sn='OLD'")),
              (TableRows{{0}}));
}

TEST_F(RestoreTest, RestoredDataWithoutTheOperatorEndSession)
{
    upgradeDatabase();
    const TBackupResult b = copyAccountDatabase(gSession.zt_dbname, backupsFolder(), gSession.zt_name);
    ASSERT_TRUE(b.ok());
    addOperator(QStringLiteral("小王"), QStringLiteral("100002"), QString(60, QLatin1Char('1')), QString(60, QLatin1Char('1')));
    loginAs(QStringLiteral("小王"));

    prompt.answers = {true};
    const TRestoreResult r = restoreCurrentAsked(b.file);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(sessionEnds, 1);
    EXPECT_EQ(gSession.loggedIn, QStringLiteral("0"));
    EXPECT_TRUE(prompt.messages.contains(QStringLiteral("恢复的数据中没有操作员“小王”，请重新登录！")));
}

// A backup that checks out as a file but cannot be brought into use (its upgrade fails) is not
// left in place: the data from before the restore go back.
TEST_F(RestoreTest, ARestoredFileThatCannotBeUsedIsReplacedByTheDataFromBefore)
{
    const QString broken = backupsFolder() + QStringLiteral("/broken.DAT");
    makeAccountDatabase(broken);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("broken"));
        db.setDatabaseName(broken);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("update jxc_xtcs set cs_employdate=''")));
        ASSERT_TRUE(q.exec(QStringLiteral("create trigger no_upgrade before update on jxc_xtcs "
                                          "begin select raise(abort,'schema locked'); end")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("broken"));

    upgradeDatabase();
    addGoods(QStringLiteral("MINE"), QStringLiteral("现有商品"));
    const QMap<QString, TableRows> before = snapshot();

    prompt.answers = {true};
    const TRestoreResult r = restoreCurrentAsked(broken);
    EXPECT_EQ(r.status, TRestoreResult::Status::Failed);
    EXPECT_TRUE(r.message.contains(QStringLiteral("已放回恢复前的数据"))) << qPrintable(r.message);
    EXPECT_TRUE(r.message.contains(QStringLiteral("schema locked")));
    ASSERT_TRUE(F_DataModule()->accountConnected());
    expectSameDatabase(before, snapshot());
}

// Another copy of the program (or any other program) still working on the set: its connection
// keeps writing into whatever file it has open, so a swap under it would silently lose its work.
class OtherProgram
{
public:
    explicit OtherProgram(const QString& path) : m_conn(path, QStringLiteral("other_program")) {}
    bool ok() const { return m_conn.isOpen(); }
    bool addGoods(const QString& sn, const QString& name)
    {
        QSqlQuery q(m_conn.db());
        if (!q.prepare(QStringLiteral("insert into jxc_goods (g_sn,g_name) values (?,?)")))
            return false;
        q.addBindValue(sn);
        q.addBindValue(name);
        return q.exec();
    }

private:
    ScopedSqliteConnection m_conn;
};

// A database file keeps its latest transactions in the log beside it until a checkpoint: a copy
// of the data folder taken while the program ran, or the file of another set in use, holds part
// of its data there. The restore takes the file as SQLite itself reads it, log included, and
// leaves the chosen files as they were.
TEST_F(RestoreTest, TheLogBesideTheChosenFileIsPartOfItsData)
{
    setWithGoods(QStringLiteral("原有商品"));
    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    const QString target = dataPath(set.zt_dbname);

    // the set in use, with work that is still in its log
    checkpoint();
    addGoods(QStringLiteral("W1"), QStringLiteral("刚录入的商品"));
    const QString chosen = dataPath(kAccountDbFile);
    ASSERT_TRUE(QFileInfo::exists(chosen + QStringLiteral("-wal")));
    ASSERT_GT(QFileInfo(chosen + QStringLiteral("-wal")).size(), 0);

    // and the same taken as a copy of the data folder into a folder with a space in its name
    const QString copied = backupsFolder() + QStringLiteral("/数据 副本");
    ASSERT_TRUE(QDir().mkpath(copied));
    for (const QString& side : {QString(), QStringLiteral("-wal")})
        ASSERT_TRUE(QFile::copy(chosen + side, copied + QStringLiteral("/jxc.mdb") + side));
    const QByteArray copiedBytes = digest(copied + QStringLiteral("/jxc.mdb"));
    const QByteArray copiedLog = digest(copied + QStringLiteral("/jxc.mdb-wal"));

    const QString sql = QStringLiteral("select g_name from jxc_goods where g_sn='W1'");
    struct Case
    {
        const char* what;
        QString path;
    };
    const Case cases[] = {{"the file of the set in use", chosen}, {"a copy of the data folder", copied + QStringLiteral("/jxc.mdb")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.answers = {true};
        const TRestoreResult r = restoreSetAsked(set.zt_dbname, set.zt_name, c.path);
        ASSERT_TRUE(r.ok()) << qPrintable(r.message);
        EXPECT_EQ(rowsIn(target, sql), (TableRows{{QStringLiteral("刚录入的商品")}}));
        EXPECT_EQ(accountDatabaseProblem(target), QString());
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".restore")));
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".restore-wal")));
        execSqlIn(target, QStringLiteral("delete from jxc_goods where g_sn='W1'"));
    }
    // the chosen copy was only read
    EXPECT_EQ(digest(copied + QStringLiteral("/jxc.mdb")), copiedBytes);
    EXPECT_EQ(digest(copied + QStringLiteral("/jxc.mdb-wal")), copiedLog);
    EXPECT_EQ(F_DataModule()->accountFile(), kAccountDbFile);
    EXPECT_EQ(rows(sql), (TableRows{{QStringLiteral("刚录入的商品")}}));
}

// A damaged database is what a restore is most often for: its bytes are kept aside as they are
// (no database copy can be made of it) and the restore goes on.
TEST_F(RestoreTest, ADamagedSetCanBeRestoredAndItsBytesAreKeptAside)
{
    const QString target = setWithGoods(QStringLiteral("备份时的商品"));
    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    const TBackupResult b = backupAccountSet(set, backupsFolder());
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    const QMap<QString, TableRows> atBackup = snapshotOf(target);

    struct Case
    {
        const char* what;
        bool keepHeader;
        bool staleLog; // a journal left by a crash, held by nobody
    };
    for (const Case& c : {Case{"pages lost", true, false}, Case{"header overwritten", false, true}}) {
        SCOPED_TRACE(c.what);
        QByteArray bytes;
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        if (c.keepHeader)
            bytes.truncate(bytes.size() / 3);
        else
            bytes.replace(0, 16, QByteArray(16, 'x'));
        writeFile(target, bytes);
        if (c.staleLog)
            writeFile(target + QStringLiteral("-wal"), QByteArray(4096, 'w'));
        ASSERT_NE(accountDatabaseProblem(target), QString());

        prompt.answers = {true};
        const TRestoreResult r = restoreSetAsked(set.zt_dbname, set.zt_name, b.file);
        ASSERT_TRUE(r.ok()) << qPrintable(r.message);
        EXPECT_EQ(snapshotOf(target), atBackup);
        EXPECT_TRUE(QFileInfo(r.safetyCopy).fileName().startsWith(QStringLiteral("分店(恢复前)")));
        EXPECT_EQ(digest(r.safetyCopy), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        EXPECT_EQ(QFileInfo::exists(r.safetyCopy + QStringLiteral("-wal")), c.staleLog);
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
    }
}

TEST_F(RestoreTest, ASetThatAnotherProgramHasOpenIsNotReplacedUnderIt)
{
    const QString target = setWithGoods(QStringLiteral("原有商品"));
    const TAccountSet set = *findAccountSet(registryValue(QStringLiteral("select id from jxc_xtzt where zt_sn='100002'")).toLongLong());
    const TBackupResult b = backupAccountSet(set, backupsFolder());
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);

    const QString sql = QStringLiteral("select g_sn from jxc_goods where g_sn like 'W%' order by g_sn");
    {
        OtherProgram other(target);
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(other.addGoods(QStringLiteral("W1"), QStringLiteral("另一程序录入的商品")));

        prompt.answers = {true};
        const TRestoreResult r = restoreSetAsked(set.zt_dbname, set.zt_name, b.file);
        EXPECT_EQ(r.status, TRestoreResult::Status::Refused) << qPrintable(r.message);
        EXPECT_TRUE(r.message.contains(QStringLiteral("正在被其他程序使用"))) << qPrintable(r.message);
        EXPECT_TRUE(r.safetyCopy.isEmpty());
        EXPECT_TRUE(programFiles(QStringLiteral(".DAT")).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".restore")));

        // the other program goes on working, and nothing it writes is lost
        ASSERT_TRUE(other.addGoods(QStringLiteral("W2"), QStringLiteral("恢复之后录入的商品")));
    }
    EXPECT_EQ(rowsIn(target, sql), (TableRows{{QStringLiteral("W1")}, {QStringLiteral("W2")}}));
    EXPECT_EQ(accountDatabaseProblem(target), QString());

    // once it has let go, the restore goes through
    prompt.answers = {true};
    const TRestoreResult r = restoreSetAsked(set.zt_dbname, set.zt_name, b.file);
    ASSERT_TRUE(r.ok()) << qPrintable(r.message);
    EXPECT_EQ(rowsIn(target, sql), TableRows{});
    EXPECT_EQ(rowsIn(r.safetyCopy, sql), (TableRows{{QStringLiteral("W1")}, {QStringLiteral("W2")}}));
}

TEST_F(RestoreTest, TheSetInUseIsNotReplacedWhileAnotherProgramHasItOpen)
{
    upgradeDatabase();
    addGoods(QStringLiteral("MINE"), QStringLiteral("现有商品"));
    const TBackupResult b = copyAccountDatabase(gSession.zt_dbname, backupsFolder(), gSession.zt_name);
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    const QString target = dataPath(gSession.zt_dbname);

    const QString sql = QStringLiteral("select g_sn from jxc_goods where g_sn like 'W%' order by g_sn");
    {
        OtherProgram other(target);
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(other.addGoods(QStringLiteral("W1"), QStringLiteral("另一程序录入的商品")));

        prompt.answers = {true};
        const TRestoreResult r = restoreCurrentAsked(b.file);
        EXPECT_EQ(r.status, TRestoreResult::Status::Refused) << qPrintable(r.message);
        EXPECT_TRUE(r.message.contains(QStringLiteral("正在被其他程序使用"))) << qPrintable(r.message);
        EXPECT_TRUE(programFiles(QStringLiteral(".DAT")).isEmpty());
        // the set in use is open again, on its own data
        ASSERT_TRUE(F_DataModule()->accountConnected());
        EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_goods where g_sn in ('MINE','W1')")),
                  QStringLiteral("2"));
        EXPECT_EQ(sessionEnds, 0);

        ASSERT_TRUE(other.addGoods(QStringLiteral("W2"), QStringLiteral("恢复之后录入的商品")));
    }
    EXPECT_EQ(rows(sql), (TableRows{{QStringLiteral("W1")}, {QStringLiteral("W2")}}));
}

// A copy of a set's file that is not whole (taken alone while a crashed program was folding its
// journal in: some pages of one moment, some of another; an index that misses a row of its table;
// ledgers whose figures do not follow) reads well page by page. The restore checks it whole and
// refuses it before anything is asked, saying what is wrong and that the set's data are unchanged.
TEST_F(RestoreTest, ACopyThatIsNotWholeIsRefusedAndTheBooksStayAsTheyWere)
{
    postBooks();
    checkpoint();
    const QString dir = backupsFolder();
    const TBackupResult early = copyAccountDatabase(kAccountDbFile, dir, QStringLiteral("早"));
    ASSERT_TRUE(early.ok()) << qPrintable(early.error);
    audit(newReceipt(QStringLiteral("2024-05-02"), QStringLiteral("200002"), {{QStringLiteral("A"), 7, 11}, {QStringLiteral("C"), 2, 6}}, 1, 0));
    audit(newSale(QStringLiteral("2024-05-03"), QStringLiteral("300002"), {{QStringLiteral("B"), 3, 30}}, 1, 20));
    const TBackupResult late = copyAccountDatabase(kAccountDbFile, dir, QStringLiteral("晚"));
    ASSERT_TRUE(late.ok()) << qPrintable(late.error);

    const QString torn = dir + QStringLiteral("/torn.DAT");
    ASSERT_GT(tearBetween(early.file, late.file, torn), 0);
    const QString tornIndex = dir + QStringLiteral("/index.DAT");
    ASSERT_TRUE(QFile::copy(late.file, tornIndex));
    tearIndex(tornIndex, QStringLiteral("jxc_goods"), QStringLiteral("jxc_goods_ix1"),
              QStringLiteral("insert into jxc_goods (g_sn,g_name) values ('T9','撕开的商品')"));
    const QString unbalanced = dir + QStringLiteral("/ledger.DAT");
    ASSERT_TRUE(QFile::copy(late.file, unbalanced));
    changeFile(unbalanced, QStringLiteral("update jxc_goodslist set gl_sqsl=gl_sqsl+7 where id="
                                          "(select max(id) from jxc_goodslist where g_sn='A')"));
    ASSERT_FALSE(HasFatalFailure());

    const QString target = dataPath(kAccountDbFile);
    checkpoint();
    const QMap<QString, TableRows> before = snapshot();
    struct Case
    {
        const char* what;
        QString path;
        QString says;
    };
    const Case cases[] = {
        {"pages of two moments", torn, QString()},
        {"an index without a row of its table", tornIndex, QStringLiteral("jxc_goods_ix1")},
        {"ledgers that do not add up", unbalanced, QStringLiteral("帐目对不上")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompt.questions.clear();
        prompt.answers = {true};
        const TRestoreResult r = restoreCurrentAsked(c.path);
        EXPECT_EQ(r.status, TRestoreResult::Status::Refused);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("所选文件已损坏，不能恢复！"))) << qPrintable(r.message);
        EXPECT_TRUE(r.message.contains(c.says)) << qPrintable(r.message);
        EXPECT_TRUE(r.message.endsWith(QStringLiteral("帐套现有的数据没有任何改动。"))) << qPrintable(r.message);
        EXPECT_TRUE(prompt.questions.isEmpty());
        EXPECT_TRUE(r.safetyCopy.isEmpty());
        EXPECT_TRUE(F_DataModule()->accountConnected());
        expectSameDatabase(before, snapshot());
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".restore")));
    }
    // the sound copy of the same books is taken
    prompt.answers = {true};
    const TRestoreResult sound = restoreCurrentAsked(late.file);
    EXPECT_TRUE(sound.ok()) << qPrintable(sound.message);
}

// The check of a big file takes a while: its window may stop it, and nothing is restored then.
TEST_F(RestoreTest, StoppingTheCheckRestoresNothing)
{
    postBooks();
    const TBackupResult b = copyAccountDatabase(kAccountDbFile, backupsFolder(), gSession.zt_name);
    ASSERT_TRUE(b.ok()) << qPrintable(b.error);
    addGoods(QStringLiteral("NEW"), QStringLiteral("备份后的商品"));
    checkpoint();
    const QMap<QString, TableRows> before = snapshot();
    const TLongCheckView saved = setLongCheckView([](const QString&, int percent) { return percent < 0; });
    prompt.answers = {true};
    const TRestoreResult r = restoreCurrentAsked(b.file);
    setLongCheckView(saved);
    EXPECT_EQ(r.status, TRestoreResult::Status::Cancelled);
    EXPECT_TRUE(r.message.contains(QStringLiteral("已停止检查所选文件，没有恢复"))) << qPrintable(r.message);
    EXPECT_TRUE(prompt.questions.isEmpty());
    expectSameDatabase(before, snapshot());
}

} // namespace
