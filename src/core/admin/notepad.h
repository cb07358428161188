#pragma once
// The shared note of an account set (便签记录): one rich-text row of jxc_bqjl.
#include <QString>

// The stored note ("" when there is no row) and its saving (adds the row when there is none).
QString loadNoteText();
void saveNoteText(const QString& text);
