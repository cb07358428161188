/*
 * A reminder dialog with two tabs: goods below their minimum stock and customers' receivables.
 * Three paged queries feed three read-only grids, one per tab plus the customer picker panel over
 * the receivables. Each programmatic show runs formActivate, which applies formats and reads the
 * low-stock list. It also adds or removes the receivables tab according to right wlzk 3, loads the
 * customers, and may switch to receivables. A customer picked in the panel is stored in
 * gHandOff.kh_sn, and btnSearch2Click reads that shared slot rather than the typed name. F2 and
 * Esc are routed by the current tab and by whether the panel is visible.
 */
#include "stock/kcbj.h"

#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "core/reports/stockquery.h"
#include "forms/docprint.h"
#include "forms/formkit.h"
#include "forms/partnerpanel.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"
#include "widgets/smallbutton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sorting uses requery mode, so clicking a header reads the rows again rather than sorting only
// the loaded page.
TGrid* listGrid(QWidget* parent, const QString& name, TPagedQuery* rows)
{
    auto* g = new TGrid(parent);
    g->setObjectName(name);
    g->setReadOnly(true);
    g->setAutoColumnWidths(true);
    g->setSortMode(TGrid::SortMode::Requery);
    g->setModel(rows);
    return g;
}

// The buttons stand at the left, and the stretch after them takes up the rest of the row.
QHBoxLayout* buttonRow(const QList<QPushButton*>& buttons)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons) {
        b->setMinimumWidth(kButtonMinWidth);
        row->addWidget(b);
    }
    row->addStretch();
    return row;
}

// After opening, the first row becomes current when there is one, so keyboard use and the footers
// start on a row.
void openList(TPagedQuery* rows, TGrid* grid, const TSelect& select)
{
    rows->setSelect(select);
    rows->open();
    if (grid->rowCount() > 0)
        grid->setCurrentRow(0);
}

} // namespace

TF_Kcbj::TF_Kcbj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Kcbj"));
    setWindowTitle(QStringLiteral("今日事件提醒"));
    resize(860, 540);
    // The queries are children of the dialog and are created before any grid.
    Q_Kcbj = new TPagedQuery(this);
    Q_Sjtx1 = new TPagedQuery(this);
    Q_Khxx = new TPagedQuery(this);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("RzPageControl1"));

    // goods below their minimum stock
    m_goodsTab = new QWidget(m_tabs);
    m_goodsTab->setObjectName(QStringLiteral("TabSheet1"));
    tkey = namedEdit(m_goodsTab, QStringLiteral("tkey"), 50);
    filterTypedChars(tkey);
    QPushButton* btnSearch1 = namedButton(m_goodsTab, QStringLiteral("btnSearch1"), QStringLiteral("查询(F2)"));
    QPushButton* btnPrin = namedButton(m_goodsTab, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    QPushButton* btnExport1 = namedButton(m_goodsTab, QStringLiteral("btn_Export1"), QStringLiteral("导出"));
    QPushButton* btnExit1 = namedButton(m_goodsTab, QStringLiteral("btn_Exit1"), QStringLiteral("退出"));
    auto* goodsSearch = new QHBoxLayout;
    goodsSearch->addWidget(new QLabel(QStringLiteral("输入商品相关信息进行查询："), m_goodsTab));
    goodsSearch->addWidget(tkey, 1);
    goodsSearch->addWidget(btnSearch1);
    cxGrid3View = listGrid(m_goodsTab, QStringLiteral("cxGrid3View"), Q_Kcbj);
    cxGrid3View->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
    cxGrid3View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    cxGrid3View->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    cxGrid3View->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    cxGrid3View->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    cxGrid3View->addColumn(QStringLiteral("kc"), QStringLiteral("当前库存"), 80, TGrid::ColumnKind::Number);
    cxGrid3View->addColumn(QStringLiteral("g_zdkc"), QStringLiteral("最低库存"), 80, TGrid::ColumnKind::Number);
    cxGrid3View->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Count, kRowCountCaption);
    auto* goods = new QVBoxLayout(m_goodsTab);
    goods->addLayout(buttonRow({btnPrin, btnExport1, btnExit1}));
    goods->addLayout(goodsSearch);
    goods->addWidget(cxGrid3View, 1);
    m_tabs->addTab(m_goodsTab, QStringLiteral("商品库存量报警"));

    // customers who still owe
    m_receivablesTab = new QWidget(m_tabs);
    m_receivablesTab->setObjectName(QStringLiteral("TabSheet2"));
    tKhName = namedEdit(m_receivablesTab, QStringLiteral("tKhName"), 50);
    tKhName->setToolTip(QStringLiteral("回车键开始查询"));
    btnKhSele = new QToolButton(m_receivablesTab);
    btnKhSele->setObjectName(QStringLiteral("btnKhSele"));
    btnKhSele->setText(QString::fromUtf8(kBrowseSign));
    QPushButton* btnSearch2 = namedButton(m_receivablesTab, QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"));
    QPushButton* btnExport2 = namedButton(m_receivablesTab, QStringLiteral("btn_Export2"), QStringLiteral("导出"));
    QPushButton* btnExit2 = namedButton(m_receivablesTab, QStringLiteral("btn_Exit2"), QStringLiteral("退出"));
    auto* khSearch = new QHBoxLayout;
    khSearch->addWidget(new QLabel(QStringLiteral("客户名称："), m_receivablesTab));
    khSearch->addWidget(tKhName, 1);
    khSearch->addWidget(btnKhSele);
    khSearch->addWidget(btnSearch2);
    cxGrid1View = listGrid(m_receivablesTab, QStringLiteral("cxGrid1View"), Q_Sjtx1);
    cxGrid1View->addColumn(QStringLiteral("kh_name"), QStringLiteral("客户名称"), 150);
    cxGrid1View->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
    cxGrid1View->addColumn(QStringLiteral("k_rq"), QStringLiteral("开单日期"), 85);
    cxGrid1View->addColumn(QStringLiteral("k_ljje"), QStringLiteral("欠款金额"), 85, TGrid::ColumnKind::Number);
    cxGrid1View->addColumn(QStringLiteral("k_fkfs"), QStringLiteral("收款方式"), 80);
    cxGrid1View->addColumn(QStringLiteral("k_djtxt"), QStringLiteral("单据类型"), 90);
    cxGrid1View->addColumn(QStringLiteral("k_note"), QStringLiteral("备注"), 120);
    cxGrid1View->addColumn(QStringLiteral("id"), QStringLiteral("id"));
    cxGrid1View->setColumnVisible(QStringLiteral("id"), false);
    cxGrid1View->setFooter(QStringLiteral("kh_name"), TGrid::FooterKind::Count, kRowCountCaption);
    cxGrid1View->setFooter(QStringLiteral("k_ljje"), TGrid::FooterKind::Sum);
    auto* receivables = new QVBoxLayout(m_receivablesTab);
    receivables->addLayout(buttonRow({btnExport2, btnExit2}));
    receivables->addLayout(khSearch);
    receivables->addWidget(cxGrid1View, 1);
    m_tabs->addTab(m_receivablesTab, QStringLiteral("我方收款提醒"));

    // the customer panel floats over the receivables below the customer box
    RzPanelKh = new TPartnerPanel(this, tKhName,
                                  {QStringLiteral("RzPanelKh"), QStringLiteral("cxGridKh"), QStringLiteral("btnKhOK"),
                                   QStringLiteral("btnKhExit")},
                                  {240, 140});
    // Typed text in the name box is matched against the name, the kh_jm field and the number.
    RzPanelKh->setFilterFields({QStringLiteral("kh_name"), QStringLiteral("kh_jm"), QStringLiteral("kh_sn")});
    RzPanelKh->setEnterSearches(true);
    cxGridKh = RzPanelKh->grid();
    cxGridKh->addColumn(QStringLiteral("kh_sn"), QStringLiteral("编号"), 70);
    cxGridKh->addColumn(QStringLiteral("kh_name"), QStringLiteral("客户名称"), 160);
    cxGridKh->addColumn(QStringLiteral("kh_lxr"), QStringLiteral("联系人"), 70);
    cxGridKh->addColumn(QStringLiteral("kh_tele"), QStringLiteral("联系电话"), 100);
    cxGridKh->addColumn(QStringLiteral("kh_address"), QStringLiteral("联系地址"), 160);
    cxGridKh->addColumn(QStringLiteral("kh_jm"), QStringLiteral("kh_jm"));
    cxGridKh->setColumnVisible(QStringLiteral("kh_jm"), false);
    cxGridKh->setModel(Q_Khxx);
    // "查询全部客户" at the left of the panel's buttons
    QPushButton* btnAllKh = namedButton(RzPanelKh, QStringLiteral("btnAllKh"), QStringLiteral("查询全部客户"));
    // This assumes item 1 of the panel's layout is its button row and that it is a QBoxLayout. If
    // the panel's layout changes, the cast no longer holds.
    static_cast<QBoxLayout*>(RzPanelKh->layout()->itemAt(1)->layout())->insertWidget(0, btnAllKh);

    auto* root = new QVBoxLayout(this);
    root->addWidget(m_tabs);

    connect(btnSearch1, &QPushButton::clicked, this, &TF_Kcbj::btnSearch1Click);
    connect(btnPrin, &QPushButton::clicked, this, &TF_Kcbj::btn_PrinClick);
    connect(btnExport1, &QPushButton::clicked, this, &TF_Kcbj::btn_Export1Click);
    connect(btnExit1, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSearch2, &QPushButton::clicked, this, &TF_Kcbj::btnSearch2Click);
    connect(btnExport2, &QPushButton::clicked, this, &TF_Kcbj::btn_Export2Click);
    connect(btnExit2, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnKhSele, &QToolButton::clicked, this, &TF_Kcbj::btnKhSeleClick);
    bindChooserKey(tKhName, btnKhSele);
    connect(btnAllKh, &QPushButton::clicked, this, &TF_Kcbj::btnAllKhClick);
    connect(RzPanelKh, &TPartnerPanel::chosen, this, &TF_Kcbj::btnKhOKClick);
    connect(tKhName, &QLineEdit::returnPressed, this, &TF_Kcbj::btnSearch2Click);
    // Each time the receivables tab is entered, the name is cleared and the list is read without a
    // customer filter.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_tabs->widget(index) != m_receivablesTab)
            return;
        tKhName->clear();
        btnSearch2Click();
    });

    TKeyPreview* keys = TKeyPreview::of(this);
    keys->bind(Qt::Key_F2, [this] { f2Pressed(); });
    keys->bind(Qt::Key_F5, RzPanelKh->okButton()); // only while the panel shows
    keys->bind(Qt::Key_Escape, [this] { escPressed(); });
    setEnterKey(this, TEnterKey::Ignore);
}

// The queries were created before the grids, so as children they are destroyed first. Detaching
// the models here means no grid still points at a deleted query.
TF_Kcbj::~TF_Kcbj()
{
    cxGrid3View->setModel(nullptr);
    cxGrid1View->setModel(nullptr);
    cxGridKh->setModel(nullptr);
}

// Shows that come from the window system, such as restoring from minimized, are spontaneous. They
// do not rerun formActivate, so the tab and lists are not reset.
void TF_Kcbj::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        formActivate();
    QDialog::showEvent(e);
}

void TF_Kcbj::formActivate()
{
    applyFormFont(this);
    tkey->clear();
    const QString ys = gParams.value(QStringLiteral("cs_ys"));
    // The colour column hides only when cs_ys is exactly "0" or "False"; any other value,
    // including an empty one, shows it.
    cxGrid3View->setColumnVisible(QStringLiteral("color_name"), ys != QLatin1String("0") && ys != QLatin1String("False"));
    cxGrid3View->applyFormat({QStringLiteral("kc"), QStringLiteral("g_zdkc")}, setQtyColumnFormat);
    cxGrid1View->applyFormat(QStringLiteral("k_ljje"), setMoneyColumnFormat);
    cxGrid1View->applyFormat(QStringLiteral("k_ljje"), setMoneyFooterFormat);
    btnSearch1Click();
    // The tab is put back or taken away each time to match the right; when re-added, it goes to
    // the end.
    const bool receivables = checkRight(QStringLiteral("wlzk"), 3);
    const int at = m_tabs->indexOf(m_receivablesTab);
    if (receivables && at < 0)
        m_tabs->addTab(m_receivablesTab, QStringLiteral("我方收款提醒"));
    else if (!receivables && at >= 0)
        m_tabs->removeTab(at);
    // If receivables was the current tab, switching to goods still fires currentChanged, but the
    // handler returns early for that tab.
    m_tabs->setCurrentWidget(m_goodsTab);
    RzPanelKh->hide();
    openList(Q_Khxx, cxGridKh, reminderCustomerList());
    // the goods come first; with none below their minimum the window opens on the customers
    // who owe, when there are any
    if (cxGrid3View->rowCount() == 0 && receivables) {
        tKhName->clear();
        btnSearch2Click();
        // The window switches only when there is something to show; otherwise it stays on the
        // empty goods tab.
        if (cxGrid1View->rowCount() > 0) {
            const QSignalBlocker listed(m_tabs); // the list is read already
            m_tabs->setCurrentWidget(m_receivablesTab);
            cxGrid1View->setFocus();
        }
    }
}

void TF_Kcbj::btnSearch1Click()
{
    // Any filter typed into the grid is cleared so it cannot hide rows of the fresh result.
    cxGrid3View->clearFilter();
    openList(Q_Kcbj, cxGrid3View, lowStockList(tkey->text()));
    cxGrid3View->setFocus();
}

void TF_Kcbj::btnSearch2Click()
{
    RzPanelKh->hide();
    const QString c = tKhName->text().trimmed();
    // a name typed without choosing from the panel stands for the customer chosen before (none
    // at first, which lists nobody)
    std::optional<QString> customer;
    // For example, after choosing customer A from the panel, typing any other name and pressing
    // Enter still lists A's receivables. An empty name or kAllCustomers passes no customer at all.
    if (!c.isEmpty() && c != kAllCustomers)
        customer = gHandOff.kh_sn;
    openList(Q_Sjtx1, cxGrid1View, receivableReminderList(customer));
}

void TF_Kcbj::btn_PrinClick()
{
    // Previews the low-stock grid's rows under the report name kcbjb.
    previewGridList(QStringLiteral("kcbjb"), cxGrid3View, {}, this);
}

void TF_Kcbj::btn_Export1Click()
{
    // An unread list cannot be exported, and an empty one is skipped silently. Cancelling the file
    // choice, or getting an empty path, stops before anything is written.
    if (cxGrid3View->listNotRead()) {
        showMsg(kNotReadNoExport);
        return;
    }
    if (cxGrid3View->rowCount() == 0)
        return;
    const TFileChoice f = chooseSaveFile(this, QString(), exportStartPath(this, QStringLiteral("xls")));
    if (!f.accepted || f.path.isEmpty())
        return;
    QString error;
    if (cxGrid3View->exportTo(f.path, false, &error))
        exportWritten(f.path);
    else
        showMsg(error);
}

void TF_Kcbj::btn_Export2Click()
{
    cxGrid1View->exportToExcel();
}

bool TF_Kcbj::customerPanelShown() const
{
    return RzPanelKh->isVisible();
}

void TF_Kcbj::tKhNameKeyUp()
{
    RzPanelKh->narrow();
}

// The panel's grid filter is cleared first so the full customer list is offered.
void TF_Kcbj::btnKhSeleClick()
{
    cxGridKh->clearFilter();
    RzPanelKh->choose();
}

void TF_Kcbj::btnKhOKClick()
{
    // Without a current customer row the choice is ignored, and the panel stays open.
    if (cxGridKh->currentRow() < 0)
        return;
    // The number goes into the shared hand-off slot, which btnSearch2Click reads as the customer.
    // It stays set after the window closes.
    gHandOff.kh_sn = cxGridKh->currentText(QStringLiteral("kh_sn"));
    tKhName->setText(cxGridKh->currentText(QStringLiteral("kh_name")));
    RzPanelKh->hide();
    btnSearch2Click();
}

// Clearing both the name and the stored number makes the next read pass no customer filter.
void TF_Kcbj::btnAllKhClick()
{
    tKhName->clear();
    gHandOff.kh_sn.clear();
    RzPanelKh->hide();
    btnSearch2Click();
}

void TF_Kcbj::btnKhExitClick()
{
    RzPanelKh->hide();
}

// Esc closes the customer panel first, and only closes the window when the panel is not showing.
void TF_Kcbj::escPressed()
{
    if (RzPanelKh->isVisible())
        btnKhExitClick();
    else
        close();
}

// F2 reruns whichever search belongs to the current tab.
void TF_Kcbj::f2Pressed()
{
    if (m_tabs->currentWidget() == m_receivablesTab)
        btnSearch2Click();
    else
        btnSearch1Click();
}
