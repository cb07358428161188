// Hostile files: workbooks and report templates made to crash, exhaust or fool the readers. Every
// one must be refused (or read whole), never crash, hang or half-import. scripts/sanitize.sh
// builds and runs this test with AddressSanitizer and UBSan (./test.sh runs that too).
#include "common/textrows.h"
#include "platform/report/reporttemplate.h"
#include "platform/spreadsheet/reader/workbookreader.h"
#include "platform/spreadsheet/sheetchild.h"
#include "platform/spreadsheet/spreadsheet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace {

#ifdef ORV_ASAN
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

QString corpusDir()
{
    return QStringLiteral(ORV_SOURCE_DIR "/tests/hostile/data/");
}

QString notWorkbook()
{
    return QStringLiteral("不是Excel工作簿");
}

// A workbook past the limits of cells or text is told as too large, not as damaged.
QString tooBig()
{
    return QStringLiteral("数据区域过大");
}

// ---------------------------------------------------------------------------------------------
// Workbooks made while the test runs

const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
const char* kRootRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
const char* kWorkbook =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char* kWorkbookRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/></Relationships>";

const QByteArray kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

// The sheet part of a workbook: head, then `count` copies of `unit`, then tail. It is deflated
// once per distinct piece (a flushed deflate block of the same input is the same bytes), so a
// sheet of gigabytes is written in milliseconds and never held.
struct SheetPart
{
    QByteArray head = kSheetHead;
    QByteArray unit;
    qint64 count = 0;
    QByteArray tail = kSheetTail;
    qint64 statedSize = -1; // the unpacked size the archive states; -1: the true one
    QByteArray sharedStrings; // xl/sharedStrings.xml when set
};

class RawDeflate
{
public:
    RawDeflate() { deflateInit2(&m_z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY); }
    ~RawDeflate() { deflateEnd(&m_z); }

    QByteArray pump(const QByteArray& in, int flush)
    {
        QByteArray out;
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        m_z.avail_in = static_cast<uInt>(in.size());
        char buf[65536];
        do {
            m_z.next_out = reinterpret_cast<Bytef*>(buf);
            m_z.avail_out = sizeof buf;
            deflate(&m_z, flush);
            out.append(buf, static_cast<qsizetype>(sizeof buf - m_z.avail_out));
        } while (m_z.avail_out == 0);
        return out;
    }

private:
    z_stream m_z{};
};

void addPart(zipFile zf, const char* name, const QByteArray& content)
{
    zip_fileinfo zi{};
    ASSERT_EQ(zipOpenNewFileInZip(zf, name, &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, content.constData(), static_cast<unsigned>(content.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
}

void writeWorkbook(const QString& path, const SheetPart& sheet)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    addPart(zf, "[Content_Types].xml", kContentTypes);
    addPart(zf, "_rels/.rels", kRootRels);
    addPart(zf, "xl/workbook.xml", kWorkbook);
    addPart(zf, "xl/_rels/workbook.xml.rels", kWorkbookRels);
    if (!sheet.sharedStrings.isEmpty())
        addPart(zf, "xl/sharedStrings.xml", sheet.sharedStrings);

    RawDeflate z;
    QByteArray head = z.pump(sheet.head, Z_FULL_FLUSH);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(sheet.head.constData()), static_cast<uInt>(sheet.head.size()));
    qint64 size = sheet.head.size();
    // Units in batches of about 1 MiB.
    const qint64 perBatch = sheet.unit.isEmpty() ? 1 : std::max<qint64>(1, (1 << 20) / sheet.unit.size());
    const QByteArray batch = sheet.unit.repeated(perBatch);
    const uLong batchCrc = crc32(0, reinterpret_cast<const Bytef*>(batch.constData()), static_cast<uInt>(batch.size()));
    QByteArray packedBatch = z.pump(batch, Z_FULL_FLUSH);
    const QByteArray again = z.pump(batch, Z_FULL_FLUSH);
    ASSERT_EQ(packedBatch, again) << "a flushed deflate block should repeat";

    zip_fileinfo zi{};
    ASSERT_EQ(zipOpenNewFileInZip2(zf, "xl/worksheets/sheet1.xml", &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zf, head.constData(), static_cast<unsigned>(head.size())), ZIP_OK);
    // After a full flush deflate starts afresh, so every batch packs to the same bytes.
    const qint64 batches = sheet.count / perBatch;
    for (qint64 i = 0; i < batches; ++i) {
        ASSERT_EQ(zipWriteInFileInZip(zf, packedBatch.constData(), static_cast<unsigned>(packedBatch.size())), ZIP_OK);
        crc = crc32_combine(crc, batchCrc, batch.size());
        size += batch.size();
    }
    const QByteArray rest = sheet.unit.repeated(sheet.count - batches * perBatch) + sheet.tail;
    const QByteArray packedRest = z.pump(rest, Z_FINISH);
    ASSERT_EQ(zipWriteInFileInZip(zf, packedRest.constData(), static_cast<unsigned>(packedRest.size())), ZIP_OK);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(rest.constData()), static_cast<uInt>(rest.size()));
    size += rest.size();
    ASSERT_LT(size, qint64(4) << 30);
    ASSERT_EQ(zipCloseFileInZipRaw(zf, static_cast<uLong>(sheet.statedSize >= 0 ? sheet.statedSize : size), crc), ZIP_OK);
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Reads through the reader program and expects a clean refusal: the reader answered (it did not
// die), the message says why and names the file, no rows came back.
void expectRefused(const QString& path, const QString& messagePart, const TSheetReadLimits& limits,
                   TSheetReaderRun* runOut = nullptr)
{
    QList<QStringList> rows{L({"stale"})};
    QString sheet = QStringLiteral("stale");
    QString error;
    TSheetReaderRun run;
    EXPECT_FALSE(readWorkbookInChild(path, rows, &sheet, &error, limits, &run));
    EXPECT_EQ(run.exit, TSheetReaderExit::Answered) << "exit code " << run.exitCode << ", signal " << run.signal;
    EXPECT_TRUE(error.contains(messagePart)) << error.toStdString();
    EXPECT_TRUE(error.contains(QFileInfo(path).fileName())) << error.toStdString();
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(sheet.isEmpty());
    std::cout << "  " << QFileInfo(path).fileName().toStdString() << ": " << run.elapsedMs << " ms, " << run.cpuSeconds
              << " s CPU, " << run.peakKb / 1024 << " MB\n";
    if (runOut)
        *runOut = run;
}

// ---------------------------------------------------------------------------------------------
// The corpus

TEST(HostileWorkbooks, EveryFileOfTheCorpusIsRefusedInProcessAndByTheReader)
{
    const QStringList files = QDir(corpusDir()).entryList({QStringLiteral("*.xls"), QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 25) << "run tests/hostile/data/make_corpus.py";
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = corpusDir() + name;
        const QString expected = name == QLatin1String("password.xls") ? QStringLiteral("密码") : notWorkbook();
        // In this process: under the sanitizers every read of the reading code is checked.
        QList<QStringList> rows{L({"stale"})};
        QString error;
        EXPECT_FALSE(readWorkbookHere(path, rows, nullptr, &error));
        EXPECT_TRUE(error.contains(expected)) << error.toStdString();
        EXPECT_TRUE(rows.isEmpty());
        // Through the reader program, as the program reads: refused by the reader, not by its death.
        expectRefused(path, expected, TSheetReadLimits());
    }
}

// Bombs refused before they are unpacked, in a few milliseconds and a few MB. One past the size or
// packing limit is told as too large (a real sheet may be), one whose part lies about its size as
// damaged.
TEST(HostileWorkbooks, BombsAreRefusedAtOnceInLittleMemory)
{
    struct Case
    {
        const char* name;
        QByteArray unit;
        qint64 count;
        qint64 statedSize;
        QString says;
    };
    const QList<Case> cases = {
        // A sheet of 1.5 GiB of blanks packed into 1.5 MB (which once took 49 s and 7.7 GB to
        // refuse, unpacked whole), refused now from the size its archive states.
        {"bomb.xlsx", QByteArray(1024, ' '), 1536LL * 1024, -1, tooBig()},
        // 240 MB of empty elements in 240 KB: within the size limit, but packed like a bomb (it
        // would take seconds to parse).
        {"elements.xlsx", "<x/>", 60'000'000, -1, tooBig()},
        // 600 MiB stated as 1000 bytes: minizip unpacks no more than stated, and the part then
        // ends cut short with a wrong checksum.
        {"liar.xlsx", QByteArray(1024, ' '), 600 * 1024, 1000, notWorkbook()},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        SheetPart part;
        part.unit = c.unit;
        part.count = c.count;
        part.statedSize = c.statedSize;
        writeWorkbook(path, part);
        ASSERT_LT(QFileInfo(path).size(), 3 * 1024 * 1024);
        TSheetReaderRun run;
        expectRefused(path, c.says, TSheetReadLimits(), &run);
        EXPECT_LT(run.cpuSeconds, 2.0);
        EXPECT_LT(run.elapsedMs, 20000); // generous: a loaded machine
        if (!kSanitized) {
            EXPECT_LT(run.peakKb, 200 * 1024);
        }
    }
}

// Bombs that state their true size under the limit, and (for the test) are let past the packing
// ratio: unpacked in pieces, they stop at the first stretch of maxTokenBytes without a complete
// XML token.
TEST(HostileWorkbooks, BlanksAndEndlessTextsStopEarly)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        QByteArray head;
        QByteArray unit;
        QByteArray tail;
    };
    const QByteArray sheetHead = kSheetHead;
    const QList<Case> cases = {
        {"blanks.xlsx", sheetHead, QByteArray(1024, ' '), kSheetTail},
        {"text.xlsx", sheetHead + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>", QByteArray(1024, 'x'), "</v></c></row>" + kSheetTail},
        {"attribute.xlsx", sheetHead + "<row r=\"1\" x=\"", QByteArray(1024, 'x'), "\"/>" + kSheetTail},
        {"comment.xlsx", sheetHead + "<!--", QByteArray(1024, 'x'), "-->" + kSheetTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        SheetPart part;
        part.head = c.head;
        part.unit = c.unit;
        part.count = 200 * 1024; // 200 MiB: within the 256 MiB a part may state
        part.tail = c.tail;
        writeWorkbook(path, part);
        TSheetReadLimits limits;
        limits.maxRatio = 1'000'000'000;
        TSheetReaderRun run;
        expectRefused(path, notWorkbook(), limits, &run);
        EXPECT_LT(run.elapsedMs, 20000);
        if (!kSanitized) {
            EXPECT_LT(run.cpuSeconds, 2.0);
            EXPECT_LT(run.peakKb, 200 * 1024);
        }
    }
}

// A sheet past the unpacked size of a part, of all parts, or the packing ratio is a real workbook
// too large to read: told as such, as a sheet past the cell or text limit is, in process and by the
// reader program. Its shared strings past the size limit likewise.
TEST(HostileWorkbooks, TheUnpackedSizeAndPackingLimitsHoldAndAreToldTooLarge)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.xlsx"));
    SheetPart part;
    part.unit = "<row><c><v>1</v></c></row>";
    part.count = 40000; // about 1 MB of XML, packed some 300 times
    writeWorkbook(path, part);
    QList<QStringList> rows;
    QString error;
    ASSERT_TRUE(readWorkbookHere(path, rows, nullptr, &error, TSheetReadLimits())) << error.toStdString();
    EXPECT_EQ(rows.size(), 40000);

    const QString strings = dir.filePath(QStringLiteral("strings.xlsx"));
    SheetPart withStrings;
    withStrings.sharedStrings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>"
        + QByteArray(600 * 1024, 'x') + "</t></si></sst>";
    withStrings.unit = "<row><c t=\"s\"><v>0</v></c></row>";
    withStrings.count = 1;
    writeWorkbook(strings, withStrings);
    ASSERT_TRUE(readWorkbookHere(strings, rows, nullptr, &error, TSheetReadLimits())) << error.toStdString();

    const struct
    {
        const char* what;
        const QString* file;
        std::function<void(TSheetReadLimits&)> lower;
    } cases[] = {
        {"a part's size", &path, [](TSheetReadLimits& l) { l.maxPartBytes = 512 * 1024; }},
        {"all parts' size", &path, [](TSheetReadLimits& l) { l.maxTotalBytes = 512 * 1024; }},
        {"the packing", &path,
         [](TSheetReadLimits& l) {
             l.ratioFloorBytes = 512 * 1024;
             l.maxRatio = 20;
         }},
        {"the shared strings' size", &strings, [](TSheetReadLimits& l) { l.maxPartBytes = 512 * 1024; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TSheetReadLimits limits;
        c.lower(limits);
        rows = {L({"stale"})};
        EXPECT_FALSE(readWorkbookHere(*c.file, rows, nullptr, &error, limits));
        EXPECT_TRUE(error.contains(tooBig())) << error.toStdString();
        EXPECT_FALSE(error.contains(notWorkbook())) << error.toStdString();
        EXPECT_TRUE(rows.isEmpty());
        expectRefused(*c.file, tooBig(), limits);
    }
}

TEST(HostileWorkbooks, MoreCellsThanTheLimitAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cells.xlsx"));
    SheetPart part;
    part.head = kSheetHead + "<row r=\"1\">";
    part.unit = "<c t=\"b\"><v>1</v></c>";
    part.count = 1000;
    part.tail = "</row>" + kSheetTail;
    writeWorkbook(path, part);
    TSheetReadLimits limits;
    limits.maxCells = 1000;
    QList<QStringList> rows;
    QString error;
    ASSERT_TRUE(readWorkbookHere(path, rows, nullptr, &error, limits)) << error.toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().size(), 1000);
    limits.maxCells = 999;
    EXPECT_FALSE(readWorkbookHere(path, rows, nullptr, &error, limits));
    EXPECT_TRUE(error.contains(tooBig())) << error.toStdString();
    EXPECT_FALSE(error.contains(notWorkbook())) << error.toStdString();
    expectRefused(path, tooBig(), limits);
}

// A sheet whose cells all use one shared string of 32767 characters: the workbook is small and
// so is the reader (the string is held once), but every cell is a copy of its own in the answer.
void writeSharedStringSheet(const QString& path, int cells)
{
    SheetPart part;
    part.sharedStrings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>"
        + QByteArray(32767, 'x') + "</t></si></sst>";
    part.unit = "<row><c t=\"s\"><v>0</v></c></row>";
    part.count = cells;
    writeWorkbook(path, part);
}

// How much memory the program itself takes to read a workbook through the reader: measured in a
// child process of the test, so the test's own earlier peaks do not count.
struct CallerRead
{
    bool ok = true;
    qint64 peakKb = -1;
    QString error;
};

CallerRead readInFork(const QString& path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        QList<QStringList> rows;
        QString error;
        const bool ok = readWorkbookInChild(path, rows, nullptr, &error, TSheetReadLimits());
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const QByteArray answer = QByteArray::number(ok ? 1 : 0) + ' ' + QByteArray::number(qint64(usage.ru_maxrss)) + ' '
            + error.toUtf8();
        (void)!::write(fds[1], answer.constData(), size_t(answer.size()));
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray answer;
    char buf[4096];
    ssize_t got;
    while ((got = ::read(fds[0], buf, sizeof buf)) > 0)
        answer.append(buf, got);
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const QList<QByteArray> parts = answer.split(' ');
    CallerRead r;
    r.ok = parts.value(0) == "1";
    r.peakKb = parts.value(1).toLongLong();
    r.error = QString::fromUtf8(answer.mid(parts.value(0).size() + parts.value(1).size() + 2));
    return r;
}

TEST(HostileWorkbooks, OneLongSharedStringInEveryCellIsRefusedInLittleMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("amplify.xlsx"));
    writeSharedStringSheet(path, 30000); // about a thousand million characters as cells
    ASSERT_LT(QFileInfo(path).size(), 200 * 1024);
    // in this process (under the sanitizers) and through the reader program
    QList<QStringList> rows;
    QString error;
    EXPECT_FALSE(readWorkbookHere(path, rows, nullptr, &error));
    EXPECT_TRUE(error.contains(tooBig())) << error.toStdString();
    TSheetReaderRun run;
    expectRefused(path, tooBig(), TSheetReadLimits(), &run);
    EXPECT_LT(run.elapsedMs, 20000);
    // the program that asked stays small
    const CallerRead caller = readInFork(path);
    EXPECT_FALSE(caller.ok);
    EXPECT_TRUE(caller.error.contains(tooBig())) << caller.error.toStdString();
    std::cout << "  caller peak: " << caller.peakKb / 1024 << " MB\n";
    if (!kSanitized) {
        EXPECT_GT(caller.peakKb, 0);
        EXPECT_LT(caller.peakKb, 200 * 1024);
        EXPECT_LT(run.peakKb, 200 * 1024);
    }
}

TEST(HostileWorkbooks, TheTextLimitCountsEverySharedStringCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hundred.xlsx"));
    writeSharedStringSheet(path, 100);
    struct Case
    {
        qint64 maxTextChars;
        bool reads;
    };
    for (const Case c : {Case{32767LL * 100, true}, Case{32767LL * 100 - 1, false}}) {
        SCOPED_TRACE(c.maxTextChars);
        TSheetReadLimits limits;
        limits.maxTextChars = c.maxTextChars;
        QList<QStringList> rows;
        QString error;
        EXPECT_EQ(readWorkbookHere(path, rows, nullptr, &error, limits), c.reads) << error.toStdString();
        if (c.reads) {
            ASSERT_TRUE(readWorkbookInChild(path, rows, nullptr, &error, limits)) << error.toStdString();
            ASSERT_EQ(rows.size(), 100);
            EXPECT_EQ(rows.last().value(0), QString(32767, QLatin1Char('x')));
        } else {
            expectRefused(path, tooBig(), limits);
        }
    }
}

// The caller is told the rows read so far while the reader works, and can stop it at any time:
// a FIFO that no one ever writes keeps the reader waiting until it is ended.
TEST(HostileWorkbooks, TheReadingReportsRowsAndCanBeStopped)
{
    QTemporaryDir dir;
    const QString many = dir.filePath(QStringLiteral("many.xlsx"));
    SheetPart part;
    part.unit = "<row><c><v>1</v></c></row>";
    part.count = 40000;
    writeWorkbook(many, part);
    QList<qint64> told;
    QList<QStringList> rows;
    QString error;
    TSheetReaderRun run;
    ASSERT_TRUE(readWorkbookInChild(many, rows, nullptr, &error, TSheetReadLimits(), &run, [&](qint64 n) {
        told << n;
        return true;
    })) << error.toStdString();
    EXPECT_EQ(rows.size(), 40000);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.first(), 0);
    EXPECT_EQ(told.last(), 40000);
    EXPECT_TRUE(std::is_sorted(told.cbegin(), told.cend()));

    const QString fifo = dir.filePath(QStringLiteral("never.xlsx"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    int calls = 0;
    rows = {L({"stale"})};
    EXPECT_FALSE(readWorkbookInChild(fifo, rows, nullptr, &error, TSheetReadLimits(), &run, [&](qint64) {
        ++calls;
        return clock.elapsed() < 500;
    }));
    EXPECT_EQ(run.exit, TSheetReaderExit::Cancelled);
    EXPECT_EQ(run.signal, SIGKILL);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_GE(calls, 4); // at least every 100 ms
    EXPECT_LT(clock.elapsed(), 3000);
}

// ---------------------------------------------------------------------------------------------
// Damaged files: refused, or read whole; never a part of the sheet without a word.

TSheetData table301()
{
    TSheetData d;
    d.columns = {{QStringLiteral("编号"), 10, QString(), false},
                 {QStringLiteral("名称"), 20, QString(), false},
                 {QStringLiteral("数量"), 10, QString(), false},
                 {QStringLiteral("日期"), 12, QString(), true}};
    for (int i = 0; i < 301; ++i)
        d.rows.append({QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("商品名称%1").arg(i), i * 1.5 + 0.25,
                       QStringLiteral("2024-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))});
    return d;
}

// The same limits hold for an .xls, and are told the same way.
TEST(HostileWorkbooks, AnXlsPastTheCellOrTextLimitIsToldTooLarge)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.xls"));
    const TSheetData table = table301(); // 301 rows of 4 columns and the header row
    QString error;
    ASSERT_TRUE(writeWorkbook(path, TWorkbookKind::Xls, table, &error)) << error.toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(readWorkbookHere(path, rows, nullptr, &error, TSheetReadLimits())) << error.toStdString();
    TSheetReadLimits fewCells;
    fewCells.maxCells = 1000;
    TSheetReadLimits littleText;
    littleText.maxTextChars = 2000;
    for (const TSheetReadLimits& limits : {fewCells, littleText}) {
        EXPECT_FALSE(readWorkbookHere(path, rows, nullptr, &error, limits));
        EXPECT_TRUE(error.contains(tooBig())) << error.toStdString();
        expectRefused(path, tooBig(), limits);
    }
}

void flipBytesAndRead(TWorkbookKind kind, int seeds)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(kind == TWorkbookKind::Xls ? QStringLiteral("t.xls") : QStringLiteral("t.xlsx"));
    QString error;
    ASSERT_TRUE(writeWorkbook(original, kind, table301(), &error)) << error.toStdString();
    const QByteArray bytes = fileBytes(original);
    const QString damaged = dir.filePath(kind == TWorkbookKind::Xls ? QStringLiteral("damaged.xls") : QStringLiteral("damaged.xlsx"));
    int refused = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        QRandomGenerator rnd(seed);
        QByteArray b = bytes;
        for (int i = 0; i < 20; ++i)
            b[rnd.bounded(b.size())] ^= static_cast<char>(1 + rnd.bounded(255));
        writeBytes(damaged, b);
        QList<QStringList> rows;
        TSheetReaderRun run;
        const bool ok = readWorkbookInChild(damaged, rows, nullptr, &error, TSheetReadLimits(), &run);
        EXPECT_EQ(run.exit, TSheetReaderExit::Answered) << "seed " << seed << ": exit " << run.exitCode << ", signal " << run.signal;
        if (ok) {
            EXPECT_EQ(rows.size(), 302) << "seed " << seed << ": a damaged workbook read in part";
        } else {
            ++refused;
        }
    }
    EXPECT_GT(refused, seeds / 2);
}

TEST(HostileWorkbooks, AnXlsWithFlippedBytesIsNeverReadInPart)
{
    flipBytesAndRead(TWorkbookKind::Xls, 150);
}

TEST(HostileWorkbooks, AnXlsxWithFlippedBytesIsNeverReadInPart)
{
    flipBytesAndRead(TWorkbookKind::Xlsx, 60);
}

// ---------------------------------------------------------------------------------------------
// The reader process: whatever happens to it, the program gets a refused workbook.

class FakeReader : public ::testing::Test
{
protected:
    void SetUp() override { setSheetReaderProgram(QStringLiteral(ORV_FAKE_READER)); }
    void TearDown() override { setSheetReaderProgram(QString()); }
    QTemporaryDir m_dir;

    QString workbook(const char* mode)
    {
        const QString path = m_dir.filePath(QString::fromUtf8(mode) + QStringLiteral(".xls"));
        writeBytes(path, mode);
        return path;
    }
};

TEST_F(FakeReader, AReaderThatDiesOrTalksNonsenseIsARefusedWorkbook)
{
    for (const char* mode : {"crash", "abort", "garbage", "exit", "silent"}) {
        SCOPED_TRACE(mode);
        const QString path = workbook(mode);
        QList<QStringList> rows{L({"stale"})};
        QString error;
        TSheetReaderRun run;
        EXPECT_FALSE(readWorkbookInChild(path, rows, nullptr, &error, TSheetReadLimits(), &run));
        EXPECT_EQ(run.exit, TSheetReaderExit::Crashed);
        EXPECT_TRUE(error.contains(notWorkbook())) << error.toStdString();
        EXPECT_TRUE(rows.isEmpty());
        // and through the public reading the importers use
        TSheetTable t;
        EXPECT_FALSE(readFirstSheet(path, t, &error));
        EXPECT_TRUE(error.contains(notWorkbook())) << error.toStdString();
    }
}

TEST_F(FakeReader, AReaderThatHangsIsEndedAtTheTimeLimit)
{
    TSheetReadLimits limits;
    limits.timeoutMs = 1500;
    for (const char* mode : {"hang", "linger"}) {
        SCOPED_TRACE(mode);
        QList<QStringList> rows;
        QString error;
        TSheetReaderRun run;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(readWorkbookInChild(workbook(mode), rows, nullptr, &error, limits, &run));
        EXPECT_EQ(run.exit, TSheetReaderExit::TimedOut);
        EXPECT_EQ(run.signal, SIGKILL);
        EXPECT_TRUE(error.contains(QStringLiteral("读取时间过长"))) << error.toStdString();
        EXPECT_GE(clock.elapsed(), 1400);
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

TEST(HostileWorkbooks, AMissingReaderProgramIsNamed)
{
    setSheetReaderProgram(QStringLiteral("/nonexistent/orv_sheetreader"));
    TSheetTable t;
    QString error;
    EXPECT_FALSE(readFirstSheet(QStringLiteral(ORV_SOURCE_DIR "/tests/spreadsheet/data/goods.xlsx"), t, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("orv_sheetreader"))) << error.toStdString();
    setSheetReaderProgram(QString());
    EXPECT_TRUE(readFirstSheet(QStringLiteral(ORV_SOURCE_DIR "/tests/spreadsheet/data/goods.xlsx"), t, &error)) << error.toStdString();
}

// The reader's own memory limit: a workbook needing more than it may have is refused, and the
// program goes on.
TEST(HostileWorkbooks, AReaderOutOfMemoryIsARefusedWorkbook)
{
    if (kSanitized)
        GTEST_SKIP() << "AddressSanitizer's reader runs without an address-space limit";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    SheetPart part;
    part.unit = "<row><c t=\"inlineStr\"><is><t>" + QByteArray(200, 'x') + "</t></is></c></row>";
    part.count = 400000; // 80 MB of text; as strings twice that, and more
    writeWorkbook(path, part);
    TSheetReadLimits limits;
    limits.maxRatio = 1'000'000; // the text repeats: it packs far better than a real sheet
    limits.maxTextChars = 1'000'000'000; // the memory limit is what is tried here
    const TSheetReadLimits usual = limits;
    limits.memoryBytes = 192LL * 1024 * 1024;
    QList<QStringList> rows;
    QString error;
    TSheetReaderRun run;
    EXPECT_FALSE(readWorkbookInChild(path, rows, nullptr, &error, limits, &run));
    EXPECT_NE(run.exit, TSheetReaderExit::TimedOut);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(rows.isEmpty());
    // with the usual limits it reads
    EXPECT_TRUE(readWorkbookInChild(path, rows, nullptr, &error, usual, &run)) << error.toStdString();
    EXPECT_EQ(rows.size(), 400000);
}

// ---------------------------------------------------------------------------------------------
// Report templates: the other reader of files from outside.

TEST(HostileTemplates, HostileTemplatesAreRefusedWithoutHarm)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report version=\"1\">\n";
    QByteArray deep = head;
    for (int i = 0; i < 20000; ++i)
        deep += "<Bands>";
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE Report [\n<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n";
    for (int i = 1; i < 12; ++i)
        laughs += QByteArray("<!ENTITY ") + char('a' + i) + " \"" + QByteArray("&").append(char('a' + i - 1)).append(';').repeated(10) + "\">\n";
    laughs += "]>\n<Report version=\"1\" title=\"&l;\"/>";
    const QList<QPair<const char*, QByteArray>> cases = {
        {"nested without end", deep},
        {"entity expansion", laughs},
        {"huge number", head + "<Page paper=\"custom\" width=\"1e400\" height=\"1e308\"/>\n</Report>"},
        {"not a number", head + "<Page paper=\"custom\" width=\"nan\" height=\"inf\"/>\n</Report>"},
        {"huge integer", head + "<Bands>\n<LabelData dataSet=\"a\" columns=\"99999999999999999999\" rows=\"-2147483648\" labelWidth=\"10\" labelHeight=\"10\"/>\n</Bands>\n</Report>"},
        {"broken utf-8", head + "<Bands>\n<Summary height=\"5\"><Text>\xff\xfe\xc0\x80</Text></Summary>\n</Bands>\n</Report>"},
        {"nul bytes", head + QByteArray(64, '\0') + "</Report>"},
        {"half a utf-16 file", QByteArray("\xff\xfe<\0R\0e\0p\0o", 11)},
        {"cut inside a name", head + "<Bands>\n<Summ"},
    };
    for (const auto& [name, xml] : cases) {
        TRptTemplate t;
        QString error;
        EXPECT_FALSE(parseTemplate(xml, &t, &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
    // Big but sound: read whole.
    QByteArray many = head + "<DataSets><DataSet name=\"a\"/></DataSets>\n<Bands>\n<MasterData height=\"5\" dataSet=\"a\">";
    for (int i = 0; i < 20000; ++i)
        many += "<Text x=\"1\" y=\"1\" w=\"5\" h=\"5\">[a]</Text>";
    many += "</MasterData>\n</Bands>\n</Report>";
    TRptTemplate t;
    QString error;
    ASSERT_TRUE(parseTemplate(many, &t, &error)) << error.toStdString();
    EXPECT_EQ(t.dataBand()->objects.size(), 20000);
}

} // namespace
