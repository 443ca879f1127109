#pragma once

#include "serverui/ServerImportRules.h"

class Dialogs;
class LogImportTarget;
class SessionState;
class QWidget;

// Importing a log read from a server into the log table.
namespace ServerImport {

// While the link is up and the shown log changed since it was last
// uploaded or imported: asks whether to upload it first, and on Yes
// uploads and saves it. The shown log is left alone either way.
void offerUpload(const SessionState &session, LogImportTarget &target, Dialogs &dialogs, QWidget *parent);

// Replaces the shown log with log (at least one row): its rows ordered by
// operator and, for each operator, by PRG; its name and creator; no file
// name, so the next save asks for one; the entry row current. Rows whose
// PRG is not a number are kept as they are and end the import like any
// other: the log is loaded, usable and saved like any other.
void load(LogImportTarget &target, ServerImportRules::ServerLog log);

} // namespace ServerImport
