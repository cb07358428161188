#pragma once
// Roles (jxc_role) and the rights tree: six groups, each writing one right string whose
// character n is "1" when the group's n-th right is granted.
#include "core/db/pagedquery.h"
#include "core/db/sqlquery.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

inline const QString kAdminRoleSn = QStringLiteral("100001");

struct TRightGroup
{
    QString caption; // group node caption
    QString column;  // right column of jxc_role
    QStringList rights; // child captions in position order (position = index + 1)
};

// The tree in its order: 入库管理 cggl 19, 出库管理 xsgl 18, 库存管理 kcgl 5, 统计报表 tjgl 10,
// 往来帐款 wlzk 11, 其它操作 qtcz 16.
const QList<TRightGroup>& rightsTree();

// Right strings by column; a column missing from the map counts as all "0".
using TRoleRightStrings = QMap<QString, QString>;

// Every right of the tree granted ("1" at each position) or none.
TRoleRightStrings allRights(bool granted);
// Strings of exactly the tree's lengths from a stored role: positions beyond a stored string's end
// come out "0"; positions beyond the tree are dropped.
TRoleRightStrings fitToTree(const TRoleRightStrings& stored);
TRoleRightStrings loadRoleRights(qint64 id);

// The role list: every column of jxc_role, by id, found again by r_sn.
TSelect roleList();
// The stored name of a role ("" when there is none).
QString roleName(qint64 id);

// Adds or modifies a role; rights are written at the tree's lengths; rcgl is written empty.
// A new role's code comes back in newSn.
TOutcome addRole(const QString& typedName, const TRoleRightStrings& rights, QString* newSn = nullptr);
TOutcome modifyRole(qint64 id, const QString& typedName, const TRoleRightStrings& rights);

TOutcome roleModifyRefusal(const QString& roleSn);
TOutcome roleDeleteRefusal(const QString& roleSn);
void deleteRole(qint64 id);
