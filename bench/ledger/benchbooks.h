#pragma once
// What the ledger benchmarks share: where their books live (a folder of files, or the databases of
// a server named by ORV_BENCH_PGHOST), the goods numbers of the generated set, and the program's
// start-up around them.
#include "core/dbo.h"
#include "core/paths.h"
#include "core/session.h"

#include <QDir>
#include <QString>

inline QString benchFolder()
{
    const QByteArray env = qgetenv("ORV_BENCH_DIR");
    return env.isEmpty() ? QDir::tempPath() + QStringLiteral("/orvanta-bench") : QString::fromLocal8Bit(env);
}

// ORV_BENCH_PGHOST (a host or a socket folder; ORV_BENCH_PGPORT, ORV_BENCH_PGUSER) puts the books
// on a database server: databases bench_1m and bench_10k.
inline bool benchOnServer()
{
    return !qEnvironmentVariableIsEmpty("ORV_BENCH_PGHOST");
}

inline TServerSet benchServerSet(const QString& database)
{
    TServerSet s;
    s.host = qEnvironmentVariable("ORV_BENCH_PGHOST");
    s.port = qEnvironmentVariable("ORV_BENCH_PGPORT", QStringLiteral("5432")).toInt();
    s.user = qEnvironmentVariable("ORV_BENCH_PGUSER", QStringLiteral("postgres"));
    s.database = database;
    return s;
}

inline QString benchGoodsSn(int i)
{
    return QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0'));
}

// The program folder in the bench folder, the product and the data module, as main sets them up.
inline void startBenchProgram()
{
    QDir().mkpath(benchFolder() + QStringLiteral("/data"));
    setProgramFolder(benchFolder());
    setProductInfo();
    createDataModule();
}
