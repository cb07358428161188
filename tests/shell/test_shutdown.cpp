// The end of the desktop session: SIGTERM, SIGHUP and SIGINT reach the event loop instead of
// killing the program, and the real program, signalled while its login is open, ends cleanly
// with its books folded into data/jxc.mdb (before, it died on the spot and left the log).
#include "common/accountdb.h"

#include "shell/signalwatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const int kSessionSignals[] = {SIGTERM, SIGHUP, SIGINT};

TEST(SignalWatcher, EachSessionEndSignalArrivesInTheEventLoop)
{
    QList<int> received;
    {
        TSignalWatcher watcher;
        QObject::connect(&watcher, &TSignalWatcher::signalled, [&received](int s) { received << s; });
        for (const int s : kSessionSignals) {
            ASSERT_EQ(::raise(s), 0); // without the watcher this would end the test process
            const QDeadlineTimer wait(2000);
            while ((received.isEmpty() || received.last() != s) && !wait.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGHUP, SIGINT}));
    // the defaults are back once the watcher has gone
    for (const int s : kSessionSignals) {
        struct sigaction now = {};
        ::sigaction(s, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << s;
    }
}

TEST(ProgramProcess, SessionEndSignalsEndTheProgramWithItsBooksInTheFile)
{
    const QString program = QStringLiteral(ORV_BINARY_DIR "/bin/orvanta");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << qPrintable(program);
    for (const int s : kSessionSignals) {
        SCOPED_TRACE(s);
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("orvanta"));
        ASSERT_TRUE(QFile::copy(program, copy));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(copy, {});
        ASSERT_TRUE(p.waitForStarted(5000));

        // the first start makes the books; then the login waits for its operator
        const QString db = dir.filePath(QStringLiteral("data/jxc.mdb"));
        const QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(db + QStringLiteral("-wal")) && !deadline.hasExpired())
            QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(db + QStringLiteral("-wal"))) << p.readAll().constData();
        QThread::msleep(1000);
        ASSERT_EQ(p.state(), QProcess::Running);

        ::kill(p.processId(), s);
        ASSERT_TRUE(p.waitForFinished(15000)) << "the program did not end";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "killed by the signal";
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal"))) << "the log was folded into the file";
        EXPECT_EQ(valueInFileAlone(db, QStringLiteral("select a_name from jxc_admin")), QStringLiteral("admin"));
    }
}

} // namespace
