#include "shell/modules.h"

#include "core/rights.h"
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
                    [] {
                        return checkRight(QStringLiteral("cggl"), 1) || checkRight(QStringLiteral("cggl"), 2)
                            || checkRight(QStringLiteral("cggl"), 12);
                    },
                    [](QWidget* owner) -> QWidget* { return new TF_Cgjh(owner); }, true});
    // Kept for the session like the receipt window; a whole receipt handed over by "整单退货" is
    // taken over at the next opening.
    registerModule({QStringLiteral("btn_Menu1_Btn2"), QStringLiteral("采购退货"),
                    [] {
                        return checkRight(QStringLiteral("cggl"), 3) || checkRight(QStringLiteral("cggl"), 4)
                            || checkRight(QStringLiteral("cggl"), 13);
                    },
                    [](QWidget* owner) -> QWidget* { return new TF_Cgth(owner); }, true});
    registerModule({QStringLiteral("btn_Menu1_Btn5"), QStringLiteral("生产入库"),
                    [] {
                        return checkRight(QStringLiteral("cggl"), 5) || checkRight(QStringLiteral("cggl"), 6)
                            || checkRight(QStringLiteral("cggl"), 14);
                    },
                    [](QWidget* owner) -> QWidget* { return new TF_Scrk(owner); }, true});
    registerModule({QStringLiteral("btn_Menu1_Btn4"), QStringLiteral("次品返工"),
                    [] {
                        return checkRight(QStringLiteral("cggl"), 7) || checkRight(QStringLiteral("cggl"), 8)
                            || checkRight(QStringLiteral("cggl"), 15);
                    },
                    [](QWidget* owner) -> QWidget* { return new TF_Sctk(owner); }, true});
    registerModule({QStringLiteral("btn_Menu1_Btn3"), QStringLiteral("入库统计"),
                    [] { return checkRight(QStringLiteral("cggl"), 9); },
                    [](QWidget* owner) -> QWidget* { return new TF_Rktj(owner); }, true});
    registerModule({QStringLiteral("btn_Menu1_Btn6"), QStringLiteral("退货统计"),
                    [] { return checkRight(QStringLiteral("cggl"), 10); },
                    [](QWidget* owner) -> QWidget* { return new TF_Rkthtj(owner); }, true});
}
