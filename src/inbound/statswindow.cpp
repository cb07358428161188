#include "inbound/statswindow.h"

#include "core/dbo.h"
#include "core/paths.h"
#include "core/session.h"
#include "forms/docprint.h"
#include "forms/formkit.h"
#include "platform/report/report.h"
#include "widgets/smallbutton.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

int columnWidth(const QString& field)
{
    // in proportion: the grid stretches them to its width
    static const QHash<QString, int> widths{
        {QStringLiteral("gl_djh"), 135},  {QStringLiteral("gl_kdrq"), 90},  {QStringLiteral("ghs_name"), 130},
        {QStringLiteral("g_sn"), 80},     {QStringLiteral("g_name"), 130},  {QStringLiteral("gl_dj"), 70},
        {QStringLiteral("gl_sl"), 60},    {QStringLiteral("gl_zje"), 80},   {QStringLiteral("dw_name"), 45},
        {QStringLiteral("gg_name"), 80},  {QStringLiteral("color_name"), 50}, {QStringLiteral("t_ph"), 80},
        {QStringLiteral("gl_note"), 100}};
    return widths.value(field, 80);
}

// A button as wide as its sign: the skins' padding and the form font decide, not a fixed width.
QToolButton* smallButton(QWidget* parent, const QString& objectName, const QString& sign)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(sign);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return b;
}

QString dayText(const TDateEdit* d)
{
    return d->date().toString(kDateFormat);
}

// The names of the partner panel: suppliers and departments, or for the outbound kinds customers
// and departments.
struct PartnerNames
{
    QString label, panel, grid, ok, exit, query, prefix, nameCaption;
};

PartnerNames partnerNames(TStatsKind kind)
{
    if (statsListsCustomers(kind))
        return {QStringLiteral("客户/部门："), QStringLiteral("RzPanelKh"), QStringLiteral("cxGridKh"),
                QStringLiteral("btnKhOK"), QStringLiteral("btnKhExit"), QStringLiteral("Q_Khxx"), QStringLiteral("kh_"),
                QStringLiteral("客户名称")};
    return {QStringLiteral("供货商/部门："), QStringLiteral("RzPanel_Ghs"), QStringLiteral("cxGridGhs"),
            QStringLiteral("btnGhs2OK"), QStringLiteral("btnGhs2Exit"), QStringLiteral("Q_Ghsxx"), QStringLiteral("ghs_"),
            QStringLiteral("供货商名称")};
}

} // namespace

TStatsWindow::TStatsWindow(const TStatsWindowConfig& config, QWidget* parent) : QDialog(parent), m_config(config)
{
    setObjectName(config.objectName);
    setWindowTitle(config.caption);
    resize(1000, 600);

    // top row: the kind filter, the document, print, export, exit
    btn_GuoLv = new QToolButton(this);
    btn_GuoLv->setObjectName(QStringLiteral("btn_GuoLv"));
    btn_GuoLv->setText(QStringLiteral("数据过滤"));
    btn_GuoLv->setPopupMode(QToolButton::InstantPopup);
    btn_GuoLv->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btn_GuoLv->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    btn_GuoLv->setMinimumWidth(kButtonMinWidth);
    PopupMenu_Filter = new QMenu(btn_GuoLv);
    PopupMenu_Filter->setObjectName(QStringLiteral("PopupMenu_Filter"));
    const QStringList kinds = statsKindFilterCaptions(config.kind);
    for (int i = 0; i < kinds.size(); ++i)
        PopupMenu_Filter->addAction(kinds[i], this, [this, i] { filterPopUpMenu(i); });
    btn_GuoLv->setMenu(PopupMenu_Filter);
    btn_ChaKan = namedButton(this, QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"));
    btn_Prin = namedButton(this, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    btn_Export = namedButton(this, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    btn_Exit = namedButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    auto* top = new QHBoxLayout;
    top->addWidget(btn_GuoLv);
    for (QPushButton* b : {btn_ChaKan, btn_Prin, btn_Export, btn_Exit}) {
        b->setMinimumWidth(kButtonMinWidth);
        top->addWidget(b);
    }
    top->addStretch();

    // the search row
    tdate1 = new TDateEdit(this);
    tdate1->setObjectName(QStringLiteral("tdate1"));
    tdate2 = new TDateEdit(this);
    tdate2->setObjectName(QStringLiteral("tdate2"));
    btnMenu = smallButton(this, QStringLiteral("btnMenu"), QString::fromUtf8(kMenuSign));
    tGhsName = namedEdit(this, QStringLiteral("tGhsName"), 50);
    tGhsName->setMinimumWidth(110);
    tGhsName->installEventFilter(this);
    btnGhsSele = smallButton(this, QStringLiteral("btnGhsSele"), QString::fromUtf8(kBrowseSign));
    tKey = namedEdit(this, QStringLiteral("tKey"), 50);
    tKey->setMinimumWidth(110);
    filterTypedChars(tKey);
    btnSearch2 = namedButton(this, QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("查询时间："), this));
    search->addWidget(tdate1);
    search->addWidget(new QLabel(QStringLiteral("至"), this));
    search->addWidget(tdate2);
    search->addWidget(btnMenu);
    search->addSpacing(12);
    const PartnerNames names = partnerNames(config.kind);
    search->addWidget(new QLabel(names.label, this));
    search->addWidget(tGhsName, 1);
    search->addWidget(btnGhsSele);
    search->addSpacing(12);
    search->addWidget(new QLabel(config.keyLabel, this));
    search->addWidget(tKey, 1);
    search->addWidget(btnSearch2);

    PopupMenu_Date = new QMenu(this);
    PopupMenu_Date->setObjectName(QStringLiteral("PopupMenu_Date"));
    const QStringList dates = dateMenuCaptions();
    for (int i = 0; i < dates.size(); ++i) {
        PopupMenu_Date->addAction(dates[i], this, [this, i] { menuDate(i); });
        if (i == 2 || i == 4)
            PopupMenu_Date->addSeparator();
    }

    // the listing, over the shared query (its columns exist before any showing)
    cxGrid1 = new TGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setReadOnly(true);
    cxGrid1->setAutoColumnWidths(true);
    buildColumns();
    applyColumns();
    cxGrid1->setModel(F_DataModule()->query(QStringLiteral("Q_Rktj")));
    PopupMenu_Grid = new QMenu(this);
    PopupMenu_Grid->setObjectName(QStringLiteral("PopupMenu_Grid"));
    PopupMenu_Grid->addAction(QStringLiteral("复制单据号(&Z)"), this, &TStatsWindow::btnCopyClick);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(search);
    root->addWidget(cxGrid1, 1);

    // the partner panel floats over the listing below the partner box
    RzPanel_Ghs = new QFrame(this);
    RzPanel_Ghs->setObjectName(names.panel);
    RzPanel_Ghs->setFrameShape(QFrame::Box);
    RzPanel_Ghs->setAutoFillBackground(true);
    cxGridGhs = new TGrid(RzPanel_Ghs);
    cxGridGhs->setObjectName(names.grid);
    cxGridGhs->setReadOnly(true);
    cxGridGhs->setAutoColumnWidths(true);
    cxGridGhs->addColumn(names.prefix + QStringLiteral("sn"), QStringLiteral("编号"), 80);
    cxGridGhs->addColumn(names.prefix + QStringLiteral("name"), names.nameCaption, 180);
    cxGridGhs->addColumn(names.prefix + QStringLiteral("lxr"), QStringLiteral("联系人"), 70);
    cxGridGhs->addColumn(names.prefix + QStringLiteral("tele"), QStringLiteral("联系电话"), 100);
    cxGridGhs->addColumn(names.prefix + QStringLiteral("address"), QStringLiteral("联系地址"), 160);
    cxGridGhs->setModel(F_DataModule()->query(names.query));
    btnGhs2OK = namedButton(RzPanel_Ghs, names.ok, QStringLiteral("确定(F5)"));
    btnGhs2Exit = namedButton(RzPanel_Ghs, names.exit, QStringLiteral("退出(Esc)"));
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(btnGhs2OK);
    panelButtons->addWidget(btnGhs2Exit);
    auto* panel = new QVBoxLayout(RzPanel_Ghs);
    panel->addWidget(cxGridGhs, 1);
    panel->addLayout(panelButtons);
    RzPanel_Ghs->hide();

    connect(btnMenu, &QToolButton::clicked, this, &TStatsWindow::btnMenuClick);
    connect(btnGhsSele, &QToolButton::clicked, this, &TStatsWindow::btnGhsSeleClick);
    connect(btnGhs2OK, &QPushButton::clicked, this, &TStatsWindow::btnGhs2OKClick);
    connect(btnGhs2Exit, &QPushButton::clicked, this, &TStatsWindow::btnGhs2ExitClick);
    connect(cxGridGhs, &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            btnGhs2OKClick();
    });
    connect(btnSearch2, &QPushButton::clicked, this, &TStatsWindow::btnSearch2Click);
    connect(btn_ChaKan, &QPushButton::clicked, this, &TStatsWindow::btn_ChaKanClick);
    connect(btn_Prin, &QPushButton::clicked, this, &TStatsWindow::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &TStatsWindow::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid1, &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            btn_ChaKanClick();
    });
    connect(cxGrid1, &TGrid::contextMenuRequested, this, [this](const QPoint& p) {
        if (cxGrid1->rowCount() > 0)
            PopupMenu_Grid->popup(p);
    });

    TKeyPreview* keys = TKeyPreview::of(this);
    keys->bind(Qt::Key_F2, btnSearch2);
    keys->bind(Qt::Key_F5, btnGhs2OK); // only while the panel shows
    keys->bind(Qt::Key_Escape, [this] { escPressed(); });
    setEnterKey(this, TEnterKey::Ignore);
}

void TStatsWindow::buildColumns()
{
    for (const TStatsColumn& c : statsAllColumns(m_config.kind)) {
        const bool number = !c.format.isEmpty();
        cxGrid1->addColumn(c.field, c.caption, columnWidth(c.field),
                           number ? TGrid::ColumnKind::Number : TGrid::ColumnKind::Text);
    }
    for (const QString& f : statsHiddenFields()) {
        cxGrid1->addColumn(f, f);
        cxGrid1->setColumnVisible(f, false);
    }
    cxGrid1->setFooter(QStringLiteral("gl_djh"), TGrid::FooterKind::Text, kRowCountCaption);
    cxGrid1->setFooter(QStringLiteral("gl_kdrq"), TGrid::FooterKind::Count);
    cxGrid1->setFooter(QStringLiteral("gl_sl"), TGrid::FooterKind::Sum);
    cxGrid1->setFooter(QStringLiteral("gl_zje"), TGrid::FooterKind::Sum);
}

// Prices by the purchase-price right, colour and remark by their parameters, the number
// formats by the decimals parameters: all may have changed since the last showing.
void TStatsWindow::applyColumns()
{
    QStringList shown;
    for (const TStatsColumn& c : statsColumns(m_config.kind, statsPricesVisible(m_config.kind)))
        shown << c.field;
    for (const TStatsColumn& c : statsAllColumns(m_config.kind)) {
        cxGrid1->setColumnVisible(c.field, shown.contains(c.field));
        if (c.format == QLatin1String("money")) {
            cxGrid1->applyFormat(c.field, setMoneyColumnFormat);
            cxGrid1->applyFormat(c.field, setMoneyFooterFormat);
        } else if (c.format == QLatin1String("qty")) {
            cxGrid1->applyFormat(c.field, setQtyColumnFormat);
            cxGrid1->applyFormat(c.field, setQtyFooterFormat);
        }
    }
    btn_Prin->setEnabled(statsPricesVisible(m_config.kind));
}

void TStatsWindow::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        formActivate();
    QDialog::showEvent(e);
}

void TStatsWindow::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    placePartnerPanel();
}

void TStatsWindow::formActivate()
{
    applyFormFont(this);
    const QDate today = QDate::currentDate();
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    tGhsName->clear();
    RzPanel_Ghs->hide();
    partnerSlot().clear();
    if (statsListsCustomers(m_config.kind))
        openStatsCustomers();
    else
        openStatsPartners();
    cxGridGhs->clearFilter();
    applyColumns();
    btnSearch2Click();
}

void TStatsWindow::btnSearch2Click()
{
    RzPanel_Ghs->hide();
    if (tGhsName->text().trimmed().isEmpty())
        partnerSlot().clear();
    cxGrid1->clearFilter();
    openStatsListing(m_config.kind, dayText(tdate1), dayText(tdate2), tKey->text().trimmed(), partnerSlot());
    if (cxGrid1->rowCount() > 0)
        cxGrid1->setCurrentRow(0);
}

void TStatsWindow::btnMenuClick()
{
    PopupMenu_Date->popup(btnMenu->mapToGlobal(QPoint(0, 26)));
}

void TStatsWindow::menuDate(int item)
{
    const TDateRange r = dateMenuRange(item);
    tdate1->setDateText(r.from);
    tdate2->setDateText(r.to);
    btnSearch2Click();
}

void TStatsWindow::filterPopUpMenu(int item)
{
    cxGrid1->clearFilter();
    const QStringList flags = statsKindFilterFlags(m_config.kind, item);
    if (!flags.isEmpty())
        cxGrid1->setLikeFilter(QStringLiteral("gl_flag"), flags.first());
}

bool TStatsWindow::partnerPanelShown() const
{
    return RzPanel_Ghs->isVisible();
}

void TStatsWindow::placePartnerPanel()
{
    if (!RzPanel_Ghs)
        return;
    const QPoint below = tGhsName->mapTo(this, QPoint(0, tGhsName->height() + 2));
    const int w = qMin(620, width() - below.x() - 8);
    const int h = qMin(300, height() - below.y() - 8);
    RzPanel_Ghs->setGeometry(below.x(), below.y(), qMax(w, 200), qMax(h, 120));
}

void TStatsWindow::btnGhsSeleClick()
{
    placePartnerPanel();
    RzPanel_Ghs->show();
    RzPanel_Ghs->raise();
    cxGridGhs->setFocus();
}

void TStatsWindow::tGhsNameKeyUp()
{
    // customers are found by name or short code only, suppliers also by their code
    const QStringList fields = statsListsCustomers(m_config.kind)
                                   ? QStringList{QStringLiteral("kh_name"), QStringLiteral("kh_jm")}
                                   : QStringList{QStringLiteral("ghs_name"), QStringLiteral("ghs_jm"), QStringLiteral("ghs_sn")};
    cxGridGhs->setContainsFilter(fields, tGhsName->text().trimmed());
    placePartnerPanel();
    RzPanel_Ghs->show();
    RzPanel_Ghs->raise();
}

void TStatsWindow::btnGhs2OKClick()
{
    if (cxGridGhs->currentRow() < 0)
        return;
    const QString prefix = partnerNames(m_config.kind).prefix;
    partnerSlot() = cxGridGhs->currentText(prefix + QStringLiteral("sn"));
    tGhsName->setText(cxGridGhs->currentText(prefix + QStringLiteral("name")));
    RzPanel_Ghs->hide();
    btnSearch2Click();
}

void TStatsWindow::btnGhs2ExitClick()
{
    RzPanel_Ghs->hide();
}

void TStatsWindow::escPressed()
{
    if (RzPanel_Ghs->isVisible())
        btnGhs2ExitClick();
    else
        close();
}

bool TStatsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tGhsName && event->type() == QEvent::KeyRelease) {
        // the window's own keys (Esc hides the panel, F2 searches) do not open it again
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool own = key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F12) || key == Qt::Key_Tab ||
                         key == Qt::Key_Backtab || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt;
        if (!own)
            tGhsNameKeyUp();
    }
    return QDialog::eventFilter(watched, event);
}

void TStatsWindow::btn_ChaKanClick()
{
    if (cxGrid1->currentRow() < 0)
        return;
    runDocPrintJob(statsSourcePrintJob(m_config.kind, cxGrid1->currentText(QStringLiteral("gl_djh"))), TPrintMode::Preview, this);
}

void TStatsWindow::btn_PrinClick()
{
    // the button is off without the right; the test stands here for any other way in
    if (!statsPricesVisible(m_config.kind))
        return;
    const TListPrint p = statsListPrint(m_config.kind, dayText(tdate1), dayText(tdate2));
    TSharedQuery* rows = F_DataModule()->query(QStringLiteral("Q_Rktj"));
    TReport report;
    report.load(programPath(QStringLiteral("report/") + p.templateFile));
    report.setDataSet(p.dataSet, *rows);
    report.setVariables(p.variables);
    report.preview(this);
}

void TStatsWindow::btn_ExportClick()
{
    cxGrid1->exportToExcel();
}

void TStatsWindow::btnCopyClick()
{
    if (cxGrid1->rowCount() == 0 || cxGrid1->currentRow() < 0)
        return;
    QApplication::clipboard()->setText(cxGrid1->currentText(QStringLiteral("gl_djh")));
}

TF_Rktj::TF_Rktj(QWidget* parent)
    : TStatsWindow({TStatsKind::Receipts, QStringLiteral("F_Rktj"), QStringLiteral("入库统计表"),
                    QStringLiteral("商品及相关信息：")},
                   parent)
{
}

QString& TStatsWindow::partnerSlot() const
{
    return statsListsCustomers(m_config.kind) ? gHandOff.kh_sn : gHandOff.ghs_sn;
}

TF_Rkthtj::TF_Rkthtj(QWidget* parent)
    : TStatsWindow({TStatsKind::Returns, QStringLiteral("F_Rkthtj"), QStringLiteral("退货统计表"),
                    QStringLiteral("商品名称或编码：")},
                   parent)
{
}
