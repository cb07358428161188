#pragma once
#include <QString>
#include <QList>
#include <QStringList>

// Every message box and yes/no question of the program goes through here, so that the
// core routines stay free of widgets and tests can answer the questions they raise.
inline const QString kTitleInfo = QStringLiteral("系统提示");
inline const QString kTitleAsk = QStringLiteral("信息提醒");

// The answer of a Yes/No/Cancel question.
enum class TAnswer
{
    Yes,
    No,
    Cancel
};

class IPrompt
{
public:
    virtual ~IPrompt() = default;
    virtual void showMessage(const QString& text, const QString& title) = 0;
    // true for Yes
    virtual bool askYesNo(const QString& text, const QString& title) = 0;
    // A question whose Yes destroys data: a box makes No its default button, so that a single
    // Enter cannot confirm it.
    virtual bool askYesNoDestructive(const QString& text, const QString& title) { return askYesNo(text, title); }
    // A Yes/No/Cancel question: a prompt that has no third answer asks Yes/No (never Cancel).
    virtual TAnswer askYesNoCancel(const QString& text, const QString& title)
    {
        return askYesNo(text, title) ? TAnswer::Yes : TAnswer::No;
    }
};

// The installed prompt (the widgets layer installs message boxes; the default writes to stderr
// and answers No).
IPrompt& prompt();
void setPrompt(IPrompt* p);

void showMsg(const QString& text, const QString& title = kTitleInfo);
bool askYesNo(const QString& text, const QString& title = kTitleAsk);
// Deleting, clearing, overwriting data: No is the default answer of the box.
bool askYesNoDestructive(const QString& text, const QString& title = kTitleAsk);
// Asks a Yes/No/Cancel question (title "信息提醒" by default): the message-box prompt shows a
// three-button box; a test answers it through YesNoCancelScope; any other prompt answers it as
// its askYesNoCancel does.
TAnswer askYesNoCancel(const QString& text, const QString& title = kTitleAsk);

// Answers askYesNoCancel from a queue for its lifetime (tests); an empty queue answers
// defaultAnswer. Asked texts are recorded.
class YesNoCancelScope
{
public:
    YesNoCancelScope();
    ~YesNoCancelScope();
    YesNoCancelScope(const YesNoCancelScope&) = delete;
    YesNoCancelScope& operator=(const YesNoCancelScope&) = delete;

    QList<TAnswer> answers;
    TAnswer defaultAnswer = TAnswer::Cancel;
    QStringList questions;

private:
    YesNoCancelScope* m_prev;
};

// A prompt for tests and unattended runs: records every text and answers from a queue
// (an empty queue answers defaultAnswer).
class ScriptedPrompt : public IPrompt
{
public:
    void showMessage(const QString& text, const QString& title) override;
    bool askYesNo(const QString& text, const QString& title) override;
    bool askYesNoDestructive(const QString& text, const QString& title) override;

    QStringList messages;   // texts shown with showMessage
    QStringList questions;  // texts asked with askYesNo or askYesNoDestructive
    QStringList destructive; // the questions asked with No as the default
    QList<bool> answers;
    bool defaultAnswer = false;
};

// Installs a prompt for the lifetime of the object and restores the previous one after.
class PromptScope
{
public:
    explicit PromptScope(IPrompt* p);
    ~PromptScope();
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;

private:
    IPrompt* m_prev;
};

// Watches the questions asked while it lives (a window around a core routine that may ask): each
// is asked of the installed prompt as before, and the last one answered No (or Cancel) is kept,
// so that the window can take the clerk to what the declined question was about. (A Yes/No/Cancel
// question that a YesNoCancelScope answers is not seen.)
class DeclinedQuestionWatch : public IPrompt
{
public:
    DeclinedQuestionWatch();
    ~DeclinedQuestionWatch() override;
    DeclinedQuestionWatch(const DeclinedQuestionWatch&) = delete;
    DeclinedQuestionWatch& operator=(const DeclinedQuestionWatch&) = delete;

    // the last question declined; "" when none was
    const QString& declined() const { return m_declined; }

    void showMessage(const QString& text, const QString& title) override;
    bool askYesNo(const QString& text, const QString& title) override;
    bool askYesNoDestructive(const QString& text, const QString& title) override;
    TAnswer askYesNoCancel(const QString& text, const QString& title) override;

private:
    IPrompt* m_asked; // the prompt installed before
    QString m_declined;
};
