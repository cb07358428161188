// The sales return's list steps of test_kind_statements.cpp.
#include "core/dbo.h"
#include "core/salesreturn.h"

#include <functional>

using TListSteps = QList<std::pair<QString, std::function<void()>>>;

TListSteps salesReturnListSteps(TSharedQuery* q)
{
    const QString from = QStringLiteral("2026-01-01");
    const QString to = QStringLiteral("2026-12-31");
    const QString partner = QStringLiteral("甲");
    const QString key = QStringLiteral("k");
    const QString goods = QStringLiteral("A");
    return {
        {"openReturnPending", [=] { openReturnPending(partner, key, q); }},
        {"openReturnPendingLines", [=] { openReturnPendingLines(key, q); }},
        {"openReturnDocList", [=] { openReturnDocList(from, to, key, q); }},
        {"openReturnDocLines", [=] { openReturnDocLines(key, q); }},
        {"openReturnSummary", [=] { openReturnSummary(from, to, key, q); }},
        {"openReturnGoodsRows", [=] { openReturnGoodsRows(goods, from, to, key, q); }},
        {"openReturnDetail", [=] { openReturnDetail(from, to, key, q); }},
    };
}
