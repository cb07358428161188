/*
 * Maps a document's two-letter prefix to an inbound kind's window, print job or goods picker. Each
 * function answers only for CJ, CT and SC and returns nullptr or false otherwise, so callers can
 * go on to the outbound side.
 */
#include "kinds.h"

#include "core/documents/production.h"
#include "core/documents/purchasereturn.h"
#include "inbound/cgjh.h"
#include "inbound/cgth.h"
#include "inbound/scrk.h"

std::unique_ptr<TDocWindow> openInboundWindow(const QString& prefix)
{
    if (prefix == QLatin1String("CJ"))
        return std::make_unique<TF_Cgjh>();
    if (prefix == QLatin1String("CT"))
        return std::make_unique<TF_Cgth>();
    if (prefix == QLatin1String("SC"))
        return std::make_unique<TF_Scrk>();
    return nullptr;
}

bool inboundPrintJob(const QString& djh, TDocPrintJob* job)
{
    // The kind is taken from the first two characters of the document number. job is written only
    // when one of the three prefixes matches.
    const QString prefix = djh.left(2);
    if (prefix == QLatin1String("CJ"))
        *job = purchasePrintJob(djh);
    else if (prefix == QLatin1String("CT"))
        *job = purchaseReturnPrintJob(djh);
    else if (prefix == QLatin1String("SC"))
        *job = productionPrintJob(djh);
    else
        return false;
    return true;
}

std::unique_ptr<TGoodsPicker> openInboundPicker(const QString& prefix, TEntryDoc* entry, const QString& partner)
{
    // Only CJ gets a picker, opened on the entry document with an empty second argument and the
    // partner.
    if (prefix == QLatin1String("CJ"))
        return std::make_unique<TF_Cgjh_Add>(entry, QString(), partner, nullptr);
    return nullptr;
}
