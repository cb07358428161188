#include "widgets/appsetup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
