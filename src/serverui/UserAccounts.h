// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerSettings.h"
#include "serverui/UserAdminRules.h"

#include <QString>

#include <optional>
#include <vector>

class DbConnection;

// The statements of user administration on one server's user tables. Every
// value is bound; nothing on failure, with the connection's errorText().
namespace UserAccounts {

// The group of the user named username: the `id` of his row, then the
// first `group_id` of that id in the user-group map; 0 when either row is
// missing.
std::optional<int> groupIdOf(DbConnection &db, ServerId server, const QString &username);

struct User {
    QString username;
    QString id;
};
std::optional<std::vector<User>> list(DbConnection &db, ServerId server);

// The state the window shows for the user named username; None when the
// server holds no such user.
std::optional<UserAdminRules::State> stateOf(DbConnection &db, ServerId server, const QString &username);

enum class Outcome {
    Done,        // the change reads back as made
    NotVerified, // the statements ran, the value read back differs
    Failed,      // a statement or the reading back failed
};
Outcome apply(DbConnection &db, ServerId server, UserAdminRules::Action action, const QString &username);

// Deletes the user's row by `id`; his rows in the user-group map stay.
bool remove(DbConnection &db, ServerId server, const QString &id);

} // namespace UserAccounts
