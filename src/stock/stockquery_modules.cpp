#include "shell/modules.h"

#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "stock/djcx.h"
#include "stock/fhcb.h"
#include "stock/fhdzd.h"
#include "stock/kcbj.h"
#include "stock/jxcmx.h"
#include "stock/kccx.h"
#include "stock/shdzd.h"
#include "stock/xsmltj.h"

// The stock query, the day's reminders, the document query, the statements and the profit and cost statistics.
void registerStockQueryModules()
{
    // the stock query of every panel: the panels' pictures carry the rights and point here
    registerModule({QStringLiteral("img_Menu3_Cangku"), QStringLiteral("商品库存查询"), {},
                    [](QWidget* owner) -> QWidget* { return new TF_Kccx(owner); }, true});
    // also shown after login (cs_tx); made anew each time
    registerModule({QStringLiteral("btn_Menu3_Btn6"), QStringLiteral("库存报警"),
                    [] { return checkRight(QStringLiteral("kcgl"), 4); },
                    [](QWidget* owner) -> QWidget* { return new TF_Kcbj(owner); }, false});
    registerModule({QStringLiteral("btn_Djcx"), QStringLiteral("单据查询"),
                    [] { return checkRight(QStringLiteral("tjgl"), 10); },
                    [](QWidget* owner) -> QWidget* { return new TF_Djcx(owner); }, true});
    registerModule({QStringLiteral("btn_Menu4_Btn3"), QStringLiteral("收货对帐单"),
                    [] { return checkRight(QStringLiteral("tjgl"), 3); },
                    [](QWidget* owner) -> QWidget* { return new TF_Shdzd(owner); }, true});
    registerModule({QStringLiteral("btn_Menu4_Btn4"), QStringLiteral("发货对帐单"),
                    [] { return checkRight(QStringLiteral("tjgl"), 4); },
                    [](QWidget* owner) -> QWidget* { return new TF_Fhdzd(owner); }, true});
    registerModule({QStringLiteral("btn_Menu4_Btn5"), QStringLiteral("发货成本统计"),
                    [] { return checkRight(QStringLiteral("tjgl"), 5); },
                    [](QWidget* owner) -> QWidget* { return new TF_Fhcb(owner); }, true});
    registerModule({QStringLiteral("btn_Menu4_Btn6"), QStringLiteral("销售毛利统计"),
                    [] { return checkRight(QStringLiteral("tjgl"), 6); },
                    [](QWidget* owner) -> QWidget* { return new TF_Xsmltj(owner); }, true});
    // the stock query's 查看明细: the movement detail of the goods it hands over
    setMovementDetailOpener([](QWidget* parent, const QString& caption) {
        showGoodsMovementDetail(gHandOff.mxGoods, QDate(), QDate(), parent, caption);
    });
}
