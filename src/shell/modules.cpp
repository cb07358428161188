/*
 * Keeps every module entry in one list that is built on first use. Registration adds an entry or
 * replaces the one with the same button, lookups scan the list in order, and registerAllModules
 * fills it once from each subsystem.
 */
#include "shell/modules.h"

#include "core/admin/rights.h"

#include <QList>

namespace {
QList<TModuleEntry>& table()
{
    // A function-local static is built on its first call, so registrations from any file find it
    // ready.
    static QList<TModuleEntry> t;
    return t;
}
} // namespace

void registerModule(const TModuleEntry& entry)
{
    for (TModuleEntry& e : table()) {
        // A second entry for the same button replaces the first in its place.
        if (e.button == entry.button) {
            e = entry;
            return;
        }
    }
    table().append(entry);
}

std::function<bool()> moduleRight(const QString& group, int position)
{
    // The right is checked each time the test runs, so the operator logged in at that moment
    // counts.
    return [group, position] { return checkRight(group, position); };
}

std::function<bool()> moduleAnyRight(const QString& group, const QList<int>& positions)
{
    return [group, positions] {
        for (int position : positions)
            if (checkRight(group, position))
                return true;
        // An empty list of positions never grants the right.
        return false;
    };
}

const TModuleEntry* findModule(const QString& button)
{
    for (const TModuleEntry& e : table()) {
        if (e.button == button)
            return &e;
    }
    return nullptr;
}

QList<TModuleEntry> registeredModules()
{
    return table();
}

void registerAllModules()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerShellModules();
    registerAdminModulesA();
    registerAdminModulesB();
    registerGoodsModules();
    registerPartnerModules();
    registerInboundModules();
    registerOutboundModules();
    registerDeptIssueModules();
    registerDeptReturnModules();
    registerStocktakingModules();
    registerStockReportModules();
    registerStockQueryModules();
    registerAccountsModules();
}
