#include "shell/modules.h"

#include "outbound/bmly.h"

// The department issue window and the issue statistics.
void registerDeptIssueModules()
{
    // Kept for the session: the operator comes back to the issue being entered.
    registerModule({QStringLiteral("btn_Menu2_Btn5"), QStringLiteral("部门领用"),
                    moduleAnyRight(QStringLiteral("xsgl"), {5, 6, 14}),
                    [](QWidget* owner) -> QWidget* { return new TF_Bmly(owner); }, true});
}
