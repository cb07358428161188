#pragma once
// The fixture of the document print tests: a ledger of a named company with the shipped templates
// in its program folder, and the print of a document job to PDF read back as text.
#include "test_ledger_fixture.h"

#include "core/db/dbo.h"
#include "core/common/paths.h"
#include "core/documents/purchase.h"
#include "core/admin/session.h"
#include "platform/report/report.h"
#include "platform/report/reportlayouts.h"
#include "reporttesthelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class DocPrintTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        if (!haveTool(QStringLiteral("pdftotext")))
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        prompt.defaultAnswer = true;
        execSql(QStringLiteral("update jxc_company set c_name=?"), {QStringLiteral("杭州华联五金商贸有限公司")});
        loadSystemParameters();
        QDir().mkpath(programPath(QStringLiteral("report")));
        for (const QString& f : shippedReportFiles())
            ASSERT_TRUE(QFile::copy(QDir(shippedTemplateDir()).filePath(f), programPath(QStringLiteral("report/") + f)));
    }

    // For the SetUp of a test of its own: false once this one skipped or failed.
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    // Loads the shipped template file of the program folder into r.
    static void loadShipped(TReport& r, const QString& templateFile)
    {
        QString err;
        EXPECT_TRUE(r.load(programPath(QStringLiteral("report/") + templateFile), &err)) << err.toStdString();
    }

    // Prints the job's lines and variables through r's template to <name>.pdf; the text of its pages.
    QString printJobText(TReport& r, const TDocPrintJob& job, const QString& name)
    {
        QSqlQuery q = selectRows(job.lines.sql, job.lines.args);
        r.setDataSet(QStringLiteral("frxDBDataset1"), q);
        if (job.clearVariablesFirst)
            r.clearVariables();
        r.setVariables(job.variables);
        const QString pdf = folder->file(name + QStringLiteral(".pdf"));
        QString err;
        EXPECT_TRUE(r.exportPdf(pdf, &err)) << err.toStdString();
        return pdfPagesText(pdf).join(u'\n');
    }

    // ORV_REPORT_SAMPLES=<folder> keeps the printed PDF for a look with the eyes.
    static void keepSample(const QString& pdf)
    {
        const QString keep = qEnvironmentVariable("ORV_REPORT_SAMPLES");
        if (!keep.isEmpty())
            QFile::copy(pdf, QDir(keep).filePath(QFileInfo(pdf).fileName()));
    }
};
