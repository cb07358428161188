#pragma once
// 角色管理: the role list and the role dialog with the rights tree (rules in roles.h).
#include "core/dbo.h"
#include "shell/admin/adminui.h"
#include "shell/admin/roles.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TF_Role : public TAdminListForm
{
    Q_OBJECT
public:
    explicit TF_Role(QWidget* parent = nullptr);

    void btnAddClick() override;
    void btnModiClick() override;
    void btnDeleClick() override;

    bool selectRole(const QString& sn);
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
