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
// inserted again. The rows go up in batches to wait under a token the
// session's server issues; one last call then replaces the log on every
// server the user's rights name, in one transaction of the server's. A
// failure before that call changes nothing; a link lost during it is
// settled by asking the server whether it committed.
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
    // The upload is about to stage a batch of rows or to make its last
    // call (tests break the link here).
    enum class Step { Stage, Commit };
    virtual void before(Step) {}
};

enum class End {
    Finish,  // every server holds the log: the caller shows 100 %, waits
             // and closes the progress window
    Stopped, // refused or failed with a message; the window is closed
};

// Runs the administrator's or the user's upload on the calling thread with
// connections of its own.
End run(const Snapshot &snapshot, const ServerConfig &config, Sink &sink);

} // namespace Upload
