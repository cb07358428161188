#include "shell/modules.h"

#include "core/admin/rights.h"
#include "shell/admin/backup.h"
#include "shell/admin/nzjs.h"
#include "shell/admin/sjql.h"
#include "shell/admin/ztgl.h"

void registerAdminModulesB()
{
    auto right = [](int position) { return moduleRight(QStringLiteral("qtcz"), position); };
    // The account-set window is made for one use; the others stay for later uses.
    registerModule({QStringLiteral("btn_Menu6_Btn8"), QStringLiteral("帐套管理"), right(8),
                    [](QWidget* owner) -> QWidget* { return new TF_Ztgl(owner); }, false});
    registerModule({QStringLiteral("btn_Menu6_BtnA"), QStringLiteral("备份/恢复数据库"), right(10),
                    [](QWidget* owner) -> QWidget* { return new TF_Backup(owner); }, true});
    registerModule({QStringLiteral("btn_Menu6_BtnB"), QStringLiteral("数据清理"), right(11),
                    [](QWidget* owner) -> QWidget* { return new TF_Sjql(owner); }, true});
    registerModule({QStringLiteral("btn_Menu6_BtnC"), QStringLiteral("年终结算"), right(14),
                    [](QWidget* owner) -> QWidget* { return new TF_Nzjs(owner); }, true});
}
