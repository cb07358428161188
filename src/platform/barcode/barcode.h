#pragma once
// Barcodes for labels, price tags and documents, encoded by Zint and drawn with QPainter so
// that the same bars reach the screen, the printer and PDF.
//
// A code is never "corrected" into something else: a code that cannot be encoded as asked
// is drawn as its text with a clear marker, so that a wrong barcode never reaches a shelf.
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

enum class TBarcodeType
{
    Auto,    // EAN-13 for 12 or 13 digits, Code 128 for anything else
    Code128,
    Ean13,
};

// "auto", "code128", "ean13" (the names templates use); unknown names give false.
bool barcodeTypeFromName(const QString& name, TBarcodeType* type);
QString barcodeTypeName(TBarcodeType type);

// The EAN-13 check digit of 12 digits ('\0' when the text is not 12 digits).
QChar ean13CheckDigit(const QString& twelveDigits);
// 13 digits whose last one is the right check digit.
bool isValidEan13(const QString& code);

class TBarcode
{
public:
    // The marker drawn beside a code that cannot be printed as a barcode.
    static QString invalidMarker();

    // Encodes code as type. Auto: 13 digits with a valid check digit, or 12 digits (which get
    // their check digit), become EAN-13; 13 digits with a wrong check digit are refused (they
    // are a mistyped EAN-13, not a Code 128); anything else printable becomes Code 128.
    static TBarcode encode(const QString& code, TBarcodeType type = TBarcodeType::Auto);

    bool isEmpty() const { return m_input.isEmpty(); }
    bool isValid() const { return m_valid; }
    // The text given to encode.
    QString input() const { return m_input; }
    // The data actually in the bars (an EAN-13 with its check digit added).
    QString encoded() const { return m_encoded; }
    TBarcodeType symbology() const { return m_type; }
    // Why the code could not be encoded (empty when valid).
    QString error() const { return m_error; }

    // Size of the symbol in modules (the narrowest bar), text line included when encoded with it.
    double moduleWidth() const { return m_width; }

    // Draws into rect (any painter units): the bars scaled to the rect, the digits below when
    // showText. Empty codes draw nothing; invalid codes draw their text with invalidMarker().
    void paint(QPainter& painter, const QRectF& rect, bool showText, const QFont& font) const;

private:
    struct TextItem
    {
        double x = 0;
        double y = 0;     // baseline
        double size = 0;  // font height in modules
        double width = 0; // room for the text in modules (0: unknown)
        double top = 0;   // the bars above the text end here
        int halign = 0;   // 0 centre, 1 left, 2 right
        QString text;
    };
    struct Symbol
    {
        QList<QRectF> bars;      // modules
        QList<TextItem> texts;
        double width = 0;
        double height = 0;
    };

    static bool buildSymbol(TBarcodeType type, const QString& data, bool withText, Symbol* out, QString* error);
    void paintSymbol(QPainter& painter, const QRectF& rect, const Symbol& s, const QFont& font) const;
    void paintInvalid(QPainter& painter, const QRectF& rect, const QFont& font) const;

    QString m_input;
    QString m_encoded;
    QString m_error;
    TBarcodeType m_type = TBarcodeType::Code128;
    bool m_valid = false;
    double m_width = 0;
    Symbol m_plain;     // bars only
    Symbol m_withText;  // bars with the human-readable line
};
