#include "shell/modules.h"

#include "core/admin/rights.h"
#include "shell/admin/admin.h"
#include "shell/admin/bqjl.h"
#include "shell/admin/pwdmodi.h"
#include "shell/admin/rjbz.h"
#include "shell/admin/role.h"
#include "shell/admin/viewlog.h"
#include "shell/admin/xtcs.h"

void registerAdminModulesA()
{
    auto right = [](int position) { return moduleRight(QStringLiteral("qtcz"), position); };
    registerModule({QStringLiteral("btn_Menu6_Btn5"), QStringLiteral("系统设置"), right(5),
                    [](QWidget* owner) -> QWidget* { return new TF_Xtcs(owner); }, false});
    registerModule({QStringLiteral("btn_Menu6_Btn6"), QStringLiteral("操作员设置"), right(6),
                    [](QWidget* owner) -> QWidget* { return new TF_Admin(owner); }, false});
    registerModule({QStringLiteral("btn_Menu6_Btn7"), QStringLiteral("角色管理"), right(7),
                    [](QWidget* owner) -> QWidget* { return new TF_Role(owner); }, true});
    registerModule({QStringLiteral("btn_Menu6_BtnD"), QStringLiteral("查看日志"), right(15),
                    [](QWidget* owner) -> QWidget* { return new TF_ViewLog(owner); }, true});
    // top bar: no rights test
    registerModule({QStringLiteral("btn_Bqjl"), QStringLiteral("便签记录"), {},
                    [](QWidget* owner) -> QWidget* { return new TF_Bqjl(owner); }, true});
    registerModule({QStringLiteral("btn_ModiPwd"), QStringLiteral("修改密码"), {},
                    [](QWidget* owner) -> QWidget* { return new TF_PwdModi(owner); }, true});
    registerModule({QStringLiteral("btn_Rjbz"), QStringLiteral("软件帮助"), {},
                    [](QWidget* owner) -> QWidget* { return new TF_Rjbz(owner); }, false});
}
