#pragma once
// First start: the program makes what is missing of its data folder, the account-set registry
// and the built-in account database, and never overwrites a file that is there.
#include <QString>
#include <QStringList>

struct TStartupResult
{
    bool dataFolderCreated = false;
    bool registryCreated = false;  // data/codeinfo.dll made, or its account-set table added
    bool accountDbCreated = false; // data/jxc.mdb made with every table and seed row

    bool createdAnything() const { return dataFolderCreated || registryCreated || accountDbCreated; }
    // One line per thing made, for the start message ("" when nothing was made).
    QStringList lines() const;
};

// Makes data/ when missing; when data/codeinfo.dll is missing creates it with the built-in set
// "100001" (file "jxc.mdb", name "总帐套", default, not disabled); when data/jxc.mdb is missing
// creates it with createAllTables; a read-only data/jxc.mdb is made writable first. A file that
// is not a database throws DbError naming it and is left untouched. Afterwards the registry is
// closed and ADOConn is connected to jxc.mdb.
// Needs the data module (createDataModule) and the program folder set.
TStartupResult ensureStartupDatabases();
