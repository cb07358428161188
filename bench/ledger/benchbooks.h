#pragma once
// What the ledger benchmarks share: where their books live (a folder of files, or the databases of
// a server named by ORV_BENCH_PGHOST), the goods numbers of the generated set, and the program's
// start-up around them.
#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/ledger/ledger.h"
#include "core/common/paths.h"
#include "core/admin/session.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QString>

#include <utility>
#include <vector>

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

// The books of a bench file: the file in the bench folder, or the server database of its name
// (the file's name without its ending, after ORV_BENCH_PGPREFIX: "r1_" makes the books of
// bench_reports_1m.mdb the database r1_bench_reports_1m, a copy made with "createdb -T" for a run
// that must not touch a shared book).
inline QString benchServerDatabase(const QString& file)
{
    return qEnvironmentVariable("ORV_BENCH_PGPREFIX") + file.section(QLatin1Char('.'), 0, 0);
}

inline void connectBenchBooks(const QString& file)
{
    if (benchOnServer())
        F_DataModule()->connectAccountServer(benchServerSet(benchServerDatabase(file)));
    else
        F_DataModule()->connectAccountDb(file);
}

// A new empty database on the server for the books of file (an older one of the name dropped).
inline void makeBenchServerDatabase(const QString& file)
{
    const QString name = quotedServerDatabaseName(benchServerDatabase(file));
    const QString conn = QStringLiteral("bench_admin");
    {
        openPostgresConnection(conn, benchServerSet(QStringLiteral("postgres")));
        QSqlQuery q(QSqlDatabase::database(conn));
        runQuery(q, QStringLiteral("drop database if exists %1 with (force)").arg(name));
        runQuery(q, QStringLiteral("create database %1").arg(name));
        QSqlDatabase::database(conn).close();
    }
    QSqlDatabase::removeDatabase(conn);
}

// The marker beside the bench folder's data that a book was made whole (on the server or in the
// file), so later runs reuse it.
inline QString benchBookMarker(const QString& file)
{
    return dataPath(file) + (benchOnServer() ? QStringLiteral(".server.complete") : QStringLiteral(".complete"));
}

// A memory figure of the process from /proc/self/status in MB ("VmRSS:" resident now, "VmHWM:"
// its peak).
inline double processMemoryMb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Peak resident memory of the process in MB, and its reset (Linux: "5" to clear_refs).
inline double peakMb()
{
    return processMemoryMb("VmHWM:");
}

inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

inline QString benchGoodsSn(int i)
{
    return QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0'));
}

// ORV_BENCH_CHECKPOINT_EACH=1: the write-ahead log is folded into the file after every audit, as
// the program did before it folded the log in when idle (for the comparison in bench/README.md).
inline bool benchCheckpointEach()
{
    return qEnvironmentVariableIntValue("ORV_BENCH_CHECKPOINT_EACH") == 1;
}

// The program folder in the bench folder, the product and the data module, as main sets them up.
inline void startBenchProgram()
{
    QDir().mkpath(benchFolder() + QStringLiteral("/data"));
    setProgramFolder(benchFolder());
    setProductInfo();
    createDataModule();
}

// Both ledgers' running columns from their first rows (every goods item's stock ledger, every
// partner's balances), in one transaction: a generated book is right before it is measured.
inline void recomputeBothLedgers()
{
    TransactionGuard tx;
    StockLedgerRecalc stock;
    QSqlQuery firsts = selectRows(QStringLiteral("select min(id) from jxc_goodslist group by g_sn"));
    std::vector<qint64> ids;
    while (firsts.next())
        ids.push_back(firsts.value(0).toLongLong());
    firsts.finish();
    for (qint64 id : ids)
        stock.run(id, false);
    PartnerBalanceRecalc balances;
    QSqlQuery partners = selectRows(QStringLiteral("select distinct k_type,k_ghskh from jxc_ysyfk"));
    std::vector<std::pair<QString, QString>> list;
    while (partners.next())
        list.emplace_back(partners.value(0).toString(), partners.value(1).toString());
    partners.finish();
    for (const auto& p : list)
        balances.run(p.second, p.first, QStringLiteral("0000-00-00"));
    tx.commit();
}
