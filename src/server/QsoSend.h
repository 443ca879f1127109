#pragma once

#include "model/LogTable.h"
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
    QString sessionServer;
    QString sessionUser;
    bool admin = false;
    QString logName; // the shown log name
    QString creator; // the shown creator
    LogTable::Row row;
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
    std::vector<ServerId> written;
    QString errorText;
};

// Runs on the calling thread with connections of its own, opened and
// closed here. A row already inserted on the first of two servers stays.
Result run(const Request &request, const ServerConfig &config);

} // namespace QsoSend

Q_DECLARE_METATYPE(QsoSend::Result)
