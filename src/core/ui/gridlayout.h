#pragma once
// Column arrangements of list grids kept per list in Layout/<name>.ini: the user arranges the
// columns with the mouse after confirming a hint, then saves; the list restores the
// arrangement whenever it is activated.
#include <QDialog>
#include <QString>

class QTableView;

// "1" while the user is arranging a grid (after confirming the hint), empty otherwise.
// Shared by the hint dialog and the list windows, like the other hand-off slots.
QString& gridLayoutMode();

// Program folder + "Layout/" + name + ".ini".
QString gridLayoutPath(const QString& name);

// Columns fitted to the view's width (on) or sized by the user (off).
void setGridAutoWidth(QTableView* view, bool on);
bool gridAutoWidth(const QTableView* view);

// Shows the hint dialog modally, then switches the view's automatic column widths off.
void showGridLayoutHint(QTableView* view);
// Stores the view's columns (order, widths, hidden ones) in the layout file (the Layout
// folder is created when missing), shows "布局调整成功！" and clears the layout mode.
void saveGridLayout(const QString& name, QTableView* view);
// Clears the layout mode; when the layout file exists, switches automatic column widths off
// and arranges the view's columns from it. Columns are matched by caption, so a column
// added to the list later keeps its place at the end.
void restoreGridLayout(const QString& name, QTableView* view);

// The hint dialog "列表信息界面布局调整操作提示": "确定(F5)" (or F5) sets the layout mode to
// "1" and closes; "退出(Esc)" (or Esc) closes without it. Created on first use and kept.
class TF_GridMsg : public QDialog
{
    Q_OBJECT
public:
    explicit TF_GridMsg(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void confirm();
};

TF_GridMsg* F_GridMsg();
