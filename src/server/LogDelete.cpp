// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogDelete.h"

#include "server/Activaciones.h"
#include "server/DbConnection.h"

namespace LogDelete {

End run(const Request &r, const ServerConfig &config, Sink &sink)
{
    if (r.logName == QLatin1String("NOMBRE LOG")) {
        sink.message(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nothingToDeleteNoLog()));
        return End::Refused;
    }

    // The creator as the community server records it.
    Activaciones::Existing stored;
    {
        DbConnection community(config.community, QStringLiteral("delete.lookup"));
        if (community.open())
            stored = Activaciones::lookUp(community, r.caller, r.logName);
        // Reported whatever the monitor shows: the user must know why the
        // delete may be refused.
        if (!stored.bothRead)
            sink.message(ServerTexts::linkFailureFor(community));
    }

    if (r.firstCell.isEmpty()) {
        sink.message(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nothingToDelete()));
        return End::Refused;
    }
    if (!r.admin && stored.creator != r.sessionUser) {
        sink.message(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::deleteNotAllowed()));
        return End::Refused;
    }
    if (!sink.ask(r.admin ? ServerTexts::askDeleteAdmin() : ServerTexts::askDeleteOwner())) {
        sink.closeProgress();
        return End::Declined;
    }

    DbConnection club(config.club, QStringLiteral("delete.club"));
    DbConnection community(config.community, QStringLiteral("delete.community"));
    // Any row of the name that records another creator, on either server,
    // keeps another user from deleting the log; the rows stay locked from
    // the check to the commit, which comes only once both servers deleted.
    bool taken = false;
    DbConnection *failedOn = nullptr;
    for (DbConnection *db : {&club, &community}) {
        // The delete runs on the window's thread: rows locked by someone
        // else's upload are waited for a few seconds, not the server's 50.
        if (!db->open() || !db->exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 5")) || !db->begin()) {
            failedOn = db;
            break;
        }
        // The server deletes only what the acting user may: another user's
        // log, or one of which a row records someone else, is refused.
        const Activaciones::Write w = Activaciones::deleteLog(*db, r.caller, r.logName);
        if (w == Activaciones::Write::Failed) {
            failedOn = db;
            break;
        }
        if (w == Activaciones::Write::Taken) {
            taken = true;
            break;
        }
    }
    if (!failedOn && !taken) {
        if (!club.commit())
            failedOn = &club;
        else if (!community.commit())
            failedOn = &community;
    }
    if (failedOn || taken) {
        club.rollback();
        community.rollback();
        sink.message(taken ? ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::deleteNotAllowed())
                           : ServerTexts::linkFailureFor(*failedOn));
        sink.closeProgress();
        return taken ? End::Refused : End::Failed;
    }
    sink.closeProgress();
    return End::Deleted;
}

} // namespace LogDelete
