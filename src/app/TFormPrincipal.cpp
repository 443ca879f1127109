// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormPrincipal.h"

#include "app/WidgetLongWork.h"
#include "docs/DocumentCommands.h"
#include "interchange/AdifCommands.h"
#include "interchange/CabrilloWizard.h"
#include "interchange/LogPrinter.h"
#include "logfile/LogFileCommands.h"
#include "logfile/TFormActivador.h"
#include "logfile/TFormNuevo.h"
#include "model/AppSettings.h"
#include "model/Clock.h"
#include "model/CommonTexts.h"
#include "model/Dialogs.h"
#include "widgets/EntryForm.h"
#include "model/EntryRules.h"
#include "widgets/LengthValidator.h"
#include "server/ServerMessages.h"
#include "server/ServerSettings.h"
#include "serverui/ServerCommands.h"
#include "stats/TFormEstadisticas.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QBoxLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QGroupBox>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

using CommandStates::Command;
using EntryRules::Field;

namespace {

// Looks at the first character only. Arrows and lone modifiers give an empty text and Ctrl
// combinations a control character, so both count as not printable and are left to the field.
bool isPrintable(const QString &text)
{
    return !text.isEmpty() && text[0].isPrint();
}

} // namespace

// The order of the steps matters. mSession, mTable and mPrgIndex are taken from mDocument, so it
// has to be constructed before them. The content comes before the EntryRow, which is given
// *mEntry, and the helper windows come before the commands that call them. The closing
// showSession() brings the labels up to date with changes made before LogSession::changed was
// connected.
TFormPrincipal::TFormPrincipal(AppSettings &settings, Dialogs &dialogs, Clock &clock,
                               const QString &startupFile, QWidget *parent)
    : QMainWindow(parent)
    , mSettings(settings)
    , mDialogs(dialogs)
    , mClock(clock)
    , mStartupFile(startupFile)
    , mDocument(&DivisionTable::countDivisions, &DivisionTable::countedKey)
    , mSession(mDocument.session())
    , mTable(&mDocument.table())
    , mPrgIndex(mDocument.prgIndex())
{
    setObjectName(QStringLiteral("TFormPrincipal"));
    setWindowTitle(QStringLiteral("*** Quirvo+Dex ***"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    buildContent();
    buildMenu();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));

    // The lambda reads divisionTable each time it is called, so the EntryRow can be made here
    // although loadDivisionTable() fills the table only further down.
    mRow = new EntryRow(
        mDocument, *mEntry, mClock,
        [this](const QString &qrz, bool onEntryRow) { return divisionTable.lookupOnSelection(qrz, onEntryRow); },
        DivisionTable::noDivisionText(), this);
    connect(mRow, &EntryRow::currentRowShown, this, &TFormPrincipal::showCurrentRow);
    connect(mRow, &EntryRow::stateChanged, this, [this] {
        // "Borrar QSO" follows the row shown, however it became current.
        showHistoryCommands();
        showEditingState();
    });
    connect(mRow, &EntryRow::duplicateChanged, this, &TFormPrincipal::showDuplicate);
    connect(mRow, &EntryRow::renameModeChanged, this, &TFormPrincipal::showRenameMode);
    connect(mRow, &EntryRow::entryClockWanted, this, [this](bool run) {
        if (run)
            Timer1->start();
        else
            Timer1->stop();
    });
    // mServer is null until createWindows() has run, so no QSO may be stored before then: the
    // lambda uses the pointer without a test.
    connect(mRow, &EntryRow::newQsoStored, this, [this](int row) { mServer->sendNewQso(row); });
    connect(mRow, &EntryRow::refused, this, &TFormPrincipal::showRefusal);
    buildTimers();
    connect(EditQrz, &QLineEdit::textChanged, mRow, &EntryRow::qrzChanged);
    // A refusal's colour goes with its text.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            statusBar()->setStyleSheet(QString());
    });

    // A code page the system does not know is told before anything is read
    // in the default that stands in for it.
    if (const QString problem = mSettings.codePageProblem(); !problem.isEmpty())
        mDialogs.inform(this, CommonTexts::title, problem, Dialogs::Icon::Warning);
    loadDivisionTable();
    // Row 0 of the log table holds the captions. Rows counted by this class are therefore one more
    // than the model rows the view uses: row 5 here is model row 4.
    for (int col = 0; col < LogTable::ColumnCount; ++col)
        mTable->setCell(col, 0, LogTable::defaultCaptions()[size_t(col)]);
    ComboBoxModo->addItems(EntryRules::modes());
    ComboBoxModo->setCurrentIndex(0);

    syncViewToCurrentRow();
    // Has to run before the commands are connected and the saver is set, because their lambdas use
    // mLogFiles, mServer, mAdif and the others without testing for null.
    createWindows();
    connectCommands();

    connect(&mSession, &LogSession::changed, this, &TFormPrincipal::showSession);
    connect(&mDocument.history(), &QUndoStack::indexChanged, this, &TFormPrincipal::showHistoryCommands);
    connect(&mDocument.history(), &QUndoStack::undoTextChanged, this, &TFormPrincipal::showHistoryCommands);
    connect(&mDocument.history(), &QUndoStack::redoTextChanged, this, &TFormPrincipal::showHistoryCommands);
    // An added, changed or deleted QSO is saved on the writer's thread: the
    // window takes the next one at once, whatever the size of the log.
    mDocument.setSaver([this] { return mLogFiles->saveSoon(); });
    showHistoryCommands();
    // The row buttons follow the number of QSOs.
    connect(mTable, &QAbstractItemModel::modelReset, this, &TFormPrincipal::applyCommandStates);
    // Which commands are enabled depends on the number of QSOs as well as on the session, and a
    // row coming or going need not change the session. applyCommandStates() returns early when
    // nothing differs, so calling it for each change costs little.
    connect(mTable, &QAbstractItemModel::rowsInserted, this, &TFormPrincipal::applyCommandStates);
    connect(mTable, &QAbstractItemModel::rowsRemoved, this, &TFormPrincipal::applyCommandStates);
    showSession();
    placeWindow();
}

// Defaulted here and not in the header, because destroying the unique_ptr members needs the
// complete types that this file includes.
TFormPrincipal::~TFormPrincipal() = default;

void TFormPrincipal::createWindows()
{
    // Every window lives for the whole run, created here in a fixed order.
    mLongWork = std::make_unique<WidgetLongWork>();
    // mLongWork is handed by reference to this object, to mAdif and to mCabrillo, so it must be
    // made before them and outlive them.
    mLogFiles = std::make_unique<LogFileCommands>(mDocument, mDialogs, *mLongWork, *this);
    // The sources are functions and not values: the printer asks for the log name and the counts
    // when it needs them, and so gets those of the log open at that time.
    mPrinter = std::make_unique<LogPrinter>(
        this, *mTable, mDialogs,
        LogPrinter::Sources{[this] { return mSession.logName(); },
                            [this] { return QString::number(mSession.qsoCount()); },
                            [this] { return mSession.divisionCount(); }, {}});
    mDocuments = std::make_unique<DocumentCommands>(this, Tabla, mDialogs, mSettings, Timer3, mSession);
    mAdif = std::make_unique<AdifCommands>(mDocument, mDialogs, *mLongWork, *this, mClock, mSettings);
    mCabrillo = new CabrilloWizard(
        this, *mTable, mDialogs, *mLongWork,
        CabrilloWizard::Sources{[this] { return mSession.logName(); }, [this] { return mSession.creatorCallSign(); },
                                [this] { return mEntry->logName(); }},
        this);
    mServer = std::make_unique<ServerCommands>(mDocument, mDialogs, *this, mClock, ServerConfig::read(mSettings),
                                               MainCursor{this, Tabla}, *Timer2);
}

// Made at the first call and kept, so repeated calls return the same window. It is a child of this
// one, which deletes it.
TFormEstadisticas *TFormPrincipal::estadisticas()
{
    if (!mEstadisticas)
        mEstadisticas = new TFormEstadisticas(*mTable, divisionTable, mDialogs, this);
    return mEstadisticas;
}

TFormNuevo *TFormPrincipal::formNuevo() const
{
    return mLogFiles->formNuevo();
}

TFormActivador *TFormPrincipal::formActivador() const
{
    return mLogFiles->formActivador();
}

// Runs once from the constructor, when the actions and the helper objects exist. Calling it again
// would connect everything twice, and each command would then run twice.
void TFormPrincipal::connectCommands()
{
    connect(ActionNuevo, &QAction::triggered, this, &TFormPrincipal::ActionNuevoClick);
    connect(ActionAbrir, &QAction::triggered, this, [this] { mLogFiles->open(); });
    connect(ActionUnir, &QAction::triggered, this, [this] { mLogFiles->merge(); });
    connect(ActionGuardar, &QAction::triggered, this, [this] { mLogFiles->save(); });
    connect(ActionGuardarComo, &QAction::triggered, this, [this] { mLogFiles->saveAs(); });
    connect(ActionCambiarNombre, &QAction::triggered, this, &TFormPrincipal::enterRenameMode);
    connect(ActionCambiarActivador, &QAction::triggered, this, [this] { formActivador()->exec(); });
    connect(ActionExportarAdif, &QAction::triggered, this, [this] { mAdif->exportAdif(); });
    connect(ActionImportarAdif, &QAction::triggered, this, [this] { mAdif->importAdif(); });
    connect(ActionUnirAdif, &QAction::triggered, this, [this] { mAdif->mergeAdif(); });
    connect(ActionExportarCabrillo, &QAction::triggered, this, [this] { mCabrillo->start(); });
    connect(ActionImprimir, &QAction::triggered, this, [this] { mPrinter->print(); });
    connect(ActionCerrar, &QAction::triggered, this, &QWidget::close);
    connect(ActionOrdenarActivador, &QAction::triggered, this, [this] { sortLogTable(LogTable::ColOperator); });
    connect(ActionOrdenarPrg, &QAction::triggered, this, [this] { sortLogTable(LogTable::ColPrg); });
    connect(ActionOrdenarQrz, &QAction::triggered, this, [this] { sortLogTable(LogTable::ColQrz); });
    connect(ActionDeshacer, &QAction::triggered, this, [this] { stepHistory(false); });
    connect(ActionRehacer, &QAction::triggered, this, [this] { stepHistory(true); });
    connect(ActionBorrarQso, &QAction::triggered, this, &TFormPrincipal::deleteCurrentQso);
    connect(ActionEstadisticas, &QAction::triggered, this, [this] {
        // Showing a window that is already open does not bring it forward, hence the raise and the
        // activation. The three calls reach the same object.
        estadisticas()->show();
        estadisticas()->raise();
        estadisticas()->activateWindow();
    });
    connect(ActionConectar, &QAction::triggered, this, [this] { mServer->connectToServer(); });
    connect(ActionDesconectar, &QAction::triggered, this, &TFormPrincipal::ActionDesconectarClick);
    connect(ActionEnviarTabla, &QAction::triggered, this, [this] { mServer->sendTable(); });
    connect(ButtonEnviar, &QPushButton::clicked, this, [this] { mServer->sendTable(); });
    connect(ActionBorrarTabla, &QAction::triggered, this, [this] { mServer->deleteTable(); });
    connect(ActionImportarLog, &QAction::triggered, this, [this] { mServer->importLog(); });
    connect(ActionAnunciar, &QAction::triggered, this, [this] { mServer->announce(); });
    connect(ActionUsuarios, &QAction::triggered, this, [this] { mServer->administerUsers(); });
    connect(ActionAyuda, &QAction::triggered, this, [this] { mDocuments->showHelp(); });
    connect(ActionTablaDivisiones, &QAction::triggered, this, [this] { mDocuments->showDivisions(); });
    connect(ActionTablaFrecuencias, &QAction::triggered, this, [this] { mDocuments->showFrequencies(); });
    connect(ActionAbout, &QAction::triggered, this, [this] { mDocuments->showAbout(); });
    connect(ActionBuscar, &QAction::triggered, this, &TFormPrincipal::SpeedButton1Click);
    connect(ActionSubir, &QAction::triggered, this, &TFormPrincipal::SpeedButton2Click);
    connect(ActionBajar, &QAction::triggered, this, &TFormPrincipal::SpeedButton3Click);
}

// Tries the search paths in order with the code page of the settings. When none could be used the
// failure is told as an error; a table that was loaded may still carry a warning. In both cases
// the program goes on.
void TFormPrincipal::loadDivisionTable()
{
    const auto used = divisionTable.loadFirst(DivisionTable::searchPaths(mSettings.installFolder()),
                                              mSettings.codePage());
    if (!used)
        mDialogs.inform(this, CommonTexts::title, divisionTable.failureMessage(), Dialogs::Icon::Error);
    else if (!divisionTable.warning().isEmpty())
        mDialogs.inform(this, CommonTexts::title, divisionTable.warning(), Dialogs::Icon::Warning);
}

// A window can be shown more than once in a run, so mFirstShow limits the start-up work to the
// first time.
void TFormPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!mFirstShow)
        return;
    mFirstShow = false;
    keepOnScreen();
    mEntry->focusQrz();
    // The zero timer lets this event finish and opens the file from the event loop, so that
    // dialogs or a long read do not run inside the show event.
    if (!mStartupFile.isEmpty())
        QTimer::singleShot(0, this, [this] { mLogFiles->openStartupFile(mStartupFile); });
}

void TFormPrincipal::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    arrangeGroups();
}

// Puts the groups side by side when they fit and one below the other when they do not. With
// minimum widths of 500 and 300 and a spacing of 6 they need 806: a central area of 820 with
// margins of 9 on each side leaves 802, so they are stacked; at 824 the room is exactly 806 and
// they stand side by side.
void TFormPrincipal::arrangeGroups()
{
    // A resize can arrive before the content has been built.
    if (!mBand)
        return;
    const QWidget *content = mEntryGroup->parentWidget();
    const QMargins margins = content->layout()->contentsMargins();
    // The room the content has: the window's central area, not the
    // content itself, which grows to what the groups ask.
    const int room = centralWidget()->width() - margins.left() - margins.right();
    // What the groups need at least: side by side they may be laid out
    // narrower than they would like, down to that.
    const int sideBySide =
        mEntryGroup->minimumSizeHint().width() + mBand->spacing() + mSideGroups->minimumSizeHint().width();
    const auto direction = room >= sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Setting the direction lays the content out again, so it is set only when it changes.
    if (mBand->direction() != direction)
        mBand->setDirection(direction);
}

// Each way of staying open ignores the event and returns. The order is: end the running upload,
// ask, sort and save, keep the window's place, accept. The place comes last so that a close that
// was called off writes nothing about it.
void TFormPrincipal::closeEvent(QCloseEvent *event)
{
    // With changes to upload, the upload question stands for the close
    // question. Either way the log is saved before the program ends, and a
    // save that was cancelled or failed keeps the program open. An upload
    // that is still running ends first.
    mServer->waitForUpload();
    // Asked after the wait, since the upload that has just ended may have changed the answer. On
    // this branch a "no" skips only the upload and the close goes on; on the other branch a "no"
    // keeps the program open.
    if (mSession.offersUpload()) {
        if (askUploadUnsent())
            uploadLogAndWait();
    } else if (!mDialogs.ask(this, CommonTexts::title, ServerTexts::waitingAtClose(mSession.waitingQsos()) + QStringLiteral("¿Quieres cerrar Quirvo+Dex?"))) {
        event->ignore();
        return;
    }
    // A log without QSOs is not saved, so closing an empty program brings up no file dialog.
    // Sorting first puts the rows in PRG order before they are written.
    if (mTable->qsoCount() >= 1) {
        sortLogTable(LogTable::ColPrg);
        if (!saveLog()) {
            event->ignore();
            return;
        }
    }
    // The program ends all the same; the user learns that the window's size
    // and place were not kept.
    if (!saveWindowPlace())
        mDialogs.inform(this, CommonTexts::title, mSettings.problem(), Dialogs::Icon::Warning);
    event->accept();
}

void TFormPrincipal::ActionNuevoClick()
{
    mLogFiles->newLog();
}

// Returns true when the current log may be replaced. Callers must leave the log alone on false,
// which means that the user cancelled or the save failed.
bool TFormPrincipal::leaveCurrentLog()
{
    // A running upload ends before its log is replaced.
    mServer->waitForUpload();
    // With no log shown there can still be QSOs in the table, and keepUnfiledQsos() decides about
    // those.
    if (!mSession.isLogShown())
        return keepUnfiledQsos();
    // Declining the upload only skips the upload: the log is saved all the
    // same, so that it is never replaced unsaved.
    if (mSession.offersUpload() && askUploadUnsent())
        uploadLogAndWait();
    // Only a log that has no file yet is sorted here; one that has a file is saved in the order it
    // is in.
    if (!mSession.hasFile())
        sortLogTable(LogTable::ColPrg);
    // A log without QSOs has nothing to lose when its save is cancelled.
    return saveLog() || mTable->qsoCount() == 0;
}

// Returns true when the caller may go on: there is nothing to keep, the QSOs were saved, or the
// user gave them up.
bool TFormPrincipal::keepUnfiledQsos()
{
    if (mTable->qsoCount() == 0 || mSession.hasFile())
        return true;
    switch (mDialogs.message(this, CommonTexts::title, CommonTexts::unfiledQsosQuestion, Dialogs::Icon::Question,
                             Dialogs::Buttons::YesNoCancel)) {
    case Dialogs::Answer::Yes:
        sortLogTable(LogTable::ColPrg);
        // The result of the save is the answer, so cancelling the file dialog after "yes" keeps
        // the QSOs in the table.
        return saveLog();
    case Dialogs::Answer::No:
        return true;
    // Cancel, like any answer other than yes or no, calls the operation off.
    default:
        return false;
    }
}

bool TFormPrincipal::saveLog()
{
    return mSession.hasFile() ? mLogFiles->save() : mLogFiles->saveIfNoFile();
}

// Only asks. The caller starts the upload with uploadLogAndWait() when the answer is yes.
bool TFormPrincipal::askUploadUnsent()
{
    // The question comes first: the progress window appears with the
    // upload itself, not as "0 %" of an upload the user may decline.
    return mDialogs.ask(this, CommonTexts::title,
                        mSession.isConnected() ? ServerTexts::askUploadChanges()
                                               : ServerTexts::askUploadChangesLinkDown());
}

void TFormPrincipal::showUploadProgress()
{
    mServer->showUploadProgress();
}

void TFormPrincipal::closeUploadProgress()
{
    mServer->closeUploadProgress();
}

void TFormPrincipal::uploadLogAndWait()
{
    mServer->uploadLogAndWait();
}

void TFormPrincipal::ActionDesconectarClick()
{
    mServer->disconnect();
}

// The colour is reset here because a message that replaces a refusal reports its own text, not an
// empty one, and the messageChanged handler clears the colour only for an empty text. The message
// stays for 15 seconds.
void TFormPrincipal::showStatus(const QString &text)
{
    statusBar()->setStyleSheet(QString());
    statusBar()->showMessage(text, 15000);
}

// Shows the text in red without stopping the user with a dialog. When the time is up the status
// bar reports an empty text, and the handler connected in the constructor takes the colour away.
void TFormPrincipal::showRefusal(const QString &text)
{
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar { color: #b00000; font-weight: bold; }"));
    statusBar()->showMessage(text, kRefusalShownMs);
}

// Goes through the action, so it takes the same path as the menu entry, and does nothing when no
// session is open.
void TFormPrincipal::disconnectFromServers()
{
    if (mSession.sessionOpen())
        ActionDesconectar->trigger();
}

// ---------------------------------------------------------------- session

namespace {

// showSession() goes through all the labels at each change of the session, so a label is touched
// only when its text differs.
void showText(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// A style sheet set again polishes the widget again: only changes are set.
void showColour(QLabel *label, bool green)
{
    const QString sheet = green ? QStringLiteral("color: green;") : QStringLiteral("color: red;");
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

} // namespace

// The single place where the session reaches the screen. It runs at each LogSession::changed and
// redraws everything, so code that changes the session need not know which labels or commands
// depend on it.
void TFormPrincipal::showSession()
{
    showText(LabelActn, mSession.logName());
    showText(LabelActivador1n, mSession.creatorCallSign());
    showText(LabelQsosn, QString::number(mSession.qsoCount()));
    showText(LabelDivisionesn, mSession.divisionCount());
    showText(LabelConectadon, mSession.connected());
    showColour(LabelConectadon, mSession.isConnected());
    showText(LabelEnlace, mSession.linkIndicator());
    // The colour hangs on this exact text: if linkIndicator() worded it differently, the label
    // would turn red with the link up.
    showColour(LabelEnlace, mSession.linkIndicator() == QLatin1String("CONEX SI"));
    showText(LabelEnEspera, ServerTexts::waitingQsos(mSession.waitingQsos()));
    LabelEnEspera->setVisible(mSession.waitingQsos() > 0);
    showText(LabelCaracteres, QStringLiteral("(Máx. ") + QString::number(mSession.commentCharsLeft())
                                  + QStringLiteral(" caracteres)"));
    applyCommandStates();
    showHistoryCommands();
}

// Worked out afresh at each call from the session and the number of QSOs, so it does not depend on
// what the controls show.
CommandStates::States TFormPrincipal::commandStates() const
{
    return CommandStates::compute(mSession, {mTable->qsoCount()});
}

// Asks the computed state and not the control, so key handling gets the right answer even before
// applyCommandStates() has run.
bool TFormPrincipal::isEnabled(Command command) const
{
    return CommandStates::of(commandStates(), command).enabled;
}

// Compares with the states applied last and touches the controls only when something differs. At
// the first call mAppliedStates is empty, so everything is set.
void TFormPrincipal::applyCommandStates()
{
    const CommandStates::States states = commandStates();
    if (mAppliedStates && *mAppliedStates == states)
        return;
    mAppliedStates = states;
    for (size_t i = 0; i < states.size(); ++i) {
        const CommandStates::State &state = states[i];
        // The two arrays are matched by position: mCommandControls must keep the order of the
        // states. A null entry fails all three casts and is skipped.
        QObject *control = mCommandControls[i];
        // QMenu is tested first because it is a QWidget too and would otherwise be caught by the
        // last branch, which leaves its menu entry untouched.
        if (auto *menu = qobject_cast<QMenu *>(control)) {
            // A submenu is switched as a whole: its entry in the parent menu,
            // and with it the shortcuts of its commands, follow it.
            menu->setEnabled(state.enabled);
            menu->menuAction()->setEnabled(state.enabled);
            menu->menuAction()->setVisible(state.visible);
        } else if (auto *action = qobject_cast<QAction *>(control)) {
            action->setVisible(state.visible);
            action->setEnabled(state.enabled);
        } else if (auto *widget = qobject_cast<QWidget *>(control)) {
            widget->setEnabled(state.enabled);
            // True when the widget is not as wanted: hidden and to be visible, or the reverse.
            // isHidden() tells what was set on the widget itself, whereas isVisible() would also
            // be false while the window is not yet shown.
            if (widget->isHidden() == state.visible)
                widget->setVisible(state.visible);
        }
    }
}

// ---------------------------------------------------------------- timers

void TFormPrincipal::Timer1Timer()
{
    // While a stored QSO is shown, its own date and time stand in the fields and the running clock
    // must not write over them.
    if (!mRow->onEntryRow())
        return;
    // Read once for both fields. Two readings around midnight could join the old date to the new
    // time.
    const QDateTime now = mClock.utcNow();
    mEntry->showClock(Clock::dateText(now.date()), Clock::timeText(now.time()));
}

// Puts the arrow back and stops its own timer, so it acts once for each start. The table is set as
// well because a widget with a cursor of its own does not follow its parent's.
void TFormPrincipal::Timer3Timer()
{
    setCursor(Qt::ArrowCursor);
    Tabla->setCursor(Qt::ArrowCursor);
    Timer3->stop();
}

void TFormPrincipal::Timer4Timer()
{
    mSession.setUtcTimeText(Clock::timeText(mClock.utcNow().time()));
}

// Each tick hands one step to mAdif, and startQslFill() and stopQslFill() decide how long the
// ticks come. Working in steps leaves the window responsive in between.
void TFormPrincipal::Timer5Timer()
{
    mAdif->qslFillTick();
}

void TFormPrincipal::startEntryClock()
{
    Timer1->start();
}

void TFormPrincipal::startQslFill()
{
    Timer5->start();
}

void TFormPrincipal::stopQslFill()
{
    Timer5->stop();
}

// ---------------------------------------------------------------- current row

void TFormPrincipal::syncViewToCurrentRow()
{
    mRow->setCurrentRow(0);
}

// Moves the view to a row that mRow has made current. The view counts from 0 and row from 1, so
// row 5 selects model row 4.
void TFormPrincipal::showCurrentRow(int row, bool scroll)
{
    const QModelIndex index = mTable->index(row - 1, 0);
    // The selection model reports the change before setCurrentIndex() returns. The flag makes
    // onViewCurrentRowChanged() ignore it; otherwise the program's own move would be taken for one
    // by the user and go back to mRow.
    mSyncingView = true;
    Tabla->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    mSyncingView = false;
    if (scroll)
        Tabla->scrollTo(index);
    showHistoryCommands();
    showEditingState();
}

// An empty editing text means that no stored QSO is being edited: the label is hidden and the
// group takes the window's colour again. Otherwise the group gets a yellowish background.
void TFormPrincipal::showEditingState()
{
    // The row's signals can arrive before these widgets exist.
    if (!LabelEditando || !GroupBoxDatosQso)
        return;
    const QString editing = mRow->editingText();
    LabelEditando->setText(editing);
    LabelEditando->setVisible(!editing.isEmpty());
    GroupBoxDatosQso->setAutoFillBackground(!editing.isEmpty());
    QPalette palette = GroupBoxDatosQso->palette();
    palette.setColor(QPalette::Window,
                     !editing.isEmpty() ? QColor(0xff, 0xf1, 0xc4) : this->palette().color(QPalette::Window));
    GroupBoxDatosQso->setPalette(palette);
    // A QSO shown is not its own duplicate.
    showDuplicate();
}

void TFormPrincipal::showDuplicate()
{
    if (!LabelDuplicado)
        return;
    const QString text = mRow->duplicateText();
    LabelDuplicado->setText(text);
    LabelDuplicado->setVisible(!text.isEmpty());
}

void TFormPrincipal::setCurrentRow(int row)
{
    mRow->setCurrentRow(row);
}

void TFormPrincipal::selectEntryRow()
{
    mRow->selectEntryRow();
}

void TFormPrincipal::clickRow(int row)
{
    mRow->clickRow(row);
}

// Handles moves of the user in the view, with the keys or the mouse, and passes them to mRow.
// Moves made by showCurrentRow() and moves to the row that is already current stop here.
void TFormPrincipal::onViewCurrentRowChanged(int modelRow)
{
    if (mSyncingView)
        return;
    const int row = modelRow + 1;
    if (row == mRow->currentRow())
        return;
    // A mouse press moves the current row before the click arrives; the
    // click then finds its row already loaded.
    if (QApplication::mouseButtons() != Qt::NoButton)
        mPendingClickRow = row;
    mRow->viewMovedTo(row);
}

void TFormPrincipal::onViewClicked(int modelRow)
{
    const int row = modelRow + 1;
    if (row == mPendingClickRow) {
        mPendingClickRow = -1;
        return;
    }
    // Reached when the press did not move the current row, as when the current row is clicked
    // again. Clearing the mark keeps an old one from swallowing a later click.
    mPendingClickRow = -1;
    clickRow(row);
}

// ---------------------------------------------------------------- keys

bool TFormPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // Returning true keeps the event from the field, which would accept it and so claim the key.
    // Left unaccepted, the key goes on to the menu's shortcut. With the action disabled the field
    // keeps the key.
    case QEvent::ShortcutOverride: {
        // The menu's shortcuts win over the editing keys of the fields
        // (Ctrl+A opens a log, Ctrl+Z shows the about box).
        auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction *action : mMenuActions) {
            if (action->shortcut() == pressed && action->isEnabled())
                return true;
        }
        break;
    }
    case QEvent::KeyPress:
        return handleFieldKeyPress(watched, static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == EditComentario)
            commentKeyUp(key);
        break;
    }
    case QEvent::ContextMenu:
        if (QLineEdit *edit = entryEdit(watched)) {
            showFieldMenu(edit, static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        break;
    case QEvent::Drop: {
        QLineEdit *edit = entryEdit(watched);
        auto *drop = static_cast<QDropEvent *>(event);
        // A read-only field, another widget or a drop without text is left to the usual handling.
        if (!edit || edit->isReadOnly() || !drop->mimeData()->hasText())
            break;
        // Placing the cursor also removes any selection, so the dropped text is added at the spot
        // under the mouse and replaces nothing.
        edit->setCursorPosition(edit->cursorPositionAt(drop->position().toPoint()));
        insertFiltered(edit, drop->mimeData()->text());
        drop->acceptProposedAction();
        edit->setFocus();
        return true;
    }
    // These presses only prepare: the search row is reset, or the entry clock stops so that it
    // does not overwrite a date or time about to be typed. The press itself still reaches the
    // field.
    case QEvent::MouseButtonPress:
        if (watched == EditQrz)
            mSession.setSearchRow(0);
        else if (watched == EditFecha || watched == EditHora)
            Timer1->stop();
        else if (watched == Edit12)
            mEntry->focusQrz();
        break;
    case QEvent::FocusOut: {
        // A message box or menu taking the focus is not leaving the field.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (watched == EditProg)
            EditProgExit();
        else if (watched == EditFecha)
            EditFechaExit();
        else if (watched == EditHora)
            EditHoraExit();
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Gives the line edit behind a watched object, or null when it is not an entry field. Fields are
// known by kFieldProperty, which also holds their EntryRules::Field; the mode box stands for the
// line edit inside it.
QLineEdit *TFormPrincipal::entryEdit(QObject *watched) const
{
    if (watched == ComboBoxModo)
        return ComboBoxModo->lineEdit();
    auto *edit = qobject_cast<QLineEdit *>(watched);
    return edit && edit->property(kFieldProperty).isValid() ? edit : nullptr;
}

// The common way in for text that is not typed: Ctrl+V, the field's menu and dropping. Such text
// does not pass the key by key checks of handleFieldKeyPress(), so it is filtered and cut here.
void TFormPrincipal::insertFiltered(QLineEdit *edit, const QString &text)
{
    if (edit->isReadOnly())
        return;
    QString clean = EntryRules::pastedText(Field(edit->property(kFieldProperty).toInt()), text);
    if (const auto *limit = dynamic_cast<const LengthValidator *>(edit->validator())) {
        // Selected text will be replaced, so its length counts as free. With a limit of 10, a text
        // of 8 and 3 of them selected, the room is 10 - (8 - 3) = 5.
        const qsizetype room = limit->maxLength() - (edit->text().size() - edit->selectedText().size());
        clean.truncate(std::max<qsizetype>(0, room));
    }
    // Inserting an empty text would still delete the selection, so nothing is done when the filter
    // leaves nothing.
    if (clean.isEmpty())
        return;
    edit->insert(clean);
    // Menu and drop bring no key events to the field, so the counter is set here from the whole
    // text.
    if (edit == EditComentario)
        mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(edit->text()));
}

void TFormPrincipal::showFieldMenu(QLineEdit *edit, const QPoint &globalPos)
{
    // The field's own menu, whose "Pegar" pastes through the field's filter.
    QMenu *menu = edit->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("MenuCampo"));
    // popup() returns at once and the menu belongs to the caller, so the menu has to delete itself
    // when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *action : menu->actions()) {
        // The paste entry is the one connected to the field's paste (the
        // toolkit connects it by name).
        if (!QObject::disconnect(action, &QAction::triggered, edit, &QLineEdit::paste)
            && !QObject::disconnect(action, SIGNAL(triggered()), edit, SLOT(paste())))
            continue;
        action->setObjectName(QStringLiteral("edit-paste"));
        // The toolkit's own connection was removed just above, so this is the only thing the entry
        // does and the text cannot be pasted a second time unfiltered.
        connect(action, &QAction::triggered, this,
                [this, edit] { insertFiltered(edit, QGuiApplication::clipboard()->text()); });
    }
    menu->popup(globalPos);
}

// Returns true when the key has been dealt with and must not reach the field, false to let the
// field act on it. The special keys come first and the character checks last, so a key that stores
// or pastes is not judged as typed text.
bool TFormPrincipal::handleFieldKeyPress(QObject *watched, QKeyEvent *event)
{
    // The search buttons take Enter as a click, not as a store.
    if ((watched == SpeedButton1 || watched == SpeedButton2 || watched == SpeedButton3)
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        static_cast<QPushButton *>(watched)->click();
        return true;
    }
    // End in the table goes back to the entry row and what was typed there.
    if (watched == Tabla && event->key() == Qt::Key_End) {
        goToEntryRow();
        return true;
    }
    // The filter sees other objects as well; for those the key is left alone.
    const bool isEntryControl = watched == Tabla || watched == ComboBoxModo
                                || watched == ComboBoxModo->lineEdit() || watched == CheckBoxRcv
                                || watched == CheckBoxEnv || watched->property(kFieldProperty).isValid();
    if (!isEntryControl)
        return false;

    const int key = event->key();
    // Ctrl+V; Insert, with Shift too, stores the QSO (below).
    if (event->matches(QKeySequence::Paste) && key != Qt::Key_Insert) {
        if (QLineEdit *edit = entryEdit(watched)) {
            insertFiltered(edit, QGuiApplication::clipboard()->text());
            return true;
        }
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // In EditProg, Return is swallowed without storing anything.
        if (watched != EditProg)
            addOrUpdateQso();
        return true;
    }
    if (key == Qt::Key_Insert) {
        // In the comment, Insert waits for the key to come up and is stored by commentKeyUp().
        // Storing it here too would handle one key twice.
        if (watched != EditComentario && isEnabled(Command::ButtonAgregar))
            addOrUpdateQso();
        return watched != EditComentario;
    }
    // The key is not consumed: after the command code has run, Home still moves the cursor in the
    // field.
    if (key == Qt::Key_Home && watched != EditComentario)
        runCommandCode();
    // Esc leaves a stored QSO the fields show for the entry row, with the
    // contact that was being typed there.
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && entryEdit(watched) && mRow->escape())
        return true;

    if (watched == EditComentario && isEnabled(Command::ButtonAgregar))
        commentKeyDown(event);

    QLineEdit *edit = entryEdit(watched);
    if (!edit || edit->isReadOnly())
        return false;
    const QString text = event->text();
    // Editing keys and copying go to the field unchecked. Some of them do carry a text, as
    // Backspace does, and would otherwise be judged as characters.
    if (text.isEmpty() || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Backspace
        || key == Qt::Key_Delete || key == Qt::Key_Escape
        || event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll))
        return false;

    const auto field = Field(edit->property(kFieldProperty).toInt());
    // mRow may turn the character down for this field; the key is then swallowed and the field
    // stays as it was.
    if (mRow->refuses(field, text))
        return true;
    if (!isPrintable(text))
        return false;
    // A "7" goes on to the field, while an "a" is swallowed here.
    if (EntryRules::digitsOnly(field)) {
        for (QChar c : text)
            if (!c.isDigit())
                return true;
    }
    // A typed "a" is inserted as "A" and the key is consumed, or the field would add the small
    // letter too. Text without small letters, such as "7" or "A", goes on to the field as it is.
    const QString upper = text.toUpper();
    if (upper != text) {
        edit->insert(upper);
        return true;
    }
    return false;
}

// Takes the Return that no control used. Entry fields consume theirs in the event filter, so one
// press does not store twice.
void TFormPrincipal::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        addOrUpdateQso();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TFormPrincipal::commentKeyDown(QKeyEvent *event)
{
    // Only keys that write count: Tab, the arrows and the like change no
    // text, and the key up that sets the counter right again may come in
    // another field.
    if (event->key() != Qt::Key_Backspace && !isPrintable(event->text()))
        return;
    // A first guess made before the field has changed: typing takes 10 left to 9, Backspace takes
    // 9 back to 10, and the count stays between 0 and the full length. Deleting five selected
    // characters adds only 1 here; commentKeyUp() then counts the real text.
    const int left = mSession.commentCharsLeft();
    if (event->key() == Qt::Key_Backspace) {
        if (left < EntryRules::commentLength)
            mSession.setCommentCharsLeft(left + 1);
    } else if (left > 0) {
        mSession.setCommentCharsLeft(left - 1);
    }
}

// Runs after the field has taken the key, so the real text can be counted. It is also where Insert
// in the comment stores the QSO.
void TFormPrincipal::commentKeyUp(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Insert) {
        if (isEnabled(Command::ButtonAgregar))
            addOrUpdateQso();
        return;
    }
    if (!isEnabled(Command::ButtonAgregar))
        return;
    if (mSession.commentCharsLeft() < EntryRules::commentLength)
        mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(EditComentario->text()));
}

void TFormPrincipal::EditProgExit()
{
    // One warning for every other row with this PRG.
    for (int i = mRow->prgLeft(); i > 0; --i)
        mDialogs.message(this, CommonTexts::title, QStringLiteral("El progresivo ya existe"), Dialogs::Icon::Question,
                         Dialogs::Buttons::Ok);
}

void TFormPrincipal::EditFechaExit()
{
    mRow->dateLeft();
}

void TFormPrincipal::EditHoraExit()
{
    mRow->timeLeft();
}

// Marks the mode as chosen by the user and replaces the QSA with the default for that mode, so a
// QSA typed earlier is lost.
void TFormPrincipal::ComboBoxModoSelect(int index)
{
    mEntry->markModeChosen();
    mEntry->setQsa(EntryRules::qsaDefaultForModeIndex(index));
}

// Called for Home outside the comment. mRow tells which code the fields hold, if any, and this
// window carries it out, since the commands need its dialogs and the server. Only emptying the log
// is confirmed first.
void TFormPrincipal::runCommandCode()
{
    switch (mRow->commandCode()) {
    case EntryRow::Code::None:
        break;
    case EntryRow::Code::Connect:
        mServer->connectToServer();
        break;
    case EntryRow::Code::Operator:
        formActivador()->exec();
        break;
    case EntryRow::Code::Rename:
        enterRenameMode();
        break;
    case EntryRow::Code::EmptyLog:
        if (mDialogs.ask(this, CommonTexts::title, CommonTexts::replaceLogQuestion))
            emptyLog();
        break;
    }
}

void TFormPrincipal::enterRenameMode()
{
    mRow->enterRenameMode();
}

void TFormPrincipal::leaveRenameMode()
{
    mRow->leaveRenameMode();
}

// Answers mRow's renameModeChanged, so entering and leaving the mode look the same whoever asked
// for it. EditActivacion can be written in only while the mode is on.
void TFormPrincipal::showRenameMode(bool on)
{
    EditActivacion->setReadOnly(!on);
    EditActivacion->setStyleSheet(on ? QStringLiteral("color: green;") : QString());
    if (on)
        EditActivacion->setFocus();
}

// Asks nothing itself. runCommandCode() puts the question before calling it, and any other caller
// must do the same.
void TFormPrincipal::emptyLog()
{
    mRow->emptyLog();
}

// ---------------------------------------------------------------- add / update

void TFormPrincipal::ButtonAgregarClick()
{
    addOrUpdateQso();
}

// mRow decides between adding and changing and reports the first problem it finds. The user reads
// the message first and the faulty entry is shown afterwards, so that the focus is not lost to the
// message box.
void TFormPrincipal::addOrUpdateQso()
{
    const EntryFields::Problem problem = mRow->store();
    if (problem == EntryFields::Problem::None)
        return;
    mDialogs.inform(this, CommonTexts::title, EntryFields::message(problem), Dialogs::Icon::None);
    mRow->showFault(problem);
}

void TFormPrincipal::clearLogTable()
{
    mDocument.clearLogTable();
}

void TFormPrincipal::computeNextPrg()
{
    mDocument.computeNextPrg();
}

void TFormPrincipal::recountDivisions()
{
    mDocument.recountDivisions();
}

// ---------------------------------------------------------------- history

void TFormPrincipal::showHistoryCommands()
{
    if (!ActionDeshacer)
        return;
    const QUndoStack &history = mDocument.history();
    const QString undo = history.undoText();
    const QString redo = history.redoText();
    // The command's own text may hold a log name: its "&" must show as such.
    const auto literal = [](QString text) { return text.replace(u'&', QStringLiteral("&&")); };
    // The first "&" marks the menu's access key. A command text "A&B" becomes "&Deshacer A&&B" and
    // is shown as "Deshacer A&B".
    ActionDeshacer->setText(undo.isEmpty() ? QStringLiteral("&Deshacer") : QStringLiteral("&Deshacer ") + literal(undo));
    ActionRehacer->setText(redo.isEmpty() ? QStringLiteral("&Rehacer") : QStringLiteral("&Rehacer ") + literal(redo));
    ActionDeshacer->setEnabled(history.canUndo());
    ActionRehacer->setEnabled(history.canRedo());
    // Deleting needs an active log and a stored QSO in the fields. This is set here and not in
    // applyCommandStates(), since it depends on the row shown.
    ActionBorrarQso->setEnabled(mSession.logActive() && mRow->showsStoredQso());
}

void TFormPrincipal::stepHistory(bool forward)
{
    mRow->stepHistory(forward);
}

void TFormPrincipal::deleteCurrentQso()
{
    const int row = mRow->currentRow();
    // The entry row and the captions hold no stored QSO, so there is nothing to ask about.
    if (!mTable->isDataRow(row))
        return;
    const LogTable::Row &qso = mTable->row(row);
    // The two values are filled in with one call, so a "%2" inside the first would not be taken
    // for a placeholder. The reference to the row is read only here, before the deletion.
    const QString question = QStringLiteral("¿Deseas borrar el QSO %1 con %2?")
                                 .arg(qso[LogTable::ColPrg], qso[LogTable::ColQrz]);
    if (mDialogs.ask(this, CommonTexts::title, question))
        mRow->deleteCurrentQso();
}

// ---------------------------------------------------------------- selection

void TFormPrincipal::selectRow()
{
    mRow->selectRow();
}

void TFormPrincipal::goToFirstRow()
{
    mRow->goToFirstRow();
}

void TFormPrincipal::goToEntryRow()
{
    mRow->goToEntryRow();
}

// An empty table is left alone. After sorting the rows stand elsewhere, so the view goes back to
// the top.
void TFormPrincipal::sortLogTable(int column)
{
    if (mTable->qsoCount() == 0)
        return;
    mRow->sort(column);
    Tabla->scrollToTop();
}

// ---------------------------------------------------------------- search

void TFormPrincipal::runSearch(EntryRow::Search (EntryRow::*search)())
{
    // The search is passed as a member function so that the three buttons share one way of
    // reporting the result.
    switch ((mRow->*search)()) {
    case EntryRow::Search::Found:
        // Takes away a "No encontrado" left by an earlier search.
        statusBar()->clearMessage();
        break;
    case EntryRow::Search::NotFound:
        showStatus(QStringLiteral("No encontrado"));
        break;
    case EntryRow::Search::NoCall:
        // Only "BUSCAR" asks for a call; the arrows do nothing without one.
        if (search == &EntryRow::searchFirst)
            mDialogs.inform(this, CommonTexts::title, QStringLiteral("Introduce un Indicativo en la casilla QRZ."),
                            Dialogs::Icon::Error);
        break;
    }
}

void TFormPrincipal::SpeedButton1Click()
{
    runSearch(&EntryRow::searchFirst);
}

void TFormPrincipal::SpeedButton2Click()
{
    runSearch(&EntryRow::searchUp);
}

void TFormPrincipal::SpeedButton3Click()
{
    runSearch(&EntryRow::searchDown);
}
