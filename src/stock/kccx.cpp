/*
 * Builds the stock query window on top of TListWindow. kccxSpec describes the columns and buttons,
 * and the constructor adds a filter row (category panel, keyword and an optional stock range) plus
 * a right-click layout menu. It also installs a query lambda that reads those filters again on
 * every reread. formActivate resets the filters and settles column visibility in layers: first the
 * designed visibility, then the saved layout, then parameters and rights, which can only hide
 * columns. The movement detail opener lives in a function-local static that
 * setMovementDetailOpener replaces, and btn_CkmxClick hands it the goods number through
 * gHandOff.mxGoods only while it runs.
 */
#include "stock/kccx.h"

#include "core/documents/inboundrules.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/reports/stockquery.h"
#include "core/ui/gridlayout.h"
#include "forms/docprint.h"
#include "stock/categorypanel.h"
#include "widgets/dbtree.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A function-local static is created on first use, so the opener exists whenever either caller
// reaches it. It stays empty until setMovementDetailOpener assigns one, and btn_CkmxClick checks
// for that.
TMovementDetailOpener& movementDetailOpener()
{
    static TMovementDetailOpener opener;
    return opener;
}

TListSpec kccxSpec()
{
    using K = TGrid::ColumnKind;
    using F = TGrid::FooterKind;
    TListSpec s;
    s.objectName = QStringLiteral("F_Kccx");
    s.caption = QStringLiteral("库存查询");
    s.size = {1000, 600};
    s.gridName = QStringLiteral("cxGridView");
    s.columns = {
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90, K::Text, nullptr, F::Count, kRowCountCaption},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 150},
        {QStringLiteral("gc_name"), QStringLiteral("商品类别"), 80},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 45},
        {QStringLiteral("gg_name"), QStringLiteral("产品规格"), 80},
        {QStringLiteral("g_kc"), QStringLiteral("当前库存"), 70, K::Number, setQtyColumnFormat, F::Sum},
        {QStringLiteral("g_pjjj"), QStringLiteral("成本价"), 70, K::Number, setMoneyColumnFormat},
        {QStringLiteral("kcpjje"), QStringLiteral("库存金额"), 80, K::Number, setMoneyColumnFormat, F::Sum},
        {QStringLiteral("g_jj"), QStringLiteral("核算价"), 70, K::Number, setMoneyColumnFormat},
        {QStringLiteral("hsje"), QStringLiteral("核算金额"), 80, K::Number, setMoneyColumnFormat, F::Sum},
        {QStringLiteral("g_zdkc"), QStringLiteral("最低库存"), 65, K::Number},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 50},
        {QStringLiteral("hj_name"), QStringLiteral("所在货架"), 65},
        {QStringLiteral("dw_name2"), QStringLiteral("单位2"), 45},
        {QStringLiteral("fzkc"), QStringLiteral("单位2库存"), 70, K::Number, setQtyColumnFormat},
        {QStringLiteral("g_zhxs"), QStringLiteral("转换系数"), 60, K::Number},
        {QStringLiteral("g_sccs"), QStringLiteral("产品产地"), 80},
        {QStringLiteral("g_bz"), QStringLiteral("备注"), 100},
        {QStringLiteral("g_sj"), QStringLiteral("预设售价"), 70, K::Number, setMoneyColumnFormat, F::None, {}, true},
        {QStringLiteral("g_jm"), QStringLiteral("名称简码"), 70, K::Text, nullptr, F::None, {}, true},
        {QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 90, K::Text, nullptr, F::None, {}, true},
    };
    s.buttons = {
        {QStringLiteral("btn_Ckmx"), QStringLiteral("查看明细")},
        {QStringLiteral("btn_Prin"), QStringLiteral("打印")},
        {QStringLiteral("btn_Export"), QStringLiteral("导出")},
        {QStringLiteral("btn_Exit"), QStringLiteral("退出"), TListButton::Role::Exit},
    };
    return s;
}

// The wide range keeps any stock figure the user types from being clipped. The 4 decimals hold
// only until formActivate sets them to the quantity decimals parameter.
QDoubleSpinBox* boundBox(QWidget* parent, const QString& name)
{
    auto* b = new QDoubleSpinBox(parent);
    b->setObjectName(name);
    b->setRange(-999999999.0, 999999999.0);
    b->setDecimals(4);
    b->setMinimumWidth(80);
    return b;
}

} // namespace

void setMovementDetailOpener(TMovementDetailOpener opener)
{
    movementDetailOpener() = std::move(opener);
}

TF_Kccx::TF_Kccx(QWidget* parent) : TListWindow(kccxSpec(), parent)
{
    grid()->view()->setToolTip(QStringLiteral("在右键菜单中禁用商品信息，打印商品信息"));
    m_category = new TCategoryPanel(this);
    tkey = namedEdit(this, QStringLiteral("tkey"), 50);
    tkey->setMinimumWidth(120);
    filterTypedChars(tkey);
    chkKc = new QCheckBox(QStringLiteral("当前库存"), this);
    chkKc->setObjectName(QStringLiteral("chkKc"));
    tkc1 = boundBox(this, QStringLiteral("tkc1"));
    tkc2 = boundBox(this, QStringLiteral("tkc2"));
    QPushButton* btnSearch3 = namedButton(this, QStringLiteral("btnSearch3"), QStringLiteral("查询(F2)"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    row->addWidget(m_category->box(), 1);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("商品相关信息："), this));
    row->addWidget(tkey, 2);
    row->addSpacing(10);
    row->addWidget(chkKc);
    row->addWidget(tkc1);
    row->addWidget(new QLabel(QStringLiteral("至"), this));
    row->addWidget(tkc2);
    row->addWidget(btnSearch3);
    // Index 1 places the filter row just after whatever TListWindow has put first in m_root.
    m_root->insertLayout(1, row);

    PopupMenu_Grid = new QMenu(this);
    PopupMenu_Grid->setObjectName(QStringLiteral("PopupMenu_Grid"));
    PopupMenu_Grid->addAction(QStringLiteral("定义列表布局(&B)"), this, &TF_Kccx::layoutItemClick);

    // The lambda reads the widgets each time it runs, so every reread uses the filters as they are
    // at that moment. low and high are always passed, and stockRange tells stockQueryList whether
    // to use them.
    setQuery([this] {
        TStockQueryFilter f;
        f.category = m_category->currentCode();
        f.key = tkey->text();
        f.stockRange = chkKc->isChecked();
        f.low = tkc1->value();
        f.high = tkc2->value();
        return stockQueryList(f);
    });
    grid()->setRowColor([this](int row) {
        return isBelowMinimumStock(grid()->value(row, QStringLiteral("g_kc")).toDouble(),
                                   grid()->value(row, QStringLiteral("g_zdkc")).toDouble())
                   ? QColor(Qt::red)
                   : QColor();
    });

    connect(chkKc, &QCheckBox::toggled, this, [this](bool on) {
        tkc1->setEnabled(on);
        tkc2->setEnabled(on);
    });
    connect(btnSearch3, &QPushButton::clicked, this, &TF_Kccx::btnSearch3Click);
    connect(tkey, &QLineEdit::returnPressed, this, &TF_Kccx::btnSearch3Click);
    connect(m_category, &TCategoryPanel::chosen, this, &TF_Kccx::btnSearch3Click);
    connect(button(QStringLiteral("btn_Ckmx")), &QAbstractButton::clicked, this, &TF_Kccx::btn_CkmxClick);
    connect(button(QStringLiteral("btn_Prin")), &QAbstractButton::clicked, this, &TF_Kccx::btn_PrinClick);
    connect(button(QStringLiteral("btn_Export")), &QAbstractButton::clicked, this, &TF_Kccx::btn_ExportClick);
    // A negative row means the click hit no data row, so no detail is opened.
    connect(grid(), &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            btn_CkmxClick();
    });
    connect(grid(), &TGrid::contextMenuRequested, this, [this](const QPoint& p) {
        // Mode "1" means the user is arranging columns, so the one menu item offers to save the
        // layout instead of starting one.
        PopupMenu_Grid->actions().first()->setText(gridLayoutMode() == QLatin1String("1")
                                                       ? QStringLiteral("保存当前列表布局(&B)")
                                                       : QStringLiteral("定义列表布局(&B)"));
        PopupMenu_Grid->popup(p);
    });
    TKeyPreview::of(this)->bind(Qt::Key_F2, btnSearch3);
    // The first Esc hides an open category panel and a second Esc closes the window.
    TKeyPreview::of(this)->bind(Qt::Key_Escape, [this] {
        if (m_category->isVisible())
            m_category->hide();
        else
            close();
    });
}

void TF_Kccx::formActivate()
{
    // The picture-file hand-off is cleared so nothing left by an earlier window carries into this
    // one.
    gHandOff.picFile.clear();
    m_category->box()->clear();
    m_category->hide();
    tkey->clear();
    for (QDoubleSpinBox* b : {tkc1, tkc2}) {
        // The decimals are set before the value, so both bounds start at 0 in the current quantity
        // precision.
        b->setDecimals(gParams.qtyDecimals());
        b->setValue(0);
    }
    chkKc->setChecked(false);
    // setChecked(false) emits no toggled signal when the box is already unchecked, so the bounds
    // are disabled explicitly here as well.
    tkc1->setEnabled(false);
    tkc2->setEnabled(false);
    TGrid* g = grid();
    // the designed columns first, then the user's arrangement over them
    for (const TListColumn& c : spec().columns)
        g->setColumnVisible(c.field, !c.hidden);
    g->restoreLayout(QStringLiteral("kccx"));
    m_category->openTree();
    // Each of these columns stays visible only if its parameter is not switched off in words and
    // the restored layout still shows it. For example, with hj_name shown in the layout but
    // cs_huojia off, the shelf column is hidden.
    for (const auto& [field, param] : {std::pair{"hj_name", "cs_huojia"}, std::pair{"color_name", "cs_ys"},
                                       std::pair{"g_sccs", "cs_chandi"}})
        g->setColumnVisible(QLatin1String(field),
                            !textParamOff(QLatin1String(param)) && g->isColumnVisible(QLatin1String(field)));
    // The second-unit columns need cs_cs003 on, and they too keep whatever hiding the layout
    // applied.
    const bool second = isParamOn(gParams.value(QStringLiteral("cs_cs003")));
    for (const char* f : {"dw_name2", "fzkc", "g_zhxs"})
        g->setColumnVisible(QString::fromLatin1(f), second && g->isColumnVisible(QString::fromLatin1(f)));
    // Cost price and average cost need the jj right. Both amount columns and printing need jj and
    // sj together, and btn_PrinClick checks the same pair.
    const bool jj = gSession.canSeeJj;
    const bool both = gSession.canSeeJj && gSession.canSeeSj;
    g->setColumnVisible(QStringLiteral("g_jj"), jj && g->isColumnVisible(QStringLiteral("g_jj")));
    g->setColumnVisible(QStringLiteral("g_pjjj"), jj && g->isColumnVisible(QStringLiteral("g_pjjj")));
    g->setColumnVisible(QStringLiteral("kcpjje"), both && g->isColumnVisible(QStringLiteral("kcpjje")));
    g->setColumnVisible(QStringLiteral("hsje"), both && g->isColumnVisible(QStringLiteral("hsje")));
    button(QStringLiteral("btn_Prin"))->setEnabled(both);
    g->applyFormat({QStringLiteral("kcpjje"), QStringLiteral("hsje")}, setMoneyFooterFormat);
    g->applyFormat(QStringLiteral("g_kc"), setQtyFooterFormat);
    // The base activation runs only after the columns and footer formats are settled.
    TListWindow::formActivate();
    // the clerk types the goods looked for first
    tkey->setFocus();
}

void TF_Kccx::btnSearch3Click()
{
    m_category->hide();
    // Any in-grid filter left from the last result is cleared so that it does not hide rows of the
    // new one.
    grid()->clearFilter();
    reread();
}

void TF_Kccx::btn_CkmxClick()
{
    // Nothing opens without rows or a current row. The current row supplies the goods number and
    // name.
    if (rowCount() == 0 || grid()->currentRow() < 0)
        return;
    const TMovementDetailOpener& open = movementDetailOpener();
    if (!open) {
        showMsg(QStringLiteral("“进销存明细表”功能尚未提供。"));
        return;
    }
    // The goods number is published only while the opener runs. It is cleared afterwards so no
    // later reader finds a stale number.
    gHandOff.mxGoods = currentText(QStringLiteral("g_sn"));
    open(this, QStringLiteral("商品库存明细表(") + currentText(QStringLiteral("g_name")) + QLatin1Char(')'));
    gHandOff.mxGoods.clear();
    m_category->reopenIfClosed();
}

void TF_Kccx::btn_PrinClick()
{
    // The same rights test as the enabled state set in formActivate, so a call that bypasses the
    // button is also refused.
    if (!(gSession.canSeeJj && gSession.canSeeSj))
        return;
    previewGridList(QStringLiteral("kccx"), grid(), stockQueryPrintVariables(m_category->currentName()), this);
}

void TF_Kccx::btn_ExportClick()
{
    // An empty result is not exported.
    if (rowCount() == 0)
        return;
    grid()->exportToExcel();
}

void TF_Kccx::layoutItemClick()
{
    // In arranging mode the current layout is saved under kccx, the key formActivate restores
    // from. Otherwise the user is shown how to start arranging.
    if (gridLayoutMode() == QLatin1String("1"))
        grid()->saveLayout(QStringLiteral("kccx"));
    else
        showGridLayoutHint(grid()->view());
}

void TF_Kccx::resizeEvent(QResizeEvent* e)
{
    TListWindow::resizeEvent(e);
    // A visible category panel is placed again through popup so it follows the resized window. The
    // null check covers resizes that come before the constructor has created the panel.
    if (m_category && m_category->isVisible())
        m_category->popup();
}
