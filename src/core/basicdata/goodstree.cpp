/*
 * Reads and edits the category table jxc_goodsclass. Rows come through kColumns and rowFrom in one
 * column order. Tree order is rebuilt in memory from gc_pid links, and subtrees come from a
 * recursive query. Each change runs inside a TransactionGuard and commits only at its end. A move
 * re-keys categories through shiftKeys while the moved one is parked. It then takes a new code
 * from getNewGoodsClassSn, and setClassSN carries that code into the subtree and its goods.
 */
#include "core/basicdata/goodstree.h"

#include "core/db/dbo.h"
#include "core/basicdata/goods.h"
#include "core/basicdata/goodsno.h"
#include "core/common/prompt.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace {

// Column indexes follow kColumns; gc_sn is selected through coalesce, so a null code reads as "".
TGoodsClassRow rowFrom(QSqlQuery& q)
{
    TGoodsClassRow r;
    r.id = q.value(0).toLongLong();
    r.gc_key = q.value(1).toInt();
    r.gc_pid = q.value(2).toInt();
    r.gc_cid = q.value(3).toInt();
    r.gc_sn = variantText(q.value(4));
    r.gc_name = variantText(q.value(5));
    r.gc_jm = variantText(q.value(6));
    return r;
}

const QString kColumns = QStringLiteral("select id,gc_key,gc_pid,gc_cid,coalesce(gc_sn,''),gc_name,gc_jm from jxc_goodsclass ");

// Returns the first row by id; when nothing matches it returns a default row with id 0, which
// every caller tests for.
TGoodsClassRow oneRow(const QString& where, const SqlArgs& args)
{
    QSqlQuery q = selectRows(kColumns + where + QStringLiteral(" order by id limit 1"), args);
    return q.next() ? rowFrom(q) : TGoodsClassRow{};
}

// Codes that begin with the prefix: an index range (the root's empty code covers everything).
bool goodsUnderCode(const QString& code)
{
    // code + U+FFFF bounds the range from above: for "1003" it spans "1003", "1003100" and deeper
    // codes, but not "1004".
    QSqlQuery q = selectRows(QStringLiteral("select g_sn from jxc_goods where gc_sn>=? and gc_sn<? limit 1"), {code, code + QChar(0xFFFF)});
    return q.next();
}

// Shifts the keys in [lo, hi] (bounds as the walk needs them) by step, row by row, re-pointing
// each row's children right after it; ascending walks move down, descending walks move up, so
// no key is ever held twice.
void shiftKeys(const QString& where, const SqlArgs& args, bool descending, int step)
{
    // All rows are read before any update, so the walk never sees keys it has just changed.
    QList<QPair<qint64, int>> rows;
    QSqlQuery q = selectRows(QStringLiteral("select id,gc_key from jxc_goodsclass where ") + where
                                 + (descending ? QStringLiteral(" order by gc_key desc,gc_pid") : QStringLiteral(" order by gc_key,gc_pid")),
                             args);
    while (q.next())
        rows << qMakePair(q.value(0).toLongLong(), q.value(1).toInt());
    // Example: with key 3 parked, an ascending -1 walk over 4..6 turns 4 into 3, then 5 into 4,
    // then 6 into 5, and each step takes a key the step before freed.
    for (const auto& [id, key] : rows) {
        const int n = key + step;
        execSql(QStringLiteral("update jxc_goodsclass set gc_key=? where id=?"), {n, id});
        // Children are re-pointed at once, before another row takes the old key, so they stay with
        // their own parent.
        execSql(QStringLiteral("update jxc_goodsclass set gc_pid=? where gc_pid=?"), {n, key});
    }
}

} // namespace

QList<TGoodsClassRow> loadGoodsClasses()
{
    QList<TGoodsClassRow> rows;
    QSqlQuery q = selectRows(kColumns + QStringLiteral("order by gc_key"));
    while (q.next())
        rows << rowFrom(q);
    return rows;
}

TGoodsClassRow goodsClassByKey(int key)
{
    return oneRow(QStringLiteral("where gc_key=?"), {key});
}

TGoodsClassRow goodsClassBySn(const QString& sn)
{
    return oneRow(QStringLiteral("where gc_sn=?"), {sn});
}

QList<int> goodsClassKeysInTreeOrder()
{
    const QList<TGoodsClassRow> rows = loadGoodsClasses();
    QSet<int> keys;
    QHash<int, QList<int>> children;
    for (const auto& r : rows)
        keys.insert(r.gc_key);
    QList<int> tops;
    for (const auto& r : rows) {
        // A row whose parent is missing or is itself becomes a top node; rows arrive in key order,
        // so each child list is ascending.
        if (keys.contains(r.gc_pid) && r.gc_pid != r.gc_key)
            children[r.gc_pid] << r.gc_key;
        else
            tops << r.gc_key;
    }
    QList<int> order;
    QSet<int> seen;
    std::function<void(int)> walk = [&](int k) {
        // seen stops the walk from looping on a cycle of gc_pid links or visiting a node twice.
        if (seen.contains(k))
            return;
        seen.insert(k);
        order << k;
        for (int c : children.value(k))
            walk(c);
    };
    for (int k : tops)
        walk(k);
    return order;
}

QList<int> goodsClassSubtreeKeys(int key)
{
    QList<int> out;
    // union, unlike union all, drops repeated keys, which ends the recursion on a cycle; the start
    // key is returned even when no row has it.
    QSqlQuery q = selectRows(QStringLiteral("with recursive sub(k) as (select cast(? as bigint) union select c.gc_key from jxc_goodsclass c "
                                            "join sub on c.gc_pid=sub.k) select k from sub"),
                             {key});
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

TGoodsResult createGoodsClass(int parentKey, bool withLimits)
{
    const TGoodsClassRow parent = goodsClassByKey(parentKey);
    if (parent.id == 0)
        return TGoodsResult::stopped();
    if (withLimits && parent.gc_sn.size() >= kClassCodeDepthLimit)
        return TGoodsResult::refused(QStringLiteral("该类别层数已到底层，不能添加下级类别！"));
    TransactionGuard tx;
    // The largest key + 1 is read inside the transaction that inserts it. Example: largest 19
    // gives 20, which is skipped to 21; largest 9 gives 10, which is kept.
    int key = getSqlValue(QStringLiteral("select max(gc_key) from jxc_goodsclass")).toInt() + 1;
    // Keys above 10 that are divisible by 10 are never given out here.
    if (withLimits && key > 10 && key % 10 == 0)
        ++key;
    execSql(QStringLiteral("insert into jxc_goodsclass (gc_key,gc_pid,gc_name) values (?,?,?)"), {key, parentKey, kNewClassName});
    // Runs after the insert because setGoodsClassCodes reads the new row's name and parent from
    // the table.
    setGoodsClassCodes(QString::number(key));
    tx.commit();
    return TGoodsResult::done(QString::number(key));
}

TGoodsResult renameGoodsClassNode(int key, const QString& name)
{
    const TGoodsClassRow row = goodsClassByKey(key);
    if (row.id == 0 || row.isRoot())
        return TGoodsResult::stopped();
    renameGoodsClass(QString::number(key), name);
    return TGoodsResult::done(name);
}

TGoodsResult deleteGoodsClass(int key)
{
    const TGoodsClassRow row = goodsClassByKey(key);
    if (row.id == 0)
        return TGoodsResult::stopped();
    // Goods are checked before the root and default rules, so such a category that holds goods
    // shows the refusal rather than stopping silently; the root's empty code matches any goods.
    if (goodsUnderCode(row.gc_sn))
        return TGoodsResult::refused(QStringLiteral("该类别下有商品信息，不能删除！"));
    if (row.isRoot() || row.isDefault())
        return TGoodsResult::stopped();
    if (!askYesNo(QStringLiteral("您确定要删除当前类别吗?")))
        return TGoodsResult::stopped();
    TransactionGuard tx;
    // Checked again inside the transaction, since goods may have been filed under the code while
    // the question was open.
    if (goodsUnderCode(row.gc_sn))
        return TGoodsResult::refused(QStringLiteral("该类别下有商品信息，不能删除！"));
    const QList<int> keys = goodsClassSubtreeKeys(key);
    for (int k : keys)
        execSql(QStringLiteral("delete from jxc_goodsclass where gc_key=?"), {k});
    tx.commit();
    // The value counts the deleted categories, the node included.
    return TGoodsResult::done(QString::number(keys.size()));
}

int findGoodsClassKey(const QString& text, TClassSearch how)
{
    const QString p = sqlLikePrefix(text);
    // Typed excludes the root from both matches; Button excludes it only from the name match, so
    // the root can be found by its short code.
    const QString name =
        how == TClassSearch::Typed
            ? getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where (gc_jm like ? escape '\\' or gc_name like ? escape '\\') "
                                         "and gc_pid<>0 order by id limit 1"),
                          {p, p})
            : getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where gc_jm like ? escape '\\' or "
                                         "(gc_name like ? escape '\\' and gc_pid<>0) order by id limit 1"),
                          {p, p});
    // The name is resolved to the first node in tree order with that name, which may not be the
    // row matched when names repeat.
    if (!name.isEmpty()) {
        QHash<int, QString> names;
        for (const auto& r : loadGoodsClasses())
            names.insert(r.gc_key, r.gc_name);
        for (int k : goodsClassKeysInTreeOrder())
            if (names.value(k) == name)
                return k;
    }
    if (how == TClassSearch::Button) {
        const QList<int> order = goodsClassKeysInTreeOrder();
        // Button falls back to the first node in tree order, and gives 0 only for an empty table.
        return order.isEmpty() ? 0 : order.first();
    }
    return 0;
}

void setClassSN(const QString& srcSn, const QString& destSn)
{
    QList<QPair<qint64, QString>> rows;
    QSqlQuery q = selectRows(QStringLiteral("select id,gc_sn from jxc_goodsclass where gc_sn>=? and gc_sn<? order by id"),
                             {srcSn, srcSn + QChar(0xFFFF)});
    while (q.next())
        rows << qMakePair(q.value(0).toLongLong(), variantText(q.value(1)));
    // Example: moving "1003" to "1005" turns "1003102" into "1005102", and goods filed under
    // "1003102" follow.
    for (const auto& [id, old] : rows) {
        const QString now = destSn + old.mid(srcSn.size());
        execSql(QStringLiteral("update jxc_goodsclass set gc_sn=? where id=?"), {now, id});
        execSql(QStringLiteral("update jxc_goods set gc_sn=? where gc_sn=?"), {now, old});
    }
}

TGoodsResult moveGoodsClass(int mKey, int tKey, TClassMoveMode mode)
{
    const TGoodsClassRow m = goodsClassByKey(mKey);
    const TGoodsClassRow t = goodsClassByKey(tKey);
    if (m.id == 0 || t.id == 0 || m.isRoot())
        return TGoodsResult::stopped();
    if (t.gc_sn == m.gc_sn)
        return TGoodsResult::refused(QStringLiteral("移动的类别不能与目标类别相同，请选择其他类别！"));
    // The root has an empty code, so only Child may target it.
    if (t.gc_sn.isEmpty() && mode != TClassMoveMode::Child)
        return TGoodsResult::refused(QStringLiteral("当前类别是最高级类别，不能出现同级别的类别！"));
    // A category put below itself would be its own ancestor and leave the tree.
    if (goodsClassSubtreeKeys(mKey).contains(tKey))
        return TGoodsResult::refused(QStringLiteral("不能将类别移动到它自己的下级类别中！"));

    TransactionGuard tx;
    int newKey = m.gc_key;
    if (mode == TClassMoveMode::Child) {
        // Any category of m's subtree whose code length plus the target's code length exceeds 15
        // stops the move, and the refusal names it.
        const QString tooDeep = getSqlValue(QStringLiteral("select gc_name from jxc_goodsclass where length(gc_sn)+?>15 "
                                                           "and gc_sn>=? and gc_sn<? order by id limit 1"),
                                            {int(t.gc_sn.size()), m.gc_sn, m.gc_sn + QChar(0xFFFF)});
        if (!tooDeep.isEmpty())
            return TGoodsResult::refused(QStringLiteral("类别‘") + tooDeep + QStringLiteral("’ 层数移动之后超过底层，不能移动到下级类别！"));
        execSql(QStringLiteral("update jxc_goodsclass set gc_pid=? where id=?"), {t.gc_key, m.id});
    } else {
        // A sibling move first puts m under t's parent.
        if (t.gc_pid != m.gc_pid)
            execSql(QStringLiteral("update jxc_goodsclass set gc_pid=? where id=?"), {t.gc_pid, m.id});
        constexpr int kParked = -9999;
        // m is parked at -9999 and its children are re-pointed there, which frees its key for the
        // shift and keeps them apart from rows that take keys during it.
        execSql(QStringLiteral("update jxc_goodsclass set gc_key=? where id=?"), {kParked, m.id});
        execSql(QStringLiteral("update jxc_goodsclass set gc_pid=? where gc_pid=?"), {kParked, m.gc_key});
        // Keys form one sequence over the whole table, so the shift renumbers every category
        // between m and t, whatever its parent.
        const bool mSmaller = m.gc_key < t.gc_key;
        if (mode == TClassMoveMode::SiblingAfter) {
            if (mSmaller) {
                // Example: with m 3 and t 6, keys 4..6 become 3..5 and m takes 6, just after t;
                // with m 8 and t 5, keys 6..7 become 7..8 and m takes 6.
                shiftKeys(QStringLiteral("gc_key>? and gc_key<=?"), {m.gc_key, t.gc_key}, false, -1);
                newKey = t.gc_key;
            } else {
                shiftKeys(QStringLiteral("gc_key>? and gc_key<?"), {t.gc_key, m.gc_key}, true, +1);
                newKey = t.gc_key + 1;
            }
        } else {
            if (mSmaller) {
                // Example: with m 3 and t 6, keys 4..5 become 3..4 and m takes 5; with m 8 and t
                // 5, keys 5..7 become 6..8 and m takes 5, before t at 6.
                shiftKeys(QStringLiteral("gc_key>? and gc_key<?"), {m.gc_key, t.gc_key}, false, -1);
                newKey = t.gc_key - 1;
            } else {
                shiftKeys(QStringLiteral("gc_key>=? and gc_key<?"), {t.gc_key, m.gc_key}, true, +1);
                newKey = t.gc_key;
            }
        }
        execSql(QStringLiteral("update jxc_goodsclass set gc_key=? where id=?"), {newKey, m.id});
        // m's children move from the parked key to its new key.
        execSql(QStringLiteral("update jxc_goodsclass set gc_pid=? where gc_pid=?"), {newKey, kParked});
    }
    // The new code is the next free serial under m's current parent, and setClassSN writes it as
    // the prefix of every code in the subtree and its goods.
    const QString code = getNewGoodsClassSn(QString::number(newKey));
    setClassSN(m.gc_sn, code);
    tx.commit();
    TGoodsResult r = TGoodsResult::done(code);
    r.message = QStringLiteral("类别移动成功！");
    return r;
}
