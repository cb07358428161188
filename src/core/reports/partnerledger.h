#pragma once
// The receivables and payables ledger windows (应收款管理, 应付款管理): the detail of a period (an
// opening row per partner, then its ledger rows with running balances), the summary (opening,
// increase, payments, closing per partner, with the operator's work rows of jxc_jxchz for the
// partners that did not move), the goods lines and preview of the document behind a row, the
// prints, and the recomputation of the running balances. Every value is a bound parameter.
#include "core/reports/inboundstats.h"
#include "core/db/pagedquery.h"
#include "core/basicdata/partners.h"
#include "core/documents/purchase.h"

#include <QString>
#include <functional>

class TSharedQuery;

struct TLedgerViewFilter
{
    QString from; // "yyyy-MM-dd"
    QString to;   // "yyyy-MM-dd", its whole day counts
    // Narrowed to partnerSn (the partner last taken from the panel; "" then lists nothing).
    bool byPartner = false;
    QString partnerSn;
    // "期末应收为零的客户不显示": only partners whose balance is not 0.
    bool hideZero = false;
};

// Texts of the two windows.
struct TLedgerTexts
{
    QString caption;      // "应收款管理" / "应付款管理"
    QString openingText;  // "期初应收" / "期初应付"
    QString layoutName;   // "yskgl" / "yfkgl"
    QString allPartners;  // "所有客户" / "所有供货商"
    QString zeroOption;   // "期末应收为零的客户不显示" ...
    QString note;         // the blue note of the button bar
    QString recalcCaption;     // "重新计算应收款" / "重新计算应付款"
};
const TLedgerTexts& ledgerTexts(TPartnerKind kind);

// The detail (Q_Ysk unless q is given): for every enabled partner with ledger rows before from,
// one opening row dated from (number empty, dsort 1) with the balance of its last earlier row as
// k_qcje and k_ljje; then the enabled partners' ledger rows of the period (dsort 2); ordered by
// partner, date, dsort, id. With hideZero an opening row only for a balance other than 0, and
// ledger rows only of partners whose balance at the end of the period is not 0.
void openLedgerDetail(TPartnerKind kind, const TLedgerViewFilter& filter, TSharedQuery* q = nullptr);
// The same rows as a list read a page at a time (keyset pages along partner, date, dsort, id).
TSelect ledgerDetailSelect(TPartnerKind kind, const TLedgerViewFilter& filter);

// The summary (Q_Yskhz unless q is given): one row per enabled partner with ledger rows in the
// period: qcje (the balance before from), yfje and sfje (the period's sums), wfje = qcje + yfje -
// sfje. With allPartners also the partners (disabled ones too) with a balance before from and
// no row in the period, through the operator's rows of jxc_jxchz, which are written again first.
void openLedgerSummary(TPartnerKind kind, const TLedgerViewFilter& filter, bool allPartners, TSharedQuery* q = nullptr);
// The same rows as a list read a page at a time, by partner; with allPartners the work rows are
// written when it is called.
TSelect ledgerSummarySelect(TPartnerKind kind, const TLedgerViewFilter& filter, bool allPartners);

// True when a row's number names a document whose goods lines the window shows: sales "XS" and
// sales returns "XT" for customers, purchase receipts "CJ" and returns "CT" for suppliers.
bool ledgerRowHasDocument(TPartnerKind kind, const QString& number);
// The lines panel (Q_GoodsList): the stock-ledger rows of the number, or closed (empty) when the
// row has no such document.
void openLedgerDocumentLines(TPartnerKind kind, const QString& number);
// "查看单据": the document's print job; an empty job for a row without a document.
TDocPrintJob ledgerDocumentPrintJob(TPartnerKind kind, const QString& number);
// "打印": the detail (yskmxb.fr3 / yfkmxb.fr3, data set of the same name) or the summary
// (yshzb.fr3 / yfkhzb.fr3, data set "frxDBDataset2"), with comName, date1 and date2.
TListPrint ledgerListPrint(TPartnerKind kind, bool summary, const QString& from, const QString& to);

// Recomputes the running balances (recalcBalances) from fromDate on of the one partner, or, with
// onePartner false, of every partner of the kind (disabled ones too) in the order of id, in one
// transaction. progress(done, total) after each partner. Returns the partners recomputed.
int recomputePartnerBalances(TPartnerKind kind, bool onePartner, const QString& partnerSn, const QString& fromDate,
                             const std::function<void(int done, int total)>& progress = {});
