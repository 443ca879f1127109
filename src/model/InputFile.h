// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Reads what the program takes from outside (logs, ADIF files, the division
// table) from regular files only: a pipe, a device or a folder is refused
// at once instead of blocking the program or being read without end. At
// most a given number of bytes is read, so a file far larger than its kind
// can be costs no more memory than that; a file known to be larger is
// either refused before anything is read or read in part.
namespace InputFile {

struct Result
{
    QByteArray bytes;
    // Why nothing could be read, a Spanish sentence; empty when it could.
    QString error;
    // The file holds more than the bytes read.
    bool truncated = false;

    bool ok() const { return error.isEmpty(); }
};

enum class Oversize {
    ReadPart, // the first maxBytes bytes are read
    Refuse,   // nothing is read when the file is larger
};

Result read(const QString &path, qint64 maxBytes, Oversize oversize = Oversize::Refuse);

// Opens path for reading if it names a regular file (following links) and
// returns the descriptor, which the caller closes; -1 with the reason in
// error otherwise. size: the file's size when it was opened.
int openRegular(const QString &path, QString *error, qint64 *size);

// Whether path names an existing regular file (following links).
bool isRegularFile(const QString &path);

} // namespace InputFile
