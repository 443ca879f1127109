// SPDX-License-Identifier: GPL-3.0-or-later
#include "serverui/ClusterRules.h"
#include "serverui/ServerImportRules.h"
#include "serverui/UserAdminRules.h"

#include <QTest>
#include <QTimeZone>

using Server = ServerId;
using UserAdminRules::State;

// Pins down the small pure decisions behind a server user interface: reading a division from a log
// name, checking a frequency and mode entry, formatting a UTC time, deriving a user's state, and
// searching lists of names. Most checks come in pairs: a slot ending in _data fills a table, and
// Qt Test then runs the slot with the matching name once per row, fetching the columns by name.
// The metatype declarations let the enum types travel through those tables. The rules are called
// directly with plain values, so no row depends on another.
Q_DECLARE_METATYPE(ClusterRules::EntryProblem)
Q_DECLARE_METATYPE(ServerId)
Q_DECLARE_METATYPE(UserAdminRules::State)

class TestServerUiRules : public QObject
{
    Q_OBJECT
private slots:
    // The division is the run of ASCII digits at the start of the name, cut after three. A name is
    // refused only when its first character is not such a digit. Where a division is found, its
    // image name is compared too, so a row covers both functions.
    void logNameDivision_data()
    {
        QTest::addColumn<QString>("logName");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("image");
        QTest::newRow("two digits") << "30QQ000" << false << "/030.gif";
        QTest::newRow("one digit") << "1QQ000" << false << "/001.gif";
        QTest::newRow("three digits") << "161QQ" << false << "/161.gif";
        // Reading stops at the third digit, so 1000QQ gives 100 and the last 0 is ignored.
        QTest::newRow("four digits take three") << "1000QQ" << false << "/100.gif";
        // A leading zero is not refused, yet it yields no number in the image name: 030 gives
        // "/.gif", while 30 gives "/030.gif". The length of the digit run therefore matters, not
        // just its value.
        QTest::newRow("three digits below 100") << "030QQ" << false << "/.gif";
        QTest::newRow("two digits below 10") << "05Q" << false << "/.gif";
        QTest::newRow("a lone zero") << "0Q" << false << "/.gif";
        QTest::newRow("two characters") << "30" << false << "/030.gif";
        QTest::newRow("one character") << "5" << false << "/005.gif";
        QTest::newRow("letter first") << "QQ30" << true << "";
        QTest::newRow("no log") << "NOMBRE LOG" << true << "";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("blank first") << " 30QQ" << true << "";
        QTest::newRow("sign is no digit") << "-5QQ" << true << "";
        QTest::newRow("plus is no digit") << "+12QQ" << true << "";
        // These are Arabic-Indic digits for 30. A Unicode-aware test such as QChar::isDigit would
        // accept them, so this row holds the rule to 0-9.
        QTest::newRow("other script digits") << QStringLiteral("\u0663\u0660QQ") << true << "";
    }
    void logNameDivision()
    {
        QFETCH(QString, logName);
        QFETCH(bool, refused);
        QFETCH(QString, image);
        const auto division = ClusterRules::divisionOfLogName(logName);
        QCOMPARE(!division.has_value(), refused);
        // A refused name has no division to dereference, so the image column of those rows is
        // never read.
        if (division)
            QCOMPARE(ClusterRules::imageName(*division), image);
    }

    void entryCheck_data()
    {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<ClusterRules::EntryProblem>("problem");
        using P = ClusterRules::EntryProblem;
        QTest::newRow("five digits") << "27555" << "SSB" << P::None;
        // Takes the modes from the rules themselves, so a mode added there gets its own row here
        // without an edit.
        for (const QString &mode : ClusterRules::modes())
            QTest::newRow(qPrintable(QStringLiteral("mode ") + mode)) << "27555" << mode << P::None;
        QTest::newRow("four digits") << "2755" << "FM" << P::IncompleteFrequency;
        QTest::newRow("empty frequency") << "" << "SSB" << P::BlankFrequencyOrBadMode;
        QTest::newRow("lower-case mode") << "27555" << "ssb" << P::BlankFrequencyOrBadMode;
        // Modes must match an entry exactly: case, a trailing blank or a mode unknown to the list
        // all give the same problem as an empty frequency.
        QTest::newRow("mode of the log only") << "27555" << "PSK31" << P::BlankFrequencyOrBadMode;
        QTest::newRow("empty mode") << "27555" << "" << P::BlankFrequencyOrBadMode;
        QTest::newRow("mode with a blank") << "27555" << "SSB " << P::BlankFrequencyOrBadMode;
        // Both fields are wrong here, which fixes the order of the checks: the mode is judged
        // before the length of the frequency.
        QTest::newRow("bad mode before short frequency") << "275" << "usb" << P::BlankFrequencyOrBadMode;
    }
    void entryCheck()
    {
        QFETCH(QString, frequency);
        QFETCH(QString, mode);
        QFETCH(ClusterRules::EntryProblem, problem);
        QCOMPARE(ClusterRules::checkEntry(frequency, mode), problem);
    }

    // Month and day are padded to two digits but hours, minutes and seconds are not, so 09:05:00
    // becomes 9:5:0. The input is converted to UTC before formatting.
    void timeText_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("no leading zeros in the time")
            << QDateTime(QDate(2015, 3, 7), QTime(9, 5, 0), Qt::UTC) << "2015/03/07-9:5:0";
        QTest::newRow("two-digit fields") << QDateTime(QDate(2015, 12, 31), QTime(23, 59, 58), Qt::UTC)
                                          << "2015/12/31-23:59:58";
        QTest::newRow("midnight") << QDateTime(QDate(2016, 1, 1), QTime(0, 0, 0), Qt::UTC) << "2016/01/01-0:0:0";
        // Just after midnight at UTC+1 it is still the day before in UTC.
        QTest::newRow("after local midnight east of UTC")
            << QDateTime(QDate(2015, 3, 8), QTime(0, 5, 7), QTimeZone(3600)) << "2015/03/07-23:5:7";
        // 01:30 at two hours east is 23:30 UTC on the previous day, so day, month and year must
        // all come from the converted value.
        QTest::newRow("two hours east, month and year change")
            << QDateTime(QDate(2016, 1, 1), QTime(1, 30, 0), QTimeZone(7200)) << "2015/12/31-23:30:0";
    }
    void timeText()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(ClusterRules::timeText(now), text);
    }

    // The block value is decided first: anything but "0" gives Aislado whatever permlog holds.
    // Only then is permlog read, and its codes depend on the server: active is "4" for Community
    // but "0" for Club, while "2" is blocked on both. Other codes give None.
    void userState_data()
    {
        QTest::addColumn<Server>("server");
        QTest::addColumn<QString>("permlog");
        QTest::addColumn<QString>("block");
        QTest::addColumn<State>("state");
        QTest::newRow("community active") << Server::Community << "4" << "0" << State::Activado;
        QTest::newRow("community blocked") << Server::Community << "2" << "0" << State::Bloqueado;
        QTest::newRow("community administrator") << Server::Community << "3" << "0" << State::None;
        QTest::newRow("community 0 is unlisted") << Server::Community << "0" << "0" << State::None;
        QTest::newRow("community 1 is unlisted") << Server::Community << "1" << "0" << State::None;
        QTest::newRow("community isolated active") << Server::Community << "4" << "1" << State::Aislado;
        QTest::newRow("community isolated administrator") << Server::Community << "3" << "1" << State::Aislado;
        QTest::newRow("other block refuses the login") << Server::Community << "4" << "2" << State::Aislado;
        // An empty block counts as not "0", so a missing value isolates the user rather than
        // letting permlog decide.
        QTest::newRow("no block refuses the login") << Server::Community << "4" << "" << State::Aislado;
        QTest::newRow("club active") << Server::Club << "0" << "0" << State::Activado;
        QTest::newRow("club blocked") << Server::Club << "2" << "0" << State::Bloqueado;
        QTest::newRow("club 4 is unlisted") << Server::Club << "4" << "0" << State::None;
        QTest::newRow("club 1 is unlisted") << Server::Club << "1" << "0" << State::None;
        QTest::newRow("club 3 is unlisted") << Server::Club << "3" << "0" << State::None;
        QTest::newRow("club isolated") << Server::Club << "0" << "1" << State::Aislado;
    }
    void userState()
    {
        QFETCH(Server, server);
        QFETCH(QString, permlog);
        QFETCH(QString, block);
        QFETCH(State, state);
        QCOMPARE(UserAdminRules::stateOf(server, permlog, block), state);
    }

    // The search ignores case, matches only at the start of a name and returns the index of the
    // last hit, or -1. For "ab" the names at 0, 2 and 3 all match, so the result is 3.
    void userSearch_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        const QStringList names = {QStringLiteral("ab1"), QStringLiteral("30XY001"), QStringLiteral("AB2"),
                                   QStringLiteral("aBc"), QStringLiteral("a")};
        QTest::newRow("last of several") << names << "ab" << 3;
        QTest::newRow("upper-case text") << names << "AB" << 3;
        QTest::newRow("whole name") << names << "ab1" << 0;
        QTest::newRow("shorter name never matches") << names << "abcd" << -1;
        QTest::newRow("prefix only at the start") << names << "XY" << -1;
        QTest::newRow("no match") << names << "zz" << -1;
        // Every string starts with the empty string, so without a special case this would return
        // the last index, 4, instead of -1.
        QTest::newRow("empty text") << names << "" << -1;
        QTest::newRow("empty list") << QStringList() << "ab" << -1;
    }
    void userSearch()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(UserAdminRules::lastPrefixMatch(names, text), index);
    }

    // Unlike the user search, the whole entry must match, again ignoring case and keeping the last
    // hit: "30Qq000" equals entries 0 and 2, giving 2, while the longer entry 3 is passed over.
    void logSearch_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        const QStringList entries = {QStringLiteral("30qq000"), QStringLiteral("161QQ"), QStringLiteral("30QQ000"),
                                     QStringLiteral("30QQ0001"), QStringLiteral("ÑANDÚ")};
        QTest::newRow("other case, last wins") << entries << "30Qq000" << 2;
        QTest::newRow("exact") << entries << "161QQ" << 1;
        QTest::newRow("part of a name") << entries << "30QQ" << -1;
        QTest::newRow("longer than any") << entries << "161QQX" << -1;
        // Case folding has to reach beyond ASCII, or Ñ and Ú would not match their lower-case
        // forms.
        QTest::newRow("accented letters in other case") << entries << "ñandú" << 4;
        QTest::newRow("empty text") << entries << "" << -1;
    }
    void logSearch()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(ServerImportRules::findWholeName(entries, text), index);
    }

    void listChoice()
    {
        QVERIFY(ServerImportRules::listsEveryLog(8));
        QVERIFY(!ServerImportRules::listsEveryLog(0));
        // A non-zero value that must still be false, so a plain test for non-zero would fail here.
        QVERIFY(!ServerImportRules::listsEveryLog(2));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServerUiRules)
#include "tst_serveruirules.moc"
