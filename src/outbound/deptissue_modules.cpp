#include "shell/modules.h"

#include "core/rights.h"
#include "outbound/bmly.h"

// The department issue window and the issue statistics.
void registerDeptIssueModules()
{
    // Kept for the session: the operator comes back to the issue being entered.
    registerModule({QStringLiteral("btn_Menu2_Btn5"), QStringLiteral("部门领用"),
                    [] {
                        return checkRight(QStringLiteral("xsgl"), 5) || checkRight(QStringLiteral("xsgl"), 6)
                            || checkRight(QStringLiteral("xsgl"), 14);
                    },
                    [](QWidget* owner) -> QWidget* { return new TF_Bmly(owner); }, true});
}
