#pragma once
// Shared rules of pricing and goods units: a customer's sale price (price levels by customer
// type, the last traded price), unit factors and barcodes, the second unit of a goods item,
// the default partners of a new document and regions typed in a partner dialog.
#include <QString>

// The customer's type code when customer types are on (cs_cs013), else "1000" (retail); "1000"
// also for a customer without one.
QString getKhType(const QString& customer);
// Sale price of the goods for the customer, rounded to the money decimals, as text ("0" when
// nothing is set). Types "1001".."1005" read the level prices g_sj1..g_sj5; retail customers
// get their last traded price when cs_xsdj is "1"; otherwise, or when that is empty, g_sj.
// A type that names no level price falls back to g_sj.
QString getSalePrice(const QString& customer, const QString& goods);
// Factor of an extra unit to the base unit; 1 for the base unit or an unknown unit.
double getUnitFactor(const QString& goods, const QString& unit);
// The extra unit whose barcode a scanned code is, with extra units on (cs_fzdw): its name into
// *unit, its factor into *factor; false, both untouched, with them off or for no such unit.
bool scannedExtraUnit(const QString& goods, const QString& code, QString* unit, double* factor);
// Barcode for a unit: with extra units on (cs_fzdw) the unit's own, else the goods' main
// barcode, else its first further barcode; with them off the main barcode.
QString getUnitBarcode(const QString& goods, const QString& unit);
// Writes the goods' second unit dw_name2 and factor g_zhxs: its first extra unit with a
// positive factor, else the base unit with factor 1.
void setGoodsSecondUnit(const QString& goods);
// Default supplier and customer of a new document: the first enabled partner marked default,
// else the first enabled one; empty when every one is disabled.
QString getDefaultGhsSn();
QString getDefaultGhsName();
QString getDefaultKhSn();
QString getDefaultKhName();
// Adds a region of that name (new code, pinyin short code, not default) when the name is not
// empty and no region has it.
void addZoneIfMissing(const QString& name);
