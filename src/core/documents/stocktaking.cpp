/*
 * Keeps stocktaking sheets ("PD"): lines in jxc_kcpdsp hold each goods item's counted quantity
 * pd_sl and book quantity kc_sl, and the header in jxc_kcpd holds the totals, with pd_status 0
 * while pending and 1 once audited. Lines reach a sheet from the operator's basket rows in
 * jxc_tempspxf (picker or quantity dialog) or from an import staged in the same table. Saving
 * writes the header and may audit at once. The audit posts one 'pd' ledger row per goods item into
 * jxc_goodslist and moves g_kc by it. Totals, lists and the audit all read an item's book quantity
 * from its last line only (kLastOfGoods), and the cancel of documents after an audited sheet
 * unposts the later documents in one batch.
 */
#include "core/documents/stocktaking.h"

#include "core/ledger/codes.h"
#include "core/documents/inboundrules.h"
#include "core/ledger/ledger.h"
#include "core/admin/rights.h"
#include "core/common/prompt.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/admin/settlement.h"
#include "core/common/text.h"
#include "core/ledger/unpost.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {

// Goods number whose ledger rows the audit leaves out of the stock change and the ledger
// recalculation.
const QString kPseudo = QStringLiteral("00000000");

// Today in the yyyy-MM-dd form, written as the audit date into pd_chkrq and gl_chkrq.
QString todayText()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Shorthand for the stocktaking kind whose header, line table and prefix the shared helpers read.
const TDocKind& K()
{
    return stocktakingKind();
}

// A stock movement dated after the day (its rows of the day itself, with or without a time of day,
// do not count): the first one's date, "" when there is none.
QString movementAfterDay(const QString& date)
{
    // The bound is the end of the day, not the day itself, so a row of that day stays out even
    // with a time of day; limit 1 by id gives the first row found, not the earliest date.
    return getSqlValue(QStringLiteral("select gl_kdrq from jxc_goodslist where gl_kdrq>? order by id limit 1"),
                       {endOfDayText(date)});
}

// The operator's lines move off a number another operator's lines use (to the next of the line table).
void claimLines(TEntryDoc& doc)
{
    // Handed as a callback to commitBasketRows and commitImportRows, which call it before writing
    // lines.
    claimNumberForLines(K(), doc);
}

// The moment a line is made its book quantity is the goods' stock then.
double goodsStock(const QString& goods)
{
    // Read when a basket row is made, so a later stock change does not alter the book quantity
    // already stored in the row.
    return getSqlDouble(QStringLiteral("select g_kc from jxc_goods where g_sn=?"), {goods});
}

// Line a of a sheet is the last of its goods item on the sheet: the line whose book quantity the
// audit posts the item's count against.
const QString kLastOfGoods =
    QStringLiteral("a.id=(select max(c.id) from jxc_kcpdsp c where c.gl_djh=a.gl_djh and c.g_sn=a.g_sn)");
// The item's count over all its lines less that book quantity.
const QString kGoodsDifference =
    QStringLiteral("(select sum(c.pd_sl) from jxc_kcpdsp c where c.gl_djh=a.gl_djh and c.g_sn=a.g_sn)-a.kc_sl");

} // namespace

QString stocktakingLineColumns()
{
    return QStringLiteral("a.id,a.gl_djh,a.g_sn,a.pd_sl,a.a_name,case when %1 then a.kc_sl end as kc_sl,"
                          "case when %1 then %2 end as cysl")
        .arg(kLastOfGoods, kGoodsDifference);
}

QString stocktakingLineValue()
{
    // Gain or loss value: average purchase price g_pjjj times the item's difference, nudged by
    // 1e-9 so a value held just under a half rounds up; the alias b must be jxc_goods and the ?
    // takes the decimals, so callers bind totalDecimals before any later parameter. Example:
    // g_pjjj 2.5, difference -3 gives -7.50 at two decimals.
    return QStringLiteral("case when %1 then round(b.g_pjjj*(%2)+0.000000001,?) end as ykje").arg(kLastOfGoods, kGoodsDifference);
}

const TDocKind& stocktakingKind()
{
    // The kind registered under the prefix "PD".
    return docKindOf(QStringLiteral("PD"));
}

// ---- Entry tab ---------------------------------------------------------------------------------

void openStocktakingEntryLines(const QString& number, TSharedQuery* q)
{
    // Without a query of its own the entry grid's Q_Kcpdsp is used.
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Kcpdsp"));
    // Several operators can hold lines under one number; the entry grid shows only the current
    // operator's.
    openQuery(q,
              QStringLiteral("select %1,b.g_name,b.dw_name,b.gg_name,b.color_name from jxc_kcpdsp a,jxc_goods b "
                             "where a.g_sn=b.g_sn and a.gl_djh=? and a.a_name=? order by a.id")
                  .arg(stocktakingLineColumns()),
              {number, gSession.a_name});
}

namespace {

// author empty: every operator's lines of the number.
TStocktakingTotals linesTotals(const QString& number, const QString& author)
{
    // counted sums pd_sl over every line; book sums kc_sl only over each item's last line, as the
    // audit posts it. The filter text appears in both the subquery and the outer query, so the
    // arguments are bound twice: number, author, number, author with an author, number, number
    // without. With an author the last line is that operator's last line of the item.
    TStocktakingTotals t;
    const QString mine = author.isEmpty() ? QString() : QStringLiteral(" and a_name=?");
    const SqlArgs lines = author.isEmpty() ? SqlArgs{number} : SqlArgs{number, author};
    // a goods item's book quantity counts once, from its last line, as the audit posts it
    QSqlQuery q = selectRows(QStringLiteral("select sum(pd_sl),(select sum(b.kc_sl) from jxc_kcpdsp b where b.id in "
                                            "(select max(c.id) from jxc_kcpdsp c where c.gl_djh=?%1 group by c.g_sn)) "
                                            "from jxc_kcpdsp where gl_djh=?%1")
                                 .arg(mine),
                             lines + lines);
    // The aggregate gives a row even for a number with no lines; its NULL sums read as 0.
    if (q.next()) {
        t.counted = q.value(0).toDouble();
        t.book = q.value(1).toDouble();
    }
    return t;
}

} // namespace

// Every operator's lines: the figures the header stores.
TStocktakingTotals stocktakingTotals(const QString& number)
{
    return linesTotals(number, QString());
}

// Only the current operator's lines: the figures of the entry window.
TStocktakingTotals stocktakingEntryTotals(const QString& number)
{
    return linesTotals(number, gSession.a_name);
}

int stocktakingLineCount(const QString& number)
{
    // Counts the lines of every operator under the number.
    return getSqlValue(QStringLiteral("select count(*) from jxc_kcpdsp where gl_djh=?"), {number}).toInt();
}

TDocOutcome deleteStocktakingEntryLine(qint64 lineId)
{
    // Only a line of the current operator is found; any other id stops without a message.
    QSqlQuery q = selectRows(QStringLiteral("select gl_djh,g_sn from jxc_kcpdsp where id=? and a_name=?"),
                             {lineId, gSession.a_name});
    if (!q.next())
        return TDocOutcome::stopped();
    const QString number = q.value(0).toString();
    const QString goods = q.value(1).toString();
    // The result is finished before the further statements run on the connection.
    q.finish();
    // Checked before the question and again inside the transaction, as the sheet may be saved
    // while the question is open.
    if (const QString saved = savedEntryLineRefusal(K(), lineId); !saved.isEmpty())
        return TDocOutcome::refused(saved);
    if (!askYesNo(QStringLiteral("您确定要删除当前选中的商品吗！")))
        return TDocOutcome::stopped();
    TransactionGuard tx;
    if (const QString saved = savedEntryLineRefusal(K(), lineId); !saved.isEmpty())
        return TDocOutcome::refused(saved);
    // An item's book quantity lives on its last line, so deleting one line takes all of the
    // operator's lines of that goods item on the sheet.
    execSql(QStringLiteral("delete from jxc_kcpdsp where id=?"), {lineId});
    // the goods' other lines on the sheet go with it; another operator's lines stay theirs
    execSql(QStringLiteral("delete from jxc_kcpdsp where g_sn=? and gl_djh=? and a_name=?"),
            {goods, number, gSession.a_name});
    tx.commit();
    return TDocOutcome::done();
}

// The refusals come in this order: no lines, a later sheet, a later stock movement, then a settled
// period (only when auditing at once), before the confirmation; nothing is written before the
// question.
TStocktakingSaveResult saveStocktaking(TEntryDoc& doc, const QString& note)
{
    TStocktakingSaveResult r;
    if (entryLineCount(K(), doc.number) == 0) {
        r.outcome = TDocOutcome::refused(QStringLiteral("单据中没有业务发生，不能保存！"));
        return r;
    }
    const QString d = doc.date;
    // Any sheet dated after the day, pending or audited, blocks a new one.
    if (!getSqlValue(QStringLiteral("select pd_rq from jxc_kcpd where pd_rq>? limit 1"), {d}).isEmpty()) {
        r.outcome = TDocOutcome::refused(QStringLiteral("在【") + d + QStringLiteral("】日期之后已有盘点单，不能再次盘点?"));
        return r;
    }
    if (!movementAfterDay(d).isEmpty()) {
        r.outcome = TDocOutcome::refused(QStringLiteral("在【") + d + QStringLiteral("】日期之后已发生业务，不能盘点！"));
        return r;
    }
    // audited at once only for an operator with the audit right; anyone else's sheet waits pending
    const bool atOnce = auditAtSave() && checkRight(QStringLiteral("kcgl"), 2);
    if (atOnce) {
        // a sheet of a settled period is refused before anything is written
        if (const QString closed = closedDateRefusal(doc.number, d, false); !closed.isEmpty()) {
            r.outcome = TDocOutcome::refused(closed);
            return r;
        }
    }
    // A declined question returns the result as built, with no number and nothing written.
    if (!askYesNo(saveQuestion(atOnce, QStringLiteral("库存盘点查询"))))
        return r;

    // A failure rolls the whole save back: the lines stay under the number the operator had.
    const TEntryDoc before = doc;
    // The count of committed transactions tells afterwards whether a commit went through before
    // the error came.
    const quint64 commits = committedTransactions();
    try {
        TransactionGuard tx;
        // May renumber doc when another operator's lines or a saved sheet use the number; before
        // keeps the number the operator had.
        claimNumberForSave(K(), doc);
        const TStocktakingTotals t = stocktakingTotals(doc.number);
        // The header starts pending with the totals of every operator's lines; the note is
        // trimmed, passed through safeText and cut to 200 characters.
        execSql(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_sl,kc_sl,pd_status,pd_rq,pd_note,pd_checker,a_name) "
                               "values (?,?,?,0,?,?,'',?)"),
                {doc.number, t.counted, t.book, d, safeText(note.trimmed()).left(200), gSession.a_name});
        if (atOnce) {
            // A refused or busy audit restores doc and returns before tx.commit(), so the header
            // is not kept either.
            const TAuditOutcome a = auditStocktaking(doc.number);
            if (a.result != AuditResult::Posted) {
                doc = before;
                r.outcome = TDocOutcome::refused(a.reason);
                return r;
            }
            r.audited = true;
        } else {
            // The logged count is entryLineCount of the number, not the goods posted.
            writeLog(QStringLiteral("增加库存盘点单") + doc.number + QStringLiteral("，共")
                     + QString::number(entryLineCount(K(), doc.number)) + QStringLiteral("种商品"));
        }
        tx.commit();
    } catch (const DbError& e) {
        // a commit whose answer never came may have written the sheet: the window finds out
        if (committedTransactions() != commits)
            throw;
        doc = before;
        r.outcome = TDocOutcome::refused(e.message());
        return r;
    }
    // The number returned may differ from the one the window showed, after claimNumberForSave.
    r.number = doc.number;
    r.outcome = TDocOutcome::done(doc.number);
    return r;
}

// ---- Audit -------------------------------------------------------------------------------------

QString stocktakingLaterBusinessText(const QString& number, const QString& date)
{
    // Empty when nothing moved after the day; the text ends in blank lines so several can be
    // joined into one message.
    if (movementAfterDay(date).isEmpty())
        return QString();
    return QStringLiteral("在【") + date + QStringLiteral("】日期之后已发生业务，不能盘点，该盘点单 ") + number
           + QStringLiteral(" 已作废！\r\n\r\n");
}

TAuditOutcome auditStocktaking(const QString& number)
{
    // One transaction per sheet: header status, removal of extra pending headers, ledger rows and
    // stock move together.
    try {
        TransactionGuard tx;
        // An audited header sorts first, so one audited row under the number makes the whole
        // number count as audited; among pending ones the lowest id is taken.
        QSqlQuery h = selectRows(QStringLiteral("select id,pd_status,pd_rq from jxc_kcpd where gl_djh=? "
                                                "order by pd_status desc,id limit 1"),
                                 {number});
        // Returns before the commit: nothing is changed.
        if (!h.next())
            return {AuditResult::Refused, QStringLiteral("单据：%1 尚未保存，不能审核！").arg(number)};
        const qint64 headerId = h.value(0).toLongLong();
        const bool audited = variantText(h.value(1)) == QLatin1String("1");
        const QString date = h.value(2).toString();
        h.finish();
        if (audited) {
            // Leftover pending headers of an already audited number are removed, and
            // AlreadyAudited carries no reason.
            execSql(QStringLiteral("delete from jxc_kcpd where pd_status=0 and gl_djh=?"), {number});
            tx.commit();
            return {AuditResult::AlreadyAudited, {}};
        }
        // The settled-period check uses the header's own date, not the day of the audit.
        if (const QString closed = closedDateRefusal(number, date, false); !closed.isEmpty())
            return {AuditResult::Refused, closed};

        const QString today = todayText();
        // The chosen header turns audited; any other pending header of the number is then deleted.
        execSql(QStringLiteral("update jxc_kcpd set pd_status=1,pd_checker=?,pd_chkrq=? where id=?"),
                {gSession.a_name, today, headerId});
        execSql(QStringLiteral("delete from jxc_kcpd where pd_status=0 and gl_djh=?"), {number});
        // A goods item on several lines (an import repeats it) is one count: the lines' sum against
        // the book quantity of its latest line, posted as one difference.
        execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,"
                               "gl_zje,gl_lr,a_name,ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,"
                               "gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph) "
                               "select 'pd',?,?,t.g_sn,d.g_name,d.g_jm,d.dw_name,d.g_pjjj,t.cy,"
                               "round(d.g_pjjj*t.cy+0.000000001,?),0,t.a_name,d.ghs_sn,'库存盘点',"
                               "d.gg_name,d.color_name,t.cy,'',0,'库存盘点',0,0,0,?,?,0,0,'' "
                               "from (select s.g_sn,s.first_id,s.pd-(select c.kc_sl from jxc_kcpdsp c where c.id=s.last_id) "
                               "as cy,(select c.a_name from jxc_kcpdsp c where c.id=s.first_id) as a_name "
                               "from (select g_sn,sum(pd_sl) as pd,min(id) as first_id,max(id) as last_id from jxc_kcpdsp "
                               "where gl_djh=? group by g_sn) s) t,jxc_goods d "
                               "where t.g_sn=d.g_sn and abs(t.cy)>0.000000001 order by t.first_id"),
                {number, date, gParams.totalDecimals(), gSession.a_name, today, number});

        struct Row
        {
            qint64 id;
            QString goods;
            double qty;
        };
        QList<Row> rows;
        {
            // Every ledger row under the number except kPseudo, read back in id order, so the
            // stock changes follow the order written.
            QSqlQuery q = selectRows(QStringLiteral("select id,g_sn,gl_sl from jxc_goodslist where g_sn<>? and gl_djh=? "
                                                    "order by id"),
                                     {kPseudo, number});
            while (q.next())
                rows << Row{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble()};
        }
        // Each row's difference is added to g_kc before its ledger recalculation runs.
        PreparedSql stock(QStringLiteral("update jxc_goods set g_kc=g_kc+? where g_sn=?"));
        StockLedgerRecalc recalc;
        for (const Row& r : rows) {
            stock.exec({r.qty, r.goods});
            recalc.run(r.id, false);
        }
        // The logged count is the goods items posted, not the lines of the sheet.
        writeLog(QStringLiteral("库存盘点单通过") + number + QStringLiteral("审核，共") + QString::number(rows.size())
                 + QStringLiteral("个商品"));
        tx.commit();
        return {AuditResult::Posted, {}};
    } catch (const DbError& e) {
        // Busy is kept apart from other database errors so callers can tell a locked database from
        // a refusal.
        if (e.isBusy())
            return {AuditResult::Busy, e.message()};
        return {AuditResult::Refused, e.message()};
    }
}

TDocOutcome auditStocktakingList(const QStringList& numbers)
{
    // An empty list stops before the question.
    if (numbers.isEmpty())
        return TDocOutcome::stopped();
    if (!askYesNo(QStringLiteral("您的操作将审核当前所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）")))
        return TDocOutcome::stopped();
    QString collected;
    int posted = 0;
    for (const QString& n : numbers) {
        // Only a pending header gives a date; an empty date means the sheet no longer waits.
        const QString date = getSqlValue(QStringLiteral("select pd_rq from jxc_kcpd where gl_djh=? and pd_status=0 "
                                                        "order by id limit 1"),
                                         {n});
        if (date.isEmpty())
            continue; // audited or deleted meanwhile by another operator
        // A sheet with later stock movement is not audited; its text goes into the collected
        // message.
        const QString refusal = stocktakingLaterBusinessText(n, date);
        if (!refusal.isEmpty()) {
            collected += refusal;
            continue;
        }
        // AlreadyAudited has no reason, so it adds nothing to the message.
        const TAuditOutcome a = auditStocktaking(n);
        if (a.result == AuditResult::Posted)
            ++posted;
        else if (!a.reason.isEmpty())
            collected += a.reason + QStringLiteral("\r\n\r\n");
    }
    // With any refusal the whole outcome is refused and the count posted is not reported, though
    // other sheets were posted.
    if (!collected.isEmpty())
        return TDocOutcome::refused(collected.trimmed());
    return TDocOutcome::done(QString::number(posted));
}

TDocOutcome auditStocktakingAsked(const QString& number)
{
    // An empty number stops without asking.
    if (number.isEmpty() || !askYesNo(QStringLiteral("您确定要审核当前选中的单据吗！")))
        return TDocOutcome::stopped();
    // The header read the same way as the audit picks it: audited first, then lowest id.
    const QString date =
        getSqlValue(QStringLiteral("select pd_rq from jxc_kcpd where gl_djh=? order by pd_status desc,id limit 1"), {number});
    if (const QString refusal = stocktakingLaterBusinessText(number, date); !refusal.isEmpty())
        return TDocOutcome::refused(refusal.trimmed());
    const TAuditOutcome a = auditStocktaking(number);
    // AlreadyAudited counts as done, like Posted.
    if (a.result == AuditResult::Refused || a.result == AuditResult::Busy)
        return TDocOutcome::refused(a.reason);
    return TDocOutcome::done(number);
}

// ---- Pending tab -------------------------------------------------------------------------------

void openStocktakingPending(const QString& key, TSharedQuery* q)
{
    // Pending headers whose number contains the key; typedContains escapes with backslash, matched
    // by escape '\\'.
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Kcpd"));
    openQuery(q,
              QStringLiteral("select a.*,a.pd_sl-a.kc_sl as cysl from jxc_kcpd a where a.pd_status=0 "
                             "and a.gl_djh like ? escape '\\' order by a.gl_djh"),
              {typedContains(key)});
}

void openStocktakingLines(const QString& number, TSharedQuery* q)
{
    // Takes no default query: q must be given. The decimals come first as the ? of ykje precedes
    // gl_djh=?.
    openQuery(q,
              QStringLiteral("select %1,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_pjjj,%2 from jxc_kcpdsp a,jxc_goods b "
                             "where a.g_sn=b.g_sn and a.gl_djh=? order by a.id desc")
                  .arg(stocktakingLineColumns(), stocktakingLineValue()),
              {gParams.totalDecimals(), number});
}

void updateStocktakingPendingTotals(const QString& number)
{
    // An empty number does nothing; only pending headers get the new totals of every operator's
    // lines.
    if (number.isEmpty())
        return;
    const TStocktakingTotals t = stocktakingTotals(number);
    execSql(QStringLiteral("update jxc_kcpd set pd_sl=?,kc_sl=? where gl_djh=? and pd_status=0"), {t.counted, t.book, number});
}

TDocOutcome changeStocktakingDate(const QString& oldNumber, const QString& proposedNumber, const QString& date)
{
    TransactionGuard tx;
    // Checked inside the transaction, so the sheet cannot be audited or removed between the check
    // and the rename.
    if (const QString refusal = pendingDocumentRefusal(K(), oldNumber); !refusal.isEmpty())
        return pendingRefused(refusal);
    QString n = proposedNumber.isEmpty() ? oldNumber : proposedNumber;
    // A changed number held by another operator's lines or any header is replaced by a fresh one
    // for the date; the same number only changes the date.
    if (n != oldNumber && (isUsedByOtherOperator(K().lines, QStringLiteral("gl_djh"), n)
                           || existsValue(K().header, QStringLiteral("gl_djh"), n)))
        n = getNewDjhByDate(K().lines, QStringLiteral("gl_djh"), K().prefix, date);
    // Header and every operator's lines move to the new number together.
    execSql(QStringLiteral("update jxc_kcpd set gl_djh=?,pd_rq=? where gl_djh=?"), {n, date, oldNumber});
    execSql(QStringLiteral("update jxc_kcpdsp set gl_djh=? where gl_djh=?"), {n, oldNumber});
    tx.commit();
    return TDocOutcome::done(n);
}

// ---- Query tab ---------------------------------------------------------------------------------

void openStocktakingDocList(const QString& from, const QString& to, const QString& key, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Kcpdcx"));
    // Audited sheets from the first day through the end of the last day.
    openQuery(q,
              QStringLiteral("select a.*,a.pd_sl-a.kc_sl as cysl from jxc_kcpd a where a.pd_status=1 and a.pd_rq>=? "
                             "and a.pd_rq<=? and a.gl_djh like ? escape '\\' order by a.gl_djh desc"),
              {from, endOfDayText(to), typedContains(key)});
}

void openStocktakingDetail(const QString& from, const QString& to, const QString& key, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Kcpdcx2"));
    // The key is bound three times: goods number, short code and name; the decimals come before
    // them for ykje.
    const QString k = typedContains(key);
    openQuery(q,
              QStringLiteral("select %1,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_pjjj,%2,c.pd_rq,c.pd_checker,c.pd_chkrq "
                             "from jxc_kcpdsp a,jxc_goods b,jxc_kcpd c where a.gl_djh=c.gl_djh and a.g_sn=b.g_sn "
                             "and c.pd_status=1 and c.pd_rq>=? and c.pd_rq<=? and (b.g_sn like ? escape '\\' "
                             "or b.g_jm like ? escape '\\' or b.g_name like ? escape '\\') order by a.gl_djh desc,a.id")
                  .arg(stocktakingLineColumns(), stocktakingLineValue()),
              {gParams.totalDecimals(), from, endOfDayText(to), k, k, k});
}

TLastStocktaking lastAuditedStocktaking()
{
    TLastStocktaking last;
    // The latest audited sheet by date, and by id within one date.
    QSqlQuery q = selectRows(QStringLiteral("select gl_djh,pd_rq from jxc_kcpd where pd_status=1 order by pd_rq desc,id desc "
                                            "limit 1"));
    if (q.next()) {
        last.found = true;
        last.number = q.value(0).toString();
        last.date = q.value(1).toString();
    }
    return last;
}

QString cancelLaterQuestion(const TLastStocktaking& last)
{
    // The question names the sheet whose later documents the cancel takes away.
    return QStringLiteral("您的操作将取消审核最后一笔库存盘点单：\r\n\r\n单号：") + last.number + QStringLiteral("，开单日期：")
           + last.date + QStringLiteral("，") + QStringLiteral("\r\n\r\n") + QStringLiteral("之后的所有其他业务单据，确认吗？");
}

QStringList documentsAfterStocktaking(const QString& date)
{
    QStringList out;
    // a plain text comparison: rows of the sheet's own day that carry a time of day count as later
    // the numbers as an expression: the rows come by the date index, not by a walk of the whole
    // number index in its order
    QSqlQuery q = selectRows(QStringLiteral("select distinct gl_djh||'' as n from jxc_goodslist where gl_flag<>'pd' "
                                            "and gl_flag<>'qc' and gl_kdrq>? order by 1"),
                             {date});
    // Distinct numbers in text order: the list cancelDocumentsAfter hands to the batch.
    while (q.next())
        out << q.value(0).toString();
    return out;
}

namespace {

const QStringList& batchKinds()
{
    // Prefixes the batch cancel can unpost, compared with a number's first two characters
    // upper-cased.
    static const QStringList kinds = {QStringLiteral("CJ"), QStringLiteral("CT"), QStringLiteral("XS"), QStringLiteral("XT"),
                                      QStringLiteral("SC"), QStringLiteral("ST"), QStringLiteral("LY"), QStringLiteral("LT")};
    return kinds;
}

} // namespace

QStringList stocktakingBlockingRows(const QString& date)
{
    QStringList out;
    // the same comparison as the cancel of the sheet: a row of its day with a time of day is later
    QSqlQuery q = selectRows(QStringLiteral("select gl_flag,gl_djh,min(gl_kdrq) as rq from jxc_goodslist where gl_kdrq>? "
                                            "and (gl_flag='qc' or upper(substr(gl_djh,1,2)) not in (?,?,?,?,?,?,?,?)) "
                                            "group by gl_flag,gl_djh order by rq,gl_djh"),
                             [&date] {
                                 // The date, then the eight kinds in the order of the eight
                                 // placeholders.
                                 SqlArgs args{date};
                                 for (const QString& k : batchKinds())
                                     args << k;
                                 return args;
                             }());
    while (q.next()) {
        const QString flag = q.value(0).toString();
        const QString number = q.value(1).toString();
        const QString day = q.value(2).toString();
        // An opening-stock row, or a row with no number, is listed as carried-over opening stock
        // with its date.
        if (flag == QLatin1String("qc") || number.isEmpty())
            out << QStringLiteral("结转的期初库存，日期：") + day;
        else
            out << QStringLiteral("单号：") + number + QStringLiteral("，日期：") + day;
    }
    return out;
}

TDocOutcome cancelDocumentsAfter(const QString& date, const std::function<void(int, int)>& progress)
{
    // Rows the batch cannot take away would keep the sheet from being cancelled after all: with any,
    // nothing is cancelled.
    if (const QStringList blocking = stocktakingBlockingRows(date); !blocking.isEmpty()) {
        // At most ten rows are listed; the total count follows. Example: 14 blocking rows show 10
        // lines and "……共14条".
        const int shown = std::min<int>(int(blocking.size()), 10);
        QString text = QStringLiteral("在【") + date + QStringLiteral("】日期之后有以下记录不能取消审核，")
                       + QStringLiteral("盘点单之后的单据都没有取消审核：\r\n\r\n") + blocking.mid(0, shown).join(QStringLiteral("\r\n"));
        if (blocking.size() > shown)
            text += QStringLiteral("\r\n……共%1条").arg(blocking.size());
        return TDocOutcome::refused(text);
    }
    // The stock-shortage questions come before the transaction; inside it each cancel checks again
    // and refuses a shortage nobody accepted (with negative stock not allowed, any shortage).
    QHash<QString, TShortageConsent> accepted;
    QSet<QString> declined;
    // The questions are asked only with cs_kc on; an empty shortage text means the cancel leaves
    // no shortage.
    if (gParams.on(QStringLiteral("cs_kc"))) {
        for (const QString& n : documentsAfterStocktaking(date)) {
            if (!batchKinds().contains(n.left(2).toUpper()))
                continue;
            TShortageConsent shortage;
            const QString text = unpostShortageText(n, &shortage);
            if (text.isEmpty())
                continue;
            // Yes stores the consent for that number; no marks it declined so the batch passes it
            // over.
            if (askYesNo(text, kTitleAsk))
                accepted.insert(n, shortage);
            else
                declined.insert(n);
        }
    }

    // Then every cancel in one transaction: the books end as the cancels one by one in number
    // order would leave them, each later ledger row worked out in memory and written once.
    int cancelled = 0;
    QStringList numbers;
    QStringList refusals;
    {
        TransactionGuard tx;
        // Read again inside the transaction, as documents may change while the questions are open.
        numbers = documentsAfterStocktaking(date);
        QSet<QString> passedOver = declined;
        // Numbers of kinds the batch does not handle are passed over along with the declined ones.
        for (const QString& n : std::as_const(numbers)) {
            if (!batchKinds().contains(n.left(2).toUpper()))
                passedOver.insert(n);
        }
        const TBatchUnpostResult r = unpostBatch(numbers, accepted, passedOver, progress);
        cancelled = r.cancelled;
        refusals = r.refusals;
        tx.commit();
    }
    // The first count is every number found, passed-over ones included; the second only those
    // cancelled. Refusals still give a done outcome.
    QString text = QStringLiteral("取消审核完成，共") + QString::number(numbers.size()) + QStringLiteral("个单据，")
                   + QStringLiteral("\r\n\r\n") + QStringLiteral("取消审核 ") + QString::number(cancelled)
                   + QStringLiteral(" 个单据。");
    // the refusals the routines would have shown one by one, after the books are free again
    for (const QString& r : refusals)
        text += QStringLiteral("\r\n\r\n") + r;
    return TDocOutcome::done(text);
}

// ---- Quantity dialog ---------------------------------------------------------------------------

TStocktakingTarget stocktakingTargetOf(const QString& mode)
{
    // Any other mode text is an entry line.
    if (mode == QLatin1String("kcpd_add"))
        return TStocktakingTarget::NewBasketRow;
    if (mode == QLatin1String("kcpd_modi"))
        return TStocktakingTarget::BasketRow;
    if (mode == QLatin1String("kcpd_modi2"))
        return TStocktakingTarget::PendingLine;
    return TStocktakingTarget::EntryLine;
}

TStocktakingQtyInit stocktakingQtyInit(TStocktakingTarget target, const QString& goods, qint64 rowId)
{
    TStocktakingQtyInit r;
    // The quantity starts at the goods' stock, kept only for a new basket row; the others read the
    // stored count by id.
    r.goods = lineDialogGoods(goods);
    r.qty = r.goods.g_kc;
    switch (target) {
    case TStocktakingTarget::EntryLine:
    case TStocktakingTarget::PendingLine:
        r.qty = getSqlDouble(QStringLiteral("select pd_sl from jxc_kcpdsp where id=?"), {rowId});
        break;
    case TStocktakingTarget::BasketRow:
        r.qty = getSqlDouble(QStringLiteral("select ts_sl from jxc_tempspxf where id=?"), {rowId});
        break;
    case TStocktakingTarget::NewBasketRow:
        break;
    }
    return r;
}

TDocOutcome saveStocktakingQty(TStocktakingTarget target, qint64 rowId, const QString& goods, double qty, double bookQty)
{
    // Zero is allowed: an item counted as none.
    if (qty < 0)
        return TDocOutcome::refused(QStringLiteral("数量不能为负数！"));
    TransactionGuard tx;
    switch (target) {
    case TStocktakingTarget::EntryLine:
        if (const QString saved = savedEntryLineRefusal(K(), rowId); !saved.isEmpty())
            return TDocOutcome::refused(saved);
        execSql(QStringLiteral("update jxc_kcpdsp set pd_sl=? where id=?"), {qty, rowId});
        break;
    case TStocktakingTarget::NewBasketRow:
        // ts_dj holds the book quantity and ts_sl the count; ts_dzl 1 marks the row live for the
        // basket queries, which read ts_dzl>0.
        execSql(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_dzl,a_name) values (?,?,?,1,?)"),
                {goods, bookQty, qty, gSession.a_name});
        // The new row's id becomes the outcome's value.
        rowId = lastInsertId();
        break;
    case TStocktakingTarget::BasketRow:
        // Only the operator's own row changes; another id changes nothing yet is still reported
        // done.
        execSql(QStringLiteral("update jxc_tempspxf set ts_sl=? where id=? and a_name=?"), {qty, rowId, gSession.a_name});
        break;
    case TStocktakingTarget::PendingLine: {
        // A pending line passes checkLineWrite, then moves to the current operator and the header
        // totals are recomputed.
        if (const TDocOutcome checked = checkLineWrite(K(), rowId, true); !checked.ok)
            return checked;
        const QString number = getSqlValue(QStringLiteral("select gl_djh from jxc_kcpdsp where id=?"), {rowId});
        execSql(QStringLiteral("update jxc_kcpdsp set pd_sl=?,a_name=? where id=?"), {qty, gSession.a_name, rowId});
        updateStocktakingPendingTotals(number);
        break;
    }
    }
    tx.commit();
    return TDocOutcome::done(QString::number(rowId));
}

// ---- Goods picker ------------------------------------------------------------------------------

QString stocktakingDuplicateText()
{
    return QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
}

bool stocktakingAlreadyAdded(const QString& goods, const QString& number)
{
    // A duplicate is a goods item in the operator's live basket or already on the sheet under any
    // operator.
    if (!getSqlValue(QStringLiteral("select g_sn from jxc_tempspxf where g_sn=? and a_name=? and ts_dzl>0 limit 1"),
                     {goods, gSession.a_name})
             .isEmpty())
        return true;
    return !getSqlValue(QStringLiteral("select g_sn from jxc_kcpdsp where g_sn=? and gl_djh=? limit 1"), {goods, number})
                .isEmpty();
}

TDocOutcome stocktakingPickerAddDirect(const QStringList& goods, const QString& number)
{
    TransactionGuard tx;
    int added = 0;
    bool duplicate = false;
    // Stock goes into both ts_dj and ts_sl, so an untouched row counts the book quantity and posts
    // no difference.
    PreparedSql insert(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_dzl,a_name) values (?,?,?,1,?)"));
    for (const QString& g : goods) {
        if (stocktakingAlreadyAdded(g, number)) {
            duplicate = true;
            continue;
        }
        const double kc = goodsStock(g);
        insert.exec({g, kc, kc, gSession.a_name});
        ++added;
    }
    // The rows added are kept even when some were duplicates. Example: three goods with one
    // already on the sheet add two and return the duplicate message.
    tx.commit();
    if (duplicate)
        return TDocOutcome::refused(stocktakingDuplicateText());
    return TDocOutcome::done(QString::number(added));
}

void openStocktakingBasket(TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Tempspxf"));
    openQuery(q,
              QStringLiteral("select b.g_name,b.dw_name,b.gg_name,b.color_name,a.* from jxc_tempspxf a,jxc_goods b "
                             "where a.g_sn=b.g_sn and a.a_name=? and a.ts_dzl>0 order by a.id desc"),
              {gSession.a_name});
}

TDocOutcome commitStocktakingBasket(TEntryDoc* entry, const QString& pendingNumber)
{
    // An empty basket stops without writing.
    if (getSqlValue(QStringLiteral("select id from jxc_tempspxf where a_name=? and ts_dzl>0 limit 1"), {gSession.a_name})
            .isEmpty())
        return TDocOutcome::stopped();
    // Goods already on the target sheet are skipped; ts_dj becomes kc_sl. claimLines and the
    // totals update go to the shared commit as callbacks.
    return commitBasketRows(entry, pendingNumber,
                            QStringLiteral("insert into jxc_kcpdsp (gl_djh,pd_sl,kc_sl,g_sn,a_name) "
                                           "select t.n,a.ts_sl,a.ts_dj,a.g_sn,a.a_name from jxc_tempspxf a,"
                                           "(select ? as n,? as who) t where a.a_name=t.who and a.ts_dzl>0 "
                                           "and a.g_sn not in (select g_sn from jxc_kcpdsp where gl_djh=t.n) order by a.id"),
                            &claimLines, &updateStocktakingPendingTotals);
}

// ---- Import ------------------------------------------------------------------------------------

TDocOutcome stageStocktakingImport(const QList<QStringList>& dataRows, TLineImportRun* run)
{
    TLineImportRun counts;
    counts.read = int(dataRows.size());
    TransactionGuard tx;
    // The staging table is cleared before the rows are read in.
    clearTempspxf();
    PreparedSql lookup(QStringLiteral("select g_sn,dw_name,g_sj,g_kc from jxc_goods where g_sn=?"));
    PreparedSql insert(QStringLiteral("insert into jxc_tempspxf (g_sn,ts_dj,ts_sl,ts_zje,ts_dzl,ts_note,ghs_sn,a_name,dw_name) "
                                      "values (?,?,?,?,1,?,?,?,?)"));
    QString stop;
    for (int i = 0; i < dataRows.size(); ++i) {
        const QStringList& row = dataRows.at(i);
        // A missing cell reads as empty text.
        const auto cell = [&row](int c) { return c < row.size() ? row.at(c).trimmed() : QString(); };
        const QString qtyText = cell(0), sn = cell(1);
        std::optional<double> qty;
        if (!qtyText.isEmpty()) {
            // A quantity that is not a number stops the whole import; read becomes the rows before
            // it, and the message counts the first data row as row 2.
            qty = parseTypedNumber(qtyText);
            if (!qty) {
                stop = QStringLiteral("第%1行的数量“%2”不是有效的数字，导入已停止！").arg(i + 2).arg(qtyText);
                counts.read = i;
                break;
            }
        }
        QSqlQuery& g = lookup.exec({sn});
        const bool found = g.next();
        const QString unit = found ? g.value(1).toString() : QString();
        const double price = found ? g.value(2).toDouble() : 0;
        const double stock = found ? g.value(3).toDouble() : 0;
        g.finish();
        // The status goes into ghs_sn and the text into ts_note: "0" importable, "2" refused. A
        // wrong goods number overrides a quantity message.
        QString status = QStringLiteral("0");
        QString text = QStringLiteral("可顺利导入");
        if (!qty) {
            status = QStringLiteral("2");
            text = QStringLiteral("数量不能为空");
        } else if (*qty < 0) {
            status = QStringLiteral("2");
            text = QStringLiteral("数量不能为负数");
        }
        if (!found) {
            status = QStringLiteral("2");
            text = QStringLiteral("商品编号不正确");
        }
        // The sale price goes into ts_dj and the stock, as book quantity, into ts_zje; an empty
        // quantity is stored NULL.
        insert.exec({sn, price, qty ? QVariant(*qty) : QVariant(), stock, text, status, gSession.a_name, unit});
        if (status != QLatin1String("0"))
            ++counts.failed;
    }
    return finishImportStaging(tx, counts, run, stop);
}

void openStocktakingStaging(TSharedQuery* q)
{
    openImportStagingRows(QStringLiteral("Q_JhImport"), q);
}

TDocOutcome commitStocktakingImport(TEntryDoc& doc, const TLineImportRun& run)
{
    // Only rows with status '0' become lines, ts_zje as their book quantity.
    const TDocOutcome r = commitImportRows(
        doc, run, &claimLines,
        QStringLiteral("insert into jxc_kcpdsp (gl_djh,g_sn,pd_sl,kc_sl,a_name) select ?,g_sn,ts_sl,ts_zje,a_name "
                       "from jxc_tempspxf where ghs_sn='0' and a_name=? order by id"),
        {gSession.a_name});
    if (!r.ok)
        return r;
    return TDocOutcome::done(QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条")
                                 .arg(run.read)
                                 .arg(run.read - run.failed)
                                 .arg(run.failed));
}

// ---- Printing ----------------------------------------------------------------------------------

TDocPrintJob stocktakingEntryPrintJob(const QString& number, const QString& date, const QString& note)
{
    // The entry print takes the date and note from the window as jhDate and Note.
    TDocPrintJob job = documentPrintJob(number, QStringLiteral("PD"), QStringLiteral("kcpd"), QStringLiteral("kcpdd.fr3"), false);
    job.variables[QStringLiteral("jhDate")] = date;
    job.variables[QStringLiteral("Note")] = note;
    return job;
}

TDocPrintJob stocktakingPrintJob(const QString& number)
{
    return documentPrintJob(number, QStringLiteral("PD"), QStringLiteral("kcpd"), QStringLiteral("kcpdd.fr3"), true);
}

QMap<QString, QString> stocktakingListPrintVariables(const QString& listTemplate, const QString& from, const QString& to)
{
    // The pending list print gets no variables; the other lists get the date range.
    if (listTemplate.startsWith(QStringLiteral("kcpddsh")))
        return {};
    return listPrintVariables(from, to, true);
}
