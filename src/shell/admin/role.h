#pragma once
// 角色管理: the role list and the role dialog with the rights tree (rules in roles.h).
#include "core/dbo.h"
#include "shell/admin/roles.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TGrid;
class QTreeWidget;

class TF_Role : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Role(QWidget* parent = nullptr);
    ~TF_Role() override;

    void formActivate();
    void btnAddClick();
    void btnModiClick();
    void btnDeleClick();

    int rowCount() const;
    bool selectRole(const QString& sn);
    QString currentText(const QString& field) const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void reopen();

    QPointer<TSharedQuery> Q_Role;
    TGrid* cxGridView = nullptr;
    QPushButton* btn_Add = nullptr;
    QPushButton* btn_Modi = nullptr;
    QPushButton* btn_Dele = nullptr;
    QPushButton* btn_Exit = nullptr;
};

// 增加角色: adds a role (hand-off mode "add") or modifies the given one (mode "modi").
class TF_Role_Add : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Role_Add(qint64 roleId = -1, QWidget* parent = nullptr);

    void formActivate();
    bool btnOKClick(); // true when saved and closed
    // The strings the tree gives now, by right column.
    TRoleRightStrings treeRights() const;
    void setAllChecked(bool on);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void setChkTree();

    qint64 m_roleId;
    QLineEdit* tname = nullptr;
    QTreeWidget* chkTree = nullptr;
    QCheckBox* chkSele = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
