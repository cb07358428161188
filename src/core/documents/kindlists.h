#pragma once
// The statements of the pending and query tabs that the document kinds share: written once over
// the kind's description (TDocKind), each kind's list function passes what is its own (the query,
// the partner condition, the order, the bound values).
#include "core/documents/docentry.h"

class TSharedQuery;

// The partner condition of a list: code, name or short code of the partner alias contains the
// text; three bound values.
QString partnerCodeMatch(const TDocKind& k, const QString& alias);
// The same in the order of the return lists: name, short code, code.
QString partnerNameMatch(const TDocKind& k, const QString& alias);

// Pending tab: the kind's pending documents (alias a) with the partner's name (alias b) and the
// outstanding amount wfje (payable - paid, less the discount where the header has one), where
// partnerCondition holds and the number or note matches; bound values: those of the partner
// condition, then the key twice.
void openKindPending(const TDocKind& k, const QString& partnerCondition, const QString& order, const SqlArgs& args,
                     TSharedQuery* q);
// The partner name of a pending document ("" when there is none).
QString kindPendingPartnerName(const TDocKind& k, const QString& number);

// Query tab of purchases and sales: audited documents dated from .. to, newest first, with the
// partner's name and the columns the lists print (moreColumns after the partner's code, label the
// kind's own text column); bound values: from, to, then those of partnerCondition.
void openKindDocList(const TDocKind& k, const QString& moreColumns, const QString& label,
                     const QString& partnerCondition, const SqlArgs& args, TSharedQuery* q);
// Query tab of the returns: audited returns dated from .. to whose number, partner name or short
// code matches key, by number from the newest, with gtype = label; bound values: key thrice, from, to.
void openReturnKindDocList(const TDocKind& k, const QString& label, const SqlArgs& args, TSharedQuery* q);

// Summary per goods of the query tab: the goods' columns with sl and zje summed from the kind's
// lines (alias lineAlias) of audited headers (headerAlias) and their partners (e) where where holds,
// ordered by the goods' orderColumn.
void openKindGoodsSummary(const TDocKind& k, const QString& lineAlias, const QString& headerAlias, const QString& where,
                          const QString& orderColumn, const SqlArgs& args, TSharedQuery* q);
// The returns' summary: audited returns dated from .. to whose number, partner name or short code
// matches key; bound values: from, to, key thrice.
void openReturnKindGoodsSummary(const TDocKind& k, const SqlArgs& args, TSharedQuery* q);

// The returns' ledger rows (sl, zje with the sign of the return): of one goods item when oneGoods
// (its code bound first), whose number or partner name matches key, dated from .. to; bound values:
// [goods,] key twice, from, to.
void openReturnLedgerRows(const TDocKind& k, bool oneGoods, const SqlArgs& args, TSharedQuery* q);

// Summary per goods and department of the department kinds (production receipts and returns,
// department issues and returns) on the query tab: the goods' columns with zsl and zje summed from
// the kind's lines (alias m) of audited headers (alias n) of the kind's flag dated from .. to, each
// line's quantity and amount taken times lineSign ("" for as stored; production lines carry their
// own sign, "m.sc_flag*"), where the department name contains dept and the goods' code, name or
// short code contains key; by department and goods.
void openDeptKindGoodsSummary(const TDocKind& k, const QString& lineSign, const QString& from, const QString& to,
                              const QString& dept, const QString& key, TSharedQuery* q);
