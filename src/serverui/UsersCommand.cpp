// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsersCommand.h"

#include "model/Dialogs.h"
#include "model/LogSession.h"
#include "serverui/UserAdminWindow.h"

// Opens the user administration window of the server the session is on. run() first has the club
// connections reopened through the function it was given, and hands over to one of the two windows
// only if that worked. Both windows are held by reference and must outlive this object.
UsersCommand::UsersCommand(Dialogs &dialogs, const LogSession &session, MainCursor cursor,
                           std::function<bool()> reopenClubConnections, TFormUsuarios &community,
                           TFormUsuariosClub &club)
    : mDialogs(dialogs)
    , mSession(session)
    , mCursor(cursor)
    , mReopenClubConnections(std::move(reopenClubConnections))
    , mCommunity(community)
    , mClub(club)
{
}

void UsersCommand::run()
{
    mCursor.busy();
    // Both club connections of the main window are opened afresh in either
    // session, so an unreachable club server stops the command.
    if (!mReopenClubConnections()) {
        // A session that reads "NO" stops here too, but without a message.
        if (mSession.connected() != QLatin1String("NO")) {
            mDialogs.inform(mCursor.window, QStringLiteral("Error de conexión"),
                            QStringLiteral("No se puede conectar con el servidor. Compruebe su conexión a Internet o "
                                           "inténtelo de nuevo más tarde."),
                            Dialogs::Icon::Error);
        }
        mCursor.normal();
        return;
    }
    if (mSession.sessionServerId() == ServerId::Community)
        mCommunity.runCommand();
    else
        mClub.runCommand();
    // Reached after the modal window has closed.
    mCursor.normal();
}
