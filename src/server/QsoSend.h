// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"
#include "server/ServerCaller.h"
#include "server/ServerMessages.h"
#include "server/ServerSettings.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

// Writes one new QSO to the servers the user's permlog allows.
namespace QsoSend {

// Everything the send needs, copied on the window's thread.
struct Request {
    bool sessionOpen = false;
    ServerId sessionServer = ServerId::Community;
    QString sessionUser;
    bool admin = false;
    QString logName; // the shown log name
    QString creator; // the shown creator, stored as CREADO
    LogTable::Row row;
    // A send tried again: a server that already holds the QSO (same log
    // name, PRG, QRZ, date and time) does not get it twice.
    bool again = false;
    // The QSO's place in the order of sends (the outbox's number).
    quint64 seq = 0;
    // Who acts: filled from the session when the QSO goes out, never
    // stored with a waiting QSO.
    ServerCaller caller;
};

struct Result {
    enum class Outcome {
        Nothing,    // no session, or the permlog allows nothing
        Sent,
        Refused,    // message holds the refusal
        Failed,     // a connection or statement failed
    };
    Outcome outcome = Outcome::Nothing;
    std::optional<ServerMessage> message;
    // The session's server could not be reached at all.
    bool unreachable = false;
    // Failed because of the link (not reached, lost, timed out, locked),
    // not because a server refused the statement: worth sending again.
    bool linkReason = false;
    // Not tried: an earlier send had just failed on the link.
    bool deferred = false;
    std::vector<ServerId> written;
    QString errorText;
    quint64 seq = 0; // the request's
};

// Runs on the calling thread with connections of its own, opened and
// closed here. Both servers take the QSO, or neither does.
Result run(const Request &request, const ServerConfig &config);

} // namespace QsoSend

Q_DECLARE_METATYPE(QsoSend::Result)
