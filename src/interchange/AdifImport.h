// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AdifReader.h"
#include "model/LogTable.h"

#include <QString>

#include <vector>

// The steps of "Importar ADIF" and "Unir ADIF" that follow the reading of a
// file, apart from the windows. All three paths (own file, foreign file,
// merge) finish with removeQrgDots.
namespace AdifImport {

// The point out of every QRG cell that holds one: such a cell is an ADIF
// frequency in megahertz and becomes whole kilohertz (27.555 -> 27555,
// 27.5 -> 27500). Cells without a point, the kilohertz of this program's
// files, and texts that are no number stay as they are. Running it again
// changes nothing.
void removeQrgDots(LogCells &rows);

// "Unir ADIF" takes only files of this program made for the log shown: the
// header's log name must equal the shown log name exactly.
bool canMerge(const AdifContent &content, const QString &shownLogName);

// A foreign file after "Datos ADIF" was accepted: every row gets the log
// name; when neither of the first two rows has a PRG (the file brought no
// STX_STRING) the rows are numbered 001, 002, ...
void completeForeignRows(LogCells &rows, const QString &logName);

// A PRG: three digits with leading zeros (001, 010, 100); larger numbers
// keep all their digits.
QString progressiveNumber(int number);

// "Datos ADIF": one leading "0" and every "-" are taken out of the call sign.
QString normalizeForeignCallSign(const QString &callSign);
// The same for the log name, and "KUX" is always followed by one "/".
QString normalizeForeignLogName(const QString &logName);

// The deferred QSL fill after a foreign import: an empty RECIBI or ENVIE
// cell gets "NO"; a cell that holds a state keeps it. True when the row was
// changed.
bool fillEmptyQsl(LogTable::Row &row);

// One pass of the deferred QSL fill over every QSO row of the table. True
// when the pass filled the last QSO row: that pass is the fill's last one.
bool fillQslPass(LogTable &table);

// The signal report left in the entry field when a foreign file turned out
// to hold no QSO: the one choosing the mode gives (index in the mode list,
// -1 for a typed mode).
QString emptyForeignSignalReport(int modeIndex);

} // namespace AdifImport
