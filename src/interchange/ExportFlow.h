// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SafeFile.h"

#include <QString>

#include <functional>

class Dialogs;
class QWidget;

// The way every export goes: the save dialog, the question before an
// existing file is replaced, the write, and the message that tells how it
// ended. A format gives its dialog's texts and its writer.
namespace ExportFlow {

struct Format {
    QString dialogTitle;  // "Exportar ADIF"
    QString proposedName; // the file name the dialog proposes
    QString filter;       // "ADI|*.adi"
    QString suffix;       // "adi"
};

enum class Outcome {
    Cancelled, // the save dialog was cancelled
    Declined,  // the file exists and was not to be replaced
    Failed,    // the write failed (told, with its cause)
    Written,   // the file is complete (told)
};

// Writes through write, which puts the whole file at path or leaves the old
// one as it was.
Outcome run(Dialogs &dialogs, QWidget *parent, const Format &format,
            const std::function<SafeFile::Result(const QString &path)> &write);

} // namespace ExportFlow
