#pragma once
// The period of the statistics, statement and stock query windows: the dates "tdate1" and
// "tdate2" and the button "btnMenu" with the date menu of the statistics windows (今天 … 所有时间),
// whose items run the window's search.
#include "forms/daterange.h"

TDateRangeBar makeStatsDateBar(QWidget* parent, std::function<void()> search);
