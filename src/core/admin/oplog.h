#pragma once
// The operation log (jxc_log) as the log viewer lists and empties it; rows are added by writeLog
// (core/admin/rights.h).
#include "core/db/pagedquery.h"

#include <QString>

// Log rows of the period (dates "yyyy-MM-dd", the end taking its whole day) whose note or
// operator contains the key (the key as typed; it goes through safeText here). Newest first.
TSelect logList(const QString& from, const QString& to, const QString& typedKey);
// Deletes every log row.
void clearLog();
