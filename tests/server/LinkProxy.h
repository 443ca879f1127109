// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QThread;

// A TCP relay between the program and the test server, on a thread of its
// own, that a test can freeze (nothing goes through either way, as when the
// server is stopped with SIGSTOP or a mobile link stalls) or cut (every
// connection dropped and new ones refused, as when the server is down),
// make deaf (what the program sends reaches the server, the answers are
// lost on the way back) and restore. Loopback only.
class LinkProxy
{
public:
    enum class Mode { Pass, Freeze, Cut, Deaf };

    explicit LinkProxy(int targetPort);
    ~LinkProxy();
    LinkProxy(const LinkProxy &) = delete;
    LinkProxy &operator=(const LinkProxy &) = delete;

    int port() const { return mPort; }
    void setMode(Mode mode);

private:
    class Relay;
    QThread *mThread = nullptr;
    Relay *mRelay = nullptr;
    int mPort = 0;
};
