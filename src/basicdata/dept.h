#pragma once
// 部门管理: the departments and the dialog that adds or renames one (rules in
// core/basicdata/departments.h). Opened from the main window (freed after use) and from the department
// drop-down of the production and department windows.
#include "basicdata/namedialog.h"
#include "forms/listwindow.h"

#include <QDialog>

class QLineEdit;

class TF_Dept : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_Dept(QWidget* parent = nullptr);
    void formActivate() override;
    void btnOKClick();

protected:
    QVariant addRow() override;
    void modifyRow() override;
    void deleteRow() override;

private:
    QLineEdit* tbmkey = nullptr;
};

// 部门信息: id 0 adds a department, otherwise renames that one.
class TF_Dept_Sele : public TNameDialog
{
    Q_OBJECT
public:
    TF_Dept_Sele(qint64 id, const QString& name, QWidget* parent = nullptr);
    QString savedSn() const { return m_savedSn; }

protected:
    TBasicResult save() override;

private:
    qint64 m_id;
    QString m_savedSn;
};
