// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogStatistics.h"

#include "QsoColumns.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace {

std::optional<QDateTime> when(QStringView date, QStringView time)
{
    const QDate d = QDate::fromString(date.toString(), QStringLiteral("dd/MM/yyyy"));
    const QTime t = QTime::fromString(time.toString(), QStringLiteral("HH:mm"));
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t, Qt::UTC);
}

QString csvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

int LogStatistics::divisionsWorked() const
{
    return int(std::count_if(divisions.begin(), divisions.end(), [](const Division &d) { return !d.key.isEmpty(); }));
}

LogStatistics LogStatistics::of(const LogCells &qsos, const KeyOf &keyOf, const NameOf &nameOf)
{
    LogStatistics s;
    struct Seen {
        std::size_t at;
        std::optional<QDateTime> first;
    };
    std::map<QString, Seen> byKey; // the empty key (no division) sorts first; moved last below
    QHash<QString, int> modeQsos;
    std::vector<QDateTime> times;
    times.reserve(std::size_t(qsos.size()));

    for (int row = 0; row < qsos.size(); ++row) {
        const QStringView qrz = qsos.at(QsoColumns::Qrz, row);
        const QString key = keyOf(qrz);
        const std::optional<QDateTime> at = when(qsos.at(QsoColumns::Date, row), qsos.at(QsoColumns::Time, row));
        auto found = byKey.find(key);
        if (found == byKey.end()) {
            Division d;
            d.key = key;
            d.name = key.isEmpty() ? noDivision : nameOf(qrz.toString());
            s.divisions.push_back(d);
            found = byKey.emplace(key, Seen{s.divisions.size() - 1, std::nullopt}).first;
        }
        Division &d = s.divisions[found->second.at];
        ++d.qsos;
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
    std::sort(s.modes.begin(), s.modes.end(), [](const Mode &a, const Mode &b) {
        return a.qsos != b.qsos ? a.qsos > b.qsos : a.mode < b.mode;
    });

    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        const qint64 span = times.front().secsTo(times.back());
        // Per hour for a log longer than a day, else per 10 minutes.
        s.rateMinutes = span > 24 * 3600 ? 60 : 10;
        const qint64 step = qint64(s.rateMinutes) * 60;
        const qint64 first = times.front().toSecsSinceEpoch() / step * step;
        const qint64 last = times.back().toSecsSinceEpoch() / step * step;
        s.rate.resize(std::size_t((last - first) / step + 1));
        for (std::size_t i = 0; i < s.rate.size(); ++i)
            s.rate[i].start = QDateTime::fromSecsSinceEpoch(first + qint64(i) * step, Qt::UTC);
        for (const QDateTime &t : times)
            ++s.rate[std::size_t((t.toSecsSinceEpoch() / step * step - first) / step)].qsos;
        const auto best = std::max_element(s.rate.begin(), s.rate.end(),
                                           [](const Rate &a, const Rate &b) { return a.qsos < b.qsos; });
        s.peak = *best;
    }
    return s;
}

QByteArray LogStatistics::divisionsCsv() const
{
    QString out = QStringLiteral("DIVISION;NOMBRE;QSOS;PRIMER PRG;FECHA;HORA\r\n");
    for (const Division &d : divisions) {
        out += csvField(d.key) + u';' + csvField(d.name) + u';' + QString::number(d.qsos) + u';'
               + csvField(d.firstPrg) + u';' + csvField(d.firstDate) + u';' + csvField(d.firstTime) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}
