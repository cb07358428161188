#pragma once
// The exporter of a grid (TGrid::exportTo and exportToExcel are in gridexport.cpp): the cell
// written for a value, and Excel's number format for a display pattern (excelNumberFormat,
// declared with the grid).
#include "widgets/grid.h"

#include <memory>

// The value written to the workbook for a cell: 1/0 for a tick column, the shown text for a
// column with a lookup or a display function, a number for a numeric column, NULL as empty.
QVariant exportCellValue(const TGrid::Column& column, bool numeric, const QVariant& value, const QString& shown);

class QProgressDialog;

// The progress of a long walk over a list's rows (export, print): the program's progress dialog
// with 取消, window-modal, shown once the work takes more than a moment. callback() tells it the
// rows done and answers whether to go on.
class TRowProgress
{
public:
    TRowProgress(QWidget* parent, const QString& label);
    ~TRowProgress();
    TGrid::TExportProgress callback();
    void finish();
    QProgressDialog* dialog() const { return m_bar.get(); }

private:
    std::unique_ptr<QProgressDialog> m_bar;
};
