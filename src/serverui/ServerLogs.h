// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerCaller.h"
#include "serverui/ServerImportRules.h"

#include <QString>
#include <QStringList>

#include <optional>

class DbConnection;

// Importing a log from a server, through the server's routines, which
// check who asks. Nothing on failure.
namespace ServerLogs {

// The names the caller may import: every log for an administrator, else
// those with a row whose `creado` is his call sign without ".", "/" and
// "-". In the server's order.
std::optional<QStringList> names(DbConnection &db, const ServerCaller &caller);

// Every row of the log called name, in the server's order, and the creator
// of the first.
// The server refuses a log the caller may not import.
std::optional<ServerImportRules::ServerLog> read(DbConnection &db, const ServerCaller &caller, const QString &name);

} // namespace ServerLogs
