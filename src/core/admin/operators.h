#pragma once
// Operators (jxc_admin): adding, modifying, deleting, copying and pasting, with the refusals the
// operator list shows. Passwords are stored as salted hashes of their compared form
// (core/admin/password.h).
#include "core/db/pagedquery.h"
#include "core/db/sqlquery.h"

#include <QString>

inline const QString kBuiltinAdminSn = QStringLiteral("100001");

struct TOperatorInput
{
    QString name;     // as typed
    QString pwd;      // as typed
    QString pwd1;     // the repeated password as typed
    QString roleSn;   // r_sn of the chosen role
    double zreoje = 0; // largest rounding-off amount
    bool disabled = false;
};

// The operator list: every column of jxc_admin with the role's name r_name, by id, found again
// by a_sn.
TSelect operatorList();
// a_sn, a_name, r_sn, a_zreoje and a_jy of the operator with the given id.
std::optional<TRecord> operatorRecord(qint64 id);

// Adds an operator.
TOutcome addOperator(const TOperatorInput& in, QString* newSn = nullptr);
// Modifies the operator with the given id. An empty password keeps the stored one. The
// built-in administrator keeps its role and stays enabled whatever the input says.
TOutcome modifyOperator(qint64 id, const TOperatorInput& in);

// Why the operator may not be deleted (the caller asks before deleting).
TOutcome operatorDeleteRefusal(const QString& sn, const QString& name);
void deleteOperator(const QString& sn);

// What "复制操作员" holds; the password travels as its stored hash and is never shown.
struct TOperatorCopy
{
    bool held = false;
    QString name;   // "复制 " + the copied name
    QString roleSn;
    QString pwd;    // stored form (hash)
    QString zreoje; // as text
};
TOperatorCopy copyOperator(qint64 id);
// Appends the held operator under the next code (name = held name + new code); returns the code.
QString pasteOperator(const TOperatorCopy& copy);

// The next operator code (getNewSn on jxc_admin.a_sn).
QString nextOperatorSn();
