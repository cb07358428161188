/*
 * Builds the purchase return window, a TF_Cgth handed back as a TDocWindow that the caller owns.
 */
#include "inbound/cgth.h"

TDocWindow* newPurchaseReturnWindow()
{
    return new TF_Cgth;
}
