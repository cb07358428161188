/*
 * A statistics dialog that lists document lines of one TStatsKind for a date range, an optional
 * partner, key text and a kind filter; TF_Rktj and TF_Rkthtj are its receipt and return
 * configurations. The constructor builds the top row, the search row, a paged listing grid and a
 * partner panel that floats below the partner box. Each non-spontaneous show runs formActivate,
 * which resets the dates and partner, reopens the partner list, reapplies the columns and
 * searches. The chosen partner's code is stored in gHandOff (kh_sn or ghs_sn, by kind) through
 * partnerSlot, and m_flag holds the kind filter until the next search clears it.
 */
#include "inbound/statswindow.h"

#include "core/db/dbo.h"
#include "core/db/pagedquery.h"
#include "core/common/paths.h"
#include "core/admin/session.h"
#include "forms/docprint.h"
#include "forms/formkit.h"
#include "forms/partnerpanel.h"
#include "forms/statsdatebar.h"
#include "forms/statstoprow.h"
#include "widgets/smallbutton.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fields missing from the table get width 80.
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

// The prefix is used both to name the panel's columns and to read the chosen row: "kh_" gives
// kh_sn and kh_name, "ghs_" gives ghs_sn and ghs_name.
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
    // Only the initial size; the layout below stretches the grid with the dialog.
    resize(1000, 600);

    // top row: the kind filter, the document, print, export, exit
    const TStatsTopRow top = makeStatsTopRow(this, statsKindFilterCaptions(config.kind),
                                             [this](int item) { filterPopUpMenu(item); });
    // The row's widgets are kept in members so the slots connected below can reach them.
    btn_GuoLv = top.filter;
    PopupMenu_Filter = top.filterMenu;
    btn_ChaKan = top.view;
    btn_Prin = top.print;
    btn_Export = top.exportButton;
    btn_Exit = top.exit;

    // the search row
    const TDateRangeBar range = makeStatsDateBar(this, [this] { btnSearch2Click(); });
    tdate1 = range.from;
    tdate2 = range.to;
    btnMenu = range.menuButton;
    PopupMenu_Date = range.menu;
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
    const PartnerNames names = partnerNames(config.kind);
    search->addWidget(new QLabel(names.label, this));
    search->addWidget(tGhsName, 1);
    search->addWidget(btnGhsSele);
    search->addSpacing(12);
    search->addWidget(new QLabel(config.keyLabel, this));
    search->addWidget(tKey, 1);
    search->addWidget(btnSearch2);

    // the listing, read a page at a time (its columns exist before any showing)
    Q_Rktj = new TPagedQuery(this);
    cxGrid1 = new TGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setReadOnly(true);
    cxGrid1->setAutoColumnWidths(true);
    // applyColumns also runs again on every activation, because rights and parameters can change
    // between showings.
    buildColumns();
    applyColumns();
    cxGrid1->setSortMode(TGrid::SortMode::Requery);
    cxGrid1->setModel(Q_Rktj);
    PopupMenu_Grid = new QMenu(this);
    PopupMenu_Grid->setObjectName(QStringLiteral("PopupMenu_Grid"));
    PopupMenu_Grid->addAction(QStringLiteral("复制单据号(&Z)"), this, &TStatsWindow::btnCopyClick);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top.layout);
    root->addLayout(search);
    root->addWidget(cxGrid1, 1);

    // the partner panel floats over the listing below the partner box
    RzPanel_Ghs = new TPartnerPanel(this, tGhsName, {names.panel, names.grid, names.ok, names.exit});
    cxGridGhs = RzPanel_Ghs->grid();
    cxGridGhs->addColumn(names.prefix + QStringLiteral("sn"), QStringLiteral("编号"), 80);
    cxGridGhs->addColumn(names.prefix + QStringLiteral("name"), names.nameCaption, 180);
    cxGridGhs->addColumn(names.prefix + QStringLiteral("lxr"), QStringLiteral("联系人"), 70);
    cxGridGhs->addColumn(names.prefix + QStringLiteral("tele"), QStringLiteral("联系电话"), 100);
    cxGridGhs->addColumn(names.prefix + QStringLiteral("address"), QStringLiteral("联系地址"), 160);
    // The panel lists customers or suppliers from the data module query that the kind names.
    cxGridGhs->setModel(F_DataModule()->query(names.query));
    // customers are found by name or short code only, suppliers also by their code
    RzPanel_Ghs->setFilterFields(statsListsCustomers(config.kind)
                                     ? QStringList{QStringLiteral("kh_name"), QStringLiteral("kh_jm")}
                                     : QStringList{QStringLiteral("ghs_name"), QStringLiteral("ghs_jm"),
                                                   QStringLiteral("ghs_sn")});

    connect(btnGhsSele, &QToolButton::clicked, this, &TStatsWindow::btnGhsSeleClick);
    bindChooserKey(tGhsName, btnGhsSele);
    connect(RzPanel_Ghs, &TPartnerPanel::chosen, this, &TStatsWindow::btnGhs2OKClick);
    connect(btnSearch2, &QPushButton::clicked, this, &TStatsWindow::btnSearch2Click);
    connect(btn_ChaKan, &QPushButton::clicked, this, &TStatsWindow::btn_ChaKanClick);
    connect(btn_Prin, &QPushButton::clicked, this, &TStatsWindow::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &TStatsWindow::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking a row previews its source document; a click outside any row (-1) does
    // nothing.
    connect(cxGrid1, &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            btn_ChaKanClick();
    });
    // The copy menu appears only when the listing has rows.
    connect(cxGrid1, &TGrid::contextMenuRequested, this, [this](const QPoint& p) {
        if (cxGrid1->rowCount() > 0)
            PopupMenu_Grid->popup(p);
    });

    TKeyPreview* keys = TKeyPreview::of(this);
    keys->bind(Qt::Key_F2, btnSearch2);
    keys->bind(Qt::Key_F5, RzPanel_Ghs->okButton()); // only while the panel shows
    keys->bind(Qt::Key_Escape, [this] { escPressed(); });
    // Enter does nothing here; searching uses F2 or the button.
    setEnterKey(this, TEnterKey::Ignore);
}

// A column with any format string becomes a number column; the hidden fields are added with their
// field name as caption so they can be read but not seen. Footers show the row-count caption under
// gl_djh, a count under gl_kdrq and sums under quantity and amount.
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
    // Visibility comes from the kind's column list for the current price right: a column missing
    // from that list is hidden, and every other column is shown again.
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
    // Printing the list needs the price right, the same rule that btn_PrinClick checks.
    btn_Prin->setEnabled(statsPricesVisible(m_config.kind));
}

void TStatsWindow::showEvent(QShowEvent* e)
{
    // Spontaneous shows, such as restoring a minimised window, keep the current listing; only a
    // show the program requests starts a fresh search.
    if (!e->spontaneous())
        formActivate();
    QDialog::showEvent(e);
}

void TStatsWindow::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The floating panel is positioned again so it stays under the partner box after a resize.
    if (RzPanel_Ghs && RzPanel_Ghs->isVisible())
        RzPanel_Ghs->popup();
}

void TStatsWindow::formActivate()
{
    applyFormFont(this);
    const QDate today = QDate::currentDate();
    // The range starts on the first day of the current month and ends today.
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    tGhsName->clear();
    RzPanel_Ghs->hide();
    // Clears the handed-over partner so a previous choice does not narrow the fresh search.
    partnerSlot().clear();
    if (statsListsCustomers(m_config.kind))
        openStatsCustomers();
    else
        openStatsPartners();
    // Clears the typed-in narrowing of the freshly reopened partner list.
    cxGridGhs->clearFilter();
    applyColumns();
    // Searching last means the listing reflects all of the reset values.
    btnSearch2Click();
}

void TStatsWindow::btnSearch2Click()
{
    RzPanel_Ghs->hide();
    // Emptying the partner box without choosing again drops the partner from the search.
    if (tGhsName->text().trimmed().isEmpty())
        partnerSlot().clear();
    // A new search always starts without the kind filter.
    m_flag.clear();
    openListing();
}

void TStatsWindow::openListing()
{
    // Shared by the search and the kind filter; the only difference between them is m_flag.
    Q_Rktj->setSelect(
        statsListing(m_config.kind, dayText(tdate1), dayText(tdate2), tKey->text().trimmed(), partnerSlot(), m_flag));
    Q_Rktj->open();
    // Selects the first row so the preview and copy actions have a row to act on.
    if (cxGrid1->rowCount() > 0)
        cxGrid1->setCurrentRow(0);
}

void TStatsWindow::filterPopUpMenu(int item)
{
    // the kind filter narrows the last search on the database: the footers sum what is listed
    m_flag = statsKindFilterFlags(m_config.kind, item).value(0);
    openListing();
}

bool TStatsWindow::partnerPanelShown() const
{
    return RzPanel_Ghs->isVisible();
}

void TStatsWindow::btnGhsSeleClick()
{
    RzPanel_Ghs->choose();
}

void TStatsWindow::tGhsNameKeyUp()
{
    RzPanel_Ghs->narrow();
}

void TStatsWindow::btnGhs2OKClick()
{
    // Without a current row in the panel, nothing is chosen and the panel stays open.
    if (cxGridGhs->currentRow() < 0)
        return;
    const QString prefix = partnerNames(m_config.kind).prefix;
    // Writes the code into the gHandOff slot through the reference, shows the name, and then
    // searches with the new partner.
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
    // Esc closes the partner panel first and the dialog only when the panel is already hidden.
    if (RzPanel_Ghs->isVisible())
        btnGhs2ExitClick();
    else
        close();
}

void TStatsWindow::btn_ChaKanClick()
{
    if (cxGrid1->currentRow() < 0)
        return;
    // Previews the source document named by the current row's gl_djh.
    runDocPrintJob(statsSourcePrintJob(m_config.kind, cxGrid1->currentText(QStringLiteral("gl_djh"))), TPrintMode::Preview, this);
}

void TStatsWindow::btn_PrinClick()
{
    // the button is off without the right; the test stands here for any other way in
    if (!statsPricesVisible(m_config.kind))
        return;
    // The list print covers the date range; its rows are the grid's current rows.
    const TListPrint p = statsListPrint(m_config.kind, dayText(tdate1), dayText(tdate2));
    previewGridList(p.dataSet, cxGrid1, p.variables, this);
}

void TStatsWindow::btn_ExportClick()
{
    // Exports what the grid currently holds.
    cxGrid1->exportToExcel();
}

void TStatsWindow::btnCopyClick()
{
    // Copies the current row's document number; an empty grid or no current row leaves the
    // clipboard as it was.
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
    // Returns a reference into gHandOff, so assigning to it (as btnGhs2OKClick does) writes the
    // shared slot directly.
    return statsListsCustomers(m_config.kind) ? gHandOff.kh_sn : gHandOff.ghs_sn;
}

TF_Rkthtj::TF_Rkthtj(QWidget* parent)
    : TStatsWindow({TStatsKind::Returns, QStringLiteral("F_Rkthtj"), QStringLiteral("退货统计表"),
                    QStringLiteral("商品名称或编码：")},
                   parent)
{
}
