// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserAccounts.h"

#include "server/DbConnection.h"

namespace UserAccounts {

std::optional<int> groupIdOf(DbConnection &db, ServerId server, const QString &username)
{
        const auto id = db.scalar(UserAdminRules::userIdStatement(server), {DbConnection::text(username)});
    if (!id)
        return std::nullopt;
    if (!id->isValid() || id->isNull())
        return 0;
    const auto group = db.scalar(UserAdminRules::groupIdStatement(server), {*id});
    if (!group)
        return std::nullopt;
    return group->isValid() ? group->toInt() : 0;
}

std::optional<std::vector<User>> list(DbConnection &db, ServerId server)
{
    auto query = db.exec(UserAdminRules::userListStatement(server));
    if (!query)
        return std::nullopt;
    std::vector<User> users;
    while (query->next())
        users.push_back({query->value(0).toString(), query->value(1).toString()});
    return users;
}

std::optional<UserAdminRules::State> stateOf(DbConnection &db, ServerId server, const QString &username)
{
        auto query = db.exec(UserAdminRules::stateStatement(server), {DbConnection::text(username)});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return UserAdminRules::State::None;
    return UserAdminRules::stateOf(server, query->value(0).toString(), query->value(1).toString());
}

Outcome apply(DbConnection &db, ServerId server, UserAdminRules::Action action, const QString &username)
{
    const UserAdminRules::ActionPlan plan = UserAdminRules::plan(server, action);
    QVariantList values;
    for (const QString &value : plan.values)
        values << value;
    values << DbConnection::text(username);
    if (!db.exec(plan.update, values))
        return Outcome::Failed;
    const auto readBack = db.scalar(plan.verifyStatement, {DbConnection::text(username)});
    if (!readBack)
        return Outcome::Failed;
    return readBack->toString() == plan.expected ? Outcome::Done : Outcome::NotVerified;
}

bool remove(DbConnection &db, ServerId server, const QString &id)
{
    return db.exec(UserAdminRules::deleteStatement(server), {DbConnection::text(id)}).has_value();
}

} // namespace UserAccounts
