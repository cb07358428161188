#pragma once
// Runs a module window modally from an administration window: a dialog through execDialog
// (tests drive it), any other window in a modal loop of its own until it is hidden.
class QWidget;

int runModalWindow(QWidget* w);
