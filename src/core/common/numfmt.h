#pragma once
// Display patterns of numbers in the usual float-format notation, and the patterns the
// decimals parameters give money, quantity and totals.
//
// Pattern notation: "0" a digit always shown, "#" a digit shown only when significant, ","
// (anywhere before the point) thousands separators, "." the decimal point, ";" separates the
// sections for positive, negative and zero values; text in quotes and every other character
// is copied as it stands. A negative value formatted by a pattern without a negative section
// gets a "-" in front. So "#;-#" shows zero as empty text and "#0.00;-#.00"
// shows -0.5 as "-.50".
#include <QString>

// value rendered by pattern; an empty pattern gives the plain shortest form.
QString formatFloat(const QString& pattern, double value);

// "" for k = 0, else "." followed by k zeros.
QString decimalsPattern(int k);
// The currency sign cs_hbfh of the parameters, or "#" when it is empty.
QString currencySign();

// Patterns by the loaded decimals (n money, q quantity, t totals) and currency sign S.
// Money editor and column: S + ",0" + F(n) + ";-" + S + ",0" + F(n).
QString moneyPattern();
// Money footer: "#,0" + F(t) + ";-#,0" + F(t); the banded footer uses n instead of t.
QString moneyFooterPattern();
QString moneyBandedFooterPattern();
// Quantity editor and banded column/footer: "#;-#" for q = 0, else "#0" + F(q) + ";-#" + F(q).
QString qtyEditPattern();
// Quantity column and footer: "#0;-#0" for q = 0, else as the editor.
QString qtyColumnPattern();
