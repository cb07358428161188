// Backup copies, their names, pruning and the timed-backup timer.
#include "common/accountdb.h"
#include "shelltest.h"

#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "shell/backuptimer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

// Opens a database file on a connection of the test's own; removed with the object.
class Probe
{
public:
    explicit Probe(const QString& path) : m_conn(path, QStringLiteral("probe")) {}
    bool ok() const { return m_conn.isOpen(); }
    QSqlDatabase db() const { return m_conn.db(); }
    QString value(const QString& sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<error: %1>").arg(q.lastError().text());
        return q.value(0).toString();
    }

private:
    ScopedSqliteConnection m_conn;
};

QStringList datFiles(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("*.DAT")}, QDir::Files, QDir::Name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Names

TEST(BackupNames, NameIsSetNameLabelStampAndDat)
{
    const QDateTime t(QDate(2024, 3, 1), QTime(14, 5, 9));
    EXPECT_EQ(backupFileName(QStringLiteral("总帐套"), t), QStringLiteral("总帐套24_03_01_14_05_09.DAT"));
    EXPECT_EQ(backupFileName(QStringLiteral("总帐套"), t, QStringLiteral("(数据结算)")),
              QStringLiteral("总帐套(数据结算)24_03_01_14_05_09.DAT"));
}

TEST(BackupNames, OnlyTheProgramsOwnNamesAreRecognised)
{
    const struct
    {
        const char* name;
        bool ours;
    } cases[] = {
        {"总帐套24_03_01_14_05_09.DAT", true},
        {"总帐套(数据结算)24_03_01_14_05_09.DAT", true},
        {"总帐套24_03_01_14_05_09_2.DAT", true},
        {"24_12_31_23_59_59.DAT", true},
        {"总帐套24_03_01_14_05_09.dat", false},      // not our extension
        {"总帐套24_03_01_14_05_09.DAT.bak", false},
        {"总帐套24_13_01_14_05_09.DAT", false},      // month 13 is no time stamp
        {"总帐套24_03_01_25_05_09.DAT", false},      // nor hour 25
        {"config.DAT", false},
        {"总帐套2024_03_01.DAT", false},
        {"game_save_01_02.DAT", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBackupFileName(QString::fromUtf8(c.name)), c.ours) << c.name;
}

TEST(BackupNames, FolderWithOrWithoutClosingSeparatorIsTheSame)
{
    const QString plain = normalizeBackupFolder(QStringLiteral("/srv/backup"));
    EXPECT_EQ(plain, QStringLiteral("/srv/backup"));
    EXPECT_EQ(normalizeBackupFolder(QStringLiteral("/srv/backup/")), plain);
    EXPECT_EQ(normalizeBackupFolder(QStringLiteral("/srv/backup\\")), plain);
    EXPECT_EQ(normalizeBackupFolder(QStringLiteral("  /srv/backup  ")), plain);
    EXPECT_EQ(normalizeBackupFolder(QString()), QString());
}

// ---------------------------------------------------------------------------------------------
// Copies

class BackupTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        dir = folder->file(QStringLiteral("备份"));
        QDir().mkpath(dir);
    }

    void setBackupRow(const QString& path, const QVariant& days, bool autoOn = false, int hours = 0, bool atExit = false)
    {
        execSql(QStringLiteral("delete from jxc_backup"));
        execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (?,?,?,?,?)"),
                {autoOn ? 1 : 0, hours, days, path, atExit ? 1 : 0});
    }

    int logRows() { return getSqlValue(QStringLiteral("select count(*) from jxc_log")).toInt(); }

    QString dir;
};

TEST_F(BackupTest, CopyHoldsCommittedDataAndNotAnOpenTransaction)
{
    for (int i = 0; i < 3; ++i)
        writeLog(QStringLiteral("行%1").arg(i));
    const int committed = logRows();

    // Another writer holds an open transaction with a row not yet committed.
    Probe writer(accountDbPath());
    ASSERT_TRUE(writer.ok());
    QSqlQuery w(writer.db());
    ASSERT_TRUE(w.exec(QStringLiteral("begin immediate")));
    ASSERT_TRUE(w.exec(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('t','x','未提交')")));

    const TBackupResult r = copyAccountDatabase(kAccountDbFile, dir, QStringLiteral("总帐套"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(QFileInfo(r.file).fileName().startsWith(QStringLiteral("总帐套")));

    ASSERT_TRUE(w.exec(QStringLiteral("commit"))) << "the copy must not block the writer";

    Probe copy(r.file);
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(copy.value(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(copy.value(QStringLiteral("select count(*) from jxc_log")).toInt(), committed);
    EXPECT_EQ(copy.value(QStringLiteral("select count(*) from jxc_log where log_note='未提交'")), QStringLiteral("0"));
    EXPECT_EQ(copy.value(QStringLiteral("select a_name from jxc_admin where a_sn='100001'")), QStringLiteral("admin"));
    // Nothing temporary is left beside the copy.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);
}

TEST_F(BackupTest, CopiesTakenWhileAnotherThreadWritesAreSoundDatabases)
{
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    const QString path = accountDbPath();
    std::thread writer([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer_thread"));
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            if (db.open()) {
                QSqlQuery q(db);
                while (!stop) {
                    q.exec(QStringLiteral("begin immediate"));
                    for (int i = 0; i < 20; ++i)
                        q.exec(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('t','w','写入')"));
                    if (q.exec(QStringLiteral("commit")))
                        written += 20;
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer_thread"));
    });

    QElapsedTimer waited;
    waited.start();
    while (written < 40 && waited.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    QList<int> counts;
    for (int i = 0; i < 3; ++i) {
        const TBackupResult r = copyAccountDatabase(kAccountDbFile, dir, QStringLiteral("总帐套"));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        Probe copy(r.file);
        ASSERT_TRUE(copy.ok());
        EXPECT_EQ(copy.value(QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        const int rows = copy.value(QStringLiteral("select count(*) from jxc_log where log_note='写入'")).toInt();
        // Whole transactions only: the writer commits rows in twenties.
        EXPECT_EQ(rows % 20, 0);
        counts << rows;
    }
    stop = true;
    writer.join();
    EXPECT_GT(counts.first(), 0);
    EXPECT_LE(counts.at(0), counts.at(1));
    EXPECT_LE(counts.at(1), counts.at(2));
    EXPECT_EQ(datFiles(dir).size(), 3);
}

TEST_F(BackupTest, TwoCopiesWithinOneSecondKeepBothFiles)
{
    const QDateTime t(QDate(2024, 3, 1), QTime(14, 5, 9));
    const TBackupResult a = copyAccountDatabase(kAccountDbFile, dir, QStringLiteral("总帐套"), {}, t);
    writeLog(QStringLiteral("第二份之前"));
    const TBackupResult b = copyAccountDatabase(kAccountDbFile, dir, QStringLiteral("总帐套"), {}, t);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_NE(a.file, b.file);
    EXPECT_EQ(datFiles(dir), (QStringList{QStringLiteral("总帐套24_03_01_14_05_09.DAT"),
                                          QStringLiteral("总帐套24_03_01_14_05_09_2.DAT")}));
    Probe first(a.file);
    Probe second(b.file);
    EXPECT_EQ(first.value(QStringLiteral("select count(*) from jxc_log where log_note='第二份之前'")), QStringLiteral("0"));
    EXPECT_EQ(second.value(QStringLiteral("select count(*) from jxc_log where log_note='第二份之前'")), QStringLiteral("1"));
}

TEST_F(BackupTest, FailedCopiesAreReportedAsFailed)
{
    const TBackupResult noFolder =
        copyAccountDatabase(kAccountDbFile, folder->file(QStringLiteral("没有这个文件夹")), QStringLiteral("总帐套"));
    EXPECT_TRUE(noFolder.failed());
    EXPECT_TRUE(noFolder.error.contains(QStringLiteral("文件夹不存在")));

    QFile junk(dataPath(QStringLiteral("jxc_junk.mdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database at all, only some text");
    junk.close();
    const TBackupResult notDb = copyAccountDatabase(QStringLiteral("jxc_junk.mdb"), dir, QStringLiteral("坏帐套"));
    EXPECT_TRUE(notDb.failed());
    EXPECT_FALSE(notDb.error.isEmpty());

    const TBackupResult missing = copyAccountDatabase(QStringLiteral("jxc_999.mdb"), dir, QStringLiteral("无"));
    EXPECT_TRUE(missing.failed());
    EXPECT_TRUE(datFiles(dir).isEmpty());
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty()) << "no half-written file may stay";
}

TEST_F(BackupTest, NoBackupFolderCopiesNothing)
{
    EXPECT_EQ(backupDatabase().status, TBackupResult::Status::Skipped); // no row
    setBackupRow(QString(), 7);
    EXPECT_EQ(backupDatabase().status, TBackupResult::Status::Skipped);
    EXPECT_TRUE(datFiles(dir).isEmpty());
}

TEST_F(BackupTest, TimedBackupCopiesTheSessionsSetIntoTheStoredFolderAndPrunesIt)
{
    // An old copy of ours and a foreign file in the folder.
    const TBackupResult old = copyAccountDatabase(kAccountDbFile, dir, QStringLiteral("总帐套"), {},
                                                  QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    ASSERT_TRUE(old.ok());
    QFile f(old.file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
    f.close();
    QFile foreign(dir + QStringLiteral("/游戏存档.DAT"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("saved game");
    foreign.close();

    // Stored with a closing backslash, as a folder typed on Windows would be.
    setBackupRow(dir + QStringLiteral("\\"), 7);
    const TBackupResult r = backupDatabase();
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(QFileInfo(r.file).absolutePath(), QFileInfo(dir).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(r.file).fileName().startsWith(gSession.zt_name));
    EXPECT_FALSE(QFileInfo::exists(old.file)) << "a copy older than back_days is pruned";
    EXPECT_TRUE(QFileInfo::exists(foreign.fileName())) << "a foreign .DAT file is never touched";
}

// While the copies fail (a full disk, a database that cannot be read), the old copies are the
// only ones there are: they stay until a new copy has been made.
TEST_F(BackupTest, ATimedBackupThatFailsKeepsTheOldCopies)
{
    const TBackupResult old = copyAccountDatabase(kAccountDbFile, dir, QStringLiteral("总帐套"), {},
                                                  QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    ASSERT_TRUE(old.ok());
    {
        QFile f(old.file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
    }
    setBackupRow(dir, 7);

    // the session's set has become unreadable
    QFile junk(dataPath(QStringLiteral("jxc_junk.mdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database at all, only some text");
    junk.close();
    const QString keptFile = gSession.zt_dbname;
    gSession.zt_dbname = QStringLiteral("jxc_junk.mdb");
    const TBackupResult r = backupDatabase();
    gSession.zt_dbname = keptFile;

    EXPECT_TRUE(r.failed());
    EXPECT_TRUE(QFileInfo::exists(old.file)) << "the last good copy was pruned although no new copy was made";
    EXPECT_EQ(datFiles(dir), QStringList{QFileInfo(old.file).fileName()});
}

TEST_F(BackupTest, PruningByDaysDeletesOnlyOwnCopiesOlderThanTheLimit)
{
    // back_days = 7 on 10 March: 2 March 23:00 is 7.04 days before midnight, 3 March 01:00 6.96.
    const QDateTime now(QDate(2024, 3, 10), QTime(15, 30));
    struct File
    {
        QString name;
        QDateTime written;
        bool database;
        bool kept;
    };
    const QList<File> files = {
        {QStringLiteral("总帐套24_03_02_23_00_00.DAT"), QDateTime(QDate(2024, 3, 2), QTime(23, 0)), true, false},
        {QStringLiteral("分帐套(数据结算)24_02_01_10_00_00.DAT"), QDateTime(QDate(2024, 2, 1), QTime(10, 0)), true, false},
        {QStringLiteral("总帐套24_03_03_01_00_00.DAT"), QDateTime(QDate(2024, 3, 3), QTime(1, 0)), true, true},
        {QStringLiteral("总帐套24_03_10_15_00_00.DAT"), QDateTime(QDate(2024, 3, 10), QTime(15, 0)), true, true},
        {QStringLiteral("客户资料.DAT"), QDateTime(QDate(2023, 1, 1), QTime(0, 0)), true, true},
        {QStringLiteral("总帐套23_01_01_00_00_00.DAT"), QDateTime(QDate(2023, 1, 1), QTime(0, 0)), false, true},
        {QStringLiteral("总帐套23_01_01_00_00_00.DAT.txt"), QDateTime(QDate(2023, 1, 1), QTime(0, 0)), true, true},
    };
    const TBackupResult source = copyAccountDatabase(kAccountDbFile, folder->path(), QStringLiteral("源"));
    ASSERT_TRUE(source.ok());
    for (const File& file : files) {
        const QString path = dir + QLatin1Char('/') + file.name;
        if (file.database) {
            ASSERT_TRUE(QFile::copy(source.file, path));
        } else {
            QFile t(path);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            t.write("text that only looks like one of our names");
        }
        QFile t(path);
        ASSERT_TRUE(t.open(QIODevice::ReadWrite));
        ASSERT_TRUE(t.setFileTime(file.written, QFileDevice::FileModificationTime));
    }

    EXPECT_EQ(deleteBackupFiles(dir, 0, now), 0) << "0 days keeps every copy";
    EXPECT_EQ(deleteBackupFiles(dir, 7, now), 2);
    for (const File& file : files)
        EXPECT_EQ(QFileInfo::exists(dir + QLatin1Char('/') + file.name), file.kept) << file.name.toStdString();
}

TEST_F(BackupTest, PruningReadsBackDaysFromTheSettings)
{
    const TBackupResult r = copyAccountDatabase(kAccountDbFile, dir, QStringLiteral("总帐套"));
    ASSERT_TRUE(r.ok());
    QFile f(r.file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-40), QFileDevice::FileModificationTime));
    f.close();

    EXPECT_EQ(deleteBackupFiles(dir), 0) << "no settings row keeps everything";
    setBackupRow(dir, 0);
    EXPECT_EQ(deleteBackupFiles(dir), 0);
    setBackupRow(dir, QStringLiteral("七天"));
    EXPECT_EQ(deleteBackupFiles(dir), 0) << "a value that is no whole number deletes nothing";
    setBackupRow(dir, 30);
    EXPECT_EQ(deleteBackupFiles(dir), 1);
    EXPECT_FALSE(QFileInfo::exists(r.file));
}

// ---------------------------------------------------------------------------------------------
// The timed-backup timer

TEST(BackupTimer, ZeroOrNegativeHoursNeverFire)
{
    TBackupTimer t;
    t.arm(0);
    EXPECT_FALSE(t.isActive());
    t.arm(-3);
    EXPECT_FALSE(t.isActive());
    t.arm(2);
    EXPECT_TRUE(t.isActive());
    t.arm(0);
    EXPECT_FALSE(t.isActive()) << "an interval of 0 stops the timer";
}

TEST(BackupTimer, LargeHoursDoNotOverflow)
{
    for (int hours : {1, 24, 596, 597, 100000, std::numeric_limits<int>::max()}) {
        TBackupTimer t;
        t.arm(hours);
        ASSERT_TRUE(t.isActive()) << hours;
        EXPECT_EQ(t.intervalMs(), qint64(hours) * 3600000) << hours;
        EXPECT_GT(t.stepMs(), 0) << hours;
        EXPECT_LE(t.stepMs(), 24 * 3600000) << hours;
        EXPECT_GT(t.remainingMs(), qint64(hours) * 3600000 - 60000) << hours;
    }
}

TEST(BackupTimer, SameHoursKeepTheCountOtherHoursRestartIt)
{
    TBackupTimer t(nullptr, 1000); // an "hour" of one second
    t.arm(5);
    QEventLoop loop;
    QTimer::singleShot(120, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 before = t.remainingMs();
    EXPECT_LT(before, 5000 - 100);
    t.arm(5);
    EXPECT_LE(t.remainingMs(), before);
    t.arm(6);
    EXPECT_GT(t.remainingMs(), 5900);
}

TEST(BackupTimer, FiresEveryIntervalUntilStopped)
{
    TBackupTimer t(nullptr, 40); // an "hour" of 40 ms
    int fired = 0;
    QObject::connect(&t, &TBackupTimer::fired, [&] { ++fired; });
    t.arm(1);
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GE(fired, 3);
    t.stop();
    const int after = fired;
    QTimer::singleShot(150, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(fired, after);
}
