#pragma once
// First start: the program makes what is missing of its data folder, the account-set registry
// and the built-in account database, and never overwrites a file that is there.
#include "core/db/dbo.h"

#include <QString>
#include <QStringList>

struct TStartupResult
{
    bool dataFolderCreated = false;
    bool registryCreated = false;  // data/codeinfo.dll made, or its account-set table added
    bool accountDbCreated = false; // data/jxc.mdb made with every table and seed row
    // A database file was busy (another program held it locked) and the user chose not to try
    // again: nothing was opened, the program ends without a further message.
    bool gaveUp = false;

    bool createdAnything() const { return dataFolderCreated || registryCreated || accountDbCreated; }
    // One line per thing made, for the start message ("" when nothing was made).
    QStringList lines() const;
};

// Makes data/ when missing; when data/codeinfo.dll is missing creates it with the built-in set
// "100001" (file "jxc.mdb", name "总帐套", default, not disabled); when data/jxc.mdb is missing
// creates it with createAllTables. A new file is built under a temporary name and given its name
// only when complete, so a file of zero bytes under the real name is never one of ours.
// A read-only data/jxc.mdb is made writable first. jxc.mdb is opened with the full check (every
// page). A file that cannot be used throws DbError naming it, with its fault told apart (see
// openSqliteConnection: empty, not a database, damaged, not an account database, unreadable,
// read-only) and is left untouched; a file that another program holds busy makes the user be
// asked whether to try again (No: gaveUp). Afterwards the registry is closed and ADOConn is
// connected to jxc.mdb.
// Needs the data module (createDataModule) and the program folder set.
TStartupResult ensureStartupDatabases();

// How an account file is checked at start: every page (Full) when its write-ahead log or journal
// is still beside it (its last writer did not close it: a crash, a killed program, a power cut;
// or another program has it open), else the header and catalogue only (Quick), so that a clean
// start of a big book is as fast as of an empty one. A whole file whose ledgers do not add up
// is then opened only when the user says so (see TOpenCheck::Full).
TOpenCheck startupCheckOf(const QString& path);
