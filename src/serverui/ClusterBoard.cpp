// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterBoard.h"

#include "server/DbConnection.h"

namespace ClusterBoard {

std::optional<std::vector<Announcement>> read(DbConnection &db)
{
    // Newest first, by id: nothing reorders the table any more. The window
    // shows only the rows that fit, so the newest few are read.
    auto query = db.exec(QStringLiteral(
        "SELECT id, DE, FECHA, QRG, MODO, COMENTARIO, Imagen FROM cluster ORDER BY id DESC LIMIT 100"));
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
    if (!db.exec(QStringLiteral("CALL qd_announce(?, ?, ?, ?, ?, ?, ?, ?, ?)"), values))
        return SendResult::Failed;
    return SendResult::Sent;
}

} // namespace ClusterBoard
