#include "TFormPrincipal.h"

#include "model/AppSettings.h"
#include "model/Clock.h"
#include "model/Dialogs.h"
#include "model/EntryRules.h"
#include "model/LengthValidator.h"
#include "model/TextOrder.h"
#include "docs/DocumentCommands.h"
#include "interchange/AdifCommands.h"
#include "interchange/CabrilloWizard.h"
#include "interchange/LogPrinter.h"
#include "logfile/LogFileCommands.h"
#include "logfile/TFormActivador.h"
#include "logfile/TFormNuevo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using EntryRules::Field;

namespace {

const QString kTitle = QStringLiteral("Quirvo+Dex");
const QString kNoLogName = QStringLiteral("NOMBRE LOG");
const QString kNoCreator = QStringLiteral("OPERADOR");
const QString kNoDivisionMessage = QStringLiteral("Por favor, compruebe la división que intenta introducir en QRZ.");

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
    , mTable(new LogTable(this))
    , mLogFiles(std::make_unique<LogFileCommands>(*this))
{
    setObjectName(QStringLiteral("TFormPrincipal"));
    setWindowTitle(QStringLiteral("*** Quirvo+Dex ***"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setMinimumSize(800, 400);
    setMaximumSize(1066, 640);
    resize(1066, 640);

    // The content keeps its designed size; a smaller window scrolls it.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setFixedSize(1050, 584);
    buildTable(content);
    buildEntryGroup(content);
    buildSideGroups(content);
    scroll->setWidget(content);
    setCentralWidget(scroll);

    buildMenu();
    buildTimers();

    loadDivisionTable();
    for (int col = 0; col < LogTable::ColumnCount; ++col)
        mTable->setCell(col, 0, LogTable::defaultCaptions()[size_t(col)]);
    ComboBoxModo->addItems(modes());
    ComboBoxModo->setCurrentIndex(0);

    syncViewToCurrentRow();
    createWindows();
    connectFileCommands();

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

TFormPrincipal::~TFormPrincipal() = default;

void TFormPrincipal::createWindows()
{
    // Every window lives for the whole run, created here in a fixed order.
    mFormNuevo = new TFormNuevo(*this);
    mPrinter = std::make_unique<LogPrinter>(
        this, *mTable, mDialogs,
        LogPrinter::Sources{[this] { return LabelActn->text(); }, [this] { return LabelQsosn->text(); },
                            [this] { return LabelDivisionesn->text(); }, {}});
    mDocuments = std::make_unique<DocumentCommands>(this, Tabla, mDialogs, mSettings, Timer3,
                                                    [this] { return connected == QLatin1String("SI"); });
    mFormActivador = new TFormActivador(*this);
    mAdif = std::make_unique<AdifCommands>(*this, mClock);
    mCabrillo = new CabrilloWizard(
        this, *mTable, mDialogs,
        CabrilloWizard::Sources{[this] { return LabelActn->text(); }, [this] { return LabelActivador1n->text(); },
                                [this] { return EditActivacion->text(); }},
        this);
}

void TFormPrincipal::connectFileCommands()
{
    connect(ActionNuevo, &QAction::triggered, this, &TFormPrincipal::ActionNuevoClick);
    connect(ActionAbrir, &QAction::triggered, this, [this] { mLogFiles->abrir(); });
    connect(ActionUnir, &QAction::triggered, this, [this] { mLogFiles->unir(); });
    connect(ActionGuardar, &QAction::triggered, this, [this] { mLogFiles->guardar(); });
    connect(ActionGuardarComo, &QAction::triggered, this, [this] { mLogFiles->guardarComo(); });
    connect(ActionCambiarNombre, &QAction::triggered, this, &TFormPrincipal::enterRenameMode);
    connect(ActionCambiarActivador, &QAction::triggered, this, [this] { mFormActivador->exec(); });
    connect(ActionExportarAdif, &QAction::triggered, this, [this] { mAdif->exportarAdif(); });
    connect(ActionImportarAdif, &QAction::triggered, this, [this] { mAdif->importarAdif(); });
    connect(ActionUnirAdif, &QAction::triggered, this, [this] { mAdif->unirAdif(); });
    connect(ActionExportarCabrillo, &QAction::triggered, this, [this] { mCabrillo->start(); });
    connect(ActionImprimir, &QAction::triggered, this, [this] { mPrinter->print(); });
    connect(ActionAyuda, &QAction::triggered, this, [this] { mDocuments->showHelp(); });
    connect(ActionTablaDivisiones, &QAction::triggered, this, [this] { mDocuments->showDivisions(); });
    connect(ActionTablaFrecuencias, &QAction::triggered, this, [this] { mDocuments->showFrequencies(); });
    connect(ActionAbout, &QAction::triggered, this, [this] { mDocuments->showAbout(); });
}

void TFormPrincipal::loadDivisionTable()
{
    const auto used = divisionTable.loadFirst(DivisionTable::searchPaths(mSettings.installFolder()),
                                              mSettings.codePage());
    if (!used)
        mDialogs.inform(this, kTitle, DivisionTable::missingFileMessage(), Dialogs::Icon::Error);
}

void TFormPrincipal::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!mFirstShow)
        return;
    mFirstShow = false;
    EditQrz->setFocus();
    if (!mStartupFile.isEmpty())
        QTimer::singleShot(0, this, [this] { mLogFiles->openStartupFile(mStartupFile); });
}

void TFormPrincipal::closeEvent(QCloseEvent *event)
{
    if (connected == QLatin1String("SI") && unsentChanges) {
        // "No" ends the program at once, without saving.
        if (askUploadUnsent()) {
            uploadLogAndWait();
            saveLog();
        }
        event->accept();
        return;
    }
    if (!mDialogs.ask(this, kTitle, QStringLiteral("¿Quieres cerrar Quirvo+Dex?"))) {
        event->ignore();
        return;
    }
    if (mTable->totalRows() >= 3) {
        sortLogTable(LogTable::ColPrg);
        saveLog();
    }
    event->accept();
}

void TFormPrincipal::ActionNuevoClick()
{
    if (mTable->totalRows() == 2) {
        mFormNuevo->exec();
        return;
    }
    if (logLoaded
        && !mDialogs.ask(this, kTitle,
                         QStringLiteral("Todos los datos contenidos en la tabla se borrarán. ¿Deseas continuar?")))
        return;
    if (LabelActn->text() != kNoLogName)
        leaveCurrentLog();
    mFormNuevo->exec();
}

void TFormPrincipal::leaveCurrentLog()
{
    if (connected == QLatin1String("SI") && unsentChanges) {
        if (askUploadUnsent()) {
            uploadLogAndWait();
            saveLog();
        }
        return;
    }
    if (hasFile) {
        mLogFiles->guardar();
        return;
    }
    sortLogTable(LogTable::ColPrg);
    mLogFiles->saveIfNoFile();
}

void TFormPrincipal::saveLog()
{
    if (hasFile)
        mLogFiles->guardar();
    else
        mLogFiles->saveIfNoFile();
}

bool TFormPrincipal::askUploadUnsent()
{
    return mDialogs.ask(this, kTitle, QStringLiteral("No has subido los cambios al servidor. ¿Deseas subirlos ahora?"));
}

void TFormPrincipal::uploadLogAndWait()
{
}

// ---------------------------------------------------------------- timers

void TFormPrincipal::Timer1Timer()
{
    if (mCurrentRow != mTable->entryRow())
        return;
    const QDateTime now = mClock.utcNow();
    EditFecha->setText(Clock::dateText(now.date()));
    EditHora->setText(Clock::timeText(now.time()));
}

void TFormPrincipal::Timer3Timer()
{
    setCursor(Qt::ArrowCursor);
    Tabla->setCursor(Qt::ArrowCursor);
    Timer3->stop();
}

void TFormPrincipal::Timer4Timer()
{
    utcTimeText = Clock::timeText(mClock.utcNow().time());
}

void TFormPrincipal::Timer5Timer()
{
    mAdif->qslFillTick();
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
    case QEvent::EnabledChange:
        if (watched == MenuOrdenarPor || watched == MenuExportarImportar) {
            auto *menu = static_cast<QMenu *>(watched);
            menu->menuAction()->setEnabled(menu->isEnabled());
        }
        break;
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
        else if (watched == EditQrz)
            EditQrzKeyUp();
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched == EditQrz)
            searchRow = 0;
        else if (watched == EditFecha || watched == EditHora)
            Timer1->stop();
        else if (watched == Edit12)
            EditQrz->setFocus();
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

bool TFormPrincipal::handleFieldKeyPress(QObject *watched, QKeyEvent *event)
{
    const bool isEntryControl = watched == Tabla || watched == ComboBoxModo
                                || watched == ComboBoxModo->lineEdit() || watched == CheckBoxRcv
                                || watched == CheckBoxEnv || watched->property(kFieldProperty).isValid();
    if (!isEntryControl)
        return false;

    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (watched != EditProg)
            addOrUpdateQso();
        return true;
    }
    if (key == Qt::Key_Insert) {
        if (watched != EditComentario && ButtonAgregar->isEnabled())
            addOrUpdateQso();
        return watched != EditComentario;
    }
    if (key == Qt::Key_Home && watched != EditComentario)
        runCommandCode();

    if (watched == EditComentario && ButtonAgregar->isEnabled())
        commentKeyDown(event);

    auto *edit = qobject_cast<QLineEdit *>(watched);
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
        const QString hint = EntryRules::refusalHint(field);
        if (!hint.isEmpty())
            mDialogs.inform(this, QStringLiteral("¡¡Error!!"),
                            EntryRules::refusalFirstLine() + QLatin1Char('\n') + hint, Dialogs::Icon::Error);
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
    if (event->key() == Qt::Key_Backspace) {
        if (commentCharsLeft < 38)
            ++commentCharsLeft;
    } else if (commentCharsLeft > 0) {
        --commentCharsLeft;
    }
    showCommentCounter();
}

void TFormPrincipal::commentKeyUp(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Insert) {
        if (ButtonAgregar->isEnabled())
            addOrUpdateQso();
        return;
    }
    if (!ButtonAgregar->isEnabled())
        return;
    if (commentCharsLeft < 38) {
        commentCharsLeft = 38 - int(EditComentario->text().size());
        showCommentCounter();
    }
}

void TFormPrincipal::showCommentCounter()
{
    LabelCaracteres->setText(QStringLiteral("(Máx. ") + QString::number(commentCharsLeft)
                             + QStringLiteral(" caracteres)"));
}

void TFormPrincipal::setQrzColour(bool duplicate)
{
    EditQrz->setStyleSheet(duplicate ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
}

void TFormPrincipal::EditQrzKeyUp()
{
    const QString text = EditQrz->text();
    setQrzColour(mTable->hasPrefix(LogTable::ColQrz, text));
    if (const auto line = divisionTable.lookupWhileTyping(text))
        Edit12->setText(*line);
}

void TFormPrincipal::EditProgExit()
{
    const QString prg = EntryRules::padPrg(EditProg->text());
    EditProg->setText(prg);
    if (prg.isEmpty())
        return;
    // One warning for every other row with this PRG.
    for (int i = mTable->countPrefix(LogTable::ColPrg, prg, mCurrentRow); i > 0; --i)
        mDialogs.message(this, kTitle, QStringLiteral("El progresivo ya existe"), Dialogs::Icon::Question,
                         Dialogs::Buttons::Ok);
}

QString TFormPrincipal::entryDate() const
{
    return Clock::dateText(mClock.localToday());
}

void TFormPrincipal::EditFechaExit()
{
    if (EditFecha->text() == entryDate())
        Timer1->start();
}

void TFormPrincipal::EditHoraExit()
{
    if (EditFecha->text() == entryDate() && EditHora->text() == utcTimeText)
        Timer1->start();
}

void TFormPrincipal::ComboBoxModoSelect(int index)
{
    EditSeñal->setText(EntryRules::qsaDefaultForModeIndex(index));
}

void TFormPrincipal::runCommandCode()
{
    const QString code = EditSeñal->text();
    if (code == QLatin1String("41")) {
        // The connect dialog arrives with the server link.
    }
    if (code == QLatin1String("28"))
        mFormActivador->exec();
    if (code == QLatin1String("56"))
        enterRenameMode();
    if (code == QLatin1String("64"))
        emptyLog();
}

void TFormPrincipal::enterRenameMode()
{
    mRenameMode = true;
    EditActivacion->setReadOnly(false);
    EditActivacion->setStyleSheet(QStringLiteral("color: green;"));
    EditActivacion->setFocus();
}

void TFormPrincipal::emptyLog()
{
    // Counters and flags stay as they are until the next add.
    mTable->clear();
    mCurrentRow = mTable->entryRow();
    syncViewToCurrentRow();
    EditProg->setText(QStringLiteral("001"));
    EditSeñal->setText(EntryRules::qsaDefaultForModeText(ComboBoxModo->currentText()));
    EditQrz->setFocus();
}

// ---------------------------------------------------------------- add / update

void TFormPrincipal::ButtonAgregarClick()
{
    addOrUpdateQso();
}

void TFormPrincipal::addOrUpdateQso()
{
    unsentChanges = true;
    const QString qrz = EditQrz->text();
    if (EntryRules::divisionRefused(qrz)) {
        mDialogs.inform(this, kTitle, kNoDivisionMessage, Dialogs::Icon::None);
        return;
    }
    if (qrz.size() < 3 && !mRenameMode) {
        mDialogs.inform(this, kTitle, QStringLiteral("El QRZ debe contener, al menos, tres caracteres"),
                        Dialogs::Icon::None);
        return;
    }

    if (mRenameMode) {
        const QString name = EditActivacion->text();
        for (int row = 1; row <= mTable->qsoCount(); ++row)
            mTable->setCell(LogTable::ColLogName, row, name);
        mRenameMode = false;
        EditActivacion->setStyleSheet(QString());
        CheckBoxRcv->setChecked(false);
        CheckBoxEnv->setChecked(false);
    } else {
        if (EditActivador->text().startsWith(u'0'))
            EditActivador->setText(EditActivador->text().mid(1));
        if (EditActivacion->text().startsWith(u'0'))
            EditActivacion->setText(EditActivacion->text().mid(1));

        const auto date = EntryRules::normalizeDate(EditFecha->text());
        if (!date) {
            mDialogs.inform(this, kTitle,
                            QStringLiteral("La Fecha debe contener el siguiente formato:\n"
                                           "día/mes/año(03/03/2014) o día+mes+año(03032014)."),
                            Dialogs::Icon::None);
            EditFecha->setFocus();
            return;
        }
        EditFecha->setText(*date);
        EditHora->setText(EntryRules::normalizeTime(EditHora->text()));
        if (EntryRules::timeRefused(EditHora->text())) {
            mDialogs.inform(this, kTitle, QStringLiteral("La Hora no es correcta, comprueba y modifica por favor."),
                            Dialogs::Icon::None);
            EditHora->setFocus();
            return;
        }
        EditQrz->setText(EntryRules::normalizeQrz(EditQrz->text()));
        EditActivador->setText(EntryRules::normalizeOperator(EditActivador->text()));
        const QString separators = QStringLiteral("-'.");
        EditActivacion->setText(EntryRules::removeChars(EditActivacion->text(), separators));
        EditActivador->setText(EntryRules::removeChars(EditActivador->text(), separators));
        EditQrz->setText(EntryRules::removeChars(EditQrz->text(), separators));
        EditSeñal->setText(EntryRules::removeChars(EditSeñal->text(), QStringLiteral("/")));

        const int row = mCurrentRow;
        const bool append = row == mTable->entryRow();
        LogTable::Row values = mTable->row(row);
        values[LogTable::ColLogName] = EditActivacion->text();
        values[LogTable::ColOperator] = EditActivador->text();
        if (!EditProg->text().isEmpty())
            values[LogTable::ColPrg] = EntryRules::padPrg(EditProg->text());
        values[LogTable::ColQrz] = EditQrz->text();
        values[LogTable::ColQra] = EditQra->text();
        values[LogTable::ColDate] = EditFecha->text();
        values[LogTable::ColTime] = EditHora->text();
        values[LogTable::ColQrg] = EditQrg->text();
        values[LogTable::ColMode] = ComboBoxModo->currentText();
        values[LogTable::ColQsa] = EditSeñal->text();
        values[LogTable::ColQslRcv] = CheckBoxRcv->isChecked() ? QStringLiteral("SI") : QStringLiteral("NO");
        values[LogTable::ColQslSent] = CheckBoxEnv->isChecked() ? QStringLiteral("SI") : QStringLiteral("NO");
        values[LogTable::ColComment] = EditComentario->text();
        mTable->setRow(row, values);

        // The fields get ready for the next QSO: identity from the stored
        // row, the rest emptied.
        auto prepareFields = [&] {
            EditActivacion->setText(mTable->cell(LogTable::ColLogName, row));
            EditActivador->setText(mTable->cell(LogTable::ColOperator, row));
            EditQra->clear();
            EditSeñal->clear();
            EditComentario->clear();
            CheckBoxRcv->setChecked(false);
            CheckBoxEnv->setChecked(false);
            EditQrz->setFocus();
        };
        if (!append) {
            prepareFields();
            EditQrz->clear();
            setCurrentRow(mTable->entryRow());
        } else {
            sendNewQso(row);
            mTable->appendEntryRow();
            // The QRZ stays until the entry row is made current below.
            prepareFields();
            LabelQsosn->setText(QString::number(mTable->qsoCount()));
            EditSeñal->setText(EntryRules::qsaDefaultForModeText(ComboBoxModo->currentText()));
        }
        ButtonInicio->setEnabled(true);
        ButtonFin->setEnabled(true);
        commentCharsLeft = 38;
        showCommentCounter();
    }

    computeNextPrg();
    if (!prgIndex.empty()) {
        const PrgEntry &latest = prgIndex.back();
        if (latest.date == entryDate()) {
            Timer1->start();
        } else {
            Timer1->stop();
            EditFecha->setText(latest.date);
            EditHora->setText(latest.time);
        }
    }
    EditActivacion->setReadOnly(true);
    setCurrentRow(mTable->entryRow());
    // Counted before the save, so that the file carries the count of the
    // log it holds.
    recountDivisions();
    saveAfterStore();
    uploadMode = QStringLiteral("1");
}

void TFormPrincipal::sendNewQso(int row)
{
    Q_UNUSED(row);
}

void TFormPrincipal::saveAfterStore()
{
    saveLog();
}

void TFormPrincipal::clearLogTable()
{
    mTable->clear();
    mCurrentRow = mTable->entryRow();
    syncViewToCurrentRow();
    EditProg->setText(QStringLiteral("001"));
}

namespace {

bool prgLess(const TFormPrincipal::PrgEntry &a, const TFormPrincipal::PrgEntry &b)
{
    return QString::compare(a.prg, b.prg, Qt::CaseSensitive) < 0;
}

void sortPrgIndex(std::vector<TFormPrincipal::PrgEntry> &index)
{
    // Usually already in order (a new QSO has the greatest PRG): checking is
    // linear, sorting only when needed, each entry moved once.
    if (std::is_sorted(index.begin(), index.end(), prgLess))
        return;
    const std::vector<uint32_t> order =
        stableTextOrder(index.size(), [&](size_t i) -> const QString & { return index[i].prg; });
    std::vector<TFormPrincipal::PrgEntry> sorted;
    sorted.reserve(index.size());
    for (uint32_t i : order)
        sorted.push_back(std::move(index[i]));
    index = std::move(sorted);
}

} // namespace

void TFormPrincipal::computeNextPrg()
{
    rebuildPrgIndex();
    sortPrgIndex(prgIndex);
    if (prgIndex.empty()) {
        EditProg->setText(QStringLiteral("001"));
        return;
    }
    if (const auto next = nextPrgFromIndex())
        EditProg->setText(*next);
}

std::optional<QString> TFormPrincipal::nextPrgFromIndex() const
{
    if (prgIndex.empty())
        return std::nullopt;
    return EntryRules::nextPrgInLog(prgIndex.back().prg, prgIndex, [](const PrgEntry &e) -> const QString & {
        return e.prg;
    });
}

void TFormPrincipal::rebuildPrgIndex()
{
    prgIndex.clear();
    prgIndex.reserve(size_t(mTable->qsoCount()));
    for (int row = 1; row <= mTable->qsoCount(); ++row) {
        const LogTable::Row &r = mTable->row(row);
        prgIndex.push_back({r[LogTable::ColPrg], r[LogTable::ColDate], r[LogTable::ColTime],
                            r[LogTable::ColQrg], r[LogTable::ColMode]});
    }
}

void TFormPrincipal::recountDivisions()
{
    LabelDivisionesn->setText(QString::number(DivisionTable::countDivisions(mTable->column(LogTable::ColQrz))));
}

// ---------------------------------------------------------------- selection

void TFormPrincipal::loadRowIntoFields(int row, bool emptyQslTicks)
{
    const LogTable::Row &r = mTable->row(row);
    EditActivacion->setText(r[LogTable::ColLogName]);
    EditActivador->setText(r[LogTable::ColOperator]);
    EditProg->setText(r[LogTable::ColPrg]);
    EditQrz->setText(r[LogTable::ColQrz]);
    EditQra->setText(r[LogTable::ColQra]);
    EditFecha->setText(r[LogTable::ColDate]);
    EditHora->setText(r[LogTable::ColTime]);
    EditQrg->setText(r[LogTable::ColQrg]);
    ComboBoxModo->setEditText(r[LogTable::ColMode]);
    EditSeñal->setText(r[LogTable::ColQsa]);
    EditComentario->setText(r[LogTable::ColComment]);
    auto ticked = [emptyQslTicks](const QString &cell) {
        if (cell == QLatin1String("NO"))
            return false;
        return emptyQslTicks || !cell.isEmpty();
    };
    CheckBoxRcv->setChecked(ticked(r[LogTable::ColQslRcv]));
    CheckBoxEnv->setChecked(ticked(r[LogTable::ColQslSent]));
}

void TFormPrincipal::selectRow()
{
    const int y = mCurrentRow;
    const bool entry = y == mTable->entryRow();
    commentCharsLeft = 38 - int(mTable->cell(LogTable::ColComment, y).size());
    showCommentCounter();
    if (entry) {
        EditQrz->setFocus();
        goToEntryRow();
        const int last = mTable->qsoCount();
        EditActivacion->setText(mTable->cell(LogTable::ColLogName, last));
        EditActivador->setText(mTable->cell(LogTable::ColOperator, last));
        EditQrz->clear();
        EditQra->clear();
        if (!prgIndex.empty()) {
            EditQrg->setText(prgIndex.back().qrg);
            ComboBoxModo->setEditText(prgIndex.back().mode);
        }
        EditSeñal->setText(EntryRules::qsaDefaultForModeText(ComboBoxModo->currentText()));
        EditComentario->clear();
        CheckBoxRcv->setChecked(false);
        CheckBoxEnv->setChecked(false);
    } else {
        loadRowIntoFields(y, false);
    }
    if (LabelActn->text().isEmpty())
        LabelActn->setText(kNoLogName);
    if (LabelActivador1n->text().isEmpty())
        LabelActivador1n->setText(kNoCreator);
    if (EditQrz->text() == mTable->cell(LogTable::ColQrz, y))
        setQrzColour(true);
    Edit12->setText(divisionTable.lookupOnSelection(EditQrz->text(), entry));
}

void TFormPrincipal::goToFirstRow()
{
    setCurrentRow(1);
    commentCharsLeft = 38 - int(mTable->cell(LogTable::ColComment, 1).size());
    showCommentCounter();
    loadRowIntoFields(mCurrentRow, true);
}

void TFormPrincipal::goToEntryRow()
{
    EditQrz->setFocus();
    commentCharsLeft = 38;
    showCommentCounter();
    CheckBoxRcv->setChecked(false);
    CheckBoxEnv->setChecked(false);
    Timer1->start();
    setCurrentRow(mTable->entryRow());
    sortPrgIndex(prgIndex);
    if (!prgIndex.empty()) {
        if (const auto next = nextPrgFromIndex())
            EditProg->setText(*next);
    }
}

void TFormPrincipal::sortLogTable(int column)
{
    if (mTable->qsoCount() == 0)
        return;
    const bool wasFirst = mCurrentRow == 1;
    mTable->sortByColumn(column);
    if (wasFirst) {
        syncViewToCurrentRow();
        return;
    }
    setCurrentRow(1);
}

// ---------------------------------------------------------------- search

void TFormPrincipal::searchFrom(int first, int last, int step)
{
    if (first < 1 || first > mTable->qsoCount() || last < 1)
        return;
    const int row = mTable->findPrefix(LogTable::ColQrz, EditQrz->text(), first, last, step);
    if (row == 0)
        return;
    setCurrentRow(row);
    searchRow = row;
    commentCharsLeft = 38 - int(mTable->cell(LogTable::ColComment, row).size());
    showCommentCounter();
}

void TFormPrincipal::SpeedButton1Click()
{
    if (EditQrz->text().isEmpty()) {
        mDialogs.inform(this, kTitle, QStringLiteral("Introduce un Indicativo en la casilla QRZ."),
                        Dialogs::Icon::Error);
        return;
    }
    searchFrom(1, mTable->qsoCount(), 1);
}

void TFormPrincipal::SpeedButton2Click()
{
    if (!EditQrz->text().isEmpty())
        searchFrom(searchRow - 1, 1, -1);
}

void TFormPrincipal::SpeedButton3Click()
{
    if (!EditQrz->text().isEmpty())
        searchFrom(searchRow + 1, mTable->qsoCount(), 1);
}
