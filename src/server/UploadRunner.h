// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/Upload.h"

#include <QObject>

#include <chrono>

class QThread;

// What an upload shows, carried out on the window's thread.
class UploadView
{
public:
    virtual ~UploadView() = default;
    virtual void uploadProgress(int percent) = 0;
    virtual void uploadMessage(const ServerMessage &message) = 0;
    virtual void closeUploadProgress() = 0;
    // The session shows the link as down ("NO").
    virtual bool uploadLinkDown() const = 0;
};

// Runs uploads one at a time, each on a thread of its own with a snapshot
// of the log. The worker waits for each progress step, message and closing
// to be carried out on the window's thread before it goes on. A second
// upload waits for the first to end, so two uploads never interleave.
class UploadRunner : public QObject
{
    Q_OBJECT
public:
    explicit UploadRunner(UploadView &view, QObject *parent = nullptr);
    ~UploadRunner() override;

    // Starts the upload and returns at once (after the running one ended).
    void start(Upload::Snapshot snapshot, const ServerConfig &config);
    bool isRunning() const;
    // Serves the worker's calls until the running upload has ended; user
    // input waits meanwhile.
    void waitForFinished();

    // The pause with 100 % shown before the window closes.
    void setFinishPause(std::chrono::milliseconds pause) { mFinishPause = pause; }

signals:
    void finished(Upload::End end);

private:
    UploadView &mView;
    QThread *mThread = nullptr;
    std::chrono::milliseconds mFinishPause{2000};
};
