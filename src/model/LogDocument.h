// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogSession.h"
#include "LogTable.h"
#include "PrgIndex.h"

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// The log being worked on: its table, the program state around it, the PRG
// index and the count of divisions, and the history of its changes. Every
// change of the log's QSOs goes through here; the changes a user makes
// (add, update, rename, delete, empty, sort, merge) are each one step of
// the history, which "Deshacer" and "Rehacer" walk. A log that replaces
// this one (opened, created, imported) starts a new history.
//
// The document says what changed; the window follows it (the PRG field,
// the current row, the entry fields).
class LogDocument : public QObject
{
    Q_OBJECT
public:
    // Counts the distinct divisions of a log's QRZ column.
    // The number of divisions among the QRZs of the QSOs.
    using DivisionCounter = std::function<int(const LogCells &qsos)>;
    // The division a QRZ belongs to, as a number; nothing for a call the
    // division table does not place.
    using DivisionKey = std::function<std::optional<uint64_t>(QStringView qrz)>;
    // Saves the log as an added QSO does: into its file, or asking for one.
    using Saver = std::function<bool()>;

    explicit LogDocument(DivisionCounter countDivisions, QObject *parent = nullptr);
    // With key, the QSOs of each division are counted as QSOs are added,
    // changed and deleted, instead of over the whole log at every store.
    LogDocument(DivisionCounter countDivisions, DivisionKey key, QObject *parent = nullptr);
    ~LogDocument() override;

    LogTable &table() { return *mTable; }
    const LogTable &table() const { return *mTable; }
    LogSession &session() { return mSession; }
    const LogSession &session() const { return mSession; }
    PrgIndex &prgIndex() { return mPrgIndex; }
    const PrgIndex &prgIndex() const { return mPrgIndex; }
    QUndoStack &history() { return mHistory; }

    void setSaver(Saver saver) { mSaver = std::move(saver); }
    // Saves the log as an added QSO does; false when it is not in its file
    // afterwards (or no saver is set).
    bool save() { return mSaver && mSaver(); }

    // ---- Named operations
    // Every QSO removed and the entry row emptied, for a log that takes this
    // one's place: the history starts anew. Tells logCleared().
    void clearLogTable();
    // prgIndex rebuilt and sorted; tells nextPrgComputed() the next PRG.
    void computeNextPrg();
    // The division counter of the session follows the QSO rows.
    void recountDivisions();
    // How many QSOs of the log are in the division of qrz (0 without a
    // division key, or for a call no division holds).
    int qsosInDivision(QStringView qrz);
    bool hasDivisionKey() const { return bool(mDivisionKey); }
    // The QRZ belongs to a division the log counts.
    bool isDivision(QStringView qrz) const { return mDivisionKey && mDivisionKey(qrz).has_value(); }
    // Stable ascending sort of the QSO rows by column (one step of the
    // history when a row moved). Returns where QSO row follow went.
    int sortLogTable(int column, int follow = 0);

    // ---- Changes, each one step of the history
    // Stores values into row: a QSO row is updated, the entry row becomes a
    // new QSO with a new empty entry row below it. Returns row.
    int storeQso(int row, const LogTable::Row &values);
    // The log name into the NOMBRE LOG cell of every QSO; previousName is
    // the log's name that undoing it brings back.
    void renameLog(const QString &logName, const QString &previousName);
    // Takes QSO row row out of the log; the other QSOs keep their PRG.
    void deleteQso(int row);
    // Every QSO removed, as the command code 64 does.
    void emptyLog();
    // The QSO rows replaced by rows that hold them and more (a merge of
    // files into the shown log); text names the step.
    void replaceQsos(LogCells rows, const QString &text);

    // ---- History
    // The changes made while a Step lives are one step of the history,
    // named text (a merge with the sort that follows it).
    class Step
    {
    public:
        Step(LogDocument &document, const QString &text) : mHistory(document.mHistory) { mHistory.beginMacro(text); }
        ~Step() { mHistory.endMacro(); }
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        QUndoStack &mHistory;
    };
    // Takes back the last step (or does it again): the table, PRG index,
    // counters and divisions follow, and a step that changed QSOs marks the
    // log as changed for the servers and saves it as an add does.
    void undo();
    void redo();
    // The log as a load leaves it (sorted, counted) is where its history
    // begins: the load's own sorts are not steps to take back.
    void startHistory() { mHistory.clear(); }
    bool canUndo() const { return mHistory.canUndo(); }
    bool canRedo() const { return mHistory.canRedo(); }

    // The text that names a QSO in the history and in questions: its PRG,
    // or its QRZ when it has none.
    static QString qsoName(const LogTable::Row &row);

signals:
    // The log was emptied to take another: the PRG field restarts at "001".
    void logCleared();
    void nextPrgComputed(const QString &nextPrg);
    // A step of the history was taken back or done again; the table holds
    // other rows now.
    void historyStepped();

private:
    void afterHistoryStep(bool changedQsos);
    // A change of the table made elsewhere than storeQso and deleteQso:
    // the counts and the PRG index are made again from the rows.
    void tableChangedElsewhere();
    void countQrz(QStringView qrz, int by);
    void countAllDivisions();

    LogTable *mTable;
    LogSession mSession;
    PrgIndex mPrgIndex;
    QUndoStack mHistory;
    DivisionCounter mCountDivisions;
    DivisionKey mDivisionKey;
    // QSOs per division while mCountsValid; a division without QSOs has no entry.
    std::unordered_map<uint64_t, int> mDivisionQsos;
    bool mCountsValid = false;
    // The PRG index holds every QSO row but the last one added, or all.
    bool mPrgIndexCurrent = false;
    bool mLastAddPending = false;
    // storeQso and deleteQso follow their own changes.
    bool mOwnChange = false;
    Saver mSaver;
};
