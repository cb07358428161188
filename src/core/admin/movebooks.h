#pragma once
// Moving a set of books between engines: every table and row of an open set copied into an empty
// one (a file set onto a server set, or back), in one transaction on the target, then checked.
#include "core/db/sqlquery.h"

#include <QSqlDatabase>
#include <functional>

// Called after each table: tables done, tables in all.
using TCopyProgress = std::function<void(int done, int total)>;

// Copies the account tables of from into to. The target must hold no table at all (a database
// just made by createdb, or a new file); anything else is refused and left as it is. The tables
// are made by the schema creator without seed rows and filled with the source's rows, keys
// included; the target's key counters continue after the highest key. Then the copy is read back
// against the source, table by table in key order: every row and every value of it must be the
// source's (numbers to the last bit, texts to the letter). And the source's ledgers must add up
// by the books check a restored file passes (checkLedgers): each ledger row follows from the row
// before it and the goods and partner records hold their last row's figures. The figures are not
// worked out again from the documents: carried-forward opening rows, opening stock and averages
// typed in the goods dialogs and costs filled by the synchronisation are the books as the program
// keeps them. A difference or books that do not add up roll the whole copy back, and the reason
// says where.
TOutcome copyBooks(const QSqlDatabase& from, const QSqlDatabase& to, const TCopyProgress& progress = {});

// Where the copy in to parts from its source in from: every account table the source holds, row
// by row in key order, every value as copyBooks compares it. The first difference in words
// ("复制后的数据表 <table> 与原帐套不一致（…），"), "" when the copy is the source's.
QString copyDifference(const QSqlDatabase& from, const QSqlDatabase& to);
