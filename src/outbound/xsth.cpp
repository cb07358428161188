#include "outbound/xsth.h"

#include "basicdata/partnerwin.h"
#include "outbound/spxs.h"

#include "core/basicdata/prices.h"
#include "core/common/rounding.h"
#include "core/documents/sales.h"
#include "core/documents/saleprice.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ledger/unpost.h"
#include "forms/doccolumns.h"
#include "forms/docprint.h"
#include "widgets/dateedit.h"
#include "widgets/message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// The controls whose names differ from the frame's.
void rename(QWidget* root, const QString& from, const QString& to, const QString& text = QString())
{
    if (QWidget* w = root->findChild<QWidget*>(from)) {
        w->setObjectName(to);
        if (!text.isEmpty()) {
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(text);
        }
    }
}
} // namespace

// ---- the window ---------------------------------------------------------------------------------

namespace {
// the core calls of the query views
const TDocQueryCalls kQueryCalls = {&openReturnDocList, &openReturnSummary, &openReturnDetail, &openReturnDocLines, &openReturnGoodsRows};
} // namespace

TDocWindowSpec TF_Xsth::makeSpec()
{
    TDocWindowSpec s = customerDocSpec();
    setReturnDocSpec(s);
    s.queryCalls = &kQueryCalls;
    s.calls.openPartners = &openCustomerPanel;
    s.calls.openPending = &openReturnPending;
    s.calls.openPendingLines = &openReturnPendingLines;
    s.calls.recomputePending = &updateReturnCheckShdjYfje;
    s.calls.auditAll = &auditSalesReturnList;
    s.calls.unpost = &unpostSalesReturn;
    s.calls.listPrintVariables = &returnListPrintVariables;
    s.calls.entryTotal = &returnEntryPayable;
    s.calls.previewJob = [](const QString& number) { return salesReturnPrintJob(number); };
    s.calls.auditDialog = &execAuditDialog<TF_Xsth_Check>;
    s.objectName = QStringLiteral("F_Xsth");
    s.caption = QStringLiteral("顾客退货");
    s.tabCaptions = {QStringLiteral("销售退货"), QStringLiteral("待审核退货单"), QStringLiteral("退货查询")};
    s.listModeEntry = QStringLiteral("xsth");
    s.listModePending = QStringLiteral("xsth_wsh");
    s.docListPartnerField = QStringLiteral("kh_name");
    s.objectNames.insert(QStringLiteral("pnlGhs"), QStringLiteral("RzPanelKh"));
    s.objectNames.insert(QStringLiteral("tyfje"), QStringLiteral("lysje"));
    s.captions.insert(QHash<QString, QString>{{QStringLiteral("dateCg"), QStringLiteral("收货日期：")},
                                              {QStringLiteral("tghs2"), QStringLiteral("客户信息：")},
                                              {QStringLiteral("tghs3"), QStringLiteral("客户/单据号：")}});
    // the pending lines change through the buttons only
    s.pendingLinesMenu = false;
    // the customer panel has 修改(F9), and no add button
    s.modifyPartner = &execCustomerModifyDialog;
    s.modifyPartnerKeyNeedsPanel = true;
    // xsgl: 3 add goods, 4 audit, 13 cancel of audit; nothing else is guarded
    s.rightNewGoods = 3;
    // a pending return is changed or deleted with the return entry right
    s.rightDeleteDoc = 3;
    s.rightPendingAdd = 3;
    s.rightPendingEdit = 3;
    s.qEntry = QStringLiteral("Q_Xsth");
    s.qDocList = QStringLiteral("Q_Xsthd");
    s.qSummary = QStringLiteral("Q_GoodsKhHZ");
    s.qDetail = QStringLiteral("Q_GoodsList");
    s.qLower = QStringLiteral("Q_Xsth2");
    s.tplPending = QStringLiteral("xsthdsh");
    s.tplDocList = QStringLiteral("xsthdjb");
    s.tplSummary = QStringLiteral("xsthhzb");
    s.tplDetail = QStringLiteral("xsthmxb");
    namespace C = DocCols;
    s.entryColumns = C::goodsHead()
        + TDocColumns{C::price(QStringLiteral("th_dj")), C::qty(QStringLiteral("th_sl")), C::money(QStringLiteral("th_zje")),
                      C::lineNote()};
    // a pending document's lines and (under the document list) an audited document's lines
    const TDocColumns docLines =
        TDocColumns{C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130), C::goodsNumber()} + C::goods(170, 90);
    s.pendingLineColumns = docLines
        + TDocColumns{C::price(QStringLiteral("th_dj")), C::qty(QStringLiteral("th_sl")), C::money(QStringLiteral("th_zje")),
                      C::lineNote(), C::operatorName()};
    TDocColumn baseQty = C::qty(QStringLiteral("sl"));
    baseQty.footerSumOf = QStringLiteral("th_zsl");
    s.lowerColumns = docLines
        + TDocColumns{C::price(QStringLiteral("gl_dj")), baseQty, C::money(QStringLiteral("zje")), C::lineNote()};
    // the goods' ledger rows under the summary
    s.qLowerSummary = QStringLiteral("Q_GoodsXsth");
    s.lowerSummaryColumns = TDocColumns{C::counted(QStringLiteral("ghs_name"), QStringLiteral("客户名称"), 150),
                                        {QStringLiteral("gl_kdrq"), QStringLiteral("开单日期"), 90},
                                        {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130},
                                        C::price(QStringLiteral("gl_dj")),
                                        C::qty(QStringLiteral("sl")),
                                        C::money(QStringLiteral("zje")),
                                        C::unit(),
                                        C::spec(90),
                                        C::colour()}
        + C::checked(QStringLiteral("gl")) + TDocColumns{C::lineNote()};
    s.pendingColumns = {C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                        {QStringLiteral("th_xsrq"), QStringLiteral("开单日期"), 90},
                        C::money(QStringLiteral("th_yfje"), QStringLiteral("应付金额")),
                        C::money(QStringLiteral("th_sfje"), QStringLiteral("实付金额")),
                        C::money(QStringLiteral("wfje"), QStringLiteral("未付金额")),
                        {QStringLiteral("kh_name"), QStringLiteral("客户名称"), 180},
                        C::operatorName(),
                        {QStringLiteral("th_note"), QStringLiteral("备注"), 160}};
    s.docListColumns = TDocColumns{C::counted(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130),
                                   {QStringLiteral("th_xsrq"), QStringLiteral("开单日期"), 90},
                                   {QStringLiteral("kh_name"), QStringLiteral("客户名称"), 170},
                                   C::money(QStringLiteral("yfje"), QStringLiteral("应付金额")),
                                   C::money(QStringLiteral("sfje"), QStringLiteral("实付金额")),
                                   C::money(QStringLiteral("wfje"), QStringLiteral("欠款金额")),
                                   C::operatorName(),
                                   {QStringLiteral("th_note"), QStringLiteral("备注"), 150}}
        + C::checked(QStringLiteral("th"));
    s.summaryColumns = {C::goodsNumber(true),
                        C::goodsName(),
                        C::unit(),
                        C::qty(QStringLiteral("sl"), QStringLiteral("数量"), 80),
                        C::money(QStringLiteral("zje")),
                        C::qty(QStringLiteral("g_kc"), QStringLiteral("库存数量"), 80, TGrid::FooterKind::None),
                        C::spec(),
                        C::colour(),
                        {QStringLiteral("g_bz"), QStringLiteral("备注"), 120}};
    s.detailColumns = {C::counted(QStringLiteral("gl_kdrq"), QStringLiteral("销售日期"), 90),
                       {QStringLiteral("gl_djh"), QStringLiteral("单据号"), 130},
                       C::goodsNumber(),
                       C::goodsName(170),
                       C::unit(),
                       C::price(QStringLiteral("gl_dj")),
                       C::qty(QStringLiteral("sl")),
                       C::money(QStringLiteral("zje")),
                       {QStringLiteral("ghs_name"), QStringLiteral("客户名称"), 150},
                       C::spec(90),
                       C::colour(),
                       C::lineNote()};
    s.partnerColumns = C::partnerContacts(QStringLiteral("kh"), QStringLiteral("客户名称"), 180, 160)
        + TDocColumns{{QStringLiteral("ktname"), QStringLiteral("客户类型"), 80}, {QStringLiteral("z_name"), QStringLiteral("所属地区"), 80}};
    return s;
}

TF_Xsth::TF_Xsth(QWidget* parent) : TDocWindow(salesReturnKind(), makeSpec(), parent)
{
    build();
}

bool TF_Xsth::takeOver()
{
    if (gHandOff.returnDjh.isEmpty())
        return false;
    const TWholeSaleReturn r = takeOverWholeSaleReturn(entryDoc());
    if (r.found)
        showTakenOver(r.customerName, r.customer, r.note, r.owed, r.paid);
    return r.found;
}

bool TF_Xsth::paidFollowsOwed()
{
    return gParams.value(QStringLiteral("cs_xsje")) == QLatin1String("0");
}

void TF_Xsth::resetEntryFields()
{
    const QString name = getDefaultKhName(); // the name is read before the code
    resetPartnerAndAmounts(name, getDefaultKhSn());
}

void TF_Xsth::runPicker(const QString& pendingNumber)
{
    if (pendingNumber.isEmpty() && m_partner->text().trimmed().isEmpty()) {
        showMsg(QStringLiteral("请选择客户！"));
        return;
    }
    // a pending return prices its goods for its own customer; the entry's customer stays
    const QString customer = pendingNumber.isEmpty() ? m_partnerCode : pendingGrid()->currentText(QStringLiteral("kh_sn"));
    const QString date = pendingNumber.isEmpty() ? m_date->dateText() : pendingGrid()->currentText(QStringLiteral("th_xsrq"));
    execPicker<TF_Xsth_Add>(pendingNumber, &entryDoc(), pendingNumber, customer, date, this);
}

void TF_Xsth::runLineDialog(qint64 lineId, const QString& goods, bool pending)
{
    const QString customer = pending ? pendingGrid()->currentText(QStringLiteral("kh_sn")) : m_partnerCode;
    const QString date = pending ? pendingGrid()->currentText(QStringLiteral("th_xsrq")) : m_date->dateText();
    execLineDialog<TF_Xsth_Sele>(pending ? QStringLiteral("xsth_modish") : QStringLiteral("xsth"), goods,
                                 pending ? TReturnLineMode::Pending : TReturnLineMode::Entry, goods, lineId, customer, date,
                                 this);
}

void TF_Xsth::saveDocument()
{
    saveEntry([this](TEntryDoc& doc) { return saveSalesReturn(doc, partnerSaveInput<TReturnSaveInput>()); });
}

// printed at once (not through the print dialog) under the print marker, unlike the frame's entry print
void TF_Xsth::printEntry(bool preview)
{
    if (entryGrid()->rowCount() == 0)
        return;
    const auto w = partnerPrintFields<TSalesReturnWindowPrint>();
    if (!preview)
        setPrintMarker();
    runDocPrintJob(salesReturnPrintJob(entryNumber(), &w), preview ? TPrintMode::Preview : TPrintMode::PrintDirect, this);
    updateButtons();
}

// ---- line dialog ------------------------------------------------------------------------------------

TF_Xsth_Sele::TF_Xsth_Sele(TReturnLineMode mode, const QString& goods, qint64 rowId, const QString& customer,
                           const QString& date, QWidget* parent)
    : TLineDialog(QStringLiteral("F_Xsth_Sele"), QStringLiteral("商品信息(销售退货)"), QStringLiteral("退货单价："), parent),
      m_mode(mode), m_goods(goods), m_rowId(rowId), m_customer(customer), m_date(date)
{
    setHistoryColumns({QStringLiteral("ls_xsrq"), QStringLiteral("销售日期"), QStringLiteral("ls_dj"),
                       QStringLiteral("销售单价"), QStringLiteral("ls_sl"), QStringLiteral("ls_zje")});
    // a return line has no amount field, part number or pick from the history
    setPlainEntry();
    rename(this, QStringLiteral("tgpjjj"), QStringLiteral("tgsj"));
    m_chooser = addPriceChooser(this, fieldGrid(), priceEdit());
    connect(m_chooser, &QPushButton::clicked, this, &TF_Xsth_Sele::btnPriceClick);
}

void TF_Xsth_Sele::shown(const TLineDialogValues&)
{
    showPriceChooser(m_chooser, priceEdit());
}

void TF_Xsth_Sele::btnPriceClick()
{
    if (const auto price = runPriceChooser(m_chooser, priceEdit(), m_goods, m_goodsName, QStringLiteral("xsth"))) {
        priceEdit()->setValue(*price);
        priceOrQtyChanged();
    }
}

bool TF_Xsth_Sele::pricesVisible() const
{
    return gSession.canSeeSj;
}

std::optional<double> TF_Xsth_Sele::priceForUnit(const QString& unit)
{
    return unitLevelPrice(m_goods, unit, getKhType(m_customer));
}

TLineDialogValues TF_Xsth_Sele::load()
{
    const TReturnLineInit i = returnLineInit(m_mode, m_goods, m_customer, m_rowId);
    TLineDialogValues v = lineGoodsOf(i, m_goods);
    m_goodsName = i.g_name;
    v.units = i.units;
    v.price = i.price;
    v.qty = i.qty;
    v.unit = i.unit;
    v.remark = i.remark;
    v.amount = amountOf(i.price, i.qty);
    return v;
}

double TF_Xsth_Sele::amountOf(double price, double qty) const
{
    return roundTo(price * qty, gParams.moneyDecimals());
}

TDocOutcome TF_Xsth_Sele::save(const TLineDialogValues& v)
{
    return saveReturnLine(m_mode, m_rowId, m_date, returnLineInputOf(m_goods, v));
}

void TF_Xsth_Sele::openHistory(TSharedQuery* q)
{
    openSaleHistory(m_goods, m_customer, q);
}

// ---- goods picker -------------------------------------------------------------------------------------

TF_Xsth_Add::TF_Xsth_Add(TEntryDoc* entry, const QString& pendingNumber, const QString& customer, const QString& date,
                         QWidget* parent)
    : TGoodsPicker(QStringLiteral("F_Xsth_Add"), QStringLiteral("增加商品(销售退货)"), QString(), parent),
      m_entry(entry), m_pending(pendingNumber), m_customer(customer), m_date(date)
{
    // no customer check box and no default quantity in a return
    TPickerOptions o = TPickerOptions::oneByOne();
    o.salePrices = true;
    o.priceCaption = QStringLiteral("预设售价");
    o.categoryHistory = true;
    setOptions(o);
    rename(this, QStringLiteral("btnAdd"), QStringLiteral("btnSele"));
    basketGrid()->setColumnCaption(QStringLiteral("ts_dj"), QStringLiteral("价格"));
}

QList<QVariantList> TF_Xsth_Add::goodsPage(const QString& search, bool, const QString& category, const QString&, bool,
                                           int offset, int limit)
{
    const QList<TSalePickerRow> rows = returnPickerGoods(m_customer, category, search);
    QList<QVariantList> out;
    for (int i = offset; i < rows.size() && i < offset + limit; ++i) {
        const TSalePickerRow& r = rows.at(i);
        out << QVariantList{r.g_sn, r.g_name, r.dw_name, r.gg_name, r.color_name, r.g_sj, r.kc_sl, r.g_sptm};
    }
    return out;
}

int TF_Xsth_Add::goodsCount(const QString& search, bool, const QString& category)
{
    return int(returnPickerGoods(m_customer, category, search).size());
}

TDocOutcome TF_Xsth_Add::addDirect(const QStringList& goods, double)
{
    return returnPickerAddDirect(goods, m_customer, m_date);
}

void TF_Xsth_Add::runLineDialog(const QString& goods, qint64 rowId)
{
    execLineDialog<TF_Xsth_Sele>(rowId ? QStringLiteral("xsth_modi") : QStringLiteral("xsth_add"), goods,
                                 rowId ? TReturnLineMode::BasketModify : TReturnLineMode::BasketAdd, goods, rowId,
                                 m_customer, m_date, this);
}

TDocOutcome TF_Xsth_Add::commit()
{
    return m_pending.isEmpty() ? commitReturnBasket(m_entry) : commitReturnBasket(nullptr, m_pending);
}

// ---- audit confirmation -----------------------------------------------------------------------------

TF_Xsth_Check::TF_Xsth_Check(const QString& number, QWidget* parent)
    : TAuditDialog(QStringLiteral("F_Xsth_Check"), QStringLiteral("客户名称："), QStringLiteral("应付金额："),
                   QStringLiteral("实付金额："), QString(), parent),
      m_number(number)
{
    // a return has no settlement choice: the rest always goes to the customer's balance
    setFixedSettlement(QStringLiteral("余款记入应收帐款"));
    rename(this, QStringLiteral("tsfje"), QStringLiteral("tssje"));
}

TAuditValues TF_Xsth_Check::load()
{
    return salesReturnAuditView(m_number);
}

TDocOutcome TF_Xsth_Check::audit(double paid, int, const QString& note)
{
    return auditSalesReturnWithPaid(m_number, paid, note);
}
