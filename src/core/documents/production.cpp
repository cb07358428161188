/*
 * Production receipts and returns: the department panel, barcode and dialog entry of lines, the
 * goods picker's basket, saving a pending header into jxc_scrkd, the audit that posts lines into
 * jxc_goodslist and updates jxc_goods, the pending and query lists, the change of date, department
 * and note, and the print jobs. Lines are written first in jxc_scrksp under a provisional or
 * pending number, tagged with the current operator (gSession.a_name). saveProduction then writes
 * the header with sc_status 0, and auditProduction posts it. Every change to a pending document's
 * lines is followed by updateProductionPendingAmounts, which keeps the header's amounts equal to
 * its lines.
 */
#include "core/documents/production.h"

#include "core/ledger/audit.h"
#include "core/ledger/codes.h"
#include "core/documents/docparams.h"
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

#include <QDate>
#include <optional>

namespace {

// Goods number left out of the pending amounts summed by updateProductionPendingAmounts.
const QString kPseudo = QStringLiteral("00000000");

QString todayText()
{
    // Written as the check date (gl_chkrq) of the ledger rows that postProduction inserts.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

const TDocKind& productionKind(bool isReturn)
{
    // "ST" selects the return descriptor and "SC" the receipt one; both kinds share the jxc_scrkd
    // and jxc_scrksp tables.
    return *findDocKind(isReturn ? QStringLiteral("ST") : QStringLiteral("SC"));
}

bool isProductionReturnNumber(const QString& number)
{
    // Only the first two characters count, in any case: "st0012" is a return. A number shorter
    // than two characters is never one.
    return number.left(2).toUpper() == QLatin1String("ST");
}

// ---- Department panel ------------------------------------------------------------------------

void openProductionDepartments(const QString& filterText, TSharedQuery* q)
{
    // With no query passed, the shared Q_Dept2 query is reopened.
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Dept2"));
    // The same pattern is bound to both placeholders, so the name and the code are matched against
    // the same text.
    const QString p = typedContains(filterText);
    openQuery(q,
              QStringLiteral("select * from jxc_dept where de_name like ? escape '\\' or de_sn like ? escape '\\' order by id"),
              {p, p});
}

TDepartment defaultDepartment()
{
    // Ordering by id with limit 1 gives the department with the lowest id.
    QSqlQuery q = selectRows(QStringLiteral("select id,de_sn,de_name from jxc_dept order by id limit 1"));
    if (!q.next())
        return {};
    return {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
}

// ---- Entry tab -------------------------------------------------------------------------------

TDocOutcome scanProductionBarcode(TEntryDoc& doc, const QString& scanned)
{
    const QString code = scannedCode(scanned);
    const TDocOutcome found = goodsForScan(code);
    // A failed lookup's outcome, refusal text included, is passed back unchanged.
    if (!found.ok)
        return found;
    const QString goods = found.value;

    // The defaults are the base unit, factor 1 and the goods' own g_pjjj. They stay in force
    // unless a unit barcode matches.
    QString unit = goodsBaseUnit(goods);
    double factor = 1;
    double price = getSqlDouble(QStringLiteral("select g_pjjj from jxc_goods where g_sn=?"), {goods});
    // With extra units on, a code registered to one of the goods' units in jxc_goodsdw replaces
    // the unit, factor and price, taking that unit's first row by id.
    if (fzdwOn()) {
        QSqlQuery u = selectRows(QStringLiteral("select dw_name,g_zhxs,g_pjjj from jxc_goodsdw where g_sn=? and g_sptm=? "
                                                "order by id limit 1"),
                                 {goods, code});
        if (u.next()) {
            unit = u.value(0).toString();
            factor = u.value(1).toDouble();
            price = u.value(2).toDouble();
        }
    }
    // Rounded once here, so both price sources reach the line at the money decimals.
    price = roundMoney(price);

    // Written with the receipt descriptor, sc_flag 1 and an empty t_ph, whatever kind the entry
    // document has.
    return writeScannedLine(productionKind(false), doc, {goods, code, unit, price, factor}, QStringLiteral("sc_flag,t_ph"),
                            {1, QString()});
}

double productionEntryTotal(const TDocKind& k, const QString& number)
{
    return operatorLinesTotal(k, number);
}

TDocOutcome deleteProductionEntryLine(const TDocKind& k, qint64 lineId)
{
    // Checked before the question, so a saved line is refused without asking.
    if (const QString saved = savedEntryLineRefusal(k, lineId); !saved.isEmpty())
        return TDocOutcome::refused(saved);
    if (!askYesNo(QStringLiteral("您确定要删除当前选中的产品吗！")))
        return TDocOutcome::stopped();
    TransactionGuard tx;
    // Checked again inside the transaction, because the line may have been saved while the
    // question was open.
    if (const QString saved = savedEntryLineRefusal(k, lineId); !saved.isEmpty())
        return TDocOutcome::refused(saved);
    // The goods and number are read before the delete, since the row is gone afterwards.
    QSqlQuery q = selectRows(QStringLiteral("select g_sn,gl_djh from %1 where id=?").arg(k.lines), {lineId});
    // A line deleted meanwhile ends as stopped, with no commit.
    if (!q.next())
        return TDocOutcome::stopped();
    const QString goods = q.value(0).toString();
    const QString number = q.value(1).toString();
    // The read is released before the deletes run on the same connection.
    q.finish();
    // This first delete goes by id alone, so the chosen line goes whichever operator it carries.
    execSql(QStringLiteral("delete from %1 where id=?").arg(k.lines), {lineId});
    // The operator's other lines of the goods go with it; another operator's lines under a shared
    // provisional number are not the operator's to delete.
    execSql(QStringLiteral("delete from %1 where g_sn=? and gl_djh=? and a_name=?").arg(k.lines),
            {goods, number, gSession.a_name});
    tx.commit();
    return TDocOutcome::done();
}

TProductionSaveResult saveProduction(const TDocKind& k, TEntryDoc& doc, const TProductionSaveInput& in)
{
    TProductionSaveResult r;
    // A document with no lines is refused before any question is asked.
    if (entryLineCount(k, doc.number) == 0) {
        r.outcome = TDocOutcome::refused(QStringLiteral("单据中没有业务发生，不能保存！"));
        return r;
    }
    // Both the shown name and the code must be set; a name typed without picking a department
    // leaves the code empty.
    if (in.deptName.trimmed().isEmpty() || in.dept.isEmpty()) {
        r.outcome = TDocOutcome::refused(QStringLiteral("请选择生产部门！"));
        return r;
    }
    // Whether the save also audits decides the text of the confirmation.
    const bool atOnce = auditAtSave();
    const QString question = saveQuestion(atOnce, QStringLiteral("生产入库查询"));
    // A declined question returns the default result, whose outcome was never set to refused.
    if (!askYesNo(question))
        return r;
    // k.flag is 1 for a receipt and -1 for a return, so a return whose lines total 120 stores -120
    // in sc_yfje and sc_sfje.
    const int sign = k.flag;
    const QString pendingLog = sign < 0 ? QStringLiteral("增加次品返工商品") : QStringLiteral("增加未审核生产入库单");
    // Inside the callback the number is claimed first. The total is then summed under that final
    // number, so it covers the lines that moved with the claim.
    r = writeSavedDocument(k, doc, atOnce, pendingLog, [&] {
        claimNumberForSave(k, doc);
        // The header carries the document's own lines: those of the operator under the number.
        const double total = productionEntryTotal(k, doc.number);
        // sc_status 0 marks the header pending, the value the pending list filters on. The note is
        // trimmed, passed through safeText and cut to 200 characters.
        execSql(QStringLiteral("insert into jxc_scrkd (gl_djh,ghs_sn,ck_sn,de_sn,u_sn,a_name,sc_flag,sc_rq,sc_note,sc_yfje,"
                               "sc_sfje,sc_status,sc_checker) values (?,'','',?,'',?,?,?,?,?,?,0,'')"),
                {doc.number, in.dept, gSession.a_name, sign, doc.date, safeText(in.note.trimmed()).left(200), sign * total,
                 sign * total});
    });
    // The audit runs after the save's own write has finished. r.audited is true only when the
    // audit reports Posted.
    if (atOnce) {
        const AuditResult a = auditProduction(doc.number);
        r.audited = a == AuditResult::Posted;
    }
    return r;
}

// ---- Line dialog -------------------------------------------------------------------------------


QString productionLineCaption(const QString& newGoods)
{
    // Any other value yields an empty caption.
    if (newGoods == QLatin1String("sctk"))
        return QStringLiteral("生产退库商品设置");
    if (newGoods == QLatin1String("scrk"))
        return QStringLiteral("生产入库商品设置");
    return QString();
}

double productionUnitPrice(const QString& goods, const QString& unit)
{
    // An empty unit or the base unit reads the goods' own price. Any other unit reads the first
    // jxc_goodsdw row of that unit name by id.
    if (unit.isEmpty() || unit == goodsBaseUnit(goods))
        return getSqlDouble(QStringLiteral("select g_pjjj from jxc_goods where g_sn=?"), {goods});
    return getSqlDouble(QStringLiteral("select g_pjjj from jxc_goodsdw where g_sn=? and dw_name=? order by id limit 1"),
                        {goods, unit});
}

double productionLineAmount(double price, double qty)
{
    // Price 2.5 by quantity 3 gives 7.5 before amountByTotals applies the totals rounding.
    return amountByTotals(price * qty);
}

TProductionLineInit productionLineInit(TLineTarget mode, const QString& goods, qint64 rowId)
{
    // The opening price is always that of the base unit. The default quantity is 1 only for a new
    // basket row and 0 in every other mode.
    return lineDialogInit(mode, goods, QStringLiteral("jxc_scrksp"), QStringLiteral("sc"), rowId,
                          productionUnitPrice(goods, QString()), mode == TLineTarget::NewBasketRow ? 1 : 0);
}

TDocOutcome saveProductionLine(TLineTarget mode, qint64 rowId, const TProductionLineInput& in)
{
    // Checked before any lookup; zero and negative quantities both fail.
    if (in.qty <= 0)
        return TDocOutcome::refused(QStringLiteral("数量不能为0或负数，重新输入！"));
    // An empty unit resolves to the base unit, so the barcode and factor are looked up for a named
    // unit.
    const QString unit = in.unit.isEmpty() ? goodsBaseUnit(in.goods) : in.unit;
    const QString barcode = getUnitBarcode(in.goods, unit);
    // With extra units off, every unit counts as factor 1.
    const double factor = fzdwOn() ? getUnitFactor(in.goods, unit) : 1;
    // The amount is kept as the dialog sent it, not recomputed from price and quantity. The remark
    // is trimmed, made safe and cut to 64 characters.
    const TLineValues values{in.goods, roundMoney(in.price), in.qty, in.amount, safeText(in.remark.trimmed()).left(64),
                             factor, unit, barcode};
    TransactionGuard tx;
    // The target row is checked inside the transaction, so a row changed by someone else since the
    // dialog opened is refused before anything is written.
    if (const TDocOutcome checked = checkLineTarget(productionKind(false), mode, rowId); !checked.ok)
        return checked;
    const QString id = writeLineValues(mode, QStringLiteral("jxc_scrksp"), QStringLiteral("sc"), rowId, values);
    // For a pending document's line, its number is read back by rowId, and the header amounts are
    // recomputed in the same transaction.
    if (mode == TLineTarget::PendingLine)
        updateProductionPendingAmounts(getSqlValue(QStringLiteral("select gl_djh from jxc_scrksp where id=?"), {rowId}));
    tx.commit();
    return TDocOutcome::done(id);
}

// ---- Goods picker ------------------------------------------------------------------------------

TDocOutcome productionPickerAddDirect(const QStringList& goodsList)
{
    // The batch size is checked before the transaction starts.
    if (const TDocOutcome batch = checkPickerBatch(goodsList.size()); !batch.ok)
        return batch;
    int added = 0;
    TransactionGuard tx;
    for (const QString& goods : goodsList) {
        QSqlQuery g = selectRows(QStringLiteral("select g_pjjj,dw_name,g_sptm from jxc_goods where g_sn=?"), {goods});
        // Goods missing from jxc_goods are skipped and do not count in the result.
        if (!g.next())
            continue;
        const double price = roundMoney(g.value(0).toDouble());
        const QString unit = g.value(1).toString();
        const QString barcode = g.value(2).toString();
        // The read is released before the insert uses the connection.
        g.finish();
        // Each row has quantity 1 and factor 1 in the goods' base unit, so the amount is
        // amountByTotals(price) itself.
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,t_ph,g_zhxs,ts_zsl,dw_name,"
                               "g_sptm) values (?,?,1,?,1,?,'',1,1,?,?)"),
                {goods, price, amountByTotals(price), gSession.a_name, unit, barcode});
        ++added;
    }
    tx.commit();
    // The count is returned as text in the outcome's value.
    return TDocOutcome::done(QString::number(added));
}

TDocOutcome commitProductionBasket(const TDocKind& k, TEntryDoc* entry, const QString& pendingNumber)
{
    // The two column lists pair up by position, basket to line. k.flag is spliced in as a literal
    // where sc_flag goes, so basket rows become lines of sign 1 or -1.
    // updateProductionPendingAmounts is handed over for committing into a pending document.
    return commitBasketLines(k, entry, pendingNumber,
                             QStringLiteral("gl_djh,sc_dj,sc_sl,sc_zje,g_sn,a_name,sc_flag,t_ph,g_zhxs,sc_zsl,dw_name,g_sptm"),
                             QStringLiteral("ts_dj,ts_sl,ts_zje,g_sn,a_name,%1,t_ph,g_zhxs,ts_zsl,dw_name,g_sptm").arg(k.flag),
                             &updateProductionPendingAmounts);
}

// ---- Audit ------------------------------------------------------------------------------------------

namespace {

void postProduction(const QString& number, bool isReturn)
{
    // The header is marked audited here; its department code, note and date feed the ledger rows.
    const TPostingHeader header = markPendingHeaderAudited(productionKind(isReturn), number);
    const QString dept = header.partner;
    const QString note = header.note;
    const QString date = header.date;
    const QString today = todayText();
    const QString deptName = getSqlValue(QStringLiteral("select de_name from jxc_dept where de_sn=?"), {dept});
    // id2 copies each line's id, so every ledger row can carry its source line's id.
    execSql(QStringLiteral("update jxc_scrksp set id2=id where gl_djh=?"), {number});
    // The last ledger id before the insert lets newLedgerRows pick out exactly the rows inserted
    // below.
    const qint64 before = lastLedgerId();
    const int sign = isReturn ? -1 : 1;
    // The sign turns a return's quantities and amounts negative: a line with sc_zsl 5 gives gl_sl
    // -5. gl_dj is the price per base unit, so a box at 24 with factor 12 posts 2. The join means
    // lines whose goods are absent from jxc_goods get no ledger row.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gg_name,color_name,"
                           "gl_dj,gl_sl,gl_zje,gl_lr,a_name,ghs_sn,ghs_name,gl_sysl,gl_fdmc,gl_dqkc,gl_kc,gl_kczje,gl_sqsl,"
                           "gl_sqje,gl_note,gl_pjjj,gl_checker,gl_chkrq,t_ph,id2) "
                           "select ?,b.gl_djh,?,b.g_sn,d.g_name,d.g_jm,d.dw_name,d.gg_name,d.color_name,b.sc_dj/b.g_zhxs,"
                           "?*b.sc_zsl,?*b.sc_zje,0,b.a_name,?,?,b.sc_zsl,'',0,0,0,0,0,?,d.g_pjjj,?,?,b.t_ph,b.id2 "
                           "from jxc_scrksp b,jxc_goods d where b.gl_djh=? and b.g_sn=d.g_sn order by b.id"),
            {isReturn ? QStringLiteral("st") : QStringLiteral("sc"), date, sign, sign, dept, deptName, note,
             gSession.a_name, today, number});

    const std::vector<TNewLedgerRow> rows = newLedgerRows(number, before);
    // The statements are prepared once and reused for every ledger row.
    PreparedSql goodsRead(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn=?"));
    PreparedSql receiptUpdate(QStringLiteral("update jxc_goods set g_pjjj=?,g_kc=?,g_cgpl=coalesce(g_cgpl,0)+1,g_scjj=? "
                                             "where g_sn=?"));
    PreparedSql returnUpdate(QStringLiteral("update jxc_goods set g_pjjj=?,g_kc=?,g_cgpl=coalesce(g_cgpl,0)-1 where g_sn=?"));
    StockLedgerRecalc recalc;
    for (const TNewLedgerRow& r : rows) {
        QSqlQuery& g = goodsRead.exec({r.goods});
        if (g.next()) {
            const double kc = g.value(0).toDouble();
            const double pjjj = g.value(1).toDouble();
            g.finish();
            // r.qty carries the row's sign, so a return lowers the stock.
            const double stock = kc + r.qty;
            // The provisional average of the window's own formula (receipts at two decimals,
            // returns at the money decimals); the recompute that follows sets the final one.
            double average = r.price;
            // A stock of 10 at 2 plus a row of quantity 10 and amount 30 gives stock 20 and (20 +
            // 30) / 20 = 2.5. A stock of zero or less keeps the row's own price.
            if (stock > 0)
                average = isReturn ? roundTo((kc * pjjj + r.amount) / stock + 0.0000005, gParams.moneyDecimals())
                                   : roundTo((kc * pjjj + r.amount) / stock + 0.0005, 2);
            // A receipt also sets g_scjj to the row's price and raises g_cgpl by one; a return
            // lowers g_cgpl instead.
            if (isReturn)
                returnUpdate.exec({average, stock, r.goods});
            else
                receiptUpdate.exec({average, stock, r.price, r.goods});
        } else {
            // Goods with no jxc_goods row are left alone, but their ledger is still recomputed
            // below.
            g.finish();
        }
        // Each new ledger row is recomputed from itself onward.
        recalc.run(r.id, false);
    }
    // The count in the log is that of ledger rows written, one per line that joined its goods.
    writeLog((isReturn ? QStringLiteral("生产退库单") : QStringLiteral("生产入库单")) + number
             + QStringLiteral("通过审核，共") + QString::number(rows.size()) + QStringLiteral("种商品"));
}

} // namespace

AuditResult auditProduction(const QString& number)
{
    // The kind and prefix both come from the number itself, not from a stored flag.
    const bool isReturn = isProductionReturnNumber(number);
    const QString prefix = isReturn ? QStringLiteral("ST") : QStringLiteral("SC");
    // consent and asked live outside the retried callback, so a repeated run reuses the operator's
    // earlier answer and asks the first question at most once.
    TShortageConsent consent;
    bool asked = false;
    // a goods item that falls short after the question is asked about, and the audit runs again
    return askAgainOnNewShortage(number, prefix, consent, AuditResult::Refused, [&] {
        return auditInTransaction(
            productionKind(isReturn), number,
            [&] {
                // Another operator's pending document of the same number keeps its lines under a number
                // of its own instead of being posted here.
                fixDuplicateDjh(number, prefix);
                // Only returns take stock away, so receipts skip the shortage check.
                if (isReturn) {
                    if (const QString shortage = stockShortageRefusal(number, prefix, consent); !shortage.isEmpty())
                        throw LedgerRefusal(shortage);
                }
                postProduction(number, isReturn);
                return true;
            },
            // the shortage question is asked once before the transaction, checked again inside it
            [&] {
                // Receipts, and any run after the first, go ahead without asking.
                if (!isReturn || asked)
                    return true;
                asked = true;
                return askStockShortageBefore(number, prefix, &consent);
            });
    });
}

TDocOutcome auditProductionList(const QStringList& numbers)
{
    return auditEach(numbers, &auditProduction);
}

AuditResult auditProductionAsked(const QString& number)
{
    return auditSelectedAsked(number, &auditProduction);
}

void updateProductionPendingAmounts(const QString& number)
{
    // An empty number changes nothing.
    if (number.isEmpty())
        return;
    // Every operator's lines under the number are summed except the kPseudo goods.
    // saveProduction's total, by contrast, counts the operator's own lines.
    const double s =
        getSqlDouble(QStringLiteral("select sum(sc_zje) from jxc_scrksp where g_sn<>? and gl_djh=?"), {kPseudo, number});
    // The sign comes from the number's prefix: a return's lines summing to 80 store -80.
    const double v = isProductionReturnNumber(number) ? -s : s;
    // Only a pending header (sc_status 0) is updated; an audited one keeps its amounts.
    execSql(QStringLiteral("update jxc_scrkd set sc_yfje=?,sc_sfje=? where gl_djh=? and sc_status=0"), {v, v, number});
}

// ---- Lists ----------------------------------------------------------------------------------------

void openProductionPending(const TDocKind& k, const QString& keyText, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Scrkdwsh"));
    const QString key = typedContains(keyText);
    // The key is bound twice, once for the number and once for the note.
    openQuery(q,
              QStringLiteral("select a.*,e.de_name from jxc_scrkd a,jxc_dept e where a.de_sn=e.de_sn and a.sc_status=0 "
                             "and a.sc_flag=? and (a.gl_djh like ? escape '\\' or a.sc_note like ? escape '\\') "
                             "order by a.gl_djh"),
              {k.flag, key, key});
}

void openProductionPendingLines(const QString& number, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Scrkspwsh"));
    // The receipt descriptor serves both kinds, since receipts and returns share the line table.
    openDocumentLines(productionKind(false), number, q);
}

void openProductionDocList(const TDocKind& k, const QString& from, const QString& to, const QString& dept,
                           const QString& key, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Scrk11"));
    const bool isReturn = k.flag < 0;
    // The arguments follow the placeholders in order: the label selected as scnote, flag, from,
    // end of day of to, then key. deptNameClause appends its own after them, matching the clause
    // placed last in the text.
    SqlArgs args{isReturn ? QStringLiteral("退库单") : QStringLiteral("入库单"), k.flag, from, endOfDayText(to),
                 typedContains(key)};
    const QString clause = deptNameClause(QStringLiteral("c.de_name"), dept, args);
    // Lines of one document may be in different units: the total counts base units.
    const QString qty = QStringLiteral("sum(sc_flag*sc_zsl)");
    openQuery(q,
              QStringLiteral("select a.*,c.de_name,e.zsl,a.sc_sfje as zje,? as scnote from jxc_scrkd a,jxc_dept c,"
                             "(select gl_djh,%1 as zsl from jxc_scrksp group by gl_djh) e where a.de_sn=c.de_sn "
                             "and a.sc_status=1 and a.gl_djh=e.gl_djh and a.sc_flag=? and a.sc_rq>=? and a.sc_rq<=? "
                             "and a.gl_djh like ? escape '\\'%2 order by a.gl_djh desc")
                  .arg(qty, clause),
              args);
}

void openProductionDocLines(const QString& number, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Scrk12"));
    openDocumentLines(productionKind(false), number, q);
}

void openProductionSummary(const TDocKind& k, const QString& from, const QString& to, const QString& dept,
                           const QString& key, TSharedQuery* q)
{
    // A production line carries its own sign (sc_flag).
    openDeptKindGoodsSummary(k, QStringLiteral("m.sc_flag*"), from, to, dept, key,
                             q ? q : F_DataModule()->query(QStringLiteral("Q_Scrk21")));
}

void openProductionSummaryLines(const TDocKind& k, const QString& goods, const QString& deptCode, const QString& from,
                                const QString& to, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Scrk22"));
    SqlArgs args{k.flag, goods, from, endOfDayText(to)};
    QString clause;
    // The department filter and its argument are added last, matching where %1 sits in the text.
    if (!deptCode.isEmpty()) {
        clause = QStringLiteral(" and b.de_sn=?");
        args << deptCode;
    }
    openQuery(q,
              QStringLiteral("select a.*,b.sc_rq,b.sc_note,e.de_name,b.sc_checker,b.sc_chkrq,a.sc_flag*a.sc_zsl as scsl,"
                             "b.sc_sfje as sczje from jxc_scrksp a,jxc_scrkd b,jxc_dept e where a.gl_djh=b.gl_djh "
                             "and b.sc_flag=? and b.de_sn=e.de_sn and a.g_sn=? and b.sc_rq>=? and b.sc_rq<=?%1 order by a.id")
                  .arg(clause),
              args);
}

void openProductionDetail(const TDocKind& k, const QString& from, const QString& to, const QString& dept,
                          const QString& key, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Scrk3"));
    const bool isReturn = k.flag < 0;
    const QString kp = typedContains(key);
    // gl_flag "sc" or "st" matches what postProduction writes. The key pattern is bound to number,
    // name and short code.
    SqlArgs args{isReturn ? QStringLiteral("退库单") : QStringLiteral("入库单"),
                 isReturn ? QStringLiteral("st") : QStringLiteral("sc"), from, endOfDayText(to), kp, kp, kp};
    // The department is matched on ghs_name, the column that postProduction fills with the
    // department's name.
    const QString clause = deptNameClause(QStringLiteral("ghs_name"), dept, args);
    openQuery(q,
              QStringLiteral("select *,? as scnote from jxc_goodslist where gl_flag=? and gl_kdrq>=? and gl_kdrq<=? "
                             "and (g_sn like ? escape '\\' or g_name like ? escape '\\' or g_jm like ? escape '\\')%1 "
                             "order by id desc")
                  .arg(clause),
              args);
}

// ---- Change of date, department and note ---------------------------------------------------

namespace {

// The kind of a department's document (production receipts and returns, department issues and
// returns); nullptr for a number of another kind.
const TDocKind* modiKind(const QString& number)
{
    // Only kinds whose partner column is de_sn pass; any other or unknown prefix yields nullptr.
    const TDocKind* k = findDocKind(number.left(2).toUpper());
    return k && k->partnerColumn == QLatin1String("de_sn") ? k : nullptr;
}

} // namespace

TModiDateView modiDateView(const QString& number)
{
    TModiDateView v;
    const TDocKind* k = modiKind(number);
    if (!k)
        return v;
    // The left join keeps a header whose department no longer exists, with an empty name.
    QSqlQuery q = selectRows(QStringLiteral("select a.gl_djh,a.%1,a.de_sn,e.de_name,a.%2 from %3 a left join jxc_dept e "
                                            "on a.de_sn=e.de_sn where a.gl_djh=? order by a.id limit 1")
                                 .arg(k->dateColumn, k->noteColumn, k->header),
                             {number});
    if (!q.next())
        return v;
    v.found = true;
    v.number = q.value(0).toString();
    v.kind = v.number.left(2).toUpper();
    // Only the first ten characters are kept, dropping any time part.
    v.date = q.value(1).toString().left(10);
    v.deptCode = q.value(2).toString();
    v.deptName = q.value(3).toString();
    v.note = q.value(4).toString();
    return v;
}

QString modiDateNumber(const QString& oldNumber, const QString& oldDate, const QString& date)
{
    const TDocKind* k = modiKind(oldNumber);
    // An unchanged date, or an unknown kind, keeps the old number.
    if (!k || date == oldDate)
        return oldNumber;
    return getNewDjhByDate(k->lines, QStringLiteral("gl_djh"), k->prefix, date);
}

TDocOutcome saveModiDate(const QString& oldNumber, const QString& proposedNumber, const QString& date,
                         const QString& deptCode, const QString& note)
{
    const TDocKind* k = modiKind(oldNumber);
    if (!k)
        return TDocOutcome::refused(QStringLiteral("单据：%1 不是本系统的单据类型！").arg(oldNumber));
    if (deptCode.isEmpty())
        return TDocOutcome::refused(QStringLiteral("请选择部门！"));
    const QString& prefix = k->prefix;
    TransactionGuard tx;
    // The pending check runs inside the transaction, so a document audited or deleted since the
    // dialog opened is refused.
    if (const QString refusal = pendingDocumentRefusal(*k, oldNumber); !refusal.isEmpty())
        return pendingRefused(refusal);
    // The date is compared by its first ten characters, the same form modiDateView shows.
    const QString oldDate = firstHeaderDate(*k, oldNumber).left(10);
    QString n = proposedNumber.isEmpty() ? oldNumber : proposedNumber;
    // With the date unchanged, the proposed number is ignored and the old one kept.
    if (date != oldDate) {
        // The new number is tested against the headers too: a saved document of another day may
        // hold it without lines of another operator.
        if (isUsedByOtherOperator(k->lines, QStringLiteral("gl_djh"), n)
            || (n != oldNumber && existsValue(k->header, QStringLiteral("gl_djh"), n)))
            n = std::max(getNewDjhByDate(k->lines, QStringLiteral("gl_djh"), prefix, date),
                         getNewDjhByDate(k->header, QStringLiteral("gl_djh"), prefix, date));
    } else {
        n = oldNumber;
    }
    // Every header row under the old number is updated. The note is trimmed, made safe and cut to
    // 100 characters.
    execSql(QStringLiteral("update %1 set gl_djh=?,de_sn=?,%2=?,%3=? where gl_djh=?")
                .arg(k->header, k->dateColumn, k->noteColumn),
            {n, deptCode, date, safeText(note.trimmed()).left(100), oldNumber});
    // Lines move only when the number changed; this update moves every line under the old number.
    if (n != oldNumber)
        execSql(QStringLiteral("update %1 set gl_djh=? where gl_djh=?").arg(k->lines), {n, oldNumber});
    tx.commit();
    return TDocOutcome::done(n);
}

// ---- Printing ----------------------------------------------------------------------------------------

TDocPrintJob productionEntryPrintJob(const TDocKind& k, const QString& number, const QString& date,
                                     const QString& deptName, const QString& note)
{
    const bool isReturn = k.flag < 0;
    // The template follows k.flag: sctkd.fr3 for a return, scrkd.fr3 otherwise.
    return departmentEntryPrintJob(number, k.prefix, k.tag,
                                   isReturn ? QStringLiteral("sctkd.fr3") : QStringLiteral("scrkd.fr3"), date, deptName, note);
}

TDocPrintJob productionPrintJob(const QString& number)
{
    const bool isReturn = isProductionReturnNumber(number);
    // Receipts and returns alike take the "scrk" variables; only the prefix and template follow
    // the number.
    return documentPrintJob(number, isReturn ? QStringLiteral("ST") : QStringLiteral("SC"), QStringLiteral("scrk"),
                            isReturn ? QStringLiteral("sctkd.fr3") : QStringLiteral("scrkd.fr3"), true);
}
