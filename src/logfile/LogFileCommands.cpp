// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogFileCommands.h"

#include "logfile/KuxFile.h"
#include "logfile/LogWriter.h"
#include "logfile/TFormActivador.h"
#include "logfile/TFormNuevo.h"
#include "model/CellLength.h"
#include "model/CommonTexts.h"
#include "model/Dialogs.h"
#include "widgets/EntryForm.h"
#include "model/EntryRules.h"
#include "model/FileNames.h"
#include "model/LogDocument.h"
#include "model/LogSession.h"
#include "model/LogTable.h"
#include "model/LogWindow.h"
#include "model/LongWork.h"
#include "model/PrgIndex.h"
#include "model/SafeFile.h"

#include <QFileInfo>

#include <optional>

namespace {

const QString kFilter = QStringLiteral("KUX|*.kux");
const QString kSuffix = QStringLiteral("kux");

} // namespace

LogFileCommands::LogFileCommands(LogDocument &document, Dialogs &dialogs, LongWork &work, LogWindow &window)
    : mDocument(document)
    , mSession(document.session())
    , mTable(document.table())
    , mDialogs(dialogs)
    , mWork(work)
    , mWindow(window)
    , mWriter(std::make_unique<LogWriter>())
    , mFormNuevo(new TFormNuevo(document, dialogs, window, *this))
    , mFormActivador(new TFormActivador(document.session(), dialogs, window, *this))
{
    QObject::connect(mWriter.get(), &LogWriter::failed, mWriter.get(),
                     [this](const QString &path, const QString &error) { backgroundWriteFailed(path, error); });
}

// The writer writes what it was handed before it goes.
LogFileCommands::~LogFileCommands() = default;

void LogFileCommands::newLog()
{
    if (mTable.qsoCount() == 0) {
        mFormNuevo->exec();
        return;
    }
    if (mSession.logLoaded() && !mDialogs.ask(mWindow.widget(), CommonTexts::title, CommonTexts::replaceLogQuestion))
        return;
    if (!mWindow.leaveCurrentLog())
        return;
    mFormNuevo->exec();
}

bool LogFileCommands::writeLog(const QString &path)
{
    const KuxLabels labels{mSession.creatorCallSign(), mSession.divisionCount(), mSession.logName()};
    mWriter->submit(path, KuxSnapshot::of(mTable, labels), false);
    KuxWriteResult saved;
    mWork.run(mWindow.widget(), QStringLiteral("Guardando el log..."), [&] { saved = mWriter->finish(); });
    if (saved)
        return true;
    reportUnreadable(saved.error);
    return false;
}

bool LogFileCommands::saveSoon()
{
    if (!mSession.hasFile() || mSession.currentFileName().isEmpty())
        return mSession.hasFile() ? save() : saveIfNoFile();
    const KuxLabels labels{mSession.creatorCallSign(), mSession.divisionCount(), mSession.logName()};
    mWriter->submit(mSession.currentFileName(), KuxSnapshot::of(mTable, labels));
    return true;
}

void LogFileCommands::backgroundWriteFailed(const QString &path, const QString &error)
{
    // A later write that went well, or one still to come, has the log.
    if (!mWriter->lastWriteFailed())
        return;
    // As a failed save does: the file is given up, so that the next save
    // (and the close) asks where to keep the log instead of failing again.
    if (path == mSession.currentFileName())
        mSession.setHasFile(false);
    reportUnreadable(error);
}

void LogFileCommands::reportUnreadable(const QString &cause)
{
    // The message of every log file failure, then what went wrong.
    QString text = QStringLiteral("No se puede abrir, guardar o modificar el tipo de archivo seleccionado.");
    if (!cause.isEmpty())
        text += u'\n' + cause;
    mDialogs.message(mWindow.widget(), QStringLiteral("Error de Archivo"), text, Dialogs::Icon::Error,
                     Dialogs::Buttons::OkCancel);
}

QString LogFileCommands::askFileName()
{
    const QString path = mDialogs.saveFileName(mWindow.widget(), QStringLiteral("Guardar Como..."),
                                               FileNames::proposed(mWindow.entryForm().logName()), kFilter, kSuffix);
    mWindow.entryForm().focusQrz();
    return path;
}

bool LogFileCommands::saveAs()
{
    const QString path = askFileName();
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path)
        && !mDialogs.ask(mWindow.widget(), CommonTexts::replaceFileTitle, CommonTexts::replaceFileQuestion))
        return false;
    // The old file is replaced only once the new one is complete.
    if (!writeLog(path))
        return false;
    mSession.setCurrentFileName(path);
    mSession.setHasFile(true);
    return true;
}

bool LogFileCommands::saveIfNoFile()
{
    return mSession.hasFile() || saveAs();
}

bool LogFileCommands::save()
{
    if (!mSession.currentFileName().isEmpty()) {
        // A file that can no longer be written is given up, so that the next
        // save asks where to keep the log instead of failing again.
        if (writeLog(mSession.currentFileName()))
            return true;
        mSession.setHasFile(false);
        return false;
    }
    const QString path = askFileName();
    if (path.isEmpty() || !writeLog(path))
        return false;
    mSession.setCurrentFileName(path);
    mSession.setHasFile(true);
    return true;
}

void LogFileCommands::open()
{
    if (!mWindow.leaveCurrentLog())
        return;
    const bool go = !mSession.logLoaded()
                    || mDialogs.ask(mWindow.widget(), CommonTexts::title, CommonTexts::replaceLogQuestion);
    if (go) {
        const QString path = mDialogs.openFileName(mWindow.widget(), QStringLiteral("Abrir"), kFilter, kSuffix);
        if (!path.isEmpty())
            readLogFile(path);
    }
    mSession.setLogLoaded(true);
}

void LogFileCommands::openStartupFile(const QString &path)
{
    // Read as "Abrir..." reads it: a damaged file leaves what could be read
    // with the message, and the program runs on.
    if (!path.isEmpty())
        readLogFile(path);
}

void LogFileCommands::prepareForLoad()
{
    mWindow.entryForm().clearContact();
    mSession.setLogActive(true);
}

void LogFileCommands::reportCut(qint64 cells)
{
    if (cells > 0)
        mDialogs.inform(mWindow.widget(), CommonTexts::title, CellLength::cutMessage(cells), Dialogs::Icon::Warning);
}

KuxReadResult LogFileCommands::load(const QString &path)
{
    return mWork.compute(mWindow.widget(), QStringLiteral("Abriendo el log..."), [path] { return KuxFile::load(path); });
}

bool LogFileCommands::readLogFile(const QString &path)
{
    QString cause;
    auto fail = [this, &cause] {
        reportUnreadable(cause);
        // The next save asks for a name instead of writing into this file,
        // and the next QSO follows the ones that were read.
        mSession.setHasFile(false);
        mDocument.computeNextPrg();
        return false;
    };

    mDocument.clearLogTable();
    prepareForLoad();
    mSession.setCurrentFileName(path);

    KuxReadResult result = load(path);
    const bool whole = result.ok;
    cause = result.error;
    const std::optional<QString> creator = result.creator;
    const std::optional<QString> divisions = result.divisions;
    const std::optional<QString> logName = result.logName;
    const qint64 cut = result.cellsCut;
    KuxFile::toTable(std::move(result)).applyTo(mTable);
    reportCut(cut);
    mSession.setQsoCount(mTable.qsoCount());
    if (creator)
        mSession.setCreatorCallSign(*creator);
    if (divisions)
        mSession.setDivisionCount(*divisions);
    if (!whole)
        return fail();
    // Every log brings its own name: a log without QSOs has no row to take
    // the name and creator of the entry fields from.
    EntryForm &entry = mWindow.entryForm();
    mSession.setLogName(*logName);
    entry.setLogName(*logName);
    entry.setOperatorCall(*creator);

    // The next PRG follows the greatest number, so that a file this program
    // wrote always opens, whatever its last PRG cell holds.
    PrgIndex &index = mDocument.prgIndex();
    index.rebuild(mTable);
    entry.setPrg(index.nextPrg());

    mWindow.sortLogTable(LogTable::ColPrg);
    mDocument.startHistory();
    mWindow.selectEntryRow();
    mWindow.startEntryClock();
    mSession.setHasFile(true);
    mSession.setMergeStarted(false);
    mSession.setMergeUnderway(false);
    // What killed saves of this log left is of no use once the log reads
    // whole (a damaged log keeps them: one may hold more than it).
    SafeFile::removeLeftovers(path);
    return true;
}

void LogFileCommands::merge()
{
    if (!mSession.mergeUnderway()
        && mDialogs.message(
               mWindow.widget(), CommonTexts::infoTitle,
               QStringLiteral("Esta función te permite abrir varios archivos a la vez y unirlos en uno solo, si "
                              "continúas la tabla se borrará sin perder los cambios. Para que funcione "
                              "correctamente, en la ventana Indicativo que verás más adelante, debes de "
                              "introducir el Indicativo con el que te has registrado en la web, de esta manera "
                              "no tendrás problemas al subirlo. ¿Deseas continuar?"),
               Dialogs::Icon::Information, Dialogs::Buttons::YesNo)
               != Dialogs::Answer::Yes)
        return;
    // The first file replaces the table: the log shown is saved first, as
    // before "Abrir...", and stays when it cannot be.
    const bool first = !mSession.mergeStarted();
    if (first && !mWindow.leaveCurrentLog())
        return;
    const QString path = mDialogs.openFileName(mWindow.widget(), QStringLiteral("Unir"), kFilter, kSuffix);
    if (path.isEmpty())
        return;
    mergeFile(path, first);
}

void LogFileCommands::mergeFile(const QString &path, bool first)
{
    if (!first)
        mWindow.selectEntryRow();
    prepareForLoad();
    mSession.setCurrentFileName(path);
    if (first)
        mSession.setMergeStarted(true);

    KuxReadResult result = load(path);
    const bool ok = result.ok || result.completeExceptLogName();
    const QString cause = result.error;
    const qint64 cut = result.cellsCut;
    KuxTableContents contents = KuxFile::toTable(std::move(result));
    // An added file and the sort that follows it are one step of the
    // history.
    std::optional<LogDocument::Step> step;
    if (!first)
        step.emplace(mDocument, QStringLiteral("unir log"));
    if (first) {
        // The first file takes the shown log's place: a new history.
        mDocument.startHistory();
        contents.applyTo(mTable);
    } else {
        // The file's header row is dropped; its QSOs follow the ones shown,
        // as one step of the history.
        LogCells rows = mTable.qsos();
        rows.append(contents.qsos);
        mDocument.replaceQsos(std::move(rows), QStringLiteral("unir log"));
    }
    reportCut(cut);
    mSession.setQsoCount(mTable.qsoCount());
    if (!ok) {
        reportUnreadable(cause);
        // As after a failed open: the saves no longer go into that file.
        mSession.setHasFile(false);
        mDocument.computeNextPrg();
        return;
    }
    mDocument.computeNextPrg();
    mWindow.sortLogTable(LogTable::ColOperator);
    step.reset();
    if (first)
        mDocument.startHistory();
    // The fields wait for a new QSO, not on the first row of the sort.
    mWindow.selectEntryRow();
    // The joined log belongs to no file yet; the first file asks at once
    // for the call sign under which the joined log is saved.
    mSession.setHasFile(false);
    mSession.setMergeUnderway(true);
    if (first)
        mFormActivador->exec();
    mDocument.recountDivisions();
    mSession.setUploadMode(QStringLiteral("1"));
    if (first)
        mSession.setLogLoaded(true);
}
