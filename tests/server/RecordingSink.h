// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/DbConnection.h"
#include "server/Upload.h"

#include <QList>

#include <functional>
#include <map>

// Records what an upload shows, in order, and lets a test act when a given
// progress value is shown (for the nth time).
class RecordingSink : public Upload::Sink
{
public:
    QList<int> progressShown;
    QList<ServerMessage> messages;
    int closes = 0;
    bool down = false;
    std::map<ServerId, DbConnection *> connections;
    std::function<void(int percent, int nth)> onProgress;
    std::function<void(Upload::Sink::Step)> onStep;

    void progress(int percent) override
    {
        progressShown << percent;
        if (onProgress)
            onProgress(percent, int(progressShown.count(percent)));
    }
    void message(const ServerMessage &m) override { messages << m; }
    void closeProgress() override { ++closes; }
    bool linkDown() override { return down; }
    void opened(ServerId id, DbConnection &db) override { connections[id] = &db; }
    void before(Step step) override
    {
        if (onStep)
            onStep(step);
    }
};
