// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerLogs.h"

#include "server/DbConnection.h"

namespace ServerLogs {

std::optional<QStringList> names(DbConnection &db, bool everyLog, const QString &userName)
{
    QVariantList values;
    if (!everyLog)
        values << DbConnection::text(userName);
    auto query = db.exec(ServerImportRules::listStatement(everyLog), values);
    if (!query)
        return std::nullopt;
    QStringList list;
    while (query->next())
        list << query->value(0).toString();
    return list;
}

std::optional<ServerImportRules::ServerLog> read(DbConnection &db, const QString &name)
{
    auto query = db.exec(ServerImportRules::rowStatement(), {DbConnection::text(name)});
    if (!query)
        return std::nullopt;
    ServerImportRules::ServerLog log;
    while (query->next()) {
        LogTable::Row row;
        for (int col = 0; col < LogTable::ColumnCount; ++col)
            row[size_t(col)] = query->value(col).toString();
        if (log.rows.empty())
            log.creator = query->value(LogTable::ColumnCount).toString();
        log.rows.push_back(std::move(row));
    }
    return log;
}

} // namespace ServerLogs
