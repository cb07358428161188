#include "shell/modules.h"

#include "core/admin/rights.h"
#include "stock/jxchz.h"
#include "stock/jxcmx.h"

// The stock summary, the movement detail and the cost synchronisation behind the statistics panel.
void registerStockReportModules()
{
    registerModule({QStringLiteral("btn_Menu4_Btn1"), QStringLiteral("进销存明细表"),
                    [] { return checkRight(QStringLiteral("tjgl"), 1); },
                    [](QWidget* owner) -> QWidget* { return new TF_Jxcmx(owner); }, true});
    registerModule({QStringLiteral("btn_Menu4_Btn2"), QStringLiteral("进销存汇总表"),
                    [] { return checkRight(QStringLiteral("tjgl"), 2); },
                    [](QWidget* owner) -> QWidget* { return new TF_Jxchz(owner); }, true});
}
