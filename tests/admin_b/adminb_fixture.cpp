/*
 * Test fixture for admin tests, layered on the ledger fixture: it connects a registry database,
 * counts session-end notifications, registers account sets, and reads any SQLite file through a
 * throwaway connection. SetUp runs the base setup first and stops early for skipped tests;
 * TearDown clears the handler before the base teardown. rowsIn feeds snapshotOf, which captures
 * every table's rows so two files can be compared. postBooks seeds vouchers before, on and after
 * 2023-12-31 and returns the tallies expected for the dated kinds.
 */
#include "adminb_fixture.h"

#include "core/db/dbo.h"
#include "core/db/dialect.h"
#include "core/ledger/ledger.h"
#include "core/common/paths.h"
#include "core/admin/restore.h"
#include "core/db/schema.h"
#include "core/admin/session.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>

void AdminBTest::SetUp()
{
    // The base setup must run first; a skipped test returns before the registry is touched.
    LedgerTest::SetUp();
    if (IsSkipped())
        return;
    F_DataModule()->connectRegistryDb();
    createRegistryTables();
    sessionEnds = 0;
    // The lambda captures this, so the count lives in the fixture and is reset per test.
    setSessionEndHandler([this] { ++sessionEnds; });
}

void AdminBTest::TearDown()
{
    // Cleared before the base teardown so a late session end cannot call into a fixture being
    // destroyed.
    setSessionEndHandler({});
    LedgerTest::TearDown();
}

void AdminBTest::addSet(const QString& sn, const QString& name, const QString& dbFile, bool isDefault)
{
    // The database file is made before its registry row, so the row never names a missing file.
    makeAccountDatabase(dbFile);
    // Clearing every flag first leaves the new row as the only default among the rows written
    // here.
    if (isDefault)
        execSqlZT(QStringLiteral("update jxc_xtzt set zt_default=0"));
    execSqlZT(QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                             "values (?,?,?,0,'',?,'')"),
              {sn, name, isDefault ? 1 : 0, dbFile});
}

QString AdminBTest::registryValue(const QString& sql, const SqlArgs& args)
{
    return getSqlValueZT(sql, args);
}

TableRows AdminBTest::rowsIn(const QString& path, const QString& sql, const SqlArgs& args)
{
    // A fresh number per call gives names like adminb_probe_0, adminb_probe_1, so probes never
    // reuse another connection's name.
    static QAtomicInt serial;
    const QString name = QStringLiteral("adminb_probe_%1").arg(serial.fetchAndAddRelaxed(1));
    TableRows out;
    {
        // The handle lives in this block so it is gone before removeDatabase, which Qt requires to
        // drop a connection cleanly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A file that will not open yields an empty list, not an error.
        if (db.open()) {
            QSqlQuery q = selectRows(sql, args, db);
            while (q.next()) {
                QVariantList r;
                // Each row keeps its values in column order.
                for (int i = 0; i < q.record().count(); ++i)
                    r << q.value(i);
                out << r;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

QMap<QString, TableRows> AdminBTest::snapshotOf(const QString& path)
{
    QMap<QString, TableRows> all;
    // Internal sqlite tables are skipped and names are sorted, so two snapshots line up key by
    // key.
    for (const QVariantList& t : rowsIn(path, QStringLiteral("select name from sqlite_master where type='table' "
                                                             "and name not like 'sqlite%' order by name"))) {
        const QString name = t[0].toString();
        // Rows come back in rowid order, so equal contents give equal lists; each table opens its
        // own probe connection.
        all.insert(name, rowsIn(path, QStringLiteral("select * from \"%1\" order by rowid").arg(name)));
    }
    return all;
}

QStringList AdminBTest::programFiles(const QString& text) const
{
    QStringList out;
    // Only plain files directly in the fixture folder are searched, with no recursion.
    for (const QString& f : QDir(folder->path()).entryList(QDir::Files))
        if (f.contains(text))
            out << folder->path() + QLatin1Char('/') + f;
    return out;
}

void AdminBTest::checkpoint()
{
    if (!isPostgres(accountDb())) // a server has no log file of ours to fold in
        execSql(QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
}

QList<TBookKind> AdminBTest::postBooks()
{
    prompt.defaultAnswer = true; // shortage questions: go on
    addGoods(QStringLiteral("A"), QStringLiteral("甲商品"));
    addGoods(QStringLiteral("B"), QStringLiteral("乙商品"));
    addGoods(QStringLiteral("C"), QStringLiteral("丙商品"));
    addSupplier(QStringLiteral("200001"), QStringLiteral("一号供应商"));
    addSupplier(QStringLiteral("200002"), QStringLiteral("二号供应商"));
    addCustomer(QStringLiteral("300001"), QStringLiteral("一号客户"), QStringLiteral("北京"));
    addCustomer(QStringLiteral("300002"), QStringLiteral("二号客户"), QStringLiteral("上海"));

    addOpening(QStringLiteral("A"), QStringLiteral("2023-01-01"), 100, 10);
    addOpening(QStringLiteral("B"), QStringLiteral("2023-01-01"), 50, 20);

    // The list position is the index passed to count: 0 receipt, 1 purchase return, 2 sale, 3
    // customer return, 4 stocktaking, 5 issue, 6 return, 7 production in, 8 production back.
    QList<TBookKind> kinds = {{QStringLiteral("采购进货单")}, {QStringLiteral("采购退货单")}, {QStringLiteral("商品销售单")},
                              {QStringLiteral("顾客退货单")}, {QStringLiteral("库存盘点单")}, {QStringLiteral("部门领用单")},
                              {QStringLiteral("部门退回单")}, {QStringLiteral("生产入库单")}, {QStringLiteral("生产退库单")}};
    auto count = [&kinds](int k, double qty, double amount) {
        ++kinds[k].count;
        kinds[k].qty += qty;
        kinds[k].amount += amount;
    };

    // Before the date: every kind once, partners left with balances.
    audit(newReceipt(QStringLiteral("2023-03-10"), QStringLiteral("200001"),
                     {{QStringLiteral("A"), 10, 12}, {QStringLiteral("B"), 5, 18}}, 1, 50));
    // Quantity is 10 + 5 = 15 and amount is 120 + 90 = 210.
    count(0, 15, 10 * 12 + 5 * 18);
    audit(newPurchaseReturn(QStringLiteral("2023-04-01"), QStringLiteral("200001"), {{QStringLiteral("A"), 2, 12}}));
    count(1, 2, 2 * 12);
    audit(newSale(QStringLiteral("2023-05-05"), QStringLiteral("300001"), {{QStringLiteral("A"), 20, 25}}, 1, 100));
    count(2, 20, 20 * 25);
    audit(newSalesReturn(QStringLiteral("2023-06-06"), QStringLiteral("300001"), {{QStringLiteral("A"), 1, 25}}));
    count(3, 1, 25);
    auditedProduction(QStringLiteral("SC"), QStringLiteral("2023-07-07"), {{QStringLiteral("C"), 30, 5}});
    count(7, 30, 30 * 5);
    auditedProduction(QStringLiteral("ST"), QStringLiteral("2023-07-08"), {{QStringLiteral("C"), 3, 5}});
    count(8, 3, 3 * 5);
    const QString issue = auditedDeptIssue(QStringLiteral("2023-08-08"), {{QStringLiteral("B"), 4, 0}});
    // Lines carry a price of 0, so the amount is read back from the saved header.
    count(5, 4, getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {issue}));
    const QString back = auditedDeptReturn(QStringLiteral("2023-08-09"), issue, {{QStringLiteral("B"), 1, 0}});
    // The stored total is taken with its sign flipped.
    count(6, 1, -getSqlDouble(QStringLiteral("select ly_zje from jxc_bmlyd where gl_djh=?"), {back}));
    const double bookA = stockOf(QStringLiteral("A"));
    // Goods A is counted at three below its book stock.
    const QString pd = auditedStocktaking(QStringLiteral("2023-09-09"), {{QStringLiteral("A"), bookA - 3, 0}});
    // the sheet's header carries the totals of its lines, as the stocktaking window saves them
    execSql(QStringLiteral("update jxc_kcpd set pd_sl=(select sum(pd_sl) from jxc_kcpdsp where gl_djh=?),"
                           "kc_sl=(select sum(kc_sl) from jxc_kcpdsp where gl_djh=?) where gl_djh=?"),
            {pd, pd, pd});
    kinds[4].count = 1;
    kinds[4].qty = bookA - 3; // counted
    kinds[4].amount = bookA;  // the book stock quantity

    // On the date itself: a sale and a receipt settled in full (those partners end at 0), two
    // rows of goods C on one day, and a pending receipt that is deleted but not counted.
    audit(newSale(QStringLiteral("2023-12-31"), QStringLiteral("300002"), {{QStringLiteral("B"), 2, 40}}));
    count(2, 2, 80);
    audit(newReceipt(QStringLiteral("2023-12-31"), QStringLiteral("200002"), {{QStringLiteral("C"), 4, 6}}));
    count(0, 4, 24);
    audit(newSale(QStringLiteral("2023-12-31"), QStringLiteral("300001"), {{QStringLiteral("C"), 1, 9}}, 1, 0));
    count(2, 1, 9);
    newReceipt(QStringLiteral("2023-12-31"), QStringLiteral("200001"), {{QStringLiteral("A"), 99, 1}});

    // After the date.
    audit(newReceipt(QStringLiteral("2024-01-02"), QStringLiteral("200001"), {{QStringLiteral("A"), 5, 13}}, 1, 0));
    audit(newSale(QStringLiteral("2024-01-03"), QStringLiteral("300001"), {{QStringLiteral("B"), 2, 30}}, 1, 0));
    auditedDeptIssue(QStringLiteral("2024-01-04"), {{QStringLiteral("A"), 1, 0}});
    newSale(QStringLiteral("2024-01-05"), QStringLiteral("300002"), {{QStringLiteral("B"), 1, 30}});

    // Registrations and log rows on both sides of the date.
    for (const QString& day : {QStringLiteral("2023-10-10"), QStringLiteral("2024-02-02")})
        execSql(QStringLiteral("insert into jxc_ysyfk_dj (gl_djh,k_rq,k_yfje,k_sfje,k_type,k_ghskh,k_check) "
                               "values (?,?,10,0,'kh','300001',0)"),
                {QStringLiteral("YS") + day.mid(2, 2) + day.mid(5, 2) + day.mid(8, 2) + QStringLiteral("10001"), day});
    // The last time is the first instant after 2023-12-31.
    for (const QString& at : {QStringLiteral("2023-06-01 10:00:00"), QStringLiteral("2023-12-31 18:00:00"),
                              QStringLiteral("2024-01-01 00:00:00")})
        execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values (?,'admin','测试')"), {at});
    return kinds;
}

void saveScreenshot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // layouts settle on the event loop, as they do on screen before anyone looks
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Saved as name.png in that folder.
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
