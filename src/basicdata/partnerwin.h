#pragma once
// 客户信息 (TF_Khgl) and 供货商信息 (TF_Ghsgl): the partner lists with their add and modify
// dialogs, the advanced search, the short-code dialog, the disable toggle, print and export
// (rules in core/basicdata/partners.h). Customers and suppliers are one design with their own texts.
#include "basicdata/namedialog.h"
#include "core/basicdata/partners.h"
#include "forms/listwindow.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TPagedQuery;

class TPartnerList : public TListWindow
{
    Q_OBJECT
public:
    TPartnerKind kind() const { return m_kind; }
    // Quick search (查询(F2), 全部(&Y)): the advanced search's filter gives way to it.
    void searchKeys();
    // Applies the advanced search held in search() (an empty one empties tkey and runs the
    // quick search).
    void filterData();
    TPartnerSearch& search() { return m_search; }
    void btnSearchClick2();   // 查找
    void btnPrinClick();      // 打印
    void btnExportClick();    // 导出
    void btnImportClick();    // 导入
    void btnRForbidClick(bool checked);
    void btnRJmClick();
    QMenu* popupMenu() const { return m_popup; }
    // Makes the partner of that code the current row.
    bool selectPartner(const QString& sn);

protected:
    TPartnerList(TPartnerKind kind, QWidget* parent);
    QVariant addRow() override;
    void modifyRow() override;
    void deleteRow() override;
    QString snField() const;

    TPartnerKind m_kind;
    TPartnerSearch m_search;
    bool m_searchActive = false; // the advanced search narrows the list
    QMenu* m_popup = nullptr;
    QAction* btnRForbid = nullptr;
};

class TF_Khgl : public TPartnerList
{
    Q_OBJECT
public:
    explicit TF_Khgl(QWidget* parent = nullptr);
    void btnBjClick(); // 报价
};

class TF_Ghsgl : public TPartnerList
{
    Q_OBJECT
public:
    explicit TF_Ghsgl(QWidget* parent = nullptr);
};

// The add and modify dialogs of both partners (one layout).
class TPartnerDialog : public QDialog
{
    Q_OBJECT
public:
    // sn empty: add; otherwise modify that partner.
    TPartnerDialog(TPartnerKind kind, const QString& sn, QWidget* parent);
    // OK (F5): true when saved and closed.
    bool saveValue();
    // What the add saved: the new code ("" before).
    QString savedSn() const { return m_savedSn; }
    void btnTypeClick();
    void btnZoneClick();
    void btnZOKClick();
    void btnZAddClick();

protected:
    struct Shown;
    void showPartner(const Shown& p);
    Shown shownPartner() const;
    void fillTypes();
    void loadRow();
    QString callerTag() const;

    TPartnerKind m_kind;
    QString m_sn;
    QString m_savedSn;
    QLineEdit* tName = nullptr;
    QComboBox* comType = nullptr;
    QLineEdit* tZone = nullptr;
    QLineEdit* tLxr = nullptr;
    QLineEdit* tTele = nullptr;
    QDoubleSpinBox* tLwje = nullptr;
    QCheckBox* chkDefault = nullptr;
    QCheckBox* chkForbid = nullptr;
    QLineEdit* tAddress = nullptr;
    QLineEdit* tNote = nullptr;
    QFrame* cxPanelZone = nullptr;
    class TGrid* zoneGrid = nullptr;
    TPagedQuery* zoneList = nullptr;
};

class TF_Khgl_Add : public TPartnerDialog
{
    Q_OBJECT
public:
    explicit TF_Khgl_Add(QWidget* parent = nullptr) : TPartnerDialog(TPartnerKind::Customer, QString(), parent) {}
};
class TF_Khgl_Modi : public TPartnerDialog
{
    Q_OBJECT
public:
    TF_Khgl_Modi(const QString& sn, QWidget* parent = nullptr) : TPartnerDialog(TPartnerKind::Customer, sn, parent) {}
};
class TF_Ghsgl_Add : public TPartnerDialog
{
    Q_OBJECT
public:
    explicit TF_Ghsgl_Add(QWidget* parent = nullptr) : TPartnerDialog(TPartnerKind::Supplier, QString(), parent) {}
};
class TF_Ghsgl_Modi : public TPartnerDialog
{
    Q_OBJECT
public:
    TF_Ghsgl_Modi(const QString& sn, QWidget* parent = nullptr) : TPartnerDialog(TPartnerKind::Supplier, sn, parent) {}
};

// The supplier dialogs as the document windows' supplier panels open them; true when saved.
bool execSupplierAddDialog(QWidget* parent);
bool execSupplierModifyDialog(const QString& sn, QWidget* parent);
// The customer modify dialog as the return window's customer panel opens it; true when saved.
bool execCustomerModifyDialog(const QString& sn, QWidget* parent);

// 客户查找 / 供货商查找: fills the list's search fields and runs its filterData.
class TPartnerSearchDialog : public QDialog
{
    Q_OBJECT
public:
    TPartnerSearchDialog(TPartnerList* list, QWidget* parent = nullptr);
    void searchData();

private:
    TPartnerList* m_list;
    QLineEdit* tName = nullptr;
    QLineEdit* tLxr = nullptr;
    QLineEdit* tTele = nullptr;
    QLineEdit* tAddress = nullptr;
    QComboBox* comType = nullptr;
    QComboBox* comZone = nullptr;
};

// 修改简码: edits a partner's short code alone; saved() after 保存(F5).
class TF_Ghsgl_Jm : public TNameDialog
{
    Q_OBJECT
public:
    TF_Ghsgl_Jm(const QString& name, const QString& shortCode, QWidget* parent = nullptr);
    QString code() const { return text(); }
};
