// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>

class QAbstractButton;
class QWidget;

// Sizes for windows laid out by their layouts, whatever the font and scale.
namespace DialogSize {

// Room for sample in a line edit, label or button of widget's font: the
// text, the style's frame and a little air.
int textRoom(const QWidget *widget, const QString &sample);

// A control never smaller than designed nor than its own text needs. (A
// minimum size set on a widget overrides what it asks for in a layout.)
void atLeast(QWidget *control, QSize designed);
// What a button needs to show its whole text (or texts, one a line).
QSize buttonRoom(const QAbstractButton *button);

// A window of fixed size: as large as its layout needs, and never smaller
// than designed, the size it was drawn at with the designed font.
void fixToContents(QWidget *window, QSize designed);

} // namespace DialogSize
