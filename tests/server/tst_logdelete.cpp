// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTestDb.h"

#include "server/LogDelete.h"

#include <QTest>

#include <memory>

using End = LogDelete::End;
// Registers End with Qt's meta-type system, so that addColumn<End> and QFETCH can carry it through
// the data tables. The macro has to stand at global scope, hence its place before the anonymous
// namespace.
Q_DECLARE_METATYPE(End)

namespace {

const QString kUser = QStringLiteral("30KUX001");
// The name begins with the call sign of kUser, but that gives no right to the log: the row "not
// the creator" uses this same name and is refused.
const QString kLog = QStringLiteral("30KUX001 MONTE");

// Stands in for the user interface during LogDelete::run: it records what the user would be told
// or asked, and gives the answer set beforehand. Each test makes its own, so lists and counter
// start empty.
class Sink : public LogDelete::Sink
{
public:
    QList<ServerMessage> messages;
    QStringList questions;
    bool answer = true;
    bool down = false;
    int closes = 0;
    // Runs inside ask(), after the question is recorded and before the answer is returned, so a
    // test can change the server between the two. It may stay unset; ask() checks first, since
    // calling an empty std::function throws.
    std::function<void()> beforeAnswer;

    void message(const ServerMessage &m) override { messages << m; }
    bool ask(const QString &q) override
    {
        questions << q;
        if (beforeAnswer)
            beforeAnswer();
        return answer;
    }
    // Counted rather than flagged, so that a test can tell one close from two.
    void closeProgress() override { ++closes; }
    bool linkDown() override { return down; }
};

} // namespace

// Each test fills the club and community databases, runs LogDelete::run with a Sink and compares
// three things: the End returned, what the Sink was told or asked, and the rows left on both
// servers. The _data slots supply the rows for the test of the same name.
class TestLogDelete : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServerTestDb> db;

    // The request of kUser, logged in to the community server, who is an
    // administrator or not; his account is made here.
    LogDelete::Request request(const QString &logName, const QString &firstCell, bool admin)
    {
        // The group of the account, 8 or 2, follows the same flag as r.admin below, so the server
        // and the request agree about who is an administrator.
        if (db->described())
            db->addUser(ServerId::Community, kUser, QStringLiteral("pw"), 0, QStringLiteral("4"), admin ? 8 : 2);
        LogDelete::Request r;
        r.logName = logName;
        r.firstCell = firstCell;
        r.sessionUser = kUser;
        r.admin = admin;
        r.caller = ServerTestDb::caller(ServerId::Community, kUser, QStringLiteral("pw"));
        return r;
    }

private slots:
    // QTest calls init() and cleanup() around each data row, not once for each slot, so rows
    // stored by one case cannot reach the next.
    void init() { db = std::make_unique<ServerTestDb>(); }
    void cleanup() { db.reset(); }

    void paths_data()
    {
        QTest::addColumn<QString>("logName");
        QTest::addColumn<QString>("storedCreator"); // on the community server; "" = not stored there
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("hasQsos");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<End>("end");
        // Holds the question when "asked" is true and the error message when it is false; paths()
        // compares it with the matching list of the Sink.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asked");

        const QString owner = QStringLiteral("Eliminarás todo el LOG del servidor. Si el LOG tiene varios Activadores y "
                                             "eres su creador, se eliminará todo. ¿Deseas continuar?");
        const QString adminQ = QStringLiteral("Eliminarás todo el LOG del servidor. ¿Deseas continuar?");
        const QString denied = QStringLiteral("No tienes permisos para eliminar el LOG o no existen datos de mismo.");
        // The QSOs of kLog are stored here as well and firstCell is not empty, so the refusal
        // comes from the log name alone.
        QTest::newRow("no log") << "NOMBRE LOG" << kUser << false << true << true << End::Refused << "Nada que borrar."
                                << false;
        // hasQsos false leaves firstCell null. The log does exist on both servers, yet the run
        // ends before any question.
        QTest::newRow("no QSOs") << kLog << kUser << true << false << true << End::Refused << "No hay nada que borrar."
                                 << false;
        QTest::newRow("creator deletes") << kLog << kUser << false << true << true << End::Deleted << owner << true;
        QTest::newRow("creator says no") << kLog << kUser << false << true << false << End::Declined << owner << true;
        QTest::newRow("not the creator") << kLog << "30KUX999" << false << true << true << End::Refused << denied
                                         << false;
        // An empty creator puts the log on the club server only, and its rows there carry the
        // empty creator too. The user is refused; the administrator's row further down, with the
        // same data, deletes.
        QTest::newRow("only on the club server") << kLog << "" << false << true << true << End::Refused << denied
                                                 << false;
        QTest::newRow("administrator deletes anyone's")
            << kLog << "30KUX999" << true << true << true << End::Deleted << adminQ << true;
        QTest::newRow("administrator, club only") << kLog << "" << true << true << true << End::Deleted << adminQ
                                                  << true;
    }
    void paths()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, logName);
        QFETCH(QString, storedCreator);
        QFETCH(bool, admin);
        QFETCH(bool, hasQsos);
        QFETCH(bool, answer);
        QFETCH(End, end);
        QFETCH(QString, text);
        QFETCH(bool, asked);

        // Rows of several operators; the creator's delete removes them all.
        QVERIFY(db->store(ServerId::Club, qsoRows(kLog, 2, QStringLiteral("30KUX777")), storedCreator));
        QVERIFY(db->store(ServerId::Club, qsoRows(kLog, 2), storedCreator));
        // Skipped for the two club-only rows, which need a community server without any row of
        // kLog.
        if (!storedCreator.isEmpty())
            QVERIFY(db->store(ServerId::Community, qsoRows(kLog, 3), storedCreator));
        // A second log of the same user: a delete that went by the creator instead of the log name
        // would take these two rows as well.
        QVERIFY(db->store(ServerId::Community, qsoRows(QStringLiteral("OTRO"), 2), kUser));
        // Taken after the last store, so that a refused or declined run can be compared row by row
        // with what was there before it.
        const auto club = db->rows(ServerId::Club);
        const auto community = db->rows(ServerId::Community);

        Sink sink;
        sink.answer = answer;
        LogDelete::Request r = request(logName, hasQsos ? logName : QString(), admin);
        QCOMPARE(LogDelete::run(r, db->config(), sink), end);
        if (asked) {
            QCOMPARE(sink.questions, QStringList{text});
            QVERIFY(sink.messages.isEmpty());
            // Expected after a "no" as well: once the question has been put, the progress window
            // is closed exactly once, whatever the answer.
            QCOMPARE(sink.closes, 1);
        } else {
            QVERIFY(sink.questions.isEmpty());
            QCOMPARE(sink.messages, QList<ServerMessage>{ServerTexts::error(QStringLiteral("Error"), text)});
            // A refusal that comes before the question has no progress window to close.
            QCOMPARE(sink.closes, 0);
        }
        if (end == End::Deleted) {
            QCOMPARE(db->count(ServerId::Club, kLog), 0);
            QCOMPARE(db->count(ServerId::Community, kLog), 0);
            QCOMPARE(db->count(ServerId::Community, QStringLiteral("OTRO")), 2);
        } else {
            QCOMPARE(db->rows(ServerId::Club), club);
            QCOMPARE(db->rows(ServerId::Community), community);
        }
    }

    // Told whatever the monitor shows: the refusal that follows would
    // otherwise read as if the log were somebody else's.
    void lookUpFailureReported_data()
    {
        QTest::addColumn<bool>("down");
        QTest::newRow("link up") << false;
        QTest::newRow("link down") << true;
    }
    void lookUpFailureReported()
    {
        QFETCH(bool, down);
        ServerConfig config;
        // Both servers point at a dead port, so no database is needed and the look-up of the
        // creator cannot succeed.
        config.club.port = config.community.port = ServerTestDb::deadPort();
        Sink sink;
        sink.down = down;
        // The braces fill the request in order: log name, first cell, session user, administrator
        // flag and a default caller. Name and first cell are both given, so neither "nothing to
        // delete" refusal applies.
        QCOMPARE(LogDelete::run({kLog, kLog, kUser, false, {}}, config, sink), End::Refused);
        // The comparison of the lists also fixes the order: first the link failure, then the
        // refusal. Both values of "down" expect the same two messages.
        QList<ServerMessage> expected;
        expected << ServerTexts::linkFailure();
        expected << ServerTexts::error(QStringLiteral("Error"),
                                       QStringLiteral("No tienes permisos para eliminar el LOG o no existen datos de mismo."));
        QCOMPARE(sink.messages, expected);
    }

    // The creator of the community server's first row is not the only one
    // that counts: any row of the name, on either server, that records
    // another creator keeps the log from a user who is not an administrator.
    void anyRowOfAnotherCreator_data()
    {
        QTest::addColumn<ServerId>("where");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<End>("end");
        QTest::newRow("another's row on the community server") << ServerId::Community << false << End::Refused;
        QTest::newRow("another's row on the club server") << ServerId::Club << false << End::Refused;
        QTest::newRow("administrator") << ServerId::Community << true << End::Deleted;
    }
    void anyRowOfAnotherCreator()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(ServerId, where);
        QFETCH(bool, admin);
        QFETCH(End, end);
        QVERIFY(db->store(ServerId::Club, qsoRows(kLog, 2), kUser));
        QVERIFY(db->store(ServerId::Community, qsoRows(kLog, 2), kUser));
        // Stored after two rows of the user's own, so the log has rows of both creators on the
        // server under test, and the other server has only the user's.
        QVERIFY(db->store(where, {qsoRow(kLog, QStringLiteral("003"), QStringLiteral("14AT001"))},
                          QStringLiteral("30KUX999")));
        const auto club = db->rows(ServerId::Club);
        const auto community = db->rows(ServerId::Community);
        Sink sink;
        QCOMPARE(LogDelete::run(request(kLog, kLog, admin), db->config(), sink), end);
        if (end == End::Deleted) {
            QCOMPARE(db->count(ServerId::Club, kLog), 0);
            QCOMPARE(db->count(ServerId::Community, kLog), 0);
            return;
        }
        QCOMPARE(sink.messages, QList<ServerMessage>{ServerTexts::error(
                                    QStringLiteral("Error"),
                                    QStringLiteral("No tienes permisos para eliminar el LOG o no existen datos de mismo."))});
        // Refused before the question (the community names the other
        // creator), or by the server after it (a club row does).
        QCOMPARE(sink.closes, where == ServerId::Club ? 1 : 0);
        QCOMPARE(db->rows(ServerId::Club), club);
        QCOMPARE(db->rows(ServerId::Community), community);
    }

    // A failing delete is reported, closes the progress window and leaves
    // the log on both servers.
    void failedDeleteKeepsBothServers()
    {
        REQUIRE_TEST_SERVER(*db);
        QVERIFY(db->store(ServerId::Club, qsoRows(kLog, 2), kUser));
        QVERIFY(db->store(ServerId::Community, qsoRows(kLog, 2), kUser));
        // Only the club is recorded: the community table is renamed during the run and could not
        // be read back under its own name.
        const auto club = db->rows(ServerId::Club);
        Sink sink;
        // The community table disappears while the user reads the question.
        sink.beforeAnswer = [&] {
            db->exec(ServerId::Community, QStringLiteral("RENAME TABLE activaciones TO activaciones_old"));
        };
        // Run as an administrator, so that the ownership rules cannot end it before the question,
        // where the table is renamed.
        QCOMPARE(LogDelete::run(request(kLog, kLog, true), db->config(), sink), End::Failed);
        // The server answered: its refusal is told as such, not as a link
        // that failed.
        QCOMPARE(sink.messages.size(), 1);
        QVERIFY2(sink.messages.front().text.startsWith(
                     QStringLiteral("El servidor ha rechazado los datos enviados: el servidor no tiene las tablas")),
                 qPrintable(sink.messages.front().text));
        QCOMPARE(sink.closes, 1);
        // The club's rows must survive although nothing is wrong on that server: a delete that
        // fails on one server may not take effect on the other.
        QCOMPARE(db->rows(ServerId::Club), club);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLogDelete)
#include "tst_logdelete.moc"
