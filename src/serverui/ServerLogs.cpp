// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerLogs.h"

#include "server/DbConnection.h"

namespace ServerLogs {

// Runs the server's import routines and turns their result rows into Qt values. Both functions
// bind the caller's values first. A failed statement gives nullopt, so an empty list or a log
// without rows means that the query ran and returned nothing.
std::optional<QStringList> names(DbConnection &db, const ServerCaller &caller)
{
    auto query = db.exec(QStringLiteral("CALL qd_import_list(?, ?, ?)"), caller.values());
    if (!query)
        return std::nullopt;
    QStringList list;
    while (query->next())
        list << query->value(0).toString();
    return list;
}

std::optional<ServerImportRules::ServerLog> read(DbConnection &db, const ServerCaller &caller, const QString &name)
{
    QVariantList values = caller.values();
    values << DbConnection::text(name);
    auto query = db.exec(QStringLiteral("CALL qd_import_rows(?, ?, ?, ?)"), values);
    if (!query)
        return std::nullopt;
    ServerImportRules::ServerLog log;
    while (query->next()) {
        LogTable::Row row;
        for (int col = 0; col < LogTable::ColumnCount; ++col)
            row[size_t(col)] = query->value(col).toString();
        // The creator follows the log's own columns, at index ColumnCount; it is taken while rows
        // is still empty, so from the first row.
        if (log.rows.empty())
            log.creator = query->value(LogTable::ColumnCount).toString();
        log.rows.append(row);
    }
    return log;
}

} // namespace ServerLogs
