#pragma once
// Inner parts of the grid: the model between the query and the view, the header with its band
// row, the footer bar and the in-place editors.
#include "widgets/grid.h"
#include "widgets/gridproxy.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyledItemDelegate>

class TGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TGridModel(TGrid* grid);

    void setSource(QAbstractItemModel* source);
    QAbstractItemModel* source() const { return m_source; }

    // Source column of every grid column (-1 when the source has no such field).
    void mapColumns();
    int sourceColumnOf(const QString& field) const;
    int sourceColumn(int gridColumn) const;

    // Rows shown -> source rows; rebuilt from the source with the filter and client sort.
    void rebuild();
    int sourceRow(int row) const { return row >= 0 && row < m_rows.size() ? m_rows.at(row) : -1; }
    int rowOfSource(int sourceRow) const;
    QVariant sourceValue(int sourceRow, int sourceColumn) const;

    TRowFilter filter;
    bool filtered() const { return filter.active(); }
    // client sort
    int clientSortColumn = -1; // grid column
    Qt::SortOrder clientSortOrder = Qt::AscendingOrder;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order) override;

    void fetchAllSource();
    void columnsReset();

private:
    bool accepts(int sourceRow) const;
    void sourceRowsInserted(const QModelIndex& parent, int first, int last);

    TGrid* m_grid;
    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    QList<int> m_sourceCols;
    QList<int> m_rows;
    QHash<QString, int> m_fieldIndex; // lower-case field -> source column
    bool m_rebuilding = false;
};

// Column captions with an optional band row above them.
class TGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TGridHeader(TGrid* grid);

    struct BandSpan
    {
        QString caption;
        QList<int> columns;
    };
    void setBands(const QList<BandSpan>& bands);
    bool hasBands() const { return !m_bands.isEmpty(); }
    int bandOf(int logical) const;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* e) override;

private:
    int bandHeight() const;
    QList<BandSpan> m_bands;
};

// The footer: one cell under each column, scrolled and sized with the columns.
class TGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit TGridFooter(TGrid* grid);
    void recompute();
    QString textOf(int column) const { return m_texts.value(column); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    // the grid column under x of the footer (-1 for none)
    int columnAt(int x) const;
    TGrid* m_grid;
    QHash<int, QString> m_texts;
};

class TGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TGridDelegate(TGrid* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QWidget* makeEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    TGrid* m_grid;
};
