#pragma once
// Message boxes of the program: the message-box form of the prompt of core/common/prompt.h, and the
// Yes/No/Cancel question some windows ask when they close with unsaved work.
#include "core/common/prompt.h"

#include <functional>

class QWidget;

// Real message boxes: information icon, the title given ("系统提示" / "信息提醒"), buttons
// "确定" and "是(&Y)" / "否(&N)". Parented to the active window so they stay on top of it.
class TMessageBoxPrompt : public IPrompt
{
public:
    void showMessage(const QString& text, const QString& title) override;
    bool askYesNo(const QString& text, const QString& title) override;
    // The same box with 否 as its default button.
    bool askYesNoDestructive(const QString& text, const QString& title) override;
};

// Installs the message-box prompt as the program's prompt (main calls this once).
void installMessageBoxPrompt();

enum class TAnswer
{
    Yes,
    No,
    Cancel
};

// Asks a Yes/No/Cancel question (title "信息提醒" by default). Under the message-box prompt a
// three-button box; a test answers it through YesNoCancelScope; under any other prompt (a
// test's ScriptedPrompt) the question goes to that prompt's askYesNo and is never Cancel.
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

// Box text: the program writes line breaks as "\r\n"; a message box wants "\n".
QString messageBoxText(const QString& text);
