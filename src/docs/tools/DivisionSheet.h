// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The printed table of divisions, made from the lines of divisiones.txt
// (line N describes division N).
namespace DivisionSheet {

// The lines of the file's bytes: a byte-order mark chooses UTF-8 or UTF-16,
// otherwise UTF-8 when the bytes are valid UTF-8 and Latin-1 when not. Lines
// end with CR LF, LF or CR; a last line end adds no empty line.
QStringList splitLines(const QByteArray &bytes);

// The description of a division without the number the line may begin with
// ("30 - España" gives "España"); empty for a line that only names the number
// ("División 123").
QString description(int number, const QString &line);

// Pages of rowsPerColumn × columns divisions, numbered down each column and
// then across, as HTML for the PDF renderer.
QString html(const QStringList &lines, int rowsPerColumn = 42, int columns = 3);

} // namespace DivisionSheet
