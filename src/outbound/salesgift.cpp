/*
 * Serves the sales window's gift dialogs and its line import. saleDialogTargetFromHandOff turns
 * the hand-off slots into a target: either a pending sale looked up by its number, or the entry
 * sale with the customer from the slot and a date taken from its number. TF_Spxs_Sele2 loads and
 * saves one gift line through giftLineInit and saveGiftLine for its mode. TF_Spxs_Add2 lists gift
 * goods for the target's customer, opens that dialog for basket lines and commits the basket into
 * the pending sale or the entry document. TF_Spxs_Import sets up the line import with its template
 * and column rules.
 */
#include "outbound/salesgift.h"

#include "basicdata/goodsdialogs.h"
#include "core/documents/purchase.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "widgets/message.h"

#include "widgets/grid.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

TSaleDialogTarget saleDialogTargetFromHandOff()
{
    TSaleDialogTarget t;
    // listMode "sh" means a pending sale; any other value means the entry sale.
    t.pending = gHandOff.listMode == QLatin1String("sh");
    t.number = gHandOff.payDjh;
    if (t.pending) {
        t.target = pendingSaleTarget(t.number);
    } else {
        t.target.customer = gHandOff.kh_sn;
        // the entry number is always made from the document date ("XS" + yyMMdd + sequence)
        const QDate d = QDate::fromString(QStringLiteral("20") + t.number.mid(2, 6), QStringLiteral("yyyyMMdd"));
        // mid(2, 6) takes the six digits after the two-letter prefix, and "20" makes the year four
        // digits. A number that is too short or is not a valid date falls back to today, and the
        // date is written out as yyyy-MM-dd.
        t.target.date = (d.isValid() ? d : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd"));
    }
    return t;
}

// ---- gift line dialog -------------------------------------------------------------------------------

TF_Spxs_Sele2::TF_Spxs_Sele2(TSaleLineMode mode, const QString& goods, qint64 rowId, const TSaleTarget& target,
                             QWidget* parent)
    : TLineDialog(QStringLiteral("F_Spxs_Sele2"), QStringLiteral("商品信息(商品赠送)"), QString(), parent),
      m_mode(mode), m_goods(goods), m_rowId(rowId), m_target(target)
{
    setHistoryColumns({QStringLiteral("ls_xsrq"), QStringLiteral("销售日期"), QStringLiteral("ls_dj"),
                       QStringLiteral("销售单价"), QStringLiteral("ls_sl"), QStringLiteral("ls_zje")});
    // a gift is quantity and remarks only (with its part and order numbers)
    setPlainEntry();
    m_hasPartNo = true;
    m_hasPrice = false;
    m_hasUnitChoice = false;
    m_hasOrderNo = true;
}

// Reads the line's start values for the mode, goods and row id. The stock read here is kept so
// that save() can pass it on.
TLineDialogValues TF_Spxs_Sele2::load()
{
    const TGiftLineInit i = giftLineInit(m_mode, m_goods, m_rowId);
    m_stock = i.g_kc;
    TLineDialogValues v = lineGoodsOf(i, m_goods);
    v.qty = i.qty;
    v.remark = i.remark;
    v.partNo = i.partNo;
    v.orderNo = i.orderNo;
    return v;
}

bool TF_Spxs_Sele2::pricesVisible() const
{
    return gSession.canSeeSj;
}

// Hands the edited values to saveGiftLine together with the stock figure load() read, passed as
// stockShown.
TDocOutcome TF_Spxs_Sele2::save(const TLineDialogValues& v)
{
    TGiftLineInput in;
    in.goods = m_goods;
    in.qty = v.qty;
    in.remark = v.remark;
    in.partNo = v.partNo;
    in.orderNo = v.orderNo;
    in.stockShown = m_stock;
    return saveGiftLine(m_mode, m_rowId, m_target, in);
}

void TF_Spxs_Sele2::openHistory(TSharedQuery* q)
{
    openGiftHistory(m_goods, m_target.customer, q);
}

// ---- gift picker -------------------------------------------------------------------------------------

TF_Spxs_Add2::TF_Spxs_Add2(TEntryDoc* entry, const TSaleDialogTarget& target, QWidget* parent)
    : TGoodsPicker(QStringLiteral("F_Spxs_Add2"), QStringLiteral("增加商品(商品赠送)"), QString(), parent),
      m_entry(entry), m_target(target)
{
    // one goods item at a time, no customer filter, no default quantity, no edits in the basket
    TPickerOptions o;
    o.partnerOnly = false;
    o.defaultQty = false;
    o.batchLimit = false;
    o.basketEdit = false;
    o.salePrices = true;
    o.priceCaption = QStringLiteral("预设售价");
    o.closeQuestion = QStringLiteral("所选商品还未保存，是否保存？");
    o.hint = QStringLiteral("请输入商品编号或名称查询商品,双击列表可以直接选择商品");
    o.searchCaption = QStringLiteral("输入商品编号或名称查询：");
    // new goods come from the goods lists' right-click menu only; the basket has no menu
    o.newGoods = false;
    o.basketMenu = false;
    setOptions(o);
    // Renames the base picker's add-selected action when that action exists.
    if (QAction* a = goodsMenu()->findChild<QAction*>(QStringLiteral("miAddSelected")))
        a->setText(QStringLiteral("选中此商品(&V)"));
    // After the new-goods dialog, the goods list and the basket are reloaded so that a new item
    // and any line added for it show up.
    goodsMenu()->addAction(QStringLiteral("添加新商品(&W)"), this, [this] {
        runNewGoods();
        reloadGoods();
        reloadBasket();
    })->setObjectName(QStringLiteral("miNewGoods"));
    goodsGrid()->setMultiSelect(false);
    basketGrid()->setColumnCaption(QStringLiteral("ts_dj"), QStringLiteral("价格"));
    if (QPushButton* b = findChild<QPushButton*>(QStringLiteral("btnAdd")))
        b->setObjectName(QStringLiteral("btnSele"));
    if (QPushButton* b = findChild<QPushButton*>(QStringLiteral("btnDele")))
        b->setObjectName(QStringLiteral("btnDel"));
}

// goodsPage() and goodsCount() build the same filter, so the count matches the pages; the filter
// is limited to gift goods and the target's customer.
TSalePickerFilter TF_Spxs_Add2::filter(const QString& search, const QString& category) const
{
    TSalePickerFilter f;
    f.categoryCode = category;
    f.customer = m_target.target.customer;
    f.giftsOnly = true;
    f.searchText = search;
    return f;
}

// The partner-only flag is ignored. Sort field and direction are added only for pages, since the
// count needs no order.
QList<QVariantList> TF_Spxs_Add2::goodsPage(const QString& search, bool, const QString& category,
                                            const QString& sortField, bool desc, int offset, int limit)
{
    TSalePickerFilter f = filter(search, category);
    f.sortField = sortField;
    f.sortDescending = desc;
    QList<QVariantList> out;
    for (const TSalePickerRow& r : salePickerGoodsPage(f, offset, limit))
        out << QVariantList{r.g_sn, r.g_name, r.dw_name, r.gg_name, r.color_name, r.g_sj, r.kc_sl, r.g_sptm};
    return out;
}

int TF_Spxs_Add2::goodsCount(const QString& search, bool, const QString& category)
{
    return salePickerGoodsCount(filter(search, category));
}

// The quantity argument is not used. An empty selection stops with no write; otherwise only the
// first goods item is added for the target.
TDocOutcome TF_Spxs_Add2::addDirect(const QStringList& goods, double)
{
    return goods.isEmpty() ? TDocOutcome::stopped() : giftPickerAddDirect(goods.first(), m_target.target);
}

// A refusal's message is shown first, and the result tells the caller whether the goods item may
// go on.
bool TF_Spxs_Add2::confirmDuplicate(const QString& goods)
{
    const TDocOutcome r = giftPickerCheck(goods);
    if (r.refusedWithMessage())
        showMsg(r.message);
    return r.ok;
}

// A non-zero row id edits that basket line (mode "spxs_modi"); zero adds a new one (mode
// "spxs_add").
void TF_Spxs_Add2::runLineDialog(const QString& goods, qint64 rowId)
{
    execLineDialog<TF_Spxs_Sele2>(rowId ? QStringLiteral("spxs_modi") : QStringLiteral("spxs_add"), goods,
                                  rowId ? TSaleLineMode::BasketModify : TSaleLineMode::BasketAdd, goods, rowId,
                                  m_target.target, this);
}

// Clearing g_sn first keeps a number left over from an earlier dialog from being taken as a new
// goods item. Afterwards mode and g_sn are cleared so they do not carry into the next dialog.
void TF_Spxs_Add2::runNewGoods()
{
    // the new-goods dialog leaves the number it saved in the g_sn slot
    gHandOff.g_sn.clear();
    execSalesNewGoodsDialog(this);
    const QString goods = gHandOff.g_sn;
    if (!goods.isEmpty())
        runLineDialog(goods, 0);
    readySearch();
    gHandOff.mode.clear();
    gHandOff.g_sn.clear();
}

// A pending sale takes the basket by its number with no entry document. Otherwise the basket goes
// into *m_entry, whose number execGiftPicker copies back to gHandOff.payDjh.
TDocOutcome TF_Spxs_Add2::commit()
{
    return m_target.pending ? commitSaleBasket(nullptr, m_target.number) : commitSaleBasket(m_entry);
}

// ---- import ------------------------------------------------------------------------------------------

TF_Spxs_Import::TF_Spxs_Import(TEntryDoc* doc, QWidget* parent)
    : TLineImportDialog(QStringLiteral("F_Spxs_Import"), QStringLiteral("销售单数据导入"), QStringLiteral("商品销售单模板.xlsx"),
                        QStringLiteral("ghs_sn"), QStringLiteral("Q_XsImport"), parent),
      m_doc(doc)
{
    setColumnsText(QStringLiteral("商品编号、商品名称、单价、打折率、数量、备注，数量必须大于0，打折率不填时为1（不打折）"));
    bindStepKeys();
}
