/*
 * Helpers shared by the inbound document windows: amounts rounded by the totals setting, search
 * patterns and like clauses for typed text, the save question, batch audits, picker baskets filled
 * in jxc_tempspxf after a stock question, and the line dialog's read and write of one line. The
 * dialog's mode text picks a line target (entry line, pending line, new or existing basket row).
 * That target decides which table and columns lineDialogInit reads and writeLineValues writes, and
 * checkLineTarget checks entry and pending lines while basket rows pass. commitBasketLines moves
 * the operator's basket rows into an entry or pending document and empties the basket.
 * auditInTransaction reads the header and asks the hooks before the posting gets its own
 * transaction.
 */
#include "core/documents/inboundrules.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"
#include "core/basicdata/goods.h"
#include "core/common/prompt.h"
#include "core/documents/purchase.h"
#include "core/common/rounding.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <optional>

// With cs_zjews on the amount goes through roundTotal; otherwise it is kept exactly as given.
double amountByTotals(double amount)
{
    return gParams.on(QStringLiteral("cs_zjews")) ? roundTotal(amount) : amount;
}

QString goodsBaseUnit(const QString& goods)
{
    return getSqlValue(QStringLiteral("select dw_name from jxc_goods where g_sn=?"), {goods});
}

// Gives the last second of the day, so a "<=" comparison on a datetime column takes in every row
// of the to date.
QString endOfDayText(const QString& to)
{
    return to + QStringLiteral(" 23:59:59");
}

// The typed text is trimmed and passed through safeText before sqlLikeContains turns it into a
// contains pattern.
QString typedContains(const QString& typed)
{
    return sqlLikeContains(safeText(typed.trimmed()));
}

namespace {

// The combo's "全部…" and "当前…" entries (e.g. 全部客户) name no partner, so they get the pattern of an
// empty text instead of a search for those words.
QString partnerSearchPattern(const QString& typed, const QString& partnerWord)
{
    const QString t = typed.trimmed();
    if (t == QStringLiteral("全部") + partnerWord || t == QStringLiteral("当前") + partnerWord)
        return sqlLikeContains(QString());
    return typedContains(t);
}

} // namespace

QString supplierSearchPattern(const QString& typed)
{
    return partnerSearchPattern(typed, QStringLiteral("供货商"));
}

QString customerSearchPattern(const QString& typed)
{
    return partnerSearchPattern(typed, QStringLiteral("客户"));
}

// Blank text adds neither clause nor argument, so placeholders and args stay in step; otherwise
// the pattern is appended to args and the clause starts with " and" and escapes with a backslash.
QString typedContainsClause(const QString& column, const QString& typed, SqlArgs& args)
{
    if (typed.trimmed().isEmpty())
        return QString();
    args << typedContains(typed);
    return QStringLiteral(" and %1 like ? escape '\\'").arg(column);
}

// Only exactly "0" or "False" count as off; an empty or any other text counts as on.
bool textParamOff(const QString& column)
{
    const QString v = gParams.value(column);
    return v == QLatin1String("0") || v == QLatin1String("False");
}

bool auditAtSave()
{
    return saveAuditsAtOnce();
}

// atOnce picks the text that names queryTab as the place to cancel the audit; otherwise the text
// points to the pending documents panel.
QString saveQuestion(bool atOnce, const QString& queryTab)
{
    if (atOnce)
        return QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“") + queryTab
               + QStringLiteral("”中取消审核！");
    return QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的单据，可以在“待审核"
                          "\r\n\r\n单据”面板中，进行修改及审核操作！");
}

// Every number is audited, even after a refusal; value counts only Posted, e.g. three numbers of
// which one was already audited give "2".
TDocOutcome auditEach(const QStringList& numbers, const std::function<AuditResult(const QString&)>& audit)
{
    int posted = 0;
    for (const QString& n : numbers)
        if (audit(n) == AuditResult::Posted)
            ++posted;
    return TDocOutcome::done(QString::number(posted));
}

TDocOutcome addBasketRowsTestingStock(const QStringList& goodsList, bool negativeAllowed, const QString& refusedText,
                                      const QString& askedText, const std::function<double(const QString&)>& priceOf)
{
    // An empty list stops before any question or transaction.
    if (goodsList.isEmpty())
        return TDocOutcome::stopped();
    // One answer serves the whole batch; it is asked before the transaction, whose rows check the
    // stock again (goods short by then are passed over unless the shortage was accepted).
    bool shortageAccepted = false;
    for (const QString& goods : goodsList) {
        const QString stock = getSqlValue(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {goods});
        // Goods with no stock value or at least 1 in stock need no answer. The first short goods
        // decides for the whole batch and ends the loop; without negative stock the refusal is
        // shown and shortageAccepted stays false, so short goods are skipped below.
        if (stock.isEmpty() || stock.toDouble() >= 1)
            continue;
        if (!negativeAllowed)
            showMsg(refusedText, kTitleInfo);
        else
            shortageAccepted = askYesNoDestructive(askedText);
        break;
    }
    int added = 0;
    TransactionGuard tx;
    for (const QString& goods : goodsList) {
        QSqlQuery g = selectRows(QStringLiteral("select g_kc,dw_name,g_sptm from jxc_goods where g_sn=?"), {goods});
        if (!g.next())
            continue;
        const double stock = g.value(0).toDouble();
        const QString unit = g.value(1).toString();
        const QString barcode = g.value(2).toString();
        // The select's result is released before the insert runs.
        g.finish();
        if (stock < 1 && !shortageAccepted)
            continue;
        const double price = priceOf(goods);
        // Each row is one base unit with factor 1 and ts_dzl 1, so commitBasketLines takes it; its
        // amount is the price rounded by the totals setting.
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,a_name,g_xlh,t_ph,g_zhxs,ts_zsl,"
                               "dw_name,g_sptm) values (?,?,1,?,1,?,'','',1,1,?,?)"),
                {goods, price, amountByTotals(price), gSession.a_name, unit, barcode});
        ++added;
    }
    tx.commit();
    return TDocOutcome::done(QString::number(added));
}

// Only entry and pending lines are checked; basket rows, new or existing, are the operator's own
// and pass.
TDocOutcome checkLineTarget(const TDocKind& k, TLineTarget target, qint64 rowId)
{
    switch (target) {
    case TLineTarget::PendingLine:
    case TLineTarget::EntryLine:
        return checkLineWrite(k, rowId, target == TLineTarget::PendingLine);
    case TLineTarget::NewBasketRow:
    case TLineTarget::BasketRow:
        break;
    }
    return TDocOutcome::done();
}

// With tag "cgjh": "cgjh" is an entry line, "cgjh_add" a new basket row, "cgjh_modi" a basket row,
// and "cgjh" + pendingSuffix a pending line. Any other mode leaves target untouched and gives
// false.
bool lineTargetFromMode(const QString& mode, const QString& tag, const QString& pendingSuffix, TLineTarget* target)
{
    if (mode == tag)
        *target = TLineTarget::EntryLine;
    else if (mode == tag + QStringLiteral("_add"))
        *target = TLineTarget::NewBasketRow;
    else if (mode == tag + QStringLiteral("_modi"))
        *target = TLineTarget::BasketRow;
    else if (mode == tag + pendingSuffix)
        *target = TLineTarget::PendingLine;
    else
        return false;
    return true;
}

TPurchaseLineInit lineDialogInit(TLineTarget target, const QString& goods, const QString& linesTable, const QString& prefix,
                                 qint64 rowId, double newPrice, double newQty)
{
    // The panel comes from the basket-add start with partNo cleared; newPrice and newQty stand
    // until a stored row replaces them.
    TPurchaseLineInit r = purchaseLineInit(TPurchaseLineMode::BasketAdd, goods);
    r.partNo.clear();
    r.price = newPrice;
    r.qty = newQty;
    std::optional<QSqlQuery> row;
    if (target == TLineTarget::EntryLine || target == TLineTarget::PendingLine)
        row = selectRows(QStringLiteral("select %2_dj,%2_sl,t_ph,dw_name from %1 where id=?").arg(linesTable, prefix), {rowId});
    else if (target == TLineTarget::BasketRow)
        row = selectRows(QStringLiteral("select ts_dj,ts_sl,t_ph,dw_name from jxc_tempspxf where id=?"), {rowId});
    // A row found by id gives its stored price, quantity, remark (t_ph) and a non-empty unit; a
    // row gone meanwhile leaves the defaults.
    if (row && row->next()) {
        r.price = row->value(0).toDouble();
        r.qty = row->value(1).toDouble();
        r.remark = row->value(2).toString();
        if (!row->value(3).toString().isEmpty())
            r.unit = row->value(3).toString();
    }
    // The amount is recomputed, not read, e.g. price 2.5 × qty 4 = 10, rounded by totals when
    // cs_zjews is on.
    r.amount = amountByTotals(r.price * r.qty);
    return r;
}

QString writeLineValues(TLineTarget target, const QString& linesTable, const QString& prefix, qint64 rowId,
                        const TLineValues& v)
{
    // The order matches both update lists and the insert's first eight columns; the base quantity
    // is qty × factor, e.g. 3 boxes of 12 give 36.
    const SqlArgs values{v.price, v.qty, v.amount, v.remark, v.qty * v.factor, v.factor, v.unit, v.barcode};
    const QString lineSet = QStringLiteral("update %1 set %2_dj=?,%2_sl=?,%2_zje=?,t_ph=?,%2_zsl=?,g_zhxs=?,dw_name=?,g_sptm=?")
                                .arg(linesTable, prefix);
    switch (target) {
    case TLineTarget::EntryLine:
        execSql(lineSet + QStringLiteral(" where id=?"), SqlArgs(values) << rowId);
        break;
    case TLineTarget::PendingLine:
        // A pending line also records the current operator as a_name.
        execSql(lineSet + QStringLiteral(",a_name=? where id=?"), SqlArgs(values) << gSession.a_name << rowId);
        break;
    case TLineTarget::NewBasketRow:
        execSql(QStringLiteral("insert into jxc_tempspxf (ts_dj,ts_sl,ts_zje,t_ph,ts_zsl,g_zhxs,dw_name,g_sptm,g_sn,a_name,"
                               "ts_dzl,g_xlh) values (?,?,?,?,?,?,?,?,?,?,1,'')"),
                SqlArgs(values) << v.goods << gSession.a_name);
        // A new basket row answers its insert id; every other target answers rowId.
        return QString::number(lastInsertId());
    case TLineTarget::BasketRow:
        execSql(QStringLiteral("update jxc_tempspxf set ts_dj=?,ts_sl=?,ts_zje=?,t_ph=?,ts_zsl=?,g_zhxs=?,dw_name=?,g_sptm=? "
                               "where id=?"),
                SqlArgs(values) << rowId);
        break;
    }
    return QString::number(rowId);
}

TDocOutcome commitBasketLines(const TDocKind& k, TEntryDoc* entry, const QString& pendingNumber, const QString& lineColumns,
                              const QString& basketValues, const std::function<void(const QString&)>& recompute)
{
    // An empty basket stops before a transaction opens.
    if (basketRowCount() == 0)
        return TDocOutcome::stopped();
    TransactionGuard tx;
    // A pending document audited or deleted since it was read is refused before anything is
    // written.
    if (const QString refusal = pendingNumber.isEmpty() ? QString() : pendingDocumentRefusal(k, pendingNumber);
        !refusal.isEmpty())
        return pendingRefused(refusal);
    QString number = pendingNumber;
    if (number.isEmpty()) {
        if (!entry)
            throw DbError(DbFault::General, QStringLiteral("没有要写入的单据！"));
        // The operator's earlier lines move along, so that none is posted in another's document.
        claimNumberForLines(k, *entry);
        number = entry->number;
    }
    // The number is bound to the select's first value, so the first column of lineColumns receives
    // it and basketValues supply the rest. Only rows with ts_dzl > 0 are copied, in id order.
    const int n = execSql(QStringLiteral("insert into %1 (%2) select ?,%3 from jxc_tempspxf where a_name=? and ts_dzl>0 "
                                         "order by id")
                              .arg(k.lines, lineColumns, basketValues),
                          {number, gSession.a_name});
    // Only a pending document has stored amounts to recompute; an entry document's totals are
    // counted from its lines.
    if (!pendingNumber.isEmpty())
        recompute(pendingNumber);
    // The basket is emptied in the same transaction, so a failed write leaves both basket and
    // document as they were.
    clearTempspxf();
    tx.commit();
    return TDocOutcome::done(QString::number(n));
}

// Same rule as typedContainsClause: a blank department adds no clause.
QString deptNameClause(const QString& column, const QString& dept, SqlArgs& args)
{
    return typedContainsClause(column, dept, args);
}

AuditResult auditInTransaction(const TDocKind& k, const QString& number, const std::function<bool()>& post,
                               const std::function<bool()>& before)
{
    // Takes the header with the highest status, then the lowest id. Status "1" means already
    // audited, and no header at all gives NoLines.
    QSqlQuery h = selectRows(QStringLiteral("select %1,%2 from %3 where gl_djh=? order by %1 desc,id limit 1")
                                 .arg(k.statusColumn, k.dateColumn, k.header),
                             {number});
    if (!h.next())
        return AuditResult::NoLines;
    if (variantText(h.value(0)) == QLatin1String("1"))
        return AuditResult::AlreadyAudited;
    const QString date = h.value(1).toString();
    h.finish();
    // The audit hook and before run before the posting's transaction; a false answer from either
    // refuses with nothing written.
    if (!auditHookAllows(number, date))
        return AuditResult::Refused;
    if (before && !before())
        return AuditResult::Refused;
    // A false answer from post or a DbError leaves the transaction uncommitted; the error's
    // message is shown and the audit counts as refused.
    try {
        TransactionGuard tx;
        if (!post())
            return AuditResult::Refused;
        tx.commit();
        return AuditResult::Posted;
    } catch (const DbError& e) {
        showMsg(e.message(), kTitleInfo);
        return AuditResult::Refused;
    }
}
