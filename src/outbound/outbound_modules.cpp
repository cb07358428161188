#include "shell/modules.h"

#include "outbound/spxs.h"
#include "outbound/wxcx.h"
#include "outbound/xsth.h"

// The outbound document windows behind the main window's buttons.
void registerOutboundModules()
{
    // Kept for the session: the operator comes back to the sale being entered.
    registerModule({QStringLiteral("btn_Menu2_Btn1"), QStringLiteral("商品销售"),
                    moduleAnyRight(QStringLiteral("xsgl"), {1, 2, 12}),
                    [](QWidget* owner) -> QWidget* { return new TF_Spxs(owner); }, true});
    // Kept for the session; each showing takes over a whole sale handed over in gHandOff.returnDjh.
    registerModule({QStringLiteral("btn_Menu2_Btn4"), QStringLiteral("顾客退货"),
                    moduleAnyRight(QStringLiteral("xsgl"), {3, 4, 13}),
                    [](QWidget* owner) -> QWidget* { return new TF_Xsth(owner); }, true});
    // Its button shows only while wallet payment (cs_wxzf) is on; the main window sees to that.
    registerModule({QStringLiteral("btn_Menu2_BtnC"), QStringLiteral("微信支付宝查询"),
                    moduleRight(QStringLiteral("xsgl"), 16),
                    [](QWidget* owner) -> QWidget* { return new TF_Wxcx(owner); }, true});
}
