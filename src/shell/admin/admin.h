#pragma once
// 操作员设置: the operator list with its add and modify dialogs, search, delete, and copy/paste of
// an operator. The rules (refusals, stored forms) are in core/admin/operators.h.
#include "core/admin/operators.h"
#include "forms/fieldtable.h"
#include "forms/listwindow.h"

class QAction;
class QMenu;

class TF_Admin : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_Admin(QWidget* parent = nullptr);

    void formActivate() override;
    void btnSearch2Click() { btnSearchClick(); }
    void copyClick();
    void pasteClick();

    // Selects the row of the given operator code (false when it is not listed).
    bool selectOperator(const QString& sn);
    const TOperatorCopy& heldCopy() const { return m_copy; }
    QMenu* popupMenu() const { return m_menu; }

protected:
    QVariant addRow() override;
    void modifyRow() override;
    TOutcome deleteRefusal() override;
    void deleteRow() override;

private:
    void forgetCopy();
    QMenu* m_menu = nullptr;
    QAction* m_paste = nullptr;
    TOperatorCopy m_copy;
};

// The operator dialog shared by adding and modifying.
class TF_AdminEdit : public TEditDialog
{
    Q_OBJECT
protected:
    TF_AdminEdit(bool modify, QWidget* parent);
    TOutcome save(const TRecord& values) override;
    void fillRoles(const QString& selectSn);

    bool m_modify;
    qint64 m_id = -1;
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
