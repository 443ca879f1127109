// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serverui/ServerImportRules.h"

#include <QString>
#include <QStringList>

#include <optional>

class DbConnection;

// The statements of importing a log from a server. Nothing on failure.
namespace ServerLogs {

// The names a user may import: every log for an administrator, else those
// with a row whose `creado` is userName. In the server's order.
std::optional<QStringList> names(DbConnection &db, bool everyLog, const QString &userName);

// Every row of the log called name, in the server's order, and the creator
// of the first.
std::optional<ServerImportRules::ServerLog> read(DbConnection &db, const QString &name);

} // namespace ServerLogs
