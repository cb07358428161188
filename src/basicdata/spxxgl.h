#pragma once
// The goods window "商品信息管理": the category tree on the left, the goods list (paged) on the
// right with its search row, toolbar, popup menu and footer. Dialogs it opens are in
// goodsdialogs.h, goodsbatch.h and importdialogs.h.
#include "core/basicdata/goods.h"
#include "forms/listwindow.h"

#include <QList>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class TDbTree;

class TF_Spxxgl : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_Spxxgl(QWidget* parent = nullptr);

    void formActivate() override;

    // selectGoods: reload by the search text (every category).
    void selectGoods();
    // filterGoods: the goods of the category code and everything below it ("" = all).
    void filterGoods(const QString& gcSn);
    // hcjSx: runs the search of tkey.
    void hcjSx();

    // The tree's actions (popup items and the search row).
    void btnClassAddClick();
    void btnClassRenameClick();
    void btnClassDelClick();
    void btnClassSearchClick();
    void btnMoveLevelClick();
    void classTyped(const QString& textAfterKey);

    // Toolbar and popup actions.
    void btnExportClick();
    void btnPrintClick();
    void btnCopyClick();
    void btnPasteClick();
    void btnForbidClick(bool disabled);
    void btnForbidBatchClick();
    void btnFixedCostClick(bool on);
    void btnShowCategoryClick();
    void btnPrintTagSelectedClick();
    void btnPrintTagAllClick();
    // Prepares the popup's items for the current state (what the right click does).
    void updatePopup();

    TDbTree* tree() const { return m_tree; }
    QMenu* classMenu() const { return m_classMenu; }
    QMenu* goodsMenu() const { return m_goodsMenu; }
    TGoodsListFilter currentFilter() const;
    // Ids of the selected goods in selection order.
    QList<qint64> selectedIds();
    // The footer's stock total (worked out now when it is still due).
    double footerStockTotal();

protected:
    QVariant addRow() override;
    void modifyRow() override;

private:
    void buildTreePane(QWidget* pane);
    void reloadTree();
    void updateFooter();
    void showPicture();
    void positionPicture();
    void resizeEvent(QResizeEvent* e) override;
    QAction* goodsAction(const char* name, const QString& caption);

    TDbTree* m_tree = nullptr;
    bool m_treeBound = false;
    QLineEdit* m_className = nullptr;
    QMenu* m_classMenu = nullptr;
    QMenu* m_goodsMenu = nullptr;
    QLineEdit* m_key = nullptr;
    QLabel* m_keyLabel = nullptr;
    QCheckBox* m_disp = nullptr;
    QCheckBox* m_pic = nullptr;
    QLabel* m_picture = nullptr;
    QString m_searchText;
    QString m_category;
    int m_copyMark = 0;
    qint64 m_copied = 0;
    double m_stockTotal = 0;
    bool m_footerPending = false;
};
