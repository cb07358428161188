/*
 * Routes every message and question through the installed IPrompt in g_prompt, which is never
 * null: setPrompt falls back to a console prompt that writes to stderr and answers No. Each free
 * function first passes the text to notePromptInTransaction, which acts only while a write
 * transaction is open. The scopes and the watch replace g_prompt or g_yesNoCancel when made and
 * put the previous value back when destroyed, so they must end in the reverse order of their
 * start.
 */
#include "core/common/prompt.h"

#include "core/db/transactioncheck.h"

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

// a function's static: a test's hook may be installed before this unit's globals are made
TPromptInTransactionHook& inTransactionHook()
{
    static TPromptInTransactionHook hook = [](const QString& text) {
        std::fprintf(stderr, "prompt inside a write transaction: %s\n", qPrintable(text));
    };
    return hook;
}

} // namespace

IPrompt& prompt()
{
    return *g_prompt;
}

void setPrompt(IPrompt* p)
{
    g_prompt = p ? p : &g_console;
}

TPromptInTransactionHook setPromptInTransactionHook(TPromptInTransactionHook hook)
{
    // The previous hook is returned so a test can put it back; an empty function turns the report
    // off, since notePromptInTransaction tests the hook before calling it.
    TPromptInTransactionHook prev = std::move(inTransactionHook());
    inTransactionHook() = std::move(hook);
    return prev;
}

void notePromptInTransaction(const QString& text)
{
    if (!writeTransactionOpen())
        return;
    // a slow answer must not cost the work: the server's idle limit waits for the clerk
    liftIdleLimits();
    if (const TPromptInTransactionHook& hook = inTransactionHook())
        hook(text);
}

void showMsg(const QString& text, const QString& title)
{
    notePromptInTransaction(text);
    g_prompt->showMessage(text, title);
}

bool askYesNo(const QString& text, const QString& title)
{
    notePromptInTransaction(text);
    return g_prompt->askYesNo(text, title);
}

bool askYesNoDestructive(const QString& text, const QString& title)
{
    notePromptInTransaction(text);
    return g_prompt->askYesNoDestructive(text, title);
}

namespace {
YesNoCancelScope* g_yesNoCancel = nullptr;
}

TAnswer askYesNoCancel(const QString& text, const QString& title)
{
    notePromptInTransaction(text);
    // An active YesNoCancelScope answers ahead of the installed prompt, so a DeclinedQuestionWatch
    // does not see the question; queued answers are used front first.
    if (g_yesNoCancel) {
        g_yesNoCancel->questions << text;
        return g_yesNoCancel->answers.isEmpty() ? g_yesNoCancel->defaultAnswer : g_yesNoCancel->answers.takeFirst();
    }
    return g_prompt->askYesNoCancel(text, title);
}

// Scopes nest: the outer one is kept and comes back on destruction.
YesNoCancelScope::YesNoCancelScope() : m_prev(g_yesNoCancel)
{
    g_yesNoCancel = this;
}

YesNoCancelScope::~YesNoCancelScope()
{
    g_yesNoCancel = m_prev;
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
    return answers.takeFirst();
}

bool ScriptedPrompt::askYesNoDestructive(const QString& text, const QString& title)
{
    // A destructive question is recorded in destructive and, through askYesNo, in questions too,
    // and it takes its answer from the same queue.
    destructive << text;
    return askYesNo(text, title);
}

PromptScope::PromptScope(IPrompt* p) : m_prev(g_prompt)
{
    setPrompt(p);
}

PromptScope::~PromptScope()
{
    // Restores directly; the value kept is never null, since g_prompt never is.
    g_prompt = m_prev;
}

DeclinedQuestionWatch::DeclinedQuestionWatch() : m_asked(g_prompt)
{
    g_prompt = this;
}

DeclinedQuestionWatch::~DeclinedQuestionWatch()
{
    g_prompt = m_asked;
}

void DeclinedQuestionWatch::showMessage(const QString& text, const QString& title)
{
    m_asked->showMessage(text, title);
}

bool DeclinedQuestionWatch::askYesNo(const QString& text, const QString& title)
{
    const bool yes = m_asked->askYesNo(text, title);
    // Each decline overwrites the kept text; a later Yes leaves it as it was.
    if (!yes)
        m_declined = text;
    return yes;
}

bool DeclinedQuestionWatch::askYesNoDestructive(const QString& text, const QString& title)
{
    const bool yes = m_asked->askYesNoDestructive(text, title);
    if (!yes)
        m_declined = text;
    return yes;
}

TAnswer DeclinedQuestionWatch::askYesNoCancel(const QString& text, const QString& title)
{
    const TAnswer a = m_asked->askYesNoCancel(text, title);
    if (a != TAnswer::Yes)
        m_declined = text;
    return a;
}
