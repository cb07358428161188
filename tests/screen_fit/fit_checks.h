#pragma once
// What a look at a window at 1024×768 would find cut: buttons narrower than their caption or
// picture, and list columns whose caption, cells or footer are cut while the list is wide enough
// to show every column whole.
#include <QStringList>

class QWidget;

// The visible buttons under w (push and tool buttons) whose caption or picture does not fit.
QStringList cutButtons(QWidget* w);
// The visible columns of the lists under w whose caption, shown cells (the first rows) or footer
// are cut, in lists whose columns would all fit their width whole; "list.field 「caption」 need/width".
QStringList cutColumns(QWidget* w);
// The width a list's column needs for its caption, its shown cells and its footer.
int columnNeed(class TGrid* grid, int column);
// ORV_FIT_SHOTS=<folder> keeps a picture of the window as measured, for a look with the eyes.
void keepShot(QWidget* w, const QString& name);
