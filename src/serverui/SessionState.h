#pragma once

#include "server/ServerSettings.h"

#include <QString>

#include <optional>

// What the server windows read of the login and of the log shown. The
// values are read when they are used, never kept: the connection monitor
// may change `connected` while a window is open.
class SessionState
{
public:
    virtual ~SessionState() = default;

    virtual QString sessionServer() const = 0;   // "0" club, "1" community
    virtual QString sessionCallSign() const = 0; // as typed at login
    virtual QString sessionUser() const = 0;     // upper case
    virtual QString sessionUserName() const = 0; // without ".", "/" and "-"
    virtual QString sessionGroupId() const = 0;  // decimal text
    virtual QString connected() const = 0;       // "SI" or "NO"
    virtual QString uploadMode() const = 0;      // "1" or "0"
    virtual QString logName() const = 0;         // "NOMBRE LOG" when no log is shown
};

// The server of the session: "1" the community server, "0" the club
// server, nothing before the first login.
inline std::optional<ServerId> sessionServerId(const SessionState &session)
{
    const QString server = session.sessionServer();
    if (server == QLatin1String("1"))
        return ServerId::Community;
    if (server == QLatin1String("0"))
        return ServerId::Club;
    return std::nullopt;
}
