// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogCells.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What an activation achieved, from its QSO rows: the divisions worked with
// their first QSO, the QSOs of each mode, and the QSO rate over time. A pure
// function of the rows; the statistics window shows it.
struct LogStatistics
{
    struct Division {
        QString key;  // "030": the key the divisions are counted by; empty: no division
        QString name; // the line of the division table, or "sin división"
        int qsos = 0;
        // The first QSO of the division in time (in table order among QSOs
        // without a readable date).
        QString firstPrg, firstDate, firstTime;
    };
    struct Mode {
        QString mode;
        int qsos = 0;
    };
    struct Rate {
        QDateTime start; // UTC, the start of the span
        int qsos = 0;
    };

    std::vector<Division> divisions; // by key; "sin división" last
    std::vector<Mode> modes;         // most QSOs first
    // QSOs per span of rateMinutes, from the first QSO's span to the last,
    // empty spans included. QSOs without a readable date and time are left
    // out of the rate (and counted in undated).
    std::vector<Rate> rate;
    int rateMinutes = 10;
    static constexpr qint64 kMostBars = 240;
    int undated = 0;
    // The span with the most QSOs (the first of equals); nothing without any.
    std::optional<Rate> peak;
    // Divisions worked: the divisions with a key.
    int divisionsWorked() const;

    static inline const QString noDivision = QStringLiteral("sin división");

    // keyOf: the key of a QRZ's division (empty for none); nameOf: the line
    // of the division table for a QRZ.
    using KeyOf = std::function<QString(QStringView qrz)>;
    using NameOf = std::function<QString(const QString &qrz)>;
    static LogStatistics of(const LogCells &qsos, const KeyOf &keyOf, const NameOf &nameOf);

    // The division table as CSV (semicolons, as a Spanish spreadsheet reads
    // it), with a caption line.
    QByteArray divisionsCsv() const;
};
