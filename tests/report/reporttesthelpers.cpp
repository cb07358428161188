#include "reporttesthelpers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

bool haveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

ToolRun runTool(const QString& program, const QStringList& args)
{
    ToolRun r;
    QProcess p;
    p.start(program, args);
    r.started = p.waitForStarted(10000);
    if (!r.started)
        return r;
    p.waitForFinished(60000);
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

QStringList pdfPagesText(const QString& pdf)
{
    const ToolRun r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QStringList pages = r.out.split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QStringList decodeBarcodes(const QString& image)
{
    const ToolRun r = runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), image});
    return r.out.split(u'\n', Qt::SkipEmptyParts);
}

bool containsIgnoringSpaces(const QString& text, const QString& needle)
{
    // QChar::isSpace also knows the full-width space the forms use between characters.
    const auto squeeze = [](const QString& s) {
        QString out;
        for (QChar c : s)
            if (!c.isSpace())
                out += c;
        return out;
    };
    return squeeze(text).contains(squeeze(needle));
}

QString shippedTemplateDir()
{
    return QStringLiteral(ORV_SOURCE_DIR "/resources/report");
}

QList<PdfWord> pdfFirstPageWords(const QString& pdf)
{
    const ToolRun r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                            QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(r.out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words << PdfWord{m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()};
    }
    return words;
}
