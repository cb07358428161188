#include "core/ui/inputrefusal.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolTip>

namespace {

constexpr int kHintMs = 3000;

} // namespace

QString maxLengthRefusal(int length)
{
    return QStringLiteral("最多只能输入%1个字符").arg(length);
}

void sayRefusedInput(QLineEdit* edit, std::function<QString()> reason)
{
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, reason = std::move(reason)] {
        const QString why = reason ? reason() : maxLengthRefusal(edit->maxLength());
        QApplication::beep();
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), why, edit, QRect(), kHintMs);
    });
}
