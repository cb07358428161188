#pragma once
// The exporter of a grid (TGrid::exportTo and exportToExcel are in gridexport.cpp): the cell
// written for a value, and Excel's number format for a display pattern (excelNumberFormat,
// declared with the grid).
#include "widgets/grid.h"

// The value written to the workbook for a cell: 1/0 for a tick column, the shown text for a
// column with a lookup or a display function, a number for a numeric column, NULL as empty.
QVariant exportCellValue(const TGrid::Column& column, bool numeric, const QVariant& value, const QString& shown);
