// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LogTable.h"
#include "PrgIndex.h"

#include <QString>

// The texts of the main window's QSO entry fields, one per column of a QSO
// row, and the rules that carry them between the fields and the log table:
// what a store checks and writes, what a selected row loads, and how the
// fields are prepared for the next QSO or reset with the log.
struct EntryFields
{
    QString logName;      // EditActivacion
    QString operatorCall; // EditActivador
    QString prg;          // EditProg
    QString qrz;          // EditQrz
    QString qra;          // EditQra
    QString date;         // EditFecha
    QString time;         // EditHora
    QString qrg;          // EditQrg
    QString mode;         // the text of ComboBoxModo
    QString qsa;          // EditSeñal
    bool qslReceived = false; // CheckBoxRcv
    bool qslSent = false;     // CheckBoxEnv
    QString comment;      // EditComentario

    bool operator==(const EntryFields &) const = default;

    // A row as the fields show it. A QSL box is ticked unless its cell is
    // "NO" or empty: an empty cell (from an import) means "NO", so that
    // storing the row unchanged never turns it into a received QSL.
    static EntryFields fromRow(const LogTable::Row &row);

    // The row a store writes in place of previous: every field as it
    // stands, the PRG brought to three digits (an empty PRG field keeps the
    // cell as it was), and "SI" or "NO" for the QSL boxes.
    LogTable::Row toRow(const LogTable::Row &previous) const;

    // What stops a store.
    enum class Problem { None, Division, ShortQrz, Date, Time };
    // The checks and normalisations of a store, in their order, on the
    // fields themselves. The first problem stops them; what was normalised
    // before it stays so. In rename mode only the division is checked.
    Problem normalizeForStore(bool renameMode);
    static QString message(Problem problem);

    // ---- Preparations and resets

    // A log is about to be loaded: no contact is left in the fields.
    void clearContact();
    // After a store: the log name and operator of the stored row, no QRA,
    // signal report or comment, both QSL boxes clear; the rest stays.
    void clearAfterStore(const LogTable::Row &stored);
    // The entry row became current: the identity of the last QSO row (a log
    // without QSOs keeps the identity it has), the QRG and mode of the
    // latest QSO (when there is one), the signal report of that mode, and no
    // contact. The PRG, date and time are left to the caller.
    void prepareNewQso(const LogTable::Row *lastQso, const PrgIndex::Entry *latest);
    // A new log: its name and operator, the first PRG, the default QRG,
    // mode and signal report, no contact. Date and time stay.
    void resetForNewLog(const QString &name, const QString &call);
    // An import left the window without a log: no identity and no contact,
    // the first PRG, the default QRG and the given signal report; with
    // dropMode, also the default mode and no date or time.
    void resetToEmpty(const QString &signalReport, bool dropMode);
    // The table was emptied by the code "64": the first PRG and the signal
    // report of the mode.
    void resetAfterEmptyLog();
};
