// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandStates.h"

#include "LogSession.h"

namespace CommandStates {

const std::array<Row, commandCount> &table()
{
    using C = Command;
    using R = Rule;
    static const std::array<Row, commandCount> rows = {{
        {C::Nuevo, R::Always, R::Always},
        {C::Abrir, R::Always, R::Always},
        {C::Unir, R::MergeFiles, R::MergeFiles},
        // Run by the program after every add; never shown in the menu.
        {C::Guardar, R::Always, R::Never},
        {C::GuardarComo, R::LogActive, R::Always},
        {C::ExportarImportar, R::Always, R::Always},
        {C::CambiarNombre, R::CommunityAdministrator, R::CommunityAdministrator},
        {C::CambiarActivador, R::CommunityAdministrator, R::CommunityAdministrator},
        {C::ExportarAdif, R::Always, R::Always},
        {C::ImportarAdif, R::Always, R::Always},
        {C::UnirAdif, R::Always, R::Always},
        {C::ExportarCabrillo, R::Always, R::Always},
        {C::Imprimir, R::Always, R::Always},
        {C::Cerrar, R::Always, R::Always},
        {C::OrdenarPor, R::LogActive, R::Always},
        {C::Conectar, R::NoSession, R::Always},
        {C::Desconectar, R::SessionOpen, R::Always},
        {C::AnunciarActivacion, R::Announce, R::Always},
        {C::EnviarTabla, R::SessionOpen, R::Always},
        {C::BorrarTabla, R::SessionOpen, R::Always},
        {C::ImportarLog, R::SessionOpen, R::Always},
        {C::Usuarios, R::Administrator, R::Administrator},
        {C::TablaDivisiones, R::Always, R::Always},
        {C::TablaFrecuencias, R::Always, R::Always},
        {C::Ayuda, R::Always, R::Always},
        {C::About, R::Always, R::Always},
        {C::ButtonAgregar, R::LogActive, R::Always},
        // The first-row button loads row 1 into the fields: without a QSO
        // that would be the entry row, which empties the log's identity.
        {C::ButtonInicio, R::HasQsos, R::Always},
        {C::ButtonFin, R::HasQsos, R::Always},
    }};
    return rows;
}

bool holds(Rule rule, const LogSession &session, const WindowFacts &facts)
{
    const bool administrator = session.sessionOpen() && session.isAdministrator();
    switch (rule) {
    case Rule::Always:
        return true;
    case Rule::Never:
        return false;
    case Rule::LogActive:
        return session.logActive();
    case Rule::HasQsos:
        return facts.qsoCount > 0;
    case Rule::SessionOpen:
        return session.sessionOpen();
    case Rule::NoSession:
        return !session.sessionOpen();
    case Rule::Announce:
        // Switched by the login, its end and the log shown, never by the
        // monitor's probe: a probe that fails once leaves it as it was.
        return session.sessionOpen() && session.hasLogIdentity();
    case Rule::Administrator:
        return administrator;
    case Rule::CommunityAdministrator:
        return administrator && session.onCommunityServer();
    case Rule::MergeFiles:
        return !session.sessionEndedOnce() || administrator;
    }
    return false;
}

States compute(const LogSession &session, const WindowFacts &facts)
{
    States states;
    for (const Row &row : table())
        states[std::size_t(row.command)] = {holds(row.enabled, session, facts), holds(row.visible, session, facts)};
    return states;
}

} // namespace CommandStates
