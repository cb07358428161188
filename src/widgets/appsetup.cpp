#include "widgets/appsetup.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLayout>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTranslator>
#include <algorithm>

namespace {

bool g_done = false;
bool g_translated = false;

const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei");

// Qt's own texts: Debian keeps them in Qt's translations folder (qt6-translations-l10n).
bool installQtTranslations(QApplication* app, const QLocale& locale)
{
    bool any = false;
    for (const char* catalog : {"qtbase"}) {
        auto* t = new QTranslator(app);
        if (t->load(locale, QString::fromLatin1(catalog), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(t);
            any = true;
        } else {
            delete t;
        }
    }
    return any;
}

// A dialog without a list, a tree or a text area in it (an edit dialog, a settings dialog) has
// nothing to gain from a larger window: it keeps the size its contents need, as the program's
// dialogs always did, and the window manager draws no resize handle along its bottom edge.
// Lists stay resizable.
class TDialogSizer : public QObject
{
public:
    using QObject::QObject;

    static bool wantsFixedSize(QWidget* w)
    {
        auto* d = qobject_cast<QDialog*>(w);
        if (!d || !d->isWindow() || !d->layout() || (d->windowFlags() & Qt::FramelessWindowHint))
            return false;
        // Qt's own dialogs (message boxes, file, print, colour and font dialogs) size themselves
        for (const char* own : {"QMessageBox", "QFileDialog", "QColorDialog", "QFontDialog", "QInputDialog",
                                "QAbstractPrintDialog", "QPageSetupDialog", "QProgressDialog", "QErrorMessage", "QWizard"}) {
            if (d->inherits(own))
                return false;
        }
        // (a combo box's list is a window of its own, not part of the dialog)
        const QList<QAbstractScrollArea*> areas = d->findChildren<QAbstractScrollArea*>();
        return std::none_of(areas.cbegin(), areas.cend(), [d](QAbstractScrollArea* a) { return a->window() == d; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if ((e->type() != QEvent::Show && e->type() != QEvent::LayoutRequest) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (e->type() == QEvent::Show) {
            if (e->spontaneous() || !qobject_cast<QDialog*>(w) || !w->isWindow() || !w->layout())
                return false;
            settle(w);
            if (!wantsFixedSize(w))
                return false;
        } else if (!w->property("orvFixedSize").toBool()) {
            return false;
        }
        // the size its contents need now (a larger font, another page), never smaller than it was
        w->layout()->activate();
        const QSize size = w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->size());
        w->setProperty("orvFixedSize", true);
        if (w->minimumSize() != size || w->maximumSize() != size)
            w->setFixedSize(size);
        return false;
    }

private:
    // A dialog on its way to the screen takes the size its controls ask for now, deepest first:
    // a control that took its size while being shown (a small button fitted to its sign) made
    // the dialog grow once mapped, and a window manager then put it at the screen's corner,
    // its title bar off the screen.
    static void settle(QWidget* dialog)
    {
        const QList<QWidget*> inner = dialog->findChildren<QWidget*>();
        for (auto it = inner.crbegin(); it != inner.crend(); ++it)
            QCoreApplication::sendPostedEvents(*it, QEvent::LayoutRequest);
        dialog->layout()->activate();
    }
};

// A combo box's list rows as tall as a menu's, so that the characters keep their room above
// and below (a list of an editable box drew them clipped, one row against the next).
class TComboRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(qMax(s.height(), option.fontMetrics.height() + 8));
        return s;
    }
};

// The drop-down list of every combo box (Alt+Down, F4 or a click): the row of the box's entry is
// current and marked, and an empty box marks none, so Down takes the first entry (the list
// otherwise made its first row current unmarked, and Down, Enter took the second).
class TComboListKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Polish || e->type() == QEvent::FocusIn) {
            // before the list is first sized: a box made editable has Qt's cramped rows
            if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->itemDelegate()->inherits("QComboBoxDelegate"))
                combo->setItemDelegate(new TComboRowDelegate(combo));
        }
        if (e->type() == QEvent::FocusIn) {
            if (auto* list = qobject_cast<QAbstractItemView*>(watched)) {
                // the list's pop-up window belongs to its box
                auto* combo = list->window() ? qobject_cast<QComboBox*>(list->window()->parentWidget()) : nullptr;
                if (combo && combo->view() == list && combo->currentIndex() < 0)
                    list->setCurrentIndex(QModelIndex());
            }
        }
        return false;
    }
};

} // namespace

void setupApplication()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (g_done || !app)
        return;
    g_done = true;
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    QLocale::setDefault(chinese);
    g_translated = installQtTranslations(app, chinese);
    QFont font(kFontFamily);
    font.setPointSize(kDefaultFontSize);
    QApplication::setFont(font);
    app->installEventFilter(new TDialogSizer(app));
    app->installEventFilter(new TComboListKeeper(app));
}

bool qtTranslationsLoaded()
{
    return g_translated;
}

void applyProgramFontSize(int pointSize)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || pointSize < 8 || pointSize > 12 || QApplication::font().pointSize() == pointSize)
        return;
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    QApplication::setFont(font);
    // Under a style sheet the windows already polished keep the font they had: polishing them
    // again hands the new size down to every widget that has no size of its own.
    if (!app->styleSheet().isEmpty())
        app->setStyleSheet(app->styleSheet());
}

int programFontSize()
{
    return QApplication::font().pointSize();
}
