#include "shell/modules.h"

#include "core/rights.h"
#include "stock/kcbj.h"
#include "stock/kccx.h"

// The stock query, the day's reminders, the document query, the statements and the profit and cost statistics.
void registerStockQueryModules()
{
    // the stock query of every panel: the panels' pictures carry the rights and point here
    registerModule({QStringLiteral("img_Menu3_Cangku"), QStringLiteral("商品库存查询"), {},
                    [](QWidget* owner) -> QWidget* { return new TF_Kccx(owner); }, true});
    // also shown after login (cs_tx); made anew each time
    registerModule({QStringLiteral("btn_Menu3_Btn6"), QStringLiteral("库存报警"),
                    [] { return checkRight(QStringLiteral("kcgl"), 4); },
                    [](QWidget* owner) -> QWidget* { return new TF_Kcbj(owner); }, false});
}
