/*
 * Builds the stocktaking window's dialogs on the shared line dialog, goods picker, import and
 * change-of-date bases. Each one mostly reworks its base's widgets and hands loading, saving,
 * duplicate checks and commits to the stocktaking functions. The quantity dialog reads the goods'
 * book stock and the current count in load(), keeps the book stock, and passes both to the save.
 * The picker writes to the pending sheet when it was given a pending number, otherwise to the
 * entry sheet. Each goods is counted through the quantity dialog; Enter in the goods list takes
 * nothing.
 */
#include "stock/kcpddialogs.h"

#include "core/basicdata/goodspick.h"
#include "core/documents/inboundrules.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ui/columnformat.h"
#include "widgets/grid.h"
#include "widgets/message.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// ---- quantity dialog ------------------------------------------------------------------------------

TF_Kcpd_Sele::TF_Kcpd_Sele(TStocktakingTarget target, const QString& goods, qint64 rowId, QWidget* parent)
    : TLineDialog(QStringLiteral("F_Kcpd_Sele"), QStringLiteral("盘点商品设置"), QString(), parent), m_target(target),
      m_goods(goods), m_rowId(rowId)
{
    // one counted quantity: no price, unit, amount, remark, part number or earlier lines
    m_hasPrice = false;
    m_hasUnitChoice = false;
    m_hasHistory = false;
    setPlainEntry();
    // Row 0, column 2 of the field grid holds the quantity caption; if that cell's widget is not a
    // QLabel, qobject_cast yields null and the caption is left as it is.
    if (auto* caption = qobject_cast<QLabel*>(fieldGrid()->itemAtPosition(0, 2)->widget()))
        caption->setText(QStringLiteral("盘点数量："));
    // The cancel button is relabelled only when a child with that object name exists.
    if (auto* cancel = findChild<QPushButton*>(QStringLiteral("btnCancel")))
        cancel->setText(QStringLiteral("退出(Esc)"));
}

TLineDialogValues TF_Kcpd_Sele::load()
{
    // The initial values come from one call: the goods with its book stock (g_kc) and the quantity
    // already counted for this target and row.
    const TStocktakingQtyInit init = stocktakingQtyInit(m_target, m_goods, m_rowId);
    // The book stock is kept as it stood when the dialog opened, so save() records the count
    // against the figure the user saw and does not read the stock again.
    m_bookQty = init.goods.g_kc;
    TLineDialogValues v = lineGoodsOf(init.goods, m_goods);
    // Only the goods' base unit is offered, so the count is always taken in that unit.
    v.units = QStringList{init.goods.baseUnit};
    v.qty = init.qty;
    return v;
}

// Row 1, columns 2 and 3 are hidden; an empty cell or a cell without a widget is skipped.
void TF_Kcpd_Sele::shown(const TLineDialogValues&)
{
    // the remark row of the line dialogs is not the stocktaking's
    for (int c : {2, 3})
        if (QLayoutItem* it = fieldGrid()->itemAtPosition(1, c); it && it->widget())
            it->widget()->hide();
}

TDocOutcome TF_Kcpd_Sele::save(const TLineDialogValues& v)
{
    // The counted quantity is saved together with the book quantity captured in load().
    return saveStocktakingQty(m_target, m_rowId, m_goods, v.qty, m_bookQty);
}

// ---- goods picker ---------------------------------------------------------------------------------

TF_Kcpd_Add::TF_Kcpd_Add(TEntryDoc* entry, const QString& pendingNumber, QWidget* parent)
    : TGoodsPicker(QStringLiteral("F_Kcpd_Add"), QStringLiteral("盘点商品添加"), QString(), parent), m_entry(entry),
      m_pending(pendingNumber)
{
    TPickerOptions o = TPickerOptions::oneByOne();
    o.stepThree = QStringLiteral("输入盘点数量");
    setOptions(o);
    // the basket holds the book quantity (ts_dj) and the counted quantity (ts_sl)
    TGrid* b = basketGrid();
    // The base picker's basket columns are removed, so the basket shows only these five columns.
    b->clearColumns();
    b->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
    b->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 130);
    b->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 45);
    b->addColumn(QStringLiteral("ts_dj"), QStringLiteral("库存数量"), 75, TGrid::ColumnKind::Number);
    b->addColumn(QStringLiteral("ts_sl"), QStringLiteral("盘点数量"), 75, TGrid::ColumnKind::Number);
    // The footer counts the rows under the goods number and sums both quantity columns.
    b->setFooter(QStringLiteral("g_sn"), TGrid::FooterKind::Count, QStringLiteral("记录数："));
    b->setFooter(QStringLiteral("ts_dj"), TGrid::FooterKind::Sum);
    b->setFooter(QStringLiteral("ts_sl"), TGrid::FooterKind::Sum);
    goodsGrid()->setColumnCaption(QStringLiteral("kc_sl"), QStringLiteral("库存数"));
    // Enter in the goods list takes nothing here: a count is typed in the quantity dialog
    disconnect(goodsGrid(), &TGrid::enterPressed, this, nullptr);
    // Only the object names change; a button that is not found is left alone.
    if (auto* add = findChild<QPushButton*>(QStringLiteral("btnAdd")))
        add->setObjectName(QStringLiteral("btnSele"));
    if (auto* dele = findChild<QPushButton*>(QStringLiteral("btnDele")))
        dele->setObjectName(QStringLiteral("btnDel"));
}

void TF_Kcpd_Add::prepare()
{
    // init() runs first, so the column visibility and formats set below override the ones it set.
    init();
    // no prices here: the stock columns show whatever the price rights
    goodsGrid()->setColumnVisible(QStringLiteral("g_jj"), false);
    // The colour column shows unless the cs_ys text parameter is off.
    goodsGrid()->setColumnVisible(QStringLiteral("color_name"), !textParamOff(QStringLiteral("cs_ys")));
    basketGrid()->setColumnVisible(QStringLiteral("ts_dj"), true);
    // Both the column format and the footer format are applied to the book and counted quantity
    // columns.
    for (const char* f : {"ts_dj", "ts_sl"}) {
        basketGrid()->applyFormat(QLatin1String(f), setQtyColumnFormat);
        basketGrid()->applyFormat(QLatin1String(f), setQtyFooterFormat);
    }
}

namespace {
// enabled goods of the category ("" all), most often sold first
TGoodsPickFilter stocktakingPickFilter(const QString& search, const QString& category)
{
    TGoodsPickFilter f;
    f.categoryCode = category;
    f.searchText = search;
    f.mostSoldFirst = true;
    return f;
}
} // namespace

// The partner-only flag is ignored, and the price value of every row is 0.
QList<QVariantList> TF_Kcpd_Add::goodsPage(const QString& search, bool, const QString& category, const QString& sortField,
                                           bool desc, int offset, int limit)
{
    // a sheet shows no price
    return goodsPickPage(stocktakingPickFilter(search, category), sortField, desc, offset, limit,
                         [](const TGoodsPickRow&) -> QVariant { return 0; });
}

int TF_Kcpd_Add::goodsCount(const QString& search, bool, const QString& category)
{
    // The count uses the same filter as goodsPage, so the number of pages agrees with the rows
    // listed.
    return inboundGoodsCount(stocktakingPickFilter(search, category));
}

TDocOutcome TF_Kcpd_Add::addDirect(const QStringList& goods, double)
{
    // The quantity argument is ignored: the goods go to the target sheet without a counted
    // quantity from the picker.
    return stocktakingPickerAddDirect(goods, targetNumber());
}

bool TF_Kcpd_Add::confirmDuplicate(const QString& goods)
{
    // Returns true for goods not yet on the target sheet; otherwise it shows the duplicate message
    // and refuses them.
    if (!stocktakingAlreadyAdded(goods, targetNumber()))
        return true;
    showMsg(stocktakingDuplicateText());
    return false;
}

void TF_Kcpd_Add::runLineDialog(const QString& goods, qint64 rowId)
{
    // A rowId of 0 means a new basket row (kcpd_add); any other value edits an existing row
    // (kcpd_modi). The mode also selects the stocktaking target passed to the dialog.
    const QString mode = rowId ? QStringLiteral("kcpd_modi") : QStringLiteral("kcpd_add");
    execLineDialog<TF_Kcpd_Sele>(mode, goods, stocktakingTargetOf(mode), goods, rowId, this);
}

// ---- import -----------------------------------------------------------------------------------------

TF_Kcpd_Import::TF_Kcpd_Import(TEntryDoc* doc, QWidget* parent)
    : TLineImportDialog(QStringLiteral("F_Kcpd_Import"), QStringLiteral("盘点数据导入"), QStringLiteral("库存盘点模板.xlsx"),
                        QStringLiteral("ghs_sn"), QStringLiteral("Q_JhImport"), parent),
      m_doc(doc)
{
    setInstructions(QStringLiteral("操作说明：\n1、编辑处理您要导入的Excel文件。格式必须和“软件提供的Excel模板”中的数据格式一致。"
                                   "否则，会导致导入操作失败。\n注：只能导入商品编号准确的信息"));
    setStepTwoTexts(QStringLiteral("选择要导入的 数据"), QStringLiteral("符号："));
    // Binds the keys of the import steps after the step texts are set.
    bindStepKeys();
}

// ---- change of date ---------------------------------------------------------------------------------

TF_ModiDate::TF_ModiDate(QWidget* parent) : TChangeDateDialog(stocktakingKind(), TPartnerSource{}, parent) {}
