// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "interchange/AdifReader.h"

#include <QString>

#include <optional>

class AppSettings;
class Clock;
class Dialogs;
class LogDocument;
class LogSession;
class LogTable;
class LogWindow;
class LongWork;
class TFormAdif;

// The ADIF commands of the main window's menu "Exportar/Importar...":
// "Exportar ADIF", "Importar ADIF" and "Unir ADIF", with the dialog
// "Datos ADIF" that a file of another program needs, and the tick of the
// deferred QSL fill that follows a foreign import.
class AdifCommands
{
public:
    // Creates "Datos ADIF"; the clock gives the local time written into the
    // header of an exported file, the settings the code page of files that
    // are not UTF-8. Files are read and written through work.
    AdifCommands(LogDocument &document, Dialogs &dialogs, LongWork &work, LogWindow &window, const Clock &clock,
                 const AppSettings &settings);

    void exportAdif();
    void importAdif();
    void mergeAdif();

    // One tick of Timer5: fills empty QSL cells with "NO" and stops the
    // timer after the pass that filled the last QSO row.
    void qslFillTick();

    TFormAdif *formAdif() const { return mFormAdif; }

private:
    // The three ways back to an empty window after an import that brought
    // nothing; they differ in the signal report and in what else is reset.
    enum class EmptyReset { OwnWithoutQsos, ForeignNotAccepted, ForeignWithoutQsos };

    std::optional<AdifContent> readFile(const QString &path);
    void importOwnFile(AdifContent content);
    void importForeignFile(AdifContent content);
    // The common end of every import and merge: index, counters, and the
    // entry row made current; an import also enables the log's commands.
    void finishLoad(bool enableLogCommands);
    // Puts the rows into the table in one go. When the file was damaged the
    // error is shown; the rows read before the damage go on to be imported.
    // A merge into the shown log is one step of its history (stepText).
    void loadRows(LogCells rows, const AdifContent &content, const QString &stepText = QString());
    void resetToEmpty(EmptyReset kind);
    void reportNoEntries();
    LogDocument &mDocument;
    LogSession &mSession;
    LogTable &mTable;
    Dialogs &mDialogs;
    LongWork &mWork;
    LogWindow &mWindow;
    const Clock &mClock;
    const AppSettings &mSettings;
    TFormAdif *mFormAdif = nullptr;
};
