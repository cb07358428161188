#pragma once
// Lays a template out on pages with its data and variables, and paints those pages with one
// QPainter code path for the preview, the printer and PDF.
#include "platform/report/reportformat.h"
#include "platform/report/reporttemplate.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QRectF>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QPainter;
class QSqlQuery;
class QSqlQueryModel;

// Rows handed to a report, read by column name. NULL prints blank.
class TReportDataSet
{
public:
    TReportDataSet() = default;
    TReportDataSet(const QStringList& fields, const QList<QVariantList>& rows);

    // Every row of a query: from its first row when it can go back, else from where it stands.
    static TReportDataSet fromQuery(QSqlQuery& query);
    // Every row of a query model (fetching the rows not yet fetched).
    static TReportDataSet fromModel(QSqlQueryModel& model);

    // A data set kept in a temporary file instead of memory, for a list of any length: rows go to
    // the file as they are appended (a page at a time as a list is read) and are read back when
    // the report lays out and paints them; only each row's place in the file stays in memory.
    static TReportDataSet spooled(const QStringList& fields);
    // False when the temporary file could not be made or written (the rows are then incomplete).
    bool isComplete() const;

    const QStringList& fields() const { return m_fields; }
    int rowCount() const;
    // Case-insensitive, the first column of that name; -1 when there is none.
    int fieldIndex(const QString& name) const;
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& field) const { return value(row, fieldIndex(field)); }
    // A row whose every value is NULL: the padding rows of a document's last page.
    bool isBlankRow(int row) const;
    void appendRow(const QVariantList& row);
    // A template's SUM of field adds sumField instead: a quantity in each line's own unit sums
    // its base quantity, since lines of different units do not add up. With unitField (the field
    // naming each row's unit) only when the rows are not all in one unit.
    void setSumField(const QString& field, const QString& sumField, const QString& unitField = QString());
    // The column a SUM of name adds (its own when none was set); -1 when there is none.
    int sumFieldIndex(const QString& name) const;

private:
    struct Spool;
    const QVariantList* row(int row) const;

    QStringList m_fields;
    QList<QVariantList> m_rows;
    // lower-case field -> the field its sum adds and the field naming the rows' unit
    QHash<QString, QPair<QString, QString>> m_sumFields;
    std::shared_ptr<Spool> m_spool; // shared by the copies the report and its engine hold
};

// Painting of one object into a rectangle given in device pixels. The designer uses the same
// routine to show objects as they will print.
struct TRptPaintEnv
{
    const TRptPage* page = nullptr;
    double pxPerMm = 1;
};
void paintReportText(QPainter& p, const TRptObject& o, const QRectF& r, const TRptPaintEnv& env, const QString& text);
void paintReportFrame(QPainter& p, const TRptObject& o, const QRectF& r, const TRptPaintEnv& env);
void paintReportLine(QPainter& p, const TRptObject& o, const QRectF& bandRect, const TRptPaintEnv& env);
void paintReportRect(QPainter& p, const TRptObject& o, const QRectF& r, const TRptPaintEnv& env);
void paintReportBarcode(QPainter& p, const TRptObject& o, const QRectF& r, const TRptPaintEnv& env, const QString& code);
void paintReportImage(QPainter& p, const TRptObject& o, const QRectF& r, const QImage& image);
QFont reportFont(const TRptObject& o, const TRptPage& page);

// Where a band landed on a page (millimetres from the paper's top-left corner).
struct TPlacedBand
{
    TRptBandType type = TRptBandType::MasterData;
    QRectF rectMm;
    int row = -1;  // the data row of a data band
};

class TReportEngine
{
public:
    // dataSets keyed by name (compared without case); variables are the values the caller set
    // (plain text, never evaluated), laid over the template's defaults.
    TReportEngine(const TRptTemplate& tpl, const QHash<QString, TReportDataSet>& dataSets,
                  const QMap<QString, QString>& variables, const QDateTime& printTime = QDateTime::currentDateTime());

    int pageCount() const { return int(m_pages.size()); }
    QSizeF pageSizeMm() const;
    QList<TPlacedBand> placedBands(int page) const;
    // Paints a page on any device; the painter's origin is the paper's top-left corner.
    void paintPage(QPainter& painter, int page) const;
    // A page as an image at the given resolution (preview, tests).
    QImage renderPage(int page, double dpi) const;

    // The text of an object for a row (-1 outside the data band) on a page (0-based).
    QString evaluate(const QString& text, const QString& format, int row, int page) const;
    // Fields, data sets and variables the template refers to but that were not supplied.
    QStringList warnings() const { return m_warnings; }

    // The effective value of a variable, and whether it is known at all.
    bool variable(const QString& name, QString* value) const;

private:
    struct Placed
    {
        const TRptBand* band = nullptr;
        double x = 0;  // relative to the left margin
        double y = 0;  // relative to the top margin
        int row = -1;
        double h = 0;  // height given on the page (less than the band's when it cannot fit)
    };
    struct Page
    {
        QList<Placed> bands;
    };

    void layout();
    int resolveRowsPerPage(const TRptBand& band) const;
    const TReportDataSet* dataSet(const QString& name) const;
    QVariant fieldValue(const QString& ds, const QString& field, int row) const;
    void paintBand(QPainter& p, const Placed& placed, int page, double pxPerMm) const;
    void warn(const QString& text) const;

    TRptTemplate m_tpl;
    QHash<QString, TReportDataSet> m_dataSets;  // lower-case names
    QHash<QString, QString> m_variables;        // lower-case names
    QDateTime m_printTime;
    QList<Page> m_pages;
    QString m_dataSetName;                      // the data band's data set
    QList<int> m_lineNumbers;                   // per row of the data band: 0 for padding rows
    mutable QStringList m_warnings;
    mutable QHash<QString, QImage> m_images;
};
