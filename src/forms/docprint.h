#pragma once
// Printing from the document windows: a document (a core print job: template, lines, variables)
// previewed, printed with the print dialog or sent to the default printer; a list as the grid
// shows it (filtered and sorted) under the data set named after its template.
#include "core/documents/purchase.h"

#include <QMap>
#include <QString>

class QWidget;
class TGrid;
class TReportDataSet;

enum class TPrintMode { Preview, PrintDialog, PrintDirect };

// Runs the job; false when the template could not be laid out or the print was cancelled, and
// (doing nothing) for an empty job: no template, no document of a kind that prints.
bool runDocPrintJob(const TDocPrintJob& job, TPrintMode mode, QWidget* parent);
// What a list prints: every row the grid shows, with every field of its query, as a report's data
// set kept in a temporary file (a paged list is read page by page, with the progress dialog and
// its 取消); the withheld fields are blank. False when cancelled or the file could not be written
// (said): nothing is to be printed then.
bool gridReportRows(const TGrid* grid, QWidget* parent, TReportDataSet* rows, const QStringList& withheld = {});
// "打印" of a list: the grid's rows under the data set named listTemplate, previewed. The withheld
// fields print empty whatever the template asks (prices the operator may not see).
void previewGridList(const QString& listTemplate, const TGrid* grid, const QMap<QString, QString>& variables,
                     QWidget* parent, const QStringList& withheld = {});
