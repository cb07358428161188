#pragma once
// Reading a workbook the user chose while the window stays alive: the reading runs on a thread of
// its own (the reader process does the work; this thread only waits on its answer), and when it
// takes longer than a moment a progress dialog shows the rows read so far with 取消, which ends
// the reader process. Nothing read is kept after 取消.
#include "platform/spreadsheet/spreadsheet.h"

#include <functional>

class QWidget;

enum class TSheetReadOutcome
{
    Read,      // the reading function returned true
    Refused,   // it returned false (its own message says why)
    Cancelled, // 取消 was pressed: the reader was ended
};

// Runs read(progress) on a worker thread; read must pass progress on to the spreadsheet module
// and touch no window or database. The dialog (objectName "ProgressReadSheet") is window-modal
// over parent; until it shows, the user's input waits.
TSheetReadOutcome readSheetWithProgress(QWidget* parent, const std::function<bool(const TSheetReadProgress&)>& read);

// How long a reading may take before the dialog shows (400 ms); tests show it at once with 0.
int sheetReadQuietTime();
void setSheetReadQuietTime(int ms);
