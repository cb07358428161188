/*
 * Builds a read-only statement dialog whose configured kind decides its columns, its partner
 * source, whether it has a summary view, and a few kind-specific rules. The search row collects
 * dates, partner, category and key into m_filter. openListing then asks statementListing for the
 * select of the shown view and opens that view's paged query. The chosen partner's key is kept in
 * gHandOff (ghs_sn for receiving, kh_sn otherwise) and is set only by the partner panel. m_flag,
 * the kind filter, narrows the documents view alone. Each show started by the application resets
 * the fields, reapplies the columns by rights and runs the search.
 */
#include "stock/statementwindow.h"

#include "core/db/dbo.h"
#include "core/db/pagedquery.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "forms/daterange.h"
#include "forms/docprint.h"
#include "forms/formkit.h"
#include "forms/partnerpanel.h"
#include "forms/statstoprow.h"
#include "stock/categorypanel.h"
#include "forms/statsdatebar.h"
#include "widgets/dateedit.h"
#include "widgets/filedialogs.h"
#include "widgets/grid.h"
#include "widgets/smallbutton.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString dayText(const TDateEdit* d)
{
    // The day is formatted as "yyyy-MM-dd", the form the filter's from and to fields take.
    return d->date().toString(QStringLiteral("yyyy-MM-dd"));
}

int widthOf(const QString& field)
{
    static const QHash<QString, int> widths{
        {QStringLiteral("gl_djh"), 130}, {QStringLiteral("gl_kdrq"), 85},  {QStringLiteral("ghs_name"), 120},
        {QStringLiteral("kh_name"), 120}, {QStringLiteral("g_name"), 130}, {QStringLiteral("dw_name"), 45},
        {QStringLiteral("color_name"), 50}, {QStringLiteral("ck_name"), 120}, {QStringLiteral("kh_address"), 120}};
    // A field missing from the table gets 75 pixels, for example every figure column.
    return widths.value(field, 75);
}

} // namespace

TStatementWindow::TStatementWindow(const TStatementWindowConfig& config, QWidget* parent)
    : QDialog(parent), m_config(config)
{
    setObjectName(config.objectName);
    setWindowTitle(config.caption);
    resize(1020, 620);
    // Without a summary, rbDjb, rbHzb and cxGrid2 stay null, and every use below checks for that.
    const bool summary = statementHasSummary(config.kind);

    // top row: the kind filter, the document, print, export, exit
    const TStatsTopRow topRow = makeStatsTopRow(this, statementFilterCaptions(config.kind),
                                                [this](int item) { filterPopUpMenu(item); });
    QHBoxLayout* top = topRow.layout;
    PopupMenu_Filter = topRow.filterMenu;
    QPushButton* btn_ChaKan = topRow.view;
    btn_Prin = topRow.print;
    QPushButton* btn_Export = topRow.exportButton;
    QPushButton* btn_Exit = topRow.exit;

    if (summary) {
        rbDjb = new QRadioButton(QStringLiteral("单据表"), this);
        rbDjb->setObjectName(QStringLiteral("rbDjb"));
        rbHzb = new QRadioButton(QStringLiteral("汇总表"), this);
        rbHzb->setObjectName(QStringLiteral("rbHzb"));
        auto* views = new QButtonGroup(this);
        views->addButton(rbDjb);
        views->addButton(rbHzb);
        // The documents view is checked before the toggled handler is connected, so no search runs
        // during construction.
        rbDjb->setChecked(true);
        top->addWidget(rbDjb);
        top->addWidget(rbHzb);
        // The two buttons share one exclusive group, so switching in either direction toggles
        // rbHzb. This single handler therefore covers both directions: it changes the page and
        // searches again.
        connect(rbHzb, &QRadioButton::toggled, this, [this](bool) {
            m_views->setCurrentIndex(rbHzb->isChecked() ? 1 : 0);
            btnSearch2Click();
        });
    }

    // the search row
    const TDateRangeBar range = makeStatsDateBar(this, [this] { btnSearch2Click(); });
    tdate1 = range.from;
    tdate2 = range.to;
    m_dateMenu = range.menu;
    m_partnerEdit = namedEdit(this, config.partnerEdit, 50);
    // the search row fits a 1024 pixel screen at the larger font sizes too
    m_partnerEdit->setMinimumWidth(56);
    auto* partnerButton = new QToolButton(this);
    partnerButton->setObjectName(config.partnerButton);
    partnerButton->setText(QString::fromUtf8(kBrowseSign));
    m_category = new TCategoryPanel(this);
    // Only the delivery cost statement takes a category on a single click.
    m_category->setTakeOnClick(config.kind == TStatementKind::DeliveryCost);
    tKey = namedEdit(this, QStringLiteral("tKey"), 50);
    tKey->setMinimumWidth(56);
    filterTypedChars(tKey);
    QPushButton* btnSearch2 = namedButton(this, QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"));
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    search->addWidget(tdate1);
    search->addWidget(new QLabel(QStringLiteral("至"), this));
    search->addWidget(tdate2);
    search->addWidget(range.menuButton);
    search->addSpacing(4);
    search->addWidget(new QLabel(config.partnerLabel, this));
    search->addWidget(m_partnerEdit, 1);
    search->addWidget(partnerButton);
    search->addSpacing(4);
    search->addWidget(new QLabel(QStringLiteral("商品类别："), this));
    search->addWidget(m_category->box(), 1);
    search->addSpacing(4);
    search->addWidget(new QLabel(config.keyLabel, this));
    search->addWidget(tKey, 1);
    search->addWidget(btnSearch2);

    // the views, each read a page at a time (their columns exist before any showing)
    m_documents = new TPagedQuery(this);
    m_summary = new TPagedQuery(this);
    m_views = new QStackedWidget(this);
    cxGrid1 = new TGrid(m_views);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    buildGrid(cxGrid1, TStatementView::Documents);
    m_views->addWidget(cxGrid1);
    if (summary) {
        cxGrid2 = new TGrid(m_views);
        cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
        buildGrid(cxGrid2, TStatementView::Summary);
        m_views->addWidget(cxGrid2);
    }
    PopupMenu_Grid = new QMenu(this);
    PopupMenu_Grid->setObjectName(QStringLiteral("PopupMenu_Grid"));
    // The menu's only action copies the current document number of cxGrid1.
    PopupMenu_Grid->addAction(QStringLiteral("复制单据号(&Z)"), this, &TStatementWindow::btnCopyClick);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(search);
    root->addWidget(m_views, 1);

    // the partner panel floats over the listing below the partner box
    m_partnerPanel = new TPartnerPanel(this, m_partnerEdit,
                                       {config.partnerPanel, config.partnerGrid, config.partnerOk, config.partnerExit},
                                       {240, 140});
    m_partnerGrid = m_partnerPanel->grid();
    // The partner field prefix is ghs for receiving and kh for every other kind. For receiving,
    // for example, the columns are ghs_sn, ghs_name, ghs_lxr, ghs_tele and ghs_address, read from
    // Q_Ghsxx.
    const QString p = config.kind == TStatementKind::Receiving ? QStringLiteral("ghs") : QStringLiteral("kh");
    m_partnerGrid->addColumn(p + QStringLiteral("_sn"), QStringLiteral("编号"), 80);
    m_partnerGrid->addColumn(p + QStringLiteral("_name"), QStringLiteral("名称"), 180);
    m_partnerGrid->addColumn(p + QStringLiteral("_lxr"), QStringLiteral("联系人"), 70);
    m_partnerGrid->addColumn(p + QStringLiteral("_tele"), QStringLiteral("联系电话"), 100);
    m_partnerGrid->addColumn(p + QStringLiteral("_address"), QStringLiteral("联系地址"), 160);
    m_partnerGrid->setModel(F_DataModule()->query(config.kind == TStatementKind::Receiving ? QStringLiteral("Q_Ghsxx")
                                                                                         : QStringLiteral("Q_Khxx")));
    // the receiving statement looks the typed text up in the code too
    QStringList lookup{p + QStringLiteral("_name"), p + QStringLiteral("_jm")};
    // The typed text is matched against the name and _jm; receiving also matches ghs_sn.
    if (config.kind == TStatementKind::Receiving)
        lookup << p + QStringLiteral("_sn");
    m_partnerPanel->setFilterFields(lookup);

    connect(partnerButton, &QToolButton::clicked, this, &TStatementWindow::btnPartnerSeleClick);
    bindChooserKey(m_partnerEdit, partnerButton);
    connect(m_partnerPanel, &TPartnerPanel::chosen, this, &TStatementWindow::btnPartnerOKClick);
    connect(m_category, &TCategoryPanel::chosen, this, &TStatementWindow::btnSearch2Click);
    connect(btnSearch2, &QPushButton::clicked, this, &TStatementWindow::btnSearch2Click);
    connect(btn_ChaKan, &QPushButton::clicked, this, &TStatementWindow::btn_ChaKanClick);
    connect(btn_Prin, &QPushButton::clicked, this, &TStatementWindow::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &TStatementWindow::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // cxGrid2 is null when the kind has no summary.
    for (TGrid* g : {cxGrid1, cxGrid2}) {
        if (!g)
            continue;
        // A double click on a row previews its document. A negative row is ignored, and
        // btn_ChaKanClick itself ignores the summary view.
        connect(g, &TGrid::rowDoubleClicked, this, [this](int row) {
            if (row >= 0)
                btn_ChaKanClick();
        });
        connect(g, &TGrid::contextMenuRequested, this, [this](const QPoint& pos) {
            // The menu acts on cxGrid1 only, so cxGrid1's row count decides whether it pops up, on
            // either grid.
            if (cxGrid1->rowCount() > 0)
                PopupMenu_Grid->popup(pos);
        });
    }

    TKeyPreview* keys = TKeyPreview::of(this);
    keys->bind(Qt::Key_F2, btnSearch2);
    keys->bind(Qt::Key_F5, m_partnerPanel->okButton()); // only while the panel shows
    // Esc closes the open panels one at a time before closing the window.
    keys->bind(Qt::Key_Escape, [this] { escPressed(); });
    // Enter neither accepts nor moves on in this dialog.
    setEnterKey(this, TEnterKey::Ignore);
}

void TStatementWindow::buildGrid(TGrid* grid, TStatementView view)
{
    grid->setReadOnly(true);
    grid->setAutoColumnWidths(true);
    // Clicking a column header sorts by querying again, not by reordering the rows already read.
    grid->setSortMode(TGrid::SortMode::Requery);
    const QList<TStatementColumn> cols = statementColumns(m_config.kind, view);
    for (const TStatementColumn& c : cols) {
        // A column with a format is a number column; a column without one is text.
        grid->addColumn(c.field, c.caption, widthOf(c.field),
                        c.format.isEmpty() ? TGrid::ColumnKind::Text : TGrid::ColumnKind::Number);
        if (c.sum)
            grid->setFooter(c.field, TGrid::FooterKind::Sum);
    }
    if (view == TStatementView::Documents) {
        // The document view also gets the hidden fields, invisible columns that are added only
        // when the kind's columns do not already include them.
        for (const QString& f : statementHiddenFields()) {
            if (grid->column(f))
                continue;
            grid->addColumn(f, f);
            grid->setColumnVisible(f, false);
        }
        // The number column carries the row count caption and the date column the count itself.
        grid->setFooter(QStringLiteral("gl_djh"), TGrid::FooterKind::Text, kRowCountCaption);
        grid->setFooter(QStringLiteral("gl_kdrq"), TGrid::FooterKind::Count);
    } else {
        // In the summary, the first column carries both the caption and the count.
        grid->setFooter(cols.first().field, TGrid::FooterKind::Count, kRowCountCaption);
    }
    // The grid is told its columns are complete before the model is bound.
    grid->columnsChanged();
    grid->setModel(view == TStatementView::Documents ? m_documents : m_summary);
}

// Prices by the rights, colour and remark by their parameters, number formats by the decimals:
// all may have changed since the last showing.
void TStatementWindow::applyColumns()
{
    for (TGrid* g : {cxGrid1, cxGrid2}) {
        if (!g)
            continue;
        const TStatementView v = g == cxGrid1 ? TStatementView::Documents : TStatementView::Summary;
        for (const TStatementColumn& c : statementColumns(m_config.kind, v)) {
            // Visibility follows each column's rule for the buy and sell price rights.
            g->setColumnVisible(c.field, statementColumnShown(c, gSession.canSeeJj, gSession.canSeeSj));
            // The format decides the display: "qty" uses the quantity formats, "rate" a plain
            // two-decimal pattern, and any other non-empty format uses money.
            if (c.format == QLatin1String("qty")) {
                g->applyFormat(c.field, setQtyColumnFormat);
                g->applyFormat(c.field, setQtyFooterFormat);
            } else if (c.format == QLatin1String("rate")) {
                g->setColumnPattern(c.field, QStringLiteral("0.00")); // a percentage, no currency
            } else if (!c.format.isEmpty()) {
                g->applyFormat(c.field, setMoneyColumnFormat);
                g->applyFormat(c.field, setMoneyFooterFormat);
            }
        }
    }
    // the summary's figures are shown whatever the rights
    if (cxGrid2) {
        // This runs after the rights loop: every non-colour summary column is shown again, so the
        // rights hide columns in the documents view only. Colour keeps the visibility the loop
        // gave it.
        for (const TStatementColumn& c : statementColumns(m_config.kind, TStatementView::Summary)) {
            if (c.rule != TStatementColumn::Rule::Colour)
                cxGrid2->setColumnVisible(c.field, true);
        }
    }
    // Printing follows the same rights test that btn_PrinClick repeats.
    btn_Prin->setEnabled(statementPrintAllowed(m_config.kind, gSession.canSeeJj, gSession.canSeeSj));
}

void TStatementWindow::showEvent(QShowEvent* e)
{
    // Shows sent by the window system, such as a restore, keep the current search. Only shows
    // started by the application reset it.
    if (!e->spontaneous())
        formActivate();
    QDialog::showEvent(e);
}

void TStatementWindow::formActivate()
{
    applyFormFont(this);
    const QDate today = QDate::currentDate();
    // The range runs from the first of the current month to today; on the 17th, for example, it
    // covers the 1st to the 17th.
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    m_partnerEdit->clear();
    m_partnerPanel->hide();
    m_category->hide();
    // The stored partner key is cleared together with the partner box, so the first search has no
    // partner.
    QString& slot = m_config.kind == TStatementKind::Receiving ? gHandOff.ghs_sn : gHandOff.kh_sn;
    slot.clear();
    // the gross profit's category box keeps its text between openings
    if (m_config.kind != TStatementKind::GrossProfit)
        m_category->box()->clear();
    m_category->openTree();
    if (rbDjb)
        rbDjb->setChecked(true);
    m_views->setCurrentIndex(0);
    openStatementPartners(m_config.kind);
    m_partnerGrid->clearFilter();
    // The columns are applied before the search, so the rows open with the current rights and
    // formats.
    applyColumns();
    btnSearch2Click();
}

TStatementView TStatementWindow::view() const
{
    // A kind without a summary is always in the documents view.
    return rbHzb && rbHzb->isChecked() ? TStatementView::Summary : TStatementView::Documents;
}

void TStatementWindow::setView(TStatementView v)
{
    // Does nothing when there is no summary view.
    if (!rbHzb)
        return;
    (v == TStatementView::Summary ? rbHzb : rbDjb)->setChecked(true);
}

TGrid* TStatementWindow::shownGrid() const
{
    return view() == TStatementView::Summary ? cxGrid2 : cxGrid1;
}

void TStatementWindow::btnSearch2Click()
{
    m_partnerPanel->hide();
    QString& slot = m_config.kind == TStatementKind::Receiving ? gHandOff.ghs_sn : gHandOff.kh_sn;
    // Typed text alone never sets the partner. Emptying the box drops the stored key, and any
    // other text keeps the key chosen last.
    if (m_partnerEdit->text().trimmed().isEmpty())
        slot.clear();
    TStatementFilter f;
    f.from = dayText(tdate1);
    f.to = dayText(tdate2);
    f.key = tKey->text();
    f.partner = slot;
    // the gross profit takes the tree's node only while its box names one; the others always
    if (m_config.kind != TStatementKind::GrossProfit || !m_category->box()->text().isEmpty())
        f.category = m_category->currentCode();
    // the delivery statement keeps the kind filter chosen last on the new rows
    if (m_config.kind != TStatementKind::Delivery)
        m_flag.clear();
    // The filter is stored so that the kind filter can query it again without rereading the search
    // row.
    m_filter = f;
    openListing();
}

void TStatementWindow::openListing()
{
    const TStatementView v = view();
    TStatementFilter f = m_filter;
    // The kind filter applies only to the documents view; the summary always lists everything the
    // search finds.
    f.flag = v == TStatementView::Documents ? m_flag : QString();
    TPagedQuery* rows = v == TStatementView::Documents ? m_documents : m_summary;
    rows->setSelect(statementListing(m_config.kind, v, f));
    rows->open();
    TGrid* g = shownGrid();
    // When any rows come back, the first one becomes current.
    if (g->rowCount() > 0)
        g->setCurrentRow(0);
}

void TStatementWindow::filterPopUpMenu(int item)
{
    // The kind filter has no effect while the summary view shows.
    if (view() == TStatementView::Summary)
        return;
    // the kind filter narrows the last search on the database: the footers sum what is listed
    m_flag = statementFilterFlag(m_config.kind, item);
    openListing();
}

bool TStatementWindow::partnerPanelShown() const
{
    return m_partnerPanel->isVisible();
}

void TStatementWindow::btnPartnerSeleClick()
{
    // The filter is cleared so the panel opens on the full partner list.
    m_partnerGrid->clearFilter();
    m_partnerPanel->choose();
}

void TStatementWindow::partnerKeyUp()
{
    m_partnerPanel->narrow();
}

void TStatementWindow::btnPartnerOKClick()
{
    // Nothing happens when no partner row is current.
    if (m_partnerGrid->currentRow() < 0)
        return;
    QString& slot = m_config.kind == TStatementKind::Receiving ? gHandOff.ghs_sn : gHandOff.kh_sn;
    // The key field goes into the shared slot that the search reads, and the name field goes into
    // the box.
    slot = m_partnerGrid->currentText(statementPartnerKeyField(m_config.kind));
    m_partnerEdit->setText(m_partnerGrid->currentText(statementPartnerNameField(m_config.kind)));
    m_partnerPanel->hide();
    btnSearch2Click();
}

void TStatementWindow::escPressed()
{
    if (m_partnerPanel->isVisible())
        m_partnerPanel->hide();
    else if (m_category->isVisible())
        m_category->hide();
    else
        close();
}

void TStatementWindow::btn_ChaKanClick()
{
    // Summary rows have no document, so only a current row of the documents view can be previewed.
    if (view() == TStatementView::Summary || cxGrid1->currentRow() < 0)
        return;
    // The preview is run for the document number in gl_djh.
    runDocPrintJob(statementSourcePrintJob(m_config.kind, cxGrid1->currentText(QStringLiteral("gl_djh"))),
                   TPrintMode::Preview, this);
}

void TStatementWindow::btn_PrinClick()
{
    // the button is off without the rights; the test stands here for any other way in
    if (!statementPrintAllowed(m_config.kind, gSession.canSeeJj, gSession.canSeeSj))
        return;
    // The print takes the shown view, the date range and the window title.
    const TListPrint p = statementListPrint(m_config.kind, view(), dayText(tdate1), dayText(tdate2), windowTitle());
    previewGridList(p.dataSet, shownGrid(), p.variables, this);
}

void TStatementWindow::btn_ExportClick()
{
    TGrid* g = shownGrid();
    // Kinds without a summary leave the whole export to the grid.
    if (!statementHasSummary(m_config.kind)) {
        g->exportToExcel();
        return;
    }
    // the profit and cost statistics write .xls only
    if (g->listNotRead()) {
        showMsg(kNotReadNoExport);
        return;
    }
    if (g->rowCount() == 0)
        return;
    const TFileChoice f = chooseSaveFile(this, QStringLiteral("(*.xls)|*.xls"), exportStartPath(this, QStringLiteral("xls")));
    // Nothing is written when the file choice is cancelled or returns no path.
    if (!f.accepted || f.path.isEmpty())
        return;
    QString error;
    // On failure, the error text the grid reports is shown.
    if (g->exportTo(f.path, false, &error))
        exportWritten(f.path);
    else
        showMsg(error);
}

void TStatementWindow::btnCopyClick()
{
    // Nothing is copied without rows or a current row.
    if (cxGrid1->rowCount() == 0 || cxGrid1->currentRow() < 0)
        return;
    QApplication::clipboard()->setText(cxGrid1->currentText(QStringLiteral("gl_djh")));
}
