#pragma once
// Tip of the day (jxc_mryt): the tip shown last carries mr_state "1" and the date it was shown;
// the others "0".
#include <QString>

// Tip logic on the account database; ids are jxc_mryt ids, 0 = no tip (empty table).
bool hasTips();
// The tip to show when the dialog opens on the given day ("yyyy-MM-dd"), marked shown.
qint64 openingTip(const QString& today);
// The tip after / before current, wrapping round, marked shown.
qint64 nextTip(qint64 current, const QString& today);
qint64 previousTip(qint64 current, const QString& today);
QString tipText(qint64 id);
// Marks id as the tip shown last on today.
void markTipShown(qint64 id, const QString& today);
// Whether the tip of the day opens after login (the parameter cs_mryt).
void setTipsAtStart(bool on);
