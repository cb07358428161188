#pragma once
// Opening web pages and files with the desktop's programs (the browser, mostly). A desktop
// without a browser must not swallow the request: the caller says what happens instead.
#include <QString>
#include <functional>

class QUrl;

// Opens a web address or a local file (an absolute path) with the desktop's program for it.
// When none can be started (no opener at all, or the opener reports it failed), fallback runs,
// possibly later from the event loop.
void openOnDesktop(const QString& urlOrPath, std::function<void()> fallback);

// A web page; without a browser the user is told so, with the address to copy.
void openWebPage(const QString& url);
QString noBrowserText(const QString& url);

// Tests put the desktop here: the function opens and returns whether it could.
using TDesktopOpener = std::function<bool(const QUrl&)>;
class DesktopOpenerScope
{
public:
    explicit DesktopOpenerScope(TDesktopOpener opener);
    ~DesktopOpenerScope();
    DesktopOpenerScope(const DesktopOpenerScope&) = delete;
    DesktopOpenerScope& operator=(const DesktopOpenerScope&) = delete;

private:
    TDesktopOpener m_prev;
};
