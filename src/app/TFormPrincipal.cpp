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

bool isPrintable(const QString &text)
{
    return !text.isEmpty() && text[0].isPrint();
}

} // namespace

TFormPrincipal::TFormPrincipal(AppSettings &settings, Dialogs &dialogs, Clock &clock,
                               const QString &startupFile, QWidget *parent)
    : QMainWindow(parent)
    , mSettings(settings)
    , mDialogs(dialogs)
    , mClock(clock)
    , mStartupFile(startupFile)
    , mDocument(&DivisionTable::countDivisions)
    , mSession(mDocument.session())
    , mTable(&mDocument.table())
    , mPrgIndex(mDocument.prgIndex())
{
    setObjectName(QStringLiteral("TFormPrincipal"));
    setWindowTitle(QStringLiteral("*** Quirvo+Dex ***"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    buildContent();
    buildMenu();
    buildTimers();
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    connect(EditQrz, &QLineEdit::textChanged, this, &TFormPrincipal::EditQrzChange);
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
    for (int col = 0; col < LogTable::ColumnCount; ++col)
        mTable->setCell(col, 0, LogTable::defaultCaptions()[size_t(col)]);
    ComboBoxModo->addItems(EntryRules::modes());
    ComboBoxModo->setCurrentIndex(0);

    syncViewToCurrentRow();
    createWindows();
    connectCommands();

    connect(&mSession, &LogSession::changed, this, &TFormPrincipal::showSession);
    // A new log takes the place of the one shown: a new name was meant for
    // the log that is going, and the next PRG starts again.
    connect(&mDocument, &LogDocument::logCleared, this, [this] {
        leaveRenameMode();
        mEntry->setPrg(EntryRules::firstPrg);
    });
    connect(&mDocument, &LogDocument::nextPrgComputed, this, [this](const QString &prg) { mEntry->setPrg(prg); });
    connect(&mDocument, &LogDocument::historyStepped, this, &TFormPrincipal::onHistoryStepped);
    connect(&mDocument.history(), &QUndoStack::indexChanged, this, &TFormPrincipal::showHistoryCommands);
    connect(&mDocument.history(), &QUndoStack::undoTextChanged, this, &TFormPrincipal::showHistoryCommands);
    connect(&mDocument.history(), &QUndoStack::redoTextChanged, this, &TFormPrincipal::showHistoryCommands);
    mDocument.setSaver([this] { return saveLog(); });
    showHistoryCommands();
    connect(mTable, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { mDataRowBeforeReset = mCurrentRow != mTable->entryRow(); });
    connect(mTable, &QAbstractItemModel::modelReset, this, &TFormPrincipal::tableReset);
    // The row buttons follow the number of QSOs.
    connect(mTable, &QAbstractItemModel::modelReset, this, &TFormPrincipal::applyCommandStates);
    connect(mTable, &QAbstractItemModel::rowsInserted, this, &TFormPrincipal::applyCommandStates);
    connect(mTable, &QAbstractItemModel::rowsRemoved, this, &TFormPrincipal::applyCommandStates);
    showSession();
    placeWindow();
}

TFormPrincipal::~TFormPrincipal() = default;

void TFormPrincipal::createWindows()
{
    // Every window lives for the whole run, created here in a fixed order.
    mLongWork = std::make_unique<WidgetLongWork>();
    mLogFiles = std::make_unique<LogFileCommands>(mDocument, mDialogs, *mLongWork, *this);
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

TFormNuevo *TFormPrincipal::formNuevo() const
{
    return mLogFiles->formNuevo();
}

TFormActivador *TFormPrincipal::formActivador() const
{
    return mLogFiles->formActivador();
}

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

void TFormPrincipal::loadDivisionTable()
{
    const auto used = divisionTable.loadFirst(DivisionTable::searchPaths(mSettings.installFolder()),
                                              mSettings.codePage());
    if (!used)
        mDialogs.inform(this, CommonTexts::title, divisionTable.failureMessage(), Dialogs::Icon::Error);
    else if (!divisionTable.warning().isEmpty())
        mDialogs.inform(this, CommonTexts::title, divisionTable.warning(), Dialogs::Icon::Warning);
}

void TFormPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!mFirstShow)
        return;
    mFirstShow = false;
    keepOnScreen();
    mEntry->focusQrz();
    if (!mStartupFile.isEmpty())
        QTimer::singleShot(0, this, [this] { mLogFiles->openStartupFile(mStartupFile); });
}

void TFormPrincipal::closeEvent(QCloseEvent *event)
{
    // With changes to upload, the upload question stands for the close
    // question. Either way the log is saved before the program ends, and a
    // save that was cancelled or failed keeps the program open. An upload
    // that is still running ends first.
    mServer->waitForUpload();
    if (mSession.offersUpload()) {
        if (askUploadUnsent())
            uploadLogAndWait();
    } else if (!mDialogs.ask(this, CommonTexts::title, ServerTexts::waitingAtClose(mSession.waitingQsos()) + QStringLiteral("¿Quieres cerrar Quirvo+Dex?"))) {
        event->ignore();
        return;
    }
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

bool TFormPrincipal::leaveCurrentLog()
{
    // A running upload ends before its log is replaced.
    mServer->waitForUpload();
    if (!mSession.isLogShown())
        return keepUnfiledQsos();
    // Declining the upload only skips the upload: the log is saved all the
    // same, so that it is never replaced unsaved.
    if (mSession.offersUpload() && askUploadUnsent())
        uploadLogAndWait();
    if (!mSession.hasFile())
        sortLogTable(LogTable::ColPrg);
    // A log without QSOs has nothing to lose when its save is cancelled.
    return saveLog() || mTable->qsoCount() == 0;
}

bool TFormPrincipal::keepUnfiledQsos()
{
    if (mTable->qsoCount() == 0 || mSession.hasFile())
        return true;
    switch (mDialogs.message(this, CommonTexts::title, CommonTexts::unfiledQsosQuestion, Dialogs::Icon::Question,
                             Dialogs::Buttons::YesNoCancel)) {
    case Dialogs::Answer::Yes:
        sortLogTable(LogTable::ColPrg);
        return saveLog();
    case Dialogs::Answer::No:
        return true;
    default:
        return false;
    }
}

bool TFormPrincipal::saveLog()
{
    return mSession.hasFile() ? mLogFiles->save() : mLogFiles->saveIfNoFile();
}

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

void TFormPrincipal::sendNewQso(int row)
{
    mServer->sendNewQso(row);
}

void TFormPrincipal::ActionDesconectarClick()
{
    mServer->disconnect();
}

void TFormPrincipal::showStatus(const QString &text)
{
    statusBar()->setStyleSheet(QString());
    statusBar()->showMessage(text, 15000);
}

void TFormPrincipal::showRefusal(const QString &text)
{
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar { color: #b00000; font-weight: bold; }"));
    statusBar()->showMessage(text, kRefusalShownMs);
}

void TFormPrincipal::disconnectFromServers()
{
    if (mSession.sessionOpen())
        ActionDesconectar->trigger();
}

// ---------------------------------------------------------------- session

namespace {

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

void TFormPrincipal::showSession()
{
    showText(LabelActn, mSession.logName());
    showText(LabelActivador1n, mSession.creatorCallSign());
    showText(LabelQsosn, QString::number(mSession.qsoCount()));
    showText(LabelDivisionesn, mSession.divisionCount());
    showText(LabelConectadon, mSession.connected());
    showColour(LabelConectadon, mSession.isConnected());
    showText(LabelEnlace, mSession.linkIndicator());
    showColour(LabelEnlace, mSession.linkIndicator() == QLatin1String("CONEX SI"));
    showText(LabelEnEspera, ServerTexts::waitingQsos(mSession.waitingQsos()));
    LabelEnEspera->setVisible(mSession.waitingQsos() > 0);
    showText(LabelCaracteres, QStringLiteral("(Máx. ") + QString::number(mSession.commentCharsLeft())
                                  + QStringLiteral(" caracteres)"));
    applyCommandStates();
    showHistoryCommands();
}

CommandStates::States TFormPrincipal::commandStates() const
{
    return CommandStates::compute(mSession, {mTable->qsoCount()});
}

bool TFormPrincipal::isEnabled(Command command) const
{
    return CommandStates::of(commandStates(), command).enabled;
}

void TFormPrincipal::applyCommandStates()
{
    const CommandStates::States states = commandStates();
    if (mAppliedStates && *mAppliedStates == states)
        return;
    mAppliedStates = states;
    for (size_t i = 0; i < states.size(); ++i) {
        const CommandStates::State &state = states[i];
        QObject *control = mCommandControls[i];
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
            if (widget->isHidden() == state.visible)
                widget->setVisible(state.visible);
        }
    }
}

// ---------------------------------------------------------------- timers

void TFormPrincipal::Timer1Timer()
{
    if (mCurrentRow != mTable->entryRow())
        return;
    const QDateTime now = mClock.utcNow();
    mEntry->showClock(Clock::dateText(now.date()), Clock::timeText(now.time()));
}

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
    if (mCurrentRow < 1 || mCurrentRow > mTable->entryRow())
        mCurrentRow = mTable->entryRow();
    const QModelIndex index = mTable->index(mCurrentRow - 1, 0);
    mSyncingView = true;
    Tabla->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    mSyncingView = false;
    showHistoryCommands();
    showEditingState();
}

void TFormPrincipal::showEditingState()
{
    if (!LabelEditando || !GroupBoxDatosQso)
        return;
    const bool editing = mTable->isDataRow(mCurrentRow);
    LabelEditando->setText(editing ? QStringLiteral("Editando QSO %1 (Esc: nuevo QSO)")
                                         .arg(mTable->cell(LogTable::ColPrg, mCurrentRow))
                                   : QString());
    LabelEditando->setVisible(editing);
    GroupBoxDatosQso->setAutoFillBackground(editing);
    QPalette palette = GroupBoxDatosQso->palette();
    palette.setColor(QPalette::Window, editing ? QColor(0xff, 0xf1, 0xc4) : this->palette().color(QPalette::Window));
    GroupBoxDatosQso->setPalette(palette);
    // A QSO shown is not its own duplicate.
    showDuplicate();
}

void TFormPrincipal::setCurrentRow(int row)
{
    if (row < 1 || row > mTable->entryRow() || row == mCurrentRow) {
        syncViewToCurrentRow();
        return;
    }
    mCurrentRow = row;
    syncViewToCurrentRow();
    Tabla->scrollTo(mTable->index(row - 1, 0));
    selectRow();
}

void TFormPrincipal::selectEntryRow()
{
    clickRow(mTable->entryRow());
    Tabla->scrollTo(mTable->index(mTable->entryRow() - 1, 0));
}

void TFormPrincipal::tableReset()
{
    // The table holds other rows now: the entry row is current. Fields that
    // showed a QSO are made ready for a new one, since that QSO may be
    // another row now, or gone; a contact being typed stays. A sort loads
    // its first row itself.
    mCurrentRow = mTable->entryRow();
    syncViewToCurrentRow();
    if (mSorting || mSteppingHistory)
        return;
    // A draft kept for the entry row belonged to the rows that are gone.
    mEntry->dropDraft();
    mFieldsOnEntryRow = true;
    if (!mDataRowBeforeReset)
        return;
    mSession.setCommentCharsLeft(EntryRules::commentLength);
    const int last = mTable->qsoCount();
    const LogTable::Row lastQso = mTable->row(last);
    mEntry->change([&](EntryFields &f) { f.prepareNewQso(last > 0 ? &lastQso : nullptr, nullptr); });
    Edit12->setText(DivisionTable::noDivisionText());
}

void TFormPrincipal::clickRow(int row)
{
    if (row < 1 || row > mTable->entryRow())
        return;
    mCurrentRow = row;
    syncViewToCurrentRow();
    selectRow();
}

void TFormPrincipal::onViewCurrentRowChanged(int modelRow)
{
    if (mSyncingView)
        return;
    const int row = modelRow + 1;
    if (row == mCurrentRow)
        return;
    // A mouse press moves the current row before the click arrives; the
    // click then finds its row already loaded.
    if (QApplication::mouseButtons() != Qt::NoButton)
        mPendingClickRow = row;
    mCurrentRow = row;
    selectRow();
    showEditingState();
}

void TFormPrincipal::onViewClicked(int modelRow)
{
    const int row = modelRow + 1;
    if (row == mPendingClickRow) {
        mPendingClickRow = -1;
        return;
    }
    mPendingClickRow = -1;
    clickRow(row);
}

// ---------------------------------------------------------------- keys

bool TFormPrincipal::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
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
        if (!edit || edit->isReadOnly() || !drop->mimeData()->hasText())
            break;
        edit->setCursorPosition(edit->cursorPositionAt(drop->position().toPoint()));
        insertFiltered(edit, drop->mimeData()->text());
        drop->acceptProposedAction();
        edit->setFocus();
        return true;
    }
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

QLineEdit *TFormPrincipal::entryEdit(QObject *watched) const
{
    if (watched == ComboBoxModo)
        return ComboBoxModo->lineEdit();
    auto *edit = qobject_cast<QLineEdit *>(watched);
    return edit && edit->property(kFieldProperty).isValid() ? edit : nullptr;
}

void TFormPrincipal::insertFiltered(QLineEdit *edit, const QString &text)
{
    if (edit->isReadOnly())
        return;
    QString clean = EntryRules::pastedText(Field(edit->property(kFieldProperty).toInt()), text);
    if (const auto *limit = dynamic_cast<const LengthValidator *>(edit->validator())) {
        const qsizetype room = limit->maxLength() - (edit->text().size() - edit->selectedText().size());
        clean.truncate(std::max<qsizetype>(0, room));
    }
    if (clean.isEmpty())
        return;
    edit->insert(clean);
    if (edit == EditComentario)
        mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(edit->text()));
}

void TFormPrincipal::showFieldMenu(QLineEdit *edit, const QPoint &globalPos)
{
    // The field's own menu, whose "Pegar" pastes through the field's filter.
    QMenu *menu = edit->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("MenuCampo"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction *action : menu->actions()) {
        // The paste entry is the one connected to the field's paste (the
        // toolkit connects it by name).
        if (!QObject::disconnect(action, &QAction::triggered, edit, &QLineEdit::paste)
            && !QObject::disconnect(action, SIGNAL(triggered()), edit, SLOT(paste())))
            continue;
        action->setObjectName(QStringLiteral("edit-paste"));
        connect(action, &QAction::triggered, this,
                [this, edit] { insertFiltered(edit, QGuiApplication::clipboard()->text()); });
    }
    menu->popup(globalPos);
}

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
        if (watched != EditProg)
            addOrUpdateQso();
        return true;
    }
    if (key == Qt::Key_Insert) {
        if (watched != EditComentario && isEnabled(Command::ButtonAgregar))
            addOrUpdateQso();
        return watched != EditComentario;
    }
    if (key == Qt::Key_Home && watched != EditComentario)
        runCommandCode();
    // Esc leaves a stored QSO the fields show for the entry row, with the
    // contact that was being typed there.
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && mTable->isDataRow(mCurrentRow)
        && entryEdit(watched)) {
        selectEntryRow();
        return true;
    }

    if (watched == EditComentario && isEnabled(Command::ButtonAgregar))
        commentKeyDown(event);

    QLineEdit *edit = entryEdit(watched);
    if (!edit || edit->isReadOnly())
        return false;
    const QString text = event->text();
    if (text.isEmpty() || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Backspace
        || key == Qt::Key_Delete || key == Qt::Key_Escape
        || event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll))
        return false;

    const auto field = Field(edit->property(kFieldProperty).toInt());
    for (QChar c : text) {
        if (EntryRules::accepts(field, c))
            continue;
        // Told in the status line, never in a box: a box would take the
        // focus, and the keys typed next would answer it instead of going
        // into the field.
        const QString hint = EntryRules::refusalHint(field);
        if (!hint.isEmpty())
            showRefusal(CommonTexts::refusedChar + QLatin1Char(' ') + hint);
        return true;
    }
    if (!isPrintable(text))
        return false;
    if (EntryRules::digitsOnly(field)) {
        for (QChar c : text)
            if (!c.isDigit())
                return true;
    }
    const QString upper = text.toUpper();
    if (upper != text) {
        edit->insert(upper);
        return true;
    }
    return false;
}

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
    const int left = mSession.commentCharsLeft();
    if (event->key() == Qt::Key_Backspace) {
        if (left < EntryRules::commentLength)
            mSession.setCommentCharsLeft(left + 1);
    } else if (left > 0) {
        mSession.setCommentCharsLeft(left - 1);
    }
}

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

void TFormPrincipal::setQrzColour(bool duplicate)
{
    EditQrz->setStyleSheet(duplicate ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
}

void TFormPrincipal::EditQrzChange()
{
    // On every change of the text, typed, pasted, cut or deleted: the
    // division shown is always that of the call in the field. Typed digit
    // by digit it is the division of the digits so far, as before.
    const QString text = mEntry->qrz();
    setQrzColour(mTable->hasPrefix(LogTable::ColQrz, text));
    Edit12->setText(divisionTable.lookupOnSelection(text, false));
    showDuplicate();
}

void TFormPrincipal::showDuplicate()
{
    if (!LabelDuplicado)
        return;
    // The call as Enter would store it, against every other QSO of the log.
    const QString stored = EntryRules::qrzAsStored(mEntry->qrz());
    const LogTable::Worked worked =
        mTable->worked(stored, mTable->isDataRow(mCurrentRow) ? mCurrentRow : -1);
    if (worked.count == 0) {
        LabelDuplicado->clear();
        LabelDuplicado->hide();
        return;
    }
    const int row = worked.latestRow;
    const QString latest = QStringLiteral("QSO %1, %2 %3, %4")
                               .arg(mTable->cell(LogTable::ColPrg, row), mTable->cell(LogTable::ColDate, row),
                                    mTable->cell(LogTable::ColTime, row), mTable->cell(LogTable::ColMode, row));
    LabelDuplicado->setText(worked.count == 1
                                ? QStringLiteral("Duplicado: ") + latest
                                : QStringLiteral("Duplicado (%1 QSO), el último: ").arg(worked.count) + latest);
    LabelDuplicado->show();
}

void TFormPrincipal::EditProgExit()
{
    const QString prg = EntryRules::padPrg(mEntry->prg());
    mEntry->setPrg(prg);
    if (prg.isEmpty())
        return;
    // One warning for every other row with this PRG.
    for (int i = mTable->countPrefix(LogTable::ColPrg, prg, mCurrentRow); i > 0; --i)
        mDialogs.message(this, CommonTexts::title, QStringLiteral("El progresivo ya existe"), Dialogs::Icon::Question,
                         Dialogs::Buttons::Ok);
}

QString TFormPrincipal::entryDate() const
{
    // Today as the entry clock writes it: the UTC date, whatever the local
    // date is around midnight.
    return Clock::dateText(mClock.utcNow().date());
}

void TFormPrincipal::EditFechaExit()
{
    if (mEntry->fields().date == entryDate())
        Timer1->start();
}

void TFormPrincipal::EditHoraExit()
{
    const EntryFields fields = mEntry->fields();
    if (fields.date == entryDate() && fields.time == mSession.utcTimeText())
        Timer1->start();
}

void TFormPrincipal::ComboBoxModoSelect(int index)
{
    mEntry->markModeChosen();
    mEntry->setQsa(EntryRules::qsaDefaultForModeIndex(index));
}

void TFormPrincipal::runCommandCode()
{
    // A signal report may read like a code: codes are taken only while no
    // contact is typed or shown, on the entry row with the QRZ field empty.
    if (mCurrentRow != mTable->entryRow() || !mEntry->qrz().isEmpty())
        return;
    const QString code = mEntry->fields().qsa;
    if (code == QLatin1String("41"))
        mServer->connectToServer();
    if (code == QLatin1String("28"))
        formActivador()->exec();
    if (code == QLatin1String("56"))
        enterRenameMode();
    if (code == QLatin1String("64")
        && mDialogs.ask(this, CommonTexts::title, CommonTexts::replaceLogQuestion))
        emptyLog();
}

void TFormPrincipal::enterRenameMode()
{
    if (!mRenameMode)
        mNameBeforeRename = mSession.logName();
    mRenameMode = true;
    EditActivacion->setReadOnly(false);
    EditActivacion->setStyleSheet(QStringLiteral("color: green;"));
    EditActivacion->setFocus();
}

void TFormPrincipal::emptyLog()
{
    // The counters follow the emptied table; the flags stay. One step of
    // the history: the QSOs come back with "Deshacer".
    leaveRenameMode();
    mDocument.emptyLog();
    mPrgIndex.rebuild(*mTable);
    mEntry->setPrg(EntryRules::firstPrg);
    mSession.setQsoCount(0);
    recountDivisions();
    mEntry->change([](EntryFields &f) { f.resetAfterEmptyLog(); });
    mEntry->focusQrz();
}

// ---------------------------------------------------------------- add / update

void TFormPrincipal::ButtonAgregarClick()
{
    addOrUpdateQso();
}

void TFormPrincipal::addOrUpdateQso()
{
    mSession.setUnsentChanges(true);
    EntryFields fields = mEntry->fields();
    const EntryFields::Problem problem = fields.normalizeForStore(mRenameMode);
    // What the checks normalised before a problem stays in the fields, and
    // stays the user's: the entry clock does not write over a typed date
    // or time that a refused time or date sent back.
    mEntry->showTyped(fields);
    if (problem != EntryFields::Problem::None) {
        mDialogs.inform(this, CommonTexts::title, EntryFields::message(problem), Dialogs::Icon::None);
        if (problem == EntryFields::Problem::Date)
            mEntry->focusDate();
        else if (problem == EntryFields::Problem::Time)
            mEntry->focusTime();
        return;
    }

    if (mRenameMode)
        renameEveryRow(fields.logName);
    else
        storeFields(fields);

    computeNextPrg();
    followLatestQso();
    EditActivacion->setReadOnly(true);
    setCurrentRow(mTable->entryRow());
    // Counted before the save, so that the file carries the count of the
    // log it holds.
    recountDivisions();
    saveLog();
    mSession.setUploadMode(QStringLiteral("1"));
}

void TFormPrincipal::renameEveryRow(const QString &logName)
{
    mDocument.renameLog(logName, mNameBeforeRename);
    leaveRenameMode();
    mEntry->clearQslBoxes();
}

void TFormPrincipal::leaveRenameMode()
{
    mRenameMode = false;
    EditActivacion->setStyleSheet(QString());
    EditActivacion->setReadOnly(true);
}

void TFormPrincipal::storeFields(const EntryFields &fields)
{
    const int row = mCurrentRow;
    const bool append = row == mTable->entryRow();
    mDocument.storeQso(row, fields.toRow(mTable->row(row)));
    if (!append) {
        mEntry->change([&](EntryFields &f) {
            f.clearAfterStore(mTable->row(row));
            f.qrz.clear();
        });
        mEntry->focusQrz();
        setCurrentRow(mTable->entryRow());
    } else {
        // The fields hold the new QSO now, no longer a draft.
        mFieldsOnEntryRow = false;
        sendNewQso(row);
        // The QRZ stays until the entry row is made current.
        mEntry->change([&](EntryFields &f) {
            f.clearAfterStore(mTable->row(row));
            f.qsa = EntryRules::qsaDefaultForModeText(f.mode);
        });
        mEntry->focusQrz();
        mSession.setQsoCount(mTable->qsoCount());
    }
    mSession.setCommentCharsLeft(EntryRules::commentLength);
}

void TFormPrincipal::followLatestQso()
{
    const PrgIndex::Entry *latest = mPrgIndex.latest();
    if (!latest)
        return;
    if (latest->date == entryDate()) {
        Timer1->start();
    } else {
        Timer1->stop();
        mEntry->offerDateAndTime(latest->date, latest->time);
    }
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
    ActionDeshacer->setText(undo.isEmpty() ? QStringLiteral("&Deshacer") : QStringLiteral("&Deshacer ") + literal(undo));
    ActionRehacer->setText(redo.isEmpty() ? QStringLiteral("&Rehacer") : QStringLiteral("&Rehacer ") + literal(redo));
    ActionDeshacer->setEnabled(history.canUndo());
    ActionRehacer->setEnabled(history.canRedo());
    ActionBorrarQso->setEnabled(mSession.logActive() && mTable->isDataRow(mCurrentRow));
}

void TFormPrincipal::stepHistory(bool forward)
{
    // The rows change under the fields as a sort changes them: what was
    // typed for a new QSO stays, to be shown again on the entry row.
    mSteppingHistory = true;
    if (forward)
        mDocument.redo();
    else
        mDocument.undo();
    mSteppingHistory = false;
}

void TFormPrincipal::onHistoryStepped()
{
    // The rows moved or changed under the fields: a QSO row shown may be
    // another QSO now, or gone. The entry row takes over, with what was
    // typed there, and the PRG the log now follows.
    leaveRenameMode();
    mEntry->focusQrz();
    selectEntryRow();
}

void TFormPrincipal::deleteCurrentQso()
{
    const int row = mCurrentRow;
    if (!mTable->isDataRow(row))
        return;
    const LogTable::Row &qso = mTable->row(row);
    const QString question = QStringLiteral("¿Deseas borrar el QSO %1 con %2?")
                                 .arg(qso[LogTable::ColPrg], qso[LogTable::ColQrz]);
    if (!mDialogs.ask(this, CommonTexts::title, question))
        return;
    // Saved as an add is: the log changed for the servers, the counters
    // and the next PRG follow; the PRGs of the other QSOs stay.
    mSession.setUnsentChanges(true);
    mDocument.deleteQso(row);
    mSession.setQsoCount(mTable->qsoCount());
    computeNextPrg();
    selectEntryRow();
    recountDivisions();
    saveLog();
    mSession.setUploadMode(QStringLiteral("1"));
}

// ---------------------------------------------------------------- selection

void TFormPrincipal::selectRow()
{
    const int y = mCurrentRow;
    const bool entry = y == mTable->entryRow();
    // What is typed for a new QSO is kept while a QSO row is shown, and
    // shown again when the entry row is selected (also when it is selected
    // again while current).
    if (mFieldsOnEntryRow)
        mEntry->keepDraft();
    mFieldsOnEntryRow = entry;
    mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(mTable->cell(LogTable::ColComment, y)));
    if (entry) {
        mEntry->focusQrz();
        goToEntryRow();
        const int last = mTable->qsoCount();
        const LogTable::Row lastQso = mTable->row(last);
        mEntry->change([&](EntryFields &f) { f.prepareNewQso(last > 0 ? &lastQso : nullptr, mPrgIndex.latest()); });
        mEntry->restoreDraft();
        mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(mEntry->fields().comment));
        // A call sign shown again (perhaps the text of a search) is selected:
        // Enter stores it, a new call typed replaces it instead of joining it.
        if (!mEntry->qrz().isEmpty())
            EditQrz->selectAll();
    } else {
        mEntry->loadRow(mTable->row(y));
    }
    if (mSession.logName().isEmpty())
        mSession.setLogName(LogSession::noLogName);
    if (mSession.creatorCallSign().isEmpty())
        mSession.setCreatorCallSign(LogSession::noCreator);
    const QString qrz = mEntry->qrz();
    if (qrz == mTable->cell(LogTable::ColQrz, y))
        setQrzColour(true);
    else if (entry)
        setQrzColour(mTable->hasPrefix(LogTable::ColQrz, qrz)); // a draft's call sign
    Edit12->setText(divisionTable.lookupOnSelection(qrz, entry));
    // "Borrar QSO" follows the row shown, however it became current.
    showHistoryCommands();
}

void TFormPrincipal::goToFirstRow()
{
    setCurrentRow(1);
    mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(mTable->cell(LogTable::ColComment, 1)));
    mEntry->loadRow(mTable->row(mCurrentRow));
}

void TFormPrincipal::goToEntryRow()
{
    mEntry->focusQrz();
    mSession.setCommentCharsLeft(EntryRules::commentLength);
    mEntry->clearQslBoxes();
    // The clock takes over the date and time again, also where they were typed.
    mEntry->releaseDateAndTime();
    Timer1->start();
    setCurrentRow(mTable->entryRow());
    mPrgIndex.sort();
    mEntry->setPrg(mPrgIndex.nextPrg());
}

void TFormPrincipal::sortLogTable(int column)
{
    if (mTable->qsoCount() == 0)
        return;
    // The row that was current stays current: the entry row with what is
    // typed there, a QSO row as the QSO it is, wherever it moved. The fields
    // never change by a sort, so Enter stores what they show where it
    // stored it before.
    const int kept = mTable->isDataRow(mCurrentRow) ? mCurrentRow : 0;
    mSorting = true;
    const int moved = mDocument.sortLogTable(column, kept);
    mSorting = false;
    mCurrentRow = kept ? moved : mTable->entryRow();
    syncViewToCurrentRow();
    Tabla->scrollToTop();
}

// ---------------------------------------------------------------- search

bool TFormPrincipal::searchFrom(int first, int last, int step)
{
    if (first < 1 || first > mTable->qsoCount() || last < 1)
        return false;
    const int row = mTable->findCall(mEntry->qrz(), first, last, step);
    if (row == 0)
        return false;
    statusBar()->clearMessage();
    // The hit is loaded also when it is the current row: the QRZ field holds
    // the search text, not the row's call sign.
    clickRow(row);
    Tabla->scrollTo(mTable->index(row - 1, 0));
    mSession.setSearchRow(row);
    mSession.setCommentCharsLeft(EntryRules::commentCharsLeft(mTable->cell(LogTable::ColComment, row)));
    return true;
}

void TFormPrincipal::searchFoundNothing()
{
    showStatus(QStringLiteral("No encontrado"));
    // A QSO row whose QRZ field holds a search text instead of its call sign
    // would store that text over the call sign on Enter.
    if (mTable->isDataRow(mCurrentRow) && mEntry->qrz() != mTable->cell(LogTable::ColQrz, mCurrentRow))
        goToEntryRow();
}

void TFormPrincipal::SpeedButton1Click()
{
    if (mEntry->qrz().isEmpty()) {
        mDialogs.inform(this, CommonTexts::title, QStringLiteral("Introduce un Indicativo en la casilla QRZ."),
                        Dialogs::Icon::Error);
        return;
    }
    if (!searchFrom(1, mTable->qsoCount(), 1))
        searchFoundNothing();
}

void TFormPrincipal::SpeedButton2Click()
{
    if (!mEntry->qrz().isEmpty() && !searchFrom(mSession.searchRow() - 1, 1, -1))
        searchFoundNothing();
}

void TFormPrincipal::SpeedButton3Click()
{
    if (!mEntry->qrz().isEmpty() && !searchFrom(mSession.searchRow() + 1, mTable->qsoCount(), 1))
        searchFoundNothing();
}
