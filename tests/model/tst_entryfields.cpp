// SPDX-License-Identifier: GPL-3.0-or-later
// The rules that carry the entry fields to a QSO row and back, and the
// preparations of the fields after a store, for a new QSO and for a new or
// emptied log.

#include "model/EntryFields.h"

#include <QTest>

using Problem = EntryFields::Problem;
using Row = LogTable::Row;

// Lets Problem travel inside a QVariant, which addColumn<Problem> and QFETCH in the
// normalizeForStore test rely on. The macro has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(EntryFields::Problem)

namespace {

// Fields and rows are spelled as their 13 values in column order joined by
// "|", a ticked QSL box as "SI" and a clear one as ""; trailing empty values
// are left out.
Row row(const QString &joined)
{
    Row r;
    const QStringList cells = joined.split(u'|');
    // Both bounds matter: a short text leaves the remaining cells empty, and cells past the last
    // column are dropped instead of being written beyond the array.
    for (qsizetype i = 0; i < cells.size() && i < LogTable::ColumnCount; ++i)
        r[size_t(i)] = cells[i];
    return r;
}

// Goes through row() so that the column enum alone decides which value lands in which field. A box
// counts as ticked only for exactly "SI"; "NO" and an empty cell both give a clear one, so kTyped
// yields received ticked and sent clear.
EntryFields fields(const QString &joined)
{
    const Row r = row(joined);
    EntryFields f;
    f.logName = r[LogTable::ColLogName];
    f.operatorCall = r[LogTable::ColOperator];
    f.prg = r[LogTable::ColPrg];
    f.qrz = r[LogTable::ColQrz];
    f.qra = r[LogTable::ColQra];
    f.date = r[LogTable::ColDate];
    f.time = r[LogTable::ColTime];
    f.qrg = r[LogTable::ColQrg];
    f.mode = r[LogTable::ColMode];
    f.qsa = r[LogTable::ColQsa];
    f.qslReceived = r[LogTable::ColQslRcv] == QLatin1String("SI");
    f.qslSent = r[LogTable::ColQslSent] == QLatin1String("SI");
    f.comment = r[LogTable::ColComment];
    return f;
}

// The inverse of fields(), except that a clear box comes out as "" and never as "NO". The list has
// to follow the column order that row() reads, or every expected text shifts.
QString spelled(const EntryFields &f)
{
    QStringList cells = {f.logName, f.operatorCall, f.prg, f.qrz, f.qra, f.date, f.time, f.qrg, f.mode, f.qsa,
                         f.qslReceived ? QStringLiteral("SI") : QString(),
                         f.qslSent ? QStringLiteral("SI") : QString(), f.comment};
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(u'|');
}

// Shows the cells verbatim, unlike the overload for fields, so a "NO" written by toRow() stays
// visible in the expected texts.
QString spelled(const Row &r)
{
    QStringList cells(r.begin(), r.end());
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(u'|');
}

// The PRG is deliberately a bare "7": toRow() has to pad it to "007", while the preparations that
// keep the PRG must hand it back as "7".
const QString kTyped = QStringLiteral("ISLA|30KUX004|7|14AT12|ANA|15/12/2026|10:30|27455|ROS|+0|SI|NO|HOLA");

} // namespace

class TestEntryFields : public QObject
{
    Q_OBJECT
private slots:
    void toRow_data();
    void toRow();
    void fromRow_data();
    void fromRow();
    void normalizeForStore_data();
    void normalizeForStore();
    void preparations_data();
    void preparations();
};

void TestEntryFields::toRow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("stored");
    QTest::newRow("new QSO, PRG padded")
        << kTyped << "" << "ISLA|30KUX004|007|14AT12|ANA|15/12/2026|10:30|27455|ROS|+0|SI|NO|HOLA";
    // Only the PRG is taken from the previous row: "042" survives because the field is empty,
    // while "OLD" gives way to 14AT12.
    QTest::newRow("empty PRG keeps the cell")
        << "ISLA|30KUX004||14AT12|||||SSB|59" << "ISLA|30KUX004|042|OLD"
        << "ISLA|30KUX004|042|14AT12|||||SSB|59|NO|NO";
    // With no PRG typed and none in the previous row, the cell stays empty. Clear boxes are still
    // written out as "NO", which is why the two cells at the end are not blank.
    QTest::newRow("empty PRG of a new QSO") << "X||||" << "" << "X||||||||||NO|NO";
    // Padding only fills up to three digits; a fourth digit is neither cut nor refused.
    QTest::newRow("long PRG as typed") << "X||1000" << "" << "X||1000||||||||NO|NO";
}

void TestEntryFields::toRow()
{
    QFETCH(QString, typed);
    QFETCH(QString, previous);
    QFETCH(QString, stored);
    QCOMPARE(spelled(fields(typed).toRow(row(previous))), stored);
}

void TestEntryFields::fromRow_data()
{
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("loaded");
    const QString stored = QStringLiteral("ISLA|30KUX004|007|14AT12|ANA|15/12/2026|10:30|27455|ROS|+0");
    QTest::newRow("SI and NO") << stored + "|SI|NO|HOLA" << stored + "|SI||HOLA";
    QTest::newRow("empty QSL cells mean NO") << stored + "||" << stored;
    // Only an empty cell and "NO" load as clear, so even "N" ticks the box. This differs from the
    // fields() helper above, where nothing but "SI" ticks.
    QTest::newRow("any other text ticks") << stored + "|Y|N" << stored + "|SI|SI";
}

void TestEntryFields::fromRow()
{
    QFETCH(QString, cells);
    QFETCH(QString, loaded);
    QCOMPARE(spelled(EntryFields::fromRow(row(cells))), loaded);
}

void TestEntryFields::normalizeForStore_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("renameMode");
    QTest::addColumn<Problem>("problem");
    QTest::addColumn<QString>("after");
    // Leading zeros and dashes go from the log name and both calls, the number of a call is padded
    // to three digits (30-AB-4 becomes 30AB004), 930 becomes 09:30, and the QSA loses its slash.
    QTest::newRow("normalised") << "0IS-LA|030AB-4||30-AB-4||03032014|930|27555|SSB|5/9" << false << Problem::None
                                << "ISLA|30AB004||30AB004||03/03/2014|09:30|27555|SSB|59";
    // The division is checked before anything is rewritten: the zeros of 0ISLA and 030AB4 remain,
    // and the impossible date and time "x" are not what gets reported.
    QTest::newRow("division 352") << "0ISLA|030AB4||352AB1||x|x" << false << Problem::Division
                                  << "0ISLA|030AB4||352AB1||x|x";
    QTest::newRow("four leading digits") << "|||1234AB" << false << Problem::Division << "|||1234AB";
    QTest::newRow("short QRZ") << "0ISLA|||30" << false << Problem::ShortQrz << "0ISLA|||30";
    // The leading zeros went before the date was refused.
    QTest::newRow("bad date") << "0ISLA|030AB4||30AB4||3/3/2014|930" << false << Problem::Date
                              << "ISLA|30AB4||30AB4||3/3/2014|930";
    // Date and time are already rewritten when the time is refused, so 2400 comes back as 24:00.
    // The call is still 30AB4, which shows that its padding comes after these checks.
    QTest::newRow("bad time") << "|||30AB4||03032014|2400" << false << Problem::Time
                              << "|||30AB4||03/03/2014|24:00";
    // Renaming skips the length check and the date and time checks as well, so "3" and "x" pass
    // and the fields come back untouched.
    QTest::newRow("rename: short QRZ passes, nothing normalised")
        << "0IS-LA|030AB4||3||x|x" << true << Problem::None << "0IS-LA|030AB4||3||x|x";
    QTest::newRow("rename: division still checked") << "NUEVO|||400AB" << true << Problem::Division
                                                    << "NUEVO|||400AB";
}

void TestEntryFields::normalizeForStore()
{
    QFETCH(QString, typed);
    QFETCH(bool, renameMode);
    QFETCH(Problem, problem);
    QFETCH(QString, after);
    EntryFields f = fields(typed);
    // The call changes f in place, so the fields can be compared only after it. The returned
    // problem and the text left behind are separate promises, since a refusal may come after part
    // of the work is done.
    QCOMPARE(f.normalizeForStore(renameMode), problem);
    QCOMPARE(spelled(f), after);
    // Holds the messages to their rule: None has no text, and a problem met in the table must have
    // one.
    QCOMPARE(EntryFields::message(problem).isEmpty(), problem == Problem::None);
}

void TestEntryFields::preparations_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("after");
    // The QRZ stays after a store, while name, report, ticks and comment go. The PRG is still the
    // typed "7", although the row handed in already holds "007".
    QTest::newRow("after a store") << kTyped << "store" << "ISLA|30KUX004|7|14AT12||15/12/2026|10:30|27455|ROS";
    // Frequency and mode come from the latest entry (27300, FM) and the report follows the mode,
    // here 59. Date and time stay those of the fields, not the 14/12/2026 23:59 of the last QSO.
    QTest::newRow("new QSO after the latest")
        << kTyped << "newQso" << "ISLA|30KUX004|7|||15/12/2026|10:30|27300|FM|59";
    // Starting from X and Y shows that log name and operator are taken from the last row. The
    // empty PRG stays empty, so neither 009 nor 001 is copied into it.
    QTest::newRow("new QSO after a ROS QSO")
        << "X|Y||A|B|||27555|SSB" << "newQsoRos" << "ISLA|30KUX004||||||27555|ROS|+0";
    // Without a QSO row the identity stays: the row above the entry row is
    // the header.
    QTest::newRow("new QSO in a log without QSOs")
        << kTyped << "newQsoEmpty" << "ISLA|30KUX004|7|||15/12/2026|10:30|27455|ROS|+0";
    QTest::newRow("new QSO after a PSK31 QSO")
        << kTyped << "newQsoPsk" << "ISLA|30KUX004|7|||15/12/2026|10:30|27555|PSK31|599";
    QTest::newRow("contact cleared before a load")
        << kTyped << "clearContact" << "ISLA|30KUX004|7|||15/12/2026|10:30|27455|ROS|+0";
    // Frequency, mode and report return to 27555, SSB and 59 and the PRG to 001, but date and time
    // are left running.
    QTest::newRow("new log") << kTyped << "newLog" << "NORTE|30AB004|001|||15/12/2026|10:30|27555|SSB|59";
    // The second argument decides whether the mode is dropped. With false, ROS, the date and the
    // time stay; with true they give way to SSB and blanks. In both cases the received tick
    // survives and the report is the one passed in.
    QTest::newRow("empty, keeping the mode")
        << kTyped << "emptyKeep" << "||001|||15/12/2026|10:30|27555|ROS|+0|SI";
    QTest::newRow("empty, mode dropped") << kTyped << "emptyDrop" << "||001|||||27555|SSB|59|SI";
    // Only the PRG goes back to 001; the contact, the ticks and the comment stay as they were.
    QTest::newRow("log emptied by a code") << kTyped << "emptyLog"
                                           << "ISLA|30KUX004|001|14AT12|ANA|15/12/2026|10:30|27455|ROS|+0|SI||HOLA";
}

void TestEntryFields::preparations()
{
    QFETCH(QString, before);
    QFETCH(QString, step);
    QFETCH(QString, after);
    EntryFields f = fields(before);
    // Date, time, frequency and mode all differ from those in kTyped, so a value copied from the
    // wrong source shows up in the result.
    const Row last = row(QStringLiteral("ISLA|30KUX004|009|1AB1|LUIS|14/12/2026|23:59|27300|FM|59|SI|SI|ULTIMO"));
    const PrgIndex::Entry latest{QStringLiteral("009"), QStringLiteral("14/12/2026"), QStringLiteral("23:59"),
                                 QStringLiteral("27300"), QStringLiteral("FM")};
    const PrgIndex::Entry latestRos{QStringLiteral("001"), {}, {}, QStringLiteral("27555"), QStringLiteral("ROS")};
    const PrgIndex::Entry latestPsk{QStringLiteral("001"), {}, {}, QStringLiteral("27555"), QStringLiteral("PSK31")};
    // A misspelt step matches no branch and leaves f unchanged. The comparison below then fails,
    // because the expected texts all differ from the fields they start from.
    if (step == QLatin1String("store"))
        f.clearAfterStore(fields(kTyped).toRow(Row()));
    else if (step == QLatin1String("newQso"))
        f.prepareNewQso(&last, &latest);
    else if (step == QLatin1String("newQsoRos"))
        f.prepareNewQso(&last, &latestRos);
    else if (step == QLatin1String("newQsoPsk"))
        f.prepareNewQso(&last, &latestPsk);
    else if (step == QLatin1String("newQsoEmpty"))
        f.prepareNewQso(nullptr, nullptr);
    else if (step == QLatin1String("clearContact"))
        f.clearContact();
    else if (step == QLatin1String("newLog"))
        f.resetForNewLog(QStringLiteral("NORTE"), QStringLiteral("30AB004"));
    else if (step == QLatin1String("emptyKeep"))
        f.resetToEmpty(QStringLiteral("+0"), false);
    else if (step == QLatin1String("emptyDrop"))
        f.resetToEmpty(QStringLiteral("59"), true);
    else if (step == QLatin1String("emptyLog"))
        f.resetAfterEmptyLog();
    QCOMPARE(spelled(f), after);
}

// Runs without an application object, which is enough here: the tests only pass values in and out
// and need no event loop.
QTEST_APPLESS_MAIN(TestEntryFields)

#include "tst_entryfields.moc"
