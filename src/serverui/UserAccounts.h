// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerCaller.h"
#include "server/ServerSettings.h"
#include "serverui/UserAdminRules.h"

#include <QString>

#include <optional>
#include <vector>

class DbConnection;

// User administration on one server, through its routines: each checks on
// the server that the caller is an administrator of that server. Every
// value is bound; nothing on failure, with the connection's errorText().
namespace UserAccounts {

// The caller's group on the server of his session: the first `group_id`
// of his account; 0 when he is in none.
std::optional<int> groupIdOf(DbConnection &db, const ServerCaller &caller);

struct User {
    QString username;
    QString id;
};
std::optional<std::vector<User>> list(DbConnection &db, const ServerCaller &caller);

// The state the window shows for the user named username; None when the
// server holds no such user.
std::optional<UserAdminRules::State> stateOf(DbConnection &db, const ServerCaller &caller, ServerId server,
                                             const QString &username);

enum class Outcome {
    Done,        // the change reads back as made
    NotVerified, // the statements ran, the value read back differs
    Failed,      // a statement or the reading back failed
};
Outcome apply(DbConnection &db, const ServerCaller &caller, ServerId server, UserAdminRules::Action action,
              const QString &username);

// Deletes the user's row by `id`; his rows in the user-group map stay.
bool remove(DbConnection &db, const ServerCaller &caller, const QString &id);

} // namespace UserAccounts
