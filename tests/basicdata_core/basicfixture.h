#pragma once
// The fixture of the basic-data core tests: a new account database with the administrator logged
// in, and a prompt that answers Yes unless a test queues other answers.
#include "common/accountdb.h"

#include "core/db/dbo.h"
#include "core/common/prompt.h"

#include <QString>

class BasicDataTest : public AccountDbTest
{
protected:
    void SetUp() override
    {
        AccountDbTest::SetUp();
        prompt.defaultAnswer = true;
    }
    ScriptedPrompt prompt;
    PromptScope scope{&prompt};

    static QString v(const QString& sql, const SqlArgs& args = {}) { return getSqlValue(sql, args); }
    static int count(const QString& sql, const SqlArgs& args = {}) { return v(sql, args).toInt(); }
};

inline QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
