#include "shell/modules.h"

#include "core/rights.h"
#include "inbound/statswindow.h"

// The inbound document windows behind the main window's buttons.
void registerInboundModules()
{
    registerModule({QStringLiteral("btn_Menu1_Btn3"), QStringLiteral("入库统计"),
                    [] { return checkRight(QStringLiteral("cggl"), 9); },
                    [](QWidget* owner) -> QWidget* { return new TF_Rktj(owner); }, true});
    registerModule({QStringLiteral("btn_Menu1_Btn6"), QStringLiteral("退货统计"),
                    [] { return checkRight(QStringLiteral("cggl"), 10); },
                    [](QWidget* owner) -> QWidget* { return new TF_Rkthtj(owner); }, true});
}
