#pragma once

#include <QString>

class LogTable;

// What importing a log from a server asks of the main window: its log
// table, its named operations and the state an import sets.
class LogImportTarget
{
public:
    virtual ~LogImportTarget() = default;

    virtual LogTable &logTable() = 0;

    // The upload of the shown log that the import offers first: the
    // progress window, the upload as the button "ENVIAR" starts it, and the
    // save as "Guardar" does it.
    virtual void showUploadProgress() = 0;
    virtual void closeUploadProgress() = 0;
    virtual void startUpload() = 0;
    virtual void saveLog() = 0;

    // Named operations of the main window.
    virtual void clearLogTable() = 0;
    virtual void sortLogTable(int column) = 0;
    virtual void recountDivisions() = 0;
    virtual void computeNextPrg() = 0;
    // The entry row made current with its fields prepared for the next
    // QSO, and the entry clock running.
    virtual void goToEntryRow() = 0;

    // State of the log shown.
    virtual void setLogIdentity(const QString &logName, const QString &creator) = 0;
    virtual void setQsoCount(int count) = 0;
    virtual void setUploadMode(const QString &mode) = 0;
    virtual void setCurrentFileName(const QString &path) = 0;
    virtual void setLogLoaded() = 0;
    // The commands a loaded log offers: the submenus "Exportar/Importar..."
    // and "Ordenar Por...", "Guardar Como..." and the entry buttons.
    virtual void enableLogCommands() = 0;
    // "Anunciar Activación", for a log with a name and a creator.
    virtual void enableAnnounce() = 0;
};
