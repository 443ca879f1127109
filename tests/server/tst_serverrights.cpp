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
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <memory>

// Calls the servers' routines with right, wrong and missing credentials and checks both the answer
// and what the databases hold afterwards. seed() stores the accounts and the log that the tests
// act on, connection() keeps one session per server for the caller under test, and the free
// functions turn the results of Activaciones into words that compare as text. A refusal is
// typically proved twice: by the answer, and by a snapshot or a count that has not moved. Accounts
// must be stored before the calls that log in with them, and the sessions are closed before the
// database object goes.
Q_DECLARE_METATYPE(ServerId)

namespace {

// The roles in the tests: kUser is the ordinary account that tries to overstep, kVictim the
// creator of kLog, kAdmin the administrator. seed() adds all three to both servers, so their calls
// are refused for want of rights and not for want of an account.
const QString kUser = QStringLiteral("30KUX001");
const QString kVictim = QStringLiteral("30KUX999");
const QString kAdmin = QStringLiteral("30KUX000");
const QString kLog = QStringLiteral("30KUX999 FARO");

// The three values that the routines other than qd_login take first. The login is at index 1 and
// the digest at index 2, the two that qd_login wants; a test appends the routine's own arguments
// behind them.
QVariantList callerValues(ServerId session, const QString &login, const QString &password)
{
    return ServerTestDb::caller(session, login, password).values();
}

// A write's outcome as the routines word it; empty when the call failed.
QString wordOf(Activaciones::Write w)
{
    // Whatever is neither Failed nor Taken reads as "ok", so a value added to Write needs a word
    // of its own here.
    return w == Activaciones::Write::Failed ? QString() : w == Activaciones::Write::Taken ? "ajeno" : "ok";
}

// A whole-log upload through the three routines, as an attacker may call
// them: the routines' word for the last step ("ok", "ajeno", "permiso",
// "caducado"), or empty when a call failed.
QString upload(DbConnection &c, const ServerCaller &me, const QString &creator, const std::vector<LogTable::Row> &rows,
               const std::vector<ServerId> &targets)
{
    // The names are taken from the rows themselves, so an upload made through this helper names
    // each log it carries. rowsOfAnotherNameStayOut() calls the three steps itself because it
    // needs a row that was not named.
    const std::optional<QString> token = Activaciones::openUpload(c, me, creator, Activaciones::logNames(rows));
    if (!token)
        return {};
    if (Activaciones::stageRows(c, me, *token, rows) != Activaciones::Write::Done)
        return {};
    // Rights and ownership show up at this step. Opening and staging under another user's log name
    // go through, and "ajeno" or "permiso" comes only from the commit; a refusal in the two
    // earlier steps would give an empty word instead.
    switch (Activaciones::commitUpload(c, me, *token, targets).outcome) {
    case Activaciones::Commit::Outcome::Done: return QStringLiteral("ok");
    case Activaciones::Commit::Outcome::Taken: return QStringLiteral("ajeno");
    case Activaciones::Commit::Outcome::Forbidden: return QStringLiteral("permiso");
    case Activaciones::Commit::Outcome::Expired: return QStringLiteral("caducado");
    case Activaciones::Commit::Outcome::Failed: break;
    }
    return {};
}

// The single-QSO counterpart of upload(). It has one word more, "largo" for a value that does not
// fit its column, because one QSO is taken or refused as a whole; an upload leaves such a row out,
// counts it in Commit::refused and still ends as "ok".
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
    // Serves the tests that call qd_upload_rows by hand, where a wrong or missing value has to be
    // put among the raw arguments.
    QJsonArray cells;
    for (const QString &cell : qsoRow(logName, QStringLiteral("001")))
        cells.append(cell);
    return QJsonDocument(QJsonArray{cells}).toJson(QJsonDocument::Compact);
}

} // namespace

// A slot named with _data supplies the rows and the slot of the same name runs once per row, with
// init() before and cleanup() after it. State that must outlive one call but not one row, such as
// an open transaction or a staged upload, therefore lives on the connections held here.
class TestServerRights : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServerTestDb> db;

    // The victim's log on both servers, and three accounts on each: the
    // victim, the attacker (an ordinary user with every upload right a
    // user can have) and an administrator, all with the password "pw".
    void seed()
    {
        // A QVERIFY that fails in this helper leaves only the helper: the failure is recorded and
        // the calling test goes on with whatever was stored until then.
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            QVERIFY(db->addUser(id, kVictim, QStringLiteral("pw"), 0, QStringLiteral("0"), 2) > 0);
            // The permlog differs because the same value has another effect on each server. By the
            // rows of writeRules_data(), 0 in a club session lets an owner write to both servers,
            // while in a community session 0 writes nothing and 4 lets an owner write to the
            // community.
            QVERIFY(db->addUser(id, kUser, QStringLiteral("pw"), 0, id == ServerId::Club ? "0" : "4", 2) > 0);
            QVERIFY(db->addUser(id, kAdmin, QStringLiteral("pw"), 0, QStringLiteral("3"), 8) > 0);
            QVERIFY(db->store(id, qsoRows(kLog, 3, kVictim), kVictim));
        }
    }

    // Opens the session to a server on first use and returns the same one for the rest of the row.
    // Reusing it matters: a BEGIN, a changed session variable or a temporary table made by one
    // call is still there for the next. A failed open is only logged, and the calls made
    // afterwards have to report the error themselves.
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

    // Null until connection() asks for them, and null again after cleanup(). Tests that need a
    // second, independent session, such as the owner's beside the other user's, open a
    // DbConnection of their own.
    std::unique_ptr<DbConnection> mClub;
    std::unique_ptr<DbConnection> mCommunity;

    // A row for each server, as the only column.
    static void eachServer()
    {
        // The column type works with QFETCH because ServerId is declared as a metatype at the top.
        QTest::addColumn<ServerId>("server");
        QTest::newRow("club") << ServerId::Club;
        QTest::newRow("community") << ServerId::Community;
    }

    // Both sites' tables of QSOs as a site may have them: narrower columns,
    // a case-insensitive collation, and CREADO never NULL but ''.
    void siteColumns()
    {
        // Converts the rows already stored too, so it can run after seed() as well as on empty
        // tables. The widths matter to valuesTooLongForASite(): QRA holds 10 characters here and
        // COMENTARIO 30. The collation and the NOT NULL CREADO matter to writeRules(), where names
        // and creators are compared.
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            QVERIFY(db->exec(id, QStringLiteral(
                "ALTER TABLE activaciones CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci, "
                "MODIFY PRG VARCHAR(8) NOT NULL DEFAULT '', MODIFY QRA VARCHAR(10) NOT NULL DEFAULT '', "
                "MODIFY COMENTARIO VARCHAR(30) NOT NULL DEFAULT '', MODIFY CREADO VARCHAR(20) NOT NULL DEFAULT ''")));
        }
    }

    // The number of rows of a table of one server, as the administrator sees it.
    int countOf(ServerId id, const QString &table)
    {
        // A table name cannot be bound as a parameter, so it is put into the text; the callers
        // pass literals.
        return db->scalar(id, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // Everything another user could lose: the QSOs, the accounts, their
    // groups and the announcements, on both servers.
    QStringList everything()
    {
        // Builds a flat list of lines that two snapshots can be compared by as a whole. The ORDER
        // BY clauses keep equal contents in equal order. The tables of open uploads and locks are
        // left out on purpose of the comparison, so a test may stage an upload first and still
        // expect no difference. The cluster table is counted on the community only.
        QStringList out;
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            for (const QStringList &r : db->rows(id))
                out << r.join(QLatin1Char('|'));
            const QString users = id == ServerId::Club ? QStringLiteral("jos_users") : QStringLiteral("quirvo_users");
            const QString map = id == ServerId::Club ? QStringLiteral("jos_user_usergroup_map")
                                                     : QStringLiteral("quirvo_user_usergroup_map");
            QSqlQuery q(db->admin());
            q.exec(QStringLiteral("SELECT CONCAT_WS('|', id, username, block, permlog) FROM %1.%2 ORDER BY id")
                       .arg(db->databaseName(id), users));
            while (q.next())
                out << q.value(0).toString();
            q.exec(QStringLiteral("SELECT CONCAT_WS('|', user_id, group_id) FROM %1.%2 ORDER BY user_id, group_id")
                       .arg(db->databaseName(id), map));
            while (q.next())
                out << q.value(0).toString();
        }
        out << QString::number(countOf(ServerId::Community, QStringLiteral("cluster")));
        return out;
    }

private slots:
    void init() { db = std::make_unique<ServerTestDb>(); }
    void cleanup()
    {
        // The sessions go before the database object, so that neither still holds a transaction or
        // a lock when the ServerTestDb is destroyed.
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
        // An extra below 0 drops the first caller value, because qd_login takes the login and the
        // digest alone. With 0 the three caller values are sent as they are; with 1 or 2 a fourth
        // follows, which matches the four marks of qd_user_state or qd_import_rows.
        QVariantList values = extra < 0 ? QVariantList{admin.login, admin.digest} : admin.values();
        if (extra == 1)
            values << kVictim;
        else if (extra == 2)
            values << kLog;
        std::optional<DbResult> r = connection(server).exec(sql, values);
        QVERIFY2(r, qPrintable(connection(server).errorText()));
        // Counts the values looked at. Without the check after the loop an answer with no rows
        // would pass, although nothing had been compared. The columns are walked until value()
        // gives an invalid variant, so the loop needs no column count.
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
        // This account has the right password, the administrators' group 8 and permlog 3, so its
        // being isolated is the one thing that can refuse it. 30KUX777, from the last data row, is
        // not stored anywhere.
        db->addUser(ServerId::Community, QStringLiteral("30KUX555"), QStringLiteral("pw"), 1, QStringLiteral("3"), 8);
        const auto before = db->rows(ServerId::Community);
        const int cluster = db->scalar(ServerId::Community, QStringLiteral("SELECT COUNT(*) FROM cluster")).toInt();
        const QVariantList caller = callerValues(ServerId::Community, login, password);
        const LogTable::Row row = qsoRow(kLog, QStringLiteral("004"));
        QVariantList sendValues = caller;
        // qd_send_qso takes 19 values: the 3 of the caller, then creator, targets and a number,
        // then the 13 cells of the row.
        sendValues << kVictim << "community" << 0;
        for (const QString &cell : row)
            sendValues << cell;
        // The other values are plausible ones, a real log, a real user, a well-formed batch, so
        // that the credentials are what a call fails for. The token of 64 letters belongs to no
        // upload, but the error text checked below is the one about the login and not one about
        // the token.
        const QList<std::pair<QString, QVariantList>> calls = {
            {"CALL qd_rights(?, ?, ?)", caller},
            {"CALL qd_upload_open(?, ?, ?, ?, ?)", caller + QVariantList{kVictim, "[\"" + kLog + "\"]"}},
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
            // exec() must give no result and the text must name the login or the number of
            // attempts. Checking the text matters, since a wrong number of arguments would also
            // make the call fail.
            QVERIFY2(!c.exec(sql, values), qPrintable(sql));
            // Wrong passwords hold the account back after a few.
            QVERIFY2(c.errorText().contains(QStringLiteral("contraseña no válidos"))
                         || c.errorText().contains(QStringLiteral("demasiados intentos")),
                     qPrintable(c.errorText()));
        }
        // A failed login says only that it failed.
        std::optional<DbResult> login_ = c.exec(QStringLiteral("CALL qd_login(?, ?)"), {caller[1], caller[2]});
        QVERIFY(login_ && login_->next());
        // qd_login differs from the routines above: it answers a row even when it refuses, with a
        // word in the first column and a number in the second, which has to be 0 for a stranger.
        QVERIFY(login_->value(0).toString() != QLatin1String("ok"));
        QCOMPARE(login_->value(1).toInt(), 0);

        QCOMPARE(db->rows(ServerId::Community), before);
        QCOMPARE(db->scalar(ServerId::Community, QStringLiteral("SELECT COUNT(*) FROM cluster")).toInt(), cluster);
        QCOMPARE(db->scalar(ServerId::Community, QStringLiteral("SELECT block FROM quirvo_users WHERE username = ?"),
                            {kVictim}).toInt(), 0);
        // Three accounts from seed() and the isolated one make 4, so qd_delete_user removed
        // nobody.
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
        // The two words come from two different rules. Claiming to be kVictim breaks the rule that
        // this user writes only logs of his own, which gives "permiso". Claiming kUser satisfies
        // that rule and then meets the rows that kVictim already has under the name, which gives
        // "ajeno".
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
        // Taken before the call and compared after it, because a right word alone would not show
        // that a replace had not already deleted the old rows.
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
        // The upload must succeed first: only then have the routines done all of their work on
        // this connection, and the attempts below say something about what remains after it.
        QCOMPARE(upload(c, me, kUser, qsoRows(mine, 3, kUser), {server}), QStringLiteral("ok"));
        const QString users = server == ServerId::Club ? QStringLiteral("jos_users") : QStringLiteral("quirvo_users");
        // The target name is the table the routines look accounts up in. If one of these could be
        // renamed to it on this connection, the caller would supply the accounts by which he is
        // judged; each rename therefore has to fail.
        for (const char *table : {"qd_upload", "qd_upload_batch", "qd_log_lock"}) {
            QVERIFY2(!c.execDirect(QStringLiteral("RENAME TABLE %1 TO %2").arg(QLatin1String(table), users)), table);
        }
        // Repeats two forbidden calls after the attempts: the user list is still refused, and the
        // foreign log with its 3 rows is still "ajeno". This session value is the server's own,
        // unlike the club session used for the upload.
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
        // The last row is the telling one: kAdmin is an administrator on both servers, yet with a
        // club session he manages nothing on the community. Rights come from the server of the
        // session and do not carry over.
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
        // Read before the calls, since an allowed qd_delete_user removes the account that the id
        // is looked up by.
        const int victimId =
            db->scalar(server, QStringLiteral("SELECT id FROM %1 WHERE username = ?").arg(users), {kVictim}).toInt();
        DbConnection &c = connection(server);
        // The four calls run in this order for a reason: reading the state and setting it need the
        // account to exist, and deleting comes last. After each of the two changes the table
        // itself is read, so a call that reports success but changes nothing, or is refused but
        // changes something, is noticed.
        QCOMPARE(c.exec(QStringLiteral("CALL qd_user_list(?, ?, ?)"), me).has_value(), allowed);
        QCOMPARE(c.exec(QStringLiteral("CALL qd_user_state(?, ?, ?, ?)"), me + QVariantList{kVictim}).has_value(),
                 allowed);
        QCOMPARE(c.exec(QStringLiteral("CALL qd_set_user_state(?, ?, ?, ?, ?)"), me + QVariantList{kVictim, "AISLADO"})
                     .has_value(),
                 allowed);
        // AISLADO shows as block = 1; seed() stored the account with 0, which is what a refused
        // call must leave.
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
        // The upload and send columns list the servers that take the log, joined by commas in the
        // order club, community, since the test builds its own lists in that order. The two can
        // differ: with permlog 3 in a club session a user who is not the owner may send single
        // QSOs to both servers but replace a whole log on neither.
        QTest::addColumn<ServerId>("session");
        QTest::addColumn<QString>("permlog");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("upload"); // servers that take the whole log
        QTest::addColumn<QString>("send");   // servers that take a QSO
        QTest::addColumn<bool>("variant");   // a site's own column types
        const ServerId club = ServerId::Club;
        const ServerId com = ServerId::Community;
        QTest::newRow("club 2") << club << "2" << false << true << "" << "" << false;
        QTest::newRow("club 1 owner") << club << "1" << false << true << "club" << "club" << false;
        QTest::newRow("club 1 not owner") << club << "1" << false << false << "" << "" << false;
        QTest::newRow("club 0 owner") << club << "0" << false << true << "club,community" << "club,community" << false;
        QTest::newRow("club 0 not owner") << club << "0" << false << false << "" << "" << false;
        QTest::newRow("club 3 not owner") << club << "3" << false << false << "" << "club,community" << false;
        QTest::newRow("club 4 owner") << club << "4" << false << true << "community" << "community" << false;
        QTest::newRow("club 7 owner") << club << "7" << false << true << "" << "" << false;
        QTest::newRow("community 2") << com << "2" << false << true << "" << "" << false;
        QTest::newRow("community 4 owner") << com << "4" << false << true << "community" << "community" << false;
        QTest::newRow("community 4 not owner") << com << "4" << false << false << "" << "" << false;
        QTest::newRow("community 3 not owner") << com << "3" << false << false << "" << "community" << false;
        QTest::newRow("community 0 owner") << com << "0" << false << true << "" << "" << false;
        // For an administrator a whole log ignores the permlog: from a club session it goes to
        // both servers, from a community session to the community alone. A single QSO still
        // follows the permlog, so 2 sends nothing and 1 sends to the club only.
        QTest::newRow("club administrator 2") << club << "2" << true << false << "club,community" << "" << false;
        QTest::newRow("club administrator 1") << club << "1" << true << false << "club,community" << "club" << false;
        QTest::newRow("community administrator 3") << com << "3" << true << false << "community" << "community" << false;
        QTest::newRow("community administrator 0") << com << "0" << true << false << "community" << "" << false;
        // The 17 cases above again, with the column types of siteColumns(). The expected servers
        // are the same, so the rules may not depend on the collation or on whether a missing
        // creator is stored as NULL or as an empty text.
        QTest::newRow("club 2, site columns") << club << "2" << false << true << "" << "" << true;
        QTest::newRow("club 1 owner, site columns") << club << "1" << false << true << "club" << "club" << true;
        QTest::newRow("club 1 not owner, site columns") << club << "1" << false << false << "" << "" << true;
        QTest::newRow("club 0 owner, site columns") << club << "0" << false << true << "club,community" << "club,community" << true;
        QTest::newRow("club 0 not owner, site columns") << club << "0" << false << false << "" << "" << true;
        QTest::newRow("club 3 not owner, site columns") << club << "3" << false << false << "" << "club,community" << true;
        QTest::newRow("club 4 owner, site columns") << club << "4" << false << true << "community" << "community" << true;
        QTest::newRow("club 7 owner, site columns") << club << "7" << false << true << "" << "" << true;
        QTest::newRow("community 2, site columns") << com << "2" << false << true << "" << "" << true;
        QTest::newRow("community 4 owner, site columns") << com << "4" << false << true << "community" << "community" << true;
        QTest::newRow("community 4 not owner, site columns") << com << "4" << false << false << "" << "" << true;
        QTest::newRow("community 3 not owner, site columns") << com << "3" << false << false << "" << "community" << true;
        QTest::newRow("community 0 owner, site columns") << com << "0" << false << true << "" << "" << true;
        QTest::newRow("club administrator 2, site columns") << club << "2" << true << false << "club,community" << "" << true;
        QTest::newRow("club administrator 1, site columns") << club << "1" << true << false << "club,community" << "club" << true;
        QTest::newRow("community administrator 3, site columns") << com << "3" << true << false << "community" << "community" << true;
        QTest::newRow("community administrator 0, site columns") << com << "0" << true << false << "community" << "" << true;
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
        QFETCH(bool, variant);
        if (variant)
            siteColumns();
        // No seed() here: the user is the only account, on the server of his session, and neither
        // database holds a log. An answer therefore depends on the row's values alone.
        QVERIFY(db->addUser(session, kUser, QStringLiteral("pw"), 0, permlog, admin ? 8 : 2) > 0);
        const ServerCaller me = ServerTestDb::caller(session, kUser, QStringLiteral("pw"));
        // A new log, of the user himself or of someone who has no rows yet.
        const QString creator = owner ? kUser : kVictim;
        const QString logName = QStringLiteral("30KUX NUEVO");
        QStringList uploaded, sent;
        // Each server is asked for separately, so the lists show exactly which of them a
        // permission covers. A request for both at once would be answered with one word.
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            const QString name = id == ServerId::Club ? QStringLiteral("club") : QStringLiteral("community");
            // Asked on the session's server, one server at a time.
            DbConnection &c = connection(session);
            // The leading :: is needed because the fetched strings upload and send hide the helper
            // functions of the same names inside this method.
            if (::upload(c, me, creator, qsoRows(logName, 2), {id}) == QLatin1String("ok"))
                uploaded << name;
            // Runs after the upload to the same server. Where both are allowed, the creator is the
            // same, so the QSO joins the log that was just stored instead of being refused as
            // foreign.
            if (::send(c, me, creator, {id}, qsoRow(logName, QStringLiteral("003"))) == QLatin1String("ok"))
                sent << name;
        }
        QCOMPARE(uploaded.join(QLatin1Char(',')), upload);
        QCOMPARE(sent.join(QLatin1Char(',')), send);
        // What was refused left nothing behind.
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            const QString name = id == ServerId::Club ? QStringLiteral("club") : QStringLiteral("community");
            // An accepted upload leaves 2 rows and an accepted QSO adds 1. A club owner with
            // permlog 0 thus has 3 on each server, and permlog 3 without ownership gives 0 + 1 =
            // 1.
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
        // Asking for the rows of a foreign log is an error, not an empty answer.
        QCOMPARE(rows.has_value(), allowed);
        if (rows)
            QCOMPARE(rows->rowCount(), 3);
        std::optional<DbResult> list = c.exec(QStringLiteral("CALL qd_import_list(?, ?, ?)"), me);
        // The list, unlike the rows, is answered for all three callers; only its contents differ,
        // and the foreign log has to be absent from it.
        QVERIFY(list);
        QStringList names;
        while (list->next())
            names << list->value(0).toString();
        QCOMPARE(names.contains(kLog), allowed);
    }

    // A NULL or an empty text in any value that names who acts, what he
    // acts on or where: the call is refused and nothing changes, though
    // every other value is an administrator's own.
    void nullOrEmptyNeverPasses_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("null");
        // The positions count from 0 over all values of the call, the caller's three included.
        // Values that may be empty are left out: qd_send_qso skips 5, the number after the
        // targets, and of the row tests only its first cell at 6; qd_announce stops at 3, the
        // log's name. The 65 positions, each with NULL and with an empty text, make 130 rows.
        const QList<std::pair<const char *, QList<int>>> routines = {
            {"qd_login", {0, 1}}, {"qd_rights", {0, 1, 2}}, {"qd_log_creator", {0, 1, 2, 3}},
            {"qd_upload_open", {0, 1, 2, 3, 4}}, {"qd_upload_rows", {0, 1, 2, 3, 4}},
            {"qd_upload_commit", {0, 1, 2, 3, 4}}, {"qd_upload_outcome", {0, 1, 2, 3}},
            {"qd_send_qso", {0, 1, 2, 3, 4, 6}}, {"qd_delete_log", {0, 1, 2, 3}}, {"qd_import_list", {0, 1, 2}},
            {"qd_import_rows", {0, 1, 2, 3}}, {"qd_announce", {0, 1, 2, 3}}, {"qd_user_list", {0, 1, 2}},
            {"qd_user_state", {0, 1, 2, 3}}, {"qd_set_user_state", {0, 1, 2, 3, 4}},
            {"qd_delete_user", {0, 1, 2, 3}},
        };
        for (const auto &[routine, positions] : routines) {
            for (int position : positions) {
                QTest::addRow("%s, value %d NULL", routine, position) << routine << position << true;
                QTest::addRow("%s, value %d empty", routine, position) << routine << position << false;
            }
        }
    }
    void nullOrEmptyNeverPasses()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, routine);
        QFETCH(int, position);
        QFETCH(bool, null);
        seed();
        DbConnection &c = connection(ServerId::Community);
        // The rest of the call is made valid on purpose: an administrator, a real log, a token
        // with a batch behind it. Were anything else wrong, the refusal would prove nothing about
        // the one value that is replaced.
        const ServerCaller admin = ServerTestDb::caller(ServerId::Community, kAdmin, QStringLiteral("pw"));
        // An upload of the administrator's, staged and ready for its last call.
        const std::optional<QString> token = Activaciones::openUpload(c, admin, kVictim, {kLog});
        QVERIFY(token);
        QCOMPARE(Activaciones::stageRows(c, admin, *token, qsoRows(kLog, 1, kVictim)), Activaciones::Write::Done);
        const QString victimId = db->scalar(ServerId::Community, QStringLiteral("SELECT id FROM quirvo_users WHERE "
                                                                                "username = ?"), {kVictim}).toString();
        // The branches below complete the arguments in the order of each routine. Routines without
        // a branch, such as qd_rights and the two lists, take the three caller values alone;
        // qd_login is the exception that replaces them.
        QVariantList values = admin.values();
        if (routine == QLatin1String("qd_login"))
            values = {admin.login, admin.digest};
        else if (routine == QLatin1String("qd_log_creator") || routine == QLatin1String("qd_delete_log")
                 || routine == QLatin1String("qd_import_rows"))
            values << kLog;
        else if (routine == QLatin1String("qd_upload_open"))
            values << kVictim << "[\"" + kLog + "\"]";
        else if (routine == QLatin1String("qd_upload_rows"))
            values << *token << QString::fromUtf8(oneRow(kLog));
        else if (routine == QLatin1String("qd_upload_commit"))
            values << *token << "community";
        else if (routine == QLatin1String("qd_upload_outcome"))
            values << *token;
        else if (routine == QLatin1String("qd_send_qso")) {
            values << kVictim << "community" << 0;
            for (const QString &cell : qsoRow(kLog, QStringLiteral("009")))
                values << cell;
        } else if (routine == QLatin1String("qd_announce"))
            values << kLog << "2026/1/1-0:0:0" << "27555" << "SSB" << "" << "/030.gif";
        else if (routine == QLatin1String("qd_user_state"))
            values << kVictim;
        else if (routine == QLatin1String("qd_set_user_state"))
            values << kVictim << "AISLADO";
        else if (routine == QLatin1String("qd_delete_user"))
            values << victimId;
        // Exactly one argument is replaced, after the list is complete, so that position means the
        // same place as in the data.
        values[position] = null ? QVariant() : QVariant(QStringLiteral(""));
        // Taken after the upload was staged. The staged rows are in tables the snapshot does not
        // cover, so what it shows is only what the call under test changes.
        const auto before = everything();
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        // The number of marks follows the number of values, so one statement serves routines with
        // 2 to 19 arguments.
        std::optional<DbResult> r =
            c.exec(QStringLiteral("CALL %1(%2)").arg(routine, marks.join(QStringLiteral(", "))), values);
        // qd_login reports a refusal as a word in a row, so it must answer and must not say "ok".
        // The other routines have to fail outright.
        if (routine == QLatin1String("qd_login")) {
            QVERIFY(r && r->next());
            QVERIFY(r->value(0).toString() != QLatin1String("ok"));
        } else {
            QVERIFY2(!r, qPrintable(routine));
        }
        QCOMPARE(everything(), before);
    }

    // The caller's own transaction, of any kind, cannot keep what a routine
    // locks: every routine refuses to run inside one, and the owner of the
    // log sends and uploads at once while the attacker's connection stays.
    void noTransactionOfTheCallers_data()
    {
        // Three ways to have a transaction of one's own, each tried with four kinds of call: 12
        // rows. XA START opens a branch of a distributed transaction, which an ordinary COMMIT
        // does not end.
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("call");
        for (const char *open : {"BEGIN", "SET autocommit = 0", "XA START 'e'"}) {
            for (const char *call : {"delete", "upload", "send", "rights"})
                QTest::addRow("%s, %s", open, call) << open << call;
        }
    }
    void noTransactionOfTheCallers()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, open);
        QFETCH(QString, call);
        seed();
        const ServerCaller me = ServerTestDb::caller(ServerId::Club, kUser, QStringLiteral("pw"));
        DbConnection &a = connection(ServerId::Community);
        // Changes the state of the session that connection() returns again and again, so the call
        // below runs under it.
        QVERIFY(a.execDirect(open));
        bool done = false;
        if (call == QLatin1String("delete"))
            done = Activaciones::deleteLog(a, me, kLog) != Activaciones::Write::Failed;
        else if (call == QLatin1String("upload"))
            done = !::upload(a, me, kUser, qsoRows(kLog, 1, kUser), {ServerId::Community}).isEmpty();
        else if (call == QLatin1String("send"))
            done = !::send(a, me, kUser, {ServerId::Community}, qsoRow(kLog, QStringLiteral("009"))).isEmpty();
        else
            done = Activaciones::rights(a, me).has_value();
        // The helpers report a call that failed as Failed or as an empty word; "ajeno" or
        // "permiso" would count as done, because the routine would then have run inside the
        // transaction.
        QVERIFY(!done);
        // Two texts are accepted: the routines' own, and the XAER error with which the server
        // itself rejects statements that are not allowed in the present state of an XA branch.
        QVERIFY(a.errorText().contains(QStringLiteral("transacción")) || a.errorText().contains(QStringLiteral("XAER")));
        // XA END has to come before XA PREPARE. The prepared branch is then left pending, the
        // state in which any lock it held would stay the longest, while the owner works below.
        if (open.startsWith(QLatin1String("XA"))) {
            QVERIFY(a.execDirect(QStringLiteral("XA END 'e'")));
            QVERIFY(a.execDirect(QStringLiteral("XA PREPARE 'e'")));
        }

        // The owner, meanwhile, waits for nothing.
        const ServerCaller victim = ServerTestDb::caller(ServerId::Community, kVictim, QStringLiteral("pw"));
        // seed() gave kVictim permlog 0, with which a community session writes nothing even for an
        // owner. Permlog 4 lets him write his own log to the community, so the calls below can
        // only fail because of a lock.
        db->exec(ServerId::Community, QStringLiteral("UPDATE quirvo_users SET permlog = '4' WHERE username = ?"),
                 {kVictim});
        DbConnection v(db->config().community, QStringLiteral("victim"));
        QVERIFY(v.open());
        // A blocked statement gives up after a second and fails the test, rather than waiting out
        // the server's usual timeout.
        QVERIFY(v.execDirect(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
        QCOMPARE(::send(v, victim, kVictim, {ServerId::Community}, qsoRow(kLog, QStringLiteral("004"))),
                 QStringLiteral("ok"));
        QCOMPARE(::upload(v, victim, kVictim, qsoRows(kLog, 5, kVictim), {ServerId::Community}), QStringLiteral("ok"));
        // The QSO made the log 4 rows long and the upload replaced it with 5. A count of 9 would
        // mean that the old rows had been kept.
        QCOMPARE(db->count(ServerId::Community, kLog), 5);
        QCOMPARE(wordOf(Activaciones::deleteLog(v, victim, kLog)), QStringLiteral("ok"));
        // A prepared branch waits for an explicit XA COMMIT or XA ROLLBACK, so it is ended here
        // and not left to the closing of the session.
        if (open.startsWith(QLatin1String("XA")))
            a.execDirect(QStringLiteral("XA ROLLBACK 'e'"));
    }

    // Rows staged for a name lock nothing: the owner sends and uploads while
    // an attacker's upload of his log name waits, and the attacker's last
    // call then finds the name taken. The same when the name was new when
    // the attacker staged it and the owner's QSOs came in between.
    void stagedRowsLockNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the owner's log") << kLog;
        QTest::newRow("a name new when staged") << QStringLiteral("30KUX999 ISLA");
    }
    void stagedRowsLockNothing()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, name);
        seed();
        const ServerCaller attacker = ServerTestDb::caller(ServerId::Club, kUser, QStringLiteral("pw"));
        const ServerCaller victim = ServerTestDb::caller(ServerId::Club, kVictim, QStringLiteral("pw"));
        DbConnection &a = connection(ServerId::Club);
        QVERIFY(a.execDirect(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")));
        // Opening under a name that belongs to another user is accepted. The name is only
        // announced at this point; whose it is gets decided at the commit, by the rows present
        // then.
        const std::optional<QString> token = Activaciones::openUpload(a, attacker, kUser, {name});
        QVERIFY(token);
        QCOMPARE(Activaciones::stageRows(a, attacker, *token, qsoRows(name, 2, kUser)), Activaciones::Write::Done);

        DbConnection v(db->config().club, QStringLiteral("victim"));
        QVERIFY(v.open());
        QVERIFY(v.execDirect(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")));
        // Sent from a second session while the other user's upload is open. The timeout of one
        // second above turns any lock on the name into a failure here. In the second data row
        // these QSOs are also what makes the name kVictim's.
        QCOMPARE(::send(v, victim, kVictim, kBoth, qsoRow(name, QStringLiteral("001"))), QStringLiteral("ok"));
        QCOMPARE(::send(v, victim, kVictim, kBoth, qsoRow(name, QStringLiteral("002"))), QStringLiteral("ok"));
        const auto before = everything();
        // The commit must look at the owner again and not rely on what was true when the rows were
        // staged: in the second data row the name was still free then.
        QCOMPARE(Activaciones::commitUpload(a, attacker, *token, kBoth).outcome, Activaciones::Commit::Outcome::Taken);
        QCOMPARE(everything(), before);
        // The owner's log is his to replace and delete.
        QCOMPARE(::upload(v, victim, kVictim, qsoRows(name, 4, kVictim), kBoth), QStringLiteral("ok"));
        // The log had 3 + 2 = 5 rows in the first data row and 2 in the second; after the
        // replacement it has 4 in both.
        QCOMPARE(db->count(ServerId::Club, name), 4);
        QCOMPARE(wordOf(Activaciones::deleteLog(v, victim, name)), QStringLiteral("ok"));
        QCOMPARE(db->count(ServerId::Community, name), 0);
    }

    // Guessing a password: after five wrong digests within the window the
    // account is held back, the right password too, until the hold ends.
    // Wrong digests given to any routine count, not only to the login.
    void guessingIsLimited_data()
    {
        QTest::addColumn<QString>("through");
        QTest::newRow("login") << "qd_login";
        QTest::newRow("another routine") << "qd_rights";
    }
    void guessingIsLimited()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, through);
        seed();
        // A short hold, so the test need not wait a minute.
        QVERIFY(db->exec(ServerId::Community, QStringLiteral("UPDATE qd_setting SET value = 2 WHERE name = 'login_lock'")));
        DbConnection &c = connection(ServerId::Community);
        // Gives the word qd_login answers, or an empty string when the call fails or brings no
        // row, which equals none of the words compared below. The digest is made anew for each
        // password, as a real login would do.
        const auto login = [&](const QString &password) {
            const ServerCaller me = ServerTestDb::caller(ServerId::Community, kVictim, password);
            std::optional<DbResult> r = c.exec(QStringLiteral("CALL qd_login(?, ?)"), {me.login, me.digest});
            return r && r->next() ? r->value(0).toString() : QString();
        };
        for (int i = 0; i < 5; ++i) {
            // Both branches make five wrong attempts, but in the second qd_login is not called at
            // all until the hold is on. That it then answers "espera" shows that the routines
            // share one count.
            if (through == QLatin1String("qd_login")) {
                QCOMPARE(login(QStringLiteral("guess%1").arg(i)), QStringLiteral("clave"));
            } else {
                QVERIFY(!c.exec(QStringLiteral("CALL qd_rights(?, ?, ?)"),
                                callerValues(ServerId::Community, kVictim, QStringLiteral("guess%1").arg(i))));
            }
        }
        // The sixth attempt no longer learns whether the password was wrong: "clave" has become
        // "espera". The right password gets the same word, so the answer gives nothing away during
        // the hold.
        QCOMPARE(login(QStringLiteral("guess6")), QStringLiteral("espera"));
        QCOMPARE(login(QStringLiteral("pw")), QStringLiteral("espera"));
        // The hold has to bind the other routines too; otherwise one of them could be used to try
        // passwords while the login is held.
        QVERIFY(!c.exec(QStringLiteral("CALL qd_rights(?, ?, ?)"),
                        callerValues(ServerId::Community, kVictim, QStringLiteral("pw"))));
        // Another account is not held back.
        QCOMPARE(c.exec(QStringLiteral("CALL qd_login(?, ?)"),
                        {kUser, ServerTestDb::caller(ServerId::Community, kUser, QStringLiteral("pw")).digest})
                     ->next(),
                 true);
        // A little longer than the hold of 2 seconds set above, so that it has surely ended.
        QThread::msleep(2300);
        // This success is also what resets the count. The wrong guess after it gives "clave" and
        // the right password works at once, whereas a count kept at five would have put the
        // account on hold again.
        QCOMPARE(login(QStringLiteral("pw")), QStringLiteral("ok"));
        // A success clears the count: one more wrong guess is just wrong.
        QCOMPARE(login(QStringLiteral("guess7")), QStringLiteral("clave"));
        QCOMPARE(login(QStringLiteral("pw")), QStringLiteral("ok"));
    }

    // One form of a call sign for storing and comparing, and rights that
    // depend on no row order.
    void oneFormOfACallSign_data()
    {
        // The column ends in an underscore because QFETCH makes a variable of the same name, and
        // case is a keyword.
        QTest::addColumn<QString>("case_");
        QTest::newRow("an account named with a dash is not the plain one") << "dash";
        QTest::newRow("the login typed in lower case finds its own logs") << "lower";
        QTest::newRow("an administrator in other groups too") << "groups";
        QTest::newRow("a community session imports nothing of the club") << "session";
        QTest::newRow("a deleted account leaves no group to its id") << "groupsgone";
    }
    void oneFormOfACallSign()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, case_);
        seed();
        if (case_ == QLatin1String("dash")) {
            // The account differs from kVictim's only by the dash and has a password of its own.
            // If the dash were dropped in comparing, its holder would pass for the creator of
            // kLog; it is therefore answered "bloqueado" at the login and refused by the import
            // routines.
            db->addUser(ServerId::Community, QStringLiteral("30-KUX999"), QStringLiteral("mine"), 0, "4", 2);
            DbConnection &c = connection(ServerId::Community);
            const QVariantList me = callerValues(ServerId::Community, QStringLiteral("30-KUX999"), QStringLiteral("mine"));
            std::optional<DbResult> login = c.exec(QStringLiteral("CALL qd_login(?, ?)"), {me[1], me[2]});
            QVERIFY(login && login->next());
            QCOMPARE(login->value(0).toString(), QStringLiteral("bloqueado"));
            QVERIFY(!c.exec(QStringLiteral("CALL qd_import_list(?, ?, ?)"), me));
            QVERIFY(!c.exec(QStringLiteral("CALL qd_import_rows(?, ?, ?, ?)"), me + QVariantList{kLog}));
        } else if (case_ == QLatin1String("lower")) {
            DbConnection &c = connection(ServerId::Community);
            // The account and the log's creator are stored in upper case, and only the typed login
            // is in lower case. Both the list and the 3 rows must be found, so the login and the
            // ownership have to compare in the same form.
            const QVariantList me = callerValues(ServerId::Community, kVictim.toLower(), QStringLiteral("pw"));
            std::optional<DbResult> list = c.exec(QStringLiteral("CALL qd_import_list(?, ?, ?)"), me);
            QVERIFY(list && list->next());
            QCOMPARE(list->value(0).toString(), kLog);
            std::optional<DbResult> rows = c.exec(QStringLiteral("CALL qd_import_rows(?, ?, ?, ?)"), me + QVariantList{kLog});
            QVERIFY(rows);
            QCOMPARE(rows->rowCount(), 3);
        } else if (case_ == QLatin1String("groups")) {
            const int id = db->addUser(ServerId::Club, QStringLiteral("30KUX100"), QStringLiteral("pw"), 0, "0", 2);
            // The account now has the groups 2 and 8, the second added later. The rights must
            // report 8 whichever of the two rows is read first, or an administrator could lose his
            // rights by being in another group as well.
            QVERIFY(db->exec(ServerId::Club, QStringLiteral("INSERT INTO jos_user_usergroup_map VALUES (?, 8)"), {id}));
            const ServerCaller me = ServerTestDb::caller(ServerId::Club, QStringLiteral("30KUX100"), QStringLiteral("pw"));
            const std::optional<Activaciones::Rights> rights = Activaciones::rights(connection(ServerId::Club), me);
            QVERIFY(rights);
            QCOMPARE(rights->groupId, 8);
        } else if (case_ == QLatin1String("session")) {
            // The same call sign and password exist as an administrator on the club. What makes
            // the calls fail is the session value, which names the community.
            const QVariantList admin = callerValues(ServerId::Community, kAdmin, QStringLiteral("pw"));
            DbConnection &c = connection(ServerId::Club);
            QVERIFY(!c.exec(QStringLiteral("CALL qd_import_list(?, ?, ?)"), admin));
            QVERIFY(!c.exec(QStringLiteral("CALL qd_import_rows(?, ?, ?, ?)"), admin + QVariantList{kLog}));
        } else {
            // The id is kept, because after the deletion the map can be searched only by it. A row
            // left behind would hand its group to an account that got the same id later.
            const int id = db->scalar(ServerId::Community, QStringLiteral("SELECT id FROM quirvo_users WHERE username = ?"),
                                      {kVictim}).toInt();
            QVERIFY(connection(ServerId::Community)
                        .exec(QStringLiteral("CALL qd_delete_user(?, ?, ?, ?)"),
                              callerValues(ServerId::Community, kAdmin, QStringLiteral("pw")) + QVariantList{QString::number(id)}));
            QCOMPARE(db->scalar(ServerId::Community,
                                QStringLiteral("SELECT COUNT(*) FROM quirvo_user_usergroup_map WHERE user_id = ?"), {id})
                         .toInt(),
                     0);
        }
    }

    // An announcement names a log of the caller's, comes at most once a
    // minute from one user, and no longer rebuilds the table.
    void announcementsAreTheCallers()
    {
        REQUIRE_TEST_SERVER(*db);
        seed();
        DbConnection &c = connection(ServerId::Community);
        // A club session is used on the community's connection, so the table of announcements
        // serves the sessions of both servers.
        const QVariantList me = callerValues(ServerId::Club, kUser, QStringLiteral("pw"));
        const QVariantList rest{"2026/1/1-0:0:0", "27555", "SSB", "", "/030.gif"};
        QVERIFY(!c.exec(QStringLiteral("CALL qd_announce(?, ?, ?, ?, ?, ?, ?, ?, ?)"), me + QVariantList{kLog} + rest));
        // No rows of this log are stored; its name, which begins with the user's own call sign, is
        // accepted nevertheless. It also follows directly on the refused call for kLog, so a
        // refusal does not use up the user's minute.
        QVERIFY2(c.exec(QStringLiteral("CALL qd_announce(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        me + QVariantList{QStringLiteral("30KUX001 PLAYA")} + rest),
                 qPrintable(c.errorText()));
        QVERIFY(!c.exec(QStringLiteral("CALL qd_announce(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        me + QVariantList{QStringLiteral("30KUX001 PLAYA")} + rest));
        // The text is checked because the same call was accepted just before: it must fail for the
        // interval and not for the log.
        QVERIFY(c.errorText().contains(QStringLiteral("minuto")));
        // Three calls, one accepted, one row. The count is taken before the administrator's
        // announcement below, which follows within the same minute and is accepted because the
        // interval is kept per user.
        QCOMPARE(countOf(ServerId::Community, QStringLiteral("cluster")), 1);
        // An administrator announces any log.
        QVERIFY(c.exec(QStringLiteral("CALL qd_announce(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       callerValues(ServerId::Community, kAdmin, QStringLiteral("pw")) + QVariantList{kLog} + rest));
    }

    // The routines' own tables stay bounded: a user keeps few uploads open,
    // and what expired is cleared with its rows.
    void ownTablesStayBounded()
    {
        REQUIRE_TEST_SERVER(*db);
        seed();
        DbConnection &c = connection(ServerId::Community);
        const ServerCaller me = ServerTestDb::caller(ServerId::Community, kUser, QStringLiteral("pw"));
        QStringList tokens;
        // Each upload is opened and filled but not committed, so all six would stay open if
        // nothing limited them.
        for (int i = 0; i < 6; ++i) {
            const std::optional<QString> token = Activaciones::openUpload(c, me, kUser, {kLog});
            QVERIFY(token);
            QCOMPARE(Activaciones::stageRows(c, me, *token, qsoRows(kLog, 10, kUser)), Activaciones::Write::Done);
            tokens << *token;
        }
        // Of six uploads three remain open. The limit works by giving up old ones and not by
        // refusing new ones: all six calls of openUpload() above succeeded.
        QCOMPARE(db->scalar(ServerId::Community, QStringLiteral("SELECT COUNT(*) FROM qd_upload WHERE state = 'open'"))
                     .toInt(),
                 3);
        // The oldest, given up, can no longer be committed.
        QCOMPARE(Activaciones::commitUpload(c, me, tokens.first(), {ServerId::Community}).outcome,
                 Activaciones::Commit::Outcome::Expired);
        // Moves the expiry of the earlier uploads into the past, which saves waiting for it. The
        // openings that follow are what clears them, since no separate clean-up is called.
        QVERIFY(db->exec(ServerId::Community, QStringLiteral("UPDATE qd_upload SET expires = NOW() - INTERVAL 1 DAY")));
        for (int i = 0; i < 8; ++i)
            QVERIFY(Activaciones::openUpload(c, me, kUser, {kLog}));
        // Without clearing there would be 6 + 8 = 14 uploads. The new ones stage no rows, so a
        // batch found in the next check could only belong to an expired upload.
        QVERIFY(countOf(ServerId::Community, QStringLiteral("qd_upload")) <= 8);
        QCOMPARE(countOf(ServerId::Community, QStringLiteral("qd_upload_batch")), 0);
        // Every upload here names a single log, so more names than uploads would mean that names
        // had outlived theirs.
        QVERIFY(countOf(ServerId::Community, QStringLiteral("qd_upload_name"))
                <= countOf(ServerId::Community, QStringLiteral("qd_upload")));
        QCOMPARE(countOf(ServerId::Community, QStringLiteral("qd_log_lock")), 0);
    }

    // A site's narrower columns: a value too long for one is refused for
    // that QSO, and the field named, instead of failing the call.
    void valuesTooLongForASite()
    {
        REQUIRE_TEST_SERVER(*db);
        seed();
        siteColumns();
        const ServerCaller me = ServerTestDb::caller(ServerId::Club, kUser, QStringLiteral("pw"));
        DbConnection &c = connection(ServerId::Club);
        LogTable::Row row = qsoRow(QStringLiteral("30KUX001 PLAYA"), QStringLiteral("001"));
        // 16 characters for the 10 that siteColumns() leaves to QRA. The value is not cut: the QSO
        // is refused, the answer names the column, and the club stores nothing.
        row[LogTable::ColQra] = QStringLiteral("MARIA DEL CARMEN");
        const Activaciones::SendAnswer sent = Activaciones::sendQso(c, me, kUser, kBoth, false, row);
        QCOMPARE(int(sent.outcome), int(Activaciones::Send::TooLong));
        QCOMPARE(sent.field, QStringLiteral("QRA"));
        QCOMPARE(db->count(ServerId::Club, QStringLiteral("30KUX001 PLAYA")), 0);

        std::vector<LogTable::Row> rows = qsoRows(QStringLiteral("30KUX001 PLAYA"), 5, kUser);
        // 40 characters for a column of 30, in the third of five rows. Staging still accepts it,
        // because the widths are applied at the commit.
        rows[2][LogTable::ColComment] = QString(40, QLatin1Char('X'));
        const std::optional<QString> token = Activaciones::openUpload(c, me, kUser, Activaciones::logNames(rows));
        QVERIFY(token);
        QCOMPARE(Activaciones::stageRows(c, me, *token, rows), Activaciones::Write::Done);
        const Activaciones::Commit commit = Activaciones::commitUpload(c, me, *token, kBoth);
        QCOMPARE(int(commit.outcome), int(Activaciones::Commit::Outcome::Done));
        // One row is refused and the other four are stored on both servers, so a long value costs
        // its own row and not the upload. firstRefused gives the row's PRG and the column: rows[2]
        // is "003".
        QCOMPARE(commit.refused, 1);
        QCOMPARE(commit.firstRefused, QStringLiteral("003: COMENTARIO"));
        QCOMPARE(db->count(ServerId::Club, QStringLiteral("30KUX001 PLAYA")), 4);
        QCOMPARE(db->count(ServerId::Community, QStringLiteral("30KUX001 PLAYA")), 4);
    }

    // The names an upload replaces are given when it opens, and are the
    // ones locked and checked: rows of another name, slipped into a batch,
    // are left out, never written into that other log.
    void rowsOfAnotherNameStayOut()
    {
        REQUIRE_TEST_SERVER(*db);
        seed();
        const ServerCaller me = ServerTestDb::caller(ServerId::Club, kUser, QStringLiteral("pw"));
        DbConnection &c = connection(ServerId::Club);
        const QString mine = QStringLiteral("30KUX001 NUEVO");
        // Only the user's own new log is named, and that is the name the commit checks. The
        // foreign one appears for the first time in the rows below.
        const std::optional<QString> token = Activaciones::openUpload(c, me, kUser, {mine});
        QVERIFY(token);
        std::vector<LogTable::Row> rows = qsoRows(mine, 2, kUser);
        // The PRG 777 is used by no other row, so the answer can be traced to this one.
        rows.push_back(qsoRow(kLog, QStringLiteral("777")));
        QCOMPARE(Activaciones::stageRows(c, me, *token, rows), Activaciones::Write::Done);
        const Activaciones::Commit commit = Activaciones::commitUpload(c, me, *token, kBoth);
        QCOMPARE(int(commit.outcome), int(Activaciones::Commit::Outcome::Done));
        // The commit is Done and not Taken, because kLog was never a name of this upload; its row
        // is dropped and reported under its column ACTIVACION. kLog keeps the 3 rows of seed(),
        // and the new log gets its 2.
        QCOMPARE(commit.refused, 1);
        QCOMPARE(commit.firstRefused, QStringLiteral("777: ACTIVACION"));
        QCOMPARE(db->count(ServerId::Club, kLog), 3);
        QCOMPARE(db->count(ServerId::Community, kLog), 3);
        QCOMPARE(db->count(ServerId::Community, mine), 2);
    }
};

// Runs on a QCoreApplication, without a display. The .moc include has to follow the class, since
// moc's output for a Q_OBJECT class in a source file needs its definition.
QTEST_GUILESS_MAIN(TestServerRights)
#include "tst_serverrights.moc"
