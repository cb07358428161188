#pragma once
// What the core answers a window for one button of the basic data or a document window: done
// (with the value it made, such as a new code, a goods or document number, a line id or a count),
// refused (with the exact text the window shows in a "系统提示" box), or stopped without a message
// (a question answered No, an action that does not apply).
#include <QString>

struct [[nodiscard]] TActionResult
{
    bool ok = false;
    QString message; // the refusal to show; empty when done or stopped silently
    QString value;   // what the operation made; "" otherwise
    // Refused because what the window works on changed under it (a pending document another machine
    // audited or deleted meanwhile): the window lets go of what it held for it (a picker's basket, a
    // line dialog) instead of offering the same action again.
    bool stale = false;

    static TActionResult done(const QString& value = QString()) { return {true, QString(), value, false}; }
    static TActionResult refused(const QString& message) { return {false, message, QString(), false}; }
    static TActionResult stopped() { return {false, QString(), QString(), false}; }
    bool refusedWithMessage() const { return !ok && !message.isEmpty(); }
    explicit operator bool() const { return ok; }
};
