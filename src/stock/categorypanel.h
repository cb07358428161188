#pragma once
// "商品类别：" of the stock reports: a read-only box tsplb that drops down the category tree
// (RzPanel_GClass over the shared Q_GClass5, root "所有类别" included) with 确定 and 退出. 确定 or a
// double click takes the node and runs the window's search; the node's code filters the list
// (empty for the root), whatever the box shows.
#include <QObject>
#include <QString>
#include <functional>

class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;
class TDbTree;

class TCategoryChooser : public QObject
{
    Q_OBJECT
public:
    TCategoryChooser(QWidget* window, std::function<void()> search);

    QLineEdit* edit() const { return m_edit; }
    // "…" beside the box, which drops the panel too.
    QPushButton* dropButton() const { return m_drop; }
    QFrame* panel() const { return m_panel; }
    TDbTree* tree() const { return m_tree; }

    // Activation: the box emptied, the tree read again, the first node without children selected
    // and expanded, then the root, so that the first search has no category condition.
    void reset();
    // The code of the tree's current node; "" for the root or when there is none.
    QString code() const;
    void showPanel();
    void hidePanel();
    bool panelShown() const;
    // 确定: the node's name into the box, the panel hidden, the search run.
    void choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_window;
    std::function<void()> m_search;
    QLineEdit* m_edit;
    QPushButton* m_drop;
    QFrame* m_panel;
    TDbTree* m_tree;
    QPushButton* m_ok;
    QPushButton* m_exit;
};
