/*
 * Carries out the work that department issues and returns share, using the kind's flag for signs
 * and its prefix for ledger rows. A save checks the document and asks its question. Inside
 * writeSavedDocument it then claims a number and writes the pending jxc_bmlyd header, whose amount
 * is the operator's lines total times the flag; an audit may follow at once.
 * updateDeptDocPendingAmount keeps a pending header's ly_zje in step with its jxc_bmlysp lines,
 * and writeDeptLedgerRows copies those lines into jxc_goodslist at audit. The list functions fill
 * a shared query, taking a named default when none is passed.
 */
#include "core/documents/deptdocs.h"

#include "core/ledger/audit.h"
#include "core/common/prompt.h"
#include "core/documents/inboundrules.h"
#include "core/documents/kindlists.h"
#include "core/admin/rights.h"
#include "core/db/schema.h"
#include "core/admin/session.h"
#include "core/common/text.h"

#include <QDate>

TDeptDocSaveResult saveDeptDocument(const TDocKind& k, TEntryDoc& doc, const TDeptDocSaveInput& in,
                                    const QString& queryTab, AuditResult (*audit)(const QString& number))
{
    TDeptDocSaveResult r;
    // The box shows the department the document is saved for; a code left in the slot alone is none.
    const TDocOutcome saveable =
        checkEntrySaveable(k, doc.number, in.dept.isEmpty() ? QString() : in.deptName, QStringLiteral("请选择领用部门！"));
    if (!saveable.ok) {
        r.outcome = saveable;
        return r;
    }
    const bool atOnce = auditAtSave();
    // Declining the question returns the default result with nothing written.
    if (!askYesNo(saveQuestion(atOnce, queryTab)))
        return r;
    const int flag = k.flag;
    // The number is claimed before the total is read because operatorLinesTotal sums the lines
    // under doc.number; for a return (flag -1) whose lines total 120, ly_zje is stored as -120.
    r = writeSavedDocument(k, doc, atOnce, QStringLiteral("增加未审核") + k.kindName, [&] {
        claimNumberForSave(k, doc);
        const double total = operatorLinesTotal(k, doc.number);
        execSql(QStringLiteral("insert into jxc_bmlyd (gl_djh,ck_sn,de_sn,u_sn,a_name,ly_rq,ly_zje,ly_note,ly_status,"
                               "ly_checker,ly_flag) values (?,'',?,'',?,?,?,?,0,'',?)"),
                {doc.number, in.dept, gSession.a_name, doc.date, flag * total, safeText(in.note.trimmed()).left(100), flag});
    });
    // The audit runs only after the header is written, and the result counts as audited only when
    // it reports Posted.
    if (atOnce)
        r.audited = audit(doc.number) == AuditResult::Posted;
    return r;
}

void updateDeptDocPendingAmount(const TDocKind& k, const QString& number)
{
    if (number.isEmpty())
        return;
    // The sum takes every line of the number, whoever entered it.
    const double s = getSqlDouble(QStringLiteral("select sum(ly_zje) from jxc_bmlysp where gl_djh=?"), {number});
    // The update matches only ly_status=0, so an audited header keeps its amount; lines of 30 and
    // 50 on a return give -80.
    execSql(QStringLiteral("update jxc_bmlyd set ly_zje=? where gl_djh=? and ly_status=0"), {k.flag * s, number});
}

qint64 writeDeptLedgerRows(const TDocKind& k, const QString& number, const TPostingHeader& header)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString deptName = getSqlValue(QStringLiteral("select de_name from jxc_dept where de_sn=?"), {header.partner});
    // The id is taken before the insert so that the caller can pick out the new rows as those with
    // larger ids.
    const qint64 before = lastLedgerId();
    // the sign is the kind's, never a typed value
    const QString sign = k.flag < 0 ? QStringLiteral("-1*") : QString();
    // The cost is its amount; it also goes into the cost columns, which the delivery cost
    // statistics read for every outbound row.
    execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,"
                           "gl_cbj,gl_zcb,"
                           "gl_lr,a_name,ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_note,gl_kc,gl_pjjj,"
                           "gl_kczje,gl_checker,gl_chkrq,gl_sqsl,gl_sqje,t_ph,id2) "
                           "select ?,b.gl_djh,?,b.g_sn,d.g_name,d.g_jm,d.dw_name,b.ly_dj/b.g_zhxs,%1b.ly_zsl,%1b.ly_zje,"
                           "b.ly_dj/b.g_zhxs,%1b.ly_zje,0,"
                           "b.a_name,?,?,d.gg_name,d.color_name,b.ly_zsl,'',0,?,0,d.g_pjjj,0,?,?,0,0,b.t_ph,b.id2 "
                           "from jxc_bmlysp b,jxc_goods d where b.gl_djh=? and b.g_sn=d.g_sn order by b.id")
                .arg(sign),
            {k.prefix.toLower(), header.date, header.partner, deptName, header.note, gSession.a_name, today, number});
    return before;
}

// ---- Lists of either kind ---------------------------------------------------------------------

void openDeptDocPending(const TDocKind& k, const QString& keyText, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_Scrkdwsh"));
    // The one pattern is bound twice, once for the number and once for the note.
    const QString key = typedContains(keyText);
    openQuery(q,
              QStringLiteral("select a.*,c.de_name,a.ly_zje as zje from jxc_bmlyd a,jxc_dept c where a.de_sn=c.de_sn "
                             "and a.ly_status=0 and a.ly_flag=? and (a.gl_djh like ? escape '\\' or a.ly_note like ? "
                             "escape '\\') order by a.gl_djh"),
              {k.flag, key, key});
}

void openDeptDocSummary(const TDocKind& k, const QString& from, const QString& to, const QString& dept,
                        const QString& key, TSharedQuery* q)
{
    openDeptKindGoodsSummary(k, QString(), from, to, dept, key,
                             q ? q : F_DataModule()->query(QStringLiteral("Q_BmlyHzb")));
}

void openDeptDocSummaryLines(const TDocKind& k, const QString& goods, const QString& deptCode, const QString& from,
                             const QString& to, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_BmlyHzb2"));
    const int flag = k.flag;
    // No ly_status condition appears, so pending documents are listed too; the department code is
    // appended last because its placeholder comes from %2, after the date bounds.
    SqlArgs args{flag, goods, from, endOfDayText(to)};
    QString clause;
    if (!deptCode.isEmpty()) {
        clause = QStringLiteral(" and b.de_sn=?");
        args << deptCode;
    }
    // the return's lower grid shows the base quantity under a name of its own
    const QString extra = flag < 0 ? QStringLiteral(",a.ly_zsl as rtsl") : QString();
    openQuery(q,
              QStringLiteral("select a.*,b.ly_rq,b.ly_note,e.de_name,b.ly_checker,b.ly_chkrq%1 from jxc_bmlysp a,jxc_bmlyd b,"
                             "jxc_dept e where a.gl_djh=b.gl_djh and b.de_sn=e.de_sn and b.ly_flag=? and a.g_sn=? "
                             "and b.ly_rq>=? and b.ly_rq<=?%2 order by a.id")
                  .arg(extra, clause),
              args);
}

void openDeptDocDetail(const TDocKind& k, const QString& from, const QString& to, const QString& dept,
                       const QString& key, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(QStringLiteral("Q_BmlyMxb"));
    const QString kp = typedContains(key);
    // deptNameClause receives args and its fragment lands after the key conditions, so any values
    // it adds must follow the three key patterns.
    SqlArgs args{k.prefix.toLower(), from, endOfDayText(to), kp, kp, kp};
    const QString clause = deptNameClause(QStringLiteral("ghs_name"), dept, args);
    openQuery(q,
              QStringLiteral("select * from jxc_goodslist where gl_flag=? and gl_kdrq>=? and gl_kdrq<=? "
                             "and (g_sn like ? escape '\\' or g_name like ? escape '\\' or g_jm like ? escape '\\')%1 "
                             "order by id desc")
                  .arg(clause),
              args);
}
