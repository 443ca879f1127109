// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <array>
#include <cstddef>

class LogSession;

// Whether each command of the main window's menu, and each of its buttons
// that is ever switched off, is enabled and shown. The states follow from
// the session and from the few facts of the window below alone: commands
// never switch each other on or off.
namespace CommandStates {
Q_NAMESPACE

enum class Command {
    // "Archivo"
    Nuevo,
    Abrir,
    Unir,
    Guardar,
    GuardarComo,
    ExportarImportar, // the submenu
    CambiarNombre,
    CambiarActivador,
    ExportarAdif,
    ImportarAdif,
    UnirAdif,
    ExportarCabrillo,
    Imprimir,
    Cerrar,
    // "Tabla"
    OrdenarPor, // the submenu with "Activador", "Prg." and "Qrz"
    // "Servidor"
    Conectar,
    Desconectar,
    AnunciarActivacion,
    EnviarTabla,
    BorrarTabla,
    ImportarLog,
    Usuarios,
    // "Ayuda"
    TablaDivisiones,
    TablaFrecuencias,
    Ayuda,
    About,
    // Buttons of the entry group
    ButtonAgregar,
    ButtonInicio,
    ButtonFin,
    Count
};
Q_ENUM_NS(Command)
constexpr std::size_t commandCount = std::size_t(Command::Count);

// What the rule of a state asks.
enum class Rule {
    Always,
    Never,
    LogActive,      // the window holds a log to work on
    HasQsos,        // the table holds at least one QSO
    SessionOpen,
    NoSession,
    Announce,       // a session is open and the log has a name and a creator
    Administrator,  // a session of an administrator is open
    CommunityAdministrator,
    MergeFiles,     // no session has ended yet in this run, or an administrator is logged in
};

struct Row {
    Command command;
    Rule enabled;
    Rule visible;
};

// The one table: every command with the rules of its two states.
const std::array<Row, commandCount> &table();

// The facts of the main window that the rules read besides the session.
struct WindowFacts {
    int qsoCount = 0;
};

struct State {
    bool enabled = false;
    bool visible = false;
    bool operator==(const State &) const = default;
};
using States = std::array<State, commandCount>;

bool holds(Rule rule, const LogSession &session, const WindowFacts &facts);
States compute(const LogSession &session, const WindowFacts &facts);

inline const State &of(const States &states, Command command)
{
    return states[std::size_t(command)];
}

} // namespace CommandStates
