#pragma once
// Departments (jxc_dept): the internal partners of production and department
// documents. TF_Dept lists them, TF_Dept_Sele adds and renames them; the production and
// department windows open TF_Dept from their drop-down's "添加(F8)". See basicresult.h for
// results, questions and database errors.
#include "core/basicdata/basicresult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// Input limits (characters): the name box 32, the filter box 16.
inline constexpr int kDepartmentNameMax = 32;
inline constexpr int kDepartmentFilterMax = 16;

struct TDepartment
{
    qint64 id = 0;
    QString de_sn;
    QString de_name;
    static QStringList fields(); // id, de_sn, de_name
    QVariantList values() const;
};

// The list of TF_Dept and of the document windows' drop-down ("order by id").
QList<TDepartment> listDepartments();
std::optional<TDepartment> findDepartment(qint64 id);

// TF_Dept_Sele save in mode "add": refuses an empty name ("部门名称必须填写！"); appends the
// department with the next code and the name safeText of the trimmed text. No duplicate test.
// value = the new code.
TBasicResult addDepartment(const QString& name);
// The same in mode "modi" for the row of that id: the row takes the new name, and the
// department's stock-ledger rows (ghs_sn = its code and ghs_name = its old name) take it too, in
// one transaction. A supplier or customer of the same code but another name keeps its rows.
TBasicResult renameDepartment(qint64 id, const QString& name);
// True when a production or department document header (pending or audited) carries the code.
bool departmentInUse(const QString& deSn);
// btnDele: refuses a department in use ("该部门已经在使用，不能删除！"), asks
// "您确定要删除该部门信息吗！" (No: stopped), deletes the row.
TBasicResult deleteDepartment(qint64 id);

// The filter of tbmkey: true when the trimmed text is empty or the name or code contains it
// (any letter case).
bool departmentMatchesKey(const TDepartment& d, const QString& typed);
// "确定" reloads the document windows' department list only for these openers (callerForm):
// "cpjg", "scrk", "bmly", "bmth".
bool departmentCallerReloads(const QString& callerForm);
