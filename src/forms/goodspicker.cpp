/*
 * Runs a dialog where the clerk searches goods and collects them in a basket before confirming
 * them into a document. The goods list reads from a paged table model. Each reload captures the
 * search text, the partner-only box, the chosen category and the sort into the model's page
 * function. The view then pulls further pages as it scrolls. Basket actions go through members
 * (addDirect, runLineDialog, deleteBasketRow, clearBasket, commit) and then reloadBasket, which
 * re-queries the whole basket. The dialog expects setOptions and setListFields first, then init
 * before each showing. done() and m_closing decide whether closing with a filled basket asks
 * first.
 */
#include "forms/goodspicker.h"

#include "core/basicdata/goodstree.h"
#include "core/common/prompt.h"
#include "core/documents/purchase.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QApplication>

// ---- paged rows -----------------------------------------------------------------------------

TPagedRowsModel::TPagedRowsModel(const QStringList& fields, QObject* parent) : QAbstractTableModel(parent), m_fields(fields)
{
}

// Resetting the model replaces the page function, the total and the first page in one step. A view
// never sees rows from an older filter.
void TPagedRowsModel::setSource(PageFn page, int total, int pageSize)
{
    beginResetModel();
    m_page = std::move(page);
    m_total = total;
    m_pageSize = pageSize;
    // With a total of zero, no page is queried.
    m_rows = m_total > 0 ? m_page(0, m_pageSize) : QList<QVariantList>();
    endResetModel();
}

int TPagedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TPagedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TPagedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Rows or columns out of range yield an empty QVariant through value(), never an out-of-bounds
    // access.
    return m_rows.value(index.row()).value(index.column());
}

QVariant TPagedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_fields.value(section);
    return {};
}

bool TPagedRowsModel::canFetchMore(const QModelIndex& parent) const
{
    // More rows are offered only for the flat top level, only while fewer rows are loaded than the
    // count, and only when a page function is set.
    return !parent.isValid() && m_rows.size() < m_total && m_page;
}

void TPagedRowsModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Each page starts where the loaded rows end. With a total of 250 and pages of 100: setSource
    // loads 100, then fetchMore asks for (100, 100) and (200, 100), and stops at 250.
    const QList<QVariantList> more = m_page(int(m_rows.size()), m_pageSize);
    if (more.isEmpty()) {
        // An empty page means the table held fewer rows than counted. Lowering the total to what
        // is loaded ends further fetching.
        m_total = int(m_rows.size());
        return;
    }
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + more.size() - 1));
    m_rows += more;
    endInsertRows();
}

// ---- picker -----------------------------------------------------------------------------------

namespace {

// The basket's footer: its rows counted, the quantity (in base units when the rows are in
// different units) and the amount.
void setBasketFooters(TGrid* basket)
{
    basket->setFooter(QStringLiteral("g_name"), TGrid::FooterKind::Count, QStringLiteral("记录数："));
    basket->setFooter(QStringLiteral("ts_sl"), TGrid::FooterKind::Sum);
    basket->setFooterSumField(QStringLiteral("ts_sl"), QStringLiteral("ts_zsl"), QStringLiteral("dw_name"));
    basket->setFooter(QStringLiteral("ts_zje"), TGrid::FooterKind::Sum);
}

} // namespace

// The order matches the columns built in goodsPickPage, with the price in the g_jj slot and the
// stock in the kc_sl slot.
const QStringList TGoodsPicker::kGoodsFields = {QStringLiteral("g_sn"),       QStringLiteral("g_name"),
                                                QStringLiteral("dw_name"),    QStringLiteral("gg_name"),
                                                QStringLiteral("color_name"), QStringLiteral("g_jj"),
                                                QStringLiteral("kc_sl"),      QStringLiteral("g_sptm")};

TGoodsPicker::TGoodsPicker(const QString& objectName, const QString& caption, const QString& partnerOnlyCaption,
                           QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 620);
    auto* root = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    m_defaultQtyCaption = new QLabel(QStringLiteral("默认添加数量："), this);
    left->addWidget(m_defaultQtyCaption);
    m_defaultQty = new TCurrencyEdit(this);
    m_defaultQty->setObjectName(QStringLiteral("tsl"));
    left->addWidget(m_defaultQty);
    m_searchLabel = new QLabel(this);
    m_searchLabel->setObjectName(QStringLiteral("lbKey"));
    m_searchLabel->setWordWrap(true);
    left->addWidget(m_searchLabel);
    m_search = namedEdit(this, QStringLiteral("tkey"), 32);
    m_search->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
    filterTypedChars(m_search);
    left->addWidget(m_search);
    auto* steps = new QLabel(this);
    steps->setObjectName(QStringLiteral("lblHint"));
    steps->setWordWrap(true);
    m_hint = steps;
    left->addWidget(steps);
    QPushButton* add = namedButton(this, QStringLiteral("btnAdd"), QStringLiteral("加入所选商品"));
    left->addWidget(add);
    QPushButton* newGoods = namedButton(this, QStringLiteral("btnNewGoods"), QStringLiteral("添加新商品"));
    left->addWidget(newGoods);
    m_newGoodsButton = newGoods;
    m_partnerOnly = new QCheckBox(partnerOnlyCaption, this);
    m_partnerOnly->setObjectName(QStringLiteral("chkGhs"));
    m_partnerOnly->setChecked(false);
    left->addWidget(m_partnerOnly);
    left->addStretch();
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    // This width is provisional; resizeEvent sets the panel to fit its widest control.
    leftBox->setFixedWidth(215);
    root->addWidget(leftBox);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* goodsBox = new QGroupBox(QStringLiteral("查询商品列表"), split);
    auto* gl = new QVBoxLayout(goodsBox);
    m_goodsTabs = new QTabBar(goodsBox);
    m_goodsTabs->setObjectName(QStringLiteral("tabGoods"));
    m_goodsTabs->addTab(QStringLiteral("商品清单"));
    m_goodsTabs->addTab(QStringLiteral("商品列表"));
    gl->addWidget(m_goodsTabs);
    auto* goodsRow = new QHBoxLayout;
    gl->addLayout(goodsRow, 1);
    m_tree = new QTreeWidget(goodsBox);
    m_tree->setObjectName(QStringLiteral("cxTreeClass"));
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(150);
    // the chosen category stands out
    m_tree->setStyleSheet(QStringLiteral("QTreeView::item:selected { color: red; font-weight: bold; }"));
    // the category area: the tree, and for kinds that have it a flat list of the same
    // categories ("操作历史") that moves the tree to the category clicked
    m_classPages = new QTabWidget(goodsBox);
    m_classPages->setObjectName(QStringLiteral("cxPageClass"));
    m_classPages->setFixedWidth(156);
    m_classPages->addTab(m_tree, QStringLiteral("分类列表"));
    m_classList = new QListWidget(goodsBox);
    m_classList->setObjectName(QStringLiteral("cxGridHistory"));
    m_classPages->addTab(m_classList, QStringLiteral("操作历史"));
    // The category pages start hidden, and the history tab stays out of view until setOptions
    // allows it. The goods tab switch at index 1 shows the pages.
    m_classPages->tabBar()->hide();
    m_classPages->setTabVisible(1, false);
    m_classPages->hide();
    goodsRow->addWidget(m_classPages);
    m_goods = new TGrid(goodsBox);
    m_goods->setObjectName(QStringLiteral("cxGridGoods"));
    m_goods->setReadOnly(true);
    m_goods->setMultiSelect(true);
    m_goods->setAutoColumnWidths(true);
    m_goods->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
    m_goods->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 150);
    m_goods->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 45);
    m_goods->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 80);
    m_goods->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 50);
    m_goods->addColumn(QStringLiteral("g_jj"), QStringLiteral("参考进价"), 70, TGrid::ColumnKind::Number);
    m_goods->addColumn(QStringLiteral("kc_sl"), QStringLiteral("库存数"), 70, TGrid::ColumnKind::Number);
    m_goods->setFooter(QStringLiteral("g_name"), TGrid::FooterKind::Custom, QStringLiteral("商品数："));
    m_goods->setSortMode(TGrid::SortMode::Requery);
    goodsRow->addWidget(m_goods, 1);
    m_goodsModel = new TPagedRowsModel(kGoodsFields, this);

    auto* basketBox = new QGroupBox(QStringLiteral("所选商品"), split);
    auto* bl = new QVBoxLayout(basketBox);
    m_basket = new TGrid(basketBox);
    m_basket->setObjectName(QStringLiteral("cxGridBasket"));
    m_basket->setAutoColumnWidths(true);
    m_basket->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 120);
    m_basket->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 45);
    m_basket->addColumn(QStringLiteral("ts_dj"), QStringLiteral("进价"), 85, TGrid::ColumnKind::Number);
    m_basket->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), 60, TGrid::ColumnKind::Number);
    m_basket->addColumn(QStringLiteral("ts_zje"), QStringLiteral("总金额"), 75, TGrid::ColumnKind::Number);
    m_basket->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 60);
    m_basket->setColumnEditable(QStringLiteral("ts_dj"), true);
    m_basket->setColumnEditable(QStringLiteral("ts_sl"), true);
    setBasketFooters(m_basket);
    bl->addWidget(m_basket);
    auto* brow = new QHBoxLayout;
    QPushButton* modi = namedButton(basketBox, QStringLiteral("btnModi"), QStringLiteral("修改(F9)"));
    QPushButton* dele = namedButton(basketBox, QStringLiteral("btnDele"), QStringLiteral("删除(Del)"));
    brow->addWidget(modi);
    brow->addWidget(dele);
    brow->addStretch();
    TOkCancelRow ok = okCancelRow(this);
    brow->addLayout(ok.row);
    bl->addLayout(brow);
    m_split = split;
    root->addWidget(split, 1);

    connect(add, &QPushButton::clicked, this, &TGoodsPicker::btnAddSelectedClick);
    // A new goods item can change both lists, so both are reloaded before the focus goes back to
    // the search box.
    connect(newGoods, &QPushButton::clicked, this, [this] {
        runNewGoods();
        reloadGoods();
        reloadBasket();
        readySearch();
    });
    connect(modi, &QPushButton::clicked, this, &TGoodsPicker::btnModifyClick);
    connect(dele, &QPushButton::clicked, this, &TGoodsPicker::btnDeleteClick);
    connect(ok.ok, &QPushButton::clicked, this, &TGoodsPicker::btnCommitClick);
    connect(m_partnerOnly, &QCheckBox::toggled, this, &TGoodsPicker::reloadGoods);
    connect(m_goodsTabs, &QTabBar::currentChanged, this, [this](int i) {
        // Switching tabs changes the category filter in currentCategory, so the goods are
        // reloaded.
        m_classPages->setVisible(i == 1);
        reloadGoods();
    });
    connect(m_classList, &QListWidget::itemClicked, this, [this](QListWidgetItem* clicked) {
        // A clicked history entry selects the tree item with the same category key. The tree's
        // change signal then reloads the goods.
        const QString sn = clicked->data(Qt::UserRole).toString();
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == sn) {
                m_tree->setCurrentItem(*it);
                break;
            }
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        // On the first tab the category plays no part, so a change of tree item there loads
        // nothing.
        if (m_goodsTabs->currentIndex() == 1)
            reloadGoods();
    });
    // The list follows the search once typing pauses: a count and a page per key would lag
    // behind a fast typist on a large goods table. Enter and every use of the list take the
    // text at once.
    m_searchPause = new QTimer(this);
    // With single-shot, each keystroke restarts the wait, so the list loads once after the last
    // key.
    m_searchPause->setSingleShot(true);
    m_searchPause->setInterval(kSearchPauseMs);
    connect(m_searchPause, &QTimer::timeout, this, &TGoodsPicker::reloadGoods);
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // When the search runs on Enter, typing starts no timer, and the list waits for Return.
        if (!searchOnEnter())
            m_searchPause->start();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // A pending pause means the list still shows an older text. Return loads the typed text
        // before the focus moves to the list.
        if (searchOnEnter() || m_searchPause->isActive())
            reloadGoods();
        // the next Enter takes the first goods found, the arrows move from it
        if (m_goods->currentRow() < 0 && m_goods->rowCount() > 0)
            m_goods->setCurrentRow(0);
        m_goods->setFocus();
    });
    connect(m_search, &QLineEdit::editingFinished, this, [this] {
        if (m_searchPause->isActive()) // leaving the box for the list
            reloadGoods();
    });
    connect(m_goods, &TGrid::requerySortRequested, this, [this](const QString& field, const QString&, Qt::SortOrder o) {
        // Sorting is done by the query, not by the grid. The field and direction are stored so
        // every later reload keeps them.
        m_sortField = field;
        m_sortDesc = o == Qt::DescendingOrder;
        reloadGoods();
    });
    connect(m_goods, &TGrid::enterPressed, this, &TGoodsPicker::btnAddSelectedClick);
    connect(m_goods, &TGrid::rowDoubleClicked, this, [this] {
        // Without the cs_tmzdsc parameter, a double-click acts like the add button. With it, the
        // goods go straight in at the default quantity.
        if (!gParams.on(QStringLiteral("cs_tmzdsc"))) {
            btnAddSelectedClick();
            return;
        }
        if (m_defaultQty->value() <= 0) {
            showMsg(QStringLiteral("默认添加数量必须大于0！"));
            return;
        }
        // Only the current row is added here, not the whole selection.
        const TDocOutcome r = addDirect({m_goods->currentText(m_keyField)}, m_defaultQty->value());
        if (r.refusedWithMessage())
            showMsg(r.message);
        reloadBasket();
    });
    connect(m_basket, &TGrid::rowDoubleClicked, this, &TGoodsPicker::btnModifyClick);
    connect(m_basket, &TGrid::cellEdited, this, [this](int row, const QString& field, const QVariant& value) {
        // The row's id is read before the reload, because the reload replaces the rows. locate
        // then brings the cursor back to the edited line.
        const qint64 id = m_basket->value(row, QStringLiteral("id")).toLongLong();
        setBasketValue(id, field, value.toString());
        reloadBasket();
        m_basket->locate(QStringLiteral("id"), QString::number(id));
    });
    auto* goodsMenu = new QMenu(this);
    goodsMenu->setObjectName(QStringLiteral("PopupMenuGoods"));
    goodsMenu->addAction(QStringLiteral("加入选中商品(&Z)"), this, &TGoodsPicker::btnAddSelectedClick)
        ->setObjectName(QStringLiteral("miAddSelected"));
    m_goodsMenu = goodsMenu;
    connect(m_goods, &TGrid::contextMenuRequested, this, [goodsMenu](QPoint p) { goodsMenu->popup(p); });
    auto* basketMenu = new QMenu(this);
    basketMenu->addAction(QStringLiteral("修改(&X)"), this, &TGoodsPicker::btnModifyClick);
    basketMenu->addAction(QStringLiteral("删除(&Y)"), this, &TGoodsPicker::btnDeleteClick);
    basketMenu->addAction(QStringLiteral("删除全部(&Z)"), this, &TGoodsPicker::btnDeleteAllClick);
    connect(m_basket, &TGrid::contextMenuRequested, this, [this, basketMenu](QPoint p) {
        // The basket menu is offered only when the options allow it.
        if (m_options.basketMenu)
            basketMenu->popup(p);
    });

    TKeyPreview* keys = TKeyPreview::of(this);
    // F8 is bound here, and setOptions can unbind it again.
    keys->bind(Qt::Key_F8, add);
    keys->bind(Qt::Key_F9, modi);
    keys->bind(Qt::Key_Delete, dele);
}

TGoodsPicker::~TGoodsPicker() = default;

void TGoodsPicker::setOptions(const TPickerOptions& o)
{
    // The options are kept because init, the search mode and the context menu read them later.
    // Calling this before init makes them apply.
    m_options = o;
    m_goods->setColumnCaption(QStringLiteral("g_jj"), o.priceCaption);
    if (!o.addKey)
        TKeyPreview::of(this)->unbind(Qt::Key_F8);
    if (o.saleBasket) {
        // Sale baskets get their own column set, with discount rate and discounted price. The
        // footers are set again because clearing the columns removes them.
        m_basket->clearColumns();
        m_basket->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 120);
        m_basket->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 45);
        m_basket->addColumn(QStringLiteral("ts_dj"), QStringLiteral("单价"), 70, TGrid::ColumnKind::Number);
        m_basket->addColumn(QStringLiteral("ts_sl"), QStringLiteral("数量"), 55, TGrid::ColumnKind::Number);
        m_basket->addColumn(QStringLiteral("ts_dzl"), QStringLiteral("打折率"), 55, TGrid::ColumnKind::Number);
        m_basket->addColumn(QStringLiteral("g_sj"), QStringLiteral("折后价"), 70, TGrid::ColumnKind::Number);
        m_basket->addColumn(QStringLiteral("ts_zje"), QStringLiteral("总金额"), 75, TGrid::ColumnKind::Number);
        m_basket->addColumn(QStringLiteral("t_ph"), QStringLiteral("备注"), 60);
        m_basket->setColumnEditable(QStringLiteral("ts_dzl"), o.basketEdit);
        setBasketFooters(m_basket);
    }
    m_defaultQty->setVisible(o.defaultQty);
    m_defaultQtyCaption->setVisible(o.defaultQty);
    m_newGoodsButton->setVisible(o.newGoods);
    // The history tab and the tab bar are shown together. On a single visible tab the bar would
    // serve no purpose.
    m_classPages->tabBar()->setVisible(o.categoryHistory);
    m_classPages->setTabVisible(1, o.categoryHistory);
    m_partnerOnly->setVisible(o.partnerOnly);
    m_basket->setColumnEditable(QStringLiteral("ts_dj"), o.basketEdit);
    m_basket->setColumnEditable(QStringLiteral("ts_sl"), o.basketEdit);
    m_basket->setReadOnly(!o.basketEdit);
}

void TGoodsPicker::setListFields(const QStringList& fields, const QString& keyField)
{
    // The old model is replaced. The grid is given the new one at the next reloadGoods.
    delete m_goodsModel;
    m_goodsModel = new TPagedRowsModel(fields, this);
    // The text of this column identifies goods for addDirect, runLineDialog and confirmDuplicate.
    m_keyField = keyField;
}

bool TGoodsPicker::searchOnEnter() const
{
    // A custom search caption always means searching as typed, whatever cs_hcj says.
    return m_options.searchCaption.isEmpty() && gParams.on(QStringLiteral("cs_hcj"));
}

void TGoodsPicker::init()
{
    applyFormFont(this);
    // never wider or higher than the screen it opens on (1024×768 included)
    if (const QScreen* sc = screen()) {
        const QRect room = sc->availableGeometry();
        // Keeps the window inside the available screen area with room for the frame. An area 1024
        // wide gives a width of min(1100, 1008) = 1008.
        resize(qMin(width(), room.width() - 16), qMin(height(), room.height() - 40));
    }
    m_search->clear();
    m_search->setFocus();
    if (!m_options.searchCaption.isEmpty())
        m_searchLabel->setText(m_options.searchCaption);
    else
        m_searchLabel->setText(searchOnEnter() ? QStringLiteral("输入商品编号或名称,回车查询：")
                                               : QStringLiteral("输入商品编号或名称查询商品："));
    setQtyEditFormat(m_defaultQty);
    m_defaultQty->setValue(1);
    m_goods->setColumnVisible(QStringLiteral("color_name"), isParamOn(gParams.value(QStringLiteral("cs_ys"))));
    // Sale pickers show prices only to users allowed to see sale prices; other pickers use the
    // purchase-price right.
    const bool prices = m_options.salePrices ? gSession.canSeeSj : gSession.canSeeJj;
    for (const char* f : {"g_jj"})
        m_goods->setColumnVisible(QLatin1String(f), prices);
    m_basket->setColumnVisible(QStringLiteral("ts_dj"), prices);
    m_basket->setColumnVisible(QStringLiteral("ts_zje"), prices);
    if (m_options.saleBasket) {
        // Discount columns need both the price right and cs_jhzk.
        const bool discounts = prices && gParams.on(QStringLiteral("cs_jhzk"));
        m_basket->setColumnVisible(QStringLiteral("ts_dzl"), discounts);
        m_basket->setColumnVisible(QStringLiteral("g_sj"), discounts);
        m_basket->setColumnEditable(QStringLiteral("ts_dj"), gParams.on(QStringLiteral("cs_xgdj")));
        m_basket->applyFormat(QStringLiteral("g_sj"), setMoneyColumnFormat);
    }
    const QString possk = gParams.value(QStringLiteral("cs_possk"));
    // The remarks column is hidden only for the values "0" and "False". An empty value leaves it
    // shown.
    m_basket->setColumnVisible(QStringLiteral("t_ph"), possk != QLatin1String("0") && possk != QLatin1String("False"));
    m_goods->applyFormat(QStringLiteral("g_jj"), setMoneyColumnFormat);
    m_goods->applyFormat(QStringLiteral("kc_sl"), setQtyColumnFormat);
    m_basket->applyFormat(QStringList{QStringLiteral("ts_dj"), QStringLiteral("ts_zje")}, setMoneyColumnFormat);
    m_basket->applyFormat(QStringLiteral("ts_zje"), setMoneyFooterFormat);
    m_basket->applyFormat(QStringLiteral("ts_sl"), setQtyColumnFormat);
    m_basket->applyFormat(QStringLiteral("ts_sl"), setQtyFooterFormat);
    // the third step names what the basket lets the clerk change: its price column as captioned
    // for this kind (进价, 单价, 价格, 成本价), or the quantity alone where no price is shown
    QString third = m_options.stepThree;
    if (third.isEmpty()) {
        const TGrid::Column* price = m_basket->column(QStringLiteral("ts_dj"));
        // The third step names the basket's price column by its current caption, or only the
        // quantity when that column is hidden.
        third = price && m_basket->isColumnVisible(QStringLiteral("ts_dj"))
                    ? QStringLiteral("修改%1和数量").arg(price->caption)
                    : QStringLiteral("修改数量");
    }
    m_hint->setText(m_options.hint.isEmpty()
                        ? QStringLiteral("第一步：查找商品\n第二步：选中商品，加入所选商品\n第三步：%1\n第四步：确定(F5)").arg(third)
                        : m_options.hint);
    {
        // Blocking the tab bar's signals keeps the reset to the first tab from loading goods. The
        // loads below then run once, in order.
        const QSignalBlocker b(m_goodsTabs);
        m_goodsTabs->setCurrentIndex(0);
        m_classPages->hide();
    }
    // Tree first, because the goods filter may read its current item. The basket is emptied on
    // every opening before it is shown.
    loadTree();
    reloadGoods();
    emptyBasket();
    reloadBasket();
}

void TGoodsPicker::loadTree()
{
    // The blocker covers the whole rebuild, including the selection of the first leaf, so no goods
    // reload fires midway.
    const QSignalBlocker b(m_tree);
    m_tree->clear();
    m_classList->clear();
    QHash<int, QTreeWidgetItem*> items;
    const QList<TGoodsClassRow> rows = loadGoodsClasses();
    for (const TGoodsClassRow& r : rows) {
        if (r.isRoot())
            continue;
        // Parents are looked up by key among the items made so far. A class whose parent is a
        // skipped root, or comes later in the list, becomes a top-level item.
        QTreeWidgetItem* parent = items.value(r.gc_pid);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, r.gc_name);
        item->setData(0, Qt::UserRole, r.gc_sn);
        items.insert(r.gc_key, item);
        auto* flat = new QListWidgetItem(r.gc_name, m_classList);
        flat->setData(Qt::UserRole, r.gc_sn);
    }
    QStyle* st = QApplication::style();
    QTreeWidgetItem* firstLeaf = nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        // Items without children get a file icon and the others a folder icon. The first leaf in
        // tree order becomes current.
        const bool leaf = (*it)->childCount() == 0;
        (*it)->setIcon(0, st->standardIcon(leaf ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
        if (leaf && !firstLeaf)
            firstLeaf = *it;
    }
    m_tree->expandAll();
    if (firstLeaf)
        m_tree->setCurrentItem(firstLeaf);
}

QString TGoodsPicker::currentCategory() const
{
    // On the first tab the empty string means no category filter.
    if (m_goodsTabs->currentIndex() != 1)
        return QString();
    const QTreeWidgetItem* item = m_tree->currentItem();
    // a list tab without a chosen category shows nothing rather than everything
    return item ? item->data(0, Qt::UserRole).toString() : QStringLiteral("\x01");
}

void TGoodsPicker::reloadGoods()
{
    // Stopping the timer keeps a pending pause from loading the same text a second time.
    m_searchPause->stop();
    const QString search = m_search->text().trimmed().toUpper();
    const bool only = m_partnerOnly->isChecked();
    const QString category = currentCategory();
    const QString sort = m_sortField;
    const bool desc = m_sortDesc;
    // The count comes first. It sets the model's total and the footer's goods count.
    const int total = goodsCount(search, only, category);
    // The filter values are captured by copy. Pages fetched later while scrolling use the same
    // filter, even if the search box changes meanwhile.
    m_goodsModel->setSource([this, search, only, category, sort, desc](int offset, int limit) {
        return goodsPage(search, only, category, sort, desc, offset, limit);
    }, total, m_options.pageSize);
    m_goods->setModel(m_goodsModel);
    m_goods->setFooterValue(QStringLiteral("g_name"), QString::number(total));
}

void TGoodsPicker::reloadBasket()
{
    // A fresh query is built for every reload, and the grid is given it in place of the old one.
    TSharedQuery* q = F_DataModule()->query(basketQuery());
    openBasket(q);
    m_basket->setModel(q);
}

bool TGoodsPicker::searchPending() const
{
    return m_searchPause->isActive();
}

void TGoodsPicker::btnAddSelectedClick()
{
    // the goods chosen are those of the text typed, not of the list before the pause
    if (m_searchPause->isActive())
        reloadGoods();
    if (m_goods->rowCount() == 0)
        return;
    const QList<int> rows = m_goods->selectedRows();
    // The 300-row cap applies only when the batchLimit option is set.
    if (m_options.batchLimit && rows.size() > 300) {
        showMsg(QStringLiteral("批量添加不能超过300行！"));
        return;
    }
    // Two or more rows go straight into the basket. When the default-quantity box is hidden they
    // are added at quantity 1.
    if (rows.size() >= 2) {
        if (m_options.defaultQty && m_defaultQty->value() <= 0) {
            showMsg(QStringLiteral("默认添加数量必须大于0！"));
            return;
        }
        QStringList goods;
        for (int r : rows)
            goods << m_goods->text(r, m_keyField);
        const TDocOutcome out = addDirect(goods, m_options.defaultQty ? m_defaultQty->value() : 1);
        if (out.refusedWithMessage())
            showMsg(out.message);
        reloadBasket();
        readySearch();
        return;
    }
    // With no selection, the current row is used. An empty key or a declined duplicate adds
    // nothing.
    const QString goods = m_goods->text(rows.value(0, m_goods->currentRow()), m_keyField);
    if (goods.isEmpty() || !confirmDuplicate(goods))
        return;
    // Id 0 opens the line dialog for a new line, where btnModifyClick passes the id of an existing
    // basket row.
    runLineDialog(goods, 0);
    reloadBasket();
    readySearch();
}

void TGoodsPicker::readySearch()
{
    m_search->setFocus();
    m_search->selectAll();
}

void TGoodsPicker::btnModifyClick()
{
    if (m_basket->rowCount() == 0)
        return;
    const qint64 id = m_basket->currentValue(QStringLiteral("id")).toLongLong();
    runLineDialog(m_basket->currentText(QStringLiteral("g_sn")), id);
    reloadBasket();
    // The reload replaces the rows, so the cursor is placed back on the edited line by its id.
    m_basket->locate(QStringLiteral("id"), QString::number(id));
}

void TGoodsPicker::btnDeleteClick()
{
    if (m_basket->rowCount() == 0)
        return;
    const TDocOutcome r = deleteBasketRow(m_basket->currentValue(QStringLiteral("id")).toLongLong());
    if (r.refusedWithMessage())
        showMsg(r.message);
    reloadBasket();
}

void TGoodsPicker::btnDeleteAllClick()
{
    if (m_basket->rowCount() == 0)
        return;
    const TDocOutcome r = clearBasket();
    if (r.refusedWithMessage())
        showMsg(r.message);
    reloadBasket();
}

void TGoodsPicker::btnCommitClick()
{
    const TDocOutcome r = commit();
    if (r.refusedWithMessage()) {
        showMsg(r.message);
        // A refusal that is not stale keeps the picker open with the basket intact, so the clerk
        // can correct it.
        if (!r.stale)
            return;
        // The document the basket was meant for was audited or deleted meanwhile: no 确定 will take
        // the basket now, so it goes and the picker closes.
        emptyBasket();
        // m_closing is set before reject or accept. done() then closes at once instead of asking
        // about the basket again.
        m_closing = true;
        reject();
        return;
    }
    m_closing = true;
    accept();
}

void TGoodsPicker::done(int r)
{
    // Closing with goods in the basket asks whether they go into the document.
    if (!m_closing && basketCount() > 0) {
        switch (askYesNoCancel(m_options.closeQuestion)) {
        case TAnswer::Yes:
            // Yes commits. On success, commit closes through accept with m_closing set; on a plain
            // refusal the dialog stays open.
            btnCommitClick();
            return;
        case TAnswer::No:
            emptyBasket();
            break;
        case TAnswer::Cancel:
            // Cancel keeps the dialog open with the basket unchanged.
            return;
        }
    }
    m_closing = true;
    QDialog::done(r);
}

void TGoodsPicker::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Side by side the two lists need a wide screen; on a smaller one the basket goes under the
    // goods list, so both show their columns whole (a 1024×768 screen cut codes, prices and stock).
    // the search panel as narrow as its widest control allows
    QWidget* left = m_search->parentWidget();
    // The panel takes the width of its widest control, at least 150, plus the layout's side
    // margins.
    left->setFixedWidth(qMax(150, qMax(m_partnerOnly->sizeHint().width(), m_newGoodsButton->sizeHint().width()))
                        + left->layout()->contentsMargins().left() + left->layout()->contentsMargins().right());
    const bool wide = width() > 1300;
    m_split->setOrientation(wide ? Qt::Horizontal : Qt::Vertical);
    if (wide)
        m_split->setSizes({width() / 2 + 100 - m_search->parentWidget()->width(), width() / 2 - 100});
    else
        m_split->setSizes({m_split->height() * 3 / 5, m_split->height() * 2 / 5});
}

void TGoodsPicker::openBasket(TSharedQuery* q)
{
    ::openBasket(q);
}

TDocOutcome TGoodsPicker::deleteBasketRow(qint64 rowId)
{
    return ::deleteBasketRow(rowId);
}

TDocOutcome TGoodsPicker::clearBasket()
{
    return ::clearBasket();
}

int TGoodsPicker::basketCount()
{
    return basketRowCount();
}

void TGoodsPicker::emptyBasket()
{
    clearTempspxf();
}

void TGoodsPicker::closeEvent(QCloseEvent* e)
{
    // The close button is routed through done(). This way it asks about a filled basket like any
    // other way out.
    e->ignore();
    done(QDialog::Rejected);
}

QList<QVariantList> TGoodsPicker::goodsPickPage(TGoodsPickFilter f, const QString& sortField, bool desc, int offset,
                                                int limit, QVariant (*price)(const TGoodsPickRow& r))
{
    // The filter is a copy, so setting its sort leaves the caller's filter untouched.
    f.sortField = sortField;
    f.sortDescending = desc;
    QList<QVariantList> out;
    for (const TGoodsPickRow& r : inboundGoodsPage(f, offset, limit))
        out << QVariantList{r.g_sn, r.g_name, r.dw_name, r.gg_name, r.color_name, price(r), r.g_kc, r.g_sptm};
    return out;
}
