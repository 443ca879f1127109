// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"
#include "model/SafeFile.h"

#include <QString>

#include <functional>
#include <memory>

class Dialogs;
class LongWork;
class QWidget;

// The way every export goes: the save dialog, the question before an
// existing file is replaced, the write, and the message that tells how it
// ended. A format gives its dialog's texts and its writer.
namespace ExportFlow {

struct Format {
    QString dialogTitle;   // "Exportar ADIF"
    QString proposedName;  // the file name the dialog proposes
    QString filter;        // "ADI|*.adi"
    QString suffix;        // "adi"
    QString progressLabel; // shown while a long write runs
};

enum class Outcome {
    Cancelled, // the save dialog was cancelled
    Declined,  // the file exists and was not to be replaced
    Failed,    // the write failed (told, with its cause)
    Written,   // the file is complete (told)
};

// Puts the whole file at path or leaves the old one as it was. It runs as
// long work, on another thread: it writes only what it was given.
using Writer = std::function<SafeFile::Result(const QString &path)>;

// The QSO rows as they stand, for a writer: later changes to the log do not
// reach it. Taking it copies no cell; it lays the rows out first when a sort
// has scattered them (the writer reads them all).
using Snapshot = std::shared_ptr<const LogCells>;
Snapshot snapshot(LogTable &table);

// Once the file is chosen, prepare (on the window's thread) takes what is to
// be written and gives the writer, which then runs through work.
Outcome run(Dialogs &dialogs, LongWork &work, QWidget *parent, const Format &format,
            const std::function<Writer()> &prepare);

} // namespace ExportFlow
