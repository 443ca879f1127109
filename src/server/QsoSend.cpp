// SPDX-License-Identifier: GPL-3.0-or-later
#include "QsoSend.h"

#include "server/Activaciones.h"
#include "server/DbConnection.h"
#include "server/Permissions.h"

#include <array>
#include <memory>

namespace QsoSend {

Result run(const Request &r, const ServerConfig &config)
{
    Result result;
    result.seq = r.seq;
    if (!r.sessionOpen)
        return result;

    std::array<std::unique_ptr<DbConnection>, 2> conn;
    const auto connect = [&](ServerId id) -> DbConnection * {
        std::unique_ptr<DbConnection> &c = conn[size_t(id)];
        if (!c) {
            c = std::make_unique<DbConnection>(config.of(id), id == ServerId::Club ? QStringLiteral("send.club")
                                                                                    : QStringLiteral("send.community"));
            if (!c->open()) {
                result.errorText = c->errorText();
                result.linkReason = true;
                result.message = ServerTexts::linkFailureFor(*c);
                return nullptr;
            }
        }
        return c->isOpen() ? c.get() : nullptr;
    };
    const auto failed = [&](bool unreachable) {
        result.outcome = Result::Outcome::Failed;
        result.unreachable = unreachable;
        if (!result.message)
            result.message = ServerTexts::linkFailure();
        return result;
    };
    // A statement that failed on its link, or that waited too long for a
    // lock, may succeed later; a statement the server refused will not.
    const auto noteFailure = [&](DbConnection &c) {
        result.errorText = c.errorText();
        result.linkReason = c.errorKind() != DbConnection::ErrorKind::Server || c.lockedOut();
        result.message = ServerTexts::linkFailureFor(c);
    };

    DbConnection *db = connect(r.sessionServer);
    if (!db)
        return failed(true);
    const std::optional<Activaciones::Rights> rights = Activaciones::rights(*db, r.caller);
    if (!rights) {
        noteFailure(*db);
        return failed(false);
    }
    const Permissions::SendPlan plan = Permissions::send(
        r.sessionServer, r.admin, rights->permlog, Permissions::isOwner(r.logName, r.creator, r.sessionUser));
    if (plan.refusal) {
        result.outcome = Result::Outcome::Refused;
        result.message = plan.refusal;
        return result;
    }
    // A log of the same name that records another creator is not this log:
    // the QSO would join it. Every server checks before any is written.
    const auto nameTaken = [&] {
        result.outcome = Result::Outcome::Refused;
        result.message = ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameTaken());
        return result;
    };
    std::vector<ServerId> targets;
    for (ServerId target : plan.targets) {
        DbConnection *t = connect(target);
        if (!t)
            return failed(false);
        const Activaciones::Send check = Activaciones::sendQso(*t, r.caller, r.creator, false, r.again, r.row);
        if (check == Activaciones::Send::Failed) {
            noteFailure(*t);
            return failed(false);
        }
        if (check == Activaciones::Send::Taken)
            return nameTaken();
        // A send tried again never gives a server the QSO twice.
        if (check == Activaciones::Send::Already)
            result.written.push_back(target);
        else
            targets.push_back(target);
    }
    for (ServerId target : targets) {
        DbConnection *t = connect(target);
        if (!t)
            return failed(false);
        // The log's creator goes with the row, so that the row counts as
        // his when someone else's upload or delete checks the name.
        const Activaciones::Send sent = Activaciones::sendQso(*t, r.caller, r.creator, true, r.again, r.row);
        if (sent == Activaciones::Send::Failed) {
            noteFailure(*t);
            return failed(false);
        }
        if (sent == Activaciones::Send::Taken)
            return nameTaken();
        result.written.push_back(target);
    }
    result.outcome = plan.targets.empty() ? Result::Outcome::Nothing : Result::Outcome::Sent;
    return result;
}

} // namespace QsoSend
