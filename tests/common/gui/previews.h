#pragma once
// The report side of the widget tests: the shipped templates copied into the program folder, and
// the report previews answered without a modal loop (each saved as a PDF through the preview's
// own save, the text of its pages kept in order). The targets that include this link
// tests/report/reporttesthelpers.cpp.
#include "common/testenv.h"
#include "core/common/paths.h"
#include "platform/report/report.h"
#include "platform/report/reportpreview.h"
#include "reporttesthelpers.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStringList>

// Copies these shipped templates into the program folder's report/.
inline void installShippedTemplates(const QStringList& files)
{
    QDir().mkpath(programPath(QStringLiteral("report")));
    for (const QString& f : files)
        ASSERT_TRUE(QFile::copy(QDir(shippedTemplateDir()).filePath(f), programPath(QStringLiteral("report/") + f)));
}

// The next previews are saved as folder/preview<n>.pdf; texts receives the text of each.
inline void capturePreviewsAsPdf(const TestProgramFolder* folder, QStringList* texts)
{
    reportUiHooks().choosePdfFile = [folder, texts](QWidget*, const QString&) {
        return folder->file(QStringLiteral("preview%1.pdf").arg(texts->size()));
    };
    reportUiHooks().execDialog = [folder, texts](QDialog& d) {
        auto* preview = qobject_cast<TReportPreview*>(&d);
        EXPECT_NE(preview, nullptr);
        if (preview) {
            const QString pdf = folder->file(QStringLiteral("preview%1.pdf").arg(texts->size()));
            preview->savePdf();
            *texts << pdfPagesText(pdf).join(u'\n');
        }
        return 0;
    };
}
