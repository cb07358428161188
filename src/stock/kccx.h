#pragma once
// 库存查询: the enabled goods with their stock, average cost and stock value, by category,
// keyword and a stock range; goods below their minimum stock in red; the movement detail of a
// goods item, the print, the export and the user's own column layout (Layout/kccx.ini).
#include "forms/listwindow.h"

#include <QString>
#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QMenu;
class TCategoryPanel;

// The movement detail of one goods item (进销存明细表), which 查看明细 opens: the goods number is
// in gHandOff.mxGoods while it runs, the caption is "商品库存明细表(" + name + ")". The window that
// provides it sets the opener when it registers; without one 查看明细 says it is not available.
using TMovementDetailOpener = std::function<void(QWidget* parent, const QString& caption)>;
void setMovementDetailOpener(TMovementDetailOpener opener);

class TF_Kccx : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_Kccx(QWidget* parent = nullptr);

    void formActivate() override;
    void btnSearch3Click();
    void btn_CkmxClick();
    void btn_PrinClick();
    void btn_ExportClick();
    // The grid's right-click item: "定义列表布局(&B)" or, while the columns are being arranged,
    // "保存当前列表布局(&B)".
    void layoutItemClick();

    TCategoryPanel* categoryPanel() const { return m_category; }
    QMenu* gridMenu() const { return PopupMenu_Grid; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLineEdit* tkey = nullptr;
    QCheckBox* chkKc = nullptr;
    QDoubleSpinBox* tkc1 = nullptr;
    QDoubleSpinBox* tkc2 = nullptr;
    TCategoryPanel* m_category = nullptr;
    QMenu* PopupMenu_Grid = nullptr;
};
