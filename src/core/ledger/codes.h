#pragma once
// Master codes and document numbers. These are the only places where codes and numbers are
// made; nothing is reserved, so two callers asking at the same moment get the same answer
// (document numbers are repaired at audit and before lines are written).
//
// Table and column names passed in are program constants; every value is a bound parameter.
#include "core/db/dbo.h"

#include <QString>

// A day's serials for one document prefix are used up: the numbers run from 10001 to 99999,
// and a further number would repeat one already issued. Thrown by the document-number
// functions instead of handing out a duplicate; derived from DbError, so an open transaction
// is rolled back and the application handler shows the message when no caller catches it.
class NumberRangeExhausted : public DbError
{
public:
    explicit NumberRangeExhausted(const QString& message) : DbError(DbFault::General, message) {}
};

// Next master code of a table ("100001" for an empty table): the largest code + 1. A largest
// code that is not a whole number throws DbError; no code is issued then.
QString getNewSn(const QString& table, const QString& column);
// The same on the account-set registry.
QString getNewSnZT(const QString& table, const QString& column);

// Next document number for today: prefix + "yyMMdd" + serial 10001..99999.
QString getNewDjh(const QString& table, const QString& column, const QString& prefix);
// Next document number for the date "yyyy-MM-dd". Receivable and payable prefixes ("YS", "SK",
// "YF", "FK") also look at jxc_ysyfk_dj, so a number is not issued twice across both tables.
// Throws NumberRangeExhausted past serial 99999, DbError for an unreadable date.
QString getNewDjhByDate(const QString& table, const QString& column, const QString& prefix, const QString& date);
// The number after `largest` (the largest stored number beginning with base, "" for none):
// base + 10001 when there is none or it is a short old number; otherwise its serial (characters
// 9 to 13, at least 10000) + 1.
QString nextDjh(const QString& base, const QString& largest);

// True when the value occurs in the column and either none of its rows is the current
// operator's or at least one row names another operator. An empty value gives false.
bool isUsedByOtherOperator(const QString& table, const QString& column, const QString& value);

// 1-based position of the n-th occurrence of needle in text; with fewer occurrences the
// position of the last one found, 0 when there is none.
int posOfNth(const QString& needle, const QString& text, int n);
