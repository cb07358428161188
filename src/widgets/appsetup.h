#pragma once
// The start-up routine of the user interface: what the program sets on the application before
// its first window. main() runs it, and so do the tests that drive windows, so that they see the
// program's texts, locale and font.
//
// - Qt's own Chinese texts (the qtbase translations of Debian's qt6-translations-l10n), so that
//   standard buttons (Yes/No/Cancel) and the file, print, colour and font dialogs speak Chinese;
// - the Chinese locale as the default locale;
// - the program's font (WenQuanYi Micro Hei) at the size of the parameter 界面字体大小;
// - a dialog takes the size its controls ask for before it is mapped, so that it stays where it
//   was placed; one without lists keeps that size;
// - every combo box's drop-down list marks the box's entry (none for an empty box, so Down takes
//   the first) and gives its rows room for their characters.
#include <QString>

// Runs once per application; later calls do nothing. Needs a QApplication.
void setupApplication();

// True when Qt's Chinese translations were found and installed.
bool qtTranslationsLoaded();

// The default point size of the program's font before any parameter is loaded.
inline constexpr int kDefaultFontSize = 10;

// Every window, open or opened later, takes this point size (8..12; other values do nothing).
// The one font rule of the program: windows never set a size of their own on their text.
void applyProgramFontSize(int pointSize);
int programFontSize();
