// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"
#include "../app/MainWindowFixture.h"

#include "app/Application.h"
#include "interchange/AdifCommands.h"
#include "interchange/AdifWriter.h"
#include "interchange/TFormAdif.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using C = LogTable::Column;
using Row = LogTable::Row;
using Icon = Dialogs::Icon;
using Answer = Dialogs::Answer;

// Runs the ADIF export, import and merge commands and the "Datos ADIF" dialog in a real main
// window whose message boxes and file dialogs are scripted. Every test builds its own AdifWindow,
// sets up a log or a file, queues the file names and answers, calls a command or works the form,
// and then compares table rows, labels, session flags and the recorded dialogs. The queueing has
// to come first, because a command runs to its end inside the call. Rows travel as joined strings,
// so that a whole table compares as one list. The export test also depends on the time zone that
// main sets before the application exists.
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

// Rows are spelled as their cells joined by "|"; trailing empty cells may be
// left out.
Row makeRow(const QString &joined)
{
    // Cells that the text does not reach stay empty strings, so a short spelling such as
    // "30KUX/01|30KUX004" fills two columns and leaves the others blank.
    Row row;
    const QStringList cells = joined.split(u'|');
    // The second bound drops surplus cells instead of writing past the end of the row.
    for (qsizetype i = 0; i < cells.size() && i < C::ColumnCount; ++i)
        row[size_t(i)] = cells[i];
    return row;
}

// The reverse of makeRow. Only empty cells at the end are dropped; an empty cell between filled
// ones stays as "||", so the columns after it keep their places.
QString joined(const Row &row)
{
    QStringList cells(row.begin(), row.end());
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells.join(u'|');
}

// Collects the QSO rows only. They count from 1 to qsoCount() inclusive: row 0 lies before them
// and the entry row after them, which is why three QSOs make five rows in totalRows().
QStringList tableRows(const TFormPrincipal *w)
{
    QStringList rows;
    for (int r = 1; r <= w->logTable()->qsoCount(); ++r)
        rows << joined(w->logTable()->row(r));
    return rows;
}

// Turns the icon into a word, so that a box compares as plain strings and a failed comparison can
// be read. The switch has no default label, which lets a compiler warn when an enumerator is
// added; the return after it covers any other value.
QString iconName(Icon icon)
{
    switch (icon) {
    case Icon::None: return u"none"_s;
    case Icon::Information: return u"information"_s;
    case Icon::Warning: return u"warning"_s;
    case Icon::Error: return u"error"_s;
    case Icon::Question: return u"question"_s;
    }
    return {};
}

// Every message box as caption, text and icon.
QList<QStringList> boxes(const ScriptedDialogs &dialogs)
{
    // The buttons are left out here; tests that care about them look at messages() directly.
    QList<QStringList> out;
    for (const auto &shown : dialogs.messages())
        out << QStringList{shown.caption, shown.text, iconName(shown.icon)};
    return out;
}

// Lists every recorded dialog in the order shown, file dialogs as well as message boxes, which
// lets a test prove that a command stopped before its next dialog.
QStringList kinds(const ScriptedDialogs &dialogs)
{
    QStringList out;
    for (const auto &shown : dialogs.shown)
        out << shown.kind;
    return out;
}

// QFINDTESTDATA searches the usual test data places and gives an empty string, with a warning,
// when the file is not found.
QString fixture(const QString &name)
{
    return QFINDTESTDATA(u"adif/"_s + name);
}

// Shared by two commands: the export of a log without QSOs and the import of a file without any.
const QString kNoEntries = u"El archivo ADIF no contiene ninguna entrada."_s;
// Compared letter for letter with what the program shows, so this text has to change together with
// the program's, spelling included.
const QString kForeignQuestion =
    u"Este archivo ADIF no ha sido generado con Quirvo+Dex y no es compatible con los servidores. A continuación, "
    "se procederá a la desconexión de los sevidores y, deberás de introducir el nombre del LOG y tu Indicativo para "
    "completar los datos. ¿Deseas continuar?."_s;
const QString kMergeQuestion = u"Esta función te permite unir archivos ADIF del mismo LOG.\nSi continuas incluirás "
                               "los contactos del archivo ADIF al LOG.\n¿Deseas continuar?"_s;
// One text for two refusals, a file of another program and a file of another log; mergeRefusals
// covers both.
const QString kMergeRefused =
    u"El archivo ADIF que intenta unir no ha sido creado por Quirvo+Dex o pertenece a otro LOG."_s;

// The cells are log name, operator, number, call, name, date, time, QRG, mode, signal report, QSL
// received, QSL sent and comment. The first row has accented letters and every cell filled; the
// second has an empty name, received card and comment, to show how blanks are written and read
// back.
const QStringList kSmallLog = {
    u"30KUX/01|30KUX004|001|14AT12|JOSÉ|14/03/2015|12:30|27555|SSB|59|NO|SI|AÑO NUEVO"_s,
    u"30KUX/01|30KUX004|002|1AB234||15/03/2015|00:05|27455|FM|+0||NO"_s,
};

// The rows of own_log.adi as the log keeps them: upper case, dates and
// times in the log's forms, no dot in the QRG, and the ENVIE cell that the
// second record lacks still empty.
const QStringList kOwnLogRows = {
    u"30KUX/01|30KUX004|001|14AT12|JOSÉ|14/03/2015|12:30|27555|SSB|59|NO|SI|AÑO NUEVO"_s,
    u"30KUX/01|30KUX004|002|1AB234||15/03/2015|00:05|27455|FM|+0|SI"_s,
    u"30KUX/01|30KUX004|003|30AB004|ANA|15/03/2015|01:10|27555|SSB|59|NO|NO"_s,
};

// A main window with the ADIF commands over it.
struct AdifWindow : MainWindowFixture {
    // Null until openWithAdif() has opened the window, so a test may use it only after checking
    // that call's result.
    AdifCommands *adif = nullptr;

    // Takes the place of the fixture's open() in these tests. It passes on a null window when
    // opening fails, and adif then stays null too.
    TFormPrincipal *openWithAdif()
    {
        TFormPrincipal *window = open();
        if (window)
            adif = window->adif();
        return window;
    }

    // A log shown in the window, as after opening its file.
    void showLog(const QStringList &rows, const QString &name, const QString &creator)
    {
        // The rows are built completely before the table is touched, so the table gets them in a
        // single replacement.
        std::vector<LogTable::Row> qsos;
        for (const QString &row : rows)
            qsos.push_back(makeRow(row));
        // Row 0 is handed back as it is, since replaceAll takes it along with the QSOs.
        w->logTable()->replaceAll(w->logTable()->row(0), std::move(qsos));
        w->syncViewToCurrentRow();
        // The name goes into the entry field and the session alike. Tests pass "NOMBRE LOG" to
        // mean that no log is shown, although the table holds rows.
        w->EditActivacion->setText(name);
        w->session().setLogName(name);
        w->session().setCreatorCallSign(creator);
        w->session().setQsoCount(int(rows.size()));
        w->session().setDivisionCount(u"2"_s);
        // Marks the rows as already held in a file. Without this an import would first want to
        // save them, which is what importAsksBeforeReplacing brings about by taking the flag back.
        w->session().setHasFile(true);
        w->session().setCurrentFileName(dir.filePath(u"shown.kux"_s));
        w->session().setLogActive(true);
    }

    // Fills in "Datos ADIF" as soon as it is shown and presses "Aceptar" or
    // "Cancelar".
    void answerFormAdif(const QString &name, const QString &call, bool accept)
    {
        // The command waits inside the dialog until it is closed, so the answer has to be arranged
        // beforehand: a timer runs in the dialog's own event loop and acts once the form is
        // visible.
        TFormAdif *form = adif->formAdif();
        // The form is the timer's parent. If the dialog is never shown, as with a file of this
        // program, the timer just goes on polling until the form is destroyed.
        auto *poll = new QTimer(form);
        poll->setInterval(5);
        // Capturing by value copies both strings, because the lambda runs after this function has
        // returned and its arguments may be gone.
        QObject::connect(poll, &QTimer::timeout, form, [=] {
            if (!form->isVisible())
                return;
            // Stopped before the click, so that one call answers the dialog once. The timer is
            // deleted later because this code is running inside its own timeout signal.
            poll->stop();
            poll->deleteLater();
            form->EditActivacionN->setText(name);
            form->EditActivadorN->setText(call);
            (accept ? form->ButtonAceptarN : form->ButtonCancelarN)->click();
            if (form->isVisible()) // refused: never leave the test waiting
                form->reject();
        });
        poll->start();
    }
};


} // namespace

using TestFiles::readAll;

// Qt Test finds the private slots by name and runs them in the order declared. A slot ending in
// _data fills the table for the slot of the same name, which then runs once for each row.
class TestAdifCommands : public QObject
{
    Q_OBJECT
private slots:
    void exportSmallLog();
    void exportOutcomes_data();
    void exportOutcomes();
    void exportIntoMissingFolder();
    void exportThenImportAndMerge();

    void importAsksBeforeReplacing_data();
    void importAsksBeforeReplacing();
    void importOwnFile();
    void importForeignFile();
    void foreignImportDeclined();
    void damagedFileImportsWhatWasRead_data();
    void damagedFileImportsWhatWasRead();
    void largeLogLoadsInOneReset();
    void tenMegabyteFieldIsCut();

    void formAdifKeyFilters_data();
    void formAdifKeyFilters();
    void formAdifAccept_data();
    void formAdifAccept();

    void emptyResets_data();
    void emptyResets();

    void mergeIntoShownLog();
    void mergeRefusals_data();
    void mergeRefusals();
};

// ---------------------------------------------------------------- export

void TestAdifCommands::exportSmallLog()
{
    // Checks the complete text of an exported file, header and records, together with the save
    // dialog that leads to it.
    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    f.showLog(kSmallLog, u"30KUX/01 A"_s, u"30KUX001"_s);
    const QString path = f.dir.filePath(u"small.adi"_s);
    f.dialogs.fileNames = {path};

    f.adif->exportAdif();

    // The save dialog is the first thing shown; the message that the file was created can only
    // follow it.
    const auto save = f.dialogs.shown.first();
    QCOMPARE(save.kind, u"save"_s);
    // The log name "30KUX/01 A" is offered as "30KUX_01_A": the slash, which would read as a
    // folder, and the space both become underscores.
    QCOMPARE(save.text, u"30KUX_01_A"_s);
    QCOMPARE(save.filter, u"ADI|*.adi"_s);
    QCOMPARE(save.defaultSuffix, u"adi"_s);
    QCOMPARE(boxes(f.dialogs), (QList<QStringList>{{u"Quirvo+Dex"_s, u"El archivo se ha creado correctamente."_s,
                                                    u"none"_s}}));

    const QByteArray bytes = readAll(path);
    // The file is UTF-8 without a byte order mark, so the program's own heading really is the
    // first text in it.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n"));
    // The file ends with a line break, so splitting leaves one empty string after the last record,
    // and that one is removed.
    QStringList lines = QString::fromUtf8(bytes).split(u"\r\n"_s);
    lines.removeLast();
    // The test runs in Central European time: the header has the local
    // time of the fixed clock's 10:30 UTC.
    const QStringList expected = {
        u"ADIF creado por Quirvo+Dex Ver.: 5.28.5.15.CB"_s,
        u"DE: 30KUX001"_s,
        u"FECHA: 15/12/2026 11:30 (Local)"_s,
        u"ACTIVACION: 30KUX/01 A"_s,
        u"QSO'S: 2"_s,
        u"DIVISIONES: 2"_s,
        QString(61, u'-'),
        u"<ADIF_VER:5>3.0.4"_s,
        u"<PROGRAMID:10>Quirvo+Dex"_s,
        u"<USERDEF1:8:I>30KUX001"_s,
        u"<EOH>"_s,
        u"<CONTEST_ID:8>30KUX/01 <OPERATOR:8>30KUX004 <STX_STRING:3>001 <CALL:6>14AT12 <NAME:4>JOSÉ "
        "<QSO_DATE:8>20150314 <TIME_ON:4>1230 <FREQ:6>27.555 <BAND:3>11M <MODE:3>SSB <RST_SENT:2>59 "
        "<QSL_RCVD:1>N <QSL_SENT:1>Y <COMMENT:9>AÑO NUEVO <EOR>"_s,
        u"<CONTEST_ID:8>30KUX/01 <OPERATOR:8>30KUX004 <STX_STRING:3>002 <CALL:6>1AB234 <NAME:0> "
        "<QSO_DATE:8>20150315 <TIME_ON:4>0005 <FREQ:6>27.455 <BAND:3>11M <MODE:2>FM <RST_SENT:2>+0 "
        "<QSL_RCVD:1>Y <QSL_SENT:1>N <COMMENT:0> <EOR>"_s,
    };
    // The lengths in the tags count characters, not bytes: "JOSÉ" is NAME:4 although it takes five
    // bytes in UTF-8. The cells change form on the way out: 14/03/2015 becomes 20150314, 12:30
    // becomes 1230, 27555 becomes 27.555, and SI and NO become Y and N. An empty name is still
    // written, as NAME:0, and an empty received card becomes Y. Comparing the number of lines
    // first keeps the index below in range.
    QCOMPARE(lines.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(lines[i], expected[i]);

    // Exporting changes nothing in the window.
    QCOMPARE(tableRows(w), kSmallLog);
    QVERIFY(w->session().hasFile());
}

// Each row gives the state before the export, what the user does, and what must follow. The values
// have to be streamed in the order of the columns and with their exact types.
void TestAdifCommands::exportOutcomes_data()
{
    QTest::addColumn<bool>("withQsos");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QList<QStringList>>("expectedBoxes");

    const QStringList created = {u"Quirvo+Dex"_s, u"El archivo se ha creado correctamente."_s, u"none"_s};
    const QStringList replace = {u"¡¡Advertencia!!"_s, u"El archivo ya existe.\n¿Deseas reemplazarlo?"_s,
                                 u"question"_s};

    // A file name is queued here all the same, so that only the refusal itself, and not a
    // cancelled dialog, can explain why nothing is written.
    QTest::newRow("empty log is refused before the dialog")
        << false << false << true << QList<Answer>{} << false
        << QList<QStringList>{{u"Quirvo+Dex - Información"_s, kNoEntries, u"error"_s}};
    QTest::newRow("save dialog cancelled") << true << false << false << QList<Answer>{} << false
                                           << QList<QStringList>{};
    QTest::newRow("new file") << true << false << true << QList<Answer>{} << true << QList<QStringList>{created};
    QTest::newRow("existing file kept") << true << true << true << QList<Answer>{Answer::No} << false
                                        << QList<QStringList>{replace};
    // Two boxes in this order: the question about replacing comes before writing, the confirmation
    // after it.
    QTest::newRow("existing file replaced") << true << true << true << QList<Answer>{Answer::Yes} << true
                                            << QList<QStringList>{replace, created};
}

void TestAdifCommands::exportOutcomes()
{
    QFETCH(bool, withQsos);
    QFETCH(bool, fileExists);
    QFETCH(bool, chooseFile);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, written);
    QFETCH(QList<QStringList>, expectedBoxes);

    AdifWindow f;
    QVERIFY(f.openWithAdif());
    if (withQsos)
        f.showLog(kSmallLog, u"30KUX/01"_s, u"30KUX001"_s);
    const QString path = f.dir.filePath(u"log.adi"_s);
    // The QFile lives in this block only, so the old contents are flushed and the file is closed
    // before the export looks at it.
    if (fileExists) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("viejo\r\n");
    }
    // An empty name stands for a cancelled save dialog.
    f.dialogs.fileNames = {chooseFile ? path : QString()};
    f.dialogs.answers = answers;

    f.adif->exportAdif();

    QCOMPARE(boxes(f.dialogs), expectedBoxes);
    // The save dialog appears exactly when there is something to export, whether or not it is then
    // cancelled.
    QCOMPARE(kinds(f.dialogs).contains(u"save"_s), withQsos);
    const QByteArray bytes = readAll(path);
    // Three outcomes: a new file with the program's heading, an old file left byte for byte as it
    // was, or no file at all after a refusal or a cancelled dialog.
    if (written)
        QVERIFY(bytes.startsWith("ADIF creado por Quirvo+Dex"));
    else if (fileExists)
        QCOMPARE(bytes, QByteArray("viejo\r\n"));
    else
        QVERIFY(!QFile::exists(path));
}

void TestAdifCommands::exportIntoMissingFolder()
{
    // The folder in the chosen path does not exist, so the file cannot be opened for writing.
    AdifWindow f;
    QVERIFY(f.openWithAdif());
    f.showLog(kSmallLog, u"30KUX/01"_s, u"30KUX001"_s);
    const QString path = f.dir.filePath(u"no/such/folder/log.adi"_s);
    f.dialogs.fileNames = {path};

    f.adif->exportAdif();

    const auto shown = boxes(f.dialogs);
    // Exactly one box, which also proves that no success message follows the error.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0][0], u"Quirvo+Dex"_s);
    // Only the path is looked for, spelled with the platform's separators; the rest of the wording
    // is left open.
    QVERIFY(shown[0][1].contains(QDir::toNativeSeparators(path)));
    QCOMPARE(shown[0][2], u"error"_s);
}

void TestAdifCommands::exportThenImportAndMerge()
{
    // The file lies in the folder of this first window, which stays in scope while the second one
    // reads the file twice.
    AdifWindow source;
    QVERIFY(source.openWithAdif());
    source.showLog(kSmallLog, u"30KUX/01"_s, u"30KUX001"_s);
    const QString path = source.dir.filePath(u"round.adi"_s);
    source.dialogs.fileNames = {path};
    source.adif->exportAdif();

    // A second window starts without a log, so the rows found in it later can only have come from
    // the file.
    AdifWindow target;
    TFormPrincipal *w = target.openWithAdif();
    QVERIFY(w);
    target.dialogs.fileNames = {path};
    target.adif->importAdif();
    // Only the empty QSL cell comes back different: anything but "NO" is "SI".
    const QStringList back = {kSmallLog[0], u"30KUX/01|30KUX004|002|1AB234||15/03/2015|00:05|27455|FM|+0|SI|NO"_s};
    QCOMPARE(tableRows(w), back);
    QCOMPARE(w->LabelActivador1n->text(), u"30KUX001"_s);

    // Joining the same file to the log it came from doubles every QSO.
    target.dialogs.fileNames = {path};
    // The merge accepts the file because the import has just given this window the same log name.
    // It does not look for duplicates: two shown QSOs and the same two from the file make four.
    target.adif->mergeAdif();
    QCOMPARE(tableRows(w), back + back);
    QCOMPARE(w->LabelQsosn->text(), u"4"_s);
}

// ---------------------------------------------------------------- import

void TestAdifCommands::importAsksBeforeReplacing_data()
{
    // The four rows combine whether a log counts as loaded with whether one is shown, and list the
    // dialogs expected, in order. The answer column can hold Dialogs::Answer because of the
    // Q_DECLARE_METATYPE above.
    QTest::addColumn<bool>("logLoaded");
    QTest::addColumn<bool>("logShown");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("expectedKinds");

    // A shown log without a file is saved (its save dialog) before the
    // open dialog; every dialog here is cancelled, and a cancelled save
    // keeps the log shown: the import goes no further. QSOs of no log shown
    // and in no file are offered a file first.
    QTest::newRow("nothing loaded or shown") << false << false << Answer::Yes
                                             << QStringList{u"message"_s, u"save"_s};
    QTest::newRow("loaded log, declined") << true << true << Answer::No << QStringList{u"message"_s};
    QTest::newRow("loaded log, agreed") << true << true << Answer::Yes << QStringList{u"message"_s, u"save"_s};
    QTest::newRow("shown log never loaded") << false << true << Answer::Yes << QStringList{u"save"_s};
}

void TestAdifCommands::importAsksBeforeReplacing()
{
    QFETCH(bool, logLoaded);
    QFETCH(bool, logShown);
    QFETCH(Answer, answer);
    QFETCH(QStringList, expectedKinds);

    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    // Whether a log is shown is told by its name alone; the rows are in the table in both cases.
    f.showLog(kSmallLog, logShown ? u"30KUX/01"_s : u"NOMBRE LOG"_s, u"30KUX001"_s);
    // Takes back the file that showLog() claims, so that the rows would be lost if the import went
    // on without asking.
    w->session().setHasFile(false);
    w->session().setLogLoaded(logLoaded);
    f.dialogs.answers = {answer};

    f.adif->importAdif();

    QCOMPARE(kinds(f.dialogs), expectedKinds);
    // Only a loaded log gets this question. With nothing loaded or shown the message is the offer
    // of a file, so its text is not compared here.
    if (logLoaded) {
        QCOMPARE(boxes(f.dialogs).first(),
                 (QStringList{u"Quirvo+Dex"_s,
                              u"Todos los datos contenidos en la tabla se borrarán. ¿Deseas continuar?"_s,
                              u"question"_s}));
    }
    if (expectedKinds.contains(u"open"_s)) {
        const auto open = f.dialogs.shown.last();
        QCOMPARE(open.filter, u"Adif|*.adi"_s);
        QCOMPARE(open.defaultSuffix, u"adi"_s);
    }
    // In every case the import stops before the table is replaced, so the rows are still there.
    QCOMPARE(tableRows(w).size(), kSmallLog.size());
}

void TestAdifCommands::importOwnFile()
{
    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    // Both flags start out set, so that finding them cleared below proves the import did it.
    w->session().setForeignAdifLoaded(true);
    w->session().setHasFile(true);
    // Logged in: the announcement follows the session and the log.
    w->session().setSessionOpen(true);
    w->session().setConnected(u"SI"_s);
    f.dialogs.fileNames = {fixture(u"own_log.adi"_s)};

    f.adif->importAdif();

    // A file of this program is taken without questions: no warning about its origin and no "Datos
    // ADIF".
    QCOMPARE(f.dialogs.messages().size(), 0);
    QCOMPARE(tableRows(w), kOwnLogRows);
    // The three QSOs, row 0 before them and the entry row after them.
    QCOMPARE(w->logTable()->totalRows(), 5);
    // The creator cannot come from the rows, whose operator is 30KUX004; it is the call sign in
    // the file's header.
    QCOMPARE(w->LabelActivador1n->text(), u"30KUX001"_s);
    QCOMPARE(w->LabelActn->text(), u"30KUX/01"_s);
    QCOMPARE(w->LabelQsosn->text(), u"3"_s);
    // A division is the number that opens a call sign, each counted once: 14AT12, 1AB234 and
    // 30AB004 give 14, 1 and 30, hence three.
    QCOMPARE(w->LabelDivisionesn->text(), u"3"_s);
    // The imported rows are in the table but not yet in a log file of their own.
    QVERIFY(!w->session().hasFile());
    QVERIFY(!w->session().foreignAdifLoaded());
    QVERIFY(w->ActionAnunciar->isEnabled());
    QVERIFY(w->ActionGuardarComo->isEnabled());
    QVERIFY(w->MenuOrdenarPor->isEnabled());
    QVERIFY(w->ButtonAgregar->isEnabled());
    QVERIFY(w->ButtonInicio->isEnabled());
    QVERIFY(w->ButtonFin->isEnabled());

    // The entry row is current, prepared from the last QSO.
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    QCOMPARE(w->EditActivacion->text(), u"30KUX/01"_s);
    QCOMPARE(w->EditActivador->text(), u"30KUX004"_s);
    // One more than the number of the last QSO, which is 003.
    QCOMPARE(w->EditProg->text(), u"004"_s);
    // The index has one entry for each QSO and holds the QRG in the log's form, without the dot.
    QCOMPARE(w->prgIndex().size(), size_t(3));
    QCOMPARE(w->prgIndex().front().qrg, u"27555"_s);

    // An own file does not start the QSL fill; a pass fills the empty ENVIE
    // cell, keeps the received card, and leaves nothing for another pass,
    // even when the last row needed no fill.
    QVERIFY(!w->Timer5->isActive());
    // Started by hand, so that finding it stopped afterwards shows that the pass itself ended the
    // fill.
    w->Timer5->start();
    w->Timer5Timer();
    QCOMPARE(f.cell(C::ColQslRcv, 2), u"SI"_s);
    QCOMPARE(f.cell(C::ColQslSent, 2), u"NO"_s);
    QCOMPARE(f.cell(C::ColQslRcv, 1), u"NO"_s);
    QCOMPARE(f.cell(C::ColQslSent, 1), u"SI"_s);
    QVERIFY(!w->Timer5->isActive());
}

void TestAdifCommands::importForeignFile()
{
    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    w->session().setSessionOpen(true);
    // Must be in place before the import, since a foreign file triggers the disconnection while
    // the command is running.
    QSignalSpy disconnected(w->ActionDesconectar, &QAction::triggered);
    // No answer is queued for the question about the foreign file; the scripted dialogs then let
    // the command go on.
    f.dialogs.fileNames = {fixture(u"foreign_logger.adi"_s)};
    // Typed in a loose form to see it tidied: "030KUX-01" loses its leading zero and the hyphen
    // and gets a slash after KUX, giving 30KUX/01, and "030AB-004" becomes 30AB004.
    f.answerFormAdif(u"030KUX-01"_s, u"030AB-004"_s, true);

    f.adif->importAdif();

    QCOMPARE(boxes(f.dialogs),
             (QList<QStringList>{{u"Quirvo+Dex - Información"_s, kForeignQuestion, u"information"_s}}));
    // The box has the information icon but asks a question, so its buttons are checked separately.
    QCOMPARE(f.dialogs.messages().first().buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(disconnected.count(), 1);

    // The dialog's log name on every row, numbered because the file has no
    // STX_STRING, megahertz turned into the log's kilohertz digits.
    QCOMPARE(tableRows(w),
             (QStringList{u"30KUX/01||001|14AT12|JOSÉ|01/07/2024|18:30|27555|SSB|59|NO|SI|PRIMER CONTACTO DEL DÍA"_s,
                          u"30KUX/01||002|30AB004||02/07/2024|09:05|27455|FM|+0"_s}));
    QCOMPARE(w->LabelActn->text(), u"30KUX/01"_s);
    QCOMPARE(w->LabelActivador1n->text(), u"30AB004"_s);
    QCOMPARE(w->LabelQsosn->text(), u"2"_s);
    QCOMPARE(w->LabelDivisionesn->text(), u"2"_s);
    QVERIFY(w->session().foreignAdifLoaded());
    QVERIFY(!w->session().hasFile());
    QVERIFY(w->ButtonAgregar->isEnabled());
    QVERIFY(!w->ActionAnunciar->isEnabled());
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    QCOMPARE(w->EditProg->text(), u"003"_s);
    // The form is kept and used again, so the import has to leave its fields empty for the next
    // file.
    QVERIFY(f.adif->formAdif()->EditActivacionN->text().isEmpty());
    QVERIFY(f.adif->formAdif()->EditActivadorN->text().isEmpty());

    // The fill runs after the import: its pass fills the last row and stops.
    QVERIFY(w->Timer5->isActive());
    // Calls the pass directly instead of waiting for the timer. Row 2 has neither QSL cell and
    // gets NO in both, while the SI already in row 1 stays.
    f.adif->qslFillTick();
    QCOMPARE(f.cell(C::ColQslRcv, 2), u"NO"_s);
    QCOMPARE(f.cell(C::ColQslSent, 2), u"NO"_s);
    QCOMPARE(f.cell(C::ColQslSent, 1), u"SI"_s);
    QVERIFY(!w->Timer5->isActive());
}

void TestAdifCommands::foreignImportDeclined()
{
    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    // The rows count as being in a file, so the import goes straight to the open dialog and the
    // queued No meets the question about the foreign file.
    f.showLog(kSmallLog, u"NOMBRE LOG"_s, u"OPERADOR"_s);
    w->session().setForeignAdifLoaded(true);
    w->session().setSessionOpen(true);
    QSignalSpy disconnected(w->ActionDesconectar, &QAction::triggered);
    f.dialogs.fileNames = {fixture(u"foreign_logger.adi"_s)};
    f.dialogs.answers = {Answer::No};

    f.adif->importAdif();

    // Saying No to the question leaves the table alone. Cancelling "Datos ADIF" one step later
    // empties it, as emptyResets shows.
    QCOMPARE(tableRows(w), kSmallLog);
    QVERIFY(w->session().hasFile());
    QVERIFY(!w->session().foreignAdifLoaded()); // cleared as soon as a file was read
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(!w->Timer5->isActive());
}

void TestAdifCommands::damagedFileImportsWhatWasRead_data()
{
    QTest::addColumn<QString>("command"); // "import" or "merge"
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("rows"); // the table afterwards
    QTest::addColumn<QString>("logName");  // LabelActn afterwards
    QTest::addColumn<QString>("error");    // the damage as reported

    // The header promises two QSOs although only one can be read. The counters expected below
    // follow the rows, so the promise must not reach the window.
    const QByteArray ownHeader = "ADIF creado por Quirvo+Dex Ver.: 5.28.5.15.CB\r\nDE: 30KUX001\r\n"
                                 "FECHA: 14/03/2015 09:05 (Local)\r\nACTIVACION: 30KUX/01\r\nQSO'S: 2\r\n"
                                 "DIVISIONES: 2\r\n<EOH>\r\n";
    // A complete record placed before the damaged one; it has to survive the damage after it.
    const QByteArray ownQsos = "<CONTEST_ID:8>30KUX/01 <OPERATOR:8>30KUX004 <STX_STRING:3>001 <CALL:6>14AT12 "
                               "<FREQ:6>27.555 <MODE:3>SSB <QSL_RCVD:1>N <QSL_SENT:1>N <EOR>\r\n";
    const QByteArray foreignQsos = "<CALL:6>14AT12 <FREQ:6>27.555 <MODE:3>SSB <EOR>\r\n"
                                   "<CALL:6>1AB234 <FREQ:6>27.455 <MODE:2>FM <EOR>\r\n";
    // A length that runs past the end of the file.
    const QByteArray damage = "<CALL:50>30AB <EOR>\r\n";
    // The number counts records from 1 and includes the damaged one: after one good record the
    // report names record 2, after two it names record 3.
    const QString pastTheEnd = u"El archivo ADIF está dañado: el campo CALL del registro %1 sobrepasa el final del "
                               "archivo."_s;

    QTest::newRow("own file") << u"import"_s << ownHeader + ownQsos + damage
                              << QStringList{u"30KUX/01|30KUX004|001|14AT12||||27555|SSB||NO|NO"_s} << u"30KUX/01"_s
                              << pastTheEnd.arg(2);
    // The header gives a log name, but with no QSO read the window goes back to "NOMBRE LOG".
    QTest::newRow("own file, damaged at once") << u"import"_s << ownHeader + damage << QStringList() << u"NOMBRE LOG"_s
                                               << pastTheEnd.arg(1);
    // "Datos ADIF" is accepted with the name 30KUX/02 and the call 30AB004.
    QTest::newRow("foreign file") << u"import"_s << foreignQsos + damage
                                  << QStringList{u"30KUX/02||001|14AT12||||27555|SSB"_s,
                                                 u"30KUX/02||002|1AB234||||27455|FM"_s}
                                  << u"30KUX/02"_s << pastTheEnd.arg(3);
    QTest::newRow("foreign file, damaged at once") << u"import"_s << damage << QStringList() << u"NOMBRE LOG"_s
                                                   << pastTheEnd.arg(1);
    // The shown QSO comes first and the file's follows. Both keep the number 001, since merging
    // does not renumber.
    QTest::newRow("merge") << u"merge"_s << ownHeader + ownQsos + damage
                           << QStringList{u"30KUX/01|30KUX004|001|20AB001||14/03/2015|10:00|27455|SSB|59|NO|NO"_s,
                                          u"30KUX/01|30KUX004|001|14AT12||||27555|SSB||NO|NO"_s}
                           << u"30KUX/01"_s << pastTheEnd.arg(2);
}

void TestAdifCommands::damagedFileImportsWhatWasRead()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, rows);
    QFETCH(QString, logName);
    QFETCH(QString, error);

    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    const QString path = f.dir.filePath(u"damaged.adi"_s);
    QVERIFY(TestFiles::writeAll(path, file));
    f.dialogs.fileNames = {path};
    // A merge needs a shown log with the file's name. The shown QRG has a dot here, so that its
    // removal can be seen in the old row as well as in the new one.
    if (command == u"merge"_s) {
        f.showLog({u"30KUX/01|30KUX004|001|20AB001||14/03/2015|10:00|27.455|SSB|59|NO|NO"_s}, u"30KUX/01"_s,
                  u"30KUX001"_s);
        f.adif->mergeAdif();
    } else {
        // Arranged for every import; with a file of this program the form never opens and the
        // answer goes unused.
        f.answerFormAdif(u"30KUX/02"_s, u"30AB004"_s, true);
        f.adif->importAdif();
    }

    // Searched for among all the messages, because the questions about merging or a foreign file
    // are recorded too.
    QVERIFY2(f.dialogs.messageTexts().contains(error), qPrintable(f.dialogs.messageTexts().join(u" / "_s)));
    QCOMPARE(tableRows(w), rows);
    // The window agrees with the rows it shows, as after a whole file:
    // the counter, the log name, the QRG without its dot, the entry row
    // current with the next number, and the commands of a shown log.
    QCOMPARE(w->LabelQsosn->text(), QString::number(rows.size()));
    QCOMPARE(w->LabelActn->text(), logName);
    QCOMPARE(w->prgIndex().size(), size_t(rows.size()));
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    const bool shown = !rows.isEmpty();
    QCOMPARE(w->ButtonAgregar->isEnabled(), shown);
    QCOMPARE(w->ActionGuardarComo->isEnabled(), shown);
    QCOMPARE(w->EditActivacion->text(), shown ? logName : QString());
    // The next number follows the last row's number, not the count of rows. One imported QSO
    // numbered 001 gives 002, two foreign ones give 003, and the merged table of two rows ends in
    // a second 001, so it gives 002 again. Without rows it starts at 001.
    QCOMPARE(w->EditProg->text(), shown ? u"%1"_s.arg(int(rows.size()) + (command == u"merge"_s ? 0 : 1), 3, 10, QChar(u'0'))
                                        : u"001"_s);
    // When nothing could be read, the box about a file without entries appears in addition to the
    // report of the damage.
    if (!shown) {
        QVERIFY(f.dialogs.messageTexts().contains(kNoEntries));
        QCOMPARE(w->LabelActivador1n->text(), u"OPERADOR"_s);
    }
}

void TestAdifCommands::largeLogLoadsInOneReset()
{
    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    std::vector<LogTable::Row> rows;
    const int count = 100000;
    rows.reserve(count);
    // The call signs open with i % 300 + 1, so the numbers 1 to 300 all occur and the import must
    // count 300 divisions. The QSO number is padded to three digits and simply grows beyond that:
    // 001, then 1000, up to 100000.
    for (int i = 1; i <= count; ++i)
        rows.push_back(makeRow(u"30KUX/01|30KUX004|%1|%2AB%3|ANA|14/03/2015|12:30|27.555|SSB|59|NO|SI"_s.arg(
            QString::number(i).rightJustified(3, u'0'), QString::number(i % 300 + 1), QString::number(i))));
    AdifExportHeader header;
    header.creator = u"30KUX001"_s;
    header.logName = u"30KUX/01"_s;
    const QString path = f.dir.filePath(u"large.adi"_s);
    {
        // The block closes the file, and so writes out its buffer, before the import reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(AdifWriter::write(header, rows));
    }
    // Both spies have to be attached before the import. Filling the table row by row, or
    // correcting cells once they are in it, would send these signals up to a hundred thousand
    // times; a single model reset sends neither.
    QSignalSpy changed(w->logTable(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(w->logTable(), &QAbstractItemModel::rowsInserted);
    f.dialogs.fileNames = {path};

    f.adif->importAdif();

    QCOMPARE(w->logTable()->qsoCount(), count);
    QCOMPARE(w->LabelQsosn->text(), u"100000"_s);
    QCOMPARE(w->LabelDivisionesn->text(), u"300"_s);
    // The dot is gone even from the last row although no dataChanged was sent, so the QRG must
    // have been put right before the rows entered the table.
    QCOMPARE(f.cell(C::ColQrg, count), u"27555"_s);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(inserted.count(), 0);
}

// A field of ten megabytes comes in as a full cell, not as ten million
// characters the grid lays out at every paint; one message tells the cut.
void TestAdifCommands::tenMegabyteFieldIsCut()
{
    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    std::vector<LogTable::Row> rows;
    for (int i = 1; i <= 200; ++i)
        rows.push_back(makeRow(u"30KUX/01|30KUX004|%1|14AT%2|ANA|14/03/2015|12:30|27.555|SSB|59|NO|SI|QSB"_s.arg(
            QString::number(i).rightJustified(3, u'0'), QString::number(i))));
    // Index 99 in this vector is table row 100, because QSOs count from 1 in the table; likewise
    // 149 is row 150.
    rows[99][C::ColComment] = QString(10'000'000, u'Ñ');
    rows[149][C::ColQra] = QString(10'000'000, u'W');
    AdifExportHeader header;
    header.creator = u"30KUX001"_s;
    header.logName = u"30KUX/01"_s;
    const QString path = f.dir.filePath(u"campo.adi"_s);
    QVERIFY(AdifWriter::writeFile(path, header, rows).ok);
    // "Ñ" takes two bytes in UTF-8, so the two long cells alone come to 20 and 10 million bytes.
    // This makes sure that the writer did not shorten them itself.
    QVERIFY(QFileInfo(path).size() > 30'000'000);
    f.dialogs.fileNames = {path};

    f.adif->importAdif();

    QCOMPARE(w->logTable()->qsoCount(), 200);
    // The limits count characters: 1024 for the comment and 255 for the other cells. The row after
    // this one shows that reading finds its place again behind the long value.
    QCOMPARE(f.cell(C::ColComment, 100), QString(1024, u'Ñ'));
    QCOMPARE(f.cell(C::ColQra, 150), QString(255, u'W'));
    QCOMPARE(f.cell(C::ColComment, 101), u"QSB"_s);
    // The message counts cells, not characters, and two cells were cut.
    QCOMPARE(f.dialogs.messageTexts(),
             QStringList{u"2 celdas del archivo eran más largas de lo que admiten los servidores y se han recortado "
                         "(255 caracteres; 1024 el comentario)."_s});
    QCOMPARE(f.dialogs.messages().constFirst().icon, Icon::Warning);
}

// ---------------------------------------------------------------- "Datos ADIF"

void TestAdifCommands::formAdifKeyFilters_data()
{
    // The last column counts refused characters, each of which brings its own message box: in
    // "30.k_1" the dot and the underscore are refused, and "30K1" remains.
    QTest::addColumn<bool>("nameField");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("refusals");

    QTest::newRow("name: letters, digits, slash, hyphen, space") << true << u"30kux/1-a b"_s << u"30KUX/1-A B"_s << 0;
    QTest::newRow("name: eñe") << true << u"peña"_s << u"PEÑA"_s << 0;
    QTest::newRow("name: dot and underscore refused") << true << u"30.k_1"_s << u"30K1"_s << 2;
    QTest::newRow("call: letters, digits, hyphen, space") << false << u"30ab-4 ñ"_s << u"30AB-4 Ñ"_s << 0;
    // The slash separates the two fields: a log name may have it, a call sign may not.
    QTest::newRow("call: slash refused") << false << u"30/ab"_s << u"30AB"_s << 1;
    QTest::newRow("call: dot refused") << false << u"."_s << QString() << 1;
}

void TestAdifCommands::formAdifKeyFilters()
{
    QFETCH(bool, nameField);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, refusals);

    AdifWindow f;
    QVERIFY(f.openWithAdif());
    TFormAdif *form = f.adif->formAdif();
    // Shown with show(), which returns at once; running the dialog modally would hold the test
    // here.
    form->show();
    QLineEdit *edit = nameField ? form->EditActivacionN : form->EditActivadorN;
    // Sent as key presses, because the filter works on typing; setText() would go round it.
    MainWindowFixture::type(edit, typed);

    QCOMPARE(edit->text(), shown);
    const QString refusal = nameField
        ? u"No se permite el caracter introducido.\nSolamente números, letras y caracter '/'."_s
        : u"No se permite el caracter introducido.\nSolamente números y letras."_s;
    // Also proves that accepted characters bring no message, since the rows without refusals
    // expect zero boxes.
    QCOMPARE(f.dialogs.messages().size(), refusals);
    for (const auto &box : f.dialogs.messages()) {
        QCOMPARE(box.caption, u"¡¡Error!!"_s);
        QCOMPARE(box.text, refusal);
        QCOMPARE(box.buttons, Dialogs::Buttons::Ok);
    }
    QCOMPARE(form->EditActivacionN->maxLength(), 12);
    QCOMPARE(form->EditActivadorN->maxLength(), 13);
    form->hide();
}

void TestAdifCommands::formAdifAccept_data()
{
    // A row has either a refusal text or the tidied log name and creator that accepting must
    // produce.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("creator");

    const QString noName = u"Debe de introducir un nombre de LOG."_s;
    const QString noCall = u"Debe de introducir un creador."_s;
    QTest::newRow("empty name") << QString() << u"30AB004"_s << false << noName << QString() << QString();
    QTest::newRow("empty call") << u"30KUX/01"_s << QString() << false << noCall << QString() << QString();
    // The name is checked first, so with both fields empty only its message appears.
    QTest::newRow("both empty: the name is asked for") << QString() << QString() << true << noName << QString()
                                                       << QString();
    // Only the first zero goes: "0030-KUX-01" becomes "030-KUX-01", then "030KUX01" without
    // hyphens, then "030KUX/01". In "030AB-0-04" the zeros after the letters stay, which gives
    // 30AB004.
    QTest::newRow("one leading zero and every hyphen go")
        << u"0030-KUX-01"_s << u"030AB-0-04"_s << false << QString() << u"030KUX/01"_s << u"30AB004"_s;
    QTest::newRow("KUX gets one slash") << u"KUX/12"_s << u"30AB004"_s << true << QString() << u"KUX/12"_s
                                        << u"30AB004"_s;
    // The twelve characters fill the field to its limit, and the added slash makes thirteen; the
    // result must not be shortened back to twelve.
    QTest::newRow("a slash that makes the name longer is kept")
        << u"30KUX0000001"_s << u"30AB004"_s << false << QString() << u"30KUX/0000001"_s << u"30AB004"_s;
}

void TestAdifCommands::formAdifAccept()
{
    QFETCH(QString, name);
    QFETCH(QString, call);
    QFETCH(bool, byEnter);
    QFETCH(QString, refusal);
    QFETCH(QString, logName);
    QFETCH(QString, creator);

    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    TFormAdif *form = f.adif->formAdif();
    form->show();
    form->EditActivacionN->setText(name);
    form->EditActivadorN->setText(call);
    // Return in the call sign field has to do the same as pressing "Aceptar".
    if (byEnter)
        QTest::keyClick(form->EditActivadorN, Qt::Key_Return);
    else
        QTest::mouseClick(form->ButtonAceptarN, Qt::LeftButton);

    // Pressing "Aceptar" marks the foreign file even when refused.
    QVERIFY(w->session().foreignAdifLoaded());
    // A refusal keeps the form open for correction and leaves the window's labels and the fill
    // timer as they were. Nothing below applies to it, hence the early return.
    if (!refusal.isEmpty()) {
        QCOMPARE(boxes(f.dialogs), (QList<QStringList>{{u"Quirvo+Dex"_s, refusal, u"information"_s}}));
        QVERIFY(form->isVisible());
        QCOMPARE(w->LabelActn->text(), u"NOMBRE LOG"_s);
        QCOMPARE(w->LabelActivador1n->text(), u"OPERADOR"_s);
        QVERIFY(!w->Timer5->isActive());
        form->hide();
        return;
    }
    QCOMPARE(f.dialogs.messages().size(), 0);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(w->LabelActn->text(), logName);
    QCOMPARE(w->LabelActivador1n->text(), creator);
    QCOMPARE(form->acceptedLogName(), logName);
    QCOMPARE(w->EditActivacion->text(), logName); // the field limits typing only
    QVERIFY(w->Timer5->isActive());
    // Nothing in this test lets the fill reach its own end, so the timer is stopped by hand.
    w->Timer5->stop();
}

// ---------------------------------------------------------------- resets

void TestAdifCommands::emptyResets_data()
{
    // With foreign files the signal report follows the mode chosen beforehand: +0 for ROS, 59 for
    // PSK and 599 for PSK31 and PSK63. A file without QSOs then puts the mode back to SSB but
    // leaves that report, while a cancelled "Datos ADIF" keeps the mode too. The file of this
    // program ends with SSB and 59.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("signalReport");
    QTest::addColumn<QString>("modeAfter");
    QTest::addColumn<bool>("noEntries"); // the box, and date and time emptied

    QTest::newRow("own file without QSOs")
        << u"own_empty.adi"_s << false << u"ROS"_s << u"59"_s << u"SSB"_s << true;
    QTest::newRow("foreign refused, ROS") << u"foreign_logger.adi"_s << false << u"ROS"_s << u"+0"_s << u"ROS"_s
                                          << false;
    QTest::newRow("foreign refused, typed PSK") << u"foreign_logger.adi"_s << false << u"PSK"_s << u"59"_s
                                                << u"PSK"_s << false;
    QTest::newRow("foreign refused, PSK31") << u"foreign_logger.adi"_s << false << u"PSK31"_s << u"599"_s
                                            << u"PSK31"_s << false;
    QTest::newRow("foreign without QSOs, ROS") << u"foreign_empty.adi"_s << true << u"ROS"_s << u"+0"_s << u"SSB"_s
                                               << true;
    QTest::newRow("foreign without QSOs, PSK31") << u"foreign_empty.adi"_s << true << u"PSK31"_s << u"599"_s
                                                 << u"SSB"_s << true;
    QTest::newRow("foreign without QSOs, PSK63") << u"foreign_empty.adi"_s << true << u"PSK63"_s << u"599"_s
                                                 << u"SSB"_s << true;
}

void TestAdifCommands::emptyResets()
{
    QFETCH(QString, file);
    QFETCH(bool, accept);
    QFETCH(QString, mode);
    QFETCH(QString, signalReport);
    QFETCH(QString, modeAfter);
    QFETCH(bool, noEntries);

    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    // The entry clock would write the date and time back.
    w->Timer1->stop();
    // A log shown while connected: every command of the log enabled.
    f.showLog(kSmallLog, u"30KUX/01"_s, u"30KUX004"_s);
    w->session().setLogActive(true);
    w->session().setSessionOpen(true);
    w->session().setConnected(LogSession::yes);
    // Checked first, so that finding the same commands disabled at the end proves that the import
    // switched them off.
    QVERIFY(w->ButtonAgregar->isEnabled() && w->ButtonInicio->isEnabled() && w->ButtonFin->isEnabled());
    QVERIFY(w->ActionGuardarComo->isEnabled() && w->MenuOrdenarPor->isEnabled() && w->ActionAnunciar->isEnabled());
    // Every value from here on differs from what the reset leaves behind, such as 017 against 001
    // and 27455 against 27555, so a field that was passed over would show.
    w->EditActivador->setText(u"30KUX004"_s);
    w->EditComentario->setText(u"HOLA"_s);
    w->EditQrz->setText(u"14AT12"_s);
    w->EditQra->setText(u"ANA"_s);
    w->EditProg->setText(u"017"_s);
    w->EditQrg->setText(u"27455"_s);
    w->EditFecha->setText(u"01/01/2020"_s);
    w->EditHora->setText(u"01:02"_s);
    // Emptied so that the masks expected at the end can only have been written by the reset.
    w->EditFecha->setPlaceholderText(QString());
    w->EditHora->setPlaceholderText(QString());
    w->session().setDivisionCount(u"5"_s);
    // A mode in the list is selected; one that is not there is typed into the box, as a user would
    // do.
    if (const int index = w->ComboBoxModo->findText(mode); index >= 0)
        w->ComboBoxModo->setCurrentIndex(index);
    else
        w->ComboBoxModo->setEditText(mode);
    f.dialogs.fileNames = {fixture(file)};
    // Only a foreign file opens "Datos ADIF", so only then is an answer arranged.
    if (file.startsWith(u"foreign"_s))
        f.answerFormAdif(u"30KUX/01"_s, u"30AB004"_s, accept);

    f.adif->importAdif();

    // The question about the foreign file comes before the form, and the box about missing entries
    // after it, so the order of the list matters.
    QList<QStringList> expectedBoxes;
    if (file.startsWith(u"foreign"_s))
        expectedBoxes << QStringList{u"Quirvo+Dex - Información"_s, kForeignQuestion, u"information"_s};
    if (noEntries)
        expectedBoxes << QStringList{u"Quirvo+Dex - Información"_s, kNoEntries, u"error"_s};
    QCOMPARE(boxes(f.dialogs), expectedBoxes);

    // The shown log is gone in every row, even where the user cancelled the form.
    QCOMPARE(w->logTable()->qsoCount(), 0);
    QVERIFY(!w->ButtonAgregar->isEnabled());
    QVERIFY(!w->ButtonInicio->isEnabled());
    QVERIFY(!w->ButtonFin->isEnabled());
    QVERIFY(!w->ActionGuardarComo->isEnabled());
    QVERIFY(!w->MenuOrdenarPor->isEnabled());
    QVERIFY(!w->ActionAnunciar->isEnabled());
    QVERIFY(w->EditActivacion->text().isEmpty());
    QVERIFY(w->EditActivador->text().isEmpty());
    QVERIFY(w->EditComentario->text().isEmpty());
    QVERIFY(w->EditQrz->text().isEmpty());
    QVERIFY(w->EditQra->text().isEmpty());
    QCOMPARE(w->EditProg->text(), u"001"_s);
    QCOMPARE(w->EditQrg->text(), u"27555"_s);
    QCOMPARE(w->LabelActn->text(), u"NOMBRE LOG"_s);
    QCOMPARE(w->LabelActivador1n->text(), u"OPERADOR"_s);
    QCOMPARE(w->LabelDivisionesn->text(), u"0"_s);
    QCOMPARE(w->EditFecha->placeholderText(), u"**/**/****"_s);
    QCOMPARE(w->EditHora->placeholderText(), u"**:**"_s);
    QCOMPARE(w->EditSeñal->text(), signalReport);
    QCOMPARE(w->ComboBoxModo->currentText(), modeAfter);
    // Date and time are emptied only when the file had no entries; cancelling the form leaves what
    // was typed.
    QCOMPARE(w->EditFecha->text(), noEntries ? QString() : u"01/01/2020"_s);
    QCOMPARE(w->EditHora->text(), noEntries ? QString() : u"01:02"_s);
    // Only "Aceptar" ties the program to a foreign file.
    QCOMPARE(w->session().foreignAdifLoaded(), accept);
    w->Timer5->stop();
}

// ---------------------------------------------------------------- merge

void TestAdifCommands::mergeIntoShownLog()
{
    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    // One shown QRG has a dot and the other has none, to show that the first is corrected and the
    // second left as it is.
    const QStringList shown = {u"30KUX/01|30KUX004|001|20AB001||14/03/2015|10:00|27.455|SSB|59|NO|NO"_s,
                               u"30KUX/01|30KUX004|002|21AB002||14/03/2015|10:05|27555|SSB|59|NO|NO"_s};
    f.showLog(shown, u"30KUX/01"_s, u"30KUX001"_s);
    f.dialogs.fileNames = {fixture(u"own_log.adi"_s)};

    f.adif->mergeAdif();

    QCOMPARE(boxes(f.dialogs),
             (QList<QStringList>{{u"Quirvo+Dex - Información"_s, kMergeQuestion, u"information"_s}}));
    QCOMPARE(f.dialogs.messages().first().buttons, Dialogs::Buttons::YesNo);
    // The merge question comes first, so the open dialog is the last one recorded.
    const auto open = f.dialogs.shown.last();
    QCOMPARE(open.kind, u"open"_s);
    QCOMPARE(open.filter, u"Adif|*.adi"_s);
    QCOMPARE(open.defaultSuffix, u"adi"_s);

    // The file's QSOs follow the shown ones, numbered as the file has them;
    // the dot leaves every QRG, the shown rows' too.
    QStringList expected = {u"30KUX/01|30KUX004|001|20AB001||14/03/2015|10:00|27455|SSB|59|NO|NO"_s, shown[1]};
    expected << kOwnLogRows;
    QCOMPARE(tableRows(w), expected);
    QCOMPARE(w->logTable()->totalRows(), 7);
    // The entry row itself stays blank after a merge; the next number is prepared in the entry
    // field only.
    QVERIFY(w->logTable()->row(w->logTable()->entryRow()) == Row());
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    // showLog() had set this flag. The joined table is no longer what the file holds, so the log
    // counts as unsaved.
    QVERIFY(!w->session().hasFile());
    QCOMPARE(w->LabelQsosn->text(), u"5"_s);
    // The shown calls begin with 20 and 21, the file's with 14, 1 and 30: five divisions.
    QCOMPARE(w->LabelDivisionesn->text(), u"5"_s);
    // Taken from the last row, which is 003 in the file, and not from the five QSOs now in the
    // table.
    QCOMPARE(w->EditProg->text(), u"004"_s);
    QCOMPARE(w->LabelActivador1n->text(), u"30KUX001"_s);
}

void TestAdifCommands::mergeRefusals_data()
{
    QTest::addColumn<QString>("logName");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("file"); // "" cancels the open dialog
    QTest::addColumn<QList<QStringList>>("expectedBoxes");

    const QStringList question = {u"Quirvo+Dex - Información"_s, kMergeQuestion, u"information"_s};
    const QStringList refused = {u"Quirvo+Dex - Error"_s, kMergeRefused, u"error"_s};
    // Without a log the command ends before its question, so the error is the only box.
    QTest::newRow("no log shown")
        << u"NOMBRE LOG"_s << Answer::Yes << u"own_log.adi"_s
        << QList<QStringList>{{u"Quirvo+Dex - Error"_s, u"Para unir archivos ADIF tienes que crear un LOG."_s,
                               u"error"_s}};
    QTest::newRow("declined") << u"30KUX/01"_s << Answer::No << u"own_log.adi"_s << QList<QStringList>{question};
    QTest::newRow("open dialog cancelled") << u"30KUX/01"_s << Answer::Yes << QString()
                                           << QList<QStringList>{question};
    QTest::newRow("file of another program") << u"30KUX/01"_s << Answer::Yes << u"foreign_logger.adi"_s
                                             << QList<QStringList>{question, refused};
    QTest::newRow("file of another log") << u"30KUX/02"_s << Answer::Yes << u"own_log.adi"_s
                                         << QList<QStringList>{question, refused};
    // The names are compared with case, so "30kux/01" is another log than the file's 30KUX/01.
    QTest::newRow("log name differs in case only") << u"30kux/01"_s << Answer::Yes << u"own_log.adi"_s
                                                   << QList<QStringList>{question, refused};
}

void TestAdifCommands::mergeRefusals()
{
    QFETCH(QString, logName);
    QFETCH(Answer, answer);
    QFETCH(QString, file);
    QFETCH(QList<QStringList>, expectedBoxes);

    AdifWindow f;
    TFormPrincipal *w = f.openWithAdif();
    QVERIFY(w);
    // The rows say 30KUX/01 in every case; only the name given to the window changes. A refusal
    // for 30KUX/02 therefore shows that the file is compared with the window's log name and not
    // with the cells.
    f.showLog(kSmallLog, logName, u"30KUX001"_s);
    f.dialogs.answers = {answer};
    f.dialogs.fileNames = {file.isEmpty() ? QString() : fixture(file)};

    f.adif->mergeAdif();

    QCOMPARE(boxes(f.dialogs), expectedBoxes);
    // Whatever ends the merge early, the rows, the file flag and the counter stay as they were.
    QCOMPARE(tableRows(w), kSmallLog);
    QVERIFY(w->session().hasFile());
    QCOMPARE(w->LabelQsosn->text(), u"2"_s);
}

// Written out instead of using a Qt Test macro, because the zone has to be set before anything
// asks for local time and because the tests need the program's own Application class. On the
// December day of the fixed clock this zone is one hour ahead of UTC, which turns 10:30 into the
// 11:30 of the export header.
int main(int argc, char **argv)
{
    // Central European time, so that the local time of an export differs
    // from its UTC time.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    Application app(argc, argv);
    TestAdifCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_adifcommands.moc"
