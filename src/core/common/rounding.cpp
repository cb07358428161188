/*
 * Rounds by scaling to whole units, truncating after adding 0.5 away from zero, and scaling back;
 * the wrappers take their decimals from gParams.
 */
#include "core/common/rounding.h"

#include "core/admin/session.h"

#include <cmath>

double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // The nudge comes before scaling and for either sign: -0.125 gives -12.4999999, which
    // truncates to -12.
    const double v = (value + 0.000000001) * scale;
    const double r = v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5);
    const double out = r / scale;
    return out == 0 ? 0.0 : out; // no negative zero
}

double roundMoney(double value)
{
    return roundTo(value, gParams.cs_xsws);
}

double roundQty(double value)
{
    return roundTo(value, gParams.cs_cbjs);
}

double roundTotal(double value)
{
    return roundTo(value, gParams.totalDecimals());
}
