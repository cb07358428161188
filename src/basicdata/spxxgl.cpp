/*
 * Manages goods: a paged goods list beside a category tree, with a search row, a picture preview,
 * toolbar buttons, an import drop-down and a right-click menu of goods actions. Three values feed
 * the list query through currentFilter each time reread runs: the search text, the category code
 * and the "show disabled" box. selectGoods takes the search text and drops the category, while
 * filterGoods sets the category and keeps the text. Values for the goods dialogs and the viewer
 * are passed through the shared gHandOff fields, which are set before each call and cleared after
 * it. formActivate resets this state, binds the tree and sets column visibility before the base
 * class reads the list.
 */
#include "basicdata/spxxgl.h"

#include "basicdata/goodsbatch.h"
#include "basicdata/goodsdialogs.h"
#include "basicdata/goodspicturedialogs.h"
#include "basicdata/importdialogs.h"
#include "basicdata/tmdy.h"
#include "core/db/dbo.h"
#include "core/basicdata/goodspicture.h"
#include "core/basicdata/goodstree.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/common/text.h"
#include "core/ui/columnformat.h"
#include "core/ui/gridlayout.h"
#include "platform/report/goodsprint.h"
#include "platform/report/report.h"
#include "widgets/dbtree.h"
#include "widgets/keys.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The object names here are the keys that button() and buttonMenu() look up later, so renaming one
// breaks its connection. Only Add and Modify carry shortcut keys (F8, F9). btn_Fzdw has the Menu
// role; its drop-down items are added in the constructor.
QList<TListButton> goodsButtons()
{
    using R = TListButton::Role;
    return {
        {QStringLiteral("btnAdd2"), QStringLiteral("增加"), R::Add, Qt::Key_F8},
        {QStringLiteral("btnModi2"), QStringLiteral("修改"), R::Modify, Qt::Key_F9},
        {QStringLiteral("btnDele2"), QStringLiteral("删除"), R::Other},
        {QStringLiteral("btnExport2"), QStringLiteral("导出"), R::Other},
        {QStringLiteral("btnImport2"), QStringLiteral("导入"), R::Other},
        {QStringLiteral("btn_Prin"), QStringLiteral("打印"), R::Other},
        {QStringLiteral("btn_Txm"), QStringLiteral("条码"), R::Other},
        {QStringLiteral("btn_Fzdw"), QStringLiteral("其他导入操作"), R::Menu},
        {QStringLiteral("btnExit2"), QStringLiteral("退出"), R::Exit},
    };
}

// Code elsewhere reads cells by these field names: id by selectedIds, g_jm by the short-code item,
// gc_sn by the category items and g_sn by most actions. The g_kc footer is Custom, so updateFooter
// fills it, while g_name counts rows and g_sn shows the label.
TListSpec goodsListSpec()
{
    using K = TGrid::ColumnKind;
    using F = TGrid::FooterKind;
    TListSpec s;
    s.objectName = QStringLiteral("F_Spxxgl");
    s.caption = QStringLiteral("商品信息管理");
    s.size = {1000, 640};
    s.buttons = goodsButtons();
    s.columns = {
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100, K::Text, nullptr, F::Text, QStringLiteral("商品合计:")},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 160, K::Text, nullptr, F::Count},
        {QStringLiteral("hj_name"), QStringLiteral("所在货架"), 80},
        {QStringLiteral("gc_name"), QStringLiteral("商品类别"), 90},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("gg_name"), QStringLiteral("产品规格"), 80},
        {QStringLiteral("g_zdkc"), QStringLiteral("最低库存"), 70, K::Number},
        {QStringLiteral("g_kc"), QStringLiteral("当前库存"), 80, K::Number, &setQtyColumnFormat, F::Custom},
        {QStringLiteral("dw_name2"), QStringLiteral("单位2"), 50},
        {QStringLiteral("fzkc"), QStringLiteral("单位2库存"), 80, K::Number, &setQtyColumnFormat},
        {QStringLiteral("g_zhxs"), QStringLiteral("转换系数"), 70, K::Number},
        {QStringLiteral("g_iszp"), QStringLiteral("赠品"), 40, K::Check},
        {QStringLiteral("g_jy"), QStringLiteral("禁用"), 40, K::Check},
        {QStringLiteral("g_jj"), QStringLiteral("预设进价"), 80, K::Number, &setMoneyColumnFormat},
        {QStringLiteral("g_sj"), QStringLiteral("预设售价"), 80, K::Number, &setMoneyColumnFormat},
        {QStringLiteral("g_sptm"), QStringLiteral("商品条码"), 130},
        {QStringLiteral("g_sj1"), QStringLiteral("一级价格"), 70, K::Number},
        {QStringLiteral("g_sj2"), QStringLiteral("二级价格"), 70, K::Number},
        {QStringLiteral("g_sj3"), QStringLiteral("三级价格"), 70, K::Number},
        {QStringLiteral("g_sj4"), QStringLiteral("四级价格"), 70, K::Number},
        {QStringLiteral("g_sj5"), QStringLiteral("五级价格"), 70, K::Number},
        {QStringLiteral("g_gdcbj"), QStringLiteral("销售成本价"), 84, K::Check},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("g_sccs"), QStringLiteral("产品产地"), 90},
        {QStringLiteral("g_bz"), QStringLiteral("备注"), 120},
        {QStringLiteral("id"), QStringLiteral("id"), 40, K::Number, nullptr, F::None, {}, true},
        {QStringLiteral("g_jm"), QStringLiteral("名称简码"), 80, K::Text, nullptr, F::None, {}, true},
        {QStringLiteral("gc_sn"), QStringLiteral("gc_sn"), 80, K::Text, nullptr, F::None, {}, true},
    };
    return s;
}

// The category search edit reports the text as it will be after each typed character.
class TClassKeyFilter : public QObject
{
public:
    // The filter is parented to the edit, so it is deleted along with it.
    TClassKeyFilter(QLineEdit* edit, std::function<void(const QString&)> typed)
        : QObject(edit), m_edit(edit), m_typed(std::move(typed))
    {
    }
    // KeyPress arrives before the edit inserts the character, so the new text is predicted as the
    // current text plus the typed one, e.g. "ab" plus "c" gives "abc". Keys with no printable
    // text, such as Backspace or the arrows, are not reported. Calling the base class never
    // swallows the event, so the edit still receives the key.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(e)->text();
            if (!t.isEmpty() && t.at(0).isPrint())
                m_typed(m_edit->text() + t);
        }
        return QObject::eventFilter(o, e);
    }

private:
    QLineEdit* m_edit;
    std::function<void(const QString&)> m_typed;
};

// The picture box: a click hides it.
class TClickHides : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // A press anywhere on the picture hides it. The event is not passed on to the grid underneath.
    void mousePressEvent(QMouseEvent*) override { hide(); }
};

} // namespace

// Multi-select is what the batch menu items walk through with forEachSelected.
TF_Spxxgl::TF_Spxxgl(QWidget* parent) : TListWindow(goodsListSpec(), parent)
{
    grid()->setMultiSelect(true);
    // some twenty columns: they keep their widths and the list scrolls sideways
    grid()->setAutoColumnWidths(false);
    grid()->setFooterColor(QStringLiteral("g_kc"), Qt::red);
    list()->setPageSize(100);
    // The lambda rebuilds the filter on every read, so changes to m_searchText or m_category take
    // effect at the next reread and not before.
    setQuery([this] { return goodsListSelect(currentFilter()); });

    // Search row between the toolbar and the list.
    auto* row = new QHBoxLayout;
    m_keyLabel = namedLabel(this, QStringLiteral("Label1"), QStringLiteral("输入商品相关信息查询商品(F6)："));
    m_key = namedEdit(this, QStringLiteral("tkey"), 50);
    m_key->setToolTip(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
    filterTypedChars(m_key);
    QPushButton* search = namedButton(this, QStringLiteral("btnSearch2"), QStringLiteral("查询"));
    m_disp = new QCheckBox(QStringLiteral("显示禁用商品"), this);
    m_disp->setObjectName(QStringLiteral("chkDisp"));
    m_pic = new QCheckBox(QStringLiteral("单击显示图片"), this);
    m_pic->setObjectName(QStringLiteral("chkPic"));
    row->addWidget(m_keyLabel);
    row->addWidget(m_key, 1);
    row->addWidget(search);
    row->addWidget(m_disp);
    row->addWidget(m_pic);
    m_root->insertLayout(1, row);

    // With the cs_hcj parameter on, typing does not search. Only Enter searches, because
    // returnPressed is connected unconditionally; formActivate changes the label text to match.
    connect(m_key, &QLineEdit::textChanged, this, [this] {
        if (!gParams.on(QStringLiteral("cs_hcj")))
            hcjSx();
    });
    connect(m_key, &QLineEdit::returnPressed, this, &TF_Spxxgl::hcjSx);
    connect(search, &QPushButton::clicked, this, [this] {
        if (!gParams.on(QStringLiteral("cs_hcj")))
            hcjSx();
    });
    // Toggling the box re-reads through selectGoods. That path also takes the current search text
    // and drops any category filter.
    connect(m_disp, &QCheckBox::toggled, this, [this] { selectGoods(); });
    // Any toggle hides the preview. With the box checked, the next row click shows the picture
    // again.
    connect(m_pic, &QCheckBox::toggled, this, [this] { m_picture->hide(); });
    TKeyPreview::of(this)->bind(Qt::Key_F6, [this] { m_key->setFocus(); });

    // Tree on the left, list on the right.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("RzPanel_Goods"));
    auto* pane = new QWidget(split);
    buildTreePane(pane);
    // The grid is taken out of the root layout so the splitter can own it. Stretch factor 1 gives
    // the list all extra width, and the initial 210 plus 790 matches the 1000-pixel width in the
    // spec.
    m_root->removeWidget(grid());
    split->addWidget(pane);
    split->addWidget(grid());
    split->setStretchFactor(1, 1);
    split->setSizes({210, 790});
    m_root->addWidget(split, 1);

    // The label is a child of the grid, so it floats over the list. positionPicture places it when
    // shown and on each resize.
    m_picture = new TClickHides(grid());
    m_picture->setObjectName(QStringLiteral("Image_Pic"));
    m_picture->setFrameShape(QFrame::Box);
    m_picture->setFixedSize(220, 180);
    m_picture->setScaledContents(true);
    m_picture->hide();
    connect(grid(), &TGrid::rowClicked, this, [this] {
        if (m_pic->isChecked())
            showPicture();
    });

    // Toolbar.
    connect(button(QStringLiteral("btnDele2")), &QAbstractButton::clicked, this, [this] {
        // With no current row the delete does nothing.
        if (grid()->currentRow() < 0)
            return;
        // A message appears only when the result is a refusal that carries one. A successful
        // delete clears the shared picture file name and re-reads the list.
        const TGoodsResult r = deleteGoods(currentText(QStringLiteral("g_sn")));
        if (r.refusedWithMessage())
            showMsg(r.message);
        if (r.ok) {
            gHandOff.picFile.clear();
            reread();
        }
    });
    connect(button(QStringLiteral("btnExport2")), &QAbstractButton::clicked, this, &TF_Spxxgl::btnExportClick);
    connect(button(QStringLiteral("btnImport2")), &QAbstractButton::clicked, this, [this] {
        // An accepted import re-reads through selectGoods, so any category filter is dropped.
        if (execGoodsImportWizard(this) == QDialog::Accepted)
            selectGoods();
    });
    connect(button(QStringLiteral("btn_Prin")), &QAbstractButton::clicked, this, &TF_Spxxgl::btnPrintClick);
    connect(button(QStringLiteral("btn_Txm")), &QAbstractButton::clicked, this, [this] { execBarcodeLabelWindow(this); });
    // room for the caption beside the drop-down arrow
    button(QStringLiteral("btn_Fzdw"))->setMinimumWidth(112);
    // formActivate later shows or hides two of these items by their object names, so the names
    // must stay as they are.
    QMenu* dr = buttonMenu(QStringLiteral("btn_Fzdw"));
    dr->setObjectName(QStringLiteral("PopupMenu_Dr"));
    // Each import item does nothing while the list is empty and re-reads only when its dialog
    // returns Accepted. run is a plain function that returns the dialog's result code.
    auto importItem = [this, dr](const char* name, const QString& caption, int (*run)(QWidget*)) {
        QAction* a = dr->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, run] {
            if (rowCount() == 0)
                return;
            if (run(this) == QDialog::Accepted)
                selectGoods();
        });
    };
    importItem("btnDrFzdw", QStringLiteral("导入辅助单位(&X)"), &execGoodsUnitImport);
    importItem("btnDrDj", QStringLiteral("导入商品单价(&Y)"), &execGoodsPriceImport);
    importItem("btnDrKw", QStringLiteral("导入商品库位(&Z)"), &execGoodsShelfImport);

    // Popup of the list.
    m_goodsMenu = new QMenu(this);
    m_goodsMenu->setObjectName(QStringLiteral("barPopupMenu2"));
    // Actions built here fire only when the list has rows. Paste, the two fixed-cost items and the
    // layout item are connected directly, so they run even on an empty list.
    auto onRows = [this](const char* name, const QString& caption, std::function<void()> fn) {
        QAction* a = goodsAction(name, caption);
        connect(a, &QAction::triggered, this, [this, fn] {
            if (rowCount() > 0)
                fn();
        });
        return a;
    };
    onRows("btnRModi", QStringLiteral("修改(&M)"), [this] { btnModiClick(); });
    // Delete from the menu clicks the toolbar button, so both paths share the same checks.
    onRows("btnRDel", QStringLiteral("删除(&N)"), [this] { button(QStringLiteral("btnDele2"))->click(); });
    m_goodsMenu->addSeparator();
    onRows("btnRCopy", QStringLiteral("复制(&O)"), [this] { btnCopyClick(); });
    connect(goodsAction("btnRPaste", QStringLiteral("粘贴(&P)")), &QAction::triggered, this, &TF_Spxxgl::btnPasteClick);
    m_goodsMenu->addSeparator();
    onRows("btnRModiLb", QStringLiteral("修改类别(&Q)"), [this] {
        if (execGoodsClassDialog(this, selectedIds()) == QDialog::Accepted)
            selectGoods();
    });
    // The batch delete gets the codes of all selected rows, not only the current one.
    onRows("btnRDeleLb", QStringLiteral("批量删除(&R)"), [this] {
        QStringList sns;
        grid()->forEachSelected([&](int r) { sns << grid()->text(r, QStringLiteral("g_sn")); });
        if (execGoodsBatchDeleteDialog(this, sns) == QDialog::Accepted) {
            reread();
        }
    });
    onRows("btnRZdkc", QStringLiteral("修改最低库存(&I)"), [this] {
        if (execGoodsMinStockDialog(this, selectedIds()) == QDialog::Accepted)
            reread();
    });
    m_goodsMenu->addSeparator();
    // updatePopup sets the check mark from the current row's g_jy before the menu opens. triggered
    // then passes the flipped state, so choosing a checked item enables the goods again.
    QAction* forbid = goodsAction("btnRForbid", QStringLiteral("禁用(&S)"));
    forbid->setCheckable(true);
    connect(forbid, &QAction::triggered, this, [this](bool on) {
        if (rowCount() > 0)
            btnForbidClick(on);
    });
    onRows("btnRForbidPl", QStringLiteral("批量禁用(&T)"), [this] { btnForbidBatchClick(); });
    m_goodsMenu->addSeparator();
    onRows("btnRModiJm", QStringLiteral("修改简码(&U)"), [this] {
        // The key is captured before reread so the same goods can be found again after the list is
        // rebuilt.
        const QVariant key = currentKey();
        if (execGoodsShortCodeDialog(this, currentKey().toLongLong(), currentText(QStringLiteral("g_name")),
                                     currentText(QStringLiteral("g_jm")))
            == QDialog::Accepted) {
            reread();
            locateKey(key);
        }
    });
    onRows("btnRDispGoods", QStringLiteral("显示该类别商品(&V)"), [this] { btnShowCategoryClick(); });
    connect(goodsAction("btnRGdcbj", QStringLiteral("预设进价作为销售成本价(&G)")), &QAction::triggered, this,
            [this] { btnFixedCostClick(true); });
    connect(goodsAction("btnRGdcbj2", QStringLiteral("取消预设进价作为销售成本价(&H)")), &QAction::triggered, this,
            [this] { btnFixedCostClick(false); });
    m_goodsMenu->addSeparator();
    onRows("btnRPfj", QStringLiteral("批量定义批发价(&W)"), [this] {
        // Uses the current row's category (code and name), not the node selected in the tree.
        if (execGoodsLevelPriceDialog(this, currentText(QStringLiteral("gc_sn")), currentText(QStringLiteral("gc_name")))
            == QDialog::Accepted)
            reread();
    });
    onRows("btnRPrinSele", QStringLiteral("打印被选择商品的标价签(&X)"), [this] { btnPrintTagSelectedClick(); });
    onRows("btnRPrinAll", QStringLiteral("打印所有商品的标价签(&Y)"), [this] { btnPrintTagAllClick(); });
    onRows("btnRPrinGoods", QStringLiteral("打印商品信息(&Z)"), [this] { btnPrintClick(); });
    onRows("btnRPic", QStringLiteral("查看图片(&D)"), [this] {
        // The viewer gets the file name through gHandOff.picFile, e.g. goods "A001" gives
        // "A001.jpg".
        gHandOff.picFile = currentText(QStringLiteral("g_sn")) + QStringLiteral(".jpg");
        execGoodsPictureViewer(this);
    });
    connect(goodsAction("btnRDybj", QStringLiteral("定义列表布局(&B)")), &QAction::triggered, this, [this] {
        // A layoutMode of "1" saves the layout under "spxxgl", where formActivate restores it; any
        // other value shows the hint. updatePopup changes the item's caption to match.
        if (gHandOff.layoutMode != QLatin1String("1"))
            showGridLayoutHint(grid()->view());
        else
            saveGridLayout(QStringLiteral("spxxgl"), grid()->view());
    });
    connect(grid(), &TGrid::contextMenuRequested, this, [this](const QPoint& pos) {
        // updatePopup runs before every popup so the paste, disable and layout items reflect the
        // current row and copy state.
        updatePopup();
        m_goodsMenu->popup(pos);
    });
    // the stock total is a scan of its own: the rows are shown first, the total right after
    connect(list(), &TPagedQuery::reloaded, this, [this] {
        // The pending flag folds several reloads in one event-loop turn into a single total. The 0
        // ms timer lets the rows paint before the stock scan runs.
        if (m_footerPending)
            return;
        m_footerPending = true;
        QTimer::singleShot(0, this, [this] {
            // footerStockTotal may already have computed the total and cleared the flag; in that
            // case the timer does nothing.
            if (m_footerPending)
                updateFooter();
        });
    });
}

// Every popup action gets an object name, because updatePopup and other code find them through
// findChild.
QAction* TF_Spxxgl::goodsAction(const char* name, const QString& caption)
{
    QAction* a = m_goodsMenu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void TF_Spxxgl::buildTreePane(QWidget* pane)
{
    auto* v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("类别名称："), pane));
    m_className = namedEdit(pane, QStringLiteral("tname"), 30);
    row->addWidget(m_className, 1);
    QPushButton* find = namedButton(pane, QStringLiteral("btnSearch"), QStringLiteral("查找"));
    find->setMinimumWidth(48);
    row->addWidget(find);
    v->addLayout(row);

    m_tree = new TDbTree(pane);
    m_tree->setObjectName(QStringLiteral("DBTreeView"));
    // The three fields are the node key, the parent key and the display text.
    m_tree->setFields(QStringLiteral("gc_key"), QStringLiteral("gc_pid"),
                      QStringLiteral("gc_name"));
    v->addWidget(m_tree, 1);
    // the menu opens from the keyboard too: the last line names its keys
    for (const QString& t : {QStringLiteral("单击右键,在弹出菜单中选择不同"), QStringLiteral("菜单项进行类别的添加,删除,修改"),
                             QStringLiteral("等操作"), QStringLiteral("(也可按") + kContextMenuKeys + QStringLiteral(")")}) {
        auto* l = new QLabel(t, pane);
        l->setStyleSheet(QStringLiteral("color:red;"));
        v->addWidget(l);
    }

    m_classMenu = new QMenu(this);
    m_classMenu->setObjectName(QStringLiteral("barPopupMenu"));
    // Each tree menu item calls a member function; enabling depends on the node and is set in the
    // context-menu handler.
    auto item = [this](const char* name, const QString& caption, void (TF_Spxxgl::*fn)()) {
        QAction* a = m_classMenu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
    };
    item("btnAdd", QStringLiteral("创建类别(&W)"), &TF_Spxxgl::btnClassAddClick);
    item("btnRename", QStringLiteral("重命名(&X)"), &TF_Spxxgl::btnClassRenameClick);
    item("btnDel", QStringLiteral("删除类别(&Y)"), &TF_Spxxgl::btnClassDelClick);
    item("btnMoveLevel", QStringLiteral("类别移动(&Z)"), &TF_Spxxgl::btnMoveLevelClick);

    connect(m_tree, &TDbTree::contextMenuRequested, this, [this](const QPoint& pos) {
        // Every item is re-enabled first, so a restriction from the previously clicked node does
        // not linger. A root node (gc_pid 0) cannot be renamed, deleted or moved. A node with
        // gc_cid 2 cannot be deleted. Create always stays enabled.
        for (QAction* a : m_classMenu->actions())
            a->setEnabled(true);
        const bool root = m_tree->currentValue(QStringLiteral("gc_pid")).toInt() == 0;
        const bool deflt = m_tree->currentValue(QStringLiteral("gc_cid")).toInt() == 2;
        m_classMenu->findChild<QAction*>(QStringLiteral("btnRename"))->setEnabled(!root);
        m_classMenu->findChild<QAction*>(QStringLiteral("btnDel"))->setEnabled(!root && !deflt);
        m_classMenu->findChild<QAction*>(QStringLiteral("btnMoveLevel"))->setEnabled(!root);
        m_classMenu->popup(pos);
    });
    connect(m_tree, &TDbTree::nodeClicked, this, [this] {
        // Blocking signals keeps textChanged from running selectGoods, which would drop the
        // category just chosen. Clearing m_searchText makes the filter use the category alone.
        const QSignalBlocker block(m_key);
        m_key->clear();
        m_searchText.clear();
        filterGoods(m_tree->currentValue(QStringLiteral("gc_sn")).toString());
    });
    connect(m_tree, &TDbTree::nodeTextEdited, this, [this](const QVariant& key, const QString& text) {
        // The tree reloads even after a refusal, so a rejected name reverts to the stored one.
        // selectGoods then re-reads without a category filter.
        const TGoodsResult r = renameGoodsClassNode(key.toInt(), text);
        if (r.refusedWithMessage())
            showMsg(r.message);
        reloadTree();
        selectGoods();
    });
    m_className->installEventFilter(
        new TClassKeyFilter(m_className, [this](const QString& t) { classTyped(t); }));
    connect(find, &QPushButton::clicked, this, &TF_Spxxgl::btnClassSearchClick);
}

void TF_Spxxgl::reloadTree()
{
    // the first time binds the tree; later times read the rows again
    if (!m_treeBound) {
        // The query belongs to the data module and is bound only once; later calls reuse it.
        m_tree->setQuery(F_DataModule()->query(QStringLiteral("ADOQueryGoodsClass")));
        m_treeBound = true;
    }
    m_tree->reload();
}

void TF_Spxxgl::formActivate()
{
    // Copy state, search text and category start empty on each activation, so paste is disabled
    // until something is copied again.
    m_searchText.clear();
    m_category.clear();
    m_copyMark = 0;
    m_copied = 0;
    {
        // The blockers stop textChanged and toggled from running reads before the base
        // formActivate does the single read.
        const QSignalBlocker block(m_key);
        m_key->clear();
    }
    m_picture->hide();
    {
        const QSignalBlocker block(m_pic);
        m_pic->setChecked(false);
    }
    restoreGridLayout(QStringLiteral("spxxgl"), grid()->view());
    m_keyLabel->setText(gParams.on(QStringLiteral("cs_hcj")) ? QStringLiteral("输入商品相关信息,回车查询(F6)：")
                                                              : QStringLiteral("输入商品相关信息查询商品(F6)："));
    QMenu* dr = buttonMenu(QStringLiteral("btn_Fzdw"));
    // The unit import item follows cs_fzdw, and the shelf import item follows cs_huojia.
    dr->findChild<QAction*>(QStringLiteral("btnDrFzdw"))->setVisible(gParams.on(QStringLiteral("cs_fzdw")));
    dr->findChild<QAction*>(QStringLiteral("btnDrKw"))->setVisible(gParams.on(QStringLiteral("cs_huojia")));

    reloadTree();
    // The first node is selected and expanded so the tree opens at the top.
    m_tree->selectFirst();
    m_tree->expand(m_tree->currentIndex());

    // A column is hidden only when its parameter is exactly "0" or "False"; any other value shows
    // it.
    auto shownBy = [this](const char* field, const char* param) {
        const QString v = gParams.value(QString::fromLatin1(param));
        grid()->setColumnVisible(QString::fromLatin1(field), v != QLatin1String("0") && v != QLatin1String("False"));
    };
    shownBy("hj_name", "cs_huojia");
    shownBy("color_name", "cs_ys");
    shownBy("g_sccs", "cs_chandi");
    const bool units2 = gParams.on(QStringLiteral("cs_cs003"));
    for (const char* f : {"dw_name2", "fzkc", "g_zhxs"})
        grid()->setColumnVisible(QString::fromLatin1(f), units2);
    // The preset purchase price column follows the session's right to see it.
    grid()->setColumnVisible(QStringLiteral("g_jj"), gSession.canSeeJj);
    const bool levels = gParams.on(QStringLiteral("cs_cs013"));
    for (const char* f : {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
        grid()->setColumnVisible(QString::fromLatin1(f), levels);
    TListWindow::formActivate(); // font, rights, formats, the list read (selectGoods)
}

TGoodsListFilter TF_Spxxgl::currentFilter() const
{
    // m_disp is checked for null because it is created only after setQuery in the constructor.
    TGoodsListFilter f;
    f.searchText = m_searchText;
    f.categoryCode = m_category;
    f.showDisabled = m_disp && m_disp->isChecked();
    return f;
}

void TF_Spxxgl::selectGoods()
{
    // The text is trimmed and uppercased, e.g. " ab1 " becomes "AB1". The category is cleared so
    // the search spans every category.
    m_searchText = m_key->text().trimmed().toUpper();
    m_category.clear();
    reread();
}

void TF_Spxxgl::filterGoods(const QString& gcSn)
{
    // The search text is kept, so the list narrows by both text and category.
    m_category = gcSn;
    reread();
}

void TF_Spxxgl::hcjSx()
{
    selectGoods();
}

double TF_Spxxgl::footerStockTotal()
{
    // If a total is still pending it is computed now, so callers never read a stale value.
    if (m_footerPending)
        updateFooter();
    return m_stockTotal;
}

void TF_Spxxgl::updateFooter()
{
    m_footerPending = false;
    // When the list has no category filter, the total is taken for the tree's current node code
    // instead. Without a tree the category is empty.
    const QString category = m_tree ? m_tree->currentValue(QStringLiteral("gc_sn")).toString() : QString();
    m_stockTotal = goodsStockTotal(m_searchText, m_category.isEmpty() ? category : m_category);
    // The footer is formatted with the quantity decimals, e.g. 12.5 with 2 decimals becomes
    // "12.50".
    grid()->setFooterValue(QStringLiteral("g_kc"), QString::number(m_stockTotal, 'f', gParams.qtyDecimals()));
}

QList<qint64> TF_Spxxgl::selectedIds()
{
    QList<qint64> ids;
    // Reads the id column of every selected row.
    grid()->forEachSelected([&](int r) { ids << grid()->value(r, QStringLiteral("id")).toLongLong(); });
    return ids;
}

// ---- Goods dialogs ---------------------------------------------------------------------------

QVariant TF_Spxxgl::addRow()
{
    // listMode is set only while the add dialog runs. The method returns an empty QVariant, so no
    // key is handed back.
    gHandOff.listMode = QStringLiteral("spxxgl");
    openGoodsAddDialog(this);
    gHandOff.listMode.clear();
    return {};
}

void TF_Spxxgl::modifyRow()
{
    gHandOff.callerForm = QStringLiteral("spxxgl_modi");
    // The goods code travels in gHandOff.mode and is read back after the dialog. The row is then
    // located by whatever code the field holds once the dialog closes.
    gHandOff.mode = currentText(QStringLiteral("g_sn"));
    openGoodsModifyDialog(this);
    const QString sn = gHandOff.mode;
    gHandOff.mode.clear();
    gHandOff.callerForm.clear();
    reread();
    if (locate(QStringLiteral("g_sn"), sn))
        grid()->selectRow(grid()->currentRow(), false);
}

void TF_Spxxgl::btnCopyClick()
{
    // -1 marks that something was copied and 0 marks nothing; m_copied holds the copied goods'
    // key.
    m_copyMark = -1;
    m_copied = currentKey().toLongLong();
}

void TF_Spxxgl::btnPasteClick()
{
    if (m_copyMark == 0)
        return;
    // The copied key goes to the add path as text, e.g. 57 becomes "57", and is cleared
    // afterwards. Resetting the mark disables paste until the next copy.
    gHandOff.context = QString::number(m_copied);
    btnAddClick();
    gHandOff.context.clear();
    m_copyMark = 0;
}

// ---- Flags ----------------------------------------------------------------------------------

void TF_Spxxgl::btnForbidClick(bool disabled)
{
    // If the box is unchecked, checking it fires toggled, which runs selectGoods. Either way the
    // list is read once before locateKey.
    const QVariant key = currentKey();
    setGoodsDisabled(key.toLongLong(), disabled);
    // the goods stays visible with its new state
    if (m_disp->isChecked())
        selectGoods();
    else
        m_disp->setChecked(true);
    locateKey(key);
}

void TF_Spxxgl::btnForbidBatchClick()
{
    // Flips the disabled state of all selected rows. On failure the list is left unchanged.
    const TGoodsResult r = toggleGoodsDisabled(selectedIds());
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (!r.ok)
        return;
    if (m_disp->isChecked())
        selectGoods();
    else
        m_disp->setChecked(true);
}

void TF_Spxxgl::btnFixedCostClick(bool on)
{
    const QVariant key = currentKey();
    // The current key is captured so the row can be found after the reread. On success the result
    // message is shown after the reread.
    const TGoodsResult r = setGoodsFixedCost(selectedIds(), on);
    if (!r.ok) {
        if (r.refusedWithMessage())
            showMsg(r.message);
        return;
    }
    reread();
    locateKey(key);
    showMsg(r.message);
}

void TF_Spxxgl::btnShowCategoryClick()
{
    // Filters by the current row's category, not by the tree node.
    filterGoods(currentText(QStringLiteral("gc_sn")));
}

void TF_Spxxgl::updatePopup()
{
    // Paste is enabled only after a copy.
    m_goodsMenu->findChild<QAction*>(QStringLiteral("btnRPaste"))->setEnabled(m_copyMark != 0);
    QAction* forbid = m_goodsMenu->findChild<QAction*>(QStringLiteral("btnRForbid"));
    // With an empty list the check mark keeps whatever state it had before.
    if (rowCount() > 0)
        forbid->setChecked(grid()->currentValue(QStringLiteral("g_jy")).toInt() != 0);
    m_goodsMenu->findChild<QAction*>(QStringLiteral("btnRDybj"))
        ->setText(gHandOff.layoutMode == QLatin1String("1") ? QStringLiteral("保存当前列表布局(&B)")
                                                            : QStringLiteral("定义列表布局(&B)"));
}

// ---- Export and printing -------------------------------------------------------------------

void TF_Spxxgl::btnExportClick()
{
    if (rowCount() == 0)
        return;
    // The list is paged 100 rows at a time, so fetchAll loads every page first and the export
    // covers all rows, not only the loaded ones.
    grid()->fetchAll();
    grid()->exportToExcel();
}

void TF_Spxxgl::btnPrintClick()
{
    // the report reads the list as the window filters it, from the data module's Q_Goods
    TSharedQuery* goods = F_DataModule()->query(QStringLiteral("Q_Goods"));
    // The report reads from the shared query, which is cleared after the preview. The tree's
    // current node name is passed to prepareGoodsList as the category name.
    openGoodsList(currentFilter(), goods);
    TReport report;
    prepareGoodsList(report, *goods, m_tree->currentValue(QStringLiteral("gc_name")).toString());
    report.preview(this);
    goods->clear();
}

void TF_Spxxgl::btnPrintTagSelectedClick()
{
    TReport report;
    // Prints the tag of the current row only, even when several rows are selected.
    preparePriceTag(report, currentKey().toLongLong());
    report.preview(this);
}

void TF_Spxxgl::btnPrintTagAllClick()
{
    const TGoodsListFilter f = currentFilter();
    TReport report;
    // Tags cover everything that matches the window's current filter, not just the loaded rows.
    preparePriceTags(report, f.searchText, f.categoryCode, f.showDisabled);
    report.preview(this);
}

// ---- Picture preview ------------------------------------------------------------------------

void TF_Spxxgl::showPicture()
{
    const QString sn = currentText(QStringLiteral("g_sn"));
    QPixmap pix;
    // The picture is hidden when the row has no code, no stored picture, or a file that fails to
    // load.
    if (sn.isEmpty() || !goodsPictureExists(sn) || !pix.load(goodsPicturePath(sn))) {
        m_picture->hide();
        return;
    }
    m_picture->setPixmap(pix);
    positionPicture();
    m_picture->show();
    m_picture->raise();
}

void TF_Spxxgl::positionPicture()
{
    if (!m_picture)
        return;
    // bottom right of the list, clear of the footer
    QWidget* g = grid();
    // The margins of 24 and 40 keep the label clear of the scrollbar and the footer. qMax clamps
    // at 0 on a small grid, e.g. a width of 200 gives max(0, 200 - 220 - 24) = 0.
    m_picture->move(qMax(0, g->width() - m_picture->width() - 24), qMax(0, g->height() - m_picture->height() - 40));
}

void TF_Spxxgl::resizeEvent(QResizeEvent* e)
{
    // Repositioning follows the resize so the picture stays in the bottom-right corner.
    TListWindow::resizeEvent(e);
    positionPicture();
}

// ---- Category tree ----------------------------------------------------------------------------

void TF_Spxxgl::btnClassAddClick()
{
    if (!m_tree->currentKey().isValid())
        return;
    // The new category goes under the current node. Its key comes back in r.value and is selected
    // after the reload.
    const TGoodsResult r = createGoodsClass(m_tree->currentKey().toInt());
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (!r.ok)
        return;
    reloadTree();
    m_tree->selectKey(r.value.toInt());
}

void TF_Spxxgl::btnClassRenameClick()
{
    // Only starts the inline edit. Saving happens in the nodeTextEdited handler.
    if (m_tree->currentKey().isValid())
        m_tree->startRename();
}

void TF_Spxxgl::btnClassDelClick()
{
    if (!m_tree->currentKey().isValid())
        return;
    // The parent key is read before deletion because the current node no longer exists after the
    // reload.
    const int parent = m_tree->currentValue(QStringLiteral("gc_pid")).toInt();
    const TGoodsResult r = deleteGoodsClass(m_tree->currentKey().toInt());
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (!r.ok)
        return;
    reloadTree();
    m_tree->selectKey(parent);
}

void TF_Spxxgl::classTyped(const QString& textAfterKey)
{
    // The search runs in Typed mode and a key above 0 means a match. With no match, the current
    // node is left unchanged.
    const int key = findGoodsClassKey(textAfterKey, TClassSearch::Typed);
    if (key > 0 && m_tree->selectKey(key))
        m_tree->expand(m_tree->currentIndex());
}

void TF_Spxxgl::btnClassSearchClick()
{
    int key = findGoodsClassKey(m_className->text(), TClassSearch::Button);
    // In Button mode a failed search falls back to the first node.
    if (key <= 0 || !m_tree->selectKey(key)) {
        m_tree->selectFirst();
    }
    m_tree->expand(m_tree->currentIndex());
}

void TF_Spxxgl::btnMoveLevelClick()
{
    if (!m_tree->currentKey().isValid()) {
        showMsg(QStringLiteral("请选择类别！"));
        return;
    }
    // A node without a gc_sn cannot be moved.
    if (m_tree->currentValue(QStringLiteral("gc_sn")).toString().isEmpty())
        return;
    if (execGoodsClassMoveDialog(this, m_tree->currentKey().toInt()) != QDialog::Accepted)
        return;
    // After the move the tree reloads from the first node and the category filter is dropped. The
    // list is re-read with the search text kept.
    reloadTree();
    m_tree->selectFirst();
    m_tree->expand(m_tree->currentIndex());
    m_category.clear();
    reread();
}
