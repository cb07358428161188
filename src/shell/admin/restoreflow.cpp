#include "shell/admin/restoreflow.h"

#include "core/common/prompt.h"

namespace {

bool askRestore(const QString& question)
{
    return askYesNoDestructive(question);
}

TRestoreResult shown(const TRestoreResult& r)
{
    if (!r.message.isEmpty())
        showMsg(r.message);
    if (!r.notice.isEmpty())
        showMsg(r.notice);
    return r;
}

} // namespace

TRestoreResult restoreSetAsked(const QString& dbFile, const QString& setName, const QString& backupPath)
{
    return shown(restoreAccountDatabase(dbFile, setName, backupPath, &askRestore));
}

TRestoreResult restoreCurrentAsked(const QString& backupPath)
{
    return shown(restoreCurrentDatabase(backupPath, &askRestore));
}

TRestoreResult restoreSetAsked(const TAccountSet& set, const QString& backupPath)
{
    return shown(restoreAccountSet(set, backupPath, &askRestore));
}
