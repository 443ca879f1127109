// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

struct KuxReadResult;
class LogWriter;

class Dialogs;
class LogDocument;
class LogSession;
class LogTable;
class LogWindow;
class LongWork;
class TFormActivador;
class TFormNuevo;

// The log file commands of the main window: "Nuevo", "Guardar",
// "Guardar Como...", "Abrir...", "Unir..." and the opening of a log named on
// the command line. Creates the dialogs "Crear Log" and "Indicativo".
class LogFileCommands
{
public:
    // The files are read through work.
    LogFileCommands(LogDocument &document, Dialogs &dialogs, LongWork &work, LogWindow &window);
    ~LogFileCommands();

    void newLog();
    // Each save says whether the log is now in a file: false when the file
    // dialog was cancelled or the write failed.
    bool save();
    bool saveAs();
    bool saveIfNoFile();
    // The save of an added, changed or deleted QSO: a log with a file is
    // handed to the writer and the window goes on at once (a failed write
    // is told when it ends, and the log is offered a file again); a log
    // without one asks for it as saveIfNoFile does.
    bool saveSoon();
    void open();
    void merge();
    // The log named on the command line, read as "Abrir..." reads a file.
    void openStartupFile(const QString &path);

    // Writes the shown log to path, after every write handed over before,
    // and waits for it. A failed write is reported and false returned; the
    // old file at path is then still whole.
    bool writeLog(const QString &path);
    LogWriter &writer() const { return *mWriter; }

    TFormNuevo *formNuevo() const { return mFormNuevo; }
    TFormActivador *formActivador() const { return mFormActivador; }

private:
    void backgroundWriteFailed(const QString &path, const QString &error);
    bool readLogFile(const QString &path);
    // The file's contents, read as long work.
    KuxReadResult load(const QString &path);
    // The window gets ready for a log that is about to be read.
    void prepareForLoad();
    // The log file message, followed by cause when there is one.
    void reportUnreadable(const QString &cause);
    // One message when texts of the file were cut to what a cell takes.
    void reportCut(qint64 cells);
    // The save dialog, proposing the log name; empty when cancelled.
    QString askFileName();
    // Reads a file of a merge: the first replaces the table, later ones add
    // their QSOs.
    void mergeFile(const QString &path, bool first);

    LogDocument &mDocument;
    LogSession &mSession;
    LogTable &mTable;
    Dialogs &mDialogs;
    LongWork &mWork;
    LogWindow &mWindow;
    std::unique_ptr<LogWriter> mWriter;
    // Children of the main window.
    TFormNuevo *mFormNuevo = nullptr;
    TFormActivador *mFormActivador = nullptr;
};
