#include "screen_fit.h"

#include "outbound/bmly.h"
#include "outbound/bmth.h"
#include "outbound/spxs.h"
#include "outbound/xsth.h"

QList<WindowCase> outboundWindowCases()
{
    return {windowCase<TF_Spxs>("TF_Spxs"), windowCase<TF_Xsth>("TF_Xsth"), windowCase<TF_Bmly>("TF_Bmly"),
            windowCase<TF_Bmth>("TF_Bmth")};
}
