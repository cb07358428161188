#pragma once
// The shipped list templates of the stock reports: 进销存汇总表 (jxchzb.fr3) and 进销存明细表
// (jxcmxb.fr3), each printing the rows of its window's list under a data set of its own name, with
// the column groups of the window's bands above the captions. Written by
// orv_make_report_templates with the other shipped templates.
#include "platform/report/reporttemplate.h"

#include <QStringList>

QStringList stockReportFiles();
// false for a name that is not one of them.
bool stockReportTemplate(const QString& file, TRptTemplate* out);
