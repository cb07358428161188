#pragma once
// The restores as the windows run them: the core's question asked through the prompt, then the
// outcome's messages shown (title "系统提示").
#include "core/admin/accountsets.h"
#include "core/admin/restore.h"

TRestoreResult restoreSetAsked(const QString& dbFile, const QString& setName, const QString& backupPath);
TRestoreResult restoreCurrentAsked(const QString& backupPath);
// A registered set of either kind (a server set through restoreServerDatabase).
TRestoreResult restoreSetAsked(const TAccountSet& set, const QString& backupPath);
