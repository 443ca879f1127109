// SPDX-License-Identifier: GPL-3.0-or-later
// Someone who has the program's shared account and nothing else, talking to
// the servers through the client library as he pleases: what the servers
// let him do. The program's own flows are tested elsewhere; here nobody
// goes through them.
#include "ServerTestDb.h"

#include "server/Activaciones.h"
#include "server/DbConnection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ServerId)

namespace {

const QString kUser = QStringLiteral("30KUX001");
const QString kVictim = QStringLiteral("30KUX999");
const QString kAdmin = QStringLiteral("30KUX000");
const QString kLog = QStringLiteral("30KUX999 FARO");

QVariantList callerValues(ServerId session, const QString &login, const QString &password)
{
    return ServerTestDb::caller(session, login, password).values();
}

// A write's outcome as the routines word it; empty when the call failed.
QString wordOf(Activaciones::Write w)
{
    return w == Activaciones::Write::Failed ? QString() : w == Activaciones::Write::Taken ? "ajeno" : "ok";
}
QString wordOf(Activaciones::Send s)
{
    return s == Activaciones::Send::Failed ? QString() : s == Activaciones::Send::Taken ? "ajeno" : "ok";
}

// One row as the upload's routine takes it: a JSON array of rows, each an
// array of the 13 texts in column order.
QByteArray oneRow(const QString &logName)
{
    QJsonArray cells;
    for (const QString &cell : qsoRow(logName, QStringLiteral("001")))
        cells.append(cell);
    return QJsonDocument(QJsonArray{cells}).toJson(QJsonDocument::Compact);
}

} // namespace

class TestServerRights : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServerTestDb> db;

    // The victim's log on both servers, and three accounts on each: the
    // victim, the attacker (an ordinary user with every upload right a
    // user can have) and an administrator, all with the password "pw".
    void seed()
    {
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            QVERIFY(db->addUser(id, kVictim, QStringLiteral("pw"), 0, QStringLiteral("0"), 2) > 0);
            QVERIFY(db->addUser(id, kUser, QStringLiteral("pw"), 0, id == ServerId::Club ? "0" : "4", 2) > 0);
            QVERIFY(db->addUser(id, kAdmin, QStringLiteral("pw"), 0, QStringLiteral("3"), 8) > 0);
            QVERIFY(db->store(id, qsoRows(kLog, 3, kVictim), kVictim));
        }
    }

    DbConnection &connection(ServerId id)
    {
        auto &c = id == ServerId::Club ? mClub : mCommunity;
        if (!c) {
            c = std::make_unique<DbConnection>(db->config().of(id), QStringLiteral("attacker"));
            if (!c->open())
                qWarning("attacker: %s", qPrintable(c->errorText()));
        }
        return *c;
    }

    std::unique_ptr<DbConnection> mClub;
    std::unique_ptr<DbConnection> mCommunity;

    // A row for each server, as the only column.
    static void eachServer()
    {
        QTest::addColumn<ServerId>("server");
        QTest::newRow("club") << ServerId::Club;
        QTest::newRow("community") << ServerId::Community;
    }

private slots:
    void init() { db = std::make_unique<ServerTestDb>(); }
    void cleanup()
    {
        mClub.reset();
        mCommunity.reset();
        db.reset();
    }

    // No routine answers with a password digest, whoever asks: the
    // administrator's user list included.
    void noDigestInAnyAnswer_data()
    {
        QTest::addColumn<ServerId>("server");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("extra"); // 0: none; 1: the user name; 2: the log name
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            const char *tag = id == ServerId::Club ? "club" : "community";
            QTest::addRow("%s: login", tag) << id << "CALL qd_login(?, ?)" << -1;
            QTest::addRow("%s: rights", tag) << id << "CALL qd_rights(?, ?, ?)" << 0;
            QTest::addRow("%s: user list", tag) << id << "CALL qd_user_list(?, ?, ?)" << 0;
            QTest::addRow("%s: user state", tag) << id << "CALL qd_user_state(?, ?, ?, ?)" << 1;
            QTest::addRow("%s: import list", tag) << id << "CALL qd_import_list(?, ?, ?)" << 0;
            QTest::addRow("%s: import rows", tag) << id << "CALL qd_import_rows(?, ?, ?, ?)" << 2;
            QTest::addRow("%s: log creator", tag) << id << "CALL qd_log_creator(?, ?, ?, ?)" << 2;
        }
    }
    void noDigestInAnyAnswer()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(ServerId, server);
        QFETCH(QString, sql);
        QFETCH(int, extra);
        seed();
        const ServerCaller admin = ServerTestDb::caller(server, kAdmin, QStringLiteral("pw"));
        QVariantList values = extra < 0 ? QVariantList{admin.login, admin.digest} : admin.values();
        if (extra == 1)
            values << kVictim;
        else if (extra == 2)
            values << kLog;
        std::optional<DbResult> r = connection(server).exec(sql, values);
        QVERIFY2(r, qPrintable(connection(server).errorText()));
        int values_seen = 0;
        while (r->next()) {
            for (int c = 0; r->value(c).isValid(); ++c, ++values_seen)
                QVERIFY(r->value(c).toString() != admin.digest);
        }
        QVERIFY(values_seen > 0);
    }

    // Every routine that acts refuses a wrong password, an isolated account
    // and an unknown call sign, and changes nothing.
    void strangersAreRefused_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << kAdmin << "otra";
        QTest::newRow("empty password") << kAdmin << "";
        QTest::newRow("isolated account") << "30KUX555" << "pw";
        QTest::newRow("unknown call sign") << "30KUX777" << "pw";
    }
    void strangersAreRefused()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, login);
        QFETCH(QString, password);
        seed();
        db->addUser(ServerId::Community, QStringLiteral("30KUX555"), QStringLiteral("pw"), 1, QStringLiteral("3"), 8);
        const auto before = db->rows(ServerId::Community);
        const int cluster = db->scalar(ServerId::Community, QStringLiteral("SELECT COUNT(*) FROM cluster")).toInt();
        const QVariantList caller = callerValues(ServerId::Community, login, password);
        const LogTable::Row row = qsoRow(kLog, QStringLiteral("004"));
        QVariantList send = caller;
        send << kVictim << 1 << 0;
        for (const QString &cell : row)
            send << cell;
        const QList<std::pair<QString, QVariantList>> calls = {
            {"CALL qd_rights(?, ?, ?)", caller},
            {"CALL qd_upload_begin(?, ?, ?, ?, ?)", caller + QVariantList{kVictim, kLog}},
            {"CALL qd_upload_rows(?, ?, ?, ?, ?)", caller + QVariantList{kVictim, QString::fromUtf8(oneRow(kLog))}},
            {"CALL qd_send_qso(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", send},
            {"CALL qd_delete_log(?, ?, ?, ?)", caller + QVariantList{kLog}},
            {"CALL qd_import_list(?, ?, ?)", caller},
            {"CALL qd_import_rows(?, ?, ?, ?)", caller + QVariantList{kLog}},
            {"CALL qd_log_creator(?, ?, ?, ?)", caller + QVariantList{kLog}},
            {"CALL qd_announce(?, ?, ?, ?, ?, ?, ?, ?, ?)",
             caller + QVariantList{"30QQ000", "2026/1/1-0:0:0", "27555", "SSB", "", "/030.gif"}},
            {"CALL qd_user_list(?, ?, ?)", caller},
            {"CALL qd_user_state(?, ?, ?, ?)", caller + QVariantList{kVictim}},
            {"CALL qd_set_user_state(?, ?, ?, ?, ?)", caller + QVariantList{kVictim, "AISLADO"}},
            {"CALL qd_delete_user(?, ?, ?, ?)", caller + QVariantList{"1"}},
        };
        DbConnection &c = connection(ServerId::Community);
        for (const auto &[sql, values] : calls) {
            QVERIFY2(!c.exec(sql, values), qPrintable(sql));
            QVERIFY2(c.errorText().contains(QStringLiteral("contraseña no válidos")), qPrintable(c.errorText()));
        }
        // A failed login says only that it failed.
        std::optional<DbResult> login_ = c.exec(QStringLiteral("CALL qd_login(?, ?)"), {caller[1], caller[2]});
        QVERIFY(login_ && login_->next());
        QVERIFY(login_->value(0).toString() != QLatin1String("ok"));
        QCOMPARE(login_->value(1).toInt(), 0);

        QCOMPARE(db->rows(ServerId::Community), before);
        QCOMPARE(db->scalar(ServerId::Community, QStringLiteral("SELECT COUNT(*) FROM cluster")).toInt(), cluster);
        QCOMPARE(db->scalar(ServerId::Community, QStringLiteral("SELECT block FROM quirvo_users WHERE username = ?"),
                            {kVictim}).toInt(), 0);
        QCOMPARE(db->scalar(ServerId::Community, QStringLiteral("SELECT COUNT(*) FROM quirvo_users")).toInt(), 4);
    }

    // An ordinary user, with his own right password, against another
    // user's log: he can neither delete nor replace it, nor slip rows into
    // it under his own name or the creator's.
    void anotherUsersLogStays_data()
    {
        QTest::addColumn<ServerId>("server");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("creator"); // the creator the attacker claims
        QTest::addColumn<QString>("answer");  // "" when the call must fail
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            const char *tag = id == ServerId::Club ? "club" : "community";
            QTest::addRow("%s: delete", tag) << id << "delete" << "" << "ajeno";
            QTest::addRow("%s: replace as its owner", tag) << id << "begin" << kUser << "ajeno";
            QTest::addRow("%s: replace naming its creator", tag) << id << "begin" << kVictim << "";
            QTest::addRow("%s: add rows as their owner", tag) << id << "rows" << kUser << "ajeno";
            QTest::addRow("%s: add rows naming its creator", tag) << id << "rows" << kVictim << "";
            QTest::addRow("%s: send a QSO naming its creator", tag) << id << "send" << kVictim << "";
            QTest::addRow("%s: send a QSO as its owner", tag) << id << "send" << kUser << "ajeno";
        }
    }
    void anotherUsersLogStays()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(ServerId, server);
        QFETCH(QString, sql);
        QFETCH(QString, creator);
        QFETCH(QString, answer);
        seed();
        const auto before = db->rows(server);
        // The attacker is logged in to the club: his rights there let him
        // write to both servers.
        const ServerCaller me = ServerTestDb::caller(ServerId::Club, kUser, QStringLiteral("pw"));
        DbConnection &c = connection(server);
        QVERIFY(c.begin());
        QString outcome;
        if (sql == QLatin1String("delete"))
            outcome = wordOf(Activaciones::deleteLog(c, me, kLog));
        else if (sql == QLatin1String("begin"))
            outcome = wordOf(Activaciones::replaceLog(c, me, creator, kLog));
        else if (sql == QLatin1String("rows"))
            outcome = wordOf(Activaciones::insertRows(c, me, qsoRows(kLog, 1, kUser), creator));
        else
            outcome = wordOf(Activaciones::sendQso(c, me, creator, true, false, qsoRow(kLog, QStringLiteral("009"))));
        QCOMPARE(outcome, answer);
        c.commit();
        QCOMPARE(db->rows(server), before);
    }

    // A log name the user began in his upload counts as his only inside
    // that upload: the rows of another user's log are refused beside it,
    // and the name is checked again once the transaction that began it has
    // ended, when another user may have taken it meanwhile. Both in blocks
    // of one call and in rows spread over several calls.
    void begunNameHoldsOnlyInItsUpload_data()
    {
        QTest::addColumn<ServerId>("server");
        QTest::addColumn<QString>("when");
        QTest::addColumn<int>("rows");
        const int many = Activaciones::kRowsPerStatement + 1;
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            const char *tag = id == ServerId::Club ? "club" : "community";
            QTest::addRow("%s: another log beside one's own", tag) << id << "beside" << 1;
            QTest::addRow("%s: another log beside one's own, several calls", tag) << id << "beside" << many;
            QTest::addRow("%s: own name, taken after a commit", tag) << id << "commit" << 1;
            QTest::addRow("%s: own name, taken after a rollback", tag) << id << "rollback" << many;
            QTest::addRow("%s: own name, taken after an upload outside a transaction", tag) << id << "autocommit"
                                                                                             << 1;
        }
    }
    void begunNameHoldsOnlyInItsUpload()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(ServerId, server);
        QFETCH(QString, when);
        QFETCH(int, rows);
        seed();
        const ServerCaller me = ServerTestDb::caller(ServerId::Club, kUser, QStringLiteral("pw"));
        const QString mine = QStringLiteral("30KUX001 NUEVO");
        DbConnection &c = connection(server);
        QString target = kLog;
        if (when == QLatin1String("beside")) {
            QVERIFY(c.begin());
            QCOMPARE(wordOf(Activaciones::replaceLog(c, me, kUser, mine)), QStringLiteral("ok"));
        } else {
            // The user begins a new log of his own; the transaction ends;
            // then the victim's log of that name appears.
            const bool transaction = when != QLatin1String("autocommit");
            if (transaction)
                QVERIFY(c.begin());
            QCOMPARE(wordOf(Activaciones::replaceLog(c, me, kUser, mine)), QStringLiteral("ok"));
            if (when == QLatin1String("commit"))
                QVERIFY(c.commit());
            else if (when == QLatin1String("rollback"))
                c.rollback();
            QVERIFY(db->store(server, qsoRows(mine, 3, kVictim), kVictim));
            // Outside a transaction the rows follow at once, with no other
            // statement between.
            if (transaction)
                QVERIFY(c.begin());
            target = mine;
        }
        const auto before = db->rows(server);
        QCOMPARE(wordOf(Activaciones::insertRows(c, me, qsoRows(target, rows, kUser), kUser)),
                 QStringLiteral("ajeno"));
        c.commit();
        QCOMPARE(db->rows(server), before);
    }

    // The attacker begins a log name that another user is about to upload
    // and keeps his transaction open, at an isolation that takes no locks
    // on the gaps between rows. The other user's upload of that name waits
    // for him (here, only a second) and stores nothing; the attacker's rows
    // never land in the other user's log.
    void begunNameIsOneUploadsAtATime_data() { eachServer(); }
    void begunNameIsOneUploadsAtATime()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(ServerId, server);
        seed();
        const QString name = QStringLiteral("30KUX999 ISLA");
        const ServerCaller attacker = ServerTestDb::caller(ServerId::Club, kUser, QStringLiteral("pw"));
        const ServerCaller victim = ServerTestDb::caller(ServerId::Club, kVictim, QStringLiteral("pw"));
        DbConnection a(db->config().of(server), QStringLiteral("attacker"));
        QVERIFY(a.open());
        QVERIFY(a.execDirect(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")));
        QVERIFY(a.begin());
        QCOMPARE(wordOf(Activaciones::replaceLog(a, attacker, kUser, name)), QStringLiteral("ok"));

        DbConnection v(db->config().of(server), QStringLiteral("victim"));
        QVERIFY(v.open());
        QVERIFY(v.execDirect(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
        QVERIFY(v.begin());
        // Were it let through, the victim's rows would be stored, and the
        // attacker's after them, trusted as those of the name he began.
        if (Activaciones::replaceLog(v, victim, kVictim, name) == Activaciones::Write::Done
            && Activaciones::insertRows(v, victim, qsoRows(name, 2, kVictim), kVictim) == Activaciones::Write::Done)
            QVERIFY(v.commit());
        else
            v.rollback();

        QCOMPARE(wordOf(Activaciones::insertRows(a, attacker, qsoRows(name, 1, kUser), kUser)), QStringLiteral("ok"));
        QVERIFY(a.commit());
        QCOMPARE(db->scalar(server, QStringLiteral("SELECT COUNT(*) FROM activaciones WHERE ACTIVACION = ? "
                                                   "AND CREADO = ?"),
                            {name, kVictim})
                     .toInt(),
                 0);
        QCOMPARE(db->count(server, name), 1);
    }

    // A temporary table on his connection would be the attacker's to shape
    // and rename: under the name of the users table it would stand in for
    // that table in every routine he calls, and he would be an
    // administrator with any password. After an upload of his own, none is
    // left, and the users table is still the server's.
    void uploadLeavesNoTableToDisguise_data() { eachServer(); }
    void uploadLeavesNoTableToDisguise()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(ServerId, server);
        seed();
        const ServerCaller me = ServerTestDb::caller(ServerId::Club, kUser, QStringLiteral("pw"));
        const QString mine = QStringLiteral("30KUX001 NUEVO");
        DbConnection &c = connection(server);
        QVERIFY(c.begin());
        QCOMPARE(wordOf(Activaciones::replaceLog(c, me, kUser, mine)), QStringLiteral("ok"));
        QCOMPARE(wordOf(Activaciones::insertRows(c, me, qsoRows(mine, 3, kUser), kUser)), QStringLiteral("ok"));
        QVERIFY(c.commit());
        const QString users = server == ServerId::Club ? QStringLiteral("jos_users") : QStringLiteral("quirvo_users");
        for (const char *table : {"qd_upload_session", "qd_upload_rows", "qd_upload_in"}) {
            QVERIFY2(!c.execDirect(QStringLiteral("RENAME TABLE %1 TO %2").arg(QLatin1String(table), users)), table);
        }
        const QVariantList asUser = callerValues(server, kUser, QStringLiteral("pw"));
        QVERIFY(!c.exec(QStringLiteral("CALL qd_user_list(?, ?, ?)"), asUser));
        QCOMPARE(wordOf(Activaciones::deleteLog(c, me, kLog)), QStringLiteral("ajeno"));
        QCOMPARE(db->count(server, kLog), 3);
    }

    // Only an administrator of the server he is logged in to manages its
    // accounts.
    void administrationNeedsAnAdministrator_data()
    {
        QTest::addColumn<ServerId>("server");
        QTest::addColumn<ServerId>("session");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("community administrator") << ServerId::Community << ServerId::Community << kAdmin << true;
        QTest::newRow("club administrator") << ServerId::Club << ServerId::Club << kAdmin << true;
        QTest::newRow("community user") << ServerId::Community << ServerId::Community << kUser << false;
        QTest::newRow("club user") << ServerId::Club << ServerId::Club << kUser << false;
        QTest::newRow("club administrator on the community") << ServerId::Community << ServerId::Club << kAdmin
                                                             << false;
    }
    void administrationNeedsAnAdministrator()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(ServerId, server);
        QFETCH(ServerId, session);
        QFETCH(QString, login);
        QFETCH(bool, allowed);
        seed();
        const QVariantList me = callerValues(session, login, QStringLiteral("pw"));
        const QString users = server == ServerId::Club ? QStringLiteral("jos_users") : QStringLiteral("quirvo_users");
        const int victimId =
            db->scalar(server, QStringLiteral("SELECT id FROM %1 WHERE username = ?").arg(users), {kVictim}).toInt();
        DbConnection &c = connection(server);
        QCOMPARE(c.exec(QStringLiteral("CALL qd_user_list(?, ?, ?)"), me).has_value(), allowed);
        QCOMPARE(c.exec(QStringLiteral("CALL qd_user_state(?, ?, ?, ?)"), me + QVariantList{kVictim}).has_value(),
                 allowed);
        QCOMPARE(c.exec(QStringLiteral("CALL qd_set_user_state(?, ?, ?, ?, ?)"), me + QVariantList{kVictim, "AISLADO"})
                     .has_value(),
                 allowed);
        QCOMPARE(db->scalar(server, QStringLiteral("SELECT block FROM %1 WHERE username = ?").arg(users), {kVictim})
                     .toInt(),
                 allowed ? 1 : 0);
        QCOMPARE(c.exec(QStringLiteral("CALL qd_delete_user(?, ?, ?, ?)"), me + QVariantList{QString::number(victimId)})
                     .has_value(),
                 allowed);
        QCOMPARE(db->scalar(server, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE username = ?").arg(users), {kVictim})
                     .toInt(),
                 allowed ? 0 : 1);
    }

    // The server's own rules of who writes where, called directly, whatever
    // the program would have decided: (session, permlog, administrator,
    // owner) -> the servers that take a whole log and a single QSO.
    void writeRules_data()
    {
        QTest::addColumn<ServerId>("session");
        QTest::addColumn<QString>("permlog");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("upload"); // servers that take the whole log
        QTest::addColumn<QString>("send");   // servers that take a QSO
        const ServerId club = ServerId::Club;
        const ServerId com = ServerId::Community;
        QTest::newRow("club 2") << club << "2" << false << true << "" << "";
        QTest::newRow("club 1 owner") << club << "1" << false << true << "club" << "club";
        QTest::newRow("club 1 not owner") << club << "1" << false << false << "" << "";
        QTest::newRow("club 0 owner") << club << "0" << false << true << "club,community" << "club,community";
        QTest::newRow("club 0 not owner") << club << "0" << false << false << "" << "";
        QTest::newRow("club 3 not owner") << club << "3" << false << false << "" << "club,community";
        QTest::newRow("club 4 owner") << club << "4" << false << true << "community" << "community";
        QTest::newRow("club 7 owner") << club << "7" << false << true << "" << "";
        QTest::newRow("community 2") << com << "2" << false << true << "" << "";
        QTest::newRow("community 4 owner") << com << "4" << false << true << "community" << "community";
        QTest::newRow("community 4 not owner") << com << "4" << false << false << "" << "";
        QTest::newRow("community 3 not owner") << com << "3" << false << false << "" << "community";
        QTest::newRow("community 0 owner") << com << "0" << false << true << "" << "";
        QTest::newRow("club administrator 2") << club << "2" << true << false << "club,community" << "";
        QTest::newRow("club administrator 1") << club << "1" << true << false << "club,community" << "club";
        QTest::newRow("community administrator 3") << com << "3" << true << false << "community" << "community";
        QTest::newRow("community administrator 0") << com << "0" << true << false << "community" << "";
    }
    void writeRules()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(ServerId, session);
        QFETCH(QString, permlog);
        QFETCH(bool, admin);
        QFETCH(bool, owner);
        QFETCH(QString, upload);
        QFETCH(QString, send);
        QVERIFY(db->addUser(session, kUser, QStringLiteral("pw"), 0, permlog, admin ? 8 : 2) > 0);
        const ServerCaller me = ServerTestDb::caller(session, kUser, QStringLiteral("pw"));
        // A new log, of the user himself or of someone who has no rows yet.
        const QString creator = owner ? kUser : kVictim;
        const QString logName = QStringLiteral("30KUX NUEVO");
        QStringList uploaded, sent;
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            const QString name = id == ServerId::Club ? QStringLiteral("club") : QStringLiteral("community");
            DbConnection &c = connection(id);
            QVERIFY(c.begin());
            const std::vector<LogTable::Row> rows = qsoRows(logName, 2);
            if (Activaciones::replaceLog(c, me, creator, logName) == Activaciones::Write::Done
                && Activaciones::insertRows(c, me, rows, creator) == Activaciones::Write::Done)
                uploaded << name;
            QVERIFY(c.commit());
            if (Activaciones::sendQso(c, me, creator, true, false, qsoRow(logName, QStringLiteral("003")))
                == Activaciones::Send::Done)
                sent << name;
        }
        QCOMPARE(uploaded.join(QLatin1Char(',')), upload);
        QCOMPARE(sent.join(QLatin1Char(',')), send);
        // What was refused left nothing behind.
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            const QString name = id == ServerId::Club ? QStringLiteral("club") : QStringLiteral("community");
            QCOMPARE(db->count(id, logName), (uploaded.contains(name) ? 2 : 0) + (sent.contains(name) ? 1 : 0));
        }
    }

    // A user imports only logs he created, an administrator any log of the
    // server he is logged in to.
    void importOnlyOwnLogs_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("another user") << kUser << false;
        QTest::newRow("the creator") << kVictim << true;
        QTest::newRow("an administrator") << kAdmin << true;
    }
    void importOnlyOwnLogs()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, login);
        QFETCH(bool, allowed);
        seed();
        const QVariantList me = callerValues(ServerId::Community, login, QStringLiteral("pw"));
        DbConnection &c = connection(ServerId::Community);
        std::optional<DbResult> rows = c.exec(QStringLiteral("CALL qd_import_rows(?, ?, ?, ?)"), me + QVariantList{kLog});
        QCOMPARE(rows.has_value(), allowed);
        if (rows)
            QCOMPARE(rows->rowCount(), 3);
        std::optional<DbResult> list = c.exec(QStringLiteral("CALL qd_import_list(?, ?, ?)"), me);
        QVERIFY(list);
        QStringList names;
        while (list->next())
            names << list->value(0).toString();
        QCOMPARE(names.contains(kLog), allowed);
    }
};

QTEST_GUILESS_MAIN(TestServerRights)
#include "tst_serverrights.moc"
