// SPDX-License-Identifier: GPL-3.0-or-later
// No logged contact is overwritten, duplicated, relabelled or dropped by an
// ordinary action. The rule behind most cases: the entry fields always show
// what Enter will store. When a data row is current the fields show its
// cells; when they hold a new contact the entry row is current.
//
// The window is driven as a user drives it: keys into the fields, clicks on
// the table, menu shortcuts, and the dialogs answered from a script.

#include "MainWindowFixture.h"
#include "TestFiles.h"

#include "app/Application.h"
#include "logfile/KuxFile.h"
#include "logfile/LogFileCommands.h"
#include "logfile/TFormActivador.h"
#include "logfile/TFormNuevo.h"
#include "model/EntryFields.h"
#include "widgets/EntryForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStatusBar>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using Answer = Dialogs::Answer;
using C = LogTable::Column;

namespace {

// Joins the call signs in table order, rows 1 to qsoCount, so a comparison with its result also
// checks the order of the rows. The test's first two calls give "30AB001,14CD002"; an empty table
// gives an empty string.
QString qrzColumn(const TFormPrincipal *w)
{
    QStringList qrzs;
    // Table rows are counted from 1, while the view's index counts from 0. The loop ends at
    // qsoCount, so a call being typed in the entry row is not in the result.
    for (int row = 1; row <= w->logTable()->qsoCount(); ++row)
        qrzs << w->logTable()->cell(C::ColQrz, row);
    return qrzs.join(u',');
}

// Every stored QSO as one line, in a fixed order: what a step must leave as
// it was.
QStringList storedQsos(const TFormPrincipal *w)
{
    // Row order is taken out of the result and all else is kept, so a list taken before a sort
    // equals one taken after it, while a changed cell, a lost QSO or a doubled one makes the lists
    // differ.
    QStringList rows;
    for (int row = 1; row <= w->logTable()->qsoCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < C::ColumnCount; ++col)
            cells << w->logTable()->cell(col, row);
        // The cells are joined in column order, and callers split the line again and index it with
        // the column constants. This holds while no cell contains the separator, as is the case
        // with the data used here.
        rows << cells.join(u'|');
    }
    // Without this sort, pressing F2, F3 or F4 would look like a change of the stored QSOs.
    rows.sort();
    return rows;
}

// The lines of after that before does not hold.
QStringList added(const QStringList &before, const QStringList &after)
{
    // This compares whole lines, so a corrected QSO counts as added: its old line is in before,
    // its new one is not.
    QStringList out;
    for (const QString &row : after) {
        // A second copy of a line that before already holds is not reported: {a} against {a, a}
        // gives an empty list. Callers therefore compare the number of QSOs as well.
        if (!before.contains(row))
            out << row;
    }
    return out;
}

} // namespace

// The cases run one by one, and each builds its own User, so no table, file or dialog script
// carries over from one case to the next. A slot that has a partner ending in _data runs once per
// row of that partner's table.
class TestNoContactLost : public QObject
{
    Q_OBJECT

    // A user at the window: the fixture, and what a user does with it.
    struct User : MainWindowFixture {
        // Opens the window, with a log file if one is named, and returns once the window is
        // active. Shortcuts and QApplication::focusWidget() depend on an active window, so the
        // keys of a test must not come earlier.
        TFormPrincipal *start(const QString &file = QString())
        {
            TFormPrincipal *window = open(file);
            window->activateWindow();
            waitUntil([window] { return window->isActiveWindow(); });
            return window;
        }

        // "Nuevo" (Ctrl+N), the two fields typed and "Aceptar" clicked; the
        // save dialog answered with file ("" cancels it).
        void newLog(const QString &name, const QString &call, const QString &file)
        {
            // The handler for the dialog and the file name are both in place before Ctrl+N is
            // pressed, because the command runs inside that key press and finds its answers there.
            TFormNuevo *d = w->formNuevo();
            // The handler takes copies of the texts, as it runs later, from the event loop, when
            // the dialog is on the screen.
            whenShown(d, [d, name, call] {
                QTest::keyClicks(d->EditActivacionN, name);
                QTest::keyClicks(d->EditActivadorN, call);
                QTest::mouseClick(d->ButtonAceptarN, Qt::LeftButton);
            });
            // File names are used up in the order they were queued. A test that expects another
            // save dialog before this one must queue that name before it calls newLog.
            dialogs.fileNames << file;
            shortcut(Qt::Key_N);
            focusMainWindow();
        }

        // The window active again after a dialog, the QRZ field focused as
        // the program leaves it.
        void focusMainWindow()
        {
            w->activateWindow();
            // Both conditions are needed: add() types straight into the QRZ field, and a window
            // that is active with the focus elsewhere would still be on its way back from the
            // dialog.
            waitUntil([this] { return w->isActiveWindow() && QApplication::focusWidget() == w->EditQrz; });
        }

        // A menu shortcut, pressed in the QRZ field. A dialog that closed
        // hands the focus back to the main window first, as it does on a
        // desktop.
        void shortcut(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
        {
            w->activateWindow();
            waitUntil([this] { return w->isActiveWindow(); });
            // The default modifier is Ctrl, so shortcut(Qt::Key_N) is "Nuevo". The command runs
            // inside this call, so dialog answers have to be queued before it.
            QTest::keyClick(w->EditQrz, Qt::Key(key), modifiers);
        }

        // A QRZ typed into the empty QRZ field, and Enter.
        void add(const QString &qrz)
        {
            // The entry row has to be current and the field empty: on a data row Enter would write
            // to that row, and text already there would be joined to the call. In a log without a
            // file the Enter also brings up the save dialog, which takes the next queued file
            // name.
            QTest::keyClicks(w->EditQrz, qrz);
            QTest::keyClick(w->EditQrz, Qt::Key_Return);
        }

        void clickRow(int row)
        {
            // Takes the table's row number, counted from 1, so row 2 is view index 1. The entry
            // row can be clicked the same way. visualRect is in viewport coordinates, which is why
            // the click goes to the viewport; the row must be scrolled into view.
            const QRect rect = w->Tabla->visualRect(w->logTable()->index(row - 1, C::ColQrz));
            QTest::mouseClick(w->Tabla->viewport(), Qt::LeftButton, {}, rect.center());
        }

        // A key in the log table.
        void key(int key)
        {
            // The focus is not moved to the table here. The key event is sent to it directly,
            // which lets a step press F2 or an arrow while another field has the focus.
            w->activateWindow();
            waitUntil([this] { return w->isActiveWindow(); });
            QTest::keyClick(w->Tabla, Qt::Key(key));
        }

        // The rule itself: on a data row the fields hold that row's cells,
        // and the table shows the row Enter writes.
        void checkFieldsShowCurrentRow(const char *step)
        {
            // A failed check leaves this function but not the one that called it. Loops that call
            // it ask QTest::currentTestFailed() afterwards to stop at the first broken step.
            const int current = w->currentRow();
            QVERIFY2(w->Tabla->currentIndex().row() == current - 1, step);
            // On the entry row there is no stored row to compare with, so only the table's current
            // index has been checked here. A test that cares about the text being typed compares
            // the fields with its own draft.
            if (current == w->logTable()->entryRow())
                return;
            const EntryFields shown = w->entryForm().fields();
            // The stored cells are turned into the same type as the fields, so one comparison
            // covers all that EntryFields holds, and the message needs to name just the row and
            // the two calls.
            const EntryFields stored = EntryFields::fromRow(w->logTable()->row(current));
            QVERIFY2(shown == stored,
                     qPrintable(QStringLiteral("%1: row %2 holds %3, the fields show %4")
                                    .arg(QString::fromLatin1(step)).arg(current)
                                    .arg(w->logTable()->cell(C::ColQrz, current), shown.qrz)));
        }
    };

private slots:
    // QSOs typed before any log was made or opened are in no file. "Nuevo"
    // asks before it replaces them: Sí saves them (a file is asked for),
    // No drops them on purpose, Cancelar keeps them and makes no new log.
    void qsosInNoFileAreOfferedOneBeforeNuevo_data()
    {
        // The answer travels through the table as an int and is turned back into an Answer where
        // it is used.
        QTest::addColumn<int>("answer");
        QTest::newRow("Sí: saved first") << int(Answer::Yes);
        QTest::newRow("No: dropped on purpose") << int(Answer::No);
        QTest::newRow("Cancelar: kept") << int(Answer::Cancel);
    }
    void qsosInNoFileAreOfferedOneBeforeNuevo()
    {
        QFETCH(int, answer);
        User u;
        TFormPrincipal *w = u.start();
        // Enter asks for a file; cancelled, the QSOs stay in the table only.
        u.add(QStringLiteral("30ab1"));
        u.add(QStringLiteral("14cd2"));
        // Entering a call puts it in upper case and pads its number to three digits: "30ab1"
        // becomes 30AB001. The rest of the tests type short forms and expect long ones.
        QCOMPARE(qrzColumn(w), QStringLiteral("30AB001,14CD002"));
        QVERIFY(!w->session().hasFile());
        // Forgets the save dialogs that the two Enters brought up, so that the first message
        // recorded from here on is the question asked by "Nuevo".
        u.dialogs.reset();

        const QString kept = u.path(QStringLiteral("antes.kux"));
        u.dialogs.answers << Answer(answer);
        // This name must be queued before newLog adds playa.kux: the save of the old QSOs asks
        // first, the new log second.
        if (Answer(answer) == Answer::Yes)
            u.dialogs.fileNames << kept;
        // After Cancelar the dialog for a new log must not open, so the bare shortcut is pressed.
        // newLog would leave a handler waiting for a dialog that does not come.
        if (Answer(answer) == Answer::Cancel)
            u.shortcut(Qt::Key_N);
        else
            u.newLog(QStringLiteral("PLAYA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("playa.kux")));

        const QList<ScriptedDialogs::Shown> messages = u.dialogs.messages();
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.first().text, QStringLiteral("La Tabla tiene QSO que no están guardados en ningún archivo. "
                                                       "¿Quieres guardarlos antes?"));
        QCOMPARE(messages.first().buttons, Dialogs::Buttons::YesNoCancel);
        if (Answer(answer) == Answer::Cancel) {
            QCOMPARE(qrzColumn(w), QStringLiteral("30AB001,14CD002"));
            QVERIFY(!w->formNuevo()->isVisible());
            return;
        }
        QCOMPARE(w->logTable()->qsoCount(), 0);
        QCOMPARE(w->session().logName(), QStringLiteral("PLAYA"));
        if (Answer(answer) == Answer::Yes) {
            // The file is read back from disk, since the table has been emptied by now and can no
            // longer tell whether the QSOs were saved.
            const KuxReadResult saved = KuxFile::load(kept);
            QCOMPARE(saved.cell(C::ColQrz, 1), QStringLiteral("30AB001"));
            QCOMPARE(saved.cell(C::ColQrz, 2), QStringLiteral("14CD002"));
        } else {
            // After No there must be no trace of a save: the QSOs were dropped because the user
            // said so, and no file was written behind his back.
            QVERIFY(!QFile::exists(kept));
        }
    }

    // These slots are defined below the class. QtTest pairs the two functions by name, so a
    // renamed test needs its _data function renamed with it.
    void sortKeepsTheCurrentRow_data();
    void sortKeepsTheCurrentRow();
    void tabLeavesTheTableAndTheDraftSurvives_data();
    void tabLeavesTheTableAndTheDraftSurvives();
    void refusedStoreKeepsWhatWasTyped_data();
    void refusedStoreKeepsWhatWasTyped();
    void modeTypedIsUpperCase_data();
    void modeTypedIsUpperCase();
    void pasteGoesThroughTheFieldFilter_data();
    void pasteGoesThroughTheFieldFilter();
    void searchByKeyboard_data();
    void searchByKeyboard();
    void mergeEndsOnTheEntryRow();
    void mergeSavesTheShownLogFirst_data();
    void mergeSavesTheShownLogFirst();
    void failedOpenLeavesTheEntryRowCurrent_data();
    void failedOpenLeavesTheEntryRowCurrent();
    void fileWithAnEmptyPrgOpensAgain();
    void clickingTheEntryRowOfANewLogKeepsItsName();
    void emptyLogOpenedSecondKeepsItsOwnName();
    void cancelledSaveCancelsTheReplacement_data();
    void cancelledSaveCancelsTheReplacement();
    void emptyLogIsReplacedAfterACancelledSave();
    void failedMergeStopsSavesIntoTheDamagedFile();
    void commandCodesOnlyWithoutAContact_data();
    void commandCodesOnlyWithoutAContact();
    void emptyingTheLogAsksAndKeepsCountersTrue();
    void entryClockAroundMidnight_data();
    void entryClockAroundMidnight();
    void keyboardUserSetsDateAndTime();
    void signalReportAfterAddFollowsTheModeList();
    void noUploadStillSavesAtClose();
    void firstRowButtonReadsAnEmptyQslAsNo();
    void renameModeEndsWithItsLog();
    void searchHitOnTheCurrentRowLoadsIt();

    void scriptedSessionKeepsFieldsAndRowTogether();
};

void TestNoContactLost::sortKeepsTheCurrentRow_data()
{
    QTest::addColumn<bool>("onQsoRow"); // else a new QSO is being typed
    QTest::addColumn<int>("key");
    // Three sort keys times two situations give six rows. The situation decides what Enter must do
    // afterwards: add a sixth QSO or change one of the five.
    for (const auto &[name, key] : {std::pair{"F2, operator", Qt::Key_F2}, std::pair{"F3, PRG", Qt::Key_F3},
                                    std::pair{"F4, QRZ", Qt::Key_F4}}) {
        QTest::addRow("%s, new QSO typed", name) << false << int(key);
        QTest::addRow("%s, QSO row being corrected", name) << true << int(key);
    }
}

void TestNoContactLost::sortKeepsTheCurrentRow()
{
    // A sort used to make row 1 current and load it: the call typed for the
    // next QSO was replaced by row 1's, and Enter overwrote row 1.
    QFETCH(bool, onQsoRow);
    QFETCH(int, key);
    User u;
    TFormPrincipal *w = u.start();
    const QString file = u.path(QStringLiteral("isla.kux"));
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), file);
    u.add(QStringLiteral("30AA1"));
    u.add(QStringLiteral("14AT1"));
    w->EditActivador->setText(QStringLiteral("14ZZ9")); // the operator changes: F2 moves rows too
    for (const char *qrz : {"1BB1", "30AB7", "13AB45"})
        u.add(QString::fromLatin1(qrz));
    // Taken after the five adds and before anything is typed, so whatever differs later comes from
    // the sort or from the Enter at the end.
    const QStringList before = storedQsos(w);

    if (onQsoRow) {
        // Row 2 is 14AT001, the second call entered, as no sort has run yet. The test finds it by
        // its call later, since a sort may give it another row number.
        u.clickRow(2);
        QTest::keyClicks(w->EditQra, QStringLiteral("ANA")); // not stored yet
    } else {
        QTest::keyClicks(w->EditQrz, QStringLiteral("14AT2"));
        QTest::keyClick(w->EditQrz, Qt::Key_Tab);
        QTest::keyClicks(w->EditQra, QStringLiteral("LUIS"));
    }
    // The fields are recorded with the text not yet stored, right before the sort key. A sort that
    // reloaded the current row would bring back the stored cells and lose ANA.
    const EntryFields shown = w->entryForm().fields();
    QTest::keyClick(w->EditQra, Qt::Key(key));

    QCOMPARE(w->entryForm().fields(), shown);
    QCOMPARE(storedQsos(w), before);
    // The program's row number and the table's current index have to move together. If they
    // parted, the user would see one row marked and Enter would write another.
    QCOMPARE(w->Tabla->currentIndex().row(), w->currentRow() - 1);
    if (onQsoRow)
        QCOMPARE(u.cell(C::ColQrz, w->currentRow()), QStringLiteral("14AT001"));
    else
        QCOMPARE(w->currentRow(), w->logTable()->entryRow());

    // Enter is the real proof: fields that look right are of no use if the row behind them is
    // another one.
    QTest::keyClick(w->EditQra, Qt::Key_Return);
    const QStringList after = storedQsos(w);
    // Five QSOs were stored. A correction leaves five, a new QSO makes six; a correction stored as
    // a new row or a new QSO written over an old one fails here.
    QCOMPARE(after.size(), onQsoRow ? 5 : 6);
    // Exactly one line may differ. For a correction it is the row with ANA added, for a new QSO
    // the whole new row; a second line would mean that some other contact was touched.
    const QStringList changed = added(before, after);
    QCOMPARE(changed.size(), 1);
    const QStringList cells = changed[0].split(u'|');
    QCOMPARE(cells[C::ColQrz], onQsoRow ? QStringLiteral("14AT001") : QStringLiteral("14AT002"));
    QCOMPARE(cells[C::ColQra], onQsoRow ? QStringLiteral("ANA") : QStringLiteral("LUIS"));
    u.settle();
    // The file must agree with the table too. Both numbers count more than the QSOs: elsewhere a
    // log of one QSO is read back as 3 rows.
    QCOMPARE(KuxFile::load(file).rows, w->logTable()->totalRows());
}

void TestNoContactLost::tabLeavesTheTableAndTheDraftSurvives_data()
{
    // Four ways to get from a data row to the entry row. The names are matched in the test, where
    // a name that is none of the first three takes the search branch.
    QTest::addColumn<QString>("wayBack");
    QTest::newRow("entry-row button") << "button";
    QTest::newRow("End in the table") << "End";
    QTest::newRow("click on the entry row") << "click";
    QTest::newRow("search without a hit") << "search";
}

void TestNoContactLost::tabLeavesTheTableAndTheDraftSurvives()
{
    // Tab used to walk into the table cell by cell, each cell loading its
    // row over the QSO being typed.
    QFETCH(QString, wayBack);
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    for (const char *qrz : {"30AA1", "1BB1", "30AB7"})
        u.add(QString::fromLatin1(qrz));
    const QStringList before = storedQsos(w);
    // From here on no dialog may appear, so the dialogs of the new log and the three adds are
    // forgotten first.
    u.dialogs.reset();
    QTest::keyClicks(w->EditQrz, QStringLiteral("14AT1"));
    QTest::keyClick(w->EditQrz, Qt::Key_Tab);
    QTest::keyClicks(w->EditQra, QStringLiteral("LUIS"));
    w->EditComentario->setFocus();
    QTest::keyClicks(w->EditComentario, QStringLiteral("PORTABLE"));
    // The draft keeps the call as typed, 14AT1. It is padded to 14AT001 when it is stored, which
    // is why the last checks of this test expect the longer form.
    const EntryFields draft = w->entryForm().fields();

    // From the comment to the table, past the search buttons. As on a
    // keyboard, the key goes up in the field the focus went to.
    QList<QWidget *> visited;
    // The focus widget is asked for again after the press, because the press has moved it. The
    // stop is recorded last, so visited holds the places arrived at and not the starting point.
    const auto tab = [&visited] {
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    };
    // The limit of 40 stops ends the loop if Tab no longer reaches the table; the comparison after
    // it then reports the failure instead of the test hanging.
    while (QApplication::focusWidget() != w->Tabla && visited.size() < 40)
        tab();
    QCOMPARE(QApplication::focusWidget(), w->Tabla);
    // The way to the table leads past the search button, so a keyboard user can reach it.
    QVERIFY(visited.contains(w->SpeedButton1));
    // Tab out of the comment wrote nothing into it.
    QCOMPARE(w->LabelCaracteres->text(), QStringLiteral("(Máx. 30 caracteres)"));
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    // One stop: the next Tab leaves the table, and nothing was loaded.
    QTest::keyClick(w->Tabla, Qt::Key_Tab);
    // This Tab is pressed without the helper, so the stop it leads to is not in visited. The walk
    // goes on from there.
    QVERIFY(QApplication::focusWidget() != w->Tabla);
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    QCOMPARE(w->entryForm().fields(), draft);
    // On round to the QRZ field, every stop a control that shows the focus.
    while (QApplication::focusWidget() != w->EditQrz && visited.size() < 80)
        tab();
    QCOMPARE(QApplication::focusWidget(), w->EditQrz);
    for (QWidget *stop : visited) {
        // A stop that is neither a line edit, a combo box, a button nor the table would take the
        // focus without showing where it is, and the user would seem to have lost it for one Tab.
        const bool control = qobject_cast<QLineEdit *>(stop) || qobject_cast<QComboBox *>(stop)
                             || qobject_cast<QAbstractButton *>(stop) || stop == w->Tabla;
        QVERIFY2(control && stop->isVisible(), stop->metaObject()->className());
    }
    // The first walk ended in the table, which is the one visit counted. A second would mean that
    // the way round to the QRZ field leads through the table again.
    QCOMPARE(visited.count(w->Tabla), 1);
    QCOMPARE(w->entryForm().fields().qrz, draft.qrz);

    // Into the table again and up to the last QSO, which the fields show.
    w->Tabla->setFocus(Qt::TabFocusReason);
    // Three QSOs are stored, so the entry row is row 4 and one step up is row 3. This is the
    // moment at which the draft leaves the fields and has to be kept elsewhere.
    QTest::keyClick(w->Tabla, Qt::Key_Up);
    QCOMPARE(w->currentRow(), 3);
    u.checkFieldsShowCurrentRow("arrow up");

    if (wayBack == QLatin1String("button")) {
        QTest::mouseClick(w->ButtonFin, Qt::LeftButton);
    } else if (wayBack == QLatin1String("End")) {
        QTest::keyClick(w->Tabla, Qt::Key_End);
    } else if (wayBack == QLatin1String("click")) {
        u.clickRow(w->logTable()->entryRow());
    } else {
        // The search text is typed over the call of row 3. With no hit the entry row becomes
        // current, and the fields must show the kept draft, neither 99ZZ nor row 3.
        w->EditQrz->selectAll();
        QTest::keyClicks(w->EditQrz, QStringLiteral("99ZZ"));
        QTest::keyClick(w->EditQrz, Qt::Key_F, Qt::ControlModifier);
    }
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    const EntryFields back = w->entryForm().fields();
    QCOMPARE(back.qrz, draft.qrz);
    QCOMPARE(back.qra, draft.qra);
    QCOMPARE(back.comment, draft.comment);
    QCOMPARE(w->LabelCaracteres->text(), QStringLiteral("(Máx. 30 caracteres)"));
    // Row 3 was loaded, and in the search case its call was typed over, yet without an Enter
    // nothing of that may reach the stored row.
    QCOMPARE(storedQsos(w), before);
    QVERIFY(u.dialogs.shown.isEmpty());

    QTest::keyClick(w->EditQrz, Qt::Key_Return);
    // The draft becomes the fourth QSO with all three typed fields, so it came back as real input
    // and not just as text on the screen.
    QCOMPARE(w->logTable()->qsoCount(), 4);
    QCOMPARE(u.cell(C::ColQrz, 4), QStringLiteral("14AT001"));
    QCOMPARE(u.cell(C::ColQra, 4), QStringLiteral("LUIS"));
    QCOMPARE(u.cell(C::ColComment, 4), QStringLiteral("PORTABLE"));
}

void TestNoContactLost::refusedStoreKeepsWhatWasTyped_data()
{
    // Each row types a call, a date and a time, names the refusal it expects, and then corrects
    // one field. The last two columns tell what must be stored: the typed values, not those of the
    // clock.
    QTest::addColumn<QString>("qrz");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shownDate"); // after the refusal and a minute of the clock
    QTest::addColumn<QString>("shownTime");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("fixField"); // where the user corrects it
    QTest::addColumn<QString>("fix");
    QTest::addColumn<QString>("storedDate");
    QTest::addColumn<QString>("storedTime");
    const QString timeMessage = QStringLiteral("La Hora no es correcta, comprueba y modifica por favor.");
    const QString dateMessage = QStringLiteral("La Fecha debe contener el siguiente formato:\n"
                                               "día/mes/año(03/03/2014) o día+mes+año(03032014).");
    // The date has already been rewritten as 03/12/2026 and the time as 25:75 when the time is
    // refused. In the next row the time is still 2310 when the date is refused, so the date is
    // dealt with before the time.
    QTest::newRow("time out of range") << "14AT1" << "03122026" << "2575" << timeMessage << "03/12/2026" << "25:75"
                                       << "EditHora" << "EditHora" << "2355" << "03/12/2026" << "23:55";
    QTest::newRow("date of the wrong form") << "14AT1" << "3/12/2026" << "2310" << dateMessage << "3/12/2026"
                                            << "2310" << "EditFecha" << "EditFecha" << "03122026" << "03/12/2026" << "23:10";
    // Two characters are one too few. The date is still 03122026 as typed, so the call is checked
    // before the date is rewritten. The focus stays in the time field, where Enter was pressed, so
    // the user goes to the QRZ field himself.
    QTest::newRow("QRZ too short") << "14" << "03122026" << "2310"
                                   << QStringLiteral("El QRZ debe contener, al menos, tres caracteres") << "03122026"
                                   << "2310" << "EditHora" << "EditQrz" << "14AT1" << "03/12/2026" << "23:10";
}

void TestNoContactLost::refusedStoreKeepsWhatWasTyped()
{
    // A late entry typed by keyboard: after a refusal the clock wrote its
    // own date and time over the typed ones, and the next Enter stored them.
    QFETCH(QString, qrz);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, message);
    QFETCH(QString, shownDate);
    QFETCH(QString, shownTime);
    QFETCH(QString, focus);
    QFETCH(QString, fixField);
    QFETCH(QString, fix);
    QFETCH(QString, storedDate);
    QFETCH(QString, storedTime);
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    QTest::keyClicks(w->EditQrz, qrz);
    QTest::keyClick(w->EditQrz, Qt::Key_Tab);
    QTest::keyClick(w->EditQra, Qt::Key_Tab);
    // The clock has filled this field already, so the typed date has to replace its text. The same
    // goes for the time below.
    w->EditFecha->selectAll();
    QTest::keyClicks(w->EditFecha, date);
    QTest::keyClick(w->EditFecha, Qt::Key_Tab);
    w->EditHora->selectAll();
    QTest::keyClicks(w->EditHora, time);
    QTest::keyClick(w->EditHora, Qt::Key_Return);

    // The whole list is compared, so a second message for the same Enter would fail as well.
    QCOMPARE(u.dialogs.messageTexts(), QStringList{message});
    QCOMPARE(w->logTable()->qsoCount(), 0);
    // The minute passes in the test's clock and the timer's slot is called by hand, so the test
    // needs no real waiting and the result does not depend on when it runs.
    u.clock.utc = u.clock.utc.addSecs(60);
    w->Timer1Timer();
    QCOMPARE(w->EditFecha->text(), shownDate);
    QCOMPARE(w->EditHora->text(), shownTime);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);

    // The field is looked up by its object name, which lets the data table say where the
    // correction is typed.
    auto *field = w->findChild<QLineEdit *>(fixField);
    QVERIFY(field);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, fix);
    // A second minute passes between the correction and the Enter. The clock must leave the
    // corrected field alone as well, or the QSO would be stored with the time of the test's clock.
    u.clock.utc = u.clock.utc.addSecs(60);
    w->Timer1Timer();
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(w->logTable()->qsoCount(), 1);
    QCOMPARE(u.cell(C::ColDate, 1), storedDate);
    QCOMPARE(u.cell(C::ColTime, 1), storedTime);
}

void TestNoContactLost::modeTypedIsUpperCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("qsa");
    // The mode decides the report: 599 for PSK31, +0 for ROS, 59 for AM. FT8 is not in the list,
    // is kept all the same and gets 59.
    QTest::newRow("psk31") << "psk31" << "PSK31" << "599";
    QTest::newRow("ros") << "ros" << "ROS" << "+0";
    QTest::newRow("am") << "am" << "AM" << "59";
    QTest::newRow("a mode not in the list") << "ft8" << "FT8" << "59";
}

void TestNoContactLost::modeTypedIsUpperCase()
{
    // A mode typed in lower case missed its entry of the list, and with it
    // the signal report of the mode.
    QFETCH(QString, typed);
    QFETCH(QString, mode);
    QFETCH(QString, qsa);
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    QTest::keyClicks(w->EditQrz, QStringLiteral("14AT1"));
    w->ComboBoxModo->setFocus();
    w->ComboBoxModo->lineEdit()->selectAll();
    QTest::keyClicks(w->ComboBoxModo, typed);
    // Checked before Enter: the text is in upper case and the report has followed it while the
    // user is still typing, so he sees what will be stored.
    QCOMPARE(w->ComboBoxModo->currentText(), mode);
    QCOMPARE(w->EditSeñal->text(), qsa);
    QTest::keyClick(w->ComboBoxModo, Qt::Key_Return);
    // The stored cells must equal what the fields showed a moment ago, in line with the rule at
    // the top of the file.
    QCOMPARE(u.cell(C::ColMode, 1), mode);
    QCOMPARE(u.cell(C::ColQsa, 1), qsa);
}

void TestNoContactLost::pasteGoesThroughTheFieldFilter_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("fromMenu"); // the field's context menu, else Ctrl+V
    QTest::addColumn<QString>("shown");
    // Each field keeps the characters it accepts and drops the others, without refusing the paste
    // as a whole. For the call, letters become capitals, the hyphen stays and the space at the end
    // goes.
    QTest::newRow("QRZ") << "EditQrz" << "14at-001 " << false << "14AT-001";
    QTest::newRow("QRZ from the menu") << "EditQrz" << " 30ab4\n" << true << "30AB4";
    // The text is cut after ten characters: of 30ABC123456789 the field keeps 30ABC12345.
    QTest::newRow("QRZ cut to its length") << "EditQrz" << "30ABC123456789" << false << "30ABC12345";
    QTest::newRow("operator") << "EditActivador" << "30kux/4" << false << "30KUX/4";
    // What is left after the filter is not always what was meant as a number: the point of 27.555
    // is dropped along with the unit, which leaves 27555.
    QTest::newRow("QRG, digits only") << "EditQrg" << "27.555 kHz" << false << "27555";
    QTest::newRow("date from the menu") << "EditFecha" << "03.12.2026" << true << "03122026";
    // The colon may stay in a time, while the points of the date above are dropped: 03.12.2026
    // becomes 03122026, a form that Enter accepts.
    QTest::newRow("time") << "EditHora" << "23:10 UTC" << false << "23:10";
    QTest::newRow("signal report") << "EditSeñal" << "5/9" << false << "59";
    QTest::newRow("QRA") << "EditQra" << "luis\t" << false << "LUIS";
    QTest::newRow("mode") << "ComboBoxModo" << "psk31" << false << "PSK31";
    QTest::newRow("mode from the menu") << "ComboBoxModo" << "ros" << true << "ROS";
}

void TestNoContactLost::pasteGoesThroughTheFieldFilter()
{
    // A pasted call sign was refused with "¡¡Error!!"; pasted from the menu
    // it went in as it was, spaces and lower case included.
    QFETCH(QString, field);
    QFETCH(QString, clipboard);
    QFETCH(bool, fromMenu);
    QFETCH(QString, shown);
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    auto *target = w->findChild<QWidget *>(field);
    QVERIFY(target);
    // The mode field is a combo box. Its text lives in the line edit inside it, so that is the
    // widget that is cleared, gets the context menu and is read at the end.
    auto *combo = qobject_cast<QComboBox *>(target);
    QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(target);
    // Some fields are filled before the user types, the date and the time by the clock. Without
    // this the paste would be mixed with that text.
    edit->clear();
    target->setFocus();
    QGuiApplication::clipboard()->setText(clipboard);
    u.dialogs.reset();

    if (fromMenu) {
        // A context menu event of the keyboard kind, sent to the line edit itself. The point
        // inside the field and the matching global point are both needed to build it.
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(edit, &menuEvent);
        MainWindowFixture::waitUntil([] { return QApplication::activePopupWidget() != nullptr; });
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The action is found by its object name, so the test does not depend on the text or the
        // language of the menu.
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        // The action is triggered while the menu is still open. The menu is closed afterwards so
        // that it does not catch the keys of what follows.
        paste->trigger();
        menu->close();
    } else {
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(edit->text(), shown);
    QVERIFY(u.dialogs.shown.isEmpty());
}

void TestNoContactLost::searchByKeyboard_data()
{
    QTest::addColumn<QString>("typed");
    // F: Ctrl+F (BUSCAR), 8: F8 (SUBIR), 9: F9 (BAJAR), B: Enter on "BUSCAR"
    // reached with Tab
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("row");      // 0: the entry row
    QTest::addColumn<QString>("status");
    const QString none = QStringLiteral("No encontrado");
    QTest::newRow("BUSCAR") << "30A" << "F" << 1 << "";
    QTest::newRow("Enter on the BUSCAR button") << "30A" << "B" << 1 << "";
    // The log holds 30AA001 in rows 1 and 3. The search for 30A stops at row 1, and F9 passes row
    // 2, another station, to stop at row 3.
    QTest::newRow("BAJAR: the next QSO with that station") << "30A" << "F9" << 3 << "";
    QTest::newRow("SUBIR back") << "30A" << "F98" << 1 << "";
    QTest::newRow("SUBIR past the first") << "30A" << "F8" << 1 << none;
    // The second F9 finds nothing after row 3. The row stays where it is and the status bar says
    // so; the search does not start again from the top.
    QTest::newRow("BAJAR past the last") << "30A" << "F99" << 3 << none;
    QTest::newRow("nothing found") << "99ZZ" << "F" << 0 << none;
}

void TestNoContactLost::searchByKeyboard()
{
    // The search buttons had no key and said nothing when nothing was found.
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(int, row);
    QFETCH(QString, status);
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    for (const char *qrz : {"30AA1", "14AT1", "30AA1", "1BB1"})
        u.add(QString::fromLatin1(qrz));
    const QStringList before = storedQsos(w);
    u.dialogs.reset();

    // The search keys are no other command's.
    QHash<QKeySequence, QString> taken;
    for (const QAction *action : w->findChildren<QAction *>()) {
        // Actions without a shortcut all have the same empty key and would be reported as a clash.
        if (action->shortcut().isEmpty())
            continue;
        QVERIFY2(!taken.contains(action->shortcut()),
                 qPrintable(action->objectName() + QLatin1Char('/') + taken.value(action->shortcut())));
        taken.insert(action->shortcut(), action->objectName());
    }

    QTest::keyClicks(w->EditQrz, typed);
    for (QChar key : keys) {
        if (key == u'F') {
            QTest::keyClick(w->EditQrz, Qt::Key_F, Qt::ControlModifier);
        } else if (key == u'B') {
            // The button gets the focus as Tab would give it, and then Enter has to press it. In
            // the QRZ field the same key would store a QSO.
            w->SpeedButton1->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), w->SpeedButton1);
            QTest::keyClick(w->SpeedButton1, Qt::Key_Return);
        } else {
            QTest::keyClick(w->EditQrz, key == u'8' ? Qt::Key_F8 : Qt::Key_F9);
        }
    }
    // A 0 in the data stands for the entry row, whose number depends on how many QSOs there are:
    // with four of them it is row 5.
    QCOMPARE(w->currentRow(), row ? row : w->logTable()->entryRow());
    if (row)
        u.checkFieldsShowCurrentRow("search");
    else
        QCOMPARE(w->EditQrz->text(), typed);
    // When the search has a hit the status bar must be empty, so an older "No encontrado" may not
    // stay there either.
    QCOMPARE(w->statusBar()->currentMessage(), status);
    QVERIFY(u.dialogs.shown.isEmpty());
    QCOMPARE(storedQsos(w), before);
}

void TestNoContactLost::mergeEndsOnTheEntryRow()
{
    // A second window makes the file to be merged, with a session and a dialog script of its own.
    User writer;
    writer.start();
    writer.newLog(QStringLiteral("A"), QStringLiteral("30BB1"), writer.path(QStringLiteral("a.kux")));
    for (const char *qrz : {"14AT001", "14AT002", "14AT003"})
        writer.add(QString::fromLatin1(qrz));

    User u;
    TFormPrincipal *w = u.start();
    u.dialogs.answers << Answer::Yes;
    // The first name is the log to merge. The empty one after it cancels the next file dialog.
    u.dialogs.fileNames << writer.path(QStringLiteral("a.kux")) << QString();
    TFormActivador *creator = w->formActivador();
    // The handler has to wait before the shortcut is pressed: the dialog opens inside that key
    // press and would otherwise stay open with nobody to click its button.
    whenShown(creator, [creator] { QTest::mouseClick(creator->Button1, Qt::LeftButton); });
    u.shortcut(Qt::Key_O); // "Unir..."
    QCOMPARE(w->logTable()->qsoCount(), 3);
    u.checkFieldsShowCurrentRow("merge");
    // After the merge the three QSOs are rows 1 to 3 and the entry row is row 4. If a merged row
    // were current, the next Enter would write over it.
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());

    u.add(QStringLiteral("19XY9"));
    // The new call stands behind the merged ones and all three of them are still there, which
    // shows that Enter added a row.
    QCOMPARE(qrzColumn(w), QStringLiteral("14AT001,14AT002,14AT003,19XY009"));
}

void TestNoContactLost::mergeSavesTheShownLogFirst_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved") << true;
    QTest::newRow("save cancelled") << false;
}

void TestNoContactLost::mergeSavesTheShownLogFirst()
{
    QFETCH(bool, saved);
    User writer;
    writer.start();
    writer.newLog(QStringLiteral("A"), QStringLiteral("30BB1"), writer.path(QStringLiteral("a.kux")));
    writer.add(QStringLiteral("14AT001"));

    User u;
    TFormPrincipal *w = u.start();
    // The empty name cancels the save dialog, so the log exists with its name but without a file.
    // The Enter below asks for one again, and that dialog is cancelled too.
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), QString()); // no file
    u.dialogs.fileNames << QString();
    u.add(QStringLiteral("19XY1"));

    u.dialogs.reset();
    u.dialogs.answers << Answer::Yes;
    const QString kept = u.path(QStringLiteral("isla.kux"));
    // Order matters: first the save of the shown log, then the log to merge, then an empty name.
    // When the first one is empty the save is cancelled, and the two behind it must stay unused.
    u.dialogs.fileNames << (saved ? kept : QString()) << writer.path(QStringLiteral("a.kux")) << QString();
    TFormActivador *creator = w->formActivador();
    whenShown(creator, [creator] { QTest::mouseClick(creator->Button1, Qt::LeftButton); });
    u.shortcut(Qt::Key_O); // "Unir..."

    if (saved) {
        // The merged log takes the place of the shown one in the table, so 19XY001 can be found
        // only in the file that was saved before.
        QCOMPARE(KuxFile::load(kept).cell(C::ColQrz, 1), QStringLiteral("19XY001"));
        QCOMPARE(qrzColumn(w), QStringLiteral("14AT001"));
    } else {
        // The save dialog is the last one recorded, so the merge stopped there and did not go on
        // to ask for files.
        QCOMPARE(u.dialogs.shown.last().kind, QStringLiteral("save"));
        QCOMPARE(qrzColumn(w), QStringLiteral("19XY001"));
    }
}

void TestNoContactLost::failedOpenLeavesTheEntryRowCurrent_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::newRow("file named at start") << true;
    QTest::newRow("Abrir...") << false;
}

void TestNoContactLost::failedOpenLeavesTheEntryRowCurrent()
{
    QFETCH(bool, atStart);
    // A log of three QSOs whose last records were cut off: every cell is
    // there, the labels that follow them are not.
    LogTable table;
    std::vector<LogTable::Row> rows(3);
    for (int i = 0; i < 3; ++i) {
        // Log name, PRG and call are enough to tell the rows apart; the other cells stay empty.
        // The file is built in memory, so it can be damaged before it is written.
        rows[size_t(i)][C::ColLogName] = QStringLiteral("ISLA");
        rows[size_t(i)][C::ColPrg] = QStringLiteral("00%1").arg(i + 1);
        rows[size_t(i)][C::ColQrz] = QStringLiteral("14AT00%1").arg(i + 1);
    }
    table.replaceAll(LogTable::defaultCaptions(), rows);
    QByteArray bytes = KuxFile::encode(table, {QStringLiteral("30KUX004"), QStringLiteral("1"), QStringLiteral("ISLA")});
    // Ten bytes off the end are enough to make the opening fail and leave the cells whole, so the
    // failure comes after the QSOs have been read.
    bytes.chop(10);

    User u;
    const QString path = u.path(QStringLiteral("roto.kux"));
    QVERIFY(TestFiles::writeAll(path, bytes));
    TFormPrincipal *w = nullptr;
    if (atStart) {
        // The message, as "Abrir..." gives it; the program runs on.
        w = u.start(path);
        MainWindowFixture::waitUntil([&] { return u.dialogs.messages().size() == 1; });
        // The short wait gives a second message time to appear. Without it the count below would
        // be taken at the moment the first message came up, and a repeated one would be missed.
        QTest::qWait(50);
        QCOMPARE(u.dialogs.messages().size(), 1);
        QVERIFY(w->isVisible());
    } else {
        w = u.start();
        u.dialogs.fileNames << path;
        u.shortcut(Qt::Key_A);
        QCOMPARE(u.dialogs.messages().size(), 1);
    }
    // The failed open still leaves three QSOs in the table, so the next Enter has something it
    // could overwrite.
    QCOMPARE(w->logTable()->qsoCount(), 3);
    u.checkFieldsShowCurrentRow("failed open");

    u.add(QStringLiteral("19XY9"));
    // 19XY009 comes fourth. Had the failure left a loaded row current, one of the three 14AT calls
    // would be missing here.
    QCOMPARE(qrzColumn(w), QStringLiteral("14AT001,14AT002,14AT003,19XY009"));
}

void TestNoContactLost::fileWithAnEmptyPrgOpensAgain()
{
    User writer;
    TFormPrincipal *w = writer.start();
    writer.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), writer.path(QStringLiteral("isla.kux")));
    writer.add(QStringLiteral("14AT001"));
    writer.add(QStringLiteral("14AT002"));
    w->EditProg->clear(); // stored with an empty PRG, last in the table
    writer.add(QStringLiteral("14AT003"));
    QVERIFY(writer.cell(C::ColPrg, 3).isEmpty());
    // The window is destroyed without being closed, so the rows in the file stay in the order they
    // were entered, with the empty PRG last. The pointer w is not valid after this.
    writer.w.reset(); // killed: no sorted save at the close

    User u;
    TFormPrincipal *r = u.start(writer.path(QStringLiteral("isla.kux")));
    // The log named at start is opened from the event loop, so the test waits for either outcome:
    // a file in the session or a dialog that tells of a failure.
    MainWindowFixture::waitUntil([&] { return r->session().hasFile() || !u.dialogs.shown.isEmpty(); });
    QVERIFY2(u.dialogs.shown.isEmpty(), qPrintable(u.dialogs.messageTexts().join(u'|')));
    QCOMPARE(r->logTable()->qsoCount(), 3);
    // The next number follows 002, the highest one stored. The last row has an empty PRG and must
    // not make the count start again.
    QCOMPARE(r->EditProg->text(), QStringLiteral("003"));
}

void TestNoContactLost::clickingTheEntryRowOfANewLogKeepsItsName()
{
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    // The entry row has no stored cells. If the click loaded it like a data row, the name and the
    // operator of the log would be replaced by empty texts.
    u.clickRow(1); // the entry row, the only row of the grid
    QCOMPARE(w->EditActivacion->text(), QStringLiteral("ISLA"));
    QCOMPARE(w->EditActivador->text(), QStringLiteral("30KUX004"));
    QCOMPARE(w->LabelActn->text(), QStringLiteral("ISLA"));
    QCOMPARE(w->LabelActivador1n->text(), QStringLiteral("30KUX004"));

    u.add(QStringLiteral("14AT1"));
    QCOMPARE(u.cell(C::ColLogName, 1), QStringLiteral("ISLA"));
    QCOMPARE(u.cell(C::ColOperator, 1), QStringLiteral("30KUX004"));
    // The name is read back from the file too, since the first QSO is also the first row from
    // which a name could be taken.
    const KuxReadResult saved = KuxFile::load(u.path(QStringLiteral("isla.kux")));
    QCOMPARE(saved.logName.value_or(QString()), QStringLiteral("ISLA"));
    QVERIFY(w->session().isLogShown());
}

void TestNoContactLost::emptyLogOpenedSecondKeepsItsOwnName()
{
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("BBB"), QStringLiteral("30BB1"), u.path(QStringLiteral("b.kux")));
    u.newLog(QStringLiteral("AAA"), QStringLiteral("30AA1"), u.path(QStringLiteral("a.kux")));
    // Both logs are empty, so there is no row from which the name could be read. b.kux is opened
    // while AAA is shown, and a name left over from that log would show up here.
    for (const char *name : {"a.kux", "b.kux"}) {
        u.dialogs.answers << Answer::Yes;
        u.dialogs.fileNames << u.path(QString::fromLatin1(name));
        u.shortcut(Qt::Key_A);
    }
    QCOMPARE(w->LabelActn->text(), QStringLiteral("BBB"));
    QCOMPARE(w->EditActivacion->text(), QStringLiteral("BBB"));
    QCOMPARE(w->EditActivador->text(), QStringLiteral("30BB001"));

    u.add(QStringLiteral("14AT1"));
    // The first QSO takes its log name and operator from the fields. With the names of the other
    // log still there, it would be filed under AAA.
    QCOMPARE(u.cell(C::ColLogName, 1), QStringLiteral("BBB"));
    QCOMPARE(u.cell(C::ColOperator, 1), QStringLiteral("30BB001"));
    QCOMPARE(KuxFile::load(u.path(QStringLiteral("b.kux"))).logName.value_or(QString()), QStringLiteral("BBB"));
}

void TestNoContactLost::cancelledSaveCancelsTheReplacement_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("close") << "close";
    QTest::newRow("Nuevo") << "Nuevo";
    QTest::newRow("Abrir...") << "Abrir";
    QTest::newRow("Importar ADIF") << "Importar";
}

void TestNoContactLost::cancelledSaveCancelsTheReplacement()
{
    QFETCH(QString, command);
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), QString()); // no file
    u.dialogs.fileNames << QString();
    u.add(QStringLiteral("14AT1")); // its save dialog cancelled too
    QVERIFY(!w->session().hasFile());

    u.dialogs.reset();
    // Yes to the question, then the save dialog cancelled.
    u.dialogs.answers << Answer::Yes;
    // The second name is the bait: a command that went on after the cancelled save would find a
    // file name waiting, and its dialog would be recorded after the save.
    u.dialogs.fileNames << QString() << u.path(QStringLiteral("otro.kux"));
    bool newLogDialogShown = false;
    // The dialog is not expected. Should it open all the same, the handler notes it and closes it,
    // so that the test fails instead of waiting for a user.
    whenShown(w->formNuevo(), [&] {
        newLogDialogShown = true;
        w->formNuevo()->reject();
    });
    if (command == QLatin1String("close"))
        QVERIFY(!w->close());
    else if (command == QLatin1String("Nuevo"))
        u.shortcut(Qt::Key_N);
    else if (command == QLatin1String("Abrir"))
        u.shortcut(Qt::Key_A);
    else
        u.shortcut(Qt::Key_X);

    QVERIFY(w->isVisible());
    QVERIFY(!newLogDialogShown);
    QCOMPARE(u.dialogs.shown.last().kind, QStringLiteral("save")); // nothing after the cancelled save
    // The contact and the name of its log are still on the screen, so the user can try the save
    // again.
    QCOMPARE(qrzColumn(w), QStringLiteral("14AT001"));
    QCOMPARE(w->LabelActn->text(), QStringLiteral("ISLA"));
}

void TestNoContactLost::emptyLogIsReplacedAfterACancelledSave()
{
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), QString()); // no file, no QSO
    u.dialogs.reset();
    u.dialogs.answers << Answer::Yes;
    u.dialogs.fileNames << QString() << QString(); // the save, then the open dialog
    u.shortcut(Qt::Key_A);
    QStringList kinds;
    for (const auto &shown : u.dialogs.shown)
        kinds << shown.kind;
    // The log holds no QSO, so a cancelled save loses no contact. After the save dialog comes a
    // question, and with Yes the command goes on to its open dialog, unlike in the test before
    // this one.
    QCOMPARE(kinds, (QStringList{QStringLiteral("save"), QStringLiteral("message"), QStringLiteral("open")}));
    QVERIFY(w->isVisible());
}

void TestNoContactLost::failedMergeStopsSavesIntoTheDamagedFile()
{
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("a.kux")));
    u.add(QStringLiteral("14AT1"));
    const QString damaged = u.path(QStringLiteral("d.kux"));
    // The file starts with two numbers and one record and ends there, far too early for a log. The
    // bytes are kept to compare them with the file afterwards.
    const QByteArray damagedBytes = TestFiles::i32(13) + TestFiles::i32(3) + TestFiles::rec(QStringLiteral("X"));
    QVERIFY(TestFiles::writeAll(damaged, damagedBytes));

    u.dialogs.reset();
    u.dialogs.answers << Answer::Yes;
    u.dialogs.fileNames << damaged;
    u.shortcut(Qt::Key_O); // "Unir..."
    QVERIFY(u.dialogs.messageTexts().last().startsWith(
        QStringLiteral("No se puede abrir, guardar o modificar el tipo de archivo seleccionado.\n")));
    // The session has given up its file. If it still pointed to the damaged one, the next Enter
    // would save the table over it.
    QVERIFY(!w->session().hasFile());

    u.dialogs.reset();
    u.add(QStringLiteral("14AT2"));
    QCOMPARE(TestFiles::readAll(damaged), damagedBytes);
    // With no file in the session, the add brings up the save dialog and nothing else, so the user
    // decides where the QSOs go.
    QCOMPARE(u.dialogs.shown.size(), 1);
    QCOMPARE(u.dialogs.shown[0].kind, QStringLiteral("save"));
}

void TestNoContactLost::commandCodesOnlyWithoutAContact_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("qrz");
    QTest::addColumn<bool>("runs");
    // Three codes in three situations give nine rows. A report field that holds one of these codes
    // can be an ordinary report as long as a contact is in the fields, so the code may run only
    // when there is none.
    for (const char *code : {"56", "28", "64"}) {
        QTest::addRow("%s while a contact is typed", code) << QString::fromLatin1(code) << "14AT" << false;
        QTest::addRow("%s on a loaded row", code) << QString::fromLatin1(code) << "" << false;
        QTest::addRow("%s without a contact", code) << QString::fromLatin1(code) << "" << true;
    }
}

void TestNoContactLost::commandCodesOnlyWithoutAContact()
{
    QFETCH(QString, code);
    QFETCH(QString, qrz);
    QFETCH(bool, runs);
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    u.add(QStringLiteral("14AT1"));
    u.add(QStringLiteral("14AT2"));
    // Two of the three situations have an empty call in the data. What tells them apart is runs:
    // when the code must not run and no call is typed, a stored row is to be loaded first.
    const bool loadedRow = !runs && qrz.isEmpty();
    if (loadedRow)
        u.clickRow(1);
    QTest::keyClicks(w->EditQrz, qrz);
    w->EditSeñal->clear();
    QTest::keyClicks(w->EditSeñal, code);
    TFormActivador *creator = w->formActivador();
    bool creatorShown = false;
    // The handler is set for all the codes, since for the two that should not show this dialog the
    // flag has to stay false. It rejects the dialog so that Home can return.
    whenShown(creator, [&] {
        creatorShown = true;
        creator->reject();
    });
    u.dialogs.reset();
    // Code 64 asks before it empties the log. With Yes waiting, the log would be emptied at once
    // if the code ran where it must not.
    u.dialogs.answers << Answer::Yes;
    // The creator dialog is modal: Home returns once it was closed.
    QTest::keyClick(w->EditSeñal, Qt::Key_Home);

    const bool renamed = w->renameMode();
    const bool emptied = w->logTable()->qsoCount() == 0;
    // All three effects are checked for each code, so one that set off the action of another would
    // be caught as well.
    QCOMPARE(renamed, runs && code == QLatin1String("56"));
    QCOMPARE(creatorShown, runs && code == QLatin1String("28"));
    QCOMPARE(emptied, runs && code == QLatin1String("64"));
    if (!runs) {
        QVERIFY(u.dialogs.shown.isEmpty());
        QCOMPARE(w->EditQrz->text(), loadedRow ? QStringLiteral("14AT001") : QStringLiteral("14AT"));
        // The log name is locked outside rename mode. If it could be edited here, code 56 would
        // have run in part.
        QVERIFY(w->EditActivacion->isReadOnly());
    }
}

void TestNoContactLost::emptyingTheLogAsksAndKeepsCountersTrue()
{
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    u.add(QStringLiteral("14AT1"));
    u.add(QStringLiteral("30AB1"));
    // The bytes of the file are kept, so that after "No" both the table and the file can be shown
    // to be untouched.
    const QByteArray saved = TestFiles::readAll(u.path(QStringLiteral("isla.kux")));

    // "No": nothing happens.
    u.dialogs.reset();
    u.dialogs.answers << Answer::No;
    w->EditSeñal->setText(QStringLiteral("64"));
    QTest::keyClick(w->EditSeñal, Qt::Key_Home);
    QCOMPARE(u.dialogs.messages().size(), 1);
    QCOMPARE(u.dialogs.messages()[0].icon, Dialogs::Icon::Question);
    QCOMPARE(u.dialogs.messages()[0].buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(w->logTable()->qsoCount(), 2);
    QCOMPARE(TestFiles::readAll(u.path(QStringLiteral("isla.kux"))), saved);

    // "Yes": the table is empty and the counters say so.
    u.dialogs.reset();
    u.dialogs.answers << Answer::Yes;
    w->EditSeñal->setText(QStringLiteral("64"));
    QTest::keyClick(w->EditSeñal, Qt::Key_Home);
    QCOMPARE(w->logTable()->qsoCount(), 0);
    QCOMPARE(w->LabelQsosn->text(), QStringLiteral("0"));
    QCOMPARE(w->LabelDivisionesn->text(), QStringLiteral("0"));
    // The counter starts again with the empty table. After two QSOs it would have stood at 003,
    // and the next log would have begun there.
    QCOMPARE(w->EditProg->text(), QStringLiteral("001"));
}

void TestNoContactLost::entryClockAroundMidnight_data()
{
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QDate>("localToday");
    // East of UTC after local midnight: 23:30 UTC is 00:30 of the next day.
    QTest::newRow("east, UTC+1") << QDateTime(QDate(2026, 12, 15), QTime(23, 30), Qt::UTC) << QDate(2026, 12, 16);
    QTest::newRow("far east, UTC+13")
        << QDateTime(QDate(2026, 12, 15), QTime(11, 5), Qt::UTC) << QDate(2026, 12, 16);
    // West of UTC in the evening: 02:00 UTC is 21:00 of the day before.
    QTest::newRow("west, UTC-5") << QDateTime(QDate(2026, 12, 16), QTime(2, 0), Qt::UTC) << QDate(2026, 12, 15);
    QTest::newRow("same day") << QDateTime(QDate(2026, 12, 15), QTime(10, 30), Qt::UTC) << QDate(2026, 12, 15);
}

void TestNoContactLost::entryClockAroundMidnight()
{
    QFETCH(QDateTime, utc);
    QFETCH(QDate, localToday);
    User u;
    // The clock is set before the window opens, because the date and time fields are filled from
    // it.
    u.clock.utc = utc;
    u.clock.local = localToday;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    u.add(QStringLiteral("14AT1"));
    // The stored date is the UTC one. In the first row that is 15/12/2026, although the local
    // calendar already shows the 16th.
    QCOMPARE(u.cell(C::ColDate, 1), Clock::dateText(utc.date()));

    // Editing a QSO of today leaves the clock running for the next one.
    u.clickRow(1);
    QTest::keyClicks(w->EditQra, QStringLiteral("ANA"));
    QTest::keyClick(w->EditQra, Qt::Key_Return);
    // An editor of a past QSO may want the clock stopped. Here the row's date is today's in UTC,
    // and comparing it with the local date would make it look like another day.
    QVERIFY(w->Timer1->isActive());
    u.clock.utc = utc.addSecs(60);
    w->Timer1Timer();
    u.add(QStringLiteral("14AT2"));
    // The second QSO has the time of one minute later, 23:31 in the first row, so the fields went
    // on following the clock after the edit.
    QCOMPARE(u.cell(C::ColTime, 2), Clock::timeText(utc.addSecs(60).time()));

    // Leaving the date field with today's date, as the clock writes it,
    // starts the clock again.
    QTest::mouseClick(w->EditFecha, Qt::LeftButton);
    // A click into the date stops the clock, so that it does not write over the text while the
    // user is working on it.
    QVERIFY(!w->Timer1->isActive());
    QTest::keyClick(w->EditFecha, Qt::Key_Tab);
    QVERIFY(w->Timer1->isActive());
}

void TestNoContactLost::keyboardUserSetsDateAndTime()
{
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    QTest::keyClicks(w->EditQrz, QStringLiteral("14AT1"));
    // Tab from QRZ through QRA into the date: select all and type over it.
    QTest::keyClick(w->EditQrz, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->EditQra);
    QTest::keyClick(w->EditQra, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->EditFecha);
    w->EditFecha->selectAll();
    QTest::keyClicks(w->EditFecha, QStringLiteral("14122026"));
    // The timer's slot is called while the typed date is still unfinished business: the field has
    // the focus and has not been left. The text must stay as typed, without slashes.
    w->Timer1Timer();
    QCOMPARE(w->EditFecha->text(), QStringLiteral("14122026"));
    QTest::keyClick(w->EditFecha, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w->EditHora);
    w->Timer1Timer(); // the date, changed by the user, stays
    QCOMPARE(w->EditFecha->text(), QStringLiteral("14122026"));
    w->EditHora->selectAll();
    QTest::keyClicks(w->EditHora, QStringLiteral("2310"));
    w->Timer1Timer();
    QCOMPARE(w->EditHora->text(), QStringLiteral("2310"));
    QTest::keyClick(w->EditHora, Qt::Key_Return);

    // The separators are put in when the QSO is stored: 14122026 becomes 14/12/2026 and 2310
    // becomes 23:10.
    QCOMPARE(u.cell(C::ColDate, 1), QStringLiteral("14/12/2026"));
    QCOMPARE(u.cell(C::ColTime, 1), QStringLiteral("23:10"));
}

void TestNoContactLost::signalReportAfterAddFollowsTheModeList()
{
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    // PSK31 chosen from the list with the arrow keys.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w->ComboBoxModo->lineEdit(), Qt::Key_Down);
    QCOMPARE(w->ComboBoxModo->currentText(), QStringLiteral("PSK31"));
    QCOMPARE(w->EditSeñal->text(), QStringLiteral("599"));
    u.add(QStringLiteral("14AT1"));
    // The fields are made ready for the next QSO after an add, and the mode stays. The report must
    // stay with it and not go back to 59.
    QCOMPARE(w->EditSeñal->text(), QStringLiteral("599"));
    u.add(QStringLiteral("14AT2"));
    QCOMPARE(u.cell(C::ColQsa, 2), QStringLiteral("599"));
}

void TestNoContactLost::noUploadStillSavesAtClose()
{
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), QString());
    u.dialogs.fileNames << QString();
    u.add(QStringLiteral("14AT1")); // not saved: the save dialog was cancelled
    // The session is set up by hand as open and connected, which is the state in which closing
    // asks about an upload; no server is needed.
    w->session().setSessionOpen(true);
    w->session().setConnected(LogSession::yes);

    u.dialogs.reset();
    u.dialogs.answers << Answer::No; // no upload
    // The save dialog comes after the question. If "No" ended the whole closing routine, this name
    // would stay unused and the QSO would be gone with the window.
    u.dialogs.fileNames << u.path(QStringLiteral("isla.kux"));
    QVERIFY(w->close());
    QCOMPARE(u.dialogs.messageTexts(),
             QStringList{QStringLiteral("No has subido los cambios al servidor. ¿Deseas subirlos ahora?")});
    QCOMPARE(KuxFile::load(u.path(QStringLiteral("isla.kux"))).rows, 3);
}

void TestNoContactLost::firstRowButtonReadsAnEmptyQslAsNo()
{
    // A log whose QSL cells are empty, as an import leaves them.
    LogTable table;
    LogTable::Row qso;
    qso[C::ColLogName] = QStringLiteral("ISLA");
    qso[C::ColPrg] = QStringLiteral("001");
    qso[C::ColQrz] = QStringLiteral("14AT001");
    qso[C::ColDate] = QStringLiteral("15/12/2026");
    // The QSL cells are left out of the row on purpose of the test, so they are empty both in the
    // table and in the file written from it.
    table.replaceAll(LogTable::defaultCaptions(), {qso});
    User u;
    const QString path = u.path(QStringLiteral("isla.kux"));
    QVERIFY(KuxFile::save(path, table, {QStringLiteral("30KUX004"), QStringLiteral("1"), QStringLiteral("ISLA")}));
    TFormPrincipal *w = u.start(path);
    MainWindowFixture::waitUntil([&] { return w->session().hasFile(); });

    QTest::mouseClick(w->ButtonInicio, Qt::LeftButton);
    u.checkFieldsShowCurrentRow("first-row button");
    QVERIFY(!w->CheckBoxRcv->isChecked() && !w->CheckBoxEnv->isChecked());
    // Leaving the boxes clear means NO, and Enter stores just that. The empty cells become NO
    // because the user stored the row, not because it was looked at.
    QTest::keyClick(w->EditQra, Qt::Key_Return); // stored as shown
    QCOMPARE(u.cell(C::ColQslRcv, 1), QStringLiteral("NO"));
    QCOMPARE(u.cell(C::ColQslSent, 1), QStringLiteral("NO"));
}

void TestNoContactLost::renameModeEndsWithItsLog()
{
    User other;
    other.start();
    other.newLog(QStringLiteral("NORTE"), QStringLiteral("30CC1"), other.path(QStringLiteral("norte.kux")));
    other.add(QStringLiteral("19XY1"));

    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    u.add(QStringLiteral("14AT1"));
    w->EditSeñal->setText(QStringLiteral("56"));
    QTest::keyClick(w->EditSeñal, Qt::Key_Home);
    // Rename mode has to be on before the other log is opened, or the checks below would prove
    // nothing.
    QVERIFY(w->renameMode());

    // Another log replaces this one: the new name was meant for the old log.
    u.dialogs.answers << Answer::Yes;
    u.dialogs.fileNames << other.path(QStringLiteral("norte.kux"));
    u.shortcut(Qt::Key_A);
    QVERIFY(!w->renameMode());
    QVERIFY(w->EditActivacion->isReadOnly());
    u.focusMainWindow();
    u.add(QStringLiteral("2ZZ1"));
    // NORTE keeps its own QSO and gets the new one behind it. The ISLA contact is not here, as its
    // log was replaced and is in its own file.
    QCOMPARE(qrzColumn(w), QStringLiteral("19XY001,2ZZ001"));
}

void TestNoContactLost::searchHitOnTheCurrentRowLoadsIt()
{
    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    u.add(QStringLiteral("30AB1"));
    u.add(QStringLiteral("14AT1"));
    u.clickRow(1);

    // The search text goes into the QRZ field of the row shown; the hit is
    // that same row.
    w->EditQrz->selectAll();
    // The field now holds a search text while row 1 is current, so an Enter at this point would
    // store 30A as the call of row 1.
    QTest::keyClicks(w->EditQrz, QStringLiteral("30A"));
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QCOMPARE(w->currentRow(), 1);
    // The hit does not change the current row, so nothing would be loaded by a change of row. The
    // fields have to be filled again all the same.
    u.checkFieldsShowCurrentRow("search");
    QTest::keyClick(w->EditQra, Qt::Key_Return);
    // The Enter stores row 1 once more with its full call, and the log is as it was.
    QCOMPARE(qrzColumn(w), QStringLiteral("30AB001,14AT001"));
}

void TestNoContactLost::scriptedSessionKeepsFieldsAndRowTogether()
{
    User other;
    other.start();
    other.newLog(QStringLiteral("ISLA"), QStringLiteral("30CC1"), other.path(QStringLiteral("otro.kux")));
    for (const char *qrz : {"19XY1", "2ZZ1"})
        other.add(QString::fromLatin1(qrz));

    User u;
    TFormPrincipal *w = u.start();
    u.newLog(QStringLiteral("ISLA"), QStringLiteral("30KUX4"), u.path(QStringLiteral("isla.kux")));
    for (const char *qrz : {"30AA1", "14AT1", "1BB1", "30AB7"})
        u.add(QString::fromLatin1(qrz));
    u.checkFieldsShowCurrentRow("add");

    // A new QSO typed while the user looks around the log: until it is
    // stored no step changes a stored QSO, and whenever the entry row is
    // current the fields show what was typed for it.
    QStringList stored = storedQsos(w);
    // What the fields have to show on the entry row. The steps that type something update it; its
    // time stays empty, and is then not compared, until a time has been typed.
    EntryFields draft;
    // At most 40 Tabs, so a broken tab order fails instead of looping. The comparison leaves this
    // helper alone, and the loop over the steps sees the failure.
    const auto goToTable = [&] {
        for (int i = 0; i < 40 && QApplication::focusWidget() != w->Tabla; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->Tabla);
    };
    // The order of the list matters: each step starts from the row, the focus and the draft that
    // the one before it left. A step put in between changes what the later ones test.
    const QList<std::pair<const char *, std::function<void()>>> typing = {
        {"type a new QSO", [&] {
             QTest::keyClicks(w->EditQrz, QStringLiteral("5MM1"));
             QTest::keyClick(w->EditQrz, Qt::Key_Tab);
             QTest::keyClicks(w->EditQra, QStringLiteral("ANA"));
             draft.qrz = QStringLiteral("5MM1");
             draft.qra = QStringLiteral("ANA");
         }},
        {"sort by QRZ on the entry row", [&] { QTest::keyClick(w->EditQra, Qt::Key_F4); }},
        {"Tab into the table", [&] {
             w->EditComentario->setFocus();
             goToTable();
         }},
        {"Tab out of the table", [&] {
             QTest::keyClick(w->Tabla, Qt::Key_Tab);
             QVERIFY(QApplication::focusWidget() != w->Tabla);
         }},
        {"back into the table and up", [&] {
             // Shift+Tab leads back to the table from the stop after it. The arrow then loads the
             // last QSO, so the draft has to be put aside while it is shown.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
             QTest::keyClick(w->Tabla, Qt::Key_Up);
         }},
        {"sort by PRG on a QSO row", [&] { u.key(Qt::Key_F3); }},
        {"Tab around and into the table again", [&] {
             QTest::keyClick(w->Tabla, Qt::Key_Tab);
             goToTable();
         }},
        {"End in the table", [&] { QTest::keyClick(w->Tabla, Qt::Key_End); }},
        {"paste a comment", [&] {
             QGuiApplication::clipboard()->setText(QStringLiteral("en portable\n"));
             w->EditComentario->setFocus();
             QTest::keyClick(w->EditComentario, Qt::Key_V, Qt::ControlModifier);
             draft.comment = QStringLiteral("EN PORTABLE");
         }},
        {"refused time", [&] {
             w->EditHora->setFocus();
             w->EditHora->selectAll();
             QTest::keyClicks(w->EditHora, QStringLiteral("2575"));
             QTest::keyClick(w->EditHora, Qt::Key_Return);
             QCOMPARE(u.dialogs.messageTexts().last(),
                      QStringLiteral("La Hora no es correcta, comprueba y modifica por favor."));
             // The refused time is part of the draft from now on. It is wrong, but it is what the
             // user typed, and neither the clock nor a look at another row may replace it.
             draft.time = QStringLiteral("25:75");
         }},
        {"a minute of the clock", [&] {
             u.clock.utc = u.clock.utc.addSecs(60);
             w->Timer1Timer();
         }},
        {"click row 1", [&] { u.clickRow(1); }},
        {"entry-row button back", [&] { QTest::mouseClick(w->ButtonFin, Qt::LeftButton); }},
        {"sort by QRZ on the entry row again", [&] { u.key(Qt::Key_F4); }},
        {"a space typed into the call, and a digit after it", [&] {
             w->EditQrz->setFocus();
             // The cursor goes to the end without selecting anything, since a selection would be
             // replaced by the next key.
             w->EditQrz->end(false);
             QTest::keyClick(w->EditQrz, Qt::Key_Space);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
             // The space leaves no character, and the digit lands right behind the call: 5MM1
             // becomes 5MM12. The Backspace takes the digit away, so the draft is the same as
             // before the step.
             QCOMPARE(w->EditQrz->text(), draft.qrz + QStringLiteral("2"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
         }},
        {"a search, then Esc", [&] {
             // The search text is written over the draft's call while the entry row is current, so
             // it counts as typed. After Esc it is 30AB that comes back, and the step has to
             // restore the call itself.
             const QString typed = w->EditQrz->text();
             w->EditQrz->setText(QStringLiteral("30AB"));
             QTest::keyClick(w->EditQrz, Qt::Key_F, Qt::ControlModifier);
             QVERIFY(w->currentRow() != w->logTable()->entryRow());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             QCOMPARE(w->currentRow(), w->logTable()->entryRow());
             QCOMPARE(w->EditQrz->text(), QStringLiteral("30AB"));
             w->EditQrz->setText(typed);
         }},
    };
    for (const auto &[name, step] : typing) {
        step();
        u.checkFieldsShowCurrentRow(name);
        // Checked after each step, so the failure names the step that changed a stored QSO and not
        // just the session.
        QVERIFY2(storedQsos(w) == stored, name);
        if (w->currentRow() == w->logTable()->entryRow()) {
            const EntryFields shown = w->entryForm().fields();
            QVERIFY2(shown.qrz == draft.qrz && shown.qra == draft.qra && shown.comment == draft.comment
                         && (draft.time.isEmpty() || shown.time == draft.time),
                     qPrintable(QStringLiteral("%1: %2 %3 %4 %5").arg(QString::fromLatin1(name), shown.qrz, shown.qra,
                                                                      shown.comment, shown.time)));
        }
        // A check that fails inside a step leaves that step alone. Without this the following
        // steps would run from a state they were not written for.
        if (QTest::currentTestFailed())
            return;
    }
    // The time corrected, and the QSO stored as typed.
    w->EditHora->setFocus();
    w->EditHora->selectAll();
    QTest::keyClicks(w->EditHora, QStringLiteral("1031"));
    QTest::keyClick(w->EditHora, Qt::Key_Return);
    const QStringList newRows = added(stored, storedQsos(w));
    QCOMPARE(newRows.size(), 1);
    const QStringList cells = newRows[0].split(u'|');
    QCOMPARE(cells[C::ColQrz], QStringLiteral("5MM001"));
    QCOMPARE(cells[C::ColQra], QStringLiteral("ANA"));
    QCOMPARE(cells[C::ColComment], QStringLiteral("EN PORTABLE"));
    QCOMPARE(cells[C::ColTime], QStringLiteral("10:31"));
    // added() does not see a second copy of an old line, so the count is compared too: one QSO
    // more and no other.
    QCOMPARE(storedQsos(w).size(), stored.size() + 1);

    // Every step is seen from the row that is current before it: a data row
    // and the entry row.
    const QList<std::pair<const char *, std::function<void()>>> steps = {
        {"click row 2", [&] { u.clickRow(2); }},
        {"sort by operator", [&] { u.key(Qt::Key_F2); }},
        {"sort by PRG", [&] { u.key(Qt::Key_F3); }},
        {"sort by QRZ", [&] { u.key(Qt::Key_F4); }},
        {"click row 1", [&] { u.clickRow(1); }},
        {"sort by QRZ again", [&] { u.key(Qt::Key_F4); }},
        {"click the entry row", [&] { u.clickRow(w->logTable()->entryRow()); }},
        {"search", [&] {
             QTest::keyClicks(w->EditQrz, QStringLiteral("30A"));
             QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
         }},
        {"next hit", [&] { QTest::mouseClick(w->SpeedButton3, Qt::LeftButton); }},
        {"previous hit", [&] { QTest::mouseClick(w->SpeedButton2, Qt::LeftButton); }},
        {"first-row button", [&] { QTest::mouseClick(w->ButtonInicio, Qt::LeftButton); }},
        {"edit", [&] {
             // Row 3 is whatever the sorts left there. The step does not depend on which call it
             // is, since just QRA is changed.
             u.clickRow(3);
             QTest::keyClicks(w->EditQra, QStringLiteral("LUIS"));
             QTest::keyClick(w->EditQra, Qt::Key_Return);
         }},
        {"entry-row button", [&] { QTest::mouseClick(w->ButtonFin, Qt::LeftButton); }},
        {"arrow up in the table", [&] { u.key(Qt::Key_Up); }},
        {"merge", [&] {
             // The merge starts from a loaded row, so the row number 2 belongs to a log that is
             // about to be replaced and must not stay current in the new one.
             u.clickRow(2);
             u.dialogs.answers << Answer::Yes;
             u.dialogs.fileNames << other.path(QStringLiteral("otro.kux")) << QString();
             TFormActivador *creator = w->formActivador();
             whenShown(creator, [creator] { QTest::mouseClick(creator->Button1, Qt::LeftButton); });
             u.shortcut(Qt::Key_O);
         }},
        {"add after the merge", [&] { u.add(QStringLiteral("9QQ1")); }},
        {"open", [&] {
             u.clickRow(1);
             // The merged log is saved first, then replaced.
             u.dialogs.answers << Answer::Yes;
             // The first name saves the merged log, the second opens the log of this session again
             // with its five QSOs.
             u.dialogs.fileNames << u.path(QStringLiteral("unido.kux")) << u.path(QStringLiteral("isla.kux"));
             u.shortcut(Qt::Key_A);
         }},
        {"add after the open", [&] { u.add(QStringLiteral("8RR1")); }},
    };
    for (const auto &[name, step] : steps) {
        step();
        u.checkFieldsShowCurrentRow(name);
        if (QTest::currentTestFailed())
            return;
    }
    // No contact was lost or doubled on the way.
    QStringList qrzs = qrzColumn(w).split(u',');
    qrzs.sort();
    // The five QSOs of the first half and the one added after the open, in text order. The calls
    // of the other log and 9QQ001 are in unido.kux and must not turn up here.
    QCOMPARE(qrzs.join(u','), QStringLiteral("14AT001,1BB001,30AA001,30AB007,5MM001,8RR001"));
}

int main(int argc, char **argv)
{
    // The application object has to exist before the first window is made, and it outlives the
    // tests. The result of qExec is the exit code, 0 when all cases pass.
    Application app(argc, argv);
    TestNoContactLost test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nocontactlost.moc"
