// orv_dbpeer <file> <command> [argument]
//
//   touch            opens the file as any SQLite program would, reads its catalogue and closes it
//                    (the last connection to close folds the write-ahead log in and deletes it)
//   value <sql>      prints the first field of the first row of sql
//   hold <ms>        takes the file's exclusive lock (no reader or writer of another process gets
//                    in), prints "ready" and keeps it for ms milliseconds
//   write <ms>       takes the write lock (begin immediate), prints "ready" and keeps it for ms
//
// Exit code 0 on success; 2 with the SQLite error on stderr otherwise.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>

namespace {

int fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return 2;
}

bool run(QSqlQuery& q, const QString& sql)
{
    q.finish();
    return q.exec(sql);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return fail(QStringLiteral("usage: orv_dbpeer <file> touch|value|hold|write [argument]"));
    const QString file = args[1];
    const QString command = args[2];
    const QString argument = args.value(3);

    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peer"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open())
            return fail(db.lastError().text());
        QSqlQuery q(db);
        if (command == QLatin1String("touch")) {
            if (!run(q, QStringLiteral("select count(*) from sqlite_master")) || !q.next())
                rc = fail(q.lastError().text());
        } else if (command == QLatin1String("value")) {
            if (!run(q, argument) || !q.next())
                rc = fail(q.lastError().text());
            else
                std::printf("%s\n", qPrintable(q.value(0).toString()));
        } else if (command == QLatin1String("hold") || command == QLatin1String("write")) {
            const bool exclusive = command == QLatin1String("hold");
            if (exclusive && !run(q, QStringLiteral("pragma locking_mode=exclusive")))
                return fail(q.lastError().text());
            if (!run(q, exclusive ? QStringLiteral("begin exclusive") : QStringLiteral("begin immediate")))
                return fail(q.lastError().text());
            // an exclusive lock in the write-ahead mode is taken by the first read
            if (!run(q, QStringLiteral("select count(*) from sqlite_master")) || !q.next())
                return fail(q.lastError().text());
            q.finish();
            std::printf("ready\n");
            std::fflush(stdout);
            QThread::msleep(argument.toULong());
            run(q, QStringLiteral("rollback"));
        } else {
            rc = fail(QStringLiteral("unknown command ") + command);
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peer"));
    return rc;
}
