#pragma once

// The one rounding rule of the program: add 1e-9, then round half away from zero at the given
// number of decimals (2.675 -> 2.68, -0.125 -> -0.12). SQL writes the same as
// round(x+0.000000001, n).
double roundTo(double value, int decimals);
// Money, quantity and totals decimals of the loaded parameters.
double roundMoney(double value);
double roundQty(double value);
double roundTotal(double value);
