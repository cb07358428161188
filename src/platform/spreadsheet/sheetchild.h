#pragma once
// Reading a workbook in a child process. The program reads every workbook the user chooses
// through the reader program orv_sheetreader, which lies beside the executable in the program
// folder: a file made to crash the reading code, to exhaust memory or to keep it busy costs that
// process, within the limits it is given, and the workbook is refused; the window that asked for
// it goes on.
//
// Why a process and not only checks: FreeXL trusts the .xls it reads everywhere (mutated
// workbooks make it read out of bounds in memcpy and iconv, or crash, in a few mutations of a
// thousand). reader/xlscheck.cpp checks the compound file and every record FreeXL interprets
// before FreeXL sees them, and that stops every such file known; but a check only stops the
// faults it knows of. The process stops the others too, whatever part of the reading they hit
// (FreeXL, minizip, zlib, the XML reader, our own code), and lets the kernel hold the time and
// memory limits for both formats.
#include "platform/spreadsheet/reader/workbookreader.h"
#include "platform/spreadsheet/spreadsheet.h"

enum class TSheetReaderExit
{
    Answered,    // the reader gave its answer: the rows, or why the workbook is refused
    Crashed,     // it died (a signal, an exit without an answer), or its answer was garbled
    TimedOut,    // still reading after limits.timeoutMs: ended
    NotStarted,  // the reader program is missing or could not be started
    Cancelled,   // the caller's progress callback said stop: ended
};

// How one run of the reader went (for tests and logs).
struct TSheetReaderRun
{
    TSheetReaderExit exit = TSheetReaderExit::NotStarted;
    int exitCode = -1;      // when it exited
    int signal = 0;         // when a signal ended it
    double cpuSeconds = 0;  // user and system time it used
    qint64 peakKb = 0;      // its largest resident size (as it reported it, when it answered)
    qint64 elapsedMs = 0;
};

// The reader program: orv_sheetreader in the folder of the running executable, unless set.
QString sheetReaderProgram();
// Sets another program (tests); an empty text restores the default.
void setSheetReaderProgram(const QString& program);

// The limits readFirstSheetRows gives the reader (tests lower them).
TSheetReadLimits sheetReadLimits();
void setSheetReadLimits(const TSheetReadLimits& limits);

// Reads the first sheet through the reader program, as readFirstSheetRows does. The rows are
// decoded as they come; an answer whose texts pass limits.maxTextChars is refused as soon as it
// does. progress (when set) is called on the calling thread at least every 100 ms with the rows
// read so far; when it returns false the reader is ended and the read fails (Cancelled).
bool readWorkbookInChild(const QString& path, QList<QStringList>& rows, QString* sheetName, QString* error,
                         const TSheetReadLimits& limits, TSheetReaderRun* run = nullptr,
                         const TSheetReadProgress& progress = {});
