/*
 * Implements the purchase return document (kind "CT"): the entry tab's supplier list, the takeover
 * of a whole receipt handed over from the purchase window, saving, the line dialog, the goods
 * picker and its basket, the audit paths, the pending and query lists, and printing. Most steps
 * call shared helpers that take the kind from K(), so these functions mainly supply the return
 * tables (jxc_thd header, jxc_thsp lines), column prefixes and messages. The header's payable and
 * received amounts are stored negated. The audit asks the stock-shortage question before its
 * transaction and checks the stock again inside it against that answer. The cs_kc, cs_fzdw, cs_ct
 * and cs_cgje parameters change the stock, unit, picker and amount rules.
 */
#include "core/documents/purchasereturn.h"

#include "core/ledger/audit.h"
#include "core/common/capital.h"
#include "core/ledger/codes.h"
#include "core/basicdata/goods.h"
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

#include <optional>

namespace {

// The return kind passed to every shared helper, looked up again on each call.
const TDocKind& K()
{
    return purchaseReturnKind();
}

// With cs_kc on, returning more than the stock asks for a negative stock instead of refusing; the
// picker then also lists goods without stock.
bool negativeStockAllowed()
{
    return isParamOn(gParams.value(QStringLiteral("cs_kc")));
}

// The line dialog and the picker use the same two texts, so both paths show the same wording.
const QString kShortRefused = QStringLiteral("库存数量小于退货数量，不能退货！");
const QString kShortAsked = QStringLiteral("库存数量小于退货数量，退货后将产生负库存，继续退货吗?");

} // namespace

const TDocKind& purchaseReturnKind()
{
    return *findDocKind(QStringLiteral("CT"));
}

// ---- Entry tab -------------------------------------------------------------------------------

void openReturnSuppliers(const QString& filterText, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Ghsxx"));
    // The trimmed filter becomes one contains pattern, bound once for each of the five searched
    // columns.
    const QString p = sqlLikeContains(filterText.trimmed());
    openQuery(q,
              QStringLiteral("select * from jxc_ghsxx where ghs_forbid=0 and (ghs_name like ? escape '\\' "
                             "or ghs_jm like ? escape '\\' or ghs_sn like ? escape '\\' or ghs_tele like ? escape '\\' "
                             "or ghs_address like ? escape '\\') order by id"),
              {p, p, p, p, p});
}

TReturnTakeover takeOverWholeReturn(TEntryDoc& doc)
{
    TReturnTakeover t;
    const QString receipt = gHandOff.returnDjh;
    gHandOff.returnDjh.clear();
    if (receipt.isEmpty())
        return t;
    // When header rows share the number, the descending status puts an audited header (status 1)
    // ahead of a pending one, then the lowest id.
    QSqlQuery q = selectRows(QStringLiteral("select a.j_yfje,a.j_sfje,a.j_note,a.ghs_sn,b.ghs_name from jxc_jhd a,jxc_ghsxx b "
                                            "where a.ghs_sn=b.ghs_sn and a.gl_djh=? order by a.j_status desc,a.id limit 1"),
                             {receipt});
    if (!q.next())
        return t;
    t.found = true;
    t.receipt = receipt;
    t.payable = q.value(0).toDouble();
    t.paid = q.value(1).toDouble();
    t.note = q.value(2).toString();
    t.supplier = q.value(3).toString();
    t.supplierName = q.value(4).toString();
    // The read is finished before the transaction starts.
    q.finish();
    TransactionGuard tx;
    // The number is claimed before the insert, so the copied lines go under the number the
    // document ends up with. Each line gets the current operator as a_name.
    claimNumberForLines(K(), doc);
    // the lines keep the receipt's number: it is returned whole once
    t.lines = execSql(QStringLiteral("insert into jxc_thsp (gl_djh,th_dj,th_sl,th_zje,g_sn,a_name,t_ph,g_zhxs,th_zsl,dw_name,"
                                     "g_sptm,gl_djh2) select ?,jh_dj,jh_sl,jh_zje,g_sn,?,t_ph,g_zhxs,jh_zsl,dw_name,g_sptm,gl_djh "
                                     "from jxc_jhsp where gl_djh=? order by id"),
                      {doc.number, gSession.a_name, receipt});
    tx.commit();
    return t;
}

double purchaseReturnEntryTotal(const QString& number)
{
    // The operator's lines of the number, summed and rounded to the totals decimals.
    return amountByTotals(operatorLinesTotal(K(), number));
}

TPurchaseReturnSaveResult savePurchaseReturn(TEntryDoc& doc, const TPurchaseReturnSaveInput& in)
{
    TPurchaseReturnSaveResult r;
    // An empty document is refused before an empty supplier; both checks come before any question.
    if (entryLineCount(K(), doc.number) == 0) {
        r.outcome = TDocOutcome::refused(QStringLiteral("单据中没有业务发生，不能保存！"));
        return r;
    }
    if (in.supplierName.trimmed().isEmpty()) {
        r.outcome = TDocOutcome::refused(QStringLiteral("请选择供货商！"));
        return r;
    }
    const bool atOnce = auditAtSave();
    const QString question = saveQuestion(atOnce, QStringLiteral("退货查询"));
    // A declined question returns r as it was, with nothing written.
    if (!askYesNo(question))
        return r;
    const double received = amountByTotals(in.received);
    r = writeSavedDocument(K(), doc, atOnce, QStringLiteral("增加未审核退货单"), [&] {
        claimNumberForSave(K(), doc);
        // The payable is summed after the number is claimed, because the claim can move the lines.
        // Lines of 120.5 with 100 received give th_yfje -120.5 and th_sfje -100.
        const double payable = purchaseReturnEntryTotal(doc.number);
        execSql(QStringLiteral("insert into jxc_thd (gl_djh,ghs_sn,ck_sn,th_thrq,th_yfje,th_sfje,u_sn,th_note,a_name,"
                               "th_status,th_checker,th_qk,th_jsfs) values (?,?,'',?,?,?,'',?,?,0,'',0,1)"),
                {doc.number, in.supplier, doc.date, -payable, -received, in.note.trimmed().left(200), gSession.a_name});
    });
    // The audit comes after the save has been written, so a hook refusal leaves the return saved
    // pending. audited is true only when the posting returns Posted.
    if (atOnce) {
        const QString hook = checkBeforeAudit(doc.number, doc.date);
        if (hook != QLatin1String("ok")) {
            r.outcome = TDocOutcome::refused(hook);
            return r;
        }
        r.audited = checkPurchaseReturn(doc.number) == AuditResult::Posted;
    }
    return r;
}

// ---- Line dialog -------------------------------------------------------------------------------


TPurchaseLineInit purchaseReturnLineInit(TLineTarget mode, const QString& goods, qint64 rowId)
{
    // The opening price follows purchasePriceOf for the goods' base unit.
    return lineDialogInit(mode, goods, QStringLiteral("jxc_thsp"), QStringLiteral("th"), rowId, purchasePriceOf(goods), 1);
}

QString pendingReturnSupplier(const QString& number)
{
    return getSqlValue(QStringLiteral("select ghs_sn from jxc_thd where gl_djh=? order by id limit 1"), {number});
}

TDocOutcome savePurchaseReturnLine(TLineTarget mode, qint64 rowId, const TReturnLineInput& in)
{
    // The quantity, stock and question checks all come before the transaction.
    if (in.qty <= 0)
        return TDocOutcome::refused(QStringLiteral("退货数量不能为0或负数！"));
    const QString unit = in.unit.isEmpty() ? goodsBaseUnit(in.goods) : in.unit;
    // Stock is compared in base units. With cs_fzdw on, 3 boxes of factor 12 make 36; against a
    // g_kc of 30 this is refused, or asked when cs_kc is on. With cs_fzdw off the factor is 1.
    const double factor = gParams.on(QStringLiteral("cs_fzdw")) ? getUnitFactor(in.goods, unit) : 1;
    const double stock = getSqlDouble(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {in.goods});
    if (in.qty * factor > stock) {
        if (!negativeStockAllowed())
            return TDocOutcome::refused(kShortRefused);
        if (!askYesNoDestructive(kShortAsked))
            return TDocOutcome::stopped();
    }
    // The price is rounded to the money decimals and the amount is price x quantity rounded to the
    // totals decimals. The remark is trimmed, cleaned and cut to 60 characters.
    const double price = roundMoney(in.price);
    const TLineValues values{in.goods, price, in.qty, amountByTotals(price * in.qty), safeText(in.remark.trimmed()).left(60),
                             factor, unit, getUnitBarcode(in.goods, unit)};
    TransactionGuard tx;
    // The target is checked inside the transaction, so a pending document audited or deleted since
    // the dialog opened is refused at write time.
    if (const TDocOutcome checked = checkLineTarget(K(), mode, rowId); !checked.ok)
        return checked;
    const QString id = writeLineValues(mode, QStringLiteral("jxc_thsp"), QStringLiteral("th"), rowId, values);
    // Recomputes the header of the document that owns line rowId.
    if (mode == TLineTarget::PendingLine)
        updateReturnPendingAmounts(getSqlValue(QStringLiteral("select gl_djh from jxc_thsp where id=?"), {rowId}));
    tx.commit();
    return TDocOutcome::done(id);
}

// ---- Goods picker ------------------------------------------------------------------------------

TGoodsPickFilter purchaseReturnPickFilter(const QString& supplier, const QString& categoryCode, const QString& searchText)
{
    TGoodsPickFilter f;
    f.categoryCode = categoryCode;
    f.searchText = searchText;
    // cs_ct limits the picker to goods already bought.
    f.inStockOnly = !negativeStockAllowed();
    f.boughtOnly = isParamOn(gParams.value(QStringLiteral("cs_ct")));
    f.supplier = supplier;
    return f;
}

TDocOutcome purchaseReturnPickerAdd(const QStringList& goodsList)
{
    // Picker rows follow the line dialog's stock rules and messages, priced by purchasePriceOf for
    // the base unit.
    return addBasketRowsTestingStock(goodsList, negativeStockAllowed(), kShortRefused, kShortAsked,
                                     [](const QString& goods) { return purchasePriceOf(goods); });
}

TDocOutcome commitPurchaseReturnBasket(TEntryDoc* entry, const QString& pendingNumber)
{
    // The target list starts with gl_djh, which the basket list lacks; the other columns pair by
    // position, ts_* to th_*.
    return commitBasketLines(K(), entry, pendingNumber,
                             QStringLiteral("gl_djh,th_dj,th_sl,th_zje,g_sn,a_name,t_ph,g_zhxs,th_zsl,dw_name,g_sptm"),
                             QStringLiteral("ts_dj,ts_sl,ts_zje,g_sn,a_name,t_ph,g_zhxs,ts_zsl,dw_name,g_sptm"),
                             &updateReturnPendingAmounts);
}

// ---- Audit ----------------------------------------------------------------------------------------

namespace {

enum class Ready
{
    Go,
    NoLines,
    Already,
    Stopped
};

// The steps before the posting: lines, duplicate numbers, an audit that happened meanwhile, and the
// shortage question (a Yes fills *consent). Inside a transaction (inTransaction) the shortage is
// not asked but checked again against the answer given before it; its refusal goes to *refusal.
Ready prepareReturnAudit(const QString& number, TShortageConsent* consent, bool inTransaction = false,
                         QString* refusal = nullptr)
{
    // A number without lines stops at once, before the duplicate fix or any question.
    if (getFirstId(QStringLiteral("jxc_thsp"), QStringLiteral("gl_djh"), number).isEmpty())
        return Ready::NoLines;
    fixDuplicateDjh(number, QStringLiteral("CT"));
    // If an audited header already exists, the pending header rows left under the same number are
    // deleted.
    if (!getSqlValue(QStringLiteral("select id from jxc_thd where gl_djh=? and th_status=1 limit 1"), {number}).isEmpty()) {
        execSql(QStringLiteral("delete from jxc_thd where th_status=0 and gl_djh=?"), {number});
        return Ready::Already;
    }
    // Inside a transaction the earlier consent is reused and no question is asked; a non-empty
    // refusal means Stopped.
    if (inTransaction) {
        *refusal = stockShortageRefusal(number, QStringLiteral("CT"), *consent);
        return refusal->isEmpty() ? Ready::Go : Ready::Stopped;
    }
    if (!askStockShortageBefore(number, QStringLiteral("CT"), consent))
        return Ready::Stopped;
    return Ready::Go;
}

} // namespace

AuditResult checkPurchaseReturn(const QString& number)
{
    TShortageConsent consent;
    // Stopped maps to Refused. askAgainOnNewShortage runs the posting with the consent given, and
    // Refused is the outcome it falls back on.
    switch (prepareReturnAudit(number, &consent)) {
    case Ready::NoLines:
        return AuditResult::NoLines;
    case Ready::Already:
        return AuditResult::AlreadyAudited;
    case Ready::Stopped:
        return AuditResult::Refused;
    case Ready::Go:
        break;
    }
    return showAuditOutcome(askAgainOnNewShortage(number, QStringLiteral("CT"), consent,
                                                  TAuditOutcome{AuditResult::Refused, {}},
                                                  [&] { return auditPurchaseReturn(number, consent); }));
}

TDocOutcome auditPurchaseReturnList(const QStringList& numbers)
{
    return auditEach(numbers, [](const QString& n) {
        // Each number is checked by the pre-audit hook with its first header date; a hook refusal
        // counts as Refused for that number.
        const QString date = firstHeaderDate(K(), n);
        return auditHookAllows(n, date) ? checkPurchaseReturn(n) : AuditResult::Refused;
    });
}

TDocAuditView purchaseReturnAuditView(const QString& number)
{
    return returnAuditView(K(), number);
}

TDocOutcome auditPurchaseReturnWithDialog(const QString& number, double received, const QString& note)
{
    // A return without lines stops silently, before the hook is asked.
    if (getFirstId(QStringLiteral("jxc_thsp"), QStringLiteral("gl_djh"), number).isEmpty())
        return TDocOutcome::stopped();
    const QString date = firstHeaderDate(K(), number);
    const QString hook = checkBeforeAudit(number, date);
    if (hook != QLatin1String("ok"))
        return TDocOutcome::refused(hook);
    // the shortage question comes before the transaction; inside it the stock is checked again
    TShortageConsent consent;
    // The question is skipped for an already audited return; inside the transaction that case
    // becomes Already.
    if (getSqlValue(QStringLiteral("select id from jxc_thd where gl_djh=? and th_status=1 limit 1"), {number}).isEmpty()
        && !askStockShortageBefore(number, QStringLiteral("CT"), &consent))
        return TDocOutcome::stopped();
    return askAgainOnNewShortage(number, QStringLiteral("CT"), consent, TDocOutcome::stopped(), [&]() -> TDocOutcome {
        // An optional guard, so finishDialogAudit can take over the transaction it is handed.
        std::optional<TransactionGuard> tx;
        tx.emplace();
        QString refusal;
        switch (prepareReturnAudit(number, &consent, true, &refusal)) {
        case Ready::NoLines:
            return TDocOutcome::stopped();
        case Ready::Stopped:
            return TDocOutcome::refused(refusal);
        case Ready::Already:
            // Committing keeps the deletion of leftover pending headers made by
            // prepareReturnAudit.
            tx->commit();
            return TDocOutcome::done(QStringLiteral("already"));
        case Ready::Go:
            break;
        }
        // The dialog's received amount (negated) and note (cut to 200) go onto the pending header
        // only, in the same transaction as the posting.
        execSql(QStringLiteral("update jxc_thd set th_sfje=?,th_note=? where gl_djh=? and th_status=0"),
                {-amountByTotals(received), safeTextLite(note.trimmed()).left(200), number});
        return finishDialogAudit(tx, K(), number);
    });
}

void updateReturnPendingAmounts(const QString& number)
{
    // An empty number, for example from a line id that matches no line, changes nothing.
    if (number.isEmpty())
        return;
    // Only pending headers change. With lines summing to 80, th_yfje becomes -80. With cs_cgje
    // off, th_sfje also becomes -80; with it on, the received amount is kept.
    const double x = amountByTotals(getSqlDouble(QStringLiteral("select sum(th_zje) from jxc_thsp where gl_djh=?"), {number}));
    if (isParamOn(gParams.value(QStringLiteral("cs_cgje"))))
        execSql(QStringLiteral("update jxc_thd set th_yfje=? where gl_djh=? and th_status=0"), {-x, number});
    else
        execSql(QStringLiteral("update jxc_thd set th_yfje=?,th_sfje=? where gl_djh=? and th_status=0"), {-x, -x, number});
}

// ---- Lists --------------------------------------------------------------------------------------------

void openPurchaseReturnPending(const QString& supplierText, const QString& keyText, TSharedQuery* q)
{
    const QString s = supplierSearchPattern(supplierText);
    const QString k = typedContains(keyText);
    // The supplier pattern is bound three times and the key twice, in the order the shared pending
    // query expects.
    openKindPending(K(), partnerNameMatch(K(), QStringLiteral("b")), QStringLiteral("a.gl_djh"), {s, s, s, k, k},
                    q ? q : F_DataModule()->query(QStringLiteral("Q_Shdj")));
}

namespace {

void openReturnLines(const QString& number, TSharedQuery* q)
{
    // The left join keeps lines whose goods row is gone; their goods columns come back empty.
    openQuery(q,
              QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from jxc_thsp a "
                             "left join jxc_goods b on a.g_sn=b.g_sn where a.gl_djh=? order by a.id"),
              {number});
}

} // namespace

void openPurchaseReturnPendingLines(const QString& number, TSharedQuery* q)
{
    openReturnLines(number, q ? q : F_DataModule()->query(QStringLiteral("Q_Shsp")));
}

void openPurchaseReturnDocList(const QString& from, const QString& to, const QString& key, TSharedQuery* q)
{
    const QString k = typedContains(key);
    // The end date is widened to the end of that day, so receipts from the whole last day are
    // listed.
    openReturnKindDocList(K(), QStringLiteral("采购退货"), {k, k, k, from, endOfDayText(to)},
                          q ? q : F_DataModule()->query(QStringLiteral("Q_Thd")));
}

void openPurchaseReturnDocLines(const QString& number, TSharedQuery* q)
{
    openReturnLines(number, q ? q : F_DataModule()->query(QStringLiteral("Q_Thsp2")));
}

void openPurchaseReturnSummary(const QString& from, const QString& to, const QString& key, TSharedQuery* q)
{
    const QString k = typedContains(key);
    openReturnKindGoodsSummary(K(), {from, endOfDayText(to), k, k, k},
                               q ? q : F_DataModule()->query(QStringLiteral("Q_GoodsHZ")));
}

void openPurchaseReturnGoodsRows(const QString& goods, const QString& from, const QString& to, const QString& key,
                                 TSharedQuery* q)
{
    const QString k = typedContains(key);
    // true selects the rows of one goods item; the detail list below passes false and has no goods
    // parameter.
    openReturnLedgerRows(K(), true, {goods, k, k, from, endOfDayText(to)},
                         q ? q : F_DataModule()->query(QStringLiteral("Q_GoodsListTh")));
}

void openPurchaseReturnDetail(const QString& from, const QString& to, const QString& key, TSharedQuery* q)
{
    const QString k = typedContains(key);
    openReturnLedgerRows(K(), false, {k, k, from, endOfDayText(to)},
                         q ? q : F_DataModule()->query(QStringLiteral("Q_GoodsList")));
}

// ---- Printing ------------------------------------------------------------------------------------------

TDocPrintJob purchaseReturnPrintJob(const QString& number, const TReturnWindowPrint* w)
{
    // Without a window the stored return is printed; with one, the tab's fields fill the variables
    // below.
    TDocPrintJob job = documentPrintJob(number, QStringLiteral("CT"), QStringLiteral("cgth"),
                                        gSession.canSeeJj ? QStringLiteral("cgth.fr3") : QStringLiteral("cgth2.fr3"), !w);
    if (!w)
        return job;
    QMap<QString, QString>& v = job.variables;
    QSqlQuery g = selectRows(QStringLiteral("select ghs_name,ghs_lxr,ghs_tele,ghs_address from jxc_ghsxx where ghs_sn=?"),
                             {w->supplier});
    const bool found = g.next();
    // When the supplier code is not found, the typed name is printed with empty contact, telephone
    // and address.
    v[QStringLiteral("ghsName")] = found ? g.value(0).toString() : w->supplierName.trimmed();
    v[QStringLiteral("ghsLxr")] = found ? g.value(1).toString() : QString();
    v[QStringLiteral("ghsTele")] = found ? g.value(2).toString() : QString();
    v[QStringLiteral("ghsAddress")] = found ? g.value(3).toString() : QString();
    g.finish();
    setWindowPrintHeader(v, w->date, w->note);
    setWindowPrintCapitals(v, w->payable, w->received);
    return job;
}
