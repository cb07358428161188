/*
 * Keeps the fixed tree of rights that gives each position in a role's right strings its meaning,
 * and reads, adds, modifies and deletes jxc_role rows. Both writes pass the caller's strings
 * through fitToTree, so the strings they store match the tree's lengths. Each write runs inside a
 * TWriteUnit on jxc_role that is committed after the statement. Typed names are trimmed, run
 * through safeTextLite and checked for clashes before anything is written. The administrator role
 * code kAdminRoleSn is refused for modification and deletion.
 */
#include "core/admin/roles.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/common/text.h"


const QList<TRightGroup>& rightsTree()
{
    // Built once, on the first call. The order of the groups, and of the captions within each
    // group, fixes the positions, so inserting a caption mid-list shifts the meaning of every
    // later character already stored.
    static const QList<TRightGroup> tree = {
    {QStringLiteral("入库管理"), QStringLiteral("cggl"), {QStringLiteral("采购入库录入"), QStringLiteral("采购入库审核"), QStringLiteral("采购退货录入"), QStringLiteral("采购退货审核"), QStringLiteral("生产入库录入"), QStringLiteral("生产入库审核"), QStringLiteral("次品返工录入"), QStringLiteral("次品返工审核"), QStringLiteral("入库统计"), QStringLiteral("退货统计"), QStringLiteral("商品库存查询"), QStringLiteral("采购进货取消审核"), QStringLiteral("采购退货取消审核"), QStringLiteral("生产入库取消审核"), QStringLiteral("次品返工取消审核"), QStringLiteral("允许在采购进货待审核界面添加商品"), QStringLiteral("允许删除采购进货待审核单据"), QStringLiteral("采购进货允许增加新商品"), QStringLiteral("允许使用采购入库查询功能")}},
    {QStringLiteral("出库管理"), QStringLiteral("xsgl"), {QStringLiteral("商品销售录入"), QStringLiteral("商品销售审核"), QStringLiteral("顾客退货录入"), QStringLiteral("顾客退货审核"), QStringLiteral("部门领用录入"), QStringLiteral("部门领用审核"), QStringLiteral("部门退回录入"), QStringLiteral("部门退回审核"), QStringLiteral("出库统计"), QStringLiteral("退库统计"), QStringLiteral("商品库存查询"), QStringLiteral("商品销售取消审核"), QStringLiteral("顾客退货取消审核"), QStringLiteral("部门领用取消审核"), QStringLiteral("部门退回取消审核"), QStringLiteral("允许在商品销售待审核界面添加商品"), QStringLiteral("允许删除商品销售待审核单据"), QStringLiteral("允许使用商品销售查询功能")}},
    {QStringLiteral("库存管理"), QStringLiteral("kcgl"), {QStringLiteral("库存盘点录入"), QStringLiteral("库存盘点审核"), QStringLiteral("商品库存查询"), QStringLiteral("库存报警"), QStringLiteral("库存盘点取消审核")}},
    {QStringLiteral("统计报表"), QStringLiteral("tjgl"), {QStringLiteral("进销存明细表"), QStringLiteral("进销存汇总表"), QStringLiteral("收货对帐单"), QStringLiteral("发货对帐单"), QStringLiteral("发货成本统计"), QStringLiteral("销售毛利统计"), QStringLiteral("商品库存查询"), QStringLiteral("库存核对"), QStringLiteral("修改商品均价"), QStringLiteral("单据查询")}},
    {QStringLiteral("往来帐款"), QStringLiteral("wlzk"), {QStringLiteral("应收登记"), QStringLiteral("收款登记"), QStringLiteral("应收帐表"), QStringLiteral("应付登记"), QStringLiteral("付款登记"), QStringLiteral("应付帐表"), QStringLiteral("应收登记审核"), QStringLiteral("收款登记审核"), QStringLiteral("应付登记审核"), QStringLiteral("付款登记审核"), QStringLiteral("商品库存查询")}},
    {QStringLiteral("其它操作"), QStringLiteral("qtcz"), {QStringLiteral("商品管理"), QStringLiteral("供货商设置"), QStringLiteral("客户设置"), QStringLiteral("部门管理"), QStringLiteral("系统设置"), QStringLiteral("操作员设置"), QStringLiteral("角色管理"), QStringLiteral("帐套管理"), QStringLiteral("报表设计"), QStringLiteral("备份/恢复数据库"), QStringLiteral("数据清理"), QStringLiteral("显示商品成本价"), QStringLiteral("显示商品销售价"), QStringLiteral("数据结算"), QStringLiteral("查看日志"), QStringLiteral("清除日志")}},
    };
    return tree;
}

TRoleRightStrings allRights(bool granted)
{
    TRoleRightStrings r;
    for (const TRightGroup& g : rightsTree())
        r.insert(g.column, QString(g.rights.size(), granted ? QLatin1Char('1') : QLatin1Char('0')));
    return r;
}

TRoleRightStrings fitToTree(const TRoleRightStrings& stored)
{
    TRoleRightStrings r;
    for (const TRightGroup& g : rightsTree()) {
        const QString s = stored.value(g.column);
        QString out;
        // Example for kcgl (five rights) stored as "1x111111": index 1 is not '1' and becomes '0',
        // and the three extra characters are dropped, giving "10111". A missing column gives
        // "00000".
        for (int i = 0; i < g.rights.size(); ++i)
            out += (i < s.size() && s.at(i) == QLatin1Char('1')) ? QLatin1Char('1') : QLatin1Char('0');
        r.insert(g.column, out);
    }
    return r;
}

TRoleRightStrings loadRoleRights(qint64 id)
{
    TRoleRightStrings r;
    // An unknown id gives an empty map. The strings come back exactly as stored, not fitted to the
    // tree.
    if (const auto rec = readRecord(QStringLiteral("select cggl,xsgl,kcgl,tjgl,wlzk,qtcz from jxc_role where id=?"), {id})) {
        for (const QString& column : rec->columns())
            r.insert(column, rec->text(column));
    }
    return r;
}

TSelect roleList()
{
    TSelect s;
    // Only the SQL, the order by id, the key column r_sn and the table list are set; the rest of
    // TSelect keeps its defaults.
    s.sql = QStringLiteral("select * from jxc_role");
    s.order = {{QStringLiteral("id"), false, false}};
    s.key = QStringLiteral("r_sn");
    s.tables = {QStringLiteral("jxc_role")};
    return s;
}

QString roleName(qint64 id)
{
    return PreparedSql(QStringLiteral("select r_name from jxc_role where id=?")).value<QString>({id}, QString());
}

namespace {

QString nextRoleSn()
{
    return getNewSn(QStringLiteral("jxc_role"), QStringLiteral("r_sn"));
}

bool roleNameTaken(const QString& name, qint64 exceptId)
{
    // modifyRole passes the role's own id, so keeping its current name is not a clash; addRole
    // passes -1.
    return PreparedSql(QStringLiteral("select 1 from jxc_role where ") + sameTextCondition(QStringLiteral("r_name")) +
                       QStringLiteral(" and id<>?"))
        .optional<int>({name, exceptId})
        .has_value();
}

QString roleSnOf(qint64 id)
{
    return PreparedSql(QStringLiteral("select r_sn from jxc_role where id=?")).value<QString>({id}, QString());
}

} // namespace

TOutcome addRole(const QString& typedName, const TRoleRightStrings& rights, QString* newSn)
{
    // Emptiness is tested on the trimmed text before safeTextLite runs. The clash check uses the
    // processed name, which is the same text that gets stored.
    if (typedName.trimmed().isEmpty())
        return TOutcome::refused(QStringLiteral("角色名称必须填写！"));
    const QString name = safeTextLite(typedName.trimmed());
    if (roleNameTaken(name, -1))
        return TOutcome::refused(QStringLiteral("角色名称已经存在，请重新输入！"));
    const TRoleRightStrings r = fitToTree(rights);
    TWriteUnit tx({QStringLiteral("jxc_role")});
    // The code is taken after the write unit on jxc_role is opened, so taking the code and
    // inserting the row fall in one unit.
    const QString sn = nextRoleSn();
    execSql(QStringLiteral("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,tjgl,rcgl,wlzk,qtcz) values (?,?,?,?,?,?,?,?,?)"),
            {sn, name, r.value(QStringLiteral("cggl")), r.value(QStringLiteral("xsgl")), r.value(QStringLiteral("kcgl")),
             r.value(QStringLiteral("tjgl")), QStringLiteral(""), r.value(QStringLiteral("wlzk")),
             r.value(QStringLiteral("qtcz"))});
    tx.commit();
    // newSn may be null, and it is only filled after the commit.
    if (newSn)
        *newSn = sn;
    return TOutcome::ok();
}

TOutcome modifyRole(qint64 id, const QString& typedName, const TRoleRightStrings& rights)
{
    if (typedName.trimmed().isEmpty())
        return TOutcome::refused(QStringLiteral("角色名称必须填写！"));
    // Refusals come in this order: empty name, then the administrator role, then a name clash.
    const TOutcome refusal = roleModifyRefusal(roleSnOf(id));
    if (!refusal)
        return refusal;
    const QString name = safeTextLite(typedName.trimmed());
    if (roleNameTaken(name, id))
        return TOutcome::refused(QStringLiteral("角色名称已经存在，请重新输入！"));
    const TRoleRightStrings r = fitToTree(rights);
    TWriteUnit tx({QStringLiteral("jxc_role")});
    execSql(QStringLiteral("update jxc_role set r_name=?,cggl=?,xsgl=?,kcgl=?,tjgl=?,rcgl=?,wlzk=?,qtcz=? where id=?"),
            {name, r.value(QStringLiteral("cggl")), r.value(QStringLiteral("xsgl")), r.value(QStringLiteral("kcgl")),
             r.value(QStringLiteral("tjgl")), QStringLiteral(""), r.value(QStringLiteral("wlzk")),
             r.value(QStringLiteral("qtcz")), id});
    tx.commit();
    return TOutcome::ok();
}

TOutcome roleModifyRefusal(const QString& roleSn)
{
    if (roleSn == kAdminRoleSn)
        return TOutcome::refused(QStringLiteral("系统管理员不能修改！"));
    return TOutcome::ok();
}

TOutcome roleDeleteRefusal(const QString& roleSn)
{
    // The in-use test comes first, so an administrator role that is assigned to an operator is
    // refused as in use rather than as the administrator.
    if (PreparedSql(QStringLiteral("select 1 from jxc_admin where r_sn=? limit 1")).optional<int>({roleSn}))
        return TOutcome::refused(QStringLiteral("该角色已在使用，不能删除！"));
    if (roleSn == kAdminRoleSn)
        return TOutcome::refused(QStringLiteral("系统管理员不能删除！"));
    return TOutcome::ok();
}

void deleteRole(qint64 id)
{
    // the administrator role and a role in use stay, whoever calls
    const QString sn = roleSnOf(id);
    // An id with no row (empty code) and any refusal both return silently. The refusal text is
    // dropped; roleDeleteRefusal is what gives it.
    if (sn.isEmpty() || !roleDeleteRefusal(sn))
        return;
    TWriteUnit tx({QStringLiteral("jxc_role")});
    PreparedSql(QStringLiteral("delete from jxc_role where id=?")).exec({id});
    tx.commit();
}
