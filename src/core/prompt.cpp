/*
 * Routes every user prompt through one process-wide IPrompt pointer, which starts at a console
 * prompt that writes to stderr and always answers no. The free functions forward to whichever
 * prompt is current, and setPrompt with null falls back to the console one. ScriptedPrompt records
 * each text it is shown. PromptScope swaps a prompt in for its lifetime, so nested scopes must end
 * in reverse order of creation.
 */
#include "core/prompt.h"

#include <QStringList>
#include <cstdio>

namespace {

class ConsolePrompt : public IPrompt
{
public:
    void showMessage(const QString& text, const QString& title) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
    }
    bool askYesNo(const QString& text, const QString& title) override
    {
        std::fprintf(stderr, "[%s] %s (no)\n", qPrintable(title), qPrintable(text));
        return false;
    }
};

ConsolePrompt g_console;
IPrompt* g_prompt = &g_console;

} // namespace

IPrompt& prompt()
{
    return *g_prompt;
}

void setPrompt(IPrompt* p)
{
    g_prompt = p ? p : &g_console;
}

void showMsg(const QString& text, const QString& title)
{
    g_prompt->showMessage(text, title);
}

bool askYesNo(const QString& text, const QString& title)
{
    return g_prompt->askYesNo(text, title);
}

bool askYesNoDestructive(const QString& text, const QString& title)
{
    return g_prompt->askYesNoDestructive(text, title);
}

void ScriptedPrompt::showMessage(const QString& text, const QString&)
{
    messages << text;
}

bool ScriptedPrompt::askYesNo(const QString& text, const QString&)
{
    questions << text;
    if (answers.isEmpty())
        return defaultAnswer;
    // Answers are taken front first: with queued {true, false}, the first question gets true, the
    // second false and the third defaultAnswer.
    return answers.takeFirst();
}

bool ScriptedPrompt::askYesNoDestructive(const QString& text, const QString& title)
{
    destructive << text;
    return askYesNo(text, title);
}

PromptScope::PromptScope(IPrompt* p) : m_prev(g_prompt)
{
    setPrompt(p);
}

PromptScope::~PromptScope()
{
    g_prompt = m_prev;
}
