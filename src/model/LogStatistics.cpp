// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogStatistics.h"

#include "QsoColumns.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace {

// Seconds since the epoch of "dd/mm/yyyy" and "hh:mm" (UTC); nothing when
// they are no real date and time. Read by hand: a million QSOs are read at
// every change the statistics follow.
std::optional<qint64> when(QStringView date, QStringView time)
{
    // The fixed layout is checked first, so every slice below lies inside the text; "1/2/2024" has
    // 8 characters and is refused.
    if (date.size() != 10 || time.size() != 5 || date[2] != u'/' || date[5] != u'/' || time[2] != u':')
        return std::nullopt;
    // Gives -1 for any character that is not a digit. Slices of at most four digits cannot
    // overflow the int.
    const auto number = [](QStringView text) -> int {
        int value = 0;
        for (QChar c : text) {
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c.unicode() - u'0');
        }
        return value;
    };
    const int day = number(date.mid(0, 2)), month = number(date.mid(3, 2)), year = number(date.mid(6, 4));
    const int hour = number(time.mid(0, 2)), minute = number(time.mid(3, 2));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    const QDate d(year, month, day);
    // The year needs its own test: QDate accepts negative years, so the -1 of an unreadable year
    // could pass as a valid date.
    if (year < 0 || month < 0 || day < 0 || !d.isValid())
        return std::nullopt;
    // 02/01/1970 01:30 gives 1 * 86400 + 3600 + 1800 = 91800.
    return (d.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + hour * 3600 + minute * 60;
}

// Quotes a field only when it holds a separator, quote or line feed, doubling the quotes inside:
// a"b;c becomes "a""b;c".
QString csvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

// Leaves out the entry with the empty key, which gathers the QSOs of no division.
int LogStatistics::divisionsWorked() const
{
    return int(std::count_if(divisions.begin(), divisions.end(), [](const Division &d) { return !d.key.isEmpty(); }));
}

LogStatistics LogStatistics::of(const LogCells &qsos, const KeyOf &keyOf, const NameOf &nameOf)
{
    LogStatistics s;
    struct Seen {
        std::size_t at;
        std::optional<qint64> first;
    };
    // Holds positions in s.divisions, not pointers, because push_back may move the elements. The
    // positions hold only until the sort after the loop.
    std::map<QString, Seen> byKey; // the empty key (no division) sorts first; moved last below
    QHash<QString, int> modeQsos;
    std::vector<qint64> times;
    times.reserve(std::size_t(qsos.size()));

    for (int row = 0; row < qsos.size(); ++row) {
        const QStringView qrz = qsos.at(QsoColumns::Qrz, row);
        const QString key = keyOf(qrz);
        const std::optional<qint64> at = when(qsos.at(QsoColumns::Date, row), qsos.at(QsoColumns::Time, row));
        auto found = byKey.find(key);
        if (found == byKey.end()) {
            Division d;
            d.key = key;
            // nameOf is asked once per division, with the QRZ of its first row.
            d.name = key.isEmpty() ? noDivision : nameOf(qrz.toString());
            s.divisions.push_back(d);
            found = byKey.emplace(key, Seen{s.divisions.size() - 1, std::nullopt}).first;
        }
        Division &d = s.divisions[found->second.at];
        ++d.qsos;
        // The first row always counts, so an undated division still shows a PRG. A dated row then
        // replaces an undated one, and a strictly earlier one replaces that; equal times keep the
        // upper row.
        const bool earlier = d.qsos == 1 || (at && (!found->second.first || *at < *found->second.first));
        if (earlier) {
            found->second.first = at;
            d.firstPrg = qsos.text(QsoColumns::Prg, row);
            d.firstDate = qsos.text(QsoColumns::Date, row);
            d.firstTime = qsos.text(QsoColumns::Time, row);
        }
        ++modeQsos[qsos.text(QsoColumns::Mode, row)];
        if (at)
            times.push_back(*at);
        else
            ++s.undated;
    }

    std::sort(s.divisions.begin(), s.divisions.end(), [](const Division &a, const Division &b) {
        if (a.key.isEmpty() != b.key.isEmpty())
            return b.key.isEmpty();
        return a.key < b.key;
    });
    for (auto it = modeQsos.cbegin(); it != modeQsos.cend(); ++it)
        s.modes.push_back({it.key(), it.value()});
    // QHash has no fixed order, so equal counts are ordered by mode name to give the same list
    // each time.
    std::sort(s.modes.begin(), s.modes.end(), [](const Mode &a, const Mode &b) {
        return a.qsos != b.qsos ? a.qsos > b.qsos : a.mode < b.mode;
    });

    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        const qint64 span = times.back() - times.front();
        // Per 10 minutes for a day's log, per hour for a longer one; a log
        // of months or years (merged logs) in days, weeks or months, so that
        // the chart keeps a few hundred bars at most.
        static constexpr int kMinutes[] = {10, 60, 24 * 60, 7 * 24 * 60, 30 * 24 * 60, 365 * 24 * 60};
        std::size_t pick = span > 24 * 3600 ? 1 : 0;
        // A span of 10 days is 864000 / 3600 + 1 = 241 bars per hour, or 11 per day. The widest
        // step is kept even if it exceeds kMostBars.
        while (pick + 1 < std::size(kMinutes) && span / (qint64(kMinutes[pick]) * 60) + 1 > kMostBars)
            ++pick;
        s.rateMinutes = kMinutes[pick];
        const qint64 step = qint64(s.rateMinutes) * 60;
        // Both ends are rounded down to multiples of the step since the epoch: with 10 minutes,
        // 10:07 falls in the bar of 10:00. Bars of a week therefore start on Thursdays, as 1
        // January 1970 was one.
        const qint64 first = times.front() / step * step;
        const qint64 last = times.back() / step * step;
        // Intervals without QSOs get a bar too: 10:00 to 10:30 in steps of 10 minutes makes 4.
        s.rate.resize(std::size_t((last - first) / step + 1));
        for (std::size_t i = 0; i < s.rate.size(); ++i)
            s.rate[i].start = QDateTime::fromSecsSinceEpoch(first + qint64(i) * step, Qt::UTC);
        for (const qint64 t : times)
            ++s.rate[std::size_t((t / step * step - first) / step)].qsos;
        // There is at least one bar here, so best can be dereferenced; among equal bars the
        // earliest is the peak.
        const auto best = std::max_element(s.rate.begin(), s.rate.end(),
                                           [](const Rate &a, const Rate &b) { return a.qsos < b.qsos; });
        s.peak = *best;
    }
    return s;
}

// Rows keep the order of divisions, which of() leaves sorted by key with the empty key last.
// Without divisions only the heading is written.
QByteArray LogStatistics::divisionsCsv() const
{
    QString out = QStringLiteral("DIVISION;NOMBRE;QSOS;PRIMER PRG;FECHA;HORA\r\n");
    for (const Division &d : divisions) {
        out += csvField(d.key) + u';' + csvField(d.name) + u';' + QString::number(d.qsos) + u';'
               + csvField(d.firstPrg) + u';' + csvField(d.firstDate) + u';' + csvField(d.firstTime) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}
