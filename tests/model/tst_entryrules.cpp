// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/EntryRules.h"

#include <QTest>

using namespace EntryRules;

// Qt Test pairs slots by name: x_data() fills a table, then x() runs once for each of its rows, so
// both slots of a pair must be renamed together. Values streamed into a row must follow the order
// and types of the addColumn() calls, and QFETCH looks a column up by that same name and type.
class TestEntryRules : public QObject
{
    Q_OBJECT
private slots:
    // The limit lies between 351, which passes, and 352, which is refused. The value of the
    // leading digits is not the whole rule: 0001AB is refused although 1 is below the limit, while
    // 0000AB passes.
    void division_data()
    {
        QTest::addColumn<QString>("qrz");
        QTest::addColumn<bool>("refused");
        QTest::newRow("351AB1") << "351AB1" << false;
        QTest::newRow("352AB1") << "352AB1" << true;
        QTest::newRow("999") << "999" << true;
        QTest::newRow("1234AB") << "1234AB" << true;
        QTest::newRow("0000AB") << "0000AB" << false;
        QTest::newRow("00001") << "00001" << true;
        QTest::newRow("0001AB") << "0001AB" << true;
        QTest::newRow("30AB4") << "30AB4" << false;
        QTest::newRow("short") << "35" << false;
        QTest::newRow("12A3") << "12A3" << false;
    }
    void division()
    {
        QFETCH(QString, qrz);
        QFETCH(bool, refused);
        QCOMPARE(divisionRefused(qrz), refused);
    }

    // Eight digits gain slashes, and a full date that has them comes back unchanged. A day or
    // month of one digit is refused, not padded, and so is the year 1999 in either form.
    void date_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored"); // "" = refused
        QTest::newRow("03032014") << "03032014" << "03/03/2014";
        QTest::newRow("03/03/2014") << "03/03/2014" << "03/03/2014";
        QTest::newRow("3/3/2014") << "3/3/2014" << "";
        QTest::newRow("03/03/1999") << "03/03/1999" << "";
        QTest::newRow("03031999") << "03031999" << "";
        QTest::newRow("03-03-2014 length") << "3/03/2014" << "";
        QTest::newRow("empty") << "" << "";
        // Only days the calendar has.
        QTest::newRow("no such day or month") << "45132026" << "";
        QTest::newRow("31 February") << "31022026" << "";
        QTest::newRow("29 February of a common year") << "29/02/2026" << "";
        QTest::newRow("29 February of a leap year") << "29022028" << "29/02/2028";
        QTest::newRow("31 December") << "31/12/2026" << "31/12/2026";
        QTest::newRow("day zero") << "00012026" << "";
    }
    void date()
    {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        // A refusal is an empty optional, which value_or() turns into a null QString. QString
        // treats null and empty as equal, so it matches the "" of the table.
        QCOMPARE(normalizeDate(input).value_or(QString()), stored);
    }

    void time_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("refused");
        QTest::newRow("930") << "930" << "09:30" << false;
        QTest::newRow("9:30") << "9:30" << "09:30" << false;
        QTest::newRow("1230") << "1230" << "12:30" << false;
        // Normalizing only shapes the text: 2400 becomes 24:00 and 2360 becomes 23:60, although
        // neither is a time of day. Refusing them is left to timeRefused().
        QTest::newRow("2400") << "2400" << "24:00" << true;
        QTest::newRow("2360") << "2360" << "23:60" << true;
        QTest::newRow("23:59") << "23:59" << "23:59" << false;
        // Two characters get no colon and are still not refused; an empty time passes through the
        // same way.
        QTest::newRow("two chars") << "12" << "12" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void time()
    {
        QFETCH(QString, input);
        QFETCH(QString, normalized);
        QFETCH(bool, refused);
        const QString n = normalizeTime(input);
        QCOMPARE(n, normalized);
        QCOMPARE(timeRefused(n), refused);
    }

    // A number at the end is padded to three digits: 4 becomes 004 and 45 becomes 045. Texts that
    // end in 0, start with 0, or have three or ten characters stay as they are.
    void qrz_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        QTest::newRow("30AB4") << "30AB4" << "30AB004";
        QTest::newRow("30AB45") << "30AB45" << "30AB045";
        QTest::newRow("30AB004") << "30AB004" << "30AB004";
        QTest::newRow("30AB40 ends in 0") << "30AB40" << "30AB40";
        QTest::newRow("030AB4 starts with 0") << "030AB4" << "030AB4";
        QTest::newRow("30-AB-4 then removal") << "30-AB-4" << "30AB004";
        QTest::newRow("three chars") << "1A1" << "1A1";
        QTest::newRow("ten chars") << "30ABCDEFG4" << "30ABCDEFG4";
    }
    void qrz()
    {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        // normalizeQrz() runs first and so meets the hyphens of 30-AB-4; the 4 must be padded all
        // the same. The other inputs hold none of the three characters to remove.
        QCOMPARE(removeChars(normalizeQrz(input), QStringLiteral("-.'")), stored);
    }

    void operatorCall_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        // With no number at the end, the zero is dropped and none is added.
        QTest::newRow("30AB removes zeros") << "30AB" << "3AB";
        QTest::newRow("14AT12") << "14AT12" << "14AT012";
        QTest::newRow("30AB4") << "30AB4" << "30AB004";
        QTest::newRow("30AB004") << "30AB004" << "30AB004";
        QTest::newRow("2V067") << "2V067" << "2V067";
        QTest::newRow("12A3") << "12A3" << "12A003";
        QTest::newRow("six, neither") << "123-/4" << "123-/4";
        QTest::newRow("too short") << "1A2" << "1A2";
    }
    void operatorCall()
    {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        const QString once = normalizeOperator(input);
        QCOMPARE(once, stored);
        // Normalizing twice must equal normalizing once: the second pass may neither lengthen nor
        // strip the zeros that the first put into 30AB004.
        QCOMPARE(normalizeOperator(once), once);
    }

    void prg_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("next"); // "" = not a number
        QTest::newRow("001") << "001" << "002";
        QTest::newRow("009") << "009" << "010";
        QTest::newRow("099") << "099" << "100";
        // Three digits are the least width, not a limit: 009 gives 010 with its zero kept, while
        // 999 grows to four digits.
        QTest::newRow("999") << "999" << "1000";
        QTest::newRow("text") << "A1" << "";
        QTest::newRow("empty") << "" << "";
    }
    void prg()
    {
        QFETCH(QString, last);
        QFETCH(QString, next);
        QCOMPARE(nextPrg(last).value_or(QString()), next);
    }

    // The next number follows the greatest in the log, wherever it stands, and texts that are no
    // number are passed over. With none left, numbering starts at 001.
    void prgOfALog_data()
    {
        QTest::addColumn<QStringList>("prgs"); // in table order
        QTest::addColumn<QString>("next");
        QTest::newRow("no QSO") << QStringList{} << "001";
        QTest::newRow("in order") << QStringList{"001", "002", "003"} << "004";
        QTest::newRow("out of order") << QStringList{"003", "001", "002"} << "004";
        QTest::newRow("empty PRG last") << QStringList{"001", "002", ""} << "003";
        QTest::newRow("letters last") << QStringList{"001", "A1"} << "002";
        // The greatest must be found by value: as text, 999 comes after 1000, and the next number
        // would be 1000 a second time.
        QTest::newRow("past 999") << QStringList{"999", "1000", "998"} << "1001";
        QTest::newRow("no number") << QStringList{"", "X"} << "001";
        QTest::newRow("too long to be a PRG") << QStringList{"005", "1234567890"} << "006";
    }
    void prgOfALog()
    {
        QFETCH(QStringList, prgs);
        QFETCH(QString, next);
        // The lambda gets the PRG out of an element. Its written return type keeps the result a
        // reference; without it each call would copy the string.
        QCOMPARE(nextPrgInLog(prgs, [](const QString &p) -> const QString & { return p; }), next);
    }

    void signalReportOfMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("qsa");
        QTest::newRow("SSB") << "SSB" << "59";
        QTest::newRow("CW") << "CW" << "59";
        QTest::newRow("ROS") << "ROS" << "+0";
        QTest::newRow("PSK31") << "PSK31" << "599";
        QTest::newRow("PSK63") << "PSK63" << "599";
        QTest::newRow("CONTESTI") << "CONTESTI" << "599";
        // A mode counts only as a whole and in its exact case: PSK and ros fall back to 59,
        // although PSK31 gives 599 and ROS gives +0.
        QTest::newRow("typed PSK") << "PSK" << "59";
        QTest::newRow("typed, lower case") << "ros" << "59";
    }
    void signalReportOfMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, qsa);
        QCOMPARE(qsaDefaultForModeText(mode), qsa);
        // The way through the index must agree with the way through the text, also for a typed
        // mode that is not one of the known names.
        QCOMPARE(qsaDefaultForModeIndex(modeIndex(mode)), qsa);
    }

    void filters_data()
    {
        // The field travels as an int, which Qt Test carries without a metatype declaration;
        // filters() casts it back.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("refused");
        QTest::newRow("qrz") << int(Field::Qrz) << "aZ09-/Ññ" << " .:_\t+";
        QTest::newRow("date") << int(Field::Date) << "09/" << ":- a";
        QTest::newRow("time") << int(Field::Time) << "09:" << "/- a";
        QTest::newRow("qsa") << int(Field::Qsa) << "09+-" << "/: a";
    }
    void filters()
    {
        QFETCH(int, field);
        QFETCH(QString, accepted);
        QFETCH(QString, refused);
        for (QChar c : accepted)
            QVERIFY2(accepts(Field(field), c), qPrintable(QString(c)));
        for (QChar c : refused)
            QVERIFY2(!accepts(Field(field), c), qPrintable(QString(c)));
    }

    void prefix()
    {
        QVERIFY(prefixMatch(u"30AB004", u"30a"));
        QVERIFY(prefixMatch(u"30AB004", u""));
    // An empty prefix matches even a null text, while a prefix longer than the text, such as 30AB
    // against 30A, does not match.
    QVERIFY(prefixMatch(QString(), QStringLiteral("")));
        QVERIFY(!prefixMatch(u"30A", u"30AB"));
        QVERIFY(!prefixMatch(u"", u"3"));
    }
};

QTEST_GUILESS_MAIN(TestEntryRules)
#include "tst_entryrules.moc"
