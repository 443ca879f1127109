#pragma once

class EntryForm;
class PrgIndex;
class QWidget;

// What the commands of the other folders ask of the main window: the named
// operations on the log table's current row and on the entry fields, and
// nothing of its widgets. The commands read and set the program state in
// LogSession and the log in LogTable; this is only for what moves the
// window itself.
class LogWindow
{
public:
    virtual ~LogWindow() = default;

    // The window the commands' dialogs and messages belong to.
    virtual QWidget *widget() = 0;
    virtual EntryForm &entryForm() = 0;
    virtual PrgIndex &prgIndex() = 0;

    // Every QSO removed, the entry row current, PRG field "001".
    virtual void clearLogTable() = 0;
    // prgIndex rebuilt and sorted, the next PRG in its field.
    virtual void computeNextPrg() = 0;
    // The "Ir a la última fila" button.
    virtual void goToEntryRow() = 0;
    // Makes the entry row current (the row selection runs when it changes).
    virtual void selectEntryRow() = 0;
    virtual void sortLogTable(int column) = 0;
    virtual void recountDivisions() = 0;
    // Offers the upload and saves the shown log before it is replaced.
    virtual void leaveCurrentLog() = 0;
    // The table was replaced as a whole: the view follows the current row.
    virtual void tableReplaced() = 0;

    // The entry clock (Timer1) and the QSL fill after an import (Timer5).
    virtual void startEntryClock() = 0;
    virtual void startQslFill() = 0;
    virtual void stopQslFill() = 0;

    // "Desconectar"; nothing while no session is open.
    virtual void disconnectFromServers() = 0;
    // Closes the main window, through its close questions.
    virtual void closeWindow() = 0;
};
