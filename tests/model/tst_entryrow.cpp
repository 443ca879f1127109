// SPDX-License-Identifier: GPL-3.0-or-later
#include "FixedClock.h"
#include "model/EntryRow.h"
#include "model/LogDocument.h"

#include <QSignalSpy>
#include <QTest>

using EntryRules::Field;

namespace {

// The fields as texts in memory: what a store reads, what the row shows.
class MemoryPanel : public EntryPanel
{
public:
    // Public so that a test can set the texts the row will read and look at what it wrote back.
    // Writing here directly does not touch the marks.
    EntryFields shown;
    Typed marks;
    QString division;
    bool newDivision = false;
    bool logged = false;
    // Empty until the row asks for the focus, so a test can tell "never asked" from a particular
    // field.
    std::optional<Focus> focused;

    EntryFields fields() const override { return shown; }
    void show(const EntryFields &f) override
    {
        // A field written by the program is no longer the user's.
        if (f.date != shown.date)
            marks.date = false;
        if (f.time != shown.time)
            marks.time = false;
        // Has to come last: the comparisons above need the old date and time to see whether the
        // program changed them.
        shown = f;
    }
    Typed typed() const override { return marks; }
    // Marks are only added here, so one call can't withdraw what another set. Clearing is left to
    // show() and releaseDateAndTime(), and concerns just the date and the time.
    void markTyped(const Typed &t) override
    {
        marks.operatorCall |= t.operatorCall;
        marks.prg |= t.prg;
        marks.date |= t.date;
        marks.time |= t.time;
        marks.qrg |= t.qrg;
        marks.mode |= t.mode;
        marks.qsa |= t.qsa;
    }
    void releaseDateAndTime() override { marks.date = marks.time = false; }
    void focus(Focus where) override { focused = where; }
    void selectQrz() override {}
    void showDivision(const QString &text) override { division = text; }
    void showNewDivision(bool isNew) override { newDivision = isNew; }
    void showQrzLogged(bool l) override { logged = l; }

    // Typing replaces the text of one field, as the user does.
    void type(QString EntryFields::*field, const QString &text) { shown.*field = text; }
};

// Builds a row in the stored form: padded PRG, three-digit call, date with slashes and QSL cells
// spelled "NO". Rows go straight into the table, so nothing would normalise them later.
LogTable::Row qso(const QString &prg, const QString &qrz, const QString &time, const QString &mode = "SSB")
{
    LogTable::Row r;
    r[LogTable::ColLogName] = QStringLiteral("ISLA");
    r[LogTable::ColOperator] = QStringLiteral("30KUX001");
    r[LogTable::ColPrg] = prg;
    r[LogTable::ColQrz] = qrz;
    r[LogTable::ColDate] = QStringLiteral("15/12/2026");
    r[LogTable::ColTime] = time;
    r[LogTable::ColQrg] = QStringLiteral("27555");
    r[LogTable::ColMode] = mode;
    r[LogTable::ColQsa] = QStringLiteral("59");
    r[LogTable::ColQslRcv] = QStringLiteral("NO");
    r[LogTable::ColQslSent] = QStringLiteral("NO");
    return r;
}

// A log of four QSOs (14AB002 twice) with the entry row current and a
// division lookup that names the digits it was given.
struct Fixture {
    // The order of the members counts: row is built from doc, panel and clock, so they have to be
    // declared before it, and they are destroyed after it.
    FixedClock clock;
    // A division is the number the call starts with.
    LogDocument doc{[](const LogCells &) { return 0; },
                    [](QStringView qrz) -> std::optional<uint64_t> {
                        // Counts the leading digits, so 30AB012 gives 30 and 1ZZ003 gives 1. A
                        // call starting with a letter has no division, which nullopt keeps apart
                        // from a division numbered 0.
                        qsizetype digits = 0;
                        while (digits < qrz.size() && qrz[digits].isDigit())
                            ++digits;
                        if (digits == 0)
                            return std::nullopt;
                        return qrz.left(digits).toULongLong();
                    }};
    MemoryPanel panel;
    EntryRow row{doc, panel, clock,
                 [](const QString &qrz, bool onEntryRow) {
                     // The text repeats the first two characters of the call, so a test can tell
                     // from the panel which call was looked up last.
                     return onEntryRow ? QStringLiteral("Quirvo+Dex") : QStringLiteral("división de ") + qrz.left(2);
                 },
                 QStringLiteral("Quirvo+Dex")};
    int saves = 0;

    Fixture()
    {
        // Counts the saves instead of writing a file, so a test can check that a refused store
        // saved nothing.
        doc.setSaver([this] {
            ++saves;
            return true;
        });
        doc.clearLogTable();
        // The rows are picked for the tests: 14AB002 appears twice with different times and modes,
        // and the divisions worked are 30, 14 and 1, while 19 is free. Row numbers start at 1, so
        // here a PRG and its row number agree.
        doc.table().replaceAll(LogTable::defaultCaptions(),
                               {qso("001", "30AB012", "10:01"), qso("002", "14AB002", "10:02"),
                                qso("003", "1ZZ003", "10:03", "CW"), qso("004", "14AB002", "10:42", "FM")});
        doc.session().setLogName(QStringLiteral("ISLA"));
        // The session's count is set by hand and has to agree with the four rows above.
        doc.session().setQsoCount(4);
        // Needs the rows in place: the next PRG follows from them, here 005 after 004. The entry
        // row is selected afterwards, so that its fields start from that number.
        doc.computeNextPrg();
        row.selectEntryRow();
        // What the entry clock writes in the window.
        panel.shown.date = QStringLiteral("15/12/2026");
        panel.shown.time = QStringLiteral("10:50");
    }

    QString qrzOf(int r) const { return doc.table().cell(LogTable::ColQrz, r); }
};

} // namespace

class TestEntryRow : public QObject
{
    Q_OBJECT
private slots:
    void enterStoresWhatTheFieldsShow();
    void impossibleDatesStoreNothing_data();
    void impossibleDatesStoreNothing();
    void searchFindsTheStoredForm_data();
    void searchFindsTheStoredForm();
    void aFoundQsoIsPlainlyBeingEdited();
    void escapeBringsBackTheDraft();
    void duplicateNamesTheLatest_data();
    void duplicateNamesTheLatest();
    void divisionFollowsEveryChange();
    void keptAnswersFollowTheLog();
    void refusedCharactersAreToldNotStored_data();
    void refusedCharactersAreToldNotStored();
    void newDivisionIsFlagged_data();
    void newDivisionIsFlagged();
    void codesOnlyOnAnEmptyEntryRow_data();
    void codesOnlyOnAnEmptyEntryRow();
};

void TestEntryRow::enterStoresWhatTheFieldsShow()
{
    Fixture f;
    // The spy has to exist before the store, as it records only signals emitted after its
    // construction.
    QSignalSpy sent(&f.row, &EntryRow::newQsoStored);
    f.panel.type(&EntryFields::qrz, QStringLiteral("30CD7"));
    // The panel holds the short form 30CD7; storing brings it to 30CD007, which is what the table
    // is asked for below.
    QCOMPARE(f.row.store(), EntryFields::Problem::None);
    QCOMPARE(f.doc.table().qsoCount(), 5);
    QCOMPARE(f.qrzOf(5), QStringLiteral("30CD007"));
    QCOMPARE(f.doc.table().cell(LogTable::ColPrg, 5), QStringLiteral("005"));
    QCOMPARE(sent.size(), 1);
    // The signal carries the number of the new row: four QSOs were there, so the new one is row 5.
    QCOMPARE(sent.first().first().toInt(), 5);
    QCOMPARE(f.saves, 1);
    // The fields are ready for the next QSO, with the next PRG.
    QVERIFY(f.row.onEntryRow());
    QCOMPARE(f.panel.shown.prg, QStringLiteral("006"));
}

void TestEntryRow::impossibleDatesStoreNothing_data()
{
    QTest::addColumn<QString>("date");
    QTest::newRow("month 13") << "45132026";
    QTest::newRow("31 February") << "31022026";
    // 2026 is not divisible by four, so the day doesn't exist although both day and month are in
    // range. The slashes also show that a date already in its stored form is checked again.
    QTest::newRow("29 February, no leap year") << "29/02/2026";
    QTest::newRow("day 0") << "00/12/2026";
}

void TestEntryRow::impossibleDatesStoreNothing()
{
    QFETCH(QString, date);
    Fixture f;
    f.panel.type(&EntryFields::qrz, QStringLiteral("30CD7"));
    f.panel.type(&EntryFields::date, date);
    // The refusal must leave no trace: no row, no save, and the panel's texts exactly as typed,
    // the date without slashes and the call unpadded.
    QCOMPARE(f.row.store(), EntryFields::Problem::Date);
    QCOMPARE(f.doc.table().qsoCount(), 4);
    QCOMPARE(f.saves, 0);
    // What was typed stays to be mended.
    QCOMPARE(f.panel.shown.date, date);
    QCOMPARE(f.panel.shown.qrz, QStringLiteral("30CD7"));
    // Telling the user is a step of its own: showFault() gets the problem that store() returned
    // and sends the focus to the field at fault.
    f.row.showFault(EntryFields::Problem::Date);
    QCOMPARE(f.panel.focused, EntryPanel::Focus::Date);
}

void TestEntryRow::searchFindsTheStoredForm_data()
{
    QTest::addColumn<QString>("typed");
    // Serves both as the expected row and as a flag: 0 means nothing is found, which is free for
    // this because QSO rows start at 1.
    QTest::addColumn<int>("found");
    QTest::newRow("as stored") << "30AB012" << 1;
    QTest::newRow("short form") << "30AB12" << 1;
    QTest::newRow("with a dash") << "30-AB-12" << 1;
    // Two rows start with 14AB; the search from the top stops at the first of them, row 2, not at
    // row 4.
    QTest::newRow("a prefix") << "14AB" << 2;
    QTest::newRow("not logged") << "19ZZ5" << 0;
}

void TestEntryRow::searchFindsTheStoredForm()
{
    QFETCH(QString, typed);
    QFETCH(int, found);
    Fixture f;
    f.panel.type(&EntryFields::qrz, typed);
    const EntryRow::Search result = f.row.searchFirst();
    QCOMPARE(result, found ? EntryRow::Search::Found : EntryRow::Search::NotFound);
    // A failed search must leave the entry row current, or the next Enter would change a stored
    // QSO.
    QCOMPARE(f.row.currentRow(), found ? found : f.doc.table().entryRow());
}

void TestEntryRow::aFoundQsoIsPlainlyBeingEdited()
{
    Fixture f;
    f.panel.type(&EntryFields::qrz, QStringLiteral("30AB12"));
    QCOMPARE(f.row.searchFirst(), EntryRow::Search::Found);
    QVERIFY(f.row.showsStoredQso());
    QCOMPARE(f.row.editingText(), QStringLiteral("Editando QSO 001 (Esc: nuevo QSO)"));
    // The user starts a new call over it: Enter changes QSO 001, as the
    // window says, and nothing is added.
    f.panel.type(&EntryFields::qrz, QStringLiteral("19ZZ5"));
    // A store goes to the current row. With the found QSO current it overwrites row 1, so the
    // count stays at four and 19ZZ5 replaces 30AB012 as 19ZZ005.
    QCOMPARE(f.row.store(), EntryFields::Problem::None);
    QCOMPARE(f.doc.table().qsoCount(), 4);
    QCOMPARE(f.qrzOf(1), QStringLiteral("19ZZ005"));
    // Storing an edit leads back to the entry row, and the editing text goes with it. If it stayed
    // on row 1, the next call typed would overwrite the same QSO again.
    QVERIFY(f.row.onEntryRow());
    QVERIFY(f.row.editingText().isEmpty());
}

void TestEntryRow::escapeBringsBackTheDraft()
{
    Fixture f;
    f.panel.type(&EntryFields::qrz, QStringLiteral("1ZZ"));
    f.panel.type(&EntryFields::comment, QStringLiteral("PORTABLE"));
    // Showing row 2 overwrites the panel, so the half-typed call and the comment survive only if
    // the row has put them aside first.
    f.row.clickRow(2);
    QCOMPARE(f.panel.shown.qrz, QStringLiteral("14AB002"));
    // The result tells whether there was a stored QSO to leave: true here, false on the second
    // call, when the entry row is already current.
    QVERIFY(f.row.escape());
    QVERIFY(f.row.onEntryRow());
    QCOMPARE(f.panel.shown.qrz, QStringLiteral("1ZZ"));
    QCOMPARE(f.panel.shown.comment, QStringLiteral("PORTABLE"));
    // Esc on the entry row leaves the fields alone.
    QVERIFY(!f.row.escape());
    QCOMPARE(f.panel.shown.qrz, QStringLiteral("1ZZ"));
    QCOMPARE(f.doc.table().qsoCount(), 4);
}

void TestEntryRow::duplicateNamesTheLatest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shownRow");
    QTest::addColumn<QString>("told");
    // 14AB2 is compared in its stored form 14AB002, which is in rows 2 and 4. The text counts both
    // and describes the later one, 004.
    QTest::newRow("short form, twice") << "14ab2" << 0 << "Duplicado (2 QSO), el último: QSO 004, 15/12/2026 10:42, FM";
    QTest::newRow("once") << "1ZZ003" << 0 << "Duplicado: QSO 003, 15/12/2026 10:03, CW";
    QTest::newRow("a prefix is no duplicate") << "14AB" << 0 << "";
    // The shown QSO is left out of the comparison; otherwise every stored call would be reported
    // as a duplicate of itself.
    QTest::newRow("the QSO shown is not its own") << "1ZZ003" << 3 << "";
    // Leaving out row 4 leaves one match, so the text takes the form without a count and names
    // 002, although that is the older of the two.
    QTest::newRow("the other of two") << "14AB002" << 4 << "Duplicado: QSO 002, 15/12/2026 10:02, SSB";
}

void TestEntryRow::duplicateNamesTheLatest()
{
    QFETCH(QString, typed);
    QFETCH(int, shownRow);
    QFETCH(QString, told);
    Fixture f;
    if (shownRow)
        f.row.clickRow(shownRow);
    // Typed after the click, since showing a row replaces the texts of the panel. The panel here
    // doesn't raise letters, so the test does it.
    f.panel.type(&EntryFields::qrz, typed.toUpper());
    QCOMPARE(f.row.duplicateText(), told);
    // It is only told: Enter stores all the same.
    if (!shownRow) {
        QCOMPARE(f.row.store(), EntryFields::Problem::None);
        QCOMPARE(f.doc.table().qsoCount(), 5);
    }
}

void TestEntryRow::divisionFollowsEveryChange()
{
    Fixture f;
    QSignalSpy duplicate(&f.row, &EntryRow::duplicateChanged);
    // Goes through a single digit, a prefix, a whole call and an emptied field. None of them is a
    // duplicate in this log.
    for (const QString &text : {QStringLiteral("1"), QStringLiteral("14A"), QStringLiteral("30AB45"), QString()}) {
        f.panel.type(&EntryFields::qrz, text);
        // Setting the text in the panel notifies nobody; the row looks at the call again only when
        // it is told of the change.
        f.row.qrzChanged();
        QCOMPARE(f.panel.division, QStringLiteral("división de ") + text.left(2));
    }
    // One signal for each of the four changes, even though the duplicate text was empty
    // throughout: it announces a fresh look, not a different answer.
    QCOMPARE(duplicate.size(), 4);
    // A prefix of a logged call shows red, an unknown call green.
    f.panel.type(&EntryFields::qrz, QStringLiteral("14A"));
    f.row.qrzChanged();
    QVERIFY(f.panel.logged);
    f.panel.type(&EntryFields::qrz, QStringLiteral("19"));
    f.row.qrzChanged();
    QVERIFY(!f.panel.logged);
}

void TestEntryRow::keptAnswersFollowTheLog()
{
    // The duplicate line and the prefix colour keep their last answers;
    // after every change they must say what a look at the whole log says.
    Fixture f;
    // Compares the row's answers with a fresh look at the table. It types the call and reports the
    // change first, so both sides speak of the same text.
    const auto check = [&](const QString &call) {
        f.panel.type(&EntryFields::qrz, call);
        f.row.qrzChanged();
        // The duplicate is looked up in the stored form, leaving out the shown QSO, or no row at
        // all (-1) on the entry row. The prefix check further down takes the call as typed.
        const LogTable::Worked worked = f.doc.table().worked(EntryRules::qrzAsStored(call),
                                                             f.row.showsStoredQso() ? f.row.currentRow() : -1);
        const QString told = f.row.duplicateText();
        QCOMPARE(told.isEmpty(), worked.count == 0);
        // The count is part of the text only from two QSOs on. After the third 14AB002 is stored,
        // it has to read "(3 QSO)".
        if (worked.count > 1)
            QVERIFY2(told.contains(QStringLiteral("(%1 QSO)").arg(worked.count)), qPrintable(told));
        QCOMPARE(f.panel.logged, f.doc.table().hasPrefix(LogTable::ColQrz, call));
    };
    // Asking before the log changes leaves answers behind that the following stores make outdated;
    // without this the test couldn't notice an answer kept too long.
    check(QStringLiteral("14AB2"));
    check(QStringLiteral("19QQ"));
    f.panel.type(&EntryFields::qrz, QStringLiteral("14AB2"));
    QCOMPARE(f.row.store(), EntryFields::Problem::None); // a third 14AB002
    check(QStringLiteral("14AB2"));
    f.panel.type(&EntryFields::qrz, QStringLiteral("19QQ1"));
    QCOMPARE(f.row.store(), EntryFields::Problem::None); // a call no one had
    check(QStringLiteral("19QQ"));
    check(QStringLiteral("19QQ1"));
    f.row.stepHistory(false); // 19QQ001 taken back
    check(QStringLiteral("19QQ1"));
    check(QStringLiteral("19QQ"));
    // An edit has two sides: 14AB002 loses a QSO and 1ZZ003 gains one, so both calls are checked
    // afterwards.
    f.row.clickRow(2); // 14AB002 changed into 1ZZ003
    f.panel.type(&EntryFields::qrz, QStringLiteral("1ZZ3"));
    QCOMPARE(f.row.store(), EntryFields::Problem::None);
    check(QStringLiteral("14AB2"));
    check(QStringLiteral("1ZZ3"));
    f.row.clickRow(1);
    // Deleting row 1 moves the rows after it up by one, so row numbers remembered from before no
    // longer fit.
    f.row.deleteCurrentQso();
    check(QStringLiteral("30AB12"));
    // Sorting changes no call but moves the rows, which matters for an answer that rests on the
    // place of a QSO.
    f.row.sort(LogTable::ColQrz);
    check(QStringLiteral("14AB2"));
}

void TestEntryRow::refusedCharactersAreToldNotStored_data()
{
    // The field travels as an int, which the test table can hold without Field being made known to
    // the meta-type system; the test turns it back into a Field.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("told");
    QTest::newRow("space in QRZ") << int(Field::Qrz) << " " << true << true;
    QTest::newRow("a dot in QRZ") << int(Field::Qrz) << "." << true << true;
    QTest::newRow("a slash in QRZ") << int(Field::Qrz) << "/" << false << false;
    // Refusing and telling are two answers: a letter in the PRG is turned away without a hint,
    // while the same kind of refusal in the time is explained.
    QTest::newRow("a letter in the PRG, refused silently") << int(Field::Prg) << "a" << true << false;
    QTest::newRow("letters in QRZ") << int(Field::Qrz) << "ab" << false << false;
    QTest::newRow("a colon in the time") << int(Field::Time) << ":" << false << false;
    QTest::newRow("a letter in the time") << int(Field::Time) << "x" << true << true;
    // One bad character refuses the whole text; the good ones around it are not let through.
    QTest::newRow("pasted, one bad among good") << int(Field::Qrz) << "14 AB" << true << true;
}

void TestEntryRow::refusedCharactersAreToldNotStored()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    QFETCH(bool, told);
    Fixture f;
    QSignalSpy hints(&f.row, &EntryRow::refused);
    // A single call both returns the answer and emits the hint, so the spy is set up before it and
    // its count read after.
    QCOMPARE(f.row.refuses(Field(field), text), refused);
    QCOMPARE(hints.size(), told ? 1 : 0);
    // Without a hint the spy is empty, and first() on an empty list is not allowed.
    if (told)
        QVERIFY(hints.first().first().toString().startsWith(QStringLiteral("No se permite")));
}

void TestEntryRow::newDivisionIsFlagged_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("flagged");
    QTest::newRow("a division worked") << "30ZZ" << false;
    QTest::newRow("a division not worked") << "19XY" << true;
    // Division 19 isn't worked, yet it is not flagged: with nothing after the digits the number
    // may still grow, say to 191. 19XY settles it.
    QTest::newRow("only its digits so far") << "19" << false;
    // 1ZZ7 belongs to division 1, worked through 1ZZ003; the flag goes by the division, not by the
    // call.
    QTest::newRow("the short form of one worked") << "1ZZ7" << false;
    QTest::newRow("no division at all") << "ZZ1" << false;
}

void TestEntryRow::newDivisionIsFlagged()
{
    QFETCH(QString, typed);
    QFETCH(bool, flagged);
    Fixture f;
    f.panel.type(&EntryFields::qrz, typed);
    f.row.qrzChanged();
    QCOMPARE(f.panel.newDivision, flagged);
    if (!flagged)
        return;
    // Once a QSO of it is stored, the next call of that division is not new;
    // deleting it makes it new again.
    f.panel.type(&EntryFields::qrz, typed + QStringLiteral("5"));
    QCOMPARE(f.row.store(), EntryFields::Problem::None);
    // Takes another call of the same division, 19AB, to show that the division counts as worked
    // and not just the call stored.
    f.panel.type(&EntryFields::qrz, typed.left(2) + QStringLiteral("AB"));
    f.row.qrzChanged();
    QVERIFY(!f.panel.newDivision);
    // The new QSO is the last one, so the count of QSOs is also its row number.
    f.row.clickRow(f.doc.table().qsoCount());
    f.row.deleteCurrentQso();
    // Typed again because showing the stored QSO replaced the text in the panel.
    f.panel.type(&EntryFields::qrz, typed.left(2) + QStringLiteral("AB"));
    f.row.qrzChanged();
    QVERIFY(f.panel.newDivision);
}

void TestEntryRow::codesOnlyOnAnEmptyEntryRow_data()
{
    QTest::addColumn<QString>("qsa");
    QTest::addColumn<QString>("qrz");
    QTest::addColumn<int>("shownRow");
    QTest::addColumn<int>("code");
    // A code is typed as the report. It counts only while the entry row is current and the QRZ is
    // empty, so the same 41 next to 30AB1 is an ordinary report.
    QTest::newRow("41 connects") << "41" << "" << 0 << int(EntryRow::Code::Connect);
    QTest::newRow("28 operator") << "28" << "" << 0 << int(EntryRow::Code::Operator);
    QTest::newRow("56 rename") << "56" << "" << 0 << int(EntryRow::Code::Rename);
    QTest::newRow("64 empties") << "64" << "" << 0 << int(EntryRow::Code::EmptyLog);
    QTest::newRow("a report with a call typed") << "41" << "30AB1" << 0 << int(EntryRow::Code::None);
    // The QRZ is empty here too, so it is the shown row alone that keeps 64 from being taken as
    // the order to empty the log.
    QTest::newRow("a report of a QSO shown") << "64" << "" << 2 << int(EntryRow::Code::None);
    QTest::newRow("an ordinary report") << "59" << "" << 0 << int(EntryRow::Code::None);
}

void TestEntryRow::codesOnlyOnAnEmptyEntryRow()
{
    QFETCH(QString, qsa);
    QFETCH(QString, qrz);
    QFETCH(int, shownRow);
    QFETCH(int, code);
    Fixture f;
    if (shownRow)
        f.row.clickRow(shownRow);
    // Both fields are set after the click, which would otherwise put the report and call of the
    // shown QSO back over them.
    f.panel.type(&EntryFields::qsa, qsa);
    f.panel.type(&EntryFields::qrz, qrz);
    QCOMPARE(int(f.row.commandCode()), code);
}

// Runs with a QCoreApplication but without a GUI; MemoryPanel stands in for the window, so no
// widgets are needed.
QTEST_GUILESS_MAIN(TestEntryRow)
#include "tst_entryrow.moc"
