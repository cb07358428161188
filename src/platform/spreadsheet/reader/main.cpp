// orv_sheetreader: reads the first sheet of one workbook for the program (see ../sheetchild.h).
//   orv_sheetreader read1 <file> <part bytes> <total bytes> <token bytes> <cells> <file bytes>
//                   <cpu seconds> <memory bytes>
// It limits itself first (no core file, CPU seconds, address space), then writes its answer to
// standard output as a QDataStream: 'ORV1', ok, error text, sheet name, rows.
#include "platform/spreadsheet/reader/workbookreader.h"

#include <QDataStream>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ASAN 1
#endif
#endif

namespace {

bool number(const char* text, qint64& out)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!end || *end != '\0' || v <= 0)
        return false;
    out = v;
    return true;
}

void limit(int resource, rlim_t value)
{
    rlimit l{value, value};
    setrlimit(resource, &l);
}

} // namespace

int main(int argc, char** argv)
{
    limit(RLIMIT_CORE, 0);
    TSheetReadLimits limits;
    qint64 cpuSeconds = 0;
    if (argc != 10 || std::strcmp(argv[1], "read1") != 0 || !number(argv[3], limits.maxPartBytes)
        || !number(argv[4], limits.maxTotalBytes) || !number(argv[5], limits.maxTokenBytes)
        || !number(argv[6], limits.maxCells) || !number(argv[7], limits.maxFileBytes) || !number(argv[8], cpuSeconds)
        || !number(argv[9], limits.memoryBytes)) {
        std::fputs("usage: orv_sheetreader read1 FILE PART TOTAL TOKEN CELLS FILEBYTES CPU MEMORY\n", stderr);
        return 2;
    }
    // Past the soft CPU limit the kernel sends SIGXCPU, which ends the process.
    rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds + 1)};
    setrlimit(RLIMIT_CPU, &cpu);
#ifndef ORV_ASAN
    // (AddressSanitizer reserves terabytes of address space for itself: no such limit there.)
    limit(RLIMIT_AS, rlim_t(limits.memoryBytes));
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
    ds << quint32(0x4F525631) << ok << error << sheetName << rows;
    out.flush();
    return ds.status() == QDataStream::Ok ? 0 : 3;
}
