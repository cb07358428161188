/*
 * Implements the purchase receipt document: pricing goods by a configurable price column, writing
 * lines to a receipt (jxc_jhsp) or to a per-user staging basket (jxc_tempspxf, keyed by the
 * session's a_name), saving and auditing the header in jxc_jhd, and listing, printing and
 * importing receipts. Lines come from barcode scans, the line dialog, the goods picker or a
 * spreadsheet. Picker and import rows first land in the basket, and commitBasket or
 * commitPurchaseImport later copies them into jxc_jhsp under a document number claimed at that
 * moment. Shared document helpers are passed K(), so every such call here names the same document
 * kind. Edits to pending lines are followed by updateCheckShdjYfje so the pending payable follows
 * the lines.
 */
#include "core/documents/purchase.h"

#include "core/ledger/audit.h"
#include "core/common/capital.h"
#include "core/ledger/codes.h"
#include "core/documents/docparams.h"
#include "core/basicdata/goods.h"
#include "core/basicdata/goodspick.h"
#include "core/documents/inboundrules.h"
#include "core/documents/kindlists.h"
#include "core/ledger/ledger.h"
#include "core/basicdata/prices.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/common/rounding.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <QDate>
#include <cmath>
#include <optional>

namespace {

// Returns the purchase receipt kind that this file hands to every kind-aware shared helper.
const TDocKind& K()
{
    return purchaseReceiptKind();
}

const QString kPseudo = QStringLiteral("00000000");

// The purchase price column by cs_cgdj.
QString priceColumn()
{
    // A "cs_cgdj" value of "1" selects g_scjj, "2" selects g_jj, and any other value, including an
    // empty one, falls back to g_pjjj.
    const QString v = gParams.value(QStringLiteral("cs_cgdj"));
    if (v == QLatin1String("1"))
        return QStringLiteral("g_scjj");
    if (v == QLatin1String("2"))
        return QStringLiteral("g_jj");
    return QStringLiteral("g_pjjj");
}

} // namespace

// An empty unit or the base unit reads the price from jxc_goods. Any other unit reads it from the
// lowest-id jxc_goodsdw row for that goods and unit name. The column name is spliced in with arg()
// because a column cannot be a bound parameter; it is always one of the three fixed names from
// priceColumn. The result passes through roundMoney either way.
double purchasePriceOf(const QString& goods, const QString& unit)
{
    const QString column = priceColumn();
    if (unit.isEmpty() || unit == goodsBaseUnit(goods))
        return roundMoney(getSqlDouble(QStringLiteral("select %1 from jxc_goods where g_sn=?").arg(column), {goods}));
    return roundMoney(
        getSqlDouble(QStringLiteral("select %1 from jxc_goodsdw where g_sn=? and dw_name=? order by id limit 1").arg(column),
                     {goods, unit}));
}

// ---- Barcode entry ---------------------------------------------------------------------------

TDocOutcome scanPurchaseBarcode(TEntryDoc& doc, const QString& scanned)
{
    const QString code = scanned.trimmed(); // the whole text, unlike scannedCode
    // A failed lookup is returned unchanged, so the caller sees the refusal text produced by
    // goodsForScan.
    const TDocOutcome found = goodsForScan(code);
    if (!found.ok)
        return found;
    const QString goods = found.value;

    // The line starts in the base unit with factor 1 and the base price; the default values must
    // be set before scannedExtraUnit, which overwrites unit and factor only when the code belongs
    // to an extra unit.
    QString unit = goodsBaseUnit(goods);
    double factor = 1;
    double price = purchasePriceOf(goods);
    // When the scanned code is an extra unit's barcode, the price is read again for that unit,
    // since the base price would be wrong for a pack of several base units.
    if (scannedExtraUnit(goods, code, &unit, &factor))
        price = purchasePriceOf(goods, unit);

    return writeScannedLine(K(), doc, {goods, code, unit, price, factor});
}

// ---- Line dialog ------------------------------------------------------------------------------

bool purchaseLineModeFromText(const QString& text, TPurchaseLineMode* mode)
{
    // Maps the dialog's mode texts to modes; lineModeFromText performs the lookup and decides the
    // result for a text not in the table.
    static const QHash<QString, TPurchaseLineMode> modes = {
        {QStringLiteral("cgjh_new"), TPurchaseLineMode::New},
        {QStringLiteral("cgjh"), TPurchaseLineMode::Entry},
        {QStringLiteral("cgjh_modish"), TPurchaseLineMode::Pending},
        {QStringLiteral("cgjh_add"), TPurchaseLineMode::BasketAdd},
        {QStringLiteral("cgjh_modi"), TPurchaseLineMode::BasketModify},
    };
    return lineModeFromText(modes, text, mode);
}

// The amount is price times quantity passed through amountByTotals, e.g. 2.5 × 3 = 7.5 before
// rounding to the configured amount decimals.
double purchaseLineAmount(double price, double qty)
{
    return amountByTotals(price * qty);
}

// Goods that lineDialogGoods cannot find yield a default-constructed result. Otherwise the
// defaults are the base unit and the current purchase price. Entry and Pending then overlay values
// from the stored receipt line, and BasketModify overlays values from the basket row. The amount
// is always recomputed from price and quantity instead of being read from the stored total.
TPurchaseLineInit purchaseLineInit(TPurchaseLineMode mode, const QString& goods, qint64 rowId)
{
    TPurchaseLineInit r;
    const TLineGoods p = lineDialogGoods(goods);
    if (!p.found)
        return r;
    setLineDialogGoods(r, p);
    r.units = lineDialogUnits(goods, r.baseUnit);
    r.price = purchasePriceOf(goods);
    r.unit = r.baseUnit;

    // New and BasketAdd leave this empty, so the check below skips and the defaults stand with the
    // quantity at its default value.
    std::optional<QSqlQuery> row;
    if (mode == TPurchaseLineMode::Entry || mode == TPurchaseLineMode::Pending)
        row = selectRows(QStringLiteral("select jh_dj,jh_sl,t_ph,jh_zje,dw_name,t_lh from jxc_jhsp where id=?"), {rowId});
    else if (mode == TPurchaseLineMode::BasketModify)
        row = selectRows(QStringLiteral("select ts_dj,ts_sl,t_ph,ts_zje,dw_name,t_lh from jxc_tempspxf where id=?"), {rowId});
    if (row && row->next()) {
        r.price = row->value(0).toDouble();
        r.qty = row->value(1).toDouble();
        r.remark = row->value(2).toString();
        const QString unit = row->value(4).toString();
        // A stored line with an empty unit keeps the base unit chosen above.
        if (!unit.isEmpty())
            r.unit = unit;
        r.partNo = row->value(5).toString();
    }
    r.amount = purchaseLineAmount(r.price, r.qty);
    return r;
}

// Opens the last 10 lines for the goods, taken only from headers with j_status=1, newest document
// first and then newest line first. When the cs_employ parameter is on, the history is further
// limited to the given supplier. A null query falls back to the shared Q_JhLs query.
void openPurchaseHistory(const QString& goods, const QString& supplier, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_JhLs"));
    QString sql = QStringLiteral("select b.j_jhrq,a.* from jxc_jhsp a,jxc_jhd b where b.j_status=1 and a.gl_djh=b.gl_djh "
                                 "and a.g_sn=?");
    SqlArgs args{goods};
    if (isParamOn(gParams.value(QStringLiteral("cs_employ")))) {
        sql += QStringLiteral(" and b.ghs_sn=?");
        args << supplier;
    }
    openQuery(q, sql + QStringLiteral(" order by a.gl_djh desc,a.id desc limit 10"), args);
}

// Writes one line in the table and manner chosen by mode. The quantity must be positive. A zero
// price with a positive amount derives the price, e.g. amount 30 and quantity 4 give 7.5. The base
// quantity is factor times quantity, e.g. a unit of 12 with quantity 3 gives 36; factor is 1 when
// fzdwOn() is off. The typed amount is stored as given. The returned id is the new row's id for
// inserts and rowId for updates.
TDocOutcome savePurchaseLine(TPurchaseLineMode mode, TEntryDoc* doc, qint64 rowId, const TPurchaseLineInput& in)
{
    if (in.qty <= 0)
        return TDocOutcome::refused(QStringLiteral("数量不能为0或负数，重新输入！"));
    double price = in.price;
    if (in.amount > 0 && price == 0)
        price = in.amount / in.qty;
    const double p = roundMoney(price);
    const QString unit = in.unit.isEmpty() ? goodsBaseUnit(in.goods) : in.unit;
    const QString barcode = getUnitBarcode(in.goods, unit);
    const double factor = fzdwOn() ? getUnitFactor(in.goods, unit) : 1;
    const double baseQty = factor * in.qty;
    const QString remark = safeText(in.remark.trimmed());
    const QString partNo = safeText(in.partNo.trimmed());

    // The refusals returned from the Entry and Pending cases leave this scope before commit() is
    // reached.
    TransactionGuard tx;
    QString id = QString::number(rowId);
    switch (mode) {
    case TPurchaseLineMode::New:
        // Only New needs a document, because it must attach the line to that document's number.
        if (!doc)
            throw DbError(DbFault::General, QStringLiteral("没有要写入的单据！"));
        // The number is claimed before the insert so that doc->number holds the value the new line
        // is filed under.
        claimNumberForLines(K(), *doc);
        execSql(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph,jh_zsl,g_zhxs,dw_name,"
                               "g_sptm,t_lh) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                {doc->number, p, in.qty, in.amount, in.goods, gSession.a_name, remark, baseQty, factor, unit, barcode,
                 partNo});
        // The inserted row's id replaces rowId as the value handed back to the caller.
        id = QString::number(lastInsertId());
        break;
    case TPurchaseLineMode::Entry:
        // A non-empty refusal text from savedEntryLineRefusal stops the edit before any row is
        // changed.
        if (const QString saved = savedEntryLineRefusal(K(), rowId); !saved.isEmpty())
            return TDocOutcome::refused(saved);
        execSql(QStringLiteral("update jxc_jhsp set jh_dj=?,jh_sl=?,jh_zje=?,t_ph=?,g_zhxs=?,jh_zsl=?,dw_name=?,g_sptm=?,"
                               "t_lh=? where id=?"),
                {p, in.qty, in.amount, remark, factor, baseQty, unit, barcode, partNo, rowId});
        break;
    case TPurchaseLineMode::Pending: {
        // Pending lines go through checkLineWrite first. The update also restamps a_name with the
        // current session user, and afterwards the pending payable is recomputed for the document
        // that owns the row.
        if (const TDocOutcome checked = checkLineWrite(K(), rowId, true); !checked.ok)
            return checked;
        execSql(QStringLiteral("update jxc_jhsp set jh_dj=?,jh_sl=?,jh_zje=?,t_ph=?,g_zhxs=?,jh_zsl=?,dw_name=?,g_sptm=?,"
                               "t_lh=?,a_name=? where id=?"),
                {p, in.qty, in.amount, remark, factor, baseQty, unit, barcode, partNo, gSession.a_name, rowId});
        // The document number is read back from the row, because a pending edit receives only the
        // row id.
        updateCheckShdjYfje(getSqlValue(QStringLiteral("select gl_djh from jxc_jhsp where id=?"), {rowId}));
        break;
    }
    case TPurchaseLineMode::BasketAdd:
        // Basket rows get ts_dzl 1; openBasket and basketRowCount show only rows with ts_dzl above
        // 0, so the new row appears in the basket view.
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph,g_zhxs,ts_zsl,dw_name,"
                               "g_sptm,t_lh) values (?,?,?,?,1,?,?,?,?,?,?,?)"),
                {in.goods, p, in.qty, in.amount, gSession.a_name, remark, factor, baseQty, unit, barcode, partNo});
        id = QString::number(lastInsertId());
        break;
    case TPurchaseLineMode::BasketModify:
        execSql(QStringLiteral("update jxc_tempspxf set ts_dj=?,ts_sl=?,ts_zje=?,t_ph=?,g_zhxs=?,ts_zsl=?,dw_name=?,"
                               "g_sptm=?,t_lh=? where id=?"),
                {p, in.qty, in.amount, remark, factor, baseQty, unit, barcode, partNo, rowId});
        break;
    }
    tx.commit();
    return TDocOutcome::done(id);
}

// ---- In-place edits --------------------------------------------------------------------------------


TDocOutcome setPurchaseLinePrice(qint64 lineId, const QString& typed, bool pending)
{
    // The amount is recomputed in SQL from the row's own quantity. The 0.000000001 added before
    // round() lifts products that binary floating point holds just under a half, such as 1.005
    // held as 1.00499…, so they round up. editGridLine gets the pending flag and
    // updateCheckShdjYfje to refresh the payable.
    const double p = typedGridPrice(typed);
    return editGridLine(K(), lineId, pending,
                        QStringLiteral("update jxc_jhsp set jh_dj=?,jh_zje=round(?*jh_sl+0.000000001,?) where id=?"),
                        {p, p, amountDecimals(), lineId}, &updateCheckShdjYfje);
}

TDocOutcome setPurchaseLineQty(qint64 lineId, const QString& typed, bool pending)
{
    // The row's unit factor keeps jh_zsl in base units, e.g. q 2 with factor 6 stores 12. The
    // amount uses the stored price jh_dj with the same rounding nudge as the price edit.
    const double q = typedGridQty(typed);
    const double f = rowUnitFactor(QStringLiteral("jxc_jhsp"), lineId);
    return editGridLine(K(), lineId, pending,
                        QStringLiteral("update jxc_jhsp set jh_sl=?,jh_zsl=?,jh_zje=round(jh_dj*?+0.000000001,?) "
                                       "where id=?"),
                        {q, q * f, q, amountDecimals(), lineId}, &updateCheckShdjYfje);
}

// ---- Goods picker -------------------------------------------------------------------------------

namespace {

// Pairs a FROM/WHERE fragment with its bound values, so one filter feeds both the page query and
// the count query.
struct Statement
{
    QString sql;
    SqlArgs args;
};

Statement pickerWhere(const TPickerFilter& f)
{
    Statement s;
    // The plain list is read off the index (g_jy, g_cgpl, g_sn) in order; every other list is
    // better served by its own index (category, name ...) or a scan, so the unary plus keeps the
    // planner off the g_jy index there.
    const bool plain = f.categoryCode.isEmpty() && !f.supplierOnly && f.searchText.trimmed().isEmpty() && f.sortField.isEmpty();
    s.sql = plain ? QStringLiteral(" from jxc_goods a where a.g_jy=0 and a.g_sn<>?")
                  : QStringLiteral(" from jxc_goods a where +a.g_jy=0 and a.g_sn<>?");
    // Values are appended in the same order as their placeholders; this first one answers the
    // a.g_sn<>? test, so the kPseudo goods code never appears in the picker.
    s.args << kPseudo;
    if (!f.categoryCode.isEmpty()) {
        s.sql += QStringLiteral(" and a.gc_sn=?");
        s.args << f.categoryCode;
    }
    if (f.supplierOnly) {
        // Supplier-only lists keep goods that occur on any line of a j_status=1 receipt from
        // f.supplier.
        s.sql += QStringLiteral(" and a.g_sn in (select c.g_sn from jxc_jhd d,jxc_jhsp c where d.ghs_sn=? and d.j_status=1 "
                                "and c.gl_djh=d.gl_djh)");
        s.args << f.supplier;
    }
    // The search text is trimmed and upper-cased before it reaches appendGoodsSearch, so the
    // clause is built from the normalised text.
    appendGoodsSearch(s.sql, s.args, f.searchText.trimmed().toUpper());
    return s;
}

// Sort fields are looked up in a fixed map, so only these column names can reach the ORDER BY
// text. Both kc_sl and g_kc map to a.g_kc because the page row exposes stock as kc_sl. The default
// order is passed for pickerOrderBy to use.
QString pickerOrder(const TPickerFilter& f)
{
    static const QHash<QString, QString> columns = {
        {QStringLiteral("g_sn"), QStringLiteral("a.g_sn")},         {QStringLiteral("g_name"), QStringLiteral("a.g_name")},
        {QStringLiteral("dw_name"), QStringLiteral("a.dw_name")},   {QStringLiteral("gg_name"), QStringLiteral("a.gg_name")},
        {QStringLiteral("color_name"), QStringLiteral("a.color_name")}, {QStringLiteral("g_jj"), QStringLiteral("a.g_jj")},
        {QStringLiteral("kc_sl"), QStringLiteral("a.g_kc")},        {QStringLiteral("g_kc"), QStringLiteral("a.g_kc")},
        {QStringLiteral("g_sptm"), QStringLiteral("a.g_sptm")},
    };
    // The tie-breakers follow the lookup indexes, so that a page is read off an index in order.
    return pickerOrderBy(columns, f.sortField, f.sortDescending,
                         QStringLiteral(" order by a.g_cgpl desc,a.g_sn desc,a.id desc"));
}

} // namespace

// Adds g_jj and g_kc to the select list. The lambda reads them at positions 6 and 7, which ties it
// to readPickerPage placing six columns ahead of the extras.
QList<TPickerGoodsRow> pickerGoodsPage(const TPickerFilter& f, int offset, int limit)
{
    const Statement s = pickerWhere(f);
    return readPickerPage<TPickerGoodsRow>(QStringLiteral(",a.g_jj,a.g_kc"), s.sql, s.args, pickerOrder(f), offset, limit,
                                           [](const QSqlQuery& q, TPickerGoodsRow& r) {
                                               r.g_jj = q.value(6).toDouble();
                                               r.kc_sl = q.value(7).toDouble();
                                           });
}

// Builds the same WHERE as pickerGoodsPage, so the total agrees with the rows the pages show.
int pickerGoodsCount(const TPickerFilter& f)
{
    const Statement s = pickerWhere(f);
    return getSqlValue(QStringLiteral("select count(*)") + s.sql, s.args).toInt();
}

// A leaf category has a parent (gc_pid<>0) and no child naming it as parent; the first one by
// gc_key, then id, is returned.
QString pickerFirstLeafCategory()
{
    return getSqlValue(QStringLiteral("select a.gc_sn from jxc_goodsclass a where a.gc_pid<>0 and not exists "
                                      "(select 1 from jxc_goodsclass b where b.gc_pid=a.gc_cid) order by a.gc_key,a.id limit 1"));
}

// Shows the session user's basket rows with ts_dzl above 0, newest first, joined to jxc_goods for
// names. g_sj is ts_dj times ts_dzl. Rows whose goods are missing from jxc_goods drop out of the
// inner join. A null query falls back to Q_Tempspxf.
void openBasket(TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Tempspxf"));
    openQuery(q,
              QStringLiteral("select b.g_name,b.gg_name,b.color_name,a.*,a.ts_dj*a.ts_dzl as g_sj from jxc_tempspxf a,"
                             "jxc_goods b where a.a_name=? and a.ts_dzl>0 and a.g_sn=b.g_sn order by a.id desc"),
              {gSession.a_name});
}

// A goods counts as already added if it sits in the user's basket with any ts_dzl, or on a line of
// the target document.
bool pickerAlreadyAdded(const QString& goods, const QString& targetNumber)
{
    return !getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=? and a_name=? limit 1"),
                        {goods, gSession.a_name})
                .isEmpty()
           || !getSqlValue(QStringLiteral("select g_sn from jxc_jhsp where g_sn=? and gl_djh=? limit 1"), {goods, targetNumber})
                   .isEmpty();
}

// Returns true without asking when the goods is new. Otherwise the user's answer decides.
bool pickerConfirmDuplicate(const QString& goods, const QString& targetNumber)
{
    if (!pickerAlreadyAdded(goods, targetNumber))
        return true;
    return askYesNo(QStringLiteral("该商品已添加，需要重复添加吗？"));
}

// Works in two passes. The first pass picks the goods to add, asking the duplicate question at
// most once. A goods repeated within goodsList also counts as a duplicate: with [A, B, A] and A
// new, the second A triggers the question and a "no" drops it. The second pass inserts the chosen
// goods in one transaction, and the returned text is the number of rows written.
TDocOutcome pickerAddDirect(const QStringList& goodsList, double defaultQty, const QString& targetNumber)
{
    if (const TDocOutcome batch = checkPickerBatch(goodsList.size(), defaultQty); !batch.ok)
        return batch;
    // the first answer holds for the rest of the batch; it is asked before the rows are written
    std::optional<bool> duplicates;
    QStringList chosen;
    for (const QString& goods : goodsList) {
        if (chosen.contains(goods) || pickerAlreadyAdded(goods, targetNumber)) {
            if (!duplicates)
                duplicates = askYesNo(QStringLiteral("该商品已添加，需要重复添加吗？"));
            if (!*duplicates)
                continue;
        }
        chosen << goods;
    }
    int added = 0;
    TransactionGuard tx;
    for (const QString& goods : chosen) {
        const std::optional<TGoodsUnitCode> g = goodsUnitCode(goods);
        // Goods for which goodsUnitCode yields nothing are skipped and left out of the count.
        if (!g)
            continue;
        const double price = purchasePriceOf(goods);
        // Rows are written in the goods' own unit with factor 1, so ts_zsl equals the default
        // quantity and t_ph is empty.
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph,g_zhxs,ts_zsl,dw_name,"
                               "g_sptm) values (?,?,?,?,1,?,'',1,?,?,?)"),
                {goods, price, defaultQty, purchaseLineAmount(price, defaultQty), gSession.a_name, defaultQty, g->unit,
                 g->barcode});
        ++added;
    }
    tx.commit();
    return TDocOutcome::done(QString::number(added));
}

// Sets the price and recomputes ts_zje from the stored quantity with the same rounding nudge as
// the receipt line edits. ts_zsl is left unchanged.
void setBasketPrice(qint64 rowId, const QString& typed)
{
    const double p = typedGridPrice(typed);
    execSql(QStringLiteral("update jxc_tempspxf set ts_dj=?,ts_zje=round(?*ts_sl+0.000000001,?) where id=?"),
            {p, p, amountDecimals(), rowId});
}

void setBasketQty(qint64 rowId, const QString& typed)
{
    // ts_zsl is kept in base units through the row's factor. The amount is multiplied by ts_dzl,
    // which is 1 for rows added from the picker, so for them it comes to price times quantity.
    const double q = typedGridQty(typed);
    const double f = rowUnitFactor(QStringLiteral("jxc_tempspxf"), rowId);
    execSql(QStringLiteral("update jxc_tempspxf set ts_sl=?,ts_zsl=?,ts_zje=round(ts_dj*?*ts_dzl+0.000000001,?) where id=?"),
            {q, q * f, q, amountDecimals(), rowId});
}

TDocOutcome deleteBasketRow(qint64 rowId)
{
    // Declining the question returns stopped and deletes nothing.
    if (!askYesNo(QStringLiteral("您确定要删除当前选中的商品吗！")))
        return TDocOutcome::stopped();
    // The a_name condition limits the delete to a row of the current user's basket.
    execSql(QStringLiteral("delete from jxc_tempspxf where id=? and a_name=?"), {rowId, gSession.a_name});
    return TDocOutcome::done();
}

TDocOutcome clearBasket()
{
    // Declining leaves the basket unchanged; clearTempspxf performs the clearing.
    if (!askYesNo(QStringLiteral("您确定要删除当前全部商品吗！")))
        return TDocOutcome::stopped();
    clearTempspxf();
    return TDocOutcome::done();
}

int basketRowCount()
{
    // Counts with the same filter as openBasket, so the number matches the rows shown.
    return getSqlValue(QStringLiteral("select count(*) from jxc_tempspxf where a_name=? and ts_dzl>0"), {gSession.a_name})
        .toInt();
}

TDocOutcome commitBasket(TEntryDoc* entry, const QString& pendingNumber)
{
    // Copies every basket row of the session user into jxc_jhsp in id order under the document
    // number. The lambda claims that number through claimNumberForLines, and updateCheckShdjYfje
    // is passed in to refresh the payable.
    return commitBasketRows(entry, pendingNumber,
                            QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph,jh_zsl,g_zhxs,"
                                           "dw_name,g_sptm,t_lh) select ?,ts_dj,ts_sl,ts_zje,g_sn,a_name,t_ph,ts_zsl,g_zhxs,"
                                           "dw_name,g_sptm,t_lh from jxc_tempspxf where a_name=? order by id"),
                            [](TEntryDoc& d) { claimNumberForLines(K(), d); }, &updateCheckShdjYfje);
}

// ---- Save -------------------------------------------------------------------------------------------

TPurchaseSaveResult savePurchaseReceipt(TEntryDoc& doc, const TPurchaseSaveInput& in)
{
    // Saving first requires checkEntrySaveable to pass, which includes having a supplier name.
    // Then the user is asked to confirm. writeSavedDocument runs the lambda that claims the number
    // and inserts the header with j_status 0. If saving audits at once, the audit hook must answer
    // "ok" before auditPurchaseReceipt runs.
    TPurchaseSaveResult r;
    r.outcome = checkEntrySaveable(K(), doc.number, in.supplierName, QStringLiteral("请选择供货商！"));
    if (!r.outcome.ok)
        return r;
    // The outcome is preset to stopped so that a "no" to the question below returns stopped and
    // not the passing check.
    r.outcome = TDocOutcome::stopped();
    const bool auditAtOnce = saveAuditsAtOnce();
    const QString question =
        auditAtOnce ? QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“采购入库查询”中取消审核！")
                    : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的采购单，可以在“待审核采"
                                     "\r\n\r\n购单”面板中，进行修改及审核操作！");
    if (!askYesNo(question))
        return r;

    const double paid = amountByTotals(in.paid);
    const QString xsjgts = gParams.value(QStringLiteral("cs_xsjgts"));
    // The lambda's claim and insert run inside writeSavedDocument, which also receives the audit
    // flag and the log text.
    r = writeSavedDocument(K(), doc, auditAtOnce, QStringLiteral("增加未审核进货单"), [&] {
        claimNumberForSave(K(), doc);
        const double payable = entryTotal(K(), doc.number);
        // With settlement 0 and cs_xsjgts "0", the header stores the paid sum as payable;
        // otherwise it stores the line total. E.g. lines total 100 and paid 90 store 90 in the
        // first case and 100 in the second, while applyPurchasePaidDifference is still given
        // payable 100 and paid 90.
        const double storedPayable = in.settlement == 0 && xsjgts == QLatin1String("0") ? paid : payable;
        execSql(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,"
                               "j_checker,j_yhje,j_th,j_jsfs,gl_djh2) values (?,?,'',?,?,?,'',?,?,0,'',0,0,?,?)"),
                {doc.number, in.supplier, doc.date, storedPayable, paid, in.note.trimmed(), gSession.a_name, in.settlement,
                 in.externalNumber.trimmed()});
        if (in.settlement == 0)
            applyPurchasePaidDifference(doc.number, {.payable = payable, .paid = paid});
    });
    if (auditAtOnce) {
        const QString hook = checkBeforeAudit(doc.number, doc.date);
        // Any hook answer other than "ok" is returned as the refusal text, and the receipt is left
        // saved but not audited.
        if (hook != QLatin1String("ok")) {
            r.outcome = TDocOutcome::refused(hook);
            return r;
        }
        // audited is true only when the audit result is Posted; showAuditOutcome reports the
        // result either way.
        r.audited = showAuditOutcome(auditPurchaseReceipt(doc.number)) == AuditResult::Posted;
    }
    return r;
}

// ---- Audit ------------------------------------------------------------------------------------------

AuditResult auditPendingPurchase(const QString& number)
{
    // The audit date is taken from the document's first header row.
    const QString date = firstHeaderDate(K(), number);
    return auditPendingDocument(K(), number, date);
}

TDocOutcome auditPurchaseList(const QStringList& numbers)
{
    // Runs auditPendingPurchase for each number through auditDocumentList.
    return auditDocumentList(numbers, &auditPendingPurchase);
}

TDocAuditView purchaseAuditView(const QString& number)
{
    return settlingAuditView(K(), number);
}

// A document with no lines returns stopped. Otherwise, inside one transaction, the note is cleaned
// and capped at 200 characters and the audit hook must pass. If an audited header already exists,
// only the unaudited duplicate headers are deleted and "already" is returned. Otherwise the
// settlement fields are written and finishDialogAudit completes the audit.
TDocOutcome auditPurchaseWithSettlement(const QString& number, double paidTyped, int settlement, const QString& note)
{
    if (getFirstId(QStringLiteral("jxc_jhsp"), QStringLiteral("gl_djh"), number).isEmpty())
        return TDocOutcome::stopped();
    // The guard sits in an optional because finishDialogAudit receives it by reference along with
    // the document.
    std::optional<TransactionGuard> tx;
    tx.emplace();
    fixDuplicateDjh(number, QStringLiteral("CJ"));
    const QString cleanNote = safeTextLite(note.trimmed()).left(200);
    const QString date = firstHeaderDate(K(), number);
    const QString hook = checkBeforeAudit(number, date);
    if (hook != QLatin1String("ok"))
        return TDocOutcome::refused(hook);
    const double paid = amountByTotals(paidTyped);
    // Deleting the j_status=0 rows here removes leftover unaudited headers for a number that is
    // already audited, and the commit keeps that removal.
    if (!getSqlValue(QStringLiteral("select id from jxc_jhd where gl_djh=? and j_status=1 limit 1"), {number}).isEmpty()) {
        execSql(QStringLiteral("delete from jxc_jhd where j_status=0 and gl_djh=?"), {number});
        tx->commit();
        return TDocOutcome::done(QStringLiteral("already"));
    }
    // The payable is the stored j_yfje of the lowest-id header, read before the update below
    // overwrites it.
    const double payable = getSqlDouble(QStringLiteral("select j_yfje from jxc_jhd where gl_djh=? order by id limit 1"), {number});
    // With settlement 0 and cs_xsjgts "0", j_yfje becomes the paid sum, matching what
    // savePurchaseReceipt stores in the same case.
    const bool spread = settlement == 0 && gParams.value(QStringLiteral("cs_xsjgts")) == QLatin1String("0");
    execSql(QStringLiteral("update jxc_jhd set j_yhje=0,j_jsfs=?,j_sfje=?,j_note=?,j_yfje=? where gl_djh=?"),
            {settlement, paid, cleanNote, spread ? paid : payable, number});
    if (settlement == 0)
        applyPurchasePaidDifference(number, {.payable = payable, .paid = paid});
    // The audit sets the discount (payable − paid in mode 0), the status and checker, and posts.
    return finishDialogAudit(tx, K(), number);
}

// Recomputes the pending document's payable through updatePendingPayable under the cs_cgje
// parameter; it is used as the callback after line edits and basket commits.
void updateCheckShdjYfje(const QString& number)
{
    updatePendingPayable(K(), number, QStringLiteral("cs_cgje"));
}

// ---- Lists ------------------------------------------------------------------------------------------

void openPurchasePending(const QString& supplierText, const QString& keyText, TSharedQuery* q)
{
    const QString s = supplierSearchPattern(supplierText);
    const QString k = typedContains(keyText);
    // The supplier pattern is bound three times, once per placeholder in the partnerCodeMatch
    // fragment as in the other list queries here, followed by the key pattern twice.
    openKindPending(K(), partnerCodeMatch(K(), QStringLiteral("b")), QStringLiteral("a.gl_djh"), {s, s, s, k, k},
                    q ? q : F_DataModule()->query(QStringLiteral("Q_Shdj")));
}

void openPurchasePendingLines(const QString& number, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Shsp"));
    openQuery(q,
              QStringLiteral("select a.*,b.g_name,b.g_jm,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from jxc_jhsp a "
                             "left join jxc_goods b on a.g_sn=b.g_sn where a.gl_djh=? order by a.id"),
              {number});
}

QString pendingSupplierName(const QString& number)
{
    // Returns the partner name kindPendingPartnerName reports for the pending document.
    return kindPendingPartnerName(K(), number);
}

void openPurchaseDocList(const QString& from, const QString& to, const QString& supplierText, TSharedQuery* q)
{
    const QString s = supplierSearchPattern(supplierText);
    // endOfDayText(to) widens the upper bound so that documents from the whole last day are
    // included; the constant zflx column labels each row.
    openKindDocList(K(), QString(), QStringLiteral("'采购入库' as zflx"), partnerCodeMatch(K(), QStringLiteral("b")),
                    {from, endOfDayText(to), s, s, s}, q ? q : F_DataModule()->query(QStringLiteral("Q_GhsDJ")));
}

void openPurchaseSummary(const QString& from, const QString& to, const QString& supplierText, TSharedQuery* q)
{
    const QString s = supplierSearchPattern(supplierText);
    // c is the line alias and d the header alias. Only j_status=1 headers inside the date range
    // whose supplier matches the pattern count, and rows are summed per g_sn.
    openKindGoodsSummary(K(), QStringLiteral("c"), QStringLiteral("d"),
                         QStringLiteral("c.gl_djh=d.gl_djh and d.j_status=1 and d.ghs_sn=e.ghs_sn and d.j_jhrq>=? "
                                        "and d.j_jhrq<=? and ")
                             + partnerCodeMatch(K(), QStringLiteral("e")),
                         QStringLiteral("g_sn"), {from, endOfDayText(to), s, s, s},
                         q ? q : F_DataModule()->query(QStringLiteral("Q_GoodsHZ")));
}

void openPurchaseDetail(const QString& from, const QString& to, const QString& supplierText, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_GoodsList"));
    const QString s = supplierSearchPattern(supplierText);
    // Arguments follow placeholder order: the three supplier patterns first, because the %1
    // fragment precedes the two date bounds in the text.
    openQuery(q,
              QStringLiteral("select a.* from jxc_goodslist a,jxc_ghsxx b where a.gl_flag='cj' and a.ghs_sn=b.ghs_sn "
                             "and a.gl_djh<>'' and %1 and a.gl_kdrq>=? and a.gl_kdrq<=? order by a.id")
                  .arg(partnerCodeMatch(K(), QStringLiteral("b"))),
              {s, s, s, from, endOfDayText(to)});
}

void openDocLedgerRows(const QString& number, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_JhDjDetail"));
    // sl and zje are added as aliases of gl_sl and gl_zje so the grid can read them under those
    // names.
    openQuery(q, QStringLiteral("select *,gl_sl as sl,gl_zje as zje from jxc_goodslist where gl_djh=? order by id"), {number});
}

void openPurchaseGoodsRows(const QString& goods, const QString& from, const QString& to, const QString& supplierText,
                           TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_JhGoodsRows"));
    const QString s = supplierSearchPattern(supplierText);
    // Lists the goods's ledger rows flagged cj or ct in the date range for matching suppliers.
    // Here the goods and dates come before the supplier patterns, following the placeholder order
    // of this query.
    openQuery(q,
              QStringLiteral("select a.*,a.gl_sl as sl,a.gl_zje as zje from jxc_goodslist a,jxc_ghsxx b "
                             "where a.g_sn=? and a.gl_flag in ('cj','ct') and a.ghs_sn=b.ghs_sn "
                             "and a.gl_kdrq>=? and a.gl_kdrq<=? and %1 order by a.id")
                  .arg(partnerCodeMatch(K(), QStringLiteral("b"))),
              {goods, from, endOfDayText(to), s, s, s});
}

void openSupplierPanel(bool descending, const QString& filter, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Ghsxx"));
    // The filter is matched against name, jm, code, phone and address. The "\\" in C++ yields a
    // single backslash as the LIKE escape. Suppliers with ghs_forbid set are hidden, and
    // descending only reverses the id order.
    const QString p = sqlLikeContains(filter.trimmed());
    openQuery(q,
              QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 and (ghs_name like ? escape '\\' "
                             "or ghs_jm like ? escape '\\' or ghs_sn like ? escape '\\' or ghs_tele like ? escape '\\' "
                             "or ghs_address like ? escape '\\') order by id")
                  + (descending ? QStringLiteral(" desc") : QString()),
              {p, p, p, p, p});
}

// ---- Whole-document return ------------------------------------------------------------------------

TDocOutcome handOverWholeReturn(const QString& number)
{
    // Hands the audited receipt over to the document kind found under "CT".
    return handOverAuditedDocument(K(), number, *findDocKind(QStringLiteral("CT")));
}

// ---- Printing ---------------------------------------------------------------------------------------

TDocPrintJob documentPrintJob(const QString& number, const QString& kind, const QString& tag, const QString& templateFile,
                              bool stored)
{
    // A stored job takes its variables from setPrintVariables for the number. Otherwise only the
    // company fields are filled, and callers add the window's own fields afterwards.
    TDocPrintJob job;
    job.templateFile = templateFile;
    job.lines = getPrintLinesSql(number, kind);
    job.clearVariablesFirst = printVariablesClearFirst(tag);
    if (stored) {
        setPrintVariables(job.variables, number, tag);
        return job;
    }
    QMap<QString, QString>& v = job.variables;
    v[QStringLiteral("comName")] = gCompany.c_name;
    v[QStringLiteral("comTele")] = gCompany.c_tele;
    v[QStringLiteral("comLxr")] = gCompany.c_lxr;
    v[QStringLiteral("comAddress")] = gCompany.c_address;
    return job;
}

TDocPrintJob departmentEntryPrintJob(const QString& number, const QString& kind, const QString& tag,
                                     const QString& templateFile, const QString& date, const QString& deptName,
                                     const QString& note)
{
    TDocPrintJob job = documentPrintJob(number, kind, tag, templateFile, false);
    // Cleared first is forced off here, so the variables set below are kept.
    job.clearVariablesFirst = false;
    setWindowPrintHeader(job.variables, date, note);
    job.variables[QStringLiteral("deName")] = deptName;
    return job;
}

TDocPrintJob purchasePrintJob(const QString& number, const TPurchaseWindowPrint* w)
{
    // The template depends on whether the session may see purchase prices. Without window data,
    // the stored variables of the saved document are used.
    TDocPrintJob job = documentPrintJob(number, QStringLiteral("CJ"), QStringLiteral("cgjh"),
                                        gSession.canSeeJj ? QStringLiteral("cgjh.fr3") : QStringLiteral("cgjh2.fr3"), !w);
    if (!w)
        return job;
    QMap<QString, QString>& v = job.variables;
    v[QStringLiteral("ghsName")] = w->supplierName.trimmed();
    QSqlQuery g = selectRows(QStringLiteral("select ghs_lxr,ghs_tele,ghs_address from jxc_ghsxx where ghs_sn=?"), {w->supplier});
    // A supplier missing from jxc_ghsxx leaves contact, phone and address empty instead of
    // failing.
    const bool found = g.next();
    v[QStringLiteral("ghsLxr")] = found ? g.value(0).toString() : QString();
    v[QStringLiteral("ghsTele")] = found ? g.value(1).toString() : QString();
    v[QStringLiteral("ghsAddress")] = found ? g.value(2).toString() : QString();
    g.finish();
    setWindowPrintHeader(v, w->date, w->note);
    setWindowPrintFigures(v, w->externalNumber, w->payable, w->paid);
    setWindowPrintCapitals(v, w->payable, w->paid);
    return job;
}

void setWindowPrintHeader(QMap<QString, QString>& v, const QString& date, const QString& note)
{
    v[QStringLiteral("jhDate")] = date;
    v[QStringLiteral("Note")] = note;
    // Checker and check date are printed blank because a window print has not been audited.
    v[QStringLiteral("checker")] = QString();
    v[QStringLiteral("chkrq")] = QString();
}

void setWindowPrintCapitals(QMap<QString, QString>& v, double payable, double paid)
{
    // Amounts are formatted with two decimals before conversion, e.g. 1234.5 becomes "1234.50" for
    // getCapitalAmount.
    v[QStringLiteral("yf")] = getCapitalAmount(QString::number(payable, 'f', 2));
    v[QStringLiteral("sf")] = getCapitalAmount(QString::number(paid, 'f', 2));
}

void setWindowPrintFigures(QMap<QString, QString>& v, const QString& externalNumber, double payable, double paid)
{
    v[QStringLiteral("aName")] = gSession.a_name;
    v[QStringLiteral("gldjh2")] = externalNumber.trimmed();
    // The xxyh field is always printed empty.
    v[QStringLiteral("xxyh")] = QString();
    v[QStringLiteral("xxyf")] = numberText(payable);
    v[QStringLiteral("xxsf")] = numberText(paid);
}

QMap<QString, QString> listPrintVariables(const QString& from, const QString& to, bool withDates)
{
    QMap<QString, QString> v;
    v[QStringLiteral("comName")] = gCompany.c_name;
    if (withDates) {
        v[QStringLiteral("date1")] = from;
        v[QStringLiteral("date2")] = to;
    }
    return v;
}

QMap<QString, QString> purchaseListPrintVariables(const QString& listTemplate, const QString& from, const QString& to)
{
    // Templates named from cgjhdsh print without the date range, and cgjhdjb templates also get a
    // fixed title.
    QMap<QString, QString> v = listPrintVariables(from, to, !listTemplate.startsWith(QStringLiteral("cgjhdsh")));
    if (listTemplate.startsWith(QStringLiteral("cgjhdjb")))
        v[QStringLiteral("bTitle")] = QStringLiteral("供货商采购业务单据表");
    return v;
}

// ---- Excel import -----------------------------------------------------------------------------------

TDocOutcome stagePurchaseImport(const QList<QStringList>& dataRows, TLineImportRun* run)
{
    // Clears the basket, then stages each sheet row in it. Columns 0–4 are code, name, price,
    // quantity and remark. A price or quantity that does not parse stops the loop with a message
    // naming the sheet row, e.g. index 0 is row 2. Rows staged before the stop are already
    // written, and finishImportStaging receives the stop text. checkImportRow's mark is stored in
    // ts_dzl and its text in ts_note; mark 2 counts as failed.
    TLineImportRun counts;
    counts.read = dataRows.size();
    TransactionGuard tx;
    clearTempspxf();
    PreparedSql lookup(QStringLiteral("select g_name,dw_name,gg_name,g_sptm from jxc_goods where g_sn=?"));
    PreparedSql insert(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,a_name,ts_zsl,g_zhxs,"
                                      "dw_name,g_sptm,t_ph) values (?,?,?,?,?,?,?,?,1,?,?,?)"));
    QString stop;
    for (int i = 0; i < dataRows.size(); ++i) {
        const QStringList& row = dataRows.at(i);
        // Missing trailing cells read as empty, so short rows need no special case.
        const auto cell = [&row](int c) { return c < row.size() ? row.at(c).trimmed() : QString(); };
        const QString sn = cell(0), name = cell(1), priceText = cell(2), qtyText = cell(3), remark = cell(4);
        const int sheetRow = i + 2; // the titles are row 1
        double price = 0;
        if (!priceText.isEmpty()) {
            const auto v = parseTypedNumber(priceText);
            if (!v) {
                stop = QStringLiteral("第%1行的单价“%2”不是有效的数字，导入已停止！").arg(sheetRow).arg(priceText);
                break;
            }
            price = *v;
        }
        // Unlike the sales import, a quantity that is no number stops the reading here.
        if (!qtyText.isEmpty() && !parseTypedNumber(qtyText)) {
            stop = QStringLiteral("第%1行的数量“%2”不是有效的数字，导入已停止！").arg(sheetRow).arg(qtyText);
            break;
        }
        // The prepared lookup is reused for every row, and finish() releases its result before the
        // next exec.
        QSqlQuery& g = lookup.exec({sn});
        const bool found = g.next();
        const QString storedName = found ? g.value(0).toString() : QString();
        const QString unit = found ? g.value(1).toString() : QString();
        const QString barcode = found ? g.value(3).toString() : QString();
        g.finish();
        const TImportRowCheck c = checkImportRow(found, storedName, name, qtyText);
        const double q = c.qty;
        // Base quantity equals quantity because imported rows are written with factor 1 in the
        // goods' base unit.
        insert.exec({sn, price, q, purchaseLineAmount(price, q), c.mark, c.text, gSession.a_name, q, unit, barcode, remark});
        if (c.mark == 2)
            ++counts.failed;
    }
    return finishImportStaging(tx, counts, run, stop);
}

void openImportStaging(TSharedQuery* q)
{
    // Opens the staged rows through the shared helper under the Q_JhImport query name.
    openImportStagingRows(QStringLiteral("Q_JhImport"), q);
}

TDocOutcome commitPurchaseImport(TEntryDoc& doc, const TLineImportRun& run)
{
    // Only rows with ts_dzl 0 or 1 are copied, so rows checkImportRow marked 2 never reach the
    // receipt. a_name is bound twice: once as the value stored on each line and once as the basket
    // owner filter.
    return commitImportRows(
        doc, run, [](TEntryDoc& d) { claimNumberForLines(K(), d); },
        QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,jh_zsl,g_zhxs,dw_name,g_sptm,t_ph) "
                       "select ?,ts_dj,ts_sl,ts_zje,g_sn,?,ts_zsl,g_zhxs,dw_name,g_sptm,t_ph from jxc_tempspxf "
                       "where a_name=? and ts_dzl in (0,1) order by id"),
        {gSession.a_name, gSession.a_name});
}

