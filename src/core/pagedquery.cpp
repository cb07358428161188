/*
 * A table model that reads a select statement's rows page by page with keyset paging. Each further
 * page holds the rows that sort after the last row already read, found by comparing that row's
 * order values rather than by an offset. The select is wrapped as subquery q, so its own
 * parameters come before the search and keyset ones. setSelect only stores. open, and a search,
 * order change or reload once open, re-read from the start with a fresh count, while fetchMore
 * appends one page. Change notices for the select's tables reload an open list.
 */
#include "core/pagedquery.h"

#include "core/sqlquery.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {
QSqlDatabase databaseOf(const TSelect& s)
{
    // An empty connection name means the account database; a named connection is looked up without
    // being opened.
    return s.connection.isEmpty() ? accountDb() : QSqlDatabase::database(s.connection, false);
}
} // namespace

TPagedQuery::TPagedQuery(QObject* parent) : QAbstractTableModel(parent)
{
    connect(TChangeNotices::instance(), &TChangeNotices::tablesChanged, this, &TPagedQuery::onNotice);
}

void TPagedQuery::setSelect(const TSelect& select)
{
    m_select = select;
    // A new select drops any order the user chose, so its own order applies. Nothing is read until
    // open.
    m_order.clear();
}

void TPagedQuery::setPageSize(int rows)
{
    m_pageSize = std::max(1, rows);
}

QList<TSortKey> TPagedQuery::effectiveOrder() const
{
    return m_order.isEmpty() ? m_select.order : m_order;
}

// Turns the effective order into the terms the list sorts and pages by. A nullable non-key field
// gets a leading flag term (0 for NULL, 1 otherwise), so NULLs sort before values when ascending
// on every engine. When the key is absent it is appended in the last field's direction to break
// ties. Example: name (nullable, ascending) with key id gives flag(name), name, id.
QList<TPagedQuery::Atom> TPagedQuery::atoms() const
{
    QList<Atom> out;
    bool hasKey = false;
    bool lastDesc = false;
    for (const TSortKey& k : effectiveOrder()) {
        const QString col = QStringLiteral("q.") + k.field;
        const bool isKey = k.field.compare(m_select.key, Qt::CaseInsensitive) == 0;
        if (k.nullable && !isKey)
            out << Atom{QStringLiteral("(case when %1 is null then 0 else 1 end)").arg(col), k.field, true, k.desc};
        out << Atom{col, k.field, false, k.desc};
        hasKey = hasKey || isKey;
        lastDesc = k.desc;
        if (isKey)
            break; // the order is total from here on
    }
    if (!hasKey && !m_select.key.isEmpty())
        out << Atom{QStringLiteral("q.") + m_select.key, m_select.key, false, lastDesc};
    return out;
}

QString TPagedQuery::searchCondition(SqlArgs* args) const
{
    // No search text or no fields gives no condition. Each field adds one argument, in the order
    // its placeholder appears.
    if (m_searchText.isEmpty() || m_searchFields.isEmpty())
        return {};
    QStringList parts;
    for (const QString& f : m_searchFields) {
        parts << containsCondition(QStringLiteral("q.") + f);
        *args << containsArgument(m_searchText);
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QString TPagedQuery::outerFrom() const
{
    return QStringLiteral(" from (") + m_select.sql + QStringLiteral(") q");
}

// Builds the statement for the page after the rows read so far. Arguments follow placeholder
// order: the select's own first, since they sit inside the from clause, then the search's, then
// the keyset's.
QString TPagedQuery::nextPageSql(SqlArgs* args) const
{
    *args = m_select.args;
    QStringList where;
    const QString search = searchCondition(args);
    if (!search.isEmpty())
        where << search;

    const QList<Atom> as = atoms();
    if (!m_rows.isEmpty()) {
        // the rows after the last one read, in the list's order
        const QVector<QVariant>& last = m_rows.constLast();
        QVariantList values;
        bool sameDirection = true;
        bool anyNull = false;
        for (const Atom& a : as) {
            // Values are looked up by field name in the last row. A flag term takes 0 or 1 from
            // whether the field was NULL.
            const QVariant v = last.value(fieldIndex(a.field));
            if (a.isNullFlag)
                values << (v.isNull() ? 0 : 1);
            else
                values << v;
            anyNull = anyNull || (!a.isNullFlag && v.isNull());
            sameDirection = sameDirection && a.desc == as.first().desc;
        }
        // One row-value comparison is correct only when all terms run one way, none of the last
        // row's values is NULL, and there is no flag term.
        bool rowValue = sameDirection && !anyNull;
        for (const Atom& a : as)
            rowValue = rowValue && !a.isNullFlag;
        if (rowValue && as.size() == 1) {
            where << as.first().expr + (as.first().desc ? QStringLiteral("<?") : QStringLiteral(">?"));
            *args << values.first();
        } else if (rowValue) {
            // one comparison of row values: an index over the order columns serves it
            QStringList exprs;
            for (const Atom& a : as)
                exprs << a.expr;
            where << QStringLiteral("(%1)%2(%3)")
                         .arg(exprs.join(QLatin1Char(',')), as.first().desc ? QStringLiteral("<") : QStringLiteral(">"),
                              QStringList(as.size(), QStringLiteral("?")).join(QLatin1Char(',')));
            *args << values;
        } else {
            // mixed directions or NULLs: (a>x) or (a=x and b>y) or ...
            QStringList ors;
            // Example: the terms flag(name), name and id run ascending, and the last row has name
            // NULL and id 7, giving values 0, NULL, 7. Term 0 yields flag>0, term 1 is skipped,
            // and term 2 yields flag=0 and name is null and id>7.
            for (int i = 0; i < as.size(); ++i) {
                if (!as.at(i).isNullFlag && values.at(i).isNull())
                    continue; // nothing is greater than NULL within its NULL-flag group
                QStringList ands;
                SqlArgs partArgs;
                for (int j = 0; j < i; ++j) {
                    if (values.at(j).isNull()) {
                        ands << as.at(j).expr + QStringLiteral(" is null");
                    } else {
                        ands << as.at(j).expr + QStringLiteral("=?");
                        partArgs << values.at(j);
                    }
                }
                ands << as.at(i).expr + (as.at(i).desc ? QStringLiteral("<?") : QStringLiteral(">?"));
                partArgs << values.at(i);
                ors << QStringLiteral("(") + ands.join(QStringLiteral(" and ")) + QStringLiteral(")");
                *args << partArgs;
            }
            where << (ors.isEmpty() ? QStringLiteral("1=0") : QStringLiteral("(") + ors.join(QStringLiteral(" or ")) + QStringLiteral(")"));
        }
    }

    // The page is sorted by the same terms the keyset compares, so the next page starts right
    // after this page's last row.
    QStringList order;
    for (const Atom& a : as)
        order << a.expr + (a.desc ? QStringLiteral(" desc") : QString());
    QString sql = QStringLiteral("select q.*") + outerFrom();
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order.join(QLatin1Char(','));
    sql += QStringLiteral(" limit ") + QString::number(m_pageSize);
    return sql;
}

void TPagedQuery::readPage(int rows, bool reset)
{
    // A reset clears the rows and recounts with the search applied, all inside one model reset
    // that ends below.
    if (reset) {
        beginResetModel();
        m_rows.clear();
        m_atEnd = false;
        SqlArgs args = m_select.args;
        QString sql = QStringLiteral("select count(*)") + outerFrom();
        const QString search = searchCondition(&args);
        if (!search.isEmpty())
            sql += QStringLiteral(" where ") + search;
        m_total = PreparedSql(sql, databaseOf(m_select)).value<int>(args, 0);
    }
    int wanted = rows;
    const int first = int(m_rows.size());
    QVector<QVector<QVariant>> fresh;
    // A reset reads pages until the wanted rows are in, so reload can restore a long list in one
    // go.
    while (wanted > 0 && !m_atEnd) {
        SqlArgs args;
        const QString sql = nextPageSql(&args);
        PreparedSql page(sql, databaseOf(m_select));
        QSqlQuery& q = page.exec(args);
        // Field names come from the first result and from every reset. A change outside a reset
        // gets its own model reset, so views drop their old columns.
        if (m_fields.isEmpty() || reset) {
            const QSqlRecord rec = q.record();
            QStringList names;
            for (int i = 0; i < rec.count(); ++i)
                names << rec.fieldName(i);
            if (names != m_fields) {
                if (!reset)
                    beginResetModel();
                m_fields = names;
                if (!reset)
                    endResetModel();
            }
        }
        int got = 0;
        const int cols = int(m_fields.size());
        while (q.next()) {
            QVector<QVariant> row(cols);
            for (int c = 0; c < cols; ++c)
                row[c] = q.value(c);
            // the next page's keyset is taken from the last row read
            if (reset)
                m_rows << row;
            else
                fresh << row;
            ++got;
        }
        q.finish();
        if (!reset && !fresh.isEmpty()) {
            beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
            m_rows << fresh;
            endInsertRows();
            fresh.clear();
        }
        // Fewer rows than a page means the statement has no more rows.
        m_atEnd = got < m_pageSize;
        wanted -= got;
        // An empty page ends the loop even when rows are still wanted.
        if (got == 0)
            break;
        if (!reset)
            break; // one page per fetch keeps the window answering
    }
    if (reset) {
        // rows written by others since the count: the count follows what was read
        if (m_atEnd)
            m_total = int(m_rows.size());
        m_total = std::max(m_total, int(m_rows.size()));
        endResetModel();
        emit reloaded();
    } else if (m_atEnd) {
        m_total = int(m_rows.size());
    } else {
        m_total = std::max(m_total, int(m_rows.size()));
    }
}

void TPagedQuery::open()
{
    m_active = true;
    readPage(m_pageSize, true);
}

// Example: with page size 100, a list of 50 re-reads 100 rows, a list of 640 re-reads 640, and a
// list of 5000 re-reads 1600.
void TPagedQuery::reload()
{
    if (!m_active) {
        open();
        return;
    }
    // a list scrolled far down reads its start again, not all it had read
    readPage(std::clamp(int(m_rows.size()), m_pageSize, 16 * m_pageSize), true);
}

void TPagedQuery::close()
{
    beginResetModel();
    m_active = false;
    m_rows.clear();
    // squeeze frees the row storage, and m_atEnd set to true stops views from fetching until open.
    m_rows.squeeze();
    m_total = 0;
    m_atEnd = true;
    endResetModel();
}

void TPagedQuery::setSearch(const QStringList& fields, const QString& text)
{
    m_searchFields = fields;
    m_searchText = text;
    // The search is always stored, but the list re-reads from the start only while it is open.
    if (m_active)
        readPage(m_pageSize, true);
}

void TPagedQuery::setOrder(const QList<TSortKey>& order)
{
    m_order = order;
    if (m_active)
        readPage(m_pageSize, true);
}

void TPagedQuery::sortByField(const QString& field, Qt::SortOrder order)
{
    if (field.isEmpty()) {
        setOrder({});
        return;
    }
    // An empty field returns to the select's own order. A chosen field is treated as nullable, so
    // its NULLs get a flag term.
    setOrder({TSortKey{field, order == Qt::DescendingOrder, true}});
}

double TPagedQuery::sum(const QString& field) const
{
    // Only a field of the result may be summed, since its name goes into the statement text. The
    // sum covers every row matching the search, not only the rows read.
    if (!m_active || fieldIndex(field) < 0)
        return 0;
    SqlArgs args = m_select.args;
    QString sql = QStringLiteral("select sum(q.") + field + QStringLiteral(")") + outerFrom();
    const QString search = searchCondition(&args);
    if (!search.isEmpty())
        sql += QStringLiteral(" where ") + search;
    return PreparedSql(sql, databaseOf(m_select)).value<double>(args, 0.0);
}

int TPagedQuery::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant TPagedQuery::value(int row, const QString& field) const
{
    const int c = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || c < 0)
        return {};
    return m_rows.at(row).at(c);
}

QString TPagedQuery::text(int row, const QString& field) const
{
    return variantText(value(row, field));
}

// Keys are compared through variantText. Each miss fetches another page, so a key not in the list
// reads the list to its end before returning -1.
int TPagedQuery::rowOfKey(const QVariant& key)
{
    const int c = fieldIndex(m_select.key);
    if (c < 0)
        return -1;
    const QString wanted = variantText(key);
    int from = 0;
    for (;;) {
        for (int r = from; r < m_rows.size(); ++r) {
            if (variantText(m_rows.at(r).at(c)) == wanted)
                return r;
        }
        from = int(m_rows.size());
        if (!canFetchMore())
            return -1;
        fetchMore();
    }
}

int TPagedQuery::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TPagedQuery::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TPagedQuery::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // value() gives an empty variant for a row or column out of range.
    return m_rows.value(index.row()).value(index.column());
}

QVariant TPagedQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_fields.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::UserRole)
        return m_fields.at(section);
    return {};
}

bool TPagedQuery::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_active && !m_atEnd;
}

void TPagedQuery::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    readPage(m_pageSize, false);
}

void TPagedQuery::onNotice(const QStringList& tables)
{
    // Only notices naming one of the select's tables reload the list, and only while it is open.
    if (m_active && noticeConcerns(tables, m_select.tables))
        reload();
}
