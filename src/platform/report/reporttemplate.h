#pragma once
// A report template: page, declared variables, declared data sets and bands of objects.
// Templates are data only (no script, nothing executable); FORMAT.md describes the XML form
// in which they are kept under report/<name>.fr3. All lengths are millimetres.
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

inline const QString kReportDefaultFont = QStringLiteral("WenQuanYi Micro Hei");

enum class TRptObjectType
{
    Text,
    Line,
    Rect,
    Image,
    Barcode,
};

enum class TRptBandType
{
    ReportTitle,   // once, at the top of the first page
    PageHeader,    // top of every page
    ColumnHeader,  // above the data rows, repeated on every page that has data rows
    MasterData,    // once per row of its data set
    LabelData,     // once per row, in a grid of columns x rows label cells per page
    Summary,       // once, after the last row
    PageFooter,    // bottom of every page
};

enum class TRptHAlign
{
    Left,
    Center,
    Right,
};

enum class TRptVAlign
{
    Top,
    Center,
    Bottom,
};

struct TRptFrame
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2;

    bool any() const { return left || top || right || bottom; }
    bool operator==(const TRptFrame&) const = default;
};

struct TRptObject
{
    TRptObjectType type = TRptObjectType::Text;
    QString name;
    // Position in the band (in a label band: in the label cell). A line runs from (x, y) to
    // (x + w, y + h).
    double x = 0;
    double y = 0;
    double w = 30;
    double h = 6;
    // Text: the text with its [tags]; barcode: the code; image: the file under the program folder.
    QString text;
    QString fontFamily;      // empty: the page's font
    double fontSize = 0;     // points; 0: the page's size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    TRptHAlign hAlign = TRptHAlign::Left;
    TRptVAlign vAlign = TRptVAlign::Center;
    bool wordWrap = false;
    bool shrinkToFit = false;
    QString format;          // see FORMAT.md ("num:2", "money", "date:yyyy年MM月dd日" ...)
    QColor color = QColor(Qt::black);
    QColor fill;             // invalid: transparent
    TRptFrame frame;
    double lineWidth = 0.2;  // line, rectangle outline
    bool dashed = false;     // line, rectangle outline
    QString barcodeType = QStringLiteral("auto");
    bool showText = true;    // barcode digits under the bars
    bool keepAspect = true;  // image

    bool operator==(const TRptObject&) const = default;
};

struct TRptBand
{
    TRptBandType type = TRptBandType::MasterData;
    double height = 8;
    QString dataSet;         // MasterData, LabelData
    // Fixed rows per page of a MasterData band: empty for none, a whole number, or
    // "param:<column>" for the value of a system parameter at print time.
    QString rowsPerPage;
    // LabelData grid
    int columns = 1;
    int rows = 1;
    double labelWidth = 50;
    double labelHeight = 30;
    double gapX = 0;
    double gapY = 0;
    QList<TRptObject> objects;

    bool isData() const { return type == TRptBandType::MasterData || type == TRptBandType::LabelData; }
    // Height the band takes on the page (a label band: its grid of rows).
    double pageHeight() const;
    bool operator==(const TRptBand&) const = default;
};

struct TRptVariable
{
    QString name;
    QString value;  // default, plain text

    bool operator==(const TRptVariable&) const = default;
};

struct TRptField
{
    QString name;
    QString caption;                       // shown in the designer
    QString type = QStringLiteral("text"); // text, number, date: sample data of the designer

    bool operator==(const TRptField&) const = default;
};

struct TRptDataSetDecl
{
    QString name;
    QList<TRptField> fields;

    bool operator==(const TRptDataSetDecl&) const = default;
};

struct TRptPage
{
    QString paper = QStringLiteral("A4"); // A4, A5, B5, Letter or custom
    double width = 210;                   // portrait width and height
    double height = 297;
    bool landscape = false;
    double left = 10;
    double top = 10;
    double right = 10;
    double bottom = 10;
    QString fontFamily = kReportDefaultFont;
    double fontSize = 10;

    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    double contentWidth() const { return pageWidth() - left - right; }
    double contentHeight() const { return pageHeight() - top - bottom; }
    bool operator==(const TRptPage&) const = default;
};

struct TRptTemplate
{
    QString title;
    TRptPage page;
    QList<TRptVariable> variables;
    QList<TRptDataSetDecl> dataSets;
    QList<TRptBand> bands;

    const TRptBand* band(TRptBandType type) const;
    TRptBand* band(TRptBandType type);
    const TRptBand* dataBand() const;
    const TRptDataSetDecl* dataSet(const QString& name) const;
    int variableIndex(const QString& name) const;
    // Adds the variable with the default, or changes the default of a declared one.
    void setVariable(const QString& name, const QString& value);
    // Puts the bands in page order (title, header, column header, data, summary, footer); a
    // label band's height follows its label height.
    void sortBands();
    bool isEmpty() const { return bands.isEmpty(); }
    bool operator==(const TRptTemplate&) const = default;
};

// Named paper sizes in millimetres (portrait); false for an unknown name.
bool paperSize(const QString& paper, double* width, double* height);
QStringList paperNames();

QString bandTypeTag(TRptBandType type);      // the XML element ("MasterData" ...)
QString bandTypeCaption(TRptBandType type);  // the designer's caption ("数据区" ...)
QString objectTypeTag(TRptObjectType type);
QString objectTypeCaption(TRptObjectType type);

// Reads a template from XML. Unknown elements and attributes, bad numbers and a second band
// of one kind are errors: the message names the line.
bool parseTemplate(const QByteArray& xml, TRptTemplate* out, QString* error);
QByteArray serializeTemplate(const TRptTemplate& tpl);

enum class TRptLoadStatus
{
    Loaded,
    Missing,
    Invalid,
};

// Loads a file; on Missing and Invalid *out is left unchanged and *error tells why.
TRptLoadStatus loadTemplateFile(const QString& path, TRptTemplate* out, QString* error);
// Writes the file in one step (a failed write leaves the old file as it was).
bool saveTemplateFile(const QString& path, const TRptTemplate& tpl, QString* error);
