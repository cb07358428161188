#pragma once
// The top row of the statistics and statement windows: "数据过滤" (btn_GuoLv) dropping the menu
// PopupMenu_Filter of the window's kinds, then 查看单据 (btn_ChaKan), 打印 (btn_Prin), 导出
// (btn_Export) and 退出 (btn_Exit), left-aligned. The window connects the buttons and may add
// its own controls after the stretch.
#include <QStringList>
#include <functional>

class QHBoxLayout;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

struct TStatsTopRow
{
    QHBoxLayout* layout = nullptr;
    QToolButton* filter = nullptr;
    QMenu* filterMenu = nullptr;
    QPushButton* view = nullptr;
    QPushButton* print = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* exit = nullptr;
};

// kinds: the captions of the filter menu; filterKind(i) runs when item i is chosen.
TStatsTopRow makeStatsTopRow(QWidget* parent, const QStringList& kinds, std::function<void(int)> filterKind);
