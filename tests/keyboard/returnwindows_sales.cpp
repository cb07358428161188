/*
 * Builds the sales return window, a TF_Xsth handed back as a TDocWindow that the caller owns.
 */
#include "outbound/xsth.h"

TDocWindow* newSalesReturnWindow()
{
    return new TF_Xsth;
}
