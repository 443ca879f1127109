// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserAdminRules.h"

namespace UserAdminRules {

// Maps the stored permlog and block values to the state shown, and an action to the values written
// and then read back. What differs between the servers is held in layout(); stateOf() and plan()
// both take the active permlog from it, so that an activation written by one is recognised by the
// other.
const Layout &layout(ServerId server)
{
    static const Layout community{QStringLiteral("4"), QStringLiteral("Indicativo"), 80, 55};
    static const Layout club{QStringLiteral("0"), QStringLiteral("INDICATIVO"), 90, 45};
    return server == ServerId::Community ? community : club;
}

State stateOf(ServerId server, const QString &permlog, const QString &block)
{
    // block is tested first and outweighs permlog: on the community server permlog "4" means
    // Activado with block "0", but Aislado with block "1".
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
    switch (action) {
    case Action::Activado:
    case Action::Bloqueado: {
        const QString permlog = action == Action::Activado ? layout(server).activePermlog : QStringLiteral("2");
        // The number is the column to read back: 0 for permlog here, 1 for block when isolating.
        return {action == Action::Activado ? QStringLiteral("ACTIVADO") : QStringLiteral("BLOQUEADO"), 0, permlog,
                QStringLiteral("Error")};
    }
    case Action::Aislado:
        return {QStringLiteral("AISLADO"), 1, QStringLiteral("1"), QStringLiteral("Quirvo+Dex")};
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

int lastPrefixMatch(const QStringList &usernames, const QString &text)
{
    // Every name starts with an empty text, so without this the last user would match.
    if (text.isEmpty())
        return -1;
    // Searching from the end makes the last match win: "ea1" in {"EA1", "EA10", "EB2"} gives 1,
    // not 0.
    for (int i = int(usernames.size()) - 1; i >= 0; --i) {
        if (usernames.at(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace UserAdminRules
