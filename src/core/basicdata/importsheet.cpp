/*
 * Implements the helpers every importer shares: bounded cell lookup, the summary and failure
 * texts, the three runs that import nothing, the periodic cancel check and the one way a cell is
 * read as a number.
 */
#include "core/basicdata/importsheet.h"

#include <cmath>

QString TImportSheet::cell(int row, int column) const
{
    // A negative column, which fieldIndex gives for an unknown field, or a row outside the sheet
    // yields "" instead of an out-of-range access.
    if (row < 0 || row >= rows.size() || column < 0)
        return {};
    const QStringList& r = rows.at(row);
    return column < r.size() ? r.at(column) : QString();
}

QString TImportSheet::value(int row, const QString& field) const
{
    return cell(row, fieldIndex(field));
}

QString importSummaryText(int total, int imported, int failed, int cancelled)
{
    QString s = QStringLiteral("导入完毕\r\n\r\n共%1条记录\r\n\r\n成功导入%2条\r\n\r\n失败%3条").arg(total).arg(imported).arg(failed);
    if (cancelled >= 0)
        s += QStringLiteral("\r\n\r\n取消导入%1条").arg(cancelled);
    return s;
}

QString importFailedText(const QString& reason)
{
    return QStringLiteral("导入失败，没有导入任何数据！\r\n\r\n") + reason;
}

TImportRun noDataImportRun()
{
    TImportRun r;
    r.status = TImportRun::Status::NoData;
    r.message = kImportNoData;
    return r;
}

TImportRun cancelledImportRun()
{
    TImportRun r;
    r.status = TImportRun::Status::Cancelled;
    r.message = kImportCancelled;
    return r;
}

TImportRun failedImportRun(const QString& reason)
{
    TImportRun r;
    r.status = TImportRun::Status::Failed;
    r.message = importFailedText(reason);
    return r;
}

bool importStopped(const TImportProgress& progress, int done, int total)
{
    return progress && !progress(done, total);
}

bool importStoppedAtRow(const TImportProgress& progress, int i, int total)
{
    // With 450 rows the callback is asked at rows 200 and 400 only; row 0 is never asked.
    constexpr int every = 200;
    return i > 0 && i % every == 0 && importStopped(progress, i, total);
}

double importNumber(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    bool good = false;
    double v = t.isEmpty() ? 0 : t.toDouble(&good);
    if (good && !std::isfinite(v))
        good = false;
    if (ok)
        *ok = good;
    return good ? v : 0;
}
