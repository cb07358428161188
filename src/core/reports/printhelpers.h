#pragma once
// What a printed document receives: the query of its lines (optionally padded with empty rows so
// that the last page is full) and the variables of its header block.
#include "core/db/dbo.h"

#include <QMap>
#include <QString>

// The lines query of a document: text with positional parameters and their values, to be opened
// with openQuery(F_DataModule()->query("Q_GoodsPrin"), sql, args).
struct PrintLinesQuery
{
    QString sql;
    SqlArgs args;
    // field -> the field a template's sum of it adds: the line quantity sums the base quantity
    // when the lines (their unitField) are in different units
    QMap<QString, QString> sumFields;
    QString unitField;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The lines of document djh of kind "XS", "XT", "CJ", "CT", "PD", "SC", "ST", "LY" or "LT",
// ordered by cs_dysx ("0" line order, "1" goods number, "2" goods name). Sales (cs_cs005) and
// purchase receipts (cs_cs006) are padded with the operator's empty jxc_tempspxf rows up to the
// next multiple of the rows per page. Writes the print into the log. An unknown kind gives an
// empty query and no log. A rows-per-page value that is not a number throws DbError.
PrintLinesQuery getPrintLinesSql(const QString& djh, const QString& kind);

// Fills the header variables of document djh for the report module: the company's comName,
// comTele, comLxr, comAddress and, by kind ("cgjh", "cgth", "spxs", "xsth", "scrk", "bmly",
// "kcpd"), the header's date, note, checker, amounts (also in Chinese capitals), partner or
// department and, for sales and sales returns, the customer's balance before (khqk) and after
// (ljqkje) the document. For "cgjh", "cgth", "spxs" and "xsth" the map is emptied first; for the
// others the values are set over the defaults the template declares. Values are plain text.
// The caller hands the map to the report; when printVariablesClearFirst(kind) is true it first
// empties the report's variables, template defaults included.
void setPrintVariables(QMap<QString, QString>& variables, const QString& djh, const QString& kind);
// True for the kinds whose report variables are emptied before they are set ("cgjh", "cgth",
// "spxs", "xsth"); the production, department and stocktaking templates keep their defaults.
bool printVariablesClearFirst(const QString& kind);
