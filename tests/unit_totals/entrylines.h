#pragma once
// A line of a document window's entry tab and the line dialog opened on it, for the tests that
// type into the line dialogs of every kind.
#include "forms/docwindow.h"

#include <QString>
#include <functional>

// Writes an entry line of the window's kind for goods in the base unit "瓶" (factor 1) as the
// pickers leave it, shows it in the entry grid and makes it the current line. extra: more
// columns and values of the line (a gift's t_zp, a return's id2 ...). The line's id.
qint64 addEntryLine(TDocWindow* w, const QString& goods, double qty, double price,
                    const QList<QPair<QString, QVariant>>& extra = {});
// The columns of the kind's entry line: price, quantity, base quantity, unit, amount ("" where
// the kind has none, read as NULL).
QVariantList entryLineValues(const TDocWindow* w, qint64 id);
