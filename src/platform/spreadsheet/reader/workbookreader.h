#pragma once
// Reading the first sheet of a workbook in this process. The program never calls this itself:
// it runs the reader program orv_sheetreader (reader/main.cpp), which calls it, so that a file
// made to crash or exhaust the reader costs a child process and not the window (see
// ../sheetchild.h). Tests call it directly to run the reading code under the sanitizers.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// ORV_ASAN: built with AddressSanitizer, which reserves terabytes of address space for itself, so
// the reader runs without an address-space limit there.
#if defined(__SANITIZE_ADDRESS__)
#define ORV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ASAN 1
#endif
#endif

// Bounds on the work one workbook may cause; none is near what a real import needs. Past the
// unpacked size or packing of the sheet's parts, its cells or its text, the workbook is refused as
// too large (sheetmsg::tooBig); past the others as unreadable.
struct TSheetReadLimits
{
    // .xlsx: unpacked bytes of one part, and of all parts read together. A part whose stated
    // size is past the limit is refused before any of it is unpacked.
    qint64 maxPartBytes = 256LL * 1024 * 1024;
    qint64 maxTotalBytes = 512LL * 1024 * 1024;
    // .xlsx: a part stated to unpack past ratioFloorBytes may unpack to at most maxRatio times
    // its packed size (real sheets pack 5 to 50 times; a bomb a thousand), so the work a part
    // can cause stays in proportion to the file.
    qint64 ratioFloorBytes = 16LL * 1024 * 1024;
    qint64 maxRatio = 200;
    // .xlsx: unpacked bytes that may go by without one complete XML token (the longest a real
    // token gets is a cell text of 32767 characters); stops a run of blanks or one endless text.
    qint64 maxTokenBytes = 2LL * 1024 * 1024;
    // Cells of the sheet (every <c> element of an .xlsx, every cell record of an .xls) and
    // shared strings.
    qint64 maxCells = 8'000'000;
    // Characters of all cell texts together, a shared string counted at every cell that uses it:
    // a small workbook whose one long shared string fills every cell would otherwise come back
    // as gigabytes of text.
    qint64 maxTextChars = 64LL * 1024 * 1024;
    // .xls: the file is checked whole in memory.
    qint64 maxFileBytes = 256LL * 1024 * 1024;
    // The reader process: wall clock, CPU seconds follow it, and address space.
    int timeoutMs = 120'000;
    qint64 memoryBytes = 4LL * 1024 * 1024 * 1024;
};

// The limits as arguments of the reader program ("name=value" each), and back.
QList<QByteArray> limitArguments(const TSheetReadLimits& limits);
bool parseLimitArgument(const QByteArray& argument, TSheetReadLimits& limits);

// Told, while a sheet is read, how many of its rows holding a value were read so far.
using TSheetRowsRead = std::function<void(qint64 rows)>;

// Reads every row of the first sheet (see readFirstSheetRows in spreadsheet.h). A workbook
// that cannot be read whole is refused with the message *error; rows are then empty.
bool readWorkbookHere(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error,
                      const TSheetReadLimits& limits = TSheetReadLimits(), const TSheetRowsRead& rowsRead = {});

namespace sheettext {
// Number formats that show dates or times: the built-in ones by number, custom ones by code.
bool isBuiltinDateFormat(int id);
bool isDateFormatCode(const QString& code);
} // namespace sheettext

// The reader program's answer on its standard output: frames, each a kind byte, the payload's
// length (quint32, big-endian) and the payload (QDataStream, Qt 6.0). The rows go in frames of
// their own, so that the program decodes them as they come and never holds the answer whole.
namespace sheetanswer {
enum Frame : quint8
{
    Progress = 'P', // qint64: rows holding a value read so far (while reading)
    Head = 'A',     // bool ok, QString error, QString sheet name, qint64 rows to follow
    Rows = 'R',     // quint32 n, then n QStringList
    End = 'E',      // qint64: the reader's peak resident size in KiB (VmHWM), -1 unknown
};
// Rows of one frame are gathered up to about this many bytes.
inline constexpr qint64 kRowsFrameBytes = 1 << 20;
} // namespace sheetanswer

// The messages of a refused workbook, shared by the reader and the program that runs it.
namespace sheetmsg {
QString notWorkbook(const QString& path);   // not a workbook, or damaged (also: past a token, file or process limit)
QString tooBig(const QString& path);        // the first sheet is too big to read (its parts, cells or text)
QString noSheet(const QString& path);
QString password(const QString& path);
QString cannotOpen(const QString& path, bool exists);
QString timedOut(const QString& path);
QString noReader(const QString& path, const QString& program);
QString cancelled(const QString& path);      // the user stopped the reading
} // namespace sheetmsg
