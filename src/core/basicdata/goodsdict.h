#pragma once
// The three small dictionaries of the goods dialogs: colours (jxc_color), units (jxc_dw) and
// shelves (jxc_hjxx). Goods keep the chosen name as text, so deleting an entry leaves them as
// they are. Codes are six-digit serials (getNewSn).
#include "core/basicdata/goodsresult.h"
#include "core/db/pagedquery.h"

#include <QString>
#include <QStringList>

class TSharedQuery;

enum class TGoodsDict
{
    Color,
    Unit,
    Shelf,
};

inline const QString kDefaultShelfSn = QStringLiteral("100001");

// The names in the order the drop-down lists show them (colours and units newest first,
// shelves oldest first).
QStringList goodsDictNames(TGoodsDict dict);
// Opens the list window's query (Q_Color, Q_Dw or Q_Hjxx) in the same order.
void openGoodsDictList(TGoodsDict dict, TSharedQuery* q = nullptr);
// The list window's rows in the same order: id, the code as "sn" and the name as "name".
TSelect goodsDictSelect(TGoodsDict dict);
// "保存(F5)" of the add dialog: refuses an empty name ("颜色名称必须填写！", "单位名称必须填写！",
// "货架名称必须填写！"); the name is stored through safeText; value = the new code.
TGoodsResult addGoodsDictEntry(TGoodsDict dict, const QString& name);
// "删除": the default shelf is refused ("默认货架不能删除！"); asks the member's question
// ("您确定要删除该颜色信息吗！" ...), then deletes the entry with that code.
TGoodsResult deleteGoodsDictEntry(TGoodsDict dict, const QString& code);
