// SPDX-License-Identifier: GPL-3.0-or-later
#include "UploadRunner.h"

#include <QEventLoop>
#include <QPointer>
#include <QThread>

namespace {

// The worker's sink: every call runs on the window's thread and is awaited.
class Bridge : public Upload::Sink
{
public:
    Bridge(QObject *context, UploadView &view) : mContext(context), mView(view) {}

    void progress(int percent) override
    {
        call([&] { mView.uploadProgress(percent); });
    }
    void message(const ServerMessage &m) override
    {
        call([&] { mView.uploadMessage(m); });
    }
    void closeProgress() override
    {
        call([&] { mView.closeUploadProgress(); });
    }
    bool linkDown() override
    {
        bool down = false;
        call([&] { down = mView.uploadLinkDown(); });
        return down;
    }

private:
    template<typename F>
    void call(F &&f)
    {
        // Posts the functor to the thread mContext lives in and blocks the worker until it has
        // run, which is why the callers can capture their locals by reference. That thread must be
        // serving events, and calling this from that same thread would deadlock.
        QMetaObject::invokeMethod(mContext, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    QObject *mContext;
    UploadView &mView;
};

} // namespace

UploadRunner::UploadRunner(UploadView &view, QObject *parent) : QObject(parent), mView(view) {}

UploadRunner::~UploadRunner()
{
    // The worker posts its calls to this object and uses mView, so it has to end before either
    // goes away.
    waitForFinished();
}

bool UploadRunner::isRunning() const
{
    return mThread != nullptr;
}

void UploadRunner::start(Upload::Snapshot snapshot, const ServerConfig &config)
{
    waitForFinished();
    const std::chrono::milliseconds pause = mFinishPause;
    // Shared by the worker, which writes it, and the finished handler, which reads it after the
    // thread has ended.
    auto end = std::make_shared<Upload::End>(Upload::End::Stopped);
    mThread = QThread::create([this, snapshot = std::move(snapshot), config, pause, end] {
        Bridge sink(this, mView);
        *end = Upload::run(snapshot, config, sink);
        if (*end == Upload::End::Finish) {
            sink.progress(100);
            // Sleeps on the worker, so the window keeps painting while 100 % is shown.
            QThread::msleep(static_cast<unsigned long>(pause.count()));
            sink.closeProgress();
            sink.progress(0);
        }
    });
    mThread->setObjectName(QStringLiteral("upload"));
    // With this as context the handler runs on the window's thread. It clears mThread before
    // emitting, so a slot sees isRunning() false and may start the next upload.
    connect(mThread, &QThread::finished, this, [this, end] {
        mThread->deleteLater();
        mThread = nullptr;
        emit finished(*end);
    });
    mThread->start();
}

void UploadRunner::waitForFinished()
{
    // Checked again after each loop, since a slot of finished() may have started another upload.
    while (mThread) {
        QEventLoop loop;
        connect(this, &UploadRunner::finished, &loop, &QEventLoop::quit);
        if (!mThread)
            break;
        // Blocking on the thread here would deadlock with a worker waiting in Bridge::call, so
        // events are served instead.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}
