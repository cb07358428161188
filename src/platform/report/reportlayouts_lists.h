#pragma once
// The layouts of the shipped list templates of the basic data: the customer list khxx.fr3 and the
// supplier list ghsxx.fr3, printed from the list windows with the rows the
// list shows as the data set "frxDBDataset1" (the columns of TCustomerRow / TSupplierRow,
// core/basicdata/partners.h). Written by orv_make_report_templates with the other shipped templates.
#include "platform/report/reporttemplate.h"

#include <QStringList>

// A list report: a heading, the rows of "frxDBDataset1" under captioned columns (scaled to the
// landscape page), a summary row with the total of one column and page numbers.
struct TRptListColumn
{
    QString field;
    QString caption;
    double width = 20; // relative; the columns fill the page
    bool money = false;
};
struct TRptListLayout
{
    QString title;   // the report's name
    QString heading; // printed at the top
    QList<TRptListColumn> columns;
    QString sumField;
    QString sumCaption = {};  // before the total; "" counts the rows ("合计：共 n 条记录")
    QString subHeading = {};  // under the heading at the left (tags allowed)
    bool printTime = false;   // the print time after the print date
    QString moneyFormat = {}; // of the money columns; "" for the money decimals with separators
    QStringList variables = {};
    QString dataSet = {};      // the rows' data set; "" for "frxDBDataset1"
    QStringList moreSums = {}; // further columns summed under their own column (after sumField)
};
TRptTemplate listReportTemplate(const TRptListLayout& layout);
// A text object at (x, y) of w × h millimetres, in the page's font.
TRptObject reportTextObject(double x, double y, double w, double h, const QString& text);

// The stock reports' lists (jxchzb.fr3, jxcmxb.fr3): their rows under a data set of the file's own
// name, the column groups of the window's bands above the captions.
QStringList stockReportFiles();
bool stockReportTemplate(const QString& file, TRptTemplate* out);

QStringList shippedListReportFiles();
// false for a name that is not one of them.
bool shippedListReportTemplate(const QString& file, TRptTemplate* out);
