#pragma once
// 进销存汇总表 and 进销存明细表: what the stock ledger says about a period, per goods item (opening
// stock and value, in, out, closing, and in cost mode the difference of the four) and row by row
// (the balance before each movement, the movement in or out, the balance after it).
//
// The summary is built afresh at every search into the operator's rows of the work table
// jxc_jxchz (one transaction: delete, then fill) and read back grouped by goods.
#include "core/db/pagedquery.h"

#include <QMap>
#include <QString>

struct TStockSummaryFilter
{
    QString from; // "yyyy-MM-dd"
    QString to;   // "yyyy-MM-dd", the whole day counts
    QString key;  // goods number, short code, name or model containing it ("" for all)
    QString category; // category code; its sub-categories count ("" for all, the root)
    bool thisPeriod = true; // only goods with a ledger row in the period
    bool costMode = false;  // sales and sales returns at their cost instead of their sale amount
};

// Deletes the operator's rows of jxc_jxchz and fills them for the filter, in one transaction.
// Throws DbError (the previous rows kept) on a failure.
void buildStockSummary(const TStockSummaryFilter& f);

// The summary's rows as last built for the operator, by goods number: g_sn, g_name, dw_name,
// gg_name, color_name, gc_name; gl_kc, gl_kczje (opening), rksl, rkzje (in), cksl, ckzje (out),
// glkc, glkczje (closing), cesl, ceje (opening + in − out − closing). Key g_sn.
TSelect stockSummarySelect(const TStockSummaryFilter& f);

struct TStockMovementFilter
{
    QString from;
    QString to;
    QString key;
    bool exact = false;     // the key equals number, short code, name or model
    QString category;
    bool costMode = false;  // sales and returns at cost; stock-transfer receipts listed
    bool openingEntries = false; // the opening-stock rows of every date instead of the period
    bool hideZeroOpenings = false; // opening-entry mode: without the rows of quantity 0
};

// The ledger rows of the period goods by goods (by goods, date, id), each with the kind's text
// dnote, the balance before it (gl_sqsl, gl_sqje), in (rkdj, rksl, rkje), out (ckdj, cksl, ckje)
// and after it (gl_kc, gl_pjjj, gl_kczje). Key id; re-read when the ledger changes.
TSelect stockMovementSelect(const TStockMovementFilter& f);

// The variables of the two list prints (jxchzb, jxcmxb): comName and the range date1, date2.
QMap<QString, QString> stockReportPrintVariables(const QString& from, const QString& to);
