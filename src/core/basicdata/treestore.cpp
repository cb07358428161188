/*
 * Writes the goods-category tree of a tree widget to jxc_goodsclass: an insert with optional extra
 * columns, deletes by key in one transaction, and renames.
 */
#include "core/basicdata/treestore.h"

#include "core/db/dbo.h"

#include <QStringList>

void TGoodsClassTreeStore::addNode(const QVariant& key, const QVariant& parent, const QString& text,
                                   const QVariantMap& extra)
{
    // the column list is spelt from these names only, never from the caller's text
    static const QStringList kExtra = {QStringLiteral("gc_cid"), QStringLiteral("gc_sn"), QStringLiteral("gc_jm")};
    QString cols = QStringLiteral("gc_key,gc_pid,gc_name");
    QString marks = QStringLiteral("?,?,?");
    SqlArgs args = {key, parent, text};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        // The lookup ignores the caller's letter case, so "GC_SN" writes gc_sn; an unknown name
        // throws before any statement runs.
        const qsizetype i = kExtra.indexOf(it.key().toLower());
        if (i < 0)
            throw DbError(DbFault::General, QStringLiteral("类别没有字段 ") + it.key());
        cols += QLatin1Char(',') + kExtra.at(i);
        marks += QStringLiteral(",?");
        // Each accepted name adds one column, one placeholder and one value, which keeps the three
        // in step.
        args << it.value();
    }
    execSql(QStringLiteral("insert into jxc_goodsclass (") + cols + QStringLiteral(") values (") + marks + QLatin1Char(')'), args);
}

int TGoodsClassTreeStore::deleteNodes(const QList<QVariant>& keys)
{
    int deleted = 0;
    TransactionGuard guard;
    // Adds up the row counts from execSql; a key with no row adds 0, and a throw skips the commit.
    for (const QVariant& k : keys)
        deleted += execSql(QStringLiteral("delete from jxc_goodsclass where gc_key=?"), {k});
    guard.commit();
    return deleted;
}

void TGoodsClassTreeStore::renameNode(const QVariant& key, const QString& text)
{
    execSql(QStringLiteral("update jxc_goodsclass set gc_name=? where gc_key=?"), {text, key});
}
