#include "AdifCommands.h"

#include "model/AppSettings.h"
#include "model/Clock.h"
#include "model/Dialogs.h"
#include "model/FileNames.h"
#include "model/EntryRules.h"
#include "app/TFormPrincipal.h"
#include "interchange/AdifImport.h"
#include "interchange/AdifWriter.h"
#include "interchange/TFormAdif.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kTitle = QStringLiteral("Quirvo+Dex");
const QString kInfoTitle = QStringLiteral("Quirvo+Dex - Información");
const QString kErrorTitle = QStringLiteral("Quirvo+Dex - Error");
const QString kNoLogName = QStringLiteral("NOMBRE LOG");
const QString kNoCreator = QStringLiteral("OPERADOR");
const QString kFilter = QStringLiteral("Adif|*.adi");
const QString kSuffix = QStringLiteral("adi");
const QString kNoEntries = QStringLiteral("El archivo ADIF no contiene ninguna entrada.");

} // namespace

AdifCommands::AdifCommands(TFormPrincipal &main, const Clock &clock)
    : mMain(main)
    , mClock(clock)
    , mFormAdif(new TFormAdif(main))
{
}

// ---------------------------------------------------------------- export

void AdifCommands::exportarAdif()
{
    Dialogs &dialogs = mMain.dialogs();
    if (mMain.logTable()->qsoCount() == 0) {
        dialogs.inform(&mMain, kInfoTitle, kNoEntries, Dialogs::Icon::Error);
        return;
    }
    const QString path = dialogs.saveFileName(&mMain, QStringLiteral("Exportar ADIF"),
                                              FileNames::proposed(mMain.EditActivacion->text()),
                                              QStringLiteral("ADI|*.adi"), kSuffix);
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)
        && !dialogs.ask(&mMain, QStringLiteral("¡¡Advertencia!!"),
                        QStringLiteral("El archivo ya existe.\n¿Deseas reemplazarlo?")))
        return;

    AdifExportHeader header;
    header.creator = mMain.LabelActivador1n->text();
    header.logName = mMain.LabelActn->text();
    header.qsoCount = mMain.LabelQsosn->text();
    header.divisionCount = mMain.LabelDivisionesn->text();
    header.localTime = mClock.utcNow().toLocalTime();
    // The old file goes only when the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !AdifWriter::write(header, mMain.logTable()->qsoRows(), file)
        || !file.flush() || !file.commit()) {
        dialogs.inform(&mMain, kTitle,
                       QStringLiteral("No se puede crear el archivo \"%1\".").arg(QDir::toNativeSeparators(path)),
                       Dialogs::Icon::Error);
        return;
    }
    dialogs.inform(&mMain, kTitle, QStringLiteral("El archivo se ha creado correctamente."), Dialogs::Icon::None);
}

// ---------------------------------------------------------------- import

std::optional<AdifContent> AdifCommands::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        mMain.dialogs().inform(&mMain, kTitle,
                               QStringLiteral("No se puede abrir el archivo \"%1\".").arg(QDir::toNativeSeparators(path)),
                               Dialogs::Icon::Error);
        return std::nullopt;
    }
    const QString text = AdifReader::decode(file.readAll(), mMain.settings().codePage());
    return AdifReader::read(text);
}

void AdifCommands::importarAdif()
{
    if (mMain.logLoaded
        && !mMain.dialogs().ask(&mMain, kTitle,
                                QStringLiteral("Todos los datos contenidos en la tabla se borrarán. ¿Deseas continuar?")))
        return;
    if (mMain.LabelActn->text() != kNoLogName)
        mMain.leaveCurrentLog();

    const QString path = mMain.dialogs().openFileName(&mMain, QStringLiteral("Importar ADIF"), kFilter, kSuffix);
    if (path.isEmpty())
        return;
    std::optional<AdifContent> content = readFile(path);
    if (!content)
        return;
    mMain.foreignAdifLoaded = false;
    if (content->ownFile)
        importOwnFile(std::move(*content));
    else
        importForeignFile(std::move(*content));
}

void AdifCommands::importOwnFile(AdifContent content)
{
    mMain.clearLogTable();
    mMain.hasFile = false;
    mMain.LabelActivador1n->setText(content.creator);
    mMain.LabelActn->setText(content.logName);

    std::vector<LogTable::Row> rows = std::move(content.rows);
    // Nothing reads the QRG between the load and the end of the import, so
    // the dots go before the table is filled, not row by row afterwards.
    if (content.ok())
        AdifImport::removeQrgDots(rows);
    if (!loadRows(std::move(rows), content))
        return;

    if (mMain.LabelActn->text() != kNoLogName && mMain.LabelActivador1n->text() != kNoCreator
        && mMain.connected == QLatin1String("SI"))
        mMain.ActionAnunciar->setEnabled(true);
    finishLoad(true);

    if (mMain.logTable()->qsoCount() == 0) {
        reportNoEntries();
        resetToEmpty(EmptyReset::OwnWithoutQsos);
    }
}

void AdifCommands::importForeignFile(AdifContent content)
{
    if (mMain.dialogs().message(
            &mMain, kInfoTitle,
            QStringLiteral("Este archivo ADIF no ha sido generado con Quirvo+Dex y no es compatible con los "
                           "servidores. A continuación, se procederá a la desconexión de los sevidores y, deberás "
                           "de introducir el nombre del LOG y tu Indicativo para completar los datos. "
                           "¿Deseas continuar?."),
            Dialogs::Icon::Information, Dialogs::Buttons::YesNo)
        != Dialogs::Answer::Yes)
        return;

    disconnectFromServers();
    mMain.clearLogTable();
    mMain.hasFile = false;
    mMain.LabelActivador1n->setText(kNoCreator);
    mMain.LabelActn->setText(kNoLogName);
    mMain.LabelQsosn->setText(QStringLiteral("0"));
    mMain.LabelDivisionesn->setText(QStringLiteral("0"));

    mFormAdif->exec();
    // "Aceptar" is the only way the identity labels change here.
    if (mMain.LabelActn->text() == kNoLogName || mMain.LabelActivador1n->text() == kNoCreator) {
        resetToEmpty(EmptyReset::ForeignNotAccepted);
        return;
    }

    std::vector<LogTable::Row> rows = std::move(content.rows);
    if (content.ok()) {
        AdifImport::completeForeignRows(rows, mFormAdif->acceptedLogName());
        AdifImport::removeQrgDots(rows);
    }
    if (!loadRows(std::move(rows), content))
        return;
    mFormAdif->clearFields();
    finishLoad(true);

    if (mMain.logTable()->qsoCount() == 0) {
        reportNoEntries();
        resetToEmpty(EmptyReset::ForeignWithoutQsos);
    }
}

// ---------------------------------------------------------------- merge

void AdifCommands::unirAdif()
{
    Dialogs &dialogs = mMain.dialogs();
    if (mMain.LabelActn->text() == kNoLogName) {
        dialogs.inform(&mMain, kErrorTitle, QStringLiteral("Para unir archivos ADIF tienes que crear un LOG."),
                       Dialogs::Icon::Error);
        return;
    }
    if (dialogs.message(&mMain, kInfoTitle,
                        QStringLiteral("Esta función te permite unir archivos ADIF del mismo LOG.\n"
                                       "Si continuas incluirás los contactos del archivo ADIF al LOG.\n"
                                       "¿Deseas continuar?"),
                        Dialogs::Icon::Information, Dialogs::Buttons::YesNo)
        != Dialogs::Answer::Yes)
        return;
    // The file's QSOs take the place of the entry row and follow it.
    const int startRow = mMain.logTable()->entryRow();

    const QString path = dialogs.openFileName(&mMain, QStringLiteral("Unir ADIF"), kFilter, kSuffix);
    if (path.isEmpty())
        return;
    std::optional<AdifContent> content = readFile(path);
    if (!content)
        return;
    if (!AdifImport::canMerge(*content, mMain.LabelActn->text())) {
        dialogs.inform(&mMain, kErrorTitle,
                       QStringLiteral("El archivo ADIF que intenta unir no ha sido creado por Quirvo+Dex o "
                                      "pertenece a otro LOG."),
                       Dialogs::Icon::Error);
        return;
    }
    mMain.hasFile = false;

    const LogTable *table = mMain.logTable();
    std::vector<LogTable::Row> rows;
    rows.reserve(size_t(startRow - 1) + content->rows.size() + 1); // and the entry row
    for (int row = 1; row < startRow; ++row)
        rows.push_back(table->row(row));
    std::move(content->rows.begin(), content->rows.end(), std::back_inserter(rows));
    // Dots go out of every QRG cell, the rows that were shown included.
    if (content->ok())
        AdifImport::removeQrgDots(rows);
    if (!loadRows(std::move(rows), *content))
        return;
    finishLoad(false);
}

// ---------------------------------------------------------------- common steps

bool AdifCommands::loadRows(std::vector<LogTable::Row> rows, const AdifContent &content)
{
    LogTable *table = mMain.logTable();
    table->replaceAll(table->row(0), std::move(rows));
    mMain.syncViewToCurrentRow();
    if (content.ok())
        return true;
    // A damaged file ends the import where the damage is; what was read
    // before it stays in the table.
    mMain.dialogs().inform(&mMain, kTitle, content.error, Dialogs::Icon::Error);
    return false;
}

void AdifCommands::finishLoad(bool enableLogCommands)
{
    mMain.rebuildPrgIndex();
    mMain.LabelQsosn->setText(QString::number(mMain.logTable()->qsoCount()));
    mMain.recountDivisions();
    if (enableLogCommands) {
        mMain.ActionGuardarComo->setEnabled(true);
        mMain.MenuOrdenarPor->setEnabled(true);
        mMain.ButtonAgregar->setEnabled(true);
        mMain.ButtonInicio->setEnabled(true);
        mMain.ButtonFin->setEnabled(true);
    }
    // Makes the entry row current: the log name and operator fields take the
    // last QSO's, and the PRG field the next progressive number.
    mMain.goToEntryRow();
}

void AdifCommands::reportNoEntries()
{
    mMain.dialogs().inform(&mMain, kInfoTitle, kNoEntries, Dialogs::Icon::Error);
}

void AdifCommands::resetToEmpty(EmptyReset kind)
{
    TFormPrincipal &m = mMain;
    m.ActionGuardarComo->setEnabled(false);
    m.MenuOrdenarPor->setEnabled(false);
    m.ActionAnunciar->setEnabled(false);
    m.ButtonAgregar->setEnabled(false);
    m.ButtonInicio->setEnabled(false);
    m.ButtonFin->setEnabled(false);
    m.EditActivacion->clear();
    m.EditActivador->clear();
    m.EditComentario->clear();
    m.EditQrz->clear();
    m.EditQra->clear();
    m.EditProg->setText(QStringLiteral("001"));
    m.EditQrg->setText(QStringLiteral("27555"));
    m.LabelActn->setText(kNoLogName);
    m.EditFecha->setPlaceholderText(QStringLiteral("**/**/****"));
    m.EditHora->setPlaceholderText(QStringLiteral("**:**"));

    auto modeBackToSsb = [&m] {
        m.ComboBoxModo->setCurrentIndex(0);
        m.ComboBoxModo->setEditText(m.ComboBoxModo->itemText(0));
    };
    switch (kind) {
    case EmptyReset::OwnWithoutQsos:
        m.EditSeñal->setText(QStringLiteral("59"));
        m.LabelDivisionesn->setText(QStringLiteral("0"));
        m.LabelActivador1n->setText(kNoCreator);
        modeBackToSsb();
        m.EditFecha->clear();
        m.EditHora->clear();
        break;
    case EmptyReset::ForeignNotAccepted:
        m.EditSeñal->setText(EntryRules::qsaDefaultForModeText(m.ComboBoxModo->currentText()));
        break;
    case EmptyReset::ForeignWithoutQsos: {
        // The mode as chosen from the list, before it goes back to SSB.
        const int index = m.ComboBoxModo->findText(m.ComboBoxModo->currentText(),
                                                   Qt::MatchExactly | Qt::MatchCaseSensitive);
        m.EditSeñal->setText(AdifImport::emptyForeignSignalReport(index));
        m.LabelActivador1n->setText(kNoCreator);
        modeBackToSsb();
        m.EditFecha->clear();
        m.EditHora->clear();
        break;
    }
    }
}

void AdifCommands::disconnectFromServers()
{
    if (mMain.ActionDesconectar->isEnabled())
        mMain.ActionDesconectar->trigger();
}

// ---------------------------------------------------------------- QSL fill

void AdifCommands::qslFillTick()
{
    // One pass leaves no empty QSL cell behind, so there is nothing for a
    // further tick to do: the fill ends after it.
    AdifImport::fillQslPass(*mMain.logTable());
    mMain.Timer5->stop();
}
