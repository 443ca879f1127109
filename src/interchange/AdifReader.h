// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// What an ADIF file holds for the log.
struct AdifContent
{
    // The first line carries this program's name at characters 17 to 26:
    // a file written by "Exportar ADIF".
    bool ownFile = false;
    // Only for own files: the creator call sign (2nd line after "DE: ") and
    // the log name (4th line after "ACTIVACION: "), upper case.
    QString creator;
    QString logName;
    // One row per record, in file order. Every value is upper case; dates,
    // times, frequencies and QSL states are already in the log's forms. A field a record
    // lacks is an empty cell of that row.
    LogCells rows;
    // How many values (and names of the header) were longer than their
    // cells may be and were cut (see CellLength).
    qint64 cellsCut = 0;
    // Empty when the whole text was read. Otherwise the reason, in Spanish,
    // for the user; rows then holds the records before the damaged one.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

namespace AdifReader {

// Text of an .adi file: UTF-8 with or without byte-order mark (UTF-16 with
// one too), else the given 8-bit code page.
QString decode(const QByteArray &bytes, const QString &codePage);

// Reads the text record by record: a record is every field up to its <EOR>,
// wherever the lines break; fields before <EOH> are the file's header and
// fill no row. A text that does not begin with "<" begins with a header:
// nothing before its <EOH> is a record, not even an <EOR> in its free text
// (unless the text has no <EOH> at all). No row either for a record that
// gives no value to any column (no
// field, or only fields the log does not keep). Tags are matched in any letter case, a length may have any
// number of digits and may be followed by a type indicator (<QSO_DATE:8:D>).
// Lengths count characters. A length that is not a number, or a value that
// runs past the end of the text, ends the reading with an error; so does a
// text that ends inside a record (fields after the last <EOR>, or a tag cut
// short), whose fields make no row. MODO is the record's SUBMODE when it has
// one, else its MODE (see AdifValues::modeCell).
AdifContent read(QStringView text);

// Far beyond the ADIF file of any log (100,000 QSOs take about 25 MiB).
constexpr qint64 maxFileSize() { return qint64(256) * 1024 * 1024; }
// Reads the regular file at path and its text. Nothing, with the reason in
// error, when it is no regular file, cannot be read, is larger than
// maxFileSize() or does not fit in memory.
std::optional<AdifContent> readFile(const QString &path, const QString &codePage, QString *error);

} // namespace AdifReader
