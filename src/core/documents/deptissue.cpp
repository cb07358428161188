/*
 * Implements the department issue document: lines reach jxc_bmlysp under the entry number by
 * barcode scan, kit, line dialog, picker basket or Excel import, and are then saved and audited
 * into the stock ledger. Scan, dialog and picker compare the goods' stock with the quantity in
 * base units and, depending on cs_kc, refuse or ask before writing. Scan, picker and import price
 * a line at cost on the document's date; the kit uses the component's average cost; the dialog
 * keeps the typed price. Multi-row writes run inside a TransactionGuard and commit only once every
 * step has succeeded. Auditing asks about shortages first and then posts in one transaction. Lists
 * and print jobs mostly pass this kind's descriptor to the shared department-document helpers.
 */
#include "core/documents/deptissue.h"

#include "core/ledger/audit.h"
#include "core/ledger/codes.h"
#include "core/documents/docparams.h"
#include "core/documents/deptdocs.h"
#include "core/basicdata/goods.h"
#include "core/ledger/ledger.h"
#include "core/basicdata/prices.h"
#include "core/reports/printhelpers.h"
#include "core/documents/production.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/common/rounding.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "core/ledger/stockcheck.h"
#include "core/common/text.h"
#include "core/reports/inboundstats.h"

#include <QDate>
#include <optional>
#include <vector>

namespace {

// At audit, ledger rows carrying this goods number are skipped when stock is lowered and
// recalculated, but they still count in the logged number of goods.
const QString kPseudo = QStringLiteral("00000000");

} // namespace

// The pointer is dereferenced without a check, so the "LY" kind must be registered before any
// function here runs.
const TDocKind& deptIssueKind()
{
    return *findDocKind(QStringLiteral("LY"));
}

// ---- Entry tab -------------------------------------------------------------------------------

TDocOutcome scanDeptIssueBarcode(TEntryDoc& doc, const QString& scanned)
{
    // Only the part before the separator is looked up; the full code is still stored on the line
    // and passed to the extra-unit lookup.
    const QString code = scannedCode(scanned);
    const TDocOutcome found = goodsForScan(code);
    if (!found.ok)
        return found;
    const QString goods = found.value;

    QSqlQuery g = selectRows(QStringLiteral("select dw_name,g_kc from jxc_goods where g_sn=?"), {goods});
    QString unit;
    double stock = 0;
    // When the goods row is missing, the unit stays empty and the stock stays 0, so any factor of
    // 1 or more falls into the shortage branch below.
    if (g.next()) {
        unit = g.value(0).toString();
        stock = g.value(1).toDouble();
    }
    g.finish();
    double factor = 1;
    // Can replace the base unit and factor with those of the unit the barcode belongs to. For
    // example, a box barcode with factor 12 makes one scan take 12 base units.
    scannedExtraUnit(goods, code, &unit, &factor);
    // One scan takes `factor` base units. With stock 5 and factor 12, 5 < 12, so the scan is
    // refused when cs_kc is off, and asked otherwise.
    if (stock < factor) {
        if (textParamOff(QStringLiteral("cs_kc")))
            return TDocOutcome::refused(QStringLiteral("库存数量小于领用数量，不能出库！"));
        if (!askYesNoDestructive(QStringLiteral("库存数量小于领用数量，领用后将产生负库存，继续领用吗?")))
            return TDocOutcome::stopped();
    }
    // The cost is per base unit, so the line price is per scanned unit. For example, a cost of
    // 2.50 with factor 12 gives 30.00.
    const double price = factor * getCostPrice(goods, doc.date);

    // The extra columns mark the line as an issue (ly_flag 1) with an empty remark and an empty
    // source number.
    return writeScannedLine(deptIssueKind(), doc, {goods, code, unit, price, factor},
                            QStringLiteral("ly_flag,t_ph,gl_djh2"), {1, QString(), QString()});
}

TDocOutcome issueDeptKit(TEntryDoc& doc, const QString& kit, double qty)
{
    // An empty kit or a quantity of zero or less stops silently without writing anything.
    if (kit.isEmpty() || qty <= 0)
        return TDocOutcome::stopped();
    // Finds any component whose stock would fall below zero. For example, pl_sl 2 with qty 3 needs
    // 6, so a stock of 5 matches. This question is asked regardless of cs_kc.
    const bool short_ = !getSqlValue(QStringLiteral("select a.g_sn from jxc_goods a,jxc_plxx b where a.g_sn=b.pl_gsn "
                                                    "and b.g_sn=? and a.g_kc-b.pl_sl*?<0 limit 1"),
                                     {kit, qty})
                             .isEmpty();
    if (short_ && !askYesNoDestructive(QStringLiteral("配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?")))
        return TDocOutcome::stopped();
    const QString kitName = getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn=?"), {kit});
    const QString remark = kitName + QStringLiteral("：【数量：") + numberText(qty) + QStringLiteral("】  配料领用出库。");
    const int decimals = amountDecimals();

    // Claiming the number and inserting the lines share one transaction, so a failure leaves
    // neither a claimed number nor partial lines.
    TransactionGuard tx;
    claimNumberForLines(deptIssueKind(), doc);
    // One line per component, in component id order. Quantity is pl_sl×qty in base units (factor
    // 1). Price is the average cost rounded to money decimals. The amount uses the unrounded
    // average cost, so 1.2345×6 = 7.407 becomes 7.41, while 1.23×6 = 7.38.
    execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,g_zhxs,ly_zsl,dw_name,g_sptm,"
                           "t_ph,gl_djh2) select ?,c.pl_sl*?,round(b.g_pjjj+0.000000001,?),b.g_pjjj*c.pl_sl*?,c.pl_gsn,?,1,1,"
                           "c.pl_sl*?,b.dw_name,b.g_sptm,'','' from jxc_goods b,jxc_plxx c where b.g_sn=c.pl_gsn and c.g_sn=? "
                           "order by c.id"),
            {doc.number, qty, gParams.moneyDecimals(), qty, gSession.a_name, qty, kit});
    // Rounds to amount decimals every line the operator has under this number, including lines
    // entered earlier. The tiny addend pushes values such as 2.345, stored as 2.34499…, up to
    // 2.35.
    execSql(QStringLiteral("update jxc_bmlysp set ly_zje=round(ly_zje+0.000000001,?) where gl_djh=? and a_name=?"),
            {decimals, doc.number, gSession.a_name});
    tx.commit();
    return TDocOutcome::done(remark);
}

double deptIssueEntryTotal(const QString& number)
{
    return operatorLinesTotal(deptIssueKind(), number);
}

TDeptIssueSaveResult saveDeptIssue(TEntryDoc& doc, const TDeptIssueSaveInput& in)
{
    return saveDeptDocument(deptIssueKind(), doc, in, QStringLiteral("部门领用查询"), &auditDeptIssue);
}

// ---- Line dialog -------------------------------------------------------------------------------

TPurchaseLineInit deptIssueLineInit(TLineTarget target, const QString& goods, qint64 rowId, const QString& costDate)
{
    // The basket flag depends only on whether a new basket row is being opened; every other target
    // passes 0.
    TPurchaseLineInit r = lineDialogInit(target, goods, QStringLiteral("jxc_bmlysp"), QStringLiteral("ly"), rowId, 0,
                                         target == TLineTarget::NewBasketRow ? 1 : 0);
    // An issue goes out at the goods' cost on the document's date, whatever the line held.
    r.price = getCostPrice(goods, costDate);
    // The amount is recomputed from the replaced price, so it matches the cost shown rather than
    // the stored amount.
    r.amount = amountByTotals(r.price * r.qty);
    return r;
}

QString deptIssuePendingDate(const QString& number)
{
    // Keeps the first ten characters, the date part of a date-time text, for use as the cost date.
    return firstHeaderDate(deptIssueKind(), number).left(10);
}

TDocOutcome saveDeptIssueLine(TLineTarget target, qint64 rowId, const TDeptIssueLineInput& in)
{
    if (in.qty <= 0)
        return TDocOutcome::refused(QStringLiteral("数量不能为0或负数，重新输入！"));
    // An empty unit means the base unit. Its factor is read only when extra units are on;
    // otherwise quantities count as base units.
    const QString unit = in.unit.isEmpty() ? goodsBaseUnit(in.goods) : in.unit;
    const double factor = fzdwOn() ? getUnitFactor(in.goods, unit) : 1;
    const double stock = getSqlDouble(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {in.goods});
    // The stock check is in base units. For example, 3 boxes × factor 12 = 36 exceeds a stock of
    // 30.
    if (in.qty * factor > stock) {
        if (textParamOff(QStringLiteral("cs_kc")))
            return TDocOutcome::refused(QStringLiteral("库存数量小于销售数量，不能出库！"));
        if (!askYesNoDestructive(QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?")))
            return TDocOutcome::stopped();
    }
    // The remark is trimmed and made safe, then cut to 60 characters. The unit's own barcode is
    // stored with the line.
    const TLineValues values{in.goods,
                             in.price,
                             in.qty,
                             amountByTotals(in.price * in.qty),
                             safeText(in.remark.trimmed()).left(60),
                             factor,
                             unit,
                             getUnitBarcode(in.goods, unit)};
    TransactionGuard tx;
    // The target is checked inside the transaction. A refusal returns before the commit, so
    // nothing is kept.
    if (const TDocOutcome checked = checkLineTarget(deptIssueKind(), target, rowId); !checked.ok)
        return checked;
    const QString id = writeLineValues(target, QStringLiteral("jxc_bmlysp"), QStringLiteral("ly"), rowId, values);
    // The document number is read back from the row just written, so the pending header's total
    // includes the change.
    if (target == TLineTarget::PendingLine)
        updateDeptIssuePendingAmount(getSqlValue(QStringLiteral("select gl_djh from jxc_bmlysp where id=?"), {rowId}));
    tx.commit();
    return TDocOutcome::done(id);
}

// ---- Goods picker ------------------------------------------------------------------------------

TGoodsPickFilter deptIssuePickFilter(const QString& categoryCode, const QString& searchText)
{
    TGoodsPickFilter f;
    f.categoryCode = categoryCode;
    f.searchText = searchText;
    // When negative stock is not allowed, the picker lists only goods in stock.
    f.inStockOnly = textParamOff(QStringLiteral("cs_kc"));
    return f;
}

TDocOutcome deptIssuePickerAdd(const QStringList& goodsList, const QString& costDate)
{
    // A batch of over 300 goods is refused before any row is added.
    if (goodsList.size() > 300)
        return TDocOutcome::refused(QStringLiteral("批量添加不能超过300行！"));
    // The stock test is passed as "allowed to go negative" (the inverse of cs_kc off). The pricing
    // callback reads costDate by reference and is called within this call.
    return addBasketRowsTestingStock(goodsList, !textParamOff(QStringLiteral("cs_kc")),
                                     QStringLiteral("领用数量不能大于库存数量，重新输入！"),
                                     QStringLiteral("领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?"),
                                     [&costDate](const QString& goods) { return getCostPrice(goods, costDate); });
}

TDocOutcome commitDeptIssueBasket(TEntryDoc* entry, const QString& pendingNumber)
{
    // The source list lines up with the target list by position from ly_sl onward: ts_sl becomes
    // ly_sl, the literal 1 becomes ly_flag, and the empty text becomes gl_djh2. gl_djh has no
    // source expression here.
    return commitBasketLines(deptIssueKind(), entry, pendingNumber,
                             QStringLiteral("gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph,gl_djh2,g_zhxs,ly_zsl,dw_name,"
                                            "g_sptm"),
                             QStringLiteral("ts_sl,ts_dj,ts_zje,g_sn,a_name,1,t_ph,'',g_zhxs,ts_zsl,dw_name,g_sptm"),
                             &updateDeptIssuePendingAmount);
}

// ---- Excel import ------------------------------------------------------------------------------

TDocOutcome stageDeptIssueImport(const QList<QStringList>& dataRows, const QString& costDate, TLineImportRun* run)
{
    TLineImportRun counts;
    // `read` counts every data row passed in, including rows that fail.
    counts.read = dataRows.size();
    TransactionGuard tx;
    // Staging rows are cleared inside the same transaction, so a failed staging leaves the
    // previous staging untouched.
    clearTempspxf();
    PreparedSql lookup(QStringLiteral("select g_name,dw_name,g_sptm from jxc_goods where g_sn=?"));
    PreparedSql insert(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,ts_zsl,dw_name,g_sptm,"
                                      "ts_zhdj,g_zhxs,t_ph,ts_note,ghs_sn,g_xlh) values (?,?,?,?,1,?,?,?,?,1,1,?,?,?,'')"));
    for (const QStringList& row : dataRows) {
        // Missing trailing cells read as empty text instead of indexing past the row.
        const auto cell = [&row](int c) { return c < row.size() ? row.at(c).trimmed() : QString(); };
        const QString sn = cell(0), name = cell(1), qtyText = cell(2), remark = cell(3);
        QSqlQuery& g = lookup.exec({sn});
        const bool found = g.next();
        const QString storedName = found ? g.value(0).toString() : QString();
        const QString unit = found ? g.value(1).toString() : QString();
        const QString barcode = found ? g.value(2).toString() : QString();
        g.finish();
        // Mark 2 rows are priced at 0 and counted as failed. All other rows get the cost on
        // costDate.
        const TImportRowCheck c = checkImportRow(found, storedName, name, qtyText);
        const double cost = c.mark == 2 ? 0 : getCostPrice(sn, costDate);
        // The quantity fills both ts_sl and ts_zsl, because import quantities are in base units
        // (factor 1). The remark goes to t_ph, the check text to ts_note, and the mark to ghs_sn.
        insert.exec({sn, cost, c.qty, amountByTotals(cost * c.qty), gSession.a_name, c.qty, unit, barcode, remark.left(64), c.text,
                     QString::number(c.mark)});
        if (c.mark == 2)
            ++counts.failed;
    }
    return finishImportStaging(tx, counts, run);
}

void openDeptIssueImportStaging(TSharedQuery* q)
{
    openImportStagingRows(QStringLiteral("Q_JhImport"), q);
}

TDocOutcome commitDeptIssueImport(TEntryDoc& doc, const TLineImportRun& run)
{
    // Only staged rows marked 0 or 1 are moved. ts_zhdj, staged as 1, becomes the line's factor.
    TDocOutcome r = commitImportRows(
        doc, run, [](TEntryDoc& d) { claimNumberForLines(deptIssueKind(), d); },
        QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph,gl_djh2,g_zhxs,ly_zsl,"
                       "dw_name,g_sptm) select ?,ts_sl,ts_dj,ts_zje,g_sn,a_name,1,t_ph,'',ts_zhdj,ts_zsl,dw_name,g_sptm "
                       "from jxc_tempspxf where a_name=? and ghs_sn in ('0','1') order by id"),
        {gSession.a_name});
    // An issue takes the same goods twice: its summary has no line on repeated goods.
    if (r.ok)
        r.value = QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条")
                      .arg(run.read)
                      .arg(run.read - run.failed)
                      .arg(run.failed);
    return r;
}

// ---- Audit ------------------------------------------------------------------------------------------

namespace {

// One ledger row written by the current posting: its id for the recalculation, plus the goods and
// quantity used to lower stock.
struct NewRow
{
    qint64 id;
    QString goods;
    double qty;
};

void postDeptIssue(const QString& number)
{
    // The returned header carries the department, note and date that the ledger rows are written
    // with.
    const TPostingHeader header = markPendingHeaderAudited(deptIssueKind(), number);
    // Each line becomes an issue line of its own that returns and write-offs refer to. An issue audited
    // again after a cancel keeps what its audited returns and write-offs already took back.
    execSql(QStringLiteral("update jxc_bmlysp set id2=id,ly_qxsl=coalesce(ly_qxsl,0),ly_hhsl=coalesce(ly_hhsl,0) "
                           "where gl_djh=?"),
            {number});
    // Ledger row ids above `before` are exactly those written by this posting, and they are read
    // back below in id order.
    const qint64 before = writeDeptLedgerRows(deptIssueKind(), number, header);

    std::vector<NewRow> rows;
    {
        QSqlQuery q = selectRows(QStringLiteral("select id,g_sn,gl_sl from jxc_goodslist where gl_djh=? and id>? order by id"),
                                 {number, before});
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble()});
    }
    PreparedSql lower(QStringLiteral("update jxc_goods set g_kc=g_kc-(?) where g_sn=?"));
    StockLedgerRecalc recalc;
    for (const NewRow& r : rows) {
        if (r.goods == kPseudo)
            continue;
        // Subtracts the ledger quantity as written, then recalculates the ledger from that row on,
        // one row at a time in id order.
        lower.exec({r.qty, r.goods});
        recalc.run(r.id, false);
    }
    // The logged count is the number of ledger rows read back, including any rows skipped above.
    writeLog(QStringLiteral("部门领用单") + number + QStringLiteral("通过审核，共") + QString::number(rows.size())
             + QStringLiteral("种商品"));
}

} // namespace

AuditResult auditDeptIssue(const QString& number)
{
    // A document whose lines were all deleted meanwhile is left alone, silently.
    if (getFirstId(QStringLiteral("jxc_bmlysp"), QStringLiteral("gl_djh"), number).isEmpty())
        return AuditResult::NoLines;
    // An audited header sorts first, so any audited header of the number makes the document count
    // as already audited.
    QSqlQuery h = selectRows(QStringLiteral("select ly_status,ly_rq from jxc_bmlyd where gl_djh=? order by ly_status desc,id "
                                            "limit 1"),
                             {number});
    if (!h.next())
        return AuditResult::NoLines;
    if (variantText(h.value(0)) == QLatin1String("1"))
        return AuditResult::AlreadyAudited;
    // The date is read before the query is finished and is passed to the audit hook.
    const QString date = h.value(1).toString();
    h.finish();
    TShortageConsent consent;
    // The shortage question is asked before any transaction opens. The consent records which
    // shortages the operator accepted.
    if (!askStockShortageBefore(number, QStringLiteral("LY"), &consent))
        return AuditResult::Refused;
    if (!auditHookAllows(number, date))
        return AuditResult::Refused;
    // Runs the posting with the recorded consent. A shortage that appears only inside the posting
    // is asked again, not silently accepted.
    return askAgainOnNewShortage(number, QStringLiteral("LY"), consent, AuditResult::Refused, [&] {
        try {
            TransactionGuard tx;
            // Another operator's pending document of the same number keeps its lines under a number
            // of its own instead of being posted here.
            fixDuplicateDjh(number, QStringLiteral("LY"));
            if (const QString closed = closedPeriodRefusal(QStringLiteral("jxc_bmlyd"), number, false); !closed.isEmpty())
                throw LedgerRefusal(closed);
            // Another operator may have taken the stock since the question: where negative stock is
            // not allowed the rule holds at the moment of posting, and where it is a goods item
            // short that the operator did not accept is asked about again.
            if (const QString shortage = stockShortageRefusal(number, QStringLiteral("LY"), consent); !shortage.isEmpty())
                throw LedgerRefusal(shortage);
            // Rechecked inside the transaction, because another operator may have audited the
            // number since the first check.
            if (variantText(getSqlVariant(QStringLiteral("select max(ly_status) from jxc_bmlyd where gl_djh=?"), {number}))
                == QLatin1String("1"))
                return AuditResult::AlreadyAudited;
            postDeptIssue(number);
            tx.commit();
            return AuditResult::Posted;
        } catch (const DbError& e) {
            // nothing was written: the document stays pending and the reason is shown
            showMsg(e.message(), kTitleInfo);
            // A busy database is reported separately from a refusal, so the caller can tell the
            // two apart.
            return e.isBusy() ? AuditResult::Busy : AuditResult::Refused;
        }
    });
}

AuditResult auditDeptIssueAsked(const QString& number)
{
    return auditSelectedAsked(number, &auditDeptIssue);
}

void updateDeptIssuePendingAmount(const QString& number)
{
    updateDeptDocPendingAmount(deptIssueKind(), number);
}

// ---- Lists ----------------------------------------------------------------------------------------

void openDeptIssuePending(const QString& keyText, TSharedQuery* q)
{
    openDeptDocPending(deptIssueKind(), keyText, q);
}

void openDeptIssuePendingLines(const QString& number, TSharedQuery* q)
{
    // Falls back to the window's shared pending-lines query when none is given.
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Scrkspwsh"));
    openDocumentLines(deptIssueKind(), number, q);
}

void openDeptIssueDocList(const QString& from, const QString& to, const QString& dept, const QString& key,
                          TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_BmlyDjb"));
    // Placeholders are in order: from date, `to` extended to the end of its day so the last day is
    // included, then the number pattern. deptNameClause appends its own arguments after these.
    SqlArgs args{from, endOfDayText(to), typedContains(key)};
    const QString clause = deptNameClause(QStringLiteral("c.de_name"), dept, args);
    // Only audited issues (ly_status 1, ly_flag 1) are listed. The like uses backslash as its
    // escape character, newest number first.
    openQuery(q,
              QStringLiteral("select a.*,c.de_name,a.ly_zje as zje from jxc_bmlyd a,jxc_dept c where a.de_sn=c.de_sn "
                             "and a.ly_status=1 and a.ly_flag=1 and a.ly_rq>=? and a.ly_rq<=? and a.gl_djh like ? "
                             "escape '\\'%1 order by a.gl_djh desc")
                  .arg(clause),
              args);
}

void openDeptIssueDocLines(const QString& number, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_BmlyDjb2"));
    openDocumentLines(deptIssueKind(), number, q);
}

void openDeptIssueSummary(const QString& from, const QString& to, const QString& dept, const QString& key,
                          TSharedQuery* q)
{
    openDeptDocSummary(deptIssueKind(), from, to, dept, key, q);
}

void openDeptIssueSummaryLines(const QString& goods, const QString& deptCode, const QString& from, const QString& to,
                               TSharedQuery* q)
{
    openDeptDocSummaryLines(deptIssueKind(), goods, deptCode, from, to, q);
}

void openDeptIssueDetail(const QString& from, const QString& to, const QString& dept, const QString& key,
                         TSharedQuery* q)
{
    openDeptDocDetail(deptIssueKind(), from, to, dept, key, q);
}

void openDeptIssueCombined(const QString& from, const QString& to, const QString& dept, const QString& key,
                           TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Bmlycx2"));
    const QString kp = typedContains(key);
    // Five copies of the pattern, one for each like in the query's or-group, before the department
    // clause's arguments.
    SqlArgs args{from, endOfDayText(to), kp, kp, kp, kp, kp};
    const QString clause = deptNameClause(QStringLiteral("c.de_name"), dept, args);
    // hhzsl and qxzsl convert returned and written-off quantities to base units. For example, 2
    // boxes × factor 12 = 24.
    openQuery(q,
              QStringLiteral("select a.ly_rq,a.ly_checker,a.ly_chkrq,a.ly_note,c.de_name,b.gl_djh,b.g_sn,b.ly_sl,b.ly_hhsl,"
                             "b.ly_qxsl,b.ly_dj,b.ly_zje,b.gl_djh2,b.a_name,b.t_ph,b.id,a.id as rid,d.g_name,b.dw_name,"
                             "d.color_name,d.gg_name,b.ly_zsl,b.ly_hhsl*b.g_zhxs as hhzsl,b.ly_qxsl*b.g_zhxs as qxzsl from jxc_bmlyd a,jxc_bmlysp b,jxc_dept c,jxc_goods d "
                             "where a.de_sn=c.de_sn and a.gl_djh=b.gl_djh and b.g_sn=d.g_sn and a.ly_flag=1 "
                             "and a.ly_status=1 and a.ly_rq>=? and a.ly_rq<=? and (a.gl_djh like ? escape '\\' "
                             "or a.ly_note like ? escape '\\' or d.g_sn like ? escape '\\' or d.g_jm like ? escape '\\' "
                             "or d.g_name like ? escape '\\')%1 order by a.ly_rq desc,b.gl_djh desc,b.id")
                  .arg(clause),
              args);
}

// ---- Printing ----------------------------------------------------------------------------------------

TDocPrintJob deptIssueEntryPrintJob(const QString& number, const QString& date, const QString& deptName,
                                    const QString& note)
{
    return departmentEntryPrintJob(number, QStringLiteral("LY"), QStringLiteral("bmly"), QStringLiteral("bmlyd.fr3"), date,
                                   deptName, note);
}

TDocPrintJob deptIssuePrintJob(const QString& number)
{
    // The trailing flag is passed unchanged to documentPrintJob.
    return documentPrintJob(number, QStringLiteral("LY"), QStringLiteral("bmly"), QStringLiteral("bmlyd.fr3"), true);
}

QMap<QString, QString> deptIssueListPrintVariables(const QString& listTemplate, const QString& from, const QString& to)
{
    // Uses the same list variables as the inbound documents.
    return inboundListPrintVariables(listTemplate, from, to);
}
