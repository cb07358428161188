/*
 * Checks how a chosen file becomes a goods picture. PNG and BMP are re-encoded to JPEG with
 * transparency turned white, and JPEG is copied byte for byte. An unreadable file, or a goods
 * number that is not a plain file name, is refused. source() draws the test image, and head()
 * reads a file's first three bytes for the format check.
 */
#include "goodsfixture.h"

#include "core/basicdata/goodspicture.h"
#include "core/common/paths.h"
#include "platform/picture/goodspictureimage.h"

#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

class GoodsPictureTest : public GoodsTest
{
protected:
    // Draws a 64×48 fully transparent image with an opaque red rectangle covering x 8–39 and y
    // 8–31, then saves it in the given format under the test folder.
    QString source(const QString& name, const char* format)
    {
        QImage img(64, 48, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.fillRect(8, 8, 32, 24, QColor(200, 20, 20));
        p.end();
        const QString path = folder->file(name);
        EXPECT_TRUE(img.save(path, format)) << name.toStdString();
        return path;
    }
    static QByteArray head(const QString& path)
    {
        QFile f(path);
        // An unreadable file yields an empty array, so the signature comparison simply fails.
        return f.open(QIODevice::ReadOnly) ? f.read(3) : QByteArray();
    }
};

TEST_F(GoodsPictureTest, PngAndBmpBecomeTheGoodsJpeg)
{
    // Every case writes to P001, so each save replaces the previous picture; the upper-case .PNG
    // name must be handled like the lower-case one.
    for (const auto& [file, format] : {std::pair{"shot.png", "PNG"}, std::pair{"SHOT2.PNG", "PNG"}, std::pair{"scan.bmp", "BMP"}}) {
        const QString src = source(QString::fromLatin1(file), format);
        QString error;
        ASSERT_TRUE(saveGoodsPicture(src, QStringLiteral("P001"), &error)) << file << error.toStdString();
        const QString stored = goodsPicturePath(QStringLiteral("P001"));
        EXPECT_EQ(head(stored), QByteArray("\xFF\xD8\xFF", 3)) << file << ": JPEG-encoded";
        const QImage back(stored);
        EXPECT_EQ(back.size(), QSize(64, 48));
        // Pixel (20, 20) lies inside the red rectangle, and the thresholds leave room for JPEG
        // loss; pixel (2, 2) was transparent, so the white background gives a high blue value.
        EXPECT_GT(qRed(back.pixel(20, 20)), 150);
        if (QByteArray(format) == "PNG") {
            EXPECT_GT(qBlue(back.pixel(2, 2)), 200) << "transparency becomes white";
        }
        // Conversion must leave no intermediate jxc.bmp in the picture folder and no .part file
        // beside the stored picture.
        EXPECT_FALSE(QFile::exists(pictureFolderFile(QStringLiteral("jxc.bmp"))));
        EXPECT_FALSE(QFile::exists(stored + QStringLiteral(".part")));
    }
}

TEST_F(GoodsPictureTest, JpegIsCopiedAsItIsAndOtherFilesAreRefused)
{
    const QString jpg = source(QStringLiteral("photo.jpg"), "JPG");
    ASSERT_TRUE(saveGoodsPicture(jpg, QStringLiteral("P002")));
    QFile a(jpg), b(goodsPicturePath(QStringLiteral("P002")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    QString error;
    // notes.txt is never written, so this path cannot be read as an image.
    EXPECT_FALSE(saveGoodsPicture(folder->file(QStringLiteral("notes.txt")), QStringLiteral("P003"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(goodsPictureExists(QStringLiteral("P003")));
    // The refusal uses the goods-number file-name message, and nothing lands one folder up.
    EXPECT_FALSE(saveGoodsPicture(jpg, QStringLiteral("../P004"), &error));
    EXPECT_EQ(error, goodsNumberFileNameError(QStringLiteral("../P004")));
    EXPECT_FALSE(QFile::exists(programPath(QStringLiteral("P004.jpg"))));
    EXPECT_TRUE(goodsPicturePath(QStringLiteral("../P004")).isEmpty()) << "never a path outside the picture folder";

    QImage photo(32, 32, QImage::Format_RGB32);
    photo.fill(Qt::green);
    // storeGoodsPhoto writes a QImage straight to the picture folder as a .jpg under the given
    // name.
    ASSERT_TRUE(storeGoodsPhoto(photo, QStringLiteral("jxc")));
    EXPECT_TRUE(QFile::exists(pictureFolderFile(QStringLiteral("jxc.jpg"))));
    EXPECT_TRUE(removeGoodsPicture(QStringLiteral("P002")));
    EXPECT_FALSE(goodsPictureExists(QStringLiteral("P002")));
}

} // namespace
