// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerLink.h"

#include "server/DbConnection.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// Moves the blocking server work off the window's thread: sends, resends and probes are packed
// into lambdas and queued on a worker object living in a thread of its own, and late or
// unsolicited answers come back as signals emitted from this object's thread. One thread runs the
// queue, so calls take effect in the order they were made, and the worker's config, held flag and
// monitor connections need no lock. A send that fails on the link sets held, which defers later
// sends until resend() clears it.
class ServerLink::Worker : public QObject
{
public:
    ServerConfig config;
    // A send failed on the link: later sends wait for a resend.
    bool held = false;
    std::unique_ptr<DbConnection> monitorClub;
    std::unique_ptr<DbConnection> monitorCommunity;

    // Builds the connection on first use from the config of that moment. setConfig() drops both,
    // so the next probe picks up new settings.
    DbConnection &monitor(bool club)
    {
        std::unique_ptr<DbConnection> &c = club ? monitorClub : monitorCommunity;
        if (!c) {
            c = club ? std::make_unique<DbConnection>(config.club, QStringLiteral("monitor.club"),
                                                      DbConnection::Compression::On)
                     : std::make_unique<DbConnection>(config.community, QStringLiteral("monitor.community"));
        }
        return *c;
    }
};

namespace {

// Shared by the waiting caller and the worker, and kept alive by whichever lets go last. Under the
// mutex either result is filled or abandoned is set, never both, which decides between returning
// the result and emitting lateResult.
struct Pending {
    QMutex mutex;
    QWaitCondition done;
    std::optional<QsoSend::Result> result;
    bool abandoned = false;
};

} // namespace

ServerLink::ServerLink(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<QsoSend::Result>();
    mThread = new QThread(this);
    mThread->setObjectName(QStringLiteral("server link"));
    mWorker = new Worker;
    mWorker->moveToThread(mThread);
    // Deferred deletions are still carried out as a thread finishes, so the worker is freed
    // without an event loop of its own left running.
    connect(mThread, &QThread::finished, mWorker, &QObject::deleteLater);
    mThread->start();
}

ServerLink::~ServerLink()
{
    // The monitor's connections belong to the worker's thread: closed there.
    QMetaObject::invokeMethod(mWorker, [w = mWorker] {
        w->monitorClub.reset();
        w->monitorCommunity.reset();
    }, Qt::BlockingQueuedConnection);
    // The blocking call above returned only after everything queued earlier had run, so quitting
    // here cuts off no send.
    mThread->quit();
    mThread->wait();
}

void ServerLink::setConfig(const ServerConfig &config)
{
    // The config travels by copy and in turn: sends queued before this call still use the former
    // one.
    QMetaObject::invokeMethod(mWorker, [w = mWorker, config] {
        w->config = config;
        w->monitorClub.reset();
        w->monitorCommunity.reset();
    }, Qt::QueuedConnection);
}

std::optional<QsoSend::Result> ServerLink::send(const QsoSend::Request &request, std::chrono::milliseconds wait)
{
    auto pending = std::make_shared<Pending>();
    // Counted before queueing, so pendingSends() includes a send that has not started yet.
    mPending.ref();
    QMetaObject::invokeMethod(mWorker, [this, w = mWorker, request, pending] {
        QsoSend::Result r;
        // A request without an open session passes even while held: run() answers it with Nothing,
        // so it is not reported as deferred.
        if (w->held && request.sessionOpen) {
            r.outcome = QsoSend::Result::Outcome::Failed;
            r.linkReason = true;
            r.deferred = true;
            r.seq = request.seq;
        } else {
            r = QsoSend::run(request, w->config);
            if (r.outcome == QsoSend::Result::Outcome::Failed && r.linkReason)
                w->held = true;
        }
        mPending.deref();
        QMutexLocker lock(&pending->mutex);
        if (pending->abandoned) {
            lock.unlock();
            QMetaObject::invokeMethod(this, [this, r] { emit lateResult(r); }, Qt::QueuedConnection);
            return;
        }
        pending->result = std::move(r);
        pending->done.wakeAll();
    }, Qt::QueuedConnection);

    QMutexLocker lock(&pending->mutex);
    // The worker may have finished before this lock was taken. With a wait of 0 the call does not
    // block, and a result not yet there comes through lateResult.
    if (!pending->result && wait.count() > 0)
        pending->done.wait(&pending->mutex, QDeadlineTimer(wait));
    if (!pending->result)
        pending->abandoned = true;
    return pending->result;
}

void ServerLink::resend(const std::vector<QsoSend::Request> &sends)
{
    mPending.ref();
    QMetaObject::invokeMethod(mWorker, [this, w = mWorker, sends] {
        w->held = false;
        for (const QsoSend::Request &request : sends) {
            const QsoSend::Result r = QsoSend::run(request, w->config);
            QMetaObject::invokeMethod(this, [this, r] { emit resent(r); }, Qt::QueuedConnection);
            // Only a link failure stops the batch; a refusal lets the next QSO go. If the second
            // of three fails on the link, resent comes twice, the third is not tried and
            // resendEnded(false) follows.
            if (r.outcome == QsoSend::Result::Outcome::Failed && r.linkReason) {
                w->held = true;
                break;
            }
        }
        mPending.deref();
        const bool up = !w->held;
        QMetaObject::invokeMethod(this, [this, up] { emit resendEnded(up); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void ServerLink::probe(const QString &sessionUser)
{
    const bool club = probesClub(sessionUser);
    QMetaObject::invokeMethod(mWorker, [this, w = mWorker, club] {
        DbConnection &c = w->monitor(club);
        // Closing first makes open() test the link anew instead of reporting a connection made
        // earlier.
        c.close();
        const bool up = c.open();
        const qint64 id = up ? c.serverSessionId() : -1;
        QMetaObject::invokeMethod(this, [this, up, id] { emit probed(up, id); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void ServerLink::closeConnections()
{
    QMetaObject::invokeMethod(mWorker, [w = mWorker] {
        if (w->monitorClub)
            w->monitorClub->close();
        if (w->monitorCommunity)
            w->monitorCommunity->close();
    }, Qt::QueuedConnection);
}

bool ServerLink::probesClub(const QString &sessionUser)
{
    const QLatin1String kux("KUX");
    for (int position : {2, 4, 5}) {
        // Positions count from 1, so "EKUX" matches at position 2, index 1. The comparison is
        // case-sensitive, and a name too short for a position gives a shorter view that cannot
        // match.
        if (QStringView(sessionUser).mid(position - 1, 3) == kux)
            return true;
    }
    return false;
}

void ServerLink::drain()
{
    // The empty task runs after all that was queued before it. Calling this from the worker's own
    // thread would deadlock, and signals posted back still need the caller's event loop.
    QMetaObject::invokeMethod(mWorker, [] {}, Qt::BlockingQueuedConnection);
}
