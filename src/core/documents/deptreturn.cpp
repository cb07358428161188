/*
 * Implements the department return ("LT", ly_flag -1), whose lines point back through id2 at lines
 * of audited department issues. Returned and written-off quantities are kept on the issue line,
 * and a line is open while ly_sl exceeds ly_hhsl+ly_qxsl. Return lines come from the quantity
 * dialog, from picking open issue lines into the basket, or from taking a whole issue's open
 * remainder. The basket keeps the issue line's id in ghs_sn and its number in t_zp until commit
 * moves them to id2 and gl_djh2. Auditing writes the ledger rows, changes stock and the issue
 * lines' returned quantities, and refuses the whole posting if any issue line would end up
 * returned and written off beyond what was issued.
 */
#include "core/documents/deptreturn.h"

#include "core/ledger/audit.h"
#include "core/documents/deptdocs.h"
#include "core/ledger/ledger.h"
#include "core/documents/production.h"
#include "core/common/prompt.h"
#include "core/admin/rights.h"
#include "core/common/rounding.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "core/common/text.h"

#include <QDate>
#include <vector>

namespace {

const QString kPseudo = QStringLiteral("00000000");

// The open lines of the department's audited issues; the category narrows to one goods class.
QString openLinesFrom(const QString& dept, const QString& category, const QString& search, SqlArgs& args)
{
    // Builds the from/where clause shared by the page and count reads, so both see the same rows.
    // Arguments are appended in placeholder order. An issue line of 10 with 3 returned and 2
    // written off is open with 5 left.
    QString sql = QStringLiteral(" from jxc_goods a,jxc_bmlysp b,jxc_bmlyd c where a.g_jy=0 and a.g_sn<>? "
                                 "and a.g_sn=b.g_sn and b.gl_djh=c.gl_djh and c.ly_status=1 "
                                 "and b.ly_sl>b.ly_hhsl+b.ly_qxsl and c.ly_flag=1 and c.de_sn=?");
    args << kPseudo << dept;
    // An empty category or a blank search adds no condition and no arguments.
    if (!category.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        args << category;
    }
    if (!search.trimmed().isEmpty()) {
        // The same pattern is bound four times, once for each like in the or-group.
        const QString p = typedContains(search);
        sql += QStringLiteral(" and (a.g_sn like ? escape '\\' or a.g_name like ? escape '\\' or a.g_jm like ? escape '\\' "
                              "or b.gl_djh like ? escape '\\')");
        args << p << p << p << p;
    }
    return sql;
}

} // namespace

const TDocKind& deptReturnKind()
{
    return docKindOf(QStringLiteral("LT"));
}

// ---- Entry tab ----------------------------------------------------------------------------------

double deptReturnEntryTotal(const QString& number)
{
    return operatorLinesTotal(deptReturnKind(), number);
}

TDeptReturnSaveResult saveDeptReturn(TEntryDoc& doc, const TDeptReturnSaveInput& in)
{
    return saveDeptDocument(deptReturnKind(), doc, in, QStringLiteral("部门退回查询"), &auditDeptReturn);
}

// ---- Audit ----------------------------------------------------------------------------------------

namespace {

void postDeptReturn(const QString& number)
{
    // Takes the lowest-id pending return header of the number. Without one, the posting is refused
    // before anything is written.
    QSqlQuery h = selectRows(QStringLiteral("select id,de_sn,ly_note,ly_rq from jxc_bmlyd where gl_djh=? and ly_status=0 "
                                            "and ly_flag=-1 order by id limit 1"),
                             {number});
    if (!h.next())
        throw LedgerRefusal(QStringLiteral("单据：%1 尚未保存，不能审核！").arg(number));
    const qint64 headerId = h.value(0).toLongLong();
    const QString dept = h.value(1).toString();
    const QString note = h.value(2).toString();
    const QString date = h.value(3).toString();
    h.finish();
    if (const QString closed = closedPeriodRefusal(QStringLiteral("jxc_bmlyd"), number, false); !closed.isEmpty())
        throw LedgerRefusal(closed);
    // A factor of 0 would leave the ledger row without a price and the issue line unchanged.
    if (!getSqlValue(QStringLiteral("select id from jxc_bmlysp where gl_djh=? and (g_zhxs is null or g_zhxs<=0) limit 1"),
                     {number})
             .isEmpty())
        throw LedgerRefusal(QStringLiteral("单据：%1 中有商品的单位换算系数不大于0，不能审核！").arg(number));
    // The header is stamped with the current operator and today's date.
    execSql(QStringLiteral("update jxc_bmlyd set ly_status=1,ly_checker=?,ly_chkrq=? where id=?"),
            {gSession.a_name, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), headerId});
    // Deletes every other pending header of the number. The one just audited is no longer pending,
    // so it stays.
    execSql(QStringLiteral("delete from jxc_bmlyd where ly_status=0 and gl_djh=?"), {number});
    // Ledger row ids above `before` are the rows written by this posting.
    const qint64 before = writeDeptLedgerRows(deptReturnKind(), number, {dept, note, date});

    struct Row
    {
        qint64 id;
        QString goods;
        double qty;
        qint64 issueLine;
        double factor;
    };
    std::vector<Row> rows;
    {
        // each ledger row with the factor of its own return line (the row after row id order)
        QSqlQuery q = selectRows(QStringLiteral("select a.id,a.g_sn,a.gl_sl,a.id2,(select min(b.g_zhxs) from jxc_bmlysp b "
                                                "where b.gl_djh=a.gl_djh and b.id2=a.id2) from jxc_goodslist a "
                                                "where a.gl_djh=? and a.id>? and a.g_sn<>? order by a.id"),
                                 {number, before, kPseudo});
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble(),
                            q.value(3).toLongLong(), q.value(4).toDouble()});
    }
    PreparedSql stock(QStringLiteral("update jxc_goods set g_kc=g_kc-(?) where g_sn=?"));
    PreparedSql returned(QStringLiteral("update jxc_bmlysp set ly_hhsl=ly_hhsl-(?) where id=?"));
    StockLedgerRecalc recalc;
    for (const Row& r : rows) {
        stock.exec({r.qty, r.goods});
        // The ledger quantity is in base units and is converted back to the issue line's units.
        // For example, 24 with factor 12 changes ly_hhsl by 2.
        returned.exec({r.qty / r.factor, r.issueLine});
        recalc.run(r.id, false);
    }
    // Each return is bounded by the open quantity when it is entered only: two pending returns of one
    // issue line could together bring back more than was issued, or more than was left after the
    // rest was written off as consumed. The bound holds here, at posting.
    {
        // Checks every issue line this return points at, after the updates. The 0.000000005 margin
        // absorbs floating-point noise from the divisions above.
        QSqlQuery over = selectRows(QStringLiteral("select b.gl_djh,b.g_sn,b.ly_sl,b.ly_qxsl,b.ly_hhsl from jxc_bmlysp b "
                                                   "where b.id in (select c.id2 from jxc_bmlysp c where c.gl_djh=?) "
                                                   "and b.ly_hhsl+b.ly_qxsl-b.ly_sl>0.000000005 order by b.id limit 1"),
                                    {number});
        // Thrown after the updates: the refusal leaves the posting's transaction uncommitted,
        // together with everything written before it.
        if (over.next())
            throw LedgerRefusal(QStringLiteral("部门领用单：%1 中商品“%2”的退回数量与作为消耗品处理的数量合计将超过领用数量，"
                                               "不能审核！\r\n\r\n领用数量：%3，作为消耗品处理：%4，审核后退回数量：%5")
                                    .arg(over.value(0).toString(), over.value(1).toString(),
                                         numberText(over.value(2).toDouble()), numberText(over.value(3).toDouble()),
                                         numberText(over.value(4).toDouble())));
    }
    writeLog(QStringLiteral("部门退回单") + number + QStringLiteral("通过审核，共") + QString::number(rows.size())
             + QStringLiteral("种商品"));
}

} // namespace

AuditResult auditDeptReturn(const QString& number)
{
    // Every refusal reaches the caller as an exception thrown out of postDeptReturn; the lambda
    // returns true only after a complete posting.
    return auditInTransaction(deptReturnKind(), number, [&] {
        postDeptReturn(number);
        return true;
    });
}

AuditResult auditDeptReturnAsked(const QString& number)
{
    if (!askYesNo(QStringLiteral("您确定要审核当前选中的单据吗！")))
        return AuditResult::Refused;
    return auditDeptReturn(number);
}

void updateDeptReturnPendingAmount(const QString& number)
{
    updateDeptDocPendingAmount(deptReturnKind(), number);
}

// ---- Return quantity dialog -------------------------------------------------------------------------

TDeptReturnLineInit deptReturnLineInit(TLineTarget target, qint64 issueLineId, qint64 rowId)
{
    TDeptReturnLineInit r;
    // Reads the issue line with its goods. Goods with a nonzero g_jy, and the goods number
    // kPseudo, give no result.
    QSqlQuery q = selectRows(QStringLiteral("select a.g_name,a.gg_name,a.color_name,a.g_sccs,a.g_bz,a.g_kc,b.g_sn,b.ly_sl,"
                                            "b.ly_hhsl,b.g_zhxs,b.dw_name,b.g_sptm,b.ly_dj,b.gl_djh,b.ly_qxsl "
                                            "from jxc_goods a,jxc_bmlysp b,jxc_bmlyd c where a.g_jy=0 and a.g_sn<>? "
                                            "and a.g_sn=b.g_sn and b.gl_djh=c.gl_djh and b.id=?"),
                             {kPseudo, issueLineId});
    if (!q.next())
        return r;
    r.found = true;
    r.g_name = q.value(0).toString();
    r.gg_name = q.value(1).toString();
    r.color_name = q.value(2).toString();
    r.g_sccs = q.value(3).toString();
    r.g_bz = q.value(4).toString();
    r.g_kc = q.value(5).toDouble();
    r.g_sn = q.value(6).toString();
    r.issueQty = q.value(7).toDouble();
    r.returned = q.value(8).toDouble();
    r.factor = q.value(9).toDouble();
    // A factor of 0 is read as 1, so quantity×factor still gives a base quantity.
    if (r.factor == 0)
        r.factor = 1;
    r.unit = q.value(10).toString();
    r.barcode = q.value(11).toString();
    r.price = q.value(12).toDouble();
    r.issueNumber = q.value(13).toString();
    r.writtenOff = q.value(14).toDouble();
    q.finish();
    switch (target) {
    // A new basket row proposes the whole open quantity of the issue line.
    case TLineTarget::NewBasketRow:
        r.qty = r.open();
        break;
    case TLineTarget::BasketRow: {
        QSqlQuery b = selectRows(QStringLiteral("select ts_sl,t_ph from jxc_tempspxf where id=?"), {rowId});
        if (b.next()) {
            r.qty = b.value(0).toDouble();
            r.remark = b.value(1).toString();
        }
        break;
    }
    // Entry and pending lines read their own stored quantity and remark, not the issue line's.
    case TLineTarget::EntryLine:
    case TLineTarget::PendingLine: {
        QSqlQuery l = selectRows(QStringLiteral("select ly_sl,t_ph from jxc_bmlysp where id=?"), {rowId});
        if (l.next()) {
            r.qty = l.value(0).toDouble();
            r.remark = l.value(1).toString();
        }
        break;
    }
    }
    return r;
}

TDocOutcome saveDeptReturnLine(TLineTarget target, qint64 issueLineId, qint64 rowId, double qty, double price,
                               const QString& remark)
{
    if (qty <= 0)
        return TDocOutcome::refused(QStringLiteral("数量不能为0或负数，重新输入！"));
    // The issue line is re-read as for a new row, so the open quantity is current at save time.
    // The proposed quantity is not used here.
    const TDeptReturnLineInit issue = deptReturnLineInit(TLineTarget::NewBasketRow, issueLineId, 0);
    if (!issue.found)
        return TDocOutcome::refused(QStringLiteral("没有找到该商品的领用记录，不能退回！"));
    // only audited returns count against the issue line: pending ones are bounded when entered
    if (qty > issue.open() + 1e-9)
        return TDocOutcome::refused(QStringLiteral("退回数量不能大于剩余数量！"));
    // Goods, factor, unit and barcode come from the issue line, so a return always uses the unit
    // it was issued in. Only price, quantity and remark are taken from the caller.
    const TLineValues v{issue.g_sn, price, qty, amountByTotals(price * qty), safeText(remark.trimmed()).left(60),
                        issue.factor, issue.unit, issue.barcode};
    TransactionGuard tx;
    if (const TDocOutcome checked = checkLineTarget(deptReturnKind(), target, rowId); !checked.ok)
        return checked;
    const QString id = writeLineValues(target, QStringLiteral("jxc_bmlysp"), QStringLiteral("ly"), rowId, v);
    // A new basket row stores the issue line's id and number; commitDeptReturnBasket later turns
    // these into id2 and gl_djh2.
    if (target == TLineTarget::NewBasketRow)
        execSql(QStringLiteral("update jxc_tempspxf set ghs_sn=?,t_zp=? where id=?"),
                {QString::number(issueLineId), issue.issueNumber, id});
    if (target == TLineTarget::PendingLine)
        updateDeptReturnPendingAmount(getSqlValue(QStringLiteral("select gl_djh from jxc_bmlysp where id=?"), {rowId}));
    tx.commit();
    return TDocOutcome::done(id);
}

// ---- Open issue lines picker ----------------------------------------------------------------------

QStringList openIssueLineFields()
{
    // These nine names follow the column order of the select in openIssueLinesPage and must stay
    // in step with it.
    return {QStringLiteral("id"),      QStringLiteral("g_sn"),    QStringLiteral("g_name"),
            QStringLiteral("dw_name"), QStringLiteral("gg_name"), QStringLiteral("ly_sl"),
            QStringLiteral("ly_hhsl"), QStringLiteral("gl_djh"),  QStringLiteral("color_name")};
}

QList<QVariantList> openIssueLinesPage(const QString& dept, const QString& category, const QString& search,
                                       const QString& sortField, bool desc, int offset, int limit)
{
    // Only these names are ever spliced into the order clause; any other sortField keeps the
    // default order.
    static const QStringList sortable = {QStringLiteral("g_sn"),    QStringLiteral("g_name"), QStringLiteral("dw_name"),
                                         QStringLiteral("gg_name"), QStringLiteral("ly_sl"),  QStringLiteral("ly_hhsl"),
                                         QStringLiteral("gl_djh"),  QStringLiteral("color_name")};
    SqlArgs args;
    const QString from = openLinesFrom(dept, category, search, args);
    QString order = QStringLiteral("b.gl_djh,b.g_sn,b.id");
    if (sortable.contains(sortField)) {
        // Goods descriptions sort by the goods table's columns, and line values by the issue
        // line's columns.
        const QString col = (sortField == QLatin1String("g_name") || sortField == QLatin1String("gg_name")
                             || sortField == QLatin1String("color_name"))
                                ? QStringLiteral("a.") + sortField
                                : QStringLiteral("b.") + sortField;
        // b.id breaks ties, so rows with equal sort values keep a fixed order across pages.
        order = col + (desc ? QStringLiteral(" desc") : QString()) + QStringLiteral(",b.id");
    }
    // Limit and offset are bound last, matching their placeholders after the where clause.
    args << limit << offset;
    QSqlQuery q = selectRows(QStringLiteral("select b.id,b.g_sn,a.g_name,b.dw_name,a.gg_name,b.ly_sl,b.ly_hhsl,b.gl_djh,"
                                            "a.color_name%1 order by %2 limit ? offset ?")
                                 .arg(from, order),
                             args);
    QList<QVariantList> out;
    while (q.next()) {
        QVariantList row;
        // Copies the nine selected columns in openIssueLineFields order.
        for (int i = 0; i < 9; ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

int openIssueLinesCount(const QString& dept, const QString& category, const QString& search)
{
    SqlArgs args;
    const QString from = openLinesFrom(dept, category, search, args);
    return getSqlValue(QStringLiteral("select count(*)") + from, args).toInt();
}

TDocOutcome addOpenIssueLinesToBasket(const QList<qint64>& issueLineIds)
{
    if (const TDocOutcome batch = checkPickerBatch(issueLineIds.size()); !batch.ok)
        return batch;
    int added = 0;
    TransactionGuard tx;
    // ts_dzl 1 (no discount): the shared basket lists and counts rows with a rate above 0
    for (qint64 id : issueLineIds) {
        // A new-row read proposes the open quantity. Lines that are gone or have nothing left open
        // are skipped without a message.
        const TDeptReturnLineInit l = deptReturnLineInit(TLineTarget::NewBasketRow, id, 0);
        if (!l.found || l.qty <= 0)
            continue;
        // ghs_sn holds the issue line's id and t_zp its number. ts_zsl is the open quantity in
        // base units: for example, 2 boxes × 12 = 24.
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,t_ph,ts_sl,ts_zje,ts_dzl,a_name,ghs_sn,t_zp,g_zhxs,"
                               "ts_zsl,dw_name,g_sptm) values (?,?,'',?,?,1,?,?,?,?,?,?,?)"),
                {l.g_sn, l.price, l.qty, amountByTotals(l.qty * l.price), gSession.a_name, QString::number(id),
                 l.issueNumber, l.factor, l.qty * l.factor, l.unit, l.barcode});
        // Only rows actually inserted are counted, so the returned number can be smaller than the
        // number of ids.
        ++added;
    }
    tx.commit();
    return TDocOutcome::done(QString::number(added));
}

qint64 basketIssueLine(qint64 basketRowId)
{
    // Reads back the issue line id stored in ghs_sn when the basket row was added.
    return getSqlValue(QStringLiteral("select ghs_sn from jxc_tempspxf where id=?"), {basketRowId}).toLongLong();
}

TDocOutcome commitDeptReturnBasket(TEntryDoc* entry, const QString& pendingNumber)
{
    // From ly_sl onward, the source lines up with the target by position: -1 becomes ly_flag,
    // zeros start the returned and written-off quantities, t_zp becomes gl_djh2, and ghs_sn cast
    // to an integer becomes id2.
    return commitBasketLines(deptReturnKind(), entry, pendingNumber,
                             QStringLiteral("gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph,ly_hhsl,ly_qxsl,gl_djh2,id2,"
                                            "g_zhxs,ly_zsl,dw_name,g_sptm"),
                             QStringLiteral("ts_sl,ts_dj,ts_zje,g_sn,a_name,-1,t_ph,0,0,t_zp,cast(ghs_sn as integer),g_zhxs,"
                                            "ts_zsl,dw_name,g_sptm"),
                             &updateDeptReturnPendingAmount);
}

TDeptOfDoc deptOfDocument(const QString& number)
{
    // An audited header is preferred, then the lowest id. The left join gives an empty department
    // name when the department row is missing.
    QSqlQuery q = selectRows(QStringLiteral("select a.de_sn,c.de_name from jxc_bmlyd a left join jxc_dept c on a.de_sn=c.de_sn "
                                            "where a.gl_djh=? order by a.ly_status desc,a.id limit 1"),
                             {number});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

TDocOutcome returnWholeIssue(TEntryDoc& entry, const QString& issueNumber)
{
    if (issueNumber.isEmpty())
        return TDocOutcome::stopped();
    const TDeptOfDoc dept = deptOfDocument(issueNumber);
    TransactionGuard tx;
    claimNumberForLines(deptReturnKind(), entry);
    // Whatever lines the operator had under the entry number are replaced by this issue's open
    // remainder.
    execSql(QStringLiteral("delete from jxc_bmlysp where gl_djh=? and a_name=?"), {entry.number, gSession.a_name});
    // id2 is the issue line's own id: the audit and its cancel find the issue line through it
    const int n = execSql(QStringLiteral("insert into jxc_bmlysp (gl_djh,ly_sl,ly_dj,ly_zje,g_sn,a_name,ly_flag,t_ph,ly_hhsl,"
                                         "ly_qxsl,gl_djh2,id2,g_zhxs,ly_zsl,dw_name,g_sptm) select ?,b.ly_sl-b.ly_hhsl-b.ly_qxsl,"
                                         "b.ly_dj,round((b.ly_sl-b.ly_hhsl-b.ly_qxsl)*b.ly_dj+0.000000001,?),b.g_sn,?,-1,b.t_ph,0,0,"
                                         "b.gl_djh,b.id,b.g_zhxs,(b.ly_sl-b.ly_hhsl-b.ly_qxsl)*b.g_zhxs,b.dw_name,b.g_sptm "
                                         "from jxc_bmlysp b,jxc_bmlyd c "
                                         "where b.gl_djh=c.gl_djh and c.ly_status=1 and c.ly_flag=1 "
                                         "and b.ly_sl>b.ly_hhsl+b.ly_qxsl and b.gl_djh=? order by b.id"),
                          {entry.number, gParams.totalDecimals(), gSession.a_name, issueNumber});
    // Nothing open, or no audited issue of that number, returns before the commit, so the delete
    // above is not kept.
    if (n == 0)
        return TDocOutcome::refused(QStringLiteral("单据：%1 没有可以退回的商品！").arg(issueNumber));
    tx.commit();
    // The issue's department code is returned so the window can take it over.
    return TDocOutcome::done(dept.de_sn);
}

TDocOutcome writeOffOpenIssue(const QString& issueNumber)
{
    if (issueNumber.isEmpty())
        return TDocOutcome::stopped();
    if (!askYesNo(QStringLiteral("您的操作将取消当前单据所有未退回的商品，\r\n\r\n将当前单据未退回的商品作为消耗品处理，"
                                 "\r\n\r\n无需退回，确认吗？"),
                  kTitleAsk))
        return TDocOutcome::stopped();
    TransactionGuard tx;
    // What a return not yet audited brings back stays open, so that its audit still fits: the
    // issue's lines are never returned and consumed beyond what was issued.
    execSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=ly_sl-ly_hhsl-coalesce((select sum(r.ly_sl) from jxc_bmlysp r "
                           "where r.id2=jxc_bmlysp.id and r.ly_flag=-1 and not exists (select 1 from jxc_bmlyd h "
                           "where h.gl_djh=r.gl_djh and h.ly_status=1)),0) where ly_sl>ly_hhsl+ly_qxsl and gl_djh=? "
                           "and ly_flag=1"),
            {issueNumber});
    // Pending returns can exceed ly_sl−ly_hhsl, for example 10−3−8 = −1. Such a negative write-off
    // is set to 0.
    execSql(QStringLiteral("update jxc_bmlysp set ly_qxsl=0 where ly_qxsl<0 and gl_djh=?"), {issueNumber});
    tx.commit();
    return TDocOutcome::done();
}

// ---- Lists ----------------------------------------------------------------------------------------

void openDeptReturnPending(const QString& keyText, TSharedQuery* q)
{
    openDeptDocPending(deptReturnKind(), keyText, q);
}

void openDeptReturnPendingLines(const QString& number, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Scrkspwsh"));
    openDocumentLines(deptReturnKind(), number, q);
}

void openDeptReturnDocList(const QString& from, const QString& to, const QString& dept, const QString& key,
                           TSharedQuery* q)
{
    // Placeholders are in order: from date, `to` to the end of its day, and the number pattern.
    // The department clause appends its own arguments.
    SqlArgs args{from, endOfDayText(to), typedContains(key)};
    const QString clause = deptNameClause(QStringLiteral("c.de_name"), dept, args);
    // zsl is each document's total quantity in base units, summed over all its lines. Only audited
    // returns (ly_flag -1) are listed.
    openQuery(q,
              QStringLiteral("select a.*,c.de_name,a.ly_zje as zje,e.zsl from jxc_bmlyd a,jxc_dept c,"
                             "(select gl_djh,sum(ly_zsl) as zsl from jxc_bmlysp group by gl_djh) e "
                             "where a.de_sn=c.de_sn and a.gl_djh=e.gl_djh and a.ly_status=1 and a.ly_flag=-1 "
                             "and a.ly_rq>=? and a.ly_rq<=? and a.gl_djh like ? escape '\\'%1 order by a.gl_djh desc")
                  .arg(clause),
              args);
}

void openDeptReturnDocLines(const QString& number, TSharedQuery* q)
{
    // An audited return's lines are opened with the same query and default as the pending lines.
    openDeptReturnPendingLines(number, q);
}

void openDeptReturnSummary(const QString& from, const QString& to, const QString& dept, const QString& key,
                           TSharedQuery* q)
{
    openDeptDocSummary(deptReturnKind(), from, to, dept, key, q);
}

void openDeptReturnSummaryLines(const QString& goods, const QString& deptCode, const QString& from,
                                const QString& to, TSharedQuery* q)
{
    openDeptDocSummaryLines(deptReturnKind(), goods, deptCode, from, to, q);
}

void openDeptReturnDetail(const QString& from, const QString& to, const QString& dept, const QString& key,
                          TSharedQuery* q)
{
    openDeptDocDetail(deptReturnKind(), from, to, dept, key, q);
}

void openIssuesWithOpenLines(const QString& from, const QString& to, const QString& dept, const QString& key,
                             TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Bmlycx1"));
    const QString kp = typedContains(key);
    SqlArgs args{from, endOfDayText(to), kp, kp};
    const QString clause = deptNameClause(QStringLiteral("c.de_name"), dept, args);
    // Only open lines of audited issues are summed, so only issues with something left open
    // appear. For example, ly_zsl 120 with 3 boxes returned and 2 written off at factor 12 gives
    // dtsl 120−36−24 = 60.
    openQuery(q,
              QStringLiteral("select a.*,c.de_name,d.zsl,d.hhsl,d.zsl-d.hhsl-d.qxsl as dtsl,a.ly_zje as zje from jxc_bmlyd a,"
                             "jxc_dept c,(select n.gl_djh,sum(m.ly_zsl) as zsl,sum(m.ly_hhsl*m.g_zhxs) as hhsl,"
                             "sum(m.ly_qxsl*m.g_zhxs) as qxsl "
                             "from jxc_bmlysp m,jxc_bmlyd n where m.gl_djh=n.gl_djh and n.ly_status=1 and n.ly_flag=1 "
                             "and m.ly_sl>m.ly_hhsl+m.ly_qxsl group by n.gl_djh) d where a.de_sn=c.de_sn "
                             "and a.gl_djh=d.gl_djh and a.ly_status=1 and a.ly_rq>=? and a.ly_rq<=? "
                             "and (a.gl_djh like ? escape '\\' or a.ly_note like ? escape '\\')%1 order by a.id desc")
                  .arg(clause),
              args);
}

void openIssueOpenLines(const QString& issueNumber, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Bmlycx2"));
    // Lists only the issue's lines with something left open; hhzsl is the returned quantity in
    // base units.
    openQuery(q,
              QStringLiteral("select a.*,a.ly_hhsl*a.g_zhxs as hhzsl,b.g_name,b.gg_name,b.color_name from jxc_bmlysp a,"
                             "jxc_goods b where a.g_sn=b.g_sn and a.ly_sl>a.ly_hhsl+a.ly_qxsl and a.gl_djh=? order by a.id"),
              {issueNumber});
}

// ---- Printing ---------------------------------------------------------------------------------------

TDocPrintJob deptReturnEntryPrintJob(const QString& number, const QString& date, const QString& deptName,
                                     const QString& note)
{
    // A return prints with the "bmly" variable kind but its own template.
    return departmentEntryPrintJob(number, QStringLiteral("LT"), QStringLiteral("bmly"), QStringLiteral("bmthd.fr3"), date,
                                   deptName, note);
}

TDocPrintJob deptReturnPrintJob(const QString& number)
{
    return documentPrintJob(number, QStringLiteral("LT"), QStringLiteral("bmly"), QStringLiteral("bmthd.fr3"), true);
}

// ---- Small reads of the window -------------------------------------------------------------------

qint64 returnLineIssueLine(qint64 returnLineId)
{
    // A return line's id2 holds the id of the issue line it returns.
    return getSqlValue(QStringLiteral("select id2 from jxc_bmlysp where id=?"), {returnLineId}).toLongLong();
}
