// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"
#include "server/ServerCaller.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DbConnection;

// The server's routines on its table of QSOs. The program's account touches
// no table itself: each routine is told who acts (ServerCaller) and checks
// on the server that he may. Every value is bound.
namespace Activaciones {

// Rows per call of a whole-log upload: few calls over a slow link (each
// call has its checks and its JSON to read), each a few hundred kilobytes.
constexpr int kRowsPerStatement = 2000;
// And at most this many bytes of JSON a call, whatever the rows hold: below
// the packet the smallest server setting in use takes (1 MiB).
constexpr qsizetype kBytesPerCall = 960 * 1024;

// The acting user's group and upload right, as his server records them.
// Nothing when the call fails, his password included.
struct Rights {
    int groupId = 0;
    QString permlog;
};
std::optional<Rights> rights(DbConnection &db, const ServerCaller &caller);

// What the server holds under a log name: the stored name of its first row
// and that row's creator. A value whose read fails is empty.
struct Existing {
    QString name;
    QString creator;
    bool bothRead = false;
};
Existing lookUp(DbConnection &db, const ServerCaller &caller, const QString &name);

// How a write ended: done, refused because the log name records another
// creator (nothing written), or failed (the connection's errorText(); a
// refusal of the server's rules is a failure too).
enum class Write { Done, Taken, Failed };

// A whole-log upload, first step, once per log name of its rows: the rows
// of the name are deleted. Inside the upload's transaction, the name's rows
// stay locked until it ends.
Write replaceLog(DbConnection &db, const ServerCaller &caller, const QString &creator, const QString &name);

// A whole-log upload, second step: the rows inserted with creator as
// CREADO, rowsPerStatement to a call (fewer when they pass kBytesPerCall);
// afterBatch runs after each call.
Write insertRows(DbConnection &db, const ServerCaller &caller, const LogCells &rows,
                 const QString &creator, int rowsPerStatement = kRowsPerStatement,
                 const std::function<void()> &afterBatch = {});

// One new QSO of the log of creator. With write false only the checks run.
// Already: again was asked and the server holds the QSO (same log name,
// PRG, QRZ, date and time), so nothing was written.
enum class Send { Done, Taken, Already, Failed };
Send sendQso(DbConnection &db, const ServerCaller &caller, const QString &creator, bool write, bool again,
             const LogTable::Row &row);

// "Borrar Tabla" on this server, inside the caller's transaction.
Write deleteLog(DbConnection &db, const ServerCaller &caller, const QString &name);


// The log names of rows, each once, in the order they first appear.
QStringList logNames(const LogCells &rows);

} // namespace Activaciones
