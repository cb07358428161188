#pragma once
// Reading a workbook for the importers of the basic data: the first worksheet in workbook order
// (.xlsx or .xls, chosen by content), its first row as the field names, every cell as text
// (numbers as "10", "2.5"), through the spreadsheet module (src/platform/spreadsheet).
//
// Part of the spreadsheet module, so that the core itself does not link the spreadsheet reader; the
// windows call readImportSheet and hand the sheet to the core's importers
// (core/basicdata/importfields.h, core/basicdata/importgoods.h).
#include "core/basicdata/importsheet.h"

#include <QString>

#include <functional>

// Reads the workbook. On failure returns false, leaves sheet empty, puts the message
// "您没有安装Excel或导入文件不是Excel，不能进行导入操作！" (kImportUnreadable) into *message and the
// reader's own reason (which file, what is wrong) into *detail; nothing is imported then. When
// the program's workbook reader itself is missing, *message says so and where it should be.
// progress: see TSheetReadProgress (platform/spreadsheet/spreadsheet.h).
bool readImportSheet(const QString& path, TImportSheet* sheet, QString* message, QString* detail = nullptr,
                     const std::function<bool(qint64 rowsRead)>& progress = {});

// What an import shows for a workbook it could not read: the message of readImportSheet with the
// reader's reason (detail) below it, so that a workbook too large to read and a file that is no
// workbook are told apart.
QString sheetRefusalText(const QString& message, const QString& detail);
// The same from the reader's reason alone (the error of readFirstSheetRows), for the importers
// that take the workbook's rows as read.
QString sheetRefusalText(const QString& readerError);
