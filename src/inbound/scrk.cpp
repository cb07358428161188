/*
 * Configures one production window class for either the receipt (生产入库) or the return (次品返工).
 * makeSpec builds a TDocWindowSpec whose flags, captions, print templates, rights, query names and
 * column sets branch on a single bool, and the constructor hands that spec to TDeptDocWindow. The
 * overridden hooks forward to the production core functions with the window's kind(), so both
 * kinds share one code path and read or write only their own documents. The query tab's lower grid
 * serves two views, so showLowerColumns switches its columns on every view change and every
 * lower-row opening. formActivate writes the kind's code into gHandOff.newGoods, which the line
 * dialog reads for its caption, and an accepted close clears it again.
 */
#include "inbound/scrk.h"

#include "core/reports/inboundstats.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"
#include "forms/doccolumns.h"
#include "forms/docprint.h"
#include "widgets/dateedit.h"
#include "widgets/message.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// The lower grid of the query tab serves the document list (its lines) and the summary (the
// goods' lines of the department): each view shows its own columns.
const QStringList kDocLineFields = {QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("gg_name"),
                                    QStringLiteral("dw_name"), QStringLiteral("sc_sl"), QStringLiteral("sc_zje")};
// Fields of the summary's goods rows in the lower grid; showLowerColumns leaves any lower-grid
// field that is in neither list (nor sc_dj) exactly as it is.
const QStringList kSummaryLineFields = {QStringLiteral("gl_djh"), QStringLiteral("sc_rq"), QStringLiteral("scsl"),
                                        QStringLiteral("sczje"), QStringLiteral("de_name"), QStringLiteral("a_name"),
                                        QStringLiteral("sc_checker"), QStringLiteral("sc_chkrq")};
// Cost fields that showLowerColumns hides in every view unless gSession.canSeeJj is set; sc_dj is
// among them, so it appears in both views only with that right.
const QStringList kPriceFields = {QStringLiteral("sc_dj"), QStringLiteral("sc_zje"), QStringLiteral("sczje")};
} // namespace

// Starts from departmentDocSpec and overwrites only what differs for production; r true selects
// the return, false the receipt.
TDocWindowSpec TProductionWindow::makeSpec(bool r)
{
    TDocWindowSpec s = departmentDocSpec();
    // The two kinds get distinct object names, so each is a separately named window although they
    // share this class.
    s.objectName = r ? QStringLiteral("F_Sctk") : QStringLiteral("F_Scrk");
    s.calls.openPendingLines = &openProductionPendingLines;
    s.calls.recomputePending = &updateProductionPendingAmounts;
    // "审核数据" asks before it audits the list
    s.calls.auditAll = [](const QStringList& numbers) { return auditDocumentList(numbers, &auditProduction); };
    s.calls.auditDialog = [](const QString& number, QWidget*) { auditProductionAsked(number); };
    // Unposting is the only core call chosen by kind here; the remaining calls take the kind as an
    // argument later.
    s.calls.unpost = r ? &unpostProductionReturn : &unpostProductionReceipt;
    s.calls.listPrintVariables = &inboundListPrintVariables;
    s.calls.previewJob = &productionPrintJob;
    s.caption = r ? QStringLiteral("次品返工") : QStringLiteral("生产入库");
    // Tab captions in the frame's order: entry, pending documents, query.
    s.tabCaptions = r ? QStringList{QStringLiteral("次品返工"), QStringLiteral("待审核单据"), QStringLiteral("次品返工查询")}
                      : QStringList{QStringLiteral("生产入库单"), QStringLiteral("待审核入库单"), QStringLiteral("生产入库查询")};
    s.listModeEntry = QStringLiteral("scrk");
    s.listModePending = r ? QStringLiteral("sctk_wsh") : QStringLiteral("scrk_wsh");
    s.partnerCaption = QStringLiteral("生产部门：");
    // the return's F2 opens the picker whichever tab is shown
    s.pickerKeyOnEveryTab = r;
    s.addPartner = [](QWidget* parent) { return execDepartmentMaintenance(parent, QStringLiteral("scrk")); };
    // Only the receipt takes barcode entry.
    s.barcodeEntry = !r;
    s.importButton = false;
    s.captions.insert(QStringLiteral("btnOldGoods"), QStringLiteral("产品添加(F2)"));
    s.captions.insert(QStringLiteral("miAuditOne"), QStringLiteral("审核单据(&Z)"));
    s.captions.insert(QStringLiteral("lbLines"), QStringLiteral("单据详细信息："));
    s.captions.insert(QStringLiteral("tdate1"), QStringLiteral("查询日期："));
    // The note under the pending list is set for the receipt only; the return keeps whatever
    // departmentDocSpec provides.
    if (!r)
        s.pendingNote = QStringLiteral("说明：“待审核”的入库单只有变成“已审核”状态后，\n才会使库存量、帐务等信息发生变化。“已审核”状态的单据\n"
                                       "不允许再修改，“待审核”的单据允许修改");
    // Template names are the kind prefix plus a suffix: for the return, "sctk" yields sctkdsh,
    // sctkdjb, sctkhzb and sctkmxb.
    const QString pre = r ? QStringLiteral("sctk") : QStringLiteral("scrk");
    s.tplPending = pre + QStringLiteral("dsh");
    s.tplDocList = pre + QStringLiteral("djb");
    s.tplSummary = pre + QStringLiteral("hzb");
    s.tplDetail = pre + QStringLiteral("mxb");
    // rights of column cggl
    s.rightOldGoods = r ? 7 : 5;
    // Adding new goods needs no separate right: it reuses the old-goods right.
    s.rightNewGoods = s.rightOldGoods;
    s.rightAudit = r ? 8 : 6;
    s.rightUnpost = r ? 15 : 14;
    // The same query names serve both kinds; the kind reaches the data through the open calls
    // below.
    s.qEntry = QStringLiteral("Q_Scrksp");
    s.qDocList = QStringLiteral("Q_Scrk11");
    s.qSummary = QStringLiteral("Q_Scrk21");
    s.qDetail = QStringLiteral("Q_Scrk3");
    s.qLower = QStringLiteral("Q_Scrk12");

    // These captions are shared by several column sets, so a kind's wording changes everywhere at
    // once.
    const QString date = r ? QStringLiteral("返工日期") : QStringLiteral("生产日期");
    const QString qty = r ? QStringLiteral("返工数量") : QStringLiteral("生产数量");
    const QString cost = r ? QStringLiteral("返工成本") : QStringLiteral("生产成本");
    const QString dept = r ? QStringLiteral("返工部门") : QStringLiteral("生产部门");
    namespace C = DocCols;
    // The entry grid is the common goods head followed by cost price, quantity, total cost and the
    // line note.
    s.entryColumns = C::goodsHead()
        + TDocColumns{C::price(QStringLiteral("sc_dj")), C::qty(QStringLiteral("sc_sl")),
                      C::money(QStringLiteral("sc_zje"), QStringLiteral("总成本")), C::lineNote()};
    // The pending list shows one row per document, with its cost under sc_yfje.
    s.pendingColumns = {C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                        {QStringLiteral("sc_rq"), date, 90},
                        C::money(QStringLiteral("sc_yfje"), cost),
                        {QStringLiteral("de_name"), dept, 140},
                        C::operatorName(),
                        {QStringLiteral("sc_note"), QStringLiteral("备注"), 180}};
    // The pending document's lines, each repeating its document number so rows can be counted
    // under it.
    s.pendingLineColumns = {C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                            C::goodsNumber(),
                            C::goodsName(170),
                            C::spec(90),
                            C::colour(),
                            C::unit(),
                            C::price(QStringLiteral("sc_dj")),
                            C::qty(QStringLiteral("sc_sl"), qty, 80),
                            C::money(QStringLiteral("sc_zje"), QStringLiteral("总成本")),
                            C::lineNote()};
    // The return inserts a 单据类型 column (scnote) right after the date, so the document list's
    // column order differs between the kinds.
    s.docListColumns = {C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130), {QStringLiteral("sc_rq"), date, 90}};
    if (r)
        s.docListColumns << TDocColumn{QStringLiteral("scnote"), QStringLiteral("单据类型"), 70};
    s.docListColumns << C::qty(QStringLiteral("zsl"), qty, 80) << C::money(QStringLiteral("zje"), cost)
                     << TDocColumn{QStringLiteral("de_name"), dept, 130} << C::operatorName()
                     << TDocColumn{QStringLiteral("sc_note"), QStringLiteral("备注"), 150} << C::checked(QStringLiteral("sc"));
    // each view counts its rows under its first column
    s.lowerColumns = TDocColumns{C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                                 {QStringLiteral("sc_rq"), date, 90},
                                 C::goodsNumber(true),
                                 C::goodsName(170),
                                 C::spec(90),
                                 C::unit(),
                                 C::price(QStringLiteral("sc_dj")),
                                 C::qty(QStringLiteral("sc_sl"), qty, 80),
                                 C::money(QStringLiteral("sc_zje"), cost),
                                 C::qty(QStringLiteral("scsl"), qty, 80),
                                 C::money(QStringLiteral("sczje"), cost, 90, TGrid::FooterKind::None),
                                 {QStringLiteral("de_name"), QStringLiteral("部门名称"), 120},
                                 C::operatorName()}
        + C::checked(QStringLiteral("sc")) + TDocColumns{C::lineNote()};
    // The summary counts rows under the department and totals quantity and cost per goods.
    s.summaryColumns = TDocColumns{C::counted(QStringLiteral("de_name"), dept, 120), C::goodsNumber()} + C::goods(170, 90)
        + TDocColumns{C::qty(QStringLiteral("zsl"), qty, 80), C::money(QStringLiteral("zje"), QStringLiteral("总成本"))};
    // The detail view reads the gl_ line fields and shows the department from ghs_name under the
    // department caption.
    s.detailColumns = TDocColumns{C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                                  {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90},
                                  C::goodsNumber(),
                                  C::goodsName(170),
                                  C::unit(),
                                  C::spec(90),
                                  C::price(QStringLiteral("gl_dj")),
                                  C::qty(QStringLiteral("gl_sl")),
                                  C::money(QStringLiteral("gl_zje"), QStringLiteral("总成本")),
                                  {QStringLiteral("ghs_name"), dept, 120},
                                  C::operatorName()}
        + C::checked(QStringLiteral("gl")) + TDocColumns{C::lineNote()};
    return s;
}

// makeSpec runs in the initialiser list, so the base receives a complete spec before build() runs.
TProductionWindow::TProductionWindow(bool isReturn, QWidget* parent)
    : TDeptDocWindow(productionKind(isReturn), makeSpec(isReturn), QStringLiteral("scrk"), parent), m_return(isReturn)
{
    // build() must come first: the entry grid it creates is what setUpDepartmentEntry and the
    // disconnects below work on.
    build();
    setUpDepartmentEntry();
    // the return has no entry grid menu at all and no double-click
    if (isReturn) {
        // Passing nullptr drops every connection from this signal to this window, whatever slot
        // the frame attached.
        disconnect(entryGrid(), &TGrid::contextMenuRequested, this, nullptr);
        disconnect(entryGrid(), &TGrid::rowDoubleClicked, this, nullptr);
    }
}

void TProductionWindow::formActivate()
{
    // Runs on every activation, so a change of the purchase-price right takes effect the next time
    // the window is activated.
    TDocWindow::formActivate();
    // both 打印 of the lists follow the purchase-price right: the pending list carries the costs too
    btn(QStringLiteral("btnPrintList"))->setEnabled(gSession.canSeeJj);
    action(QStringLiteral("miPrintList"))->setEnabled(gSession.canSeeJj);
    // the picker and the line dialog know by it which production window they serve
    gHandOff.newGoods = m_return ? QStringLiteral("sctk") : QStringLiteral("scrk");
}

void TProductionWindow::closeEvent(QCloseEvent* e)
{
    TDocWindow::closeEvent(e);
    // A refused close keeps the slot, because the window stays open and still serves the picker
    // and line dialog.
    if (e->isAccepted())
        gHandOff.newGoods.clear();
}

void TProductionWindow::checkDj(const QString& number)
{
    // Audits directly, without the question that the list audit (auditAll) asks first.
    auditProduction(number);
}

TDocOutcome TProductionWindow::scanBarcode(const QString& code)
{
    // Scans always go into the entry document, not a pending one.
    return scanProductionBarcode(entryDoc(), code);
}

void TProductionWindow::runPicker(const QString& pendingNumber)
{
    // The picker is modal and lives on the stack; init() must run before it is shown. An empty
    // pendingNumber targets the entry document.
    TF_Scrk_Add picker(kind(), &entryDoc(), pendingNumber, this);
    picker.init();
    execDialog(&picker);
}

void TProductionWindow::runLineDialog(qint64 lineId, const QString& goods, bool pending)
{
    // A pending line opens with mode key "scrk_modi2" and an entry line with "scrk"; the trailing
    // arguments are TF_Scrk_Sele's constructor arguments (target, goods, row id, parent).
    execLineDialog<TF_Scrk_Sele>(pending ? QStringLiteral("scrk_modi2") : QStringLiteral("scrk"), goods,
                                 pending ? TLineTarget::PendingLine : TLineTarget::EntryLine, goods, lineId, this);
}

// the receipt and the return sum their own kind's lines
double TProductionWindow::entryTotalOf(const QString& number)
{
    return productionEntryTotal(kind(), number);
}

void TProductionWindow::saveDocument()
{
    // The frame's department save does the common part and calls back into saveProduction with
    // this window's kind.
    saveDeptEntry([this](TEntryDoc& doc, const TDeptDocSaveInput& in) { return saveProduction(kind(), doc, in); });
}

// the receipt and the return read their own kind's lists
void TProductionWindow::openPending(const QString&, const QString& key, TSharedQuery* q)
{
    openProductionPending(kind(), key, q);
}

// the lower list's columns follow the view, and the views read by kind
void TProductionWindow::openQueryView(QueryView v, const QString& from, const QString& to, const QString& dept,
                                      TSharedQuery* q)
{
    // The key identifies the view's query for the shared query object.
    const QString key = queryKeyFor(v);
    // the lower list shows the view's columns even while it has no rows
    showLowerColumns(v);
    switch (v) {
    case QueryView::DocList:
        openProductionDocList(kind(), from, to, dept, key, q);
        break;
    case QueryView::Summary:
        openProductionSummary(kind(), from, to, dept, key, q);
        break;
    case QueryView::Detail:
        openProductionDetail(kind(), from, to, dept, key, q);
        break;
    }
}

// For DocList with canSeeJj false, g_sn and sc_sl are shown, sc_zje and sc_dj are hidden by the
// cost rule, and the summary fields such as gl_djh and scsl are hidden; the Summary view swaps the
// two field sets the same way.
void TProductionWindow::showLowerColumns(QueryView v)
{
    const QStringList& shown = v == QueryView::DocList ? kDocLineFields : kSummaryLineFields;
    for (const QString& f : lowerGrid()->fields()) {
        if (kDocLineFields.contains(f) || kSummaryLineFields.contains(f) || f == QLatin1String("sc_dj"))
            lowerGrid()->setColumnVisible(f, (shown.contains(f) || f == QLatin1String("sc_dj"))
                                                 && (gSession.canSeeJj || !kPriceFields.contains(f)));
    }
}

void TProductionWindow::openLowerRows(QueryView v, const QString& key, const QString& from, const QString& to,
                                      const QString&, TSharedQuery* q)
{
    showLowerColumns(v);
    // A document's lines are read by its key alone; the summary's goods rows also need the kind,
    // the date range and the department and goods caption.
    if (v == QueryView::DocList) {
        openProductionDocLines(key, q);
        return;
    }
    openProductionSummaryLines(kind(), key, captionDeptGoods(), from, to, q);
}

void TProductionWindow::printEntry(bool preview)
{
    // The frame collects number, date, department and note; the lambda turns them into this kind's
    // print job.
    printDeptEntry(preview, [this](const QString& number, const QString& date, const QString& dept, const QString& note) {
        return productionEntryPrintJob(kind(), number, date, dept, note);
    });
}

// ---- line dialog ----------------------------------------------------------------------------------

TF_Scrk_Sele::TF_Scrk_Sele(TLineTarget target, const QString& goods, qint64 rowId, QWidget* parent)
    : TLineDialog(QStringLiteral("F_Scrk_Sele"), productionLineCaption(gHandOff.newGoods), QStringLiteral("成本价："),
                  parent),
      m_target(target), m_goods(goods), m_rowId(rowId)
{
    // Production lines have no part number and no price history, which matches the empty
    // openHistory and historyQuery overrides.
    m_hasPartNo = false;
    m_hasHistory = false;
}

TLineDialogValues TF_Scrk_Sele::load()
{
    // The initial price, quantity and the other values come from the line that target, goods and
    // row id point to.
    return lineValuesOf(productionLineInit(m_target, m_goods, m_rowId), m_goods);
}

TDocOutcome TF_Scrk_Sele::save(const TLineDialogValues& v)
{
    // Only the goods, price, quantity, amount, unit and remark are saved; the target decides
    // whether an entry line, a pending line or a basket row is written.
    return saveProductionLine(m_target, m_rowId, {m_goods, v.price, v.qty, v.amount, v.unit, v.remark});
}

// ---- goods picker -----------------------------------------------------------------------------------

TF_Scrk_Add::TF_Scrk_Add(const TDocKind& kind, TEntryDoc* entry, const QString& pendingNumber, QWidget* parent)
    : TDeptGoodsPicker(QStringLiteral("F_Scrk_Add"), QStringLiteral("添加商品"), QString(), parent), m_kind(kind),
      m_entry(entry), m_pending(pendingNumber)
{
    // goods at their average cost: no default quantity, supplier filter or new goods here
    TPickerOptions o = deptPickerOptions();
    // Prices in the picker are cost prices, not purchase prices.
    o.priceCaption = QStringLiteral("成本价");
    o.hint = QStringLiteral("请输入商品编号或名称查询商品,查询到商品后添加到右边所选商品\n\n"
                            "可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选");
    setOptions(o);
    // The basket's price column is retitled to match.
    basketGrid()->setColumnCaption(QStringLiteral("ts_dj"), QStringLiteral("成本价"));
}

// The partner-only flag is ignored: the page filter uses only category and search text.
QList<QVariantList> TF_Scrk_Add::goodsPage(const QString& search, bool, const QString& category,
                                           const QString& sortField, bool desc, int offset, int limit)
{
    TGoodsPickFilter f;
    f.categoryCode = category;
    f.searchText = search;
    return costGoodsPage(f, sortField, desc, offset, limit);
}

// The count uses the same two filter fields as goodsPage.
int TF_Scrk_Add::goodsCount(const QString& search, bool, const QString& category)
{
    TGoodsPickFilter f;
    f.categoryCode = category;
    f.searchText = search;
    return inboundGoodsCount(f);
}

void TF_Scrk_Add::runLineDialog(const QString& goods, qint64 rowId)
{
    // A rowId of zero means a new basket row (mode "scrk_add"); any other value edits that row
    // (mode "scrk_modi").
    execLineDialog<TF_Scrk_Sele>(rowId ? QStringLiteral("scrk_modi") : QStringLiteral("scrk_add"), goods,
                                 rowId ? TLineTarget::BasketRow : TLineTarget::NewBasketRow, goods, rowId, this);
}

// ---- change of date, department and note ----------------------------------------------------------

TF_ModiDateLy::TF_ModiDateLy(const QString& number, QWidget* parent)
    : TChangeDateDialog(docKindOf(number),
                        {QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("de_sn"),
                         QStringLiteral("where 1=1"), QStringLiteral("部门名称："), QStringLiteral("comDept"),
                         QStringLiteral("F_ModiDateLy")},
                        parent)
{
    // a department that no longer exists selects none: the save then asks for one
    m_firstWhenMissing = false;
    // The spaces pad the caption to the width of the other labels.
    setNoteCaption(QStringLiteral("备         注："));
    const TModiDateView v = modiDateView(number);
    // Falls back to the number it was given when the view returns no number.
    init(v.number.isEmpty() ? number : v.number, v.date, v.deptName, v.note);
}

QString TF_ModiDateLy::numberForDate(const QString& date)
{
    // The number a new date would give is derived from the opened number, the opened date and the
    // new date.
    return modiDateNumber(openNumber(), openDate(), date);
}

TDocOutcome TF_ModiDateLy::saveChange(const QString& number, const QString& date, const QString& dept, const QString& note)
{
    // Saves against the opened number; number may be a new one from numberForDate.
    return saveModiDate(openNumber(), number, date, dept, note);
}
