// orv_sheetreader: reads the first sheet of one workbook for the program (see ../sheetchild.h).
//   orv_sheetreader read1 FILE [name=value ...]     (the limits, see limitArguments)
// It limits itself first (no core file, CPU seconds, address space), then answers on standard
// output in frames (sheetanswer in workbookreader.h): the rows read so far while it reads, then
// whether the workbook was read (or why not) with its sheet name, the rows, and its peak
// resident size in KiB (VmHWM).
#include "platform/spreadsheet/reader/workbookreader.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/resource.h>

namespace {

// The largest resident size of this process since its start (its own, not the program's that
// started it, which getrusage would report while it was larger).
qint64 peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void limit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit l{soft, hard};
    setrlimit(resource, &l);
}

bool g_outputFailed = false;

bool writeAll(const char* data, qint64 size)
{
    while (size > 0 && !g_outputFailed) {
        const ssize_t put = ::write(STDOUT_FILENO, data, size_t(size));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            g_outputFailed = true;
            break;
        }
        data += put;
        size -= put;
    }
    return !g_outputFailed;
}

// One frame: kind, payload length (big-endian), payload.
bool writeFrame(sheetanswer::Frame kind, const QByteArray& payload)
{
    const quint32 n = quint32(payload.size());
    const char head[5] = {char(kind), char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return writeAll(head, sizeof head) && writeAll(payload.constData(), payload.size());
}

template <typename Fill>
bool writeFrame(sheetanswer::Frame kind, Fill fill)
{
    QByteArray payload;
    {
        QDataStream ds(&payload, QIODevice::WriteOnly);
        ds.setVersion(QDataStream::Qt_6_0);
        fill(ds);
    }
    return writeFrame(kind, payload);
}

// The rows in frames of about kRowsFrameBytes, each decoded by the program as it comes.
bool writeRows(const QList<QStringList>& rows)
{
    qsizetype first = 0;
    while (first < rows.size()) {
        qint64 bytes = 0;
        qsizetype last = first;
        while (last < rows.size() && (last == first || bytes < sheetanswer::kRowsFrameBytes)) {
            for (const QString& cell : rows.at(last))
                bytes += 4 + 2 * cell.size();
            ++last;
        }
        const bool ok = writeFrame(sheetanswer::Rows, [&](QDataStream& ds) {
            ds << quint32(last - first);
            for (qsizetype i = first; i < last; ++i)
                ds << rows.at(i);
        });
        if (!ok)
            return false;
        first = last;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    limit(RLIMIT_CORE, 0, 0);
    TSheetReadLimits limits;
    bool usage = argc < 3 || std::strcmp(argv[1], "read1") != 0;
    for (int i = 3; !usage && i < argc; ++i)
        usage = !parseLimitArgument(QByteArray(argv[i]), limits);
    if (usage) {
        std::fputs("usage: orv_sheetreader read1 FILE [name=value ...]\n", stderr);
        return 2;
    }
    // Past the soft CPU limit the kernel sends SIGXCPU, which ends the process.
    const rlim_t cpuSeconds = rlim_t(limits.timeoutMs + 999) / 1000;
    limit(RLIMIT_CPU, cpuSeconds, cpuSeconds + 1);
#ifndef ORV_ASAN
    // (AddressSanitizer reserves terabytes of address space for itself: no such limit there.)
    limit(RLIMIT_AS, rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes));
#endif

    const QString path = QFile::decodeName(argv[2]);
    QList<QStringList> rows;
    QString sheetName;
    QString error;
    bool ok = false;
    // How far the reading is, a few times a second, so the window can show it.
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    const TSheetRowsRead progress = [&](qint64 read) {
        if (sinceProgress.elapsed() < 200)
            return;
        sinceProgress.restart();
        writeFrame(sheetanswer::Progress, [&](QDataStream& ds) { ds << read; });
    };
    try {
        ok = readWorkbookHere(path, rows, &sheetName, &error, limits, progress);
    } catch (const std::bad_alloc&) {
        ok = false;
        rows = QList<QStringList>();
        error = sheetmsg::tooBig(path);
    }
    writeFrame(sheetanswer::Head, [&](QDataStream& ds) { ds << ok << error << sheetName << qint64(rows.size()); });
    writeRows(rows);
    writeFrame(sheetanswer::End, [&](QDataStream& ds) { ds << peakKb(); });
    return g_outputFailed ? 3 : 0;
}
