#pragma once
// The typed-character filter of search boxes and of most name, short-code, note and password
// edits: the characters ! " % & ' , = ? @ [ \ ] ^ never get into the edit, whether typed,
// pasted or committed by an input method. Text the program sets itself is left alone.
#include <QString>

class QLineEdit;
class QWidget;

// The characters the filter drops.
inline const QString kFilteredChars = QStringLiteral("!\"%&',=?@[\\]^");

bool isFilteredChar(QChar c);
QString stripFilteredChars(const QString& text);

// Installs the filter on an edit (or on the line edit of an editable combo box or spin box).
// Installing twice does nothing more.
void installTypedCharFilter(QLineEdit* edit);
void installTypedCharFilter(QWidget* editOrCombo);
