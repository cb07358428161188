#include "forms/sheetprogress.h"

#include "core/common/prompt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A reading that ends within this shows no dialog.
int g_quietMs = 400;

QString readingText(qint64 rows)
{
    return QStringLiteral("正在读取Excel文件，已读取 %1 行……").arg(rows);
}

} // namespace

int sheetReadQuietTime()
{
    return g_quietMs;
}

void setSheetReadQuietTime(int ms)
{
    g_quietMs = ms;
}

TSheetReadOutcome readSheetWithProgress(QWidget* parent, const std::function<bool(const TSheetReadProgress&)>& read)
{
    struct Shared
    {
        std::atomic<qint64> rows{0};
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
        bool ok = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, &read] {
        try {
            shared->ok = read([shared](qint64 rows) {
                shared->rows = rows;
                return !shared->cancel.load();
            });
        } catch (const std::exception&) {
            shared->ok = false;
        }
        shared->done = true;
    });

    // Until the dialog shows, the window repaints but takes no input.
    QElapsedTimer clock;
    clock.start();
    while (!shared->done && clock.elapsed() < g_quietMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    if (!shared->done) {
        // Where the keys went before the dialog, they go again after it, so the clerk's next key
        // lands in the window that was read for, whatever the window system activates next.
        const QPointer<QWidget> active = QApplication::activeWindow();
        const QPointer<QWidget> focus = QApplication::focusWidget();
        QProgressDialog dlg(readingText(0), QStringLiteral("取消"), 0, 0, parent);
        dlg.setObjectName(QStringLiteral("ProgressReadSheet"));
        dlg.setWindowTitle(kTitleInfo);
        dlg.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        dlg.setAutoClose(false);
        dlg.setAutoReset(false);
        dlg.setMinimumDuration(0);
        QObject::connect(&dlg, &QProgressDialog::canceled, &dlg, [shared] { shared->cancel = true; });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &dlg, [&dlg, shared] {
            if (shared->done)
                dlg.hide(); // ends exec
            else
                dlg.setLabelText(readingText(shared->rows));
        });
        tick.start(100);
        if (!shared->done)
            dlg.exec();
        if (dlg.wasCanceled())
            shared->cancel = true;
        dlg.hide();
        if (active && active->isVisible()) {
            active->activateWindow();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (focus && focus->window() == active)
                focus->setFocus(Qt::OtherFocusReason);
        }
    }
    // After 取消 the reading ends within a tenth of a second: the reader is ended, not waited for.
    worker.join();
    if (shared->cancel)
        return TSheetReadOutcome::Cancelled;
    return shared->ok ? TSheetReadOutcome::Read : TSheetReadOutcome::Refused;
}
