/*
 * Handles the shared steps of importing document lines from a workbook. It checks each sheet row,
 * commits a staging transaction and reports its counts, and lists the operator's staged rows with
 * their goods data. It then moves the staged rows into the entry document and writes the result
 * text.
 */
#include "core/documents/lineimport.h"

#include "core/admin/session.h"
#include "core/db/dbo.h"
#include "core/db/schema.h"

#include <optional>

TImportRowCheck checkImportRow(bool found, const QString& storedName, const QString& name, const QString& qtyText)
{
    // Starts as mark 0. Later checks overwrite earlier ones, so a name mismatch together with an
    // empty quantity ends as mark 2 "数量不能为空".
    TImportRowCheck c{0, QStringLiteral("可顺利导入"), 0};
    if (found && storedName != name)
        c.fail(1, QStringLiteral("商品名称和编号不一致"));
    if (!found)
        c.fail(2, QStringLiteral("商品不存在"));
    // A cell that is no number is a check text of its row, not a stop of the whole import.
    const std::optional<double> qty = parseTypedNumber(qtyText);
    // An unparsable or absent quantity leaves `qty` at 0.
    c.qty = qty.value_or(0);
    if (qtyText.isEmpty())
        c.fail(2, QStringLiteral("数量不能为空"));
    else if (!qty)
        c.fail(2, QStringLiteral("数量不是有效的数字"));
    else if (c.qty <= 0)
        c.fail(2, QStringLiteral("数量不能为零或负数"));
    return c;
}

TDocOutcome finishImportStaging(TransactionGuard& tx, const TLineImportRun& counts, TLineImportRun* run, const QString& stop)
{
    // Commits before looking at the stop text, so rows staged before a stop are kept even when the
    // call answers refused.
    tx.commit();
    if (run)
        *run = counts;
    if (!stop.isEmpty())
        return TDocOutcome::refused(stop);
    return TDocOutcome::done(QString::number(counts.read));
}

void openImportStagingRows(const QString& queryName, TSharedQuery* q)
{
    if (!q)
        q = F_DataModule()->query(queryName);
    // The left outer join keeps staged rows whose code has no goods, with null names. Only the
    // current operator's rows are listed.
    openQuery(q,
              QStringLiteral("select a.*,b.g_name,b.gg_name,b.color_name from jxc_tempspxf a left outer join jxc_goods b "
                             "on a.g_sn=b.g_sn where a.a_name=? order by a.id"),
              {gSession.a_name});
}

TDocOutcome commitImportRows(TEntryDoc& doc, const TLineImportRun& run, const std::function<void(TEntryDoc&)>& claim,
                             const QString& insertSelect, const SqlArgs& moreArgs)
{
    // An empty run is refused before any transaction opens.
    if (run.read == 0)
        return TDocOutcome::refused(QStringLiteral("模板中没有数据，不能进行导入操作！"));
    TransactionGuard tx;
    // `claim` runs first, because the number bound next is `doc.number` as it stands after the
    // claim.
    claim(doc);
    execSql(insertSelect, SqlArgs{doc.number} + moreArgs);
    // The staging is emptied inside the same transaction as the insert.
    clearTempspxf();
    tx.commit();
    return TDocOutcome::done(importSummaryText(run));
}

QString importSummaryText(const TLineImportRun& run)
{
    // The successful count is read minus failed, so 10 read and 3 failed print 7.
    return QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条\r\n\r\n重复的商品不能导入！")
        .arg(run.read)
        .arg(run.read - run.failed)
        .arg(run.failed);
}
