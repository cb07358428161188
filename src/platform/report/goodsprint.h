#pragma once
// The goods window's printing: barcode labels (report/txm.fr3), price tags
// (report/goodsprice.fr3) and the goods list (report/spxx.fr3). Each prepare... function loads
// the template from the program folder and hands it its rows; the window then previews the
// report (TReport::preview). A missing template gives an empty report, as with every template.
#include <QString>

class QSqlQueryModel;
class TReport;

// The label rows of the barcode window's print list (one per copy, written again now).
// Returns the number of labels.
int prepareBarcodeLabels(TReport& report);
// The price tag of one goods item (its id).
void preparePriceTag(TReport& report, qint64 goodsId);
// The price tags of the listed goods (see priceTagRowsForList in core/basicdata/labels.h).
void preparePriceTags(TReport& report, const QString& searchText, const QString& categoryCode, bool showDisabled);
// The goods list as the window shows it (its model, already filtered by the window) with the
// name of the category selected in the tree.
void prepareGoodsList(TReport& report, QSqlQueryModel& list, const QString& categoryName);
