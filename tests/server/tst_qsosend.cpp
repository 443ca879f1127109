// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTestDb.h"

#include "server/QsoSend.h"

#include <QTest>

#include <memory>

using Outcome = QsoSend::Result::Outcome;
Q_DECLARE_METATYPE(Outcome)

namespace {

const QString kUser = QStringLiteral("30KUX001");
const QString kLog = QStringLiteral("30KUX001 PLAYA");

// Builds a request for a QSO of kLog sent by kUser with the password "pw", the account that the
// tests add to a server. "0" as sessionServer gives a club session and "1" a community session;
// value() throws on a text that serverIdOf() does not know. The owner flag changes only r.creator:
// kUser makes the sender the log's creator, 30KUX999 makes it somebody else's log. The session is
// open, so a test of a closed one has to clear sessionOpen itself.
QsoSend::Request request(const QString &sessionServer, bool admin, bool owner)
{
    QsoSend::Request r;
    r.sessionOpen = true;
    r.sessionServer = serverIdOf(sessionServer).value();
    r.sessionUser = kUser;
    r.admin = admin;
    r.logName = kLog;
    r.creator = owner ? kUser : QStringLiteral("30KUX999");
    r.row = qsoRow(kLog, QStringLiteral("007"), QStringLiteral("14AT012"), QStringLiteral("QSB"));
    r.caller = ServerTestDb::caller(sessionServer == QLatin1String("0") ? ServerId::Club : ServerId::Community, kUser,
                                    QStringLiteral("pw"));
    return r;
}

} // namespace

// Checks on which servers a single QSO ends up and what the sender is told. Apart from the two
// tests with dead ports, a test adds accounts to a ServerTestDb, builds a request with request(),
// passes it to QsoSend::run() with that database's configuration and compares the outcome with the
// rows stored. table() and check() hold the permission rules as data and as one shared body; the
// user and administrator slots differ only in the flag they pass. The other tests cover link
// failures, repeats, foreign logs and refused statements.
class TestQsoSend : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServerTestDb> db;

    // A row gives the session's server, the permlog and the ownership, then the servers that must
    // hold the QSO and the text of the refusal, if there is one. For an ordinary user "club 1
    // owner" is stored on the club alone, while the same permlog without ownership is refused with
    // este. Permlog 5 on the club, and 0 or 1 on the community, is a third case: nothing is stored
    // and nothing is said.
    void table(bool admin)
    {
        QTest::addColumn<QString>("sessionServer");
        QTest::addColumn<QString>("permlog");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("club");
        QTest::addColumn<bool>("community");
        QTest::addColumn<QString>("message");
        // An administrator's permlog still chooses the servers; only the refusals and the
        // ownership test fall away. Permlog 1 with owner false is stored on the club here, where
        // the ordinary user's row "club 1 not owner" expects a refusal.
        if (admin) {
            // Never refused, never tested for ownership.
            QTest::newRow("club 1") << "0" << "1" << false << true << false << "";
            QTest::newRow("club 0") << "0" << "0" << false << true << true << "";
            QTest::newRow("club 3") << "0" << "3" << false << true << true << "";
            QTest::newRow("club 4") << "0" << "4" << false << false << true << "";
            QTest::newRow("club 2") << "0" << "2" << true << false << false << "";
            QTest::newRow("club 9") << "0" << "9" << true << false << false << "";
            QTest::newRow("community 4") << "1" << "4" << false << false << true << "";
            QTest::newRow("community 3") << "1" << "3" << false << false << true << "";
            QTest::newRow("community 0") << "1" << "0" << true << false << false << "";
            QTest::newRow("community 2") << "1" << "2" << true << false << false << "";
            return;
        }
        const QString este = QStringLiteral("No tienes permisos para cargar los datos de este LOG. Desconectate del "
                                            "servidor para no recibir este mensaje.");
        QTest::newRow("club 2") << "0" << "2" << true << false << false
                                << "No tienes permisos para cargar LOG. Contacta con la Dirección.";
        QTest::newRow("club 1 owner") << "0" << "1" << true << true << false << "";
        QTest::newRow("club 1 not owner") << "0" << "1" << false << false << false << este;
        QTest::newRow("club 0 owner") << "0" << "0" << true << true << true << "";
        QTest::newRow("club 0 not owner") << "0" << "0" << false << false << false << este;
        QTest::newRow("club 3 not owner") << "0" << "3" << false << true << true << "";
        QTest::newRow("club 4 owner") << "0" << "4" << true << false << true << "";
        QTest::newRow("club 4 not owner") << "0" << "4" << false << false << false << este;
        QTest::newRow("club 5") << "0" << "5" << true << false << false << "";
        QTest::newRow("community 2") << "1" << "2" << true << false << false
                                     << "No tienes permisos para cargar LOG en Quirvo+Dex. Contacta con la Administración.";
        QTest::newRow("community 4 owner") << "1" << "4" << true << false << true << "";
        QTest::newRow("community 4 not owner") << "1" << "4" << false << false << false << este;
        QTest::newRow("community 3 not owner") << "1" << "3" << false << false << true << "";
        QTest::newRow("community 0") << "1" << "0" << true << false << false << "";
        QTest::newRow("community 1") << "1" << "1" << true << false << false << "";
    }

    // Adds one account, on the session's server, sends the QSO and compares the whole contents of
    // both servers, so a row written to the wrong one fails the test just as a missing one does.
    void check(bool admin)
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, sessionServer);
        QFETCH(QString, permlog);
        QFETCH(bool, owner);
        QFETCH(bool, club);
        QFETCH(bool, community);
        QFETCH(QString, message);
        db->addUser(sessionServer == QLatin1String("0") ? ServerId::Club : ServerId::Community, kUser,
                    QStringLiteral("pw"), 0, permlog, admin ? 8 : 2);

        const QsoSend::Request r = request(sessionServer, admin, owner);
        const QsoSend::Result result = QsoSend::run(r, db->config());
        QStringList stored(r.row.begin(), r.row.end());
        // The log's creator goes with the row: another user's upload or
        // delete of the same name then sees whose rows these are.
        stored << r.creator;
        QCOMPARE(db->rows(ServerId::Club), club ? QList<QStringList>{stored} : QList<QStringList>{});
        QCOMPARE(db->rows(ServerId::Community), community ? QList<QStringList>{stored} : QList<QStringList>{});
        if (message.isEmpty()) {
            QVERIFY(!result.message);
            // Without a refusal the outcome follows from the servers: Sent if at least one took
            // the QSO, Nothing if neither did. For an owner, club 4 is Sent through the community
            // alone and club 5 is Nothing.
            QCOMPARE(result.outcome, club || community ? Outcome::Sent : Outcome::Nothing);
        } else {
            // QCOMPARE leaves the function on a mismatch, so the message is dereferenced only once
            // the outcome is known to be Refused.
            QCOMPARE(result.outcome, Outcome::Refused);
            QCOMPARE(*result.message, ServerTexts::error(QStringLiteral("Error de permisos"), message));
        }
    }

private slots:
    // Qt Test calls init() and cleanup() around each data row as well, so every row works with a
    // ServerTestDb object of its own.
    void init() { db = std::make_unique<ServerTestDb>(); }
    void cleanup() { db.reset(); }

    void user_data() { table(false); }
    void user() { check(false); }
    void administrator_data() { table(true); }
    void administrator() { check(true); }

    // The request is that of an administrator who owns the log, so the closed session is the one
    // thing in it that can stop the send. Both ports are dead: an attempt to connect would be
    // reported as unreachable.
    void noSessionReachesNoServer()
    {
        ServerConfig config;
        config.club.port = config.community.port = ServerTestDb::deadPort();
        QsoSend::Request r = request(QStringLiteral("0"), true, true);
        r.sessionOpen = false;
        const QsoSend::Result result = QsoSend::run(r, config);
        QCOMPARE(result.outcome, Outcome::Nothing);
        QVERIFY(!result.message);
        QVERIFY(!result.unreachable);
    }

    // The same dead ports as in noSessionReachesNoServer(), but with an open session, so run()
    // gets as far as connecting. The checks after the outcome tell a dead link apart from a
    // statement that a server refused.
    void unreachable()
    {
        ServerConfig config;
        config.club.port = config.community.port = ServerTestDb::deadPort();
        const QsoSend::Result result = QsoSend::run(request(QStringLiteral("1"), false, true), config);
        QCOMPARE(result.outcome, Outcome::Failed);
        QVERIFY(result.unreachable);
        // Worth sending again when the link answers.
        QVERIFY(result.linkReason);
        QCOMPARE(*result.message, ServerTexts::linkFailure());
    }

    // Both servers take a QSO in one transaction, or neither does; a QSO
    // sent again (it waited for the link) is not stored twice.
    void sentAgainNeverTwice()
    {
        REQUIRE_TEST_SERVER(*db);
        db->addUser(ServerId::Club, kUser, QStringLiteral("pw"), 0, QStringLiteral("0"), 2);
        QsoSend::Request r = request(QStringLiteral("0"), false, true);
        // The community's insert fails after the club's took the row.
        QVERIFY(db->exec(ServerId::Community, "ALTER TABLE activaciones ADD COLUMN EXTRA INT NOT NULL"));
        QsoSend::Result first = QsoSend::run(r, db->config());
        QCOMPARE(first.outcome, Outcome::Failed);
        // EXTRA has no default, so the community rejects an insert that does not name it. The
        // count of 0 shows that the club's row was taken back with it.
        QCOMPARE(db->count(ServerId::Club, kLog), 0);
        QVERIFY(db->exec(ServerId::Community, "ALTER TABLE activaciones DROP COLUMN EXTRA"));

        QCOMPARE(QsoSend::run(r, db->config()).outcome, Outcome::Sent);
        // The flag marks the request as a repeat. Two more runs leave one row on each server and
        // still answer Sent, so a recognised repeat counts as a success.
        r.again = true;
        for (int round = 0; round < 2; ++round) {
            const QsoSend::Result again = QsoSend::run(r, db->config());
            QCOMPARE(again.outcome, Outcome::Sent);
            QCOMPARE(db->count(ServerId::Club, kLog), 1);
            QCOMPARE(db->count(ServerId::Community, kLog), 1);
        }
        // Another QSO of the same log is no repeat.
        r.row[LogTable::ColPrg] = QStringLiteral("008");
        QCOMPARE(QsoSend::run(r, db->config()).outcome, Outcome::Sent);
        // The flag is still set here: one stored row plus PRG 008 gives 2, so a repeat is not
        // recognised by the log's name alone.
        QCOMPARE(db->count(ServerId::Club, kLog), 2);
    }

    // A QSO never joins another creator's log of the same name on a server:
    // the rows sent one by one would otherwise mix two logs.
    void anotherCreatorsLogOfTheSameName()
    {
        REQUIRE_TEST_SERVER(*db);
        db->addUser(ServerId::Club, kUser, QStringLiteral("pw"), 0, QStringLiteral("0"), 2);
        QVERIFY(db->store(ServerId::Community, qsoRows(kLog, 2), QStringLiteral("30KUX999")));
        // Permlog 0 in a club session sends an owner's QSO to both servers, and only the community
        // holds the foreign log. The club by itself had no reason to refuse, so its count of 0
        // shows that one server's objection stops both.
        const QsoSend::Result result = QsoSend::run(request(QStringLiteral("0"), false, true), db->config());
        QCOMPARE(result.outcome, Outcome::Refused);
        QCOMPARE(*result.message, ServerTexts::error(QStringLiteral("Error"),
                                                     QStringLiteral("Este LOG ya existe. No puede existir dos LOG con el mismo nombre.")));
        // Checked on both servers before either is written.
        QCOMPARE(db->count(ServerId::Club, kLog), 0);
        QCOMPARE(db->count(ServerId::Community, kLog), 2);
    }

    // A refusal by the rules is final; a server that refuses the statement
    // itself is no link failure either.
    void refusalIsNoLinkFailure()
    {
        REQUIRE_TEST_SERVER(*db);
        db->addUser(ServerId::Community, kUser, QStringLiteral("pw"), 0, QStringLiteral("2"), 2);
        const QsoSend::Result refused = QsoSend::run(request(QStringLiteral("1"), false, true), db->config());
        QCOMPARE(refused.outcome, Outcome::Refused);
        QVERIFY(!refused.linkReason);

        db->addUser(ServerId::Club, kUser, QStringLiteral("pw"), 0, QStringLiteral("1"), 2);
        QVERIFY(db->exec(ServerId::Club, "ALTER TABLE activaciones ADD COLUMN EXTRA INT NOT NULL"));
        // Permlog 1 sends an owner's QSO to the club only, so the insert that fails there is the
        // whole send. The server did answer, hence Failed without a linkReason.
        const QsoSend::Result failed = QsoSend::run(request(QStringLiteral("0"), false, true), db->config());
        QCOMPARE(failed.outcome, Outcome::Failed);
        QVERIFY(!failed.linkReason);
    }

    // Quotes, backslashes, SQL comment marks and non-ASCII letters must come back character for
    // character, which needs them to reach the server as data and not as part of the statement.
    // Permlog 3 in a community session stores on the community alone, so that server is the one
    // read back.
    void hostileValuesStoredVerbatim()
    {
        REQUIRE_TEST_SERVER(*db);
        db->addUser(ServerId::Community, kUser, QStringLiteral("pw"), 0, QStringLiteral("3"), 2);
        QsoSend::Request r = request(QStringLiteral("1"), false, true);
        r.row[LogTable::ColLogName] = QStringLiteral("'; DROP TABLE activaciones; --");
        r.row[LogTable::ColQra] = QStringLiteral("ÑOÑO \\ \"QUOTE\" 'X'");
        r.row[LogTable::ColComment] = QStringLiteral("\\' OR 1=1 -- ");
        r.row[LogTable::ColQsa] = QString(); // a null cell is stored as an empty text
        QCOMPARE(QsoSend::run(r, db->config()).outcome, Outcome::Sent);
        QStringList stored(r.row.begin(), r.row.end());
        stored[LogTable::ColQsa] = QStringLiteral("");
        stored << r.creator;
        QCOMPARE(db->rows(ServerId::Community), QList<QStringList>{stored});
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The .moc include
// after it is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestQsoSend)
#include "tst_qsosend.moc"
