#include "inbound/statswindow.h"

#include "core/dbo.h"
#include "core/paths.h"
#include "core/session.h"
#include "forms/docprint.h"
#include "forms/formkit.h"
#include "forms/partnerpanel.h"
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
    search->addWidget(new QLabel(QStringLiteral("供货商/部门："), this));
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
    RzPanel_Ghs = new TPartnerPanel(this, tGhsName,
                                    {QStringLiteral("RzPanel_Ghs"), QStringLiteral("cxGridGhs"), QStringLiteral("btnGhs2OK"),
                                     QStringLiteral("btnGhs2Exit")});
    RzPanel_Ghs->setFilterFields({QStringLiteral("ghs_name"), QStringLiteral("ghs_jm"), QStringLiteral("ghs_sn")});
    cxGridGhs = RzPanel_Ghs->grid();
    cxGridGhs->addColumn(QStringLiteral("ghs_sn"), QStringLiteral("编号"), 80);
    cxGridGhs->addColumn(QStringLiteral("ghs_name"), QStringLiteral("供货商名称"), 180);
    cxGridGhs->addColumn(QStringLiteral("ghs_lxr"), QStringLiteral("联系人"), 70);
    cxGridGhs->addColumn(QStringLiteral("ghs_tele"), QStringLiteral("联系电话"), 100);
    cxGridGhs->addColumn(QStringLiteral("ghs_address"), QStringLiteral("联系地址"), 160);
    cxGridGhs->setModel(F_DataModule()->query(QStringLiteral("Q_Ghsxx")));

    connect(btnMenu, &QToolButton::clicked, this, &TStatsWindow::btnMenuClick);
    connect(btnGhsSele, &QToolButton::clicked, this, &TStatsWindow::btnGhsSeleClick);
    connect(RzPanel_Ghs, &TPartnerPanel::chosen, this, &TStatsWindow::btnGhs2OKClick);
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
    keys->bind(Qt::Key_F5, RzPanel_Ghs->okButton()); // only while the panel shows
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
    for (const TStatsColumn& c : statsColumns(m_config.kind, gSession.canSeeJj))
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
    btn_Prin->setEnabled(gSession.canSeeJj);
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
    if (RzPanel_Ghs && RzPanel_Ghs->isVisible())
        RzPanel_Ghs->popup();
}

void TStatsWindow::formActivate()
{
    applyFormFont(this);
    const QDate today = QDate::currentDate();
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    tGhsName->clear();
    RzPanel_Ghs->hide();
    gHandOff.ghs_sn.clear();
    openStatsPartners();
    cxGridGhs->clearFilter();
    applyColumns();
    btnSearch2Click();
}

void TStatsWindow::btnSearch2Click()
{
    RzPanel_Ghs->hide();
    if (tGhsName->text().trimmed().isEmpty())
        gHandOff.ghs_sn.clear();
    cxGrid1->clearFilter();
    openStatsListing(m_config.kind, dayText(tdate1), dayText(tdate2), tKey->text().trimmed(), gHandOff.ghs_sn);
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

void TStatsWindow::btnGhsSeleClick()
{
    RzPanel_Ghs->popup();
    cxGridGhs->setFocus();
}

void TStatsWindow::tGhsNameKeyUp()
{
    RzPanel_Ghs->narrow();
}

void TStatsWindow::btnGhs2OKClick()
{
    if (cxGridGhs->currentRow() < 0)
        return;
    gHandOff.ghs_sn = cxGridGhs->currentText(QStringLiteral("ghs_sn"));
    tGhsName->setText(cxGridGhs->currentText(QStringLiteral("ghs_name")));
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

void TStatsWindow::btn_ChaKanClick()
{
    if (cxGrid1->currentRow() < 0)
        return;
    runDocPrintJob(statsSourcePrintJob(m_config.kind, cxGrid1->currentText(QStringLiteral("gl_djh"))), TPrintMode::Preview, this);
}

void TStatsWindow::btn_PrinClick()
{
    // the button is off without the right; the test stands here for any other way in
    if (!gSession.canSeeJj)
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

TF_Rkthtj::TF_Rkthtj(QWidget* parent)
    : TStatsWindow({TStatsKind::Returns, QStringLiteral("F_Rkthtj"), QStringLiteral("退货统计表"),
                    QStringLiteral("商品名称或编码：")},
                   parent)
{
}
