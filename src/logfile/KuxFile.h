// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// The .kux log file.
//
// Layout, every integer 32-bit signed little-endian:
//   C (column count), R (row count: header row + QSO rows + entry row),
//   C x R text records column by column (all rows of column 0 from row 0,
//   then column 1, ...), then three text records: the log's creator call
//   sign, the divisions count as decimal text and the log name.
// A text record is a count n of UTF-16 code units followed by exactly 2n
// bytes of UTF-16LE: no byte-order mark, no terminator. There is no magic
// number, version or checksum.

// The three texts of the information box that travel with the table.
struct KuxLabels
{
    QString creator;   // LabelActivador1n
    QString divisions; // LabelDivisionesn
    QString logName;   // LabelActn
};

struct KuxWriteResult
{
    bool ok = false;
    QString error;
    explicit operator bool() const { return ok; }
};

enum class KuxError {
    None,
    OpenFailed,    // not a regular file, unreadable, far too large, or no memory for it
    UnexpectedEnd, // the file ends inside, or before, a 4-byte count
    BadTableSize,  // C is not 13, R < 0, or C x R records cannot fit in the rest
    BadTextLength, // a text length is negative or runs past the end
};

// What a read produced. A damaged file still yields whatever was read before
// the damage: the window keeps that in the log table.
struct KuxReadResult
{
    bool ok = false;
    KuxError errorCode = KuxError::None;
    QString error;

    // The declared size, once both counts were read and accepted; 0 otherwise.
    int columns = 0;
    int rows = 0;
    // The table as read, file rows 0..R-1 (captions, QSOs, entry row).
    // Made only once the file was seen to hold all C x R records, so it
    // never costs more than the file can fill. Cells not read (the file
    // ended early or was damaged) are empty.
    LogCells::Builder table;
    // How many cells were read, in file order (column by column).
    qint64 cellsRead = 0;
    // How many texts (cells and the three labels) were longer than the
    // servers take and were cut as they were read (see CellLength).
    qint64 cellsCut = 0;
    // The trailing records, each present only when it was read whole.
    std::optional<QString> creator;
    std::optional<QString> divisions;
    std::optional<QString> logName;

    bool hasCell(int col, int row) const;
    // Empty for a cell that was not read.
    QString cell(int col, int row) const;
    // Everything up to the log name was read; the log name record is missing
    // or damaged. The window does not read the log name while it shows a log,
    // so for it such a file is whole.
    bool completeExceptLogName() const
    {
        return !ok && creator && divisions && !logName;
    }
};

// The parts LogTable::replaceAll takes.
struct KuxTableContents
{
    LogTable::Row captions;
    LogCells qsos;
    LogTable::Row entry;

    void applyTo(LogTable &table) { table.replaceAll(captions, std::move(qsos), entry); }
};

// A log as it stood when its save was asked for: the cells are shared with
// the table until either changes, so a save can write it on another thread
// while the table goes on.
struct KuxSnapshot
{
    LogTable::Row captions;
    LogCells qsos;
    LogTable::Row entry;
    KuxLabels labels;

    static KuxSnapshot of(const LogTable &table, const KuxLabels &labels);
};

class KuxFile
{
public:
    KuxFile() = delete;

    // The whole file for a table (all of its rows: header, QSOs and entry
    // row; 13 columns) and the three labels. Empty only when a text is too
    // long for a 32-bit count.
    static QByteArray encode(const LogTable &table, const KuxLabels &labels);

    // Writes bytes to path through a temporary file that replaces the old
    // one only once everything was written and synced, so a failed save
    // leaves the old file whole and no cut-short file behind.
    static KuxWriteResult writeBytes(const QString &path, const QByteArray &bytes);
    static KuxWriteResult save(const QString &path, const LogTable &table, const KuxLabels &labels);
    // The same bytes for a snapshot; touches nothing else, so it may run on
    // any thread.
    static KuxWriteResult save(const QString &path, const KuxSnapshot &snapshot);

    // Reads a file's bytes. A file whose column count is not 13 is no log
    // (the program writes no other) and is refused before anything is read.
    // Every count and length is checked against what remains of the bytes
    // before anything is allocated for it, so memory stays proportional to
    // the input whatever it holds. Bytes after the log name are ignored. A
    // pure function of its input.
    static KuxReadResult decode(QByteArrayView bytes);
    // Reads the regular file at path; anything else (a pipe, a device, a
    // folder) and files larger than maxFileSize() are refused, and so is a
    // file the memory cannot hold.
    static KuxReadResult load(const QString &path);
    // Far beyond any real log (100,000 QSOs take about 20 MiB).
    static constexpr qint64 maxFileSize() { return qint64(256) * 1024 * 1024; }

    // Turns a (possibly partial) result into table contents, taking the
    // cells read instead of copying them. File row 0 gives the captions, rows
    // 1..R-2 the QSOs and row R-1 the entry row; with R < 2 there are no
    // QSOs and the entry row is empty (R == 0 also leaves the captions to
    // the fallback). A caption the file did not supply (unread cell, counts
    // not accepted) is taken from fallbackCaptions; any other unread cell is
    // empty. The declared R rows are kept even when fewer cells were read.
    static KuxTableContents toTable(KuxReadResult result,
                                    const LogTable::Row &fallbackCaptions = LogTable::defaultCaptions());
};
