// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerImport.h"

#include "model/Dialogs.h"
#include "model/LogDocument.h"
#include "model/LogSession.h"
#include "model/LogTable.h"
#include "model/LogWindow.h"
#include "server/ServerMessages.h"

namespace ServerImport {

void offerUpload(const LogSession &session, LogWindow &window, Dialogs &dialogs)
{
    // The changes since the last upload or import, as uploadMode tells
    // them; not the unsent changes that replacing a log otherwise asks about.
    if (!session.isConnected() || session.uploadMode() != QLatin1String("1"))
        return;
    // The question comes first; the progress window only with the upload
    // (it stood at 0 % over the question).
    if (!dialogs.ask(window.widget(), ServerTexts::title(), ServerTexts::askUploadChanges()))
        return;
    // The upload works on its own copy of the table; it is awaited all the
    // same, so that its messages belong to the log they are about.
    window.uploadLogAndWait();
    window.saveLog();
}

void load(LogDocument &document, LogWindow &window, ServerImportRules::ServerLog log)
{
    LogSession &session = document.session();
    LogTable &table = document.table();
    document.clearLogTable();
    const int count = int(log.rows.size());
    const QString name = log.rows.empty() ? QString() : log.rows.text(LogTable::ColLogName, 0);
    table.replaceAll(LogTable::defaultCaptions(), std::move(log.rows));

    // An empty name or creator means none, as the row selection shows it.
    session.setLogName(name.isEmpty() ? LogSession::noLogName : name);
    session.setCreatorCallSign(log.creator.isEmpty() ? LogSession::noCreator : log.creator);
    session.setQsoCount(count);
    session.setUploadMode(QStringLiteral("0"));
    // The log's commands come on: the window holds a log to work on.
    session.setLogActive(true);
    window.sortLogTable(LogTable::ColPrg);
    session.setCurrentFileName(QString());
    document.recountDivisions();
    document.computeNextPrg();
    window.sortLogTable(LogTable::ColOperator);
    document.startHistory();
    // The sort leaves row 1 in the fields: the entry row is made current
    // with empty fields, so that Enter adds a new QSO and changes none.
    window.selectEntryRow();
    window.startEntryClock();
    session.setLogLoaded(true);
}

} // namespace ServerImport
