#pragma once
// Department issues ("LY") and returns ("LT") share one pair of tables, jxc_bmlyd / jxc_bmlysp: an
// issue carries ly_flag 1 and "ly" ledger rows, a return ly_flag -1 and "lt" ledger rows, its
// header's amount and its ledger quantities and amounts negative. What the two do alike is here;
// core/documents/deptissue.h and core/documents/deptreturn.h hold what each does of its own and call these.
#include "core/documents/docentry.h"

#include <QString>

class TSharedQuery;

// What the save of a department's document takes (issues, returns, production).
struct TDeptDocSaveInput
{
    QString deptName; // the department box (empty is refused)
    QString dept;     // its code
    QString note;
};
using TDeptDocSaveResult = TDocSaveResult;
// "保存(F5)": refuses no lines ("单据中没有业务发生，不能保存！") and no department ("请选择领用部门！"),
// asks the save or save-and-audit question (queryTab: where an audit is cancelled), takes a number
// no saved document and no other operator's lines use, writes the pending header (ly_flag of the
// kind, ly_zje = the operator's lines with the kind's sign) and audits at once through audit
// (cs_shdj) or logs "增加未审核<kind name><number>，共n种商品".
TDeptDocSaveResult saveDeptDocument(const TDocKind& k, TEntryDoc& doc, const TDeptDocSaveInput& in,
                                    const QString& queryTab, AuditResult (*audit)(const QString& number));

// After a change of a pending document's lines: ly_zje = the sum of its lines with the kind's sign.
void updateDeptDocPendingAmount(const TDocKind& k, const QString& number);

// The audit's ledger rows: one row of the kind's flag ("ly", "lt") per line of the document, at the
// line's cost per base unit, dated date, of department dept (its name looked up), with the note,
// the current operator as checker and today as the audit date; a return's quantities and amounts
// negative. Gives the largest ledger id before the rows (the rows written have larger ids).
qint64 writeDeptLedgerRows(const TDocKind& k, const QString& number, const TPostingHeader& header);

// ---- Lists of either kind ---------------------------------------------------------------------

// Pending tab (Q_Scrkdwsh): pending documents of the kind whose number or note contains key;
// zje = ly_zje.
void openDeptDocPending(const TDocKind& k, const QString& keyText, TSharedQuery* q = nullptr);
// Query tab over audited documents dated from .. to (inclusive); dept: part of a department name
// ("" for all); key: goods number, name or short code.
// Per goods and department: zsl in base units, zje (Q_BmlyHzb).
void openDeptDocSummary(const TDocKind& k, const QString& from, const QString& to, const QString& dept,
                        const QString& key, TSharedQuery* q = nullptr);
// The summary's detail (Q_BmlyHzb2): the goods' lines of the department (deptCode "" for all) in
// the period, pending documents included; a return's rows also carry rtsl (the base quantity).
void openDeptDocSummaryLines(const TDocKind& k, const QString& goods, const QString& deptCode, const QString& from,
                             const QString& to, TSharedQuery* q = nullptr);
// The kind's ledger rows (Q_BmlyMxb).
void openDeptDocDetail(const TDocKind& k, const QString& from, const QString& to, const QString& dept,
                       const QString& key, TSharedQuery* q = nullptr);
