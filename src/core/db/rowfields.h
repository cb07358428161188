#pragma once
// A field of the row a query stands on, by column name, as the list structs take it: texts as
// the program shows them (NULL is ""), numbers, and bit flags (any value but 0 is set).
#include "core/db/dbo.h"

#include <QSqlQuery>
#include <QString>

inline QString fieldText(const QSqlQuery& q, const char* field)
{
    return variantText(q.value(QString::fromLatin1(field)));
}

inline double fieldNumber(const QSqlQuery& q, const char* field)
{
    return q.value(QString::fromLatin1(field)).toDouble();
}

inline bool fieldFlag(const QSqlQuery& q, const char* field)
{
    return q.value(QString::fromLatin1(field)).toInt() != 0;
}

inline qint64 fieldId(const QSqlQuery& q)
{
    return q.value(QStringLiteral("id")).toLongLong();
}
