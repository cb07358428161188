#pragma once
#include <QString>

// Replaces the ASCII characters that would break a statement or a LIKE pattern by their
// full-width forms and removes ^ and `. The data therefore holds full-width punctuation where
// the user typed ASCII; values still reach SQL as bound parameters.
QString safeText(const QString& text);
// The same but leaves ( ) + - / as typed.
QString safeTextLite(const QString& text);

// Pinyin short code: every character U+4E00..U+9FA5 becomes the initial of its most common
// reading, other characters stay; ASCII letters are upper-cased.
QString getPyCode(const QString& text);
// The text taken through the system's 8-bit code page (GBK here) first; characters it cannot
// hold are lost.
QString getPyCodeAnsi(const QString& text);
// Initial (or, with firstOnly off, all initials) of one character; the character itself
// outside the table's block.
QString getCharPy(const QString& ch, bool firstOnly = true);
