// Not a test: draws the stock summary, the movement detail and their dialogs into PNG files with
// the books of stockreport_fixture.h, so that they can be looked at. Usage:
//   ORV_SHOTS=<folder> [ORV_SHOT_SIZE=1024x768] stock_report_screens
// (e.g. under xvfb-run -a -s "-screen 0 1366x768x24" with QT_QPA_PLATFORM=xcb)
#include "stockreport_fixture.h"

#include "common/gui/shots.h"
#include "core/reports/stocksummary.h"
#include "platform/report/report.h"
#include "platform/report/reportlayouts.h"
#include "stock/categorypanel.h"
#include "stock/jxchz.h"
#include "stock/jxcmx.h"
#include "stock/jxctj.h"
#include "widgets/dateedit.h"
#include "widgets/grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>

namespace {

// Saves a picture of the widget under the given name into the folder named by ORV_SHOTS, or the
// current folder when unset; mkpath creates the folder first if it does not exist.
void shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ORV_SHOTS", QStringLiteral("."));
    QDir().mkpath(dir);
    saveShot(w, dir, name);
}

// Sets the period to February 2025, the month the fixture's books are worked out for; the widget
// must have date edits named tdate1 and tdate2.
void period(QWidget* w)
{
    w->findChild<TDateEdit*>(QStringLiteral("tdate1"))->setDate(QDate(2025, 2, 1));
    w->findChild<TDateEdit*>(QStringLiteral("tdate2"))->setDate(QDate(2025, 2, 28));
}

} // namespace

TEST_F(StockReportTest, Screens)
{
    // "1024x768" splits into 1024 and 768; a missing or non-numeric part becomes 0 through the
    // empty default of value() and toInt().
    const QStringList size = qEnvironmentVariable("ORV_SHOT_SIZE", QStringLiteral("1366x740")).split(u'x');
    const int w = size.value(0).toInt();
    const int h = size.value(1).toInt();
    setParam(QStringLiteral("cs_cs023"), 1);
    setParam(QStringLiteral("cs_ys"), 1);
    {
        TF_Jxchz hz;
        hz.show();
        hz.resize(w, h);
        // The period is set before search() so the summary is built for February rather than the
        // widget's default dates.
        period(&hz);
        hz.search();
        shot(&hz, QStringLiteral("jxchz"));
        hz.findChild<QCheckBox*>(QStringLiteral("chkCbj"))->click();
        hz.grid()->setCurrentRow(1);
        shot(&hz, QStringLiteral("jxchz_cost"));
        // The name serves as the template file stem, the data set name and the PDF file name.
        for (const QString& t : {QStringLiteral("jxchzb")}) {
            TRptTemplate tpl;
            shippedReportTemplate(t + QStringLiteral(".fr3"), &tpl);
            TReport r;
            r.setTemplate(tpl);
            // The data set is the grid's shown rows after the chkCbj click, so the PDF holds what
            // the jxchz_cost picture shows.
            r.setDataSet(t, TReportDataSet(hz.grid()->sourceFields(), hz.grid()->shownRows()));
            r.setVariables(stockReportPrintVariables(QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28")));
            r.exportPdf(QDir(qEnvironmentVariable("ORV_SHOTS", QStringLiteral("."))).filePath(t + QStringLiteral(".pdf")));
        }
        hz.categories()->popup();
        shot(&hz, QStringLiteral("jxchz_category"));
        // Hidden again so the popup does not stay over the window behind the dialog.
        hz.categories()->hide();
        TDifferenceSource src;
        src.goodsSn = QStringLiteral("G1");
        src.goodsName = QStringLiteral("内六角螺丝");
        src.startDate = QDate(2025, 2, 1);
        // Parented to the summary window, the dialog is drawn for G1 from the start of the period.
        TF_Jxctj_Cehd d(src, &hz);
        shot(&d, QStringLiteral("jxctj_cehd"));
    }
    {
        TF_Jxcmx mx;
        mx.show();
        mx.resize(w, h);
        period(&mx);
        mx.search();
        shot(&mx, QStringLiteral("jxcmx"));
        {
            TRptTemplate tpl;
            shippedReportTemplate(QStringLiteral("jxcmxb.fr3"), &tpl);
            TReport r;
            r.setTemplate(tpl);
            r.setDataSet(QStringLiteral("jxcmxb"), TReportDataSet(mx.grid()->sourceFields(), mx.grid()->shownRows()));
            r.setVariables(stockReportPrintVariables(QStringLiteral("2025-02-01"), QStringLiteral("2025-02-28")));
            r.exportPdf(QDir(qEnvironmentVariable("ORV_SHOTS", QStringLiteral("."))).filePath(QStringLiteral("jxcmxb.pdf")));
        }
        // Clicked only after the PDF export, so jxcmxb.pdf holds the rows shown before the chkQcjz
        // change.
        mx.findChild<QCheckBox*>(QStringLiteral("chkQcjz"))->click();
        shot(&mx, QStringLiteral("jxcmx_openings"));
        TF_Jxctj_Tb d(&mx);
        shot(&d, QStringLiteral("jxctj_tb"));
    }
}
