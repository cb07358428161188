#pragma once
// 角色管理: the role list and the role dialog with the rights tree (rules in roles.h).
#include "core/admin/roles.h"
#include "forms/listwindow.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TF_Role : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_Role(QWidget* parent = nullptr);

    bool selectRole(const QString& sn);

protected:
    QVariant addRow() override;
    TOutcome modifyRefusal() override;
    void modifyRow() override;
    TOutcome deleteRefusal() override;
    void deleteRow() override;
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
    // The code of the role the dialog added ("" before).
    QString savedSn() const { return m_savedSn; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setChkTree();

    qint64 m_roleId;
    QString m_savedSn;
    QLineEdit* tname = nullptr;
    QTreeWidget* chkTree = nullptr;
    QCheckBox* chkSele = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
