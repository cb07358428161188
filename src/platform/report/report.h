#pragma once
#include "core/ui/screenfit.h"
// The report every print handler uses:
//
//     TReport r;
//     r.load(programPath("report/cgjh.fr3"));          // a missing file gives an empty report
//     r.setDataSet("frxDBDataset1", linesQuery);        // QSqlQuery, QSqlQueryModel or rows
//     r.setVariables(vars);                             // plain text, never evaluated
//     r.preview(this);                                  // or print(true/false, this), exportPdf(path)
//
// See FORMAT.md beside this file for the template format.
#include "platform/report/reportengine.h"
#include "platform/report/reporttemplate.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;

// Registers the bundled Chinese font (once); every report and the designer call it.
void ensureReportFonts();


// Seams for the modal parts of printing, so that tests and unattended runs never block in a
// dialog. The defaults show the real dialogs.
struct TReportUiHooks
{
    // Runs a modal dialog (preview, designer) and returns its result.
    std::function<int(QDialog&)> execDialog;
    // Shows the system print dialog for printer; false when cancelled.
    std::function<bool(QPrinter&, QWidget*)> printDialog;
    // Asks for the PDF file to write; empty when cancelled.
    std::function<QString(QWidget*, const QString& suggested)> choosePdfFile;
    // Sets up the printer for "print without dialog" (the default printer); false when there
    // is no printer to print on.
    std::function<bool(QPrinter&)> defaultPrinter;
};
TReportUiHooks& reportUiHooks();
// Restores the real dialogs (tests call it in their tear-down).
void resetReportUiHooks();

class TReport
{
public:
    TReport();
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    // Clears the report, then reads the template. A missing file leaves the report empty and
    // returns false (printing it gives one blank page); a malformed file does the same and
    // error says what is wrong with it. Data sets already handed over stay.
    bool load(const QString& path, QString* error = nullptr);
    TRptLoadStatus loadStatus() const { return m_status; }
    QString fileName() const { return m_path; }
    void setTemplate(const TRptTemplate& tpl);
    const TRptTemplate& templ() const { return m_tpl; }
    // Empties template, variables and data sets.
    void clear();

    void setDataSet(const QString& name, const TReportDataSet& rows);
    void setDataSet(const QString& name, QSqlQuery& query);
    void setDataSet(const QString& name, QSqlQueryModel& model);
    void removeDataSet(const QString& name);
    bool hasDataSet(const QString& name) const;

    // Sets a variable's value (adding it when the template does not declare it).
    void setVariable(const QString& name, const QString& value);
    void setVariables(const QMap<QString, QString>& values);
    // Forgets every value set and every default of the template: names not set again print blank.
    void clearVariables();
    QString variable(const QString& name) const;

    // Fixes the print time shown by [Date] and [Time] (tests); the default is the moment of
    // preparing.
    void setPrintTime(const QDateTime& t) { m_printTime = t; }

    // Lays the report out with its current data; the page count and the pages follow.
    const TReportEngine& prepare();
    int pageCount();
    QStringList warnings();

    bool exportPdf(const QString& path, QString* error = nullptr);
    bool printTo(QPrinter& printer);
    // withDialog: the system print dialog first (false when cancelled); without: straight to
    // the default printer (false, with a message, when there is none).
    bool print(bool withDialog, QWidget* parent = nullptr);
    // Modal preview.
    int preview(QWidget* parent = nullptr, const QString& caption = QString());

private:
    QMap<QString, QString> effectiveVariables() const;

    TRptTemplate m_tpl;
    QString m_path;
    TRptLoadStatus m_status = TRptLoadStatus::Missing;
    QHash<QString, TReportDataSet> m_dataSets;
    QMap<QString, QString> m_variables;
    bool m_variablesCleared = false;
    QDateTime m_printTime;
    std::unique_ptr<TReportEngine> m_engine;
};

// The layout the sales window prints when neither sales template can be read: "商品销售单"
// with the company, customer, date, number, lines and the amounts in capitals.
TRptTemplate builtinSalesTemplate(bool withPrices = true);
