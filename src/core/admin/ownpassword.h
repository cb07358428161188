#pragma once
// The logged-in operator's own password: the change of password and the screen lock compare the
// typed text with the stored hash (core/admin/password.h).
#include <QString>

// True when the named operator's stored password matches the typed one.
bool operatorPasswordMatches(const QString& operatorName, const QString& typed);
// The lock screen's login: the operator's password, then on a server set the operator's hold
// (held already by this machine: nothing more; let go meanwhile: taken again, unless another
// machine has the operator now).
enum class TUnlock { Unlocked, WrongPassword, HeldElsewhere };
TUnlock unlockScreen(const QString& operatorName, const QString& typed);
// Changes the password; "" when done, else the refusal ("两次密码输入不一致，不能修改密码！" is
// given before the current password is looked at).
QString changeOwnPassword(const QString& operatorName, const QString& oldPwd, const QString& newPwd,
                          const QString& newPwd2);
