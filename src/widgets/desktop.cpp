/*
 * Opens a web address or an absolute local path with the desktop's handler, and runs a
 * caller-given fallback when that fails. A process-wide opener function, swapped in and restored
 * by DesktopOpenerScope, takes priority over everything else. Otherwise, on X11 or Wayland,
 * xdg-open runs as a QProcess whose exit code decides on the fallback. Elsewhere, the return value
 * of QDesktopServices::openUrl decides.
 */
#include "widgets/desktop.h"

#include "core/common/prompt.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

TDesktopOpener& opener()
{
    // Empty until a scope sets it; an empty function means the real desktop is used.
    static TDesktopOpener o;
    return o;
}

QUrl toUrl(const QString& urlOrPath)
{
    // Only an absolute path becomes a file URL; any other text, including a relative path, is
    // parsed as a URL.
    return QFileInfo(urlOrPath).isAbsolute() ? QUrl::fromLocalFile(urlOrPath) : QUrl(urlOrPath);
}

} // namespace

void openOnDesktop(const QString& urlOrPath, std::function<void()> fallback)
{
    const QUrl url = toUrl(urlOrPath);
    if (opener()) {
        if (!opener()(url) && fallback)
            fallback();
        return;
    }
    // On an X or Wayland desktop xdg-open finds the program; unlike Qt's own launcher it says
    // when it found none (its exit code), which Qt only writes to stderr.
    const QString platform = QGuiApplication::platformName();
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty() && (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))) {
        // The process is parented to the application so it outlives this call, and whichever
        // handler ends it deletes it later.
        auto* p = new QProcess(QCoreApplication::instance());
        p->setProgram(xdgOpen);
        p->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(p, &QProcess::finished, p, [p, fallback](int code, QProcess::ExitStatus status) {
            p->deleteLater();
            if ((code != 0 || status != QProcess::NormalExit) && fallback)
                fallback();
        });
        QObject::connect(p, &QProcess::errorOccurred, p, [p, fallback](QProcess::ProcessError e) {
            // Crashes and other errors still end in finished, which handles them; a process that
            // fails to start never emits finished, so that case is handled here.
            if (e != QProcess::FailedToStart)
                return;
            p->deleteLater();
            if (fallback)
                fallback();
        });
        p->start();
        return;
    }
    if (!QDesktopServices::openUrl(url) && fallback)
        fallback();
}

QString noBrowserText(const QString& url)
{
    return QStringLiteral("无法启动浏览器，请在浏览器中打开以下网址：\r\n\r\n") + url;
}

void openWebPage(const QString& url)
{
    openOnDesktop(url, [url] { showMsg(noBrowserText(url)); });
}

// The previous opener is kept, so nested scopes restore theirs in reverse order.
DesktopOpenerScope::DesktopOpenerScope(TDesktopOpener o) : m_prev(opener())
{
    opener() = std::move(o);
}

DesktopOpenerScope::~DesktopOpenerScope()
{
    opener() = m_prev;
}
