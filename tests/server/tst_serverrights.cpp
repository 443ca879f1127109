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

// A whole-log upload through the three routines, as an attacker may call
// them: the routines' word for the last step ("ok", "ajeno", "permiso",
// "caducado"), or empty when a call failed.
QString upload(DbConnection &c, const ServerCaller &me, const QString &creator, const std::vector<LogTable::Row> &rows,
               const std::vector<ServerId> &targets)
{
    const std::optional<QString> token = Activaciones::openUpload(c, me, creator);
    if (!token)
        return {};
    if (Activaciones::stageRows(c, me, *token, rows) != Activaciones::Write::Done)
        return {};
    switch (Activaciones::commitUpload(c, me, *token, targets).outcome) {
    case Activaciones::Commit::Outcome::Done: return QStringLiteral("ok");
    case Activaciones::Commit::Outcome::Taken: return QStringLiteral("ajeno");
    case Activaciones::Commit::Outcome::Forbidden: return QStringLiteral("permiso");
    case Activaciones::Commit::Outcome::Expired: return QStringLiteral("caducado");
    case Activaciones::Commit::Outcome::Failed: break;
    }
    return {};
}

QString send(DbConnection &c, const ServerCaller &me, const QString &creator, const std::vector<ServerId> &targets,
             const LogTable::Row &row)
{
    switch (Activaciones::sendQso(c, me, creator, targets, false, row).outcome) {
    case Activaciones::Send::Done: return QStringLiteral("ok");
    case Activaciones::Send::Taken: return QStringLiteral("ajeno");
    case Activaciones::Send::TooLong: return QStringLiteral("largo");
    case Activaciones::Send::Forbidden: return QStringLiteral("permiso");
    case Activaciones::Send::Failed: break;
    }
    return {};
}

const std::vector<ServerId> kBoth{ServerId::Club, ServerId::Community};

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
        QVariantList sendValues = caller;
        sendValues << kVictim << "community" << 0;
        for (const QString &cell : row)
            sendValues << cell;
        const QList<std::pair<QString, QVariantList>> calls = {
            {"CALL qd_rights(?, ?, ?)", caller},
            {"CALL qd_upload_open(?, ?, ?, ?)", caller + QVariantList{kVictim}},
            {"CALL qd_upload_rows(?, ?, ?, ?, ?)", caller + QVariantList{QString(64, QLatin1Char('a')), QString::fromUtf8(oneRow(kLog))}},
            {"CALL qd_upload_commit(?, ?, ?, ?, ?)", caller + QVariantList{QString(64, QLatin1Char('a')), "club,community"}},
            {"CALL qd_upload_outcome(?, ?, ?, ?)", caller + QVariantList{QString(64, QLatin1Char('a'))}},
            {"CALL qd_send_qso(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", sendValues},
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
            // Wrong passwords hold the account back after a few.
            QVERIFY2(c.errorText().contains(QStringLiteral("contraseña no válidos"))
                         || c.errorText().contains(QStringLiteral("demasiados intentos")),
                     qPrintable(c.errorText()));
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
            QTest::addRow("%s: replace as its owner", tag) << id << "upload" << kUser << "ajeno";
            QTest::addRow("%s: replace naming its creator", tag) << id << "upload" << kVictim << "permiso";
            QTest::addRow("%s: send a QSO naming its creator", tag) << id << "send" << kVictim << "permiso";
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
        QString outcome;
        if (sql == QLatin1String("delete"))
            outcome = wordOf(Activaciones::deleteLog(c, me, kLog));
        else if (sql == QLatin1String("upload"))
            outcome = upload(c, me, creator, qsoRows(kLog, 1, kUser), {server});
        else
            outcome = send(c, me, creator, {server}, qsoRow(kLog, QStringLiteral("009")));
        QCOMPARE(outcome, answer);
        QCOMPARE(db->rows(server), before);
    }

    // After an upload of his own, no temporary table is left on the
    // attacker's connection to rename as a users table.
    void uploadLeavesNoTableToDisguise_data() { eachServer(); }
    void uploadLeavesNoTableToDisguise()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(ServerId, server);
        seed();
        const ServerCaller me = ServerTestDb::caller(ServerId::Club, kUser, QStringLiteral("pw"));
        const QString mine = QStringLiteral("30KUX001 NUEVO");
        DbConnection &c = connection(server);
        QCOMPARE(upload(c, me, kUser, qsoRows(mine, 3, kUser), {server}), QStringLiteral("ok"));
        const QString users = server == ServerId::Club ? QStringLiteral("jos_users") : QStringLiteral("quirvo_users");
        for (const char *table : {"qd_upload", "qd_upload_row", "qd_log_lock"}) {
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
            // Asked on the session's server, one server at a time.
            DbConnection &c = connection(session);
            if (::upload(c, me, creator, qsoRows(logName, 2), {id}) == QLatin1String("ok"))
                uploaded << name;
            if (::send(c, me, creator, {id}, qsoRow(logName, QStringLiteral("003"))) == QLatin1String("ok"))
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
