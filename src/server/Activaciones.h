// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"
#include "server/ServerCaller.h"
#include "server/ServerSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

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

// The servers of a write as the routines name them: "club", "community" or
// "club,community".
QString targetList(const std::vector<ServerId> &servers);

// A whole-log upload in three steps. The rows wait on the server under a
// token it issues to the caller (openUpload, stageRows); one call then
// replaces the logs of their names on every server asked for, in one
// transaction (commitUpload). Nothing of the site changes before that
// call, and a link lost during it is settled by asking (uploadOutcome).
// names: the log names the rows carry (logNames); the server replaces
// those logs and stores no row of another name.
std::optional<QString> openUpload(DbConnection &db, const ServerCaller &caller, const QString &creator,
                                  const QStringList &names);
// The rows, rowsPerStatement to a call (fewer when they pass
// kBytesPerCall); afterBatch runs after each call. Failed also when the
// token is no longer the caller's open one.
Write stageRows(DbConnection &db, const ServerCaller &caller, const QString &token, const LogCells &rows,
                int rowsPerStatement = kRowsPerStatement, const std::function<void()> &afterBatch = {});
struct Commit {
    enum class Outcome {
        Done,
        Taken,     // a name records another creator: nothing changed
        Forbidden, // the user's rights no longer allow a server asked for
        Expired,   // the token is no longer the caller's open one
        Failed,    // the call failed: ask uploadOutcome
    };
    Outcome outcome = Outcome::Failed;
    // QSOs the servers' columns could not take, left out, and the first of
    // them as "PRG: column".
    qint64 refused = 0;
    QString firstRefused;
};
// beforeCall runs once the call is prepared, right before it goes out.
Commit commitUpload(DbConnection &db, const ServerCaller &caller, const QString &token,
                    const std::vector<ServerId> &targets, const std::function<void()> &beforeCall = {});
// How an upload whose last call lost its link ended. Asking settles it:
// one not committed by then never will be.
enum class Settled { Committed, NotCommitted, Unknown };
Settled uploadOutcome(DbConnection &db, const ServerCaller &caller, const QString &token);

// One new QSO of the log of creator, written in one call to every server
// of targets. Already is not an outcome of its own: with again, a server
// that holds the QSO (same log name, PRG, QRZ, date and time) is counted as
// written and not given it twice.
enum class Send {
    Done,
    Taken,     // the log name records another creator
    TooLong,   // a value is wider than a server's column: field names it
    Forbidden, // the user's rights do not allow a server asked for
    Failed,
};
struct SendAnswer {
    Send outcome = Send::Failed;
    QString field;
};
SendAnswer sendQso(DbConnection &db, const ServerCaller &caller, const QString &creator,
                   const std::vector<ServerId> &targets, bool again, const LogTable::Row &row);

// "Borrar Tabla": the log deleted on both servers in one call.
Write deleteLog(DbConnection &db, const ServerCaller &caller, const QString &name);


// The log names of rows, each once, in the order they first appear.
QStringList logNames(const LogCells &rows);

} // namespace Activaciones
