#pragma once
// Runs a module window modally from an administration window: a dialog through execDialog
// (tests drive it), any other window in a modal loop of its own until it is hidden.
class QWidget;

int runModalWindow(QWidget* w);
// Shows a window that is not a dialog application-modal and waits until it is hidden or closed.
void runModalLoop(QWidget* w);
