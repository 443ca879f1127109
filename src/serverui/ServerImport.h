// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serverui/ServerImportRules.h"

class Dialogs;
class LogSession;
class LogTable;
class LogDocument;
class LogWindow;

// Importing a log read from a server into the log table.
namespace ServerImport {

// While the link is up and the shown log changed since it was last
// uploaded or imported: asks whether to upload it first, and on Yes
// uploads it, waits for the upload and saves it. The shown log is left
// alone either way.
void offerUpload(const LogSession &session, LogWindow &window, Dialogs &dialogs);

// Replaces the shown log with log (at least one row): its rows ordered by
// operator and, for each operator, by PRG; its name and creator; no file
// name, so the next save asks for one; the entry row current with its
// fields ready for a new QSO. Rows whose PRG is not a number are kept as
// they are and end the import like any other: the log is loaded, usable
// and saved like any other.
void load(LogDocument &document, LogWindow &window, ServerImportRules::ServerLog log);

} // namespace ServerImport
