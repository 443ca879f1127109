// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkProxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <vector>

// Listens on a loopback port and joins each connection it keeps to a new socket towards the target
// port, copying bytes between the two as the mode allows. Relay and its sockets live on the
// proxy's thread; LinkProxy reaches them through blocking queued calls, so a mode change is
// complete when setMode() returns. Such a call made from the proxy's own thread would deadlock.
class LinkProxy::Relay : public QObject
{
public:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
    };

    explicit Relay(int target) : mTarget(target) {}

    int listen()
    {
        mListener = new QTcpServer(this);
        // Port 0 lets the system choose a free port, which serverPort() then reports.
        mListener->listen(QHostAddress::LocalHost, 0);
        QObject::connect(mListener, &QTcpServer::newConnection, this, [this] { accept(); });
        return mListener->serverPort();
    }

    void setMode(Mode mode)
    {
        mMode = mode;
        if (mode == Mode::Cut) {
            for (Pair &p : mPairs) {
                if (p.client)
                    p.client->abort();
                if (p.server)
                    p.server->abort();
            }
            mPairs.clear();
        } else if (mode == Mode::Pass) {
            // Bytes that arrived during a freeze raise no new readyRead, so each pair is pumped by
            // hand.
            for (Pair &p : mPairs)
                pump(p);
        }
    }

private:
    void accept()
    {
        while (QTcpSocket *client = mListener->nextPendingConnection()) {
            client->setParent(this);
            if (mMode == Mode::Cut) {
                client->abort();
                client->deleteLater();
                continue;
            }
            auto *server = new QTcpSocket(this);
            mPairs.push_back({client, server});
            // The index is captured, not a reference, because push_back may move the pairs; the
            // bounds test covers a cut that emptied the list.
            const size_t index = mPairs.size() - 1;
            const auto forward = [this, index] {
                if (index < mPairs.size())
                    pump(mPairs[index]);
            };
            QObject::connect(client, &QTcpSocket::readyRead, this, forward);
            QObject::connect(server, &QTcpSocket::readyRead, this, forward);
            // The client may send before the server side is connected; this forwards what waited.
            QObject::connect(server, &QTcpSocket::connected, this, forward);
            const auto drop = [client, server] {
                client->disconnectFromHost();
                server->disconnectFromHost();
            };
            QObject::connect(client, &QTcpSocket::disconnected, this, drop);
            QObject::connect(server, &QTcpSocket::disconnected, this, drop);
            server->connectToHost(QHostAddress::LocalHost, quint16(mTarget));
        }
    }

    // Moves what waits on either side to the other, unless frozen; a deaf
    // link drops the server's answers.
    void pump(Pair &p)
    {
        // When frozen, bytes stay unread in the sockets and can still be delivered later.
        if ((mMode != Mode::Pass && mMode != Mode::Deaf) || !p.client || !p.server)
            return;
        if (p.server->state() != QAbstractSocket::ConnectedState)
            return;
        if (p.client->bytesAvailable())
            p.server->write(p.client->readAll());
        // The answer is read even when deaf, so that it is lost rather than delivered on return to
        // Pass.
        if (p.server->bytesAvailable()) {
            const QByteArray answer = p.server->readAll();
            if (mMode == Mode::Pass)
                p.client->write(answer);
        }
    }

    int mTarget;
    QTcpServer *mListener = nullptr;
    std::vector<Pair> mPairs;
    Mode mMode = Mode::Pass;
};

LinkProxy::LinkProxy(int targetPort)
{
    mThread = new QThread;
    mThread->setObjectName(QStringLiteral("link proxy"));
    mRelay = new Relay(targetPort);
    mRelay->moveToThread(mThread);
    mThread->start();
    // Blocks until the relay listens, so port() is valid once the constructor returns.
    QMetaObject::invokeMethod(mRelay, [this] { mPort = mRelay->listen(); }, Qt::BlockingQueuedConnection);
}

LinkProxy::~LinkProxy()
{
    // The relay must be deleted on its own thread, while the event loop still runs to take the
    // call.
    QMetaObject::invokeMethod(mRelay, [this] {
        mRelay->setMode(Mode::Cut);
        delete mRelay;
    }, Qt::BlockingQueuedConnection);
    mThread->quit();
    mThread->wait();
    delete mThread;
}

void LinkProxy::setMode(Mode mode)
{
    QMetaObject::invokeMethod(mRelay, [this, mode] { mRelay->setMode(mode); }, Qt::BlockingQueuedConnection);
}
