#pragma once

#include <QString>

class Dialogs;
class LogSession;
class LogTable;
class LogWindow;
class TFormActivador;
class TFormNuevo;

// The log file commands of the main window: "Nuevo", "Guardar",
// "Guardar Como...", "Abrir...", "Unir..." and the opening of a log named on
// the command line. Creates the dialogs "Crear Log" and "Indicativo".
class LogFileCommands
{
public:
    LogFileCommands(LogSession &session, LogTable &table, Dialogs &dialogs, LogWindow &window);

    void newLog();
    void save();
    void saveAs();
    void saveIfNoFile();
    void open();
    void merge();
    // The log named on the command line; on failure the main window closes.
    void openStartupFile(const QString &path);

    // Writes the shown log to path. A failed write is reported and false
    // returned; the old file at path is then still whole.
    bool writeLog(const QString &path);

    TFormNuevo *formNuevo() const { return mFormNuevo; }
    TFormActivador *formActivador() const { return mFormActivador; }

private:
    enum class OpenMode { Menu, Startup };
    bool readLogFile(const QString &path, OpenMode mode);
    // The window gets ready for a log that is about to be read.
    void prepareForLoad();
    void reportUnreadable();
    // The save dialog, proposing the log name; empty when cancelled.
    QString askFileName();
    // Reads a file of a merge: the first replaces the table, later ones add
    // their QSOs.
    void mergeFile(const QString &path, bool first);

    LogSession &mSession;
    LogTable &mTable;
    Dialogs &mDialogs;
    LogWindow &mWindow;
    // Children of the main window.
    TFormNuevo *mFormNuevo = nullptr;
    TFormActivador *mFormActivador = nullptr;
};
