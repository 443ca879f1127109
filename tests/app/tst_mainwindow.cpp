// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindowFixture.h"
#include "stats/TFormEstadisticas.h"

#include <QImage>
#include <QTableWidget>
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include "app/Application.h"
#include "logfile/KuxFile.h"
#include "widgets/LengthValidator.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

#include <sys/stat.h>

namespace {

// Sends the focus-out event straight to the field instead of moving the real focus, so the field's
// leaving handlers run even if the test window was never made active. sendEvent() delivers the
// event before it returns, so a test can check the effect on its next line. The clock and PRG
// tests use it to stand for a user tabbing out.
void leave(QWidget *field)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
}

// A receiver whose event handler lets an exception out, as a faulty slot or handler would. Only
// QEvent::User throws; other events go on to QObject, so Qt can still deliver its own events to
// the object without setting off the error.
class Thrower : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("fallo de prueba");
        return QObject::event(e);
    }
};

} // namespace

// Drives the main window through real key, mouse and focus events and compares its fields, labels,
// log table and dialogs with fixed texts. Qt Test runs a slot once for each row of the slot that
// has the same name with _data added; a slot without such a partner runs once. Every test that
// needs the window builds its own MainWindowFixture, so no log, setting or scripted answer passes
// from one test to the next and the order of the slots does not matter. With the fixture's clock
// left alone, the window reads 15/12/2026 10:30, and many expected values rest on that.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void statisticsFollowTheLog();
    void startUpState();
    void menuInitialState_data();
    void menuInitialState();
    void commandsAndLabelsFollowTheSession();
    void clockWritesOnlyOnEntryRow();
    void missingDivisionTableStillStarts();
    void divisionTableFoundInWorkingFolder();
    void startUpProblemsAreTold_data();
    void startUpProblemsAreTold();
    void escapedErrorIsShownAndProgramRunsOn();
    void closeTellsWhenTheSettingsCannotBeSaved();

    void refusedCharacters_data();
    void refusedCharacters();
    void keysAfterARefusedOneReachTheField();
    void duplicateIsTold();
    void menusHaveAltLetters();
    void editingIsShownAndEscLeavesIt();
    void searchByTheShortForm();
    void impossibleDateIsRefused_data();
    void impossibleDateIsRefused();
    void typedTextIsUpperCase();
    void enterInsertAndHome();
    void commandCodes();
    void divisionLookupWhileTypingAndDuplicateColour();
    void clockStopsOnClickAndRestartsOnLeavingWithToday();
    void modeSetsSignalReport_data();
    void modeSetsSignalReport();

    void addChecks_data();
    void addChecks();
    void appendAndUpdate();
    void refusedAddStillSetsUnsentChanges();
    void renameWritesEveryRow();
    void updateWithLatestQsoFromYesterday();

    void selectionLoadsRows();
    void searchWithPreviousAndNext();
    void sorts_data();
    void sorts();
    void headerClickSorts_data();
    void headerClickSorts();
    void repeatedPrgWarning();
    void menuShortcuts();
    void longValuesSurviveLoadAndUpdate();
    void deleteUndoAndRedoFromTheMenu();
    void undoKeepsTheDraftAndStoresNothing();
    void entryFieldOfEveryColumnShowsIt();
};

// Pins the whole state of a freshly opened window with no log. Later tests lean on these values:
// the default mode SSB, the report 59, PRG 001 and a table that holds no QSO.
void TestMainWindow::startUpState()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("*** Quirvo+Dex ***"));
    // The designed size as far as the screen has room for it; the window
    // may grow and be maximised (the window fit suite has the rest).
    const QRect area = w->screen()->availableGeometry();
    // The frame is compared, not just the client area, so the title bar and borders must fit on
    // the screen as well.
    QVERIFY(area.contains(w->frameGeometry()));
    if (area.width() >= 1200 && area.height() >= 800)
        QCOMPARE(w->size(), QSize(1066, 640));
    else
        QVERIFY(w->width() <= 1066 && w->height() <= 640);
    // The minimum size gives way where the window itself had to be made smaller. A window fitted
    // to 700x600 is expected to have a minimum of 700x400, not 800x400, since a minimum above the
    // actual size would force it off the screen again.
    QCOMPARE(w->minimumSize(), QSize(800, 400).boundedTo(w->size()));
    QCOMPARE(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(f.dialogs.messages().isEmpty());

    // An empty log has two rows: row 0 holds the captions and the last row is the entry row for
    // the next QSO. QSOs go in between, so one stored QSO makes three rows.
    QCOMPARE(w->logTable()->totalRows(), 2);
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    // The view does not show the caption row as a row of its own, so view row 0 is table row 1. On
    // an empty log that is the entry row. Tests that click by model index have to allow for this
    // difference of one.
    QCOMPARE(w->Tabla->currentIndex().row(), 0);
    QCOMPARE(w->Tabla->selectionBehavior(), QAbstractItemView::SelectRows);
    const QStringList captions = {"NOMBRE LOG", "OPERADOR", "PRG.", "QRZ", "QRA", "FECHA", "HORA",
                                  "QRG", "MODO", "SEÑAL", "RECIBI", "ENVIE", "COMENTARIO"};
    const QList<int> widths = {85, 80, 42, 80, 88, 76, 42, 47, 72, 40, 54, 52, 296};
    for (int col = 0; col < 13; ++col) {
        QCOMPARE(f.cell(col, 0), captions[col]);
        // The designed widths, wider where the font needs it.
        QVERIFY(w->Tabla->columnWidth(col) >= widths[col]);
    }

    // The order of the modes matters, not only their number: modeSetsSignalReport and commandCodes
    // pick modes by index, such as 4 for ROS and 17 for CONTESTI.
    QCOMPARE(w->ComboBoxModo->count(), 18);
    QCOMPARE(w->ComboBoxModo->itemText(4), QStringLiteral("ROS"));
    QCOMPARE(w->ComboBoxModo->itemText(17), QStringLiteral("CONTESTI"));
    QCOMPARE(w->ComboBoxModo->currentText(), QStringLiteral("SSB"));
    QCOMPARE(w->EditProg->text(), QStringLiteral("001"));
    QCOMPARE(w->EditQrg->text(), QStringLiteral("27555"));
    QCOMPARE(w->EditSeñal->text(), QStringLiteral("59"));
    QVERIFY(w->EditQrz->text().isEmpty());
    // The log name can be typed only in rename mode; see commandCodes and renameWritesEveryRow for
    // the way in and out.
    QVERIFY(w->EditActivacion->isReadOnly());
    // The limits sit in a LengthValidator and not in QLineEdit's own maximum length, which would
    // also cut texts set by the program. typedTextIsUpperCase and longValuesSurviveLoadAndUpdate
    // need longer values to stay whole in the same fields.
    for (auto [edit, limit] : {std::pair{w->EditQrz, 10}, {w->EditActivador, 13}, {w->EditComentario, 38},
                               {w->EditProg, 3}, {w->EditHora, 5}, {w->EditSeñal, 3}}) {
        auto *validator = dynamic_cast<const LengthValidator *>(edit->validator());
        QVERIFY(validator);
        QCOMPARE(validator->maxLength(), limit);
    }
    QCOMPARE(w->EditFecha->placeholderText(), QStringLiteral("**/**/****"));
    QCOMPARE(w->EditHora->placeholderText(), QStringLiteral("**:**"));
    // The number is the room left in the comment, so an empty field shows the full 38.
    // selectionLoadsRows sees 34 once a comment of four letters is loaded.
    QCOMPARE(w->LabelCaracteres->text(), QStringLiteral("(Máx. 38 caracteres)"));
    // No focus widget at all is accepted too, since a platform that does not activate the window
    // reports none. What the check rules out is the focus resting on some other field.
    QVERIFY(QApplication::focusWidget() == w->EditQrz || w->EditQrz->hasFocus()
            || QApplication::focusWidget() == nullptr);

    QVERIFY(!w->ButtonAgregar->isEnabled());
    QVERIFY(!w->ButtonInicio->isEnabled());
    QVERIFY(!w->ButtonFin->isEnabled());
    QVERIFY(w->SpeedButton1->isEnabled() && w->SpeedButton2->isEnabled() && w->SpeedButton3->isEnabled());

    // With no log name or operator set, the two labels show the matching column captions in their
    // place.
    QCOMPARE(w->LabelActn->text(), QStringLiteral("NOMBRE LOG"));
    QCOMPARE(w->LabelActivador1n->text(), QStringLiteral("OPERADOR"));
    QCOMPARE(w->LabelQsosn->text(), QStringLiteral("0"));
    QCOMPARE(w->LabelDivisionesn->text(), QStringLiteral("0"));
    QCOMPARE(w->LabelConectadon->text(), QStringLiteral("NO"));
    // The program's name stands in Edit12 as long as no line of the division table belongs to the
    // QRZ; the lookup tests compare with the same text.
    QCOMPARE(w->Edit12->text(), QStringLiteral("Quirvo+Dex"));
    QVERIFY(w->GroupBoxServidor->isHidden());

    // Timer1 is the clock that clockStopsOnClickAndRestartsOnLeavingWithToday stops and starts
    // again, so it has to be running here. Timer2, Timer3 and Timer5 must be idle, with their
    // intervals already set.
    struct T { QTimer *timer; int interval; bool active; };
    for (const T &t : {T{w->Timer1, 200, true}, T{w->Timer2, 60000, false}, T{w->Timer3, 5000, false},
                       T{w->Timer4, 1000, true}, T{w->Timer5, 200, false}}) {
        QCOMPARE(t.timer->interval(), t.interval);
        QCOMPARE(t.timer->isActive(), t.active);
    }

    QVERIFY(!w->session().logLoaded() && !w->session().hasFile() && !w->session().unsentChanges() && !w->session().sessionOpen());
    QCOMPARE(w->session().connected(), QStringLiteral("NO"));
    // For these three settings the test states only what they must not be before a login. Group
    // "8" on server "1" is what commandsAndLabelsFollowTheSession sets to make the administrator's
    // commands appear, and upload mode "1" is what storing a QSO leaves behind.
    QVERIFY(w->session().sessionGroupId() != QLatin1String("8"));
    QVERIFY(w->session().sessionServer() != QLatin1String("0") && w->session().sessionServer() != QLatin1String("1"));
    QVERIFY(w->session().uploadMode() != QLatin1String("0") && w->session().uploadMode() != QLatin1String("1"));
    QCOMPARE(w->session().utcTimeText(), QStringLiteral("10:30"));
}

// One row for each command: object name, caption without its Alt mark, shortcut, and whether it is
// visible and enabled with no log open. For a hidden command the last value is not compared,
// because menuInitialState() checks the enabled state of visible actions alone.
void TestMainWindow::menuInitialState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Nuevo") << "ActionNuevo" << "Nuevo" << "Ctrl+N" << true << true;
    // Ctrl+A opens a file here, although a line edit would use it for "select all". menuShortcuts
    // checks that the command wins inside a field.
    QTest::newRow("Abrir") << "ActionAbrir" << "Abrir..." << "Ctrl+A" << true << true;
    QTest::newRow("Unir") << "ActionUnir" << "Unir..." << "Ctrl+O" << true << true;
    QTest::newRow("Guardar") << "ActionGuardar" << "Guardar" << "Ctrl+G" << false << true;
    QTest::newRow("Guardar Como") << "ActionGuardarComo" << "Guardar Como..." << "Ctrl+H" << true << false;
    QTest::newRow("Cambiar Nombre") << "ActionCambiarNombre" << "Cambiar Nombre" << "Ctrl+E" << false << false;
    QTest::newRow("Cambiar Activador") << "ActionCambiarActivador" << "Cambiar Activador" << "Ctrl+Q" << false << false;
    QTest::newRow("Exportar ADIF") << "ActionExportarAdif" << "Exportar ADIF" << "Ctrl+W" << true << true;
    QTest::newRow("Importar ADIF") << "ActionImportarAdif" << "Importar ADIF" << "Ctrl+X" << true << true;
    QTest::newRow("Unir ADIF") << "ActionUnirAdif" << "Unir ADIF" << "Ctrl+Y" << true << true;
    QTest::newRow("Cabrillo") << "ActionExportarCabrillo" << "Exportar CABRILLO" << "Ctrl+L" << true << true;
    QTest::newRow("Imprimir") << "ActionImprimir" << "Imprimir..." << "Ctrl+I" << true << true;
    QTest::newRow("Cerrar") << "ActionCerrar" << "Cerrar" << "Ctrl+F4" << true << true;
    // The three sort commands are enabled in themselves, but their menu is disabled while no log
    // is active, which menuInitialState() checks separately. F4 therefore sorts nothing until
    // then, as menuShortcuts shows.
    QTest::newRow("Activador") << "ActionOrdenarActivador" << "Activador" << "F2" << true << true;
    QTest::newRow("Prg") << "ActionOrdenarPrg" << "Prg." << "F3" << true << true;
    QTest::newRow("Qrz") << "ActionOrdenarQrz" << "Qrz" << "F4" << true << true;
    QTest::newRow("Conectar") << "ActionConectar" << "Conectar" << "F10" << true << true;
    QTest::newRow("Desconectar") << "ActionDesconectar" << "Desconectar" << "F11" << true << false;
    QTest::newRow("Anunciar") << "ActionAnunciar" << "Anunciar Activación" << "F12" << true << false;
    QTest::newRow("Enviar Tabla") << "ActionEnviarTabla" << "Enviar Tabla" << "F7" << true << false;
    QTest::newRow("Borrar Tabla") << "ActionBorrarTabla" << "Borrar Tabla" << "Ctrl+B" << true << false;
    QTest::newRow("Importar Log") << "ActionImportarLog" << "Importar Log" << "Ctrl+T" << true << false;
    QTest::newRow("Usuarios") << "ActionUsuarios" << "Usuarios" << "Ctrl+U" << false << false;
    // The blank at the start is part of the caption and is compared as it stands.
    QTest::newRow("Divisiones") << "ActionTablaDivisiones" << " Tabla Divisiones" << "F5" << true << true;
    QTest::newRow("Frecuencias") << "ActionTablaFrecuencias" << "Tabla Frecuencias" << "F6" << true << true;
    QTest::newRow("Ayuda") << "ActionAyuda" << "Ayuda" << "F1" << true << true;
    QTest::newRow("About") << "ActionAbout" << "About..." << "Ctrl+Z" << true << true;
}

void TestMainWindow::menuInitialState()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    // The command is looked up by its object name, so renaming an action in the window makes the
    // next check fail for that row.
    auto *action = w->findChild<QAction *>(name);
    QVERIFY(action);
    // The caption as shown; the "&" marks its Alt letter.
    QCOMPARE(action->text().remove(u'&'), text);
    QCOMPARE(action->shortcut().toString(), shortcut);
    QCOMPARE(action->isVisible(), visible);
    if (visible) // Qt reports every hidden action as disabled
        QCOMPARE(action->isEnabled(), enabled);
    // Checked on the menus, as the actions inside keep their own enabled flag: the rows for
    // Activador, Prg and Qrz expect true while the menu that holds them is off.
    QVERIFY(!w->MenuOrdenarPor->isEnabled());
    QVERIFY(w->MenuExportarImportar->isEnabled());

    // Separators: after "Guardar Como...", around "Imprimir...", before the
    // Cabrillo export, after "Ordenar Por...", "Desconectar" and "Borrar Tabla".
    auto separatorAfter = [](QMenu *menu, QAction *a) {
        // Gives false when the action is not in this menu and when it is the last entry, so an
        // action moved to another menu fails the check instead of reading past the end of the
        // list.
        const QList<QAction *> list = menu->actions();
        const qsizetype i = list.indexOf(a);
        return i >= 0 && i + 1 < list.size() && list[i + 1]->isSeparator();
    };
    QVERIFY(separatorAfter(w->MenuArchivo, w->ActionGuardarComo));
    QVERIFY(separatorAfter(w->MenuArchivo, w->MenuExportarImportar->menuAction()));
    QVERIFY(separatorAfter(w->MenuArchivo, w->ActionImprimir));
    QVERIFY(separatorAfter(w->MenuExportarImportar, w->ActionUnirAdif));
    QVERIFY(separatorAfter(w->MenuTabla, w->MenuOrdenarPor->menuAction()));
    QVERIFY(separatorAfter(w->MenuServidor, w->ActionDesconectar));
    QVERIFY(separatorAfter(w->MenuServidor, w->ActionBorrarTabla));
}

// Changes the session through its setters alone and expects labels, buttons and menus to follow,
// with no refresh called in between. First comes an administrator's login, then one QSO, then the
// end of the session by F11.
void TestMainWindow::commandsAndLabelsFollowTheSession()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    LogSession &s = w->session();

    // An administrator logs in to the community server with a log shown.
    s.setLogActive(true);
    s.setLogName(QStringLiteral("ISLA"));
    s.setCreatorCallSign(QStringLiteral("30KUX004"));
    s.setSessionOpen(true);
    s.setSessionServer(QStringLiteral("1"));
    s.setSessionGroupId(QStringLiteral("8"));
    s.setConnected(LogSession::yes);
    QCOMPARE(w->LabelActn->text(), QStringLiteral("ISLA"));
    QCOMPARE(w->LabelActivador1n->text(), QStringLiteral("30KUX004"));
    QCOMPARE(w->LabelConectadon->text(), QStringLiteral("SI"));
    // The colour carries the state as well as the text: green while connected and red after the
    // session is closed.
    QVERIFY(w->LabelConectadon->styleSheet().contains(QLatin1String("green")));
    QVERIFY(!w->ActionConectar->isEnabled());
    // Both conditions are needed. Some of these commands were hidden at the start and others were
    // visible but disabled, so checking one of the two would let the other slip. The object name
    // in the message tells which command failed.
    for (QAction *a : {w->ActionDesconectar, w->ActionAnunciar, w->ActionEnviarTabla, w->ActionBorrarTabla,
                       w->ActionImportarLog, w->ActionUsuarios, w->ActionUnir, w->ActionCambiarNombre,
                       w->ActionCambiarActivador, w->ActionGuardarComo})
        QVERIFY2(a->isVisible() && a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(w->MenuOrdenarPor->menuAction()->isEnabled() && w->ButtonAgregar->isEnabled());
    QVERIFY(!w->ButtonInicio->isEnabled()); // no QSO yet

    f.enterQso(QStringLiteral("30AB001"));
    QVERIFY(w->ButtonInicio->isEnabled() && w->ButtonFin->isEnabled());
    QCOMPARE(w->LabelQsosn->text(), QStringLiteral("1"));

    // "Desconectar" closes the session; the administrator's commands go.
    QTest::keyClick(w->EditQrz, Qt::Key_F11);
    // F11 was sent to the QRZ field and not to the menu, so this also shows that the shortcut
    // works while a field has the focus.
    QVERIFY(!s.sessionOpen());
    QCOMPARE(w->LabelConectadon->text(), QStringLiteral("NO"));
    QVERIFY(w->LabelConectadon->styleSheet().contains(QLatin1String("red")));
    QVERIFY(w->ActionConectar->isEnabled());
    // These stay in the menu but can no longer be used; the next loop has the ones that disappear
    // altogether. The log is still active throughout, so the difference comes from closing the
    // session.
    for (QAction *a : {w->ActionDesconectar, w->ActionAnunciar, w->ActionEnviarTabla, w->ActionBorrarTabla,
                       w->ActionImportarLog})
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    for (QAction *a : {w->ActionUsuarios, w->ActionUnir, w->ActionCambiarNombre, w->ActionCambiarActivador})
        QVERIFY2(!a->isVisible(), qPrintable(a->objectName()));
    QCOMPARE(s.sessionGroupId(), QStringLiteral("8")); // kept after "Desconectar"
}

// Calls the timer slots directly after setting the fixture's clock, so the result depends neither
// on real time nor on the timers' intervals.
void TestMainWindow::clockWritesOnlyOnEntryRow()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    // Second 59 is chosen to show that seconds are cut off and not rounded: 03:04:59 has to appear
    // as 03:04. Day and month differ, so a swapped order in the date would show too.
    f.clock.utc = QDateTime(QDate(2027, 1, 2), QTime(3, 4, 59), Qt::UTC);
    w->Timer1Timer();
    w->Timer4Timer();
    QCOMPARE(w->EditFecha->text(), QStringLiteral("02/01/2027"));
    QCOMPARE(w->EditHora->text(), QStringLiteral("03:04"));
    QCOMPARE(w->session().utcTimeText(), QStringLiteral("03:04"));

    f.enterQso(QStringLiteral("30AB001"));
    w->clickRow(1);
    // The clock now says 04:04. With row 1 shown the tick must leave the fields alone, or a later
    // update would write the present time over the time of the stored QSO.
    f.clock.utc = f.clock.utc.addSecs(3600);
    w->Timer1Timer();
    QCOMPARE(w->EditHora->text(), QStringLiteral("03:04")); // the stored time stays
}

// Opens the window where no division table can be found and expects one error message, after which
// the program is still usable and the lookup simply finds nothing.
void TestMainWindow::missingDivisionTableStillStarts()
{
    MainWindowFixture f(false);
    const QString cwd = QDir::currentPath();
    // The working folder is one of the places searched, as divisionTableFoundInWorkingFolder
    // shows, so it is moved to the fixture's empty folder; a table lying where the tests are
    // started would spoil the result. It is put back straight after open(), before a check can
    // leave the function early.
    QDir::setCurrent(f.dir.path());
    TFormPrincipal *w = f.open();
    QDir::setCurrent(cwd);
    QVERIFY(w);
    QCOMPARE(f.dialogs.messages().size(), 1);
    const auto m = f.dialogs.messages().first();
    QCOMPARE(m.caption, QStringLiteral("Quirvo+Dex"));
    QCOMPARE(m.text, QStringLiteral("Quirvo+Dex no puede encontrar el archivo de divisiones. "
                                    "La reinstalación puede solusionar el problema."));
    QCOMPARE(m.icon, Dialogs::Icon::Error);
    // The missing table leaves an empty one behind, so typing "30" finds no line and the program's
    // name stays in Edit12.
    QVERIFY(w->divisionTable.isEmpty());
    QTest::keyClicks(w->EditQrz, QStringLiteral("30"));
    QCOMPARE(w->Edit12->text(), QStringLiteral("Quirvo+Dex"));
}

// Puts the table only in the working folder and expects it to be found there without a message.
// Two lines are written with a line end after the second, and the list must hold exactly two
// entries, so the last line end does not make an empty third one.
void TestMainWindow::divisionTableFoundInWorkingFolder()
{
    MainWindowFixture f(false);
    QFile file(f.dir.filePath(QStringLiteral("divisiones.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("uno\ndos\n");
    file.close();
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(f.dir.path());
    TFormPrincipal *w = f.open();
    QDir::setCurrent(cwd);
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(w->divisionTable.lines(), (QStringList{"uno", "dos"}));
}

// Crosses the two things that can go wrong at the start, the code page setting and the division
// table. The messages keep %1 and %2 as marks because the paths are known only once a fixture
// exists; the test fills them in.
void TestMainWindow::startUpProblemsAreTold_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("divisions"); // what stands at the first place: "file", "pipe", "folder", "none"
    QTest::addColumn<QStringList>("messages"); // %1: the settings file, %2: the first place
    QTest::addColumn<QString>("line"); // line 1 of the table as shown

    const QString unknownCodePage = QStringLiteral(
        "La página de códigos \"NO-EXISTE\" del archivo de configuración \"%1\" no existe en este sistema: "
        "se usa windows-1252.");
    const QString notRegular =
        QStringLiteral("Quirvo+Dex no puede leer el archivo de divisiones \"%2\".\nNo es un archivo normal.");
    const QString missing = QStringLiteral("Quirvo+Dex no puede encontrar el archivo de divisiones. "
                                           "La reinstalación puede solusionar el problema.");
    const QString spain = QStringLiteral("ESPAÑA €");
    const QString none = QStringLiteral("Quirvo+Dex");
    QTest::newRow("all well") << QStringLiteral("windows-1252") << QStringLiteral("file") << QStringList() << spain;
    // Shows that the setting is really used. Byte 0xD1 is "Ñ" in both code pages, but 0x80 is the
    // euro sign in windows-1252 and the control character U+0080 in ISO-8859-15, so the same file
    // gives two different lines.
    QTest::newRow("another known code page") << QStringLiteral("ISO-8859-15") << QStringLiteral("file")
                                             << QStringList() << QStringLiteral("ESPAÑA \u0080");
    // The default, never the bytes taken one by one as characters.
    QTest::newRow("unknown code page") << QStringLiteral("NO-EXISTE") << QStringLiteral("file")
                                       << QStringList{unknownCodePage} << spain;
    QTest::newRow("division table missing") << QStringLiteral("windows-1252") << QStringLiteral("none")
                                            << QStringList{missing} << none;
    QTest::newRow("division table is a pipe") << QStringLiteral("windows-1252") << QStringLiteral("pipe")
                                              << QStringList{notRegular} << none;
    QTest::newRow("division table is a folder") << QStringLiteral("windows-1252") << QStringLiteral("folder")
                                                << QStringList{notRegular} << none;
    // Both messages are expected, the code page first, since the test compares the lists in order.
    QTest::newRow("both") << QStringLiteral("NO-EXISTE") << QStringLiteral("pipe")
                          << QStringList{unknownCodePage, notRegular} << none;
}

// Prepares the first place searched in the way the row asks for, opens the window, and compares
// the messages and then the line shown for "1".
void TestMainWindow::startUpProblemsAreTold()
{
    QFETCH(QString, codePage);
    QFETCH(QString, divisions);
    QFETCH(QStringList, messages);
    QFETCH(QString, line);

    MainWindowFixture f(false);
    const QString first = f.dir.filePath(QStringLiteral("install/divisiones.txt"));
    // With "none" no branch applies and the place stays empty. In the text written, the literal is
    // split after \xD1 because a hex escape takes in all hex digits that follow it, and the "A" of
    // "ESPAÑA" would be read as one of them.
    if (divisions == QStringLiteral("file")) {
        // Line 1 holds an "Ñ" in windows-1252.
        QVERIFY(TestFiles::writeAll(first, "ESPA\xD1" "A \x80\r\n"));
    } else if (divisions == QStringLiteral("pipe")) {
        // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
        // does here. If the program tried to read it instead of refusing it first, the test would
        // hang.
        QCOMPARE(::mkfifo(QFile::encodeName(first).constData(), 0600), 0);
    } else if (divisions == QStringLiteral("folder")) {
        QVERIFY(QDir().mkdir(first));
    }
    // Set before open(), since the messages expected are those of the start.
    QVERIFY(f.settings->setValue(AppSettings::codePageKey(), codePage));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(f.dir.path());
    TFormPrincipal *w = f.open();
    QDir::setCurrent(cwd);

    // The marks are replaced by name and not with QString::arg(), which fills the lowest number it
    // finds: in a message that holds %2 alone the first argument would land there.
    QStringList expected;
    for (const QString &m : messages)
        expected << QString(m).replace(QStringLiteral("%1"), QDir::toNativeSeparators(f.settings->path()))
                        .replace(QStringLiteral("%2"), QDir::toNativeSeparators(first));
    QCOMPARE(f.dialogs.messageTexts(), expected);
    for (const auto &m : f.dialogs.messages())
        QCOMPARE(m.caption, QStringLiteral("Quirvo+Dex"));
    QTest::keyClicks(w->EditQrz, QStringLiteral("1"));
    QCOMPARE(w->Edit12->text(), line);
}

// Checks that an exception leaving an event handler is caught by the application, shown as an
// error box with the exception's own text, and does not end the program.
void TestMainWindow::escapedErrorIsShownAndProgramRunsOn()
{
    // This holds only because main() creates an Application and not a plain QApplication.
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    QVERIFY(app);
    ScriptedDialogs dialogs;
    // The application keeps a pointer to this local object, so it is taken back before the
    // function ends. No check stands between the two calls: a failing one returns at once and
    // would leave the pointer to a destroyed object.
    app->setDialogs(&dialogs);
    Thrower thrower;
    QEvent event(QEvent::User);
    // sendEvent() passes through the application's notify(), and the exception must have been
    // dealt with by the time it returns. If it came out here the test itself would be aborted.
    QCoreApplication::sendEvent(&thrower, &event);
    app->setDialogs(nullptr);
    QCOMPARE(dialogs.messageTexts(), QStringList{"fallo de prueba"});
    QCOMPARE(dialogs.messages().first().icon, Dialogs::Icon::Error);
}

// Typed characters a field does not take, with the second sentence of the hint expected for each.
// The hint names what the field accepts, so it differs between calls, date, time and report.
void TestMainWindow::refusedCharacters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("secondLine"); // "" = refused without a message
    const QString callHint = QStringLiteral("Solamente números y letras sin espacios y caracter '/'.");
    QTest::newRow("space in QRZ") << "EditQrz" << " " << callHint;
    QTest::newRow("dot in operator") << "EditActivador" << "." << callHint;
    QTest::newRow("comma in QRG") << "EditQrg" << "," << callHint;
    QTest::newRow("colon in date") << "EditFecha" << ":" << QStringLiteral("Solamente números y caracter '/'.");
    QTest::newRow("slash in time") << "EditHora" << "/" << QStringLiteral("Solamente números y caracter ':'.");
    QTest::newRow("letter in QSA") << "EditSeñal" << "A" << QStringLiteral("Solamente números y caracter '-'.");
    // A letter in PRG, or in QRG in the next row, is dropped without a word, so an empty text here
    // stands for an empty status line and not for a missing expectation.
    QTest::newRow("letter in PRG") << "EditProg" << "A" << "";
    QTest::newRow("letter in QRG passes filter, not taken") << "EditQrg" << "A" << "";
}

// Types the character behind a text already in the field and checks that neither the text nor the
// focus is disturbed.
void TestMainWindow::refusedCharacters()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, secondLine);
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    auto *edit = w->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // The field starts with "12", so the comparison can tell a refused key from one that was added
    // and also from one that cleared the field.
    edit->setText(QStringLiteral("12"));
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    // Never a box: it would take the focus from the field.
    QVERIFY(f.dialogs.messages().isEmpty());
    if (secondLine.isEmpty()) {
        QVERIFY(w->statusBar()->currentMessage().isEmpty());
        return;
    }
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("No se permite el caracter introducido. ") + secondLine);
}

// Every menu and every command in it has an Alt letter of its own: no two
// commands of one menu share one, and none is a key the window uses.
void TestMainWindow::menusHaveAltLetters()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    // Takes the letter behind the first "&" in upper case, so "&a" and "&A" count as the same
    // letter. A caption without a mark, or with the mark at its very end, gives a null character,
    // which the callers report as a failure.
    const auto letterOf = [](const QString &text) -> QChar {
        const qsizetype i = text.indexOf(u'&');
        return i >= 0 && i + 1 < text.size() ? text[i + 1].toUpper() : QChar();
    };
    QList<QMenu *> menus;
    QSet<QChar> barLetters;
    for (QAction *top : w->menuBar()->actions()) {
        const QChar letter = letterOf(top->text());
        QVERIFY2(!letter.isNull(), qPrintable(top->text()));
        QVERIFY2(!barLetters.contains(letter), qPrintable(top->text()));
        barLetters.insert(letter);
        menus << top->menu();
    }
    QCOMPARE(barLetters.size(), 4);
    // The list grows while it is walked, as each submenu found is added at its end and has its
    // turn later. This needs an index and a size read anew each time; iterators would not survive
    // the additions.
    for (qsizetype m = 0; m < menus.size(); ++m) {
        // A new set for each menu, because a letter has to be unique only among the commands that
        // are open together. Two different menus may use the same one.
        QSet<QChar> letters;
        for (QAction *a : menus[m]->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                menus << a->menu();
            const QChar letter = letterOf(a->text());
            QVERIFY2(!letter.isNull(), qPrintable(a->text()));
            QVERIFY2(!letters.contains(letter), qPrintable(menus[m]->title() + QStringLiteral(": ") + a->text()));
            letters.insert(letter);
            // No command of the window is an Alt letter.
            QVERIFY(!(a->shortcut()[0].keyboardModifiers() & Qt::AltModifier)
                    || a->shortcut()[0].key() == Qt::Key_Backspace);
        }
    }
    // Four menus come from the bar and at least two more from below it, "Ordenar Por..." and the
    // export and import menu. A smaller number would mean that the walk missed the submenus and
    // left their letters unchecked.
    QVERIFY(menus.size() >= 6);

    // Alt+S opens "Servidor" from a field.
    w->EditQrz->setFocus();
    QTest::keyClick(w->EditQrz, Qt::Key_S, Qt::AltModifier);
    // The popup may take some turns of the event loop to appear, so the test waits for it and
    // checks afterwards whether it is there.
    MainWindowFixture::waitUntil([&] { return w->MenuServidor->isVisible(); });
    QVERIFY(w->MenuServidor->isVisible());
    // Closed by hand, because an open popup goes on taking the input.
    w->MenuServidor->close();
}

// A date the calendar does not have is refused like a wrong format, and
// what was typed stays for the user to mend.
void TestMainWindow::impossibleDateIsRefused_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("stored");
    // Eight digits are read as day, month and year, so this is day 45 of month 13: right in form
    // but not in the calendar. 29022028 has the same form and must pass, as 2028 is a leap year.
    QTest::newRow("45/13") << "45132026" << false;
    QTest::newRow("31 February") << "31/02/2026" << false;
    QTest::newRow("29 February of a leap year") << "29022028" << true;
}
// Stores through the Return key, as a user would. Refused dates must leave the log empty and give
// the same message as a wrong format; the valid one must be stored without a message.
void TestMainWindow::impossibleDateIsRefused()
{
    QFETCH(QString, date);
    QFETCH(bool, stored);
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->session().setCurrentFileName(f.path(QStringLiteral("log.kux")));
    w->session().setHasFile(true);
    w->EditFecha->setText(date);
    w->EditQrz->setText(QStringLiteral("30AB1"));
    QTest::keyClick(w->EditQrz, Qt::Key_Return);
    QCOMPARE(w->logTable()->qsoCount(), stored ? 1 : 0);
    if (stored) {
        QVERIFY(f.dialogs.messages().isEmpty());
        return;
    }
    QCOMPARE(f.dialogs.messageTexts(),
             QStringList{QStringLiteral("La Fecha debe contener el siguiente formato:\n"
                                        "día/mes/año(03/03/2014) o día+mes+año(03032014).")});
    // A refusal leaves date and call exactly as typed. In particular the call is still 30AB1 and
    // not the 30AB001 that a store would have written.
    QCOMPARE(w->EditFecha->text(), date);
    QCOMPARE(w->EditQrz->text(), QStringLiteral("30AB1"));
}

// The search finds a QSO by the call as a store writes it, also when the
// short form is typed: 30AB12 finds 30AB012.
void TestMainWindow::searchByTheShortForm()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->session().setCurrentFileName(f.path(QStringLiteral("log.kux")));
    w->session().setHasFile(true);
    // The rows become 14AT001, 30AB012 and 30AB120. The second and third are chosen so that
    // "30AB12" fits both: row 2 by its padded form and row 3 as a plain beginning.
    f.enterQso(QStringLiteral("14AT001"));
    f.enterQso(QStringLiteral("30AB12"));
    f.enterQso(QStringLiteral("30AB120"));
    QCOMPARE(f.cell(LogTable::ColQrz, 2), QStringLiteral("30AB012"));
    w->EditQrz->setText(QStringLiteral("30AB12"));
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    // Row 2 must win over row 3, which shows that the padded form 30AB012 is tried as well as the
    // text typed.
    QCOMPARE(w->session().searchRow(), 2);
    QVERIFY(w->statusBar()->currentMessage() != QStringLiteral("No encontrado"));
    // The prefix as typed still finds the nearer hit.
    w->goToEntryRow();
    // Padded, "30AB1" would be 30AB001, which is not in the log. Row 2 begins with 30AB0, so the
    // only call that begins with the typed text is 30AB120 in row 3.
    w->EditQrz->setText(QStringLiteral("30AB1"));
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QCOMPARE(w->session().searchRow(), 3);
}

// While the fields show a stored QSO the window says so, and Esc in any
// field goes back to the entry row: a new call typed after a search is a
// new QSO, not a change of the one found.
void TestMainWindow::editingIsShownAndEscLeavesIt()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->session().setCurrentFileName(f.path(QStringLiteral("log.kux")));
    w->session().setHasFile(true);
    f.enterQso(QStringLiteral("14AT001"));
    f.enterQso(QStringLiteral("30AB012"));
    f.enterQso(QStringLiteral("1ZZ003"));
    // Taken while the entry row is shown, so the test needs to know neither colour: it asks for a
    // change during editing and for this same colour afterwards.
    const QColor entryColour = w->GroupBoxDatosQso->palette().color(QPalette::Window);
    QVERIFY(w->LabelEditando->text().isEmpty());

    w->EditQrz->setText(QStringLiteral("30AB"));
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    QCOMPARE(w->EditProg->text(), QStringLiteral("002"));
    QCOMPARE(w->LabelEditando->text(), QStringLiteral("Editando QSO 002 (Esc: nuevo QSO)"));
    QVERIFY(w->LabelEditando->isVisibleTo(w));
    QVERIFY(w->GroupBoxDatosQso->palette().color(QPalette::Window) != entryColour);

    // Sent to a different field from the one used for the search, as the key has to work wherever
    // the cursor is.
    QTest::keyClick(w->EditQra, Qt::Key_Escape);
    QVERIFY(w->LabelEditando->text().isEmpty());
    QCOMPARE(w->GroupBoxDatosQso->palette().color(QPalette::Window), entryColour);
    // Three QSOs are stored, so 004 is the number offered for a new one. Had the window stayed on
    // the found QSO, 002 would still stand here.
    QCOMPARE(w->EditProg->text(), QStringLiteral("004"));
    w->EditQrz->setText(QStringLiteral("19ZZ5"));
    QTest::keyClick(w->EditQrz, Qt::Key_Return);
    // A fourth QSO and an unchanged row 2 together show that the new call was added and did not
    // replace the one found.
    QCOMPARE(w->logTable()->qsoCount(), 4);
    QCOMPARE(f.cell(LogTable::ColQrz, 2), QStringLiteral("30AB012"));
    QCOMPARE(f.cell(LogTable::ColQrz, 4), QStringLiteral("19ZZ005"));

    // A row clicked in the grid is shown as edited too.
    w->clickRow(1);
    QCOMPARE(w->LabelEditando->text(), QStringLiteral("Editando QSO 001 (Esc: nuevo QSO)"));
    QTest::keyClick(w->EditQrz, Qt::Key_Escape);
    QVERIFY(w->LabelEditando->text().isEmpty());
}

// A call logged already is told as it is typed, short form and all, with
// how often and when it was last worked; the store goes on as ever.
void TestMainWindow::duplicateIsTold()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->session().setCurrentFileName(f.path(QStringLiteral("log.kux")));
    w->session().setHasFile(true);
    // The three stores make QSO 001 with 14AB002 at the fixture's 15/12/2026 10:30, QSO 002 with
    // 30AB001 at 09:15 the next day, and QSO 003 with 14AB002 again at 11:40. Different times let
    // the later texts show which QSO is meant.
    f.enterQso(QStringLiteral("14AB002"));
    w->EditFecha->setText(QStringLiteral("16/12/2026"));
    w->EditHora->setText(QStringLiteral("09:15"));
    f.enterQso(QStringLiteral("30AB001"));
    w->EditFecha->setText(QStringLiteral("16/12/2026"));
    w->EditHora->setText(QStringLiteral("11:40"));
    f.enterQso(QStringLiteral("14AB2"));
    QCOMPARE(f.cell(LogTable::ColQrz, 3), QStringLiteral("14AB002"));
    QVERIFY(!w->LabelDuplicado->isVisibleTo(w));

    // Typed key by key in its short form: the prefix colour said nothing.
    w->EditQrz->clear();
    QTest::keyClicks(w->EditQrz, QStringLiteral("14ab2"));
    QVERIFY(w->LabelDuplicado->isVisibleTo(w));
    // "14ab2" stands for 14AB002 and so meets QSOs 001 and 003. The count is 2, and the details
    // are those of the later one.
    QCOMPARE(w->LabelDuplicado->text(), QStringLiteral("Duplicado (2 QSO), el último: QSO 003, 16/12/2026 11:40, SSB"));
    QVERIFY(f.dialogs.messages().isEmpty());
    // The field now holds 14AB20, a different call that is not in the log, so the notice has to go
    // again with this one key.
    QTest::keyClicks(w->EditQrz, QStringLiteral("0"));
    QVERIFY(!w->LabelDuplicado->isVisibleTo(w));
    w->EditQrz->setText(QStringLiteral("30AB1"));
    // Set by the program and not typed, and the notice still follows. With a single earlier QSO
    // the text carries no count.
    QCOMPARE(w->LabelDuplicado->text(), QStringLiteral("Duplicado: QSO 002, 16/12/2026 09:15, SSB"));
    QTest::keyClick(w->EditQrz, Qt::Key_Return);
    // The notice only informs: the store goes ahead without a question and makes QSO 004, with the
    // date and time still standing in the fields from the store before.
    QCOMPARE(w->logTable()->qsoCount(), 4);
    QVERIFY(f.dialogs.messages().isEmpty());
    // A stored QSO shown is not its own duplicate.
    w->clickRow(2);
    // Row 2 holds 30AB001, and the other QSO with that call is 004. For row 3 just below, the twin
    // is QSO 001, and the count is gone since the QSO shown is left out.
    QCOMPARE(w->LabelDuplicado->text(), QStringLiteral("Duplicado: QSO 004, 16/12/2026 11:40, SSB"));
    w->clickRow(3);
    QCOMPARE(w->LabelDuplicado->text(), QStringLiteral("Duplicado: QSO 001, 15/12/2026 10:30, SSB"));
}

// A call typed fast with spaces in it: each space is refused and told in
// the status line, and every key after it goes on into the field, so Enter
// stores the call that was meant, and only that.
void TestMainWindow::keysAfterARefusedOneReachTheField()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->session().setCurrentFileName(f.path(QStringLiteral("log.kux")));
    w->session().setHasFile(true);
    w->EditQrz->setFocus();
    // Each key goes to whatever has the focus at that moment and not to a fixed field. If a
    // refused blank opened a box or moved the focus, the keys after it would be missing from the
    // call. For digits and basic letters Qt's key codes equal the upper-case character codes, so
    // the character can be converted directly.
    for (QChar c : QStringLiteral("14 ab 3")) {
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode()),
                            QString(c), Qt::NoModifier);
        // Gives work queued by the key its turn before the next key, as happens between the key
        // strokes of a real user.
        QCoreApplication::processEvents();
    }
    QCOMPARE(w->EditQrz->text(), QStringLiteral("14AB3"));
    QVERIFY(w->statusBar()->currentMessage().startsWith(QStringLiteral("No se permite el caracter introducido.")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(w->logTable()->qsoCount(), 1);
    QCOMPARE(f.cell(LogTable::ColQrz, 1), QStringLiteral("14AB003"));
}

// Typing must turn letters into capitals in every kind of field tried here, including accented
// ones, and the length limit must hold for typed keys but not for texts set by the program.
void TestMainWindow::typedTextIsUpperCase()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    f.type(w->EditQrz, QStringLiteral("30ab/ñ"));
    QCOMPARE(w->EditQrz->text(), QStringLiteral("30AB/Ñ"));
    f.type(w->EditQra, QStringLiteral("josé luis"));
    QCOMPARE(w->EditQra->text(), QStringLiteral("JOSÉ LUIS"));
    QTest::keyClicks(w->ComboBoxModo->lineEdit(), QStringLiteral("x"));
    // The mode box already holds a text, so only its last letter is compared.
    QVERIFY(w->ComboBoxModo->currentText().endsWith(u'X'));
    QTest::keyClicks(w->EditQrz, QStringLiteral("12345678"));
    // The field holds the six characters 30AB/Ñ and gets eight digits more. Four of them fit into
    // the ten allowed and the rest are dropped without a message.
    QCOMPARE(w->EditQrz->text().size(), 10);
    // The limit is the user's: the program puts longer texts there whole.
    w->EditQrz->setText(QStringLiteral("30ABCDEFGH123"));
    QCOMPARE(w->EditQrz->text(), QStringLiteral("30ABCDEFGH123"));
    QVERIFY(f.dialogs.messages().isEmpty());
}

// Walks through the keys that store a QSO and the fields they work in. The count of QSOs after
// each step tells whether the key stored something, so the order of the steps matters.
void TestMainWindow::enterInsertAndHome()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->EditQrz->setText(QStringLiteral("30AB001"));

    // Enter does not store from the PRG field; the same key in the QRA field does so a few lines
    // further on.
    QTest::keyClick(w->EditProg, Qt::Key_Return);
    QCOMPARE(w->logTable()->qsoCount(), 0);
    // Insert acts like the button and is dead while the button is disabled. Enter does not depend
    // on the button.
    QTest::keyClick(w->EditQrz, Qt::Key_Insert); // "AGREGAR ACTUALIZAR" disabled
    QCOMPARE(w->logTable()->qsoCount(), 0);

    QTest::keyClick(w->EditQra, Qt::Key_Enter); // stores even while disabled
    QCOMPARE(w->logTable()->qsoCount(), 1);

    w->session().setLogActive(true); // "AGREGAR ACTUALIZAR" enabled
    QVERIFY(w->ButtonAgregar->isEnabled());
    w->EditQrz->setText(QStringLiteral("30AB002"));
    QTest::keyClick(w->EditFecha, Qt::Key_Insert);
    QCOMPARE(w->logTable()->qsoCount(), 2);

    w->EditQrz->setText(QStringLiteral("30AB003"));
    // Press and release are sent apart because the comment field acts on the release, and a
    // keyClick() would hide which half did it.
    QTest::keyPress(w->EditComentario, Qt::Key_Insert);
    QCOMPARE(w->logTable()->qsoCount(), 2); // the comment stores on release
    QTest::keyRelease(w->EditComentario, Qt::Key_Insert);
    QCOMPARE(w->logTable()->qsoCount(), 3);

    w->EditQrz->setText(QStringLiteral("30AB004"));
    // Enter with the focus in the grid stores too, taking the values from the entry fields.
    QTest::keyClick(w->Tabla, Qt::Key_Return);
    QCOMPARE(w->logTable()->qsoCount(), 4);
    QCOMPARE(f.cell(LogTable::ColQrz, 4), QStringLiteral("30AB004"));
}

// The report field doubles as a place for command codes that the Home key runs: 64 empties the
// table after a question, and 56 turns on rename mode.
void TestMainWindow::commandCodes()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    f.enterQso(QStringLiteral("30AB001"));
    f.enterQso(QStringLiteral("30AB002"));
    QCOMPARE(w->LabelQsosn->text(), QStringLiteral("2"));

    // setCurrentIndex() does not send the activated signal that a choice by the user does, so the
    // report is not filled in here and the code typed next stays as it is.
    w->ComboBoxModo->setCurrentIndex(4); // ROS
    w->EditSeñal->setText(QStringLiteral("64"));
    QTest::keyClick(w->EditQrz, Qt::Key_Home); // asks first; the scripted answer is yes
    QCOMPARE(f.dialogs.messageTexts(),
             QStringList{QStringLiteral("Todos los datos contenidos en la tabla se borrarán. ¿Deseas continuar?")});
    QCOMPARE(w->logTable()->totalRows(), 2);
    QCOMPARE(w->EditProg->text(), QStringLiteral("001"));
    // After clearing, the report is the one for the mode still chosen, ROS, and not the 59 of a
    // fresh start. This also removes the code, so a second Home does not run it again.
    QCOMPARE(w->EditSeñal->text(), QStringLiteral("+0"));
    QCOMPARE(w->LabelQsosn->text(), QStringLiteral("0"));

    // Home in the comment field runs nothing.
    w->EditSeñal->setText(QStringLiteral("64"));
    f.enterQso(QStringLiteral("30AB003"));
    // The code is put in again because storing the QSO has reset the report field. Without it the
    // next Home would have nothing to run and the check would prove nothing.
    w->EditSeñal->setText(QStringLiteral("64"));
    QTest::keyClick(w->EditComentario, Qt::Key_Home);
    QCOMPARE(w->logTable()->qsoCount(), 1);

    w->EditSeñal->setText(QStringLiteral("56"));
    QTest::keyClick(w->EditQrg, Qt::Key_Home);
    // Rename mode shows in two places, the flag and the log name field, which can now be typed in.
    QVERIFY(w->renameMode());
    QVERIFY(!w->EditActivacion->isReadOnly());

}

// Follows the two things that change with the QRZ text: the division line in Edit12 and the colour
// of the field, which is red while some logged call begins with the text and green when none does.
void TestMainWindow::divisionLookupWhileTypingAndDuplicateColour()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    f.enterQso(QStringLiteral("30AB001"));
    w->EditQrz->clear();
    // Expected after each key of "30aC" with 30AB001 in the log. "3", "30" and "30A" begin that
    // call and give red; "30AC" does not and gives green. The line is found by the digits in
    // front, so the letters leave it at 30.
    const QStringList shown = {"linea 3", "linea 30", "linea 30", "linea 30"};
    const QStringList colours = {"red", "red", "red", "green"};
    const QString keys = QStringLiteral("30aC");
    for (int i = 0; i < keys.size(); ++i) {
        QTest::keyClick(w->EditQrz, keys[i].toLatin1());
        QCOMPARE(w->Edit12->text(), shown[i]);
        QVERIFY2(w->EditQrz->styleSheet().contains(colours[i]), qPrintable(w->EditQrz->text()));
    }
    QTest::keyClick(w->EditQrz, Qt::Key_Backspace);
    QTest::keyClick(w->EditQrz, Qt::Key_Backspace);
    QTest::keyClick(w->EditQrz, Qt::Key_Backspace);
    QCOMPARE(w->Edit12->text(), QStringLiteral("linea 3"));

    // Every change counts, not only a key let go: a paste over the call,
    // and the call deleted.
    QGuiApplication::clipboard()->setText(QStringLiteral("1ab45"));
    // The selected call is replaced as a whole. The text pasted is "1ab45", so the paste has to be
    // turned into capitals and looked up like typed text.
    w->EditQrz->selectAll();
    QTest::keyClick(w->EditQrz, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->EditQrz->text(), QStringLiteral("1AB45"));
    QCOMPARE(w->Edit12->text(), QStringLiteral("linea 1"));
    // Dropped or put there by the menu's paste: no key at all.
    w->EditQrz->selectAll();
    // insert() replaces the selection without a key event. It fails if the lookup is tied to key
    // handling instead of to changes of the text.
    w->EditQrz->insert(QStringLiteral("30AB45"));
    QCOMPARE(w->Edit12->text(), QStringLiteral("linea 30"));
    w->EditQrz->selectAll();
    QTest::keyClick(w->EditQrz, Qt::Key_Delete);
    QCOMPARE(w->Edit12->text(), QStringLiteral("Quirvo+Dex"));
}

// A click into the date or time stops the clock so that it does not write over what the user
// types. It runs again when the field is left holding the present value, here 15/12/2026 or 10:30
// by the fixture's clock, and stays stopped when the value is a different one.
void TestMainWindow::clockStopsOnClickAndRestartsOnLeavingWithToday()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    QTest::mouseClick(w->EditFecha, Qt::LeftButton);
    QVERIFY(!w->Timer1->isActive());
    w->EditFecha->setText(QStringLiteral("14/12/2026"));
    leave(w->EditFecha);
    QVERIFY(!w->Timer1->isActive());
    w->EditFecha->setText(QStringLiteral("15/12/2026"));
    leave(w->EditFecha);
    QVERIFY(w->Timer1->isActive());

    QTest::mouseClick(w->EditHora, Qt::LeftButton);
    QVERIFY(!w->Timer1->isActive());
    w->EditHora->setText(QStringLiteral("10:29"));
    leave(w->EditHora);
    QVERIFY(!w->Timer1->isActive());
    w->EditHora->setText(QStringLiteral("10:30"));
    leave(w->EditHora);
    QVERIFY(w->Timer1->isActive());
}

// Expected reports: 59 for SSB and CW, +0 for ROS and 599 for PSK31 and CONTESTI. The indexes
// follow the order of the mode list that startUpState checks in part.
void TestMainWindow::modeSetsSignalReport_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("qsa");
    QTest::newRow("CW") << 3 << "59";
    QTest::newRow("ROS") << 4 << "+0";
    QTest::newRow("PSK31") << 5 << "599";
    QTest::newRow("CONTESTI") << 17 << "599";
    QTest::newRow("SSB") << 0 << "59";
}

void TestMainWindow::modeSetsSignalReport()
{
    QFETCH(int, index);
    QFETCH(QString, qsa);
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    // A text that is no report, so a row that expects 59 cannot pass merely because 59 was there
    // from the start.
    w->EditSeñal->setText(QStringLiteral("x"));
    // Sends the signal of a choice by the user without changing the box, which still stands at its
    // first mode. The report must therefore follow the index sent with the signal.
    emit w->ComboBoxModo->activated(index);
    QCOMPARE(w->EditSeñal->text(), qsa);
}

// Each row gives the fields as typed and either the message of the check that refuses them or the
// values that reach the table. Calls are completed to a number of three digits, and dates and
// times are brought into one form.
void TestMainWindow::addChecks_data()
{
    QTest::addColumn<QString>("qrz");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("message"); // "" = stored
    QTest::addColumn<QStringList>("stored"); // QRZ, date, time, operator
    const QString division = QStringLiteral("Por favor, compruebe la división que intenta introducir en QRZ.");
    const QString badDate = QStringLiteral("La Fecha debe contener el siguiente formato:\n"
                                           "día/mes/año(03/03/2014) o día+mes+año(03032014).");
    const QString badTime = QStringLiteral("La Hora no es correcta, comprueba y modifica por favor.");
    // A null text, so its row is read as "no message, the QSO is stored".
    const QString ok;
    const QString d = QStringLiteral("03/03/2014");
    // The prefix 351 is accepted and 352 in the next row is not. The number behind the letters is
    // filled up with zeros, from 1 to 001.
    QTest::newRow("351AB1") << "351AB1" << d << "10:00" << "" << ok << QStringList{"351AB001", d, "10:00", ""};
    QTest::newRow("352AB1") << "352AB1" << d << "10:00" << "" << division << QStringList{};
    QTest::newRow("1234AB") << "1234AB" << d << "10:00" << "" << division << QStringList{};
    // Four digits in front are refused in the row above, yet four zeros pass, and the call is
    // stored as typed because no number follows its letters to be filled up.
    QTest::newRow("0000AB") << "0000AB" << d << "10:00" << "" << ok << QStringList{"0000AB", d, "10:00", ""};
    QTest::newRow("short QRZ") << "30" << d << "10:00" << "" << QStringLiteral("El QRZ debe contener, al menos, tres caracteres") << QStringList{};
    // Both short forms at once: the eight digits become 03/03/2014, and 930 is read as 9 hours and
    // 30 minutes and stored as 09:30.
    QTest::newRow("03032014") << "30AB4" << "03032014" << "930" << "" << ok << QStringList{"30AB004", d, "09:30", ""};
    // With slashes, day and month must have two digits each; nothing is filled up in this form.
    // The next row shows that a year can be refused although the form is right.
    QTest::newRow("3/3/2014") << "30AB4" << "3/3/2014" << "10:00" << "" << badDate << QStringList{};
    QTest::newRow("1999") << "30AB4" << "03/03/1999" << "10:00" << "" << badDate << QStringList{};
    // The dashes are dropped before the number is filled up, so 30-AB-4 becomes 30AB004.
    QTest::newRow("9:30") << "30-AB-4" << d << "9:30" << "" << ok << QStringList{"30AB004", d, "09:30", ""};
    QTest::newRow("2400") << "30AB4" << d << "2400" << "" << badTime << QStringList{};
    QTest::newRow("two-char time") << "30AB4" << d << "12" << "" << ok << QStringList{"30AB004", d, "12", ""};
    // The operator's call goes through its own clean-up: the zero in front is dropped and the
    // number is filled up, which makes 30AB004 out of 030AB4.
    QTest::newRow("operator 030AB4") << "14AT12" << d << "10:00" << "030AB4" << ok << QStringList{"14AT012", d, "10:00", "30AB004"};
    QTest::newRow("operator 30AB") << "XYZ" << d << "10:00" << "30AB" << ok << QStringList{"XYZ", d, "10:00", "3AB"};
    QTest::newRow("operator 12A3") << "12A3" << d << "10:00" << "12A3" << ok << QStringList{"12A003", d, "10:00", "12A003"};
}

void TestMainWindow::addChecks()
{
    QFETCH(QString, qrz);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, op);
    QFETCH(QString, message);
    QFETCH(QStringList, stored);
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->EditQrz->setText(qrz);
    w->EditFecha->setText(date);
    w->EditHora->setText(time);
    w->EditActivador->setText(op);
    // Called directly instead of by a key, as the row is about the checks and not about how they
    // are started. The fields are filled by the program and so skip the filters that typing would
    // meet.
    w->addOrUpdateQso();
    if (!message.isEmpty()) {
        QCOMPARE(f.dialogs.messageTexts(), QStringList{message});
        QCOMPARE(f.dialogs.messages().first().caption, QStringLiteral("Quirvo+Dex"));
        QCOMPARE(w->logTable()->qsoCount(), 0);
        return;
    }
    // The messages are joined into the failure text, so a row refused by mistake shows which check
    // stopped it.
    QVERIFY2(f.dialogs.messages().isEmpty(), qPrintable(f.dialogs.messageTexts().join(u'|')));
    QCOMPARE(w->logTable()->qsoCount(), 1);
    QCOMPARE(f.cell(LogTable::ColQrz, 1), stored[0]);
    QCOMPARE(f.cell(LogTable::ColDate, 1), stored[1]);
    QCOMPARE(f.cell(LogTable::ColTime, 1), stored[2]);
    QCOMPARE(f.cell(LogTable::ColOperator, 1), stored[3]);
}

// Takes one QSO through its whole life: stored with every field set, followed by a second, then
// loaded by a click and updated in place.
void TestMainWindow::appendAndUpdate()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->EditQrg->setText(QStringLiteral("27455"));
    w->ComboBoxModo->setEditText(QStringLiteral("ROS"));
    // The slash has to go on storing; the cell is expected to hold 59.
    w->EditSeñal->setText(QStringLiteral("5/9"));
    w->CheckBoxRcv->setChecked(true);
    f.enterQso(QStringLiteral("30AB1"), QStringLiteral("ANA"), QStringLiteral("ÁNGEL"));
    QCOMPARE(w->logTable()->totalRows(), 3);
    // A copy of the row, so the comparison below does not depend on the table staying unchanged.
    const LogTable::Row first = w->logTable()->row(1);
    const QStringList expected = {"", "", "001", "30AB001", "ANA", "15/12/2026", "10:30", "27455",
                                  "ROS", "59", "SI", "NO", "ÁNGEL"};
    for (int col = 0; col < 13; ++col)
        QCOMPARE(first[size_t(col)], expected[col]);
    // Ready for the next QSO.
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    QCOMPARE(w->EditProg->text(), QStringLiteral("002"));
    QVERIFY(w->EditQrz->text().isEmpty());
    // Frequency and mode stay for the next QSO, while call and report start afresh. The report is
    // +0 because the mode kept is ROS.
    QCOMPARE(w->EditQrg->text(), QStringLiteral("27455"));
    QCOMPARE(w->EditSeñal->text(), QStringLiteral("+0"));
    QCOMPARE(w->LabelQsosn->text(), QStringLiteral("1"));
    QCOMPARE(w->LabelDivisionesn->text(), QStringLiteral("1"));
    QVERIFY(w->ButtonInicio->isEnabled() && w->ButtonFin->isEnabled());
    QVERIFY(w->Timer1->isActive());
    QCOMPARE(w->session().uploadMode(), QStringLiteral("1"));

    f.enterQso(QStringLiteral("14AT12"));
    // Counts different divisions and not QSOs: 30 and 14 make two.
    QCOMPARE(w->LabelDivisionesn->text(), QStringLiteral("2"));
    QCOMPARE(w->EditProg->text(), QStringLiteral("003"));

    // Update row 1 by clicking it: the row count stays.
    const QRect rect = w->Tabla->visualRect(w->logTable()->index(0, 3));
    // Model row 0 is table row 1, as the captions are not a row of the view. The click goes to the
    // viewport because that is the widget that receives a table's mouse events.
    QTest::mouseClick(w->Tabla->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(w->currentRow(), 1);
    QCOMPARE(w->EditQrz->text(), QStringLiteral("30AB001"));
    QVERIFY(w->CheckBoxRcv->isChecked());
    w->EditQra->setText(QStringLiteral("PEDRO"));
    w->EditProg->clear(); // an empty PRG keeps the cell
    QTest::keyClick(w->EditQra, Qt::Key_Return);
    // Captions, two QSOs and the entry row make four, so the update has changed row 1 and added
    // none.
    QCOMPARE(w->logTable()->totalRows(), 4);
    QCOMPARE(f.cell(LogTable::ColQra, 1), QStringLiteral("PEDRO"));
    QCOMPARE(f.cell(LogTable::ColPrg, 1), QStringLiteral("001"));
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    // Back on the entry row the number offered is again the one after the highest, although the
    // PRG field was empty during the update.
    QCOMPARE(w->EditProg->text(), QStringLiteral("003"));
    QCOMPARE(w->LabelQsosn->text(), QStringLiteral("2"));
}

// Shows the order of the steps in a store that is refused. By the time the date "1" is rejected,
// the log has been marked as having unsent changes and the operator field has been cleaned up;
// only the row itself is missing.
void TestMainWindow::refusedAddStillSetsUnsentChanges()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->EditQrz->setText(QStringLiteral("1"));
    w->EditActivador->setText(QStringLiteral("030AB4"));
    w->EditFecha->setText(QStringLiteral("1"));
    w->EditQrz->setText(QStringLiteral("30AB1"));
    w->addOrUpdateQso();
    QVERIFY(w->session().unsentChanges());
    QCOMPARE(w->EditActivador->text(), QStringLiteral("30AB4")); // the leading 0 went before the date check
    QCOMPARE(w->logTable()->qsoCount(), 0);
}

// In rename mode a store writes the log name into every QSO instead of adding one, and then leaves
// the mode. The one-character QRZ would be refused as too short otherwise, so it shows that the
// call is not checked on this path.
void TestMainWindow::renameWritesEveryRow()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    f.enterQso(QStringLiteral("30AB001"));
    f.enterQso(QStringLiteral("30AB002"));
    w->enterRenameMode();
    w->EditActivacion->setText(QStringLiteral("ISLA"));
    w->EditQrz->setText(QStringLiteral("1")); // no length check in rename mode
    w->addOrUpdateQso();
    QVERIFY(f.dialogs.messages().isEmpty());
    QCOMPARE(f.cell(LogTable::ColLogName, 1), QStringLiteral("ISLA"));
    QCOMPARE(f.cell(LogTable::ColLogName, 2), QStringLiteral("ISLA"));
    QCOMPARE(w->logTable()->qsoCount(), 2);
    QVERIFY(!w->renameMode());
    QVERIFY(w->EditActivacion->isReadOnly());
    QCOMPARE(w->LabelActn->text(), QStringLiteral("ISLA"));
}

// After an update the date and time fields depend on the latest QSO. It is dated 14/12 and the
// clock says 15/12, so its date and time are shown and the clock stays stopped, which suits a log
// typed in afterwards.
void TestMainWindow::updateWithLatestQsoFromYesterday()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    f.enterQso(QStringLiteral("30AB001"));
    w->EditFecha->setText(QStringLiteral("14/12/2026"));
    w->EditHora->setText(QStringLiteral("23:10"));
    // Stopped so that no tick can write the present time over the two values just set, and so that
    // the check after the append sees the clock being started anew.
    w->Timer1->stop();
    w->EditQrz->setText(QStringLiteral("30AB002"));
    w->addOrUpdateQso();
    QVERIFY(w->Timer1->isActive()); // after an append the clock runs again

    w->clickRow(1);
    w->EditQra->setText(QStringLiteral("LUIS"));
    w->addOrUpdateQso();
    QCOMPARE(f.cell(LogTable::ColQra, 1), QStringLiteral("LUIS"));
    // The update left the clock stopped, while the append above had started it. The two fields
    // hold the values of QSO 002 and not those of row 1, which was the one updated.
    QVERIFY(!w->Timer1->isActive());
    QCOMPARE(w->EditFecha->text(), QStringLiteral("14/12/2026"));
    QCOMPARE(w->EditHora->text(), QStringLiteral("23:10"));
}

// Follows what the fields show as the current row changes, including cells that the window itself
// would not have written.
void TestMainWindow::selectionLoadsRows()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    f.enterQso(QStringLiteral("30AB001"), QStringLiteral("ANA"), QStringLiteral("HOLA"));
    // Written straight into the table: a stored QSO carries SI or NO here, whereas a loaded log
    // may have an empty cell, which must be read as not ticked.
    w->logTable()->setCell(LogTable::ColQslRcv, 1, QString());
    w->logTable()->setCell(LogTable::ColQslSent, 1, QStringLiteral("SI"));

    w->clickRow(1);
    QCOMPARE(w->EditQra->text(), QStringLiteral("ANA"));
    QVERIFY(!w->CheckBoxRcv->isChecked()); // empty cell through a click
    QVERIFY(w->CheckBoxEnv->isChecked());
    // The comment HOLA takes 4 of the 38 characters, which leaves 34.
    QCOMPARE(w->LabelCaracteres->text(), QStringLiteral("(Máx. 34 caracteres)"));
    QCOMPARE(w->Edit12->text(), QStringLiteral("linea 30"));
    // The colour is worked out for a loaded call as well, and it is red because the call is in the
    // log.
    QVERIFY(w->EditQrz->styleSheet().contains(QLatin1String("red")));

    w->EditQra->setText(QStringLiteral("EDITADO"));
    // The row does not change, so a handler that waits for a change of row would leave EDITADO in
    // the field.
    w->clickRow(1); // clicking the current row reloads it
    QCOMPARE(w->EditQra->text(), QStringLiteral("ANA"));

    w->goToEntryRow();
    QCOMPARE(w->Edit12->text(), QStringLiteral("Quirvo+Dex"));
    w->goToFirstRow();
    QVERIFY(!w->CheckBoxRcv->isChecked()); // the first-row button reads an empty cell as a click does

    // An emptied log name comes back with the next selection.
    w->session().setLogName(QString());
    QVERIFY(w->LabelActn->text().isEmpty());
    w->goToEntryRow();
    w->clickRow(1);
    QCOMPARE(w->LabelActn->text(), QStringLiteral("NOMBRE LOG"));
}

// Searches from the QRZ field and steps through the hits. The rows are 14AT001, 30AB001, 30CD001,
// 30AB001 and 30AB0, which puts a call that does not fit between two that do.
void TestMainWindow::searchWithPreviousAndNext()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    for (const char *q : {"14AT001", "30AB001", "30CD001", "30AB001", "30AB0"})
        f.enterQso(QString::fromLatin1(q));

    w->EditQrz->clear();
    w->SpeedButton1Click();
    QCOMPARE(f.dialogs.messageTexts(), QStringList{"Introduce un Indicativo en la casilla QRZ."});
    QCOMPARE(f.dialogs.messages().first().icon, Dialogs::Icon::Error);

    // Small letters on purpose: the text is set by the program and not turned into capitals in the
    // field, so the search has to cope with it.
    w->EditQrz->setText(QStringLiteral("30ab"));
    w->SpeedButton1Click();
    QCOMPARE(w->currentRow(), 2);
    QCOMPARE(w->session().searchRow(), 2);
    // The field now shows the call found, and from here on that is the text searched for: 30AB001
    // and no longer "30ab".
    QCOMPARE(w->EditQrz->text(), QStringLiteral("30AB001"));
    w->SpeedButton3Click();
    QCOMPARE(w->currentRow(), 4);
    w->SpeedButton3Click(); // 30AB0 is shorter than 30AB001: no match
    // With no further hit the window stays where it was, and the search row keeps the last hit, so
    // going back from there still works.
    QCOMPARE(w->currentRow(), 4);
    QCOMPARE(w->session().searchRow(), 4);
    w->SpeedButton2Click();
    QCOMPARE(w->currentRow(), 2);
    QTest::mouseClick(w->EditQrz, Qt::LeftButton);
    // A click into the field ends the search; 0 means there is none, as row 0 holds the captions
    // and cannot be a hit.
    QCOMPARE(w->session().searchRow(), 0);
}

void TestMainWindow::sorts_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("qrzs");
    QTest::newRow("Activador") << int(LogTable::ColOperator) << QStringList{"30CD001", "14AT001", "30AB001"};
    QTest::newRow("Prg.") << int(LogTable::ColPrg) << QStringList{"30AB001", "30CD001", "14AT001"};
    QTest::newRow("Qrz") << int(LogTable::ColQrz) << QStringList{"14AT001", "30AB001", "30CD001"};
}

// The QSOs are 14AT001 by BBB, 30AB001 by CCC and 30CD001 by AAA. Sorting by operator therefore
// gives 30CD001, 14AT001, 30AB001, an order that neither the calls nor the order of entry would
// give.
void TestMainWindow::sorts()
{
    QFETCH(int, column);
    QFETCH(QStringList, qrzs);
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->EditActivador->setText(QStringLiteral("BBB"));
    f.enterQso(QStringLiteral("14AT001"));
    // Written over the number the window offers, since only then can two QSOs share a PRG.
    w->EditProg->setText(QStringLiteral("001"));
    w->EditActivador->setText(QStringLiteral("CCC"));
    f.enterQso(QStringLiteral("30AB001"));
    w->EditActivador->setText(QStringLiteral("AAA"));
    w->EditProg->setText(QStringLiteral("000"));
    f.enterQso(QStringLiteral("30CD001"));
    // PRGs: 001, 001, 000 — the equal pair keeps its order.
    w->sortLogTable(column);
    QStringList got;
    for (int row = 1; row <= 3; ++row)
        got << f.cell(LogTable::ColQrz, row);
    if (column == LogTable::ColPrg)
        qrzs = QStringList{"30CD001", "14AT001", "30AB001"};
    QCOMPARE(got, qrzs);
    // The entry row stays current, its fields as they were.
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    QVERIFY(w->EditQrz->text().isEmpty());
    // Captions, three QSOs and the entry row. The entry row is empty and so would come first in a
    // plain sort; it must stay last and be left out of the sorting.
    QCOMPARE(w->logTable()->totalRows(), 5);
    QVERIFY(w->logTable()->row(w->logTable()->entryRow()) == LogTable::Row());
}

void TestMainWindow::headerClickSorts_data()
{
    // The captions of the menu's three sorts sort as the menu does; every
    // other caption leaves the order as it was typed.
    const QStringList typed = {"30CD001", "14AT001", "30AB001"};
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("qrzs");
    QTest::newRow("OPERADOR") << int(LogTable::ColOperator) << QStringList{"30AB001", "30CD001", "14AT001"};
    QTest::newRow("PRG.") << int(LogTable::ColPrg) << QStringList{"30AB001", "14AT001", "30CD001"};
    QTest::newRow("QRZ") << int(LogTable::ColQrz) << QStringList{"14AT001", "30AB001", "30CD001"};
    QTest::newRow("NOMBRE LOG") << int(LogTable::ColLogName) << typed;
    QTest::newRow("QRA") << int(LogTable::ColQra) << typed;
    QTest::newRow("COMENTARIO") << int(LogTable::ColComment) << typed;
}

// Stores three QSOs whose operator, PRG and QRZ each sort differently, then clicks the middle of a
// caption, first with no active log and then with one.
void TestMainWindow::headerClickSorts()
{
    QFETCH(int, column);
    QFETCH(QStringList, qrzs);
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    const QStringList typed = {"30CD001", "14AT001", "30AB001"};
    const QStringList operators = {"BBB", "CCC", "AAA"};
    const QStringList prgs = {"003", "002", "001"};
    // In the order typed these are not sorted, so a QRA or comment column that did sort would be
    // noticed.
    const QStringList qras = {"ANA", "ZOE", "MIA"};
    for (int i = 0; i < 3; ++i) {
        w->EditActivador->setText(operators[i]);
        w->EditProg->setText(prgs[i]);
        f.enterQso(typed[i], qras[i], qras[i]);
    }
    auto order = [&] {
        QStringList got;
        for (int row = 1; row <= 3; ++row)
            got << f.cell(LogTable::ColQrz, row);
        return got;
    };
    QCOMPARE(order(), typed);
    QHeaderView *header = w->Tabla->horizontalHeader();
    // Works out the place anew on each click, in the coordinates of the header's viewport. The
    // middle of the section is used because its edges are for changing the width.
    auto clickCaption = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };

    // No log shown: the menu "Ordenar Por..." is not offered, nor the click.
    clickCaption();
    QCOMPARE(order(), typed);

    w->session().setLogActive(true);
    QVERIFY(w->MenuOrdenarPor->isEnabled());
    clickCaption();
    QCOMPARE(order(), qrzs);
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    QVERIFY(w->EditQrz->text().isEmpty());
    QCOMPARE(w->logTable()->totalRows(), 5);
}

// Three QSOs share PRG 007. Leaving the field warns once for every other QSO with the same number,
// and editing one of the three does not count the QSO itself.
void TestMainWindow::repeatedPrgWarning()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    for (int i = 0; i < 3; ++i) {
        w->EditProg->setText(QStringLiteral("007"));
        f.enterQso(QStringLiteral("30AB00%1").arg(i + 1));
    }
    // Stored with the number the window offers, so a fourth QSO stands in the log that must not
    // add a warning.
    f.enterQso(QStringLiteral("30AB009"));
    // The number is filled up to 007 before it is compared, or "7" would match nothing. The three
    // texts expected are also the only ones so far, so storing the repeated numbers gave no
    // warning.
    w->EditProg->setText(QStringLiteral("7"));
    leave(w->EditProg);
    QCOMPARE(w->EditProg->text(), QStringLiteral("007"));
    QCOMPARE(f.dialogs.messageTexts(), QStringList(3, QStringLiteral("El progresivo ya existe")));
    QCOMPARE(f.dialogs.messages().first().icon, Dialogs::Icon::Question);

    // Editing a row whose PRG occurs in two other rows warns twice.
    f.dialogs.reset();
    // Row 2 is itself one of the three, which leaves rows 1 and 3.
    w->clickRow(2);
    leave(w->EditProg);
    QCOMPARE(f.dialogs.messageTexts().size(), 2);
}

// Sends the shortcuts to a field and not to the menu, since keys reach the window that way while
// the user types.
void TestMainWindow::menuShortcuts()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    w->session().setCurrentFileName(f.path(QStringLiteral("log.kux")));
    w->session().setHasFile(true);
    f.enterQso(QStringLiteral("30AB001"));
    f.enterQso(QStringLiteral("14AT001"));
    QTest::keyClick(w->EditQrz, Qt::Key_F4); // "Ordenar Por..." still off
    QCOMPARE(f.cell(LogTable::ColQrz, 1), QStringLiteral("30AB001"));
    QVERIFY(!w->MenuOrdenarPor->menuAction()->isEnabled());
    w->session().setLogActive(true);
    QVERIFY(w->MenuOrdenarPor->menuAction()->isEnabled());
    QTest::keyClick(w->EditQrz, Qt::Key_F4);
    QCOMPARE(f.cell(LogTable::ColQrz, 1), QStringLiteral("14AT001"));

    // Menu shortcuts win over the editing keys of a field.
    w->EditQrz->setText(QStringLiteral("30"));
    QTest::keyClick(w->EditQrz, Qt::Key_A, Qt::ControlModifier);
    // The open dialog came up, so the key reached the menu. The empty selection checked next shows
    // that the field did not act on it as well.
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("open"));
    QCOMPARE(w->EditQrz->selectedText(), QString());

    // Queued before the key, because the question is asked and answered while the key is being
    // handled. The answer No keeps the window open.
    f.dialogs.answers << Dialogs::Answer::No;
    QTest::keyClick(w->EditQrz, Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(f.dialogs.messageTexts().last(), QStringLiteral("¿Quieres cerrar Quirvo+Dex?"));
}

// A log can hold values longer than the fields let a user type. Loading such a row and storing it
// again must not cut them: the call has 13 characters where 10 may be typed, and the comment has
// 45 where 38 may.
void TestMainWindow::longValuesSurviveLoadAndUpdate()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    LogTable::Row row;
    row[LogTable::ColPrg] = QStringLiteral("999");
    row[LogTable::ColQrz] = QStringLiteral("30ABCDEFGH123");
    row[LogTable::ColDate] = QStringLiteral("15/12/2026");
    row[LogTable::ColComment] = QString(45, u'X');
    w->logTable()->replaceAll(LogTable::defaultCaptions(), {row});
    w->computeNextPrg();
    // 999 plus 1 gives four digits; the number neither wraps to 000 nor is cut to three digits.
    QCOMPARE(w->EditProg->text(), QStringLiteral("1000"));
    // Past 999 the greatest number comes next, though "1000" sorts before "999".
    LogTable::Row thousand = row;
    thousand[LogTable::ColPrg] = QStringLiteral("1000");
    w->logTable()->replaceAll(LogTable::defaultCaptions(), {row, thousand});
    w->computeNextPrg();
    // Compared as text, "999" is the greatest of the two and the window would offer 1000 a second
    // time. The numbers have to be compared as numbers.
    QCOMPARE(w->EditProg->text(), QStringLiteral("1001"));
    w->goToEntryRow();
    QCOMPARE(w->EditProg->text(), QStringLiteral("1001"));
    w->logTable()->replaceAll(LogTable::defaultCaptions(), {row});

    w->clickRow(1);
    // Changes a field other than the long ones, so whatever happens to those comes from passing
    // through the fields and back.
    w->EditQra->setText(QStringLiteral("ANA"));
    w->addOrUpdateQso();
    QCOMPARE(f.cell(LogTable::ColQra, 1), QStringLiteral("ANA"));
    QCOMPARE(f.cell(LogTable::ColQrz, 1), QStringLiteral("30ABCDEFGH123"));
    QCOMPARE(f.cell(LogTable::ColComment, 1), QString(45, u'X'));
    QCOMPARE(f.cell(LogTable::ColPrg, 1), QStringLiteral("999"));
}

namespace {

// The QRZs of the log as its file holds them.
QStringList savedQrzs(const QString &path)
{
    QStringList out;
    for (const LogTable::Row &row : KuxFile::toTable(KuxFile::load(path)).qsos.rows())
        out << row[LogTable::ColQrz];
    return out;
}

} // namespace

// Deletes a QSO, undoes it and redoes it, and after each step compares the table, the counters,
// the file, the flags and the draft in the entry row.
void TestMainWindow::deleteUndoAndRedoFromTheMenu()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    const QString file = f.path(QStringLiteral("log.kux"));
    w->session().setCurrentFileName(file);
    w->session().setHasFile(true);
    w->session().setLogActive(true);
    f.enterQso(QStringLiteral("30AB001"));
    f.enterQso(QStringLiteral("14AT012"));
    f.enterQso(QStringLiteral("30AB003"));
    // The entry row is not a QSO, so there is nothing to delete while it is current.
    QVERIFY(!w->ActionBorrarQso->isEnabled()); // on the entry row
    // The entry row's draft waits while a QSO row is shown.
    QTest::keyClicks(w->EditQrz, QStringLiteral("7ZZ9"));

    // Selected with the mouse, as a user picks the QSO to delete.
    const QRect rect = w->Tabla->visualRect(w->logTable()->index(1, 3));
    QTest::mouseClick(w->Tabla->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(w->currentRow(), 2);
    QVERIFY(w->ActionBorrarQso->isEnabled());
    // Holds for the next question alone; the delete further on gets the fixture's usual yes. With
    // No the QSO must stay.
    f.dialogs.answers << Dialogs::Answer::No;
    w->ActionBorrarQso->trigger();
    QCOMPARE(f.dialogs.messages().last().text, QStringLiteral("¿Deseas borrar el QSO 002 con 14AT012?"));
    QCOMPARE(f.dialogs.messages().last().caption, QStringLiteral("Quirvo+Dex"));
    QCOMPARE(f.dialogs.messages().last().buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(w->logTable()->qsoCount(), 3);

    // Both are cleared because the stores above had set them; only then do the later checks show
    // that deleting sets them itself.
    w->session().setUnsentChanges(false);
    w->session().setUploadMode(QStringLiteral("0"));
    w->ActionBorrarQso->trigger();
    QCOMPARE(w->logTable()->qsoCount(), 2);
    // The numbers that remain are not closed up. 003 keeps its number, and the next one offered is
    // 004.
    QCOMPARE(f.cell(LogTable::ColPrg, 1), QStringLiteral("001"));
    QCOMPARE(f.cell(LogTable::ColPrg, 2), QStringLiteral("003"));
    QCOMPARE(w->LabelQsosn->text(), QStringLiteral("2"));
    QCOMPARE(w->LabelDivisionesn->text(), QStringLiteral("1"));
    // Called before each reading of the file, after a step that changes the log.
    f.settle();
    QCOMPARE(savedQrzs(file), (QStringList{"30AB001", "30AB003"}));
    QVERIFY(w->session().unsentChanges());
    QCOMPARE(w->session().uploadMode(), QStringLiteral("1"));
    QCOMPARE(w->currentRow(), w->logTable()->entryRow());
    // The call typed before the row was selected is back in the field once the QSO is gone.
    QCOMPARE(w->EditQrz->text(), QStringLiteral("7ZZ9"));
    QCOMPARE(w->EditProg->text(), QStringLiteral("004"));
    QCOMPARE(w->ActionDeshacer->text().remove(u'&'), QStringLiteral("Deshacer borrar QSO 002"));

    // The desktop's undo keys, from inside a field.
    w->session().setUnsentChanges(false);
    // The one key that menusHaveAltLetters lets go together with Alt. The QSO must come back in
    // its old place, row 2, and not at the end of the log, and undoing counts as an unsent change
    // like the delete did.
    QTest::keyClick(w->EditQrz, Qt::Key_Backspace, Qt::AltModifier);
    QCOMPARE(w->logTable()->qsoCount(), 3);
    QCOMPARE(f.cell(LogTable::ColQrz, 2), QStringLiteral("14AT012"));
    f.settle();
    QCOMPARE(savedQrzs(file), (QStringList{"30AB001", "14AT012", "30AB003"}));
    QCOMPARE(w->LabelQsosn->text(), QStringLiteral("3"));
    QCOMPARE(w->LabelDivisionesn->text(), QStringLiteral("2"));
    QVERIFY(w->session().unsentChanges());
    QCOMPARE(w->EditQrz->text(), QStringLiteral("7ZZ9"));
    QCOMPARE(w->ActionRehacer->text().remove(u'&'), QStringLiteral("Rehacer borrar QSO 002"));

    QTest::keyClick(w->EditQrz, Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(w->logTable()->qsoCount(), 2);
    f.settle();
    QCOMPARE(savedQrzs(file), (QStringList{"30AB001", "30AB003"}));
    QCOMPARE(w->ActionDeshacer->text().remove(u'&'), QStringLiteral("Deshacer borrar QSO 002"));
    // The redone step has moved back to the undo side, so there is nothing more to redo.
    QVERIFY(!w->ActionRehacer->isEnabled());

    // Another log takes this one's place: nothing of the old one to undo.
    w->clearLogTable();
    QVERIFY(!w->ActionDeshacer->isEnabled());
    QCOMPARE(w->ActionDeshacer->text().remove(u'&'), QStringLiteral("Deshacer"));
}

void TestMainWindow::undoKeepsTheDraftAndStoresNothing()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    const QString file = f.path(QStringLiteral("log.kux"));
    w->session().setCurrentFileName(file);
    w->session().setHasFile(true);
    f.enterQso(QStringLiteral("30AB001"));
    f.enterQso(QStringLiteral("30AB002"));
    // An update of row 1, then the row shown again with an edit not stored.
    w->clickRow(1);
    w->EditQra->setText(QStringLiteral("ANA"));
    // Storing the update takes the window back to the entry row, so the call typed a few lines
    // below is a draft for a new QSO and not an edit of row 1.
    QTest::keyClick(w->EditQra, Qt::Key_Return);
    QCOMPARE(f.cell(LogTable::ColQra, 1), QStringLiteral("ANA"));
    QCOMPARE(w->ActionDeshacer->text().remove(u'&'), QStringLiteral("Deshacer actualizar QSO 001"));
    QTest::keyClicks(w->EditQrz, QStringLiteral("14AT5"));

    // Takes back the update, the latest step, so the QRA of QSO 001 is empty again. The draft in
    // the QRZ field must not be touched.
    w->ActionDeshacer->trigger();
    QCOMPARE(f.cell(LogTable::ColQra, 1), QString());
    QCOMPARE(w->EditQrz->text(), QStringLiteral("14AT5"));
    // Takes back the store of QSO 002. One QSO is left, so 002 is offered again as the next
    // number, still with the draft beside it.
    w->ActionDeshacer->trigger();
    QCOMPARE(w->logTable()->qsoCount(), 1);
    QCOMPARE(w->EditProg->text(), QStringLiteral("002"));
    QCOMPARE(w->EditQrz->text(), QStringLiteral("14AT5"));
    f.settle();
    // The file holds the one QSO left and nothing of 14AT5, which so far stands only in the
    // fields.
    QCOMPARE(savedQrzs(file), QStringList{"30AB001"});

    // Enter stores what the fields show as a new QSO; nothing logged is
    // overwritten.
    QTest::keyClick(w->EditQrz, Qt::Key_Return);
    QCOMPARE(w->logTable()->qsoCount(), 2);
    QCOMPARE(f.cell(LogTable::ColQrz, 1), QStringLiteral("30AB001"));
    QCOMPARE(f.cell(LogTable::ColQrz, 2), QStringLiteral("14AT005"));
    QCOMPARE(f.cell(LogTable::ColPrg, 2), QStringLiteral("002"));
    // A new step drops what was undone.
    QVERIFY(!w->ActionRehacer->isEnabled());
}

// Each column's entry field, as the column table names it, shows that
// column of a selected QSO row.
void TestMainWindow::entryFieldOfEveryColumnShowsIt()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    LogTable::Row row;
    // Every cell gets a text with its own column number, so two columns with their fields swapped
    // would be noticed. The two QSL columns are set apart below because a check box can show SI or
    // NO only, and with different values a mix-up of the two shows as well.
    for (const QsoColumns::Column &c : QsoColumns::columns)
        row[size_t(c.index)] = QStringLiteral("C%1").arg(c.index);
    row[LogTable::ColQslRcv] = QStringLiteral("SI");
    row[LogTable::ColQslSent] = QStringLiteral("NO");
    w->logTable()->replaceAll(LogTable::defaultCaptions(), {row});
    w->clickRow(1);
    for (const QsoColumns::Column &c : QsoColumns::columns) {
        // Built with an explicit length, so it does not rely on a zero at the end of the name.
        const QString name = QString::fromUtf8(c.entryWidget.data(), qsizetype(c.entryWidget.size()));
        QWidget *field = w->findChild<QWidget *>(name);
        QVERIFY2(field, qPrintable(name));
        const QString &cell = row[size_t(c.index)];
        // Each kind of entry widget shows its value in its own way. A widget of another kind fails
        // the test on purpose, so a new kind has to be given its own comparison here.
        if (auto *edit = qobject_cast<QLineEdit *>(field))
            QCOMPARE(edit->text(), cell);
        else if (auto *combo = qobject_cast<QComboBox *>(field))
            QCOMPARE(combo->currentText(), cell);
        else if (auto *box = qobject_cast<QCheckBox *>(field))
            QCOMPARE(box->isChecked(), cell == QLatin1String("SI"));
        else
            QFAIL(qPrintable(name));
    }
}

void TestMainWindow::statisticsFollowTheLog()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    f.enterQso(QStringLiteral("30AB1"));
    // A call of a division the log has not worked is flagged while typed,
    // and no longer once a QSO of it is stored.
    w->EditQrz->clear();
    // Only 30 has been worked so far, so a call beginning with 14 is flagged as a new division,
    // and 30XY after it is not.
    QTest::keyClicks(w->EditQrz, QStringLiteral("14CD"));
    QVERIFY(w->LabelDivisionNueva->isVisible());
    w->EditQrz->clear();
    QTest::keyClicks(w->EditQrz, QStringLiteral("30XY"));
    QVERIFY(!w->LabelDivisionNueva->isVisible());

    w->ActionEstadisticas->trigger();
    TFormEstadisticas *stats = w->estadisticas();
    QVERIFY(stats->isVisible());
    QCOMPARE(stats->TablaDivisiones->rowCount(), 1);
    // A QSO stored shows up at once, in a division of its own.
    f.enterQso(QStringLiteral("14CD2"));
    // Tried again for a while, as the statistics window may catch up only once the event loop has
    // run.
    QTRY_COMPARE(stats->TablaDivisiones->rowCount(), 2);
    QCOMPARE(stats->statistics().divisionsWorked(), 2);
    QVERIFY(stats->LabelResumen->text().contains(QStringLiteral("Divisiones trabajadas: 2")));
    w->EditQrz->clear();
    // The same division as at the start of the test, but it now has a QSO in the log and must no
    // longer be flagged.
    QTest::keyClicks(w->EditQrz, QStringLiteral("14CE"));
    QVERIFY(!w->LabelDivisionNueva->isVisible());

    // The division table goes out as CSV, the chart as PNG, through the
    // save dialog.
    const QString csv = f.dir.filePath(QStringLiteral("divisiones.csv"));
    // The path is queued before the click, because the save dialog takes it while the click is
    // being handled.
    f.dialogs.fileNames << csv;
    stats->ButtonCsv->click();
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(written.startsWith("DIVISION;NOMBRE;QSOS"));
    // Three line ends: the heading and one line for each of the two divisions.
    QCOMPARE(written.count('\n'), 3);
    const QString png = f.dir.filePath(QStringLiteral("ritmo.png"));
    f.dialogs.fileNames << png;
    stats->ButtonPng->click();
    // An image that is missing or cannot be read has width 0, so this checks that the PNG exists
    // and can be decoded.
    QVERIFY(QImage(png).width() > 0);
}

// The window's size and place go to the settings file as the program
// ends; a full disk loses them, and says so.
void TestMainWindow::closeTellsWhenTheSettingsCannotBeSaved()
{
    MainWindowFixture f;
    TFormPrincipal *w = f.open();
    // Clears what was recorded while the window opened, so that the count of two below covers the
    // closing alone.
    f.dialogs.reset();
    f.dialogs.answers << Dialogs::Answer::Yes;
    {
        // Stands in for the full disk by limiting the size of a file. The block keeps the limit to
        // the closing, so the lines after it run without it.
        FileSizeLimit full(64);
        QVERIFY(full.ok());
        // Closing must succeed although the settings are lost; the user is told, but not kept in
        // the program.
        QVERIFY(w->close());
    }
    const QStringList texts = f.dialogs.messageTexts();
    // The question whether to close comes first and the failure second, which shows that the
    // settings are written after the user has agreed.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.front(), QStringLiteral("¿Quieres cerrar Quirvo+Dex?"));
    QVERIFY2(texts.back().startsWith(QStringLiteral("No se puede guardar el archivo de configuración")),
             qPrintable(texts.back()));
}

// Written out instead of using QTEST_MAIN, because that would create a plain QApplication and
// escapedErrorIsShownAndProgramRunsOn needs the program's own Application. It is created first, as
// widgets cannot exist without it, and lives until the tests are done.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
