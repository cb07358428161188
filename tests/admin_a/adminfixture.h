#pragma once
// Fixture of the administration window tests: a new account database with the administrator
// logged in, questions and messages answered through a scripted prompt, and a few helpers to
// find the named controls of a window.
#include "common/accountdb.h"
#include "qtprint.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class AdminTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        scope = std::make_unique<PromptScope>(&prompt);
    }
    void TearDown() override
    {
        scope.reset();
        AccountDbTest::TearDown();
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
    static QString value(const QString& sql, const SqlArgs& args = {}) { return getSqlValue(sql, args); }

protected:
    ScriptedPrompt prompt;
    std::unique_ptr<PromptScope> scope;
};
