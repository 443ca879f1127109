// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramArt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ProgramArt {

namespace {
// Paints the icon and the word mark with QPainter calls alone, in two layers. A paint function
// draws into a rectangle on the caller's painter; an image function makes a transparent image and
// runs that paint function on it. Both paint functions save the painter on entry and restore it
// before returning, so the caller's pen, brush, font and transform survive. Drawing is done in
// logical units, and the pixel ratio enters only when the blank image is made.
const QColor kDeepBlue(0x0b, 0x3d, 0x91);
const QColor kLightBlue(0x1e, 0x6f, 0xd9);
const QColor kOrange(0xff, 0x9f, 0x1c);

// One pair of wave arcs around the antenna tip at (128, 84) on the 256 grid.
void addWaves(QPainterPath &path, qreal radius)
{
    const QRectF circle(128 - radius, 84 - radius, 2 * radius, 2 * radius);
    // Angles run counter-clockwise from three o'clock: 40 swept by -80 ends at -40, the right-hand
    // arc, and 140 swept by 80 ends at 220, its mirror image. Without the second arcMoveTo, arcTo
    // would join the two arcs with a line.
    path.arcMoveTo(circle, 40);
    path.arcTo(circle, 40, -80);
    path.arcMoveTo(circle, 140);
    path.arcTo(circle, 140, 80);
}

QImage blankImage(const QSize &size, qreal ratio)
{
    // The buffer is counted in device pixels: size 56 at ratio 2 gives 112 × 112, still drawn on
    // as 56 × 56. A new QImage is uninitialised, hence the fill below.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}
} // namespace

void paintIcon(QPainter &painter, const QRectF &target)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    // From here on the coordinates are those of the 256 grid; a target 56 wide scales them by
    // 0.21875.
    painter.scale(target.width() / 256.0, target.height() / 256.0);

    QLinearGradient background(0, 0, 0, 256);
    background.setColorAt(0, kDeepBlue);
    background.setColorAt(1, kLightBlue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);

    QPen white(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(white);
    // The mast on its small lattice tower.
    painter.drawLine(QPointF(128, 84), QPointF(128, 120));
    painter.drawLine(QPointF(128, 120), QPointF(104, 212));
    painter.drawLine(QPointF(128, 120), QPointF(152, 212));
    painter.drawLine(QPointF(115, 168), QPointF(141, 168));
    painter.drawLine(QPointF(92, 212), QPointF(164, 212));

    const qreal radii[] = {34, 60, 86};
    const int alphas[] = {255, 200, 140};
    // Each ring has its own path because its pen differs: the wider the radius, the lower the
    // alpha.
    for (int i = 0; i < 3; ++i) {
        QPainterPath waves;
        addWaves(waves, radii[i]);
        QColor c(Qt::white);
        c.setAlpha(alphas[i]);
        painter.setPen(QPen(c, 10, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(waves);
    }

    // Painted last, so that the dot covers the top end of the mast.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOrange);
    painter.drawEllipse(QPointF(128, 84), 13, 13);
    painter.restore();
}

QImage icon(int size, qreal devicePixelRatio)
{
    QImage image = blankImage(QSize(size, size), devicePixelRatio);
    QPainter painter(&image);
    paintIcon(painter, QRectF(0, 0, size, size));
    return image;
}

void paintWordMark(QPainter &painter, const QRectF &target)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    // A target 56 high gives a title of 30 pixels and a tag line of 11; the lower bounds keep the
    // sizes above zero, as setPixelSize requires.
    title.setPixelSize(qMax(8, int(target.height() * 0.55)));
    QFont tag(QStringLiteral("DejaVu Sans"));
    tag.setPixelSize(qMax(6, int(target.height() * 0.2)));

    const QFontMetricsF titleMetrics(title);
    const qreal baseline = target.top() + titleMetrics.ascent();
    qreal x = target.left();
    const struct {
        QString text;
        QColor color;
    } parts[] = {{QStringLiteral("Quirvo"), kDeepBlue},
                 {QStringLiteral("+"), kOrange},
                 {QStringLiteral("Dex"), kLightBlue}};
    painter.setFont(title);
    for (const auto &part : parts) {
        painter.setPen(part.color);
        painter.drawText(QPointF(x, baseline), part.text);
        x += titleMetrics.horizontalAdvance(part.text);
    }

    painter.setFont(tag);
    painter.setPen(QColor(0x44, 0x44, 0x44));
    // The tag line gets whatever height is left below the title's descent.
    const QRectF tagRect(target.left(), baseline + titleMetrics.descent(), target.width(),
                         target.bottom() - baseline - titleMetrics.descent());
    painter.drawText(tagRect, Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Activaciones en 11 m · CB 27 MHz"));
    painter.restore();
}

QImage wordMark(const QSize &size, qreal devicePixelRatio)
{
    QImage image = blankImage(size, devicePixelRatio);
    QPainter painter(&image);
    paintWordMark(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace ProgramArt
