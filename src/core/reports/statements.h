#pragma once
// The statements and the outbound statistics over the stock ledger: 收货对帐单 (purchase and
// production receipts and returns), 发货对帐单 (sales, sales returns, department issues and
// returns), 销售毛利统计表 (sales and sales returns with their cost and gross profit, also summed
// per goods and customer) and 发货成本统计 (the outbound rows with their cost, also summed per
// goods and partner). Their partner lists, listings, kind filters, columns, source documents and
// list prints. Nothing here writes but a summary's work rows.
#include "core/reports/inboundstats.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class TSharedQuery;
struct TSelect;

enum class TStatementKind
{
    Receiving,   // TF_Shdzd
    Delivery,    // TF_Fhdzd
    GrossProfit, // TF_Xsmltj
    DeliveryCost // TF_Fhcb
};

enum class TStatementView
{
    Documents, // one row per ledger row (Q_Rktj)
    Summary    // one row per goods and partner (Q_Mltj, Q_Fhtj); gross profit and delivery cost only
};

struct TStatementFilter
{
    QString from; // "yyyy-MM-dd", both days in full
    QString to;
    QString key;      // as typed
    QString category; // gc_sn ("" none): the category alone, or with those below it for the gross profit
    // "" every partner; a supplier's or customer's code; "d" + a department's code
    QString partner;
    // the kind filter of the document view: "" every row, else the gl_flag a row must hold
    QString flag = QString();
};

// Whether the kind has a summary view.
bool statementHasSummary(TStatementKind kind);

// The partner list of the kind's panel: the receiving statement's suppliers and departments
// (Q_Ghsxx, keys ghs_sn/ghs_name), the delivery statement's and the delivery cost's enabled
// customers and departments (Q_Khxx, a department keyed "d" + code), the gross profit's enabled
// customers (Q_Khxx); ordered by key. Columns kh_sn, kh_name, kh_tele, kh_address, kh_lxr, kh_jm
// (ghs_… for the receiving statement).
void openStatementPartners(TStatementKind kind, TSharedQuery* q = nullptr);
// The partner list's key and name fields.
QString statementPartnerKeyField(TStatementKind kind);
QString statementPartnerNameField(TStatementKind kind);

// The listing of a view, read a page at a time (Q_Rktj for the documents, Q_Mltj / Q_Fhtj for
// the summaries): the documents newest row first (key id); the summaries by goods number
// (descending for the gross profit) and partner name, each row also named by rkey (goods number
// "|" partner). A summary is grouped here, once, into work rows in a temporary table of the
// connection (one transaction; throws DbError on a failure), and its pages and footers read those
// rows in their place hz_pos (the key): it shows the ledger as of this call.
TSelect statementListing(TStatementKind kind, TStatementView view, const TStatementFilter& filter);
QString statementQueryName(TStatementView view, TStatementKind kind);

// The kind filter "数据过滤" of the document view: its captions, and the gl_flag a row must hold
// (empty for the first item: every row).
QStringList statementFilterCaptions(TStatementKind kind);
QString statementFilterFlag(TStatementKind kind, int item);

// A column of a view, in order; shown as its rule allows.
struct TStatementColumn
{
    enum class Rule
    {
        Always,
        PurchasePrice, // canSeeJj
        SalePrice,     // canSeeSj
        BothPrices,    // canSeeJj and canSeeSj
        Colour,        // unless cs_ys is "0" or "False"
        Remark         // unless cs_possk is "0" or "False"
    };
    QString field;
    QString caption;
    QString format; // "money", "qty", "rate" or "" (text)
    Rule rule = Rule::Always;
    bool sum = false;
};
QList<TStatementColumn> statementColumns(TStatementKind kind, TStatementView view);
// Whether a column shows for the operator's price rights and the parameters.
bool statementColumnShown(const TStatementColumn& column, bool canSeeJj, bool canSeeSj);
// "打印" is enabled: the purchase-price right for the receiving statement, both rights otherwise.
bool statementPrintAllowed(TStatementKind kind, bool canSeeJj, bool canSeeSj);
// The ledger fields the document grid holds without showing them.
QStringList statementHiddenFields();

// "查看单据": the source document's preview by its number's prefix; an empty job for a prefix the
// kind does not show.
TDocPrintJob statementSourcePrintJob(TStatementKind kind, const QString& number);

// "打印": the view's template (shdzd, fhdzd, xsmldjb/xsmlhzb, fhcbdjb/fhcbhzb), its data set and
// variables (date1, date2, comName and, where the template shows it, title = caption).
TListPrint statementListPrint(TStatementKind kind, TStatementView view, const QString& from, const QString& to,
                              const QString& caption);
