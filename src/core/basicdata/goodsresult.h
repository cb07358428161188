#pragma once
// The answer of a goods, category, label or dictionary operation to the window that asked for
// it: done (with the value it made, such as a new goods number or key), refused (with the text
// the window shows in a "系统提示" box) or stopped without a message (a question answered No,
// a menu action that does not apply to the node).
#include "core/common/actionresult.h"

#include <QString>

using TGoodsResult = TActionResult;
