// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportFlow.h"

#include "model/CommonTexts.h"
#include "model/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace ExportFlow {

Outcome run(Dialogs &dialogs, QWidget *parent, const Format &format,
            const std::function<SafeFile::Result(const QString &path)> &write)
{
    const QString path =
        dialogs.saveFileName(parent, format.dialogTitle, format.proposedName, format.filter, format.suffix);
    if (path.isEmpty())
        return Outcome::Cancelled;
    if (QFileInfo::exists(path) && !dialogs.ask(parent, CommonTexts::replaceFileTitle, CommonTexts::replaceFileQuestion))
        return Outcome::Declined;
    // The old file goes only once the new one is complete.
    const SafeFile::Result written = write(path);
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
