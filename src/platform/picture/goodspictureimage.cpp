#include "platform/picture/goodspictureimage.h"

#include "core/basicdata/goods.h"
#include "core/basicdata/goodspicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

constexpr int kJpegQuality = 90;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool targetPath(const QString& baseName, QString* path, QString* error)
{
    const QString refusal = goodsNumberFileNameError(baseName);
    if (baseName.trimmed().isEmpty() || !refusal.isEmpty())
        return fail(error, refusal.isEmpty() ? QStringLiteral("商品编号必须填写！") : refusal);
    *path = pictureFolderFile(baseName + QStringLiteral(".jpg"));
    if (!QDir().mkpath(QFileInfo(*path).absolutePath()))
        return fail(error, QStringLiteral("不能建立图片文件夹：") + QFileInfo(*path).absolutePath());
    return true;
}

// Puts the finished file tmp in the place of path, so a failure never leaves half a picture.
bool replaceWith(const QString& tmp, const QString& path, QString* error)
{
    QFile::remove(path);
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        return fail(error, QStringLiteral("不能保存图片：") + path);
    }
    return true;
}

bool writeJpeg(const QImage& image, const QString& path, QString* error)
{
    // Pictures with transparency get a white background rather than black.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < src.height(); ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            QRgb* d = reinterpret_cast<QRgb*>(flat.scanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                const int a = qAlpha(s[x]);
                d[x] = qRgb(qRed(s[x]) + (255 - a), qGreen(s[x]) + (255 - a), qBlue(s[x]) + (255 - a));
            }
        }
    }
    const QString tmp = path + QStringLiteral(".part");
    if (!flat.save(tmp, "JPG", kJpegQuality)) {
        QFile::remove(tmp);
        return fail(error, QStringLiteral("不能保存图片：") + path);
    }
    return replaceWith(tmp, path, error);
}

} // namespace

bool saveGoodsPicture(const QString& sourcePath, const QString& baseName, QString* error)
{
    const QString ext = QFileInfo(sourcePath).suffix().toLower();
    if (ext != QLatin1String("jpg") && ext != QLatin1String("bmp") && ext != QLatin1String("gif") && ext != QLatin1String("png"))
        return fail(error, QStringLiteral("只能使用 jpg、bmp、gif 或 png 格式的图片！"));
    QString path;
    if (!targetPath(baseName, &path, error))
        return false;
    QImageReader reader(sourcePath);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull())
        return fail(error, QStringLiteral("不能读取图片：") + sourcePath);
    if (ext == QLatin1String("jpg")) {
        if (QFileInfo(sourcePath).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
            return true;
        const QString tmp = path + QStringLiteral(".part");
        QFile::remove(tmp);
        if (!QFile::copy(sourcePath, tmp))
            return fail(error, QStringLiteral("不能保存图片：") + path);
        return replaceWith(tmp, path, error);
    }
    return writeJpeg(image, path, error);
}

bool storeGoodsPhoto(const QImage& image, const QString& baseName, QString* error)
{
    if (image.isNull())
        return fail(error, QStringLiteral("没有可保存的照片！"));
    QString path;
    if (!targetPath(baseName, &path, error))
        return false;
    return writeJpeg(image, path, error);
}
