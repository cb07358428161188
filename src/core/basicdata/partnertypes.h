#pragma once
// Partner types and regions: the six fixed customer types (only renamed), the free
// lists of supplier types and regions (added, changed, deleted while unused), and the lists the
// partner dialogs and search dialogs fill their drop-downs from. See basicresult.h for results,
// questions and database errors.
#include "core/basicdata/basicresult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Input limits (characters): customer-type name 16, supplier-type name 32, region name 16.
inline constexpr int kCustomerTypeNameMax = 16;
inline constexpr int kSupplierTypeNameMax = 32;
inline constexpr int kRegionNameMax = 16;

struct TCustomerType
{
    qint64 id = 0;
    QString kt_sn;
    QString kt_name;
    bool kt_default = false;
    static QStringList fields(); // id, kt_sn, kt_name, kt_default
    QVariantList values() const;
};

struct TSupplierType
{
    qint64 id = 0;
    QString gt_sn;
    QString gt_name;
    bool gt_default = false;
    static QStringList fields(); // id, gt_sn, gt_name, gt_default
    QVariantList values() const;
};

struct TRegion
{
    qint64 id = 0;
    QString z_sn;
    QString z_name;
    QString z_jm;
    bool z_default = false;
    static QStringList fields(); // id, z_sn, z_name, z_jm, z_default
    QVariantList values() const;
};

// The lists, in the order of id ("客户类型", "基本资料设置" and the drop-downs of the partner and
// search dialogs: the customer dialogs key their items by kt_sn, the supplier dialogs and the
// search dialogs show the names after an empty first item).
QList<TCustomerType> listCustomerTypes();
QList<TSupplierType> listSupplierTypes();
QList<TRegion> listRegions();

// ---- Customer types (TF_Khgl_Type, TF_Khgl_Type_Sele) -----------------------------------------

// Rename dialog save: refuses an empty name ("级别名称必须填写！"); stores safeText of the trimmed
// name; when it differs from the old name, every customer whose stored kt_name is the old name
// takes the new one (one transaction). The code, and with it the price level, never changes.
// No duplicate test.
TBasicResult renameCustomerType(const QString& ktSn, const QString& newName);

// ---- Supplier types (TF_Ghsgl_Type) -----------------------------------------------------------

// The edit panel's 确定 in mode "Add": refuses an empty name ("供货商类型名称必须填写！"); with
// isDefault clears the flag on every other type; appends the type with the next code and the
// name safeTextLite of the trimmed text. value = the new code.
TBasicResult addSupplierType(const QString& name, bool isDefault);
// The same in mode "Modi" for the row of that id. Suppliers keep the old text in gt_name.
TBasicResult modifySupplierType(qint64 id, const QString& name, bool isDefault);
// 删除: refuses a type some supplier's gt_name names ("该类型供货商在使用，不能删除！"), asks
// "您确定要删除当前类型吗！" (title "系统提示"; No: stopped), deletes the row.
TBasicResult deleteSupplierType(qint64 id);

// ---- Regions (TF_Zone) ------------------------------------------------------------------------

// As the supplier types, with "地区名称必须填写！", the short code z_jm = getPyCodeAnsi of the stored
// name, "该地区供货商在使用，不能删除！" (also when only customers use it) and
// "您确定要删除当前地区吗！". Partners keep the old text in z_name after a rename.
TBasicResult addRegion(const QString& name, bool isDefault);
TBasicResult modifyRegion(qint64 id, const QString& name, bool isDefault);
TBasicResult deleteRegion(qint64 id);

// The region filter (the region form's tKey and the partner dialogs' region drop-down): key =
// upper case of safeText of the trimmed text; a region matches when the key is empty or its code,
// name or short code contains the key, in any letter case.
QString regionFilterKey(const QString& typed);
bool regionMatchesKey(const TRegion& region, const QString& key);
