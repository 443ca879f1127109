// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"
#include "model/SafeFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>


// What a Cabrillo file says beyond the QSO rows: the log's identity and the
// answers of the export wizard.
struct CabrilloExport
{
    QString contest;  // the log name, as LabelActn shows it
    QString callSign; // the log's creator call sign, as LabelActivador1n shows it
    bool multiOperator = false;
    QString operator1;
    QString operator2; // may stay empty in a multi-operator log
    QString station;   // the station kind as chosen: "Base", "Móvil", "Portatil", ...
};

namespace CabrilloWriter {

// The seventeen header lines, without line ends.
QStringList headerLines(const CabrilloExport &answers);

// "CATEGORY-STATION: ..." for a station kind of the wizard; an empty text for
// anything else typed into its box.
QString stationLine(const QString &station);

// The Cabrillo mode of a MODO cell, always one of "PH", "FM", "CW", "RY" and
// "DG" (whole-text comparisons): "SSB", "AM", "ROS", "DV" and the other voice
// modes are "PH", "PSK" and "RTTY" are "RY", and every other mode, one typed
// by hand too, is "DG".
QString modeCode(QStringView mode);

// One "QSO: " line without its line end, in the columns of Cabrillo's QSO
// template: frequency, mode, date, time, sent call, sent report, sent
// exchange (the PRG), received call, the blank received report and
// exchange, transmitter. Call signs go without "-" and the report without
// ".", so that no field holds a blank. secondOperator is the call sign whose
// rows go out as transmitter 1; empty when there is none.
QString qsoLine(const LogTable::Row &row, const QString &secondOperator = QString());

// The call sign whose QSOs are marked transmitter 1: operator 2 of a
// multi-operator export, nobody otherwise.
QString secondOperator(const CabrilloExport &answers);

// The whole file: header, one QSO line per row in the given order and
// "END-OF-LOG: ". UTF-8 without byte-order mark, every line ended by CR LF.
// Refusing an empty log is the caller's business.
QByteArray write(const CabrilloExport &answers, const LogCells &qsos);
// The same file at path, written in full or not at all: an existing file is
// replaced only once the new one is complete on the disk.
SafeFile::Result writeFile(const QString &path, const CabrilloExport &answers, const LogCells &qsos);

// The name the save dialog proposes: the log name with every "/", space and
// "-" turned into "_".
QString proposedFileName(const QString &logName);

} // namespace CabrilloWriter
