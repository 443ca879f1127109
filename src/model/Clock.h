// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

// The time source of the program: UTC for the entry clock, local for "today".
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime utcNow() const = 0;
    virtual QDate localToday() const = 0;

    // "dd/mm/yyyy" and "hh:mm", the forms the log stores.
    static QString dateText(const QDate &date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }
    static QString timeText(const QTime &time) { return time.toString(QStringLiteral("HH:mm")); }
};

class SystemClock : public Clock
{
public:
    QDateTime utcNow() const override { return QDateTime::currentDateTimeUtc(); }
    QDate localToday() const override { return QDate::currentDate(); }
};
