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

SendResult send(DbConnection &db, const Announcement &a)
{
    if (!db.exec(QStringLiteral("INSERT INTO cluster (DE, FECHA, QRG, MODO, COMENTARIO, Imagen) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {DbConnection::text(a.de), DbConnection::text(a.fecha), DbConnection::text(a.qrg),
                  DbConnection::text(a.modo), DbConnection::text(a.comentario), DbConnection::text(a.imagen)}))
        return SendResult::InsertFailed;
    if (!db.exec(QStringLiteral("ALTER TABLE cluster ORDER BY id DESC")))
        return SendResult::ReorderFailed;
    return SendResult::Sent;
}

} // namespace ClusterBoard
