// SPDX-License-Identifier: GPL-3.0-or-later
#include "QsoSend.h"

#include "server/Activaciones.h"
#include "server/DbConnection.h"
#include "server/Permissions.h"

#include <memory>

namespace QsoSend {

Result run(const Request &r, const ServerConfig &config)
{
    Result result;
    result.seq = r.seq;
    if (!r.sessionOpen)
        return result;

    std::unique_ptr<DbConnection> conn;
    const auto connect = [&](ServerId id) -> DbConnection * {
        conn = std::make_unique<DbConnection>(config.of(id), id == ServerId::Club ? QStringLiteral("send.club")
                                                                                   : QStringLiteral("send.community"));
        if (!conn->open()) {
            result.errorText = conn->errorText();
            result.linkReason = true;
            result.message = ServerTexts::linkFailureFor(*conn);
            return nullptr;
        }
        return conn.get();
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
    if (plan.targets.empty()) {
        result.outcome = Result::Outcome::Nothing;
        return result;
    }
    // One call writes the QSO to every server of the plan, in one
    // transaction of the server's: all or none. The server checks the
    // rights again and that the log name records no other creator.
    const Activaciones::SendAnswer sent =
        Activaciones::sendQso(*db, r.caller, r.creator, plan.targets, r.again, r.row);
    switch (sent.outcome) {
    case Activaciones::Send::Done:
        break;
    case Activaciones::Send::Taken:
        result.outcome = Result::Outcome::Refused;
        result.message = ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameTaken());
        return result;
    case Activaciones::Send::TooLong:
        result.outcome = Result::Outcome::Refused;
        result.message = ServerTexts::qsoTooLong(sent.field);
        return result;
    case Activaciones::Send::Forbidden:
        result.outcome = Result::Outcome::Refused;
        result.message = ServerTexts::error(ServerTexts::permissionCaption(), ServerTexts::notAllowedLog());
        return result;
    case Activaciones::Send::Failed:
        noteFailure(*db);
        return failed(false);
    }
    result.written = plan.targets;
    result.outcome = Result::Outcome::Sent;
    return result;
}

} // namespace QsoSend
