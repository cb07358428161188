// Writes the shipped templates from their layouts: orv_make_report_templates <folder>
#include "platform/report/reportlayouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: orv_make_report_templates <folder>\n";
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        err << "no such folder: " << dir.path() << "\n";
        return 2;
    }
    for (const QString& file : shippedReportFiles()) {
        TRptTemplate t;
        QString error;
        if (!shippedReportTemplate(file, &t) || !saveTemplateFile(dir.filePath(file), t, &error)) {
            err << file << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
}
