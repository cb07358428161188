/*
 * Implements the sales document "XS". Entry lines sit in jxc_lsxssp under a document number and
 * the operator. Each operator also has a basket in jxc_tempspxf, filled by the pickers, line
 * dialogs and Excel import and then committed into the entry. The header lives in jxc_lsxsd, with
 * ls_status 0 for pending and 1 for audited. Most steps hand the kind from K() to shared document
 * helpers. claimSaleLines runs before lines are written so that the number belongs to the
 * operator; whenever an unsaved number changes, carryPayment moves its payment records through
 * gRenumberHook. Writes run inside a TransactionGuard.
 */
#include "core/documents/sales.h"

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
#include "core/ledger/stockcheck.h"
#include "core/common/text.h"
#include "core/documents/walletpay.h"

#include <cmath>
#include <optional>

namespace {

const TDocKind& K()
{
    // The shorthand every helper below uses when it passes the sale kind to the shared document
    // functions.
    return saleKind();
}

// This goods code is kept out of the sale pickers.
const QString kPseudo = QStringLiteral("00000000");
// Stored in t_zp, it shows after the goods name in the line lists because those queries
// concatenate g_name, g_tmbz and t_zp.
const QString kGift = QStringLiteral("(赠品)");

// A wallet payment recorded under the old number follows the sale (the operator's own records).
void carryWalletRecords(const QString& from, const QString& to)
{
    (void)moveWalletRecords(from, to);
}

// The default hook. setSaleRenumberHook puts this back whenever it is given a null hook.
TSaleRenumberHook gRenumberHook = &carryWalletRecords;

QString dayOf(const QString& dateText)
{
    // Keeps the "yyyy-MM-dd" part of a stored "yyyy-MM-dd hh:mm:ss" text.
    return dateText.left(10);
}

void carryPayment(const QString& from, const QString& to)
{
    // Nothing moves when the number did not change.
    if (gRenumberHook && from != to)
        gRenumberHook(from, to);
}

// Before lines are written: off another operator's number, the operator's earlier lines and the
// payment record going along.
void claimSaleLines(TEntryDoc& doc)
{
    TransactionGuard tx;
    const QString from = doc.number;
    // a saved sale keeps its payment record
    const bool saved = isSavedNumber(K(), from);
    if (claimNumberForLines(K(), doc) && !saved)
        carryPayment(from, doc.number);
    tx.commit();
}

// A pending line saved from the line dialog becomes the current operator's, and the document's
// amounts follow.
void takeOverPendingLine(qint64 rowId)
{
    execSql(QStringLiteral("update jxc_lsxssp set a_name=? where id=?"), {gSession.a_name, rowId});
    // The header number is read back from the row so that the pending document's amount is
    // recomputed after the operator change.
    updateSaleCheckShdjYfje(getSqlValue(QStringLiteral("select gl_djh from jxc_lsxssp where id=?"), {rowId}));
}

} // namespace

const TDocKind& saleKind()
{
    return *findDocKind(QStringLiteral("XS"));
}

TSaleTarget pendingSaleTarget(const QString& number)
{
    TSaleTarget t;
    // Ordering by ls_status desc prefers an audited header over a pending one with the same
    // number, and id breaks ties. When no header is found, the target stays empty.
    QSqlQuery q = selectRows(QStringLiteral("select kh_sn,ls_xsrq from jxc_lsxsd where gl_djh=? order by ls_status desc,id limit 1"),
                             {number});
    if (q.next()) {
        t.customer = q.value(0).toString();
        t.date = dayOf(q.value(1).toString());
    }
    return t;
}

// ---- Renumbering -------------------------------------------------------------------------------

void setSaleRenumberHook(TSaleRenumberHook hook)
{
    gRenumberHook = hook ? hook : &carryWalletRecords;
}

void renumberSaleForDate(TEntryDoc& doc)
{
    TransactionGuard tx;
    const QString from = doc.number;
    // As in claimSaleLines, this is checked before renumbering, and only an unsaved number takes
    // its payment record along.
    const bool saved = isSavedNumber(K(), from);
    renumberForDate(K(), doc);
    if (!saved)
        carryPayment(from, doc.number);
    tx.commit();
}

TDocOutcome changePendingSale(const QString& oldNumber, const QString& proposedNumber, const QString& date,
                              const QString& customer, const QString& note)
{
    TransactionGuard tx;
    const TDocOutcome r = changePendingDocument(K(), oldNumber, proposedNumber, date, customer, note);
    // r.value is the number actually given, which may differ from proposedNumber; carryPayment
    // ignores an unchanged number.
    if (r.ok)
        carryPayment(oldNumber, r.value);
    tx.commit();
    return r;
}

// ---- Entry lines ---------------------------------------------------------------------------------

void openSaleEntryLines(const QString& number, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Lsxssp"));
    // sj is the discounted unit price. Only the current operator's lines of the number are listed.
    openQuery(q,
              QStringLiteral("select a.*,(b.g_name||coalesce(a.g_tmbz,'')||coalesce(a.t_zp,'')) as g_name,a.ls_dj*a.ls_dzl as sj,"
                             "b.g_jm,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from jxc_lsxssp a left join jxc_goods b "
                             "on a.g_sn=b.g_sn where a.gl_djh=? and a.a_name=? order by a.id"),
              {number, gSession.a_name});
}

// ---- Totals -------------------------------------------------------------------------------------

double saleEntryOwed(const QString& number)
{
    return entryTotal(K(), number);
}

bool salePaidFollowsOwed()
{
    // True only when cs_xsje is exactly "0".
    return gParams.value(QStringLiteral("cs_xsje")) == QLatin1String("0");
}

// ---- Barcode entry ---------------------------------------------------------------------------

TDocOutcome scanSaleBarcode(TEntryDoc& doc, const QString& customer, const QString& scanned)
{
    // Unlike the line dialogs, the whole trimmed text is the code used for the lookups below.
    const QString code = scanned.trimmed(); // the whole text, unlike scannedCode
    const TDocOutcome found = goodsForScan(code);
    if (!found.ok)
        return found;
    const QString goods = found.value;

    const QString type = getKhType(customer);
    const QString level = levelPriceColumn(type);
    // The level column is spliced into the SQL; levelPriceColumn limits it to g_sj..g_sj5.
    QSqlQuery g = selectRows(QStringLiteral("select dw_name,g_sj,g_kc,%1 from jxc_goods where g_sn=?").arg(level), {goods});
    if (!g.next()) // an extra barcode left behind by goods deleted since
        return TDocOutcome::refused(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    QString unit = g.value(0).toString();
    double price = g.value(1).toDouble();
    const double stock = g.value(2).toDouble();
    const double levelPrice = g.value(3).toDouble();
    g.finish();
    // The price builds up in layers: g_sj, then a non-zero level price for a non-retail type, then
    // a non-zero customer price. Example: g_sj 10, level 9 and customer price 8.5 give 8.5.
    if (type != QLatin1String("1000") && levelPrice != 0)
        price = levelPrice;
    const double cost = getCostPrice(goods, doc.date);
    // The customer's own price (last traded, level) where one is set.
    const double customerPrice = getSalePrice(customer, goods).toDouble();
    if (customerPrice != 0)
        price = customerPrice;
    double factor = 1;

    // The check uses stock below 1 because a scan adds a quantity of one. Without cs_kc on, the
    // scan is refused; otherwise the operator is asked.
    if (stock < 1) {
        if (!gParams.on(QStringLiteral("cs_kc")))
            return TDocOutcome::refused(QStringLiteral("库存数量小于销售数量，不能出库！"));
        if (!askYesNoDestructive(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?")))
            return TDocOutcome::stopped();
    }

    QString remark;
    // Only with extra units on: a barcode from jxc_goodstm adds its remark after the name.
    // Otherwise a unit barcode from jxc_goodsdw switches to that unit, its factor and its own
    // price, which replaces any price chosen above.
    if (fzdwOn()) {
        QSqlQuery t = selectRows(QStringLiteral("select g_tmbz from jxc_goodstm where g_sn=? and g_sptm=? order by id limit 1"),
                                 {goods, code});
        if (t.next()) {
            remark = QStringLiteral(" ") + t.value(0).toString();
        } else {
            // The first query is finished before the second one is opened.
            t.finish();
            QSqlQuery u = selectRows(QStringLiteral("select dw_name,g_zhxs,g_sj,%1 from jxc_goodsdw where g_sn=? and g_sptm=? "
                                                    "order by id limit 1")
                                         .arg(level),
                                     {goods, code});
            if (u.next()) {
                unit = u.value(0).toString();
                factor = u.value(1).toDouble();
                // A non-retail customer takes the unit's level column even when it is 0; the
                // retail type "1000" takes the unit's g_sj.
                price = type != QLatin1String("1000") ? u.value(3).toDouble() : u.value(2).toDouble();
            }
        }
    }
    price = roundMoney(price);

    TransactionGuard tx;
    claimSaleLines(doc);
    QString id;
    // With cs_barcode on, a line the operator already has for the same goods and barcode is found,
    // so the scan adds one to its quantity instead of adding a line.
    if (gParams.on(QStringLiteral("cs_barcode")))
        id = getSqlValue(QStringLiteral("select id from jxc_lsxssp where gl_djh=? and g_sn=? and g_sptm=? and a_name=? "
                                        "order by id limit 1"),
                         {doc.number, goods, code, gSession.a_name});
    if (!id.isEmpty()) {
        // ls_zsl grows by the line's factor in base units, and the amounts are recomputed for the
        // new quantity. Example: ls_dj 2.5, ls_dzl 1 and ls_sl 2 becomes 3 with ls_zje 7.5. The
        // added 0.000000001 pushes exact halves up before rounding.
        if (zjewsOn())
            execSql(QStringLiteral("update jxc_lsxssp set ls_sl=ls_sl+1,ls_zsl=ls_zsl+g_zhxs,"
                                   "ls_zje=round(ls_dj*ls_dzl*(ls_sl+1)+0.000000001,?),"
                                   "ls_zcb=round(ls_cbj*(ls_sl+1)+0.000000001,?) where id=?"),
                    {gParams.totalDecimals(), gParams.totalDecimals(), id});
        else
            execSql(QStringLiteral("update jxc_lsxssp set ls_sl=ls_sl+1,ls_zsl=ls_zsl+g_zhxs,ls_zje=ls_dj*ls_dzl*(ls_sl+1),"
                                   "ls_zcb=ls_cbj*(ls_sl+1) where id=?"),
                    {id});
    } else {
        // The line's unit cost is the base cost times the factor, and ls_cbj2 keeps the base cost.
        // Example: cost 1.2 with factor 12 gives 14.4.
        const double lineCost = cost * factor;
        // A new line starts at quantity 1 and discount 1, with amount and ls_zhje taken from the
        // rounded price and ls_zsl equal to the factor.
        execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,g_sn,a_name,t_zp,g_zhxs,ls_zsl,"
                               "dw_name,g_sptm,ls_cbj,ls_zcb,ls_cbj2,g_tmbz) values (?,?,1,?,1,?,?,?,'',?,?,?,?,?,?,?,?)"),
                {doc.number, price, amountByTotals(price), price, goods, gSession.a_name, factor, factor, unit, code, lineCost,
                 amountByTotals(lineCost), cost, remark});
        // The id returned is either the new row's or that of the line whose quantity was raised.
        id = QString::number(lastInsertId());
    }
    tx.commit();
    return TDocOutcome::done(id);
}

// ---- Kit picker and kit issue --------------------------------------------------------------------

QList<TKitRow> kitPickerList(const QString& filter)
{
    const QString p = sqlLikeContains(filter.trimmed());
    // Only goods that are in use (g_jy=0) and marked as kits (g_tssp<>0) appear, with the most
    // sold first and then by id.
    QSqlQuery q = selectRows(QStringLiteral("select g_sn,g_name,dw_name,gg_name,color_name,g_jj,g_sj,g_pjjj,g_kc from jxc_goods "
                                            "where g_jy=0 and g_tssp<>0 and (g_name like ? escape '\\' or g_jm like ? escape '\\' "
                                            "or g_sn like ? escape '\\' or gg_name like ? escape '\\') order by g_xspl desc,id"),
                             {p, p, p, p});
    QList<TKitRow> rows;
    while (q.next()) {
        TKitRow r;
        r.g_sn = q.value(0).toString();
        r.g_name = q.value(1).toString();
        r.dw_name = q.value(2).toString();
        r.gg_name = q.value(3).toString();
        r.color_name = q.value(4).toString();
        r.g_jj = q.value(5).toDouble();
        r.g_sj = q.value(6).toDouble();
        r.g_pjjj = q.value(7).toDouble();
        r.kc_sl = q.value(8).toDouble();
        rows << r;
    }
    return rows;
}

QList<TKitComponent> kitComponents(const QString& kit)
{
    // Each component row carries pl_sl, its quantity per kit, together with the component's
    // current stock.
    QSqlQuery q = selectRows(QStringLiteral("select a.pl_gsn,b.g_name,b.dw_name,b.gg_name,a.pl_sl,b.g_kc from jxc_plxx a,"
                                            "jxc_goods b where a.pl_gsn=b.g_sn and a.g_sn=? order by a.id"),
                             {kit});
    QList<TKitComponent> rows;
    while (q.next()) {
        TKitComponent c;
        c.pl_gsn = q.value(0).toString();
        c.g_name = q.value(1).toString();
        c.dw_name = q.value(2).toString();
        c.gg_name = q.value(3).toString();
        c.pl_sl = q.value(4).toDouble();
        c.g_kc = q.value(5).toDouble();
        rows << c;
    }
    return rows;
}

TDocOutcome kitPickerAccept(const QString& kit, double qty)
{
    if (kit.isEmpty())
        return TDocOutcome::stopped();
    // The stock of the kit the labels name, which is the kit the caller issues.
    const double stock = getSqlDouble(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {kit});
    // Stock is refused only when cs_kc is off and the kit's stock is 0 or below, and this check
    // comes before the quantity check.
    if (stock <= 0 && textParamOff(QStringLiteral("cs_kc")))
        return TDocOutcome::refused(QStringLiteral("库存为零不能销售！"));
    if (qty <= 0)
        return TDocOutcome::refused(QStringLiteral("数量不能为0或负数，重新输入！"));
    return TDocOutcome::done(kit);
}

TDocOutcome issueSaleKit(TEntryDoc& doc, const QString& customer, const QString& kit, double qty)
{
    if (kit.isEmpty() || qty <= 0)
        return TDocOutcome::stopped();
    // True when any component's stock minus pl_sl times qty falls below 0. Example: pl_sl 2, qty 3
    // and g_kc 5 gives -1.
    const bool short_ = !getSqlValue(QStringLiteral("select a.g_sn from jxc_goods a,jxc_plxx b where a.g_sn=b.pl_gsn "
                                                    "and b.g_sn=? and a.g_kc-b.pl_sl*?<0 limit 1"),
                                     {kit, qty})
                             .isEmpty();
    if (short_ && !askYesNoDestructive(QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?")))
        return TDocOutcome::stopped();
    // The level comes from the customer's stored type, whatever cs_cs013 says.
    const QString column = levelPriceColumn(getSqlValue(QStringLiteral("select kt_sn from jxc_khxx where kh_sn=?"), {customer}));
    const QString kitName = getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn=?"), {kit});
    const QString remark = kitName + QStringLiteral("：【数量：") + numberText(qty) + QStringLiteral("】 配料出库。");
    const int money = gParams.moneyDecimals();

    TransactionGuard tx;
    claimSaleLines(doc);
    // Writes one line per component, ordered by jxc_plxx id. The quantity is pl_sl times qty, and
    // the price is the level column rounded to money decimals. The unit cost and ls_cbj2 come from
    // g_pjjj, and the factor is 1.
    execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,t_zp,ls_zsl,"
                           "g_zhxs,dw_name,g_sptm,ls_cbj,ls_zcb,g_tmbz,ls_cbj2) select ?,round(b.%1+0.000000001,?),c.pl_sl*?,"
                           "b.%1*c.pl_sl*?,c.pl_gsn,?,1,b.%1*c.pl_sl*?,'','',c.pl_sl*?,1,b.dw_name,b.g_sptm,"
                           "round(b.g_pjjj+0.000000001,?),c.pl_sl*?*b.g_pjjj,'',round(b.g_pjjj+0.000000001,?) "
                           "from jxc_goods b,jxc_plxx c where b.g_sn=c.pl_gsn and c.g_sn=? order by c.id")
                .arg(column),
            {doc.number, money, qty, qty, gSession.a_name, qty, qty, money, qty, money, kit});
    // This rounds the amount and cost of every line under the number, not only the kit's lines.
    execSql(QStringLiteral("update jxc_lsxssp set ls_zje=round(ls_zje+0.000000001,?),ls_zcb=round(ls_zcb+0.000000001,?) "
                           "where gl_djh=?"),
            {amountDecimals(), amountDecimals(), doc.number});
    tx.commit();
    return TDocOutcome::done(remark);
}

// ---- Sales line dialog --------------------------------------------------------------------------

bool saleLineModeFromText(const QString& text, TSaleLineMode* mode)
{
    static const QHash<QString, TSaleLineMode> modes = {
        {QStringLiteral("spxs"), TSaleLineMode::Entry},
        {QStringLiteral("spxs_modish"), TSaleLineMode::Pending},
        {QStringLiteral("spxs_add"), TSaleLineMode::BasketAdd},
        {QStringLiteral("spxs_modi"), TSaleLineMode::BasketModify},
    };
    // The return value says whether the text named a known mode.
    return lineModeFromText(modes, text, mode);
}

TSaleLineInit saleLineInit(TSaleLineMode mode, const QString& goods, const TSaleTarget& target, qint64 rowId)
{
    TSaleLineInit r;
    const TLineGoods p = lineDialogGoods(goods);
    // For an unknown goods, the defaults of TSaleLineInit are returned untouched.
    if (!p.found)
        return r;
    setLineDialogGoods(r, p);
    r.units = lineDialogUnits(goods, r.baseUnit);
    // The cost field is shown only with cs_cs002 on and the right to see purchase prices.
    r.costVisible = gParams.on(QStringLiteral("cs_cs002")) && gSession.canSeeJj;
    r.price = saleLineOpeningPrice(target.customer, goods, mode == TSaleLineMode::BasketAdd);
    r.unit = r.baseUnit;
    r.cost = getCostPrice(goods, target.date);

    std::optional<QSqlQuery> row;
    // Entry and pending lines are read from jxc_lsxssp and a basket modify from jxc_tempspxf. A
    // basket add reads no row and keeps the opening price.
    if (mode == TSaleLineMode::Entry || mode == TSaleLineMode::Pending)
        row = selectRows(QStringLiteral("select ls_dj,ls_dzl,ls_sl,t_ph,dw_name,t_lh,t_khdh,ls_cbj2 from jxc_lsxssp where id=?"),
                         {rowId});
    else if (mode == TSaleLineMode::BasketModify)
        row = selectRows(QStringLiteral("select ts_dj,ts_dzl,ts_sl,t_ph,dw_name,t_lh,t_khdh,ts_cbj2 from jxc_tempspxf where id=?"),
                         {rowId});
    if (row && row->next()) {
        r.price = row->value(0).toDouble();
        r.discount = row->value(1).toDouble();
        r.qty = row->value(2).toDouble();
        r.remark = row->value(3).toString();
        const QString unit = row->value(4).toString();
        // An empty stored unit keeps the base unit.
        if (!unit.isEmpty())
            r.unit = unit;
        r.partNo = row->value(5).toString();
        r.orderNo = row->value(6).toString();
        // A hidden cost keeps the current cost price rather than the stored one.
        if (r.costVisible)
            r.cost = row->value(7).toDouble();
    }
    r.amount = saleLineAmount(r.price, r.qty, r.discount);
    return r;
}

void openSaleHistory(const QString& goods, const QString& customer, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_XsLs"));
    // Only audited sales (ls_status=1) are listed.
    QString sql = QStringLiteral("select b.ls_xsrq,a.*,c.kh_name from jxc_lsxssp a,jxc_lsxsd b,jxc_khxx c where b.ls_status=1 "
                                 "and a.gl_djh=b.gl_djh and b.kh_sn=c.kh_sn and a.g_sn=?");
    SqlArgs args{goods};
    // Limited to the customer unless cs_activate is off. The 20 newest lines are shown.
    if (!textParamOff(QStringLiteral("cs_activate"))) {
        sql += QStringLiteral(" and b.kh_sn=?");
        args << customer;
    }
    openQuery(q, sql + QStringLiteral(" order by a.gl_djh desc,a.id desc limit 20"), args);
}

// Inside a line dialog's write: a pending line whose sale was audited or deleted meanwhile, an
// entry line that is a saved sale's: refused; done otherwise.
static TDocOutcome checkSaleLineTarget(TSaleLineMode mode, qint64 rowId)
{
    // Basket rows belong to the operator, so they get no target check.
    if (mode != TSaleLineMode::Entry && mode != TSaleLineMode::Pending)
        return TDocOutcome::done();
    return checkLineWrite(K(), rowId, mode == TSaleLineMode::Pending);
}

TDocOutcome saveSaleLine(TSaleLineMode mode, qint64 rowId, const TSaleLineInput& in)
{
    // These checks may ask questions, so they run before the transaction is opened.
    const TDocOutcome checked =
        checkSaleLine({in.goods, in.unit, in.price, in.discount, in.qty, in.stockShown, in.cost});
    if (!checked.ok)
        return checked;
    double price = in.price;
    double discount = in.discount;
    // A price of 0 with a typed amount derives the price and drops the discount. checkSaleLine has
    // already ensured a quantity above 0. Example: amount 30 and quantity 4 give price 7.5.
    if (price == 0 && in.amount > 0) {
        discount = 1;
        price = in.amount / in.qty;
    }
    const double p = roundMoney(price);
    const QString unit = in.unit.isEmpty() ? goodsBaseUnit(in.goods) : in.unit;
    const QString barcode = getUnitBarcode(in.goods, unit);
    const double k = fzdwOn() ? getUnitFactor(in.goods, unit) : 1;
    // c is the cost per chosen unit, while ls_cbj2 and ts_cbj2 keep the base cost. Example: cost 2
    // and factor 6 give 12, and 3 units give a cost amount of 36.
    const double c = k * in.cost;
    const double costAmount = amountByTotals(c * in.qty);
    // The amount is stored as the dialog computed or typed it; it is not derived again from price,
    // quantity and discount.
    const double amount = in.amount;
    const QString remark = safeText(in.remark.trimmed());
    const QString partNo = safeText(in.partNo.trimmed());
    const QString orderNo = safeText(in.orderNo.trimmed());

    TransactionGuard tx;
    // Checked again inside the transaction, so a pending sale audited or deleted after the dialog
    // opened refuses the write.
    if (const TDocOutcome checked = checkSaleLineTarget(mode, rowId); !checked.ok)
        return checked;
    QString id = QString::number(rowId);
    switch (mode) {
    case TSaleLineMode::Entry:
    case TSaleLineMode::Pending:
        // t_zp is cleared, so a line that was a gift loses its marker.
        execSql(QStringLiteral("update jxc_lsxssp set ls_dj=?,ls_sl=?,ls_zje=?,ls_dzl=?,t_ph=?,t_zp='',ls_zsl=?,g_zhxs=?,"
                               "dw_name=?,g_sptm=?,ls_cbj2=?,ls_cbj=?,ls_zcb=?,t_lh=?,t_khdh=? where id=?"),
                {p, in.qty, amount, discount, remark, k * in.qty, k, unit, barcode, in.cost, c, costAmount, partNo, orderNo,
                 rowId});
        if (mode == TSaleLineMode::Pending)
            takeOverPendingLine(rowId);
        break;
    case TSaleLineMode::BasketAdd:
        // The remark goes into both ts_note and t_ph.
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,t_ph,a_name,t_zp,ts_zsl,g_zhxs,"
                               "dw_name,g_sptm,ts_cbj2,ts_cbj,ts_zcb,t_lh,t_khdh) values (?,?,?,?,?,?,?,?,'',?,?,?,?,?,?,?,?,?)"),
                {in.goods, p, in.qty, amount, discount, remark, remark, gSession.a_name, k * in.qty, k, unit, barcode, in.cost,
                 c, costAmount, partNo, orderNo});
        id = QString::number(lastInsertId());
        break;
    case TSaleLineMode::BasketModify:
        execSql(QStringLiteral("update jxc_tempspxf set ts_dj=?,ts_sl=?,ts_zje=?,ts_dzl=?,ts_note=?,t_ph=?,t_zp='',ts_zsl=?,"
                               "g_zhxs=?,dw_name=?,g_sptm=?,ts_cbj2=?,ts_cbj=?,ts_zcb=?,t_lh=?,t_khdh=? where id=?"),
                {p, in.qty, amount, discount, remark, remark, k * in.qty, k, unit, barcode, in.cost, c, costAmount, partNo,
                 orderNo, rowId});
        break;
    }
    tx.commit();
    return TDocOutcome::done(id);
}

// ---- Gift lines -----------------------------------------------------------------------------------

TGiftLineInit giftLineInit(TSaleLineMode mode, const QString& goods, qint64 rowId)
{
    TGiftLineInit r;
    const TLineGoods p = lineDialogGoods(goods);
    if (!p.found)
        return r;
    setLineDialogGoods(r, p);
    std::optional<QSqlQuery> row;
    // Same reading rules as saleLineInit, without price or unit: a basket add reads no row.
    if (mode == TSaleLineMode::Entry || mode == TSaleLineMode::Pending)
        row = selectRows(QStringLiteral("select ls_sl,t_ph,t_lh,t_khdh from jxc_lsxssp where id=?"), {rowId});
    else if (mode == TSaleLineMode::BasketModify)
        row = selectRows(QStringLiteral("select ts_sl,t_ph,t_lh,t_khdh from jxc_tempspxf where id=?"), {rowId});
    if (row && row->next()) {
        r.qty = row->value(0).toDouble();
        r.remark = row->value(1).toString();
        r.partNo = row->value(2).toString();
        r.orderNo = row->value(3).toString();
    }
    return r;
}

void openGiftHistory(const QString& goods, const QString& customer, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_XsLs"));
    // Unlike the sale history, pending sales are included, and the 10 newest lines by id are
    // shown.
    QString sql = QStringLiteral("select b.ls_xsrq,a.* from jxc_lsxssp a,jxc_lsxsd b where a.gl_djh=b.gl_djh and a.g_sn=?");
    SqlArgs args{goods};
    if (!textParamOff(QStringLiteral("cs_activate"))) {
        sql += QStringLiteral(" and b.kh_sn=?");
        args << customer;
    }
    openQuery(q, sql + QStringLiteral(" order by a.id desc limit 10"), args);
}

TDocOutcome saveGiftLine(TSaleLineMode mode, qint64 rowId, const TSaleTarget& target, const TGiftLineInput& in)
{
    // Short stock is only asked about, whatever cs_kc says.
    if (in.qty <= 0)
        return TDocOutcome::refused(QStringLiteral("数量不能为0或负数，重新输入！"));
    if (in.qty > in.stockShown && !askYesNoDestructive(QStringLiteral("库存数量小于赠送数量，赠送后将产生负库存，继续赠送吗?")))
        return TDocOutcome::stopped();
    // A gift always uses the base unit, and in the basket its factor is 1.
    const QString unit = goodsBaseUnit(in.goods);
    const QString barcode = getUnitBarcode(in.goods, unit);
    // A gift has price 0 and amount 0, but it keeps the cost at the target date, so its cost still
    // counts.
    const double w = getCostPrice(in.goods, target.date);
    const double costAmount = amountByTotals(w * in.qty);
    const QString remark = safeText(in.remark.trimmed());
    const QString partNo = safeText(in.partNo.trimmed());
    const QString orderNo = safeText(in.orderNo.trimmed());

    TransactionGuard tx;
    if (const TDocOutcome checked = checkSaleLineTarget(mode, rowId); !checked.ok)
        return checked;
    QString id = QString::number(rowId);
    switch (mode) {
    case TSaleLineMode::Entry:
    case TSaleLineMode::Pending:
        execSql(QStringLiteral("update jxc_lsxssp set ls_dj=0,ls_sl=?,ls_zje=0,ls_dzl=1,t_ph=?,t_zp=?,ls_zsl=?,ls_cbj=?,ls_zcb=?,"
                               "ls_cbj2=?,t_lh=?,t_khdh=? where id=?"),
                {in.qty, remark, kGift, in.qty, w, costAmount, w, partNo, orderNo, rowId});
        if (mode == TSaleLineMode::Pending)
            takeOverPendingLine(rowId);
        break;
    case TSaleLineMode::BasketAdd:
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,t_ph,a_name,t_zp,g_zhxs,ts_zsl,"
                               "dw_name,g_sptm,ts_cbj,ts_zcb,ts_cbj2,t_lh,t_khdh) values (?,0,?,0,1,?,?,?,?,1,?,?,?,?,?,?,?,?)"),
                {in.goods, in.qty, remark, remark, gSession.a_name, kGift, in.qty, unit, barcode, w, costAmount, w, partNo,
                 orderNo});
        id = QString::number(lastInsertId());
        break;
    case TSaleLineMode::BasketModify:
        execSql(QStringLiteral("update jxc_tempspxf set ts_dj=0,ts_sl=?,ts_zje=0,ts_dzl=1,ts_note=?,t_ph=?,t_zp=?,ts_zsl=?,"
                               "ts_cbj=?,ts_zcb=?,ts_cbj2=?,t_lh=?,t_khdh=? where id=?"),
                {in.qty, remark, remark, kGift, in.qty, w, costAmount, w, partNo, orderNo, rowId});
        break;
    }
    tx.commit();
    return TDocOutcome::done(id);
}

// ---- Pickers -------------------------------------------------------------------------------------

namespace {

struct Statement
{
    QString sql;
    SqlArgs args;
};

Statement salePickerWhere(const TSalePickerFilter& f)
{
    // The same from-and-where fragment serves both the page and the count, so the two always
    // agree.
    Statement s;
    // As in the purchase picker: the plain list is read off the index (g_jy, g_xspl, g_sn) in
    // order; the unary plus keeps the planner on the better index of every other list.
    const bool plain = f.categoryCode.isEmpty() && !f.customerOnly && !f.giftsOnly && f.searchText.trimmed().isEmpty()
                       && f.sortField.isEmpty();
    s.sql = plain ? QStringLiteral(" from jxc_goods a where a.g_jy=0 and a.g_sn<>?")
                  : QStringLiteral(" from jxc_goods a where +a.g_jy=0 and a.g_sn<>?");
    // The pseudo goods is never offered.
    s.args << kPseudo;
    // Limits the list to goods the customer has on audited sales.
    if (f.customerOnly) {
        s.sql += QStringLiteral(" and a.g_sn in (select c.g_sn from jxc_lsxsd d,jxc_lsxssp c where d.kh_sn=? and d.ls_status=1 "
                                "and c.gl_djh=d.gl_djh)");
        s.args << f.customer;
    }
    if (f.giftsOnly)
        s.sql += QStringLiteral(" and a.g_iszp<>0");
    if (!f.categoryCode.isEmpty()) {
        s.sql += QStringLiteral(" and a.gc_sn=?");
        s.args << f.categoryCode;
    }
    // With cs_kc off, only goods with stock above 0 are listed.
    if (textParamOff(QStringLiteral("cs_kc")))
        s.sql += QStringLiteral(" and a.g_kc>0");
    appendGoodsSearch(s.sql, s.args, f.searchText.trimmed());
    return s;
}

QString salePickerOrder(const TSalePickerFilter& f)
{
    // Only these sort fields are mapped; both kc_sl and g_kc sort by a.g_kc.
    static const QHash<QString, QString> columns = {
        {QStringLiteral("g_sn"), QStringLiteral("a.g_sn")},         {QStringLiteral("g_name"), QStringLiteral("a.g_name")},
        {QStringLiteral("dw_name"), QStringLiteral("a.dw_name")},   {QStringLiteral("gg_name"), QStringLiteral("a.gg_name")},
        {QStringLiteral("color_name"), QStringLiteral("a.color_name")}, {QStringLiteral("g_sj"), QStringLiteral("a.g_sj")},
        {QStringLiteral("kc_sl"), QStringLiteral("a.g_kc")},        {QStringLiteral("g_kc"), QStringLiteral("a.g_kc")},
        {QStringLiteral("g_sptm"), QStringLiteral("a.g_sptm")},
    };
    return pickerOrderBy(columns, f.sortField, f.sortDescending,
                         QStringLiteral(" order by a.g_xspl desc,a.g_sn desc,a.id desc"));
}

void appendSaleBasketRow(const QString& goods, double qty, const TSaleTarget& target)
{
    const std::optional<TGoodsUnitCode> g = goodsUnitCode(goods);
    // An unknown goods adds nothing.
    if (!g)
        return;
    // A basket row starts with the customer's sale price, discount 1, factor 1, and the unit and
    // barcode from goodsUnitCode.
    const double price = getSalePrice(target.customer, goods).toDouble();
    const double c = getCostPrice(goods, target.date);
    execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_zp,t_ph,g_zhxs,ts_zsl,dw_name,"
                           "g_sptm,ts_cbj,ts_zcb,ts_cbj2) values (?,?,?,?,1,?,'','',1,?,?,?,?,?,?)"),
            {goods, price, qty, amountByTotals(qty * price), gSession.a_name, qty, g->unit, g->barcode, c,
             amountByTotals(qty * c), c});
}

} // namespace

QList<TSalePickerRow> salePickerGoodsPage(const TSalePickerFilter& f, int offset, int limit)
{
    const Statement s = salePickerWhere(f);
    // The lambda reads the two extra columns at positions 6 and 7, which depends on how many
    // columns the page selects before them.
    return readPickerPage<TSalePickerRow>(QStringLiteral(",a.g_sj,a.g_kc"), s.sql, s.args, salePickerOrder(f), offset,
                                          limit, [](const QSqlQuery& q, TSalePickerRow& r) {
                                              r.g_sj = q.value(6).toDouble();
                                              r.kc_sl = q.value(7).toDouble();
                                          });
}

int salePickerGoodsCount(const TSalePickerFilter& f)
{
    const Statement s = salePickerWhere(f);
    return getSqlValue(QStringLiteral("select count(*)") + s.sql, s.args).toInt();
}

bool salePickerAlreadyAdded(const QString& goods, const QString& targetNumber)
{
    // True when the operator's basket has the goods, or when the target number's lines of any
    // operator have it.
    return !getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=? and a_name=? limit 1"),
                        {goods, gSession.a_name})
                .isEmpty()
           || !getSqlValue(QStringLiteral("select g_sn from jxc_lsxssp where g_sn=? and gl_djh=? limit 1"),
                           {goods, targetNumber})
                   .isEmpty();
}

bool salePickerConfirmDuplicate(const QString& goods, const QString& targetNumber)
{
    if (!salePickerAlreadyAdded(goods, targetNumber))
        return true;
    return askYesNo(QStringLiteral("该商品已添加，需要重复添加吗？"));
}

TDocOutcome salePickerAddDirect(const QStringList& goodsList, double defaultQty, const TSaleTarget& target,
                                const QString& targetNumber)
{
    // A batch the shared check refuses stops before any question is asked.
    if (const TDocOutcome batch = checkPickerBatch(goodsList.size(), defaultQty); !batch.ok)
        return batch;
    // The first answer to each question holds for the rest of the batch; the questions are all
    // asked before the rows are written.
    std::optional<bool> duplicates;
    std::optional<bool> shortStock;
    QStringList chosen;
    for (const QString& goods : goodsList) {
        // After a Yes, no further duplicate test runs. chosen catches goods listed twice in the
        // same batch.
        if (!(duplicates && *duplicates) && (chosen.contains(goods) || salePickerAlreadyAdded(goods, targetNumber))) {
            if (!duplicates)
                duplicates = askYesNo(QStringLiteral("该商品已添加，需要重复添加吗？"));
            if (!*duplicates)
                continue;
        }
        const double stock = getSqlDouble(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {goods});
        // The test is stock below 1, whatever defaultQty is. With cs_kc off, the message shows
        // once and every short goods is skipped.
        if (stock < 1) {
            if (!shortStock) {
                if (textParamOff(QStringLiteral("cs_kc"))) {
                    showMsg(QStringLiteral("库存数量小于销售数量，不能销售！"), kTitleInfo);
                    shortStock = false;
                } else {
                    shortStock = askYesNoDestructive(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?"));
                }
            }
            if (!*shortStock)
                continue;
        }
        chosen << goods;
    }
    // Rows are written only after all questions have been answered.
    TransactionGuard tx;
    for (const QString& goods : chosen)
        appendSaleBasketRow(goods, defaultQty, target);
    tx.commit();
    // The value is the number of rows written.
    return TDocOutcome::done(QString::number(chosen.size()));
}

TDocOutcome giftPickerCheck(const QString& goods)
{
    // A gift goods already in the operator's basket is refused outright; there is no question.
    if (!getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=? and a_name=? limit 1"), {goods, gSession.a_name})
             .isEmpty())
        return TDocOutcome::refused(QStringLiteral("该商品已加入，不能重复加入！"));
    const double stock = getSqlDouble(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {goods});
    if (stock <= 0 && textParamOff(QStringLiteral("cs_kc")))
        return TDocOutcome::refused(QStringLiteral("库存为零不能销售！"));
    return TDocOutcome::done(goods);
}

TDocOutcome giftPickerAddDirect(const QString& goods, const TSaleTarget& target)
{
    QSqlQuery g = selectRows(QStringLiteral("select dw_name,g_sptm,g_kc from jxc_goods where g_sn=?"), {goods});
    if (!g.next())
        return TDocOutcome::stopped();
    const QString unit = g.value(0).toString();
    const QString barcode = g.value(1).toString();
    const double stock = g.value(2).toDouble();
    g.finish();
    // Stock below 1 is refused with cs_kc off and asked about otherwise.
    if (stock < 1) {
        if (textParamOff(QStringLiteral("cs_kc")))
            return TDocOutcome::refused(QStringLiteral("库存数量小于出库数量，不能出库！"));
        if (!askYesNoDestructive(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?")))
            return TDocOutcome::stopped();
    }
    const double c = getCostPrice(goods, target.date);
    // One unit at price 0 with amount 0, marked as a gift; c fills the unit cost, the cost amount
    // and ts_cbj2.
    execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_zp,t_ph,g_zhxs,ts_zsl,dw_name,"
                           "g_sptm,ts_cbj,ts_zcb,ts_cbj2) values (?,0,1,0,1,?,?,'',1,1,?,?,?,?,?)"),
            {goods, gSession.a_name, kGift, unit, barcode, c, c, c});
    return TDocOutcome::done(QString::number(lastInsertId()));
}

void setSaleBasketPrice(qint64 rowId, const QString& typed)
{
    const double p = typedGridPrice(typed);
    // The a_name condition keeps an operator from changing another operator's basket row.
    execSql(QStringLiteral("update jxc_tempspxf set ts_dj=?,ts_zje=round(?*ts_sl*ts_dzl+0.000000001,?) where id=? and a_name=?"),
            {p, p, amountDecimals(), rowId, gSession.a_name});
}

void setSaleBasketQty(qint64 rowId, const QString& typed)
{
    const double q = typedGridQty(typed);
    // ts_zsl is the quantity in base units. Example: quantity 3 with a factor of 12 gives 36.
    const double f = rowUnitFactor(QStringLiteral("jxc_tempspxf"), rowId);
    execSql(QStringLiteral("update jxc_tempspxf set ts_sl=?,ts_zsl=?,ts_zcb=round(ts_cbj*?+0.000000001,?),"
                           "ts_zje=round(ts_dj*?*ts_dzl+0.000000001,?) where id=? and a_name=?"),
            {q, q * f, q, amountDecimals(), q, amountDecimals(), rowId, gSession.a_name});
}

void setSaleBasketDiscount(qint64 rowId, const QString& typed)
{
    const double r = typedGridDiscount(typed);
    execSql(QStringLiteral("update jxc_tempspxf set ts_dzl=?,ts_zje=round(ts_dj*ts_sl*?+0.000000001,?) where id=? and a_name=?"),
            {r, r, amountDecimals(), rowId, gSession.a_name});
}

TDocOutcome commitSaleBasket(TEntryDoc* entry, const QString& pendingNumber)
{
    // Each basket row is copied with ts_zje into both ls_zje and ls_zhje. The number is claimed
    // first and the pending amount is recomputed afterwards through the two callbacks.
    return commitBasketRows(entry, pendingNumber,
                            QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,g_sn,a_name,ls_dzl,ls_zhje,t_ph,"
                                           "t_zp,g_zhxs,ls_zsl,dw_name,g_sptm,ls_cbj,ls_zcb,g_tmbz,t_lh,t_khdh,ls_cbj2) select ?,"
                                           "ts_dj,ts_sl,ts_zje,g_sn,a_name,ts_dzl,ts_zje,t_ph,t_zp,g_zhxs,ts_zsl,dw_name,g_sptm,"
                                           "ts_cbj,ts_zcb,'',t_lh,t_khdh,ts_cbj2 from jxc_tempspxf where a_name=? order by id"),
                            &claimSaleLines, &updateSaleCheckShdjYfje);
}

// ---- In-place edits ------------------------------------------------------------------------------

TDocOutcome setSaleLinePrice(qint64 lineId, const QString& typed, bool pending)
{
    const double p = typedGridPrice(typed);
    // pending says whether the line belongs to a pending sale, which selects the check
    // editGridLine runs.
    return editGridLine(K(), lineId, pending,
                        QStringLiteral("update jxc_lsxssp set ls_dj=?,ls_zje=round(?*ls_sl*ls_dzl+0.000000001,?) "
                                       "where id=?"),
                        {p, p, amountDecimals(), lineId}, &updateSaleCheckShdjYfje);
}

TDocOutcome setSaleLineQty(qint64 lineId, const QString& typed, bool pending)
{
    const double q = typedGridQty(typed);
    const double f = rowUnitFactor(QStringLiteral("jxc_lsxssp"), lineId);
    return editGridLine(K(), lineId, pending,
                        QStringLiteral("update jxc_lsxssp set ls_sl=?,ls_zsl=?,ls_zcb=round(ls_cbj*?+0.000000001,?),"
                                       "ls_zje=round(ls_dj*?*ls_dzl+0.000000001,?) where id=?"),
                        {q, q * f, q, amountDecimals(), q, amountDecimals(), lineId}, &updateSaleCheckShdjYfje);
}

TDocOutcome setSaleLineDiscount(qint64 lineId, const QString& typed)
{
    const double r = typedGridDiscount(typed);
    // Always passes false, so a discount is edited only on entry lines.
    return editGridLine(K(), lineId, false,
                        QStringLiteral("update jxc_lsxssp set ls_dzl=?,ls_zje=round(ls_dj*ls_sl*?+0.000000001,?) where id=?"),
                        {r, r, amountDecimals(), lineId}, &updateSaleCheckShdjYfje);
}

// ---- Save -------------------------------------------------------------------------------------------

TSaleSaveResult saveSale(TEntryDoc& doc, const TSaleSaveInput& in)
{
    TSaleSaveResult r;
    // Refuses an unsaveable entry, for example one with no customer chosen.
    r.outcome = checkEntrySaveable(K(), doc.number, in.customerName, QStringLiteral("请选择客户！"));
    if (!r.outcome.ok)
        return r;
    // Each question answered No below returns this stopped outcome.
    r.outcome = TDocOutcome::stopped();
    const double paid = amountByTotals(in.paid);
    // Settlement 1 puts the rest on the customer's balance, so the prepaid balance is checked
    // first.
    if (in.settlement == 1 && !confirmPrepaid(in.customer, saleEntryOwed(doc.number), paid))
        return r;
    const bool auditAtOnce = saveAuditsAtOnce();
    if (!confirmSaleSave(auditAtOnce, QStringLiteral("商品销售查询")))
        return r;

    const QString xsjgts = gParams.value(QStringLiteral("cs_xsjgts"));
    // An empty date text falls back to the document's date.
    const QString dateText = in.dateText.isEmpty() ? doc.date : in.dateText;
    r = writeSavedDocument(K(), doc, auditAtOnce, QStringLiteral("增加未审核销售单"), [&] {
        const QString from = doc.number;
        // The number is claimed again at save time, and a changed number takes its payment record
        // with it.
        if (claimNumberForSave(K(), doc))
            carryPayment(from, doc.number);
        const double owed = saleEntryOwed(doc.number);
        // With settlement 0 and cs_xsjgts "0", the header stores the paid amount as owed. Example:
        // owed 100 and paid 95 store 95.
        const double storedOwed = in.settlement == 0 && xsjgts == QLatin1String("0") ? paid : owed;
        // The header is written as pending (status 0). The note is cut to 200 characters and the
        // external number to 16.
        execSql(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,ls_note,a_name,ls_status,"
                               "ls_checker,ls_yhje,ls_th,ls_jsfs,gl_djh2) values (?,?,'',?,?,?,'',?,?,0,'',0,0,?,?)"),
                {doc.number, in.customer, dateText, storedOwed, paid, in.note.trimmed().left(200), gSession.a_name,
                 in.settlement, in.externalNumber.trimmed().left(16)});
        if (in.settlement == 0)
            applySalePaidDifference(doc.number, {.receivable = owed, .received = paid});
    });
    // The audit runs after the write; audited is true only when the audit posted.
    if (auditAtOnce)
        r.audited = auditPendingSale(doc.number) == AuditResult::Posted;
    return r;
}

bool confirmSaleSave(bool auditAtOnce, const QString& queryTab)
{
    return askYesNo(auditAtOnce ? QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“") + queryTab
                                      + QStringLiteral("”中取消审核！")
                                : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，"
                                                 "可以在“待审核\r\n\r\n单据”面板中，进行修改及审核操作！"));
}

// ---- Audit ------------------------------------------------------------------------------------------

bool confirmPrepaid(const QString& customer, double owed, double paid)
{
    // With cs_cs001 off, no check is made.
    if (!gParams.on(QStringLiteral("cs_cs001")))
        return true;
    // A negative customer balance is money paid in advance, so it is negated. Example: balance -50
    // gives a prepaid of 50. With owed 100 and paid 40, the 60 still due is more than 50, so the
    // question is asked.
    const double prepaid = -getBalanceAt(customer, QStringLiteral("kh"), QStringLiteral("0"), QStringLiteral("9999-12-31"))
                                .toDouble();
    if (prepaid >= owed - paid)
        return true;
    return askYesNo(QStringLiteral("该客户当前的预付款余额为：") + numberText(prepaid)
                    + QStringLiteral("，\r\n\r\n不足以支付本单的金额。\r\n\r\n继续保存吗？"));
}

AuditResult auditPendingSale(const QString& number)
{
    QSqlQuery h = selectRows(QStringLiteral("select ls_xsrq,kh_sn,ls_jsfs,ls_yfje,ls_sfje,ls_status from jxc_lsxsd where gl_djh=? "
                                            "order by ls_status desc,id limit 1"),
                             {number});
    // A missing header counts as no lines.
    if (!h.next())
        return AuditResult::NoLines;
    const QString date = dayOf(h.value(0).toString());
    const QString customer = h.value(1).toString();
    const QString mode = variantText(h.value(2));
    const double owed = h.value(3).toDouble();
    const double paid = h.value(4).toDouble();
    const bool audited = variantText(h.value(5)) == QLatin1String("1");
    h.finish();
    // The audit hook can refuse before any question is asked.
    if (!auditHookAllows(number, date))
        return AuditResult::Refused;
    if (getFirstId(QStringLiteral("jxc_lsxssp"), QStringLiteral("gl_djh"), number).isEmpty())
        return AuditResult::NoLines;
    TShortageConsent consent;
    // An already audited sale skips both questions.
    if (!audited) {
        if (!askStockShortageBefore(number, QStringLiteral("XS"), &consent))
            return AuditResult::Refused;
        if (mode == QLatin1String("1") && !confirmPrepaid(customer, owed, paid))
            return AuditResult::Refused;
    }
    // The consent given to the shortage question is passed into the audit. If new shortages
    // appear, the question is asked again and the audit reruns; Refused is the result when the
    // operator declines.
    return showAuditOutcome(askAgainOnNewShortage(number, QStringLiteral("XS"), consent, TAuditOutcome{AuditResult::Refused, {}},
                                                  [&] { return auditSale(number, consent); }));
}

TDocOutcome auditSaleList(const QStringList& numbers)
{
    return auditDocumentList(numbers, &auditPendingSale);
}

TDocAuditView saleAuditView(const QString& number)
{
    return settlingAuditView(K(), number);
}

TDocOutcome auditSaleWithSettlement(const QString& number, double paidTyped, int settlement, const QString& note)
{
    if (getFirstId(QStringLiteral("jxc_lsxssp"), QStringLiteral("gl_djh"), number).isEmpty())
        return TDocOutcome::stopped();
    const QString cleanNote = safeTextLite(note.trimmed()).left(200);
    struct Header
    {
        bool found = false;
        QString date, customer;
        double owed = 0;
        bool audited = false;
    };
    // Used once before the transaction and once inside it, so the values the write relies on are
    // current.
    const auto readHeader = [&number] {
        Header r;
        QSqlQuery h = selectRows(QStringLiteral("select ls_xsrq,kh_sn,ls_yfje,ls_status from jxc_lsxsd where gl_djh=? "
                                                "order by ls_status desc,id limit 1"),
                                 {number});
        if (h.next()) {
            r.found = true;
            r.date = dayOf(h.value(0).toString());
            r.customer = h.value(1).toString();
            r.owed = h.value(2).toDouble();
            r.audited = variantText(h.value(3)) == QLatin1String("1");
        }
        return r;
    };
    // The hook and the questions come before the transaction; inside it the document and its stock
    // are read again.
    Header before = readHeader();
    if (!before.found)
        return TDocOutcome::stopped();
    const QString hook = checkBeforeAudit(number, before.date);
    // Any text other than "ok" is the refusal shown.
    if (hook != QLatin1String("ok"))
        return TDocOutcome::refused(hook);
    const double paid = amountByTotals(paidTyped);
    TShortageConsent consent;
    if (!before.audited) {
        if (!askStockShortageBefore(number, QStringLiteral("XS"), &consent))
            return TDocOutcome::stopped();
        // The settlement chosen in the dialog decides whether the rest goes to the balance.
        if (settlement == 1 && !confirmPrepaid(before.customer, before.owed, paid))
            return TDocOutcome::stopped();
    }

    // inside the transaction the document and its stock are read again; a goods item that fell
    // short since the question is asked about before the audit runs again
    return askAgainOnNewShortage(number, QStringLiteral("XS"), consent, TDocOutcome::stopped(), [&]() -> TDocOutcome {
        std::optional<TransactionGuard> tx;
        tx.emplace();
        fixDuplicateDjh(number, QStringLiteral("XS"));
        const Header h = readHeader();
        if (!h.found)
            return TDocOutcome::stopped();
        // An already audited sale only has its pending header duplicates removed and reports
        // "already".
        if (h.audited) {
            execSql(QStringLiteral("delete from jxc_lsxsd where ls_status=0 and gl_djh=?"), {number});
            tx->commit();
            return TDocOutcome::done(QStringLiteral("already"));
        }
        // A shortage that arose after the question refuses the audit here.
        if (const QString shortage = stockShortageRefusal(number, QStringLiteral("XS"), consent); !shortage.isEmpty())
            return TDocOutcome::refused(shortage);
        const double storedOwed = h.owed;
        const bool spread = settlement == 0 && gParams.value(QStringLiteral("cs_xsjgts")) == QLatin1String("0");
        // Only the pending header is updated. ls_yhje is reset to 0, and ls_yfje becomes the paid
        // amount under the same rule saveSale uses.
        execSql(QStringLiteral("update jxc_lsxsd set ls_sfje=?,ls_yhje=0,ls_jsfs=?,ls_note=?,ls_yfje=? where gl_djh=? and "
                               "ls_status=0"),
                {paid, settlement, cleanNote, spread ? paid : storedOwed, number});
        if (settlement == 0)
            applySalePaidDifference(number, {.receivable = storedOwed, .received = paid});
        // The optional guard is handed over so that finishDialogAudit can end the transaction
        // itself.
        return finishDialogAudit(tx, K(), number);
    });
}

void updateSaleCheckShdjYfje(const QString& number)
{
    // The pending header's owed amount is recomputed under cs_xsje.
    updatePendingPayable(K(), number, QStringLiteral("cs_xsje"));
}

TDocOutcome deletePendingSaleLine(qint64 lineId)
{
    return deletePendingLineAndRecompute(K(), lineId, &updateSaleCheckShdjYfje);
}

// ---- Lists ------------------------------------------------------------------------------------------

void openSalePending(const QString& customerText, const QString& keyText, TSharedQuery* q)
{
    const QString c = customerSearchPattern(customerText);
    // The customer pattern fills three placeholders and the key text two.
    const QString k = typedContains(keyText);
    openKindPending(K(), partnerCodeMatch(K(), QStringLiteral("b")), QStringLiteral("a.gl_djh"), {c, c, c, k, k},
                    q ? q : F_DataModule()->query(QStringLiteral("Q_Shdj")));
}

void openSalePendingLines(const QString& number, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Shsp"));
    // Unlike the entry lines, these lines are not limited to the current operator.
    openQuery(q,
              QStringLiteral("select a.*,(b.g_name||coalesce(a.g_tmbz,'')||coalesce(a.t_zp,'')) as g_name,b.gg_name,b.color_name,"
                             "b.g_sccs,b.g_kc,b.g_bz from jxc_lsxssp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? "
                             "order by a.id"),
              {number});
}

QString pendingCustomerName(const QString& number)
{
    return kindPendingPartnerName(K(), number);
}

void openSaleDocList(const QString& from, const QString& to, const QString& customerText, TSharedQuery* q)
{
    const QString c = customerSearchPattern(customerText);
    openKindDocList(K(), QStringLiteral(",a.ck_sn"), QStringLiteral("'商品销售付款' as fktype"),
                    partnerCodeMatch(K(), QStringLiteral("b")), {from, endOfDayText(to), c, c, c},
                    q ? q : F_DataModule()->query(QStringLiteral("Q_KhDj")));
}

void openSaleSummary(const QString& from, const QString& to, const QString& customerText, TSharedQuery* q)
{
    const QString c = customerSearchPattern(customerText);
    openKindGoodsSummary(K(), QStringLiteral("d"), QStringLiteral("f"),
                         QStringLiteral("f.kh_sn=e.kh_sn and d.gl_djh=f.gl_djh and f.ls_status=1 and f.ls_xsrq>=? "
                                        "and f.ls_xsrq<=? and ")
                             + partnerCodeMatch(K(), QStringLiteral("e")),
                         QStringLiteral("id"), {from, endOfDayText(to), c, c, c},
                         q ? q : F_DataModule()->query(QStringLiteral("Q_GXsHZ")));
}

void openSaleDetail(const QString& from, const QString& to, const QString& customerText, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_GList2"));
    const QString c = customerSearchPattern(customerText);
    // lrl is profit as a percent of the amount, and 0 when the amount is 0. Example: gl_lr 20 and
    // gl_zje 80 give 25. For 'xs' rows the customer code is stored in ghs_sn.
    openQuery(q,
              QStringLiteral("select a.*,a.gl_lr as lr,case when a.gl_zje<>0 then a.gl_lr*100.00/a.gl_zje else 0 end as lrl,"
                             "c.kh_tele,c.kh_address from jxc_goodslist a,jxc_goods b,jxc_khxx c where a.g_sn=b.g_sn "
                             "and a.ghs_sn=c.kh_sn and a.gl_flag='xs' and a.gl_kdrq>=? and a.gl_kdrq<=? and %1 "
                             "order by a.gl_kdrq,a.id")
                  .arg(partnerCodeMatch(K(), QStringLiteral("c"))),
              {from, endOfDayText(to), c, c, c});
}

void openSaleGoodsRows(const QString& goods, const QString& from, const QString& to, const QString& customerText,
                       TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_GList"));
    const QString c = customerSearchPattern(customerText);
    openQuery(q,
              QStringLiteral("select a.*,b.kh_name from jxc_goodslist a,jxc_khxx b where a.ghs_sn=b.kh_sn and a.gl_flag='xs' "
                             "and a.g_sn=? and a.gl_kdrq>=? and a.gl_kdrq<=? and %1 order by a.id")
                  .arg(partnerCodeMatch(K(), QStringLiteral("b"))),
              {goods, from, endOfDayText(to), c, c, c});
}

void openCustomerPanel(bool descending, const QString& filter, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Khxx"));
    const QString p = sqlLikeContains(filter.trimmed());
    // Only customers that are not forbidden are listed, and the text is matched against six
    // columns. descending makes the order by id run newest first.
    openQuery(q,
              QStringLiteral("select a.*,b.kt_name as ktname from jxc_khxx a,jxc_khtype b where a.kt_sn=b.kt_sn and a.kh_forbid=0 "
                             "and (a.kh_name like ? escape '\\' or a.kh_jm like ? escape '\\' or a.kh_sn like ? escape '\\' "
                             "or a.kh_tele like ? escape '\\' or a.kh_lxr like ? escape '\\' or a.kh_address like ? escape '\\') "
                             "order by a.id")
                  + (descending ? QStringLiteral(" desc") : QString()),
              {p, p, p, p, p, p});
}

// ---- Whole-sale return ------------------------------------------------------------------------------

TDocOutcome handOverWholeSaleReturn(const QString& number)
{
    // An audited sale is passed to the sales return kind "XT".
    return handOverAuditedDocument(K(), number, *findDocKind(QStringLiteral("XT")));
}

// ---- Printing ---------------------------------------------------------------------------------------

void setEntryCustomerPrintVariables(QMap<QString, QString>& v, const QString& customerName, const QString& customer,
                                    bool withNote)
{
    v[QStringLiteral("khName")] = customerName.trimmed();
    QSqlQuery c = selectRows(QStringLiteral("select kh_lxr,kh_tele,kh_address,kh_note from jxc_khxx where kh_sn=?"), {customer});
    const bool found = c.next();
    // A customer code that is not found leaves these fields blank rather than stale.
    v[QStringLiteral("khLxr")] = found ? c.value(0).toString() : QString();
    v[QStringLiteral("khTele")] = found ? c.value(1).toString() : QString();
    v[QStringLiteral("khAddress")] = found ? c.value(2).toString() : QString();
    if (withNote)
        v[QStringLiteral("khNote")] = found ? c.value(3).toString() : QString();
}

TDocPrintJob salePrintJob(const QString& number, const TSaleWindowPrint* w)
{
    // The template depends on whether the operator may see sale prices. Without window figures,
    // the stored document's print is returned as it is.
    TDocPrintJob job = documentPrintJob(number, QStringLiteral("XS"), QStringLiteral("spxs"),
                                        gSession.canSeeSj ? QStringLiteral("spxs.fr3") : QStringLiteral("spxs4.fr3"), !w);
    if (!w)
        return job;
    QMap<QString, QString>& v = job.variables;
    setEntryCustomerPrintVariables(v, w->customerName, w->customer, true);
    setWindowPrintHeader(v, w->dateText, w->note);
    setWindowPrintFigures(v, w->externalNumber, w->owed, w->paid);
    setWindowPrintCapitals(v, w->owed, w->paid);
    // Only a sale whose rest goes to the customer's balance moves it, as in the stored sale's print.
    const double balance = getBalance(w->customer, QStringLiteral("kh")).toDouble();
    v[QStringLiteral("khqk")] = numberText(roundTotal(balance));
    // Example: a balance of 200 with owed 100 and paid 30 prints 270 for settlement 1, and 200
    // otherwise.
    v[QStringLiteral("ljqkje")] = numberText(roundTotal(w->settlement == 1 ? balance + w->owed - w->paid : balance));
    return job;
}

QMap<QString, QString> saleListPrintVariables(const QString& listTemplate, const QString& from, const QString& to,
                                              const QString& customerText)
{
    // Templates starting "spxsdsh" pass false to listPrintVariables. Templates starting "spxsdjb"
    // also get a title naming the customer or all customers.
    QMap<QString, QString> v = listPrintVariables(from, to, !listTemplate.startsWith(QStringLiteral("spxsdsh")));
    if (listTemplate.startsWith(QStringLiteral("spxsdjb"))) {
        const QString c = customerText.trimmed();
        v[QStringLiteral("bTitle")] = (c.isEmpty() ? QStringLiteral("所有客户") : c) + QStringLiteral("销售单据");
    }
    return v;
}

// ---- Excel import -----------------------------------------------------------------------------------

TDocOutcome stageSaleImport(const QList<QStringList>& dataRows, TLineImportRun* run)
{
    TLineImportRun counts;
    counts.read = dataRows.size();
    TransactionGuard tx;
    // The operator's staging rows are cleared first, so a run stages only this file's rows.
    clearTempspxf();
    PreparedSql lookup(QStringLiteral("select g_name,dw_name,g_sptm,g_pjjj from jxc_goods where g_sn=?"));
    PreparedSql insert(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,a_name,ts_zsl,"
                                      "g_zhxs,dw_name,g_sptm,ts_cbj,ts_zcb,t_ph) values (?,?,?,?,?,?,?,?,?,1,?,?,?,?,?)"));
    for (const QStringList& row : dataRows) {
        // A row with missing cells reads them as empty.
        const auto cell = [&row](int c) { return c < row.size() ? row.at(c).trimmed() : QString(); };
        const QString sn = cell(0), name = cell(1), priceText = cell(2), discountText = cell(3), qtyText = cell(4),
                      note = cell(5);
        QSqlQuery& g = lookup.exec({sn});
        const bool found = g.next();
        const QString storedName = found ? g.value(0).toString() : QString();
        const QString unit = found ? g.value(1).toString() : QString();
        const QString barcode = found ? g.value(2).toString() : QString();
        const double cost = found ? g.value(3).toDouble() : 0;
        g.finish();
        TImportRowCheck c = checkImportRow(found, storedName, name, qtyText);
        const double q = c.qty;
        // An empty price counts as 0, while an unreadable or negative price fails column 2.
        const std::optional<double> price = priceText.isEmpty() ? std::optional<double>(0) : parseTypedNumber(priceText);
        const double p = price.value_or(0);
        if (!price)
            c.fail(2, QStringLiteral("单价不是有效的数字"));
        else if (p < 0)
            c.fail(2, QStringLiteral("单价不能为负数"));
        const auto d = parseTypedNumber(discountText);
        // A missing, unreadable or 0 discount counts as 1. A negative one is kept as it is.
        const double discount = d && *d != 0 ? *d : 1;
        // ghs_sn holds the row's check mark as text and ts_note holds the check text. The cost
        // comes from g_pjjj, or 0 for an unknown goods.
        insert.exec({sn, p, q, amountByTotals(q * p * discount), discount, c.text, QString::number(c.mark), gSession.a_name, q,
                     unit, barcode, cost, amountByTotals(q * cost), note});
        if (c.mark == 2)
            ++counts.failed;
    }
    return finishImportStaging(tx, counts, run);
}

void openSaleImportStaging(TSharedQuery* q)
{
    openImportStagingRows(QStringLiteral("Q_XsImport"), q);
}

TDocOutcome commitSaleImport(TEntryDoc& doc, const TLineImportRun& run)
{
    // Only staged rows marked '0' or '1' are copied, so rows that failed with mark 2 stay out of
    // the entry.
    return commitImportRows(
        doc, run, &claimSaleLines,
        QStringLiteral("insert into jxc_lsxssp (gl_djh,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zhje,g_sn,a_name,t_zp,ls_zsl,g_zhxs,"
                       "dw_name,g_sptm,ls_cbj,ls_zcb,t_ph,g_tmbz,ls_cbj2) select ?,ts_dj,ts_sl,ts_zje,ts_dzl,ts_zje,g_sn,"
                       "a_name,'',ts_zsl,g_zhxs,dw_name,g_sptm,ts_cbj,ts_zcb,t_ph,'',ts_cbj from jxc_tempspxf "
                       "where ghs_sn in ('0','1') and a_name=? order by id"),
        {gSession.a_name});
}
