#include "core/db/appstart.h"
#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "core/common/tempfiles.h"
#include "shell/loading.h"
#include "shell/mainform.h"
#include "shell/signalwatch.h"
#include "shell/singleinstance.h"
#include "widgets/appsetup.h"
#include "widgets/longcheck.h"
#include "widgets/message.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <exception>

namespace {

// Exceptions that no handler caught reach the application's handler here; a database that
// cannot be recognised ends the program.
class TApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const DbError& e) {
            if (handleApplicationException(e))
                QCoreApplication::exit(1);
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        }
        return false;
    }

private:
    void fail(const QString& message)
    {
        if (handleApplicationException(message))
            QCoreApplication::exit(1);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QApplication::setOrganizationName(QStringLiteral("Brelvik"));
    setProgramFolder(QCoreApplication::applicationDirPath());

    TSingleInstance instance(programFolder());
    if (!instance.acquire())
        return 0;

    // The end of the desktop session or Ctrl+C: the main window closes everything without a
    // question; before it exists the program simply leaves.
    TF_MainForm* running = nullptr;
    bool signalled = false;
    TSignalWatcher watcher;
    QObject::connect(&watcher, &TSignalWatcher::signalled, &app, [&running, &signalled](int) {
        signalled = true;
        if (running)
            running->endBySignal();
        // Leaves every event loop, the modal windows' included (they were cancelled above).
        QCoreApplication::exit(0);
    });

    setupApplication();
    installMessageBoxPrompt();
    installLongCheckProgress();
    setProductInfo();

    {
        TF_Loading splash;
        splash.exec();
    }
    if (signalled)
        return 0;

    int rc = 0;
    {
        TF_MainForm mainForm;
        createDataModule();
        QString firstStart;
        try {
            const TStartupResult made = ensureStartupDatabases();
            if (made.gaveUp) {
                // a database file stayed busy and the user chose not to wait: nothing was opened
                destroyDataModule();
                return 1;
            }
            if (made.createdAnything()) {
                firstStart = QStringLiteral("系统首次运行，已完成初始化：\r\n\r\n") + made.lines().join(QStringLiteral("\r\n")) +
                             QStringLiteral("\r\n\r\n系统管理员为 admin，初始密码为空，登录后请及时修改密码。");
            }
        } catch (const DbError& e) {
            handleApplicationException(e);
            destroyDataModule();
            return 1;
        }
        // What a killed backup or restore left behind (full-size copies) goes now.
        removeStaleTempFilesAtStart();
        running = &mainForm;
        QObject::connect(&mainForm, &TF_MainForm::programEnding, &app, [] { QCoreApplication::exit(0); },
                         Qt::QueuedConnection);
        // Without a window manager (a bare X server) maximising does nothing: take the screen.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            mainForm.setGeometry(screen->availableGeometry());
        // The main window shows once someone has logged in (its activation shows it): before,
        // there is no set and no operator to show, only the login.
        mainForm.setWindowState(Qt::WindowMaximized);
        QTimer::singleShot(0, &mainForm, [&mainForm, firstStart] { mainForm.formShow(firstStart); });
        rc = app.exec();
        running = nullptr;
    }
    destroyDataModule();
    return rc;
}
