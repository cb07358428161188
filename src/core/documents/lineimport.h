#pragma once
// What every import of document lines from a workbook shares, whatever the kind: the counts of a
// run, the check of a sheet row, the end of a staging, the staged rows' list, the commit of the
// staged rows into the entry document and the result text. Each kind stages its own columns and
// names its own line table (purchase.h, sales.h, deptissue.h, stocktaking.h).
#include "core/db/sqlquery.h"
#include "core/documents/docentry.h"

#include <QString>

#include <functional>

class TSharedQuery;
class TransactionGuard;

// The counts of one import of document lines from a workbook (the basic-data imports count theirs
// in TImportRun).
struct TLineImportRun
{
    int read = 0;    // rows read
    int failed = 0;  // rows of code 2
};
// The check of a sheet row's goods and quantity, the last matching rule winning: 0 "可顺利导入", 1
// "商品名称和编号不一致", 2 "商品不存在", "数量不能为空", "数量不是有效的数字", "数量不能为零或负数".
// qty: the quantity read (0 when there is none).
struct TImportRowCheck
{
    int mark = 0;
    QString text;
    double qty = 0;
    void fail(int m, const QString& t)
    {
        mark = m;
        text = t;
    }
};
TImportRowCheck checkImportRow(bool found, const QString& storedName, const QString& name, const QString& qtyText);
// The end of a staging in its transaction tx: committed, the counts handed to run (when given); a
// stop text answers refused with it (the rows staged before it stay), else value is the rows read.
TDocOutcome finishImportStaging(TransactionGuard& tx, const TLineImportRun& counts, TLineImportRun* run,
                                const QString& stop = {});
// What every document import shares. Opens q (queryName when null) on the operator's staged rows
// with their goods' name, model and colour.
void openImportStagingRows(const QString& queryName, TSharedQuery* q);
// The commit of an import in one transaction: refuses an empty run ("模板中没有数据，不能进行导入操作！"),
// claim moves the entry document off a number another operator uses, insertSelect writes the staged
// rows into it (bound values: the number, then moreArgs), the staging is emptied; value is the
// result text.
TDocOutcome commitImportRows(TEntryDoc& doc, const TLineImportRun& run, const std::function<void(TEntryDoc&)>& claim,
                             const QString& insertSelect, const SqlArgs& moreArgs);
// The result text of an import: "导入完毕\r\n\r\n共n条记录...失败m条\r\n\r\n重复的商品不能导入！".
QString importSummaryText(const TLineImportRun& run);
