// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogDelete.h"

#include "server/Activaciones.h"
#include "server/DbConnection.h"
#include "server/Permissions.h"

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
    if (!r.admin && (stored.creator.isEmpty() || !Permissions::sameCallSign(stored.creator, r.sessionUser))) {
        sink.message(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::deleteNotAllowed()));
        return End::Refused;
    }
    if (!sink.ask(r.admin ? ServerTexts::askDeleteAdmin() : ServerTexts::askDeleteOwner())) {
        sink.closeProgress();
        return End::Declined;
    }

    // One call deletes the log on both servers, in one transaction of the
    // server's, after checking that the acting user may: another user's
    // log, or one of which a row records someone else, is refused.
    DbConnection db(config.community, QStringLiteral("delete.community"));
    // The delete runs on the window's thread: a log locked by someone
    // else's upload is waited for a few seconds, not the server's 50.
    Activaciones::Write w = Activaciones::Write::Failed;
    if (db.open() && db.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 5")))
        w = Activaciones::deleteLog(db, r.caller, r.logName);
    if (w != Activaciones::Write::Done) {
        const bool taken = w == Activaciones::Write::Taken;
        sink.message(taken ? ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::deleteNotAllowed())
                           : ServerTexts::linkFailureFor(db));
        sink.closeProgress();
        return taken ? End::Refused : End::Failed;
    }
    sink.closeProgress();
    return End::Deleted;
}

} // namespace LogDelete
