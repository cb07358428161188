#include "shell/modules.h"

#include "basicdata/goodsdictwin.h"
#include "basicdata/goodsextradialogs.h"
#include "basicdata/spxxgl.h"
#include "forms/formkit.h"
#include "core/admin/rights.h"

// The goods windows behind the main window's buttons.
void registerGoodsModules()
{
    // kept for the session, as the other list windows of the main window
    registerModule({QStringLiteral("btn_Menu6_Btn1"), QStringLiteral("商品信息管理"),
                    [] { return checkRight(QStringLiteral("qtcz"), 1); },
                    [](QWidget* owner) -> QWidget* { return new TF_Spxxgl(owner); }, true});
    // The goods dialogs' "增加新单位..." and their colour and shelf buttons open these lists and
    // take back the entry chosen in them. A colour added there is the colour at once, and a unit
    // added after "增加新单位..." had emptied the unit is taken too; a shelf is only ever taken by
    // a pick: left with 退出, the goods keep the shelf they had.
    setGoodsDictListOpener([](QWidget* parent, TGoodsDict dict) -> QString {
        TF_GoodsDict list(dict, parent);
        if (execDialog(&list) == QDialog::Accepted && list.rowCount() > 0)
            return list.currentText(QStringLiteral("name"));
        return dict == TGoodsDict::Shelf ? QString() : list.addedName();
    });
}
