#include "common/tornbooks.h"

#include "core/db/dbo.h"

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

void leaveUncleanEnd(const QString& path)
{
    const QStringList sides = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};
    {
        ScopedSqliteConnection conn(path, QStringLiteral("crashing"));
        QSqlQuery q(conn.db());
        ASSERT_TRUE(q.exec(QStringLiteral("pragma journal_mode=wal")));
        ASSERT_TRUE(q.exec(QStringLiteral("pragma user_version=7")));
        q.finish();
        for (const QString& side : sides) {
            QFile::remove(path + side + QStringLiteral(".crash"));
            ASSERT_TRUE(QFile::copy(path + side, path + side + QStringLiteral(".crash"))) << qPrintable(side);
        }
    }
    for (const QString& side : sides) {
        QFile::remove(path + side);
        ASSERT_TRUE(QFile::rename(path + side + QStringLiteral(".crash"), path + side)) << qPrintable(side);
    }
}

void unbalanceLedgers(const QString& path)
{
    changeFile(path, QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj) values ('A','甲商品',11,2)"));
    changeFile(path, QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_sl,gl_sqsl,gl_kc,gl_pjjj,gl_kczje,gl_djh) "
                                    "values ('A','2024-01-02','qc',5,0,5,2,10,'')"));
    changeFile(path, QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_sl,gl_sqsl,gl_kc,gl_pjjj,gl_kczje,gl_djh) "
                                    "values ('A','2024-01-03','cj',2,9,11,2,22,'CJ24010300001')"));
}

void unbalanceLedgersAtLength(const QString& path)
{
    for (int i = 1; i <= 4; ++i) {
        const QString sn = QStringLiteral("LONGCODE-%1-ABCDEFGHIJKLMNOPQRSTU").arg(i); // 32 characters
        const QString djh = QStringLiteral("CJ24010300000%1").arg(i, 3, 10, QLatin1Char('0'));   // 16
        changeFile(path, QStringLiteral("insert into jxc_goods (g_sn,g_name,g_kc,g_pjjj) values ('%1','长编号商品',99,2)").arg(sn));
        changeFile(path, QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_sl,gl_sqsl,gl_kc,gl_pjjj,gl_kczje,gl_djh) "
                                        "values ('%1','2024-01-02','qc',5,0,5,2,10,'')")
                             .arg(sn));
        changeFile(path, QStringLiteral("insert into jxc_goodslist (g_sn,gl_kdrq,gl_flag,gl_sl,gl_sqsl,gl_kc,gl_pjjj,gl_kczje,gl_djh) "
                                        "values ('%1','2024-01-03','cj',2,9,11,2,22,'%2')")
                             .arg(sn, djh));
    }
}
