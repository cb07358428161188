/*
 * Paints the program's artwork in code: a logo made of a rounded gradient square with a white ring
 * and three bars, and a gradient backdrop with a glow and two waves. From these it builds the
 * icon, the splash picture and the login banner, each laid out in fractions of the requested size
 * so it scales. Texts come from gProduct, and the splash has fallbacks for its empty fields. It
 * also paints a small dotted tile and looks up icons in the resources.
 */
#include "shell/artwork.h"

#include "core/admin/session.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor kDeep(0x0b, 0x3d, 0x75);
const QColor kMid(0x15, 0x6f, 0xb8);
const QColor kLight(0x2f, 0xa8, 0xd8);
const QColor kAccent(0xf5, 0xa6, 0x23);

void drawLogo(QPainter& p, const QRectF& r)
{
    // save here and restore at the end leave the caller's painter settings as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The corner radius is 22% of the width; for example, 64 px gives about 14 px.
    const qreal radius = r.width() * 0.22;
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kLight);
    g.setColorAt(1, kDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);

    // A ring (the O of the name) holding three rising bars: stock and trade in one book.
    const qreal w = r.width();
    const QPointF c = r.center();
    QPen ring(Qt::white, w * 0.09);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, w * 0.30, w * 0.30);
    p.setPen(Qt::NoPen);
    const qreal barW = w * 0.085;
    // For a width of 100, the bars stand 15 below the center and are 13, 21 and 30 tall.
    const qreal base = c.y() + w * 0.15;
    const qreal heights[3] = {w * 0.13, w * 0.21, w * 0.30};
    for (int i = 0; i < 3; ++i) {
        // Each bar starts 0.15w left of the center and steps by its width plus a 0.025w gap. For w
        // 100 that gives x at c.x-15, -4 and +7, with the last bar ending at +15.5.
        const qreal x = c.x() - w * 0.15 + i * (barW + w * 0.025);
        // The tallest, third bar takes the accent color; the others are almost opaque white.
        p.setBrush(i == 2 ? kAccent : QColor(255, 255, 255, 235));
        p.drawRoundedRect(QRectF(x, base - heights[i], barW, heights[i]), barW * 0.25, barW * 0.25);
    }
    p.restore();
}

void drawBackdrop(QPainter& p, const QRectF& r)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kDeep);
    g.setColorAt(0.55, kMid);
    g.setColorAt(1, kLight);
    p.fillRect(r, g);

    // Soft circles and a wave for depth.
    p.setPen(Qt::NoPen);
    // The glow is centered 18% in from the right and 20% down, fading to transparent over 45% of
    // the width; it is painted over the whole rectangle.
    QRadialGradient glow(QPointF(r.right() - r.width() * 0.18, r.top() + r.height() * 0.2), r.width() * 0.45);
    glow.setColorAt(0, QColor(255, 255, 255, 60));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(glow);
    p.drawRect(r);

    QPainterPath wave;
    // The wave starts 28% up the left edge and ends 30% up the right edge, then is closed along
    // the bottom so it fills.
    wave.moveTo(r.left(), r.bottom() - r.height() * 0.28);
    wave.cubicTo(QPointF(r.left() + r.width() * 0.3, r.bottom() - r.height() * 0.45),
                 QPointF(r.left() + r.width() * 0.6, r.bottom() - r.height() * 0.05),
                 QPointF(r.right(), r.bottom() - r.height() * 0.3));
    wave.lineTo(r.bottomRight());
    wave.lineTo(r.bottomLeft());
    wave.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawPath(wave);

    QPainterPath wave2;
    // The second wave lies lower, at 14% and 18%, and is fainter.
    wave2.moveTo(r.left(), r.bottom() - r.height() * 0.14);
    wave2.cubicTo(QPointF(r.left() + r.width() * 0.35, r.bottom() - r.height() * 0.3),
                  QPointF(r.left() + r.width() * 0.7, r.bottom()),
                  QPointF(r.right(), r.bottom() - r.height() * 0.18));
    wave2.lineTo(r.bottomRight());
    wave2.lineTo(r.bottomLeft());
    wave2.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 22));
    p.drawPath(wave2);
}

// The backdrop over a whole picture of that size, the painter left smoothing shapes and text;
// gives the picture's rectangle.
QRectF paintBackdrop(QPainter& p, const QSize& size)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    drawBackdrop(p, r);
    return r;
}

QFont uiFont(qreal pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // The pixel size is at least 1, so a very small picture never asks for size 0.
    f.setPixelSize(qMax(1, int(pixelSize)));
    f.setBold(bold);
    return f;
}

} // namespace

QPixmap brandLogo(int size)
{
    QPixmap pm(size, size);
    // The pixmap is transparent so the corners outside the rounded square stay clear.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    drawLogo(p, QRectF(0, 0, size, size));
    return pm;
}

QIcon programIcon()
{
    QIcon icon;
    // One pixmap is added per size, so each size is painted directly rather than scaled from a
    // single image.
    for (int s : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(brandLogo(s));
    return icon;
}

QPixmap splashPicture(const QSize& size)
{
    QPixmap pm(size);
    // No fill is needed, since paintBackdrop covers the whole pixmap.
    QPainter p(&pm);
    const QRectF r = paintBackdrop(p, size);

    const qreal h = r.height();
    // Everything is laid out from the height. For example, h 300 puts a 78 px logo at (33, 42) and
    // starts the text at x 33+78+18 = 129.
    const qreal logo = h * 0.26;
    drawLogo(p, QRectF(h * 0.11, h * 0.14, logo, logo));

    p.setPen(QColor(255, 255, 255, 210));
    p.setFont(uiFont(h * 0.062, true));
    const qreal textX = h * 0.11 + logo + h * 0.06;
    p.drawText(QPointF(textX, h * 0.22), gProduct.shortBrand.isEmpty() ? QStringLiteral("Brelvik") : gProduct.shortBrand);
    p.setPen(Qt::white);
    p.setFont(uiFont(h * 0.118, true));
    p.drawText(QPointF(textX, h * 0.37), QStringLiteral("Orvanta管理系统"));
    p.setFont(uiFont(h * 0.052));
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(QPointF(textX, h * 0.47), QStringLiteral("采购 · 销售 · 库存 · 生产 · 往来帐款"));

    // Version badge
    const QString version = gProduct.version.isEmpty() ? QStringLiteral("2022V1") : gProduct.version;
    p.setFont(uiFont(h * 0.045, true));
    const QFontMetricsF fm(p.font());
    // The badge's left edge is the width minus the text advance minus 0.16h, and its width is the
    // advance plus 0.08h, so its right edge sits 0.08h in from the picture's edge.
    const QRectF badge(r.width() - fm.horizontalAdvance(version) - h * 0.16, h * 0.08,
                       fm.horizontalAdvance(version) + h * 0.08, fm.height() + h * 0.03);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // A radius of half the height makes the badge a pill.
    p.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, version);

    p.setPen(QColor(255, 255, 255, 170));
    p.setFont(uiFont(h * 0.038));
    // An empty company name gives empty text, so nothing is drawn.
    const QString company = gProduct.companyName.isEmpty() ? QString() : QStringLiteral("© ") + gProduct.companyName;
    p.drawText(QRectF(0, h * 0.88, r.width() - h * 0.06, h * 0.08), Qt::AlignRight | Qt::AlignVCenter, company);
    return pm;
}

QPixmap loginBanner(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    const QRectF r = paintBackdrop(p, size);
    const qreal h = r.height();
    const qreal logo = h * 0.56;
    // The logo is 56% of the height and centered vertically.
    drawLogo(p, QRectF(h * 0.24, (h - logo) / 2, logo, logo));
    const qreal x = h * 0.24 + logo + h * 0.2;
    p.setPen(Qt::white);
    p.setFont(uiFont(h * 0.2, true));
    // The banner has no fallbacks, so an empty shortBrand leaves the title starting with a space.
    p.drawText(QPointF(x, h * 0.48), gProduct.shortBrand + QStringLiteral(" Orvanta管理系统"));
    p.setPen(QColor(255, 255, 255, 215));
    p.setFont(uiFont(h * 0.13));
    p.drawText(QPointF(x, h * 0.74), QStringLiteral("操作员登录  ·  ") + gProduct.version);
    return pm;
}

QPixmap backgroundTile()
{
    // A 48×48 transparent tile with two faint dots on its diagonal.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(12, 12), 1.4, 1.4);
    p.drawEllipse(QPointF(36, 36), 1.4, 1.4);
    return pm;
}

QIcon shellIcon(const QString& name)
{
    const QString path = QStringLiteral(":/icons/%1.png").arg(name);
    // An empty name or a missing resource gives a null icon.
    if (name.isEmpty() || !QFile::exists(path))
        return {};
    return QIcon(path);
}
