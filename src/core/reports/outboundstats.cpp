/*
 * Chooses the preview for an outbound statistics row by the first two letters of its number,
 * upper-cased, so 'xs…' and 'XS…' both reach the sale preview and any other prefix gets an empty
 * job.
 */
#include "core/reports/outboundstats.h"

#include "core/documents/deptissue.h"
#include "core/documents/deptreturn.h"
#include "core/documents/sales.h"
#include "core/documents/salesreturn.h"

TDocPrintJob outboundSourcePrintJob(const QString& number)
{
    const QString prefix = number.left(2).toUpper();
    if (prefix == QLatin1String("XS"))
        return salePrintJob(number);
    if (prefix == QLatin1String("XT"))
        return salesReturnPrintJob(number);
    if (prefix == QLatin1String("LY"))
        return deptIssuePrintJob(number);
    if (prefix == QLatin1String("LT"))
        return deptReturnPrintJob(number);
    return {};
}
