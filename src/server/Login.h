// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerMessages.h"
#include "server/ServerSettings.h"

#include <QString>

class DbConnection;

// The login of the connect dialog: the club server decides when it holds a
// password digest for the call sign, the community server otherwise.
namespace Login {

// MD5 of the password in the given 8-bit code page, as 32 lowercase
// hexadecimal digits.
QString digest(const QString &password, const QString &codePage);

// The call sign without ".", "/" and "-", nothing else changed.
QString userNameOf(const QString &callSign);

struct Result {
    enum class Outcome {
        EmptyFields,  // nothing was typed; no connection opened
        Unreachable,  // a server could not be reached; the dialog closes
        Refused,      // blocked, unregistered or wrong password
        LookupFailed, // a statement failed after both servers answered
        Success,
    };
    Outcome outcome = Outcome::EmptyFields;
    // What the dialog shows; for a success the confirmation.
    ServerMessage message;
    // The connection monitor starts once both servers were reached,
    // whatever follows.
    bool monitorStarts = false;

    // The session values, set on success only.
    ServerId server = ServerId::Community;
    QString callSign;   // as typed
    QString user;       // upper case
    QString userName;   // without ".", "/" and "-"
    QString groupId;    // decimal text; "8" marks an administrator
    int groupNumber = 0;
    // The password's digest, which the servers ask for with every action.
    QString digest;
};

// Runs every step of a login on the dialog's two connections. Both are
// closed again unless the login succeeds. Nothing of the session is
// touched here: the caller applies a success as a whole, so a failed
// look-up leaves the session as it was.
Result run(DbConnection &club, DbConnection &community, const QString &callSign,
           const QString &password, const QString &codePage);

} // namespace Login
