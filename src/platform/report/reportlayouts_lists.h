#pragma once
// The layouts of the shipped list templates of the basic data: the customer list khxx.fr3 and the
// supplier list ghsxx.fr3, printed from the list windows with the rows the
// list shows as the data set "frxDBDataset1" (the columns of TCustomerRow / TSupplierRow,
// core/partners.h). Written by orv_make_report_templates with the other shipped templates.
#include "platform/report/reporttemplate.h"

#include <QStringList>

QStringList shippedListReportFiles();
// false for a name that is not one of them.
bool shippedListReportTemplate(const QString& file, TRptTemplate* out);
