#include "core/basicdata/goodspicture.h"

#include "core/basicdata/goods.h"
#include "core/common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString goodsPicturePath(const QString& sn)
{
    // A number that cannot be a file name (one kept from before the check) has no picture:
    // it must never name a file outside the picture folder.
    if (sn.isEmpty() || !goodsNumberFileNameError(sn).isEmpty())
        return {};
    return pictureFolderFile(sn + QStringLiteral(".jpg"));
}

QString pictureFolderFile(const QString& fileName)
{
    // Only a plain file name names a file of the folder: a goods number with a path separator
    // or ".." (stored before numbers were checked, or written into the books by other means)
    // names no file at all rather than one outside the folder.
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return {};
#ifdef Q_OS_WIN
    // "C:x" names a file of the current folder of drive C there
    if (fileName.contains(QLatin1Char(':')))
        return {};
#endif
    const QDir folder(programPath(QStringLiteral("picture")));
    const QString path = folder.filePath(fileName);
    if (QFileInfo(path).absoluteDir() != folder)
        return {};
    return path;
}

bool goodsPictureExists(const QString& sn)
{
    const QString p = goodsPicturePath(sn);
    return !p.isEmpty() && QFile::exists(p);
}

bool removeGoodsPicture(const QString& sn)
{
    if (!goodsPictureExists(sn))
        return true;
    return QFile::remove(goodsPicturePath(sn));
}

bool renameGoodsPicture(const QString& o, const QString& n)
{
    if (o == n || !goodsPictureExists(o) || goodsPicturePath(n).isEmpty() || QFile::exists(goodsPicturePath(n)))
        return false;
    return QFile::rename(goodsPicturePath(o), goodsPicturePath(n));
}
