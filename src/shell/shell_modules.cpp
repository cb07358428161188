/*
 * Registers the two shell windows: the skin window, always allowed, and report design, which needs
 * right 9 of group qtcz. Both windows are kept after first use.
 */
#include "shell/modules.h"

#include "core/admin/rights.h"
#include "platform/report/bbsj.h"
#include "shell/skin.h"

void registerShellModules()
{
    registerModule({QStringLiteral("btn_Menu6_Right5"), QStringLiteral("更换皮肤"), {},
                    [](QWidget* owner) -> QWidget* { return new TF_Skin(owner); }, true});
    registerModule({QStringLiteral("btn_Menu6_Btn9"), QStringLiteral("报表设计"),
                    [] { return checkRight(QStringLiteral("qtcz"), 9); },
                    [](QWidget* owner) -> QWidget* { return new TF_Bbsj(owner); }, true});
}
