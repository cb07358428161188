#include "common/textrows.h"

QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}

std::string show(const QList<QStringList>& rows)
{
    std::string s;
    for (const auto& r : rows)
        s.append(1, '[').append(r.join(QStringLiteral("|")).toStdString()).append("]\n");
    return s;
}
