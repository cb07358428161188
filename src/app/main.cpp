#include "core/dbo.h"
#include "core/paths.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    setProgramFolder(QCoreApplication::applicationDirPath());
    QDir().mkpath(programPath(QStringLiteral("data")));
    setProductInfo();
    createDataModule();
    std::printf("%s\n", qPrintable(QStringLiteral("%1 Orvanta管理系统 %2: program folder %3")
                                       .arg(gProduct.shortBrand, gProduct.version, programFolder())));
    destroyDataModule();
    return 0;
}
