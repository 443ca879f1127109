// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerCaller.h"
#include "server/ServerMessages.h"
#include "server/ServerSettings.h"

#include <QString>

// "Borrar Tabla": removes the shown log from both servers. An administrator
// may remove any log, another user only one that the community server
// records as his.
namespace LogDelete {

struct Request {
    QString logName;   // the shown log name
    QString firstCell; // the log name cell of the first QSO; empty without QSOs
    QString sessionUser;
    bool admin = false;
    ServerCaller caller; // who acts, for the servers' own checks
};

class Sink
{
public:
    virtual ~Sink() = default;
    virtual void message(const ServerMessage &message) = 0;
    // Shows the progress window and asks; true for Yes.
    virtual bool ask(const QString &question) = 0;
    virtual void closeProgress() = 0;
    virtual bool linkDown() = 0;
};

enum class End { Refused, Declined, Deleted, Failed };

// Both deletes run in transactions that commit only once both servers have
// deleted, so a failure leaves the log on both servers; it is reported and
// the progress window closed.
End run(const Request &request, const ServerConfig &config, Sink &sink);

} // namespace LogDelete
