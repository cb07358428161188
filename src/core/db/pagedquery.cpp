/*
 * Serves a list model over a select of any size by keyset paging: each page holds the rows that
 * sort after the last row of the page before, with no offsets. Pages are appended as views fetch
 * more. Past a resident limit, the least recently used pages lose their rows, which are read again
 * on demand from the stored last row of the previous page. Counts and sums come from a separate
 * aggregate over the same wrapped select and search condition. A change notice for one of the
 * select's tables reloads an open list, and readResultTotals runs the same kind of aggregate for
 * any statement.
 */
#include "core/db/pagedquery.h"

#include "core/db/sqlquery.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {
QSqlDatabase databaseOf(const TSelect& s)
{
    // An empty connection name means the account database. A named connection is fetched without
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
    // A new select drops the list's own sort and the knowledge of which fields it gives, so
    // summedFields passes every name until a first page is read again. Nothing is read here.
    m_select = select;
    m_order.clear();
    m_fieldsOfSelect = false;
}

void TPagedQuery::gatherSelect(const std::function<TSelect()>& gather)
{
    TSelect select;
    try {
        select = gather();
    } catch (const DbError&) {
        markNotRead();
        throw;
    }
    setSelect(select);
}

void TPagedQuery::setPageSize(int rows)
{
    // At least one row per page, which keeps the row / m_pageSize arithmetic in rowAt defined.
    m_pageSize = std::max(1, rows);
}

QList<TSortKey> TPagedQuery::effectiveOrder() const
{
    // A sort chosen on the list overrides the select's own; when it is empty, the select's order
    // applies.
    return m_order.isEmpty() ? m_select.order : m_order;
}

QList<TPagedQuery::Atom> TPagedQuery::atoms() const
{
    // A nullable field other than the key gets a flag atom first (0 for NULL, 1 otherwise), so
    // NULLs sort first ascending and last descending on both engines. The key ends the order, or
    // is appended in the last key's direction to make it total. Example: amount descending and
    // nullable, key id, gives the flag desc, q.amount desc, q.id desc.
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
    // No text or no fields means no condition. Otherwise a row matches when any one field contains
    // the text, with one argument per field.
    if (m_searchText.isEmpty() || m_searchFields.isEmpty())
        return {};
    QStringList parts;
    for (const QString& f : m_searchFields) {
        // Each condition's mark takes the argument appended right after it, so marks and arguments
        // stay in step.
        parts << containsCondition(QStringLiteral("q.") + f);
        *args << containsArgument(m_searchText);
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QString TPagedQuery::outerFrom() const
{
    // The select goes in as subquery q, so the outer statements can name its columns as q.field.
    return QStringLiteral(" from (") + m_select.sql + QStringLiteral(") q");
}

QString TPagedQuery::nextPageSql(SqlArgs* args) const
{
    // Continues after the stored last row of the last page read, or from the start when no page is
    // held.
    return pageSql(m_pages.isEmpty() ? nullptr : &m_pages.constLast().last, m_pageSize, args);
}

QStringList TPagedQuery::summedFields() const
{
    QStringList out;
    // The union of the footer sums and the shown sums, each named once whatever its case.
    for (const QStringList* list : {&m_sumFields, &m_shownSums}) {
        for (const QString& f : *list) {
            if (f.isEmpty() || out.contains(f, Qt::CaseInsensitive))
                continue;
            // a footer may name a field the select does not give (a column of another view)
            if (m_fieldsOfSelect && fieldIndex(f) < 0)
                continue;
            out << f;
        }
    }
    return out;
}

QString TPagedQuery::countSql(SqlArgs* args) const
{
    *args = m_select.args;
    // One row: the count, then one sum per field in summedFields order. readTotals relies on that
    // order to read field i at column i+1.
    QString sql = QStringLiteral("select count(*)");
    for (const QString& f : summedFields())
        sql += QStringLiteral(",sum(q.") + f + QLatin1Char(')');
    sql += outerFrom();
    const QString search = searchCondition(args);
    if (!search.isEmpty())
        sql += QStringLiteral(" where ") + search;
    return sql;
}

QString TPagedQuery::pageSql(const QVector<QVariant>* after, int limit, SqlArgs* args) const
{
    *args = m_select.args;
    QStringList where;
    const QString search = searchCondition(args);
    if (!search.isEmpty())
        where << search;

    const QList<Atom> as = atoms();
    if (after) {
        // the rows after the given one, in the list's order
        const QVector<QVariant>& last = *after;
        // The last row's values, one per atom; flag atoms take 0 or 1 to match their case
        // expression. A single row-value comparison fits only when all atoms share a direction, no
        // value is NULL and no flag atom takes part.
        QVariantList values;
        bool sameDirection = true;
        bool anyNull = false;
        for (const Atom& a : as) {
            const QVariant v = last.value(fieldIndex(a.field));
            if (a.isNullFlag)
                values << (v.isNull() ? 0 : 1);
            else
                values << v;
            anyNull = anyNull || (!a.isNullFlag && v.isNull());
            sameDirection = sameDirection && a.desc == as.first().desc;
        }
        bool rowValue = sameDirection && !anyNull;
        for (const Atom& a : as)
            rowValue = rowValue && !a.isNullFlag;
        // A single atom needs no row value: an ascending key alone gives q.id>? with the last id.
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
            // Example: atoms a ascending and b descending, with last values 5 and 7, give ((a>?)
            // or (a=? and b<?)), with arguments 5, 5, 7.
            for (int i = 0; i < as.size(); ++i) {
                if (!as.at(i).isNullFlag && values.at(i).isNull())
                    continue; // nothing is greater than NULL within its NULL-flag group
                QStringList ands;
                SqlArgs partArgs;
                for (int j = 0; j < i; ++j) {
                    // An earlier NULL is matched with "is null", since "=" against NULL is never
                    // true.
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

    QStringList order;
    for (const Atom& a : as)
        order << a.expr + (a.desc ? QStringLiteral(" desc") : QString());
    QString sql = QStringLiteral("select q.*") + outerFrom();
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order.join(QLatin1Char(','));
    // A page is at most limit rows; a shorter one tells the callers the end was reached.
    sql += QStringLiteral(" limit ") + QString::number(limit);
    return sql;
}

QVector<QVector<QVariant>> TPagedQuery::runPage(const QVector<QVariant>* after, int limit, bool readFields)
{
    // The field names are read only with the first page of a reset; later pages use the names
    // already known.
    return readRows(after, limit, readFields ? &m_fields : nullptr);
}

QVector<QVector<QVariant>> TPagedQuery::readRows(const QVector<QVariant>* after, int limit, QStringList* fields) const
{
    SqlArgs args;
    const QString sql = pageSql(after, limit, &args);
    // When fields is null, each row is cut to the field count already known.
    PreparedSql page(sql, databaseOf(m_select));
    QSqlQuery& q = page.exec(args);
    if (fields) {
        const QSqlRecord rec = q.record();
        fields->clear();
        for (int i = 0; i < rec.count(); ++i)
            *fields << rec.fieldName(i);
    }
    const int cols = int(fields ? fields->size() : m_fields.size());
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = q.value(c);
        rows << row;
    }
    // Releases the result set once every row has been copied out.
    q.finish();
    return rows;
}

bool TPagedQuery::forEachPage(const std::function<bool(const QVector<QVector<QVariant>>& rows)>& fn) const
{
    // Walks the whole result in the list's order and search without touching the model's pages. It
    // stops, answering false, when fn returns false; a page shorter than m_pageSize ends the walk
    // without another read.
    QVector<QVariant> last;
    for (bool first = true;; first = false) {
        const QVector<QVector<QVariant>> rows = readRows(first ? nullptr : &last, m_pageSize, nullptr);
        if (rows.isEmpty())
            return true;
        if (!fn(rows))
            return false;
        if (rows.size() < m_pageSize)
            return true;
        last = rows.constLast();
    }
}

const QVector<QVariant>* TPagedQuery::rowAt(int row) const
{
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    // Page i holds rows from i * m_pageSize on: with pages of 50, row 120 is row 20 of page 2.
    Page& p = m_pages[row / m_pageSize];
    const int pageIndex = row / m_pageSize;
    if (p.rows.isEmpty() && p.count > 0) {
        // read again after the last row of the page before; rows written meanwhile may shift
        // it, the list keeps its length until it is read anew
        auto* self = const_cast<TPagedQuery*>(this);
        const QVector<QVariant>* after = pageIndex > 0 ? &m_pages.at(pageIndex - 1).last : nullptr;
        // Reads p.count rows after the previous page's stored last row, or from the start for page
        // 0. The resize then pads or cuts the result to exactly p.count rows.
        p.rows = self->runPage(after, p.count, false);
        p.rows.resize(p.count, QVector<QVariant>(m_fields.size()));
        p.used = ++m_clock;
        // Drops the least recently used pages; the page just read counts as the most recent.
        letGoOfPages();
    } else {
        p.used = ++m_clock;
    }
    return &p.rows.at(row % m_pageSize);
}

void TPagedQuery::letGoOfPages() const
{
    // Only a page's rows are let go. Its count and last row stay, and that is all rowAt needs to
    // read the page again.
    int resident = 0;
    for (const Page& p : std::as_const(m_pages))
        resident += p.rows.isEmpty() ? 0 : 1;
    while (resident > m_residentMax) {
        int oldest = -1;
        for (int i = 0; i < m_pages.size(); ++i) {
            if (!m_pages.at(i).rows.isEmpty() && (oldest < 0 || m_pages.at(i).used < m_pages.at(oldest).used))
                oldest = i;
        }
        m_pages[oldest].rows = {};
        --resident;
    }
}

void TPagedQuery::setResidentPages(int pages)
{
    // At least two pages stay resident.
    m_residentMax = std::max(2, pages);
    letGoOfPages();
}

int TPagedQuery::residentPageCount() const
{
    int n = 0;
    for (const Page& p : std::as_const(m_pages))
        n += p.rows.isEmpty() ? 0 : 1;
    return n;
}

void TPagedQuery::readPage(int rows, bool reset)
{
    // Without a reset, one page is appended for a fetch. With a reset, everything is read anew
    // inside a single model reset.
    if (!reset) {
        fillPages(rows, false);
        return;
    }
    beginResetModel();
    m_pages.clear();
    m_rowCount = 0;
    m_atEnd = false;
    m_sums.clear();
    m_readFailed = false;
    try {
        fillPages(rows, true);
    } catch (const DbError&) {
        // not read: empty, closed and marked so, and the reset the views wait for ends
        dropRows();
        m_active = false;
        m_readFailed = true;
        endResetModel();
        throw;
    }
    endResetModel();
    emit reloaded();
}

void TPagedQuery::fillPages(int rows, bool reset)
{
    int wanted = rows;
    while (wanted > 0 && !m_atEnd) {
        // Only the first page of a reset reads the field names; setting m_fieldsOfSelect after it
        // lets summedFields check footer fields against them.
        const bool first = reset && m_pages.isEmpty();
        const QVector<QVector<QVariant>> got =
            runPage(m_pages.isEmpty() ? nullptr : &m_pages.constLast().last, m_pageSize, first);
        if (first)
            m_fieldsOfSelect = true;
        // A page shorter than m_pageSize marks the end; an empty one also ends the loop before
        // anything is stored.
        m_atEnd = got.size() < m_pageSize;
        if (got.isEmpty())
            break;
        Page page;
        page.count = int(got.size());
        page.last = got.constLast();
        page.rows = got;
        page.used = ++m_clock;
        // Outside a reset, each page is announced to views as inserted rows; inside one, the model
        // reset covers it.
        if (!reset)
            beginInsertRows(QModelIndex(), m_rowCount, m_rowCount + page.count - 1);
        m_pages << page;
        m_rowCount += page.count;
        if (!reset)
            endInsertRows();
        letGoOfPages();
        wanted -= page.count;
        if (!reset)
            break; // one page per fetch keeps the window answering
    }
    // The totals are read only on a reset; fetches keep the count and sums from that read.
    if (reset)
        readTotals();
    // rows written by others since the count: the count follows what was read
    if (m_atEnd)
        m_total = m_rowCount;
    // The total never falls below the rows read: a count of 100 with 120 rows read answers 120.
    m_total = std::max(m_total, m_rowCount);
}

void TPagedQuery::readTotals()
{
    // After the first page, whose columns tell which footer fields the select gives. A list read
    // whole with nothing to sum has its count already.
    const QStringList sums = summedFields();
    if (sums.isEmpty() && m_atEnd) {
        m_total = m_rowCount;
        return;
    }
    SqlArgs args;
    const QString sql = countSql(&args);
    PreparedSql totals(sql, databaseOf(m_select));
    QSqlQuery& q = totals.exec(args);
    // A count that returns no row leaves a total of 0 and no sums.
    m_total = 0;
    if (q.next()) {
        m_total = q.value(0).toInt();
        for (int i = 0; i < sums.size(); ++i)
            m_sums.insert(sums.at(i).toLower(), q.value(i + 1).toDouble());
    }
    q.finish();
}

void TPagedQuery::open()
{
    m_active = true;
    readPage(m_pageSize, true);
}

void TPagedQuery::reload()
{
    if (!m_active) {
        open();
        return;
    }
    // a list scrolled far down reads its start again, not all it had read
    readPage(std::clamp(m_rowCount, m_pageSize, 16 * m_pageSize), true);
}

void TPagedQuery::close()
{
    // Closing leaves the list not active but not failed: empty, with nothing to fetch.
    beginResetModel();
    m_active = false;
    m_readFailed = false;
    dropRows();
    endResetModel();
}

void TPagedQuery::markNotRead()
{
    beginResetModel();
    m_active = false;
    m_readFailed = true;
    dropRows();
    endResetModel();
}

void TPagedQuery::dropRows()
{
    // m_atEnd becomes true so canFetchMore answers false for an emptied list; squeeze returns the
    // page array's memory.
    m_pages.clear();
    m_pages.squeeze();
    m_rowCount = 0;
    m_total = 0;
    m_atEnd = true;
}

void TPagedQuery::setSearch(const QStringList& fields, const QString& text)
{
    m_searchFields = fields;
    m_searchText = text;
    // A list that is not open keeps the search for its next open.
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
    // A field sorted from a view is treated as nullable, so its NULLs get a flag atom. An empty
    // field returns to the select's order.
    setOrder({TSortKey{field, order == Qt::DescendingOrder, true}});
}

void TPagedQuery::setSumFields(const QStringList& fields)
{
    // Takes effect at the next reset; no totals are read here.
    m_sumFields = fields;
}

void TPagedQuery::setShownSums(const QStringList& fields)
{
    m_shownSums = fields;
}

double TPagedQuery::sum(const QString& field) const
{
    // Answers 0 for a list that is not open or a field the select does not give.
    if (!m_active || fieldIndex(field) < 0)
        return 0;
    if (const auto it = m_sums.constFind(field.toLower()); it != m_sums.constEnd())
        return it.value();
    // asked for after the reading: summed once, then kept like the others until the next one
    SqlArgs args = m_select.args;
    // Built like countSql, with a single sum over the same select and search.
    QString sql = QStringLiteral("select sum(q.") + field + QStringLiteral(")") + outerFrom();
    const QString search = searchCondition(&args);
    if (!search.isEmpty())
        sql += QStringLiteral(" where ") + search;
    const double total = PreparedSql(sql, databaseOf(m_select)).value<double>(args, 0.0);
    m_sums.insert(field.toLower(), total);
    return total;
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
    const QVector<QVariant>* r = c < 0 ? nullptr : rowAt(row);
    return r ? r->value(c) : QVariant();
}

QString TPagedQuery::text(int row, const QString& field) const
{
    return variantText(value(row, field));
}

int TPagedQuery::rowOfKey(const QVariant& key)
{
    // Keys are compared by the text variantText makes of each value. Pages are fetched until the
    // key is found or the list ends, which may read and append the whole list.
    const int c = fieldIndex(m_select.key);
    if (c < 0)
        return -1;
    const QString wanted = variantText(key);
    int from = 0;
    for (;;) {
        for (int r = from; r < m_rowCount; ++r) {
            // rowAt may read a dropped page back here.
            if (variantText(rowAt(r)->value(c)) == wanted)
                return r;
        }
        from = m_rowCount;
        if (!canFetchMore())
            return -1;
        fetchMore();
    }
}

int TPagedQuery::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TPagedQuery::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TPagedQuery::data(const QModelIndex& index, int role) const
{
    // Only display and edit roles carry values; each other role answers an invalid QVariant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVector<QVariant>* r = rowAt(index.row());
    return r ? r->value(index.column()) : QVariant();
}

QVariant TPagedQuery::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_fields.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    // The user role also answers the field name.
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
    // Only the select's own tables count; any other notice is ignored.
    if (m_active && noticeConcerns(tables, m_select.tables))
        reload();
}

TResultTotals readResultTotals(const QString& sql, const SqlArgs& args, const QStringList& sumFields,
                               const QStringList& distinctFields, const QSqlDatabase& db)
{
    // One aggregate row: the count, a sum per sumFields entry, then a distinct count per
    // distinctFields entry, read back in that order. coalesce turns NULL into '', so NULL and an
    // empty text count as one value. Keys are stored in lower case.
    QString text = QStringLiteral("select count(*)");
    for (const QString& f : sumFields)
        text += QStringLiteral(",sum(q.") + f + QLatin1Char(')');
    for (const QString& f : distinctFields)
        text += QStringLiteral(",count(distinct coalesce(q.") + f + QStringLiteral(",''))");
    text += QStringLiteral(" from (") + sql + QStringLiteral(") q");
    TResultTotals out;
    PreparedSql totals(text, db);
    QSqlQuery& q = totals.exec(args);
    if (q.next()) {
        out.count = q.value(0).toInt();
        int c = 1;
        for (const QString& f : sumFields)
            out.sums.insert(f.toLower(), q.value(c++).toDouble());
        for (const QString& f : distinctFields)
            out.distinct.insert(f.toLower(), q.value(c++).toInt());
    }
    q.finish();
    return out;
}
