// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerCaller.h"

#include <QString>

#include <optional>
#include <vector>

class DbConnection;

// The announcements of the community server's table `cluster`.
namespace ClusterBoard {

struct Announcement {
    QString id;
    QString de;         // the log name
    QString fecha;      // ClusterRules::timeText
    QString qrg;
    QString modo;
    QString comentario;
    QString imagen;     // ClusterRules::imageName
};

// Every announcement in the order the table keeps them: the newest first,
// as each sending reorders the table. Nothing on failure.
std::optional<std::vector<Announcement>> read(DbConnection &db);

enum class SendResult {
    Sent,
    Failed, // the connection's errorText() says why; a row stored before a
            // failed reordering stays
};
// Stores one announcement (its id is the server's) and keeps the table
// ordered with the newest row first, through the server's routine, which
// checks who sends it.
SendResult send(DbConnection &db, const ServerCaller &caller, const Announcement &announcement);

} // namespace ClusterBoard
