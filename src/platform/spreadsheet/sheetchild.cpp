// Running orv_sheetreader for one workbook: spawned with its limits on the command line, its
// answer read from a pipe within the wall-clock limit and decoded as it comes, ended when it
// overstays, answers too much or the caller stops it.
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

// environ is handed to posix_spawn so the reader inherits this process's environment.
extern char** environ;

namespace {

// g_mutex guards both settings below, so the getters and setters may be called from different
// threads.
QMutex g_mutex;
QString g_program;
TSheetReadLimits g_limits;

// The reader's answer as it comes through the pipe: every complete frame is decoded at once and
// its bytes let go, so the program holds the rows read and at most one frame more. An answer out
// of order, cut short or not decodable is garbled; one whose texts pass the limit is refused.
class AnswerStream
{
public:
    // QDataStream stores each character in two bytes, hence 2 * maxTextChars. A declared frame
    // length above m_maxFrame marks the answer garbled before any of it is buffered.
    explicit AnswerStream(qint64 maxTextChars)
        : m_maxChars(maxTextChars),
          // the rows of one frame are at least one row, whose texts are within the limit
          m_maxFrame(2 * maxTextChars + 4 * 16384 + 65536)
    {
    }

    enum class State
    {
        Reading,
        Ended,    // the whole answer came
        Garbled,
        TooMuch,  // the texts passed the limit
    };

    // A frame is a one-byte kind and a four-byte big-endian length, then the payload. The header
    // bytes 03 00 00 01 00 announce a 256-byte payload of kind 3. If fewer than 261 bytes are
    // buffered, the loop waits for the next read.
    void take(const char* data, qsizetype size)
    {
        if (m_state != State::Reading) {
            if (m_state == State::Ended && size > 0)
                m_state = State::Garbled; // nothing may follow the end
            return;
        }
        m_buf.append(data, size);
        qsizetype pos = 0;
        while (m_state == State::Reading && m_buf.size() - pos >= 5) {
            const auto* p = reinterpret_cast<const uchar*>(m_buf.constData() + pos);
            const quint8 kind = p[0];
            const qint64 length = (qint64(p[1]) << 24) | (qint64(p[2]) << 16) | (qint64(p[3]) << 8) | qint64(p[4]);
            if (length > m_maxFrame) {
                m_state = State::Garbled;
                break;
            }
            if (m_buf.size() - pos - 5 < length)
                break;
            // fromRawData does not copy, so each frame is decoded before m_buf is trimmed below.
            frame(kind, QByteArray::fromRawData(m_buf.constData() + pos + 5, qsizetype(length)));
            pos += 5 + length;
        }
        // Consumed bytes are dropped only while reading. After any end state the buffer is freed,
        // since nothing more is decoded.
        if (m_state == State::Reading)
            m_buf.remove(0, pos);
        else
            m_buf = QByteArray();
    }

    State state() const { return m_state; }
    // Before rows arrive, the Progress frames give the count. Once rows are decoded, the larger of
    // the two is reported.
    qint64 rowsSoFar() const { return std::max<qint64>(m_progress, m_rows.size()); }

    bool ok = false;
    QString error;
    QString sheetName;
    qint64 peakKb = -1;
    QList<QStringList>& rows() { return m_rows; }

private:
    // Each frame must be read to its end with the stream status Ok, or the answer becomes garbled.
    // Order is enforced: Progress only before Head, a single Head, and Rows and End only after it.
    void frame(quint8 kind, const QByteArray& payload)
    {
        QDataStream ds(payload);
        ds.setVersion(QDataStream::Qt_6_0);
        bool sound = false;
        switch (kind) {
        case sheetanswer::Progress:
            ds >> m_progress;
            sound = !m_head;
            break;
        case sheetanswer::Head:
            ds >> ok >> error >> sheetName >> m_expected;
            // A Head is sound when success comes with no error text, or when failure comes with an
            // error text and zero expected rows. m_expected is the exact row count that End is
            // checked against.
            sound = !m_head && m_expected >= 0 && (ok ? error.isEmpty() : !error.isEmpty() && m_expected == 0);
            m_head = true;
            break;
        case sheetanswer::Rows:
            sound = m_head && readRows(ds);
            break;
        case sheetanswer::End:
            ds >> peakKb;
            sound = m_head && m_rows.size() == m_expected;
            // Returning here keeps the Ended state from the final check below. A short End, or
            // fewer rows than expected, falls through and marks the answer garbled.
            if (sound && ds.status() == QDataStream::Ok && ds.atEnd()) {
                m_state = State::Ended;
                return;
            }
            break;
        default:
            break;
        }
        if (m_state == State::Reading && (!sound || ds.status() != QDataStream::Ok || !ds.atEnd()))
            m_state = State::Garbled;
    }

    // Decoded by hand: a count is believed only as far as the bytes left can hold it.
    bool readRows(QDataStream& ds)
    {
        // bytesAvailable gives what is left of the payload, so counts are checked against it
        // before anything is reserved.
        auto left = [&] { return ds.device()->bytesAvailable(); };
        quint32 n = 0;
        ds >> n;
        // Every row and every cell takes at least four bytes, so a count whose four-byte minimum
        // exceeds what is left is refused. For example, n = 1000 with 100 bytes left fails. An
        // empty Rows frame, and more rows than Head promised, are refused too.
        if (n == 0 || qint64(n) * 4 > left() || m_rows.size() + qint64(n) > m_expected)
            return false;
        for (quint32 i = 0; i < n; ++i) {
            quint32 cells = 0;
            ds >> cells;
            if (ds.status() != QDataStream::Ok || qint64(cells) * 4 > left())
                return false;
            QStringList row;
            row.reserve(cells);
            for (quint32 c = 0; c < cells; ++c) {
                QString text;
                ds >> text;
                // Characters are summed over all frames, so the limit holds for the whole answer,
                // not for each frame.
                m_chars += text.size();
                row << text;
            }
            if (ds.status() != QDataStream::Ok)
                return false;
            // Passing the limit drops every row held and returns true, so frame() sees TooMuch and
            // does not overwrite it with Garbled.
            if (m_chars > m_maxChars) {
                m_state = State::TooMuch;
                m_rows = QList<QStringList>();
                return true;
            }
            m_rows << row;
        }
        return true;
    }

    const qint64 m_maxChars;
    const qint64 m_maxFrame;
    State m_state = State::Reading;
    QByteArray m_buf;
    bool m_head = false;
    qint64 m_progress = 0;
    qint64 m_expected = 0;
    qint64 m_chars = 0;
    QList<QStringList> m_rows;
};

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without a QCoreApplication, the folder comes from the /proc/self/exe link.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

} // namespace

// The lock is released before the default path is built. An empty g_program means no override.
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
                         const TSheetReadLimits& limits, TSheetReaderRun* runOut, const TSheetReadProgress& progress)
{
    TSheetReaderRun localRun;
    // run is always filled, in the caller's struct when one is given or else a local one, and it
    // starts as NotStarted.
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

    // argv points into the byte arrays of args, so args must outlive posix_spawn. The list ends
    // with nullptr, as exec requires.
    QList<QByteArray> args = {QFile::encodeName(program), "read1", QFile::encodeName(path)};
    args << limitArguments(limits);
    QList<char*> argv;
    for (QByteArray& a : args)
        argv << a.data();
    argv << nullptr;

    int fds[2];
    // O_CLOEXEC keeps both ends out of other children. The dup2 action below still gives the
    // reader its write end as stdout, because dup2 clears that flag on the new descriptor.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = sheetmsg::noReader(path, QFileInfo(program).fileName());
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Every descriptor above stderr is closed in the child, so the reader inherits none of this
    // process's open files.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The clock starts before spawning, so the time limit also covers the reader's startup.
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

    AnswerStream answer(limits.maxTextChars);
    bool timedOut = false;
    bool cancelled = false;
    char buf[65536];
    for (;;) {
        // The callback runs once per loop turn. The 100 ms poll cap keeps it frequent even when
        // nothing arrives.
        if (progress && !progress(answer.rowsSoFar())) {
            cancelled = true;
            break;
        }
        const qint64 left = limits.timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Poll waits for the time left or 100 ms, whichever is smaller. With 40 ms left it waits
        // 40 ms, and the next turn sees the limit passed.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<qint64>(left, 100)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // End of file or a read error ends reading. Whether the answer was whole is judged
        // afterwards from its state.
        if (got <= 0)
            break;
        answer.take(buf, got);
        if (answer.state() == AnswerStream::State::Garbled || answer.state() == AnswerStream::State::TooMuch)
            break;
    }
    const bool tooLong = answer.state() == AnswerStream::State::TooMuch;
    const bool garbled = answer.state() == AnswerStream::State::Garbled;
    ::close(fds[0]);
    // The reader is killed only when this side gave up on it. A reader that answered is left to
    // exit by itself.
    if (timedOut || tooLong || garbled || cancelled)
        ::kill(pid, SIGKILL);
    // A reader that closed its output may still not end: it gets the rest of its time.
    int status = 0;
    rusage usage{};
    // wait4 is polled with WNOHANG every 2 ms so the timeout still applies. It also fills in the
    // CPU time and peak memory used.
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
    // ru_maxrss is given in kilobytes on Linux.
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    run.peakKb = usage.ru_maxrss;
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);

    // The outcomes are checked in this order: cancel, timeout, too much text, then a missing End
    // frame or a nonzero exit, which counts as a crash.
    if (cancelled) {
        run.exit = TSheetReaderExit::Cancelled;
        *error = sheetmsg::cancelled(path);
        return false;
    }
    if (timedOut) {
        run.exit = TSheetReaderExit::TimedOut;
        *error = sheetmsg::timedOut(path);
        return false;
    }
    if (tooLong) {
        run.exit = TSheetReaderExit::Answered;
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    if (answer.state() != AnswerStream::State::Ended || run.exitCode != 0) {
        run.exit = TSheetReaderExit::Crashed;
        *error = sheetmsg::notWorkbook(path);
        return false;
    }
    // The reader's own peak report replaces the kernel's when it sent one.
    if (answer.peakKb > 0)
        run.peakKb = answer.peakKb;
    run.exit = TSheetReaderExit::Answered;
    // A refused workbook still counts as Answered, and its reason becomes the error text.
    if (!answer.ok) {
        *error = answer.error;
        return false;
    }
    rows = std::move(answer.rows());
    if (sheetName)
        *sheetName = answer.sheetName;
    return true;
}
