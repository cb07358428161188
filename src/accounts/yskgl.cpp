/*
 * Builds the receivables or payables ledger for one partner kind. It has a detail grid over a
 * paged query, with a lines grid under it for the current document's goods, and a summary grid
 * over a second paged query. The 明细表 and 汇总表 buttons pick the grid that shows and the query
 * btnSearch1Click reopens. Each program-made showing runs formActivate, which resets the filters
 * and searches. TRecalcDialog reports through gHandOff.mode that it recomputed, and the ledger
 * then reloads the query on show.
 */
#include "accounts/yskgl.h"

#include "accounts/partnerlookup.h"
#include "core/common/paths.h"
#include "core/common/prompt.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "core/ui/gridlayout.h"
#include "forms/daterange.h"
#include "forms/docprint.h"
#include "forms/formkit.h"
#include "platform/report/report.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/keys.h"
#include "core/ui/screenfit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The lines grid, setDjxxList and closeEvent all reach the goods lines through this one lookup of
// Q_GoodsList.
TSharedQuery* linesQuery()
{
    return F_DataModule()->query(QStringLiteral("Q_GoodsList"));
}

// A shared query that was never opened says it can fetch more rows while it has none, and a
// grid over it would ask for ever: it is emptied before a grid shows it.
void bindQuery(TGrid* grid, TSharedQuery* q)
{
    if (!q->isActive())
        q->clear();
    grid->setModel(q);
}

// "应收" / "应付", "已收" / "已付": the amount captions of either side.
struct Words
{
    // partnerCode and partnerName are column captions, nameField is the name column of the rows,
    // and due and paid are the caption words. words() fills them in this order.
    QString partnerCode, partnerName, nameField, due, paid;
};
Words words(TPartnerKind kind)
{
    if (kind == TPartnerKind::Customer)
        return {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("kh_name"), QStringLiteral("应收"),
                QStringLiteral("已收")};
    return {QStringLiteral("供货商编号"), QStringLiteral("供货商名称"), QStringLiteral("ghs_name"), QStringLiteral("应付"),
            QStringLiteral("已付")};
}

} // namespace

// Builds every widget and connection once; the per-showing state is set in formActivate.
TLedgerWindow::TLedgerWindow(TPartnerKind kind, const QString& objectName, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    const TLedgerTexts& t = ledgerTexts(kind);
    const Words w = words(kind);
    setObjectName(objectName);
    setWindowTitle(t.caption);
    // fitWindowToScreen later gets the same 1100 by 680.
    resize(1100, 680);

    // the button bar, with the note at its end
    QPushButton* btn_ChaKan = namedButton(this, QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"));
    QPushButton* btn_Cxjs = namedButton(this, QStringLiteral("btn_Cxjs"), QStringLiteral("重新计算"));
    QPushButton* btn_Prin = namedButton(this, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    QPushButton* btn_Export = namedButton(this, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    QPushButton* btn_Exit = namedButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    auto* top = new QHBoxLayout;
    for (QPushButton* b : {btn_ChaKan, btn_Cxjs, btn_Prin, btn_Export, btn_Exit}) {
        b->setMinimumWidth(kButtonMinWidth);
        top->addWidget(b);
    }
    top->addSpacing(16);
    QLabel* note = namedLabel(this, QStringLiteral("lblNote"), t.note);
    // The blue style sheet sets the note apart from the buttons.
    note->setStyleSheet(QStringLiteral("color: #0000ff;"));
    top->addWidget(note);
    top->addStretch();

    // the filter row
    const TDateRangeBar dates = makeDateRangeBar(this, &menuDates, [this] { btnSearch1Click(); }, 26);
    tdate11 = dates.from;
    tdate12 = dates.to;
    // Taking a partner in the lookup reruns the search at once.
    m_lookup = new TPartnerLookup(this, kind, [this] { btnSearch1Click(); });
    rMxb = new QRadioButton(QStringLiteral("明细表"), this);
    rMxb->setObjectName(QStringLiteral("rMxb"));
    rHzb = new QRadioButton(QStringLiteral("汇总表"), this);
    rHzb->setObjectName(QStringLiteral("rHzb"));
    chkAll = new QCheckBox(t.allPartners, this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkZero = new QCheckBox(t.zeroOption, this);
    chkZero->setObjectName(QStringLiteral("chkZero"));
    QPushButton* btnSearch1 = namedButton(this, QStringLiteral("btnSearch1"), QStringLiteral("查询(F2)"));
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("查询日期："), this));
    filterRow->addWidget(tdate11);
    filterRow->addWidget(new QLabel(QStringLiteral("至"), this));
    filterRow->addWidget(tdate12);
    filterRow->addWidget(dates.menuButton);
    // the row fits a 1024 pixel screen at the larger font sizes too: the name field gives up room first
    filterRow->addSpacing(6);
    filterRow->addWidget(new QLabel(w.partnerName + QStringLiteral("："), this));
    // Lowers the lookup's own minimum of 150, so the name box is the first to shrink.
    m_lookup->box()->setMinimumWidth(84);
    filterRow->addWidget(m_lookup->box(), 1);
    filterRow->addWidget(m_lookup->browseButton());
    filterRow->addSpacing(6);
    filterRow->addWidget(rMxb);
    filterRow->addWidget(rHzb);
    filterRow->addWidget(chkAll);
    filterRow->addWidget(chkZero);
    filterRow->addWidget(btnSearch1);

    // the detail with the lines panel under it
    cxGrid1 = new TGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setReadOnly(true);
    cxGrid1->setAutoColumnWidths(true);
    using K = TGrid::ColumnKind;
    cxGrid1->addColumn(QStringLiteral("k_ghskh"), w.partnerCode, 80);
    cxGrid1->addColumn(w.nameField, w.partnerName, 150);
    cxGrid1->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
    cxGrid1->addColumn(QStringLiteral("k_rq"), QStringLiteral("开单日期"), 85);
    cxGrid1->addColumn(QStringLiteral("k_djtxt"), QStringLiteral("单据类型"), 110);
    cxGrid1->addColumn(QStringLiteral("k_qcje"), QStringLiteral("期初") + w.due, 85, K::Number);
    cxGrid1->addColumn(QStringLiteral("k_yfje"), QStringLiteral("本期") + w.due, 85, K::Number);
    cxGrid1->addColumn(QStringLiteral("k_sfje"), QStringLiteral("本期") + w.paid, 85, K::Number);
    cxGrid1->addColumn(QStringLiteral("k_ljje"), QStringLiteral("期末") + w.due, 85, K::Number);
    cxGrid1->addColumn(QStringLiteral("k_note"), QStringLiteral("备注"), 150);
    // Hidden columns keep these fields in the grid's column list without showing them.
    for (const char* f : {"id", "dsort", "k_djlx", "a_name"}) {
        cxGrid1->addColumn(QString::fromLatin1(f), QString::fromLatin1(f), 40);
        cxGrid1->setColumnVisible(QString::fromLatin1(f), false);
    }
    cxGrid1->setFooter(QStringLiteral("k_ghskh"), TGrid::FooterKind::Count, kRowCountCaption);
    // The closing amount k_ljje gets no footer sum, only the opening, due and paid amounts do.
    const QStringList detailSums{QStringLiteral("k_qcje"), QStringLiteral("k_yfje"), QStringLiteral("k_sfje")};
    for (const QString& f : detailSums)
        cxGrid1->setFooter(f, TGrid::FooterKind::Sum);
    // the detail and the summary are read a page at a time; their footers are sums on the database,
    // read with the count in one pass over the period (the grids tell the lists their Sum footers)
    m_detail = new TPagedQuery(this);
    // The paged query carries the object name Q_Ysk.
    m_detail->setObjectName(QStringLiteral("Q_Ysk"));
    cxGrid1->setModel(m_detail);

    cxGrid3 = new TGrid(this);
    cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
    cxGrid3->setReadOnly(true);
    cxGrid3->setAutoColumnWidths(true);
    cxGrid3->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
    cxGrid3->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 180);
    cxGrid3->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 45);
    cxGrid3->addColumn(QStringLiteral("gl_dj"), QStringLiteral("单价"), 75, K::Number);
    cxGrid3->addColumn(QStringLiteral("gl_dzl"), QStringLiteral("打折率"), 55, K::Number);
    cxGrid3->addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), 65, K::Number);
    cxGrid3->addColumn(QStringLiteral("gl_zje"), QStringLiteral("总金额"), 85, K::Number);
    cxGrid3->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100);
    cxGrid3->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 60);
    // The discount column shows only for customers.
    cxGrid3->setColumnVisible(QStringLiteral("gl_dzl"), kind == TPartnerKind::Customer);
    cxGrid3->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Count, kRowCountCaption);
    cxGrid3->setFooter(QStringLiteral("gl_sl"), TGrid::FooterKind::Sum);
    cxGrid3->setFooter(QStringLiteral("gl_zje"), TGrid::FooterKind::Sum);
    // The lines query may not be open yet, so bindQuery empties it before the grid shows it.
    bindQuery(cxGrid3, linesQuery());

    pnlLines = new QFrame(this);
    pnlLines->setObjectName(QStringLiteral("pnlDjxx"));
    lblDjxx = namedLabel(pnlLines, QStringLiteral("lblDjxx"), QString());
    auto* linesHead = new QHBoxLayout;
    linesHead->addWidget(new QLabel(QStringLiteral("单据详细信息："), pnlLines));
    linesHead->addWidget(lblDjxx, 1);
    auto* linesLayout = new QVBoxLayout(pnlLines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->addLayout(linesHead);
    linesLayout->addWidget(cxGrid3, 1);

    pnlDetail = new QFrame(this);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    auto* detailLayout = new QVBoxLayout(pnlDetail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    // The detail grid and the lines panel move into pnlDetail, so hiding that one frame in summary
    // mode hides both.
    cxGrid1->setParent(pnlDetail);
    pnlLines->setParent(pnlDetail);
    detailLayout->addWidget(cxGrid1, 1);
    detailLayout->addWidget(pnlLines);

    // the summary
    cxGrid2 = new TGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setReadOnly(true);
    cxGrid2->setAutoColumnWidths(true);
    cxGrid2->addColumn(QStringLiteral("k_ghskh"), w.partnerCode, 90);
    cxGrid2->addColumn(w.nameField, w.partnerName, 200);
    cxGrid2->addColumn(QStringLiteral("qcje"), QStringLiteral("期初") + w.due, 100, K::Number);
    cxGrid2->addColumn(QStringLiteral("yfje"), QStringLiteral("本期") + w.due, 100, K::Number);
    cxGrid2->addColumn(QStringLiteral("sfje"), QStringLiteral("本期") + w.paid, 100, K::Number);
    cxGrid2->addColumn(QStringLiteral("wfje"), QStringLiteral("期末") + w.due, 100, K::Number);
    cxGrid2->setFooter(QStringLiteral("k_ghskh"), TGrid::FooterKind::Count, kRowCountCaption);
    const QStringList summarySums{QStringLiteral("qcje"), QStringLiteral("yfje"), QStringLiteral("sfje"),
                                  QStringLiteral("wfje")};
    for (const QString& f : summarySums)
        cxGrid2->setFooter(f, TGrid::FooterKind::Sum);
    m_summary = new TPagedQuery(this);
    m_summary->setObjectName(QStringLiteral("Q_Yskhz"));
    cxGrid2->setModel(m_summary);
    // The summary starts hidden, matching the detail mode that formActivate selects.
    cxGrid2->hide();

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(filterRow);
    root->addWidget(pnlDetail, 1);
    root->addWidget(cxGrid2, 1);

    PopupMenu_Layout = new QMenu(this);
    PopupMenu_Layout->setObjectName(QStringLiteral("PopupMenu_Layout"));
    QAction* dybj = PopupMenu_Layout->addAction(QStringLiteral("定义列表布局(&B)"), this, &TLedgerWindow::btnRDybjClick);
    dybj->setObjectName(QStringLiteral("btnRDybj"));
    // The item's text follows gHandOff.layoutMode at each right-click: "1" makes it save the
    // layout, anything else makes it the define item. btnRDybjClick uses the same test.
    connect(cxGrid1, &TGrid::contextMenuRequested, this, [this, dybj](const QPoint& p) {
        dybj->setText(gHandOff.layoutMode == QLatin1String("1") ? QStringLiteral("保存当前列表布局(&B)")
                                                               : QStringLiteral("定义列表布局(&B)"));
        PopupMenu_Layout->popup(p);
    });

    connect(rMxb, &QRadioButton::clicked, this, &TLedgerWindow::rMxbClick);
    connect(rHzb, &QRadioButton::clicked, this, &TLedgerWindow::rHzbClick);
    // Either check box reruns the search at once with its new state.
    connect(chkAll, &QCheckBox::clicked, this, &TLedgerWindow::btnSearch1Click);
    connect(chkZero, &QCheckBox::clicked, this, &TLedgerWindow::btnSearch1Click);
    connect(btnSearch1, &QPushButton::clicked, this, &TLedgerWindow::btnSearch1Click);
    connect(btn_ChaKan, &QPushButton::clicked, this, &TLedgerWindow::btn_ChaKanClick);
    connect(btn_Cxjs, &QPushButton::clicked, this, &TLedgerWindow::btn_CxjsClick);
    connect(btn_Prin, &QPushButton::clicked, this, &TLedgerWindow::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &TLedgerWindow::btn_ExportClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // Each move of the detail cursor refreshes the lines panel and its caption.
    connect(cxGrid1, &TGrid::currentRowChanged, this, [this](int) { setDjxxList(); });
    // A double click previews the document only for a real row.
    connect(cxGrid1, &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            btn_ChaKanClick();
    });
    // When the panel shows, Enter takes its current partner and the search follows through the
    // lookup's callback; otherwise Enter searches directly.
    connect(m_lookup->box(), &QLineEdit::returnPressed, this, [this] {
        if (m_lookup->panelShown())
            m_lookup->takePartner();
        else
            btnSearch1Click();
    });
    TKeyPreview::of(this)->bind(Qt::Key_F2, btnSearch1);
    // Enter does no default action in the window, so only the box's handler above reacts to it.
    setEnterKey(this, TEnterKey::Ignore);
    fitWindowToScreen(*this, 1100, 680);
}

void TLedgerWindow::showEvent(QShowEvent* e)
{
    // Only a show the program asks for runs formActivate; a show from the window system, such as
    // restoring the window, keeps the filters and the lists.
    if (!e->spontaneous())
        formActivate();
    QDialog::showEvent(e);
}

void TLedgerWindow::resizeEvent(QResizeEvent* e)
{
    // The base resize runs first, so height() below is already the new height.
    QDialog::resizeEvent(e);
    // the lines take what the detail leaves on a tall window
    pnlLines->setFixedHeight(height() > 650 ? (height() - 260) / 2 - 40 : 205);
}

void TLedgerWindow::closeEvent(QCloseEvent* e)
{
    // Both paged queries and the shared lines query are closed, so the next showing opens them
    // afresh.
    m_detail->close();
    m_summary->close();
    linesQuery()->close();
    QDialog::closeEvent(e);
}

void TLedgerWindow::applyFormats()
{
    // The closing amount gets a column format but no footer format, matching its lack of a sum.
    for (const char* f : {"k_qcje", "k_yfje", "k_sfje", "k_ljje"})
        cxGrid1->applyFormat(QString::fromLatin1(f), setMoneyColumnFormat);
    for (const char* f : {"k_qcje", "k_yfje", "k_sfje"})
        cxGrid1->applyFormat(QString::fromLatin1(f), setMoneyFooterFormat);
    for (const char* f : {"qcje", "yfje", "sfje", "wfje"}) {
        cxGrid2->applyFormat(QString::fromLatin1(f), setMoneyColumnFormat);
        cxGrid2->applyFormat(QString::fromLatin1(f), setMoneyFooterFormat);
    }
    cxGrid3->applyFormat(QStringLiteral("gl_dj"), setMoneyColumnFormat);
    cxGrid3->applyFormat(QStringLiteral("gl_zje"), setMoneyColumnFormat);
    cxGrid3->applyFormat(QStringLiteral("gl_zje"), setMoneyFooterFormat);
    // Quantities use the quantity format rather than the money one, in the column and in the
    // footer.
    cxGrid3->applyFormat(QStringLiteral("gl_sl"), setQtyColumnFormat);
    cxGrid3->applyFormat(QStringLiteral("gl_sl"), setQtyFooterFormat);
}

// Resets to the detail mode with no partner, neither check box set and the period from the first
// of the month to today. It then restores the kind's saved layout and the formats, and searches
// last so the search sees all of these.
void TLedgerWindow::formActivate()
{
    applyFormFont(this);
    m_lookup->reset();
    pnlDetail->show();
    cxGrid2->hide();
    rMxb->setChecked(true);
    chkZero->setChecked(false);
    chkAll->setChecked(false);
    chkAll->hide();
    const QDate today = QDate::currentDate();
    tdate11->setDate(QDate(today.year(), today.month(), 1));
    tdate12->setDate(today);
    restoreGridLayout(ledgerTexts(m_kind).layoutName, cxGrid1->view());
    applyFormats();
    btnSearch1Click();
}

bool TLedgerWindow::summaryShown() const
{
    return rHzb->isChecked();
}

// byPartner follows the box text, while partnerSn is the partner last taken, possibly "".
TLedgerViewFilter TLedgerWindow::filter() const
{
    TLedgerViewFilter f;
    f.from = tdate11->dateText();
    f.to = tdate12->dateText();
    f.byPartner = m_lookup->narrowed();
    f.partnerSn = m_lookup->partnerSn();
    f.hideZero = chkZero->isChecked();
    return f;
}

// The summary branch reopens only the summary query and passes chkAll to it. It returns early, so
// the lines panel is left as it was.
void TLedgerWindow::btnSearch1Click()
{
    m_lookup->hidePanel();
    if (summaryShown()) {
        m_summary->setSelect(ledgerSummarySelect(m_kind, filter(), chkAll->isChecked()));
        m_summary->open();
        return;
    }
    m_detail->setSelect(ledgerDetailSelect(m_kind, filter()));
    m_detail->open();
    // Selecting the first row fills the lines panel with its document. On an empty list,
    // setDjxxList finds no number and closes the lines query.
    if (cxGrid1->rowCount() > 0)
        cxGrid1->setCurrentRow(0);
    setDjxxList();
    // the keys go to the list itself (the grid's frame takes none)
    cxGrid1->view()->setFocus();
}

// chkAll is unchecked and hidden here, so it can only take part in a summary search.
void TLedgerWindow::rMxbClick()
{
    rMxb->setChecked(true);
    pnlDetail->show();
    cxGrid2->hide();
    chkAll->setChecked(false);
    chkAll->hide();
    btnSearch1Click();
}

// chkAll is shown again but starts unchecked at every switch to the summary.
void TLedgerWindow::rHzbClick()
{
    rHzb->setChecked(true);
    cxGrid2->show();
    pnlDetail->hide();
    chkAll->setChecked(false);
    chkAll->show();
    btnSearch1Click();
}

// Shows the goods of the current document, captioned with its number, two spaces and the partner
// name. A row with no number, or one for which ledgerRowHasDocument says no, closes the lines
// query instead.
void TLedgerWindow::setDjxxList()
{
    lblDjxx->clear();
    const int row = cxGrid1->currentRow();
    const QString number = row < 0 ? QString() : cxGrid1->currentText(QStringLiteral("gl_djh"));
    if (number.isEmpty() || !ledgerRowHasDocument(m_kind, number)) {
        linesQuery()->close();
        return;
    }
    lblDjxx->setText(number + QStringLiteral("  ") + cxGrid1->currentText(words(m_kind).nameField));
    openLedgerDocumentLines(m_kind, number);
}

void TLedgerWindow::btn_ChaKanClick()
{
    // Nothing is previewed in summary mode or without a current row.
    if (summaryShown() || cxGrid1->currentRow() < 0)
        return;
    runDocPrintJob(ledgerDocumentPrintJob(m_kind, cxGrid1->currentText(QStringLiteral("gl_djh"))), TPrintMode::Preview, this);
}

void TLedgerWindow::btn_CxjsClick()
{
    // The mode is cleared first so a stale "1" cannot trigger a reload. The dialog sets it only
    // after a completed recompute.
    gHandOff.mode.clear();
    {
        TRecalcDialog d(m_kind, m_lookup->boxText(), m_lookup->partnerSn(), tdate11->dateText(), this);
        // The inner block destroys the dialog before the reload below.
        execDialog(&d);
    }
    if (!gHandOff.mode.isEmpty()) {
        (summaryShown() ? m_summary : m_detail)->reload();
    }
    // Cleared again so the flag never reaches other code.
    gHandOff.mode.clear();
}

// Template, data set name and variables come from ledgerListPrint for the shown mode and period.
// Nothing is printed when gridReportRows fails.
void TLedgerWindow::btn_PrinClick()
{
    const bool summary = summaryShown();
    const TListPrint p = ledgerListPrint(m_kind, summary, tdate11->dateText(), tdate12->dateText());
    TReport r;
    r.load(programPath(QStringLiteral("report/") + p.templateFile));
    // every row of the list, read page by page
    const TGrid* g = summary ? cxGrid2 : cxGrid1;
    TReportDataSet rows;
    if (!gridReportRows(g, this, &rows))
        return;
    r.setDataSet(p.dataSet, rows);
    r.setVariables(p.variables);
    r.preview(this);
}

void TLedgerWindow::btn_ExportClick()
{
    (summaryShown() ? cxGrid2 : cxGrid1)->exportToExcel();
}

void TLedgerWindow::btnRDybjClick()
{
    // With layoutMode "1" the current layout of the detail grid is saved under the kind's
    // layoutName; otherwise only the layout hint is shown.
    if (gHandOff.layoutMode != QLatin1String("1"))
        showGridLayoutHint(cxGrid1->view());
    else
        saveGridLayout(ledgerTexts(m_kind).layoutName, cxGrid1->view());
}

// ---- Recomputation ---------------------------------------------------------------------------

TRecalcDialog::TRecalcDialog(TPartnerKind kind, const QString& partnerText, const QString& partnerSn,
                             const QString& startDate, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_onePartner(!partnerText.isEmpty()), m_partnerSn(partnerSn), m_startDate(startDate)
{
    // Recomputation covers one partner when the box text passed in is not empty, otherwise all
    // partners. The label below shows that text or allPartners accordingly.
    const bool customer = kind == TPartnerKind::Customer;
    const QString due = customer ? QStringLiteral("应收") : QStringLiteral("应付");
    const QString paid = customer ? QStringLiteral("已收") : QStringLiteral("已付");
    setObjectName(customer ? QStringLiteral("F_Yskgl_Js") : QStringLiteral("F_Yfkgl_Js"));
    setWindowTitle(ledgerTexts(kind).recalcCaption);
    applyFormFont(this);

    auto* group = new QGroupBox(ledgerTexts(kind).recalcCaption + QStringLiteral("说明"), this);
    // %1 takes the due word and %2 the paid word of the kind.
    const QString text =
        QStringLiteral("说明：\n通常情况下不需要重新计算%1款，由于未知原因出现期末%1金额与期初%1、本期%1、本期%2"
                       "之间的计算值不一致时，可以使用本功能重新计算期末%1金额。\n此功能只用于期末%1金额与期初%1、"
                       "本期%1、本期%2之间的计算值不一致的情况。")
            .arg(due, paid);
    QLabel* explain = namedLabel(group, QStringLiteral("lblSm"), text);
    explain->setWordWrap(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(explain);

    auto* form = new QHBoxLayout;
    form->addWidget(new QLabel(customer ? QStringLiteral("客户名称：") : QStringLiteral("供货商名称："), this));
    form->addWidget(namedLabel(this, QStringLiteral("ghsname"),
                               m_onePartner ? partnerText : ledgerTexts(kind).allPartners),
                    1);
    form->addWidget(new QLabel(QStringLiteral("开始计算日期："), this));
    form->addWidget(namedLabel(this, QStringLiteral("ksrq"), startDate));

    QPushButton* save = namedButton(this, QStringLiteral("btnSave"), QStringLiteral("确定(F5)"));
    QPushButton* exit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);

    auto* root = new QVBoxLayout(this);
    root->addWidget(group);
    root->addLayout(form);
    root->addLayout(buttons);
    setMinimumWidth(500);
    adjustSize();

    connect(save, &QPushButton::clicked, this, &TRecalcDialog::btnSaveClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // F5 clicks 确定 and Esc closes the dialog.
    bindSaveKey(this, save);
    bindEscClose(this);
    setEnterKey(this, TEnterKey::Ignore);
}

void TRecalcDialog::btnSaveClick()
{
    // Answering no rejects the dialog, so gHandOff.mode stays empty and the ledger does not
    // reload.
    if (!askYesNo(QStringLiteral("重新计算可能会修改期末应付金额，\r\n\r\n并且不可恢复。现在是否重新计算？"))) {
        reject();
        return;
    }
    // A 0 to 0 range shows a busy bar until the first callback sets the maximum. With no cancel
    // button the recompute always runs to its end, and the bar appears only if it takes longer
    // than 300 ms.
    QProgressDialog progress(windowTitle() + QStringLiteral("……"), QString(), 0, 0, this);
    progress.setObjectName(QStringLiteral("progressRecalc"));
    progress.setWindowTitle(kTitleInfo);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setCancelButton(nullptr);
    recomputePartnerBalances(m_kind, m_onePartner, m_partnerSn, m_startDate, [&progress](int done, int total) {
        progress.setMaximum(total);
        // For example, done 3 of total 10 shows the bar at 30 percent.
        progress.setValue(done);
    });
    progress.reset();
    // Setting "1" tells btn_CxjsClick to reload the shown list once this dialog has closed.
    gHandOff.mode = QStringLiteral("1");
    showMsg(QStringLiteral("重新计算完成！"));
    accept();
}
