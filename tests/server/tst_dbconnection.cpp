// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTestDb.h"

#include "model/AppSettings.h"
#include "server/DbConnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestDbConnection : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServerTestDb> db;

private slots:
    void init() { db = std::make_unique<ServerTestDb>(); }
    void cleanup() { db.reset(); }

    void settingsFromTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.ini"));
        {
            AppSettings settings(path);
            ServerSettings::writeMissingDefaults(settings);
            settings.setValue(QStringLiteral("club/host"), QStringLiteral("127.0.0.2"));
            settings.setValue(QStringLiteral("club/port"), 3307);
            settings.setValue(QStringLiteral("club/password"), QStringLiteral("s3cr3t;=x"));
            settings.setValue(QStringLiteral("club/connectTimeout"), 7);
            settings.setValue(QStringLiteral("club/compression"), true);
            settings.setValue(QStringLiteral("club/caFile"), QStringLiteral("/etc/ca.pem"));
            settings.setValue(QStringLiteral("community/connectTimeout"), QStringLiteral("nonsense"));
            ServerSettings::writeMissingDefaults(settings); // keeps what is there
        }
        AppSettings settings(path);
        const ServerConfig c = ServerConfig::read(settings);
        QCOMPARE(c.club.host, QStringLiteral("127.0.0.2"));
        QCOMPARE(c.club.port, 3307);
        QCOMPARE(c.club.database, QStringLiteral("quirvo_club"));
        QCOMPARE(c.club.user, QStringLiteral("quirvodex"));
        QCOMPARE(c.club.password, QStringLiteral("s3cr3t;=x"));
        QCOMPARE(c.club.connectTimeout, 7);
        QVERIFY(c.club.compression);
        QCOMPARE(c.club.caFile, QStringLiteral("/etc/ca.pem"));
        QCOMPARE(c.community.database, QStringLiteral("quirvo_comunidad"));
        QCOMPARE(c.community.connectTimeout, 60);
        QVERIFY(!c.community.compression);
        QCOMPARE(c.codePage, QStringLiteral("windows-1252"));
        // The file holds passwords: its owner alone may read it.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
    }

    void tlsInUse_data()
    {
        QTest::addColumn<bool>("compressed");
        QTest::newRow("plain") << false;
        QTest::newRow("compressed") << true;
    }
    void tlsInUse()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(bool, compressed);
        DbConnection c(db->config().club, QStringLiteral("test"),
                       compressed ? DbConnection::Compression::On : DbConnection::Compression::AsSettings);
        QVERIFY2(c.open(), qPrintable(c.errorText()));
        auto q = c.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
        QVERIFY(q && q->next());
        QVERIFY(!q->value(1).toString().isEmpty());
        q = c.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Compression'"));
        QVERIFY(q && q->next());
        QCOMPARE(q->value(1).toString(), compressed ? QStringLiteral("ON") : QStringLiteral("OFF"));
    }

    void refusedLinks_data()
    {
        QTest::addColumn<QString>("caFile");
        QTest::addColumn<QString>("error");
        QTest::newRow("certificate of another authority") << ServerTestDb::otherCa() << "certificate";
        QTest::newRow("missing authority file") << "/nonexistent/ca.pem" << "No se puede leer el certificado";
        QTest::newRow("authority path the driver cannot carry") << "/tmp/a;b.pem" << "';'";
        // The account must use TLS.
        QTest::newRow("no TLS") << "" << "Access denied";
    }
    void refusedLinks()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, caFile);
        QFETCH(QString, error);
        ServerSettings s = db->config().club;
        s.caFile = caFile;
        DbConnection c(s, QStringLiteral("test"));
        QVERIFY(!c.open());
        QVERIFY2(c.errorText().contains(error), qPrintable(c.errorText()));
        QVERIFY(!c.errorText().contains(s.password));
    }

    // The shared account runs the program's statements and nothing else.
    void accountGrants_data()
    {
        QTest::addColumn<bool>("club");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("insert QSO") << true << "INSERT INTO activaciones (ACTIVACION) VALUES ('X')" << true;
        QTest::newRow("delete QSOs") << true << "DELETE FROM activaciones WHERE ACTIVACION = 'X'" << true;
        QTest::newRow("read users") << true << "SELECT * FROM jos_users" << true;
        QTest::newRow("block a user") << true << "UPDATE jos_users SET block = 1, permlog = 2 WHERE username = 'x'"
                                      << true;
        QTest::newRow("delete a user") << false << "DELETE FROM quirvo_users WHERE id = 0" << true;
        QTest::newRow("announce") << false << "INSERT INTO cluster (DE) VALUES ('30QQ000')" << true;
        QTest::newRow("reorder announcements") << false << "ALTER TABLE cluster ORDER BY id DESC" << true;
        QTest::newRow("change a password") << true << "UPDATE jos_users SET logpassword = '' WHERE id = 0" << false;
        QTest::newRow("make an administrator") << true << "INSERT INTO jos_user_usergroup_map VALUES (1, 8)" << false;
        QTest::newRow("add a user") << false << "INSERT INTO quirvo_users (username) VALUES ('x')" << false;
        QTest::newRow("drop QSOs") << true << "DROP TABLE activaciones" << false;
        QTest::newRow("alter QSOs") << false << "ALTER TABLE activaciones ADD COLUMN x INT" << false;
        QTest::newRow("truncate QSOs") << false << "TRUNCATE TABLE activaciones" << false;
        QTest::newRow("update QSOs") << false << "UPDATE activaciones SET QRA = 'x'" << false;
        QTest::newRow("other database") << true << "SELECT * FROM mysql.user" << false;
        QTest::newRow("new table") << true << "CREATE TABLE t (i INT)" << false;
    }
    void accountGrants()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(bool, club);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        DbConnection c(club ? db->config().club : db->config().community, QStringLiteral("test"));
        QVERIFY2(c.open(), qPrintable(c.errorText()));
        const bool ran = c.exec(sql).has_value();
        QVERIFY2(ran == allowed, qPrintable(c.errorText()));
        if (!allowed)
            QVERIFY2(c.errorText().contains(QLatin1String("denied")), qPrintable(c.errorText()));
    }

    void namesAreUniquePerConnection()
    {
        ServerSettings s;
        DbConnection a(s, QStringLiteral("TConectar.club"));
        DbConnection b(s, QStringLiteral("TConectar.club"));
        QVERIFY(a.name() != b.name());
        QVERIFY(a.name().startsWith(QLatin1String("TConectar.club")));
    }
};

QTEST_GUILESS_MAIN(TestDbConnection)
#include "tst_dbconnection.moc"
