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

    static TActionResult done(const QString& value = QString()) { return {true, QString(), value}; }
    static TActionResult refused(const QString& message) { return {false, message, QString()}; }
    static TActionResult stopped() { return {false, QString(), QString()}; }
    bool refusedWithMessage() const { return !ok && !message.isEmpty(); }
    explicit operator bool() const { return ok; }
};
