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
// included; the target's key counters continue after the highest key. Then each table's row
// count and the sum of each number column are compared, and the copy's stock ledger (running
// stock, moving-average cost) and partner balances are recomputed from its documents with the
// posting's own routines and must come out at the figures the source holds; a difference rolls
// the whole copy back, and the reason names where the figures part.
TOutcome copyBooks(const QSqlDatabase& from, const QSqlDatabase& to, const TCopyProgress& progress = {});
