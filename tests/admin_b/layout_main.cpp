// Test main of the layout tests: the windows are opened on a 1024x768 screen (the offscreen
// platform is given one; under a real X server the server's screen is used), set up as the
// program sets itself up.
#include "widgets/appsetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QString config;
    if (platform.isEmpty() || platform == "offscreen") {
        config = QDir::temp().filePath(QStringLiteral("orv_layout_screen_%1.json").arg(QCoreApplication::applicationPid()));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens":[{"name":"s1024","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96}]})");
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
