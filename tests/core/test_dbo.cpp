/*
 * Runs the database helpers against a real SQLite account database in a program folder. The
 * helpers covered turn values into text, bind parameters, map SQLite failures to faults with
 * Chinese messages, guard transactions with nested savepoints, catch prompts raised inside a
 * transaction, and share named queries. Further down come rounding and the server dialect rewrite.
 * DboTest connects the account database and creates table t before each test, so row ids start at
 * 1. Tests that open their own named connections close and remove them, and the process-wide busy
 * timeout is put back after it is lowered.
 */
#include "common/accountdb.h"
#include "common/testenv.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/db/transactioncheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <QTemporaryDir>

#include <optional>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Fixture for tests that need an open account database holding an empty table t.
class DboTest : public ProgramFolderTest
{
protected:
    // The base SetUp runs first so the program folder exists before the account file is connected;
    // then t is created. Autoincrement makes the first insert id 1, which later checks such as
    // id=1 and getFirstId rely on.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        F_DataModule()->connectAccountDb(kAccountDbFile);
        execSql(QStringLiteral("create table t (id integer primary key autoincrement, name text, qty real, flag integer)"));
    }
};

TEST_F(DboTest, GetSqlValueGivesTextOrEmpty)
{
    // Row 1 has every column set; row 2 has a NULL name, so the NULL and missing-row cases below
    // can be told apart.
    execSql(QStringLiteral("insert into t (name,qty,flag) values (?,?,?)"), {QStringLiteral("螺丝"), 10.0, 1});
    execSql(QStringLiteral("insert into t (name,qty,flag) values (?,?,?)"), {QVariant(), 2.5, 0});
    EXPECT_EQ(getSqlValue(QStringLiteral("select name from t where id=1")), QStringLiteral("螺丝"));
    // A real of 10.0 must come back as "10", with no trailing ".0".
    EXPECT_EQ(getSqlValue(QStringLiteral("select qty from t where id=1")), QStringLiteral("10"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select qty from t where id=2")), QStringLiteral("2.5"));
    // Computed values follow the same rule: 10/4 gives 2.5, written as "2.5".
    EXPECT_EQ(getSqlValue(QStringLiteral("select qty/4 from t where id=1")), QStringLiteral("2.5"));
    EXPECT_EQ(getSqlValue(QStringLiteral("select name from t where id=2")), QString()); // NULL
    EXPECT_EQ(getSqlValue(QStringLiteral("select name from t where id=99")), QString()); // no row
}

// A price below 0.0001 at eight money decimals came back from a lookup as "1e-05", which
// no number field reads back as the price.
TEST_F(DboTest, NumbersAreNeverInExponentForm)
{
    // Each value is paired with its only accepted text. About 15 significant digits are kept:
    // 0.1+0.2 becomes "0.3", 12345678.12345678 becomes "12345678.1234568", and 1e-9/3 keeps
    // fifteen 3s. Negative zero loses its sign.
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {0.00001, "0.00001"},      {0.00000001, "0.00000001"},   {-0.0000015, "-0.0000015"},
        {0.1 + 0.2, "0.3"},        {123.456, "123.456"},         {12345678.12345678, "12345678.1234568"},
        {1e20, "100000000000000000000"}, {-0.0, "0"},            {2.5, "2.5"},
        {1e-9 / 3, "0.000000000333333333333333"},
    };
    for (const auto& c : cases) {
        // variantText and numberText must agree on every case, so a number gives the same text
        // whether or not it arrives wrapped in a QVariant.
        EXPECT_EQ(variantText(QVariant(c.value)), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(numberText(c.value), QString::fromLatin1(c.text)) << c.text;
    }
    // The same rule holds after a round trip through the database and getSqlValue.
    execSql(QStringLiteral("insert into t (name,qty) values ('price',?)"), {0.00001});
    EXPECT_EQ(getSqlValue(QStringLiteral("select qty from t where name='price'")), QStringLiteral("0.00001"));
}

// Closing the account connection leaves the whole database in its file: a user copies that.
TEST_F(DboTest, ClosingFoldsTheLogIntoTheFile)
{
    execSql(QStringLiteral("insert into t (name,qty) values ('kept',1)"));
    const QString path = dataPath(kAccountDbFile);
    // Reading the main file on its own fails while open: table t, made in SetUp, is still only in
    // the write-ahead log. The result is compared by its "<error>" prefix.
    EXPECT_EQ(valueInFileAlone(path, QStringLiteral("select count(*) from t")).left(7), QStringLiteral("<error>"))
        << "while open, the new table waits in the log";
    // After a checkpoint the file alone holds the table and its one row.
    EXPECT_TRUE(checkpointDatabase());
    EXPECT_EQ(valueInFileAlone(path, QStringLiteral("select count(*) from t")), QStringLiteral("1"));
    // A second row goes back into the log, so only the close below can bring it into the file.
    execSql(QStringLiteral("insert into t (name,qty) values ('second',2)"));
    F_DataModule()->closeAccountDb();
    // Closing must both fold the log in and leave no -wal file beside the database.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_EQ(valueInFileAlone(path, QStringLiteral("select count(*) from t")), QStringLiteral("2"));
}

TEST_F(DboTest, ValuesAreBoundNeverPasted)
{
    // Pasted into the statement text, this value would end the insert and drop t; bound as a
    // parameter, it is stored as plain text.
    const QString evil = QStringLiteral("x'); drop table t; --");
    execSql(QStringLiteral("insert into t (name) values (?)"), {evil});
    // The lookup helpers must bind the value too: the exact text is found as row 1, and t still
    // exists.
    EXPECT_TRUE(existsValue(QStringLiteral("t"), QStringLiteral("name"), evil));
    EXPECT_EQ(getFirstId(QStringLiteral("t"), QStringLiteral("name"), evil), QStringLiteral("1"));
    // No match gives an empty string, not "0".
    EXPECT_EQ(getFirstId(QStringLiteral("t"), QStringLiteral("name"), QStringLiteral("none")), QString());
    EXPECT_TRUE(tableExists(QStringLiteral("t")));
}

TEST_F(DboTest, ErrorsReachTheCaller)
{
    // Both a failing statement and a failing lookup must raise DbError rather than return an empty
    // result.
    EXPECT_THROW(execSql(QStringLiteral("insert into nowhere values (1)")), DbError);
    EXPECT_THROW(getSqlValue(QStringLiteral("select nope from t")), DbError);
    // dropping a missing table says nothing
    EXPECT_NO_THROW(dropTableIfExists(QStringLiteral("jxc_missing")));
}

TEST_F(DboTest, CatalogueProbes)
{
    // Column lookup ignores case, so "QTY" finds qty.
    EXPECT_TRUE(columnExists(QStringLiteral("t"), QStringLiteral("QTY")));
    EXPECT_FALSE(columnExists(QStringLiteral("t"), QStringLiteral("price")));
    // Columns come back in declaration order.
    EXPECT_EQ(tableColumns(QStringLiteral("t")), (QStringList{"id", "name", "qty", "flag"}));
    EXPECT_FALSE(tableExists(QStringLiteral("jxc_goods")));
}

TEST_F(DboTest, TransactionRollsBackUnlessCommitted)
{
    // The second insert throws before commit, so the guard's destructor must undo the first insert
    // as well; the count stays 0.
    try {
        TransactionGuard tx;
        execSql(QStringLiteral("insert into t (name) values ('a')"));
        execSql(QStringLiteral("insert into nowhere values (1)"));
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from t")), QStringLiteral("0"));

    {
        // Nested guards: an inner guard that is not committed undoes only its own work, and one
        // that is committed joins the outer transaction. Only 'kept' and 'nested' remain, in id
        // order.
        TransactionGuard outer;
        execSql(QStringLiteral("insert into t (name) values ('kept')"));
        {
            TransactionGuard inner;
            execSql(QStringLiteral("insert into t (name) values ('dropped')"));
        } // inner rolled back to its savepoint
        {
            TransactionGuard inner;
            execSql(QStringLiteral("insert into t (name) values ('nested')"));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(getSqlValue(QStringLiteral("select group_concat(name,',') from (select name from t order by id)")),
              QStringLiteral("kept,nested"));
}

// No routine may wait for a person while it holds the write lock: a message or question asked
// while any transaction guard is open is handed to the hook (the suites' hook fails the test), one
// asked before or after is not.
TEST_F(DboTest, PromptsInsideAWriteTransactionAreCaught)
{
    // The hook is swapped for one that records texts and is put back at the end, so the suites'
    // failing hook does not end this test.
    QStringList caught;
    const TPromptInTransactionHook previous =
        setPromptInTransactionHook([&caught](const QString& text) { caught << text; });
    // The scripted prompt answers every question and records it, so nothing waits on a person.
    ScriptedPrompt answers;
    PromptScope scope(&answers);
    // Asked before any guard exists, so the hook must not see it.
    askYesNo(QStringLiteral("之前"));
    {
        TransactionGuard outer;
        // A plain message counts too: any prompt inside an open guard reaches the hook.
        showMsg(QStringLiteral("消息"));
        {
            TransactionGuard inner;
            askYesNoDestructive(QStringLiteral("删除"));
            inner.commit();
        }
        // The inner guard has been committed, but the outer one is still open, so this question is
        // still caught.
        askYesNo(QStringLiteral("提问"));
    }
    askYesNo(QStringLiteral("之后"));
    setPromptInTransactionHook(previous);
    EXPECT_EQ(caught, (QStringList{QStringLiteral("消息"), QStringLiteral("删除"), QStringLiteral("提问")}));
    // Four questions: 之前, 删除, 提问 and 之后. The message is not counted, which shows the hook only
    // records prompts and does not suppress them.
    EXPECT_EQ(answers.questions.size(), 4); // the prompts themselves are still asked
    // The outer guard was never committed; its destruction must leave no write transaction open.
    EXPECT_FALSE(writeTransactionOpen());
}

TEST_F(DboTest, SharedQueriesAreOneObjectPerName)
{
    execSql(QStringLiteral("insert into t (name) values ('a'),('b')"));
    // A name maps to one shared object, so two lookups give the same pointer.
    TSharedQuery* q1 = F_DataModule()->query(QStringLiteral("Q_Tempspxf"));
    TSharedQuery* q2 = F_DataModule()->query(QStringLiteral("Q_Tempspxf"));
    EXPECT_EQ(q1, q2);
    // Opening through q1 is visible through q2 because they are the same object; with 'a'
    // excluded, only 'b' is left.
    openQuery(q1, QStringLiteral("select * from t where name<>? order by id"), {QStringLiteral("a")});
    EXPECT_EQ(q2->rowCount(), 1);
    EXPECT_EQ(q2->text(0, QStringLiteral("name")), QStringLiteral("b"));
    execSql(QStringLiteral("insert into t (name) values ('c')"));
    // refresh reruns the same statement with the same bound value: 'b' and the new 'c' pass the
    // filter, giving 2 rows.
    q2->refresh();
    EXPECT_EQ(q1->rowCount(), 2);
    // fixed-text queries come with their text
    EXPECT_EQ(F_DataModule()->query(QStringLiteral("Q_Dw"))->sql(), QStringLiteral("select * from jxc_dw order by id desc"));
}

// Uses the base fixture because DboTest's SetUp would already connect the account file.
TEST_F(ProgramFolderTest, CorruptAccountDatabaseIsFatalAndUntouched)
{
    const QString path = dataPath(kAccountDbFile);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a database at all, just some bytes");
    }
    // The bytes are read before connecting, so the comparison at the end proves the failed connect
    // wrote nothing into the file.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    std::optional<DbError> error;
    try {
        F_DataModule()->connectAccountDb(kAccountDbFile);
        FAIL() << "a corrupt file must not open";
    } catch (const DbError& e) {
        error = e;
    }
    // The fault names the cause and carries the full path of the file.
    EXPECT_EQ(error->fault(), DbFault::NotADatabase);
    EXPECT_EQ(error->file(), path);
    ScriptedPrompt p;
    PromptScope scope(&p);
    // Returns true here, where the message says the program ends; the later DbError and text
    // cases, which return false, keep running.
    EXPECT_TRUE(handleApplicationException(*error));
    ASSERT_EQ(p.messages.size(), 1);
    // says what is wrong with which file and what to do, and that the program ends
    EXPECT_TRUE(p.messages[0].startsWith(QStringLiteral("文件 ") + QDir::toNativeSeparators(path) +
                                         QStringLiteral(" 不是可以识别的数据库文件")))
        << qPrintable(p.messages[0]);
    EXPECT_TRUE(p.messages[0].contains(QStringLiteral("请从备份恢复该文件")));
    EXPECT_TRUE(p.messages[0].endsWith(QStringLiteral("系统将退出！")));
    const QByteArray after = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(before, after);
}

// A database on a disk with no room left: at start SQLite cannot make the log index beside the
// file and says "disk I/O error"; the user is told the disk is full, as once the program runs, and
// the detail says so in Chinese too. A write that finds the disk full is told the same way.
// Needs a small file system of its own (tmpfs, mounted as root); skipped where that is not allowed.
TEST(DiskFullAtStart, IsToldAsAFullDiskNotAsADiskError)
{
    // A 1 MB tmpfs gives a disk that can be filled quickly; mounting needs root, otherwise the
    // test is skipped.
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (geteuid() != 0 || mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "no tmpfs of its own can be mounted here";
    // Lazy detach unmounts even if a file on it is still open when the test leaves early.
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    const QString path = dir.filePath(QStringLiteral("jxc.mdb"));
    {
        // The database is built in WAL mode and its connection closed. The check after this block
        // confirms no -shm file is left, so the next open has to create one on a full disk.
        ScopedSqliteConnection conn(path, QStringLiteral("orv_full_make"));
        ASSERT_TRUE(conn.isOpen()) << qPrintable(conn.error());
        QSqlQuery q(conn.db());
        ASSERT_TRUE(q.exec(QStringLiteral("pragma journal_mode=WAL")));
        ASSERT_TRUE(q.exec(QStringLiteral("create table t (id integer primary key, name text)")));
        ASSERT_TRUE(q.exec(QStringLiteral("insert into t (name) values ('a')")));
    }
    ASSERT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));
    {
        // every block left taken
        QFile filler(dir.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4 KB blocks until a write or flush falls short, taking every free block.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Both the quick and the full open check must report the full disk, not a disk I/O error.
    for (const TOpenCheck check : {TOpenCheck::Quick, TOpenCheck::Full}) {
        std::optional<DbError> error;
        try {
            openSqliteConnection(QStringLiteral("orv_full"), path, {QStringLiteral("t")}, check);
        } catch (const DbError& e) {
            error = e;
        }
        // The named connection is closed before the next round; removeDatabase follows once both
        // rounds are done.
        QSqlDatabase::database(QStringLiteral("orv_full"), false).close();
        ASSERT_TRUE(error.has_value()) << "opened on a full disk";
        EXPECT_EQ(error->fault(), DbFault::DiskFull) << qPrintable(error->message());
        EXPECT_TRUE(error->message().startsWith(QStringLiteral("磁盘空间已满，无法打开数据库文件 ") + QDir::toNativeSeparators(path)))
            << qPrintable(error->message());
        EXPECT_TRUE(error->message().contains(QStringLiteral("详细信息：数据库文件 ") + QDir::toNativeSeparators(path) +
                                              QStringLiteral(" 所在的磁盘只剩 ")))
            << qPrintable(error->message());
        // The English SQLite text must not lead the message.
        EXPECT_FALSE(error->message().contains(QStringLiteral("I/O error"))) << qPrintable(error->message());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("orv_full"));
    // with room again it opens
    QFile::remove(dir.filePath(QStringLiteral("filler")));
    // With the filler gone there is room for the log index, and the same file opens.
    openSqliteConnection(QStringLiteral("orv_full2"), path, {QStringLiteral("t")});
    // and a write that fills the disk is told as a full disk, in Chinese
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("orv_full2"), false));
        try {
            // 400 rows of 2000 characters, each three bytes in UTF-8, come to about 2.4 MB, well
            // past the 1 MB disk, so some insert must fail.
            for (int i = 0; i < 400; ++i)
                runQuery(q, QStringLiteral("insert into t (name) values (?)"), {QString(2000, QChar(0x6EE1))});
            ADD_FAILURE() << "wrote 2.4 MB onto a disk of 1 MB";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::DiskFull) << qPrintable(e.message());
            EXPECT_TRUE(e.message().startsWith(dbFaultText(DbFault::DiskFull) + QStringLiteral("\r\n\r\n详细信息：数据库文件 ")))
                << qPrintable(e.message());
            // None of SQLite's English words may appear, so the detail is given in Chinese too.
            for (const char* english : {"disk", "full", "I/O", "insert"})
                EXPECT_FALSE(e.message().contains(QLatin1String(english))) << qPrintable(e.message());
        }
    }
    QSqlDatabase::database(QStringLiteral("orv_full2"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("orv_full2"));
}

// What SQLite says in English reaches the user in Chinese, with SQLite's text kept as the detail.
TEST(DbErrors, SqliteFaultsAreExplainedInChinese)
{
    // Each case pairs SQLite's raw text with the fault it must map to and a phrase the Chinese
    // message must contain.
    const struct
    {
        const char* raw;
        DbFault fault;
        const char* says;
    } cases[] = {
        {"database is locked Unable to fetch row", DbFault::Busy, "数据库正忙"},
        {"database table is locked", DbFault::Busy, "数据库正忙"},
        {"attempt to write a readonly database Unable to fetch row", DbFault::ReadOnly, "只读"},
        {"database or disk is full Unable to fetch row", DbFault::DiskFull, "磁盘空间已满"},
        {"disk I/O error Unable to fetch row", DbFault::IoError, "磁盘错误（I/O 错误）"},
        {"database disk image is malformed Unable to execute statement", DbFault::Damaged, "数据库文件已损坏"},
        {"file is not a database Unable to execute statement", DbFault::NotADatabase, "不是数据库文件"},
        {"unable to open database file Error opening database", DbFault::Unreadable, "无法打开数据库文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // A newline and a statement are appended, as a real error carries them, to show that the
        // whole raw text is kept as the detail.
        const QString raw = QString::fromLatin1(c.raw) + QStringLiteral("\nupdate jxc_goods set g_kc=0");
        const DbError e(raw);
        EXPECT_EQ(e.fault(), c.fault);
        EXPECT_TRUE(e.message().startsWith(dbFaultText(c.fault))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << qPrintable(e.message());
        // The message ends with the detail label followed by the raw text unchanged.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("详细信息：") + raw)) << qPrintable(e.message());
        // what() gives the same message in UTF-8, so a catch of std::exception shows the same
        // words.
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message());

        ScriptedPrompt p;
        PromptScope scope(&p);
        // These faults return false and are shown once, with case kept.
        EXPECT_FALSE(handleApplicationException(e));
        EXPECT_EQ(p.messages, QStringList{e.message()}) << "shown as it is, not lower-cased";
    }
    // any other error keeps its own words
    const DbError other(QStringLiteral("no such table: jxc_goods"));
    EXPECT_EQ(other.fault(), DbFault::General);
    EXPECT_EQ(other.message(), QStringLiteral("no such table: jxc_goods"));
}

// The same from real failures of statements: the result code decides.
TEST_F(DboTest, FailedStatementsCarryTheirFault)
{
    const QString path = dataPath(kAccountDbFile);
    {
        // The third argument opens the connection read-only, so the insert must fail with the
        // ReadOnly fault.
        ScopedSqliteConnection reader(path, QStringLiteral("reader"), true);
        QSqlQuery q(reader.db());
        try {
            runQuery(q, QStringLiteral("insert into t (name) values ('x')"));
            ADD_FAILURE() << "a read-only connection wrote";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::ReadOnly);
            EXPECT_TRUE(e.message().startsWith(dbFaultText(DbFault::ReadOnly))) << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(QStringLiteral("attempt to write a readonly database")));
        }
    }
    // A 100 ms busy timeout makes the locked write fail quickly; 10000 is set back after the
    // block.
    setSqliteBusyTimeout(100);
    {
        ScopedSqliteConnection other(path, QStringLiteral("other"));
        QSqlQuery q(other.db());
        // begin immediate takes the write lock on the other connection and holds it until the
        // rollback below.
        ASSERT_TRUE(q.exec(QStringLiteral("begin immediate")));
        ScopedSqliteConnection mine(path, QStringLiteral("mine"));
        QSqlQuery w(mine.db());
        try {
            runQuery(w, QStringLiteral("insert into t (name) values ('x')"));
            ADD_FAILURE() << "wrote past another connection's write lock";
        } catch (const DbError& e) {
            // A lock conflict is reported as busy, with SQLite's "database is locked" kept in the
            // message.
            EXPECT_TRUE(e.isBusy());
            EXPECT_TRUE(e.message().contains(QStringLiteral("database is locked")));
        }
        q.exec(QStringLiteral("rollback"));
    }
    setSqliteBusyTimeout(10000);
}

TEST(ApplicationHandler, OtherErrorsAreShownLowerCased)
{
    ScriptedPrompt p;
    PromptScope scope(&p);
    // A plain string, unlike a DbError message, is shown lower-cased, and false means the program
    // goes on.
    EXPECT_FALSE(handleApplicationException(QStringLiteral("No Such Table: JXC_GOODS")));
    EXPECT_EQ(p.messages, QStringList{QStringLiteral("no such table: jxc_goods")});
}

} // namespace

#include "core/common/rounding.h"

TEST(Rounding, HalfAwayFromZeroAfterTheSmallAddition)
{
    struct Case { double v; int n; double want; };
    const Case cases[] = {
        {2.675, 2, 2.68}, {0.125, 2, 0.13}, {-0.125, 2, -0.12}, {2.5, 0, 3}, {-2.5, 0, -2},
        {1234.5, 0, 1235}, {10.0 / 3, 4, 3.3333}, {-1.005, 2, -1.0}, {0.0, 3, 0.0}, {160.05, 2, 160.05},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(roundTo(c.v, c.n), c.want) << c.v << " @" << c.n;
}

#include "core/db/dialect.h"

// A search of the core matches the same rows on either engine: on a server every like of a
// statement goes as ilike, and nothing inside quoted text or another word changes.
TEST(Dialect, ServerSendsLikeAsIlikeOutsideQuotedText)
{
    // Each case pairs a statement with the text that must be sent to the server for it.
    const struct
    {
        const char* sql;
        const char* server;
    } cases[] = {
        {"select * from t where a like ? escape '\\' or b LIKE ?", "select * from t where a ilike ? escape '\\' or b ilike ?"},
        {"select 'like it' from t where a like 'x''like'", "select 'like it' from t where a ilike 'x''like'"},
        {"select \"like\",unlike_col,likely from t where c ilike ?", "select \"like\",unlike_col,likely from t where c ilike ?"},
        {"select a from t where (a like?)", "select a from t where (a ilike?)"},
        {"update t set a=1", "update t set a=1"},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        // For Postgres every LIKE in any case becomes ilike, also before a "?" with no space.
        // Quoted strings, quoted names, other words containing like (unlike_col, likely) and an
        // existing ilike stay as they are. A statement with no like passes through unchanged.
        EXPECT_EQ(engineSql(sql, SqlEngine::Postgres).toStdString(), std::string(c.server));
        // SQLite gets the statement exactly as written.
        EXPECT_EQ(engineSql(sql, SqlEngine::Sqlite), sql);
    }
}
