#pragma once
// Fixture of the account-set, backup, clearing and settlement tests: the books fixture of the
// ledger tests plus the account-set registry, a recorder of the end of the session, and a set of
// books with audited documents of every kind on both sides of a settlement date.
#include "test_ledger_fixture.h"

#include <QMap>
#include <QString>
#include <QStringList>

// What postBooks wrote, so that tests can work out what the settlement must say.
struct TBookKind
{
    QString name;      // nj_xm
    int count = 0;     // audited documents on or before the date
    double qty = 0;    // their quantity
    double amount = 0; // their amount as the summary shows it
};

class AdminBTest : public LedgerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The settlement date of postBooks and its limit.
    static QString settleDate() { return QStringLiteral("2023-12-31"); }
    static QString settleLimit() { return QStringLiteral("2023-12-31 23:59:59"); }

    // Audited documents of every kind before, on and after settleDate(), a pending one on it,
    // opening stock, registrations and log rows on both sides. Returns the summary per kind.
    QList<TBookKind> postBooks();

    // Registers a set with a complete new database of its own.
    static void addSet(const QString& sn, const QString& name, const QString& dbFile, bool isDefault = false);
    static QString registryValue(const QString& sql, const SqlArgs& args = {});

    // Rows of a query on a database file other than the connected one.
    static TableRows rowsIn(const QString& path, const QString& sql, const SqlArgs& args = {});
    // Every table of a database file, row for row.
    static QMap<QString, TableRows> snapshotOf(const QString& path);
    // Files of the program folder whose names contain text.
    QStringList programFiles(const QString& text) const;
    // Turns a connected database's journal into its main file, so that byte comparisons hold.
    static void checkpoint();

    int sessionEnds = 0;
};

// Writes a widget's picture to $ORV_SCREENSHOT_DIR/<name>.png when that variable is set.
void saveScreenshot(QWidget* w, const QString& name);
