#pragma once
// The goods category tree (jxc_goodsclass): creating, renaming, deleting, searching and moving
// categories, for the goods window's tree, the category panes of the goods dialogs and the
// move dialog. Keys order the children of a node; codes spell the path (core/basicdata/goodsno.h);
// gc_cid never changes after creation. Each operation is one transaction; the tree widget
// reloads its rows afterwards (it does not write them itself).
#include "core/basicdata/goodsresult.h"

#include <QList>
#include <QString>

struct TGoodsClassRow
{
    qint64 id = 0;
    int gc_key = 0;
    int gc_pid = 0;
    int gc_cid = 0;
    QString gc_sn;
    QString gc_name;
    QString gc_jm;
    bool isRoot() const { return gc_pid == 0; }
    bool isDefault() const { return gc_cid == 2; }
};

inline const QString kNewClassName = QStringLiteral("新类别");
// Codes of this length are at the fifth level: nothing is created below them.
constexpr int kClassCodeDepthLimit = 16;

// Every category in key order (the root first).
QList<TGoodsClassRow> loadGoodsClasses();
TGoodsClassRow goodsClassByKey(int key);
TGoodsClassRow goodsClassBySn(const QString& sn);
// Keys in tree order: a node, then its children's subtrees in ascending key.
QList<int> goodsClassKeysInTreeOrder();
// The node and every node below it.
QList<int> goodsClassSubtreeKeys(int key);

// "创建类别": a child "新类别" under parentKey, keyed largest key + 1 (a key above 10 that is
// divisible by 10 is skipped), with its code, short code and stable id; value = the new key.
// The goods dialogs and the goods window refuse a parent whose code has 16 characters with
// "该类别层数已到底层，不能添加下级类别！"; the sales windows' new-goods dialog (withLimits
// false) has neither rule.
TGoodsResult createGoodsClass(int parentKey, bool withLimits = true);
// End of the in-place edit: the name and its short code. The root keeps its name (stopped).
TGoodsResult renameGoodsClassNode(int key, const QString& name);
// "删除类别": refuses a category whose subtree holds goods ("该类别下有商品信息，不能删除！"),
// stops silently on the root and the default category, asks "您确定要删除当前类别吗?", then
// deletes the category and every category below it.
TGoodsResult deleteGoodsClass(int key);

enum class TClassSearch
{
    Typed,  // each key press: name or short code beginning with the text, never the root
    Button, // the search button: also the root by its short code; nothing found gives the root
};
// The key of the first node in tree order whose name is the one found; 0 when nothing is found
// (Typed).
int findGoodsClassKey(const QString& text, TClassSearch how);

enum class TClassMoveMode
{
    Child = 0,       // "下级类别"
    SiblingAfter = 1,  // "同级下一行"
    SiblingBefore = 2, // "同级上一行"
};
// "确定移动": moves category mKey relative to tKey, renumbering keys and the codes of the
// categories and goods below it. Refusals: the same category, beside the root, into its own
// subtree ("不能将类别移动到它自己的下级类别中！"), and a subtree that would be too deep.
// On success message is "类别移动成功！" and value the category's new code.
TGoodsResult moveGoodsClass(int mKey, int tKey, TClassMoveMode mode);
// Replaces the code prefix srcSn by destSn in the categories and goods below (in the caller's
// transaction).
void setClassSN(const QString& srcSn, const QString& destSn);
