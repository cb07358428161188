#include "shell/modules.h"

#include "basicdata/spxxgl.h"
#include "core/rights.h"

// The goods windows behind the main window's buttons.
void registerGoodsModules()
{
    // kept for the session, as the other list windows of the main window
    registerModule({QStringLiteral("btn_Menu6_Btn1"), QStringLiteral("商品信息管理"),
                    [] { return checkRight(QStringLiteral("qtcz"), 1); },
                    [](QWidget* owner) -> QWidget* { return new TF_Spxxgl(owner); }, true});
}
