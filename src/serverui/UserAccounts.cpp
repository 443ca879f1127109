// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserAccounts.h"

#include "server/Activaciones.h"
#include "server/DbConnection.h"

namespace UserAccounts {

// Reads and changes user accounts on one server. Apart from groupIdOf(), which takes the group
// from the caller's rights, the functions call a stored routine with the caller's values bound
// first. A failed statement gives nullopt, Failed or false, and is kept apart from an account that
// has no row. stateRow() is the shared read: stateOf() derives the state from it, and apply()
// checks its own change with it.
std::optional<int> groupIdOf(DbConnection &db, const ServerCaller &caller)
{
    const std::optional<Activaciones::Rights> rights = Activaciones::rights(db, caller);
    if (!rights)
        return std::nullopt;
    return rights->groupId;
}

std::optional<std::vector<User>> list(DbConnection &db, const ServerCaller &caller)
{
    // Only the columns the list shows: the password digests stay on the server.
    auto query = db.exec(QStringLiteral("CALL qd_user_list(?, ?, ?)"), caller.values());
    if (!query)
        return std::nullopt;
    std::vector<User> users;
    while (query->next())
        users.push_back({query->value(0).toString(), query->value(1).toString()});
    return users;
}

namespace {

// permlog and block of one account; no row when there is none.
std::optional<DbResult> stateRow(DbConnection &db, const ServerCaller &caller, const QString &username)
{
    QVariantList values = caller.values();
    values << DbConnection::text(username);
    return db.exec(QStringLiteral("CALL qd_user_state(?, ?, ?, ?)"), values);
}

} // namespace

std::optional<UserAdminRules::State> stateOf(DbConnection &db, const ServerCaller &caller, ServerId server,
                                             const QString &username)
{
    auto query = stateRow(db, caller, username);
    if (!query)
        return std::nullopt;
    if (!query->next())
        return UserAdminRules::State::None;
    return UserAdminRules::stateOf(server, query->value(0).toString(), query->value(1).toString());
}

Outcome apply(DbConnection &db, const ServerCaller &caller, ServerId server, UserAdminRules::Action action,
              const QString &username)
{
    const UserAdminRules::ActionPlan plan = UserAdminRules::plan(server, action);
    QVariantList values = caller.values();
    values << DbConnection::text(username) << plan.state;
    if (!db.exec(QStringLiteral("CALL qd_set_user_state(?, ?, ?, ?, ?)"), values))
        return Outcome::Failed;
    // A statement that ran does not prove that the account changed, so the row is read again and
    // compared.
    auto readBack = stateRow(db, caller, username);
    if (!readBack)
        return Outcome::Failed;
    // verifyColumn is 0 for permlog and 1 for block. Isolating expects "1" in column 1, so a block
    // still at "0" gives NotVerified. An account without a row leaves a null string, which matches
    // no action's expected value.
    const QString value = readBack->next() ? readBack->value(plan.verifyColumn).toString() : QString();
    return value == plan.expected ? Outcome::Done : Outcome::NotVerified;
}

bool remove(DbConnection &db, const ServerCaller &caller, const QString &id)
{
    QVariantList values = caller.values();
    values << DbConnection::text(id);
    // True means that the statement ran, not that a row with this id existed.
    return db.exec(QStringLiteral("CALL qd_delete_user(?, ?, ?, ?)"), values).has_value();
}

} // namespace UserAccounts
