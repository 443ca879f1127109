// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerSettings.h"

#include <QString>
#include <QStringList>

// The rules of user administration, the same for both servers except where
// the servers differ: which `permlog` an active user has, and how the list
// is headed. (Which tables hold the users is the servers' own routines'
// business.)
namespace UserAdminRules {

struct Layout {
    QString activePermlog;   // what "ACTIVADO" writes: "4" or "0"
    QString usernameCaption; // heading of the call sign column
    int usernameWidth = 0;
    int idWidth = 0;
};
const Layout &layout(ServerId server);

// The state a user is shown in; None checks no radio button.
enum class State { None, Activado, Bloqueado, Aislado };

// A `block` other than "0" refuses the login, so the user is shown
// isolated; otherwise `permlog` decides: the active value of the server,
// "2" blocked, anything else (the administrator's "3", a value only the
// other server gives a meaning) checks no button, so the window never shows
// the previous user's state for this one.
State stateOf(ServerId server, const QString &permlog, const QString &block);

// The three actions of the radio buttons.
enum class Action { Activado, Bloqueado, Aislado };

struct ActionPlan {
    // The state as the server's routine names it: it changes `permlog` and
    // `block` together, in one statement.
    QString state;
    int verifyColumn = 0;   // which of `permlog` (0), `block` (1) must read
    QString expected;       // this afterwards
    QString failureCaption; // caption of the message when a statement fails
};
ActionPlan plan(ServerId server, Action action);

// The state an action leaves the user in.
State stateAfter(Action action);

// The group id of an administrator.
inline constexpr int administratorGroup = 8;

// BUSCAR: the index of the last name that begins with text, letter case
// ignored; -1 when none does or text is empty.
int lastPrefixMatch(const QStringList &usernames, const QString &text);

} // namespace UserAdminRules
