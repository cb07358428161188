#pragma once
// Checking an Excel 97-2003 workbook (.xls) before FreeXL reads it, and what FreeXL must then
// give back. FreeXL trusts the file: a record that says it holds more than it does makes it read
// out of bounds, and a damaged record makes it stop early and report success with part of the
// sheet. So the compound file and every record FreeXL interprets are checked here first, with
// all reads bounded, and the cells of the first sheet are listed so that what FreeXL returns can
// be compared with them (a workbook whose reading falls short is refused, never half imported).
#include "platform/spreadsheet/reader/workbookreader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

struct TXlsCheck
{
    enum Status
    {
        Ok,
        Damaged,     // not a readable workbook: compound file, records or strings are broken
        Encrypted,   // FILEPASS: a password-protected workbook
        TooBig,      // past the limits (file size, cells, strings)
    };
    Status status = Damaged;
    QString why;              // for a test or a log: what was found broken (not shown to users)
    bool biff8 = true;
    QString firstSheetName;
    // DIMENSIONS of the first sheet: rows and columns FreeXL will allocate (0 when none).
    quint32 rows = 0;
    quint32 columns = 0;
    // Cells of the first sheet that FreeXL must return a value for (row << 16 | column).
    QList<quint32> valueCells;
    // Shared-string cells of the first sheet with their text, to compare with FreeXL's.
    QHash<quint32, QString> sharedTextCells;
    // Formula cells of the first sheet with their last computed value as text (FreeXL does not
    // read formulas; their values come from here).
    QHash<quint32, QString> formulaCells;
};

// Checks a whole .xls file held in memory.
TXlsCheck checkXlsFile(const QByteArray& file, const TSheetReadLimits& limits);

inline quint32 xlsCellKey(quint32 row, quint32 col)
{
    return (row << 16) | (col & 0xFFFF);
}
