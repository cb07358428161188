/*
 * Picks a document's print job by the first two letters of its number, in either case: sale, sales
 * return, department issue or department return. Any other prefix gives an empty job.
 */
#include "core/outboundstats.h"

#include "core/deptissue.h"
#include "core/deptreturn.h"
#include "core/sales.h"
#include "core/salesreturn.h"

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
