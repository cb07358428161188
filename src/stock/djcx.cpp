#include "stock/djcx.h"

#include "core/reports/stockquery.h"
#include "forms/daterange.h"
#include "forms/statsdatebar.h"
#include "forms/docprint.h"
#include "widgets/dateedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

TListSpec djcxSpec()
{
    using K = TGrid::ColumnKind;
    using F = TGrid::FooterKind;
    TListSpec s;
    s.objectName = QStringLiteral("F_Djcx");
    s.caption = QStringLiteral("单据查询");
    s.size = {900, 620};
    s.gridName = QStringLiteral("cxGrid1View");
    s.columns = {
        {QStringLiteral("djh"), QStringLiteral("单据号"), 130, K::Text, nullptr, F::Text, QStringLiteral("单据合计：")},
        {QStringLiteral("rq"), QStringLiteral("开单日期"), 90, K::Text, nullptr, F::Count},
        {QStringLiteral("zflx"), QStringLiteral("单据类型"), 90},
        {QStringLiteral("ghskh"), QStringLiteral("供货商/客户"), 150},
        {QStringLiteral("yfje"), QStringLiteral("应付金额"), 80, K::Number, setMoneyColumnFormat},
        {QStringLiteral("sfje"), QStringLiteral("实付金额"), 80, K::Number, setMoneyColumnFormat},
        {QStringLiteral("dnote"), QStringLiteral("备注"), 160},
        {QStringLiteral("a_name"), QStringLiteral("a_name"), 60, K::Text, nullptr, F::None, {}, true},
        {QStringLiteral("dsort"), QStringLiteral("dsort"), 40, K::Number, nullptr, F::None, {}, true},
    };
    s.buttons = {
        {QStringLiteral("btnChakan2"), QStringLiteral("查看单据")},
        {QStringLiteral("btn_Exit3"), QStringLiteral("退出"), TListButton::Role::Exit},
    };
    return s;
}

} // namespace

TF_Djcx::TF_Djcx(QWidget* parent) : TListWindow(djcxSpec(), parent)
{
    const TDateRangeBar range = makeStatsDateBar(this, [this] { btnSearch3Click(); });
    tdate1 = range.from;
    tdate2 = range.to;
    m_dateMenu = range.menu;
    tname = namedEdit(this, QStringLiteral("tname"), 50);
    tname->setToolTip(QStringLiteral("回车键开始查询"));
    tname->setMinimumWidth(140);
    filterTypedChars(tname);
    QPushButton* btnSearch3 = namedButton(this, QStringLiteral("btnSearch3"), QStringLiteral("查询(F2)"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("输入单据号或备注信息进行查询："), this));
    row->addWidget(tname, 1);
    row->addSpacing(10);
    row->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    row->addWidget(tdate1);
    row->addWidget(new QLabel(QStringLiteral("至"), this));
    row->addWidget(tdate2);
    row->addWidget(range.menuButton);
    row->addWidget(btnSearch3);
    m_root->insertLayout(1, row);
    auto* note = new QLabel(QStringLiteral("说明：查询系统中所有与库存操作有关的单据，如采购入库、采购退货、商品销售、顾客退货、"
                                           "生产入库、次品返工及部门领用等单据。"),
                            this);
    note->setWordWrap(true);
    m_root->insertWidget(2, note);

    // the lines of the selected document below the list
    m_linesPanel = new QWidget(this);
    m_linesLabel = new QLabel(m_linesPanel);
    m_linesLabel->setObjectName(QStringLiteral("lblDetail"));
    Q_Djcx2 = new TPagedQuery(this);
    cxGrid2View = new TGrid(m_linesPanel);
    cxGrid2View->setObjectName(QStringLiteral("cxGrid2View"));
    cxGrid2View->setReadOnly(true);
    cxGrid2View->setAutoColumnWidths(true);
    cxGrid2View->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
    cxGrid2View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    cxGrid2View->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    cxGrid2View->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    cxGrid2View->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    cxGrid2View->addColumn(QStringLiteral("sl"), QStringLiteral("数量"), 70, TGrid::ColumnKind::Number);
    cxGrid2View->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Count, kRowCountCaption);
    cxGrid2View->setFooter(QStringLiteral("sl"), TGrid::FooterKind::Sum);
    cxGrid2View->setModel(Q_Djcx2);
    auto* lines = new QVBoxLayout(m_linesPanel);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(m_linesLabel);
    lines->addWidget(cxGrid2View, 1);
    m_root->addWidget(m_linesPanel);

    setQuery([this] {
        m_searchFrom = tdate1->date().toString(QStringLiteral("yyyy-MM-dd"));
        m_searchTo = tdate2->date().toString(QStringLiteral("yyyy-MM-dd"));
        m_searchKey = tname->text();
        return documentQueryList(m_searchFrom, m_searchTo, m_searchKey);
    });
    // The list holds the rows its search gathered: a change notice of the documents gathers the
    // same search again, in the order shown, on the row the user was on.
    connect(TChangeNotices::instance(), &TChangeNotices::tablesChanged, this, [this](const QStringList& tables) {
        if (!list()->isActive() || !noticeConcerns(tables, documentQueryTables()))
            return;
        const QList<TSortKey> order = list()->effectiveOrder();
        list()->gatherSelect([this] { return documentQueryList(m_searchFrom, m_searchTo, m_searchKey); });
        list()->setOrder(order);
    });
    connect(btnSearch3, &QPushButton::clicked, this, &TF_Djcx::btnSearch3Click);
    connect(button(QStringLiteral("btnChakan2")), &QAbstractButton::clicked, this, &TF_Djcx::btnChakan2Click);
    connect(grid(), &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            btnChakan2Click();
    });
    connect(grid(), &TGrid::currentRowChanged, this, [this] { showLines(); });
    TKeyPreview::of(this)->bind(Qt::Key_F2, btnSearch3);
}

TF_Djcx::~TF_Djcx()
{
    cxGrid2View->setModel(nullptr);
}

void TF_Djcx::formActivate()
{
    const QDate today = QDate::currentDate();
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    tname->clear();
    cxGrid2View->applyFormat(QStringLiteral("sl"), setQtyColumnFormat);
    cxGrid2View->applyFormat(QStringLiteral("sl"), setQtyFooterFormat);
    TListWindow::formActivate();
    showLines();
    grid()->setFocus();
}

void TF_Djcx::btnSearch3Click()
{
    {
        // The lines are those of the search's first document: not read for the row the cleared
        // filter lands on meanwhile, where a failed reading would stop the search itself.
        const QSignalBlocker linesWait(grid());
        grid()->clearFilter();
    }
    reread();
    showLines();
    grid()->setFocus();
}

void TF_Djcx::showLines()
{
    const QString number = currentText(QStringLiteral("djh"));
    if (number.isEmpty()) {
        // the lines of documents that could not be read were not read either
        if (list()->readFailed())
            Q_Djcx2->markNotRead();
        else
            Q_Djcx2->close();
        m_linesLabel->clear();
        return;
    }
    m_linesLabel->setText(QStringLiteral("单据") + number + QStringLiteral("的详细内容："));
    Q_Djcx2->setSelect(documentQueryLines(number));
    Q_Djcx2->open();
}

void TF_Djcx::btnChakan2Click()
{
    if (rowCount() == 0 || grid()->currentRow() < 0)
        return;
    runDocPrintJob(documentQueryPrintJob(currentText(QStringLiteral("djh"))), TPrintMode::Preview, this);
}

void TF_Djcx::resizeEvent(QResizeEvent* e)
{
    TListWindow::resizeEvent(e);
    // the lines take 245 up to a window of 650, then half of what the list leaves
    const int h = height() <= 650 ? 245 : (height() - 260) / 2;
    m_linesPanel->setFixedHeight(h);
}
