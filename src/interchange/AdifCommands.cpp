// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdifCommands.h"

#include "interchange/AdifImport.h"
#include "interchange/AdifWriter.h"
#include "interchange/ExportFlow.h"
#include "interchange/TFormAdif.h"
#include "model/AppSettings.h"
#include "model/CellLength.h"
#include "model/Clock.h"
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

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kErrorTitle = QStringLiteral("Quirvo+Dex - Error");
const QString kFilter = QStringLiteral("Adif|*.adi");
const QString kSuffix = QStringLiteral("adi");
const QString kNoEntries = QStringLiteral("El archivo ADIF no contiene ninguna entrada.");

} // namespace

AdifCommands::AdifCommands(LogDocument &document, Dialogs &dialogs, LongWork &work, LogWindow &window,
                           const Clock &clock, const AppSettings &settings)
    : mDocument(document)
    , mSession(document.session())
    , mTable(document.table())
    , mDialogs(dialogs)
    , mWork(work)
    , mWindow(window)
    , mClock(clock)
    , mSettings(settings)
    , mFormAdif(new TFormAdif(document.session(), dialogs, window))
{
}

// ---------------------------------------------------------------- export

void AdifCommands::exportAdif()
{
    QWidget *parent = mWindow.widget();
    if (mTable.qsoCount() == 0) {
        mDialogs.inform(parent, CommonTexts::infoTitle, kNoEntries, Dialogs::Icon::Error);
        return;
    }
    AdifExportHeader header;
    header.creator = mSession.creatorCallSign();
    header.logName = mSession.logName();
    header.qsoCount = QString::number(mSession.qsoCount());
    header.divisionCount = mSession.divisionCount();
    ExportFlow::run(mDialogs, mWork, parent,
                    {QStringLiteral("Exportar ADIF"), FileNames::proposed(mWindow.entryForm().logName()),
                     QStringLiteral("ADI|*.adi"), kSuffix, QStringLiteral("Exportando el archivo ADIF...")},
                    [&] {
                        // The header's local time is that of the write.
                        header.localTime = mClock.utcNow().toLocalTime();
                        return [header, rows = ExportFlow::snapshot(mTable)](const QString &path) {
                            return AdifWriter::writeFile(path, header, *rows);
                        };
                    });
}

// ---------------------------------------------------------------- import

std::optional<AdifContent> AdifCommands::readFile(const QString &path)
{
    QString error;
    std::optional<AdifContent> content =
        mWork.compute(mWindow.widget(), QStringLiteral("Leyendo el archivo ADIF..."),
                      [path, codePage = mSettings.codePage(), &error] {
                          return AdifReader::readFile(path, codePage, &error);
                      });
    if (!content) {
        mDialogs.inform(mWindow.widget(), CommonTexts::title,
                        QStringLiteral("No se puede abrir el archivo \"%1\".\n%2")
                            .arg(QDir::toNativeSeparators(path), error),
                        Dialogs::Icon::Error);
    }
    return content;
}

void AdifCommands::importAdif()
{
    if (mSession.logLoaded()
        && !mDialogs.ask(mWindow.widget(), CommonTexts::title, CommonTexts::replaceLogQuestion))
        return;
    if (!mWindow.leaveCurrentLog())
        return;

    const QString path = mDialogs.openFileName(mWindow.widget(), QStringLiteral("Importar ADIF"), kFilter, kSuffix);
    if (path.isEmpty())
        return;
    std::optional<AdifContent> content = readFile(path);
    if (!content)
        return;
    mSession.setForeignAdifLoaded(false);
    if (content->ownFile)
        importOwnFile(std::move(*content));
    else
        importForeignFile(std::move(*content));
}

void AdifCommands::importOwnFile(AdifContent content)
{
    mDocument.clearLogTable();
    mSession.setHasFile(false);
    mSession.setCreatorCallSign(content.creator);
    mSession.setLogName(content.logName);

    LogCells rows = std::move(content.rows);
    // Nothing reads the QRG between the load and the end of the import, so
    // the dots go before the table is filled, not row by row afterwards.
    AdifImport::removeQrgDots(rows);
    loadRows(std::move(rows), content);
    finishLoad(true);

    if (mTable.qsoCount() == 0) {
        reportNoEntries();
        resetToEmpty(EmptyReset::OwnWithoutQsos);
    }
}

void AdifCommands::importForeignFile(AdifContent content)
{
    if (mDialogs.message(
            mWindow.widget(), CommonTexts::infoTitle,
            QStringLiteral("Este archivo ADIF no ha sido generado con Quirvo+Dex y no es compatible con los "
                           "servidores. A continuación, se procederá a la desconexión de los sevidores y, deberás "
                           "de introducir el nombre del LOG y tu Indicativo para completar los datos. "
                           "¿Deseas continuar?."),
            Dialogs::Icon::Information, Dialogs::Buttons::YesNo)
        != Dialogs::Answer::Yes)
        return;

    mWindow.disconnectFromServers();
    mDocument.clearLogTable();
    mSession.setHasFile(false);
    mSession.setCreatorCallSign(LogSession::noCreator);
    mSession.setLogName(LogSession::noLogName);
    mSession.setQsoCount(0);
    mSession.setDivisionCount(QStringLiteral("0"));

    mFormAdif->exec();
    // "Aceptar" is the only way the log identity changes here.
    if (!mSession.hasLogIdentity()) {
        resetToEmpty(EmptyReset::ForeignNotAccepted);
        return;
    }

    LogCells rows = std::move(content.rows);
    AdifImport::completeForeignRows(rows, mFormAdif->acceptedLogName());
    AdifImport::removeQrgDots(rows);
    loadRows(std::move(rows), content);
    mFormAdif->clearFields();
    finishLoad(true);

    if (mTable.qsoCount() == 0) {
        reportNoEntries();
        resetToEmpty(EmptyReset::ForeignWithoutQsos);
    }
}

// ---------------------------------------------------------------- merge

void AdifCommands::mergeAdif()
{
    QWidget *parent = mWindow.widget();
    if (!mSession.isLogShown()) {
        mDialogs.inform(parent, kErrorTitle, QStringLiteral("Para unir archivos ADIF tienes que crear un LOG."),
                        Dialogs::Icon::Error);
        return;
    }
    if (mDialogs.message(parent, CommonTexts::infoTitle,
                         QStringLiteral("Esta función te permite unir archivos ADIF del mismo LOG.\n"
                                        "Si continuas incluirás los contactos del archivo ADIF al LOG.\n"
                                        "¿Deseas continuar?"),
                         Dialogs::Icon::Information, Dialogs::Buttons::YesNo)
        != Dialogs::Answer::Yes)
        return;
    // The file's QSOs take the place of the entry row and follow it.
    const int startRow = mTable.entryRow();

    const QString path = mDialogs.openFileName(parent, QStringLiteral("Unir ADIF"), kFilter, kSuffix);
    if (path.isEmpty())
        return;
    std::optional<AdifContent> content = readFile(path);
    if (!content)
        return;
    if (!AdifImport::canMerge(*content, mSession.logName())) {
        mDialogs.inform(parent, kErrorTitle,
                        QStringLiteral("El archivo ADIF que intenta unir no ha sido creado por Quirvo+Dex o "
                                       "pertenece a otro LOG."),
                        Dialogs::Icon::Error);
        return;
    }
    mSession.setHasFile(false);

    // The rows shown, then the file's.
    Q_ASSERT(startRow == mTable.qsoCount() + 1);
    LogCells rows = mTable.qsos();
    rows.append(content->rows);
    // Dots go out of every QRG cell, the rows that were shown included.
    AdifImport::removeQrgDots(rows);
    loadRows(std::move(rows), *content, QStringLiteral("unir ADIF"));
    finishLoad(false);
}

// ---------------------------------------------------------------- common steps

void AdifCommands::loadRows(LogCells rows, const AdifContent &content, const QString &stepText)
{
    if (stepText.isEmpty())
        mTable.replaceAll(mTable.row(0), std::move(rows));
    else
        mDocument.replaceQsos(std::move(rows), stepText);
    // A damaged file ends the reading where the damage is. The records read
    // before it are imported as those of a whole file would be, so the
    // window ends as after any import: counters, QRG, identity and commands
    // agree with the rows it shows (or with an empty log, when none was read).
    if (!content.ok())
        mDialogs.inform(mWindow.widget(), CommonTexts::title, content.error, Dialogs::Icon::Error);
    if (content.cellsCut > 0)
        mDialogs.inform(mWindow.widget(), CommonTexts::title, CellLength::cutMessage(content.cellsCut),
                        Dialogs::Icon::Warning);
}

void AdifCommands::finishLoad(bool enableLogCommands)
{
    mDocument.prgIndex().rebuild(mTable);
    mSession.setQsoCount(mTable.qsoCount());
    mDocument.recountDivisions();
    if (enableLogCommands)
        mSession.setLogActive(true);
    // Makes the entry row current: the log name and operator fields take the
    // last QSO's, and the PRG field the next progressive number.
    mWindow.selectEntryRow();
}

void AdifCommands::reportNoEntries()
{
    mDialogs.inform(mWindow.widget(), CommonTexts::infoTitle, kNoEntries, Dialogs::Icon::Error);
}

void AdifCommands::resetToEmpty(EmptyReset kind)
{
    EntryForm &entry = mWindow.entryForm();
    mSession.setLogActive(false);
    switch (kind) {
    case EmptyReset::OwnWithoutQsos:
        entry.resetToEmpty(EntryRules::defaultQsa, true);
        mSession.setDivisionCount(QStringLiteral("0"));
        mSession.setCreatorCallSign(LogSession::noCreator);
        break;
    case EmptyReset::ForeignNotAccepted:
        entry.resetToEmpty(EntryRules::qsaDefaultForModeText(entry.modeText()), false);
        break;
    case EmptyReset::ForeignWithoutQsos:
        // The mode as chosen from the list, before it goes back to SSB.
        entry.resetToEmpty(AdifImport::emptyForeignSignalReport(EntryRules::modeIndex(entry.modeText())), true);
        mSession.setCreatorCallSign(LogSession::noCreator);
        break;
    }
    // Emptying the log name field emptied the label; no log is shown.
    mSession.setLogName(LogSession::noLogName);
}

// ---------------------------------------------------------------- QSL fill

void AdifCommands::qslFillTick()
{
    // One pass leaves no empty QSL cell behind, so there is nothing for a
    // further tick to do: the fill ends after it.
    AdifImport::fillQslPass(mTable);
    mWindow.stopQslFill();
}
