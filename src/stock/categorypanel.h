#pragma once
// The category choice of the stock lists and reports: a read-only box "tsplb" that shows the
// chosen category's name and, on a click (or F4 or Alt+Down in the box), the panel "RzPanel_GClass" floating below it with the
// read-only tree "DBTreeView" over the shared query Q_GClass5 (root "所有类别" included) and its
// buttons "确定" (or a double-click) and "退出". The lists filter by the tree's current node,
// whatever the box shows: a node clicked and left with 退出 still counts.
#include <QFrame>
#include <QString>

class QLineEdit;
class QPushButton;
class TDbTree;

class TCategoryPanel : public QFrame
{
    Q_OBJECT
public:
    // host: the window the panel floats over; the box is made here and placed by the window.
    // The buttons carry the names their window gives them.
    explicit TCategoryPanel(QWidget* host, const QString& okName = QStringLiteral("btnOk2"),
                            const QString& exitName = QStringLiteral("btnExit2"));

    QLineEdit* box() const { return tsplb; }
    TDbTree* tree() const { return DBTreeView; }
    // A "…" button beside the box that drops the panel down or hides it; made on request, placed
    // by the window.
    QPushButton* addDropButton(const QString& name);
    QPushButton* dropButton() const { return m_drop; }

    // Opens the categories again: the first node without children is selected and expanded,
    // then the first node (the root "所有类别"), so the next search has no category condition.
    void openTree();
    // The box emptied, the panel hidden and the categories opened again.
    void reset();
    // Opens the categories again, keeping the current node, when another window closed them.
    void reopenIfClosed();
    // gc_sn of the tree's current node ("" for the root or when none is current).
    QString currentCode() const;
    QString currentName() const;
    // Shows the panel below the box.
    void popup();
    // A single click on a node takes it, as 确定 does.
    void setTakeOnClick(bool on) { m_takeOnClick = on; }

signals:
    // 确定, a double-click or Enter in the tree: the node's name is in the box and the panel is
    // hidden.
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take();

    QLineEdit* tsplb = nullptr;
    TDbTree* DBTreeView = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_drop = nullptr;
    bool m_takeOnClick = false;
};
