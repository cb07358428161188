#include "common/tornbooks.h"

#include "core/dbo.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int pageSize(const QString& path)
{
    ScopedSqliteConnection conn(path, QStringLiteral("orv_torn_size"), true);
    QSqlQuery q(conn.db());
    return q.exec(QStringLiteral("pragma page_size")) && q.next() ? q.value(0).toInt() : 0;
}

} // namespace

void changeFile(const QString& path, const QString& sql)
{
    ScopedSqliteConnection conn(path, QStringLiteral("orv_torn_change"));
    ASSERT_TRUE(conn.isOpen()) << qPrintable(conn.error());
    QSqlQuery q(conn.db());
    ASSERT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text());
    q.finish();
    ASSERT_TRUE(checkpointDatabase(conn.db()));
}

void tearIndex(const QString& path, const QString& table, const QString& index, const QString& insertSql)
{
    int root = 0;
    {
        ScopedSqliteConnection conn(path, QStringLiteral("orv_torn_root"), true);
        QSqlQuery q(conn.db());
        ASSERT_TRUE(q.exec(QStringLiteral("select rootpage from sqlite_master where type='index' and tbl_name='%1' and name='%2'")
                               .arg(table, index)));
        ASSERT_TRUE(q.next()) << "no index " << qPrintable(index);
        root = q.value(0).toInt();
    }
    const int size = pageSize(path);
    ASSERT_GT(size, 0);
    QByteArray before;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        f.seek(qint64(root - 1) * size);
        before = f.read(size);
    }
    changeFile(path, insertSql);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(qint64(root - 1) * size);
    ASSERT_NE(f.read(size), before) << "the row went onto another page of the index";
    f.seek(qint64(root - 1) * size);
    ASSERT_EQ(f.write(before), size);
}

int tearBetween(const QString& older, const QString& newer, const QString& out)
{
    const int size = pageSize(newer);
    QFile a(older);
    QFile b(newer);
    if (size <= 0 || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray oldBytes = a.readAll();
    QByteArray bytes = b.readAll();
    int taken = 0;
    int differing = 0;
    // page 1 (the header and the catalogue's root) stays the newer one, as SQLite writes it last
    for (qint64 at = size; at + size <= std::min(oldBytes.size(), bytes.size()); at += size) {
        if (oldBytes.mid(at, size) == bytes.mid(at, size))
            continue;
        if (differing++ % 2 == 1) {
            bytes.replace(at, size, oldBytes.mid(at, size));
            ++taken;
        }
    }
    QFile o(out);
    if (!o.open(QIODevice::WriteOnly | QIODevice::Truncate) || o.write(bytes) != bytes.size())
        return -1;
    return taken;
}
