#pragma once
// What the stock query (库存查询), the day's reminders (今日事件提醒) and the document query
// (单据查询) read: the enabled goods with their stock values, the goods below their minimum stock,
// the customers' latest open balances and the audited stock documents of the nine kinds with
// their lines and their print. Nothing here writes to the account set; the document query keeps
// its search's rows in a temporary table of the connection.
#include "core/db/pagedquery.h"
#include "core/documents/purchase.h"
#include "core/db/sqlquery.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// ---- 库存查询 ------------------------------------------------------------------------------

struct TStockQueryFilter
{
    QString category; // gc_sn: the category and every category below it ("" all)
    QString key;      // as typed: number, name, short code, model, unit, colour or barcode contain it
    bool stockRange = false;
    double low = 0;   // with stockRange: low <= g_kc <= high
    double high = 0;
};

// Every enabled goods item but the pseudo goods "00000000", ordered by number, with its category
// name gc_name and three computed columns: hsje (stock at the preset cost g_jj), kcpjje (stock at
// the moving-average cost) and fzkc (stock in the second unit, cut toward zero; empty for a
// factor of 0). Key g_sn.
TSelect stockQueryList(const TStockQueryFilter& filter = {});
// The same rows read whole (the daily report mail's stock workbook).
QList<TRecord> stockQueryRows(const TStockQueryFilter& filter = {});
// A row is drawn in red when its stock is below its minimum stock (equal is not).
bool isBelowMinimumStock(double stock, double minimum);
// "打印": kccx.fr3 with its data set "kccx" and the variables (goodsclass = the category's name).
QMap<QString, QString> stockQueryPrintVariables(const QString& categoryName);

// ---- 今日事件提醒 --------------------------------------------------------------------------

// Enabled goods (not the pseudo goods) whose stock is below their minimum stock and whose number,
// name, short code or model contains key; the lowest stock first. Stock as kc. Key g_sn.
TSelect lowStockList(const QString& key);
// Per enabled customer its latest partner-ledger row (the highest id of its latest date) when
// that row's running balance k_ljje is not 0, with the customer's name, phone and address;
// ordered by customer, date, id. customer: none for every customer, else that customer's code
// (an empty code lists nobody).
TSelect receivableReminderList(const std::optional<QString>& customer);
// The customer panel: enabled customers with their type name (ktname), in the order entered.
TSelect reminderCustomerList();
// The customer box's text that stands for every customer.
inline const QString kAllCustomers = QStringLiteral("全部客户");
// Whether the reminders have anything to show: a goods item below its minimum stock, or (with
// receivables, the operator's right to see them) a customer who owes money.
bool hasReminders(bool receivables);

// ---- 单据查询 ------------------------------------------------------------------------------

// The audited documents of the nine kinds (purchase receipts and returns, sales and sales
// returns, production receipts and returns, department issues, write-offs and returns) dated
// from .. to (inclusive), narrowed to those whose number or note contains key. Columns djh, rq,
// yfje, sfje, zflx (the kind's name), dnote, a_name, ghskh (the partner's name), dsort (the
// kind's place in the list). Ordered by dsort, then number. Key djh.
// The rows are gathered here, once, into a temporary table of the connection (the last search's
// rows give way): the list shows the documents as of this call, and a window re-reads them on a
// change notice of documentQueryTables() by calling this again.
TSelect documentQueryList(const QString& from, const QString& to, const QString& key);
// The document headers the document query lists.
QStringList documentQueryTables();
// The goods lines of a document: g_sn, g_name, dw_name (the line's unit), gg_name, color_name
// and the quantity sl, in the order entered. An unknown prefix gives no rows.
TSelect documentQueryLines(const QString& number);
// "查看单据": the document's template (the one without prices for an operator without the
// purchase-price right), its lines and variables; empty for an unknown prefix.
TDocPrintJob documentQueryPrintJob(const QString& number);
