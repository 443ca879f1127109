// SPDX-License-Identifier: GPL-3.0-or-later
#include "divisions/DivisionTable.h"
#include "model/LogStatistics.h"
#include "model/LogTable.h"

#include <QTest>

namespace {

// These tests feed small hand-made logs to LogStatistics and check the counts per division and
// mode, the bars of QSOs over time, the busiest bar and the CSV text. Rows are built by qso and go
// through statisticsOf, which joins the statistics to the division table through two callbacks,
// one giving a call's key and one a division's name. The CSV test skips that path and fills the
// result by hand. Dates are day/month/year and times hour:minute, all as text, so bad dates can be
// given too.
LogTable::Row qso(const QString &prg, const QString &qrz, const QString &date, const QString &time,
                  const QString &mode = QStringLiteral("SSB"))
{
    LogTable::Row r;
    r[LogTable::ColPrg] = prg;
    r[LogTable::ColQrz] = qrz;
    r[LogTable::ColDate] = date;
    r[LogTable::ColTime] = time;
    r[LogTable::ColMode] = mode;
    return r;
}

// The first callback answers with an empty key for a call that counts for no division; such QSOs
// end in the entry named noDivision instead of being dropped.
LogStatistics statisticsOf(const std::vector<LogTable::Row> &rows)
{
    return LogStatistics::of(
        LogCells(rows),
        [](QStringView qrz) {
            return DivisionTable::countedKey(qrz) ? DivisionTable::divisionKey(qrz.toString()) : QString();
        },
        [](const QString &qrz) { return QStringLiteral("división ") + DivisionTable::divisionKey(qrz); });
}

} // namespace

// Each private slot is run as a test of its own and builds its own log, so their order does not
// matter.
class TestLogStatistics : public QObject
{
    Q_OBJECT
private slots:
    void divisionsModesAndRate()
    {
        // Two divisions and a foreign call; the first QSO of 30 in time is
        // the one logged last.
        const LogStatistics s = statisticsOf({
            qso("001", "30AB001", "12/03/2026", "10:42"),
            qso("002", "14CD002", "12/03/2026", "10:05", QStringLiteral("CW")),
            qso("003", "EA1ABC", "12/03/2026", "10:07", QStringLiteral("CW")),
            qso("004", "30XY004", "12/03/2026", "10:01"),
            qso("005", "30ZZ005", "12/03/2026", "10:09"),
        });
        // EA1ABC has an entry in the list but is no division worked: three entries, two divisions.
        QCOMPARE(s.divisionsWorked(), 2);
        QCOMPARE(int(s.divisions.size()), 3);
        QCOMPARE(s.divisions[0].key, QStringLiteral("014"));
        QCOMPARE(s.divisions[1].key, QStringLiteral("030"));
        // QSOs 001, 004 and 005 are of 030; 004 at 10:01 is the earliest, though 001 at 10:42 was
        // logged before it.
        QCOMPARE(s.divisions[1].qsos, 3);
        QCOMPARE(s.divisions[1].firstPrg, QStringLiteral("004"));
        QCOMPARE(s.divisions[1].firstTime, QStringLiteral("10:01"));
        QCOMPARE(s.divisions[2].name, LogStatistics::noDivision);
        QCOMPARE(s.divisions[2].qsos, 1);

        QCOMPARE(int(s.modes.size()), 2);
        QCOMPARE(s.modes[0].mode, QStringLiteral("SSB"));
        QCOMPARE(s.modes[0].qsos, 3);

        // 10:00-10:09: 4 QSOs, 10:10-10:39 none, 10:40: 1.
        QCOMPARE(s.rateMinutes, 10);
        // Bars start on round ten minutes, not at the first QSO, so 10:01 to 10:42 takes the five
        // bars from 10:00 to 10:40, the empty ones included.
        QCOMPARE(int(s.rate.size()), 5);
        QCOMPARE(s.rate[0].qsos, 4);
        QCOMPARE(s.rate[2].qsos, 0);
        QCOMPARE(s.rate[4].qsos, 1);
        QVERIFY(s.peak);
        QCOMPARE(s.peak->qsos, 4);
        QCOMPARE(s.peak->start.toString(QStringLiteral("HH:mm")), QStringLiteral("10:00"));
    }

    void longLogsCountPerHourAndUndatedAreLeftOut()
    {
        const LogStatistics s = statisticsOf({
            qso("001", "30AB001", "12/03/2026", "23:10"),
            qso("002", "30AB002", "14/03/2026", "00:20"),
            qso("003", "30AB003", "", ""),
            qso("004", "30AB004", "31/02/2026", "10:00"),
        });
        QCOMPARE(s.rateMinutes, 60);
        // One row has no date and the other has 31 February, which no calendar holds; neither may
        // stretch the range of bars.
        QCOMPARE(s.undated, 2);
        // Hour 23 of the 12th, the 24 hours of the 13th and hour 0 of the 14th: 1 + 24 + 1 = 26.
        QCOMPARE(int(s.rate.size()), 26);
        QCOMPARE(s.rate.front().qsos + s.rate.back().qsos, 2);
    }

    void yearsOfMergedLogsKeepAFewHundredBars()
    {
        std::vector<LogTable::Row> rows;
        for (int year = 2020; year <= 2026; ++year)
            rows.push_back(qso("001", "30AB001", QStringLiteral("01/06/%1").arg(year), "10:00"));
        const LogStatistics s = statisticsOf(rows);
        // Six years are 2191 days, over 52,000 bars at an hour each; at a week or more each, some
        // 314 at most.
        QVERIFY(s.rateMinutes >= 7 * 24 * 60);
        QVERIFY(s.rate.size() <= std::size_t(LogStatistics::kMostBars));
        int total = 0;
        for (const LogStatistics::Rate &r : s.rate)
            total += r.qsos;
        // Wider bars must still count every QSO, one for each year from 2020 to 2026.
        QCOMPARE(total, 7);
    }

    void emptyLogHasNoPeak()
    {
        const LogStatistics s = statisticsOf({});
        QVERIFY(!s.peak);
        QVERIFY(s.rate.empty());
        QCOMPARE(s.divisionsWorked(), 0);
    }

    void csvQuotesWhatNeedsIt()
    {
        LogStatistics s;
        s.divisions.push_back({QStringLiteral("030"), QStringLiteral("España; \"Islas\""), 2, QStringLiteral("001"),
                               QStringLiteral("12/03/2026"), QStringLiteral("10:01")});
        // Only the name holds a separator and quotes, so it alone is enclosed, with its inner
        // quotes doubled.
        QCOMPARE(s.divisionsCsv(), QStringLiteral("DIVISION;NOMBRE;QSOS;PRIMER PRG;FECHA;HORA\r\n"
                                                  "030;\"España; \"\"Islas\"\"\";2;001;12/03/2026;10:01\r\n")
                                       .toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestLogStatistics)
#include "tst_logstatistics.moc"
