// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "interchange/AdifReader.h"
#include "interchange/AdifWriter.h"

#include <QByteArray>
#include <QString>

// Any bytes as a log exported and read back: the text (UTF-8, as far as it
// is) split at each 0x1F byte, the first two pieces the creator and the log
// name, the rest the cells of the QSOs, 13 to a row. Read back, the file is
// an own file, whole, with as many QSOs as were written: whatever the names
// and cells hold, no record is gained or lost.
namespace AdifRoundTrip {

inline bool holds(const QByteArray &bytes)
{
    const QStringList pieces = QString::fromUtf8(bytes).split(QChar(0x1F));
    AdifExportHeader header;
    header.creator = pieces.value(0);
    header.logName = pieces.value(1);
    header.qsoCount = QString::number((pieces.size() - 2) / LogTable::ColumnCount);
    header.localTime = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
    std::vector<LogTable::Row> rows;
    for (qsizetype at = 2; at + LogTable::ColumnCount <= pieces.size() && rows.size() < 1000;
         at += LogTable::ColumnCount) {
        LogTable::Row row;
        for (int c = 0; c < LogTable::ColumnCount; ++c)
            row[size_t(c)] = pieces.at(at + c);
        rows.push_back(row);
    }
    const AdifContent back = AdifReader::read(QString::fromUtf8(AdifWriter::write(header, rows)));
    return back.ok() && back.ownFile && back.rows.size() == int(rows.size());
}

} // namespace AdifRoundTrip
