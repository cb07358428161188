#pragma once
// Message boxes of the program: the message-box form of the prompt of core/common/prompt.h (with
// the Yes/No/Cancel box some windows ask when they close with unsaved work).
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
    // 是(&Y) / 否(&N) / 取消, Yes the default button, Esc Cancel.
    TAnswer askYesNoCancel(const QString& text, const QString& title) override;
};

// Installs the message-box prompt as the program's prompt (main calls this once).
void installMessageBoxPrompt();

// Box text: the program writes line breaks as "\r\n"; a message box wants "\n".
QString messageBoxText(const QString& text);
