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
            stored = Activaciones::lookUp(community, r.logName);
        if (!stored.bothRead && !sink.linkDown())
            sink.message(ServerTexts::linkFailure());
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
    const bool ok = club.open() && club.begin() && Activaciones::deleteLog(club, r.logName)
                    && community.open() && community.begin() && Activaciones::deleteLog(community, r.logName)
                    && club.commit() && community.commit();
    if (!ok) {
        club.rollback();
        community.rollback();
        sink.message(ServerTexts::linkFailure());
        sink.closeProgress();
        return End::Failed;
    }
    sink.closeProgress();
    return End::Deleted;
}

} // namespace LogDelete
