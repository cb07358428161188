#pragma once
// What a tree of rows writes when a node is added, deleted or renamed in it. A window hands its
// tree (widgets/dbtree.h) a store; the statements live in the store, the tree holds none.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class TTreeStore
{
public:
    virtual ~TTreeStore() = default;
    // A new row: key under parent (a null key: at the top) with its text and the values of the
    // other columns the store knows. Throws DbError.
    virtual void addNode(const QVariant& key, const QVariant& parent, const QString& text,
                         const QVariantMap& extra) = 0;
    // Deletes the rows of the keys in one transaction; the number of rows deleted. Throws DbError.
    virtual int deleteNodes(const QList<QVariant>& keys) = 0;
    // Writes the node's text. Throws DbError.
    virtual void renameNode(const QVariant& key, const QString& text) = 0;
};

// The goods categories (jxc_goodsclass): the key gc_key, the parent gc_pid, the text gc_name; the
// other columns a new row may be given are gc_cid, gc_sn and gc_jm (any other name is refused
// with DbError before anything is written).
class TGoodsClassTreeStore : public TTreeStore
{
public:
    void addNode(const QVariant& key, const QVariant& parent, const QString& text, const QVariantMap& extra) override;
    int deleteNodes(const QList<QVariant>& keys) override;
    void renameNode(const QVariant& key, const QString& text) override;
};
