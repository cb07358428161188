#pragma once
// The source documents the outbound statistics (出库统计表, 退库统计表) preview: a sale, a sales
// return, a department issue or a department return by its number's prefix.
#include "core/documents/purchase.h"

// "XS", "XT", "LY", "LT"; an empty template for any other prefix (nothing to show).
TDocPrintJob outboundSourcePrintJob(const QString& number);
