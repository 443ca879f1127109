// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogCells.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The division table: line N of divisiones.txt describes division N.
class DivisionTable
{
public:
    DivisionTable() = default;
    explicit DivisionTable(QStringList lines) : mLines(std::move(lines)) {}

    // The places searched, in order, for an installation folder.
    static QStringList searchPaths(const QString &installFolder);
    // Reads the first of paths that is a regular file and can be read.
    // Returns the path used, or nothing when none could be read (the table
    // is then empty). At most maxLines() lines and maxBytes() bytes are
    // read; when the file holds more, warning() says so.
    std::optional<QString> loadFirst(const QStringList &paths, const QString &codePage);
    // Why the table was read only in part, for the user; empty when it was
    // read whole.
    const QString &warning() const { return mWarning; }
    // Why no table could be read, for the user: the first place that holds
    // something that could not be read (a pipe, a folder) is named with
    // its cause; when every place is empty, the table is missing.
    QString failureMessage() const;

    // A division number has at most three digits: no line past the 999th
    // can ever be shown.
    static constexpr int maxLines() { return 999; }
    // Room for maxLines() lines of 256 bytes; the shipped table holds 351
    // lines of a few words each.
    static constexpr qint64 maxBytes() { return qint64(maxLines()) * 256; }

    // Splits file contents into lines: a byte-order mark selects UTF-8 or
    // UTF-16, otherwise the bytes are in codePage; lines end with CR LF, LF
    // or CR. endsWithBreak, when given, tells whether the text ended with a
    // line break.
    static QStringList decodeLines(const QByteArray &bytes, const QString &codePage,
                                   bool *endsWithBreak = nullptr);

    const QStringList &lines() const { return mLines; }
    bool isEmpty() const { return mLines.isEmpty(); }
    // Description of division n, if that line exists.
    std::optional<QString> line(int n) const;

    // While typing: the line for a field that is all digits forming N >= 1.
    std::optional<QString> lookupWhileTyping(const QString &text) const;
    // On selecting a row: the line of the longest digit prefix (up to three
    // characters) that has one; "Quirvo+Dex" when none or for the entry row.
    QString lookupOnSelection(const QString &qrz, bool entryRow) const;

    // The key a QSO's division is counted by (30AB004 and 030CD5 share 030).
    static QString divisionKey(const QString &qrz);
    // Distinct keys of the QSOs' QRZs that start with 0, 1, 2 or 3.
    static int countDivisions(const LogCells &qsos);
    // The key of a QRZ that countDivisions counts, as a number; nothing for
    // a QRZ it does not count.
    static std::optional<uint64_t> countedKey(QStringView qrz);

    static QString noDivisionText() { return QStringLiteral("Quirvo+Dex"); }
    static QString missingFileMessage()
    {
        return QStringLiteral("Quirvo+Dex no puede encontrar el archivo de divisiones. "
                              "La reinstalación puede solusionar el problema.");
    }

private:
    QStringList mLines;
    QString mWarning;
    // The first place that held something unreadable, and why.
    QString mUnreadablePath;
    QString mUnreadableCause;
};
