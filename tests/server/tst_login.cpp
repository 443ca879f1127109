// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTestDb.h"

#include "server/DbConnection.h"
#include "server/Login.h"

#include <QCryptographicHash>
#include <QTest>

#include <memory>

using Outcome = Login::Result::Outcome;
// Outcome and ServerId are columns of the data tables, and QFETCH takes them out by their
// registered type.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(ServerId)

class TestLogin : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServerTestDb> db;

    // Logs in the way the dialog does, with a club and a community connection made for this one
    // call. Both objects are destroyed on return, so successive logins in a test share nothing on
    // the client side; what they have in common is kept by the servers.
    Login::Result login(const QString &call, const QString &password, ServerConfig config)
    {
        DbConnection club(config.club, QStringLiteral("TConectar.club"));
        DbConnection community(config.community, QStringLiteral("TConectar.community"));
        Login::Result r = Login::run(club, community, call, password, config.codePage);
        // Only a successful login keeps the dialog's connections open.
        const bool open = club.isOpen() && community.isOpen();
        // A mismatch is only printed as a warning. QVERIFY cannot be used here, because it leaves
        // the function with a plain return and this one has to return a Result.
        if (open != (r.outcome == Outcome::Success))
            qWarning("connections left %s", open ? "open" : "closed");
        return r;
    }

private slots:
    // Accounts, dropped tables and failed attempts of one data row must not reach the next, so
    // each row gets a ServerTestDb of its own.
    void init() { db = std::make_unique<ServerTestDb>(); }
    void cleanup() { db.reset(); }

    void digest_data()
    {
        QTest::addColumn<QString>("password");
        // The bytes the password must become before it is hashed, written out by hand so that the
        // test does not depend on the conversion it checks.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << "secreto" << QByteArray("secreto");
        QTest::newRow("empty") << "" << QByteArray();
        // In windows-1252 Ñ is D1, ú is FA and € is 80. The literal is split after \xD1 because a
        // hex escape takes every hex digit that follows, and the "a" of "and" is one.
        QTest::newRow("windows-1252") << QStringLiteral("Ñandú€") << QByteArray("\xD1" "and" "\xFA\x80");
    }
    void digest()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, bytes);
        const QString expected = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        QCOMPARE(Login::digest(password, QStringLiteral("windows-1252")), expected);
        // By now expected equals the digest, so these two lines fix its form: lower-case
        // hexadecimal, 16 bytes of MD5 written as 32 digits. It is compared as text with the
        // stored column, where case could matter.
        QCOMPARE(expected, expected.toLower());
        QCOMPARE(expected.size(), 32);
    }

    // Each row: the club's and the community's account for the call sign
    // 30KUX001 (a null password: no account; "" an account without a
    // digest), the password typed, and what the login ends with.
    void paths_data()
    {
        QTest::addColumn<QString>("clubPassword");
        QTest::addColumn<int>("clubBlock");
        QTest::addColumn<QString>("communityPassword");
        QTest::addColumn<int>("communityBlock");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("text");
        // Compared with the result only after a success. In the refused rows it just says which
        // server's message is expected.
        QTest::addColumn<ServerId>("server");

        // The two must stay distinct: QString() is null, while QStringLiteral("") is empty but not
        // null. paths() makes no account for the first and an account without a digest for the
        // second.
        const QString none;
        const QString empty = QStringLiteral("");
        // The two servers hold different passwords, so the one that is accepted shows whose digest
        // was compared.
        QTest::newRow("club digest wins") << "club" << 0 << "community" << 0 << "club" << Outcome::Success
                                          << "Ahora está conectado al servidor Kilo Uniform Xray." << ServerId::Club;
        // A club account with a digest settles the matter: there is no second try on the community
        // server, although the password typed is right there.
        QTest::newRow("club decides even with the community password")
            << "club" << 0 << "community" << 0 << "community" << Outcome::Refused
            << "No se puede conectar al servidor Kilo Uniform Xray, su contraseña no es correcta." << ServerId::Club;
        // An empty club digest passes the decision on to the community server, just as a missing
        // club account does in the next row.
        QTest::newRow("community when the club has no digest")
            << empty << 0 << "community" << 0 << "community" << Outcome::Success
            << "Ahora está conectado al servidor Quirvo+Dex." << ServerId::Community;
        QTest::newRow("community when the club has no account")
            << none << 0 << "community" << 0 << "community" << Outcome::Success
            << "Ahora está conectado al servidor Quirvo+Dex." << ServerId::Community;
        // The password is the club's own, so the block alone causes the refusal; the login does
        // not go on to the community server either.
        QTest::newRow("club blocked")
            << "club" << 1 << "community" << 0 << "club" << Outcome::Refused
            << "No se puede conectar al servidor Kilo Uniform Xray, su Indicativo no es correcto, su cuenta está "
               "bloqueada o debe registrarse en la web. En el primer caso contacte con un administrador."
            << ServerId::Club;
        QTest::newRow("community blocked")
            << none << 0 << "community" << 1 << "community" << Outcome::Refused
            << "No se puede conectar al servidor Quirvo+Dex, su Indicativo no es correcto, su cuenta está bloqueada o "
               "debe registrarse en la web. Para más información visite la sección FAQs de la web."
            << ServerId::Community;
        // With no account anywhere the community server, asked last, gives the refusal, and its
        // text is the one for a blocked account.
        QTest::newRow("unknown everywhere")
            << none << 0 << none << 0 << "x" << Outcome::Refused
            << "No se puede conectar al servidor Quirvo+Dex, su Indicativo no es correcto, su cuenta está bloqueada o "
               "debe registrarse en la web. Para más información visite la sección FAQs de la web."
            << ServerId::Community;
        // Differs from "unknown everywhere" in one thing: the community account exists but has no
        // digest. That gets a text of its own, which asks the user to register.
        QTest::newRow("unregistered on the community")
            << none << 0 << empty << 0 << "x" << Outcome::Refused
            << "No se puede conectar al servidor Quirvo+Dex, su Indicativo no es correcto. Si ya se ha registrado en "
               "la web pruebe a identificarse, si no regístrese antes. "
            << ServerId::Community;
        QTest::newRow("community wrong password")
            << empty << 0 << "community" << 0 << "club" << Outcome::Refused
            << "No se puede conectar al servidor Quirvo+Dex, su contraseña no es correcta." << ServerId::Community;
        // "CLUB" and "club" have different digests. The community has no account here, so a
        // refusal from there would carry another text.
        QTest::newRow("password case counts")
            << "club" << 0 << none << 0 << "CLUB" << Outcome::Refused
            << "No se puede conectar al servidor Kilo Uniform Xray, su contraseña no es correcta." << ServerId::Club;
    }
    void paths()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, clubPassword);
        QFETCH(int, clubBlock);
        QFETCH(QString, communityPassword);
        QFETCH(int, communityBlock);
        QFETCH(QString, typed);
        QFETCH(Outcome, outcome);
        QFETCH(QString, text);
        QFETCH(ServerId, server);

        // Tests for null, not for empty: with isEmpty() the rows meant to have an account without
        // a digest would get no account at all.
        if (!clubPassword.isNull())
            db->addUser(ServerId::Club, QStringLiteral("30KUX001"), clubPassword, clubBlock, QStringLiteral("0"), 8);
        if (!communityPassword.isNull())
            db->addUser(ServerId::Community, QStringLiteral("30KUX001"), communityPassword, communityBlock,
                        QStringLiteral("4"), 2);

        // The accounts are made with group 8 on the club server and group 2 on the community
        // server, so the groupId checked below also proves which server's account was taken.
        const Login::Result r = login(QStringLiteral("30KUX001"), typed, db->config());
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.message.text, text);
        // True for refusals too: both servers were reached, and a wrong password does not change
        // that. The Unreachable outcome expects false.
        QVERIFY(r.monitorStarts);
        if (outcome == Outcome::Success) {
            QCOMPARE(r.message.caption, QStringLiteral("Conexión correcta"));
            QCOMPARE(r.message.icon, Dialogs::Icon::None);
            QCOMPARE(r.server, server);
            QCOMPARE(r.groupId, server == ServerId::Club ? QStringLiteral("8") : QStringLiteral("2"));
        } else {
            QCOMPARE(r.message.caption, QStringLiteral("Error de autenticación"));
            QCOMPARE(r.message.icon, Dialogs::Icon::Error);
            // A refused login must not hand out a group, even where the account that refused it
            // has one.
            QVERIFY(r.groupId.isEmpty());
        }
    }

    void bothFieldsEmpty()
    {
        // No server is needed: nothing is opened.
        ServerConfig config;
        // With a dead port any attempt to connect would end in Unreachable, so the outcome
        // EmptyFields proves that the check comes before the first connection.
        config.club.port = config.community.port = ServerTestDb::deadPort();
        const Login::Result r = login(QString(), QString(), config);
        QCOMPARE(r.outcome, Outcome::EmptyFields);
        QCOMPARE(r.message, ServerTexts::error(QStringLiteral("Error"),
                                               QStringLiteral("Introduce un Indicativo o una contraseña válida.")));
        QVERIFY(!r.monitorStarts);
        // One field is enough to go on.
        QCOMPARE(login(QString(), QStringLiteral("x"), config).outcome, Outcome::Unreachable);
    }

    // A server that cannot be reached, and one whose certificate is
    // refused: the second is not a link to try again later.
    void unreachable_data()
    {
        QTest::addColumn<bool>("clubDown");
        QTest::addColumn<QString>("how"); // dead, certificate, full
        QTest::addColumn<QString>("text");
        // One text for either server: the user is not told which of the two is down.
        const QString link = QStringLiteral("No se puede conectar al servidor, comprueba su conexión a Internet o "
                                            "pruebe en unos instantes.");
        const QString refused = QStringLiteral(
            "No se puede conectar con el servidor: su certificado no es válido para esta dirección o no está firmado "
            "por una autoridad de confianza. Compruebe la configuración del servidor.");
        const QString full = QStringLiteral("El servidor tiene demasiadas conexiones abiertas en este momento. "
                                            "Inténtelo de nuevo en unos minutos.");
        QTest::newRow("club down") << true << "dead" << link;
        QTest::newRow("community down") << false << "dead" << link;
        QTest::newRow("club certificate refused") << true << "certificate" << refused;
        QTest::newRow("community certificate refused") << false << "certificate" << refused;
        // The site limits the shared account's connections, and all are taken.
        QTest::newRow("club full") << true << "full" << full;
    }
    void unreachable()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(bool, clubDown);
        QFETCH(QString, how);
        QFETCH(QString, text);
        db->addUser(ServerId::Club, QStringLiteral("30KUX001"), QStringLiteral("club"), 0, QStringLiteral("0"), 8);
        ServerConfig config = db->config();
        // A reference into the local copy of the configuration, so that each change below reaches
        // the login, while the other server keeps its working settings.
        ServerSettings &down = clubDown ? config.club : config.community;
        // Declared outside the branches because the connection has to stay open until the login
        // has been tried; closed any earlier, it would free the one place the account has.
        std::unique_ptr<DbConnection> taken;
        const QString limited = db->databaseName(ServerId::Club) + QStringLiteral("_full");
        if (how == QLatin1String("certificate")) {
            // The server itself is up. Only the authority its certificate is checked against is
            // changed, which must make the connection fail.
            down.caFile = ServerTestDb::otherCa();
        } else if (how == QLatin1String("dead")) {
            down.port = ServerTestDb::deadPort();
        } else {
            // With a limit of one, the connection "taken" uses up the account, and the login's own
            // connection is the second, which the server turns away.
            QVERIFY(db->exec(ServerId::Club, QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY 'x' "
                                                            "WITH MAX_USER_CONNECTIONS 1").arg(limited)));
            // Without a right on the database the new account could not open it, and the
            // connection would fail for a reason other than the limit.
            QVERIFY(db->exec(ServerId::Club,
                             QStringLiteral("GRANT SELECT ON %1.* TO '%2'@'127.0.0.1'").arg(down.database, limited)));
            down.user = limited;
            down.password = QStringLiteral("x");
            taken = std::make_unique<DbConnection>(down, QStringLiteral("taken"));
            // If this connection did not open, the login would find a free place and the case
            // would test nothing.
            QVERIFY2(taken->open(), qPrintable(taken->errorText()));
        }
        // The password is the club's and correct. In the rows where the community fails, the club
        // alone could accept it, yet the outcome is Unreachable: a login needs both servers.
        const Login::Result r = login(QStringLiteral("30KUX001"), QStringLiteral("club"), config);
        if (taken) {
            // Closed before the DROP, which does not end open sessions. Both steps stand ahead of
            // the comparisons, because a failing QCOMPARE returns at once and would leave the
            // account behind; accounts belong to the whole server and do not go away with a
            // database.
            taken.reset();
            db->exec(ServerId::Club, QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(limited));
        }
        // A refused certificate and a full server end in the same outcome as a dead link; the text
        // is what tells them apart.
        QCOMPARE(r.outcome, Outcome::Unreachable);
        QCOMPARE(r.message.caption, QStringLiteral("Error de conexión"));
        QCOMPARE(r.message.text, text);
        QCOMPARE(r.message.icon, Dialogs::Icon::Error);
        QVERIFY(!r.monitorStarts);
    }

    // The server holds a call sign back after five wrong passwords; the
    // login says so with a message of its own, for the right password too.
    void heldBackAfterGuesses_data()
    {
        QTest::addColumn<ServerId>("server");
        QTest::newRow("club") << ServerId::Club;
        QTest::newRow("community") << ServerId::Community;
    }
    void heldBackAfterGuesses()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(ServerId, server);
        // The account exists on one server only, so that server has to count the wrong passwords.
        db->addUser(server, QStringLiteral("30KUX001"), QStringLiteral("clave"), 0, QStringLiteral("0"), 2);
        // Five different wrong passwords, otra0 to otra4, each over new connections: the count
        // cannot depend on one connection or on a repeated password. Each is still an ordinary
        // refusal.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(login(QStringLiteral("30KUX001"), QStringLiteral("otra%1").arg(i), db->config()).outcome,
                     Outcome::Refused);
        // The sixth attempt is wrong and the seventh is right; both must get the same message, so
        // the answer does not reveal which password was correct.
        for (const QString &password : {QStringLiteral("otra"), QStringLiteral("clave")}) {
            const Login::Result r = login(QStringLiteral("30KUX001"), password, db->config());
            QCOMPARE(r.outcome, Outcome::Refused);
            QCOMPARE(r.message, ServerTexts::error(QStringLiteral("Error de autenticación"),
                                                   QStringLiteral("Demasiados intentos fallidos con este Indicativo. "
                                                                  "Espere un minuto y vuelva a intentarlo.")));
        }
    }

    void sessionValues_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("userName");
        // userName loses the slash, the dash and the dot: "30/KUX-001.P" becomes "30KUX001P". The
        // user keeps them.
        QTest::newRow("dots, slashes and dashes")
            << "30/KUX-001.P" << "30/KUX-001.P" << "30/KUX-001.P" << "30KUX001P";
        // The account is found whatever the case typed. user then takes the stored spelling,
        // 30KUX001, while userName is built from what was typed, 30kux001.
        QTest::newRow("typed in lower case") << "30KUX001" << "30kux001" << "30KUX001" << "30kux001";
        // The leading blank is part of the stored call sign and is not trimmed from either value.
        QTest::newRow("blanks stay") << " 30KUX001" << " 30kux001" << " 30KUX001" << " 30kux001";
    }
    void sessionValues()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, user);
        QFETCH(QString, userName);
        db->addUser(ServerId::Community, stored, QStringLiteral("pw"), 0, QStringLiteral("4"), 8);
        const Login::Result r = login(typed, QStringLiteral("pw"), db->config());
        QCOMPARE(r.outcome, Outcome::Success);
        // The call sign is kept exactly as typed, unlike user, which comes from the account.
        QCOMPARE(r.callSign, typed);
        QCOMPARE(r.user, user);
        QCOMPARE(r.userName, userName);
        QCOMPARE(r.groupId, QStringLiteral("8"));
        QCOMPARE(r.groupNumber, 8);
    }

    void groups_data()
    {
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<QString>("groupId");
        QTest::newRow("administrator") << QList<int>{8} << "8";
        // An account without a group can still log in; its group is then "0", not an empty text.
        QTest::newRow("no group") << QList<int>{} << "0";
        // An administrator in other groups too is an administrator, whichever
        // row the server returns first.
        QTest::newRow("several groups, 8 among them") << QList<int>{2, 8} << "8";
        // 2 is expected although 5 is inserted first: without an 8 the lowest number counts, not
        // the first row. In the row above, 8 wins over the lower 2.
        QTest::newRow("several groups, the lowest") << QList<int>{5, 2} << "2";
    }
    void groups()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QList<int>, groups);
        QFETCH(QString, groupId);
        // The -1 makes the account without a group, so that the loop below adds exactly the groups
        // of the row, in their order.
        const int id = db->addUser(ServerId::Club, QStringLiteral("30KUX001"), QStringLiteral("pw"), 0,
                                   QStringLiteral("0"), -1);
        for (int g : groups)
            db->exec(ServerId::Club, QStringLiteral("INSERT INTO jos_user_usergroup_map VALUES (?, ?)"), {id, g});
        const Login::Result r = login(QStringLiteral("30KUX001"), QStringLiteral("pw"), db->config());
        QCOMPARE(r.outcome, Outcome::Success);
        QCOMPARE(r.groupId, groupId);
    }

    void accentedPasswordInWindows1252()
    {
        REQUIRE_TEST_SERVER(*db);
        const QString password = QStringLiteral("Ñandú€");
        const QString cp1252 = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray("\xD1" "and" "\xFA\x80"), QCryptographicHash::Md5).toHex());
        // No plain password is given; the digest is passed ready-made, so the login is checked
        // against bytes fixed in the test and not against a digest made by the helper.
        db->addUser(ServerId::Club, QStringLiteral("30KUX001"), QString(), 0, QStringLiteral("0"), 2, cp1252);
        QCOMPARE(login(QStringLiteral("30KUX001"), password, db->config()).outcome, Outcome::Success);

        // A digest of the UTF-8 bytes is another password.
        const QString utf8 = QString::fromLatin1(
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
        // The UTF-8 form has 10 bytes where windows-1252 has 6, so the digests differ. The UPDATE
        // has no WHERE and changes every account in the club's table.
        db->exec(ServerId::Club, QStringLiteral("UPDATE jos_users SET logpassword = ?"), {utf8});
        QCOMPARE(login(QStringLiteral("30KUX001"), password, db->config()).outcome, Outcome::Refused);
    }

    void failedLookUpOpensNoSession()
    {
        REQUIRE_TEST_SERVER(*db);
        db->addUser(ServerId::Community, QStringLiteral("30KUX001"), QStringLiteral("pw"), 0, QStringLiteral("4"), 8);
        // The map table is gone: the group cannot be read.
        QVERIFY(db->exec(ServerId::Community, QStringLiteral("DROP TABLE quirvo_user_usergroup_map")));
        const Login::Result r = login(QStringLiteral("30KUX001"), QStringLiteral("pw"), db->config());
        // The account and password are right, so this is no refusal. It is also not the "0" of an
        // account without a group: a group that could not be read must not pass for having none.
        QCOMPARE(r.outcome, Outcome::LookupFailed);
        QCOMPARE(r.message.caption, QStringLiteral("Error de conexión"));
        // Neither name nor group is filled in, so no session can be started from a half-finished
        // look-up.
        QVERIFY(r.user.isEmpty());
        QVERIFY(r.groupId.isEmpty());
    }
};

// The login is tested without its dialog: messages are compared as values, and a QCoreApplication
// is enough.
QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
