/*
 * Configures the stocktaking window on TDocWindow. makeSpec fills a TDocWindowSpec with the
 * stocktaking calls, object names, captions, rights and the column sets of the entry, pending and
 * query tabs. The constructor builds from it and then adjusts the result: printing only previews,
 * two read-only totals sit in the entry foot, the query views act like radio buttons, a button
 * cancels everything after the last stocktaking, and the keys act on the entry tab only. The
 * overrides supply what the base calls for a stocktaking sheet: its lines, totals, line deletion,
 * dialogs, saving, auditing, query views and printing. The entry totals come from
 * stocktakingEntryTotals by entry number, because entryTotalOf returns 0.
 */
#include "stock/kcpd.h"

#include "core/documents/inboundrules.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "core/ledger/unpost.h"
#include "forms/doccolumns.h"
#include "forms/docprint.h"
#include "stock/kcpddialogs.h"
#include "widgets/dateedit.h"
#include "widgets/keys.h"
#include "widgets/message.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>

namespace {
// A sheet's quantities are 80 wide; its money columns carry no price right (a sheet shows no prices).
TDocColumn sheetQty(const QString& field, const QString& caption, TGrid::FooterKind footer = TGrid::FooterKind::Sum)
{
    // Quantity columns sum in the footer unless the caller passes another kind, as the pending
    // list does with None.
    return DocCols::qty(field, caption, 80, footer);
}

TDocColumn sheetMoney(const QString& field, const QString& caption, TGrid::FooterKind footer = TGrid::FooterKind::None)
{
    TDocColumn c = DocCols::money(field, caption, 85, footer);
    c.price = false;
    return c;
}
} // namespace

TDocWindowSpec TF_Kcpd::makeSpec()
{
    TDocWindowSpec s;
    s.objectName = QStringLiteral("F_Kcpd");
    // The first argument is not needed here; only the key and the query are passed on.
    s.calls.openPending = [](const QString&, const QString& key, TSharedQuery* q) { openStocktakingPending(key, q); };
    s.calls.openPendingLines = &openStocktakingLines;
    s.calls.recomputePending = &updateStocktakingPendingTotals;
    s.calls.auditAll = &auditStocktakingList;
    // The audit outcome is shown only when it refuses with a message. The parent widget is not
    // used.
    s.calls.auditDialog = [](const QString& number, QWidget*) {
        const TDocOutcome r = auditStocktakingAsked(number);
        if (r.refusedWithMessage())
            showMsg(r.message);
    };
    s.calls.unpost = &unpostStocktaking;
    s.calls.listPrintVariables = &stocktakingListPrintVariables;
    s.caption = QStringLiteral("库存盘点");
    s.tabCaptions = {QStringLiteral("库存盘点单"), QStringLiteral("待审核盘点单"), QStringLiteral("库存盘点查询")};
    s.numberLabel = QStringLiteral("gldjh");
    s.listModeEntry = QStringLiteral("kcpd");
    s.listModePending = QStringLiteral("kcpd_wsh");
    // no partner, prices, payment, barcode or new goods; typed texts are kept as typed
    s.partnerField = false;
    s.paymentRow = false;
    s.pendingPartnerFilter = false;
    s.barcodeEntry = false;
    s.newGoodsButton = false;
    s.externalNumber = false;
    s.inPlaceEdit = false;
    s.entryTextFiltered = false;
    s.partnerOrderChoice = false;
    s.keepsLastDate = false;
    s.queryKey = true;
    s.queryPartnerOnTyping = false;
    s.pendingNote = QStringLiteral("说明：“待审核”的盘点单只有变成“已审核”状态后，\n才会使库存量发生变化。“已审核”状态的单\n"
                                   "据不允许再修改，“待审核”的单据允许修改");
    s.pendingMenu = {QStringLiteral("miView"), QStringLiteral("miDeleDoc"), QStringLiteral("miAuditOne")};
    s.unpostOnlyInList = QStringLiteral("取消审核只能在单据表进行！");
    setEntryButtonNames(s);
    // Pairs each name the base window uses with the object name this window's widget carries.
    s.objectNames.insert(QHash<QString, QString>{{QStringLiteral("btnImport"), QStringLiteral("btnInOut")},
                                                 {QStringLiteral("tkey"), QStringLiteral("tchkKey")},
                                                 {QStringLiteral("btnSearch"), QStringLiteral("btnSearch2")},
                                                 {QStringLiteral("btnView"), QStringLiteral("btn_ChaKan")},
                                                 {QStringLiteral("btnDeleDoc"), QStringLiteral("btn_Dele")},
                                                 {QStringLiteral("btnAudit"), QStringLiteral("btn_Check")},
                                                 {QStringLiteral("btnChange"), QStringLiteral("btn_Date")},
                                                 {QStringLiteral("btnPrintList"), QStringLiteral("btn_Prin")},
                                                 {QStringLiteral("btnExport"), QStringLiteral("btn_Export")},
                                                 {QStringLiteral("btnExit2"), QStringLiteral("btn_Exit")},
                                                 {QStringLiteral("btnAddSp"), QStringLiteral("btnAdd")},
                                                 {QStringLiteral("btnModiSp"), QStringLiteral("btnTab2Modi")},
                                                 {QStringLiteral("btnDeleSp"), QStringLiteral("btnDele")},
                                                 {QStringLiteral("btnDjb"), QStringLiteral("rDjb3")},
                                                 {QStringLiteral("btnMxb"), QStringLiteral("rMxb3")},
                                                 {QStringLiteral("btnDate"), QStringLiteral("btnMenu3")},
                                                 {QStringLiteral("btnQuery"), QStringLiteral("btnSearch3")},
                                                 {QStringLiteral("btnView2"), QStringLiteral("btn_ChaKan4")},
                                                 {QStringLiteral("btnUnpost"), QStringLiteral("btn_UnChk")},
                                                 {QStringLiteral("btnPrint2"), QStringLiteral("btn_Prin4")},
                                                 {QStringLiteral("btnExport2"), QStringLiteral("btn_Export4")},
                                                 {QStringLiteral("btnExit3"), QStringLiteral("btn_Exit4")}});
    s.captions = {{QStringLiteral("dateCg"), QStringLiteral("开单日期：")},
                  {QStringLiteral("tdate1"), QStringLiteral("查询日期：")},
                  {QStringLiteral("btnOldGoods"), QStringLiteral("产品添加(F2)")},
                  {QStringLiteral("btnImport"), QStringLiteral("盘点数据导入")},
                  {QStringLiteral("tnote"), QStringLiteral("备         注：")},
                  {QStringLiteral("tkey"), QStringLiteral("单据编号：")},
                  {QStringLiteral("btnChange"), QStringLiteral("更改日期")},
                  {QStringLiteral("btnAddSp"), QStringLiteral("新增商品")},
                  {QStringLiteral("miView"), QStringLiteral("查看单据(&X)")},
                  {QStringLiteral("miAuditOne"), QStringLiteral("审核单据(&Z)")},
                  {QStringLiteral("miDeleDoc"), QStringLiteral("删除单据(&Y)")},
                  {QStringLiteral("lbLines"), QStringLiteral("单据详细信息：")}};
    s.tplPending = QStringLiteral("kcpddsh");
    s.tplDocList = QStringLiteral("kcpddjb");
    s.tplDetail = QStringLiteral("kcpdmxb");
    s.docListNumberField = QStringLiteral("gl_djh");
    // A sheet has no partner, so the lists' partner column is the stocktaking date instead.
    s.docListPartnerField = QStringLiteral("pd_rq");
    s.pendingPartnerField = QStringLiteral("pd_rq");
    // rights of column kcgl: 1 entry, 2 audit, 5 cancel of audit; a pending sheet is changed or
    // deleted with the entry right, as the sheet was made with it
    s.rightOldGoods = 1;
    s.rightNewGoods = 1;
    s.rightAudit = 2;
    s.rightUnpost = 5;
    s.rightDeleteDoc = 1;
    s.rightPendingAdd = 1;
    s.rightPendingEdit = 1;
    s.rightQueryTab = 0;
    s.qEntry = QStringLiteral("Q_Kcpdsp");
    s.qPending = QStringLiteral("Q_Kcpd");
    s.qPendingLines = QStringLiteral("Q_Kcpdsp2");
    s.qDocList = QStringLiteral("Q_Kcpdcx");
    s.qLower = QStringLiteral("Q_Kcpdcx1");
    s.qDetail = QStringLiteral("Q_Kcpdcx2");

    namespace C = DocCols;
    // counted, book and difference are built once and reused by the entry, line, document and
    // detail column sets, each summing in the footer.
    const TDocColumn counted = sheetQty(QStringLiteral("pd_sl"), QStringLiteral("盘点数量"));
    const TDocColumn book = sheetQty(QStringLiteral("kc_sl"), QStringLiteral("库存数量"));
    const TDocColumn difference = sheetQty(QStringLiteral("cysl"), QStringLiteral("差异数量"));
    const TDocColumns value = {sheetMoney(QStringLiteral("g_pjjj"), QStringLiteral("核算单价")),
                               sheetMoney(QStringLiteral("ykje"), QStringLiteral("盈亏金额"), TGrid::FooterKind::Sum)};
    // The entry grid shows only counted and book quantities. The difference and value columns
    // appear on saved lines.
    s.entryColumns = C::goodsHead() + TDocColumns{counted, book};
    // In the pending list the quantities are per sheet and carry no footer sums.
    s.pendingColumns = {C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                        {QStringLiteral("pd_rq"), QStringLiteral("盘点日期"), 90},
                        sheetQty(QStringLiteral("pd_sl"), QStringLiteral("盘点数量"), TGrid::FooterKind::None),
                        sheetQty(QStringLiteral("kc_sl"), QStringLiteral("库存数量"), TGrid::FooterKind::None),
                        sheetQty(QStringLiteral("cysl"), QStringLiteral("差异数量"), TGrid::FooterKind::None),
                        C::operatorName(),
                        {QStringLiteral("pd_note"), QStringLiteral("备注"), 200}};
    const TDocColumns lines = TDocColumns{C::goodsNumber(true), C::goodsName(170), C::spec(90), C::colour(), C::unit(),
                                          counted, book, difference}
        + value;
    // Pending lines carry the sheet number first because they may come from several sheets, and
    // updatePdsl reads gl_djh from them.
    s.pendingLineColumns = TDocColumns{{QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130}} + lines;
    s.lowerColumns = lines;
    s.docListColumns = TDocColumns{C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                                   {QStringLiteral("pd_rq"), QStringLiteral("盘点日期"), 90},
                                   counted,
                                   book,
                                   difference,
                                   C::operatorName()}
        + C::checked(QStringLiteral("pd")) + TDocColumns{{QStringLiteral("pd_note"), QStringLiteral("备注"), 180}};
    // The detail view lists each line with its sheet number and date, followed by the value,
    // colour, operator and checked columns.
    s.detailColumns = TDocColumns{C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                                  {QStringLiteral("pd_rq"), QStringLiteral("盘点日期"), 90},
                                  C::goodsNumber(),
                                  C::goodsName(170),
                                  C::unit(),
                                  C::spec(90),
                                  counted,
                                  book,
                                  difference}
        + value + TDocColumns{C::colour(), C::operatorName()} + C::checked(QStringLiteral("pd"));
    return s;
}

TF_Kcpd::TF_Kcpd(QWidget* parent) : TDocWindow(stocktakingKind(), makeSpec(), parent)
{
    // build() must run first, because every change below works on the widgets it creates.
    build();
    // the entry grid has no menu of its own
    disconnect(entryGrid(), &TGrid::contextMenuRequested, this, nullptr);
    m_note->setMaxLength(100);
    // 打印 previews the unsaved sheet: no choice of printing at once
    QPushButton* print = btn(QStringLiteral("btnPrint"));
    // Removing the menu leaves a plain button whose click always previews.
    print->setMenu(nullptr);
    onClick(print, [this] { printEntry(true); });
    btn(QStringLiteral("btnImport"))->setToolTip(QStringLiteral("模板中标题为红色的列,要求必须输入！"));

    // the counted and book totals of the entry sheet in the foot's second row
    m_counted = new TCurrencyEdit(this);
    m_counted->setObjectName(QStringLiteral("tpdsl"));
    m_counted->setReadOnly(true);
    m_book = new TCurrencyEdit(this);
    m_book->setObjectName(QStringLiteral("tkcsl"));
    m_book->setReadOnly(true);
    entryFoot()->addWidget(new QLabel(QStringLiteral("盘点数量："), this), 2, 0);
    entryFoot()->addWidget(m_counted, 2, 1);
    entryFoot()->addWidget(new QLabel(QStringLiteral("库存数量："), this), 2, 2);
    entryFoot()->addWidget(m_book, 2, 3);

    // the query tab: two views chosen like radio buttons, no summary
    btn(QStringLiteral("btnHzb"))->hide();
    // Auto-exclusive checkable buttons keep exactly one of the two views checked when clicked.
    // openQueryView also sets both whenever a view opens.
    for (const char* b : {"btnDjb", "btnMxb"}) {
        btn(QLatin1String(b))->setCheckable(true);
        btn(QLatin1String(b))->setAutoExclusive(true);
    }
    // Tab 2 is the query tab. Searching only inside it renames its date edits and leaves any
    // tdate1 on the other tabs as it is.
    if (QWidget* query = tabs()->widget(2)) {
        if (auto* from = query->findChild<QWidget*>(QStringLiteral("tdate1")))
            from->setObjectName(QStringLiteral("tdate31"));
        if (auto* to = query->findChild<QWidget*>(QStringLiteral("tdate2")))
            to->setObjectName(QStringLiteral("tdate32"));
    }
    // The new button gets no gate of its own. formActivate enables it by right 5 of kcgl, and the
    // click checks that state again.
    addButtonBeside(QStringLiteral("btnUnpost"), true, QStringLiteral("btnUnChkAll"), QStringLiteral("取消盘点之后的全部单据"),
                    [this] { btnUnChkAllClick(); }, TGate::None);

    // The window's keys work on the entry tab only: F5 saves, F2 picks goods, Esc closes. On the
    // pending and query tabs they do nothing (Esc would otherwise close the dialog).
    TKeyPreview* keys = TKeyPreview::of(this);
    // the keys press the buttons, behind their gate
    keys->bind(Qt::Key_F5, [this] {
        // The key presses the save button, so a disabled button also blocks F5.
        if (tabs()->currentIndex() == 0)
            m_btnSave->click();
    });
    keys->bind(Qt::Key_F2, [this] {
        if (tabs()->currentIndex() == 0)
            btn(QStringLiteral("btnOldGoods"))->click();
    });
    keys->bind(Qt::Key_Escape, [this] {
        if (tabs()->currentIndex() == 0)
            close();
    });
    // F8 and F9 get no binding in this window.
    keys->unbind(Qt::Key_F8);
    keys->unbind(Qt::Key_F9);
}

QString TF_Kcpd::entryDate() const
{
    return m_date->dateText();
}

void TF_Kcpd::formActivate()
{
    TDocWindow::formActivate();
    // colours show unless cs_ys is off in words (an empty setting shows them); never in the
    // document view's lines
    const bool colour = !textParamOff(QStringLiteral("cs_ys"));
    // The same colour setting applies to the entry, pending-line and detail grids.
    entryGrid()->setColumnVisible(QStringLiteral("color_name"), colour);
    pendingLinesGrid()->setColumnVisible(QStringLiteral("color_name"), colour);
    if (auto* detail = findChild<TGrid*>(QStringLiteral("cxGridMxb")))
        detail->setColumnVisible(QStringLiteral("color_name"), colour);
    if (auto* lower = findChild<TGrid*>(QStringLiteral("cxGridLower")))
        lower->setColumnVisible(QStringLiteral("color_name"), false);
    // no prices on a sheet: its lists print whatever the price rights
    btn(QStringLiteral("btnPrint2"))->setEnabled(true);
    btn(QStringLiteral("btnUnChkAll"))->setEnabled(checkRight(QStringLiteral("kcgl"), 5));
    setQtyEditFormat(m_counted);
    setQtyEditFormat(m_book);
    // Totals are refreshed here because the number formats were just reapplied.
    entryTotalsChanged();
}

void TF_Kcpd::resetEntryFields()
{
    m_note->clear();
    m_counted->setValue(0);
    m_book->setValue(0);
}

void TF_Kcpd::openEntryRows(const QString& number, TSharedQuery* q)
{
    openStocktakingEntryLines(number, q);
}

double TF_Kcpd::entryTotalOf(const QString&)
{
    // Returns 0 whatever the field.
    return 0; // the sheet shows its two totals instead (entryTotalsChanged)
}

void TF_Kcpd::entryTotalsChanged()
{
    // Guards calls made before the constructor creates m_counted, which happens only after
    // build().
    if (!m_counted)
        return;
    // Both totals are recomputed from the entry by its number, so each call reflects all lines
    // saved so far.
    const TStocktakingTotals t = stocktakingEntryTotals(entryNumber());
    m_counted->setValue(t.counted);
    m_book->setValue(t.book);
}

TDocOutcome TF_Kcpd::deleteLine(qint64 lineId)
{
    return deleteStocktakingEntryLine(lineId);
}

void TF_Kcpd::runPicker(const QString& pendingNumber)
{
    // The picker works on the shared entry document. A non-empty pendingNumber lets it add to that
    // pending sheet.
    TF_Kcpd_Add picker(&entryDoc(), pendingNumber, this);
    picker.prepare();
    execDialog(&picker);
}

void TF_Kcpd::runLineDialog(qint64 lineId, const QString& goods, bool pending)
{
    // Pending lines use the kcpd_modi2 mode and entry lines use kcpd. The mode also chooses the
    // target the line dialog writes to.
    const QString mode = pending ? QStringLiteral("kcpd_modi2") : QStringLiteral("kcpd");
    execLineDialog<TF_Kcpd_Sele>(mode, goods, stocktakingTargetOf(mode), goods, lineId, this);
}

void TF_Kcpd::importLines()
{
    TF_Kcpd_Import dlg(&entryDoc(), this);
    dlg.init();
    execDialog(&dlg);
}

void TF_Kcpd::saveDocument()
{
    // The button is disabled and events are processed so the disabled state shows before the save
    // starts. saveFinished receives the outcome and the new number.
    m_btnSave->setEnabled(false);
    QApplication::processEvents();
    const TStocktakingSaveResult r = saveStocktaking(entryDoc(), m_note->text());
    saveFinished(r.outcome, r.number);
}

void TF_Kcpd::checkDj(const QString& number)
{
    const TAuditOutcome a = auditStocktaking(number);
    // An empty reason means the audit went through and there is nothing to say.
    if (!a.reason.isEmpty())
        showMsg(a.reason);
}

void TF_Kcpd::updatePdsl()
{
    // With no pending lines there is no current sheet number to recompute.
    if (pendingLinesGrid()->rowCount() == 0)
        return;
    updateStocktakingPendingTotals(pendingLinesGrid()->currentText(QStringLiteral("gl_djh")));
    // The pending list is searched again so it shows the recomputed totals.
    searchPending();
}

QString TF_Kcpd::changeDocument(const QString& number)
{
    TF_ModiDate dlg(this);
    return runChangeDialog(dlg, number);
}

// the two views switch their own buttons and caption, and read by the typed key alone
void TF_Kcpd::openQueryView(QueryView v, const QString& from, const QString& to, const QString&, TSharedQuery* q)
{
    // Every view other than Detail is treated as the document list. For example, Detail sets docs
    // false, checks btnMxb and opens openStocktakingDetail.
    const bool docs = v != QueryView::Detail;
    btn(QStringLiteral("btnDjb"))->setChecked(docs);
    btn(QStringLiteral("btnMxb"))->setChecked(!docs);
    if (auto* l = findChild<QLabel*>(QStringLiteral("lDisp")))
        l->setText(docs ? QStringLiteral("单据编号信息：") : QStringLiteral("商品名称编号："));
    // the detail view's right-click cancel stays off until the next activation
    if (!docs)
        action(QStringLiteral("miUnpost"))->setEnabled(false);
    // The key is trimmed, so a key of spaces only is treated as empty. The partner argument is not
    // used.
    const QString key = queryKeyEdit()->text().trimmed();
    if (docs)
        openStocktakingDocList(from, to, key, q);
    else
        openStocktakingDetail(from, to, key, q);
}

// both views show the sheet's own lines below
void TF_Kcpd::openLowerRows(QueryView, const QString& key, const QString&, const QString&, const QString&, TSharedQuery* q)
{
    // The view and the other filters are ignored; the key alone selects the sheet whose lines are
    // listed.
    openStocktakingLines(key, q);
}

// a sheet without lines has nothing to show
void TF_Kcpd::previewDocument(const QString& number)
{
    // An empty number or a sheet with zero lines returns without printing anything.
    if (number.isEmpty() || stocktakingLineCount(number) == 0)
        return;
    runDocPrintJob(stocktakingPrintJob(number), TPrintMode::Preview, this);
}

void TF_Kcpd::printEntry(bool preview)
{
    // The job is built in the lambda from the entry's current number, date and note at print time.
    printEntryJob(preview, [this] { return stocktakingEntryPrintJob(entryNumber(), entryDate(), m_note->text()); });
}

void TF_Kcpd::btnUnChkAllClick()
{
    // The click returns when the button is disabled, so only a holder of right 5 gets through.
    if (!btn(QStringLiteral("btnUnChkAll"))->isEnabled())
        return;
    if (queryView() == QueryView::Detail) {
        showMsg(QStringLiteral("取消审核操作只能在“单据表”进行。"));
        return;
    }
    // An empty query list makes the click do nothing.
    if (queryGrid()->rowCount() == 0)
        return;
    const TLastStocktaking last = lastAuditedStocktaking();
    // Nothing is cancelled when no audited stocktaking exists or the user answers no.
    if (!last.found || !askYesNo(cancelLaterQuestion(last)))
        return;
    // The dialog has no cancel button and stays open until closed explicitly, since auto close and
    // reset are off. It appears only if the work lasts beyond 400 ms.
    QProgressDialog progress(QStringLiteral("正在取消审核盘点之后的单据，请稍候……"), QString(), 0, 1, this);
    progress.setObjectName(QStringLiteral("ProgressUnChk"));
    progress.setWindowTitle(kTitleInfo);
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    try {
        const TDocOutcome r = cancelDocumentsAfter(last.date, [&progress](int done, int total) {
            // A maximum of at least 1 avoids the 0-to-0 range, which would show a busy indicator.
            // The value is clamped, so done 5 of total 3 shows 3 of 3.
            progress.setMaximum(std::max(1, total));
            progress.setValue(std::min(done, progress.maximum()));
        });
        progress.close();
        // On success r.value holds the text shown; otherwise r.message is shown.
        showMsg(r.ok ? r.value : r.message);
    } catch (const DbError& e) {
        // A database error also closes the dialog before the message, so it never stays open
        // behind the message box.
        progress.close();
        showMsg(failedWorkText(QStringLiteral("取消审核没有完成，所有单据保持原状：\r\n\r\n"), e));
    }
}
