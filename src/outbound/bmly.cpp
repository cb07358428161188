/*
 * Builds the department issue window on the department document frame. makeSpec fills a spec with
 * the issue's core calls, captions, control names, print templates, rights and column lists, and
 * the constructor hands it to TDeptDocWindow before adding the kit issue button, the fourth tab
 * "综合查询" and the F2/F3 keys. The combined tab fills the shared query Q_Bmlycx2 through
 * openDeptIssueCombined and shows it in m_combined. formActivate resets that tab's boxes and
 * column visibility at each showing, and closeEvent closes Q_Bmlycx2 and Q_BmlyHzb2 only when the
 * close is accepted. The kit issue sets gHandOff.mode only while its picker is open.
 */
#include "outbound/bmly.h"

#include "core/reports/inboundstats.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "core/ledger/unpost.h"
#include "forms/daterange.h"
#include "forms/docprint.h"
#include "inbound/scrk.h"
#include "outbound/bmlydialogs.h"
#include "outbound/kitpicker.h"
#include "widgets/dateedit.h"
#include "widgets/keys.h"
#include "widgets/message.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using F = TDocColumn::Format;
using FK = TGrid::FooterKind;

// Converts a narrow literal as UTF-8, which the Chinese captions and field names in this file need
// to come out as intended.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The brace initializer fills only field, caption, width, format and footer, so the price flag is
// set on the copy afterwards.
TDocColumn col(const char* field, const char* caption, int width, F format = F::None, FK footer = FK::None,
               bool price = false)
{
    TDocColumn c{S(field), S(caption), width, format, footer};
    c.price = price;
    return c;
}

// A quantity in the line's unit whose footer adds the base quantity of the rows' field.
TDocColumn baseSum(TDocColumn c, const char* baseField)
{
    c.footerSumOf = S(baseField);
    return c;
}

// A column whose footer is a row count, with "记录数：" carried in the sixth member as the footer's
// prefix text.
TDocColumn countCol(const char* field, const char* caption, int width)
{
    return {S(field), S(caption), width, F::None, FK::Count, QStringLiteral("记录数：")};
}

// The combined query's columns: the issue line with what came back and what was used up.
const QList<TDocColumn>& combinedColumns()
{
    // Built once on the first call and reused. makeGrid and applyColumnFormats both read this same
    // list, so the grid and its formats keep the same seventeen fields in the same order. The
    // returned and written-off quantity footers add hhzsl and qxzsl rather than the shown column.
    static const QList<TDocColumn> c = {
        countCol("gl_djh", "单据号", 130),       col("ly_rq", "领用日期", 90),         col("g_sn", "商品编号", 100),
        col("g_name", "商品名称", 170),          col("dw_name", "单位", 50),           col("gg_name", "规格型号", 90),
        col("ly_sl", "领用数量", 80, F::Qty, FK::Sum), baseSum(col("ly_hhsl", "退回数量", 80, F::Qty, FK::Sum), "hhzsl"),
        baseSum(col("ly_qxsl", "消耗数量", 80, F::Qty, FK::Sum), "qxzsl"), col("de_name", "领用部门", 110), col("color_name", "颜色", 60),
        col("t_ph", "说明", 100),                col("gl_djh2", "领用单号", 120),      col("a_name", "操作员", 70),
        col("ly_checker", "审核人", 70),         col("ly_chkrq", "审核日期", 90),      col("ly_note", "单据备注", 160)};
    return c;
}

// For example, on the 17th of a month this returns the 1st of that month, formatted with
// kDateFormat.
QString firstOfMonth()
{
    const QDate d = QDate::currentDate();
    return QDate(d.year(), d.month(), 1).toString(kDateFormat);
}

// Passed by address to setDeptQueryCalls. As a namespace-scope constant it outlives every window,
// so that pointer stays valid.
const TDeptDocWindow::TDeptQueryCalls kQueryCalls = {&openDeptIssueDocList, &openDeptIssueSummary, &openDeptIssueDetail,
                                                     &openDeptIssueDocLines, &openDeptIssueSummaryLines};

} // namespace

// Starts from deptIssueTablesSpec and overrides only what the issue window needs; the column lists
// below replace those of the base spec.
TDocWindowSpec TF_Bmly::makeSpec()
{
    TDocWindowSpec s = deptIssueTablesSpec();
    s.objectName = QStringLiteral("F_Bmly");
    // The frame passes three arguments, but openDeptIssuePending takes only the key and the query,
    // so the first string is dropped.
    s.calls.openPending = [](const QString&, const QString& key, TSharedQuery* q) { openDeptIssuePending(key, q); };
    s.calls.openPendingLines = &openDeptIssuePendingLines;
    s.calls.recomputePending = &updateDeptIssuePendingAmount;
    // "审核数据" asks before it audits the list, other operators' issues included
    s.calls.auditAll = [](const QStringList& numbers) { return auditDocumentList(numbers, &auditDeptIssue); };
    // The parent widget is ignored; the core asks its own questions for the one document.
    s.calls.auditDialog = [](const QString& number, QWidget*) { auditDeptIssueAsked(number); };
    s.calls.unpost = &unpostDeptIssue;
    s.calls.listPrintVariables = &deptIssueListPrintVariables;
    s.calls.entryTotal = &deptIssueEntryTotal;
    s.calls.previewJob = &deptIssuePrintJob;
    s.caption = QStringLiteral("部门领用");
    s.tabCaptions = {QStringLiteral("部门领用单"), QStringLiteral("待审核领用单"), QStringLiteral("部门领用查询")};
    s.listModeEntry = QStringLiteral("bmly");
    s.listModePending = QStringLiteral("bmlysh");
    s.partnerCaption = QStringLiteral("领用部门：");
    s.externalNumber = false;
    s.inPlaceEdit = false;
    // QHash::insert of a whole hash adds every pair and overwrites a key that is already in the
    // spec. Each frame name on the left is paired with the control name on the right.
    s.objectNames.insert(QHash<QString, QString>{{QStringLiteral("btnSearch"), QStringLiteral("btnSearch3")},
                                                 {QStringLiteral("btnView"), QStringLiteral("btn_ChaKan3")},
                                                 {QStringLiteral("btnDeleDoc"), QStringLiteral("btn_Dele3")},
                                                 {QStringLiteral("btnChange"), QStringLiteral("btn_Date")},
                                                 {QStringLiteral("btnPrintList"), QStringLiteral("btn_Prin3")},
                                                 {QStringLiteral("btnExport"), QStringLiteral("btn_Export3")},
                                                 {QStringLiteral("btnExit2"), QStringLiteral("btn_Exit3")},
                                                 {QStringLiteral("btnAddSp"), QStringLiteral("btnAdd")},
                                                 {QStringLiteral("btnModiSp"), QStringLiteral("btnTab2Modi")},
                                                 {QStringLiteral("btnDeleSp"), QStringLiteral("btnDele")},
                                                 {QStringLiteral("btnDjb"), QStringLiteral("rDjb")},
                                                 {QStringLiteral("btnHzb"), QStringLiteral("rHzb")},
                                                 {QStringLiteral("btnMxb"), QStringLiteral("rMxb")},
                                                 {QStringLiteral("btnDate"), QStringLiteral("btnMenu")},
                                                 {QStringLiteral("btnQuery"), QStringLiteral("btnSearch2")},
                                                 {QStringLiteral("btnView2"), QStringLiteral("btn_ChaKan")},
                                                 {QStringLiteral("btnPrint2"), QStringLiteral("btn_Prin")},
                                                 {QStringLiteral("btnExport2"), QStringLiteral("btn_Export")},
                                                 {QStringLiteral("btnExit3"), QStringLiteral("btn_Exit")}});
    // Overrides the text of four controls, for example the goods button's caption with its F2
    // shortcut.
    s.captions.insert(QHash<QString, QString>{{QStringLiteral("tdate1"), QStringLiteral("查询日期：")},
                                              {QStringLiteral("btnOldGoods"), QStringLiteral("领用商品添加(F2)")},
                                              {QStringLiteral("btnImport"), QStringLiteral("导入商品")},
                                              {QStringLiteral("btnView"), QStringLiteral("查看单据")}});
    s.tplPending = QStringLiteral("bmlydsh");
    s.tplDocList = QStringLiteral("bmlydjb");
    s.tplSummary = QStringLiteral("bmlyhzb");
    s.tplDetail = QStringLiteral("bmlymxb");
    // rights of column xsgl
    s.rightOldGoods = 5;
    s.rightNewGoods = 5;
    s.rightAudit = 6;
    s.rightUnpost = 14;

    // The lines of the document being entered. Unit price and total cost carry the price flag, and
    // the quantity and cost footers are sums.
    s.entryColumns = {countCol("g_sn", "商品编号", 100),
                      col("g_name", "商品名称", 180),
                      col("dw_name", "单位", 50),
                      col("gg_name", "规格型号", 100),
                      col("color_name", "颜色", 60),
                      col("ly_dj", "单价", 80, F::Money, FK::None, true),
                      col("ly_sl", "领用数量", 80, F::Qty, FK::Sum),
                      col("ly_zje", "总成本", 90, F::Money, FK::Sum, true),
                      col("t_ph", "备注", 120)};
    // Header rows of issues awaiting audit; the footer counts documents and sums their totals.
    s.pendingColumns = {countCol("gl_djh", "单据号", 130),
                        col("ly_rq", "开单日期", 90),
                        col("ly_zje", "总金额", 90, F::Money, FK::Sum, true),
                        col("de_name", "部门名称", 140),
                        col("a_name", "操作员", 70),
                        col("ly_note", "备注", 200)};
    s.pendingLineColumns = {countCol("g_sn", "商品编号", 100),
                            col("g_name", "商品名称", 170),
                            col("dw_name", "单位", 50),
                            col("gg_name", "规格型号", 90),
                            col("color_name", "颜色", 60),
                            col("ly_dj", "单价", 80, F::Money, FK::None, true),
                            col("ly_sl", "数量", 80, F::Qty, FK::Sum),
                            col("ly_zje", "总金额", 90, F::Money, FK::Sum, true),
                            col("t_ph", "备注", 120)};
    s.docListColumns = {countCol("gl_djh", "单据号", 130),
                        col("ly_rq", "领用日期", 90),
                        col("zje", "总成本", 90, F::Money, FK::Sum, true),
                        col("de_name", "生产部门", 130),
                        col("a_name", "操作员", 70),
                        col("ly_note", "备注", 160),
                        col("ly_checker", "审核人", 70),
                        col("ly_chkrq", "审核日期", 90)};
    s.lowerColumns = {countCol("gl_djh", "单据号", 130),
                      col("g_sn", "商品编号", 100),
                      col("g_name", "商品名称", 170),
                      col("gg_name", "规格型号", 90),
                      col("color_name", "颜色", 60),
                      col("dw_name", "单位", 50),
                      col("ly_dj", "单价", 80, F::Money, FK::None, true),
                      col("ly_sl", "领用数量", 80, F::Qty, FK::Sum),
                      col("ly_zje", "总成本", 90, F::Money, FK::Sum, true),
                      col("t_ph", "备注", 120)};
    s.lowerSummaryColumns = {countCol("gl_djh", "单据号", 130),
                             col("ly_rq", "领用日期", 90),
                             col("de_name", "领用部门", 110),
                             col("ly_dj", "单价", 80, F::Money, FK::None, true),
                             col("ly_sl", "领用数量", 80, F::Qty, FK::Sum),
                             col("ly_zje", "总成本", 90, F::Money, FK::Sum, true),
                             col("a_name", "操作员", 70),
                             col("ly_checker", "审核人", 70),
                             col("ly_chkrq", "审核日期", 90),
                             col("t_ph", "备注", 120)};
    // The summary is keyed by department, so its count footer counts department-and-goods rows
    // rather than documents.
    s.summaryColumns = {countCol("de_name", "领用单位", 120),
                        col("g_sn", "商品编号", 100),
                        col("g_name", "商品名称", 170),
                        col("dw_name", "单位", 50),
                        col("gg_name", "规格型号", 90),
                        col("color_name", "颜色", 60),
                        col("zsl", "总数量", 80, F::Qty, FK::Sum),
                        col("zje", "总成本", 90, F::Money, FK::Sum, true)};
    // Unlike the other lists, the detail list reads the gl_-prefixed fields, and shows ghs_name
    // under the department caption.
    s.detailColumns = {countCol("gl_djh", "单据号", 130),
                       col("gl_kdrq", "领用日期", 90),
                       col("g_sn", "商品编号", 100),
                       col("g_name", "商品名称", 170),
                       col("dw_name", "单位", 50),
                       col("gg_name", "规格型号", 90),
                       col("color_name", "颜色", 60),
                       col("gl_dj", "单价", 80, F::Money, FK::None, true),
                       col("gl_sl", "数量", 70, F::Qty, FK::Sum),
                       col("gl_zje", "总成本", 90, F::Money, FK::Sum, true),
                       col("ghs_name", "领用部门", 110),
                       col("a_name", "操作员", 70),
                       col("gl_checker", "审核人", 70),
                       col("gl_chkrq", "审核日期", 90),
                       col("t_ph", "备注", 100)};
    return s;
}

// The query calls are set before build() builds the tabs. The renames below run after it, because
// renaming needs the children it creates to exist.
TF_Bmly::TF_Bmly(QWidget* parent) : TDeptDocWindow(deptIssueKind(), makeSpec(), QStringLiteral("bmly"), parent)
{
    setDeptQueryCalls(&kQueryCalls);
    build();
    // a pending line is changed through its button or a double-click, never typed into
    setUpDepartmentEntry();
    // The frame's controls under the issue window's names.
    nameIssueTabs();
    renameChildren(this, {{"btnGhsOK", "btnBmOK"},       {"btnGhsAdd", "btnBmAdd"},         {"btnGhsExit", "btnBmExit"},
                          {"cxGrid1DBTableView1", "cxGridView"}, {"cxGridShdj", "cxGrid2View"}, {"cxGridShsp", "cxGrid4View"},
                          {"cxGridDjb", "cxGrid11View"}, {"cxGridLower", "cxGrid12View"},   {"cxGridHzb", "cxGrid21View"},
                          {"cxGridLower2", "cxGrid22View"}, {"cxGridMxb", "cxGrid3View"},   {"tkey3", "tKey"},
                          {"btnGhs3", "btnBm3"},         {"pnlTm", "RzPanel_Tm"},           {"gname", "lName"}});
    // After the renames the panel is found by its new name. The first QToolButton inside it is
    // taken as its close button; if either lookup fails, nothing is renamed.
    if (QWidget* panel = findChild<QWidget*>(QStringLiteral("RzPanel_Tm")))
        if (auto* close = panel->findChild<QToolButton*>())
            close->setObjectName(QStringLiteral("btnPanelClose"));

    // The kit issue button is placed beside the goods button; btnAddNewClick checks its enabled
    // state again.
    addButtonBeside(QStringLiteral("btnOldGoods"), true, QStringLiteral("btnAddNew"), QStringLiteral("材料套料领用(F3)"),
                    [this] { btnAddNewClick(); });

    // The frame has three tabs, so this one becomes index 3, the index the tab handler, pressF2
    // and btnSearch4Click test for.
    tabs()->addTab(buildCombinedTab(), QStringLiteral("综合查询"));
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 2) {
            // the query tab opens on this month's documents, whatever was searched before
            setQueryRange(firstOfMonth(), todayText());
            queryKeyEdit()->clear();
            runQuery();
        } else if (i == 3) {
            btnSearch4Click();
        }
    });

    // F2 goes to pressF2. F3 acts only on the entry tab with the department panel closed.
    TKeyPreview* keys = TKeyPreview::of(this);
    keys->bind(Qt::Key_F2, [this] { pressF2(); });
    // through the button: behind its gate
    keys->bind(Qt::Key_F3, [this] {
        if (tabs()->currentIndex() == 0 && !partnerPanelOpen())
            btn(QStringLiteral("btnAddNew"))->click();
    });
}

// Lays out the combined query tab: a date range with its preset menu, a department box with its
// chooser, a keyword box, a button row and the grid. Return in either box, the date bar, the
// chooser and the search button all run btnSearch4Click.
QWidget* TF_Bmly::buildCombinedTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("cxTab4"));
    auto* v = new QVBoxLayout(page);
    const TDateRangeBar dates = makeDateRangeBar(
        page,
        &menuDates,
        [this] { btnSearch4Click(); }, 26);
    m_from4 = dates.from;
    m_to4 = dates.to;
    // The date edits and the menu button are renamed to this tab's names, ending in 4.
    m_from4->setObjectName(QStringLiteral("tdate41"));
    m_to4->setObjectName(QStringLiteral("tdate42"));
    dates.menuButton->setObjectName(QStringLiteral("btnMenu4"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("开单日期："), page));
    top->addWidget(m_from4);
    top->addWidget(new QLabel(QStringLiteral("至"), page));
    top->addWidget(m_to4);
    top->addWidget(dates.menuButton);
    top->addWidget(new QLabel(QStringLiteral("领用部门："), page));
    m_dept4 = namedEdit(page, QStringLiteral("tBmmc4"), 32);
    m_dept4->setMinimumWidth(120);
    filterTypedChars(m_dept4);
    top->addWidget(m_dept4);
    auto* pick = new QToolButton(page);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("…"));
    top->addWidget(pick);
    // the department chooser of the query tab, searched and taken the same way
    addQueryPartnerBox(m_dept4, pick, [this] { btnSearch4Click(); });
    top->addWidget(new QLabel(QStringLiteral("单据号/商品信息/备注："), page));
    m_key4 = namedEdit(page, QStringLiteral("tKey4"), 32);
    m_key4->setMinimumWidth(120);
    filterTypedChars(m_key4);
    top->addWidget(m_key4);
    connect(m_key4, &QLineEdit::returnPressed, this, &TF_Bmly::btnSearch4Click);
    connect(m_dept4, &QLineEdit::returnPressed, this, &TF_Bmly::btnSearch4Click);
    top->addStretch();
    v->addLayout(top);

    auto* row = new QHBoxLayout;
    connect(namedButton(page, QStringLiteral("btnSearch4"), QStringLiteral("查询(F2)")), &QPushButton::clicked, this,
            &TF_Bmly::btnSearch4Click);
    connect(namedButton(page, QStringLiteral("btn_ChaKan4"), QStringLiteral("查看单据")), &QPushButton::clicked, this,
            &TF_Bmly::btnChaKan4Click);
    connect(namedButton(page, QStringLiteral("btn_Prin4"), QStringLiteral("打印")), &QPushButton::clicked, this,
            &TF_Bmly::btnPrin4Click);
    connect(namedButton(page, QStringLiteral("btn_Export4"), QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { m_combined->exportToExcel(); });
    // The buttons were created with the page as parent; they are found by name here so the row
    // holds them in this order.
    for (const char* name : {"btnSearch4", "btn_ChaKan4", "btn_Prin4", "btn_Export4"})
        row->addWidget(page->findChild<QPushButton*>(QLatin1String(name)));
    row->addStretch();
    // Added after the stretch, so exit sits at the far right of the row.
    QPushButton* exit = namedButton(page, QStringLiteral("btn_Exit4"), QStringLiteral("退出"));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(exit);
    v->addLayout(row);

    // seventeen columns: they keep their widths and the grid scrolls sideways
    m_combined = makeGrid(QStringLiteral("cxGrid42View"), combinedColumns(), page, false);
    v->addWidget(m_combined, 1);
    // A double-click previews the row's document, the same as "查看单据".
    connect(m_combined, &TGrid::rowDoubleClicked, this, &TF_Bmly::btnChaKan4Click);
    return page;
}

// The base activation runs first, then this window's settings layer on top of it.
void TF_Bmly::formActivate()
{
    TDocWindow::formActivate();
    // the kit issue follows the right of the goods picker
    btn(QStringLiteral("btnAddNew"))->setEnabled(btn(QStringLiteral("btnOldGoods"))->isEnabled());
    // the department boxes of the query tabs start empty, the combined range at this month
    if (auto* d3 = findChild<QLineEdit*>(QStringLiteral("tBmmc3")))
        d3->clear();
    m_dept4->clear();
    m_key4->clear();
    m_from4->setDateText(firstOfMonth());
    m_to4->setDateText(todayText());
    // Every column is shown except in two cases: color_name follows the cs_ys parameter, and t_ph
    // is hidden when the cs_possk text parameter is off. Formats are applied after visibility.
    for (const QString& f : m_combined->fields()) {
        bool show = true;
        if (f == QLatin1String("color_name"))
            show = gParams.on(QStringLiteral("cs_ys"));
        else if (f == QLatin1String("t_ph"))
            show = !textParamOff(QStringLiteral("cs_possk"));
        m_combined->setColumnVisible(f, show);
    }
    applyColumnFormats(m_combined, combinedColumns());
    // Clears goods handed off by an earlier dialog so this showing starts without them.
    gHandOff.newGoods.clear();
}

// While the department panel is open, F2 only moves focus to its key box and selects the text.
// Otherwise it runs the search of the current tab, or on the entry tab the goods button.
void TF_Bmly::pressF2()
{
    if (partnerPanelOpen()) {
        if (auto* key = findChild<QLineEdit*>(QStringLiteral("tbmkey"))) {
            key->setFocus();
            key->selectAll();
        }
        return;
    }
    switch (tabs()->currentIndex()) {
    case 0:
        btn(QStringLiteral("btnOldGoods"))->click(); // behind the button's gate
        break;
    case 1:
        searchPending();
        break;
    case 2:
        runQuery();
        break;
    case 3:
        btnSearch4Click();
        break;
    default:
        break;
    }
}

// The base may refuse the close. Only an accepted close releases the two shared queries and the
// hand-off goods.
void TF_Bmly::closeEvent(QCloseEvent* e)
{
    TDocWindow::closeEvent(e);
    if (e->isAccepted()) {
        F_DataModule()->query(QStringLiteral("Q_BmlyHzb2"))->close();
        F_DataModule()->query(QStringLiteral("Q_Bmlycx2"))->close();
        gHandOff.newGoods.clear();
    }
}

// Delegates the audit of one pending issue to the core.
void TF_Bmly::checkDj(const QString& number)
{
    auditDeptIssue(number);
}

TDocOutcome TF_Bmly::scanBarcode(const QString& code)
{
    return scanDeptIssueBarcode(entryDoc(), code);
}

// F3 and direct calls both reach this, so the enabled check is repeated here. gHandOff.mode is
// "bmly" only while the kit picker runs, and the mode and context are cleared again whether or not
// a kit was chosen.
void TF_Bmly::btnAddNewClick()
{
    if (!btn(QStringLiteral("btnAddNew"))->isEnabled())
        return;
    gHandOff.mode = QStringLiteral("bmly");
    gHandOff.context.clear();
    const TKitChoice choice = execKitPicker(this, QStringLiteral("bmly"));
    gHandOff.mode.clear();
    gHandOff.context.clear();
    if (!choice.chosen)
        return;
    // A refusal with a message is shown; on success the returned value goes into the note. The
    // grid and the bottom total are refreshed in either case.
    const TDocOutcome r = issueDeptKit(entryDoc(), choice.kit, choice.qty);
    if (r.refusedWithMessage())
        showMsg(r.message);
    if (r.ok)
        m_note->setText(r.value);
    openGridViewData();
    updateBottomJe();
}

// Modal picker on the stack, initialised before it is run, working on the entry document and the
// given pending number.
void TF_Bmly::runPicker(const QString& pendingNumber)
{
    TF_Bmly_Add picker(&entryDoc(), pendingNumber, this);
    picker.init();
    execDialog(&picker);
}

void TF_Bmly::runLineDialog(qint64 lineId, const QString& goods, bool pending)
{
    // A pending line is costed at its pending document's date, and an entry line at the entry
    // document's date.
    const QString costDate = pending ? deptIssuePendingDate(currentPendingNumber()) : entryDoc().date;
    execDeptLineDialog<TF_Bmly_Sele>(pending ? TLineTarget::PendingLine : TLineTarget::EntryLine, goods, goods, lineId,
                                     costDate, this);
}

void TF_Bmly::importLines()
{
    TF_Bmly_Import dlg(&entryDoc(), this);
    dlg.init();
    execDialog(&dlg);
}

// The frame's save path, given the issue's save call; printEntry below does the same with the
// issue's print job.
void TF_Bmly::saveDocument()
{
    saveDeptEntry(&saveDeptIssue);
}

void TF_Bmly::printEntry(bool preview)
{
    printDeptEntry(preview, &deptIssueEntryPrintJob);
}

// ---- 综合查询 --------------------------------------------------------------------------------------

void TF_Bmly::btnSearch4Click()
{
    // Clears any grid filter first, so an earlier filter cannot hide the new rows. The department
    // and keyword are trimmed. The query is the shared Q_Bmlycx2 that closeEvent closes.
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_Bmlycx2"));
    m_combined->clearFilter();
    openDeptIssueCombined(m_from4->dateText(), m_to4->dateText(), m_dept4->text().trimmed(), m_key4->text().trimmed(), q);
    m_combined->setModel(q);
    // The search also runs from other tabs, so focus moves to the grid only when the combined tab
    // is showing.
    if (tabs()->currentIndex() == 3)
        m_combined->setFocus();
}

// Previews the document of the current row's gl_djh; with no rows it does nothing.
void TF_Bmly::btnChaKan4Click()
{
    if (m_combined->rowCount() > 0)
        previewDocument(m_combined->currentText(QStringLiteral("gl_djh")));
}

// Prints the listing with the bmlyzhb template and the variables for the tab's date range; an
// empty grid prints nothing.
void TF_Bmly::btnPrin4Click()
{
    if (m_combined->rowCount() == 0)
        return;
    previewGridList(QStringLiteral("bmlyzhb"), m_combined,
                    deptIssueListPrintVariables(QStringLiteral("bmlyzhb"), m_from4->dateText(), m_to4->dateText()), this);
}
