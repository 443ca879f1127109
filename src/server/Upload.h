// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"
#include "server/ServerCaller.h"
#include "server/ServerMessages.h"
#include "server/ServerSettings.h"

#include <QString>

#include <vector>

class DbConnection;

// The whole-log upload: the log is deleted on a server and its rows are
// inserted again. Each server's delete and inserts form one branch of a
// two-phase (XA) transaction: every server is prepared before any commits,
// so a failure anywhere before that leaves each server with exactly what it
// held before. A prepared branch whose commit or rollback could not be
// carried out is remembered and settled later (settleUnfinished).
namespace Upload {

// What an upload works on, copied when it starts: later edits of the log,
// a cleared table or a closed session do not reach it.
struct Snapshot {
    LogCells rows;  // the deletes and the checks use their own log names
    QString logNameField; // the log name field
    QString logName;      // the shown log name
    QString creator;      // the shown creator, stored as CREADO
    ServerId sessionServer = ServerId::Community;
    QString sessionUser;
    bool admin = false;   // group 8: the administrator's worker
    ServerCaller caller;  // who acts, for the servers' own checks
};

// Where an upload reports. Every call is made before the upload goes on.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void progress(int percent) = 0;
    virtual void message(const ServerMessage &message) = 0;
    virtual void closeProgress() = 0;
    // Whether the session shows the link as down at this moment.
    virtual bool linkDown() = 0;
    // A connection of the upload has been opened (tests watch it).
    virtual void opened(ServerId, DbConnection &) {}
    // The two-phase commit is about to prepare or commit the branch of a
    // server (tests break the link here).
    enum class Step { Prepare, Commit };
    virtual void before(Step, ServerId) {}
};

enum class End {
    Finish,  // every server holds the log: the caller shows 100 %, waits
             // and closes the progress window
    Stopped, // refused or failed with a message; the window is closed
};

// Runs the administrator's or the user's upload on the calling thread with
// connections of its own.
End run(const Snapshot &snapshot, const ServerConfig &config, Sink &sink);

// A prepared branch that still waits for its commit or rollback, because
// the link to its server broke at that moment. The server keeps a prepared
// branch (and its locks) across a lost link and a restart until told.
struct Unfinished {
    ServerId server;
    QString xid;
    bool commit = false;
    bool operator==(const Unfinished &) const = default;
};
// Branches of this process's uploads not yet settled.
std::vector<Unfinished> unfinished();
// Commits or rolls back every unfinished branch that its server can be told
// about now; the others stay for the next call. Any thread.
void settleUnfinished(const ServerConfig &config);

} // namespace Upload
