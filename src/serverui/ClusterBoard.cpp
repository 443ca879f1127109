// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterBoard.h"

#include "server/DbConnection.h"

namespace ClusterBoard {

std::optional<std::vector<Announcement>> read(DbConnection &db)
{
    // No ORDER BY: the table is stored newest first, and the web site reads
    // it the same way.
    auto query = db.exec(QStringLiteral("SELECT id, DE, FECHA, QRG, MODO, COMENTARIO, Imagen FROM cluster"));
    if (!query)
        return std::nullopt;
    std::vector<Announcement> rows;
    while (query->next()) {
        rows.push_back({query->value(0).toString(), query->value(1).toString(), query->value(2).toString(),
                        query->value(3).toString(), query->value(4).toString(), query->value(5).toString(),
                        query->value(6).toString()});
    }
    return rows;
}

SendResult send(DbConnection &db, const ServerCaller &caller, const Announcement &a)
{
    QVariantList values = caller.values();
    values << DbConnection::text(a.de) << DbConnection::text(a.fecha) << DbConnection::text(a.qrg)
           << DbConnection::text(a.modo) << DbConnection::text(a.comentario) << DbConnection::text(a.imagen);
    // The routine stores the row and then reorders the table, each on its
    // own: a failed reordering leaves the row stored.
    if (!db.exec(QStringLiteral("CALL qd_announce(?, ?, ?, ?, ?, ?, ?, ?, ?)"), values))
        return SendResult::Failed;
    return SendResult::Sent;
}

} // namespace ClusterBoard
