// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/QsoSend.h"
#include "server/ServerSettings.h"

#include <QAtomicInt>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class QThread;

// The main window's own link to the servers, on a thread of its own: the
// per-QSO sends, one after another in the order the QSOs were added, and
// the connection monitor's probe. The window never waits longer than it
// chooses; a result that comes later arrives through lateResult.
class ServerLink : public QObject
{
    Q_OBJECT
public:
    explicit ServerLink(QObject *parent = nullptr);
    ~ServerLink() override;

    void setConfig(const ServerConfig &config);

    // Queues the send of one new QSO and waits up to `wait` for its result;
    // nothing when the wait ended first. Once a send has failed because of
    // the link, the sends queued after it are not tried: they come back
    // failed at once (deferred), so that they wait in their order for
    // resend().
    std::optional<QsoSend::Result> send(const QsoSend::Request &request, std::chrono::milliseconds wait);

    // Sends again, in order, QSOs that waited for the link; each result
    // comes through resent(result). Stops at the first that fails because
    // of the link.
    void resend(const std::vector<QsoSend::Request> &sends);

    // The monitor's test: closes the monitor's connection and opens it
    // again; the answer comes through probed. That connection belongs to
    // the monitor alone, never to an upload or a send.
    void probe(const QString &sessionUser);
    // Closes the monitor's connections (on "Desconectar").
    void closeConnections();

    // Whether the monitor tests the club connection (with compression) for
    // this user: "KUX" at character 2, 4 or 5; the community otherwise.
    static bool probesClub(const QString &sessionUser);

    // Sends queued or running on the link's thread.
    int pendingSends() const { return mPending.loadAcquire(); }

    // Waits until everything queued has run (tests, and the program's end).
    void drain();

signals:
    void probed(bool up, qint64 serverSessionId);
    void lateResult(const QsoSend::Result &result);
    void resent(const QsoSend::Result &result);
    // A resend() has ended; linkUp is false when it stopped on the link.
    void resendEnded(bool linkUp);

private:
    class Worker;
    QThread *mThread = nullptr;
    Worker *mWorker = nullptr;
    QAtomicInt mPending;
};
