// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class EntryForm;
class QString;
class QWidget;

// What the commands of the other folders ask of the main window: the entry
// fields, the current row, the dialogs' parent, and nothing of its widgets.
// The log itself and the program state are the LogDocument's; this is only
// for what moves the window. A command that replaces, empties or sorts the
// whole table needs no call for the fields: the window then makes the entry
// row current itself, so the fields never show a QSO that is no longer there.
class LogWindow
{
public:
    virtual ~LogWindow() = default;

    // The window the commands' dialogs and messages belong to.
    virtual QWidget *widget() = 0;
    virtual EntryForm &entryForm() = 0;

    // Makes the entry row current and readies the fields for a new QSO of
    // the log shown, as a click on the entry row does (also when it was
    // current).
    virtual void selectEntryRow() = 0;
    // The document's sort, with the row that was current kept current.
    virtual void sortLogTable(int column) = 0;
    // Offers the upload and saves the shown log before it is replaced. False
    // when the log could not be saved (the file dialog was cancelled, the
    // write failed): the log must then not be replaced.
    virtual bool leaveCurrentLog() = 0;
    // QSOs in the table that no file holds (typed before any log was made
    // or opened) are offered a file before anything replaces them: saved,
    // dropped on purpose, or the replacing cancelled. True when the table
    // may be replaced.
    virtual bool keepUnfiledQsos() = 0;
    // Saves the shown log as "Guardar" does, asking for a file when it has
    // none; false when it is not in its file afterwards.
    virtual bool saveLog() = 0;

    // The upload of the shown log's changes that a command offers before it
    // replaces the log: the progress window is shown while the question is
    // asked and closed again on No; uploadLogAndWait runs the upload as
    // "ENVIAR" starts it and returns when it has ended (the progress window
    // closes with it). Nothing while no session is open.
    virtual void showUploadProgress() = 0;
    virtual void closeUploadProgress() = 0;
    virtual void uploadLogAndWait() = 0;

    // The entry clock (Timer1) and the QSL fill after an import (Timer5).
    virtual void startEntryClock() = 0;
    virtual void startQslFill() = 0;
    virtual void stopQslFill() = 0;

    // "Desconectar"; nothing while no session is open.
    virtual void disconnectFromServers() = 0;
    // Closes the main window, through its close questions.
    virtual void closeWindow() = 0;

    // A short word in the window's status line about work that ended
    // ("No encontrado", what an upload sent); no box to dismiss.
    virtual void showStatus(const QString &text) = 0;
};
