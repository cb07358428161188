#pragma once
// The dated upgrade of an account database made by an earlier version: each step runs when the
// schema date (jxc_xtcs.cs_employdate) is earlier than its test date, and stores its own date in
// the same transaction as its changes, so a step that fails leaves the database as it was and is
// tried again at the next login.
#include <QList>
#include <QString>
#include <functional>

// The schema date a database has after a full run.
inline const QString kSchemaDateCurrent = QStringLiteral("2026-12-23");
// The date "restore default parameters" may leave behind: such a database has been through
// every step before.
inline const QString kSchemaDateRestored = QStringLiteral("1900-01-01");

struct TUpgradeContext
{
    // The schema date read once at the start of the run.
    QString startDate;
    // True when the database went through every step already and only its date was set back;
    // statements that re-initialise stored data are then left out.
    bool passedBefore = false;
};

struct TUpgradeStep
{
    QString testDate;   // the step runs when the schema date is earlier
    QString storedDate; // written into cs_employdate when the step has run
    std::function<void(const TUpgradeContext&)> run;
};

// The steps in the order they are walked.
const QList<TUpgradeStep>& upgradeSteps();

// Current schema date ("" when empty, NULL or no parameter row).
QString schemaDate();

// Runs the steps due on the open account database. A failing step throws DbError after its
// transaction is rolled back; the steps before it stay done.
void upgradeDatabase();

// The outcome of the upgrade at a login.
struct TUpgradeOutcome
{
    QString failedStep; // test date of the step that failed ("" when every due step ran)
    QString error;      // why, in the words of the error
    bool ok() const { return failedStep.isEmpty(); }
};

// The upgrade at a login: runs the steps due; a step that fails is rolled back with its date and
// stays pending (the steps after it wait for it, since the schema date only moves forward), the
// failure is written to the log and shown once, and the login goes on. The step runs again at
// the next login. A failure that is not a step's (the schema date cannot be read) is treated the
// same way.
TUpgradeOutcome upgradeDatabaseAtLogin();
// The text shown for a failed step.
QString upgradeFailureText(const TUpgradeOutcome& outcome);

// ---------------------------------------------------------------------------------------------
// The account-set registry

// The registry (data/codeinfo.dll, a SQLite file of each machine) has a dated upgrade of its own,
// walked the same way: each step runs when the registry's schema date is earlier than its test
// date and stores its own date in the same transaction as its changes. The date is kept in the
// file's header (pragma user_version, as the number yyyymmdd), so the registry keeps its one
// table. A registry made now has every column and the current date (createRegistryTables).
inline const QString kRegistryDateCurrent = QStringLiteral("2026-12-14");
const QList<TUpgradeStep>& registryUpgradeSteps();
// The registry's schema date ("" for a registry that has never had one).
QString registrySchemaDate();
void setRegistrySchemaDate(const QString& date);
// Runs the steps due on the open registry (ADOConnZT). A failing step is rolled back with its
// date and throws DbError; the steps before it stay done.
void upgradeRegistry();

// Every line of the document line table gets the base unit and barcode of its goods.
void copyGoodsUnitAndBarcode(const QString& table);

// SQLite keeps neither decimal precision nor text widths, so widening a column has nothing to
// change; kept so that the step reads as it did.
void widenNumericColumns();
