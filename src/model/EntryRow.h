// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EntryFields.h"
#include "EntryPanel.h"
#include "EntryRules.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Clock;
class LogDocument;
class LogSession;
class LogTable;
class PrgIndex;

// The row of the log the entry fields belong to, and everything Enter,
// Esc, a click, a search or a command code does with it: which row is
// current (a QSO row, or the entry row below the last QSO), the draft typed
// for a new QSO that waits while a QSO row is shown, the store of what the
// fields hold, and the answers shown while a call is typed (its division,
// whether and when it was logged, a refused character). It holds no widget:
// the window forwards keys and clicks to it and shows what it says.
class EntryRow : public QObject
{
    Q_OBJECT
public:
    // The division of a call as the division box shows it; onEntryRow tells
    // a call shown again on the entry row from one being typed.
    using DivisionLookup = std::function<QString(const QString &qrz, bool onEntryRow)>;

    EntryRow(LogDocument &document, EntryPanel &panel, const Clock &clock, DivisionLookup division,
             QString noDivisionText, QObject *parent = nullptr);

    // ---- Which row the fields show (log numbering: 1 = first QSO)
    int currentRow() const { return mCurrentRow; }
    bool onEntryRow() const;
    // The fields show a stored QSO: Enter changes it.
    bool showsStoredQso() const;
    // "Editando QSO 005 (Esc: nuevo QSO)" while a stored QSO is shown, else empty.
    QString editingText() const;

    // Makes row current and loads it; nothing is loaded when it was current.
    void setCurrentRow(int row);
    // A click on row: it is loaded even when it was current.
    void clickRow(int row);
    // The table's own current row moved (arrow keys, a mouse press): it is
    // loaded; the table shows it already.
    void viewMovedTo(int row);
    // The entry row made current and the fields readied for a new QSO, with
    // the draft typed there (also when it was current).
    void selectEntryRow();
    // Loads the current row into the fields.
    void selectRow();
    void goToFirstRow();
    // The entry row with the clock running and the next PRG.
    void goToEntryRow();
    // Esc in a field: a stored QSO shown gives way to the entry row and its
    // draft. False when the entry row was shown already.
    bool escape();

    // ---- Enter
    // Checks and stores what the fields hold: into the QSO shown, as a new
    // QSO on the entry row, or as the log's new name in rename mode. What
    // the checks normalised stays in the fields; on a problem nothing is
    // stored and the cursor goes to the field at fault.
    EntryFields::Problem store();
    // After the problem was told: the cursor to the field at fault.
    void showFault(EntryFields::Problem problem);

    // ---- Rename mode ("Cambiar nombre", code 56): Enter renames the log.
    bool renameMode() const { return mRenameMode; }
    void enterRenameMode();
    void leaveRenameMode();

    // ---- Command codes, typed into the signal report and run with Home.
    enum class Code { None, Connect, Operator, Rename, EmptyLog };
    // A code is taken only while no contact is typed or shown: on the entry
    // row with the QRZ field empty, so a signal report is never a command.
    Code commandCode() const;
    // The code "64" after its question: every QSO removed, one step of the
    // history.
    void emptyLog();

    // ---- Search by call sign, in the form a store would write it.
    enum class Search { Found, NotFound, NoCall };
    Search searchFirst();
    Search searchUp();
    Search searchDown();

    // ---- What is shown while a call is typed
    // The QRZ text changed (typed, pasted, cut): its division and colour.
    void qrzChanged();
    // "Duplicado: QSO 005, 12/03/2026 10:42, SSB" when the call as Enter
    // would store it is logged already (another QSO than the one shown).
    QString duplicateText() const;
    // A call whose division part is typed and has no QSO in this log yet.
    bool isNewDivision(const QString &qrz) const;
    // The hint for a character the field refuses, or nothing when the field
    // takes it. A refused character is told by refused(), never in a box.
    static std::optional<QString> refusal(EntryRules::Field field, QChar c);
    // Tells refused() when text holds a character the field refuses; true
    // then, and the text must not enter the field.
    bool refuses(EntryRules::Field field, const QString &text);

    // ---- Leaving fields
    // How many other QSOs carry the PRG the field holds (after padding it).
    int prgLeft();
    // Leaving the date or time field with today's UTC date (and the clock's
    // time) in it hands both back to the clock.
    void dateLeft();
    void timeLeft();

    // ---- Whole-table changes
    // Sorts by column; the row that was current stays current.
    void sort(int column);
    // Takes a step of the history back or does it again; the draft stays.
    void stepHistory(bool forward);
    // Removes the QSO shown, its question asked; one step of the history.
    void deleteCurrentQso();

signals:
    // The current row changed, or must be shown again; scroll asks for it to
    // be brought into view.
    void currentRowShown(int row, bool scroll);
    // The fields were loaded: the editing state and the duplicate line may
    // have changed.
    void stateChanged();
    // The call typed changed: the duplicate line may have changed.
    void duplicateChanged();
    void renameModeChanged(bool on);
    // The entry clock should run (or stop: the fields show another date).
    void entryClockWanted(bool run);
    // A QSO was added on the entry row: it goes to the servers.
    void newQsoStored(int row);
    // A character was refused; hint says why.
    void refused(const QString &hint);

private:
    void storeFields(const EntryFields &fields);
    void renameEveryRow(const QString &logName);
    void followLatestQso();
    // Nothing without a call; a miss gives a QSO row that shows the search
    // text back to the entry row.
    Search search(int first, int last, int step);
    Search searchFrom(int first, int last, int step);
    void searchFoundNothing();
    QString entryDate() const;
    void tableAboutToReset();
    void tableReset();
    void historyStepped();
    void prepareNewQso(bool withLatest);
    void change(const std::function<void(EntryFields &)> &edit);
    // Whether a logged call begins with text. Each answer of the call
    // checks goes over the whole log; the last ones are kept, brought up
    // to date when a QSO is added and dropped at any other change, so that
    // a Return asks the log once more about the new QSO only.
    bool loggedPrefix(const QString &text) const;
    void tableRowsChanged();
    void qsoAdded();
    void setPrg(const QString &prg);
    void clearQslBoxes();

    // The draft of the entry row while a QSO row is shown.
    void keepDraft();
    void restoreDraft();

    LogDocument &mDocument;
    LogTable &mTable;
    LogSession &mSession;
    PrgIndex &mPrgIndex;
    EntryPanel &mPanel;
    const Clock &mClock;
    DivisionLookup mDivision;
    QString mNoDivisionText;

    int mCurrentRow = 1;
    // The fields belong to the entry row (a new QSO), not to a QSO row.
    bool mFieldsOnEntryRow = true;
    bool mRenameMode = false;
    // The log name when rename mode began: what undoing the rename brings back.
    QString mNameBeforeRename;
    bool mDataRowBeforeReset = false;
    bool mSorting = false;
    bool mSteppingHistory = false;

    struct Draft {
        EntryFields fields;
        EntryPanel::Typed typed;
    };
    std::optional<Draft> mDraft;

    struct PrefixAnswer {
        QString text;
        int rows; // the rows it went over (to the entry row)
        bool logged;
    };
    mutable std::optional<PrefixAnswer> mPrefixAnswer;
    struct DuplicateAnswer {
        QString call;
        int exceptRow;
        int qsos; // the QSO rows it went over
        LogTable::Worked worked;
    };
    mutable std::optional<DuplicateAnswer> mDuplicateAnswer;
};
