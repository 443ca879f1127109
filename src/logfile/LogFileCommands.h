#pragma once

#include <QString>

class TFormPrincipal;

// The log file commands of the main window: "Guardar", "Guardar Como...",
// "Abrir...", "Unir..." and the opening of a log named on the command line.
class LogFileCommands
{
public:
    explicit LogFileCommands(TFormPrincipal &main) : mMain(main) {}

    void guardar();
    void guardarComo();
    void saveIfNoFile();
    void abrir();
    void unir();
    // The log named on the command line; on failure the main window closes.
    void openStartupFile(const QString &path);

    // Writes the shown log to path. A failed write is reported and false
    // returned; the old file at path is then still whole.
    bool writeLog(const QString &path);

private:
    enum class OpenMode { Menu, Startup };
    bool readLogFile(const QString &path, OpenMode mode);
    void prepareForLoad();
    void reportUnreadable();
    // Reads a file of a merge: the first replaces the table, later ones add
    // their QSOs.
    void mergeFile(const QString &path, bool first);

    TFormPrincipal &mMain;
};
