#pragma once
// Fixture of the partner window tests: the administration windows' fixture (a new account
// database with the administrator logged in, a scripted prompt, named-control helpers), with
// questions answered Yes unless a test queues other answers.
#include "admin_a/adminfixture.h"

#include <QAction>

class PartnerWinTest : public AdminTest
{
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        prompt.defaultAnswer = true;
    }

public:
    static void trigger(const QWidget* w, const char* name)
    {
        QAction* a = child<QAction>(w, name);
        ASSERT_NE(a, nullptr);
        a->trigger();
    }
    static QString v(const QString& sql, const SqlArgs& args = {}) { return value(sql, args); }
    static int count(const QString& sql, const SqlArgs& args = {}) { return value(sql, args).toInt(); }
};

inline QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
