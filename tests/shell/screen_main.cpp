// Test main of the main window's screen tests: the offscreen platform is given one screen of the
// size ORV_TEST_SCREEN names ("1280x1024"; 1024x768 when unset); under a real X server the
// server's screen is used. Set up as the program sets itself up.
#include "widgets/appsetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QString config;
    if (platform.isEmpty() || platform == "offscreen") {
        int width = 1024;
        int height = 768;
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(qEnvironmentVariable("ORV_TEST_SCREEN"));
        if (m.hasMatch()) {
            width = m.captured(1).toInt();
            height = m.captured(2).toInt();
        }
        config = QDir::temp().filePath(QStringLiteral("orv_main_screen_%1.json").arg(QCoreApplication::applicationPid()));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":%1,"height":%2,"logicalDpi":96}]})")
                        .arg(width)
                        .arg(height)
                        .toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    QApplication app(argc, argv);
    setupApplication();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    if (!config.isEmpty())
        QFile::remove(config);
    return rc;
}
