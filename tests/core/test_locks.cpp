// This program's locks on the account database it has open. On Linux the close of any descriptor
// of a file drops every POSIX lock the process holds on it, so a plain open and close of the live
// file (to read its header, to copy it) leaves the program's own SQLite connection unprotected:
// the next program that opens and closes the file takes it for unused, folds the write-ahead log
// in and deletes it, and what this program writes afterwards goes into a deleted file.
//
// Each routine that opens a second connection to a file or checks a file runs on the live file
// while a write waits in its log; then another process opens and closes the file, this program
// writes again, and that write must be in the file, with the log still there.
#include "common/accountdb.h"
#include "common/dbpeer.h"

#include "core/admin/accountsets.h"
#include "core/admin/backup.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/admin/restore.h"
#include "core/admin/session.h"
#include "platform/report/report.h"
#include "platform/spreadsheet/spreadsheet.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <unistd.h>

namespace {

class LiveFileTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        backups = folder->file(QStringLiteral("backups"));
        QDir().mkpath(backups);
        execSql(QStringLiteral("delete from jxc_backup"));
        execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) values (0,0,0,?,0)"),
                {backups});
        scope = std::make_unique<PromptScope>(&prompt);
    }
    void TearDown() override
    {
        scope.reset();
        AccountDbTest::TearDown();
    }

    void addOperatorRow(const QString& name)
    {
        execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd) values (?,?,?,?)"),
                {name, name, QStringLiteral("100001"), QString()});
    }
    bool walExists() const { return QFileInfo::exists(accountDbPath() + QStringLiteral("-wal")); }

    QString backups;
    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
};

class LiveFileRoutineTest;
struct LiveFileCase
{
    const char* name;
    std::function<void(LiveFileRoutineTest&)> run;
};

class LiveFileRoutineTest : public LiveFileTest, public ::testing::WithParamInterface<LiveFileCase>
{
public:
    // for the cases
    QString path() const { return accountDbPath(); }
    QString backupFolder() const { return backups; }
    ScriptedPrompt& questions() { return prompt; }
};

TEST_P(LiveFileRoutineTest, KeepsThisProgramsLocks)
{
    addOperatorRow(QStringLiteral("先"));
    ASSERT_TRUE(walExists()) << "the write waits in the log";

    GetParam().run(*this);

    const PeerResult touched = runPeer(accountDbPath(), QStringLiteral("touch"));
    ASSERT_TRUE(touched.ok()) << qPrintable(touched.err);
    EXPECT_TRUE(walExists()) << "another program's close took the log away";
    addOperatorRow(QStringLiteral("后"));
    EXPECT_TRUE(walExists());
    const PeerResult seen =
        runPeer(accountDbPath(), QStringLiteral("value"), QStringLiteral("select count(*) from jxc_admin where a_name in ('先','后')"));
    ASSERT_TRUE(seen.ok()) << qPrintable(seen.err);
    EXPECT_EQ(seen.out, QStringLiteral("2")) << "a write of this program is not in the file";
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from jxc_admin where a_name in ('先','后')")), QStringLiteral("2"));
}

const LiveFileCase kLiveFileCases[] = {
    {"HeaderCheck", [](LiveFileRoutineTest& t) { EXPECT_TRUE(isSqliteFile(t.path())); }},
    {"SecondConnection",
     [](LiveFileRoutineTest& t) {
         openSqliteConnection(QStringLiteral("orv_second"), t.path(), accountDbRequiredTables());
         {
             QSqlDatabase db = QSqlDatabase::database(QStringLiteral("orv_second"), false);
             db.close();
         }
         QSqlDatabase::removeDatabase(QStringLiteral("orv_second"));
     }},
    {"ManualBackup", [](LiveFileRoutineTest&) { EXPECT_TRUE(backupDatabase().ok()); }},
    {"TimedBackupTwice",
     [](LiveFileRoutineTest&) {
         EXPECT_TRUE(backupDatabase().ok());
         EXPECT_TRUE(backupDatabase().ok());
     }},
    {"BackupIntoProgramFolder", [](LiveFileRoutineTest&) { EXPECT_TRUE(backupIntoProgramFolder().ok()); }},
    {"RestoreCheck", [](LiveFileRoutineTest& t) { EXPECT_EQ(accountDatabaseProblem(t.path()), QString()); }},
    {"AccountSetCopy",
     [](LiveFileRoutineTest& t) {
         TAccountSet set;
         set.zt_sn = kBuiltinSetSn;
         set.zt_name = QStringLiteral("总帐套");
         set.zt_dbname = kAccountDbFile;
         EXPECT_TRUE(backupAccountSet(set, t.backupFolder()).ok());
     }},
    {"RestoreOfAnotherSetFromTheLiveFile",
     [](LiveFileRoutineTest& t) {
         // checked, then not confirmed
         const TRestoreResult r = restoreAccountDatabase(QStringLiteral("jxc_100002.mdb"), QStringLiteral("分店"), t.path(),
                                                         [](const QString&) { return false; });
         EXPECT_EQ(r.status, TRestoreResult::Status::Cancelled) << qPrintable(r.message);
     }},
    {"ChosenAsWorkbookToImport",
     [](LiveFileRoutineTest& t) {
         QList<QStringList> rows;
         QString error;
         EXPECT_FALSE(readFirstSheetRows(t.path(), rows, nullptr, &error));
     }},
    {"ChosenAsExportTarget",
     [](LiveFileRoutineTest& t) {
         const qint64 sizeBefore = QFileInfo(t.path()).size(); // stat only: no descriptor of the live file
         TSheetData data;
         TSheetColumn column;
         column.caption = QStringLiteral("商品名称");
         data.columns = {column};
         data.rows = {{QStringLiteral("苹果")}};
         for (const TWorkbookKind kind : {TWorkbookKind::Xlsx, TWorkbookKind::Xls}) {
             QString error;
             EXPECT_FALSE(writeWorkbook(t.path(), kind, data, &error));
             EXPECT_TRUE(error.contains(QStringLiteral("正在使用的帐套数据库"))) << qPrintable(error);
         }
         TReport report;
         QString error;
         EXPECT_FALSE(report.exportPdf(t.path(), &error));
         EXPECT_TRUE(error.contains(QStringLiteral("正在使用的帐套数据库"))) << qPrintable(error);
         EXPECT_EQ(QFileInfo(t.path()).size(), sizeBefore);
     }},
};

INSTANTIATE_TEST_SUITE_P(Routines, LiveFileRoutineTest, ::testing::ValuesIn(kLiveFileCases),
                         [](const ::testing::TestParamInfo<LiveFileCase>& info) { return std::string(info.param.name); });

// The test that decides between a plain read and SQLite must know the file under any name.
TEST_F(LiveFileTest, AFileOpenHereIsKnownUnderAnyName)
{
    const QString path = accountDbPath();
    EXPECT_TRUE(isDatabaseOpenHere(path));
    EXPECT_TRUE(isDatabaseOpenHere(folder->file(QStringLiteral("data/../data/./jxc.mdb"))));
    const QString link = folder->file(QStringLiteral("other-name.mdb"));
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_TRUE(isDatabaseOpenHere(link));
    const QString hard = folder->file(QStringLiteral("hard-link.mdb"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(hard).constData()), 0);
    EXPECT_TRUE(isDatabaseOpenHere(hard));

    const QString copy = folder->file(QStringLiteral("copy.mdb"));
    makeAccountDatabase(copy);
    EXPECT_FALSE(isDatabaseOpenHere(copy));
    EXPECT_FALSE(isDatabaseOpenHere(folder->file(QStringLiteral("missing.mdb"))));
    F_DataModule()->closeAccountDb();
    EXPECT_FALSE(isDatabaseOpenHere(path));
}

} // namespace
