/*
 * Maps a document's two-letter prefix to an outbound kind's window, print job or goods picker,
 * covering XS, XT, LY and LT. Any other prefix gives nullptr or false, which is the signal
 * openKindWindow relies on after the inbound factory has also failed.
 */
#include "kinds.h"

#include "core/documents/deptissue.h"
#include "core/documents/deptreturn.h"
#include "core/documents/sales.h"
#include "core/documents/salesreturn.h"
#include "outbound/bmly.h"
#include "outbound/bmth.h"
#include "outbound/spxs.h"
#include "outbound/xsth.h"

std::unique_ptr<TDocWindow> openOutboundWindow(const QString& prefix)
{
    if (prefix == QLatin1String("XS"))
        return std::make_unique<TF_Spxs>();
    if (prefix == QLatin1String("XT"))
        return std::make_unique<TF_Xsth>();
    if (prefix == QLatin1String("LY"))
        return std::make_unique<TF_Bmly>();
    if (prefix == QLatin1String("LT"))
        return std::make_unique<TF_Bmth>();
    return nullptr;
}

bool outboundPrintJob(const QString& djh, TDocPrintJob* job)
{
    // The prefix is the document number's first two characters. An "LT…" number, for example, gets
    // the department-return job, and job stays untouched when nothing matches.
    const QString prefix = djh.left(2);
    if (prefix == QLatin1String("XS"))
        *job = salePrintJob(djh);
    else if (prefix == QLatin1String("XT"))
        *job = salesReturnPrintJob(djh);
    else if (prefix == QLatin1String("LY"))
        *job = deptIssuePrintJob(djh);
    else if (prefix == QLatin1String("LT"))
        *job = deptReturnPrintJob(djh);
    else
        return false;
    return true;
}

std::unique_ptr<TGoodsPicker> openOutboundPicker(const QString& prefix, TEntryDoc* entry, const QString& partner)
{
    // The sale picker's target pairs the partner with the entry document's date, so entry must not
    // be null here.
    if (prefix == QLatin1String("XS"))
        return std::make_unique<TF_Spxs_Add>(entry, QString(), TSaleTarget{partner, entry->date}, nullptr);
    return nullptr;
}
