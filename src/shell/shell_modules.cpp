#include "shell/modules.h"

#include "shell/skin.h"

void registerShellModules()
{
    registerModule({QStringLiteral("btn_Menu6_Right5"), QStringLiteral("更换皮肤"), {},
                    [](QWidget* owner) -> QWidget* { return new TF_Skin(owner); }, true});
}
