/*
 * Keeps the program folder as an absolute path with '/' separators and a trailing '/'; every other
 * path is that text plus a relative part, empty before setProgramFolder runs.
 */
#include "core/common/paths.h"

#include <QDir>

namespace {
QString g_folder;
}

void setProgramFolder(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(QDir(folder).absolutePath());
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    g_folder = f;
}

QString programFolder()
{
    return g_folder;
}

QString programPath(const QString& relative)
{
    return g_folder + relative;
}

QString dataPath(const QString& file)
{
    return g_folder + QStringLiteral("data/") + file;
}
