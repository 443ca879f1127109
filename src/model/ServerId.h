// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The two databases the program talks to.
enum class ServerId { Club, Community };

// A session's server as the session state stores it: "0" the club, "1" the
// community; anything else (before the first login) names none.
inline std::optional<ServerId> serverIdOf(const QString &sessionServer)
{
    if (sessionServer == QLatin1String("0"))
        return ServerId::Club;
    if (sessionServer == QLatin1String("1"))
        return ServerId::Community;
    return std::nullopt;
}

inline QString sessionServerText(ServerId id)
{
    return id == ServerId::Club ? QStringLiteral("0") : QStringLiteral("1");
}
