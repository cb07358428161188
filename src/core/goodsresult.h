#pragma once
// The answer of a goods, category, label or dictionary operation to the window that asked for
// it: done (with the value it made, such as a new goods number or key), refused (with the text
// the window shows in a "系统提示" box) or stopped without a message (a question answered No,
// a menu action that does not apply to the node).
#include <QString>

struct [[nodiscard]] TGoodsResult
{
    bool ok = false;
    QString message; // the refusal to show; empty when done or stopped silently
    QString value;   // what the operation made (a goods number, a category key ...)

    static TGoodsResult done(const QString& value = QString()) { return {true, QString(), value}; }
    static TGoodsResult refused(const QString& message) { return {false, message, QString()}; }
    static TGoodsResult stopped() { return {false, QString(), QString()}; }
    bool refusedWithMessage() const { return !ok && !message.isEmpty(); }
};
