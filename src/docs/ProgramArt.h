// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// The program's pictures drawn in code, so that no image plugin is needed:
// the icon (the same drawing as data/quirvodex.svg) and the word mark of the
// about box.
namespace ProgramArt {

// Draws the icon into target, which should be square.
void paintIcon(QPainter &painter, const QRectF &target);
QImage icon(int size, qreal devicePixelRatio = 1.0);

// Draws "Quirvo+Dex" with its tag line, left aligned in target.
void paintWordMark(QPainter &painter, const QRectF &target);
QImage wordMark(const QSize &size, qreal devicePixelRatio = 1.0);

} // namespace ProgramArt
