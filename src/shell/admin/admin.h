#pragma once
// 操作员设置: the operator list with its add and modify dialogs, search, delete, and copy/paste of
// an operator. The rules (refusals, stored forms) are in operators.h.
#include "shell/admin/adminui.h"
#include "shell/admin/operators.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class TF_Admin : public TAdminListForm
{
    Q_OBJECT
public:
    explicit TF_Admin(QWidget* parent = nullptr);

    void formActivate() override;
    void btnAddClick() override;
    void btnModiClick() override;
    void btnDeleClick() override;
    void btnSearch2Click();
    void copyClick();
    void pasteClick();

    // Selects the row of the given operator code (false when it is not listed).
    bool selectOperator(const QString& sn);
    const TOperatorCopy& heldCopy() const { return m_copy; }
    QMenu* popupMenu() const { return m_menu; }

private:
    QLineEdit* tkey = nullptr;
    QPushButton* btnSearch2 = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_paste = nullptr;
    TOperatorCopy m_copy;
};

// The operator dialog shared by adding and modifying.
class TF_AdminEdit : public QDialog
{
    Q_OBJECT
public:
    bool saveValue(); // true when saved and closed

protected:
    TF_AdminEdit(bool modify, QWidget* parent);
    void keyPressEvent(QKeyEvent* e) override;
    void fillRoles(const QString& selectSn);
    TOperatorInput input() const;

    bool m_modify;
    qint64 m_id = -1;
    QLineEdit* tname = nullptr;
    QLineEdit* tpwd = nullptr;
    QLineEdit* tpwd1 = nullptr;
    QComboBox* comRole = nullptr;
    QDoubleSpinBox* tzreoje = nullptr;
    QCheckBox* chkJy = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

class TF_Admin_Add : public TF_AdminEdit
{
    Q_OBJECT
public:
    explicit TF_Admin_Add(QWidget* parent = nullptr);
};

class TF_Admin_Modi : public TF_AdminEdit
{
    Q_OBJECT
public:
    // Opens on the operator row with the given id.
    TF_Admin_Modi(qint64 id, QWidget* parent = nullptr);
};
