#pragma once
// No routine may wait for a person while it holds the write lock. The prompts hand every message
// and question asked while a write transaction is open to a hook: the test suites install one that
// fails the test; the program's default notes it on stderr.
#include <QString>
#include <functional>

// True while a transaction guard of any connection is open (a write transaction holds the lock).
bool writeTransactionOpen();

// Before the program waits for a person (a message, a question, a dialog): the transactions open
// now on a server are not ended by the server's idle limit while the person takes time (see
// serverIdleLimit in dbo.h). The prompts call it; so does the window kit's dialog runner.
void liftIdleLimits();

using TPromptInTransactionHook = std::function<void(const QString& text)>;
// Installs the hook; returns the previous one.
TPromptInTransactionHook setPromptInTransactionHook(TPromptInTransactionHook hook);
// Hands text to the hook when a write transaction is open (the prompts call it; so do the boxes
// that do not go through the prompt).
void notePromptInTransaction(const QString& text);
