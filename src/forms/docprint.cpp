/*
 * Hands documents and lists to the report engine. runDocPrintJob loads a job's template from the
 * program's report folder and fills the shared query Q_GoodsPrin with the job's lines. It binds
 * them as frxDBDataset1 with their sum fields and the job's variables, then previews or prints,
 * and closes the query afterwards. gridReportRows copies the rows a grid shows into a spooled data
 * set; previewGridList previews that set under the list template's own name.
 */
#include "forms/docprint.h"

#include "core/common/paths.h"
#include "platform/report/report.h"
#include "core/common/prompt.h"
#include "widgets/grid.h"
#include "widgets/gridexport.h"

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
        lines.setSumField(s.key(), s.value(), job.lines.unitField);
    r.setDataSet(QStringLiteral("frxDBDataset1"), lines);
    // When the job asks, the template's own variables are cleared before the job's are set.
    if (job.clearVariablesFirst)
        r.clearVariables();
    r.setVariables(job.variables);
    // Preview leaves this true, so only a print can report failure.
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

bool gridReportRows(const TGrid* grid, QWidget* parent, TReportDataSet* rows, const QStringList& withheld)
{
    const QStringList fields = grid->sourceFields();
    QList<bool> blank;
    for (const QString& f : fields)
        blank << withheld.contains(f, Qt::CaseInsensitive);
    *rows = TReportDataSet::spooled(fields);
    for (const QString& f : fields)
        if (const TGrid::Column* c = grid->column(f); c && !c->footerSumField.isEmpty())
            rows->setSumField(f, c->footerSumField, c->footerUnitField);
    TRowProgress bar(parent, QStringLiteral("正在准备打印数据，请稍候……"));
    const bool whole = grid->forEachShownRow(
        [&](const TGrid::TSourceValue& valueAt) {
            QVariantList row;
            row.reserve(fields.size());
            for (int f = 0; f < fields.size(); ++f)
                row << (blank.at(f) ? QVariant() : valueAt(f));
            rows->appendRow(row);
            // Returning whether the spool is still complete lets a failed write end the walk.
            return rows->isComplete();
        },
        bar.callback());
    bar.finish();
    if (!rows->isComplete())
        showMsg(QStringLiteral("写入临时文件失败，无法打印！"));
    // False if the walk did not cover every row or the spool is incomplete. Only the write failure
    // gets a message here.
    return whole && rows->isComplete();
}

void previewGridList(const QString& listTemplate, const TGrid* grid, const QMap<QString, QString>& variables,
                     QWidget* parent, const QStringList& withheld)
{
    TReport r;
    r.load(programPath(QStringLiteral("report/") + listTemplate + QStringLiteral(".fr3")));
    TReportDataSet rows;
    if (!gridReportRows(grid, parent, &rows, withheld))
        return;
    r.setDataSet(listTemplate, rows);
    r.setVariables(variables);
    r.preview(parent);
}
