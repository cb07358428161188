#include "shell/mainbuttons.h"

#include "core/admin/rights.h"

namespace {

const QString kStockQuery = QStringLiteral("img_Menu3_Cangku");
const QString kGoods = QStringLiteral("btn_Menu6_Btn1");
const QString kSuppliers = QStringLiteral("btn_Menu6_Btn2");
const QString kCustomers = QStringLiteral("btn_Menu6_Btn3");
const QString kSkins = QStringLiteral("btn_Menu6_Right5");

TRightTest rt(const char* column, std::initializer_list<int> positions)
{
    return {QString::fromLatin1(column), QList<int>(positions)};
}

TMainButton module(const char* name, int panel, const QString& group, const QString& caption, const char* icon,
                   QList<TRightTest> tests, const QString& refusal)
{
    TMainButton b;
    b.objectName = QString::fromLatin1(name);
    b.panel = panel;
    b.group = group;
    b.caption = caption;
    b.icon = QString::fromLatin1(icon);
    b.tests = std::move(tests);
    b.refusal = refusal;
    return b;
}

// The stock-query picture of a panel: the panel's own right first, then the stock query's.
TMainButton stockIcon(const char* name, int panel, const QString& group, QList<TRightTest> tests)
{
    TMainButton b = module(name, panel, group, QStringLiteral("商品库存查询"), "warehouse", std::move(tests),
                           QStringLiteral("商品库存查询！"));
    if (b.objectName != kStockQuery)
        b.target = kStockQuery;
    b.large = true;
    return b;
}

TMainButton shortcut(const char* name, int panel, const QString& target)
{
    TMainButton b;
    b.objectName = QString::fromLatin1(name);
    b.panel = panel;
    b.target = target;
    return b;
}

QList<TMainButton> buildTable()
{
    const TRightTest stockOwn = rt("kcgl", {3, 10, 14});
    const QString purchase = QStringLiteral("采购业务");
    const QString production = QStringLiteral("生产业务");
    const QString stats = QStringLiteral("统计分析");
    const QString stock = QStringLiteral("库存");
    const QString sales = QStringLiteral("销售业务");
    const QString dept = QStringLiteral("部门业务");
    const QString receivable = QStringLiteral("应收款");
    const QString payable = QStringLiteral("应付款");
    const QString basic = QStringLiteral("基础资料");
    const QString system = QStringLiteral("系统管理");
    const QString data = QStringLiteral("数据维护");

    QList<TMainButton> t;
    // Top bar
    t << module("btn_Bqjl", 0, {}, QStringLiteral("便签记录"), "notes", {}, {});
    t << module("btn_Login", 0, {}, QStringLiteral("更换操作员"), "switch-user", {}, {});
    t << module("btn_ModiPwd", 0, {}, QStringLiteral("修改密码"), "password", {}, {});
    t << module("btn_Djcx", 0, {}, QStringLiteral("单据查询"), "doc-query", {rt("tjgl", {10})}, QStringLiteral("单据查询！"));
    t << module("btn_Help", 0, {}, QStringLiteral("帮助文档"), "help", {}, {});
    t << module("btn_Rjbz", 0, {}, QStringLiteral("软件帮助"), "help-centre", {}, {});
    t << module("btn_Tcxt", 0, {}, QStringLiteral("退出系统"), "exit", {}, {});

    // Panel 1: purchasing and production
    TMainButton b = module("btn_Menu1_Btn1", 1, purchase, QStringLiteral("采购入库"), "purchase-in",
                           {rt("cggl", {1, 2, 12})}, QStringLiteral("采购入库！"));
    b.setsMenuOpen = true;
    t << b;
    t << module("btn_Menu1_Btn2", 1, purchase, QStringLiteral("采购退货"), "purchase-return", {rt("cggl", {3, 4, 13})},
                QStringLiteral("采购退货！"));
    t << module("btn_Menu1_Btn5", 1, production, QStringLiteral("生产入库"), "production-in", {rt("cggl", {5, 6, 14})},
                QStringLiteral("生产入库！"));
    t << module("btn_Menu1_Btn4", 1, production, QStringLiteral("次品返工"), "production-rework",
                {rt("cggl", {7, 8, 15})}, QStringLiteral("次品返工！"));
    t << module("btn_Menu1_Btn3", 1, stats, QStringLiteral("入库统计"), "stat-in", {rt("cggl", {9})},
                QStringLiteral("入库统计！"));
    t << module("btn_Menu1_Btn6", 1, stats, QStringLiteral("退货统计"), "stat-return", {rt("cggl", {10})},
                QStringLiteral("退货统计！"));
    t << stockIcon("img_Menu1_Cangku", 1, stock, {rt("cggl", {11}), stockOwn});
    t << shortcut("btn_Menu1_Right1", 1, kGoods) << shortcut("btn_Menu1_Right2", 1, kSuppliers)
      << shortcut("btn_Menu1_Right5", 1, kSkins);

    // Panel 2: sales and departments
    b = module("btn_Menu2_Btn1", 2, sales, QStringLiteral("商品销售"), "sales", {rt("xsgl", {1, 2, 12})},
               QStringLiteral("商品销售！"));
    b.setsMenuOpen = true;
    t << b;
    t << module("btn_Menu2_Btn4", 2, sales, QStringLiteral("顾客退货"), "sales-return", {rt("xsgl", {3, 4, 13})},
                QStringLiteral("顾客退货！"));
    t << module("btn_Menu2_BtnC", 2, sales, QStringLiteral("微信支付宝查询"), "wallet-query", {rt("xsgl", {16})},
                QStringLiteral("微信支付宝查询！"));
    t << module("btn_Menu2_Btn5", 2, dept, QStringLiteral("部门领用"), "dept-issue", {rt("xsgl", {5, 6, 14})},
                QStringLiteral("部门领用！"));
    t << module("btn_Menu2_Btn2", 2, dept, QStringLiteral("部门退回"), "dept-return", {rt("xsgl", {7, 8, 15})},
                QStringLiteral("部门退回！"));
    t << module("btn_Menu2_Btn6", 2, stats, QStringLiteral("出库统计"), "stat-out", {rt("xsgl", {9})},
                QStringLiteral("出库统计！"));
    t << module("btn_Menu2_Btn7", 2, stats, QStringLiteral("退库统计"), "stat-out-return", {rt("xsgl", {10})},
                QStringLiteral("退库统计！"));
    t << stockIcon("img_Menu2_Cangku", 2, stock, {rt("xsgl", {11}), stockOwn});
    t << shortcut("btn_Menu2_Right1", 2, kGoods) << shortcut("btn_Menu2_Right2", 2, kCustomers)
      << shortcut("btn_Menu2_Right5", 2, kSkins);

    // Panel 3: stock
    t << module("btn_Menu3_Btn4", 3, QStringLiteral("库存业务"), QStringLiteral("库存盘点录入"), "stocktaking",
                {rt("kcgl", {1, 2, 5})}, QStringLiteral("库存盘点录入！"));
    t << module("btn_Menu3_Btn6", 3, QStringLiteral("库存业务"), QStringLiteral("库存报警"), "stock-alarm",
                {rt("kcgl", {4})}, QStringLiteral("库存报警！"));
    t << stockIcon("img_Menu3_Cangku", 3, stock, {stockOwn});
    t << shortcut("btn_Menu3_Right1", 3, kGoods) << shortcut("btn_Menu3_Right4", 3, kSkins);

    // Panel 4: statistics
    const QString ledgers = QStringLiteral("进销存报表");
    const QString statements = QStringLiteral("对帐与利润");
    t << module("btn_Menu4_Btn1", 4, ledgers, QStringLiteral("进销存明细表"), "report-detail", {rt("tjgl", {1})},
                QStringLiteral("进销存明细表！"));
    t << module("btn_Menu4_Btn2", 4, ledgers, QStringLiteral("进销存汇总表"), "report-summary", {rt("tjgl", {2})},
                QStringLiteral("进销存汇总表！"));
    t << module("btn_Menu4_Btn3", 4, statements, QStringLiteral("收货对帐单"), "statement-receive", {rt("tjgl", {3})},
                QStringLiteral("收货对帐单！"));
    t << module("btn_Menu4_Btn4", 4, statements, QStringLiteral("发货对帐单"), "statement-deliver", {rt("tjgl", {4})},
                QStringLiteral("发货对帐单！"));
    t << module("btn_Menu4_Btn5", 4, statements, QStringLiteral("发货成本统计"), "stat-cost", {rt("tjgl", {5})},
                QStringLiteral("发货成本统计！"));
    t << module("btn_Menu4_Btn6", 4, statements, QStringLiteral("销售毛利统计"), "stat-profit", {rt("tjgl", {6})},
                QStringLiteral("销售毛利统计！"));
    t << stockIcon("img_Menu4_Cangku", 4, stock, {rt("tjgl", {7}), stockOwn});
    t << shortcut("btn_Menu4_Right1", 4, kGoods) << shortcut("btn_Menu4_Right2", 4, kSuppliers)
      << shortcut("btn_Menu4_Right3", 4, kCustomers) << shortcut("btn_Menu4_Right4", 4, kSkins);

    // Panel 5: receivables and payables
    t << module("btn_Menu8_Btn1", 5, receivable, QStringLiteral("应收登记"), "receivable-reg", {rt("wlzk", {1})},
                QStringLiteral("应收登记！"));
    t << module("btn_Menu8_Btn2", 5, receivable, QStringLiteral("收款登记"), "receipt-reg", {rt("wlzk", {2})},
                QStringLiteral("收款登记！"));
    t << module("btn_Menu8_Btn3", 5, receivable, QStringLiteral("应收帐表"), "receivable-ledger", {rt("wlzk", {3})},
                QStringLiteral("应收帐表！"));
    t << module("btn_Menu8_Btn4", 5, payable, QStringLiteral("应付登记"), "payable-reg", {rt("wlzk", {4})},
                QStringLiteral("应付登记！"));
    t << module("btn_Menu8_Btn5", 5, payable, QStringLiteral("付款登记"), "payment-reg", {rt("wlzk", {5})},
                QStringLiteral("付款登记！"));
    t << module("btn_Menu8_Btn6", 5, payable, QStringLiteral("应付帐表"), "payable-ledger", {rt("wlzk", {6})},
                QStringLiteral("应付帐表！"));
    t << stockIcon("img_Menu8_Cangku", 5, stock, {rt("wlzk", {11}), stockOwn});
    t << shortcut("btn_Menu5_Right5", 5, kSkins);

    // Panel 6: basic data and system
    t << module("btn_Menu6_Btn1", 6, basic, QStringLiteral("商品信息管理"), "goods", {rt("qtcz", {1})},
                QStringLiteral("商品信息管理！"));
    t << module("btn_Menu6_Btn2", 6, basic, QStringLiteral("供货商管理"), "suppliers", {rt("qtcz", {2})},
                QStringLiteral("供货商管理！"));
    t << module("btn_Menu6_Btn3", 6, basic, QStringLiteral("客户管理"), "customers", {rt("qtcz", {3})},
                QStringLiteral("客户管理！"));
    t << module("btn_Menu6_Btn4", 6, basic, QStringLiteral("部门管理"), "departments", {rt("qtcz", {4})},
                QStringLiteral("部门管理！"));
    t << module("btn_Menu6_Btn5", 6, system, QStringLiteral("系统设置"), "settings", {rt("qtcz", {5})},
                QStringLiteral("系统设置！"));
    t << module("btn_Menu6_Btn6", 6, system, QStringLiteral("操作员设置"), "operators", {rt("qtcz", {6})},
                QStringLiteral("操作员设置！"));
    t << module("btn_Menu6_Btn7", 6, system, QStringLiteral("角色管理"), "roles", {rt("qtcz", {7})},
                QStringLiteral("角色管理！"));
    t << module("btn_Menu6_Btn8", 6, system, QStringLiteral("帐套管理"), "account-sets", {rt("qtcz", {8})},
                QStringLiteral("帐套管理！"));
    t << module("btn_Menu6_Btn9", 6, system, QStringLiteral("报表设计"), "report-design", {rt("qtcz", {9})},
                QStringLiteral("报表设计！"));
    t << module("btn_Menu6_BtnA", 6, data, QStringLiteral("备份/恢复数据库"), "backup", {rt("qtcz", {10})},
                QStringLiteral("备份/恢复数据库！"));
    t << module("btn_Menu6_BtnB", 6, data, QStringLiteral("数据清理"), "data-clear", {rt("qtcz", {11})},
                QStringLiteral("数据清理！"));
    t << module("btn_Menu6_BtnC", 6, data, QStringLiteral("年终结算"), "year-end", {rt("qtcz", {14})},
                QStringLiteral("年终结算！"));
    t << module("btn_Menu6_BtnD", 6, data, QStringLiteral("查看日志"), "view-log", {rt("qtcz", {15})},
                QStringLiteral("查看日志！"));
    t << module("btn_Menu6_Right5", 6, {}, QStringLiteral("更换皮肤"), "skins", {}, {});

    // Shortcuts take the look, rights and refusal of the button they repeat.
    for (TMainButton& s : t) {
        if (s.target.isEmpty() || !s.caption.isEmpty())
            continue;
        for (const TMainButton& m : std::as_const(t)) {
            if (m.objectName == s.target) {
                s.caption = m.caption;
                s.icon = m.icon;
                s.tests = m.tests;
                s.refusal = m.refusal;
                break;
            }
        }
    }
    return t;
}

} // namespace

const QList<TMainButton>& mainButtons()
{
    static const QList<TMainButton> table = buildTable();
    return table;
}

const TMainButton* findMainButton(const QString& objectName)
{
    for (const TMainButton& b : mainButtons()) {
        if (b.objectName == objectName)
            return &b;
    }
    return nullptr;
}

QString panelCaption(int panel)
{
    switch (panel) {
    case 1: return QStringLiteral("采购生产");
    case 2: return QStringLiteral("销售领用");
    case 3: return QStringLiteral("库存管理");
    case 4: return QStringLiteral("统计报表");
    case 5: return QStringLiteral("往来帐款");
    case 6: return QStringLiteral("基础资料");
    default: return {};
    }
}

QString panelIcon(int panel)
{
    switch (panel) {
    case 1: return QStringLiteral("purchase-in");
    case 2: return QStringLiteral("sales");
    case 3: return QStringLiteral("stocktaking");
    case 4: return QStringLiteral("stat-in");
    case 5: return QStringLiteral("receivable-ledger");
    case 6: return QStringLiteral("settings");
    default: return {};
    }
}

QString refusalText(const QString& refusal)
{
    return QStringLiteral("您没有权限进行") + refusal;
}

QString notAvailableText(const QString& caption)
{
    return QStringLiteral("“%1”功能尚未提供。").arg(caption);
}

bool buttonAllowed(const TMainButton& button)
{
    for (const TRightTest& test : button.tests) {
        bool granted = false;
        for (int pos : test.positions) {
            if (checkRight(test.column, pos)) {
                granted = true;
                break;
            }
        }
        if (!granted)
            return false;
    }
    return true;
}
