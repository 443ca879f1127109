#include "ServerImport.h"

#include "model/Dialogs.h"
#include "model/LogTable.h"
#include "serverui/LogImportTarget.h"
#include "serverui/SessionState.h"

namespace ServerImport {

namespace {

const QString kNoLogName = QStringLiteral("NOMBRE LOG");
const QString kNoCreator = QStringLiteral("OPERADOR");

} // namespace

void offerUpload(const SessionState &session, LogImportTarget &target, Dialogs &dialogs, QWidget *parent)
{
    if (session.connected() != QLatin1String("SI") || session.uploadMode() != QLatin1String("1"))
        return;
    target.showUploadProgress();
    const bool upload = dialogs.ask(parent, QStringLiteral("Quirvo+Dex"),
                                    QStringLiteral("No has subido los cambios al servidor. ¿Deseas subirlos ahora?"));
    if (!upload) {
        target.closeUploadProgress();
        return;
    }
    // The upload works on its own copy of the table, so the import may
    // replace the table while it runs.
    target.startUpload();
    target.closeUploadProgress();
    target.saveLog();
}

void load(LogImportTarget &target, ServerImportRules::ServerLog log)
{
    target.clearLogTable();
    const int count = int(log.rows.size());
    const QString name = log.rows.empty() ? QString() : log.rows.front()[LogTable::ColLogName];
    LogTable &table = target.logTable();
    table.replaceAll(LogTable::defaultCaptions(), std::move(log.rows));

    // An empty name or creator means none, as the row selection shows it.
    target.setLogIdentity(name.isEmpty() ? kNoLogName : name, log.creator.isEmpty() ? kNoCreator : log.creator);
    target.setQsoCount(count);
    target.setUploadMode(QStringLiteral("0"));
    target.enableLogCommands();
    target.sortLogTable(LogTable::ColPrg);
    target.setCurrentFileName(QString());
    target.recountDivisions();
    target.computeNextPrg();
    target.sortLogTable(LogTable::ColOperator);
    target.goToEntryRow();
    if (!name.isEmpty() && name != kNoLogName && !log.creator.isEmpty() && log.creator != kNoCreator)
        target.enableAnnounce();
    target.setLogLoaded();
}

} // namespace ServerImport
