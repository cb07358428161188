/*
 * Registers the six windows behind the buttons btn_Menu8_Btn1 to btn_Menu8_Btn6. Each entry has
 * its caption, a right and a factory that builds the window under the owner it is given.
 */
#include "shell/modules.h"

#include "accounts/yskdj.h"
#include "accounts/yskgl.h"
#include "accounts/ysksk.h"
#include "core/admin/rights.h"

// The receivables and payables windows behind the fifth panel; each is kept once opened.
void registerAccountsModules()
{
    // Each entry passes its own position, 1 to 6, to moduleRight for "wlzk". The number is written
    // into the entry, so moving an entry keeps its right rather than taking the right of its new
    // place.
    auto right = [](int position) { return moduleRight(QStringLiteral("wlzk"), position); };
    registerModule({QStringLiteral("btn_Menu8_Btn1"), QStringLiteral("应收登记"), right(1),
                    [](QWidget* owner) -> QWidget* { return new TF_Yskdj(owner); }, true});
    registerModule({QStringLiteral("btn_Menu8_Btn2"), QStringLiteral("收款登记"), right(2),
                    [](QWidget* owner) -> QWidget* { return new TF_Ysksk(owner); }, true});
    registerModule({QStringLiteral("btn_Menu8_Btn3"), QStringLiteral("应收帐表"), right(3),
                    [](QWidget* owner) -> QWidget* { return new TF_Yskgl(owner); }, true});
    registerModule({QStringLiteral("btn_Menu8_Btn4"), QStringLiteral("应付登记"), right(4),
                    [](QWidget* owner) -> QWidget* { return new TF_Yfkdj(owner); }, true});
    registerModule({QStringLiteral("btn_Menu8_Btn5"), QStringLiteral("付款登记"), right(5),
                    [](QWidget* owner) -> QWidget* { return new TF_Yfkfk(owner); }, true});
    registerModule({QStringLiteral("btn_Menu8_Btn6"), QStringLiteral("应付帐表"), right(6),
                    [](QWidget* owner) -> QWidget* { return new TF_Yfkgl(owner); }, true});
}
