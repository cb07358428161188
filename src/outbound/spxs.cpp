/*
 * Builds the sales window TF_Spxs and the dialogs it opens. makeSpec hands the generic document
 * frame the sale's core calls, captions, rights columns, query names and grid columns. The
 * constructor then adds the window's own buttons and keys for wallet payment, gifts, kit issue,
 * customer add and modify, and continuous printing. A line edit goes either to the gift dialog or
 * to TF_Spxs_Sele, depending on the grid's t_zp cell. TF_Spxs_Add fills a basket that commit
 * writes into the entry sale or a pending sale, TF_Price picks one of six price levels, and
 * TF_Spxs_Check audits. Callers pass data to dialogs through the shared gHandOff slots, which they
 * set before opening a dialog and clear afterwards.
 */
#include "outbound/spxs.h"

#include "basicdata/goodspicturedialogs.h"
#include "basicdata/partnerwin.h"
#include "core/basicdata/prices.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "core/ui/keyedcombo.h"
#include "core/ledger/unpost.h"
#include "forms/doccolumns.h"
#include "forms/docprint.h"
#include "outbound/kitpicker.h"
#include "outbound/salesentry.h"
#include "outbound/walletpaydialog.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"
#include "widgets/keys.h"
#include "widgets/smallbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The marker a line's t_zp cell holds when the line is a gift; runLineDialog compares against it
// to choose the gift dialog over TF_Spxs_Sele.
const QString kGift = QStringLiteral("(赠品)");
} // namespace

// ---- the window ---------------------------------------------------------------------------------

namespace {
// the core calls of the query views
const TDocQueryCalls kQueryCalls = {&openSaleDocList, &openSaleSummary, &openSaleDetail, &openDocLedgerRows, &openSaleGoodsRows};
} // namespace

// Called in the constructor's base initializer, before the window's members exist, so it reads
// only the spec defaults, the globals and constants.
TDocWindowSpec TF_Spxs::makeSpec()
{
    // Every field not assigned below keeps the customer-document default from this call.
    TDocWindowSpec s = customerDocSpec();
    s.queryCalls = &kQueryCalls;
    s.calls.openPartners = &openCustomerPanel;
    s.calls.openPending = &openSalePending;
    s.calls.openPendingLines = &openSalePendingLines;
    s.calls.recomputePending = &updateSaleCheckShdjYfje;
    s.calls.auditAll = &auditSaleList;
    s.calls.unpost = &unpostSale;
    s.calls.entryTotal = &saleEntryOwed;
    // A lambda, not a function pointer, because salePrintJob also takes a second argument
    // (printEntry passes its window values), which a plain pointer to it could not leave out.
    s.calls.previewJob = [](const QString& number) { return salePrintJob(number); };
    // The frame opens TF_Spxs_Check through this instantiation when a pending sale is audited.
    s.calls.auditDialog = &execAuditDialog<TF_Spxs_Check>;
    s.objectName = QStringLiteral("F_Spxs");
    s.caption = QStringLiteral("商品销售");
    s.tabCaptions = {QStringLiteral("商品销售"), QStringLiteral("待审核销售单"), QStringLiteral("商品销售查询")};
    // These list-mode strings are the same "xs" and "sh" values that the gift, import and line
    // calls below put in gHandOff.listMode.
    s.listModeEntry = QStringLiteral("xs");
    s.listModePending = QStringLiteral("sh");
    // the pending tab has many buttons: its long search caption sits above the field to fit 1024 px
    s.pendingCaptionsAbove = true;
    s.newGoodsButton = false;
    // lines keep the price they were entered at; the clerk learns that the new customer's prices
    // hold only for the goods added from now on
    s.partnerChangeNote = QStringLiteral("客户已更换：已录入商品的价格不变，此后添加的商品按该客户的价格计算。");
    // Keyed by object name; each entry replaces the frame's default text of that widget or action.
    s.captions.insert(QHash<QString, QString>{{QStringLiteral("btnOldGoods"), QStringLiteral("商品添加(F2)")},
                                              {QStringLiteral("tyfje"), QStringLiteral("应收金额：")},
                                              {QStringLiteral("tsfje"), QStringLiteral("实收金额：")},
                                              {QStringLiteral("dateCg"), QStringLiteral("出货日期：")},
                                              {QStringLiteral("tnote"), QStringLiteral("备         注：")},
                                              {QStringLiteral("miView"), QStringLiteral("查看单据(&X)")},
                                              {QStringLiteral("miDeleSp"), QStringLiteral("删除商品(&Z)")},
                                              {QStringLiteral("tdate1"), QStringLiteral("查询时间：")},
                                              {QStringLiteral("lowerDocList"), QStringLiteral("单据的详细信息：")},
                                              {QStringLiteral("lowerSummary"), QStringLiteral("单据详细信息：")}});
    s.partnerHint = QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询");
    // The entry tab's text is shown as typed, without the frame's filtering.
    s.entryTextFiltered = false;
    s.pendingNote = QStringLiteral("说明：“待审核”的销售单不会使库存减少，\n不影响帐务，且允许修改。“已审核”的单据会影响\n帐务，且不允许修改。");
    // Rights column numbers the frame checks for each action; they are used as given.
    s.rightOldGoods = 1;
    s.rightNewGoods = 1;
    s.rightAudit = 2;
    s.rightUnpost = 12;
    s.rightDeleteDoc = 17;
    s.rightPendingAdd = 16;
    s.rightQueryTab = 18;
    s.rightsReturn = {3, 4, 13};
    s.qEntry = QStringLiteral("Q_Lsxssp");
    s.qDocList = QStringLiteral("Q_KhDj");
    s.qSummary = QStringLiteral("Q_GXsHZ");
    s.qDetail = QStringLiteral("Q_GList2");
    s.qLower = QStringLiteral("Q_KhDjList");
    // the lower list's caption: the number, a blank and the customer
    s.docListPartnerField = QStringLiteral("kh_name");
    // the pending list's menu: 查看单据(&X) first, then the frame's items
    s.pendingMenu.prepend(QStringLiteral("miView"));
    s.tplPending = QStringLiteral("spxsdsh");
    s.tplDocList = QStringLiteral("spxsdjb");
    s.tplSummary = QStringLiteral("spxshzb");
    s.tplDetail = QStringLiteral("spxsmxb");
    namespace C = DocCols;
    // The discount and discounted-price columns depend on cs_jhzk, the same switch that shows the
    // line dialog's discount field in TF_Spxs_Sele::shown.
    const QString discounts = QStringLiteral("cs_jhzk");
    // Shared by the entry, pending-line, detail and lower grids so that the customer order number
    // has one caption and width everywhere.
    const TDocColumn orderNo{QStringLiteral("t_khdh"), QStringLiteral("客户订单号"), 90};
    s.entryColumns = {C::goodsNumber(true),
                      C::goodsName(),
                      C::partNo(),
                      orderNo,
                      C::unit(),
                      C::spec(),
                      C::colour(),
                      C::editable(C::price(QStringLiteral("ls_dj"))),
                      C::editable(C::qty(QStringLiteral("ls_sl"))),
                      {QStringLiteral("ls_dzl"), QStringLiteral("折扣"), 60, TDocColumn::Format::None, TGrid::FooterKind::None, {},
                       true, discounts, true},
                      {QStringLiteral("sj"), QStringLiteral("折后价"), 80, TDocColumn::Format::Money, TGrid::FooterKind::None, {},
                       false, discounts, true},
                      C::money(QStringLiteral("ls_zje")),
                      C::lineNote()};
    // The frame's pending list: one row per pending sale, with owed, paid and unpaid amounts;
    // gl_djh is also the number printAll reads from this grid.
    s.pendingColumns = {C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                        {QStringLiteral("ls_xsrq"), QStringLiteral("开单日期"), 90},
                        C::money(QStringLiteral("ls_yfje"), QStringLiteral("应收金额")),
                        C::money(QStringLiteral("ls_sfje"), QStringLiteral("实收金额")),
                        C::money(QStringLiteral("wfje"), QStringLiteral("未付金额"), 80),
                        {QStringLiteral("gl_djh2"), QStringLiteral("原始单号"), 100},
                        {QStringLiteral("kh_name"), QStringLiteral("客户名称"), 170},
                        C::operatorName(),
                        {QStringLiteral("ls_note"), QStringLiteral("备注"), 160}};
    // The lines of the selected pending sale; price and quantity are editable here, and
    // setLineValue rejects the discount for pending lines.
    s.pendingLineColumns = {C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                            C::goodsNumber(),
                            C::goodsName(170),
                            C::partNo(),
                            orderNo,
                            C::spec(90),
                            C::colour(),
                            C::unit(),
                            C::editable(C::price(QStringLiteral("ls_dj"))),
                            C::editable(C::qty(QStringLiteral("ls_sl"))),
                            C::money(QStringLiteral("ls_zje")),
                            C::lineNote(),
                            C::operatorName()};
    // The query tab's document list; printAll(true) reads its djh column and works only in this
    // view.
    s.docListColumns = TDocColumns{{QStringLiteral("kh_name"), QStringLiteral("客户名称"), 160, TDocColumn::Format::None,
                                    TGrid::FooterKind::Text, QStringLiteral("记录数：")},
                                   {QStringLiteral("rq"), QStringLiteral("日期"), 90},
                                   C::counted(QStringLiteral("djh"), QStringLiteral("单据号"), 130, QString()),
                                   C::money(QStringLiteral("yfje"), QStringLiteral("应收金额")),
                                   C::money(QStringLiteral("sfje"), QStringLiteral("实收金额")),
                                   C::money(QStringLiteral("yhje"), QStringLiteral("优惠金额"), 80),
                                   C::money(QStringLiteral("wfje"), QStringLiteral("欠款金额"), 80),
                                   {QStringLiteral("gl_djh2"), QStringLiteral("原始单号"), 100},
                                   C::operatorName(),
                                   {QStringLiteral("dnote"), QStringLiteral("备注"), 150}}
        + C::checked(QStringLiteral("ls"));
    s.summaryColumns = {C::goodsNumber(true),
                        C::goodsName(),
                        C::unit(),
                        C::qty(QStringLiteral("sl"), QStringLiteral("数量"), 80),
                        C::money(QStringLiteral("zje")),
                        C::qty(QStringLiteral("g_kc"), QStringLiteral("库存数量"), 80),
                        C::spec(),
                        C::colour(),
                        {QStringLiteral("g_bz"), QStringLiteral("备注"), 120}};
    // The query tab's detail view; it ends with the line note, the gross profit and a hidden
    // profit-rate column.
    s.detailColumns = TDocColumns{{QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90, TDocColumn::Format::None,
                                   TGrid::FooterKind::Text, QStringLiteral("记录数：")},
                                  C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130, QString()),
                                  C::goodsNumber(),
                                  C::goodsName(170),
                                  C::partNo(),
                                  orderNo,
                                  C::price(QStringLiteral("gl_dj")),
                                  C::qty(QStringLiteral("gl_sl")),
                                  C::money(QStringLiteral("gl_zje")),
                                  C::unit(),
                                  C::spec(90),
                                  C::colour(),
                                  {QStringLiteral("gl_djh2"), QStringLiteral("原始单号"), 100},
                                  {QStringLiteral("ghs_name"), QStringLiteral("客户名称"), 150},
                                  {QStringLiteral("kh_tele"), QStringLiteral("联系电话"), 100},
                                  {QStringLiteral("kh_address"), QStringLiteral("联系地址"), 150}}
        + C::checked(QStringLiteral("gl"))
        + TDocColumns{C::lineNote(), C::money(QStringLiteral("lr"), QStringLiteral("毛利"), 80),
                      C::hidden(C::money(QStringLiteral("lrl"), QStringLiteral("毛利率"), 70, TGrid::FooterKind::None))};
    // the document's ledger rows, or (summary) the goods' sale ledger rows
    s.lowerColumns = TDocColumns{C::goodsNumber(true),
                                 C::goodsName(170),
                                 {QStringLiteral("ghs_name"), QStringLiteral("客户名称"), 150},
                                 {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130},
                                 {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90},
                                 C::partNo(),
                                 orderNo,
                                 C::unit(),
                                 C::price(QStringLiteral("gl_dj")),
                                 C::qty(QStringLiteral("gl_sl")),
                                 C::money(QStringLiteral("gl_zje")),
                                 {QStringLiteral("gg_name"), QStringLiteral("商品规格"), 90},
                                 C::colour()}
        + C::checked(QStringLiteral("gl")) + TDocColumns{C::lineNote(), C::operatorName()};
    // The customer panel's grid; btnCustomerModifyClick reads kh_sn from its current row.
    s.partnerColumns = C::partnerContacts(QStringLiteral("kh"), QStringLiteral("客户名称"), 180, 150)
        + TDocColumns{{QStringLiteral("ktname"), QStringLiteral("客户类型"), 80}, {QStringLiteral("kh_area"), QStringLiteral("所属地区"), 80}};
    return s;
}

// build() creates the frame's widgets; each addButtonBeside call below looks up an existing button
// by its object name, so it must run after build.
TF_Spxs::TF_Spxs(QWidget* parent) : TDocWindow(saleKind(), makeSpec(), parent)
{
    build();
    // the entry tab's own buttons pass the frame's gate; the partner panel's and the pending and
    // query tabs' touch no entry document
    addButtonBeside(QStringLiteral("btnPrint"), true, QStringLiteral("btnWxfk"), QStringLiteral("微信收款(F6)"),
                    [this] { btnWalletPayClick(); });
    addButtonBeside(QStringLiteral("btnPrint"), true, QStringLiteral("btnZp"), QStringLiteral("添加赠品"),
                    [this] { btnGiftClick(); });
    addButtonBeside(QStringLiteral("btnPrint"), true, QStringLiteral("btnTlck"), QStringLiteral("材料套料出库(F3)"),
                    [this] { btnKitClick(); });
    addButtonBeside(QStringLiteral("btnGhsOK"), false, QStringLiteral("btnKhModi"), QStringLiteral("修改(F9)"),
                    [this] { btnCustomerModifyClick(); }, TGate::None);
    addButtonBeside(QStringLiteral("btnKhModi"), false, QStringLiteral("btnKhAdd"), QStringLiteral("添加(F8)"),
                    [this] { btnCustomerAddClick(); }, TGate::None);
    // btnAddZp's enabled state is then kept in step with btnAddSp by formActivate and
    // openPendingLines.
    addButtonBeside(QStringLiteral("btnModiSp"), false, QStringLiteral("btnAddZp"), QStringLiteral("添加赠品"),
                    [this] { btnPendingGiftClick(); }, TGate::None);
    // false prints the pending list, true the query tab's document list; see printAll.
    addButtonBeside(QStringLiteral("btnPrintList"), true, QStringLiteral("btnPrintAll"), QStringLiteral("连续打印"),
                    [this] { printAll(false); }, TGate::None);
    addButtonBeside(QStringLiteral("btnPrint2"), true, QStringLiteral("btnPrintAll2"), QStringLiteral("连续打印"),
                    [this] { printAll(true); }, TGate::None);

    // Renames the frame's menu actions when they exist; a name with no matching action is skipped.
    for (const auto& [action, text] : {std::pair{"miAdd", "增加商品(&T)"}, std::pair{"miModi", "修改商品(&U)"},
                                       std::pair{"miDele", "删除商品(&V)"}})
        if (auto* a = findChild<QAction*>(QLatin1String(action)))
            a->setText(QString::fromUtf8(text));
    // a sales line of a pending sale is changed through its button only
    disconnect(pendingLinesGrid(), &TGrid::rowDoubleClicked, this, nullptr);

    // F9 and F8 act only while the customer panel is open, so on other views the keys do nothing.
    TKeyPreview* keys = TKeyPreview::of(this);
    keys->bind(Qt::Key_F9, [this] {
        if (partnerPanelOpen())
            btnCustomerModifyClick();
    });
    keys->bind(Qt::Key_F8, [this] {
        if (partnerPanelOpen())
            btnCustomerAddClick();
    });
    // the keys press the buttons, so that they pass the buttons' gate
    keys->bind(Qt::Key_F3, [this] {
        // The check is on btnOldGoods; clicking btnTlck while it is disabled does nothing, so
        // btnTlck's own enabled state still applies.
        if (btn(QStringLiteral("btnOldGoods"))->isEnabled() && !partnerPanelOpen())
            btn(QStringLiteral("btnTlck"))->click();
    });
    // The wallet button is visible only when formActivate found the payment settings, so F6 is
    // silent otherwise.
    keys->bind(Qt::Key_F6, [this] {
        if (btn(QStringLiteral("btnWxfk"))->isVisible())
            btn(QStringLiteral("btnWxfk"))->click();
    });
}

// While printAll runs its direct print jobs, an activation only reapplies the form font and skips
// the frame's refresh and the button updates below.
void TF_Spxs::formActivate()
{
    if (m_printingAll) {
        applyFormFont(this);
        return;
    }
    TDocWindow::formActivate();
    // Clears any context left in the hand-off by a dialog that closed before this activation.
    gHandOff.context.clear();
    // Right 1 of the sale's rights column gates the kit and gift buttons.
    const bool add = checkRight(kind().rightsColumn, 1);
    btn(QStringLiteral("btnTlck"))->setEnabled(add);
    btn(QStringLiteral("btnZp"))->setEnabled(add);
    // Shown only when cs_wxzf is on and both cs_mchid and cs_key hold a value; if either is empty,
    // the button and F6 stay off.
    btn(QStringLiteral("btnWxfk"))->setVisible(gParams.on(QStringLiteral("cs_wxzf"))
                                               && !gParams.value(QStringLiteral("cs_mchid")).isEmpty()
                                               && !gParams.value(QStringLiteral("cs_key")).isEmpty());
    // The pending tab's gift button follows the pending add-goods button.
    btn(QStringLiteral("btnAddZp"))->setEnabled(btn(QStringLiteral("btnAddSp"))->isEnabled());
    // Operators who may not see sale prices cannot print the list.
    btn(QStringLiteral("btnPrintList"))->setEnabled(gSession.canSeeSj);
}

// Starts a new entry on the default customer; gHandOff.kh_sn is set as well, because the pickers
// and dialogs read the customer from there.
void TF_Spxs::resetEntryFields()
{
    m_partner->setText(getDefaultKhName());
    m_partnerCode = getDefaultKhSn();
    gHandOff.kh_sn = m_partnerCode;
    m_note->clear();
    m_extNumber->clear();
    m_payable->setValue(0);
    m_paid->setValue(0);
    fillJsfsCombo(m_settlement, QStringLiteral("xs"));
    // A missing or negative cs_activatets gives the first settlement method, e.g. -1 becomes 0.
    m_settlement->setCurrentIndex(qMax(0, gParams.value(QStringLiteral("cs_activatets")).toInt()));
}

// The customer code and the entry date; the line dialog and the picker price new lines for this
// pair.
TSaleTarget TF_Spxs::entryTarget() const
{
    return {m_partnerCode, m_date->dateText()};
}

// With cs_cs014 on, the time of saving is appended, e.g. a date followed by " 14:05:09"; otherwise
// only the date is saved.
QString TF_Spxs::saveDateText() const
{
    if (!gParams.on(QStringLiteral("cs_cs014")))
        return m_date->dateText();
    return m_date->dateText() + QStringLiteral(" ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

void TF_Spxs::openEntryRows(const QString& number, TSharedQuery* q)
{
    openSaleEntryLines(number, q);
}

bool TF_Spxs::paidFollowsOwed()
{
    return salePaidFollowsOwed();
}

void TF_Spxs::renumberEntry(TEntryDoc& doc)
{
    renumberSaleForDate(doc);
}

namespace {
// 修改开单日期 of a pending sale: the sale's save.
class TF_ModiDateXs : public TChangeDateDialog
{
public:
    using TChangeDateDialog::TChangeDateDialog;

protected:
    // openNumber() is the number the dialog was opened on; the typed number, date, customer and
    // note are passed beside it.
    TDocOutcome saveChange(const QString& number, const QString& date, const QString& customer,
                           const QString& note) override
    {
        return changePendingSale(openNumber(), number, date, customer, note);
    }
};
} // namespace

// Returns whatever runChangeDialog returns for the edited pending sale.
QString TF_Spxs::changeDocument(const QString& number)
{
    TF_ModiDateXs dlg(kind(), spec().partnerSource, this);
    return runChangeDialog(dlg, number);
}

// Adds the scanned goods to the entry sale at the current customer's prices.
TDocOutcome TF_Spxs::scanBarcode(const QString& code)
{
    return scanSaleBarcode(entryDoc(), m_partnerCode, code);
}

// An empty pendingNumber means the entry sale; otherwise the picker prices and writes lines for
// that pending sale's customer and date.
void TF_Spxs::runPicker(const QString& pendingNumber)
{
    gHandOff.kh_sn = m_partnerCode;
    const TSaleTarget target = pendingNumber.isEmpty() ? entryTarget() : pendingSaleTarget(pendingNumber);
    TF_Spxs_Add picker(&entryDoc(), pendingNumber, target, this);
    picker.init();
    execDialog(&picker);
}

// Sets the hand-off slots the dialogs read and clears them afterwards; the mode differs for entry
// and pending lines.
void TF_Spxs::runLineDialog(qint64 lineId, const QString& goods, bool pending)
{
    const QString mode = pending ? QStringLiteral("spxs_modish") : QStringLiteral("spxs");
    gHandOff.mode = mode;
    gHandOff.g_sn = goods;
    gHandOff.kh_sn = m_partnerCode;
    const TGrid* grid = pending ? pendingLinesGrid() : entryGrid();
    // A line marked as a gift is edited in the gift dialog, and every other line in TF_Spxs_Sele;
    // the current row of the grid being edited decides.
    if (grid->currentText(QStringLiteral("t_zp")) == kGift) {
        // the gift dialog reads its sale and line from the hand-off slots
        gHandOff.listMode = pending ? QStringLiteral("sh") : QStringLiteral("xs");
        gHandOff.payDjh = pending ? currentPendingNumber() : entryNumber();
        gHandOff.dialogResult = QString::number(lineId);
        execGiftLineDialog(this, mode);
        // Cleared so that a later dialog does not read this sale or line.
        gHandOff.payDjh.clear();
        gHandOff.dialogResult.clear();
    } else {
        const TSaleTarget target = pending ? pendingSaleTarget(currentPendingNumber()) : entryTarget();
        TF_Spxs_Sele dlg(pending ? TSaleLineMode::Pending : TSaleLineMode::Entry, goods, lineId, target, this);
        dlg.init();
        execDialog(&dlg);
    }
    // Cleared after either branch.
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
}

// Only ls_dj, ls_sl and ls_dzl are handled; the discount only on entry lines. Any other field, and
// a discount on a pending line, leaves r as stopped.
void TF_Spxs::setLineValue(qint64 lineId, const QString& field, const QString& typed, bool pending)
{
    TDocOutcome r = TDocOutcome::stopped();
    if (field == QLatin1String("ls_dj"))
        r = setSaleLinePrice(lineId, typed, pending);
    else if (field == QLatin1String("ls_sl"))
        r = setSaleLineQty(lineId, typed, pending);
    else if (field == QLatin1String("ls_dzl") && !pending)
        r = setSaleLineDiscount(lineId, typed);
    if (r.refusedWithMessage())
        showMsg(r.message);
}

// Collects the window's fields into TSaleSaveInput. The date comes from saveDateText, so it may
// carry the time.
void TF_Spxs::saveDocument()
{
    TSaleSaveInput in;
    in.customerName = m_partner->text().trimmed();
    in.customer = m_partnerCode;
    in.dateText = saveDateText();
    in.note = m_note->text().trimmed();
    in.externalNumber = m_extNumber->text().trimmed();
    in.settlement = m_settlement->currentIndex();
    in.paid = m_paid->value();
    // The save button is disabled before saveSale runs; saveWritten then decides whether to go on.
    m_btnSave->setEnabled(false);
    const TSaleSaveResult r = saveSale(entryDoc(), in);
    // Stops here when saveWritten reports that the sale was not written.
    if (!saveWritten(r.outcome, r.number))
        return;
    // printed without a dialog, so no activation comes back from it: the new sale starts here
    if (gParams.on(QStringLiteral("cs_djzddy")))
        runDocPrintJob(salePrintJob(r.number), TPrintMode::PrintDirect, this);
    // Starts the next sale after an optional direct print.
    formActivate();
}

// The visibility check also applies when the button is clicked; F6 checks visibility too.
void TF_Spxs::btnWalletPayClick()
{
    if (!btn(QStringLiteral("btnWxfk"))->isVisible())
        return;
    // A sale with no lines cannot take a payment.
    if (entryGrid()->rowCount() == 0) {
        showMsg(QStringLiteral("单据中没有业务发生，不能收款！"));
        return;
    }
    gHandOff.payDjh = entryNumber();
    // The paid amount goes to the dialog as text with two decimals, e.g. 12.5 becomes "12.50", and
    // the dialog's result comes back in the same slot.
    gHandOff.dialogResult = QString::number(m_paid->value(), 'f', 2);
    gHandOff.dateMode = QStringLiteral("spxs");
    execWalletPayDialog(this, gHandOff.payDjh, gHandOff.dialogResult, gHandOff.dateMode);
    bool ok = false;
    // Only a result that parses as a number replaces the paid field; otherwise the field keeps its
    // value.
    const double paid = gHandOff.dialogResult.toDouble(&ok);
    if (ok)
        m_paid->setValue(paid);
    // Clears all three slots so that no later dialog reads this payment.
    gHandOff.payDjh.clear();
    gHandOff.dialogResult.clear();
    gHandOff.dateMode.clear();
}

// The mode slot is set only while the kit picker is open and is cleared before the kit is issued.
void TF_Spxs::btnKitClick()
{
    if (!btn(QStringLiteral("btnTlck"))->isEnabled())
        return;
    gHandOff.mode = QStringLiteral("spxs");
    gHandOff.context.clear();
    TKitChoice choice = execKitPicker(this, QStringLiteral("spxs"));
    gHandOff.mode.clear();
    // Closing the picker without a choice changes nothing.
    if (!choice.chosen)
        return;
    // Issues the chosen kit in the chosen quantity to the entry sale for the current customer.
    const TDocOutcome r = issueSaleKit(entryDoc(), m_partnerCode, choice.kit, choice.qty);
    if (r.refusedWithMessage())
        showMsg(r.message);
    // The grid and the totals are reloaded after any outcome, including a refusal.
    openGridViewData();
    updateBottomJe();
}

// The gift picker reads the list mode, customer and entry number from the hand-off and may put a
// different number back in payDjh.
void TF_Spxs::btnGiftClick()
{
    if (!btn(QStringLiteral("btnZp"))->isEnabled())
        return;
    gHandOff.listMode = QStringLiteral("xs");
    gHandOff.kh_sn = m_partnerCode;
    gHandOff.payDjh = entryNumber();
    execGiftPicker(this);
    // Must run right after the picker, while payDjh still holds the number it left.
    takeEntryNumberBack();
    openGridViewData();
    updateBottomJe();
}

// Needs a selected pending sale and an enabled btnAddZp.
void TF_Spxs::btnPendingGiftClick()
{
    if (currentPendingNumber().isEmpty() || !btn(QStringLiteral("btnAddZp"))->isEnabled())
        return;
    gHandOff.listMode = QStringLiteral("sh");
    gHandOff.payDjh = currentPendingNumber();
    // the picker's 确定 writes the gifts and the sale's amounts in one transaction
    execGiftPicker(this);
    gHandOff.payDjh.clear();
    // Restores "xs", the entry value the other calls set, then reloads the pending list to show
    // the new gifts.
    gHandOff.listMode = QStringLiteral("xs");
    searchPending();
}

// The customer dialog runs with context "xs"; reopening the panel with an empty search lists the
// customers again, including the new one.
void TF_Spxs::btnCustomerAddClick()
{
    gHandOff.context = QStringLiteral("xs");
    TF_Khgl_Add dlg(this);
    execDialog(&dlg);
    gHandOff.context.clear();
    showPartnerPanel(QString());
}

// Nothing happens when the panel grid has no current customer.
void TF_Spxs::btnCustomerModifyClick()
{
    const QString sn = findChild<TGrid*>(QStringLiteral("cxGridGhs"))->currentText(QStringLiteral("kh_sn"));
    if (sn.isEmpty())
        return;
    TF_Khgl_Modi dlg(sn, this);
    execDialog(&dlg);
    showPartnerPanel(QString());
}

// the gift button works on the pending document whose lines are shown
void TF_Spxs::openPendingLines(const QString& number, TSharedQuery* q)
{
    // btnAddZp is enabled only when a pending sale is shown and btnAddSp is enabled, the same rule
    // formActivate applies.
    TDocWindow::openPendingLines(number, q);
    btn(QStringLiteral("btnAddZp"))->setEnabled(!number.isEmpty() && btn(QStringLiteral("btnAddSp"))->isEnabled());
}

// If the hand-over fails, its outcome is returned and nothing is opened.
TDocOutcome TF_Spxs::wholeReturn(const QString& number)
{
    const TDocOutcome r = handOverWholeSaleReturn(number);
    if (!r.ok)
        return r;
    // The sales return window takes the sale over: opened through the main window's button once
    // this window has closed, so that its rights and its kept instance apply.
    QTimer::singleShot(0, qApp, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = w->findChild<QAbstractButton*>(QStringLiteral("btn_Menu2_Btn4"))) {
                b->click();
                return;
            }
    });
    return r;
}

// the query tab's list print names the customer searched for
QMap<QString, QString> TF_Spxs::listPrintVariables(const QString& tpl, const QString& from, const QString& to)
{
    // Only the third tab, the query tab, supplies the customer text from its tghs3 field; on other
    // tabs an empty name is passed.
    const QLineEdit* customer = tabs()->currentIndex() == 2 ? findChild<QLineEdit*>(QStringLiteral("tghs3")) : nullptr;
    return saleListPrintVariables(tpl, from, to, customer ? customer->text().trimmed() : QString());
}

// queryTab prints every sale in the query tab's document list; otherwise it prints every sale in
// the pending list.
void TF_Spxs::printAll(bool queryTab)
{
    if (queryTab && queryView() != QueryView::DocList) {
        showMsg(QStringLiteral("连续打印只能在“单据表”进行。"));
        return;
    }
    TGrid* list = queryTab ? queryGrid() : pendingGrid();
    // The two lists name their number column differently: djh in the document list, gl_djh in the
    // pending list.
    const QString field = queryTab ? QStringLiteral("djh") : QStringLiteral("gl_djh");
    // Does nothing on an empty list or when the operator declines.
    if (list->rowCount() == 0
        || !askYesNo(QStringLiteral("您的操作将打印当前查询中的所有单据，\r\n\r\n将直接打印不做预览，确认打印吗？")))
        return;
    // The numbers are all read before the first job, so the print loop reads no grid cells.
    QStringList numbers;
    for (int r = 0; r < list->rowCount(); ++r)
        numbers << list->text(r, field);
    // Set for the length of the loop so that formActivate skips its refresh between jobs.
    m_printingAll = true;
    for (const QString& n : numbers)
        runDocPrintJob(salePrintJob(n), TPrintMode::PrintDirect, this);
    m_printingAll = false;
}

// The print uses the window's current, possibly unsaved, customer, date, amounts and settlement
// rather than only the stored sale.
void TF_Spxs::printEntry(bool preview)
{
    printEntryJob(preview, [this] {
        TSaleWindowPrint w;
        w.customerName = m_partner->text().trimmed();
        w.customer = m_partnerCode;
        w.dateText = saveDateText();
        w.note = m_note->text();
        w.externalNumber = m_extNumber->text().trimmed();
        w.owed = m_payable->value();
        w.paid = m_paid->value();
        w.settlement = m_settlement->currentIndex();
        return salePrintJob(entryNumber(), &w);
    });
}

// Uses the same hand-off as the gift picker; the import may give the entry sale a new number,
// which takeEntryNumberBack reads.
void TF_Spxs::importLines()
{
    if (!btn(QStringLiteral("btnImport"))->isEnabled())
        return;
    gHandOff.listMode = QStringLiteral("xs");
    gHandOff.kh_sn = m_partnerCode;
    gHandOff.payDjh = entryNumber();
    execSaleImport(this);
    takeEntryNumberBack();
}

// If payDjh is empty, the entry keeps its number; either way the slot is cleared.
void TF_Spxs::takeEntryNumberBack()
{
    // the dialogs move the entry sale off a number another operator took
    if (!gHandOff.payDjh.isEmpty())
        entryDoc().number = gHandOff.payDjh;
    gHandOff.payDjh.clear();
}

// ---- line dialog ------------------------------------------------------------------------------------

TF_Spxs_Sele::TF_Spxs_Sele(TSaleLineMode mode, const QString& goods, qint64 rowId, const TSaleTarget& target,
                           QWidget* parent)
    : TLineDialog(QStringLiteral("F_Spxs_Sele"), QStringLiteral("商品信息(商品销售)"), QStringLiteral("参考售价："), parent),
      m_mode(mode), m_goods(goods), m_rowId(rowId), m_target(target)
{
    // The price edit is renamed, and the base's caption is replaced by the sale's total caption.
    priceEdit()->setObjectName(QStringLiteral("tgsj"));
    amountCaption()->setText(QStringLiteral("总计："));
    // The history grid shows sale dates, unit prices, quantities and amounts from historyQuery.
    setHistoryColumns({QStringLiteral("ls_xsrq"), QStringLiteral("销售日期"), QStringLiteral("ls_dj"),
                       QStringLiteral("销售单价"), QStringLiteral("ls_sl"), QStringLiteral("ls_zje"), false});
    QGridLayout* g = fieldGrid();
    // Moves the price edit into a row beside the chooser button, which addPriceChooser returns.
    m_chooser = addPriceChooser(this, g, priceEdit());
    g->addWidget(m_discountCaption = new QLabel(QStringLiteral("打折率：")), 2, 0);
    m_discount = new TCurrencyEdit(this);
    m_discount->setObjectName(QStringLiteral("tdzl"));
    // Four decimals and at most six typed characters, enough for values such as 0.8 or 0.8125; the
    // hint beside it explains that 1 means no discount.
    m_discount->setDecimalPlaces(4);
    m_discount->setMaxInputLength(6);
    g->addWidget(m_discount, 2, 1);
    g->addWidget(m_discountHint = new QLabel(QStringLiteral("1为不打折,0.8为打8折")), 2, 2, 1, 2);
    // This dialog shows the order-number field; shown() fills it in and decides whether it is
    // visible.
    m_hasOrderNo = true;
    // The cost field in row 3; shown() sets whether it is visible from the loaded line.
    g->addWidget(m_costCaption = new QLabel(QStringLiteral("基本单位成本价：")), 3, 0);
    m_cost = new TCurrencyEdit(this);
    m_cost->setObjectName(QStringLiteral("tcbj"));
    m_cost->setMaxInputLength(9);
    g->addWidget(m_cost, 3, 1);

    connect(m_chooser, &QPushButton::clicked, this, &TF_Spxs_Sele::btnPriceClick);
    // A discount that reads as zero does not recompute the amount, so the line total is not set
    // from a zero discount.
    connect(m_discount, &QLineEdit::textEdited, this, [this] {
        if (typedValue(m_discount) != 0)
            priceOrQtyChanged();
    });
    // The picture button sits in row 3 and also answers to F4, which is why the price chooser uses
    // only Alt+Down.
    QPushButton* picture = namedButton(this, QStringLiteral("btnPic"), QStringLiteral("查看图片(F4)"));
    g->addWidget(picture, 3, 5);
    connect(picture, &QPushButton::clicked, this, &TF_Spxs_Sele::btnPictureClick);
    TKeyPreview::of(this)->bind(Qt::Key_F4, picture);
    // Renamed only if the base created a cancel button with that name.
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("btnCancel")))
        cancel->setText(QStringLiteral("退出(Esc)"));
}

// Looks up the level price for the unit by the customer's type.
std::optional<double> TF_Spxs_Sele::priceForUnit(const QString& unit)
{
    // the customer's last price is not consulted on a change of unit
    return unitLevelPrice(m_goods, unit, getKhType(m_target.customer));
}

// The viewer takes its file name from the hand-off: the goods code plus ".jpg". The slot is
// cleared afterwards.
void TF_Spxs_Sele::btnPictureClick()
{
    gHandOff.picFile = m_goods + QStringLiteral(".jpg");
    execGoodsPictureViewer(this);
    gHandOff.picFile.clear();
}

// Keeps the loaded line in m_init; shown, save and the price chooser read the discount, cost,
// stock and goods name from it.
TLineDialogValues TF_Spxs_Sele::load()
{
    m_init = saleLineInit(m_mode, m_goods, m_target, m_rowId);
    return lineValuesOf(m_init, m_goods);
}

// A stored discount of zero or less shows as 1. The discount is shown only with price rights and
// cs_jhzk, the order number only under cs_cs021, the amount only with price rights and cs_xgdj.
void TF_Spxs_Sele::shown(const TLineDialogValues&)
{
    const bool prices = gSession.canSeeSj;
    const bool discounts = prices && gParams.on(QStringLiteral("cs_jhzk"));
    m_discount->setValue(m_init.discount <= 0 ? 1 : m_init.discount);
    m_discount->setVisible(discounts);
    m_discountCaption->setVisible(discounts);
    m_discountHint->setVisible(discounts);
    orderNoEdit()->setText(m_init.orderNo);
    // a sale's order number goes with the part numbers
    const bool part = gParams.on(QStringLiteral("cs_cs021"));
    orderNoEdit()->setVisible(part);
    orderNoCaption()->setVisible(part);
    setMoneyEditFormat(m_cost);
    m_cost->setValue(m_init.cost);
    m_cost->setVisible(m_init.costVisible);
    m_costCaption->setVisible(m_init.costVisible);
    showPriceChooser(m_chooser, priceEdit());
    amountEdit()->setVisible(prices && gParams.on(QStringLiteral("cs_xgdj")));
}

// The line amount comes from the price, the quantity and the discount currently typed.
double TF_Spxs_Sele::amountOf(double price, double qty) const
{
    return saleLineAmount(price, qty, typedValue(m_discount));
}

bool TF_Spxs_Sele::pricesVisible() const
{
    return gSession.canSeeSj;
}

// Works back from a typed amount to a price and discount; only the fields whose values differ from
// the current ones are written.
void TF_Spxs_Sele::amountTypedBack(double amount, double price, double qty)
{
    const TSalePriceDiscount pd = saleLineFromAmount(price, qty, typedValue(m_discount), amount);
    if (pd.price != price)
        priceEdit()->setValue(pd.price);
    if (pd.discount != typedValue(m_discount))
        m_discount->setValue(pd.discount);
}

// Fills TSaleLineInput from the base's values and this dialog's own fields. The stock sent is the
// g_kc loaded when the dialog opened, not a fresh reading.
TDocOutcome TF_Spxs_Sele::save(const TLineDialogValues& v)
{
    TSaleLineInput in;
    in.goods = m_goods;
    in.price = v.price;
    in.discount = typedValue(m_discount);
    in.qty = v.qty;
    in.amount = v.amount;
    in.unit = v.unit;
    in.remark = v.remark;
    in.partNo = v.partNo;
    in.orderNo = orderNoEdit()->text().trimmed();
    in.cost = m_cost->value();
    in.stockShown = m_init.g_kc;
    return saveSaleLine(m_mode, m_rowId, in);
}

void TF_Spxs_Sele::openHistory(TSharedQuery* q)
{
    openSaleHistory(m_goods, m_target.customer, q);
}

// A chosen level price replaces the typed price and recomputes the amount; a cancelled chooser
// leaves both unchanged.
void TF_Spxs_Sele::btnPriceClick()
{
    if (const auto price = runPriceChooser(m_chooser, priceEdit(), m_goods, m_init.g_name, QStringLiteral("spxs"))) {
        priceEdit()->setValue(*price);
        priceOrQtyChanged();
    }
}

// ---- the chooser beside a line dialog's price -----------------------------------------------------------

QPushButton* addPriceChooser(QDialog* dialog, QGridLayout* grid, TCurrencyEdit* price)
{
    // Reads the price edit's cell and span in the grid so the new row can take exactly its place.
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(grid->indexOf(price), &row, &column, &rows, &columns);
    grid->removeWidget(price);
    // The edit stretches and the chooser keeps its small width, with no gap between them.
    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(0);
    priceRow->addWidget(price, 1);
    QPushButton* chooser = namedButton(dialog, QStringLiteral("btnPrice"), QString::fromUtf8(kBrowseSign));
    // as wide as its sign in the dialog's font, as the program's other "…" are
    makeSmallButton(chooser);
    chooser->setToolTip(QStringLiteral("商品售价选择"));
    // F4 shows the goods picture in the line dialogs
    bindChooserKey(price, chooser, TChooserKeys::AltDownOnly);
    // The row is added back at the old cell with the old span, so the other widgets do not move.
    priceRow->addWidget(chooser);
    grid->addLayout(priceRow, row, column, rows, columns);
    return chooser;
}

// Runs on each showing, so the chooser follows the current session and cs_xgdj.
void showPriceChooser(QPushButton* chooser, TCurrencyEdit* price)
{
    // operators who may not see sale prices see neither; the price is typed only under cs_xgdj
    const bool changePrice = gParams.on(QStringLiteral("cs_xgdj"));
    // Visible only with price rights; usable only when cs_xgdj allows the price to be changed, the
    // same rule that enables the price edit.
    chooser->setVisible(gSession.canSeeSj);
    chooser->setEnabled(changePrice);
    price->setEnabled(changePrice);
}

std::optional<double> runPriceChooser(QPushButton* chooser, TCurrencyEdit* price, const QString& goods,
                                      const QString& goodsName, const QString& context)
{
    // A disabled or hidden chooser opens nothing, even when its key is pressed.
    if (!chooser->isEnabled() || chooser->isHidden())
        return std::nullopt;
    price->setFocus();
    // The hand-off context holds the caller's context string only while TF_Price is open.
    gHandOff.context = context;
    TF_Price dlg(goods, goodsName, chooser->window());
    execDialog(&dlg);
    gHandOff.context.clear();
    // Closing with Esc or 退出 gives nullopt, so the caller keeps its price.
    if (!dlg.chosen())
        return std::nullopt;
    return dlg.price();
}

// ---- price-level chooser ----------------------------------------------------------------------------

TF_Price::TF_Price(const QString& goods, const QString& goodsName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Price"));
    setWindowTitle(QStringLiteral("商品售价选择"));
    applyFormFont(this);
    auto* root = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("商品编号：")), 0, 0);
    head->addWidget(namedLabel(this, QStringLiteral("gsn"), goods), 0, 1);
    head->addWidget(new QLabel(QStringLiteral("商品名称：")), 1, 0);
    head->addWidget(namedLabel(this, QStringLiteral("gname"), goodsName), 1, 1);
    root->addLayout(head);
    // One value per level, indexed 0 to 5. value() gives a default value for any level
    // priceLevelsOf did not return.
    m_levels = priceLevelsOf(goods);
    const QStringList captions = {QStringLiteral("0.预设售价："),   QStringLiteral("1.一级批发价："),
                                  QStringLiteral("2.二级批发价："), QStringLiteral("3.三级批发价："),
                                  QStringLiteral("4.四级批发价："), QStringLiteral("5.五级批发价：")};
    auto* g = new QGridLayout;
    // Six rows, one per caption: a read-only money edit named tsj or tsj1 to tsj5, then its 选择
    // button, which calls choose with the row index.
    for (int i = 0; i < captions.size(); ++i) {
        g->addWidget(new QLabel(captions.at(i)), i, 0);
        auto* e = new TCurrencyEdit(this);
        e->setObjectName(i == 0 ? QStringLiteral("tsj") : QStringLiteral("tsj%1").arg(i));
        e->setReadOnly(true);
        setMoneyEditFormat(e);
        e->setValue(m_levels.value(i));
        // The filter catches double-clicks on the read-only edit, so a double-click chooses that
        // level just as its button does.
        e->installEventFilter(this);
        m_edits << e;
        g->addWidget(e, i, 1);
        QPushButton* b = namedButton(this, QStringLiteral("btnSj%1").arg(i), QStringLiteral("选择"));
        connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
        g->addWidget(b, i, 2);
    }
    root->addLayout(g);
    root->addWidget(new QLabel(QStringLiteral("双击售价或单击其后的按钮即可选择该售价。")));
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* exit = namedButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(exit);
    root->addLayout(row);
}

// Records the level's price and closes with accept; runPriceChooser reads chosen() and price()
// afterwards.
void TF_Price::choose(int level)
{
    m_chosen = true;
    m_price = m_levels.value(level);
    accept();
}

// A double-click on one of the six edits chooses its index; any other event or widget falls
// through to QDialog.
bool TF_Price::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const int i = m_edits.indexOf(static_cast<TCurrencyEdit*>(watched));
        if (i >= 0) {
            choose(i);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- goods picker -------------------------------------------------------------------------------------

TF_Spxs_Add::TF_Spxs_Add(TEntryDoc* entry, const QString& pendingNumber, const TSaleTarget& target, QWidget* parent)
    : TGoodsPicker(QStringLiteral("F_Spxs_Add"), QStringLiteral("增加商品(商品销售)"),
                   QStringLiteral("只显示当前客户的商品信息"), parent),
      m_entry(entry), m_pending(pendingNumber), m_target(target)
{
    // The "this customer only" checkbox gets the name chkKh.
    partnerOnly()->setObjectName(QStringLiteral("chkKh"));
    // Options for a sale picker: the price column shows the preset sale price, added lines go to a
    // sale basket, and unsaved choices prompt a save question on close.
    TPickerOptions o;
    o.priceCaption = QStringLiteral("预设售价");
    o.saleBasket = true;
    o.salePrices = true;
    o.newGoods = false;
    o.addKey = false;
    o.closeQuestion = QStringLiteral("所选商品还未保存，是否保存？");
    setOptions(o);
}

// Builds the core filter from the picker's search, category and checkbox; the customer comes from
// the target the picker was opened for.
TSalePickerFilter TF_Spxs_Add::filter(const QString& search, bool partnerOnly, const QString& category) const
{
    TSalePickerFilter f;
    f.categoryCode = category;
    f.customerOnly = partnerOnly;
    f.customer = m_target.customer;
    f.searchText = search;
    return f;
}

// Read on each call, so a renumbered entry sale is followed through m_entry; a pending number,
// once given, always wins.
QString TF_Spxs_Add::target() const
{
    return m_pending.isEmpty() ? m_entry->number : m_pending;
}

// Sorting by g_jj, the price column, becomes sorting by g_sj, because the column shows the preset
// sale price.
QList<QVariantList> TF_Spxs_Add::goodsPage(const QString& search, bool partnerOnly, const QString& category,
                                           const QString& sortField, bool desc, int offset, int limit)
{
    TSalePickerFilter f = filter(search, partnerOnly, category);
    // the price column shows the preset sale price
    f.sortField = sortField == QLatin1String("g_jj") ? QStringLiteral("g_sj") : sortField;
    f.sortDescending = desc;
    QList<QVariantList> out;
    // The column order of each row must match the picker's grid: code, name, unit, spec, colour,
    // price, stock, barcode.
    for (const TSalePickerRow& r : salePickerGoodsPage(f, offset, limit))
        out << QVariantList{r.g_sn, r.g_name, r.dw_name, r.gg_name, r.color_name, r.g_sj, r.kc_sl, r.g_sptm};
    return out;
}

int TF_Spxs_Add::goodsCount(const QString& search, bool partnerOnly, const QString& category)
{
    return salePickerGoodsCount(filter(search, partnerOnly, category));
}

// Lines added without the dialog are priced for the picker's target customer and date and go to
// the current target sale.
TDocOutcome TF_Spxs_Add::addDirect(const QStringList& goods, double qty)
{
    return salePickerAddDirect(goods, qty, m_target, target());
}

bool TF_Spxs_Add::confirmDuplicate(const QString& goods)
{
    return salePickerConfirmDuplicate(goods, target());
}

// A non-zero rowId edits an existing basket line; zero adds the goods as a new one.
void TF_Spxs_Add::runLineDialog(const QString& goods, qint64 rowId)
{
    execLineDialog<TF_Spxs_Sele>(rowId ? QStringLiteral("spxs_modi") : QStringLiteral("spxs_add"), goods,
                                 rowId ? TSaleLineMode::BasketModify : TSaleLineMode::BasketAdd, goods, rowId, m_target,
                                 this);
}

// Only ts_dj, ts_sl and ts_dzl are written; any other field is ignored.
void TF_Spxs_Add::setBasketValue(qint64 rowId, const QString& field, const QString& typed)
{
    if (field == QLatin1String("ts_dj"))
        setSaleBasketPrice(rowId, typed);
    else if (field == QLatin1String("ts_sl"))
        setSaleBasketQty(rowId, typed);
    else if (field == QLatin1String("ts_dzl"))
        setSaleBasketDiscount(rowId, typed);
}

// Without a pending number the basket goes into the entry sale; otherwise into that pending sale,
// with no entry document.
TDocOutcome TF_Spxs_Add::commit()
{
    return m_pending.isEmpty() ? commitSaleBasket(m_entry) : commitSaleBasket(nullptr, m_pending);
}

// ---- audit confirmation -----------------------------------------------------------------------------

TF_Spxs_Check::TF_Spxs_Check(const QString& number, QWidget* parent)
    : TAuditDialog(QStringLiteral("F_Spxs_Check"), QStringLiteral("客户名称："), QStringLiteral("应收金额："),
                   QStringLiteral("实收金额："), QStringLiteral("xs"), parent),
      m_number(number)
{
    // Amounts are shown only to operators who may see sale prices.
    setPricesVisible(gSession.canSeeSj);
}

TAuditValues TF_Spxs_Check::load()
{
    return saleAuditView(m_number);
}

// Audits the sale with the paid amount, settlement method and note from the dialog.
TDocOutcome TF_Spxs_Check::audit(double paid, int settlement, const QString& note)
{
    return auditSaleWithSettlement(m_number, paid, settlement, note);
}
