#pragma once
// The receipt statistics ("入库统计表": purchase receipts "cj" and production receipts "sc") and the
// return statistics ("退货统计表": purchase returns "ct" and production returns "st"): the partner
// list of suppliers and departments, the ledger-row listing, the kind filter, the date menu, the
// source-document preview and the listing print. Also the variables every inbound list print
// receives. Read only: nothing here writes.
#include "core/documents/purchase.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class TSharedQuery;
struct TSelect;

enum class TStatsKind
{
    Receipts, // TF_Rktj
    Returns,  // TF_Rkthtj
    Issues,   // TF_Cktj: sales "xs" and department issues "ly"
    ReturnsIn // TF_Cktktj: sales returns "xt" and department returns "lt"
};

// The outbound kinds list customers and departments (Q_Khxx, kh_sn slot) instead of suppliers.
bool statsListsCustomers(TStatsKind kind);
// Whether prices, amounts and the listing print are shown: the purchase-price right, and for the
// outbound kinds the sale-price right as well.
bool statsPricesVisible(TStatsKind kind);

// Partner list of the outbound kinds (Q_Khxx): enabled customers and every department, a department
// keyed "d" + its code, ordered by key; rows whose name or short code contains filterText.
void openStatsCustomers(const QString& filterText = QString(), TSharedQuery* q = nullptr);

// Partner list (Q_Ghsxx): enabled suppliers and every department, a department keyed "d" + its
// code, ordered by key; rows whose name, short code or key contains filterText ("" for all).
void openStatsPartners(const QString& filterText = QString(), TSharedQuery* q = nullptr);

// The listing (Q_Rktj), read a page at a time: the kinds' ledger rows dated from .. to
// (inclusive), newest row first (key id). key: goods number, name, short code (receipts also model,
// document and line remark); partner: "" all, a supplier code (purchase rows of it only) or "d" +
// department code (production rows of it only); flag: the kind filter ("" every kind).
TSelect statsListing(TStatsKind kind, const QString& from, const QString& to, const QString& key,
                     const QString& partner, const QString& flag = QString());

// The period's rows of the stock ledger by their ids: " and <alias>id>=" the first id dated
// from .. end, and, when the ledger goes on after the period, "<=" its last (both off the date
// index). A listing in id order then walks only the ids of its period, page by page, instead of
// sorting the period's rows for every page or walking the later ledger; the date condition stays,
// so the rows it lists are the same.
QString ledgerPeriodIds(const QString& alias, const QString& from, const QString& end, SqlArgs& args);

// The kind filter "数据过滤": item 0 "所有单据(&X)", 1 the purchase kind, 2 the production kind. The
// menu's captions, and the gl_flag values a row must have to stay (empty: every row stays).
QStringList statsKindFilterCaptions(TStatsKind kind);
QStringList statsKindFilterFlags(TStatsKind kind, int item);

// One column of the listing grid and of its export, in order.
struct TStatsColumn
{
    QString field;
    QString caption;
    QString format; // "money", "qty" or "" (text)
};
// The visible columns: prices and amounts only with the purchase-price right, colour and remark by
// their parameters (cs_ys, cs_possk); the return statistics have no document remark.
QList<TStatsColumn> statsColumns(TStatsKind kind, bool canSeeJj);
// Every column the grid may show (whatever the right and the parameters), in order; the window
// makes them all at once and shows those of statsColumns at each activation.
QList<TStatsColumn> statsAllColumns(TStatsKind kind);
// The ledger fields the grid holds without showing them (the kind filter reads gl_flag).
QStringList statsHiddenFields();

// The date menu: 0 "今天(&T)", 1 "昨天(&U)", 2 "前天(&V)", 3 "最近七天(&W)" (today − 7 to today),
// 4 "最近一月(&X)", 5 "本月(&Y)", 6 "上月(&Z)", 7 "所有时间(&A)" (2000-01-01 to 9999-12-31).
struct TDateRange
{
    QString from; // "yyyy-MM-dd"
    QString to;
};
QStringList dateMenuCaptions();
// The day the date menus count from, read when an item is chosen: the computer's date, unless a
// test has set another source (an empty function restores the computer's date).
QDate dateMenuToday();
void setDateMenuToday(std::function<QDate()> today);
TDateRange dateMenuRange(int item, const QDate& today = dateMenuToday());

// "查看单据": the preview of the row's document by its prefix (receipts "CJ", "SC"; returns "CT",
// "ST"); an empty template for any other prefix (nothing to show).
TDocPrintJob statsSourcePrintJob(TStatsKind kind, const QString& number);

// "打印": the listing template (rktjb.fr3 or thtjb.fr3), the name of its data set and its variables.
struct TListPrint
{
    QString templateFile;
    QString dataSet;
    QMap<QString, QString> variables;
};
TListPrint statsListPrint(TStatsKind kind, const QString& from, const QString& to);

// The variables of an inbound list template (cgth*, scrk*, sctk*, rktjb, thtjb): comName and, except
// for the pending lists (…dsh), the range date1 and date2 ("yyyy-MM-dd").
QMap<QString, QString> inboundListPrintVariables(const QString& listTemplate, const QString& from, const QString& to);
