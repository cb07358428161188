#pragma once
// The layouts of the receivables and payables templates: the registration, receipt and payment
// lists (yskdjb, yfkdjb, skdjb, fkdjb: data set "frxDBDataset1"), the ledger detail lists (yskmxb,
// yfkmxb: data set of the same name) and summaries (yshzb, yfkhzb: "frxDBDataset2"), and the
// vouchers of one registration (ysyfysk, ysyfyfk, ysyfskd, ysyffkd: data set "ysyfkd", variables
// comName, ysyfje, yf). Written by orv_make_report_templates with the other shipped templates.
#include "platform/report/reporttemplate.h"

#include <QStringList>

QStringList accountsReportFiles();
// false for a name that is not one of them.
bool accountsReportTemplate(const QString& file, TRptTemplate* out);
