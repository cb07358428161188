#pragma once
// Lists over results of any length: a statement kept by its parts (the select, its order, its
// unique key, a quick search) and a model that reads it a page at a time. Each page is a
// statement of its own that is read whole and ended (keyset paging: "the rows after the last
// one shown"), so no statement stays open on the file and other connections write freely. Only
// the pages last looked at stay in memory (64 unless set); one scrolled back to is read again
// after the last row of the page before it, so a million rows cost a few pages of memory.
//
// A core function describes the list; the window shows it (forms/listwindow.h does this):
//   TSelect operatorList()
//   {
//       TSelect s;
//       s.sql = "select a.*,b.r_name from jxc_admin a,jxc_role b where a.r_sn=b.r_sn";
//       s.order = {{"id"}};
//       s.key = "id";
//       s.tables = {"jxc_admin", "jxc_role"};
//       return s;
//   }
#include "core/db/dbo.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

// One key of an order, by the name of an output column of the select.
struct TSortKey
{
    QString field;
    bool desc = false;
    // A column that may hold NULL is ordered NULL first (last when descending) on every engine.
    bool nullable = true;
};

// A select by its parts.
struct TSelect
{
    // The statement without an order clause. Its output columns have distinct names and
    // include the key.
    QString sql;
    SqlArgs args;
    // The list's own order (by output column names); the key ends every order.
    QList<TSortKey> order;
    // A unique, never-NULL output column: keeps the order total, so that every row is shown
    // once however the rows are paged; also the column a list finds a row by.
    QString key = QStringLiteral("id");
    // The tables whose change notices make an open list re-read.
    QStringList tables;
    // The connection it runs on ("" = the account database).
    QString connection;
};

class TPagedQuery : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TPagedQuery(QObject* parent = nullptr);

    void setSelect(const TSelect& select);
    // The same with the select that gather makes, where making it reads the books (a search that
    // gathers its rows into a work table first): when that fails, the rows shown are no longer
    // those of the search, so the list is left as one whose reading failed (markNotRead) and the
    // DbError goes on to the caller.
    void gatherSelect(const std::function<TSelect()>& gather);
    const TSelect& select() const { return m_select; }
    // Rows read per page (256 unless set).
    void setPageSize(int rows);
    int pageSize() const { return m_pageSize; }
    // Pages kept in memory at most (at least 2).
    void setResidentPages(int pages);
    int residentPageCount() const;

    // Reads the count and the first page.
    void open();
    // Reads again from the start, as many rows as were loaded (at least one page, at most 16).
    void reload();
    void close();
    bool isActive() const { return m_active; }
    // True when the last reading from the start failed: the list is then empty, closed and marked
    // as not read (its DbError went on to the caller), never a list without rows.
    bool readFailed() const { return m_readFailed; }
    // Empties and closes the list and marks it as not read: its rows could not be read for
    // another reason than its own reading (what it is gathered from, the list it belongs to).
    void markNotRead();

    // Quick search: rows where any of the fields contains the text (any case); an empty text
    // or no fields removes it. Re-reads an open list.
    void setSearch(const QStringList& fields, const QString& text);
    QString searchText() const { return m_searchText; }
    // Orders by the keys (then the key); an empty list goes back to the select's order.
    // Re-reads an open list.
    void setOrder(const QList<TSortKey>& order);
    void sortByField(const QString& field, Qt::SortOrder order);
    QList<TSortKey> effectiveOrder() const;

    // Rows of the whole result (with the search), whatever is loaded.
    int totalCount() const { return m_total; }
    // Sum of a field over the whole result (with the search): read with the count when the field
    // was asked for before the reading (setSumFields, setShownSums), else by a statement of its
    // own the first time and kept until the next reading from the start. A field that is not an
    // output column sums to 0.
    double sum(const QString& field) const;
    // The fields a footer sums: read with the count, in one statement, at every reading from the
    // start (none on a further page), so that a footer of several sums costs one pass over the
    // result instead of one each. Fields that are not output columns of the select are left out.
    void setSumFields(const QStringList& fields);
    // The same for the fields the footer of the grid over the list shows; the grid tells them
    // itself whenever its footer changes, the window need not. Read with those of setSumFields.
    void setShownSums(const QStringList& fields);
    // Every field the count statement sums: those of setSumFields and of setShownSums, each once,
    // without the ones that are not output columns of the select (once its first page is read).
    QStringList summedFields() const;

    QStringList fields() const { return m_fields; }
    int fieldIndex(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    QString text(int row, const QString& field) const;
    // Every row of the result (with the search, in the list's order) read afresh a page at a time,
    // whatever the list has loaded, and nothing of it kept: fn gets each page (fields as
    // fields()) before the next is read, and returns false to stop. False when fn stopped.
    bool forEachPage(const std::function<bool(const QVector<QVector<QVariant>>& rows)>& fn) const;
    // Row whose key has the value, reading further pages as needed; -1 when there is none.
    int rowOfKey(const QVariant& key);

    // The statement of the next page and its arguments (for tests and the benchmark).
    QString nextPageSql(SqlArgs* args) const;
    // The statement of the count and the footer sums and its arguments.
    QString countSql(SqlArgs* args) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The field names, in every role: grids map their columns by them.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

signals:
    // The rows were read again from the start (opened, re-sorted, searched, re-read on a notice).
    void reloaded();

private:
    struct Page
    {
        int count = 0;                  // rows of the page
        QVector<QVariant> last;         // its last row, kept when the page is let go
        QVector<QVector<QVariant>> rows; // empty while the page is not in memory
        qint64 used = 0;
    };
    struct Atom
    {
        QString expr;   // over the outer alias q
        QString field;  // output column whose value the atom compares
        bool isNullFlag = false;
        bool desc = false;
    };
    QList<Atom> atoms() const;
    QString pageSql(const QVector<QVariant>* after, int limit, SqlArgs* args) const;
    QVector<QVector<QVariant>> runPage(const QVector<QVariant>* after, int limit, bool readFields);
    QVector<QVector<QVariant>> readRows(const QVector<QVariant>* after, int limit, QStringList* fields) const;
    const QVector<QVariant>* rowAt(int row) const;
    void letGoOfPages() const;
    QString searchCondition(SqlArgs* args) const;
    QString outerFrom() const;
    // Lets go of every row read, inside a reset of the model.
    void dropRows();
    void readPage(int rows, bool reset);
    // readPage's reading itself, inside the reset when it reads from the start.
    void fillPages(int rows, bool reset);
    void readTotals();
    void onNotice(const QStringList& tables);

    TSelect m_select;
    QList<TSortKey> m_order;
    QStringList m_searchFields;
    QString m_searchText;
    int m_pageSize = 256;
    bool m_active = false;
    bool m_readFailed = false;
    bool m_atEnd = true;
    int m_total = 0;
    QStringList m_sumFields;
    QStringList m_shownSums;
    // by lower-case field: read with the count, or alone when asked for later (until the next
    // reading from the start)
    mutable QHash<QString, double> m_sums;
    QStringList m_fields;
    bool m_fieldsOfSelect = false; // m_fields are those of the select set last
    mutable QVector<Page> m_pages; // pages let go of are read again when asked for
    int m_rowCount = 0;
    int m_residentMax = 64;
    mutable qint64 m_clock = 0;
};

// The count of a statement's whole result, sums of some of its columns and the number of distinct
// values of others, read in one pass: the footer of a list that is read whole but shown a part at
// a time. Fields by lower-case name.
struct TResultTotals
{
    int count = 0;
    QHash<QString, double> sums;
    QHash<QString, int> distinct; // NULL counts as ""
};
TResultTotals readResultTotals(const QString& sql, const SqlArgs& args, const QStringList& sumFields,
                               const QStringList& distinctFields, const QSqlDatabase& db = accountDb());
