#pragma once
// 出库成本价同步: when a receipt is entered after outbound movements it predates, those outbound
// ledger rows keep the cost that held when they were posted. The synchronisation reads, row by
// row in date order, the cost as the ledger now stands just before each outbound row and writes it
// into the row (and, when asked, into the line of its source document). The running stock,
// average and value are not recomputed: only an average of 0 is filled in (and where that is the
// goods item's last row, the goods record's average with it, so that the record keeps its last
// row's figures).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The ledger kinds whose cost is synchronised.
const QStringList& costSyncKinds();

// Goods with an outbound ledger row dated fromDate ("yyyy-MM-dd") or later, by goods number; the
// settlement pseudo goods "00000000" never.
QStringList costSyncGoods(const QString& fromDate);

// The synchronisation of one goods item from fromDate on, inside the caller's transaction. With
// rewriteDocuments the source lines of the sales, sales returns and department documents take the
// cost too (and an issue's header its new total). "00000000" is left alone.
void updateglist(const QString& goods, const QString& fromDate, bool rewriteDocuments);

// Runs updateglist for each goods item in one transaction (all or nothing) and posts the change
// notice. progress(done, total) is called before each goods item and at the end. Throws DbError
// (nothing written) on a failure.
using TCostSyncProgress = std::function<void(int done, int total)>;
void syncOutboundCosts(const QStringList& goods, const QString& fromDate, bool rewriteDocuments,
                       const TCostSyncProgress& progress = {});

// 差额核对: of the summary rows (goods, amount difference) those whose difference is beyond ±1,
// without the pseudo goods, in the order given.
struct TSummaryDifference
{
    QString goods;
    double difference = 0;
};
QStringList goodsWithDifference(const QList<TSummaryDifference>& rows);
