/*
 * Loads rows from either a shared query or its own SQL statement into a flat node list indexed by
 * key text, then builds a QStandardItemModel tree from that list, hanging each item under its
 * parent unless that would close a loop. While the model is rebuilt or restyled, m_building is
 * raised so the selection and item-changed handlers ignore those changes. After each build or
 * focus change, the current item is drawn bold and red, its source row is published to the shared
 * query, and currentNodeChanged is emitted. Adding or deleting writes through the store, then
 * reopens, rereads and rebuilds. An in-place edit is deferred to the event loop before it is
 * renamed or reported.
 */
#include "widgets/dbtree.h"

#include "core/basicdata/treestore.h"
#include "widgets/keys.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>

namespace {

// Item data role holding each node's key; the click handler, itemOf and the key queries read it
// back.
constexpr int kKeyRole = Qt::UserRole + 1;

// Keys are matched by this text form rather than by QVariant equality; m_nodeIndex and build's
// item hash are keyed by it.
QString keyText(const QVariant& key)
{
    return variantText(key);
}

} // namespace

TDbTree::TDbTree(QWidget* parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    // Editing opens only through startRename's direct edit() call; double clicks and typing do not
    // start it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setAnimated(false);
    header()->setStretchLastSection(true);
    // Focus changes made while build runs are skipped, because build sends the same three
    // notifications itself once the model is complete.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this]() {
        if (m_building)
            return;
        styleItems();
        publishCurrent();
        emit currentNodeChanged(currentKey());
    });
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& idx) { emit nodeClicked(idx.data(kKeyRole)); });
    // itemChanged also fires for setText, setFont and setForeground done in code, which is why
    // those calls raise m_building.
    connect(m_model, &QStandardItemModel::itemChanged, this, &TDbTree::onItemChanged);
}

void TDbTree::setFields(const QString& keyField, const QString& parentField, const QString& textField)
{
    m_keyField = keyField;
    m_parentField = parentField;
    m_textField = textField;
}

// Dropping the own statement makes readRows take the query branch; the focus is not kept because
// build gets an invalid key.
void TDbTree::setQuery(TSharedQuery* query)
{
    m_query = query;
    m_sql.clear();
    m_args.clear();
    if (m_query && !m_query->isActive())
        m_query->open(true);
    readRows();
    build(QVariant());
}

void TDbTree::load(const QString& sql, const SqlArgs& args)
{
    m_query = nullptr;
    m_sql = sql;
    m_args = args;
    readRows();
    build(QVariant());
}

// The key is read before build clears the model, since the clear drops the current index.
void TDbTree::reload()
{
    const QVariant focus = currentKey();
    if (m_query)
        m_query->open(true);
    readRows();
    build(focus);
}

// Rebuilds m_nodes and m_nodeIndex from scratch; sourceRow counts every row read, including
// dropped duplicates, so it stays the query's own row number.
void TDbTree::readRows()
{
    m_nodes.clear();
    m_nodeIndex.clear();
    auto take = [this](const QSqlRecord& rec, int sourceRow) {
        Node n;
        n.key = rec.value(m_keyField);
        n.parent = rec.value(m_parentField);
        n.text = variantText(rec.value(m_textField)).trimmed();
        for (int i = 0; i < rec.count(); ++i)
            n.values.insert(rec.fieldName(i).toLower(), rec.value(i));
        n.sourceRow = sourceRow;
        const QString k = keyText(n.key);
        // The first row with a key wins; later rows with that key are dropped but still advance
        // the row number.
        if (m_nodeIndex.contains(k))
            return; // a repeated key shows once
        m_nodeIndex.insert(k, static_cast<int>(m_nodes.size()));
        m_nodes << n;
    };
    if (m_query) {
        // An inactive query leaves the tree empty.
        if (!m_query->isActive())
            return;
        // Fetching everything first makes rowCount cover all rows, not just the first fetched
        // batch.
        while (m_query->canFetchMore())
            m_query->fetchMore();
        for (int r = 0; r < m_query->rowCount(); ++r)
            take(m_query->record(r), r);
    } else if (!m_sql.isEmpty()) {
        // With neither a query nor a statement, the node list stays empty.
        QSqlQuery q = selectRows(m_sql, m_args);
        int r = 0;
        while (q.next())
            take(q.record(), r++);
    }
}

// One item is created per node before any linking, so a parent that appears later in the row list
// can still take its children; appending in row order keeps children in that order.
void TDbTree::build(const QVariant& focusKey)
{
    m_building = true;
    // clear() deletes the previously bold item, so the pointer is dropped first.
    m_boldItem = nullptr;
    m_model->clear();
    QHash<QString, QStandardItem*> items;
    for (const Node& n : std::as_const(m_nodes)) {
        auto* item = new QStandardItem(n.text);
        item->setData(n.key, kKeyRole);
        item->setEditable(true);
        items.insert(keyText(n.key), item);
    }
    // A node hangs under its parent unless that would close a loop; the rest stand at the top.
    auto leadsBackTo = [this](const QString& self, const QString& start) {
        QString k = start;
        for (int guard = 0; guard <= m_nodes.size(); ++guard) {
            if (k == self)
                return true;
            const auto it = m_nodeIndex.constFind(k);
            if (it == m_nodeIndex.cend())
                return false;
            k = keyText(m_nodes.at(it.value()).parent);
        }
        return true;
    };
    for (const Node& n : std::as_const(m_nodes)) {
        const QString k = keyText(n.key);
        const QString p = keyText(n.parent);
        QStandardItem* item = items.value(k);
        // p != k keeps a row that names itself as parent at the top, and items.contains(p) does
        // the same for rows whose parent is not loaded.
        if (!p.isEmpty() && p != k && items.contains(p) && !leadsBackTo(k, p))
            items.value(p)->appendRow(item);
        else
            m_model->appendRow(item);
    }
    // Icons are set only after linking, because hasChildren is known only then.
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
    for (QStandardItem* item : std::as_const(items))
        item->setIcon(item->hasChildren() ? folder : leaf);
    // The flag is lowered before focusing, so setCurrentIndex runs the currentChanged handler,
    // which styles, publishes and emits.
    m_building = false;
    QStandardItem* focus = focusKey.isValid() ? itemOf(focusKey) : nullptr;
    if (focus) {
        const QModelIndex idx = focus->index();
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            expand(p);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    } else {
        styleItems();
        publishCurrent();
        emit currentNodeChanged(currentKey());
    }
}

// Depth-first search with an explicit stack; children are pushed in reverse so they pop in row
// order, and the first match in tree order is returned.
QStandardItem* TDbTree::itemOf(const QVariant& key) const
{
    const QString k = keyText(key);
    QList<QStandardItem*> stack;
    for (int r = m_model->rowCount() - 1; r >= 0; --r)
        stack << m_model->item(r);
    while (!stack.isEmpty()) {
        QStandardItem* it = stack.takeLast();
        if (keyText(it->data(kKeyRole)) == k)
            return it;
        for (int r = it->rowCount() - 1; r >= 0; --r)
            stack << it->child(r);
    }
    return nullptr;
}

const TDbTree::Node* TDbTree::nodeOf(const QVariant& key) const
{
    const auto it = m_nodeIndex.constFind(keyText(key));
    // The pointer points into m_nodes and is valid only until the next readRows.
    return it == m_nodeIndex.cend() ? nullptr : &m_nodes.at(it.value());
}

// Remembers the styled item so a focus move changes just the old and new items; returns early when
// the focus item is unchanged.
void TDbTree::styleItems()
{
    QStandardItem* current = m_model->itemFromIndex(currentIndex());
    if (m_boldItem == current)
        return;
    const bool wasBuilding = m_building;
    // Restoring wasBuilding afterwards keeps the flag raised when this is called while it is
    // already set.
    m_building = true; // styling is no rename
    if (m_boldItem) {
        QFont f = m_boldItem->font();
        f.setBold(false);
        m_boldItem->setFont(f);
        // Clearing the role returns the item to the view's default colour rather than setting a
        // fixed one.
        m_boldItem->setData(QVariant(), Qt::ForegroundRole);
    }
    if (current) {
        QFont f = current->font();
        f.setBold(true);
        current->setFont(f);
        current->setForeground(QColor(Qt::red));
    }
    m_boldItem = current;
    m_building = wasBuilding;
}

// Only a shared query gets the row; -1 means no node is focused.
void TDbTree::publishCurrent()
{
    if (!m_query)
        return;
    const Node* n = nodeOf(currentKey());
    m_query->setProperty("currentRow", n ? n->sourceRow : -1);
}

int TDbTree::nodeCount() const
{
    return static_cast<int>(m_nodes.size());
}

QVariant TDbTree::currentKey() const
{
    const QModelIndex idx = currentIndex();
    return idx.isValid() ? idx.data(kKeyRole) : QVariant();
}

QVariant TDbTree::currentValue(const QString& field) const
{
    return value(currentKey(), field);
}

QString TDbTree::currentText() const
{
    return textOf(currentKey());
}

QVariant TDbTree::value(const QVariant& key, const QString& field) const
{
    const Node* n = key.isValid() ? nodeOf(key) : nullptr;
    // The field name is lowercased to match the keys readRows stored.
    return n ? n->values.value(field.toLower()) : QVariant();
}

QString TDbTree::textOf(const QVariant& key) const
{
    const Node* n = key.isValid() ? nodeOf(key) : nullptr;
    return n ? n->text : QString();
}

QVariant TDbTree::parentKey(const QVariant& key) const
{
    // The parent comes from the shown item, not from Node::parent, so a node placed at the top by
    // a loop or a missing parent reports none.
    const QStandardItem* it = itemOf(key);
    return it && it->parent() ? it->parent()->data(kKeyRole) : QVariant();
}

QList<QVariant> TDbTree::childKeys(const QVariant& key) const
{
    QList<QVariant> out;
    if (const QStandardItem* it = itemOf(key)) {
        for (int r = 0; r < it->rowCount(); ++r)
            out << it->child(r)->data(kKeyRole);
    }
    return out;
}

bool TDbTree::hasChildren(const QVariant& key) const
{
    const QStandardItem* it = itemOf(key);
    return it && it->hasChildren();
}

// Pre-order over the shown tree, excluding the node itself.
QList<QVariant> TDbTree::subtreeKeys(const QVariant& key) const
{
    QList<QVariant> out;
    const QStandardItem* root = itemOf(key);
    if (!root)
        return out;
    QList<const QStandardItem*> stack;
    for (int r = root->rowCount() - 1; r >= 0; --r)
        stack << root->child(r);
    while (!stack.isEmpty()) {
        const QStandardItem* it = stack.takeLast();
        out << it->data(kKeyRole);
        for (int r = it->rowCount() - 1; r >= 0; --r)
            stack << it->child(r);
    }
    return out;
}

QList<QVariant> TDbTree::keysInTreeOrder() const
{
    QList<QVariant> out;
    // Each top item is followed by its whole subtree, which gives parents before children.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QVariant k = m_model->item(r)->data(kKeyRole);
        out << k;
        out << subtreeKeys(k);
    }
    return out;
}

bool TDbTree::selectKey(const QVariant& key)
{
    QStandardItem* it = itemOf(key);
    if (!it)
        return false;
    const QModelIndex idx = it->index();
    // Ancestors are expanded so the selected item is visible before it becomes current.
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        expand(p);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    scrollTo(idx);
    return true;
}

bool TDbTree::selectFirst()
{
    if (m_model->rowCount() == 0)
        return false;
    const QModelIndex idx = m_model->index(0, 0);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    expand(idx);
    return true;
}

bool TDbTree::selectFirstLeaf()
{
    // Returns the first key in pre-order whose item has no children.
    for (const QVariant& k : keysInTreeOrder()) {
        if (!hasChildren(k))
            return selectKey(k);
    }
    return false;
}

bool TDbTree::selectText(const QString& text)
{
    for (const QVariant& k : keysInTreeOrder()) {
        // Compares with the trimmed text readRows stored; the match is exact and case-sensitive.
        if (textOf(k) == text) {
            selectKey(k);
            expand(currentIndex());
            return true;
        }
    }
    return false;
}

// Keys that do not convert to an integer are ignored. Keys 3, "x" and 7 give 7; with no numeric
// key the result is 0.
qint64 TDbTree::largestKey() const
{
    qint64 best = 0;
    bool any = false;
    for (const Node& n : m_nodes) {
        bool ok = false;
        const qint64 k = n.key.toLongLong(&ok);
        if (ok && (!any || k > best)) {
            best = k;
            any = true;
        }
    }
    return any ? best : 0;
}

TTreeStore& TDbTree::store() const
{
    // Every write path goes through here, so a tree without a store throws before anything is
    // written.
    if (!m_store)
        throw DbError(DbFault::General, QStringLiteral("该树不能保存修改。"));
    return *m_store;
}

QVariant TDbTree::addChild(const QVariant& parent, const QString& text, const QVariantMap& extra)
{
    // Loaded keys 1, 4 and 9 give 10. An empty tree starts at 0, and a tree whose keys are all
    // non-numeric gives 1.
    const qint64 key = m_nodes.isEmpty() ? 0 : largestKey() + 1;
    store().addNode(key, parent, text, extra);
    // The query is reopened before reading, so the new row is part of the rebuild.
    if (m_query)
        m_query->open(true);
    readRows();
    build(key);
    // If build's focus did not land on the new key, it is selected explicitly; the comparison is
    // by text because the key read back may have a different variant type.
    if (!currentKey().isValid() || keyText(currentKey()) != QString::number(key))
        selectKey(key);
    return key;
}

int TDbTree::deleteNode(const QVariant& key)
{
    // An unknown key returns 0 before store() is reached, so it does not throw even without a
    // store.
    if (!nodeOf(key))
        return 0;
    // The keys are collected from the shown tree before anything is deleted: the node first, then
    // its subtree in pre-order.
    QList<QVariant> keys = {key};
    keys << subtreeKeys(key);
    // The parent is read before the rebuild and focused afterwards; deleting a top node leaves no
    // focus.
    const QVariant parent = parentKey(key);
    const int deleted = store().deleteNodes(keys);
    if (m_query)
        m_query->open(true);
    readRows();
    build(parent.isValid() ? parent : QVariant());
    return deleted;
}

void TDbTree::renameNode(const QVariant& key, const QString& text)
{
    // The store is written first, so if it throws the node, item and query are left untouched.
    store().renameNode(key, text);
    const auto it = m_nodeIndex.constFind(keyText(key));
    if (it != m_nodeIndex.cend()) {
        m_nodes[it.value()].text = text;
        // The value map is updated as well, so value() for the text field agrees with textOf
        // without a reread.
        m_nodes[it.value()].values.insert(m_textField.toLower(), text);
    }
    if (QStandardItem* item = itemOf(key)) {
        // Raising the flag stops onItemChanged from sending this rename back into renameNode.
        const bool wasBuilding = m_building;
        m_building = true;
        item->setText(text);
        m_building = wasBuilding;
    }
    // Only the nodes are reread; the model is not rebuilt, so expansion and focus stay.
    // publishCurrent then sends the focused node's row from the fresh read.
    if (m_query) {
        // the shared list sees the new name; the focus stays
        m_query->open(true);
        readRows();
        publishCurrent();
    }
    emit nodeRenamed(key, text);
}

void TDbTree::startRename()
{
    // Calling edit() directly opens the editor despite NoEditTriggers.
    if (currentIndex().isValid())
        edit(currentIndex());
}

void TDbTree::onItemChanged(QStandardItem* item)
{
    // Skips changes made in code while the flag is raised, keys that are not loaded, and changes
    // that leave the text equal, such as font changes.
    if (m_building || !item)
        return;
    const QVariant key = item->data(kKeyRole);
    const Node* n = nodeOf(key);
    if (!n || n->text == item->text())
        return;
    // This runs inside the view's commit of the editor: the view still holds the item and the
    // editor, so whatever may rebuild the tree (our own re-read, the window's reload) waits
    // until the commit has finished.
    const QString text = item->text();
    if (!m_store) {
        const bool wasBuilding = m_building;
        m_building = true;
        item->setText(n->text); // shown as stored until the window has stored the new text
        m_building = wasBuilding;
        QTimer::singleShot(0, this, [this, key, text] { emit nodeTextEdited(key, text); });
        return;
    }
    QTimer::singleShot(0, this, [this, key, text] { renameNode(key, text); });
}

// A right press only moves the focus and bypasses QTreeView, so no selection drag starts; the menu
// request follows on release.
void TDbTree::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        const QModelIndex idx = indexAt(e->position().toPoint());
        if (idx.isValid())
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
        e->accept();
        return;
    }
    QTreeView::mousePressEvent(e);
}

void TDbTree::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        emit contextMenuRequested(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(e);
}

void TDbTree::keyPressEvent(QKeyEvent* e)
{
    // The Delete key does not delete nodes.
    if (e->key() == Qt::Key_Delete) {
        // Ignoring the event lets it propagate to the parent widget.
        e->ignore();
        return;
    }
    // the menu key and Shift+F10 open the node menu as the right button does, below the node
    if (isContextMenuKey(e)) {
        emit contextMenuRequested(contextMenuPoint(this));
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}
