#pragma once
// The table of module entries behind the main window's buttons: each entry names the button,
// the module's name (for the refusal "您没有权限进行" + name + "！"), the rights test, the window
// factory and whether the window is kept for the rest of the session or freed after use.
// Subsystems register their windows; a button without a registered window is not yet available.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

struct TModuleEntry
{
    QString button;                          // objectName of the main window's button
    QString name;                            // module name used in captions and refusals
    std::function<bool()> allowed;           // rights test (checkRight ...); empty = always allowed
    std::function<QWidget*(QWidget* owner)> create; // makes the window (a QDialog is shown modally)
    bool keep = false;                       // kept alive after first use, or freed after use
};

void registerModule(const TModuleEntry& entry);
// The rights test of an entry: the operator holds right <position> of the rights group <group>.
std::function<bool()> moduleRight(const QString& group, int position);
// The rights test of a document window: the operator holds any of the positions of the group
// (entering, auditing, cancelling an audit).
std::function<bool()> moduleAnyRight(const QString& group, const QList<int>& positions);
// nullptr when no window is registered under that button
const TModuleEntry* findModule(const QString& button);
QList<TModuleEntry> registeredModules();

// Registration functions of each group of windows; all are called once at start.
void registerShellModules();
void registerAdminModulesA();
void registerAdminModulesB();
void registerGoodsModules();    // src/basicdata
void registerPartnerModules();  // src/basicdata
void registerInboundModules();  // src/inbound
void registerOutboundModules(); // src/outbound
void registerDeptIssueModules();  // src/outbound
void registerDeptReturnModules(); // src/outbound
void registerStocktakingModules();   // src/stock
void registerStockReportModules();   // src/stock
void registerStockQueryModules();    // src/stock
void registerAccountsModules();      // src/accounts
void registerAllModules();
