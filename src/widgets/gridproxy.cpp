// The rows a grid shows of its source: the quick filter, the client-side sort and the columns
// mapped by field name.
#include "widgets/gridproxy.h"

#include "core/db/pagedquery.h"
#include "platform/spreadsheet/spreadsheet.h"
#include "widgets/grid_p.h"

#include <QCollator>
#include <QTimer>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <algorithm>

// Decides whether a value counts as ticked. Null or invalid is false, a bool is used as it is, and
// text equal to "true" in any case is true. Otherwise a nonzero number is true. For example, "
// TRUE " and "1" are ticked, while "0.0" and "yes" are not.
bool isTicked(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d != 0;
}

// "a%b_c" -> a regular expression matching the whole text, case-insensitive.
QRegularExpression likeRegex(const QString& pattern)
{
    // For example, "a%b_c" becomes "a.*b.c" anchored to the whole text. Every other character is
    // escaped, so a '.' in the pattern matches only a dot. DotMatchesEverything lets '%' span line
    // breaks.
    QString re;
    for (QChar c : pattern) {
        if (c == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// Returns a negative, zero or positive result. Null or invalid values sort before all others and
// equal each other. Values are compared as numbers when the column is numeric or both are number
// types, for example "10" after "9". If either value fails to parse, they are compared as text by
// the collator.
int compareGridValues(const QVariant& a, const QVariant& b, bool numeric, const QCollator& collator)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (numeric || (isNumberType(a) && isNumberType(b))) {
        bool oka = false;
        bool okb = false;
        const double x = a.toDouble(&oka);
        const double y = b.toDouble(&okb);
        if (oka && okb)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return collator.compare(variantText(a), variantText(b));
}

// =============================================================================================
// Row filter

bool TRowFilter::active() const
{
    // Contains-text only takes part when both the text and the list of fields are set. A text with
    // no fields filters nothing.
    return (!containsText.isEmpty() && !containsFields.isEmpty()) || !likes.isEmpty();
}

bool TRowFilter::accepts(const std::function<QString(const QString& field)>& textOf) const
{
    // The contains-text test passes if any one of the fields holds the text. Every like pattern
    // must then also match, so the two kinds combine as AND.
    if (!containsText.isEmpty() && !containsFields.isEmpty()) {
        const bool any = std::any_of(containsFields.cbegin(), containsFields.cend(),
                                     [&](const QString& f) { return textOf(f).contains(containsText, Qt::CaseInsensitive); });
        if (!any)
            return false;
    }
    for (const auto& [field, re] : likes) {
        if (!re.match(textOf(field)).hasMatch())
            return false;
    }
    return true;
}

void TRowFilter::setLike(const QString& field, const QString& pattern)
{
    // Any pattern already set for the field is removed first, matching names case-insensitively,
    // so each field has at most one pattern. An empty pattern only clears it.
    likes.erase(std::remove_if(likes.begin(), likes.end(), [&](const auto& l) { return l.first.compare(field, Qt::CaseInsensitive) == 0; }),
                likes.end());
    if (!pattern.isEmpty())
        likes.append({field, likeRegex(pattern)});
}

void TRowFilter::clear()
{
    containsFields.clear();
    containsText.clear();
    likes.clear();
}

// =============================================================================================
// Model

TGridModel::TGridModel(TGrid* grid) : QAbstractTableModel(grid), m_grid(grid)
{
}

// Dropping the old connections first stops the previous source's signals from rebuilding this
// model. A reset, layout change, row removal or destruction of the source leads to a full rebuild.
// Only inserted rows take the incremental path.
void TGridModel::setSource(QAbstractItemModel* source)
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, [this]() {
            rebuild();
            m_grid->onModelReset();
        });
        m_connections << connect(source, &QAbstractItemModel::layoutChanged, this, [this]() {
            rebuild();
            m_grid->onModelReset();
        });
        m_connections << connect(source, &QAbstractItemModel::rowsInserted, this, &TGridModel::sourceRowsInserted);
        m_connections << connect(source, &QAbstractItemModel::rowsRemoved, this, [this]() {
            rebuild();
            m_grid->onModelReset();
        });
        m_connections << connect(source, &QAbstractItemModel::dataChanged, this, [this]() {
            // The change is emitted over the whole grid, because this model does not work out
            // which shown rows the changed source range maps to.
            if (rowCount() > 0 && columnCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        });
        // m_source is cleared explicitly before the rebuild, so the rebuild sees no source and
        // leaves the grid empty.
        m_connections << connect(source, &QObject::destroyed, this, [this]() {
            m_source = nullptr;
            rebuild();
            m_grid->onModelReset();
        });
    }
    // The rebuild runs even for a null source, which clears the rows shown.
    rebuild();
}

void TGridModel::mapColumns()
{
    m_fieldIndex.clear();
    if (m_source) {
        // A query model is mapped by its record's field names, and any other model by its
        // horizontal header text. Both are lower-cased, so field lookup ignores case.
        if (auto* sq = qobject_cast<QSqlQueryModel*>(m_source.data())) {
            const QSqlRecord rec = sq->record();
            // Inserting from the last column to the first leaves the lowest index in the hash when
            // names repeat.
            for (int i = rec.count() - 1; i >= 0; --i) // the first of equal names wins
                m_fieldIndex.insert(rec.fieldName(i).toLower(), i);
        } else {
            for (int i = m_source->columnCount() - 1; i >= 0; --i)
                m_fieldIndex.insert(m_source->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().toLower(), i);
        }
    }
    m_sourceCols.clear();
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_sourceCols << m_fieldIndex.value(m_grid->columnAt(c).field.toLower(), -1);
}

int TGridModel::sourceColumnOf(const QString& field) const
{
    return m_fieldIndex.value(field.toLower(), -1);
}

int TGridModel::sourceColumn(int gridColumn) const
{
    return m_sourceCols.value(gridColumn, -1);
}

QVariant TGridModel::sourceValue(int sourceRow, int sourceColumn) const
{
    if (!m_source || sourceRow < 0 || sourceColumn < 0)
        return {};
    // EditRole gives the raw source value rather than the source's display text.
    return m_source->data(m_source->index(sourceRow, sourceColumn), Qt::EditRole);
}

bool TGridModel::accepts(int sourceRow) const
{
    // The filter reads each field's text by name. A field the source lacks reads as an invalid
    // value.
    return filter.accepts([&](const QString& field) { return variantText(sourceValue(sourceRow, sourceColumnOf(field))); });
}

void TGridModel::fetchAllSource()
{
    if (!m_source)
        return;
    while (m_source->canFetchMore(QModelIndex()))
        m_source->fetchMore(QModelIndex());
}

// Resets the model, maps the columns again and lists the accepted source rows. It then sorts them
// when a client sort column is set. A filter or sort first loads every source row, since both need
// the whole list.
void TGridModel::rebuild()
{
    beginResetModel();
    mapColumns();
    m_rows.clear();
    if (m_source) {
        const bool needAll = filtered() || clientSortColumn >= 0;
        if (needAll) {
            // the rows this reports inserted are taken in below
            m_rebuilding = true;
            fetchAllSource();
            m_rebuilding = false;
        }
        const int n = m_source->rowCount();
        m_rows.reserve(n);
        for (int r = 0; r < n; ++r) {
            if (accepts(r))
                m_rows << r;
        }
        // An out-of-range sort column leaves the rows in source order.
        if (clientSortColumn >= 0 && clientSortColumn < m_grid->columnCount()) {
            const int sc = sourceColumn(clientSortColumn);
            const bool numeric = m_grid->isNumericColumn(clientSortColumn);
            QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
            collator.setNumericMode(true);
            // Keys are indexed by source row and read once each, rather than once per comparison.
            QList<QVariant> keys(n);
            for (int r : std::as_const(m_rows))
                keys[r] = sourceValue(r, sc);
            const bool desc = clientSortOrder == Qt::DescendingOrder;
            // A stable sort keeps equal keys in source order. Descending flips the comparison
            // instead of reversing the list, so ties keep that order in both directions.
            std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
                const int c = compareGridValues(keys.at(a), keys.at(b), numeric, collator);
                return desc ? c > 0 : c < 0;
            });
        }
    }
    endResetModel();
}

int TGridModel::rowOfSource(int sourceRow) const
{
    // This is a linear search. It returns -1 for a row the filter hides.
    return static_cast<int>(m_rows.indexOf(sourceRow));
}

void TGridModel::sourceRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || m_rebuilding)
        return;
    // With a filter or sort on, new rows have to be tested and placed, so the whole list is
    // rebuilt.
    if (filtered() || clientSortColumn >= 0) {
        rebuild();
        m_grid->onModelReset();
        return;
    }
    // Appending is only done when the rows shown map one to one onto the loaded source rows. For
    // example, with 400 rows shown, an insert with first 400 and last 799 adds shown rows 400 to
    // 799.
    if (m_rows.size() != first) {
        // rows inserted in the middle: start again
        rebuild();
        m_grid->onModelReset();
        return;
    }
    // The columns are mapped again if nothing is mapped yet, for a source whose columns only
    // appear together with its first rows.
    if (m_sourceCols.isEmpty() || std::all_of(m_sourceCols.cbegin(), m_sourceCols.cend(), [](int c) { return c < 0; }))
        mapColumns();
    beginInsertRows(QModelIndex(), static_cast<int>(m_rows.size()), static_cast<int>(m_rows.size()) + last - first);
    for (int r = first; r <= last; ++r)
        m_rows << r;
    endInsertRows();
    m_grid->updateFooter();
    emit m_grid->rowsChanged();
}

// Keeps the rows but maps the grid columns to the source again, inside a reset so that views pick
// up the new columns.
void TGridModel::columnsReset()
{
    beginResetModel();
    mapColumns();
    endResetModel();
}

int TGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->columnCount();
}

QVariant TGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_grid->columnCount())
        return {};
    const TGrid::Column& col = m_grid->columnAt(index.column());
    const QVariant v = sourceValue(m_rows.at(index.row()), sourceColumn(index.column()));
    switch (role) {
    case Qt::DisplayRole:
        return m_grid->formatValue(index.column(), v);
    case Qt::EditRole:
        return v;
    case Qt::ToolTipRole: {
        const QString t = m_grid->formatValue(index.column(), v);
        // A tooltip is only given when the formatted text is longer than 20 characters.
        return t.size() > 20 ? t : QVariant();
    }
    case Qt::CheckStateRole:
        if (col.kind == TGrid::ColumnKind::Check)
            return isTicked(v) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (col.icon)
            return col.icon(v);
        return {};
    case Qt::TextAlignmentRole:
        if (col.kind == TGrid::ColumnKind::Check)
            return QVariant::fromValue(Qt::AlignCenter);
        if (m_grid->isNumericColumn(index.column()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // m_rowColor receives the shown row, not the source row.
        if (m_grid->m_rowColor) {
            const QColor c = m_grid->m_rowColor(index.row());
            if (c.isValid())
                return c;
        }
        return {};
    default:
        return {};
    }
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid->columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid->columnAt(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TGrid::Column& col = m_grid->columnAt(index.column());
    // A read-only grid blocks every edit. An editable tick column becomes checkable rather than
    // editable.
    if (col.editable && !m_grid->m_readOnly) {
        if (col.kind == TGrid::ColumnKind::Check)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The flags decide which cells accept input, and only CheckStateRole and EditRole are taken.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked ? 1 : 0;
    else if (role != Qt::EditRole)
        return false;
    const int row = index.row();
    const QString field = m_grid->columnAt(index.column()).field;
    // Reported after the editor has closed: the window's handler usually reloads the list.
    QPointer<TGrid> grid(m_grid);
    // The source is not written here. The value goes out through cellEdited on the next event-loop
    // pass, and the QPointer skips that if the grid has been destroyed by then.
    QTimer::singleShot(0, m_grid, [grid, row, field, v]() {
        if (grid)
            emit grid->cellEdited(row, field, v);
    });
    return true;
}

bool TGridModel::canFetchMore(const QModelIndex& parent) const
{
    // a query model never opened says it can fetch more and never does: nothing to fetch
    return !parent.isValid() && m_source && m_source->columnCount() > 0 && !filtered() && clientSortColumn < 0 &&
           m_source->canFetchMore(QModelIndex());
}

void TGridModel::fetchMore(const QModelIndex& parent)
{
    // one page: the source fetches in its own steps until a page more is loaded; a paged list's
    // step is a statement of its own, so a scroll reads one of its pages unless told otherwise
    int page = m_grid->m_fetchPage;
    if (page <= 0) {
        const auto* paged = qobject_cast<const TPagedQuery*>(m_source.data());
        // Without a set page size, a paged list uses its own page size and any other source uses
        // 400 rows.
        page = paged ? paged->pageSize() : 400;
    }
    // For example, with 400 rows loaded and a page of 400, fetching goes on until the source holds
    // 800 rows or has no more.
    const int target = m_source ? m_source->rowCount() + page : 0;
    while (canFetchMore(parent) && m_source->rowCount() < target) {
        const int before = m_source->rowCount();
        m_source->fetchMore(QModelIndex());
        // a query model that was never run says it can fetch more but brings nothing
        if (m_source->rowCount() == before)
            break;
    }
}

void TGridModel::sort(int column, Qt::SortOrder order)
{
    // Sorting is handed to the grid by field name. An out-of-range column is ignored.
    if (column >= 0 && column < m_grid->columnCount())
        m_grid->sortBy(m_grid->columnAt(column).field, order);
}

