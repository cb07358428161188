/*
 * Builds the date-range bar of the statistics windows, with its date menu, and gives its two dates
 * and menu button the object names other code looks them up by.
 */
#include "forms/statsdatebar.h"

#include "core/reports/inboundstats.h"
#include "widgets/dateedit.h"

#include <QPushButton>

TDateRangeBar makeStatsDateBar(QWidget* parent, std::function<void()> search)
{
    const TDateRangeBar bar = makeDateRangeBar(
        parent,
        &menuDates,
        std::move(search));
    bar.from->setObjectName(QStringLiteral("tdate1"));
    bar.to->setObjectName(QStringLiteral("tdate2"));
    bar.menuButton->setObjectName(QStringLiteral("btnMenu"));
    return bar;
}
