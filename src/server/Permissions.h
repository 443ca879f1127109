// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerMessages.h"
#include "server/ServerSettings.h"

#include <QString>

#include <optional>
#include <vector>

// Who may write what where: the rules of the whole-log upload and of the
// per-QSO send, as data, with no server in sight.
namespace Permissions {

// A call sign in the one form the servers store and compare it in: upper
// case, without ".", "/" and "-". Two call signs are the same when their
// forms are.
QString callSignKey(const QString &callSign);
bool sameCallSign(const QString &a, const QString &b);

// The log is the user's own: a log is shown and its creator is the user.
bool isOwner(const QString &logName, const QString &creator, const QString &sessionUser);


// One server of an upload and the progress shown after its delete and
// after its inserts (0: nothing shown; perBatch: shown after each INSERT).
struct UploadTarget {
    ServerId server;
    int afterDelete = 0;
    int afterInsert = 0;
    bool perBatch = false;

    bool operator==(const UploadTarget &) const = default;
};

struct UploadPlan {
    std::optional<ServerMessage> refusal;
    std::vector<UploadTarget> targets;
};

// An administrator's upload: both servers in a club session, the community
// server otherwise.
UploadPlan adminUpload(ServerId session);
// Another user's upload, once his permlog has been read.
UploadPlan userUpload(ServerId session, const QString &permlog, bool owner);

struct SendPlan {
    std::optional<ServerMessage> refusal;
    std::vector<ServerId> targets; // in order; empty: nothing is sent
};

// The per-QSO send.
SendPlan send(ServerId session, bool admin, const QString &permlog, bool owner);

} // namespace Permissions
