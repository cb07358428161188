#pragma once
// The footer of a grid (the widget is in grid_p.h): what one footer cell says.
#include "widgets/grid.h"

// The text under a column: its footer text followed by the count, the sum through the column's
// footer pattern, or the window's custom value, as its footer kind says.
QString footerCellText(const TGrid::Column& column, int count, double sum, const QString& custom);
