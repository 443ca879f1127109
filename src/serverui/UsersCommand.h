// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "serverui/MainCursor.h"

#include <functional>

class Dialogs;
class LogSession;
class TFormUsuarios;
class TFormUsuariosClub;

// The main window's command "Usuarios": the user administration of the
// session's server, after the main window's club connections were opened
// afresh.
class UsersCommand
{
public:
    UsersCommand(Dialogs &dialogs, const LogSession &session, MainCursor cursor,
                 std::function<bool()> reopenClubConnections, TFormUsuarios &community, TFormUsuariosClub &club);

    void run();

private:
    Dialogs &mDialogs;
    const LogSession &mSession;
    MainCursor mCursor;
    std::function<bool()> mReopenClubConnections;
    TFormUsuarios &mCommunity;
    TFormUsuariosClub &mClub;
};
