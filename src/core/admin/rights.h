#pragma once
#include <QString>

// Right n (1-based) of a module column ("cggl", "xsgl", "kcgl", "tjgl", "wlzk", "qtcz") of the
// current role; a position beyond the string or any character but "1" is not granted.
bool checkRight(const QString& column, int position);
// The same test for the role of the named operator.
bool checkOperatorRight(const QString& column, int position, const QString& operatorName);
// The character test on a right string.
bool rightGranted(const QString& rights, int position);
// The length of a jxc_log note.
inline constexpr int kLogNoteLength = 200;
// Appends a jxc_log row for the current operator; the note is cut to kLogNoteLength characters.
void writeLog(const QString& note);
