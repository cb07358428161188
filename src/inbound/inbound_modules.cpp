#include "shell/modules.h"

#include "inbound/cgjh.h"
#include "inbound/cgth.h"
#include "inbound/scrk.h"
#include "inbound/statswindow.h"

// The inbound document windows behind the main window's buttons.
void registerInboundModules()
{
    // Kept for the session: the window's provisional number and the date of the last document
    // (cs_djrq) live on between openings.
    registerModule({QStringLiteral("btn_Menu1_Btn1"), QStringLiteral("采购入库"),
                    moduleAnyRight(QStringLiteral("cggl"), {1, 2, 12}),
                    [](QWidget* owner) -> QWidget* { return new TF_Cgjh(owner); }, true});
    // Kept for the session like the receipt window; a whole receipt handed over by "整单退货" is
    // taken over at the next opening.
    registerModule({QStringLiteral("btn_Menu1_Btn2"), QStringLiteral("采购退货"),
                    moduleAnyRight(QStringLiteral("cggl"), {3, 4, 13}),
                    [](QWidget* owner) -> QWidget* { return new TF_Cgth(owner); }, true});
    registerModule({QStringLiteral("btn_Menu1_Btn5"), QStringLiteral("生产入库"),
                    moduleAnyRight(QStringLiteral("cggl"), {5, 6, 14}),
                    [](QWidget* owner) -> QWidget* { return new TF_Scrk(owner); }, true});
    registerModule({QStringLiteral("btn_Menu1_Btn4"), QStringLiteral("次品返工"),
                    moduleAnyRight(QStringLiteral("cggl"), {7, 8, 15}),
                    [](QWidget* owner) -> QWidget* { return new TF_Sctk(owner); }, true});
    registerModule({QStringLiteral("btn_Menu1_Btn3"), QStringLiteral("入库统计"),
                    moduleRight(QStringLiteral("cggl"), 9),
                    [](QWidget* owner) -> QWidget* { return new TF_Rktj(owner); }, true});
    registerModule({QStringLiteral("btn_Menu1_Btn6"), QStringLiteral("退货统计"),
                    moduleRight(QStringLiteral("cggl"), 10),
                    [](QWidget* owner) -> QWidget* { return new TF_Rkthtj(owner); }, true});
}
