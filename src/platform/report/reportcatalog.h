#pragma once
// Every template the program prints: its button in the designer window, the data set its
// rows arrive under and the variables its print handler sets. A template file that is missing
// opens in the designer as a new report made from this entry.
#include "platform/report/reporttemplate.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TReportTemplateInfo
{
    QString button;   // object name of the designer window's button ("" for txm.fr3)
    QString caption;  // button caption
    QString group;    // group box title
    QString file;     // under report/
    QString dataSet;  // name the rows arrive under
    QStringList variables;
};

// The designer window's 79 templates in the order of its groups and buttons, then the label
// template txm.fr3, which the barcode window opens itself.
const QList<TReportTemplateInfo>& reportTemplateCatalog();
// Group box titles in window order.
QStringList reportTemplateGroups();
const TReportTemplateInfo* findReportTemplate(const QString& file);

// The fields a template's data set is known to carry (empty when the rows are a list window's,
// whose columns that window defines).
QList<TRptField> knownReportFields(const QString& file);
// A Chinese caption for a known variable ("公司名称" for comName), or "".
QString reportVariableCaption(const QString& name);

// A new report for a file: A4 portrait, 10 mm margins, 10 pt, the file's data set with its
// known fields and its variables, a title, a data band and a page footer to start from.
TRptTemplate newReportTemplate(const QString& file);
