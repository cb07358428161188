/*
 * Handles the customer-return document ("XT") from start to finish. A whole audited sale handed
 * over by the sales window becomes return lines. Single lines go through the line dialog, or
 * through the picker's basket, which holds the operator's jxc_tempspxf rows until
 * commitReturnBasket moves them onto the return. Saving writes a jxc_xsthd header whose payable
 * and paid amounts are stored negated, then audits at once or leaves the return pending. The
 * audit, pending-line and list helpers shared by all document kinds are called with this kind's
 * descriptor, the return's date serving as the day the pre-audit hook is asked about.
 */
#include "core/documents/salesreturn.h"

#include "core/ledger/audit.h"
#include "core/common/capital.h"
#include "core/basicdata/goods.h"
#include "core/basicdata/goodspick.h"
#include "core/documents/inboundrules.h"
#include "core/documents/kindlists.h"
#include "core/ledger/ledger.h"
#include "core/basicdata/prices.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/common/rounding.h"
#include "core/documents/saleprice.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/ledger/stockcheck.h"
#include "core/common/text.h"

#include <optional>

namespace {

const TDocKind& K()
{
    return salesReturnKind();
}

// The goods code returnPickerGoods keeps out of the picker list.
const QString kPseudo = QStringLiteral("00000000");

} // namespace

const TDocKind& salesReturnKind()
{
    // The descriptor registered under "XT"; K() and every shared helper call in this file use it.
    return *findDocKind(QStringLiteral("XT"));
}

// ---- Whole-sale return -----------------------------------------------------------------------

TWholeSaleReturn takeOverWholeSaleReturn(TEntryDoc& doc)
{
    // Left with found false when nothing was handed over or the sale has no header; in both cases
    // nothing is written and gHandOff.returnDjh is left as it was.
    TWholeSaleReturn r;
    const QString sale = gHandOff.returnDjh;
    if (sale.isEmpty())
        return r;
    // Prefers the header with the highest ls_status, then the lowest id, so an audited header wins
    // over a pending one with the same number.
    QSqlQuery h = selectRows(QStringLiteral("select a.kh_sn,b.kh_name,a.ls_yfje,a.ls_sfje,a.ls_note from jxc_lsxsd a,jxc_khxx b "
                                            "where a.kh_sn=b.kh_sn and a.gl_djh=? order by a.ls_status desc,a.id limit 1"),
                             {sale});
    if (!h.next())
        return r;
    r.found = true;
    r.sale = sale;
    r.customer = h.value(0).toString();
    r.customerName = h.value(1).toString();
    r.owed = h.value(2).toDouble();
    r.paid = h.value(3).toDouble();
    r.note = h.value(4).toString();
    // Releases the header query before the transaction starts and the lines are copied.
    h.finish();
    TransactionGuard tx;
    claimNumberForLines(K(), doc);
    // the lines keep the sale's number: it is returned whole once
    r.lines = execSql(QStringLiteral("insert into jxc_xsthsp (gl_djh,th_dj,th_sl,th_zje,th_dzl,th_zhje,g_sn,a_name,g_xlh,t_ph,"
                                     "g_zhxs,th_zsl,dw_name,g_sptm,th_cbj,th_zcb,gl_djh2) select ?,ls_dj,ls_sl,ls_zje,ls_dzl,ls_zje,"
                                     "g_sn,?,g_xlh,t_ph,g_zhxs,ls_zsl,dw_name,g_sptm,ls_cbj,ls_zcb,gl_djh from jxc_lsxssp "
                                     "where gl_djh=? order by id"),
                      {doc.number, gSession.a_name, sale});
    tx.commit();
    // Cleared only after the copy is committed, so a second call finds nothing to take over and
    // cannot copy the lines twice.
    gHandOff.returnDjh.clear();
    return r;
}

double returnEntryPayable(const QString& number)
{
    // The amount due on the entry tab; saveSalesReturn stores it negated as th_yfje.
    return operatorLinesTotal(K(), number, false);
}

// ---- Return line dialog --------------------------------------------------------------------------

bool returnLineModeFromText(const QString& text, TReturnLineMode* mode)
{
    static const QHash<QString, TReturnLineMode> modes = {
        {QStringLiteral("xsth"), TReturnLineMode::Entry},
        {QStringLiteral("xsth_modish"), TReturnLineMode::Pending},
        {QStringLiteral("xsth_add"), TReturnLineMode::BasketAdd},
        {QStringLiteral("xsth_modi"), TReturnLineMode::BasketModify},
    };
    // Maps the four window texts to modes; any other text is left to lineModeFromText.
    return lineModeFromText(modes, text, mode);
}

TReturnLineInit returnLineInit(TReturnLineMode mode, const QString& goods, const QString& customer, qint64 rowId)
{
    // Stays at its defaults with found false when the goods are unknown.
    TReturnLineInit r;
    const TLineGoods p = lineDialogGoods(goods);
    if (!p.found)
        return r;
    setLineDialogGoods(r, p);
    r.units = lineDialogUnits(goods, r.baseUnit);
    r.unit = r.baseUnit;
    // The opening price: getSalePrice is used only for BasketAdd. BasketAdd keeps this price and
    // the default quantity, because no stored row is read for it.
    r.price = saleLineOpeningPrice(customer, goods, mode == TReturnLineMode::BasketAdd);
    std::optional<QSqlQuery> row;
    if (mode == TReturnLineMode::Entry || mode == TReturnLineMode::Pending)
        row = selectRows(QStringLiteral("select th_dj,th_sl,t_ph,dw_name from jxc_xsthsp where id=?"), {rowId});
    else if (mode == TReturnLineMode::BasketModify)
        row = selectRows(QStringLiteral("select ts_dj,ts_sl,t_ph,dw_name from jxc_tempspxf where id=?"), {rowId});
    // A stored line or basket row replaces the price and quantity, and its t_ph becomes the
    // remark. An empty stored unit keeps the base unit, and a row id that matches nothing keeps
    // the defaults.
    if (row && row->next()) {
        r.price = row->value(0).toDouble();
        r.qty = row->value(1).toDouble();
        r.remark = row->value(2).toString();
        const QString unit = row->value(3).toString();
        if (!unit.isEmpty())
            r.unit = unit;
    }
    return r;
}

TDocOutcome saveReturnLine(TReturnLineMode mode, qint64 rowId, const QString& date, const TReturnLineInput& in)
{
    if (in.qty <= 0)
        return TDocOutcome::refused(QStringLiteral("数量不能为0或负数，重新输入！"));
    // An empty unit means the base unit. Without cs_fzdw the factor k is 1, so the unit never
    // scales the base quantity or the cost.
    const QString unit = in.unit.isEmpty() ? goodsBaseUnit(in.goods) : in.unit;
    const QString barcode = getUnitBarcode(in.goods, unit);
    const double k = gParams.on(QStringLiteral("cs_fzdw")) ? getUnitFactor(in.goods, unit) : 1;
    // Cost per chosen unit on the given date. For example, a cost of 2.5 per base unit and a unit
    // with factor 12 give c = 30; a quantity of 3 then gives th_zsl 36 and a cost amount of 90.
    const double c = getCostPrice(in.goods, date) * k;
    const double p = roundMoney(in.price);
    const double amount = amountByTotals(p * in.qty);
    const double costAmount = amountByTotals(c * in.qty);
    const QString remark = safeText(in.remark.trimmed());

    TransactionGuard tx;
    // Entry and Pending lines are checked before any write. A refusal returns before commit, so
    // nothing is written.
    if (mode == TReturnLineMode::Pending || mode == TReturnLineMode::Entry)
        if (const TDocOutcome checked = checkLineWrite(K(), rowId, mode == TReturnLineMode::Pending); !checked.ok)
            return checked;
    QString id = QString::number(rowId);
    switch (mode) {
    case TReturnLineMode::Entry:
    case TReturnLineMode::Pending:
        // The discount is always written as 1; the amount is the rounded price times the quantity,
        // rounded to the totals decimals.
        execSql(QStringLiteral("update jxc_xsthsp set th_dj=?,th_sl=?,th_dzl=1,th_zje=?,t_ph=?,th_zsl=?,dw_name=?,g_sptm=?,"
                               "th_cbj=?,th_zcb=?,g_zhxs=? where id=?"),
                {p, in.qty, amount, remark, k * in.qty, unit, barcode, c, costAmount, k, rowId});
        if (mode == TReturnLineMode::Pending) {
            // A pending line moves to the current operator, and its return's header amounts are
            // recomputed from the lines.
            execSql(QStringLiteral("update jxc_xsthsp set a_name=? where id=?"), {gSession.a_name, rowId});
            updateReturnCheckShdjYfje(getSqlValue(QStringLiteral("select gl_djh from jxc_xsthsp where id=?"), {rowId}));
        }
        break;
    case TReturnLineMode::BasketAdd:
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_dzl,ts_zje,a_name,t_ph,ts_zsl,dw_name,g_sptm,ts_cbj,"
                               "ts_zcb,g_zhxs) values (?,?,?,1,?,?,?,?,?,?,?,?,?)"),
                {in.goods, p, in.qty, amount, gSession.a_name, remark, k * in.qty, unit, barcode, c, costAmount, k});
        // A new basket row reports its own id instead of rowId.
        id = QString::number(lastInsertId());
        break;
    case TReturnLineMode::BasketModify:
        execSql(QStringLiteral("update jxc_tempspxf set ts_dj=?,ts_sl=?,ts_dzl=1,ts_zje=?,t_ph=?,ts_zsl=?,dw_name=?,g_sptm=?,"
                               "ts_cbj=?,ts_zcb=?,g_zhxs=? where id=?"),
                {p, in.qty, amount, remark, k * in.qty, unit, barcode, c, costAmount, k, rowId});
        break;
    }
    tx.commit();
    return TDocOutcome::done(id);
}

// ---- Return goods picker -------------------------------------------------------------------------

QList<TSalePickerRow> returnPickerGoods(const QString& customer, const QString& categoryCode, const QString& searchText)
{
    QString sql = QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_sptm,a.g_sj,a.g_kc from jxc_goods a "
                                 "where a.g_jy=0 and a.g_sn<>?");
    SqlArgs args{kPseudo};
    // Unless cs_xt is off, only goods found on sales lines under any sales header of this customer
    // are listed, whatever the header's status.
    if (!textParamOff(QStringLiteral("cs_xt"))) {
        sql += QStringLiteral(" and a.g_sn in (select b.g_sn from jxc_lsxssp b,jxc_lsxsd c where b.gl_djh=c.gl_djh and c.kh_sn=?)");
        args << customer;
    }
    if (!categoryCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        args << categoryCode;
    }
    // The search text is trimmed and upper-cased before appendGoodsSearch builds the condition.
    appendGoodsSearch(sql, args, searchText.trimmed().toUpper());
    QSqlQuery q = selectRows(sql + QStringLiteral(" order by a.id"), args);
    QList<TSalePickerRow> rows;
    while (q.next()) {
        TSalePickerRow r;
        readPickerGoodsText(q, r);
        r.g_sj = q.value(6).toDouble();
        r.kc_sl = q.value(7).toDouble();
        rows << r;
    }
    return rows;
}

TDocOutcome returnPickerAddDirect(const QStringList& goodsList, const QString& customer, const QString& date)
{
    // All rows go in one transaction. Codes that goodsUnitCode does not know are skipped without a
    // message, and the returned count covers only the rows written.
    int added = 0;
    TransactionGuard tx;
    for (const QString& goods : goodsList) {
        const std::optional<TGoodsUnitCode> g = goodsUnitCode(goods);
        if (!g)
            continue;
        const double price = getSalePrice(customer, goods).toDouble();
        const double c = getCostPrice(goods, date);
        // Each row has quantity 1, discount 1, an empty remark and factor 1, in the base unit with
        // its barcode. No duplicate test is made, so a code listed twice gives two rows.
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph,ts_zsl,dw_name,g_sptm,ts_cbj,"
                               "ts_zcb,g_zhxs) values (?,?,1,?,1,?,'',1,?,?,?,?,1)"),
                {goods, price, amountByTotals(price), gSession.a_name, g->unit, g->barcode, c, amountByTotals(c)});
        ++added;
    }
    tx.commit();
    return TDocOutcome::done(QString::number(added));
}

TDocOutcome commitReturnBasket(TEntryDoc* entry, const QString& pendingNumber)
{
    // Copies the operator's basket rows in id order, with th_zhje taken from ts_zje. Entry returns
    // are renumbered by claimNumberForLines; pending returns get their header amounts recomputed
    // by updateReturnCheckShdjYfje.
    return commitBasketRows(entry, pendingNumber,
                            QStringLiteral("insert into jxc_xsthsp (gl_djh,th_dj,th_sl,th_zje,th_dzl,th_zhje,g_sn,a_name,g_xlh,"
                                           "t_ph,g_zhxs,th_zsl,dw_name,g_sptm,th_cbj,th_zcb) select ?,ts_dj,ts_sl,ts_zje,ts_dzl,"
                                           "ts_zje,g_sn,a_name,g_xlh,t_ph,g_zhxs,ts_zsl,dw_name,g_sptm,ts_cbj,ts_zcb "
                                           "from jxc_tempspxf where a_name=? order by id"),
                            [](TEntryDoc& d) { claimNumberForLines(K(), d); }, &updateReturnCheckShdjYfje);
}

// ---- Save -------------------------------------------------------------------------------------------

TReturnSaveResult saveSalesReturn(TEntryDoc& doc, const TReturnSaveInput& in)
{
    TReturnSaveResult r;
    r.outcome = checkEntrySaveable(K(), doc.number, in.customerName, QStringLiteral("请选择客户！"));
    if (!r.outcome.ok)
        return r;
    // From here on, answering No to the confirmation returns stopped rather than the saveable
    // check's outcome.
    r.outcome = TDocOutcome::stopped();
    const bool auditAtOnce = saveAuditsAtOnce();
    if (!confirmSaleSave(auditAtOnce, QStringLiteral("退货查询")))
        return r;
    const double paidBack = amountByTotals(in.paidBack);
    r = writeSavedDocument(K(), doc, auditAtOnce, QStringLiteral("增加未审核顾客退货单"), [&] {
        // A saved return with the number would be merged with this one at audit: move off it too.
        claimNumberForSave(K(), doc);
        // Read after the number is claimed, because the claim may move the lines to another
        // number.
        const double payable = returnEntryPayable(doc.number);
        // Amounts are stored negated, with settlement 1 and status 0. For example, a return worth
        // 100 with 80 paid back gives th_yfje −100 and th_sfje −80.
        execSql(QStringLiteral("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,th_xsrq,th_yfje,th_sfje,u_sn,th_note,a_name,th_status,"
                               "th_checker,th_qk,th_jsfs) values (?,?,'',?,?,?,'',?,?,0,'',0,1)"),
                {doc.number, in.customer, doc.date, -payable, -paidBack, in.note.trimmed().left(200), gSession.a_name});
    });
    if (auditAtOnce)
        r.audited = auditPendingSalesReturn(doc.number) == AuditResult::Posted;
    return r;
}

// ---- Audit ------------------------------------------------------------------------------------------

namespace {

// The day the audit hook is asked about: the return's date, the audited header first.
QString returnAuditDay(const QString& number)
{
    // left(10) keeps the "yyyy-MM-dd" part of a stored date and time; without a header the day is
    // empty.
    return getSqlValue(QStringLiteral("select th_xsrq from jxc_xsthd where gl_djh=? order by th_status desc,id limit 1"),
                       {number})
        .left(10);
}

} // namespace

AuditResult auditPendingSalesReturn(const QString& number)
{
    return auditPendingDocument(K(), number, returnAuditDay(number));
}

TDocOutcome auditSalesReturnList(const QStringList& numbers)
{
    // Each number goes through auditPendingSalesReturn in list order.
    return auditDocumentList(numbers, &auditPendingSalesReturn);
}

TDocAuditView salesReturnAuditView(const QString& number)
{
    return returnAuditView(K(), number);
}

TDocOutcome auditSalesReturnWithPaid(const QString& number, double paidBack, const QString& note)
{
    // A return without lines stops silently, before a transaction is opened.
    if (getFirstId(QStringLiteral("jxc_xsthsp"), QStringLiteral("gl_djh"), number).isEmpty())
        return TDocOutcome::stopped();
    std::optional<TransactionGuard> tx;
    // Kept in an optional so that finishDialogAudit can take over the transaction. A refusal from
    // the hook returns before that, so the header update never runs.
    tx.emplace();
    // Duplicate numbers are settled before the hook is asked and before the header is written.
    fixDuplicateDjh(number, QStringLiteral("XT"));
    const QString cleanNote = safeTextLite(note.trimmed()).left(200);
    const QString hook = checkBeforeAudit(number, returnAuditDay(number));
    if (hook != QLatin1String("ok"))
        return TDocOutcome::refused(hook);
    // Only the pending header takes the paid-back amount, rounded to the totals decimals and
    // negated, along with the cleaned note cut to 200 characters.
    execSql(QStringLiteral("update jxc_xsthd set th_sfje=?,th_note=? where gl_djh=? and th_status=0"),
            {-amountByTotals(paidBack), cleanNote, number});
    return finishDialogAudit(tx, K(), number);
}

void updateReturnCheckShdjYfje(const QString& number)
{
    // An empty number, such as from a line id that matched nothing, changes nothing.
    if (number.isEmpty())
        return;
    // The sum covers every line of the number, whatever the goods. For example, lines of 40 and 60
    // give z = 100, so th_yfje becomes −100.
    const double z = getSqlDouble(QStringLiteral("select sum(th_zje) from jxc_xsthsp where gl_djh=?"), {number});
    const QString mode = getSqlValue(QStringLiteral("select th_jsfs from jxc_xsthd where gl_djh=? order by id limit 1"), {number});
    // The settlement is read from the lowest-id header. In settlement 1 with cs_xsje on, the paid
    // amount the operator typed stays; otherwise paid follows payable at −z. Only pending headers
    // change.
    if (mode == QLatin1String("1") && gParams.on(QStringLiteral("cs_xsje")))
        execSql(QStringLiteral("update jxc_xsthd set th_yfje=? where gl_djh=? and th_status=0"), {-z, number});
    else
        execSql(QStringLiteral("update jxc_xsthd set th_yfje=?,th_sfje=? where gl_djh=? and th_status=0"), {-z, -z, number});
}

TDocOutcome deletePendingReturnLine(qint64 lineId)
{
    return deletePendingLineAndRecompute(K(), lineId, &updateReturnCheckShdjYfje);
}

// ---- Lists ------------------------------------------------------------------------------------------

void openReturnPending(const QString& customerText, const QString& keyText, TSharedQuery* q)
{
    const QString c = sqlLikeContains(safeText(customerText.trimmed()));
    const QString k = sqlLikeContains(safeText(keyText.trimmed()));
    // The customer pattern is bound three times and the key pattern twice, in that order; the list
    // is sorted by date, number and id.
    openKindPending(K(), partnerNameMatch(K(), QStringLiteral("b")), QStringLiteral("a.th_xsrq,a.gl_djh,a.id"),
                    {c, c, c, k, k}, q ? q : F_DataModule()->query(QStringLiteral("Q_Shdj")));
}

void openReturnPendingLines(const QString& number, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Shsp"));
    // An inner join with jxc_goods, so a line whose goods row is missing is not shown.
    openQuery(q,
              QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from jxc_xsthsp a,jxc_goods b "
                             "where a.g_sn=b.g_sn and a.gl_djh=? order by a.id"),
              {number});
}

void openReturnDocLines(const QString& number, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Xsth2"));
    // The aliases gl_dj, sl and zje give return lines the column names that the shared
    // document-line grid uses.
    openQuery(q,
              QStringLiteral("select a.*,a.th_dj as gl_dj,a.th_sl as sl,a.th_zje as zje,b.g_name,b.gg_name,b.color_name,b.g_sccs,"
                             "b.g_kc,b.g_bz from jxc_xsthsp a,jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? order by a.id"),
              {number});
}

void openReturnDocList(const QString& from, const QString& to, const QString& keyText, TSharedQuery* q)
{
    const QString k = sqlLikeContains(safeText(keyText.trimmed()));
    // endOfDayText extends the upper date to the end of that day, so returns dated on the last day
    // are included. The parameter order differs between these list queries and must follow each
    // one.
    openReturnKindDocList(K(), QStringLiteral("销售退货"), {k, k, k, from, endOfDayText(to)},
                          q ? q : F_DataModule()->query(QStringLiteral("Q_Xsthd")));
}

void openReturnSummary(const QString& from, const QString& to, const QString& keyText, TSharedQuery* q)
{
    const QString k = sqlLikeContains(safeText(keyText.trimmed()));
    openReturnKindGoodsSummary(K(), {from, endOfDayText(to), k, k, k},
                               q ? q : F_DataModule()->query(QStringLiteral("Q_GoodsKhHZ")));
}

void openReturnGoodsRows(const QString& goods, const QString& from, const QString& to, const QString& keyText,
                         TSharedQuery* q)
{
    const QString k = sqlLikeContains(safeText(keyText.trimmed()));
    openReturnLedgerRows(K(), true, {goods, k, k, from, endOfDayText(to)},
                         q ? q : F_DataModule()->query(QStringLiteral("Q_GoodsXsth")));
}

void openReturnDetail(const QString& from, const QString& to, const QString& keyText, TSharedQuery* q)
{
    const QString k = sqlLikeContains(safeText(keyText.trimmed()));
    openReturnLedgerRows(K(), false, {k, k, from, endOfDayText(to)},
                         q ? q : F_DataModule()->query(QStringLiteral("Q_GoodsList")));
}

QMap<QString, QString> returnListPrintVariables(const QString& listTemplate, const QString& from, const QString& to)
{
    // The flag is passed true for every list template except those whose name begins with
    // "xsthdsh".
    return listPrintVariables(from, to, !listTemplate.startsWith(QStringLiteral("xsthdsh")));
}

// ---- Printing ---------------------------------------------------------------------------------------

TDocPrintJob salesReturnPrintJob(const QString& number, const TSalesReturnWindowPrint* w)
{
    // xsth.fr3 is used only with the sale-price right. Without a window the job prints the stored
    // return and is returned unchanged.
    TDocPrintJob job = documentPrintJob(number, QStringLiteral("XT"), QStringLiteral("xsth"),
                                        gSession.canSeeSj ? QStringLiteral("xsth.fr3") : QStringLiteral("xsth4.fr3"), !w);
    if (!w)
        return job;
    QMap<QString, QString>& v = job.variables;
    // With a window, the variables come from the unsaved entry tab (customer without note, date,
    // note, payable and paid-back capitals), replacing the stored values.
    setEntryCustomerPrintVariables(v, w->customerName, w->customer, false);
    setWindowPrintHeader(v, w->date, w->note);
    setWindowPrintCapitals(v, w->payable, w->paidBack);
    return job;
}
