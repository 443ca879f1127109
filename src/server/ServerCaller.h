// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogSession.h"
#include "server/DbConnection.h"

#include <QString>
#include <QVariantList>

// Who acts on a server: the session's server ("0" the club, "1" the
// community), the call sign as typed at login and the digest of the
// password. The servers' routines check all three on every call, so the
// program's shared account can do nothing on behalf of anyone without his
// password. The digest lives in memory for the session only: it is never
// written anywhere.
struct ServerCaller {
    QString session;
    QString login;
    QString digest;

    // The first three values of every routine call.
    QVariantList values() const
    {
        return {DbConnection::text(session), DbConnection::text(login), DbConnection::text(digest)};
    }
    bool operator==(const ServerCaller &) const = default;

    // The caller of the session shown in the main window.
    static ServerCaller of(const LogSession &s)
    {
        return {s.sessionServer(), s.sessionCallSign(), s.sessionDigest()};
    }
};
