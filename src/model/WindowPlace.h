// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

// Where the main window opens and what of it is kept between runs: its
// size, its place and the widths of the log table's columns, as texts of
// the settings file a user can read and edit ("1066x640", "120,80", "85,80,…").
namespace WindowPlace {

// The window as last closed; empty parts were never saved or did not read.
struct Saved
{
    std::optional<QSize> size;
    std::optional<QPoint> position; // top left of the frame
    bool maximized = false;
};

// size: the window without its frame; frame: what the window system adds
// around it (title bar, borders), as far as it is known.
struct Placement
{
    QPoint position; // top left of the frame
    QSize size;
};

// Where the window opens on screens (their available areas; the first is
// the primary screen). The saved place is kept only when the whole frame
// still lies on one screen; else the window is centred on the screen that
// holds most of it (the primary one when none does). The size is the saved
// one, else preferred, and never more than that screen can show; never
// below minimum unless the screen itself is smaller.
Placement place(const Saved &saved, QSize preferred, QSize minimum, const QMargins &frame,
                const std::vector<QRect> &screens);

// The texts of the settings file, read and written.
QString sizeText(QSize size);
std::optional<QSize> parseSize(const QString &text);
QString positionText(QPoint position);
std::optional<QPoint> parsePosition(const QString &text);
QString widthsText(const QList<int> &widths);
// count widths, each a sensible column width; nothing when the text is not
// that.
std::optional<QList<int>> parseWidths(const QString &text, int count);

} // namespace WindowPlace
