#include "shell/modules.h"

#include "core/rights.h"
#include "outbound/wxcx.h"

// The outbound document windows behind the main window's buttons.
void registerOutboundModules()
{
    // Its button shows only while wallet payment (cs_wxzf) is on; the main window sees to that.
    registerModule({QStringLiteral("btn_Menu2_BtnC"), QStringLiteral("微信支付宝查询"),
                    [] { return checkRight(QStringLiteral("xsgl"), 16); },
                    [](QWidget* owner) -> QWidget* { return new TF_Wxcx(owner); }, true});
}
