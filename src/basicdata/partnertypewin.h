#pragma once
// The small lists behind the partner dialogs: the customer types (renamed only), the supplier
// types and the regions (rules in core/basicdata/partnertypes.h).
#include "basicdata/namedialog.h"
#include "forms/listwindow.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

// 客户类型: the six customer types; 确定 (or a double click) hands the current type back to the
// partner dialog that opened it (pickedSn / pickedName).
class TF_Khgl_Type : public TListWindow
{
    Q_OBJECT
public:
    explicit TF_Khgl_Type(QWidget* parent = nullptr);
    void btnModiClick();
    void btnOKClick();
    QString pickedSn() const { return m_pickedSn; }
    QString pickedName() const { return m_pickedName; }

private:
    QString m_pickedSn;
    QString m_pickedName;
};

// 客户类型修改: renames one customer type.
class TF_Khgl_Type_Sele : public TNameDialog
{
    Q_OBJECT
public:
    TF_Khgl_Type_Sele(const QString& ktSn, const QString& name, QWidget* parent = nullptr);

protected:
    TBasicResult save() override;

private:
    QString m_sn;
};

// 基本资料设置: the supplier types (TF_Ghsgl_Type) and the regions (TF_Zone) share one design: a
// list with 添加 / 修改 / 删除 / 退出 and an edit panel below it.
class TBasicSetForm : public TListWindow
{
    Q_OBJECT
public:
    enum class Kind
    {
        SupplierTypes,
        Regions
    };
    void formActivate() override;
    void btnAddClick2();
    void setModiValue();
    void btnOKClick();
    void btnDeleClick2();
    void setBtnStatus(bool flag);
    bool editing() const;

protected:
    TBasicSetForm(Kind kind, QWidget* parent);
    virtual void btnExitClick() { close(); }

    Kind m_kind;
    QString m_editMode; // "Add", "Modi" or ""
    QLineEdit* tKey = nullptr;
    QFrame* RzPanel_Operate = nullptr;
    QLineEdit* tname = nullptr;
    QCheckBox* chkDefault = nullptr;
};

class TF_Ghsgl_Type : public TBasicSetForm
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Type(QWidget* parent = nullptr);
    // The type handed back when the form was left with 退出 ("" after Esc).
    QString handedBack() const { return m_handedBack; }

protected:
    void btnExitClick() override;

private:
    QString m_handedBack;
};

class TF_Zone : public TBasicSetForm
{
    Q_OBJECT
public:
    explicit TF_Zone(QWidget* parent = nullptr);
};
