#include "platform/barcode/barcode.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <zint.h>

#include <algorithm>
#include <memory>

namespace {

bool allDigits(const QString& s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Code 128 as printed here carries plain printable ASCII only: anything else (Chinese text,
// control characters) would scan as something the till does not know.
bool printableAscii(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 126; });
}

struct ZintDeleter
{
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

} // namespace

bool barcodeTypeFromName(const QString& name, TBarcodeType* type)
{
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || n == QLatin1String("auto"))
        *type = TBarcodeType::Auto;
    else if (n == QLatin1String("code128"))
        *type = TBarcodeType::Code128;
    else if (n == QLatin1String("ean13"))
        *type = TBarcodeType::Ean13;
    else
        return false;
    return true;
}

QString barcodeTypeName(TBarcodeType type)
{
    switch (type) {
    case TBarcodeType::Code128: return QStringLiteral("code128");
    case TBarcodeType::Ean13: return QStringLiteral("ean13");
    case TBarcodeType::Auto: break;
    }
    return QStringLiteral("auto");
}

QChar ean13CheckDigit(const QString& twelveDigits)
{
    if (twelveDigits.size() != 12 || !allDigits(twelveDigits))
        return QChar();
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        const int d = twelveDigits.at(i).unicode() - u'0';
        sum += (i % 2 == 0) ? d : 3 * d;
    }
    return QChar(u'0' + (10 - sum % 10) % 10);
}

bool isValidEan13(const QString& code)
{
    return code.size() == 13 && allDigits(code) && ean13CheckDigit(code.left(12)) == code.at(12);
}

QString TBarcode::invalidMarker()
{
    return QStringLiteral("条码无效");
}

TBarcode TBarcode::encode(const QString& code, TBarcodeType type)
{
    TBarcode b;
    b.m_input = code.trimmed();
    if (b.m_input.isEmpty())
        return b;

    const QString& in = b.m_input;
    TBarcodeType sym = type;
    if (type == TBarcodeType::Auto)
        sym = (allDigits(in) && (in.size() == 12 || in.size() == 13)) ? TBarcodeType::Ean13 : TBarcodeType::Code128;
    b.m_type = sym;

    if (sym == TBarcodeType::Ean13) {
        if (!allDigits(in) || (in.size() != 12 && in.size() != 13)) {
            b.m_error = QStringLiteral("EAN-13 条码须为 12 或 13 位数字");
            return b;
        }
        if (in.size() == 13 && !isValidEan13(in)) {
            b.m_error = QStringLiteral("EAN-13 条码校验位错误（应为 %1）").arg(ean13CheckDigit(in.left(12)));
            return b;
        }
        b.m_encoded = in.size() == 12 ? in + ean13CheckDigit(in) : in;
    } else {
        if (!printableAscii(in)) {
            b.m_error = QStringLiteral("Code 128 条码只能包含英文字母、数字和符号");
            return b;
        }
        b.m_encoded = in;
    }

    QString err;
    if (!buildSymbol(sym, b.m_encoded, false, &b.m_plain, &err) || !buildSymbol(sym, b.m_encoded, true, &b.m_withText, &err)) {
        b.m_error = err;
        b.m_encoded.clear();
        return b;
    }
    b.m_width = b.m_plain.width;
    b.m_valid = true;
    return b;
}

bool TBarcode::buildSymbol(TBarcodeType type, const QString& data, bool withText, Symbol* out, QString* error)
{
    std::unique_ptr<zint_symbol, ZintDeleter> s(ZBarcode_Create());
    if (!s) {
        *error = QStringLiteral("条码库无法初始化");
        return false;
    }
    s->symbology = type == TBarcodeType::Ean13 ? BARCODE_EANX : BARCODE_CODE128;
    s->show_hrt = withText ? 1 : 0;
    s->input_mode = DATA_MODE;
    // The EAN-13 data handed over already carries its check digit; give Zint the 12 digits
    // and let it add the same digit again, which also cross-checks ours.
    const QByteArray bytes = (type == TBarcodeType::Ean13 ? data.left(12) : data).toLatin1();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                     int(bytes.size()), 0);
    if (rc >= ZINT_ERROR || !s->vector) {
        *error = QStringLiteral("条码无法生成：%1").arg(QString::fromLatin1(s->errtxt));
        return false;
    }
    if (type == TBarcodeType::Ean13) {
        const QString zintText = QString::fromUtf8(reinterpret_cast<const char*>(s->text));
        if (!zintText.startsWith(data)) {
            *error = QStringLiteral("条码校验位不一致");
            return false;
        }
    }
    Symbol sym;
    sym.width = s->vector->width;
    sym.height = s->vector->height;
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next)
        sym.bars.append(QRectF(r->x, r->y, r->width, r->height));
    for (const zint_vector_string* t = s->vector->strings; t; t = t->next) {
        TextItem item;
        item.x = t->x;
        item.y = t->y;
        item.size = t->fsize;
        item.halign = t->halign;
        item.width = t->width;
        item.text = QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length);
        sym.texts.append(item);
    }
    // Where the digits may begin: under the bars they stand below.
    double sharedTop = -1;
    QList<bool> free;
    for (TextItem& item : sym.texts) {
        double left = item.x;
        double right = item.x;
        const double w = item.width > 0 ? item.width : item.size * item.text.size() * 0.6;
        if (item.halign == 0) {
            left -= w / 2;
            right += w / 2;
        } else if (item.halign == 1) {
            right += w;
        } else {
            left -= w;
        }
        // The shortest bars over the text: the guard bars of an EAN-13 run down between the
        // digit groups.
        double top = -1;
        for (const QRectF& r : sym.bars)
            if (r.right() > left && r.left() < right && r.bottom() < item.y)
                top = top < 0 ? r.bottom() : std::min(top, r.bottom());
        item.top = top;
        free << (top < 0);
        sharedTop = std::max(sharedTop, top);
    }
    // A digit with no bars above it (the leading digit of an EAN-13) matches its neighbours.
    for (int i = 0; i < sym.texts.size(); ++i)
        if (free.at(i))
            sym.texts[i].top = sharedTop >= 0 ? sharedTop : sym.texts[i].y - sym.texts[i].size * 0.8;
    *out = sym;
    return true;
}

void TBarcode::paint(QPainter& painter, const QRectF& rect, bool showText, const QFont& font) const
{
    if (isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    if (!m_valid) {
        paintInvalid(painter, rect, font);
        return;
    }
    paintSymbol(painter, rect, showText ? m_withText : m_plain, font);
}

void TBarcode::paintSymbol(QPainter& painter, const QRectF& rect, const Symbol& s, const QFont& font) const
{
    if (s.width <= 0 || s.height <= 0)
        return;
    const double sx = rect.width() / s.width;
    const double sy = rect.height() / s.height;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& r : s.bars)
        painter.drawRect(QRectF(rect.left() + r.x() * sx, rect.top() + r.y() * sy, r.width() * sx, r.height() * sy));

    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    for (const TextItem& t : s.texts) {
        // The digits fill the room between the bars above them and the baseline, and no more
        // than their share of the width, whatever the proportions of the rectangle.
        QFont f = font;
        f.setBold(false);
        f.setPixelSize(100);
        const QFontMetricsF ref(f, painter.device());
        const double digitH = std::max(1.0, ref.tightBoundingRect(QStringLiteral("0123456789")).height());
        const double gap = 0.2 * (t.y - t.top) * sy;
        double px = ((t.y - t.top) * sy - gap) / digitH * 100;
        const double room = (t.width > 0 ? t.width : s.width) * sx * 0.96;
        const double advance = ref.horizontalAdvance(t.text);
        if (advance > 0)
            px = std::min(px, room / advance * 100);
        f.setPixelSize(std::max(1, int(px)));
        painter.setFont(f);
        const QFontMetricsF fm(f, painter.device());
        const double w = fm.horizontalAdvance(t.text);
        double x = rect.left() + t.x * sx;
        if (t.halign == 0)
            x -= w / 2;
        else if (t.halign == 2)
            x -= w;
        painter.drawText(QPointF(x, rect.top() + t.y * sy), t.text);
    }
    painter.restore();
}

void TBarcode::paintInvalid(QPainter& painter, const QRectF& rect, const QFont& font) const
{
    painter.save();
    QPen pen(Qt::black);
    pen.setStyle(Qt::DashLine);
    pen.setWidthF(std::max(1.0, rect.height() / 60));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(pen.widthF() / 2, pen.widthF() / 2, -pen.widthF() / 2, -pen.widthF() / 2));

    QFont f = font;
    f.setPixelSize(std::max(1, int(rect.height() / 4.5)));
    painter.setFont(f);
    painter.setPen(Qt::black);
    const QString text = QStringLiteral("【%1】\n%2").arg(invalidMarker(), m_input);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWrapAnywhere, text);
    painter.restore();
}
