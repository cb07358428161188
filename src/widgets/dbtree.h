#pragma once
// A tree shown from the rows of one table (the goods categories): each row is a node with a key,
// the key of its parent and a text; rows whose parent is no loaded key stand at the top.
// Children are shown in the order of the rows. The tree writes through the store its window hands
// it (core/basicdata/treestore.h): a new child gets the largest loaded key + 1, deleting a node deletes the
// rows of its whole subtree, and ending an in-place edit writes the text. Without a store it
// writes nothing: an in-place edit is only reported (nodeTextEdited) and the window stores it
// through the core and reloads.
//
// The tree shows either a shared query of the data module (its focused node's row is published
// as the query's "currentRow", see sharedCurrentRow) or the rows of a statement of its own.
#include <QTreeView>
#include <QVariantMap>

#include "core/db/dbo.h"

class TTreeStore;

class QStandardItem;
class QStandardItemModel;

class TDbTree : public QTreeView
{
    Q_OBJECT
public:
    explicit TDbTree(QWidget* parent = nullptr);

    // The columns the nodes are read from (program constants).
    void setFields(const QString& keyField, const QString& parentField, const QString& textField);
    // Where the tree's writes go (not owned; nullptr: the tree writes nothing).
    void setStore(TTreeStore* store) { m_store = store; }

    // Shows the rows of a shared query (opened here when it is not open).
    void setQuery(TSharedQuery* query);
    // Shows the rows of a statement of its own.
    void load(const QString& sql, const SqlArgs& args = {});
    // Reads the rows again and keeps the focused node when it is still there.
    void reload();

    int nodeCount() const;
    bool isEmpty() const { return nodeCount() == 0; }
    QVariant currentKey() const;
    QVariant currentValue(const QString& field) const;
    QString currentText() const;
    QVariant value(const QVariant& key, const QString& field) const;
    QVariant parentKey(const QVariant& key) const;
    QList<QVariant> childKeys(const QVariant& key) const;
    bool hasChildren(const QVariant& key) const;
    // Every key below the node (children, their children ...), in tree order.
    QList<QVariant> subtreeKeys(const QVariant& key) const;
    // Keys in tree order (parents before children).
    QList<QVariant> keysInTreeOrder() const;
    QString textOf(const QVariant& key) const;

    bool selectKey(const QVariant& key);
    // The first node at the top.
    bool selectFirst();
    // The first node without children, in tree order.
    bool selectFirstLeaf();
    // The first node in tree order whose text is text; it is expanded.
    bool selectText(const QString& text);

    // The largest key among the loaded nodes (0 when there is none).
    qint64 largestKey() const;
    // Appends a child row under parent (a null key: at the top) with the text and the extra
    // column values, key = largest loaded key + 1; reloads and focuses the new node.
    // Returns its key. Throws DbError (also without a store).
    QVariant addChild(const QVariant& parent, const QString& text, const QVariantMap& extra = {});
    // Deletes the node's row and the rows of all nodes below it, in one transaction; reloads.
    // Returns the number of rows deleted. Throws DbError (also without a store).
    int deleteNode(const QVariant& key);
    // Writes a new text for the node (as ending an in-place edit does). Throws DbError (also
    // without a store).
    void renameNode(const QVariant& key, const QString& text);
    // Starts the in-place edit of the focused node's text.
    void startRename();

signals:
    void currentNodeChanged(const QVariant& key);
    void nodeClicked(const QVariant& key);
    void nodeRenamed(const QVariant& key, const QString& text);
    // An in-place edit ended with a new text in a tree without a store (nothing was written).
    void nodeTextEdited(const QVariant& key, const QString& text);
    // The right mouse button was released over the tree, or the menu key or Shift+F10 was
    // pressed in it (below the current node).
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Node
    {
        QVariant key;
        QVariant parent;
        QString text;
        QVariantMap values;
        int sourceRow = -1;
    };
    void readRows();
    void build(const QVariant& focusKey);
    QStandardItem* itemOf(const QVariant& key) const;
    const Node* nodeOf(const QVariant& key) const;
    void styleItems();
    void publishCurrent();
    void onItemChanged(QStandardItem* item);
    TTreeStore& store() const;

    QString m_keyField, m_parentField, m_textField;
    TTreeStore* m_store = nullptr;
    TSharedQuery* m_query = nullptr;
    QString m_sql;
    SqlArgs m_args;
    QList<Node> m_nodes;
    QHash<QString, int> m_nodeIndex; // key text -> index in m_nodes
    QStandardItemModel* m_model;
    QStandardItem* m_boldItem = nullptr;
    bool m_building = false;
};
