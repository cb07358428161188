#include "shell/modules.h"

#include "stock/kcpd.h"

// The stocktaking window behind the stock panel.
void registerStocktakingModules()
{
    // Kept for the session: lines left under the provisional number come back at the next opening.
    registerModule({QStringLiteral("btn_Menu3_Btn4"), QStringLiteral("库存盘点录入"),
                    moduleAnyRight(QStringLiteral("kcgl"), {1, 2, 5}),
                    [](QWidget* owner) -> QWidget* { return new TF_Kcpd(owner); }, true});
}
