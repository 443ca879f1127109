// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlace.h"

#include <QStringList>

#include <algorithm>

namespace WindowPlace {

namespace {

// Larger than any screen: a value past it is a mistyped settings file.
constexpr int kMaxExtent = 100000;
// A column narrower than this cannot be found again with the mouse.
constexpr int kMinColumn = 8;

qint64 area(const QRect &r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

bool parseInt(const QString &text, int &value, int low, int high)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok && value >= low && value <= high;
}

} // namespace

Placement place(const Saved &saved, QSize preferred, QSize minimum, const QMargins &frame,
                const std::vector<QRect> &screens)
{
    QSize size = saved.size.value_or(preferred);
    size = size.expandedTo(minimum);
    if (screens.empty())
        return {saved.position.value_or(QPoint(0, 0)), size};

    // The frame's top left is where the window is placed.
    const auto frameAt = [&](QPoint topLeft) { return QRect(topLeft, size.grownBy(frame)); };
    if (saved.position) {
        const QRect frameRect = frameAt(*saved.position);
        for (const QRect &screen : screens) {
            if (screen.contains(frameRect))
                return {*saved.position, size};
        }
    }

    // The screen that holds most of the saved place, else the primary one.
    QRect screen = screens.front();
    if (saved.position) {
        const QRect frameRect = frameAt(*saved.position);
        qint64 best = 0;
        for (const QRect &s : screens) {
            if (const qint64 a = area(s.intersected(frameRect)); a > best) {
                best = a;
                screen = s;
            }
        }
    }
    const QSize room = screen.marginsRemoved(frame).size().expandedTo(QSize(1, 1));
    size = size.boundedTo(room).expandedTo(minimum.boundedTo(room));
    QRect frameRect = QRect(QPoint(0, 0), size.grownBy(frame));
    frameRect.moveCenter(screen.center());
    // An odd room leaves the centre half a pixel off; the title bar must
    // never be above or left of the screen.
    frameRect.moveTopLeft(QPoint(std::max(frameRect.left(), screen.left()), std::max(frameRect.top(), screen.top())));
    return {frameRect.topLeft(), size};
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

std::optional<QSize> parseSize(const QString &text)
{
    const QStringList parts = text.split(u'x');
    int w = 0;
    int h = 0;
    if (parts.size() != 2 || !parseInt(parts[0], w, 1, kMaxExtent) || !parseInt(parts[1], h, 1, kMaxExtent))
        return std::nullopt;
    return QSize(w, h);
}

QString positionText(QPoint position)
{
    return QStringLiteral("%1,%2").arg(position.x()).arg(position.y());
}

std::optional<QPoint> parsePosition(const QString &text)
{
    const QStringList parts = text.split(u',');
    int x = 0;
    int y = 0;
    if (parts.size() != 2 || !parseInt(parts[0], x, -kMaxExtent, kMaxExtent)
        || !parseInt(parts[1], y, -kMaxExtent, kMaxExtent))
        return std::nullopt;
    return QPoint(x, y);
}

QString widthsText(const QList<int> &widths)
{
    QStringList parts;
    for (int w : widths)
        parts << QString::number(w);
    return parts.join(u',');
}

std::optional<QList<int>> parseWidths(const QString &text, int count)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != count)
        return std::nullopt;
    QList<int> widths;
    for (const QString &part : parts) {
        int w = 0;
        if (!parseInt(part, w, kMinColumn, kMaxExtent))
            return std::nullopt;
        widths << w;
    }
    return widths;
}

} // namespace WindowPlace
