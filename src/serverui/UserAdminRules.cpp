// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserAdminRules.h"

namespace UserAdminRules {

const Layout &layout(ServerId server)
{
    static const Layout community{QStringLiteral("quirvo_users"), QStringLiteral("quirvo_user_usergroup_map"),
                                  QStringLiteral("4"), QStringLiteral("Indicativo"), 80, 55};
    static const Layout club{QStringLiteral("jos_users"), QStringLiteral("jos_user_usergroup_map"),
                             QStringLiteral("0"), QStringLiteral("INDICATIVO"), 90, 45};
    return server == ServerId::Community ? community : club;
}

State stateOf(ServerId server, const QString &permlog, const QString &block)
{
    if (block != QLatin1String("0"))
        return State::Aislado;
    if (permlog == layout(server).activePermlog)
        return State::Activado;
    if (permlog == QLatin1String("2"))
        return State::Bloqueado;
    return State::None;
}

ActionPlan plan(ServerId server, Action action)
{
    const QString table = layout(server).usersTable;
    switch (action) {
    case Action::Activado:
    case Action::Bloqueado: {
        const QString permlog = action == Action::Activado ? layout(server).activePermlog : QStringLiteral("2");
        return {QStringLiteral("UPDATE %1 SET permlog = ?, block = 0 WHERE username = ?").arg(table),
                {permlog},
                QStringLiteral("SELECT permlog FROM %1 WHERE username = ? LIMIT 1").arg(table),
                permlog,
                QStringLiteral("Error")};
    }
    case Action::Aislado:
        return {QStringLiteral("UPDATE %1 SET block = 1 WHERE username = ?").arg(table),
                {},
                QStringLiteral("SELECT block FROM %1 WHERE username = ? LIMIT 1").arg(table),
                QStringLiteral("1"),
                QStringLiteral("Quirvo+Dex")};
    }
    return {};
}

State stateAfter(Action action)
{
    switch (action) {
    case Action::Activado:
        return State::Activado;
    case Action::Bloqueado:
        return State::Bloqueado;
    case Action::Aislado:
        return State::Aislado;
    }
    return State::None;
}

QString userListStatement(ServerId server)
{
    // Only the columns the list shows: the password digests stay on the server.
    return QStringLiteral("SELECT username, id FROM %1").arg(layout(server).usersTable);
}

QString stateStatement(ServerId server)
{
    return QStringLiteral("SELECT permlog, block FROM %1 WHERE username = ? LIMIT 1").arg(layout(server).usersTable);
}

QString deleteStatement(ServerId server)
{
    return QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(layout(server).usersTable);
}

QString userIdStatement(ServerId server)
{
    return QStringLiteral("SELECT id FROM %1 WHERE username = ? LIMIT 1").arg(layout(server).usersTable);
}

QString groupIdStatement(ServerId server)
{
    return QStringLiteral("SELECT group_id FROM %1 WHERE user_id = ? LIMIT 1").arg(layout(server).groupMapTable);
}

int lastPrefixMatch(const QStringList &usernames, const QString &text)
{
    if (text.isEmpty())
        return -1;
    for (int i = int(usernames.size()) - 1; i >= 0; --i) {
        if (usernames.at(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace UserAdminRules
