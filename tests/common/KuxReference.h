// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plain second reading of the .kux layout and of the log's sort, written
// for clarity instead of speed: what the program's own open, sort and save
// must give byte for byte. Shared by the tests and the benchmark.

#include "model/LogTable.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace KuxReference {

struct Log
{
    std::vector<LogTable::Row> rows; // file row 0 (captions), the QSOs, the entry row
    QString creator, divisions, logName;
};

inline qint32 readInt(const QByteArray &b, qsizetype &at)
{
    const auto u = [&](qsizetype i) { return quint32(quint8(b[at + i])); };
    const quint32 v = u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
    at += 4;
    return qint32(v);
}

inline QString readText(const QByteArray &b, qsizetype &at)
{
    const qint32 n = readInt(b, at);
    QString s;
    for (qint32 i = 0; i < n; ++i) {
        s.append(QChar(char16_t(quint8(b[at]) | quint8(b[at + 1]) << 8)));
        at += 2;
    }
    return s;
}

// Only whole, well-formed files.
inline std::optional<Log> decode(const QByteArray &b)
{
    if (b.size() < 8)
        return std::nullopt;
    qsizetype at = 0;
    const qint32 columns = readInt(b, at);
    const qint32 rows = readInt(b, at);
    if (columns != LogTable::ColumnCount || rows < 0)
        return std::nullopt;
    Log log;
    log.rows.resize(size_t(rows));
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r)
            log.rows[size_t(r)][size_t(c)] = readText(b, at);
    }
    log.creator = readText(b, at);
    log.divisions = readText(b, at);
    log.logName = readText(b, at);
    return log;
}

inline void appendInt(QByteArray &b, qint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char(quint32(v) >> (8 * i) & 0xFF));
}

inline void appendText(QByteArray &b, const QString &s)
{
    appendInt(b, qint32(s.size()));
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
}

inline QByteArray encode(const Log &log)
{
    QByteArray b;
    appendInt(b, LogTable::ColumnCount);
    appendInt(b, qint32(log.rows.size()));
    for (int c = 0; c < LogTable::ColumnCount; ++c) {
        for (const LogTable::Row &row : log.rows)
            appendText(b, row[size_t(c)]);
    }
    appendText(b, log.creator);
    appendText(b, log.divisions);
    appendText(b, log.logName);
    return b;
}

// The log's sort: the QSO rows ascending by one column, by character code,
// equal cells in their old order; the entry row is emptied.
inline void sortByColumn(Log &log, int col)
{
    if (log.rows.size() < 3)
        return;
    std::stable_sort(log.rows.begin() + 1, log.rows.end() - 1, [col](const LogTable::Row &a, const LogTable::Row &b) {
        return QString::compare(a[size_t(col)], b[size_t(col)], Qt::CaseSensitive) < 0;
    });
    log.rows.back() = LogTable::Row();
}

// A log of n QSOs with what makes sorting and sharing hard: PRG numbers out
// of order, repeated and missing ones, a few that are not three digits,
// cells that repeat and cells that do not, letters beyond ASCII (a
// surrogate pair too), empty cells and an entry row with text. With
// threeDigitPrg every PRG is three digits, as the program writes them.
inline Log makeLog(int n, quint32 seed, bool threeDigitPrg = false)
{
    QRandomGenerator rng(seed);
    const QString names[] = {QStringLiteral("JOSÉ"), QStringLiteral("MARÍA"), QStringLiteral("ÑANDÚ"),
                             QStringLiteral("Ángel"), QStringLiteral("zoë"), QString(),
                             QStringLiteral("PEDRO"), QString::fromUtf8("G\xF0\x9F\x98\x80RDO")};
    const QString prgOdd[] = {QStringLiteral("01"), QStringLiteral("1000"), QStringLiteral("A12"),
                              QString(), QStringLiteral("00"), QStringLiteral("９９９")};
    Log log;
    log.rows.push_back(LogTable::defaultCaptions());
    for (int i = 0; i < n; ++i) {
        LogTable::Row r;
        r[LogTable::ColLogName] = i % 97 == 0 ? QStringLiteral("OTRO LOG") : QStringLiteral("ISLA NORTE");
        r[LogTable::ColOperator] = QStringLiteral("30KUX%1").arg(rng.bounded(4), 3, 10, QLatin1Char('0'));
        const quint32 kind = rng.bounded(100);
        if (kind < 3 && !threeDigitPrg)
            r[LogTable::ColPrg] = prgOdd[rng.bounded(6)];
        else if (kind < 40)
            r[LogTable::ColPrg] = QStringLiteral("%1").arg(rng.bounded(1000), 3, 10, QLatin1Char('0'));
        else
            r[LogTable::ColPrg] = QStringLiteral("%1").arg((i + 1) % 1000, 3, 10, QLatin1Char('0'));
        r[LogTable::ColQrz] = QStringLiteral("%1%2%3").arg(1 + rng.bounded(351)).arg(QChar(u'A' + rng.bounded(26)))
                                  .arg(i % 5 == 0 ? QString() : QString::number(rng.bounded(9999)));
        r[LogTable::ColQra] = names[rng.bounded(8)];
        r[LogTable::ColDate] = QStringLiteral("%1/01/2026").arg(1 + i / 400 % 28, 2, 10, QLatin1Char('0'));
        r[LogTable::ColTime] = QStringLiteral("%1:%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        r[LogTable::ColQrg] = QString::number(27000 + rng.bounded(500));
        r[LogTable::ColMode] = rng.bounded(3) ? QStringLiteral("SSB") : QStringLiteral("FM");
        r[LogTable::ColQsa] = QStringLiteral("5%1").arg(rng.bounded(10));
        r[LogTable::ColQslRcv] = rng.bounded(2) ? QStringLiteral("SI") : QStringLiteral("NO");
        r[LogTable::ColQslSent] = QStringLiteral("NO");
        r[LogTable::ColComment] = rng.bounded(4) ? QString() : QStringLiteral("COMENTARIO %1 ÜÑ").arg(rng.bounded(100000));
        log.rows.push_back(r);
    }
    LogTable::Row entry;
    entry[LogTable::ColQrz] = QStringLiteral("30AB");
    log.rows.push_back(entry);
    log.creator = QStringLiteral("30KUX004");
    log.divisions = QStringLiteral("351");
    log.logName = QStringLiteral("ISLA NORTE");
    return log;
}

} // namespace KuxReference
