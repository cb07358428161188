#pragma once
// The settings a document's lines read while they are entered, shared by the purchase, sales,
// production and department issue roads.
#include "core/admin/session.h"

#include <QString>

// Goods with extra units and extra barcodes (cs_fzdw).
inline bool fzdwOn()
{
    return gParams.on(QStringLiteral("cs_fzdw"));
}

// Totals kept to their own decimals (cs_zjews).
inline bool zjewsOn()
{
    return gParams.on(QStringLiteral("cs_zjews"));
}

// Decimals of an amount typed or recomputed in a grid.
inline int amountDecimals()
{
    return zjewsOn() ? gParams.totalDecimals() : gParams.moneyDecimals();
}
