// Typed statements, outcomes, records, change notices and paged lists on a real account
// database.
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/db/pagedquery.h"
#include "core/common/paths.h"
#include "core/db/sqlquery.h"
#include "core/basicdata/basiclists.h"
#include "core/basicdata/goods.h"
#include "core/admin/oplog.h"
#include "core/basicdata/partners.h"
#include "core/reports/stockquery.h"
#include "core/common/text.h"

#include <QDate>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <set>

namespace {

struct TThing
{
    qint64 id = 0;
    QString name;
    double price = 0;
};

class SqlQueryTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        execSql(QStringLiteral("create table kit_thing (id integer primary key autoincrement, t_sn text not null, "
                               "t_name text, t_price real, t_grp integer)"));
    }
    void fill(int n)
    {
        TWriteUnit w({QStringLiteral("kit_thing")});
        PreparedSql ins(QStringLiteral("insert into kit_thing (t_sn,t_name,t_price,t_grp) values (?,?,?,?)"));
        for (int i = 1; i <= n; ++i) {
            // names repeat and some are NULL, so orders by name need the key to be total
            ins.run(QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0')),
                    i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("N%1").arg(i % 50, 2, 10, QLatin1Char('0'))),
                    double(i % 13), i % 3);
        }
        w.commit();
    }
};

TEST_F(SqlQueryTest, TypedReadsAndRecords)
{
    TRecord r;
    r.set(QStringLiteral("t_sn"), QStringLiteral("A1"));
    r.set(QStringLiteral("t_name"), QStringLiteral("螺丝"));
    r.set(QStringLiteral("t_price"), 2.5);
    const qint64 id = insertRecord(QStringLiteral("kit_thing"), r);
    EXPECT_GT(id, 0);

    PreparedSql byId(QStringLiteral("select id,t_name,t_price from kit_thing where id=?"));
    const std::optional<TThing> t = byId.row<TThing>({id}, [](const TSqlRow& row) {
        return TThing{row.get<qint64>(0), row.get<QString>(QStringLiteral("t_name")), row.get<double>(2)};
    });
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->name, QStringLiteral("螺丝"));
    EXPECT_DOUBLE_EQ(t->price, 2.5);
    EXPECT_FALSE(byId.row<TThing>({id + 99}, [](const TSqlRow&) { return TThing{}; }).has_value());

    PreparedSql name(QStringLiteral("select t_name from kit_thing where id=?"));
    EXPECT_EQ(name.optional<QString>({id}), std::optional<QString>(QStringLiteral("螺丝")));
    EXPECT_EQ(name.optional<QString>({id + 1}), std::nullopt);
    EXPECT_EQ(name.value<QString>({id + 1}, QStringLiteral("无")), QStringLiteral("无"));
    EXPECT_EQ(PreparedSql(QStringLiteral("select '1'")).value<bool>({}, false), true);
    EXPECT_EQ(PreparedSql(QStringLiteral("select 'False'")).value<bool>({}, true), false);
    EXPECT_EQ(PreparedSql(QStringLiteral("select '2024-02-29'")).value<QDate>({}, QDate()), QDate(2024, 2, 29));

    TRecord change;
    change.set(QStringLiteral("t_price"), 3.0);
    EXPECT_EQ(updateRecord(QStringLiteral("kit_thing"), change, QStringLiteral("id=?"), {id}), 1);
    const std::optional<TRecord> back = readRecord(QStringLiteral("select * from kit_thing where id=?"), {id});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->text(QStringLiteral("t_price")), QStringLiteral("3"));
    EXPECT_EQ(back->text(QStringLiteral("t_sn")), QStringLiteral("A1"));

    // a broken statement names itself
    try {
        PreparedSql bad(QStringLiteral("select nope from kit_thing"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("select nope")));
    }
}

TEST_F(SqlQueryTest, StatementsAreKeptPerTextAndNeverSharedWhileInUse)
{
    fill(5);
    const QString sql = QStringLiteral("select id from kit_thing order by id");
    const int before = cachedStatementCount(kConnAccount);
    {
        PreparedSql outer(sql);
        QSqlQuery& walk = outer.exec();
        ASSERT_TRUE(walk.next());
        // the same text while the walk is still on: its own statement, the walk goes on
        PreparedSql inner(sql);
        EXPECT_EQ(inner.column<int>().size(), 5);
        ASSERT_TRUE(walk.next());
        EXPECT_EQ(walk.value(0).toInt(), 2);
    }
    EXPECT_EQ(cachedStatementCount(kConnAccount), before + 2);
    {
        PreparedSql again(sql); // taken from the cache
        EXPECT_EQ(cachedStatementCount(kConnAccount), before + 1);
        EXPECT_EQ(again.column<int>(), (QList<int>{1, 2, 3, 4, 5}));
    }
    // closing the connection drops them, also for a connection of one's own
    QString ownName;
    {
        ScopedSqliteConnection own(accountDbPath(), QStringLiteral("own"));
        ownName = own.db().connectionName();
        EXPECT_EQ(PreparedSql(sql, own.db()).column<int>().size(), 5);
        EXPECT_EQ(cachedStatementCount(ownName), 1);
    }
    EXPECT_EQ(cachedStatementCount(ownName), 0);
    F_DataModule()->closeAccountDb();
    EXPECT_EQ(cachedStatementCount(kConnAccount), 0);
}

// A connection of the caller's own, closed and removed as Qt lets a caller do it, then opened
// again under the same name on other books: nothing prepared on the old one is used on the new.
TEST_F(SqlQueryTest, AConnectionOpenedAgainUnderItsNameStartsWithoutTheOldStatements)
{
    const QString name = QStringLiteral("orv_reopened");
    const QString sql = QStringLiteral("select count(*) from t");
    const struct
    {
        const char* file;
        int rows;
    } books[] = {{"data/first.db", 2}, {"data/second.db", 3}};
    for (const auto& b : books) {
        SCOPED_TRACE(b.file);
        openSqliteConnection(name, folder->file(QString::fromLatin1(b.file)));
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("create table t (v integer)")));
            for (int i = 0; i < b.rows; ++i)
                ASSERT_TRUE(q.exec(QStringLiteral("insert into t values (1)")));
            EXPECT_EQ(PreparedSql(sql, db).value().toInt(), b.rows);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

TEST_F(SqlQueryTest, OutcomesCarryTheirReason)
{
    const TOutcome ok = TOutcome::ok();
    const TOutcome no = TOutcome::refused(QStringLiteral("不能删除！"));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(no);
    EXPECT_EQ(no.reason(), QStringLiteral("不能删除！"));
    EXPECT_TRUE(TOutcome::fromRefusal(QString()));
    const TResult<int> n(7);
    const TResult<int> none = TResult<int>::refused(QStringLiteral("没有"));
    EXPECT_TRUE(n);
    EXPECT_EQ(*n, 7);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.outcome().reason(), QStringLiteral("没有"));
}

TEST_F(SqlQueryTest, WriteUnitsPostOneNoticeAfterTheOutermostCommit)
{
    QSignalSpy spy(TChangeNotices::instance(), &TChangeNotices::tablesChanged);
    {
        TWriteUnit outer({QStringLiteral("JXC_GOODS")});
        execSql(QStringLiteral("insert into kit_thing (t_sn) values ('a')"));
        {
            TWriteUnit inner({QStringLiteral("jxc_goodslist")});
            inner.commit();
        }
        {
            TWriteUnit dropped({QStringLiteral("jxc_dept")}); // rolled back: not named
        }
        EXPECT_EQ(spy.count(), 0);
        outer.commit();
    }
    ASSERT_EQ(spy.count(), 1);
    const QStringList tables = spy.at(0).at(0).toStringList();
    EXPECT_EQ(QSet<QString>(tables.begin(), tables.end()), (QSet<QString>{QStringLiteral("jxc_goods"), QStringLiteral("jxc_goodslist")}));
    EXPECT_TRUE(noticeConcerns(tables, {QStringLiteral("jxc_goodslist")}));
    EXPECT_FALSE(noticeConcerns(tables, {QStringLiteral("jxc_dept")}));

    spy.clear();
    {
        TWriteUnit rolledBack({QStringLiteral("kit_thing")});
        execSql(QStringLiteral("insert into kit_thing (t_sn) values ('b')"));
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(getSqlValue(QStringLiteral("select count(*) from kit_thing")), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------------------------
// Paged lists

TSelect thingList()
{
    TSelect s;
    s.sql = QStringLiteral("select id,t_sn,t_name,t_price,t_grp from kit_thing");
    s.order = {{QStringLiteral("id")}};
    s.key = QStringLiteral("id");
    s.tables = {QStringLiteral("kit_thing")};
    return s;
}

// Every row read so far, in the model's order.
QList<qint64> loadedIds(const TPagedQuery& q)
{
    QList<qint64> ids;
    for (int r = 0; r < q.rowCount(); ++r)
        ids << q.value(r, QStringLiteral("id")).toLongLong();
    return ids;
}

TEST_F(SqlQueryTest, AListOpensOnItsFirstPageAndFetchesTheRestPageByPage)
{
    fill(1000);
    TPagedQuery q;
    q.setPageSize(100);
    q.setSelect(thingList());
    q.open();
    EXPECT_EQ(q.rowCount(), 100);
    EXPECT_EQ(q.totalCount(), 1000);
    EXPECT_TRUE(q.canFetchMore());
    q.fetchMore();
    EXPECT_EQ(q.rowCount(), 200);
    EXPECT_EQ(q.rowOfKey(950), 949);
    EXPECT_EQ(q.rowCount(), 1000);
    EXPECT_EQ(q.rowOfKey(5000), -1);
    EXPECT_DOUBLE_EQ(q.sum(QStringLiteral("t_price")), getSqlDouble(QStringLiteral("select sum(t_price) from kit_thing")));

    // only the pages last looked at stay in memory; one let go of is read again
    q.setResidentPages(3);
    EXPECT_EQ(q.residentPageCount(), 3);
    for (int r = 0; r < q.rowCount(); ++r)
        ASSERT_EQ(q.value(r, QStringLiteral("id")).toInt(), r + 1) << r;
    EXPECT_EQ(q.residentPageCount(), 3);
    EXPECT_EQ(q.text(0, QStringLiteral("t_sn")), QStringLiteral("S000001"));
    execSql(QStringLiteral("update kit_thing set t_name='改' where id=2"));
    EXPECT_EQ(q.text(1, QStringLiteral("t_name")), QStringLiteral("N02")); // the first page is in memory
    // three other pages looked at since: the first is let go of and read again
    EXPECT_EQ(q.text(500, QStringLiteral("t_name")), QStringLiteral("N01"));
    q.text(999, QStringLiteral("id"));
    q.text(700, QStringLiteral("id"));
    EXPECT_EQ(q.text(1, QStringLiteral("t_name")), QStringLiteral("改"));
    EXPECT_EQ(q.rowCount(), 1000);

    // the quick search: any case, the like wildcards taken as typed
    execSql(QStringLiteral("update kit_thing set t_name='Ab%c' where id=3"));
    q.setSearch({QStringLiteral("t_name"), QStringLiteral("t_sn")}, QStringLiteral("ab%"));
    EXPECT_EQ(loadedIds(q), QList<qint64>{3});
    q.setSearch({QStringLiteral("t_name"), QStringLiteral("t_sn")}, QStringLiteral("S00001"));
    EXPECT_EQ(q.totalCount(), 10); // S000010..S000019
    q.setSearch({}, QString());
    EXPECT_EQ(q.totalCount(), 1000);
}

// Reads every page of the list while another connection inserts and changes rows between the
// pages; checks that the rows that were there from the start come once each, in the order asked.
void scrollToEndWhileAnotherWrites(TPagedQuery& q, QSqlDatabase other, const std::function<bool(const QVariantList&, const QVariantList&)>& inOrder,
                                   const QStringList& orderFields, int expectedAtLeast)
{
    int writes = 0;
    while (q.canFetchMore()) {
        QSqlQuery w(other);
        // a new row, and a change to a row not read yet: the page must show the change
        ASSERT_TRUE(w.exec(QStringLiteral("insert into kit_thing (t_sn,t_name,t_price,t_grp) values ('W%1','W',1,9)").arg(++writes)))
            << w.lastError().text().toStdString();
        ASSERT_TRUE(w.exec(QStringLiteral("update kit_thing set t_price=t_price+100 where id=(select max(id) from kit_thing where t_grp<>9)")));
        q.fetchMore();
    }
    const QList<qint64> ids = loadedIds(q);
    const std::set<qint64> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), size_t(ids.size())) << "a row came twice";
    EXPECT_GE(ids.size(), expectedAtLeast);
    for (qint64 id = 1; id <= expectedAtLeast; ++id)
        EXPECT_TRUE(unique.count(id)) << "row " << id << " missing";
    for (int r = 1; r < q.rowCount(); ++r) {
        QVariantList a, b;
        for (const QString& f : orderFields) {
            a << q.value(r - 1, f);
            b << q.value(r, f);
        }
        ASSERT_TRUE(inOrder(a, b)) << "rows " << r - 1 << " and " << r << " out of order";
    }
    // the last original row was changed before its page was read
    const int last = q.rowOfKey(expectedAtLeast);
    ASSERT_GE(last, 0);
    EXPECT_GE(q.value(last, QStringLiteral("t_price")).toDouble(), 100.0);
}

TEST_F(SqlQueryTest, TenThousandRowsPagedResortedWhileAnotherConnectionWrites)
{
    fill(10000);
    ScopedSqliteConnection other(accountDbPath(), QStringLiteral("writer"));
    ASSERT_TRUE(other.isOpen());

    TPagedQuery q;
    q.setPageSize(500);
    q.setSelect(thingList());
    q.open();
    EXPECT_EQ(q.rowCount(), 500);
    scrollToEndWhileAnotherWrites(
        q, other.db(), [](const QVariantList& a, const QVariantList& b) { return a[0].toLongLong() < b[0].toLongLong(); },
        {QStringLiteral("id")}, 10000);

    // by name descending, as a grid's header asks: NULL names last, equal names by id descending
    q.close();
    q.sortByField(QStringLiteral("t_name"), Qt::DescendingOrder);
    q.open();
    EXPECT_EQ(q.rowCount(), 500);
    const auto byNameDesc = [](const QVariantList& a, const QVariantList& b) {
        const bool an = a[0].isNull(), bn = b[0].isNull();
        if (an != bn)
            return bn; // values before NULLs
        if (!an && a[0].toString() != b[0].toString())
            return a[0].toString() > b[0].toString();
        return a[1].toLongLong() > b[1].toLongLong();
    };
    scrollToEndWhileAnotherWrites(q, other.db(), byNameDesc, {QStringLiteral("t_name"), QStringLiteral("id")}, 10000);

    // mixed directions: group ascending, price descending
    q.setOrder({{QStringLiteral("t_grp"), false, false}, {QStringLiteral("t_price"), true, true}});
    const auto byGroupPrice = [](const QVariantList& a, const QVariantList& b) {
        if (a[0].toInt() != b[0].toInt())
            return a[0].toInt() < b[0].toInt();
        if (a[1].toDouble() != b[1].toDouble())
            return a[1].toDouble() > b[1].toDouble();
        return a[2].toLongLong() > b[2].toLongLong();
    };
    scrollToEndWhileAnotherWrites(q, other.db(), byGroupPrice,
                                  {QStringLiteral("t_grp"), QStringLiteral("t_price"), QStringLiteral("id")}, 10000);

    // this connection still writes: no statement was left open
    EXPECT_NO_THROW(execSql(QStringLiteral("insert into kit_thing (t_sn) values ('mine')")));
}

TEST_F(SqlQueryTest, OpenListsReReadOnNoticesThatConcernThem)
{
    fill(10);
    TPagedQuery q;
    q.setSelect(thingList());
    q.open();
    QSignalSpy reloads(&q, &TPagedQuery::reloaded);
    {
        TWriteUnit w({QStringLiteral("jxc_dept")});
        w.commit();
    }
    EXPECT_EQ(reloads.count(), 0);
    {
        TWriteUnit w({QStringLiteral("kit_thing")});
        execSql(QStringLiteral("insert into kit_thing (t_sn) values ('new')"));
        w.commit();
    }
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(q.rowCount(), 11);
    q.close();
    TChangeNotices::post({QStringLiteral("kit_thing")});
    EXPECT_EQ(reloads.count(), 1); // a closed list reads nothing
}

// A search text as long as a paste makes (past about 16,700 Chinese characters SQLite refuses a
// LIKE pattern) is cut to its first kSearchTextMax characters: every search runs and finds what
// those characters find.
TEST_F(SqlQueryTest, OverlongSearchTextsAreCutNotRefused)
{
    const QString head = QString(kSearchTextMax, QChar(0x8D27));
    execSql(QStringLiteral("insert into jxc_goodsclass (gc_sn,gc_name) values ('L','长名')"));
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jy,g_kc,gc_sn) values ('L1',?,0,3,'L')"), {head + QStringLiteral("尾")});
    execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jy,g_kc,gc_sn) values ('L2',?,0,4,'L')"), {head.left(kSearchTextMax - 1)});
    execSql(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kt_sn) values ('K1',?,(select min(kt_sn) from jxc_khtype))"), {head});
    execSql(QStringLiteral("insert into jxc_log (log_time,log_note,a_name) values ('2024-05-01 10:00:00',?,'admin')"), {head});
    const QString pasted = head + QString(16700, QChar(0x5C3E)) + QStringLiteral("%_\\");
    auto rows = [](const TSelect& s) {
        return getSqlValue(QStringLiteral("select count(*) from (") + s.sql + QStringLiteral(") x"), s.args).toInt();
    };
    TStockQueryFilter stock;
    stock.key = pasted;
    TPartnerSearch customer;
    customer.name = pasted;
    EXPECT_EQ(rows(stockQueryList(stock)), 1);
    EXPECT_EQ(rows(customerList(customer)), 1);
    EXPECT_EQ(rows(logList(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-01"), pasted)), 1);
    EXPECT_DOUBLE_EQ(goodsStockTotal(pasted, QString()), 3);
    // the cut keeps a character outside the basic plane whole
    const QString wide = QString(kSearchTextMax - 1, QLatin1Char('a')) + QString::fromUcs4(U"\U00020000") + QStringLiteral("b");
    EXPECT_EQ(cutSearchText(wide), wide.left(kSearchTextMax - 1));
    EXPECT_EQ(cutSearchText(head), head);
}

// A text that starts with U+FEFF is stored and found as it is (SQLite would take the character
// for a byte-order mark and drop it), whichever way the statement is sent.
TEST_F(SqlQueryTest, ALeadingByteOrderMarkIsKept)
{
    const QChar bom(0xFEFF);
    const QStringList texts = {QString(bom) + QStringLiteral("华联"), QString(bom) + bom + QStringLiteral("x"), QString(bom),
                               QStringLiteral("a") + bom};
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toUcs4().size());
        execSql(QStringLiteral("insert into kit_thing (t_sn,t_name) values ('run',?)"), {t});
        {
            PreparedSql ins(QStringLiteral("insert into kit_thing (t_sn,t_name) values ('prepared',?)"));
            ins.run(t);
        }
        for (const char* sn : {"run", "prepared"}) {
            EXPECT_EQ(getSqlValue(QStringLiteral("select t_name from kit_thing where t_sn=?"), {QString::fromLatin1(sn)}), t) << sn;
            EXPECT_EQ(getSqlValue(QStringLiteral("select t_sn from kit_thing where t_name=? and t_sn=?"), {t, QString::fromLatin1(sn)}),
                      QString::fromLatin1(sn));
        }
        execSql(QStringLiteral("delete from kit_thing"));
    }
    // a customer's name as typed
    TCustomerInput in;
    in.name = QString(bom) + QStringLiteral("华联超市");
    const TBasicResult r = addCustomer(in);
    ASSERT_TRUE(r.ok) << qPrintable(r.message);
    EXPECT_EQ(getSqlValue(QStringLiteral("select kh_name from jxc_khxx where kh_sn=?"), {r.value}), in.name);
    // and it is read back as stored by every way a window reads it: the record, the customer list
    // a page at a time, a shared query, a record of named columns, the lookup by name
    EXPECT_EQ(findCustomer(r.value)->kh_name, in.name);
    EXPECT_EQ(openCustomerEdit(r.value)->row.kh_name, in.name);
    TPagedQuery list;
    list.setSelect(customerList());
    list.open();
    QString listed;
    for (int i = 0; i < list.rowCount(); ++i) {
        if (list.text(i, QStringLiteral("kh_sn")) == r.value)
            listed = list.text(i, QStringLiteral("kh_name"));
    }
    EXPECT_EQ(listed, in.name);
    TSharedQuery* shared = F_DataModule()->query(QStringLiteral("Q_BomName"));
    openQuery(shared, QStringLiteral("select kh_name from jxc_khxx where kh_sn=?"), {r.value});
    EXPECT_EQ(shared->text(0, QStringLiteral("kh_name")), in.name);
    EXPECT_EQ(readRecord(QStringLiteral("select kh_name from jxc_khxx where kh_sn=?"), {r.value})->text(QStringLiteral("kh_name")), in.name);
    EXPECT_EQ(getSqlValue(QStringLiteral("select kh_sn from jxc_khxx where kh_name=?"), {in.name}), r.value);
}

} // namespace
