#include "common/screenshots.h"

#include "common/accountdb.h"

#include "core/dbo.h"
#include "core/paths.h"
#include "core/schema.h"
#include "core/session.h"

#include <QDir>

void openScreenshotAccount(const QString& programFolder)
{
    QDir(programFolder).mkpath(QStringLiteral("data"));
    setProgramFolder(programFolder);
    setProductInfo();
    createDataModule();
    makeAccountDatabase(kAccountDbFile);
    F_DataModule()->connectAccountDb(kAccountDbFile);
    gSession.a_name = QStringLiteral("admin");
    gSession.r_sn = QStringLiteral("100001");
    gSession.loggedIn = QStringLiteral("1");
    loadSystemParameters();
}
