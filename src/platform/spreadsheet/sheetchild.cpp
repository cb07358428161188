// Running orv_sheetreader for one workbook: spawned with its limits on the command line, its
// answer read from a pipe within the wall-clock limit, ended when it overstays.
#include "platform/spreadsheet/sheetchild.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

QMutex g_mutex;
QString g_program;
TSheetReadLimits g_limits;

// The answer of a reader is the table it read; past this much it is not believed.
constexpr qint64 kMaxAnswerBytes = 2LL * 1024 * 1024 * 1024;

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

} // namespace

QString sheetReaderProgram()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_program.isEmpty())
            return g_program;
    }
    return executableFolder() + QStringLiteral("/orv_sheetreader");
}

void setSheetReaderProgram(const QString& program)
{
    QMutexLocker lock(&g_mutex);
    g_program = program;
}

TSheetReadLimits sheetReadLimits()
{
    QMutexLocker lock(&g_mutex);
    return g_limits;
}

void setSheetReadLimits(const TSheetReadLimits& limits)
{
    QMutexLocker lock(&g_mutex);
    g_limits = limits;
}

bool readWorkbookInChild(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error,
                         const TSheetReadLimits& limits, TSheetReaderRun* runOut)
{
    TSheetReaderRun localRun;
    TSheetReaderRun& run = runOut ? *runOut : localRun;
    run = TSheetReaderRun();
    QString dummy;
    if (!error)
        error = &dummy;
    rows.clear();
    if (sheetName)
        sheetName->clear();
    // Asked without opening the file: a user may pick a database this program holds, and on
    // Linux closing any descriptor of a file drops this process's locks on it.
    if (::access(QFile::encodeName(path).constData(), R_OK) != 0 || QFileInfo(path).isDir()) {
        *error = sheetmsg::cannotOpen(path, QFileInfo::exists(path));
        return false;
    }
    const QString program = sheetReaderProgram();
    if (!QFileInfo(program).isExecutable()) {
        *error = sheetmsg::noReader(path, QFileInfo(program).fileName());
        return false;
    }

    QList<QByteArray> args = {QFile::encodeName(program), "read1", QFile::encodeName(path)};
    args << limitArguments(limits);
    QList<char*> argv;
    for (QByteArray& a : args)
        argv << a.data();
    argv << nullptr;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = sheetmsg::noReader(path, QFileInfo(program).fileName());
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    QElapsedTimer clock;
    clock.start();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv.first(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        *error = sheetmsg::noReader(path, QFileInfo(program).fileName());
        return false;
    }

    QByteArray answer;
    bool timedOut = false;
    bool tooLong = false;
    char buf[65536];
    for (;;) {
        const qint64 left = limits.timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break;
        answer.append(buf, got);
        if (answer.size() > kMaxAnswerBytes) {
            tooLong = true;
            break;
        }
    }
    ::close(fds[0]);
    if (timedOut || tooLong)
        ::kill(pid, SIGKILL);
    // A reader that closed its output may still not end: it gets the rest of its time.
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (done == 0 && clock.elapsed() > limits.timeoutMs && !timedOut) {
            timedOut = true;
            ::kill(pid, SIGKILL);
        }
        if (done == 0)
            ::usleep(2000);
    }
    run.elapsedMs = clock.elapsed();
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    run.peakKb = usage.ru_maxrss;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);

    if (timedOut) {
        run.exit = TSheetReaderExit::TimedOut;
        *error = sheetmsg::timedOut(path);
        return false;
    }
    bool ok = false;
    QString readError;
    QString readName;
    QList<QStringList> readRows;
    bool answered = false;
    if (!tooLong && run.exitCode == 0) {
        QDataStream ds(answer);
        ds.setVersion(QDataStream::Qt_6_0);
        quint32 magic = 0;
        qint64 peak = -1;
        ds >> magic >> ok >> readError >> readName >> peak >> readRows;
        if (peak > 0)
            run.peakKb = peak;
        answered = magic == 0x4F525631 && ds.status() == QDataStream::Ok && ds.atEnd()
            && (ok || !readError.isEmpty());
    }
    if (!answered) {
        run.exit = TSheetReaderExit::Crashed;
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    run.exit = TSheetReaderExit::Answered;
    if (!ok) {
        *error = readError;
        return false;
    }
    rows = std::move(readRows);
    if (sheetName)
        *sheetName = readName;
    return true;
}
