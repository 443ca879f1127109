// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

// File helpers shared by the test suites.
namespace TestFiles {

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Hand-made .kux pieces, so whole or damaged files can be built record by
// record: a 32-bit little-endian count, UTF-16LE text, and both as a record.
inline QByteArray i32(qint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

inline QByteArray rawText(const QString &s)
{
    QByteArray b;
    for (QChar ch : s) {
        b.append(char(ch.unicode() & 0xff));
        b.append(char(ch.unicode() >> 8));
    }
    return b;
}

inline QByteArray rec(const QString &s)
{
    return i32(qint32(s.size())) + rawText(s);
}

} // namespace TestFiles
