#pragma once
// The rules by which a grid picks and orders the rows of its source, kept apart from the grid
// (grid_p.h holds the model that applies them): the quick filter, the like patterns, the order
// of two values and the tick of a check column.
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QCollator;

// The quick filter of a grid: rows where any of the contains-fields holds the text (any case),
// and every like pattern matches its field.
struct TRowFilter
{
    QStringList containsFields;
    QString containsText;
    QList<QPair<QString, QRegularExpression>> likes;

    bool active() const;
    // textOf gives a field's text of the row.
    bool accepts(const std::function<QString(const QString& field)>& textOf) const;
    // A like pattern on one field ("%" any run, "_" one character); "" removes the field's.
    void setLike(const QString& field, const QString& pattern);
    void clear();
};

// "a%b_c" -> a regular expression matching the whole text, case-insensitive.
QRegularExpression likeRegex(const QString& pattern);
// Order of two cell values: NULL first, numbers as numbers, text by the collator.
int compareGridValues(const QVariant& a, const QVariant& b, bool numeric, const QCollator& collator);
// A tick box's state of a 1/0, true/false or number value.
bool isTicked(const QVariant& v);
