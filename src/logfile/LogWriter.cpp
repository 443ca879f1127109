// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogWriter.h"

#include <algorithm>

LogWriter::LogWriter(QObject *parent)
    : LogWriter([](const QString &path, const KuxSnapshot &snapshot) { return KuxFile::save(path, snapshot); },
                parent)
{
}

LogWriter::LogWriter(Write write, QObject *parent)
    : QObject(parent)
    , mWrite(std::move(write))
{
    mClock.start();
    mThread = std::thread([this] { run(); });
}

LogWriter::~LogWriter()
{
    {
        std::unique_lock lock(mMutex);
        mEnded.wait(lock, [this] { return !mWriting && !mWaiting; });
        mStop = true;
    }
    mWake.notify_all();
    mThread.join();
}

void LogWriter::submit(const QString &path, KuxSnapshot snapshot, bool tellFailure)
{
    {
        std::unique_lock lock(mMutex);
        // A write waiting for another file is never dropped: it goes first.
        mEnded.wait(lock, [&] { return !mWaiting || mWaiting->path == path; });
        qint64 askedAt = mClock.elapsed();
        // A change already waiting has waited since it was handed over.
        if (mWaiting && mWaiting->path == path)
            askedAt = std::min(askedAt, mWaiting->askedAtMs);
        mWaiting = Job{path, std::move(snapshot), askedAt, tellFailure};
    }
    mWake.notify_one();
}

KuxWriteResult LogWriter::finish()
{
    std::unique_lock lock(mMutex);
    mEnded.wait(lock, [this] { return !mWriting && !mWaiting; });
    KuxWriteResult result = mLast.value_or(KuxWriteResult{true, {}});
    mLast.reset();
    return result;
}

bool LogWriter::idle() const
{
    std::lock_guard lock(mMutex);
    return !mWriting && !mWaiting;
}

bool LogWriter::lastWriteFailed() const
{
    std::lock_guard lock(mMutex);
    return mLastFailed && !mWaiting;
}

LogWriter::Figures LogWriter::figures() const
{
    std::lock_guard lock(mMutex);
    return mFigures;
}

void LogWriter::run()
{
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStop || mWaiting; });
        if (!mWaiting)
            return;
        Job job = std::move(*mWaiting);
        mWaiting.reset();
        mWriting = true;
        lock.unlock();

        // A sort leaves the rows' cells scattered; laid out in their order
        // (here, on the copy) they go out front to back.
        job.snapshot.qsos.layOut();
        const KuxWriteResult result = mWrite(job.path, job.snapshot);
        // The snapshot's cells go before the window may change the table's
        // again, so that a change after this write copies nothing.
        job.snapshot = KuxSnapshot{};

        lock.lock();
        mWriting = false;
        mLast = result;
        mLastFailed = !result.ok;
        ++mFigures.writes;
        mFigures.longestInMemoryMs = std::max(mFigures.longestInMemoryMs, mClock.elapsed() - job.askedAtMs);
        if (!result.ok && job.tellFailure) {
            const QString path = job.path;
            const QString error = result.error;
            QMetaObject::invokeMethod(this, [this, path, error] { emit failed(path, error); }, Qt::QueuedConnection);
        }
        mEnded.notify_all();
    }
}
