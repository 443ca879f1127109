#pragma once

#include "model/LogTable.h"
#include "server/ServerMessages.h"
#include "server/ServerSettings.h"

#include <QString>

#include <vector>

class DbConnection;

// The whole-log upload: the log is deleted on a server and its rows are
// inserted again. Each server's delete and inserts form one transaction,
// and no server commits before every server has its rows, so a failure
// anywhere leaves each server with exactly what it held before.
namespace Upload {

// What an upload works on, copied when it starts: later edits of the log,
// a cleared table or a closed session do not reach it.
struct Snapshot {
    LogTable::Rows rows;
    QString logNameField; // the log name field: the deletes use it
    QString logName;      // the shown log name
    QString creator;      // the shown creator, stored as CREADO
    QString sessionServer;
    QString sessionUser;
    bool admin = false;   // group 8: the administrator's worker
};

// Where an upload reports. Every call is made before the upload goes on.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void progress(int percent) = 0;
    virtual void message(const ServerMessage &message) = 0;
    virtual void closeProgress() = 0;
    // Whether the session shows the link as down at this moment: failures
    // are then not reported.
    virtual bool linkDown() = 0;
    // A connection of the upload has been opened (tests watch it).
    virtual void opened(ServerId, DbConnection &) {}
};

enum class End {
    Finish,  // the caller shows 100 %, waits and closes the progress window
    Stopped, // refused or failed with a message; the window is closed
};

// Runs the administrator's or the user's upload on the calling thread with
// connections of its own.
End run(const Snapshot &snapshot, const ServerConfig &config, Sink &sink);

} // namespace Upload
