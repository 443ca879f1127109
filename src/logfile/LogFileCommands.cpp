#include "LogFileCommands.h"

#include "model/Dialogs.h"
#include "model/EntryRules.h"
#include "model/FileNames.h"
#include "app/TFormPrincipal.h"
#include "logfile/KuxFile.h"
#include "logfile/TFormActivador.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kFilter = QStringLiteral("KUX|*.kux");
const QString kSuffix = QStringLiteral("kux");
const QString kNoLogName = QStringLiteral("NOMBRE LOG");

} // namespace

bool LogFileCommands::writeLog(const QString &path)
{
    const KuxLabels labels{mMain.LabelActivador1n->text(), mMain.LabelDivisionesn->text(),
                           mMain.LabelActn->text()};
    if (KuxFile::save(path, *mMain.logTable(), labels))
        return true;
    reportUnreadable();
    return false;
}

void LogFileCommands::reportUnreadable()
{
    mMain.dialogs().message(&mMain, QStringLiteral("Error de Archivo"),
                            QStringLiteral("No se puede abrir, guardar o modificar el tipo de archivo seleccionado."),
                            Dialogs::Icon::Error, Dialogs::Buttons::OkCancel);
}

void LogFileCommands::guardarComo()
{
    const QString path = mMain.dialogs().saveFileName(&mMain, QStringLiteral("Guardar Como..."),
                                                      FileNames::proposed(mMain.EditActivacion->text()),
                                                      kFilter, kSuffix);
    mMain.EditQrz->setFocus();
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path)
        && !mMain.dialogs().ask(&mMain, QStringLiteral("¡¡Advertencia!!"),
                                QStringLiteral("El archivo ya existe.\n¿Deseas reemplazarlo?")))
        return;
    // The old file is replaced only once the new one is complete.
    if (!writeLog(path))
        return;
    mMain.currentFileName = path;
    mMain.hasFile = true;
}

void LogFileCommands::saveIfNoFile()
{
    if (!mMain.hasFile)
        guardarComo();
}

void LogFileCommands::guardar()
{
    if (!mMain.currentFileName.isEmpty()) {
        // A file that can no longer be written is given up, so that the next
        // save asks where to keep the log instead of failing again.
        if (!writeLog(mMain.currentFileName))
            mMain.hasFile = false;
        return;
    }
    const QString path = mMain.dialogs().saveFileName(&mMain, QStringLiteral("Guardar Como..."),
                                                      FileNames::proposed(mMain.EditActivacion->text()),
                                                      kFilter, kSuffix);
    mMain.EditQrz->setFocus();
    if (path.isEmpty() || !writeLog(path))
        return;
    mMain.currentFileName = path;
    mMain.hasFile = true;
}

void LogFileCommands::abrir()
{
    if (mMain.LabelActn->text() != kNoLogName)
        mMain.leaveCurrentLog();
    const bool go = !mMain.logLoaded
                    || mMain.dialogs().ask(&mMain, QStringLiteral("Quirvo+Dex"),
                                           QStringLiteral("Todos los datos contenidos en la tabla se borrarán. "
                                                          "¿Deseas continuar?"));
    if (go) {
        const QString path = mMain.dialogs().openFileName(&mMain, QStringLiteral("Abrir"), kFilter, kSuffix);
        if (!path.isEmpty())
            readLogFile(path, OpenMode::Menu);
    }
    mMain.logLoaded = true;
}

void LogFileCommands::openStartupFile(const QString &path)
{
    if (path.isEmpty())
        return;
    if (!readLogFile(path, OpenMode::Startup))
        mMain.close();
}

void LogFileCommands::prepareForLoad()
{
    mMain.EditQrz->clear();
    mMain.EditQra->clear();
    mMain.EditComentario->clear();
    mMain.CheckBoxRcv->setChecked(false);
    mMain.CheckBoxEnv->setChecked(false);
    mMain.ButtonAgregar->setEnabled(true);
    mMain.ButtonInicio->setEnabled(true);
    mMain.ButtonFin->setEnabled(true);
    mMain.MenuOrdenarPor->setEnabled(true);
    mMain.MenuExportarImportar->setEnabled(true);
}

bool LogFileCommands::readLogFile(const QString &path, OpenMode mode)
{
    auto fail = [this, mode] {
        if (mode == OpenMode::Startup) {
            mMain.dialogs().inform(&mMain, QStringLiteral("Quirvo+Dex"),
                                   QStringLiteral("No se puede procesar el archivo."), Dialogs::Icon::Warning);
        } else {
            reportUnreadable();
        }
        // The next save asks for a name instead of writing into this file.
        mMain.hasFile = false;
        return false;
    };

    mMain.clearLogTable();
    prepareForLoad();
    mMain.ActionGuardarComo->setEnabled(true);
    mMain.currentFileName = path;

    KuxReadResult result = KuxFile::load(path);
    const bool readName = mMain.LabelActn->text() == kNoLogName;
    const bool whole = result.ok || (!readName && result.completeExceptLogName());
    const std::optional<QString> creator = result.creator;
    const std::optional<QString> divisions = result.divisions;
    const std::optional<QString> logName = result.logName;
    KuxFile::toTable(std::move(result)).applyTo(*mMain.logTable());
    mMain.syncViewToCurrentRow();
    mMain.LabelQsosn->setText(QString::number(mMain.logTable()->qsoCount()));
    if (creator)
        mMain.LabelActivador1n->setText(*creator);
    if (divisions)
        mMain.LabelDivisionesn->setText(*divisions);
    if (!whole)
        return fail();
    if (readName) {
        mMain.LabelActn->setText(*logName);
        mMain.EditActivacion->setText(*logName);
        mMain.EditActivador->setText(*creator);
    }

    // The next PRG follows the last QSO in file order.
    mMain.rebuildPrgIndex();
    if (!mMain.prgIndex.empty()) {
        const auto next = EntryRules::nextPrg(mMain.prgIndex.back().prg);
        if (!next)
            return fail();
        mMain.EditProg->setText(*next);
    }

    if (mMain.LabelActn->text() != kNoLogName && mMain.LabelActivador1n->text() != QLatin1String("OPERADOR")
        && mMain.connected == QLatin1String("SI"))
        mMain.ActionAnunciar->setEnabled(true);

    mMain.sortLogTable(LogTable::ColPrg);
    mMain.setCurrentRow(mMain.logTable()->entryRow());
    mMain.Timer1->start();
    mMain.hasFile = true;
    mMain.mergeStarted = false;
    mMain.mergeUnderway = false;
    return true;
}

void LogFileCommands::unir()
{
    if (!mMain.mergeUnderway
        && mMain.dialogs().message(
               &mMain, QStringLiteral("Quirvo+Dex - Información"),
               QStringLiteral("Esta función te permite abrir varios archivos a la vez y unirlos en uno solo, si "
                              "continúas la tabla se borrará sin perder los cambios. Para que funcione "
                              "correctamente, en la ventana Indicativo que verás más adelante, debes de "
                              "introducir el Indicativo con el que te has registrado en la web, de esta manera "
                              "no tendrás problemas al subirlo. ¿Deseas continuar?"),
               Dialogs::Icon::Information, Dialogs::Buttons::YesNo)
               != Dialogs::Answer::Yes)
        return;
    const QString path = mMain.dialogs().openFileName(&mMain, QStringLiteral("Unir"), kFilter, kSuffix);
    if (path.isEmpty())
        return;
    mergeFile(path, !mMain.mergeStarted);
}

void LogFileCommands::mergeFile(const QString &path, bool first)
{
    if (!first)
        mMain.setCurrentRow(mMain.logTable()->entryRow());
    prepareForLoad();
    mMain.currentFileName = path;
    if (first)
        mMain.mergeStarted = true;

    KuxReadResult result = KuxFile::load(path);
    const bool ok = result.ok || result.completeExceptLogName();
    KuxTableContents contents = KuxFile::toTable(std::move(result));
    if (first) {
        contents.applyTo(*mMain.logTable());
    } else {
        // The file's header row is dropped; its QSOs follow the ones shown.
        std::vector<LogTable::Row> rows = mMain.logTable()->dataRows();
        rows.reserve(rows.size() + contents.qsos.size());
        std::move(contents.qsos.begin(), contents.qsos.end(), std::back_inserter(rows));
        mMain.logTable()->replaceAll(mMain.logTable()->row(0), std::move(rows));
    }
    mMain.syncViewToCurrentRow();
    mMain.LabelQsosn->setText(QString::number(mMain.logTable()->qsoCount()));
    if (!ok) {
        reportUnreadable();
        return;
    }
    mMain.computeNextPrg();
    mMain.setCurrentRow(mMain.logTable()->entryRow());
    mMain.sortLogTable(LogTable::ColOperator);
    // The joined log belongs to no file yet; the first file asks at once
    // for the call sign under which the joined log is saved.
    mMain.hasFile = false;
    mMain.mergeUnderway = true;
    if (first)
        mMain.formActivador()->exec();
    mMain.recountDivisions();
    mMain.uploadMode = QStringLiteral("1");
    if (first)
        mMain.logLoaded = true;
}
