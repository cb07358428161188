#pragma once
#include <QSize>

class QWidget;

// The smallest screen the clerks work on (1024×768) less the title bar of a maximized window:
// every window fits in it.
inline constexpr QSize kSmallScreen(1024, 740);

// Gives a window the size it wants, but no more than its screen offers with room for the
// title bar, so a 1366x768 laptop shows it whole (tall contents scroll).
void fitWindowToScreen(QWidget& window, int width, int height);

class QLineEdit;
// A field whose hint must be read whole: never narrower than its placeholder text, at any font.
void keepPlaceholderWhole(QLineEdit* edit);
