/*
 * Runs the department return window, which works on the issue tables and adds a fourth tab of
 * issues that still have unreturned quantity. makeSpec starts from deptIssueTablesSpec and swaps
 * in the return's calls, captions, print templates, rights and column sets. The constructor builds
 * the frame, renames its issue-named parts, and adds the tab, whose issue grid drives its
 * open-lines grid through setDjcx. From that tab a whole issue can be returned into the entry
 * document, or its open remainder written off. TF_Bmth_Sele edits one return line against its
 * issue line. TF_Bmth_Add pages a department's open issue lines into a basket and commits it to
 * the entry document or a pending return. The shared queries Q_Bmlycx1 and Q_Bmlycx2 feed the tab
 * and are closed when the window closes, while gHandOff carries the context, list mode and line
 * mode to dialogs.
 */
#include "outbound/bmth.h"

#include "core/admin/rights.h"
#include "core/reports/inboundstats.h"
#include "core/documents/production.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "core/ledger/unpost.h"
#include "forms/docprint.h"
#include "inbound/scrk.h"
#include "outbound/bmlydialogs.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/keys.h"
#include "widgets/smallbutton.h"
#include "widgets/message.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using F = TDocColumn::Format;
using FK = TGrid::FooterKind;

// Turns a u"" literal into a QString, so every caption below is built from UTF-16 text.
QString S(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// The document-number column that carries the record-count footer; most grids here start with it.
const TDocColumn kCount{QStringLiteral("gl_djh"), S(u"单据号"), 130, F::None, FK::Count, S(u"记录数：")};

// Builds a new list on each call, and is used for both the pending-lines grid and the lower grid.
QList<TDocColumn> returnLineColumns()
{
    return {kCount,
            {QStringLiteral("g_sn"), S(u"商品编号"), 100},
            {QStringLiteral("g_name"), S(u"商品名称"), 170},
            {QStringLiteral("gg_name"), S(u"规格型号"), 90},
            {QStringLiteral("color_name"), S(u"颜色"), 60},
            {QStringLiteral("dw_name"), S(u"单位"), 50},
            {QStringLiteral("ly_dj"), S(u"单价"), 80, F::Money, FK::None, {}, false, {}, true},
            {QStringLiteral("ly_sl"), S(u"退回数量"), 80, F::Qty, FK::Sum},
            {QStringLiteral("ly_zje"), S(u"总成本"), 90, F::Money, FK::Sum, {}, false, {}, true},
            {QStringLiteral("t_ph"), S(u"备注"), 100}};
}

// The static list is built on the first call only, so the returned reference stays valid for the
// whole program.
const QList<TDocColumn>& issueColumns()
{
    static const QList<TDocColumn> c = {kCount,
                                        {QStringLiteral("ly_rq"), S(u"领用日期"), 90},
                                        {QStringLiteral("zsl"), S(u"领用数量"), 80, F::Qty, FK::Sum},
                                        {QStringLiteral("hhsl"), S(u"已退回数量"), 80, F::Qty, FK::Sum},
                                        {QStringLiteral("dtsl"), S(u"剩余数量"), 80, F::Qty, FK::Sum},
                                        {QStringLiteral("de_name"), S(u"部门名称"), 120},
                                        {QStringLiteral("a_name"), S(u"操作员"), 70},
                                        {QStringLiteral("ly_checker"), S(u"审核人"), 70},
                                        {QStringLiteral("ly_chkrq"), S(u"审核日期"), 90},
                                        {QStringLiteral("ly_note"), S(u"备注"), 150}};
    return c;
}

const QList<TDocColumn>& issueLineColumns()
{
    static const QList<TDocColumn> c = {kCount,
                                        {QStringLiteral("g_sn"), S(u"商品编号"), 100},
                                        {QStringLiteral("g_name"), S(u"商品名称"), 170},
                                        {QStringLiteral("dw_name"), S(u"单位"), 50},
                                        {QStringLiteral("gg_name"), S(u"规格型号"), 90},
                                        {QStringLiteral("color_name"), S(u"颜色"), 60},
                                        {QStringLiteral("ly_sl"), S(u"领用数量"), 80, F::Qty, FK::Sum},
                                        {QStringLiteral("ly_hhsl"), S(u"退回数量"), 80, F::Qty, FK::Sum, {}, false, {}, false,
                                         QStringLiteral("hhzsl")},
                                        {QStringLiteral("ly_dj"), S(u"单价"), 80, F::Money, FK::None, {}, false, {}, true},
                                        {QStringLiteral("ly_zje"), S(u"总金额"), 90, F::Money, FK::Sum, {}, false, {}, true},
                                        {QStringLiteral("t_ph"), S(u"备注"), 100}};
    return c;
}

// Formats and the optional columns of a grid of the open-issues tab.
void applyListColumns(TGrid* g, const QList<TDocColumn>& cols)
{
    applyColumnFormats(g, cols);
    for (const TDocColumn& c : cols) {
        bool show = !c.price || gSession.canSeeJj;
        if (c.field == QLatin1String("color_name"))
            show = gParams.on(QStringLiteral("cs_ys"));
        else if (c.field == QLatin1String("t_ph"))
            show = isParamOn(gParams.value(QStringLiteral("cs_possk")));
        g->setColumnVisible(c.field, show);
    }
}

// Handed to setDeptQueryCalls by address, so it must outlive the window; as a namespace-scope
// constant it lasts for the whole program.
const TDeptDocWindow::TDeptQueryCalls kQueryCalls = {&openDeptReturnDocList, &openDeptReturnSummary,
                                                     &openDeptReturnDetail, &openDeptReturnDocLines,
                                                     &openDeptReturnSummaryLines};

} // namespace

TDocWindowSpec TF_Bmth::makeSpec()
{
    // Inherits the issue tables' queries, control names and captions, and overrides only what
    // differs for returns below.
    TDocWindowSpec s = deptIssueTablesSpec();
    s.objectName = QStringLiteral("F_Bmth");
    // The frame's first argument is dropped, and only the key and query reach
    // openDeptReturnPending.
    s.calls.openPending = [](const QString&, const QString& key, TSharedQuery* q) { openDeptReturnPending(key, q); };
    s.calls.openPendingLines = &openDeptReturnPendingLines;
    s.calls.recomputePending = &updateDeptReturnPendingAmount;
    // auditDocumentList runs auditDeptReturn on each selected number.
    s.calls.auditAll = [](const QStringList& numbers) { return auditDocumentList(numbers, &auditDeptReturn); };
    // The audit dialog ignores the parent widget the frame passes in.
    s.calls.auditDialog = [](const QString& number, QWidget*) { auditDeptReturnAsked(number); };
    s.calls.unpost = &unpostDeptReturn;
    s.calls.listPrintVariables = &inboundListPrintVariables;
    // the entry tab shows a return's total as a negative amount
    s.calls.entryTotal = [](const QString& number) { return -deptReturnEntryTotal(number); };
    s.calls.previewJob = &deptReturnPrintJob;
    s.caption = S(u"部门退回");
    s.tabCaptions = {S(u"部门退回单"), S(u"待审核退回单"), S(u"部门退回查询")};
    s.listModeEntry = QStringLiteral("bmth");
    s.listModePending = QStringLiteral("bmthsh");
    s.partnerCaption = S(u"退回部门：");
    // Returns have neither barcode entry nor Excel import, since their lines come from issue
    // lines.
    s.barcodeEntry = false;
    s.importButton = false;
    // all lines of a return come from issues of one department
    s.partnerLockedWithLines = true;
    // Merges into the captions the issue spec already set, replacing any key given here.
    s.captions.insert(QHash<QString, QString>{{QStringLiteral("btnOldGoods"), S(u"退回商品添加(F2)")},
                                              {QStringLiteral("miUnpost"), S(u"取消审核(&Z)")}});
    s.tplPending = QStringLiteral("bmthdsh");
    s.tplDocList = QStringLiteral("bmthdjb");
    s.tplSummary = QStringLiteral("bmthhzb");
    s.tplDetail = QStringLiteral("bmthmxb");
    // rights of column xsgl
    s.rightOldGoods = 7;
    // The new-goods right uses the same value as the old-goods right.
    s.rightNewGoods = 7;
    s.rightAudit = 8;
    s.rightUnpost = 15;

    // The entry grid's count footer sits on the goods-code column rather than on the document
    // number.
    const TDocColumn count{QStringLiteral("g_sn"), S(u"商品编号"), 100, F::None, FK::Count, S(u"记录数：")};
    s.entryColumns = {count,
                      {QStringLiteral("g_name"), S(u"商品名称"), 180},
                      {QStringLiteral("dw_name"), S(u"单位"), 50},
                      {QStringLiteral("gg_name"), S(u"规格型号"), 100},
                      {QStringLiteral("color_name"), S(u"颜色"), 60},
                      {QStringLiteral("ly_dj"), S(u"单价"), 80, F::Money, FK::None, {}, false, {}, true},
                      {QStringLiteral("ly_sl"), S(u"退回数量"), 70, F::Qty, FK::Sum},
                      {QStringLiteral("ly_zje"), S(u"总成本"), 90, F::Money, FK::Sum, {}, false, {}, true},
                      {QStringLiteral("t_ph"), S(u"备注"), 100}};
    s.pendingColumns = {kCount,
                        {QStringLiteral("ly_rq"), S(u"退回日期"), 90},
                        {QStringLiteral("zje"), S(u"总成本"), 90, F::Money, FK::Sum, {}, false, {}, true},
                        {QStringLiteral("de_name"), S(u"退回部门"), 140},
                        {QStringLiteral("a_name"), S(u"操作员"), 70},
                        {QStringLiteral("ly_note"), S(u"备注"), 180}};
    s.pendingLineColumns = returnLineColumns();
    s.docListColumns = {kCount,
                        {QStringLiteral("ly_rq"), S(u"退回日期"), 90},
                        {QStringLiteral("zsl"), S(u"退回数量"), 80, F::Qty, FK::Sum},
                        {QStringLiteral("zje"), S(u"总成本"), 90, F::Money, FK::Sum, {}, false, {}, true},
                        {QStringLiteral("de_name"), S(u"退回部门"), 130},
                        {QStringLiteral("a_name"), S(u"操作员"), 70},
                        {QStringLiteral("ly_note"), S(u"备注"), 150},
                        {QStringLiteral("ly_checker"), S(u"审核人"), 70},
                        {QStringLiteral("ly_chkrq"), S(u"审核日期"), 90}};
    s.lowerColumns = returnLineColumns();
    // The summary's count footer is on the department column, which comes first.
    s.summaryColumns = {{QStringLiteral("de_name"), S(u"退回部门"), 120, F::None, FK::Count, S(u"记录数：")},
                        {QStringLiteral("g_sn"), S(u"商品编号"), 100},
                        {QStringLiteral("g_name"), S(u"商品名称"), 170},
                        {QStringLiteral("dw_name"), S(u"单位"), 50},
                        {QStringLiteral("gg_name"), S(u"规格型号"), 90},
                        {QStringLiteral("color_name"), S(u"颜色"), 60},
                        {QStringLiteral("zsl"), S(u"退回数量"), 80, F::Qty, FK::Sum},
                        {QStringLiteral("zje"), S(u"总成本"), 90, F::Money, FK::Sum, {}, false, {}, true}};
    s.lowerSummaryColumns = {kCount,
                             {QStringLiteral("ly_rq"), S(u"退回日期"), 90},
                             {QStringLiteral("de_name"), S(u"退回部门"), 120},
                             {QStringLiteral("ly_dj"), S(u"单价"), 80, F::Money, FK::None, {}, false, {}, true},
                             {QStringLiteral("rtsl"), S(u"退回数量"), 80, F::Qty, FK::Sum},
                             {QStringLiteral("ly_zje"), S(u"总成本"), 90, F::Money, FK::Sum, {}, false, {}, true},
                             {QStringLiteral("a_name"), S(u"操作员"), 70},
                             {QStringLiteral("ly_checker"), S(u"审核人"), 70},
                             {QStringLiteral("ly_chkrq"), S(u"审核日期"), 90},
                             {QStringLiteral("t_ph"), S(u"备注"), 100}};
    // The detail grid reads the gl_ fields, and its party column is captioned as the returning
    // unit.
    s.detailColumns = {kCount,
                       {QStringLiteral("gl_kdrq"), S(u"退回日期"), 90},
                       {QStringLiteral("g_sn"), S(u"商品编号"), 100},
                       {QStringLiteral("g_name"), S(u"商品名称"), 170},
                       {QStringLiteral("dw_name"), S(u"单位"), 50},
                       {QStringLiteral("gg_name"), S(u"规格型号"), 90},
                       {QStringLiteral("gl_dj"), S(u"单价"), 80, F::Money, FK::None, {}, false, {}, true},
                       {QStringLiteral("gl_sl"), S(u"数量"), 70, F::Qty, FK::Sum},
                       {QStringLiteral("gl_zje"), S(u"总成本"), 90, F::Money, FK::Sum, {}, false, {}, true},
                       {QStringLiteral("ghs_name"), S(u"退回单位"), 120},
                       {QStringLiteral("a_name"), S(u"操作员"), 70},
                       {QStringLiteral("gl_checker"), S(u"审核人"), 70},
                       {QStringLiteral("gl_chkrq"), S(u"审核日期"), 90},
                       {QStringLiteral("t_ph"), S(u"备注"), 100}};
    return s;
}

TF_Bmth::TF_Bmth(QWidget* parent)
    : TDeptDocWindow(docKindOf(QStringLiteral("LT")), makeSpec(), QStringLiteral("bmly"), parent)
{
    // The return's query calls and the spec from makeSpec are in place before build() lays out the
    // frame.
    setDeptQueryCalls(&kQueryCalls);
    build();
    setUpDepartmentEntry();
    // built as the issue window: its tabs under the issue window's names
    nameIssueTabs();
    // the department panel's buttons under the names of this window
    renameChildren(this, {{"btnGhsAdd", "btnBmAdd"}, {"btnGhsOK", "btnBmOK"}, {"btnGhsExit", "btnBmExit"}});
    // The open-issues tab is appended after the frame's own tabs, under the object name cxTab4.
    QWidget* open = buildOpenIssuesTab();
    open->setObjectName(QStringLiteral("cxTab4"));
    tabs()->addTab(open, S(u"待退回单据查询"));
    // Only switching to that tab reruns its search and focuses its issue list; any other tab
    // change returns at once.
    connect(tabs(), &QTabWidget::currentChanged, this, [this, open](int i) {
        if (tabs()->widget(i) != open)
            return;
        btnSearch4Click();
        cxGrid41->setFocus();
    });
}

QWidget* TF_Bmth::buildOpenIssuesTab()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S(u"开单日期："), page));
    tdate41 = new TDateEdit(page);
    tdate41->setObjectName(QStringLiteral("tdate41"));
    top->addWidget(tdate41);
    top->addWidget(new QLabel(S(u"至"), page));
    tdate42 = new TDateEdit(page);
    tdate42->setObjectName(QStringLiteral("tdate42"));
    top->addWidget(tdate42);
    btnMenu4 = new QToolButton(page);
    btnMenu4->setObjectName(QStringLiteral("btnMenu4"));
    btnMenu4->setText(QString::fromUtf8(kMenuSign));
    makeDateMenuButton(btnMenu4);
    top->addWidget(btnMenu4);
    top->addSpacing(8);
    top->addWidget(new QLabel(S(u"领用部门："), page));
    tBmmc4 = namedEdit(page, QStringLiteral("tBmmc4"), 16);
    tBmmc4->setMinimumWidth(90);
    filterTypedChars(tBmmc4);
    top->addWidget(tBmmc4, 1);
    auto* deptButton = new QToolButton(page);
    deptButton->setObjectName(QStringLiteral("SpeedButton1"));
    deptButton->setText(QString::fromUtf8(kBrowseSign));
    top->addWidget(deptButton);
    top->addSpacing(8);
    top->addWidget(new QLabel(S(u"单据号/单据备注查询："), page));
    tKey4 = namedEdit(page, QStringLiteral("tKey4"), 32);
    tKey4->setMinimumWidth(90);
    filterTypedChars(tKey4);
    top->addWidget(tKey4, 1);
    QPushButton* search = namedButton(page, QStringLiteral("btnSearch4"), S(u"查询(F2)"));
    top->addWidget(search);
    v->addLayout(top);

    auto* buttons = new QHBoxLayout;
    QPushButton* whole = namedButton(page, QStringLiteral("btn_Zdrk4"), S(u"整单退回"));
    QPushButton* writeOff = namedButton(page, QStringLiteral("btn_Qxck"), S(u"取消退回"));
    QPushButton* exportButton = namedButton(page, QStringLiteral("btn_Export4"), S(u"导出"));
    QPushButton* exitButton = namedButton(page, QStringLiteral("btn_Exit4"), S(u"退出"));
    // The four buttons share the kit's minimum width and sit left-aligned before the stretch.
    for (QPushButton* b : {whole, writeOff, exportButton, exitButton}) {
        b->setMinimumWidth(kButtonMinWidth);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    v->addLayout(buttons);

    auto* split = new QSplitter(Qt::Vertical, page);
    // The issues go in the top grid and the open lines of the current issue in the bottom grid;
    // both halves get equal stretch.
    cxGrid41 = makeGrid(QStringLiteral("cxGrid41"), issueColumns(), split);
    cxGrid42 = makeGrid(QStringLiteral("cxGrid42"), issueLineColumns(), split);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    v->addWidget(split, 1);

    // the department panel of this tab: its choice fills the department box
    m_deptPanel4 = new QFrame(page);
    m_deptPanel4->setObjectName(QStringLiteral("cxPanelBm4"));
    m_deptPanel4->setFrameShape(QFrame::Box);
    m_deptPanel4->setAutoFillBackground(true);
    m_deptGrid4 = makeGrid(QStringLiteral("cxGridBm4"),
                           {{QStringLiteral("de_sn"), S(u"编号"), 80}, {QStringLiteral("de_name"), S(u"部门名称"), 200}},
                           m_deptPanel4);
    QPushButton* deptOk = namedButton(m_deptPanel4, QStringLiteral("btnBmOK4"), S(u"确定(F5)"));
    QPushButton* deptExit = namedButton(m_deptPanel4, QStringLiteral("btnBmExit4"), S(u"退出(Esc)"));
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(deptOk);
    panelButtons->addWidget(deptExit);
    auto* panel = new QVBoxLayout(m_deptPanel4);
    panel->addWidget(m_deptGrid4, 1);
    panel->addLayout(panelButtons);
    // The department panel starts hidden, and the browse button or the chooser key opens it.
    m_deptPanel4->hide();
    connect(deptButton, &QToolButton::clicked, this, &TF_Bmth::btnBm4Click);
    bindChooserKey(tBmmc4, deptButton);
    connect(deptOk, &QPushButton::clicked, this, &TF_Bmth::btnBmOK4Click);
    // Double-clicking a real row picks that department; a negative row is ignored.
    connect(m_deptGrid4, &TGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            btnBmOK4Click();
    });
    // Exit only hides the panel and leaves the department box as it was.
    connect(deptExit, &QPushButton::clicked, m_deptPanel4, &QWidget::hide);

    m_dateMenu4 = new QMenu(this);
    const QStringList dates = dateMenuCaptions();
    // Each menu entry i fills both dates from dateMenuRange(i) and searches. Separators follow the
    // third and fifth entries, where i is 2 and 4.
    for (int i = 0; i < dates.size(); ++i) {
        m_dateMenu4->addAction(dates[i], this, [this, i] {
            const TDateRange r = dateMenuRange(i);
            tdate41->setDateText(r.from);
            tdate42->setDateText(r.to);
            btnSearch4Click();
        });
        if (i == 2 || i == 4)
            m_dateMenu4->addSeparator();
    }
    connect(btnMenu4, &QToolButton::clicked, this, &TF_Bmth::btnMenu4Click);
    connect(search, &QPushButton::clicked, this, &TF_Bmth::btnSearch4Click);
    // the whole issue's lines come into the entry document: behind the frame's gate
    onClick(whole, [this] { btn_Zdrk4Click(); });
    connect(writeOff, &QPushButton::clicked, this, &TF_Bmth::btn_QxckClick);
    connect(exportButton, &QPushButton::clicked, this, &TF_Bmth::btn_Export4Click);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::close);
    // Moving to another issue reloads the bottom grid with that issue's open lines.
    connect(cxGrid41, &TGrid::currentRowChanged, this, [this] { setDjcx(); });
    // F2 on this tab searches its list; F5 and Esc serve the department panel while it shows
    TKeyPreview* keys = TKeyPreview::of(page);
    keys->bind(Qt::Key_F2, search);
    keys->bind(Qt::Key_F5, [this] {
        if (m_deptPanel4->isVisible())
            btnBmOK4Click();
        else
            m_btnSave->click(); // behind the button's gate
    });
    keys->bind(Qt::Key_Escape, [this] {
        if (m_deptPanel4->isVisible())
            m_deptPanel4->hide();
        else
            close();
    });
    return page;
}

void TF_Bmth::formActivate()
{
    TDocWindow::formActivate();
    // Sets the context on every activation; closeEvent clears it only if it still reads "bmth".
    gHandOff.context = QStringLiteral("bmth");
    const QDate today = QDate::currentDate();
    // The tab's range defaults to the first of the current month through today, so on the 17th it
    // covers days 1 to 17.
    tdate41->setDate(QDate(today.year(), today.month(), 1));
    tdate42->setDate(today);
    tKey4->clear();
    tBmmc4->clear();
    // Column visibility is recomputed on each activation, so a change of session rights or
    // parameters shows on return to the window.
    applyListColumns(cxGrid41, issueColumns());
    applyListColumns(cxGrid42, issueLineColumns());
    // the department can be chosen again once no line is left
    m_partnerButton->setEnabled(entryGrid()->rowCount() == 0);
    // writing the open remainder off decides the return: it takes the return entry right
    findChild<QPushButton*>(QStringLiteral("btn_Qxck"))->setEnabled(checkRight(QStringLiteral("xsgl"), 7));
}

void TF_Bmth::closeEvent(QCloseEvent* e)
{
    // The base close runs first. If it refuses the close, the shared queries and the context are
    // left untouched.
    TDocWindow::closeEvent(e);
    if (!e->isAccepted())
        return;
    // Closes the two queries behind the open-issues tab's grids.
    for (const char* q : {"Q_Bmlycx1", "Q_Bmlycx2"})
        F_DataModule()->query(QLatin1String(q))->close();
    // Another window that has since set its own context keeps it.
    if (gHandOff.context == QLatin1String("bmth"))
        gHandOff.context.clear();
}

void TF_Bmth::setEntryDepartment(const QString& code, const QString& name)
{
    // Stores the department code, shows only its name, and lets setPartnerSlot record the code.
    m_partnerCode = code;
    m_partner->setText(name);
    setPartnerSlot(code);
}

void TF_Bmth::checkDj(const QString& number)
{
    // Audits the return directly, with no prompt.
    auditDeptReturn(number);
}

void TF_Bmth::runPicker(const QString& pendingNumber)
{
    // For the entry document the department is the one chosen in the window. For a pending return
    // it is that document's department, and the list mode switches to the pending mode while the
    // picker runs.
    QString dept = m_partnerCode;
    if (!pendingNumber.isEmpty()) {
        gHandOff.listMode = QStringLiteral("bmthsh");
        dept = deptOfDocument(pendingNumber).de_sn;
    }
    TF_Bmth_Add picker(this, dept, pendingNumber, this);
    picker.init();
    execDialog(&picker);
    // The entry list mode is restored after every picker run, including runs started for the entry
    // document.
    gHandOff.listMode = spec().listModeEntry;
}

void TF_Bmth::runLineDialog(qint64 lineId, const QString&, bool pending)
{
    // A return line is edited through the issue line it came from, and that line's id as text is
    // the hand-off key.
    const qint64 issueLine = returnLineIssueLine(lineId);
    execDeptLineDialog<TF_Bmth_Sele>(pending ? TLineTarget::PendingLine : TLineTarget::EntryLine,
                                     QString::number(issueLine), issueLine, lineId, this);
}

void TF_Bmth::saveDocument()
{
    saveDeptEntry(&saveDeptReturn);
}

void TF_Bmth::printEntry(bool preview)
{
    printDeptEntry(preview, &deptReturnEntryPrintJob);
}

// ---- tab 4: issues with open lines ------------------------------------------------------------------

void TF_Bmth::btnMenu4Click()
{
    // Pops the date menu 26 pixels below the button's top-left corner.
    m_dateMenu4->popup(btnMenu4->mapToGlobal(QPoint(0, 26)));
}

void TF_Bmth::btnBm4Click()
{
    // Refills Q_Dept4 with an empty first argument each time the panel opens.
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Dept4"));
    openProductionDepartments(QString(), q);
    m_deptGrid4->setModel(q);
    // Places the panel 2 pixels below the department box, in the coordinates of the panel's
    // parent, at a fixed 360 by 260 size.
    const QPoint below = tBmmc4->mapTo(m_deptPanel4->parentWidget(), QPoint(0, tBmmc4->height() + 2));
    m_deptPanel4->setGeometry(below.x(), below.y(), 360, 260);
    m_deptPanel4->show();
    m_deptPanel4->raise();
    m_deptGrid4->setFocus();
}

void TF_Bmth::btnBmOK4Click()
{
    // Does nothing when the department list has no current row.
    if (m_deptGrid4->currentRow() < 0)
        return;
    // The department's name, not its code, goes into the box, and the search filters by that
    // trimmed text.
    tBmmc4->setText(m_deptGrid4->currentText(QStringLiteral("de_name")));
    m_deptPanel4->hide();
    btnSearch4Click();
}

void TF_Bmth::btnSearch4Click()
{
    // Hides the department panel first, then searches with both dates, the trimmed department name
    // and the trimmed key text.
    m_deptPanel4->hide();
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Bmlycx1"));
    openIssuesWithOpenLines(tdate41->dateText(), tdate42->dateText(), tBmmc4->text().trimmed(), tKey4->text().trimmed(),
                            q);
    cxGrid41->setModel(q);
    // Selecting the first row lets setDjcx load that issue's lines. With an empty result nothing
    // is selected and the lines grid is emptied.
    if (cxGrid41->rowCount() > 0)
        cxGrid41->setCurrentRow(0);
    setDjcx();
}

void TF_Bmth::setDjcx()
{
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Bmlycx2"));
    // With no issue selected, Q_Bmlycx2 is closed, so the bottom grid shows nothing rather than
    // the previous issue's lines.
    if (cxGrid41->rowCount() == 0 || cxGrid41->currentRow() < 0)
        q->close();
    else
        openIssueOpenLines(cxGrid41->currentText(QStringLiteral("gl_djh")), q);
    cxGrid42->setModel(q);
}

void TF_Bmth::btn_Zdrk4Click()
{
    if (cxGrid41->rowCount() == 0 || cxGrid41->currentRow() < 0)
        return;
    const QString issue = cxGrid41->currentText(QStringLiteral("gl_djh"));
    // Returns every open line of the issue into the entry document. A refusal with a message is
    // shown and a silent refusal just returns. On success the entry takes the issue's department,
    // its grid and totals are reloaded, and the first tab is shown.
    const TDocOutcome r = returnWholeIssue(entryDoc(), issue);
    if (r.refusedWithMessage()) {
        showMsg(r.message);
        return;
    }
    if (!r.ok)
        return;
    const TDeptOfDoc d = deptOfDocument(issue);
    setEntryDepartment(d.de_sn, d.de_name);
    openGridViewData();
    updateBottomJe();
    tabs()->setCurrentIndex(0);
}

void TF_Bmth::btn_QxckClick()
{
    // Also checks the button's enabled state, which formActivate sets from return-entry right 7,
    // so a call from elsewhere cannot go past that right.
    if (cxGrid41->rowCount() == 0 || cxGrid41->currentRow() < 0
        || !findChild<QPushButton*>(QStringLiteral("btn_Qxck"))->isEnabled())
        return;
    const TDocOutcome r = writeOffOpenIssue(cxGrid41->currentText(QStringLiteral("gl_djh")));
    if (r.refusedWithMessage())
        showMsg(r.message);
    // The list is searched again whether or not the write-off succeeded, so the rows reflect the
    // stored state.
    btnSearch4Click();
}

void TF_Bmth::btn_Export4Click()
{
    // Exports only when the issue list has rows.
    if (cxGrid41->rowCount() > 0)
        cxGrid41->exportToExcel();
}

// ---- return quantity dialog -------------------------------------------------------------------------

TF_Bmth_Sele::TF_Bmth_Sele(TLineTarget target, qint64 issueLineId, qint64 rowId, QWidget* parent)
    : TLineDialog(QStringLiteral("F_Bmth_Sele"), S(u"退回商品设置"), S(u"成本价："), parent), m_target(target),
      m_issueLine(issueLineId), m_rowId(rowId)
{
    // The dialog has no part-number field, no history and no unit choice, because the return keeps
    // the issue line's unit.
    m_hasPartNo = false;
    m_hasHistory = false;
    m_hasUnitChoice = false;
    // The note field is limited to 60 characters.
    if (auto* note = findChild<QLineEdit*>(QStringLiteral("tnote")))
        note->setMaxLength(60);
    // Relabels the quantity field by matching its exact caption text, so a changed kit caption
    // would leave this label as it is.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->text() == S(u"数量："))
            l->setText(S(u"退回数量："));
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("btnCancel")))
        cancel->setText(S(u"退出(Esc)"));
    // Adds two rows below the kit's fields: the issued and already-returned quantities as
    // read-only boxes, then the issue number and the unit.
    QGridLayout* g = fieldGrid();
    g->addWidget(new QLabel(S(u"领用数量："), this), 2, 0);
    m_issued = namedEdit(this, QStringLiteral("tlysl"), 20);
    m_issued->setReadOnly(true);
    g->addWidget(m_issued, 2, 1);
    g->addWidget(new QLabel(S(u"已退回数："), this), 2, 2);
    m_returned = namedEdit(this, QStringLiteral("thhsl"), 20);
    m_returned->setReadOnly(true);
    g->addWidget(m_returned, 2, 3);
    g->addWidget(new QLabel(S(u"领用单号："), this), 3, 0);
    m_issueNumber = new QLabel(this);
    m_issueNumber->setObjectName(QStringLiteral("tgldjh"));
    g->addWidget(m_issueNumber, 3, 1);
    m_unit2Caption = new QLabel(S(u"单位："), this);
    g->addWidget(m_unit2Caption, 3, 2);
    m_unit2 = new QLabel(this);
    m_unit2->setObjectName(QStringLiteral("lDw2"));
    g->addWidget(m_unit2, 3, 3);
}

TLineDialogValues TF_Bmth_Sele::load()
{
    // Keeps the whole initial record in m_init, because shown() also needs its issued, returned
    // and issue-number values.
    m_init = deptReturnLineInit(m_target, m_issueLine, m_rowId);
    TLineDialogValues v;
    v.found = m_init.found;
    v.g_sn = m_init.g_sn;
    v.g_name = m_init.g_name;
    v.gg_name = m_init.gg_name;
    v.baseUnit = m_init.unit;
    v.unit = m_init.unit;
    // The unit list holds only the line's own unit.
    v.units = {m_init.unit};
    v.color_name = m_init.color_name;
    v.g_bz = m_init.g_bz;
    v.g_sccs = m_init.g_sccs;
    v.g_kc = m_init.g_kc;
    v.price = m_init.price;
    v.qty = m_init.qty;
    v.remark = m_init.remark;
    // The amount is amountByTotals applied to price times quantity, so price 2.5 and quantity 4
    // give amountByTotals(10).
    v.amount = amountByTotals(v.price * v.qty);
    return v;
}

void TF_Bmth_Sele::shown(const TLineDialogValues&)
{
    m_issued->setText(numberText(m_init.issueQty));
    m_returned->setText(numberText(m_init.returned));
    m_issueNumber->setText(m_init.issueNumber);
    m_unit2->setText(m_init.unit);
    // The unit row shows only when the cs_fzdw parameter is on.
    const bool units = gParams.on(QStringLiteral("cs_fzdw"));
    m_unit2->setVisible(units);
    m_unit2Caption->setVisible(units);
}

TDocOutcome TF_Bmth_Sele::save(const TLineDialogValues& v)
{
    // Stores the quantity, price and remark against both the issue line and this dialog's target
    // row.
    return saveDeptReturnLine(m_target, m_issueLine, m_rowId, v.qty, v.price, v.remark);
}

// ---- open issue lines picker ------------------------------------------------------------------------

TF_Bmth_Add::TF_Bmth_Add(TF_Bmth* window, const QString& dept, const QString& pendingNumber, QWidget* parent)
    : TDeptGoodsPicker(QStringLiteral("F_Bmth_Add"), S(u"退回商品添加"), QString(), parent), m_window(window), m_dept(dept),
      m_pending(pendingNumber)
{
    TPickerOptions o = deptPickerOptions();
    // the price is the issue line's: the operator sets the quantity only
    o.stepThree = S(u"修改退回数量");
    setOptions(o);
    // Each listed row is keyed by its "id" field, which addDirect reads back as an issue line id.
    setListFields(openIssueLineFields(), QStringLiteral("id"));
    TGrid* g = goodsGrid();
    // Replaces the picker's goods columns with the columns of an issue line.
    g->clearColumns();
    g->addColumn(QStringLiteral("g_sn"), S(u"商品编号"), 90);
    g->addColumn(QStringLiteral("g_name"), S(u"商品名称"), 150);
    g->addColumn(QStringLiteral("dw_name"), S(u"单位"), 45);
    g->addColumn(QStringLiteral("gg_name"), S(u"规格型号"), 80);
    g->addColumn(QStringLiteral("ly_sl"), S(u"领用数"), 60, TGrid::ColumnKind::Number);
    g->addColumn(QStringLiteral("ly_hhsl"), S(u"退回数"), 60, TGrid::ColumnKind::Number);
    g->addColumn(QStringLiteral("gl_djh"), S(u"单据号"), 135);
    g->addColumn(QStringLiteral("color_name"), S(u"颜色"), 50);
    g->setFooter(QStringLiteral("g_name"), TGrid::FooterKind::Custom, S(u"记录数："));
    // a header click sorts the lines shown without reading them again
    g->setSortMode(TGrid::SortMode::Client);
    g->applyFormat(QStringList{QStringLiteral("ly_sl"), QStringLiteral("ly_hhsl")}, setQtyColumnFormat);
    basketGrid()->setColumnCaption(QStringLiteral("ts_dj"), S(u"单价"));
    // "整单退回" below "加入所选商品"
    if (auto* add = findChild<QPushButton*>(QStringLiteral("btnAdd"))) {
        if (auto* box = qobject_cast<QVBoxLayout*>(add->parentWidget()->layout())) {
            QPushButton* whole = namedButton(add->parentWidget(), QStringLiteral("btnZdrk"), S(u"整单退回"));
            box->insertWidget(box->indexOf(add) + 1, whole);
            connect(whole, &QPushButton::clicked, this, &TF_Bmth_Add::btnZdrkClick);
        }
    }
}

QList<QVariantList> TF_Bmth_Add::goodsPage(const QString& search, bool, const QString& category,
                                           const QString& sortField, bool desc, int offset, int limit)
{
    return openIssueLinesPage(m_dept, category, search, sortField, desc, offset, limit);
}

int TF_Bmth_Add::goodsCount(const QString& search, bool, const QString& category)
{
    return openIssueLinesCount(m_dept, category, search);
}

TDocOutcome TF_Bmth_Add::addDirect(const QStringList& lines, double)
{
    QList<qint64> ids;
    // Each list key converts to an issue line id; a key that is not numeric converts to 0.
    for (const QString& l : lines)
        ids << l.toLongLong();
    return addOpenIssueLinesToBasket(ids);
}

void TF_Bmth_Add::runLineDialog(const QString& issueLine, qint64 rowId)
{
    // A basket row finds its issue line through basketIssueLine, while a new row's list key is
    // already the issue line id.
    const qint64 line = rowId ? basketIssueLine(rowId) : issueLine.toLongLong();
    execDeptLineDialog<TF_Bmth_Sele>(rowId ? TLineTarget::BasketRow : TLineTarget::NewBasketRow, QString::number(line), line,
                                     rowId, this);
}

TDocOutcome TF_Bmth_Add::commit()
{
    // An entry basket is committed into the window's entry document. A pending return gets a null
    // document and its own number. Only the entry case reloads the window's grid, and it does so
    // whatever the outcome.
    const TDocOutcome r = commitDeptReturnBasket(m_pending.isEmpty() ? &m_window->entryDoc() : nullptr, m_pending);
    if (m_pending.isEmpty())
        m_window->openGridViewData();
    return r;
}

void TF_Bmth_Add::btnZdrkClick()
{
    TGrid* g = goodsGrid();
    // Does nothing when the list has no current row.
    if (g->rowCount() == 0 || g->currentRow() < 0)
        return;
    // Returns the current line's whole issue into the window's entry document.
    const TDocOutcome r = returnWholeIssue(m_window->entryDoc(), g->currentText(QStringLiteral("gl_djh")));
    if (r.refusedWithMessage()) {
        showMsg(r.message);
        return;
    }
    // After a return the window reloads its grid and buttons, and the basket is emptied before the
    // picker is accepted.
    m_window->openGridViewData();
    m_window->setButtons();
    emptyBasket();
    accept();
}
