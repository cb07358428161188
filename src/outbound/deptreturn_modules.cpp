#include "shell/modules.h"

#include "outbound/bmth.h"
#include "outbound/cktj.h"

// The department return window, the issue statistics and the returns-into-stock statistics.
void registerDeptReturnModules()
{
    // Kept for the session, as the other document windows.
    registerModule({QStringLiteral("btn_Menu2_Btn2"), QStringLiteral("部门退回！"),
                    moduleAnyRight(QStringLiteral("xsgl"), {7, 8, 15}),
                    [](QWidget* owner) -> QWidget* { return new TF_Bmth(owner); }, true});
    registerModule({QStringLiteral("btn_Menu2_Btn6"), QStringLiteral("出库统计！"),
                    moduleRight(QStringLiteral("xsgl"), 9),
                    [](QWidget* owner) -> QWidget* { return new TF_Cktj(owner); }, true});
    registerModule({QStringLiteral("btn_Menu2_Btn7"), QStringLiteral("退库统计！"),
                    moduleRight(QStringLiteral("xsgl"), 10),
                    [](QWidget* owner) -> QWidget* { return new TF_Cktktj(owner); }, true});
}
