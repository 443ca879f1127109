// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterRules.h"

namespace ClusterRules {

const QStringList &modes()
{
    static const QStringList list = {QStringLiteral("SSB"), QStringLiteral("FM"), QStringLiteral("AM"),
                                     QStringLiteral("CW"),  QStringLiteral("PSK"), QStringLiteral("ROS")};
    return list;
}

namespace {

// The first count characters as a number, when the name has that many and
// all of them are ASCII digits.
std::optional<int> leadingNumber(const QString &text, int count)
{
    if (text.size() < count)
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Shifts the earlier digits left by one decimal place: "145" goes 1, 14, 145.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<QString> divisionOfLogName(const QString &logName)
{
    // The longest number decides, and one that is too small ends the search with an empty
    // division. "25AB" fails here at the A, then gives 25 below and becomes "025".
    if (const auto n = leadingNumber(logName, 3))
        return *n >= 100 ? logName.left(3) : QString();
    if (const auto n = leadingNumber(logName, 2))
        return *n >= 10 ? QStringLiteral("0") + logName.left(2) : QString();
    if (const auto n = leadingNumber(logName, 1))
        return *n >= 1 ? QStringLiteral("00") + logName.left(1) : QString();
    // No value means no leading digit at all, which callers can tell apart from the empty
    // division.
    return std::nullopt;
}

QString imageName(const QString &division)
{
    return QStringLiteral("/") + division + QStringLiteral(".gif");
}

EntryProblem checkEntry(const QString &frequency, const QString &mode)
{
    if (frequency.isEmpty() || !modes().contains(mode, Qt::CaseSensitive))
        return EntryProblem::BlankFrequencyOrBadMode;
    // Counts characters, separators included: "7.100" passes with five, "14.2" is incomplete with
    // four.
    if (frequency.size() < 5)
        return EntryProblem::IncompleteFrequency;
    return EntryProblem::None;
}

QString timeText(const QDateTime &now)
{
    // Converted before it is split, because the date can change too: 00:30 on 8 March 2015 at
    // UTC+1 gives "2015/03/07-23:30:0".
    const QDateTime utc = now.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return QStringLiteral("%1/%2/%3-%4:%5:%6")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

} // namespace ClusterRules
