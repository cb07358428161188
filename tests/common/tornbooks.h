#pragma once
// Database files as a crash can leave a copy of the file alone: some pages new, some old. Each
// helper works on a file that no connection of the test has open.
#include <QString>

// A row added to table (through its own connection, folded into the file) while its index's page
// keeps its content from before: the table holds a row that the index does not know. Every page
// reads well; only a check of each index against its table finds it. index is the name of an
// index of table whose entries fit on one page.
void tearIndex(const QString& path, const QString& table, const QString& index, const QString& insertSql);

// Runs sql on the file through a connection of its own and folds the log into the file.
void changeFile(const QString& path, const QString& sql);

// What a program that ended without closing the file leaves: the file with its write-ahead log
// and the log's index beside it, taken while a connection that has written is still open.
void leaveUncleanEnd(const QString& path);

// Books whose ledgers do not add up: a goods item "A" whose second ledger row does not follow from
// its first (as a copy torn by a crash may hold them), every page of the file readable.
void unbalanceLedgers(const QString& path);
// The same in many places and at length: goods items with numbers of the longest kind, each of
// whose second ledger row does not follow from its first and whose stock is not its last row's,
// so that what is found is longer than a line of the operation log.
void unbalanceLedgersAtLength(const QString& path);

// out: the pages of newer, but every other page that differs between the two files taken from
// older, as a copy made while a crashed program was folding its journal into the file leaves it.
// Returns how many pages were taken from older.
int tearBetween(const QString& older, const QString& newer, const QString& out);
