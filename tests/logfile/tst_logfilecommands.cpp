// SPDX-License-Identifier: GPL-3.0-or-later
#include "../app/MainWindowFixture.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "UnfinishedSave.h"

#include "app/Application.h"
#include "logfile/KuxFile.h"
#include "model/CellLength.h"
#include "logfile/LogFileCommands.h"
#include "logfile/TFormActivador.h"
#include "logfile/TFormNuevo.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace TestFiles;
using namespace Qt::StringLiterals;

namespace {

// First line of the error message for a failed open and for a failed save alike. The tests append
// a line break and the cause, so a change of this wording has to be made here and in the program
// together.
const QString kUnreadable = QStringLiteral("No se puede abrir, guardar o modificar el tipo de archivo seleccionado.");






} // namespace

// Drives the log file commands through a whole main window. Each test makes its own
// MainWindowFixture, queues file names and answers in its dialogs object before the action that
// asks for them, and then reads back what was shown, the session's state and the files written.
// The queues and the record of shown dialogs carry over from step to step within a test, so
// reset() is called where a count of dialogs is to start from zero.
class TestLogFileCommands : public QObject
{
    Q_OBJECT

    // A new log through "Crear Log" with a file, and n QSOs added.
    static void newLog(MainWindowFixture &f, const QString &file, int qsos, const QString &name = QStringLiteral("ISLA"),
                       const QString &call = QStringLiteral("30KUX4"))
    {
        // Fills in the dialog and calls its accept handler directly. Accepting asks for the file
        // of the new log, so the file name has to be queued before that call. An empty name acts
        // as a cancelled file dialog and leaves the log without a file. With qsos at 0 the loop
        // adds nothing, and the caller enters its own QSOs.
        TFormNuevo *d = f.w->formNuevo();
        d->show();
        d->EditActivacionN->setText(name);
        d->EditActivadorN->setText(call);
        f.dialogs.fileNames << file;
        d->ButtonAceptarNClick();
        for (int i = 1; i <= qsos; ++i)
            f.enterQso(QStringLiteral("14AT%1").arg(i));
        // Adds are written to the file on the writer's thread, so the tests that read the file
        // next need this wait first.
        f.settle();
    }

private slots:
    void knownLogIsWrittenByteForByte();
    void unreadableFilesAreRefused_data();
    void unreadableFilesAreRefused();
    void saveAsOntoExistingFile();
    void saveWithAndWithoutCurrentFile();
    void closeWaitsForTheWriter();
    void failedWriteIsReportedAndNotRecordedAsSaved();
    void failedSaveSaysWhy_data();
    void failedSaveSaysWhy();
    void openingALogRemovesItsLeftovers_data();
    void openingALogRemovesItsLeftovers();

    void newLogFilters_data();
    void newLogFilters();
    void newLogNormalisation_data();
    void newLogNormalisation();
    void refusedNewLogLeavesShownLogAlone();
    void nuevoWithAndWithoutShownLog();
    void closePaths();
    void startUpWithFileArgument();
    void damagedFileLoadsAlikeAtStartAndThroughAbrir_data();
    void damagedFileLoadsAlikeAtStartAndThroughAbrir();
    void secondLogBringsItsOwnName();
    void mergeTwoFiles();
    void openedLogHasNothingToUndo();
    void longCellsAreCutWithOneMessage_data();
    void longCellsAreCutWithOneMessage();
};

// Compares the file with bytes put together here by hand, not with what KuxFile itself would
// encode, so that a mistake shared by writing and reading cannot hide. Reading the file back into
// a second window then checks the other direction.
void TestLogFileCommands::knownLogIsWrittenByteForByte()
{
    MainWindowFixture f;
    f.open();
    newLog(f, f.path(QStringLiteral("isla.kux")), 1);
    QCOMPARE(f.w->session().currentFileName(), f.path(QStringLiteral("isla.kux")));
    QVERIFY(f.w->session().hasFile());

    const QStringList captions = {"NOMBRE LOG", "OPERADOR", "PRG.", "QRZ", "QRA", "FECHA", "HORA",
                                  "QRG", "MODO", "SEÑAL", "RECIBI", "ENVIE", "COMENTARIO"};
    // The values as stored, not as typed: newLog enters 30KUX4 and 14AT1, which are filled up to
    // 30KUX004 and 14AT001.
    const QStringList qso = {"ISLA", "30KUX004", "001", "14AT001", "", "15/12/2026", "10:30",
                             "27555", "SSB", "59", "NO", "NO", ""};
    // The file starts with two counts, 13 columns and 3 rows. The rows are the captions, the one
    // QSO and the empty entry row at the end, so a log of n QSOs has n + 2 rows.
    QByteArray expected = i32(13) + i32(3);
    // Cells are stored column after column, not row after row: the caption, the QSO's cell and the
    // empty entry cell of one column come before the caption of the next.
    for (int col = 0; col < 13; ++col)
        expected += rec(captions[col]) + rec(qso[col]) + rec(QString());
    // The divisions count includes the QSO just stored.
    expected += rec(QStringLiteral("30KUX004")) + rec(QStringLiteral("1")) + rec(QStringLiteral("ISLA"));
    QCOMPARE(readAll(f.path(QStringLiteral("isla.kux"))), expected);
    // "SEÑAL" is 5 code units, not 6 bytes.
    QVERIFY(expected.contains(QByteArray::fromHex("05000000530045")));

    // Read back into a fresh window.
    MainWindowFixture g;
    g.open();
    g.dialogs.fileNames << f.path(QStringLiteral("isla.kux"));
    g.w->logFiles()->open();
    QCOMPARE(g.w->logTable()->qsoCount(), 1);
    for (int col = 0; col < 13; ++col)
        QCOMPARE(g.cell(col, 1), qso[col]);
    QCOMPARE(g.w->LabelActn->text(), QStringLiteral("ISLA"));
    QCOMPARE(g.w->LabelActivador1n->text(), QStringLiteral("30KUX004"));
    QCOMPARE(g.w->LabelDivisionesn->text(), QStringLiteral("1"));
    // The number proposed for the next QSO follows the one read from the file: 001 is stored, so
    // 002 is offered.
    QCOMPARE(g.w->EditProg->text(), QStringLiteral("002"));
    QVERIFY(g.w->session().hasFile());
    QVERIFY(g.w->session().logLoaded());
    QVERIFY(g.w->ButtonAgregar->isEnabled());
    QVERIFY(g.w->ActionGuardarComo->isEnabled());
}

void TestLogFileCommands::unreadableFilesAreRefused_data()
{
    // Each case damages a different part of the format. rowsKept counts all rows of the table
    // after the refusal, captions and entry row included. It is 3 where the two counts at the
    // start were accepted and a later record failed, and 2, a table without QSOs, where the counts
    // themselves were refused.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("rowsKept");
    QTest::addColumn<QString>("cause"); // the line after the message
    // 13 columns of 3 rows: room for the 39 records is checked first.
    const QByteArray header = i32(13) + i32(3) + rec(QStringLiteral("NOMBRE LOG"));
    // With the caption and the "A" in front, these 37 empty records make up the 39 cells of 13
    // columns by 3 rows. The table is then complete and the file ends exactly where the creator's
    // length should follow.
    QByteArray emptyRecords;
    for (int i = 0; i < 37; ++i)
        emptyRecords += i32(0);
    // The 39 records need at least 39 x 4 = 156 bytes for their lengths. The 200 filler bytes get
    // the file past that check, so that the reading reaches the cell. Its 500 characters take 1000
    // bytes, far more than the 200 that are left.
    QTest::newRow("truncated in a cell") << header + rec(QStringLiteral("A")) + i32(500) + QByteArray(200, 'x') << 3
                                         << u"El texto de 500 caracteres de una celda sobrepasa el final del archivo."_s;
    QTest::newRow("oversized row count") << i32(13) + i32(0x7fffffff) + rec(QStringLiteral("x")) << 2
                                         << u"13 columnas de 2147483647 filas no caben en el archivo."_s;
    // The filler again keeps the size check from refusing the file first, so the negative length
    // is what is reported.
    QTest::newRow("negative text length") << header + i32(-4) + QByteArray(200, 'x') << 3
                                          << u"Longitud negativa -4 en una celda."_s;
    QTest::newRow("no trailing texts") << header + rec(QStringLiteral("A")) + emptyRecords << 3
                                       << u"El archivo termina antes de la longitud del creador."_s;
    // This file is complete, with its three cells and three closing texts. The number of columns
    // alone makes it something other than a log.
    QTest::newRow("not 13 columns") << i32(1) + i32(3) + rec(QStringLiteral("NOMBRE LOG")) + rec(QStringLiteral("A"))
                                           + rec(QString()) + rec(QStringLiteral("OP")) + rec(QStringLiteral("1"))
                                           + rec(QStringLiteral("LOG"))
                                    << 2 << u"Una tabla de 1 columnas y 3 filas no es un log."_s;
}

// Opens the damaged bytes through the menu command and checks that one message comes up and what
// state the window is left in.
void TestLogFileCommands::unreadableFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, rowsKept);
    QFETCH(QString, cause);
    MainWindowFixture f;
    f.open();
    const QString path = f.path(QStringLiteral("roto.kux"));
    writeAll(path, bytes);
    f.dialogs.fileNames << path;
    f.w->logFiles()->open();
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].caption, QStringLiteral("Error de Archivo"));
    // The message of the file format first, then the cause.
    QCOMPARE(messages[0].text, kUnreadable + u'\n' + cause);
    QCOMPARE(messages[0].buttons, Dialogs::Buttons::OkCancel);
    // The two values differ on purpose after a failed open: the session keeps the path as its
    // current file name, yet hasFile() stays false. The latter makes the next save ask for a name
    // instead of writing over the damaged file.
    QVERIFY(!f.w->session().hasFile());
    QCOMPARE(f.w->session().currentFileName(), path);
    QVERIFY(f.w->session().logLoaded());
    QCOMPARE(f.w->logTable()->totalRows(), rowsKept);
}

// Runs "Guardar Como..." twice onto the same existing file, first refusing and then accepting the
// replacement.
void TestLogFileCommands::saveAsOntoExistingFile()
{
    MainWindowFixture f;
    f.open();
    newLog(f, f.path(QStringLiteral("a.kux")), 2);
    const QString other = f.path(QStringLiteral("otro.kux"));
    // These bytes are not a log. Unchanged bytes therefore show that "No" wrote nothing, and a
    // successful load later shows that "Yes" replaced them.
    writeAll(other, "viejo");

    f.dialogs.reset();
    f.dialogs.fileNames << other;
    f.dialogs.answers << Dialogs::Answer::No;
    f.w->ActionGuardarComo->trigger();
    // messages() leaves out the file dialogs: the save dialog was shown here as well, yet the
    // count is 1.
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(f.dialogs.messages()[0].caption, QStringLiteral("¡¡Advertencia!!"));
    QCOMPARE(f.dialogs.messages()[0].text, QStringLiteral("El archivo ya existe.\n¿Deseas reemplazarlo?"));
    QCOMPARE(f.dialogs.messages()[0].icon, Dialogs::Icon::Question);
    QCOMPARE(readAll(other), QByteArray("viejo"));
    // Refusing must not move the session to the other file, or the next add would be saved there.
    QCOMPARE(f.w->session().currentFileName(), f.path(QStringLiteral("a.kux")));

    f.dialogs.fileNames << other;
    f.dialogs.answers << Dialogs::Answer::Yes;
    f.w->ActionGuardarComo->trigger();
    QVERIFY(KuxFile::load(other).ok);
    QCOMPARE(f.w->session().currentFileName(), other);
    QVERIFY(f.w->session().hasFile());
    // The save dialog proposes the log name, with the filter and suffix.
    const auto save = f.dialogs.shown.first();
    QCOMPARE(save.kind, QStringLiteral("save"));
    QCOMPARE(save.text, QStringLiteral("ISLA"));
    QCOMPARE(save.filter, QStringLiteral("KUX|*.kux"));
    QCOMPARE(save.defaultSuffix, QStringLiteral("kux"));
}

// Covers three states of the session: a current file, a missing file name, and a log marked as
// having no file.
void TestLogFileCommands::saveWithAndWithoutCurrentFile()
{
    MainWindowFixture f;
    f.open();
    newLog(f, f.path(QStringLiteral("a.kux")), 1);
    f.dialogs.reset();
    f.enterQso(QStringLiteral("14AT9")); // every add saves without asking
    f.settle();
    QVERIFY(f.dialogs.shown.isEmpty());
    // Four rows are the captions, the two QSOs and the entry row.
    QCOMPARE(KuxFile::load(f.path(QStringLiteral("a.kux"))).rows, 4);

    // Only the name is cleared and hasFile() is left as it was, so this shows that an empty name
    // alone is enough for "Guardar" to ask for a file.
    f.w->session().setCurrentFileName(QString());
    f.dialogs.fileNames << f.path(QStringLiteral("b.kux"));
    f.w->ActionGuardar->trigger();
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("save"));
    QCOMPARE(f.w->session().currentFileName(), f.path(QStringLiteral("b.kux")));
    QVERIFY(KuxFile::load(f.path(QStringLiteral("b.kux"))).ok);

    // A log without a file asks for one on the next add; cancelling keeps it unsaved.
    f.w->session().setHasFile(false);
    f.dialogs.reset();
    // No file name is queued since the reset, so the save dialog that the add brings up ends as
    // cancelled.
    f.enterQso(QStringLiteral("14AT10"));
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("save"));
    QVERIFY(!f.w->session().hasFile());
}

void TestLogFileCommands::closeWaitsForTheWriter()
{
    // QSOs stored one after another are written on the writer's thread; the
    // close right after them leaves every one in the file.
    MainWindowFixture f;
    f.open();
    const QString file = f.path(QStringLiteral("a.kux"));
    newLog(f, file, 0);
    // Unlike newLog there is no settle() after the adds, so writes may still be under way when the
    // window is closed.
    for (int i = 1; i <= 30; ++i)
        f.enterQso(QStringLiteral("14AT%1").arg(i));
    f.w->close();
    QVERIFY(!f.w->isVisible());
    const KuxTableContents saved = KuxFile::toTable(KuxFile::load(file));
    // Here qsos holds the QSOs alone, without the captions and the entry row, and its rows count
    // from 0: row 29 is the thirtieth QSO.
    QCOMPARE(saved.qsos.size(), 30);
    QCOMPARE(saved.qsos.text(LogTable::ColQrz, 29), QStringLiteral("14AT30"));
}

// Looks at two failures: a new file that cannot be made, which leaves the session with its old
// file, and a current file that can no longer be written, which leaves the session without one.
void TestLogFileCommands::failedWriteIsReportedAndNotRecordedAsSaved()
{
    MainWindowFixture f;
    f.open();
    newLog(f, f.path(QStringLiteral("a.kux")), 1);
    // Kept to show further down that the failed saves did not touch the bytes already on disk.
    const QByteArray before = readAll(f.path(QStringLiteral("a.kux")));

    // "Guardar Como..." into a folder that does not exist.
    f.dialogs.reset();
    f.dialogs.fileNames << f.path(QStringLiteral("no/existe.kux"));
    f.w->ActionGuardarComo->trigger();
    QCOMPARE(f.dialogs.messageTexts(), QStringList{kUnreadable + QStringLiteral("\nEl archivo o la carpeta no existe.")});
    QCOMPARE(f.dialogs.messages()[0].caption, QStringLiteral("Error de Archivo"));
    // The failed attempt must leave the session on a.kux. Had the new name been taken over before
    // the write succeeded, later adds would go to a file that cannot be written.
    QCOMPARE(f.w->session().currentFileName(), f.path(QStringLiteral("a.kux")));
    QVERIFY(f.w->session().hasFile());

    // The current file turns unwritable (here: replaced by a folder): the
    // add reports it, the old log stays, and the next save asks for a file.
    QFile::rename(f.path(QStringLiteral("a.kux")), f.path(QStringLiteral("a.bak")));
    // A folder now stands where the log was, so the next write to that name has to fail, while the
    // real log lives on as a.bak.
    QDir(f.dir.path()).mkdir(QStringLiteral("a.kux"));
    f.dialogs.reset();
    f.enterQso(QStringLiteral("14AT2"));
    f.settle();
    QCOMPARE(f.dialogs.messageTexts(), QStringList{kUnreadable + QStringLiteral("\nNo es un archivo normal.")});
    // After the failure the session no longer counts as having a file. That is why the next add
    // brings up the save dialog, which takes c.kux from the queue.
    QVERIFY(!f.w->session().hasFile());
    QCOMPARE(readAll(f.path(QStringLiteral("a.bak"))), before);
    f.dialogs.reset();
    f.dialogs.fileNames << f.path(QStringLiteral("c.kux"));
    f.enterQso(QStringLiteral("14AT3"));
    f.settle();
    QVERIFY(f.w->session().hasFile());
    // Five rows are the captions, three QSOs and the entry row. The QSO 14AT2, whose own write
    // failed, stayed in the table and reaches the disk with this save.
    QCOMPARE(KuxFile::load(f.path(QStringLiteral("c.kux"))).rows, 5);
}

void TestLogFileCommands::failedSaveSaysWhy_data()
{
    QTest::addColumn<QString>("name"); // of the file chosen in the save dialog
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("cause");

    // The full disk is imitated with a limit on the file size, so the expected cause speaks of the
    // size and not of free space.
    QTest::newRow("disk full") << u"isla.kux"_s << true << u"El archivo supera el tamaño máximo permitido."_s;
    QTest::newRow("folder missing") << u"no/isla.kux"_s << false << u"El archivo o la carpeta no existe."_s;
    QTest::newRow("a folder of that name") << u"carpeta"_s << false << u"No es un archivo normal."_s;
    // The name is 304 characters long with its extension, beyond the 255 bytes that common file
    // systems allow for one name.
    QTest::newRow("name too long") << QString(300, u'a') + u".kux"_s << false
                                   << u"El nombre del archivo es demasiado largo."_s;
}

void TestLogFileCommands::failedSaveSaysWhy()
{
    QFETCH(QString, name);
    QFETCH(bool, diskFull);
    QFETCH(QString, cause);

    MainWindowFixture f;
    f.open();
    QVERIFY(QDir(f.dir.path()).mkdir(u"carpeta"_s));
    // An empty file name leaves the new log without a file. Its two adds ask for one as well, and
    // the reset below drops those dialogs from the record.
    newLog(f, QString(), 2);
    f.dialogs.reset();
    f.dialogs.fileNames << f.path(name);
    {
        // The optional keeps the limit, where there is one, alive just for this block. It must be
        // gone before the test goes on to anything else that may write a file.
        std::optional<FileSizeLimit> full;
        if (diskFull) {
            full.emplace(0);
            QVERIFY(full->ok());
        }
        f.w->ActionGuardarComo->trigger();
    }
    // The exports name the cause of a failed write; so does the log. (A
    // folder of the chosen name is first offered for replacing.)
    const auto messages = f.dialogs.messages();
    // The folder case shows the replace question before the error, so it counts two messages. The
    // others fail with the error alone, and last() picks the error in both situations.
    QCOMPARE(messages.size(), name == u"carpeta"_s ? 2 : 1);
    QCOMPARE(messages.last().caption, u"Error de Archivo"_s);
    QCOMPARE(messages.last().text, kUnreadable + u'\n' + cause);
    // A failed save costs nothing in memory: the log still has its QSOs and still counts as having
    // no file.
    QVERIFY(!f.w->session().hasFile());
    QCOMPARE(f.w->logTable()->qsoCount(), 2);
}

void TestLogFileCommands::openingALogRemovesItsLeftovers_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::newRow("Abrir...") << false;
    QTest::newRow("named at start") << true;
}

// Makes a log and two leftovers in the writer's folder, then opens the log from a second window,
// either by the menu or by the file argument.
void TestLogFileCommands::openingALogRemovesItsLeftovers()
{
    QFETCH(bool, atStart);

    // Saves of this log and of another one in the folder were killed long
    // ago; only this log's temporary file goes when it is opened.
    MainWindowFixture writer;
    writer.open();
    const QString path = writer.path(u"isla.kux"_s);
    newLog(writer, path, 2);
    // The result is the name of the temporary file within the folder, so it needs writer.path()
    // before use. An empty name means that no leftover was made, and the checks at the end would
    // then prove nothing.
    const QString own = UnfinishedSave::killed(path);
    const QString other = UnfinishedSave::killed(writer.path(u"otra.kux"_s));
    QVERIFY(!own.isEmpty() && !other.isEmpty());
    QVERIFY(UnfinishedSave::age(writer.path(own), 3600));
    QVERIFY(UnfinishedSave::age(writer.path(other), 3600));

    MainWindowFixture f;
    if (atStart) {
        f.open(path);
        // A file named at start is loaded after open() has returned, so the test has to wait for
        // the session to have its file.
        MainWindowFixture::waitUntil([&] { return f.w->session().hasFile(); });
    } else {
        f.open();
        f.dialogs.fileNames << path;
        f.w->logFiles()->open();
    }
    QCOMPARE(f.w->logTable()->qsoCount(), 2);
    // Both leftovers lie in the folder of the writer fixture, not in that of f, and so the paths
    // are built with writer.
    QVERIFY(!QFileInfo::exists(writer.path(own)));
    QVERIFY(QFileInfo::exists(writer.path(other)));
}

// The field column holds the object name by which the test finds the line edit. Each typed
// character is tried after two letters that are accepted.
void TestLogFileCommands::newLogFilters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // "" = taken
    const QString nameMsg = QStringLiteral("No se permite el caracter introducido.\n"
                                           "Solamente números, letras sin espacios y caracter '/'.");
    const QString callMsg = QStringLiteral("No se permite el caracter introducido.\nSolamente números y letras sin espacios.");
    QTest::newRow("name space") << "EditActivacionN" << " " << "";
    QTest::newRow("name slash") << "EditActivacionN" << "/" << "";
    QTest::newRow("name dot") << "EditActivacionN" << "." << nameMsg;
    // The field takes the dash as typed. It is removed when the dialog is accepted, which
    // newLogNormalisation checks.
    QTest::newRow("call dash") << "EditActivadorN" << "-" << "";
    QTest::newRow("call slash") << "EditActivadorN" << "/" << callMsg;
    QTest::newRow("call space") << "EditActivadorN" << " " << callMsg;
}

void TestLogFileCommands::newLogFilters()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    MainWindowFixture f;
    f.open();
    TFormNuevo *d = f.w->formNuevo();
    d->show();
    auto *edit = d->findChild<QLineEdit *>(field);
    // Real key clicks are needed here, since the filter works on typing and setText() would send
    // no key events. The two letters also show that input turns into capitals: "ab" becomes "AB".
    QTest::keyClicks(edit, QStringLiteral("ab") + typed);
    if (message.isEmpty()) {
        QCOMPARE(edit->text(), QStringLiteral("AB") + typed);
        QVERIFY(f.dialogs.shown.isEmpty());
    } else {
        // The refused character is missing from the text, and the letters typed before it stay.
        QCOMPARE(edit->text(), QStringLiteral("AB"));
        QCOMPARE(f.dialogs.messageTexts(), QStringList{message});
        QCOMPARE(f.dialogs.messages()[0].caption, QStringLiteral("¡¡Error!!"));
        QCOMPARE(f.dialogs.messages()[0].icon, Dialogs::Icon::None);
    }
    d->hide();
}

// Each row goes from what is typed to three results: the name of the log, the creator's call, and
// the file name proposed in the save dialog.
void TestLogFileCommands::newLogNormalisation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("proposed");
    // The dashes are taken out first, 30-KUX-4 to 30KUX4, and the number at the end is then filled
    // up to three digits, giving 30KUX004.
    QTest::newRow("dashes go") << "30KUX" << "30-KUX-4" << "30KUX" << "30KUX004" << "30KUX";
    QTest::newRow("leading zero") << "X" << "030KUX004" << "X" << "30KUX004" << "X";
    // The 0 at the start of the name goes, which leaves "/1 TEST". The slash and the space stay in
    // the log's name but become underscores in the proposed file name, "_1_TEST". In the call, 23
    // becomes 023.
    QTest::newRow("slash and space stay") << "0/1 TEST" << "1AB23" << "/1 TEST" << "1AB023" << "_1_TEST";
    QTest::newRow("ends in a letter") << "X" << "30AB" << "X" << "3AB" << "X";
    // This call has 13 characters and is left as typed: the 4 at its end is not filled up to 004.
    QTest::newRow("long call as typed") << "X" << "30ABCDEFGHIJ4" << "X" << "30ABCDEFGHIJ4" << "X";
}

void TestLogFileCommands::newLogNormalisation()
{
    QFETCH(QString, name);
    QFETCH(QString, call);
    QFETCH(QString, logName);
    QFETCH(QString, creator);
    QFETCH(QString, proposed);
    MainWindowFixture f;
    f.open();
    newLog(f, QString(), 0, name, call);
    QCOMPARE(f.w->LabelActn->text(), logName);
    QCOMPARE(f.w->EditActivacion->text(), logName);
    QCOMPARE(f.w->EditActivador->text(), creator);
    QCOMPARE(f.w->LabelActivador1n->text(), creator);
    // The save dialog is the last one shown, as newLog adds no QSO here and nothing else asks
    // afterwards.
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("save"));
    QCOMPARE(f.dialogs.shown.last().text, proposed);
    // Cancelled file dialog: the new log has no file.
    QVERIFY(!f.w->session().hasFile());
    QVERIFY(f.w->session().currentFileName().isEmpty());
    QVERIFY(f.w->session().logLoaded());
    QVERIFY(!f.w->formNuevo()->isVisible());
    QVERIFY(f.w->MenuOrdenarPor->isEnabled());
    QVERIFY(f.w->ButtonAgregar->isEnabled());
    QCOMPARE(f.w->session().uploadMode(), QStringLiteral("1"));
}

// Tries three incomplete entries in the dialog while a saved log is shown. None of them may touch
// the table, the session or the file.
void TestLogFileCommands::refusedNewLogLeavesShownLogAlone()
{
    MainWindowFixture f;
    f.open();
    const QString first = f.path(QStringLiteral("primero.kux"));
    newLog(f, first, 3);
    const QByteArray saved = readAll(first);

    TFormNuevo *d = f.w->formNuevo();
    d->show();
    f.dialogs.reset();
    d->EditActivacionN->clear();
    d->EditActivadorN->setText(QStringLiteral("30KUX4"));
    d->ButtonAceptarNClick();
    QCOMPARE(f.dialogs.messageTexts(), QStringList{"Debe de introducir un nombre de Activación."});
    QCOMPARE(f.dialogs.messages()[0].icon, Dialogs::Icon::Information);
    // A name of just "0" is refused with the same message as an empty one. The call is empty at
    // this point too, so this step also shows that the name is checked before the call.
    d->EditActivacionN->setText(QStringLiteral("0"));
    d->EditActivadorN->clear();
    d->ButtonAceptarNClick();
    d->EditActivacionN->setText(QStringLiteral("ISLA"));
    d->ButtonAceptarNClick();
    QCOMPARE(f.dialogs.messageTexts(),
             (QStringList{"Debe de introducir un nombre de Activación.", "Debe de introducir un nombre de Activación.",
                          "Debe de introducir un nombre de Activador."}));
    // A refusal keeps the dialog open so that the entry can be corrected. It takes the Cancel
    // below to end it.
    QVERIFY(d->isVisible());
    d->ButtonCancelarNClick();

    // The shown log and its file are as they were; the next QSO joins them.
    QCOMPARE(f.w->logTable()->qsoCount(), 3);
    QCOMPARE(f.w->session().currentFileName(), first);
    QVERIFY(f.w->session().hasFile());
    QCOMPARE(readAll(first), saved);
    f.enterQso(QStringLiteral("14AT4"));
    f.settle();
    // Six rows are the captions, the three old QSOs, the one just added and the entry row: the add
    // went into the first log's file.
    QCOMPARE(KuxFile::load(first).rows, 6);
}

// Follows "Nuevo" through its three courses: no QSO in the table, QSOs to be saved first, and the
// question answered with "No".
void TestLogFileCommands::nuevoWithAndWithoutShownLog()
{
    MainWindowFixture f;
    f.open();
    // Empty table: the dialog at once, no question.
    f.w->session().setLogLoaded(true);
    // The Cancel is arranged before the click, so that it is ready when the dialog comes up.
    whenShown(f.w->formNuevo(), [&f] { f.w->formNuevo()->ButtonCancelarNClick(); });
    f.w->ActionNuevoClick();
    QVERIFY(f.dialogs.shown.isEmpty());

    // A shown log without a file, not connected: question, sort by PRG, save dialog, then the dialog.
    newLog(f, QString(), 0);
    // The PRGs are entered in falling order, 005 and then 002, so that 002 in the first row can
    // only come from a sort.
    f.w->EditProg->setText(QStringLiteral("005"));
    f.enterQso(QStringLiteral("14AT5"));
    f.w->EditProg->setText(QStringLiteral("002"));
    f.enterQso(QStringLiteral("14AT2"));
    f.dialogs.reset();
    f.dialogs.answers << Dialogs::Answer::Yes;
    f.dialogs.fileNames << f.path(QStringLiteral("antes.kux"));
    bool sortedWhenShown = false;
    whenShown(f.w->formNuevo(), [&] {
        // The order is read while the dialog is up, which shows that the sort came before it. Row
        // 1 is the first QSO, since row 0 holds the captions.
        sortedWhenShown = f.cell(LogTable::ColPrg, 1) == QLatin1String("002");
        f.w->formNuevo()->ButtonCancelarNClick();
    });
    f.w->ActionNuevoClick();
    QCOMPARE(f.dialogs.shown.size(), 2);
    QCOMPARE(f.dialogs.shown[0].text,
             QStringLiteral("Todos los datos contenidos en la tabla se borrarán. ¿Deseas continuar?"));
    QCOMPARE(f.dialogs.shown[1].kind, QStringLiteral("save"));
    QVERIFY(sortedWhenShown);
    // The file has the sorted order as well, so the sort also came before the save.
    QCOMPARE(KuxFile::load(f.path(QStringLiteral("antes.kux"))).cell(LogTable::ColPrg, 1), QStringLiteral("002"));

    // "No" to the question: nothing happens.
    f.dialogs.reset();
    f.dialogs.answers << Dialogs::Answer::No;
    f.w->ActionNuevoClick();
    // The single dialog is the question itself: after "No" there is neither a save dialog nor a
    // message.
    QCOMPARE(f.dialogs.shown.size(), 1);
}

// Each block closes a window of its own, since an accepted close ends the use of that window.
void TestLogFileCommands::closePaths()
{
    {   // Connected with unsent changes, "No": no upload and no further
        // question; the log is saved all the same.
        MainWindowFixture f;
        f.open();
        newLog(f, f.path(QStringLiteral("a.kux")), 1);
        // The cell is changed in the table directly and not through an add, so no save follows
        // from it. The text can reach the file only through the close below.
        f.w->logTable()->setCell(LogTable::ColQra, 1, QStringLiteral("SIN GUARDAR"));
        f.w->session().setConnected(QStringLiteral("SI"));
        f.dialogs.reset();
        f.dialogs.answers << Dialogs::Answer::No;
        QVERIFY(f.w->close());
        QCOMPARE(f.dialogs.messageTexts(),
                 QStringList{"No has subido los cambios al servidor. ¿Deseas subirlos ahora?"});
        QCOMPARE(KuxFile::load(f.path(QStringLiteral("a.kux"))).cell(LogTable::ColQra, 1),
                 QStringLiteral("SIN GUARDAR"));
    }
    {   // QSOs shown: the question; No keeps the window, Yes sorts by PRG and saves.
        MainWindowFixture f;
        f.open();
        newLog(f, f.path(QStringLiteral("a.kux")), 0);
        f.w->EditProg->setText(QStringLiteral("009"));
        f.enterQso(QStringLiteral("14AT9"));
        f.w->EditProg->setText(QStringLiteral("001"));
        f.enterQso(QStringLiteral("14AT1"));
        f.dialogs.reset();
        f.dialogs.answers << Dialogs::Answer::No;
        // close() gives false when the window refuses to close, so the same window can be closed
        // again below with the other answer.
        QVERIFY(!f.w->close());
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.dialogs.messageTexts(), QStringList{"¿Quieres cerrar Quirvo+Dex?"});
        f.dialogs.answers << Dialogs::Answer::Yes;
        QVERIFY(f.w->close());
        const KuxReadResult r = KuxFile::load(f.path(QStringLiteral("a.kux")));
        // The QSOs were entered as 009 and 001. Finding 001 first in the file shows that the close
        // sorted before it saved.
        QCOMPARE(r.cell(LogTable::ColPrg, 1), QStringLiteral("001"));
        QCOMPARE(r.cell(LogTable::ColPrg, 2), QStringLiteral("009"));
    }
    {   // No QSO: Yes ends without saving.
        MainWindowFixture f;
        f.open();
        f.dialogs.answers << Dialogs::Answer::Yes;
        QVERIFY(f.w->close());
        // A single dialog means that the question came up and no save dialog did, although this
        // window never had a file.
        QCOMPARE(f.dialogs.shown.size(), 1);
        QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("¿Quieres cerrar Quirvo+Dex?"));
    }
}

// Writes a log with its PRGs out of order and names it as the argument of a second window, which
// must sort it and be ready for the next QSO without showing a dialog.
void TestLogFileCommands::startUpWithFileArgument()
{
    MainWindowFixture writer;
    writer.open();
    newLog(writer, writer.path(QStringLiteral("arg.kux")), 0);
    for (const char *prg : {"003", "001", "002"}) {
        writer.w->EditProg->setText(QString::fromLatin1(prg));
        writer.enterQso(QStringLiteral("14AT%1").arg(QString::fromLatin1(prg)));
    }

    MainWindowFixture f;
    f.open(writer.path(QStringLiteral("arg.kux")));
    // The argument is read after open() has returned, and hasFile() turning true tells that the
    // load succeeded.
    MainWindowFixture::waitUntil([&] { return f.w->session().hasFile(); });
    QCOMPARE(f.w->session().currentFileName(), writer.path(QStringLiteral("arg.kux")));
    QCOMPARE(f.cell(LogTable::ColPrg, 1), QStringLiteral("001"));
    QCOMPARE(f.cell(LogTable::ColPrg, 3), QStringLiteral("003"));
    // The selection stands on the empty entry row after the last QSO, and the proposed number is
    // one above the highest PRG, 003.
    QCOMPARE(f.w->currentRow(), f.w->logTable()->entryRow());
    QCOMPARE(f.w->EditProg->text(), QStringLiteral("004"));
    QVERIFY(f.w->Timer1->isActive());
    // Here the start differs from "Abrir...": after opening through the menu logLoaded() is true,
    // as knownLogIsWrittenByteForByte checks, while after a file argument it stays false.
    QVERIFY(!f.w->session().logLoaded());
    QVERIFY(f.w->MenuOrdenarPor->isEnabled());
    QCOMPARE(f.w->LabelActn->text(), QStringLiteral("ISLA"));
    QVERIFY(f.dialogs.shown.isEmpty());

}

void TestLogFileCommands::damagedFileLoadsAlikeAtStartAndThroughAbrir_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<int>("qsos");

    // A log of two QSOs whose last record (the log name) is cut short.
    QByteArray cut = i32(13) + i32(4);
    // Four rows for each column: the caption, the cells of QSO A and QSO B, and the empty entry
    // cell. The letters and column numbers make a cell that lands in the wrong place show up.
    for (int col = 0; col < 13; ++col)
        cut += rec(LogTable::defaultCaptions()[size_t(col)]) + rec(u"A%1"_s.arg(col)) + rec(u"B%1"_s.arg(col)) + rec(QString());
    // The log name claims 40 characters and 4 follow. All cells come before it and are complete,
    // so both QSOs are kept although the file is refused.
    cut += rec(u"30KUX004"_s) + rec(u"1"_s) + i32(40) + rawText(u"ISLA"_s);
    QTest::newRow("log name cut short") << cut << 2;
    // Two bytes are too few for even the first of the two counts, which takes four.
    QTest::newRow("two bytes") << QByteArray("xx") << 0;
    QTest::newRow("no such file") << QByteArray() << 0;
}

// Loads one damaged or absent file by both routes and compares the two windows with each other as
// well as with the expected count.
void TestLogFileCommands::damagedFileLoadsAlikeAtStartAndThroughAbrir()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, qsos);

    MainWindowFixture menu;
    const QString path = menu.path(u"roto.kux"_s);
    // Empty bytes stand for an absent file, so nothing is written and the path leads nowhere.
    if (!bytes.isEmpty())
        QVERIFY(writeAll(path, bytes));
    menu.open();
    menu.dialogs.fileNames << path;
    menu.w->logFiles()->open();

    // Named at start, the same file gives the same message and the same
    // rows, and the program stays open.
    MainWindowFixture start;
    // The path lies in the folder of the menu fixture, so both windows read the very same file.
    start.open(path);
    MainWindowFixture::waitUntil([&] { return !start.dialogs.shown.isEmpty(); });
    // Waits a little longer than the first message takes, so that a second message or a closing
    // window would be noticed by the checks below.
    QTest::qWait(50);
    QVERIFY(start.w->isVisible());
    const auto messages = start.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].caption, u"Error de Archivo"_s);
    QVERIFY2(messages[0].text.startsWith(kUnreadable + u'\n'), qPrintable(messages[0].text));
    // value(0) gives an empty message if the menu route showed none. The comparison then fails in
    // the ordinary way instead of reading past the end of the list.
    QCOMPARE(messages[0].text, menu.dialogs.messages().value(0).text);
    QCOMPARE(start.w->logTable()->qsoCount(), qsos);
    QCOMPARE(menu.w->logTable()->qsoCount(), qsos);
    for (int row = 1; row <= qsos; ++row) {
        for (int col = 0; col < 13; ++col)
            QCOMPARE(start.cell(col, row), menu.cell(col, row));
    }
    // As after "Abrir...", the next save asks for a name instead of writing
    // over the damaged file.
    QVERIFY(!start.w->session().hasFile());
    QCOMPARE(start.w->session().currentFileName(), path);
    QCOMPARE(start.w->EditProg->text(), menu.w->EditProg->text());
}

// Makes two logs in one window and opens the first again. The name in the cells, in the edit field
// and in the label must all change back from DOS to UNO.
void TestLogFileCommands::secondLogBringsItsOwnName()
{
    MainWindowFixture f;
    f.open();
    newLog(f, f.path(QStringLiteral("uno.kux")), 1, QStringLiteral("UNO"));
    newLog(f, f.path(QStringLiteral("dos.kux")), 1, QStringLiteral("DOS"));
    f.dialogs.reset();
    f.dialogs.answers << Dialogs::Answer::Yes;
    f.dialogs.fileNames << f.path(QStringLiteral("uno.kux"));
    f.w->logFiles()->open();
    QCOMPARE(f.cell(LogTable::ColLogName, 1), QStringLiteral("UNO"));
    QCOMPARE(f.w->EditActivacion->text(), QStringLiteral("UNO"));
    QCOMPARE(f.w->LabelActn->text(), QStringLiteral("UNO"));
    QVERIFY(f.w->session().hasFile());
}

// Joins a file of five QSOs with one of three, then takes the second file back and puts it in
// again.
void TestLogFileCommands::mergeTwoFiles()
{
    MainWindowFixture f;
    f.open();
    // The operator of the first file, 30BB1, sorts after that of the second, 30AA1. The QSOs added
    // last must therefore end up on top, which a plain append would not give.
    newLog(f, f.path(QStringLiteral("a.kux")), 0, QStringLiteral("A"), QStringLiteral("30BB1"));
    for (int i = 1; i <= 5; ++i)
        f.enterQso(QStringLiteral("14AT%1").arg(i));
    newLog(f, f.path(QStringLiteral("b.kux")), 0, QStringLiteral("B"), QStringLiteral("30AA1"));
    for (int i = 1; i <= 3; ++i)
        f.enterQso(QStringLiteral("19XY%1").arg(i));

    MainWindowFixture m;
    m.open();
    // First file: the question, the file, then the operator dialog.
    m.dialogs.answers << Dialogs::Answer::Yes;
    // The first name answers the choice of the file to join and the second the save dialog for the
    // result.
    m.dialogs.fileNames << f.path(QStringLiteral("a.kux")) << f.path(QStringLiteral("joined.kux"));
    TFormActivador *op = m.w->formActivador();
    whenShown(op, [&] {
        // The word ACTIVADOR is not taken as a call and brings up the error message. The dialog
        // stays open, so the second entry can be made in the same visit.
        op->Edit1->setText(QStringLiteral("ACTIVADOR"));
        op->Button1Click();
        op->Edit1->setText(QStringLiteral("30JOIN1"));
        op->Button1Click();
    });
    m.w->logFiles()->merge();
    QCOMPARE(m.dialogs.messages()[0].caption, QStringLiteral("Quirvo+Dex - Información"));
    QVERIFY(m.dialogs.messages()[1].text == QStringLiteral("Tienes que introducir tu Indicativo de Operador."));
    QCOMPARE(m.dialogs.messages()[1].caption, QStringLiteral("Error"));
    // The operator's call is kept as typed here: 30JOIN1 is not filled up to 30JOIN001, unlike the
    // call of a new log.
    QCOMPARE(m.w->LabelActivador1n->text(), QStringLiteral("30JOIN1"));
    QCOMPARE(m.w->session().currentFileName(), f.path(QStringLiteral("joined.kux")));
    QCOMPARE(m.w->EditSeñal->text(), QStringLiteral("59"));
    QCOMPARE(m.w->logTable()->qsoCount(), 5);

    // Added file: no question; rows appended, header dropped, sorted by operator.
    m.dialogs.reset();
    m.dialogs.fileNames << f.path(QStringLiteral("b.kux"));
    m.w->logFiles()->merge();
    QCOMPARE(m.dialogs.shown.size(), 1);
    QCOMPARE(m.w->logTable()->qsoCount(), 8);
    QCOMPARE(m.w->LabelQsosn->text(), QStringLiteral("8"));
    QStringList ops;
    for (int row = 1; row <= 8; ++row)
        ops << m.cell(LogTable::ColOperator, row);
    // Three QSOs of 30AA001 from the second file come before the five of 30BB001 from the first.
    // Eight rows also show that the captions of the added file did not come in as a QSO.
    QCOMPARE(ops, (QStringList{"30AA001", "30AA001", "30AA001", "30BB001", "30BB001", "30BB001", "30BB001", "30BB001"}));
    QCOMPARE(m.cell(LogTable::ColPrg, 1), QStringLiteral("001"));
    // The entry row must be empty and still the last one after the append and the sort, or the
    // next QSO could not be entered there.
    for (int col = 0; col < 13; ++col)
        QVERIFY(m.cell(col, m.w->logTable()->entryRow()).isEmpty());
    // After the second file the joined log counts as having no file, so the next save asks for a
    // name and joined.kux keeps the first file's QSOs.
    QVERIFY(!m.w->session().hasFile());
    QVERIFY(m.w->session().mergeUnderway());
    // The calls of the first file start with 14 and those of the second with 19, which makes two
    // divisions. Once the second file is taken back, the count is 1 again.
    QCOMPARE(m.w->LabelDivisionesn->text(), QStringLiteral("2"));

    // The added file and its sort are one step: taken back, the first
    // file's QSOs are left, in their order, and the log is saved as after
    // an add (it has no file yet: the save dialog asks for one).
    QCOMPARE(m.w->ActionDeshacer->text().remove(u'&'), QStringLiteral("Deshacer unir log"));
    m.dialogs.reset();
    m.dialogs.fileNames << f.path(QStringLiteral("joined2.kux"));
    m.w->ActionDeshacer->trigger();
    QCOMPARE(m.w->logTable()->qsoCount(), 5);
    QCOMPARE(m.w->LabelQsosn->text(), QStringLiteral("5"));
    QCOMPARE(m.w->LabelDivisionesn->text(), QStringLiteral("1"));
    QCOMPARE(m.cell(LogTable::ColQrz, 1), QStringLiteral("14AT001"));
    QCOMPARE(m.dialogs.shown.last().kind, QStringLiteral("save"));
    QCOMPARE(m.w->session().currentFileName(), f.path(QStringLiteral("joined2.kux")));
    // Redoing brings back the added rows together with their sort, so an operator from the second
    // file is on top again.
    m.w->ActionRehacer->trigger();
    QCOMPARE(m.w->logTable()->qsoCount(), 8);
    QCOMPARE(m.cell(LogTable::ColOperator, 1), QStringLiteral("30AA001"));
}

// A log opened starts its history: its own sort into PRG order and the
// steps of the log it replaced are nothing to take back.
void TestLogFileCommands::openedLogHasNothingToUndo()
{
    // Leaves a history of adds and a sort behind, then opens a file whose rows need sorting, so
    // that both possible sources of an undo step are there.
    MainWindowFixture f;
    f.open();
    newLog(f, f.path(QStringLiteral("a.kux")), 0);
    for (const QString &qrz : {QStringLiteral("30ZZ1"), QStringLiteral("14AT2"), QStringLiteral("7AA3")})
        f.enterQso(qrz);
    // Saved in QRZ order, so that the PRGs stand out of order in the file.
    f.w->sortLogTable(LogTable::ColQrz);
    QVERIFY(f.w->logFiles()->save());
    // The QSOs got the PRGs 001, 002 and 003 in the order entered. QRZs are compared as text, so
    // 14AT2 comes before 30ZZ1 and its PRG 002 is in the first row.
    QCOMPARE(f.cell(LogTable::ColPrg, 1), QStringLiteral("002"));
    // Makes sure there is something to take back before the open. Without it, the check after the
    // open would pass for a history that was empty anyway.
    QVERIFY(f.w->document().canUndo());

    f.dialogs.fileNames << f.path(QStringLiteral("a.kux"));
    f.w->logFiles()->open();
    QCOMPARE(f.cell(LogTable::ColPrg, 1), QStringLiteral("001"));
    QVERIFY(!f.w->document().canUndo());
    QVERIFY(!f.w->ActionDeshacer->isEnabled());
}

void TestLogFileCommands::longCellsAreCutWithOneMessage_data()
{
    QTest::addColumn<bool>("merge");
    QTest::newRow("Abrir") << false;
    QTest::newRow("Unir") << true;
}

// A log whose cells are longer than the servers take opens with them cut,
// and one message says how many were.
void TestLogFileCommands::longCellsAreCutWithOneMessage()
{
    // Builds the long cells in a table of its own and writes the encoded file directly, so that
    // the cut happens while the window reads it.
    QFETCH(bool, merge);
    std::vector<LogTable::Row> qsos(3);
    for (int i = 0; i < 3; ++i) {
        qsos[size_t(i)][LogTable::ColPrg] = u"00%1"_s.arg(i + 1);
        qsos[size_t(i)][LogTable::ColQrz] = u"14AT%1"_s.arg(i + 1);
    }
    // Two cells are too long, one by far and one by a single character: 1,000,000 against the 1024
    // kept of a comment, and 256 against the 255 kept of a QRA. The QSO between them has no long
    // cell and must come through unchanged.
    qsos[0][LogTable::ColComment] = QString(1'000'000, u'C');
    qsos[2][LogTable::ColQra] = QString(256, u'Q');
    LogTable table;
    table.replaceAll(LogTable::defaultCaptions(), qsos);

    MainWindowFixture f;
    f.open();
    const QString path = f.path(u"largo.kux"_s);
    QVERIFY(writeAll(path, KuxFile::encode(table, {u"30KUX4"_s, u"1"_s, u"ISLA"_s})));
    f.dialogs.fileNames << path;
    if (merge) {
        f.dialogs.answers << Dialogs::Answer::Yes;
        f.dialogs.fileNames << f.path(u"unido.kux"_s);
        // The operator dialog is answered once it is up, however long that takes.
        TFormActivador *op = f.w->formActivador();
        // The timer is started before merge() and looks every 5 ms whether the operator dialog is
        // up. It lives on this stack frame, and op is the context of the connection.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, op, [op, &poll] {
            if (!op->isVisible())
                return;
            // Stopped before the click, so that a later tick cannot fill in and accept the dialog
            // a second time.
            poll.stop();
            op->Edit1->setText(u"30JOIN1"_s);
            op->Button1Click();
            if (op->isVisible()) // refused: never leave the test waiting
                op->reject();
        });
        poll.start();
        f.w->logFiles()->merge();
    } else {
        f.w->logFiles()->open();
    }

    QCOMPARE(f.w->logTable()->qsoCount(), 3);
    for (int row = 1; row <= 3; ++row) {
        // Finds the written QSO by the last digit of its QRZ and not by its row, so the check
        // holds whatever order the rows are in: 14AT3 ends in 3 and belongs to qsos[2].
        const int k = f.cell(LogTable::ColQrz, row).right(1).toInt() - 1;
        const LogTable::Row &written = qsos[size_t(k)];
        // left() returns a shorter text whole, so the same comparison covers the cut cells and
        // those that must stay as they were.
        QCOMPARE(f.cell(LogTable::ColComment, row), written[LogTable::ColComment].left(1024));
        QCOMPARE(f.cell(LogTable::ColQra, row), written[LogTable::ColQra].left(255));
    }
    const QStringList texts = f.dialogs.messageTexts();
    // The count of 2 is that of the cells cut in the whole file. Looking for exactly one such
    // message rules out a message for each cell.
    QCOMPARE(texts.count(CellLength::cutMessage(2)), 1);
    QVERIFY2(texts.join(u' ').contains(u"2 celdas del archivo eran más largas"_s), qPrintable(texts.join(u" / "_s)));
}

// Written out instead of using a QTest main macro, because this program also serves as the child
// process of UnfinishedSave.
int main(int argc, char **argv)
{
    // A result of 0 or more is the exit code of such a child, which must end here before a window
    // or a test is started. A negative result means an ordinary test run.
    if (const int child = UnfinishedSave::runChild(argc, argv); child >= 0)
        return child;
    Application app(argc, argv);
    TestLogFileCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logfilecommands.moc"
