#include "common/accountdb.h"
#include "common/dbpeer.h"
#include "common/testenv.h"
#include "common/tornbooks.h"
#include "test_schema_support.h"

#include "core/db/appstart.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/ledger/bookscheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <functional>
#include <optional>
#include <unistd.h>

namespace {

class AppStartTest : public ProgramFolderTest
{
protected:
    QByteArray readFile(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(AppStartTest, EmptyProgramFolderGetsRegistryAndBuiltInDatabase)
{
    ASSERT_TRUE(QDir(folder->file(QStringLiteral("data"))).removeRecursively());

    const TStartupResult r = ensureStartupDatabases();
    EXPECT_TRUE(r.dataFolderCreated);
    EXPECT_TRUE(r.registryCreated);
    EXPECT_TRUE(r.accountDbCreated);
    EXPECT_EQ(r.lines().size(), 3);
    EXPECT_TRUE(QFile::exists(dataPath(QStringLiteral("codeinfo.dll"))));
    EXPECT_TRUE(QFile::exists(dataPath(QStringLiteral("jxc.mdb"))));

    // the new tables are in data/jxc.mdb itself, not only in its log, though it stays open
    EXPECT_EQ(valueInFileAlone(dataPath(QStringLiteral("jxc.mdb")), QStringLiteral("select a_name from jxc_admin")),
              QStringLiteral("admin"));

    // the registry is closed again, the account database stays connected
    EXPECT_FALSE(F_DataModule()->registryConnected());
    ASSERT_TRUE(F_DataModule()->accountConnected());
    EXPECT_EQ(F_DataModule()->accountFile(), QStringLiteral("jxc.mdb"));
    EXPECT_EQ(userTables(accountDb()).size(), 55);
    EXPECT_EQ(getSqlValue(QStringLiteral("select a_name from jxc_admin")), QStringLiteral("admin"));

    F_DataModule()->connectRegistryDb();
    EXPECT_EQ(userTables(registryDb()), QStringList{QStringLiteral("jxc_xtzt")});
    QSqlQuery q(registryDb());
    q.exec(QStringLiteral("select zt_sn,zt_name,zt_default,zt_forbid,zt_dbname from jxc_xtzt"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("100001"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("总帐套"));
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("jxc.mdb"));
    EXPECT_FALSE(q.next());
    q.finish();
    QStringList cols;
    q.exec(QStringLiteral("select name||' '||type from pragma_table_info('jxc_xtzt')"));
    while (q.next())
        cols << q.value(0).toString();
    QStringList want{QStringLiteral("id INTEGER")};
    for (const auto& c : expectedRegistryTable().columns)
        want << c.first + QLatin1Char(' ') + expectedSqliteType(c.second);
    EXPECT_EQ(cols, want);
}

TEST_F(AppStartTest, SecondStartCreatesNothingAndKeepsTheData)
{
    ensureStartupDatabases();
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name) values (?,?)"), {QStringLiteral("100002"), QStringLiteral("老客户")});
    F_DataModule()->connectRegistryDb();
    execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_dbname) values (?,?,?)"),
              {QStringLiteral("100002"), QStringLiteral("分店"), QStringLiteral("jxc_100002.mdb")});
    F_DataModule()->closeRegistryDb();
    F_DataModule()->closeAccountDb();

    const TStartupResult r = ensureStartupDatabases();
    EXPECT_FALSE(r.createdAnything());
    EXPECT_TRUE(r.lines().isEmpty());
    EXPECT_EQ(getSqlValue(QStringLiteral("select kh_name from jxc_khxx where kh_sn='100002'")), QStringLiteral("老客户"));
    F_DataModule()->connectRegistryDb();
    EXPECT_EQ(getSqlValueZT(QStringLiteral("select count(*) from jxc_xtzt")), QStringLiteral("2"));
}

TEST_F(AppStartTest, OnlyTheMissingFileIsMade)
{
    ensureStartupDatabases();
    F_DataModule()->closeAccountDb();
    ASSERT_TRUE(QFile::remove(dataPath(QStringLiteral("jxc.mdb"))));
    TStartupResult r = ensureStartupDatabases();
    EXPECT_FALSE(r.registryCreated);
    EXPECT_TRUE(r.accountDbCreated);

    F_DataModule()->closeAccountDb();
    ASSERT_TRUE(QFile::remove(dataPath(QStringLiteral("codeinfo.dll"))));
    r = ensureStartupDatabases();
    EXPECT_TRUE(r.registryCreated);
    EXPECT_FALSE(r.accountDbCreated);
}

// A file of the start that cannot be used: each fault with its own message naming the file, and
// the file's bytes exactly as they were (no log or index left beside it either).
struct StartCase
{
    const char* name;
    const char* file;
    DbFault fault;
    const char* says;  // part of the message
    bool otherUser;    // needs a user other than the file's owner (root reads and writes anything)
    std::function<void(const QString& path)> spoil;
};

class StartupFaultTest : public AppStartTest, public ::testing::WithParamInterface<StartCase>
{
};

QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray noise(size, '\0');
    QRandomGenerator rng(seed);
    for (char& c : noise)
        c = char(rng.bounded(256));
    return noise;
}

// A complete account database whose page nearest to the middle of the file that is the root of
// a table is overwritten with random bytes.
void spoilMiddlePage(const QString& path)
{
    int page = 0;
    qint64 pages = QFileInfo(path).size() / 4096;
    {
        ScopedSqliteConnection conn(path, QStringLiteral("spoil"));
        QSqlQuery q(conn.db());
        ASSERT_TRUE(q.exec(QStringLiteral("select rootpage from sqlite_master where type='table' and rootpage>1 "
                                          "order by abs(rootpage-%1) limit 1")
                               .arg(pages / 2)));
        ASSERT_TRUE(q.next());
        page = q.value(0).toInt();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(qint64(page - 1) * 4096);
    f.write(randomBytes(4096, 20240301));
}

void spoilHeader(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(randomBytes(100, 7));
}

void writeForeignDatabase(const QString& path)
{
    QFile::remove(path);
    ScopedSqliteConnection conn(path, QStringLiteral("foreign"));
    QSqlQuery q(conn.db());
    ASSERT_TRUE(q.exec(QStringLiteral("create table notes (id integer primary key, txt text)")));
    ASSERT_TRUE(q.exec(QStringLiteral("insert into notes (txt) values ('someone else''s data')")));
}

// Runs as the user "nobody" for its lifetime (real and effective ids; the saved id stays root so
// that the destructor can come back). Only when the test runs as root.
class AsOtherUser
{
public:
    AsOtherUser()
    {
        if (geteuid() != 0)
            return;
        m_active = setresgid(65534, 65534, 0) == 0 && setresuid(65534, 65534, 0) == 0;
    }
    ~AsOtherUser()
    {
        if (geteuid() != 0 || m_active) {
            (void)setresuid(0, 0, 0);
            (void)setresgid(0, 0, 0);
        }
    }
    bool active() const { return m_active; }

private:
    bool m_active = false;
};

const StartCase kStartCases[] = {
    {"ZeroLength", "jxc.mdb", DbFault::Empty, "是空文件（0 字节）", false,
     [](const QString& p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
     }},
    {"ForeignSqlite", "jxc.mdb", DbFault::Foreign, "不是本系统的帐套数据库", false, &writeForeignDatabase},
    {"RandomBytesInTheHeader", "jxc.mdb", DbFault::NotADatabase, "不是可以识别的数据库文件", false, &spoilHeader},
    // every page is checked after an unclean end
    {"RandomBytesInTheMiddleAfterAnUncleanEnd", "jxc.mdb", DbFault::Damaged, "已损坏", false,
     [](const QString& p) {
         spoilMiddlePage(p);
         leaveUncleanEnd(p);
     }},
    // and every index against its table, and the ledgers
    {"AnIndexMissingARowAfterAnUncleanEnd", "jxc.mdb", DbFault::Damaged, "jxc_goods_ix1", false,
     [](const QString& p) {
         tearIndex(p, QStringLiteral("jxc_goods"), QStringLiteral("jxc_goods_ix1"),
                   QStringLiteral("insert into jxc_goods (g_sn,g_name) values ('T9','撕开的商品')"));
         leaveUncleanEnd(p);
     }},
    {"LedgersThatDoNotAddUpAfterAnUncleanEnd", "jxc.mdb", DbFault::Unbalanced, "帐目对不上", false,
     [](const QString& p) {
         unbalanceLedgers(p);
         leaveUncleanEnd(p);
     }},
    {"NoDatabaseAtAll", "jxc.mdb", DbFault::NotADatabase, "不是可以识别的数据库文件", false,
     [](const QString& p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(QByteArray("Standard Jet DB\0\0\0 not a SQLite file", 38).repeated(200));
     }},
    {"RegistryNotADatabase", "codeinfo.dll", DbFault::NotADatabase, "不是可以识别的数据库文件", false,
     [](const QString& p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write("this is not a database at all, only some text");
     }},
    {"ReadOnly", "jxc.mdb", DbFault::ReadOnly, "是只读的", true,
     [](const QString& p) { ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther)); }},
    {"Unreadable", "jxc.mdb", DbFault::Unreadable, "无法读取数据库文件", true,
     [](const QString& p) { ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::Permissions())); }},
};

TEST_P(StartupFaultTest, IsToldApartAndTheFileStaysAsItWas)
{
    const StartCase& c = GetParam();
    if (c.otherUser && geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to act as another user";
    ensureStartupDatabases(); // a complete registry and account database first
    F_DataModule()->closeAccountDb();
    const QString path = dataPath(QString::fromLatin1(c.file));
    c.spoil(path);
    ASSERT_FALSE(HasFatalFailure());
    if (c.otherUser) {
        // the folder and the registry stay usable for the other user; the file is root's
        QFile::setPermissions(folder->path(), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(folder->file(QStringLiteral("data")), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(dataPath(kRegistryDbFile), QFileDevice::Permissions(0x6666));
    }
    const QByteArray before = readFile(path);
    const QStringList sides = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    // only a crashed writer leaves its log beside the file
    QStringList left;
    for (const QString& side : sides) {
        if (QFile::exists(path + side))
            left << side;
    }
    const QByteArray logBefore = readFile(path + QStringLiteral("-wal"));

    ScriptedPrompt prompt;
    PromptScope scope(&prompt);
    std::optional<DbError> error;
    {
        std::optional<AsOtherUser> user;
        if (c.otherUser) {
            user.emplace();
            ASSERT_TRUE(user->active());
        }
        try {
            ensureStartupDatabases();
        } catch (const DbError& e) {
            error = e;
        }
    }
    ASSERT_TRUE(error.has_value()) << "the file was accepted";
    EXPECT_EQ(error->fault(), c.fault) << qPrintable(error->message());
    EXPECT_TRUE(error->message().contains(QDir::toNativeSeparators(path))) << qPrintable(error->message());
    EXPECT_TRUE(error->message().contains(QString::fromUtf8(c.says))) << qPrintable(error->message());
    // only a whole file whose ledgers do not add up is the user's to open; the answer No (the
    // default) keeps it closed
    if (c.fault == DbFault::Unbalanced) {
        ASSERT_EQ(prompt.destructive.size(), 1);
        EXPECT_TRUE(prompt.destructive[0].contains(QStringLiteral("商品 A"))) << qPrintable(prompt.destructive[0]);
        prompt.questions.clear();
    }
    EXPECT_TRUE(prompt.questions.isEmpty());

    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readFile(path), before);
    for (const QString& side : sides)
        EXPECT_EQ(QFile::exists(path + side), left.contains(side)) << qPrintable(side);
    EXPECT_EQ(readFile(path + QStringLiteral("-wal")), logBefore);
    EXPECT_FALSE(F_DataModule()->accountConnected());

    // the application's handler shows the message as it stands; a fault of the account
    // database ends the program
    const bool fatal = QString::fromLatin1(c.file) == kAccountDbFile;
    EXPECT_EQ(handleApplicationException(*error), fatal);
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0], error->message() + (fatal ? QStringLiteral("\r\n\r\n系统将退出！") : QString()));
}

INSTANTIATE_TEST_SUITE_P(Files, StartupFaultTest, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Every page of the account file is read at start only when its last writer did not close it: a
// clean start of a big book costs what an empty one does.
TEST_F(AppStartTest, EveryPageIsCheckedOnlyAfterAnUncleanEnd)
{
    ensureStartupDatabases();
    const QString path = dataPath(kAccountDbFile);
    EXPECT_EQ(startupCheckOf(path), TOpenCheck::Full); // open here: its log is beside it
    F_DataModule()->closeAccountDb();
    EXPECT_EQ(startupCheckOf(path), TOpenCheck::Quick);
    // a damaged page far from the catalogue is not read by a clean start ...
    spoilMiddlePage(path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NO_THROW(ensureStartupDatabases());
    F_DataModule()->closeAccountDb();
    // ... but is told at the start after a crash
    leaveUncleanEnd(path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(startupCheckOf(path), TOpenCheck::Full);
    try {
        ensureStartupDatabases();
        ADD_FAILURE() << "the damaged file was accepted after an unclean end";
    } catch (const DbError& e) {
        EXPECT_EQ(e.fault(), DbFault::Damaged) << qPrintable(e.message());
    }
    // a rollback journal left behind counts as well
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    EXPECT_EQ(startupCheckOf(path), TOpenCheck::Quick);
    writeFile(path + QStringLiteral("-journal"), QByteArray());
    EXPECT_EQ(startupCheckOf(path), TOpenCheck::Full);
}

// The books are checked whole only after an unclean end too: a clean start of a file whose ledgers
// do not add up opens it (it cannot tell), the start after a crash refuses it.
TEST_F(AppStartTest, TheLedgersAreCheckedOnlyAfterAnUncleanEnd)
{
    ensureStartupDatabases();
    F_DataModule()->closeAccountDb();
    const QString path = dataPath(kAccountDbFile);
    unbalanceLedgers(path);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NO_THROW(ensureStartupDatabases());
    F_DataModule()->closeAccountDb();
    leaveUncleanEnd(path);
    ASSERT_FALSE(HasFatalFailure());
    try {
        ensureStartupDatabases();
        ADD_FAILURE() << "books that do not add up were taken after an unclean end";
    } catch (const DbError& e) {
        EXPECT_EQ(e.fault(), DbFault::Unbalanced) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("商品 A"))) << qPrintable(e.message());
    }
}

// The places a finding names in its brackets ("（如a；b……）"), each as named.
QStringList placesIn(const QString& text, const QString& finding)
{
    const qsizetype at = text.indexOf(finding);
    if (at < 0 || text.mid(at + finding.size(), 2) != QStringLiteral("（如"))
        return {};
    const qsizetype from = at + finding.size() + 2;
    const qsizetype to = text.indexOf(QStringLiteral("）"), from);
    QString inside = text.mid(from, to < 0 ? -1 : to - from);
    if (to < 0)
        inside += QStringLiteral("<cut>");
    if (inside.endsWith(QStringLiteral("……")))
        inside.chop(2);
    return inside.split(QStringLiteral("；"));
}

// The question after an unclean end speaks of the set's own file in the clerk's words: the file
// itself is whole, the ledgers do not add up (no surmise that it was copied alone, which stays in
// what a file taken from elsewhere is told). Kept closed, the refusal says the same. Opened anyway,
// the operation log keeps what was found in the length of its line, the first finding whole.
TEST_F(AppStartTest, BooksThatDoNotAddUpAfterACrashAreToldAsTheSetsOwnFileAndLoggedWhole)
{
    ensureStartupDatabases();
    F_DataModule()->closeAccountDb();
    const QString path = dataPath(kAccountDbFile);
    unbalanceLedgersAtLength(path);
    ASSERT_FALSE(HasFatalFailure());
    {
        // what a restore of this file would be told is as before
        ScopedSqliteConnection conn(path, QStringLiteral("orv_as_backup"), true);
        const TBooksCheck asBackup = checkBooks(conn.db());
        ASSERT_EQ(asBackup.status, TBooksCheck::Status::Unbalanced);
        EXPECT_TRUE(asBackup.problem.contains(QStringLiteral("单独复制的"))) << qPrintable(asBackup.problem);
    }
    leaveUncleanEnd(path);
    ASSERT_FALSE(HasFatalFailure());
    const QString stockRows = QStringLiteral("库存台帐有 4 行的结存数字与前一行接不上");
    const QString goodsRecords = QStringLiteral("4 个商品的库存或成本均价与其库存台帐最后一行不符");

    ScriptedPrompt prompt;
    PromptScope scope(&prompt);
    prompt.answers = {false, true};
    try {
        ensureStartupDatabases();
        ADD_FAILURE() << "opened although kept closed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.fault(), DbFault::Unbalanced);
        EXPECT_TRUE(e.message().contains(stockRows)) << qPrintable(e.message());
        EXPECT_FALSE(e.message().contains(QStringLiteral("单独复制"))) << qPrintable(e.message());
    }
    ASSERT_NO_THROW(ensureStartupDatabases());
    ASSERT_EQ(prompt.destructive.size(), 2);
    const QString question = prompt.destructive[1];
    EXPECT_TRUE(question.contains(QStringLiteral("数据库文件本身完好"))) << qPrintable(question);
    EXPECT_FALSE(question.contains(QStringLiteral("SQLite"))) << qPrintable(question);
    EXPECT_FALSE(question.contains(QStringLiteral("单独复制"))) << qPrintable(question);
    EXPECT_TRUE(question.contains(stockRows)) << qPrintable(question);
    EXPECT_TRUE(question.contains(goodsRecords)) << qPrintable(question);
    const QStringList placesAsked = placesIn(question, stockRows);
    ASSERT_EQ(placesAsked.size(), 3) << qPrintable(question);

    ASSERT_TRUE(F_DataModule()->accountConnected());
    const QString logged = getSqlValue(QStringLiteral("select log_note from jxc_log where log_note like ?"),
                                       {QStringLiteral("帐目对不上时仍打开了帐套数据库 data/jxc.mdb%")});
    EXPECT_LE(logged.size(), 200);
    EXPECT_TRUE(logged.contains(stockRows)) << qPrintable(logged);
    EXPECT_TRUE(logged.endsWith(QStringLiteral("。"))) << qPrintable(logged);
    // every place the line names is one the question names, whole
    const QStringList placesLogged = placesIn(logged, stockRows);
    ASSERT_FALSE(placesLogged.isEmpty()) << qPrintable(logged);
    for (const QString& place : placesLogged)
        EXPECT_TRUE(placesAsked.contains(place)) << qPrintable(place) << "\n" << qPrintable(logged);
}

// A whole file whose ledgers do not add up after an unclean end may be a fault of the check, not
// of the books: the user, told what does not add up, may open it anyway, and the opening is in the
// operation log. A damaged file is refused whatever the user would answer.
TEST_F(AppStartTest, WholeBooksThatDoNotAddUpOpenWhenTheUserSaysSo)
{
    ensureStartupDatabases();
    F_DataModule()->closeAccountDb();
    const QString path = dataPath(kAccountDbFile);
    const QString copy = path + QStringLiteral(".copy");
    ASSERT_TRUE(QFile::copy(path, copy));
    unbalanceLedgers(path);
    leaveUncleanEnd(path);
    ASSERT_FALSE(HasFatalFailure());

    ScriptedPrompt prompt;
    PromptScope scope(&prompt);
    prompt.answers = {true};
    ASSERT_NO_THROW(ensureStartupDatabases());
    ASSERT_EQ(prompt.destructive.size(), 1) << "asked with No as the default";
    const QString question = prompt.destructive[0];
    EXPECT_TRUE(question.contains(QDir::toNativeSeparators(path))) << qPrintable(question);
    EXPECT_TRUE(question.contains(QStringLiteral("文件本身完好"))) << qPrintable(question);
    EXPECT_TRUE(question.contains(QStringLiteral("库存台帐有 1 行的结存数字与前一行接不上"))) << qPrintable(question);
    EXPECT_TRUE(question.contains(QStringLiteral("商品 A"))) << qPrintable(question);
    EXPECT_TRUE(prompt.messages.isEmpty());
    ASSERT_TRUE(F_DataModule()->accountConnected());
    EXPECT_EQ(getSqlValue(QStringLiteral("select g_kc from jxc_goods where g_sn='A'")).toDouble(), 11);
    const QString logged = getSqlValue(QStringLiteral("select log_note from jxc_log where log_note like ?"),
                                       {QStringLiteral("帐目对不上时仍打开了帐套数据库 data/jxc.mdb%")});
    EXPECT_TRUE(logged.contains(QStringLiteral("商品 A"))) << qPrintable(logged);

    // closed cleanly, it starts without the whole check and without a question
    F_DataModule()->closeAccountDb();
    prompt.destructive.clear();
    EXPECT_NO_THROW(ensureStartupDatabases());
    EXPECT_TRUE(prompt.destructive.isEmpty());
    F_DataModule()->closeAccountDb();

    // a damaged file is not the user's to open
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(copy, path));
    spoilMiddlePage(path);
    leaveUncleanEnd(path);
    ASSERT_FALSE(HasFatalFailure());
    prompt.answers = {true};
    try {
        ensureStartupDatabases();
        ADD_FAILURE() << "a damaged file was opened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.fault(), DbFault::Damaged) << qPrintable(e.message());
    }
    EXPECT_TRUE(prompt.destructive.isEmpty());
    EXPECT_FALSE(F_DataModule()->accountConnected());
}

// Another program holds the account database locked: the file is fine, the user is asked whether
// to try again, and nothing is changed when the answer is no.
TEST_F(AppStartTest, BusyDatabaseIsToldAsBusyAndMayBeTriedAgain)
{
    setSqliteBusyTimeout(300);
    ensureStartupDatabases();
    F_DataModule()->closeAccountDb();
    const QString path = dataPath(kAccountDbFile);
    const QByteArray before = readFile(path);

    {
        PeerLock other(path, QStringLiteral("hold"));
        ASSERT_TRUE(other.ready()) << qPrintable(other.error());
        ScriptedPrompt prompt;
        prompt.answers = {false};
        PromptScope scope(&prompt);
        TStartupResult r;
        EXPECT_NO_THROW(r = ensureStartupDatabases());
        EXPECT_TRUE(r.gaveUp);
        EXPECT_FALSE(r.accountDbCreated);
        EXPECT_FALSE(F_DataModule()->accountConnected());
        ASSERT_EQ(prompt.questions.size(), 1);
        const QString q = prompt.questions[0];
        EXPECT_TRUE(q.contains(QDir::toNativeSeparators(path))) << qPrintable(q);
        EXPECT_TRUE(q.contains(QStringLiteral("正被其他程序占用"))) << qPrintable(q);
        EXPECT_TRUE(q.contains(QStringLiteral("是否重试"))) << qPrintable(q);
        EXPECT_FALSE(q.contains(QStringLiteral("不可识别")));
        EXPECT_TRUE(prompt.messages.isEmpty());
    }
    EXPECT_EQ(readFile(path), before);

    // a try again after the other program let go opens the books
    {
        auto other = std::make_unique<PeerLock>(path, QStringLiteral("hold"));
        ASSERT_TRUE(other->ready()) << qPrintable(other->error());
        struct ReleasingPrompt : ScriptedPrompt
        {
            std::function<void()> release;
            bool askYesNo(const QString& text, const QString& title) override
            {
                ScriptedPrompt::askYesNo(text, title);
                release();
                return true;
            }
        } prompt;
        prompt.release = [&other] { other->release(); };
        PromptScope scope(&prompt);
        const TStartupResult r = ensureStartupDatabases();
        EXPECT_FALSE(r.gaveUp);
        EXPECT_EQ(prompt.questions.size(), 1);
        ASSERT_TRUE(F_DataModule()->accountConnected());
        EXPECT_EQ(getSqlValue(QStringLiteral("select a_name from jxc_admin")), QStringLiteral("admin"));
    }
    setSqliteBusyTimeout(10000);
}

// A busy file is not a fatal fault for the application's handler either.
TEST(ApplicationHandlerFaults, BusyIsNotFatalAndNotAFormatError)
{
    ScriptedPrompt prompt;
    PromptScope scope(&prompt);
    const QString path = QStringLiteral("/somewhere/data/jxc.mdb");
    const DbError busy(DbFault::Busy, dbFileFaultText(DbFault::Busy, path, QStringLiteral("database is locked")), path);
    EXPECT_FALSE(handleApplicationException(busy));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_FALSE(prompt.messages[0].contains(QStringLiteral("不可识别")));
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("正被其他程序占用")));
}

// A database copied from read-only media: the program writes to it, so it is made writable
// first, and its data stay.
TEST_F(AppStartTest, ReadOnlyAccountDatabaseIsMadeWritable)
{
    ensureStartupDatabases();
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name) values (?,?)"), {QStringLiteral("100002"), QStringLiteral("老客户")});
    F_DataModule()->closeAccountDb();
    const QString path = dataPath(QStringLiteral("jxc.mdb"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    ASSERT_FALSE(QFile::permissions(path) & QFileDevice::WriteOwner);

    const TStartupResult r = ensureStartupDatabases();
    EXPECT_FALSE(r.accountDbCreated);
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::WriteOwner);
    EXPECT_EQ(getSqlValue(QStringLiteral("select kh_name from jxc_khxx where kh_sn='100002'")), QStringLiteral("老客户"));
    EXPECT_NO_THROW(execSql(QStringLiteral("update jxc_khxx set kh_name=? where kh_sn='100002'"), {QStringLiteral("新客户")}));
}

// A database with no table at all has nothing to lose: it is made complete.
TEST_F(AppStartTest, DatabaseWithoutTablesIsMadeComplete)
{
    {
        ScopedSqliteConnection conn(dataPath(kAccountDbFile), QStringLiteral("bare"));
        QSqlQuery q(conn.db());
        ASSERT_TRUE(q.exec(QStringLiteral("pragma user_version=1"))); // a valid file with no table
    }
    ASSERT_GT(QFileInfo(dataPath(kAccountDbFile)).size(), 0);
    const TStartupResult r = ensureStartupDatabases();
    EXPECT_TRUE(r.accountDbCreated);
    EXPECT_EQ(userTables(accountDb()).size(), 55);
}

// A new database is built under a temporary name: nothing but a complete file carries the name.
TEST_F(AppStartTest, NewDatabasesLeaveNoTemporaryFileBehind)
{
    ensureStartupDatabases();
    const QStringList files = QDir(folder->file(QStringLiteral("data"))).entryList(QDir::Files);
    EXPECT_EQ(files, (QStringList{QStringLiteral("codeinfo.dll"), QStringLiteral("jxc.mdb"), QStringLiteral("jxc.mdb-shm"),
                                  QStringLiteral("jxc.mdb-wal")}));
}

} // namespace
