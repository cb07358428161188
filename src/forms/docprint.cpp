#include "forms/docprint.h"

#include "core/paths.h"
#include "platform/report/report.h"
#include "widgets/grid.h"

bool runDocPrintJob(const TDocPrintJob& job, TPrintMode mode, QWidget* parent)
{
    if (job.templateFile.isEmpty()) // no document of a kind that prints
        return false;
    TReport r;
    r.load(programPath(QStringLiteral("report/") + job.templateFile));
    TSharedQuery* q = F_DataModule()->query(QStringLiteral("Q_GoodsPrin"));
    openQuery(q, job.lines.sql, job.lines.args);
    TReportDataSet lines = TReportDataSet::fromModel(*q);
    for (auto s = job.lines.sumFields.cbegin(); s != job.lines.sumFields.cend(); ++s)
        lines.setSumField(s.key(), s.value());
    r.setDataSet(QStringLiteral("frxDBDataset1"), lines);
    if (job.clearVariablesFirst)
        r.clearVariables();
    r.setVariables(job.variables);
    bool ok = true;
    switch (mode) {
    case TPrintMode::Preview:
        r.preview(parent);
        break;
    case TPrintMode::PrintDialog:
        ok = r.print(true, parent);
        break;
    case TPrintMode::PrintDirect:
        ok = r.print(false, parent);
        break;
    }
    q->close();
    return ok;
}

void previewGridList(const QString& listTemplate, const TGrid* grid, const QMap<QString, QString>& variables,
                     QWidget* parent, const QStringList& withheld)
{
    TReport r;
    r.load(programPath(QStringLiteral("report/") + listTemplate + QStringLiteral(".fr3")));
    const QStringList fields = grid->sourceFields();
    QList<QVariantList> rows = grid->shownRows();
    for (int f = 0; f < fields.size(); ++f) {
        if (!withheld.contains(fields.at(f), Qt::CaseInsensitive))
            continue;
        for (QVariantList& row : rows)
            if (f < row.size())
                row[f] = QVariant();
    }
    TReportDataSet data(fields, rows);
    for (const QString& f : fields)
        if (const TGrid::Column* c = grid->column(f); c && !c->footerSumField.isEmpty())
            data.setSumField(f, c->footerSumField);
    r.setDataSet(listTemplate, data);
    r.setVariables(variables);
    r.preview(parent);
}
