#include "widgets/message.h"

#include <QApplication>
#include <QMessageBox>
#include <QGridLayout>
#include <QPushButton>
#include <QTimer>
#include <QSpacerItem>

namespace {

TMessageBoxPrompt g_messageBoxPrompt;

QWidget* boxParent()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w;
}

// A short message makes a narrow box, whose title the window manager then cuts ("系…"): the
// box is made wide enough for its title and the buttons of the title bar.
void fitTitle(QMessageBox& box)
{
    const int want = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + 150;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(qMax(want, 300), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

// A box shows over the middle of the window it belongs to (the screen lock's box included),
// once it knows its own size.
class TCentreOnParent : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            auto* box = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, box, [box] {
                QWidget* over = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                if (!over || !over->isVisible())
                    return;
                const QPoint centre = over->mapToGlobal(over->rect().center());
                box->move(centre - QPoint(box->width() / 2, box->height() / 2));
            });
        }
        return false;
    }
};

void centreOnParent(QMessageBox& box)
{
    box.installEventFilter(new TCentreOnParent(&box));
}

} // namespace

QString messageBoxText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

void TMessageBoxPrompt::showMessage(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Information, title, messageBoxText(text), QMessageBox::NoButton, boxParent());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // an address or a path can be copied
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    fitTitle(box);
    centreOnParent(box);
    box.exec();
}

namespace {

bool askInBox(const QString& text, const QString& title, bool defaultYes)
{
    QMessageBox box(QMessageBox::Information, title, messageBoxText(text), QMessageBox::NoButton, boxParent());
    QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(defaultYes ? yes : no);
    box.setEscapeButton(no);
    fitTitle(box);
    centreOnParent(box);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

bool TMessageBoxPrompt::askYesNo(const QString& text, const QString& title)
{
    return askInBox(text, title, true);
}

bool TMessageBoxPrompt::askYesNoDestructive(const QString& text, const QString& title)
{
    return askInBox(text, title, false);
}

void installMessageBoxPrompt()
{
    setPrompt(&g_messageBoxPrompt);
}

TAnswer TMessageBoxPrompt::askYesNoCancel(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Information, title, messageBoxText(text), QMessageBox::NoButton, boxParent());
    QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    fitTitle(box);
    centreOnParent(box);
    box.exec();
    if (box.clickedButton() == yes)
        return TAnswer::Yes;
    if (box.clickedButton() == no)
        return TAnswer::No;
    return TAnswer::Cancel;
}
