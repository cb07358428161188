/*
 * Keeps the three goods dictionaries (colours, units, shelves) behind one table of definitions.
 * def picks each dictionary's table, code and name columns, sort order, data-module query name and
 * its refusal and question texts. Each public function builds its SQL from that definition, so the
 * name list, the data-module list, the paged-grid select, adding (numbered inside a transaction)
 * and deleting (after a question) behave alike for all three.
 */
#include "core/basicdata/goodsdict.h"

#include "core/ledger/codes.h"
#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/common/text.h"

namespace {

struct DictDef
{
    QString table;
    QString code;
    QString name;
    // An ORDER BY fragment pasted into the SQL; goodsDictSelect reads the direction from a
    // trailing "desc".
    QString order;
    QString queryName;
    QString emptyName;
    QString deleteQuestion;
};

// The definitions are built once, on the first call; Shelf and any value outside the switch both
// get the shelf definition.
const DictDef& def(TGoodsDict d)
{
    static const DictDef color{QStringLiteral("jxc_color"), QStringLiteral("color_sn"), QStringLiteral("color_name"),
                               QStringLiteral("id desc"), QStringLiteral("Q_Color"), QStringLiteral("颜色名称必须填写！"),
                               QStringLiteral("您确定要删除该颜色信息吗！")};
    static const DictDef unit{QStringLiteral("jxc_dw"), QStringLiteral("dw_sn"), QStringLiteral("dw_name"), QStringLiteral("id desc"),
                              QStringLiteral("Q_Dw"), QStringLiteral("单位名称必须填写！"), QStringLiteral("您确定要删除该单位信息吗！")};
    static const DictDef shelf{QStringLiteral("jxc_hjxx"), QStringLiteral("hj_sn"), QStringLiteral("hj_name"), QStringLiteral("id"),
                               QStringLiteral("Q_Hjxx"), QStringLiteral("货架名称必须填写！"), QStringLiteral("您确定要删除该货架信息吗！")};
    switch (d) {
    case TGoodsDict::Color:
        return color;
    case TGoodsDict::Unit:
        return unit;
    case TGoodsDict::Shelf:
        break;
    }
    return shelf;
}

} // namespace

QStringList goodsDictNames(TGoodsDict dict)
{
    const DictDef& d = def(dict);
    QStringList names;
    QSqlQuery q = selectRows(QStringLiteral("select %1 from %2 order by %3").arg(d.name, d.table, d.order));
    while (q.next())
        names << variantText(q.value(0));
    return names;
}

void openGoodsDictList(TGoodsDict dict, TSharedQuery* q)
{
    const DictDef& d = def(dict);
    openQuery(q ? q : F_DataModule()->query(d.queryName), QStringLiteral("select * from %1 order by %2").arg(d.table, d.order));
}

TSelect goodsDictSelect(TGoodsDict dict)
{
    const DictDef& d = def(dict);
    TSelect s;
    s.sql = QStringLiteral("select id,%1 as sn,%2 as name from %3").arg(d.code, d.name, d.table);
    // Colours and units ("id desc") sort by descending id, shelves ("id") by ascending id.
    s.order = {{QStringLiteral("id"), d.order.endsWith(QLatin1String("desc")), false}};
    s.key = QStringLiteral("id");
    s.tables = {d.table};
    return s;
}

TGoodsResult addGoodsDictEntry(TGoodsDict dict, const QString& name)
{
    const DictDef& d = def(dict);
    // Trimmed before the empty test, so a name of blanks only is refused with the dictionary's own
    // text.
    const QString n = name.trimmed();
    if (n.isEmpty())
        return TGoodsResult::refused(d.emptyName);
    // Number and insert together, so two operators cannot take the same code.
    TransactionGuard tx;
    const QString code = getNewSn(d.table, d.code);
    execSql(QStringLiteral("insert into %1 (%2,%3) values (?,?)").arg(d.table, d.code, d.name), {code, safeText(n)});
    tx.commit();
    return TGoodsResult::done(code);
}

TGoodsResult deleteGoodsDictEntry(TGoodsDict dict, const QString& code)
{
    const DictDef& d = def(dict);
    // The default shelf is refused before the question, so the operator is never asked about it.
    if (dict == TGoodsDict::Shelf && code == kDefaultShelfSn)
        return TGoodsResult::refused(QStringLiteral("默认货架不能删除！"));
    if (!askYesNo(d.deleteQuestion))
        return TGoodsResult::stopped();
    // Removes each row carrying that code.
    execSql(QStringLiteral("delete from %1 where %2=?").arg(d.table, d.code), {code});
    return TGoodsResult::done(code);
}
