#pragma once
// Helpers of the report tests: outside tools that read what was printed back.
#include <QList>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable QStrings in test failures.
void PrintTo(const QString& s, std::ostream* os);

struct ToolRun
{
    bool started = false;
    int exitCode = -1;
    QString out;
};

bool haveTool(const QString& program);
ToolRun runTool(const QString& program, const QStringList& args);
// The text of a PDF (pdftotext -layout), one string per page.
QStringList pdfPagesText(const QString& pdf);
// What zbarimg decodes from an image ("EAN-13:6901234567892" ...); empty when nothing.
QStringList decodeBarcodes(const QString& image);
// The words of a PDF's first page with their boxes in points (pdftotext -bbox).
struct PdfWord
{
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};
QList<PdfWord> pdfFirstPageWords(const QString& pdf);
// Whether text holds needle, spaces ignored (a PDF's text loses some spaces between Chinese
// characters and digits).
bool containsIgnoringSpaces(const QString& text, const QString& needle);
// The folder of the shipped templates in the source tree.
QString shippedTemplateDir();
