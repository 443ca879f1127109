// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "KuxFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Writes the log's file on a thread of its own, so that the window takes the
// next QSO while the file of a large log is written. A save hands over a
// snapshot and returns at once; changes that come while a write runs are
// written together by the next one (at most one write waits). Each write is
// the crash-safe one of KuxFile: the file on disk is always a whole log, the
// old one or the new.
class LogWriter : public QObject
{
    Q_OBJECT
public:
    using Write = std::function<KuxWriteResult(const QString &path, const KuxSnapshot &snapshot)>;

    explicit LogWriter(QObject *parent = nullptr);
    // write stands in for KuxFile::save (tests make it fail or wait).
    explicit LogWriter(Write write, QObject *parent = nullptr);
    // Writes what was handed over before it ends.
    ~LogWriter() override;

    // Hands snapshot over to be written to path; a snapshot still waiting
    // is replaced by it. A failure of this write is told by failed() when
    // tellFailure is set (the caller that waits with finish() tells it
    // itself).
    void submit(const QString &path, KuxSnapshot snapshot, bool tellFailure = true);
    // Waits until everything handed over is written; the result of the last
    // write (ok when nothing was written since the last finish).
    KuxWriteResult finish();
    // Nothing is being written or waits.
    bool idle() const;
    // The latest write that ended failed, and nothing handed over since
    // waits to be written.
    bool lastWriteFailed() const;

    struct Figures {
        int writes = 0;
        // The longest time a change handed over waited until a write that
        // held it had ended.
        qint64 longestInMemoryMs = 0;
    };
    Figures figures() const;

signals:
    // A write ended with an error; delivered on the thread that owns the
    // writer.
    void failed(const QString &path, const QString &error);

private:
    struct Job {
        QString path;
        KuxSnapshot snapshot;
        qint64 askedAtMs = 0;
        bool tellFailure = true;
    };
    void run();

    Write mWrite;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mEnded;
    std::optional<Job> mWaiting;
    bool mWriting = false;
    bool mStop = false;
    std::optional<KuxWriteResult> mLast;
    bool mLastFailed = false;
    Figures mFigures;
    QElapsedTimer mClock;
    std::thread mThread;
};
