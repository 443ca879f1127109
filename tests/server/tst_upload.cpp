// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingSink.h"
#include "ServerTestDb.h"

#include "server/Activaciones.h"
#include "server/Upload.h"
#include "LinkProxy.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QThread>
#include <QTest>

#include <memory>
#include <thread>

// Calls Upload::run() directly, without a runner or window, and compares its end, its reports and
// the rows on both servers with what each case expects. The usual path is to add accounts, store
// older logs, remember the tables, run a snapshot into a recording sink and compare the tables
// again. The sink also serves as a trigger: its progress and step hooks cut links or kill sessions
// at a chosen moment. The central rule checked is that an upload either replaces the log wherever
// it should or leaves every server as it was.
Q_DECLARE_METATYPE(ServerId)

namespace {

const QString kUser = QStringLiteral("30KUX001");
// Owner of the logs that an upload by kUser must not replace.
const QString kOther = QStringLiteral("30KUX999");
// An administrator of both servers, who runs the administrators' uploads.
const QString kAdmin = QStringLiteral("30KUX000");
const QString kLog = QStringLiteral("30KUX001 FIELD DAY");

// The creator is separate from the session user, so a test can upload a log that names somebody
// else. Both name members start out equal; a test that needs them to differ changes the field
// afterwards.
Upload::Snapshot snapshot(const std::vector<LogTable::Row> &rows, const QString &sessionServer, bool admin,
                          const QString &creator = kUser, const QString &logName = kLog)
{
    Upload::Snapshot s;
    s.rows = rows;
    s.logNameField = logName;
    s.logName = logName;
    s.creator = creator;
    s.sessionServer = serverIdOf(sessionServer).value();
    s.sessionUser = admin ? kAdmin : kUser;
    s.admin = admin;
    // The caller is the session user on the session's own server. The password must be the one the
    // tests pass to addUser(), or the upload would fail before the rule under test is reached.
    s.caller = ServerTestDb::caller(sessionServer == QLatin1String("0") ? ServerId::Club : ServerId::Community,
                                    s.sessionUser, QStringLiteral("pw"));
    return s;
}

// The rows the server should hold for a log after an upload of rows.
QList<QStringList> expected(const std::vector<LogTable::Row> &rows, const QString &creator)
{
    // Each entry holds the row's columns followed by the creator, the order in which the table's
    // columns are compared.
    QList<QStringList> out;
    for (const LogTable::Row &r : rows) {
        QStringList l(r.begin(), r.end());
        l << creator;
        out << l;
    }
    // Sorted so that the comparison does not depend on the order of insertion; db->rows() has to
    // deliver its rows in the same order.
    std::sort(out.begin(), out.end());
    return out;
}

// Compares the name exactly, so a log whose name differs only in letter case is left out. The
// order of the input is kept, and with it the sorting. value(0) yields an empty string for an
// empty row instead of reading past its end.
QList<QStringList> only(const QList<QStringList> &rows, const QString &logName)
{
    QList<QStringList> out;
    for (const QStringList &r : rows) {
        if (r.value(0) == logName)
            out << r;
    }
    return out;
}

} // namespace

class TestUpload : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServerTestDb> db;

    // An older version of the log on both servers, and somebody else's log.
    void addAdministrators()
    {
        QVERIFY(db->addUser(ServerId::Club, kAdmin, QStringLiteral("pw"), 0, QStringLiteral("0"), 8) > 0);
        QVERIFY(db->addUser(ServerId::Community, kAdmin, QStringLiteral("pw"), 0, QStringLiteral("3"), 8) > 0);
    }

    // Gives each server two old rows of kLog and two of a bystander log owned by kOther. The OLD
    // mark and the count of two set them apart from the three new rows most tests upload, so a log
    // left alone cannot pass for a replaced one.
    void seed(const QString &storedCreator = kUser)
    {
        QVERIFY(db->store(ServerId::Club, qsoRows(kLog, 2, QStringLiteral("OLD")), storedCreator));
        QVERIFY(db->store(ServerId::Community, qsoRows(kLog, 2, QStringLiteral("OLD")), storedCreator));
        QVERIFY(db->store(ServerId::Club, qsoRows(QStringLiteral("OTRO LOG"), 2), kOther));
        QVERIFY(db->store(ServerId::Community, qsoRows(QStringLiteral("OTRO LOG"), 2), kOther));
    }

private slots:
    void init() { db = std::make_unique<ServerTestDb>(); }
    void cleanup() { db.reset(); }

    void administrator_data()
    {
        QTest::addColumn<QString>("sessionServer");
        QTest::addColumn<bool>("club");
        QTest::addColumn<QList<int>>("progress");
        // Only the club session reports 25; the community session starts at 50 and leaves the club
        // out.
        QTest::newRow("club session: both servers") << "0" << true << QList<int>{25, 50, 75, 100};
        QTest::newRow("community session: community only") << "1" << false << QList<int>{50, 75, 100};
    }
    void administrator()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        QFETCH(QString, sessionServer);
        QFETCH(bool, club);
        QFETCH(QList<int>, progress);
        // The stored log belongs to somebody else, which would stop an ordinary user with the
        // message about an existing name.
        seed(kOther);
        const auto oldClub = db->rows(ServerId::Club);
        const std::vector<LogTable::Row> rows = qsoRows(kLog, 3);

        RecordingSink sink;
        // An administrator uploads without any check, also over another creator's log.
        QCOMPARE(Upload::run(snapshot(rows, sessionServer, true), db->config(), sink), Upload::End::Finish);
        QCOMPARE(sink.progressShown, progress);
        QVERIFY(sink.messages.isEmpty());
        QCOMPARE(only(db->rows(ServerId::Community), kLog), expected(rows, kUser));
        // In a community session the club must still hold its older version, not an empty log.
        QCOMPARE(only(db->rows(ServerId::Club), kLog), club ? expected(rows, kUser) : only(oldClub, kLog));
        // The bystander log shows that the delete is limited to the uploaded name.
        QCOMPARE(db->count(ServerId::Club, QStringLiteral("OTRO LOG")), 2);
        QCOMPARE(db->count(ServerId::Community, QStringLiteral("OTRO LOG")), 2);
    }

    // (session, permlog, owner) -> (which servers hold the new rows, message, progress)
    void user_data()
    {
        QTest::addColumn<QString>("sessionServer");
        QTest::addColumn<QString>("permlog");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("clubWritten");
        QTest::addColumn<bool>("communityWritten");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("progress");

        const QString dir = QStringLiteral("No tienes permisos para cargar LOG. Contacta con la Dirección.");
        const QString adm = QStringLiteral("No tienes permisos para cargar LOG en Quirvo+Dex. Contacta con la Administración.");
        const QString este = QStringLiteral("No tienes permisos para cargar los datos de este LOG. Desconectate del "
                                            "servidor para no recibir este mensaje.");
        const QString del = QStringLiteral("No tienes permisos para cargar los datos del LOG. Desconectate del servidor "
                                           "para no recibir este mensaje.");
        // A refusal comes after the report of 50, so 75 and 100 are never shown for it.
        const QList<int> refused{25, 50};
        // The permission value decides first: 2 is refused even to the owner of the log, with a
        // message of its own for each server.
        QTest::newRow("club 2") << "0" << "2" << true << false << false << dir << refused;
        QTest::newRow("club 1 owner") << "0" << "1" << true << true << false << "" << QList<int>{25, 50, 75, 100};
        QTest::newRow("club 1 not owner") << "0" << "1" << false << false << false << este << refused;
        // Here 50 comes twice. Among the club rows of this table that happens exactly where the
        // community is written; "club 1 owner" writes the club alone and shows it once.
        QTest::newRow("club 0 owner") << "0" << "0" << true << true << true << ""
                                      << QList<int>{25, 50, 50, 75, 100};
        QTest::newRow("club 0 not owner") << "0" << "0" << false << false << false << del << refused;
        // With 4 a club session writes the community only, and the club keeps its older version.
        QTest::newRow("club 4 owner") << "0" << "4" << true << false << true << ""
                                      << QList<int>{25, 50, 50, 75, 100};
        QTest::newRow("club 4 not owner") << "0" << "4" << false << false << false << del << refused;
        // Values without a rule of their own are refused even to the owner.
        QTest::newRow("club 3") << "0" << "3" << true << false << false << del << refused;
        QTest::newRow("club 7") << "0" << "7" << true << false << false << del << refused;
        QTest::newRow("community 2") << "1" << "2" << true << false << false << adm << refused;
        QTest::newRow("community 4 owner") << "1" << "4" << true << false << true << "" << QList<int>{25, 50, 75, 100};
        QTest::newRow("community 4 not owner") << "1" << "4" << false << false << false << del << refused;
        QTest::newRow("community 3") << "1" << "3" << true << false << false << del << refused;
        // The same value means different things on the two servers: 0 lets an owner write from a
        // club session but not from a community one.
        QTest::newRow("community 0") << "1" << "0" << true << false << false << del << refused;
    }
    void user()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        QFETCH(QString, sessionServer);
        QFETCH(QString, permlog);
        QFETCH(bool, owner);
        QFETCH(bool, clubWritten);
        QFETCH(bool, communityWritten);
        QFETCH(QString, message);
        QFETCH(QList<int>, progress);

        // The stored log and the uploaded one share this creator, so the check for an existing
        // name cannot step in. A refusal here therefore comes from the permission or from kUser
        // not being the creator.
        const QString creator = owner ? kUser : kOther;
        db->addUser(sessionServer == QLatin1String("0") ? ServerId::Club : ServerId::Community, kUser,
                    QStringLiteral("pw"), 0, permlog, 2);
        seed(creator);
        // Both tables are remembered, because a refusal must leave each of them as it was.
        const auto oldClub = db->rows(ServerId::Club);
        const auto oldCommunity = db->rows(ServerId::Community);
        const std::vector<LogTable::Row> rows = qsoRows(kLog, 3);

        RecordingSink sink;
        const Upload::End end = Upload::run(snapshot(rows, sessionServer, false, creator), db->config(), sink);
        QCOMPARE(sink.progressShown, progress);
        // An empty message in the table stands for an upload that is expected to succeed.
        if (message.isEmpty()) {
            QCOMPARE(end, Upload::End::Finish);
            QVERIFY(sink.messages.isEmpty());
            // On success run() does not close the progress display itself; that is left to its
            // caller. When it stops, it closes the display exactly once.
            QCOMPARE(sink.closes, 0);
        } else {
            QCOMPARE(end, Upload::End::Stopped);
            QCOMPARE(sink.messages, QList<ServerMessage>{ServerTexts::error(QStringLiteral("Error de permisos"), message)});
            QCOMPARE(sink.closes, 1);
        }
        // Each server is judged on its own, since a permission may allow one of them and not the
        // other.
        QCOMPARE(only(db->rows(ServerId::Club), kLog), clubWritten ? expected(rows, creator) : only(oldClub, kLog));
        QCOMPARE(only(db->rows(ServerId::Community), kLog),
                 communityWritten ? expected(rows, creator) : only(oldCommunity, kLog));
    }

    void nameChecks_data()
    {
        // A column of this type works because ServerId is declared as a metatype at the top.
        QTest::addColumn<ServerId>("storedOn");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedCreator");
        QTest::addColumn<QString>("sessionServer");
        QTest::addColumn<QString>("logName");
        QTest::addColumn<QString>("message");

        const QString taken = QStringLiteral("Este LOG ya existe. No puede existir dos LOG con el mismo nombre.");
        QTest::newRow("another creator's log, community session")
            << ServerId::Community << kLog << kOther << "1" << kLog << taken;
        // The session is on the club, yet the name is also looked up on the community: being free
        // on one server is not enough.
        QTest::newRow("another creator's community log, club session")
            << ServerId::Community << kLog << kOther << "0" << kLog << taken;
        QTest::newRow("another creator's club log, club session")
            << ServerId::Club << kLog << kOther << "0" << kLog << taken;
        // The same creator may replace the log, so a name in use is no obstacle by itself.
        QTest::newRow("same creator") << ServerId::Community << kLog << kUser << "0" << kLog << "";
        // Names are compared with letter case, so the two logs count as different and must exist
        // side by side afterwards.
        QTest::newRow("name in other letter case") << ServerId::Community << kLog.toLower() << kOther << "0" << kLog
                                                   << "";
        // An empty creator belongs to nobody and does not block the name.
        QTest::newRow("rows without a creator") << ServerId::Community << kLog << "" << "0" << kLog << "";
        // The text "NOMBRE LOG" counts as no name at all, and the upload stops with a message
        // about that.
        QTest::newRow("no name") << ServerId::Community << kLog << kUser << "0" << "NOMBRE LOG"
                                 << "Antes asigna un nombre al LOG.";
    }
    void nameChecks()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        QFETCH(ServerId, storedOn);
        QFETCH(QString, storedName);
        QFETCH(QString, storedCreator);
        QFETCH(QString, sessionServer);
        QFETCH(QString, logName);
        QFETCH(QString, message);
        // Ordinary accounts, as administrators skip the check under test. The permissions 0 on the
        // club and 4 on the community both let an owner upload, so a refusal can only come from
        // the name.
        db->addUser(ServerId::Club, kUser, QStringLiteral("pw"), 0, QStringLiteral("0"), 2);
        db->addUser(ServerId::Community, kUser, QStringLiteral("pw"), 0, QStringLiteral("4"), 2);
        // Stored on one server only, which shows that the check finds the log there whatever the
        // session's server is.
        QVERIFY(db->store(storedOn, qsoRows(storedName, 2, QStringLiteral("OLD")), storedCreator));
        const auto before = db->rows(storedOn);

        RecordingSink sink;
        const Upload::End end = Upload::run(snapshot(qsoRows(logName, 3), sessionServer, false, kUser, logName),
                                            db->config(), sink);
        if (message.isEmpty()) {
            QCOMPARE(end, Upload::End::Finish);
            QVERIFY(sink.messages.isEmpty());
            // The other log of the same letters stays.
            QCOMPARE(db->count(storedOn, logName), 3);
            // Had the names been matched without letter case, the delete would have taken the
            // lower-case log too.
            if (storedName != logName)
                QCOMPARE(only(db->rows(storedOn), storedName), only(before, storedName));
        } else {
            QCOMPARE(end, Upload::End::Stopped);
            QCOMPARE(sink.messages, QList<ServerMessage>{ServerTexts::error(QStringLiteral("Error"), message)});
            QCOMPARE(sink.closes, 1);
            // The whole table is compared, so a refused upload may neither remove old rows nor add
            // new ones.
            QCOMPARE(db->rows(storedOn), before);
        }
    }

    // Any row of the name that records another creator keeps the log, not
    // only the first: rows sent one by one used to carry no creator, and an
    // upload read the empty creator of the first row as "nobody's".
    void anyRowOfAnotherCreator_data()
    {
        QTest::addColumn<QString>("firstCreator"); // "NULL" for no value at all
        QTest::addColumn<QString>("laterCreator");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("replaced");
        // The conflict is in the second row; a check that read just the first would find no
        // creator and let the upload through.
        QTest::newRow("no creator first, another's after") << "NULL" << kOther << false << false;
        QTest::newRow("empty creator first, another's after") << "" << kOther << false << false;
        QTest::newRow("own rows first, another's after") << kUser << kOther << false << false;
        // Rows without a creator next to the user's own do not block: only a creator who is
        // somebody else does.
        QTest::newRow("no creator first, own after") << "NULL" << kUser << false << true;
        QTest::newRow("no creator at all") << "NULL" << "NULL" << false << true;
        QTest::newRow("administrator over another's rows") << "NULL" << kOther << true << true;
    }
    void anyRowOfAnotherCreator()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        QFETCH(QString, firstCreator);
        QFETCH(QString, laterCreator);
        QFETCH(bool, admin);
        QFETCH(bool, replaced);
        // Permission 4 lets an owner write from a community session, so the stop in the refused
        // cases comes from the stored creators alone.
        db->addUser(ServerId::Community, kUser, QStringLiteral("pw"), 0, QStringLiteral("4"), admin ? 8 : 2);
        // Inserts directly, so that the creator can be a real NULL as well as an empty string.
        const auto put = [&](const QString &prg, const QString &creator) {
            const LogTable::Row r = qsoRow(kLog, prg, QStringLiteral("14AT001"));
            QVariantList values(r.begin(), r.end());
            // A default QVariant is bound as SQL NULL, while the empty QString of another case
            // stays an empty text.
            values << (creator == QLatin1String("NULL") ? QVariant() : QVariant(creator));
            QVERIFY(db->exec(ServerId::Community,
                             "INSERT INTO activaciones (ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, "
                             "QSA, RECIBI, ENVIE, COMENTARIO, CREADO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             values));
        };
        // The order of these two calls makes firstCreator the creator of the first row, both by
        // insertion and by number.
        put(QStringLiteral("001"), firstCreator);
        put(QStringLiteral("002"), laterCreator);
        const auto before = db->rows(ServerId::Community);

        RecordingSink sink;
        const std::vector<LogTable::Row> rows = qsoRows(kLog, 3);
        const Upload::End end = Upload::run(snapshot(rows, QStringLiteral("1"), admin), db->config(), sink);
        if (replaced) {
            QCOMPARE(end, Upload::End::Finish);
            QCOMPARE(only(db->rows(ServerId::Community), kLog), expected(rows, kUser));
        } else {
            QCOMPARE(end, Upload::End::Stopped);
            QCOMPARE(sink.messages, QList<ServerMessage>{ServerTexts::error(
                                        QStringLiteral("Error"),
                                        QStringLiteral("Este LOG ya existe. No puede existir dos LOG con el mismo nombre."))});
            // The rows without a creator must stay as well, not just those of the other creator.
            QCOMPARE(db->rows(ServerId::Community), before);
        }
    }

    // The delete and the inserts use the rows' own log name: with a name
    // field that reads otherwise, each upload used to add another copy.
    void repeatedUploadKeepsOneCopy_data()
    {
        QTest::addColumn<QString>("name");
        // Names with characters that SQL or the name field treats specially. All but the last lose
        // something when normalised; Ñ is among the letters kept, so "30KUX004 PEÑA" stays whole.
        QTest::newRow("apostrophe") << "30KUX004 O'NEIL";
        QTest::newRow("double quotes") << "30KUX004 \"PEÑA\"";
        QTest::newRow("backslash") << "30KUX004 A\\B";
        QTest::newRow("dashes") << "30KUX004 -- X";
        QTest::newRow("eñe") << "30KUX004 PEÑA";
    }
    void repeatedUploadKeepsOneCopy()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        QFETCH(QString, name);
        // The second pass finds the three rows of the first. Both passes use the creator kUser, so
        // the ordinary user may replace what the administrator's pass left.
        for (bool admin : {true, false}) {
            db->addUser(ServerId::Club, kUser, QStringLiteral("pw"), 0, QStringLiteral("0"), admin ? 8 : 2);
            const std::vector<LogTable::Row> rows = qsoRows(name, 3);
            // The field is replaced below: "30KUX004 O'NEIL" becomes "30KUX004 ONEIL", while
            // logName and the rows keep the apostrophe.
            Upload::Snapshot s = snapshot(rows, QStringLiteral("0"), admin, kUser, name);
            // The name field as the window normalises it.
            s.logNameField = QString(name).remove(QRegularExpression(QStringLiteral("[^A-Z0-9Ñ ]")));
            // One round would not show the mistake: a delete that looked for the field's text
            // would miss the stored rows, and the second round would leave 6 instead of 3.
            for (int round = 0; round < 2; ++round) {
                RecordingSink sink;
                QCOMPARE(Upload::run(s, db->config(), sink), Upload::End::Finish);
                QCOMPARE(db->count(ServerId::Club, name), 3);
                QCOMPARE(db->count(ServerId::Community, name), 3);
            }
        }
    }

    // The last call replaces the log on both servers in one transaction of
    // the server's. A link cut before it changes nothing; a link that
    // loses the answer after the server committed is settled by asking,
    // and the upload ends as done, not as a failure; a last call killed
    // while it waits for a lock changes nothing and is reported.
    void lastCall_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("committed");
        QTest::newRow("link cut before the last call") << "cut" << false;
        QTest::newRow("answer lost after the commit") << "deaf" << true;
        QTest::newRow("killed while it waits") << "kill" << false;
    }
    void lastCall()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        QFETCH(QString, what);
        QFETCH(bool, committed);
        seed();
        const auto oldClub = db->rows(ServerId::Club);
        const auto oldCommunity = db->rows(ServerId::Community);
        ServerConfig config = db->config();
        // Only the upload's club connection goes through the proxy. The test's own queries connect
        // directly and keep working while that link is cut or silent.
        LinkProxy proxy(config.club.port);
        config.club.port = proxy.port();
        config.club.connectTimeout = 2;

        // A name lock held by the administrator's own connection makes the
        // last call wait on the server.
        DbConnection holder(db->adminConfig().community, QStringLiteral("holder"));
        QVERIFY(holder.open());
        // Declared outside the hook, because the thread goes on after the hook has returned and is
        // joined once the upload has ended.
        std::thread killer;
        RecordingSink sink;
        // The hook acts just before the last call: the rows have already gone up, but neither
        // server has changed its log.
        sink.onStep = [&](Upload::Sink::Step s) {
            if (s != Upload::Sink::Step::Commit)
                return;
            if (what == QLatin1String("cut")) {
                proxy.setMode(LinkProxy::Mode::Cut);
            } else if (what == QLatin1String("deaf")) {
                proxy.setMode(LinkProxy::Mode::Deaf);
                // The question about the outcome goes through again.
                killer = std::thread([&] {
                    QThread::msleep(500);
                    proxy.setMode(LinkProxy::Mode::Pass);
                });
            } else {
                QVERIFY(holder.begin());
                // The row is not committed, so another session that inserts the same name has to
                // wait until this transaction ends.
                QVERIFY(holder.exec(QStringLiteral("INSERT INTO qd_log_lock (name) VALUES (?)"), {kLog}));
                // Read here, before the upload's connection is busy with the last call. The thread
                // takes a copy, since this variable is gone when the hook returns.
                const qint64 id = sink.connections.at(ServerId::Club)->serverSessionId();
                killer = std::thread([&, id] {
                    // The pause gives the last call time to reach the lock, so that the kill meets
                    // it waiting.
                    QThread::msleep(500);
                    DbConnection k(db->adminConfig().community, QStringLiteral("killer"));
                    if (k.open())
                        k.execDirect(QStringLiteral("KILL %1").arg(id));
                    // Released only after the kill. In the opposite order the waiting call could
                    // get the lock and commit before it is killed.
                    holder.rollback();
                });
            }
        };
        const std::vector<LogTable::Row> rows = qsoRows(kLog, 3);
        const Upload::End end = Upload::run(snapshot(rows, QStringLiteral("0"), true), config, sink);
        // The case "cut" starts no thread, and join() on an empty std::thread would throw. Joining
        // before the checks also ensures that the lock has been released.
        if (killer.joinable())
            killer.join();
        if (committed) {
            QCOMPARE(end, Upload::End::Finish);
            QVERIFY(sink.messages.isEmpty());
            QCOMPARE(only(db->rows(ServerId::Club), kLog), expected(rows, kUser));
            QCOMPARE(only(db->rows(ServerId::Community), kLog), expected(rows, kUser));
        } else {
            QCOMPARE(end, Upload::End::Stopped);
            QCOMPARE(sink.messages, QList<ServerMessage>{ServerTexts::linkFailure()});
            QCOMPARE(sink.closes, 1);
            // 100 stands for a log the servers have taken, so it must not appear before a failure.
            QVERIFY(!sink.progressShown.contains(100));
            QCOMPARE(db->rows(ServerId::Club), oldClub);
            QCOMPARE(db->rows(ServerId::Community), oldCommunity);
        }
        // Nothing stays locked: a QSO of the log goes through at once.
        QCOMPARE(db->scalar(ServerId::Community, QStringLiteral("SELECT COUNT(*) FROM qd_log_lock")).toInt(), 0);
    }

    // A server that stops answering in the middle of an upload (frozen, or
    // a link that stalls) ends it with the message, after the timeout,
    // and leaves both servers as they were.
    void frozenServer()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        seed();
        const auto oldClub = db->rows(ServerId::Club);
        const auto oldCommunity = db->rows(ServerId::Community);
        ServerConfig config = db->config();
        LinkProxy proxy(config.club.port);
        config.club.port = proxy.port();
        config.club.connectTimeout = 2;
        config.club.readTimeout = 1;
        RecordingSink sink;
        // The freeze comes at the first report, when the connection is open and the rows are about
        // to go up.
        sink.onProgress = [&](int percent, int) {
            if (percent == 25)
                proxy.setMode(LinkProxy::Mode::Freeze);
        };
        // With 100 rows the wait is 1 + 100 / 50 = 3 seconds, the number expected in the message
        // below.
        QCOMPARE(Upload::run(snapshot(qsoRows(kLog, 100), QStringLiteral("0"), true), config, sink),
                 Upload::End::Stopped);
        // The call's wait ran out: one second and one more per 50 rows.
        QCOMPARE(sink.messages, QList<ServerMessage>{ServerTexts::error(ServerTexts::connectionCaption(),
                                                                        ServerTexts::readTimedOut(3))});
        QCOMPARE(sink.closes, 1);
        // Drops the frozen link, so that the server sees its client gone and ends the session with
        // whatever it still held.
        proxy.setMode(LinkProxy::Mode::Cut);
        QCOMPARE(db->rows(ServerId::Club), oldClub);
        // The server notices the lost link in its own time, so this comparison is repeated for a
        // while before it counts as failed.
        QTRY_COMPARE(db->rows(ServerId::Community), oldCommunity);
    }

    void emptyLogWritesNothing()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        seed();
        const auto club = db->rows(ServerId::Club);
        const auto community = db->rows(ServerId::Community);
        RecordingSink sink;
        // The seeded log has the name in the snapshot, yet it must survive: with no rows to put in
        // its place, nothing is deleted. The upload still counts as finished and reports every
        // step.
        QCOMPARE(Upload::run(snapshot({}, QStringLiteral("0"), true), db->config(), sink), Upload::End::Finish);
        QCOMPARE(sink.progressShown, (QList<int>{25, 50, 75, 100}));
        QCOMPARE(db->rows(ServerId::Club), club);
        QCOMPARE(db->rows(ServerId::Community), community);
    }

    // The uploading connection killed from another session at each step:
    // every server keeps exactly the rows it had, and the user is told.
    void failureHalfWay_data()
    {
        QTest::addColumn<QString>("sessionServer");
        QTest::addColumn<ServerId>("victim");
        QTest::addColumn<int>("atPercent");
        // Together with atPercent this picks the moment: the nth report of that percent. The last
        // row of the table waits for the second 75, which exists because the rows go up in several
        // batches.
        QTest::addColumn<int>("nth");
        QTest::addColumn<bool>("linkDown");
        QTest::newRow("club session: killed while the rows go up") << "0" << ServerId::Club << 25 << 1 << false;
        QTest::newRow("club session: killed before the last call") << "0" << ServerId::Club << 75 << 1 << false;
        QTest::newRow("community session: killed between two batches")
            << "1" << ServerId::Community << 75 << 1 << false;
        // The user must know the servers did not take the log, whatever the
        // monitor shows at that moment.
        QTest::newRow("link shown down: reported all the same") << "1" << ServerId::Community << 75 << 2 << true;
    }
    void failureHalfWay()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        QFETCH(QString, sessionServer);
        QFETCH(ServerId, victim);
        QFETCH(int, atPercent);
        QFETCH(int, nth);
        QFETCH(bool, linkDown);
        seed();
        const auto club = db->rows(ServerId::Club);
        const auto community = db->rows(ServerId::Community);

        RecordingSink sink;
        // Sets what the sink answers about the link. The expected result is the same for both
        // values.
        sink.down = linkDown;
        bool killed = false;
        sink.onProgress = [&](int percent, int count) {
            // The flag limits the test to one kill and records whether it worked. Without the
            // check after the run, a kill that never happened would look like a fault of the
            // upload.
            if (percent == atPercent && count == nth && !killed)
                killed = db->kill(sink.connections.at(victim)->serverSessionId());
        };
        // Two full batches and 200 more rows take three calls, so there is a point between batches
        // at which to kill the session.
        const Upload::End end = Upload::run(
            snapshot(qsoRows(kLog, 2 * Activaciones::kRowsPerStatement + 200), sessionServer, true), db->config(), sink);
        QVERIFY(killed);
        QCOMPARE(db->rows(ServerId::Club), club);
        QCOMPARE(db->rows(ServerId::Community), community);
        QVERIFY(!sink.progressShown.contains(100));
        Q_UNUSED(linkDown);
        {
            QCOMPARE(end, Upload::End::Stopped);
            QCOMPARE(sink.messages, QList<ServerMessage>{ServerTexts::linkFailure()});
            QCOMPARE(sink.messages.first().caption, QStringLiteral("Error de conexión"));
            QCOMPARE(sink.closes, 1);
        }
    }

    void unreachableServer()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        seed();
        const auto club = db->rows(ServerId::Club);
        const auto community = db->rows(ServerId::Community);
        ServerConfig config = db->config();
        // Only the club is out of reach. The session starts there, so the upload must stop without
        // touching the community, which could still be written.
        config.club.port = ServerTestDb::deadPort();
        RecordingSink sink;
        QCOMPARE(Upload::run(snapshot(qsoRows(kLog, 3), QStringLiteral("0"), true), config, sink),
                 Upload::End::Stopped);
        QCOMPARE(sink.messages, QList<ServerMessage>{ServerTexts::linkFailure()});
        // The connection is made before the first report, so a failed one shows no percent at all.
        QVERIFY(sink.progressShown.isEmpty());
        QCOMPARE(db->rows(ServerId::Club), club);
        QCOMPARE(db->rows(ServerId::Community), community);
    }

    // Rows as long as the server's columns take, in three-byte characters:
    // a batch of them is larger than the packet a server takes by default,
    // and the upload still stores every row as it was.
    void longTextsFitTheServersPackets()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        // One full batch and five more rows, so both a large call and a small one are covered.
        std::vector<LogTable::Row> rows = qsoRows(kLog, Activaciones::kRowsPerStatement + 5);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Starts at 1 to leave out the log name in column 0; the count and the query below
            // find the rows by it.
            for (int c = 1; c < LogTable::ColumnCount; ++c) {
                const int length = c == LogTable::ColComment ? 1024 : 255;
                // The euro sign takes three bytes in UTF-8, so a comment of 1024 characters comes
                // to about 3 KB. The row number in front keeps the values distinct, which lets the
                // query below find a single row by its PRG.
                rows[i][std::size_t(c)] = QString::number(i).leftJustified(length, QChar(0x20AC));
            }
        }
        RecordingSink sink;
        QCOMPARE(Upload::run(snapshot(rows, QStringLiteral("1"), true), db->config(), sink), Upload::End::Finish);
        QCOMPARE(db->count(ServerId::Community, kLog), int(rows.size()));
        // Reads back the very last row, which travels in the short second batch, to show that its
        // text was not cut.
        QCOMPARE(db->scalar(ServerId::Community,
                            QStringLiteral("SELECT COMENTARIO FROM activaciones WHERE ACTIVACION = ? AND PRG = ?"),
                            {kLog, rows.back()[LogTable::ColPrg]})
                     .toString(),
                 rows.back()[LogTable::ColComment]);
    }

    // Calls carry many rows each: the statements of an upload grow by one
    // per batch of rows, not by one per row.
    void statementsPerUpload()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        QList<qint64> executed;
        const int batch = Activaciones::kRowsPerStatement;
        // Sizes on both sides of the batch limit: one row, exactly full, one row over, and two
        // full batches with a rest.
        for (int n : {1, batch, batch + 1, 2 * batch + 200}) {
            RecordingSink sink;
            sink.onProgress = [&](int percent, int) {
                if (percent == 100) {
                    // The counter belongs to the session, so it has to be read over the upload's
                    // own connection, which is still open at 100. Whatever this query adds to it
                    // is the same in each run and cancels out in the differences.
                    auto v = sink.connections.at(ServerId::Community)
                                       ->exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_execute'"));
                    // A failed query is recorded as -1, so the list keeps one entry per upload and
                    // the differences below expose it.
                    executed << (v && v->next() ? v->value(1).toLongLong() : -1);
                }
            };
            QCOMPARE(Upload::run(snapshot(qsoRows(kLog, n), QStringLiteral("1"), true), db->config(), sink),
                     Upload::End::Finish);
            QCOMPARE(db->count(ServerId::Community, kLog), n);
        }
        QCOMPARE(executed.size(), 4);
        // A full batch costs no more statements than a single row. One row beyond it costs one
        // more, and two full batches with 200 rows cost two more.
        QCOMPARE(executed[1] - executed[0], 0);
        QCOMPARE(executed[2] - executed[0], 1);
        QCOMPARE(executed[3] - executed[0], 2);
    }

    void hostileValuesStoredVerbatim()
    {
        REQUIRE_TEST_SERVER(*db);
        addAdministrators();
        // The name matters as much as the values, because it is used to delete the old log as well
        // as to insert the new one.
        const QString name = QStringLiteral("O'BRIEN \\ LOG'; DROP TABLE activaciones; --");
        std::vector<LogTable::Row> rows = qsoRows(name, 4);
        rows[0][LogTable::ColComment] = QStringLiteral("'; DROP TABLE activaciones; --");
        rows[1][LogTable::ColQra] = QStringLiteral("MUÑOZ \"EL\" \\N 'X'");
        rows[2][LogTable::ColComment] = QStringLiteral("\\'; DELETE FROM activaciones WHERE 1=1 OR ''='");
        // Contains a character beyond the 16-bit range, which takes four bytes in UTF-8, as well
        // as a tab and the wildcards of LIKE.
        rows[3][LogTable::ColQra] = QStringLiteral("ÑÇÁ€ 𝄞 \t%_");
        RecordingSink sink;
        QCOMPARE(Upload::run(snapshot(rows, QStringLiteral("0"), true, kUser, name), db->config(), sink),
                 Upload::End::Finish);
        // Nothing was seeded, so the whole table must equal the four rows: a value run as SQL, or
        // changed by quoting, would show here.
        QCOMPARE(db->rows(ServerId::Club), expected(rows, kUser));
        QCOMPARE(db->rows(ServerId::Community), expected(rows, kUser));
    }
};

// No window is involved, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestUpload)
#include "tst_upload.moc"
