#pragma once
// What the login window reads and checks: the sets it offers, the operators of a set and the
// check of a typed password.
#include "core/admin/setplace.h"
#include "core/db/sqlquery.h"

#include <QList>
#include <QString>

inline const QString kLoginBadPassword = QStringLiteral("用户密码不正确，请重新输入！");
inline const QString kLoginDisabled = QStringLiteral("该操作员已停用，不能登录！");

struct TLoginSet
{
    QString name;    // zt_name
    QString dbFile;  // zt_dbname ("" for a server set)
    TSetPlace place; // where the set lives: its file, or its server database
};
// The sets offered at login (registry connection): enabled ones, the default first, then by code.
QList<TLoginSet> loginAccountSets();

struct TLoginOperator
{
    QString name;
    QString sn;
};
// The operators of the open set that may log in, by id (every operator in an older database
// without the disabled flag).
QList<TLoginOperator> loginOperators();

// True when the operator's stored password is the empty one.
bool hasEmptyPassword(const QString& operatorName);

// A stored password (a salted hash, or an older database's compared form) matches the typed one.
bool storedPasswordMatches(const QString& typed, const QString& stored);

// The refusal of an operator who works on another machine on the same server set.
QString loginElsewhereText(const QString& operatorName);

// Checks the typed password of the named operator: the role of the operator, or the refusal
// (kLoginBadPassword, kLoginDisabled, loginElsewhereText). Every door to a session passes it (the
// login window, 更换操作员). On a server set the operator's hold is taken (holdOperator): an
// operator held by another machine is refused and nothing changes (the operator held before by
// this machine keeps the hold). A password still stored in an older database's form is replaced
// by its hash on success.
TResult<QString> checkLogin(const QString& operatorName, const QString& typed);
