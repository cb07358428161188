#include "platform/report/docprint.h"

#include "core/dbo.h"
#include "core/paths.h"
#include "platform/report/report.h"

void previewDocPrintJob(const TDocPrintJob& job, QWidget* parent)
{
    if (job.templateFile.isEmpty())
        return;
    TSharedQuery* lines = F_DataModule()->query(QStringLiteral("Q_GoodsPrin"));
    openQuery(lines, job.lines.sql, job.lines.args);
    TReport report;
    report.load(programPath(QStringLiteral("report/") + job.templateFile));
    report.setDataSet(QStringLiteral("frxDBDataset1"), *lines);
    if (job.clearVariablesFirst)
        report.clearVariables();
    report.setVariables(job.variables);
    report.preview(parent);
    lines->close();
}
