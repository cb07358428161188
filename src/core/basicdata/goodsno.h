#pragma once
// Goods numbers and category codes. A category code spells its path in the tree: four digits
// at the top level (1000..9999), three more per level below (100..999). Automatic goods numbers
// are eight digits that begin with the category's stable id.
#include <QString>

#include <functional>

// Next automatic goods number under the category id (gc_cid): the id padded with "0" to three
// characters, then a serial. The serial continues the series of the most recently created
// numeric number under the prefix; the first is the prefix padded to seven characters + "1"
// (20000001 for the id 2). Throws NumberRangeExhausted (core/ledger/codes.h) when the prefix has no
// eight-digit number left, instead of issuing a number of another category.
QString getNewGoodsSn(const QString& categoryId);
// The prefix of a category's automatic numbers: its id padded with "0" to three characters.
QString goodsSnPrefix(const QString& categoryId);
// A goods number of digits only (not empty).
bool isNumericGoodsSn(const QString& sn);
// getNewGoodsSn's rule over numbers the caller holds: last, the most recently created numeric
// number under the prefix ("" when none), and largestOfLength(n), the largest numeric number of
// n digits under it ("" when none). Throws NumberRangeExhausted as getNewGoodsSn does.
QString nextGoodsSnAfter(const QString& prefix, const QString& last,
                         const std::function<QString(int length)>& largestOfLength);
// The code that the category with this gc_key should have ("1000" for the first top-level
// category, parent code + "100" for a first child). Throws NumberRangeExhausted when the level
// is full (9000 top-level categories, 900 children).
QString getNewGoodsClassSn(const QString& gcKey);
// Codes of a category row just appended: gc_sn, the pinyin short code gc_jm of its name and the
// stable id gc_cid = gc_key; written to the row.
void setGoodsClassCodes(const QString& gcKey);
// Renames the category: gc_name and its short code gc_jm.
void renameGoodsClass(const QString& gcKey, const QString& newName);
// i_fieldid of an import caption of a table ("" when none).
QString getImportFieldId(const QString& caption, const QString& table);
