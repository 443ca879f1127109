// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"
#include "model/SafeFile.h"

#include <QByteArray>
#include <QDateTime>

class QIODevice;
#include <QString>


namespace AdifWriter {
// "Versión <program version>.CB", the version text the about box shows too.
QString defaultVersionText();
}

// What the free-text header of an exported file says about the log; the
// window fills it from its information labels.
struct AdifExportHeader
{
    QString creator;       // creator call sign, also written as USERDEF1
    QString logName;
    QString qsoCount;      // as the QSO counter shows it
    QString divisionCount; // as the division counter shows it
    QDateTime localTime;   // local date and time of the export
    QString versionText = AdifWriter::defaultVersionText();
};

namespace AdifWriter {

// The whole .adi file: eleven header lines, then one record line per QSO row
// in the given order. UTF-8 without byte-order mark, every line ended by
// CR LF. Field lengths count the characters (UTF-16 code units) of the value
// written, so a date or time cell of an odd shape still gives a readable field.
// An empty list gives the header alone; refusing an empty log is the caller's.
QByteArray write(const AdifExportHeader &header, const LogCells &qsos);
// The same file written to device piece by piece; false when a write failed.
bool write(const AdifExportHeader &header, const LogCells &qsos, QIODevice &device);
// The same file at path, written in full or not at all: an existing file is
// replaced only once the new one is complete on the disk.
SafeFile::Result writeFile(const QString &path, const AdifExportHeader &header,
                           const LogCells &qsos);

// The file name the save dialog proposes: the log name with every "/" and
// every space replaced by "_".


} // namespace AdifWriter
