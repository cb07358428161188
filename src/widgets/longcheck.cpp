#include "widgets/longcheck.h"

#include "core/ledger/bookscheck.h"
#include "core/common/prompt.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>

namespace {

QPointer<QProgressDialog>& checkDialog()
{
    static QPointer<QProgressDialog> dialog;
    return dialog;
}

bool showCheck(const QString& text, int percent)
{
    QPointer<QProgressDialog>& dialog = checkDialog();
    if (percent < 0) {
        delete dialog;
        return true;
    }
    if (!dialog) {
        dialog = new QProgressDialog(text, QStringLiteral("停止检查"), 0, 100, QApplication::activeWindow());
        dialog->setObjectName(QStringLiteral("ProgressBooksCheck"));
        dialog->setWindowTitle(kTitleInfo);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setMinimumDuration(500);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setValue(0);
    }
    dialog->setLabelText(text);
    dialog->setValue(percent);
    QApplication::processEvents();
    return !dialog->wasCanceled();
}

} // namespace

void installLongCheckProgress()
{
    setLongCheckView(&showCheck);
}
