// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTestDb.h"

#include "server/ServerLink.h"
#include "server/UploadRunner.h"

#include <QSet>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Runs uploads and connection probes through UploadRunner and ServerLink against a pair of test
// databases, and checks both the rows left there and the thread on which reports arrive. Each test
// that writes first adds the accounts its requests name, then starts the work and waits while the
// event loop turns, because queued reports and signals need that loop. View turns the reports into
// a list of texts, so that their order can be compared as a whole. The database fixture is
// replaced for every test.
template<typename Done>
void waitUntil(Done done)
{
    // The condition is checked before the first wait, so a result already there costs no delay.
    // qWait() processes events between checks; a plain sleep would leave queued signals
    // undelivered and the condition unchanged.
    while (!done())
        QTest::qWait(10);
}

const QString kUser = QStringLiteral("30KUX001");
const QString kLog = QStringLiteral("30KUX001 RIO");

// Records the upload's calls as text, and on which thread each ran.
class View : public UploadView
{
public:
    QStringList calls;
    // Sticky: a single report on another thread keeps it true for the rest of the test.
    bool offThread = false;
    bool down = false;
    // Optional; runs inside uploadProgress(), after the percent has been recorded.
    std::function<void(int)> onProgress;

    void uploadProgress(int percent) override
    {
        // Only %1 is a place marker; the last percent sign is plain text, so 25 gives "25%".
        note(QStringLiteral("%1%").arg(percent));
        if (onProgress)
            onProgress(percent);
    }
    void uploadMessage(const ServerMessage &m) override { note(m.text); }
    void closeUploadProgress() override { note(QStringLiteral("close")); }
    bool uploadLinkDown() const override { return down; }

private:
    void note(const QString &s)
    {
        calls << s;
        offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    }
};

// The creator and session user are kUser, but the caller who logs in is the administrator
// 30KUX000. Session server "0" picks the Club credentials and any other value the Community ones.
Upload::Snapshot adminSnapshot(const std::vector<LogTable::Row> &rows, const QString &sessionServer = QStringLiteral("0"))
{
    Upload::Snapshot s;
    s.rows = rows;
    s.logNameField = s.logName = kLog;
    s.creator = s.sessionUser = kUser;
    s.sessionServer = serverIdOf(sessionServer).value();
    s.admin = true;
    // An administrator of both servers, made by addAdministrator().
    s.caller = ServerTestDb::caller(sessionServer == QLatin1String("0") ? ServerId::Club : ServerId::Community,
                                    QStringLiteral("30KUX000"), QStringLiteral("pw"));
    return s;
}

} // namespace

class TestServerThreads : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServerTestDb> db;

    // Asks over the administrative connection, which is not the program's own. The ids show
    // whether a connection is still the same one, since a reopened connection gets a new id.
    QSet<qint64> programSessions()
    {
        QSet<qint64> ids;
        QSqlQuery q(db->admin());
        // Only this test's databases: other tests run beside it on the server.
        q.exec(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = '%1' AND DB IN ('%2', '%3')")
                   .arg(qEnvironmentVariable("QD_TEST_DB_APP_USER"), db->databaseName(ServerId::Club),
                        db->databaseName(ServerId::Community)));
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }

    // Call and password must match those adminSnapshot() puts into the caller. A failed QVERIFY
    // leaves only this helper: the calling test is marked as failed but runs on.
    void addAdministrator()
    {
        QVERIFY(db->addUser(ServerId::Club, QStringLiteral("30KUX000"), QStringLiteral("pw"), 0, QStringLiteral("0"), 8) > 0);
        QVERIFY(db->addUser(ServerId::Community, QStringLiteral("30KUX000"), QStringLiteral("pw"), 0, QStringLiteral("3"), 8)
                > 0);
    }

private slots:
    void init() { db = std::make_unique<ServerTestDb>(); }
    void cleanup() { db.reset(); }

    void uploadWorksOnItsThreadAndReportsOnTheWindowThread()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrator();
        View view;
        UploadRunner runner(view);
        runner.setFinishPause(std::chrono::milliseconds(0));
        runner.start(adminSnapshot(qsoRows(kLog, 3)), db->config());
        // No event has been processed since start(), so the runner must count as running from the
        // moment start() returns.
        QVERIFY(runner.isRunning());
        runner.waitForFinished();
        QVERIFY(!runner.isRunning());
        // In a club session the upload itself reports 25, 50, 75 and 100. The second 100%, the
        // close and the return to 0% belong to the runner's ending.
        QCOMPARE(view.calls, (QStringList{"25%", "50%", "75%", "100%", "100%", "close", "0%"}));
        QVERIFY(!view.offThread);
        QCOMPARE(db->count(ServerId::Club, kLog), 3);
        QCOMPARE(db->count(ServerId::Community, kLog), 3);
    }

    // The snapshot is the log as it was at the start.
    void laterChangesDoNotReachARunningUpload()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrator();
        View view;
        UploadRunner runner(view);
        runner.setFinishPause(std::chrono::milliseconds(0));
        Upload::Snapshot s = adminSnapshot(qsoRows(kLog, 2));
        runner.start(s, db->config());
        s.rows.clear(); // the window's own copy changes
        runner.waitForFinished();
        // Two rows prove that the runner works on its own copy; sharing the list cleared above
        // could have left the log without them.
        QCOMPARE(db->count(ServerId::Club, kLog), 2);
    }

    // A second upload starts only after the first has ended.
    void uploadsNeverInterleave()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrator();
        View view;
        UploadRunner runner(view);
        runner.setFinishPause(std::chrono::milliseconds(0));
        // The long upload goes first: if the two ran side by side, the four-row one could overtake
        // it and the reports would mix.
        runner.start(adminSnapshot(qsoRows(kLog, 600)), db->config());
        runner.start(adminSnapshot(qsoRows(kLog, 4)), db->config());
        runner.waitForFinished();
        const QStringList one{"25%", "50%", "75%", "100%", "100%", "close", "0%"};
        QCOMPARE(view.calls, one + one);
        // The second upload replaces the log of the same name, so 4 rows remain, not 604. A count
        // of 600 would mean the first one ended last.
        QCOMPARE(db->count(ServerId::Club, kLog), 4);
        QCOMPARE(db->count(ServerId::Community, kLog), 4);
    }

    // The monitor closes and reopens its own connection while an upload
    // holds its transactions open: the upload's sessions stay, and it ends
    // with every row on both servers.
    void monitorNeverTouchesAnUpload()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrator();
        ServerLink link;
        link.setConfig(db->config());
        QList<qint64> probeSessions;
        // With this object as context, the lambda runs on the test's thread while events are
        // processed, so probeSessions needs no lock.
        connect(&link, &ServerLink::probed, this, [&](bool up, qint64 id) {
            if (up)
                probeSessions << id;
        });

        View view;
        UploadRunner runner(view);
        runner.setFinishPause(std::chrono::milliseconds(0));
        QSet<qint64> uploadSessions;
        bool stillThere = false;
        view.onProgress = [&](int percent) {
            if (percent == 25) {
                // The upload's connection is open, its rows going up.
                uploadSessions = programSessions();
                // The calls alternate between the servers: "1KUX01" has KUX at position 2 and
                // probes the club, kUser has it at 3 and probes the community. The third probe
                // returns to the first server and must still open a new session.
                for (const QString &user : {QStringLiteral("1KUX01"), kUser, QStringLiteral("1KUX01")}) {
                    const qsizetype before = probeSessions.size();
                    link.probe(user);
                    waitUntil([&] { return probeSessions.size() > before; });
                }
            }
            // contains() with a set asks whether all its ids are still listed.
            if (percent == 75)
                stillThere = programSessions().contains(uploadSessions);
        };
        runner.start(adminSnapshot(qsoRows(kLog, 1100)), db->config());
        runner.waitForFinished();

        // Also guards the checks below: an empty set would count as contained and would intersect
        // nothing, so both would pass without proof.
        QCOMPARE(uploadSessions.size(), 1);
        QCOMPARE(probeSessions.size(), 3);
        // Every probe opened a session of its own.
        QCOMPARE(QSet<qint64>(probeSessions.begin(), probeSessions.end()).size(), 3);
        QVERIFY(!uploadSessions.intersects(QSet<qint64>(probeSessions.begin(), probeSessions.end())));
        QVERIFY(stillThere);
        QCOMPARE(view.calls.mid(0, 4), (QStringList{"25%", "50%", "75%", "100%"}));
        QCOMPARE(db->count(ServerId::Club, kLog), 1100);
        QCOMPARE(db->count(ServerId::Community, kLog), 1100);
    }

    void monitorReportsADownLink()
    {
        ServerConfig config;
        // Both ports are dead, so the result does not depend on which server the call selects, and
        // no test server is needed.
        config.club.port = config.community.port = ServerTestDb::deadPort();
        ServerLink link;
        link.setConfig(config);
        // Empty means no answer yet, which a plain false could not be told from "down".
        std::optional<bool> up;
        connect(&link, &ServerLink::probed, this, [&](bool u, qint64) { up = u; });
        link.probe(kUser);
        waitUntil([&] { return up.has_value(); });
        QVERIFY(!*up);
    }

    // Positions count from 1: in "30KUX001" the K is the third character, so the community is
    // probed, while "301KUX01" has it fourth and probes the club. Lower case and calls too short
    // to hold KUX do not select the club.
    void probedConnection_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("club");
        QTest::newRow("KUX at 2") << "1KUX001" << true;
        QTest::newRow("KUX at 3: two-digit division") << "30KUX001" << false;
        QTest::newRow("KUX at 4") << "301KUX01" << true;
        QTest::newRow("KUX at 5") << "3011KUX" << true;
        QTest::newRow("KUX at 6") << "30111KUX" << false;
        QTest::newRow("lower case") << "1kux001" << false;
        QTest::newRow("short") << "1KU" << false;
    }
    void probedConnection()
    {
        QFETCH(QString, user);
        QFETCH(bool, club);
        QCOMPARE(ServerLink::probesClub(user), club);
    }

    void sendWaitsOnlyAsLongAsAsked()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrator();
        db->addUser(ServerId::Community, kUser, QStringLiteral("pw"), 0, QStringLiteral("3"), 2);
        ServerLink link;
        link.setConfig(db->config());
        QsoSend::Request r;
        r.sessionOpen = true;
        r.sessionServer = ServerId::Community;
        r.sessionUser = kUser;
        r.logName = kLog;
        r.creator = kUser;
        r.row = qsoRow(kLog, QStringLiteral("001"));
        r.caller = ServerTestDb::caller(ServerId::Community, kUser, QStringLiteral("pw"));
        // A reachable server: the answer comes within the wait.
        const std::optional<QsoSend::Result> sent = link.send(r, std::chrono::hours(1));
        // The hour is an upper limit, not a delay. An empty optional would mean that the wait ran
        // out before the answer.
        QVERIFY(sent);
        QCOMPARE(sent->outcome, QsoSend::Result::Outcome::Sent);

        // A server that accepts the link and never speaks: the window stops
        // waiting, and the answer arrives later by itself.
        QTcpServer silent;
        // The system completes the TCP connection for a listening socket, but nothing here reads
        // or writes, so the client waits for a greeting until its timeout.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        ServerConfig config = db->config();
        config.community.port = silent.serverPort();
        config.community.connectTimeout = 2;
        link.setConfig(config);
        QList<QsoSend::Result> late;
        connect(&link, &ServerLink::lateResult, this, [&](const QsoSend::Result &res) { late << res; });
        // An empty return gives up only the waiting: the request stays with the link, and the next
        // one queues behind it.
        QVERIFY(!link.send(r, std::chrono::milliseconds(0)));
        QVERIFY(!link.send(r, std::chrono::milliseconds(50)));
        waitUntil([&] { return late.size() == 2; });
        QCOMPARE(late[0].outcome, QsoSend::Result::Outcome::Failed);
        QVERIFY(late[0].unreachable);
        QVERIFY(late[0].linkReason);
        // The send behind a failed one is not tried, so that it cannot
        // overtake it: both wait for the link.
        QCOMPARE(late[1].outcome, QsoSend::Result::Outcome::Failed);
        QVERIFY(late[1].deferred);
        link.drain();
        // The one row is from the first send; neither of the two failed ones was stored.
        QCOMPARE(db->count(ServerId::Community, kLog), 1);
    }
};

QTEST_GUILESS_MAIN(TestServerThreads)
#include "tst_serverthreads.moc"
