#include "platform/barcode/barcode.h"
#include "reporttesthelpers.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Barcode, Ean13CheckDigit)
{
    struct Case
    {
        const char* twelve;
        QChar check;
    };
    const Case cases[] = {
        {"690123456789", u'2'}, {"400638133393", u'1'}, {"000000000000", u'0'}, {"978020137962", u'4'},
        {"69012345678", QChar()}, {"69012345678X", QChar()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ean13CheckDigit(QString::fromLatin1(c.twelve)), c.check) << c.twelve;
    EXPECT_TRUE(isValidEan13(QStringLiteral("6901234567892")));
    EXPECT_FALSE(isValidEan13(QStringLiteral("6901234567891")));
    EXPECT_FALSE(isValidEan13(QStringLiteral("690123456789")));
}

TEST(Barcode, EncodingRules)
{
    struct Case
    {
        const char* code;
        TBarcodeType asked;
        bool valid;
        TBarcodeType symbology;
        const char* encoded;
    };
    const Case cases[] = {
        // 13 digits with a good check digit, and 12 digits, are EAN-13
        {"6901234567892", TBarcodeType::Auto, true, TBarcodeType::Ean13, "6901234567892"},
        {"690123456789", TBarcodeType::Auto, true, TBarcodeType::Ean13, "6901234567892"},
        {" 690123456789 ", TBarcodeType::Auto, true, TBarcodeType::Ean13, "6901234567892"},
        // a mistyped EAN-13 is refused, not printed as something else
        {"6901234567891", TBarcodeType::Auto, false, TBarcodeType::Ean13, ""},
        {"6901234567891", TBarcodeType::Ean13, false, TBarcodeType::Ean13, ""},
        // anything else printable is Code 128
        {"ABC-123", TBarcodeType::Auto, true, TBarcodeType::Code128, "ABC-123"},
        {"12345", TBarcodeType::Auto, true, TBarcodeType::Code128, "12345"},
        {"6901234567891", TBarcodeType::Code128, true, TBarcodeType::Code128, "6901234567891"},
        // what no barcode can carry
        {"ABC", TBarcodeType::Ean13, false, TBarcodeType::Ean13, ""},
        {"12345678901234", TBarcodeType::Ean13, false, TBarcodeType::Ean13, ""},
    };
    for (const Case& c : cases) {
        const TBarcode b = TBarcode::encode(QString::fromLatin1(c.code), c.asked);
        EXPECT_EQ(b.isValid(), c.valid) << c.code;
        EXPECT_EQ(b.symbology(), c.symbology) << c.code;
        EXPECT_EQ(b.encoded(), QString::fromLatin1(c.encoded)) << c.code;
        EXPECT_EQ(b.error().isEmpty(), c.valid) << c.code;
    }
    const TBarcode chinese = TBarcode::encode(QStringLiteral("商品一"));
    EXPECT_FALSE(chinese.isValid());
    EXPECT_FALSE(chinese.error().isEmpty());
    const TBarcode empty = TBarcode::encode(QStringLiteral("  "));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isValid());
}

TEST(Barcode, TypeNames)
{
    TBarcodeType t = TBarcodeType::Code128;
    ASSERT_TRUE(barcodeTypeFromName(QStringLiteral("EAN13"), &t));
    EXPECT_EQ(t, TBarcodeType::Ean13);
    ASSERT_TRUE(barcodeTypeFromName(QString(), &t));
    EXPECT_EQ(t, TBarcodeType::Auto);
    EXPECT_FALSE(barcodeTypeFromName(QStringLiteral("qr"), &t));
    for (TBarcodeType x : {TBarcodeType::Auto, TBarcodeType::Code128, TBarcodeType::Ean13}) {
        ASSERT_TRUE(barcodeTypeFromName(barcodeTypeName(x), &t));
        EXPECT_EQ(t, x);
    }
}

namespace {

QImage drawn(const TBarcode& b, bool showText)
{
    QImage img(900, 360, QImage::Format_RGB32);
    img.setDotsPerMeterX(11811);  // 300 dpi
    img.setDotsPerMeterY(11811);
    img.fill(Qt::white);
    QPainter p(&img);
    b.paint(p, QRectF(60, 40, 780, 280), showText, QFont(QStringLiteral("WenQuanYi Micro Hei")));
    p.end();
    return img;
}

int darkPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

TEST(Barcode, DrawnBarsScanBackToTheCode)
{
    if (!haveTool(QStringLiteral("zbarimg")))
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    QTemporaryDir dir;
    struct Case
    {
        const char* code;
        const char* scanned;
    };
    const Case cases[] = {
        {"6901234567892", "EAN-13:6901234567892"},
        {"690123456789", "EAN-13:6901234567892"},
        {"ORV-2024-0001", "CODE-128:ORV-2024-0001"},
        {"12345", "CODE-128:12345"},
    };
    for (const Case& c : cases) {
        for (bool text : {true, false}) {
            const QString file = dir.filePath(QStringLiteral("b.png"));
            ASSERT_TRUE(drawn(TBarcode::encode(QString::fromLatin1(c.code)), text).save(file));
            EXPECT_EQ(decodeBarcodes(file), QStringList{QString::fromLatin1(c.scanned)}) << c.code << " text " << text;
        }
    }
}

TEST(Barcode, InvalidCodeDrawsMarkerNotBars)
{
    const TBarcode bad = TBarcode::encode(QStringLiteral("6901234567891"));
    const QImage img = drawn(bad, true);
    EXPECT_GT(darkPixels(img), 100) << "the code and its marker are drawn";
    if (haveTool(QStringLiteral("zbarimg"))) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bad.png"));
        ASSERT_TRUE(img.save(file));
        EXPECT_TRUE(decodeBarcodes(file).isEmpty()) << "no scannable symbol for a refused code";
    }
    // An empty code draws nothing at all.
    EXPECT_EQ(darkPixels(drawn(TBarcode::encode(QString()), true)), 0);
}
