#pragma once
// Drop-down lists filled from a table. Keyed lists carry the row's code in each item (a
// TMyObject), so the chosen item's code can be read back with getComboKey; plain lists hold
// only the shown text. Every filler clears the list first.
//
// Table, field, order and filter texts are program constants; values in a filter are bound
// through filterArgs.
#include "core/db/dbo.h"

#include <QMetaType>
#include <QString>

class QComboBox;

// The key of one keyed item. "-1" marks an item the caller added that stands for no row.
struct TMyObject
{
    QString comboS;
};
Q_DECLARE_METATYPE(TMyObject)

inline const QString kNoRowKey = QStringLiteral("-1");

// (empty item when addEmpty), (extra item when not empty), then the trimmed field of every row
// of "select * from <table> order by <order>".
void fillComboBox(QComboBox* combo, const QString& table, const QString& field, const QString& extraItem,
                  bool addEmpty, const QString& order);
// The same rows, but the extra item comes before the empty item.
void fillCxComboBox(QComboBox* combo, const QString& table, const QString& field, const QString& extraItem,
                    bool addEmpty, const QString& order);
// (firstItem with key "-1" when not empty), then per row the display field keyed by keyField.
void fillKeyedCombo(QComboBox* combo, const QString& table, const QString& displayField, const QString& firstItem,
                    const QString& order, const QString& keyField);
// Per row of "select * from <table> <filter> order by <order>" the display field keyed by
// keyField; then (lastItem with key "-1" when both filter and lastItem are given).
void fillKeyedComboWhere(QComboBox* combo, const QString& table, const QString& displayField, const QString& lastItem,
                         const QString& filter, const QString& order, const QString& keyField,
                         const SqlArgs& filterArgs = {});
// Enabled account sets of the registry, the default set first.
void fillZtCombo(QComboBox* combo, const QString& table, const QString& displayField, const QString& order,
                 const QString& keyField);
// The key of an item ("" for an item without one or an index out of range).
QString getComboKey(const QComboBox* combo, int index);
// Adds one keyed item.
void addKeyedItem(QComboBox* combo, const QString& text, const QString& key);
// Settlement methods: "按实付款结算" (key "1"), then for "cg" "余款记入应付帐", for "xs"
// "余款记入应收帐" (key "2"). Documents store the chosen index, not the key.
void fillJsfsCombo(QComboBox* combo, const QString& kind);
// Units of one goods item: the base unit, then (with cs_fzdw on) each distinct extra unit in
// the order they were added.
void fillUnitCombo(QComboBox* combo, const QString& goods);
