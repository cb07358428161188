// orv_sheetreader: reads the first sheet of one workbook for the program (see ../sheetchild.h).
//   orv_sheetreader read1 FILE [name=value ...]     (the limits, see limitArguments)
// It limits itself first (no core file, CPU seconds, address space), then writes its answer to
// standard output as a QDataStream: 'ORV1', ok, error text, sheet name, its peak resident size
// in KiB (VmHWM), rows.
#include "platform/spreadsheet/reader/workbookreader.h"

#include <QDataStream>
#include <QFile>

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
    try {
        ok = readWorkbookHere(path, rows, &sheetName, &error, limits);
    } catch (const std::bad_alloc&) {
        ok = false;
        rows = QList<QStringList>();
        error = sheetmsg::tooBig(path);
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 3;
    QDataStream ds(&out);
    ds.setVersion(QDataStream::Qt_6_0);
    ds << quint32(0x4F525631) << ok << error << sheetName << peakKb() << rows;
    out.flush();
    return ds.status() == QDataStream::Ok ? 0 : 3;
}
