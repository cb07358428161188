#include "shell/modules.h"

#include "basicdata/dept.h"
#include "basicdata/partnerwin.h"
#include "core/admin/rights.h"

// The customer, supplier and department windows behind the main window's buttons (and the
// supplier and customer steps of the first-run wizard, which open the same entries).
void registerPartnerModules()
{
    auto right = [](int position) { return moduleRight(QStringLiteral("qtcz"), position); };
    registerModule({QStringLiteral("btn_Menu6_Btn2"), QStringLiteral("供货商管理"), right(2),
                    [](QWidget* owner) -> QWidget* { return new TF_Ghsgl(owner); }, true});
    registerModule({QStringLiteral("btn_Menu6_Btn3"), QStringLiteral("客户管理"), right(3),
                    [](QWidget* owner) -> QWidget* { return new TF_Khgl(owner); }, true});
    // freed after use: it starts afresh at every opening
    registerModule({QStringLiteral("btn_Menu6_Btn4"), QStringLiteral("部门管理"), right(4),
                    [](QWidget* owner) -> QWidget* { return new TF_Dept(owner); }, false});
}
