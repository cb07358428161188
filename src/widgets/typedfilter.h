#pragma once
// The typed-character filter of search boxes and of most name, short-code, note and password
// edits. The characters that safeText stores in another form never get into the edit as typed:
// ! " % & ' , ? @ become the full-width forms (！ “ ％ ＆ ‘ ， ？ ＠) that safeText and
// safeTextLite store, and ^ (which they drop) is dropped, whether typed, pasted or committed by
// an input method. So what the box shows is what a search compares with the stored names: a
// search for O'Brien finds the name stored as O‘Brien. Text the program sets itself is left
// alone.
#include <QString>

class QLineEdit;
class QWidget;

// The characters the filter changes.
inline const QString kFilteredChars = QStringLiteral("!\"%&',?@^");

bool isFilteredChar(QChar c);
// The text as the filter lets it into an edit (each filtered character as safeText stores it).
QString typedCharForm(const QString& text);
// The text without the filtered characters.
QString stripFilteredChars(const QString& text);

// Installs the filter on an edit (or on the line edit of an editable combo box or spin box).
// Installing twice does nothing more.
void installTypedCharFilter(QLineEdit* edit);
void installTypedCharFilter(QWidget* editOrCombo);
