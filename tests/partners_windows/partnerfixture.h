#pragma once
// Fixture of the partner window tests: a new account database with the administrator logged in,
// messages and questions answered through a scripted prompt (Yes unless queued otherwise), and
// helpers to find the named controls of a window.
#include "common/accountdb.h"

#include "core/dbo.h"
#include "core/prompt.h"
#include "forms/formkit.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>
#include <gtest/gtest.h>

class PartnerWinTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        prompt.defaultAnswer = true;
    }

public:
    template <class T>
    static T* child(const QWidget* w, const char* name)
    {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << "no control " << name;
        return c;
    }
    static void click(const QWidget* w, const char* name)
    {
        QAbstractButton* b = child<QAbstractButton>(w, name);
        ASSERT_NE(b, nullptr);
        b->click();
    }
    static void trigger(const QWidget* w, const char* name)
    {
        QAction* a = child<QAction>(w, name);
        ASSERT_NE(a, nullptr);
        a->trigger();
    }
    static QString v(const QString& sql, const SqlArgs& args = {}) { return getSqlValue(sql, args); }
    static int count(const QString& sql, const SqlArgs& args = {}) { return v(sql, args).toInt(); }

protected:
    ScriptedPrompt prompt;
    PromptScope scope{&prompt};
};

inline QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
