#pragma once
class QWidget;

// Gives a window the size it wants, but no more than its screen offers with room for the
// title bar, so a 1366x768 laptop shows it whole (tall contents scroll).
void fitWindowToScreen(QWidget& window, int width, int height);
