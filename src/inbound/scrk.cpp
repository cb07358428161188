#include "inbound/scrk.h"

#include "basicdata/dept.h"
#include "core/inboundstats.h"
#include "core/session.h"
#include "core/unpost.h"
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
using F = TDocColumn::Format;
using FK = TGrid::FooterKind;

// The lower grid of the query tab serves the document list (its lines) and the summary (the
// goods' lines of the department): each view shows its own columns.
const QStringList kDocLineFields = {QStringLiteral("g_sn"), QStringLiteral("g_name"), QStringLiteral("gg_name"),
                                    QStringLiteral("dw_name"), QStringLiteral("sc_sl"), QStringLiteral("sc_zje")};
const QStringList kSummaryLineFields = {QStringLiteral("gl_djh"), QStringLiteral("sc_rq"), QStringLiteral("scsl"),
                                        QStringLiteral("sczje"), QStringLiteral("de_name"), QStringLiteral("a_name"),
                                        QStringLiteral("sc_checker"), QStringLiteral("sc_chkrq")};
const QStringList kPriceFields = {QStringLiteral("sc_dj"), QStringLiteral("sc_zje"), QStringLiteral("sczje")};
} // namespace

// 添加(F8) of the department panel: the department maintenance, told which window asks.
static bool execDepartmentAddDialog(QWidget* parent)
{
    gHandOff.callerForm = QStringLiteral("scrk");
    TF_Dept dlg(parent);
    const int r = execDialog(&dlg);
    gHandOff.callerForm.clear();
    return r == QDialog::Accepted;
}

TDocWindowSpec TProductionWindow::makeSpec(bool r)
{
    TDocWindowSpec s;
    s.objectName = r ? QStringLiteral("F_Sctk") : QStringLiteral("F_Scrk");
    s.caption = r ? QStringLiteral("次品返工") : QStringLiteral("生产入库");
    s.tabCaptions = r ? QStringList{QStringLiteral("次品返工"), QStringLiteral("待审核单据"), QStringLiteral("次品返工查询")}
                      : QStringList{QStringLiteral("生产入库单"), QStringLiteral("待审核入库单"), QStringLiteral("生产入库查询")};
    s.numberLabel = QStringLiteral("gldjh");
    s.listModeEntry = QStringLiteral("scrk");
    s.listModePending = r ? QStringLiteral("sctk_wsh") : QStringLiteral("scrk_wsh");
    s.partnerCaption = QStringLiteral("生产部门：");
    // the return's F2 opens the picker whichever tab is shown
    s.pickerKeyOnEveryTab = r;
    s.partnerOrderChoice = false;
    s.addPartner = &execDepartmentAddDialog;
    s.totalCaption = QStringLiteral("总金额：");
    s.barcodeEntry = !r;
    s.newGoodsButton = false;
    s.importButton = false;
    s.keepsLastDate = false;
    s.pendingPartnerFilter = false;
    s.queryKey = true;
    s.queryPartnerOnTyping = false;
    s.queryPartnerButton = true;
    // The frame's controls under the names and captions of the production windows.
    s.objectNames = {{QStringLiteral("tghs"), QStringLiteral("tBmmc")},
                     {QStringLiteral("btnGhs"), QStringLiteral("btnBm")},
                     {QStringLiteral("pnlGhs"), QStringLiteral("cxPanelBm")},
                     {QStringLiteral("tkey"), QStringLiteral("tchkKey")},
                     {QStringLiteral("tghs3"), QStringLiteral("tBmmc3")},
                     {QStringLiteral("btnOldGoods"), QStringLiteral("btnAddOld")},
                     {QStringLiteral("btnDele"), QStringLiteral("btnDel")},
                     {QStringLiteral("btnPrint"), QStringLiteral("btnPrin")},
                     {QStringLiteral("btnExit"), QStringLiteral("btnCancel")}};
    s.captions = {{QStringLiteral("dateCg"), QStringLiteral("开单日期：")},
                  {QStringLiteral("tGhsKey"), QStringLiteral("查找部门F2)：")},
                  {QStringLiteral("tkey"), QStringLiteral("请输入单据相关信息进行查询：")},
                  {QStringLiteral("btnOldGoods"), QStringLiteral("产品添加(F2)")},
                  {QStringLiteral("btnChange"), QStringLiteral("更改")},
                  {QStringLiteral("miAuditOne"), QStringLiteral("审核单据(&Z)")}};
    s.docListNumberField = QStringLiteral("gl_djh");
    s.docListPartnerField = QStringLiteral("de_name");
    s.pendingPartnerField = QStringLiteral("de_name");
    const QString pre = r ? QStringLiteral("sctk") : QStringLiteral("scrk");
    s.tplPending = pre + QStringLiteral("dsh");
    s.tplDocList = pre + QStringLiteral("djb");
    s.tplSummary = pre + QStringLiteral("hzb");
    s.tplDetail = pre + QStringLiteral("mxb");
    // rights of column cggl; deleting and changing pending documents need none
    s.rightOldGoods = r ? 7 : 5;
    s.rightNewGoods = s.rightOldGoods;
    s.rightAudit = r ? 8 : 6;
    s.rightUnpost = r ? 15 : 14;
    s.rightDeleteDoc = 0;
    s.rightPendingAdd = 0;
    s.rightQueryTab = 0;
    s.qEntry = QStringLiteral("Q_Scrksp");
    s.qPending = QStringLiteral("Q_Scrkdwsh");
    s.qPendingLines = QStringLiteral("Q_Scrkspwsh");
    s.qDocList = QStringLiteral("Q_Scrk11");
    s.qSummary = QStringLiteral("Q_Scrk21");
    s.qDetail = QStringLiteral("Q_Scrk3");
    s.qLower = QStringLiteral("Q_Scrk12");
    s.qPartners = QStringLiteral("Q_Dept2");

    const QString date = r ? QStringLiteral("返工日期") : QStringLiteral("生产日期");
    const QString qty = r ? QStringLiteral("返工数量") : QStringLiteral("生产数量");
    const QString cost = r ? QStringLiteral("返工成本") : QStringLiteral("生产成本");
    const QString dept = r ? QStringLiteral("返工部门") : QStringLiteral("生产部门");
    const TDocColumn count{QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100, F::None, FK::Count, QStringLiteral("记录数：")};
    s.entryColumns = {count,
                      {QStringLiteral("g_name"), QStringLiteral("商品名称"), 180},
                      {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
                      {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 100},
                      {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
                      {QStringLiteral("sc_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
                      {QStringLiteral("sc_sl"), QStringLiteral("数量"), 70, F::Qty, FK::Sum},
                      {QStringLiteral("sc_zje"), QStringLiteral("总成本"), 90, F::Money, FK::Sum, {}, false, {}, true},
                      {QStringLiteral("t_ph"), QStringLiteral("备注"), 100}};
    s.pendingColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("sc_rq"), date, 90},
        {QStringLiteral("sc_yfje"), cost, 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("de_name"), dept, 140},
        {QStringLiteral("a_name"), QStringLiteral("操作员"), 70},
        {QStringLiteral("sc_note"), QStringLiteral("备注"), 180}};
    s.pendingLineColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 170},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("sc_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("sc_sl"), qty, 80, F::Qty, FK::Sum},
        {QStringLiteral("sc_zje"), QStringLiteral("总成本"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 100}};
    s.docListColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("sc_rq"), date, 90}};
    if (r)
        s.docListColumns << TDocColumn{QStringLiteral("scnote"), QStringLiteral("单据类型"), 70};
    s.docListColumns << TDocColumn{QStringLiteral("zsl"), qty, 80, F::Qty, FK::Sum}
                     << TDocColumn{QStringLiteral("zje"), cost, 90, F::Money, FK::Sum, {}, false, {}, true}
                     << TDocColumn{QStringLiteral("de_name"), dept, 130}
                     << TDocColumn{QStringLiteral("a_name"), QStringLiteral("操作员"), 70}
                     << TDocColumn{QStringLiteral("sc_note"), QStringLiteral("备注"), 150}
                     << TDocColumn{QStringLiteral("sc_checker"), QStringLiteral("审核人"), 70}
                     << TDocColumn{QStringLiteral("sc_chkrq"), QStringLiteral("审核日期"), 90};
    // each view counts its rows under its first column
    s.lowerColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("sc_rq"), date, 90},
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 170},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("sc_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("sc_sl"), qty, 80, F::Qty, FK::Sum},
        {QStringLiteral("sc_zje"), cost, 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("scsl"), qty, 80, F::Qty, FK::Sum},
        {QStringLiteral("sczje"), cost, 90, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("de_name"), QStringLiteral("部门名称"), 120},
        {QStringLiteral("a_name"), QStringLiteral("操作员"), 70},
        {QStringLiteral("sc_checker"), QStringLiteral("审核人"), 70},
        {QStringLiteral("sc_chkrq"), QStringLiteral("审核日期"), 90},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 100}};
    s.summaryColumns = {
        {QStringLiteral("de_name"), dept, 120, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 170},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("color_name"), QStringLiteral("颜色"), 60},
        {QStringLiteral("zsl"), qty, 80, F::Qty, FK::Sum},
        {QStringLiteral("zje"), QStringLiteral("总成本"), 90, F::Money, FK::Sum, {}, false, {}, true}};
    s.detailColumns = {
        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, F::None, FK::Count, QStringLiteral("记录数：")},
        {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90},
        {QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100},
        {QStringLiteral("g_name"), QStringLiteral("商品名称"), 170},
        {QStringLiteral("dw_name"), QStringLiteral("单位"), 50},
        {QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90},
        {QStringLiteral("gl_dj"), QStringLiteral("单价"), 80, F::Money, FK::None, {}, false, {}, true},
        {QStringLiteral("gl_sl"), QStringLiteral("数量"), 70, F::Qty, FK::Sum},
        {QStringLiteral("gl_zje"), QStringLiteral("总成本"), 90, F::Money, FK::Sum, {}, false, {}, true},
        {QStringLiteral("ghs_name"), dept, 120},
        {QStringLiteral("a_name"), QStringLiteral("操作员"), 70},
        {QStringLiteral("gl_checker"), QStringLiteral("审核人"), 70},
        {QStringLiteral("gl_chkrq"), QStringLiteral("审核日期"), 90},
        {QStringLiteral("t_ph"), QStringLiteral("备注"), 100}};
    s.partnerColumns = {{QStringLiteral("de_sn"), QStringLiteral("编号"), 80},
                        {QStringLiteral("de_name"), QStringLiteral("部门名称"), 220}};
    return s;
}

TProductionWindow::TProductionWindow(bool isReturn, QWidget* parent)
    : TDocWindow(productionKind(isReturn), makeSpec(isReturn), parent), m_return(isReturn)
{
    build();
    m_partner->setReadOnly(true);
    // the entry grid's menu has the barcode panel's item only; the return has no menu at all and
    // no double-click
    for (const QString& a : {QStringLiteral("miModi"), QStringLiteral("miDele"), QStringLiteral("miAdd")})
        action(a)->setVisible(false);
    if (isReturn) {
        disconnect(entryGrid(), &TGrid::contextMenuRequested, this, nullptr);
        disconnect(entryGrid(), &TGrid::rowDoubleClicked, this, nullptr);
    }
}

void TProductionWindow::formActivate()
{
    TDocWindow::formActivate();
    // the picker and the line dialog know by it which production window they serve
    gHandOff.newGoods = m_return ? QStringLiteral("sctk") : QStringLiteral("scrk");
}

void TProductionWindow::closeEvent(QCloseEvent* e)
{
    TDocWindow::closeEvent(e);
    if (e->isAccepted())
        gHandOff.newGoods.clear();
}

void TProductionWindow::resetEntryFields()
{
    // the department stays from one document to the next; the first one when none is chosen yet
    if (m_partnerCode.isEmpty() || m_partner->text().isEmpty()) {
        const TDepartment d = defaultDepartment();
        m_partner->setText(d.de_name);
        m_partnerCode = d.de_sn;
    }
    gHandOff.de_sn = m_partnerCode;
    m_note->clear();
    m_payable->setValue(0);
    m_paid->setValue(0);
}

void TProductionWindow::checkDj(const QString& number)
{
    auditProduction(number);
}

void TProductionWindow::openPartners(bool, const QString& filter, TSharedQuery* q)
{
    openProductionDepartments(filter, q);
}

TDocOutcome TProductionWindow::scanBarcode(const QString& code)
{
    return scanProductionBarcode(entryDoc(), code);
}

void TProductionWindow::runPicker(const QString& pendingNumber)
{
    TF_Scrk_Add picker(kind(), &entryDoc(), pendingNumber, this);
    picker.init();
    execDialog(&picker);
}

void TProductionWindow::runLineDialog(qint64 lineId, const QString& goods, bool pending)
{
    gHandOff.mode = pending ? QStringLiteral("scrk_modi2") : QStringLiteral("scrk");
    gHandOff.g_sn = goods;
    TF_Scrk_Sele dlg(pending ? TLineTarget::PendingLine : TLineTarget::EntryLine, goods, lineId, this);
    dlg.init();
    execDialog(&dlg);
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
}

TDocOutcome TProductionWindow::deleteLine(qint64 lineId)
{
    return deleteProductionEntryLine(kind(), lineId);
}

double TProductionWindow::entryTotalOf(const QString& number)
{
    return productionEntryTotal(kind(), number);
}

void TProductionWindow::saveDocument()
{
    m_btnSave->setEnabled(false);
    const TProductionSaveResult r =
        saveProduction(kind(), entryDoc(), {m_partner->text().trimmed(), m_partnerCode, m_note->text().trimmed()});
    saveFinished(r.outcome, r.number);
}

void TProductionWindow::openPending(const QString&, const QString& key, TSharedQuery* q)
{
    openProductionPending(kind(), key, q);
}

void TProductionWindow::openPendingLines(const QString& number, TSharedQuery* q)
{
    openProductionPendingLines(number, q);
}

void TProductionWindow::recomputePending(const QString& number)
{
    updateProductionPendingAmounts(number);
}

TDocOutcome TProductionWindow::auditAll(const QStringList& numbers)
{
    // "审核数据" asks before it audits the list
    return auditDocumentList(numbers, &auditProduction);
}

void TProductionWindow::runAuditDialog(const QString& number)
{
    auditProductionAsked(number);
}

void TProductionWindow::openQueryView(QueryView v, const QString& from, const QString& to, const QString& dept,
                                      TSharedQuery* q)
{
    const QString key = queryKeyEdit()->text().trimmed();
    queryKeyEdit()->parentWidget()->findChild<QLabel*>(QStringLiteral("lDisp"))
        ->setText(v == QueryView::DocList ? QStringLiteral("单据编号信息：") : QStringLiteral("商品名称编号："));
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
    if (v == QueryView::DocList) {
        openProductionDocLines(key, q);
        return;
    }
    TGrid* g = queryGrid();
    const QString caption = g->currentText(QStringLiteral("de_name")) + QStringLiteral("--") + g->currentText(QStringLiteral("g_name"));
    openProductionSummaryLines(kind(), key, g->currentText(QStringLiteral("de_sn")), from, to, q);
    if (auto* l = findChild<QLabel*>(QStringLiteral("gname")))
        l->setText(caption);
}

void TProductionWindow::unpost(const QString& number)
{
    if (m_return)
        unpostProductionReturn(number);
    else
        unpostProductionReceipt(number);
}

void TProductionWindow::previewDocument(const QString& number)
{
    if (number.isEmpty())
        return;
    runDocPrintJob(productionPrintJob(number), TPrintMode::Preview, this);
}

QMap<QString, QString> TProductionWindow::listPrintVariables(const QString& tpl, const QString& from, const QString& to)
{
    return inboundListPrintVariables(tpl, from, to);
}

void TProductionWindow::printEntry(bool preview)
{
    if (entryGrid()->rowCount() == 0)
        return;
    // The print dialog is modal: returning from it is no activation, so the entry tab keeps its
    // lines, department, date and note without the print marker.
    runDocPrintJob(productionEntryPrintJob(kind(), entryNumber(), m_date->dateText(), m_partner->text().trimmed(),
                                           m_note->text()),
                   preview ? TPrintMode::Preview : TPrintMode::PrintDialog, this);
    updateButtons();
}

QString TProductionWindow::changeDocument(const QString& number)
{
    gHandOff.dateMode = QStringLiteral("scrk");
    TF_ModiDateLy dlg(number, this);
    execDialog(&dlg);
    gHandOff.dateMode.clear();
    return dlg.savedNumber();
}

// ---- line dialog ----------------------------------------------------------------------------------

TF_Scrk_Sele::TF_Scrk_Sele(TLineTarget target, const QString& goods, qint64 rowId, QWidget* parent)
    : TLineDialog(QStringLiteral("F_Scrk_Sele"), productionLineCaption(gHandOff.newGoods), QStringLiteral("成本价："),
                  parent),
      m_target(target), m_goods(goods), m_rowId(rowId)
{
    m_hasPartNo = false;
    m_hasHistory = false;
}

TLineDialogValues TF_Scrk_Sele::load()
{
    return lineValuesOf(productionLineInit(m_target, m_goods, m_rowId), m_goods);
}

TDocOutcome TF_Scrk_Sele::save(const TLineDialogValues& v)
{
    return saveProductionLine(m_target, m_rowId, {m_goods, v.price, v.qty, v.amount, v.unit, v.remark});
}

// ---- goods picker -----------------------------------------------------------------------------------

TF_Scrk_Add::TF_Scrk_Add(const TDocKind& kind, TEntryDoc* entry, const QString& pendingNumber, QWidget* parent)
    : TGoodsPicker(QStringLiteral("F_Scrk_Add"), QStringLiteral("添加商品"), QString(), parent), m_kind(kind),
      m_entry(entry), m_pending(pendingNumber)
{
    // goods at their average cost: no default quantity, supplier filter or new goods here
    TPickerOptions o;
    o.defaultQty = false;
    o.partnerOnly = false;
    o.newGoods = false;
    o.basketEdit = false;
    o.priceCaption = QStringLiteral("成本价");
    setOptions(o);
    basketGrid()->setColumnCaption(QStringLiteral("ts_dj"), QStringLiteral("成本价"));
}

QList<QVariantList> TF_Scrk_Add::goodsPage(const QString& search, bool, const QString& category,
                                           const QString& sortField, bool desc, int offset, int limit)
{
    TGoodsPickFilter f;
    f.categoryCode = category;
    f.searchText = search;
    // the cost column is the frame's price column
    f.sortField = sortField == QLatin1String("g_jj") ? QStringLiteral("g_pjjj") : sortField;
    f.sortDescending = desc;
    QList<QVariantList> out;
    for (const TGoodsPickRow& r : inboundGoodsPage(f, offset, limit))
        out << QVariantList{r.g_sn, r.g_name, r.dw_name, r.gg_name, r.color_name, r.g_pjjj, r.g_kc, r.g_sptm};
    return out;
}

int TF_Scrk_Add::goodsCount(const QString& search, bool, const QString& category)
{
    TGoodsPickFilter f;
    f.categoryCode = category;
    f.searchText = search;
    return inboundGoodsCount(f);
}

void TF_Scrk_Add::runLineDialog(const QString& goods, qint64 rowId)
{
    gHandOff.mode = rowId ? QStringLiteral("scrk_modi") : QStringLiteral("scrk_add");
    gHandOff.g_sn = goods;
    TF_Scrk_Sele dlg(rowId ? TLineTarget::BasketRow : TLineTarget::NewBasketRow, goods, rowId, this);
    dlg.init();
    execDialog(&dlg);
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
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
    const TModiDateView v = modiDateView(number);
    init(v.number.isEmpty() ? number : v.number, v.date, v.deptName, v.note);
}

QString TF_ModiDateLy::numberForDate(const QString& date)
{
    return modiDateNumber(openNumber(), openDate(), date);
}

TDocOutcome TF_ModiDateLy::saveChange(const QString& number, const QString& date, const QString& dept, const QString& note)
{
    return saveModiDate(openNumber(), number, date, dept, note);
}
