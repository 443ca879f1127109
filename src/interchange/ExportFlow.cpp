// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportFlow.h"

#include "model/CommonTexts.h"
#include "model/Dialogs.h"
#include "model/LongWork.h"

#include <QDir>
#include <QFileInfo>

namespace ExportFlow {

// Takes an export from the choice of a file to the message on its outcome. The path is settled
// before prepare is called, so a cancelled or declined export prepares nothing. A prepare can call
// snapshot() and let its writer hold the rows, which stay alive as long as the writer does.
Snapshot snapshot(LogTable &table)
{
    table.layOutQsos();
    return std::make_shared<const LogCells>(table.qsos());
}

Outcome run(Dialogs &dialogs, LongWork &work, QWidget *parent, const Format &format,
            const std::function<Writer()> &prepare)
{
    const QString path =
        dialogs.saveFileName(parent, format.dialogTitle, format.proposedName, format.filter, format.suffix);
    if (path.isEmpty())
        return Outcome::Cancelled;
    if (QFileInfo::exists(path) && !dialogs.ask(parent, CommonTexts::replaceFileTitle, CommonTexts::replaceFileQuestion))
        return Outcome::Declined;
    // The old file goes only once the new one is complete.
    Writer write = prepare();
    // The lambda borrows write and path by reference, so both must stay untouched until compute
    // has returned the result.
    const SafeFile::Result written = work.compute(parent, format.progressLabel, [&] { return write(path); });
    write = nullptr; // what it held is not kept while the message shows
    if (!written) {
        dialogs.inform(parent, CommonTexts::title,
                       CommonTexts::fileNotCreated(QDir::toNativeSeparators(path)) + u'\n' + written.error,
                       Dialogs::Icon::Error);
        return Outcome::Failed;
    }
    dialogs.inform(parent, CommonTexts::title, CommonTexts::fileCreated, Dialogs::Icon::None);
    return Outcome::Written;
}

} // namespace ExportFlow
