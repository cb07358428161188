#pragma once
// What the core answers to a window of the basic data (partners, types, regions, departments,
// price lists) for one button: done (with the value it made, such as a new code), refused (with
// the exact text the window shows in a "系统提示" box), or stopped without a
// message (a question answered No).
//
// Questions asked in the middle of an operation ("客户已经存在，确认重复添加吗？" ...) go through
// the prompt seam (askYesNo, core/common/prompt.h), so one button is one call; a No returns stopped().
// Database errors are not turned into results: they throw DbError after the operation's
// transaction has been rolled back, and reach the application's handler.
#include "core/common/actionresult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

using TBasicResult = TActionResult;

// Rows of a list as a plain table: the column names and one value list per row in list order;
// the list structs (TCustomerRow ...) give theirs with fields() and values(), so a window can
// make a grid model or a report data set (TReportDataSet(table.fields, table.rows)) from them.
struct TRowTable
{
    QStringList fields;
    QList<QVariantList> rows;
};

template <typename Row>
TRowTable toRowTable(const QList<Row>& list)
{
    TRowTable t;
    t.fields = Row::fields();
    t.rows.reserve(list.size());
    for (const Row& r : list)
        t.rows << r.values();
    return t;
}
