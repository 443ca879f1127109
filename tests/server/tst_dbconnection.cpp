// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkProxy.h"
#include "ServerTestDb.h"

#include "model/AppSettings.h"
#include "server/DbConnection.h"
#include "server/ServerMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

using Kind = DbConnection::ErrorKind;
using Timeout = DbConnection::Timeout;

// The test server's second address, which its certificate does not name.
QString otherHost()
{
    // A variable that is set but empty counts as unset, so both cases fall back to 127.0.0.2.
    const QString host = qEnvironmentVariable("QD_TEST_DB_OTHER_HOST");
    return host.isEmpty() ? QStringLiteral("127.0.0.2") : host;
}

// A server on 127.0.0.1 that greets as MariaDB does, offering encryption
// or not, then never answers, and keeps what the client sends.
class GreetingServer : public QTcpServer
{
public:
    explicit GreetingServer(bool offersTls) : mOffersTls(offersTls) {}
    // Raw bytes of every connection, appended in arrival order. They are added by a readyRead
    // handler, so the list grows only while the event loop of the server's thread runs.
    QByteArray received;

    // Builds the first packet of the MySQL protocol, which the server sends unasked: a body, put
    // behind a header of three length bytes and one sequence byte. The two variants differ only in
    // the capability bit 0x0800, which announces TLS.
    QByteArray greeting() const
    {
        // Low byte first, as the protocol writes its integers: 0xf7fe becomes fe f7.
        const auto le16 = [](quint32 v) {
            QByteArray bytes;
            bytes.append(char(v & 0xff));
            bytes.append(char((v >> 8) & 0xff));
            return bytes;
        };
        // What MariaDB 10.11 sends, with or without the TLS capability.
        const quint32 caps = mOffersTls ? 0x81fffffe : 0x81fff7fe;
        QByteArray body;
        body += char(10);
        // The length of 21 leaves out the literal's own terminator; the zero the protocol wants is
        // then added by hand. The other texts in the packet are built the same way.
        body += QByteArray("5.5.5-10.11.0-MariaDB", 21) + '\0';
        // The length must be given here: without it QByteArray would stop at the first zero byte
        // and the field would come out one byte long instead of four.
        body += QByteArray("\x07\x00\x00\x00", 4);
        // The challenge for the password travels in two pieces, these 8 bytes and the 12 further
        // down, each closed by a zero.
        body += QByteArray("abcdefgh", 8) + '\0';
        // The capabilities are split as well: the low half goes here and the high half after the
        // status field. With 0x81fff7fe that is fe f7 here and ff 81 there.
        body += le16(caps & 0xffff);
        body += char(45);
        body += le16(2);
        body += le16(caps >> 16);
        // Length of the whole challenge: 8 bytes above, 12 below and the closing zero make 21. It
        // has to change if either piece does.
        body += char(21);
        body += QByteArray(6, '\0');
        body += QByteArray("\x1d\x00\x00\x00", 4);
        body += QByteArray("ijklmnopqrst", 12) + '\0';
        body += QByteArray("mysql_native_password", 21) + '\0';
        QByteArray packet;
        // The length counts the body alone, without these four header bytes. The body is 89 bytes,
        // so the header reads 59 00 00 00 in hex. The third length byte is fixed at zero, which
        // holds while the body stays under 64 KB; the fourth is the sequence number, zero for the
        // first packet.
        packet += char(body.size() & 0xff);
        packet += char((body.size() >> 8) & 0xff);
        packet += char(0);
        packet += char(0);
        return packet + body;
    }

protected:
    // Takes the connection over from QTcpServer, so it never joins the pending connections and
    // nextPendingConnection() would not return it. The socket is a child of the server and lives
    // as long as it does. The greeting goes out at once because in this protocol the client waits
    // for the server to speak first.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received += socket->readAll(); });
        socket->write(greeting());
    }

private:
    bool mOffersTls;
};

} // namespace

// Lets the enum be a column of a QTest data table, as waitsAreBoundedApart_data uses it. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(DbConnection::Timeout)

class TestDbConnection : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServerTestDb> db;

private slots:
    // QTest runs init and cleanup around every data row, so each row gets a ServerTestDb of its
    // own. The databases themselves are made only by REQUIRE_TEST_SERVER; tests without that macro
    // run with no server at all.
    void init() { db = std::make_unique<ServerTestDb>(); }
    // Also runs after a row that failed or was skipped, so one row's object never reaches the
    // next.
    void cleanup() { db.reset(); }

    // Writes defaults and then overrides into a file, asks for the defaults a second time, and
    // reads everything back through a new AppSettings. Values that were never set here, such as
    // the database names, must therefore come from the defaults.
    void settingsFromTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.ini"));
        {
            // The inner block ends this object before the file is opened again, so the checks
            // below read what reached the file and not what the writer still held in memory.
            AppSettings settings(path);
            ServerSettings::writeMissingDefaults(settings);
            settings.setValue(QStringLiteral("club/host"), QStringLiteral("127.0.0.2"));
            settings.setValue(QStringLiteral("club/port"), 3307);
            // Semicolon and equals sign have a meaning of their own in an INI file; the password
            // must come back whole in spite of them.
            settings.setValue(QStringLiteral("club/password"), QStringLiteral("s3cr3t;=x"));
            settings.setValue(QStringLiteral("club/connectTimeout"), 7);
            settings.setValue(QStringLiteral("club/compression"), true);
            settings.setValue(QStringLiteral("club/caFile"), QStringLiteral("/etc/ca.pem"));
            settings.setValue(QStringLiteral("club/tls"), QStringLiteral("off"));
            // Not a number: the reader must fall back to the default, checked below as 60, rather
            // than to 0.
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
        QVERIFY(!c.club.tls);
        QVERIFY(c.community.tls);
        // Checks the text in the file, not only the flag made from it: the defaults write the
        // setting out, so a user finds it there to change.
        QCOMPARE(settings.value(QStringLiteral("community/tls")).toString(), QStringLiteral("on"));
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
    // Asks the server how it sees this session instead of trusting what the client was told to do.
    // The uncompressed row uses AsSettings, so it relies on the test configuration leaving
    // compression off.
    void tlsInUse()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(bool, compressed);
        DbConnection c(db->config().club, QStringLiteral("test"),
                       compressed ? DbConnection::Compression::On : DbConnection::Compression::AsSettings);
        QVERIFY2(c.open(), qPrintable(c.errorText()));
        auto q = c.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
        QVERIFY(q && q->next());
        // The server reports an empty cipher name for a session that is not encrypted.
        QVERIFY(!q->value(1).toString().isEmpty());
        // The right side runs before q is replaced, so the first result is still alive while this
        // statement is sent. The connection has to cope with that.
        q = c.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Compression'"));
        QVERIFY(q && q->next());
        QCOMPARE(q->value(1).toString(), compressed ? QStringLiteral("ON") : QStringLiteral("OFF"));
    }

    // Only "off" turns encryption off; anything else keeps it on.
    void tlsSetting_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("tls");
        // QTest turns a plain literal into a QString for a table row, which is why it fits the
        // QString column. The same holds for the other tables below.
        QTest::newRow("on") << "on" << true;
        QTest::newRow("off") << "off" << false;
        QTest::newRow("OFF") << "OFF" << false;
        QTest::newRow("false") << "false" << true;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("no") << "no" << true;
        QTest::newRow("empty") << "" << true;
    }
    // Needs no server: the value is read back through the object that wrote it. Only the community
    // section is set, so only that one is checked.
    void tlsSetting()
    {
        QFETCH(QString, written);
        QFETCH(bool, tls);
        QTemporaryDir dir;
        AppSettings settings(dir.filePath(QStringLiteral("q.ini")));
        settings.setValue(QStringLiteral("community/tls"), written);
        QCOMPARE(ServerConfig::read(settings).community.tls, tls);
    }

    // Each row takes settings that work and spoils one of them, so the failure can have only that
    // cause. An empty error text accepts any message, since every string contains the empty one;
    // such rows check the kind alone.
    void refusedLinks_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("caFile");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("deadPort");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("error");
        // Table functions run before the test itself, so without a server this is just empty. That
        // does no harm, because the test then stops at REQUIRE_TEST_SERVER before using it.
        const QString ca = qEnvironmentVariable("QD_TEST_DB_CA");
        const QString local = QStringLiteral("127.0.0.1");
        QTest::newRow("certificate of another authority")
            << true << ServerTestDb::otherCa() << local << false << Kind::Certificate << "certificate";
        // Without caFile the system's authorities decide, and the test's
        // own authority is none of them: checked by default.
        QTest::newRow("no authority given") << true << "" << local << false << Kind::Certificate << "certificate";
        QTest::newRow("address the certificate does not name")
            << true << ca << otherHost() << false << Kind::Certificate << "";
        QTest::newRow("missing authority file")
            << true << "/nonexistent/ca.pem" << local << false << Kind::Certificate << "No se puede leer el certificado";
        // The account must use TLS.
        QTest::newRow("plain text") << false << ca << local << false << Kind::Server << "Access denied";
        // The port is replaced in the test by deadPort(). Nobody answers there, so the failure is
        // the link's and not the certificate's or the server's.
        QTest::newRow("nothing listens") << true << ca << local << true << Kind::Link << "";
    }
    // Beyond the kind of error, checks that a failed open leaves the connection closed and that
    // its message does not give the password away. That last check needs a password that is not
    // empty, since every text contains the empty string.
    void refusedLinks()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(bool, tls);
        QFETCH(QString, caFile);
        QFETCH(QString, host);
        QFETCH(bool, deadPort);
        QFETCH(Kind, kind);
        QFETCH(QString, error);
        ServerSettings s = db->config().club;
        s.tls = tls;
        s.caFile = caFile;
        s.host = host;
        if (deadPort)
            s.port = ServerTestDb::deadPort();
        DbConnection c(s, QStringLiteral("test"));
        QVERIFY(!c.open());
        QVERIFY(!c.isOpen());
        QCOMPARE(c.errorKind(), kind);
        QVERIFY2(c.errorText().contains(error), qPrintable(c.errorText()));
        QVERIFY(!c.errorText().contains(s.password));
    }

    // A server that offers no encryption is refused as a certificate is,
    // before the account's name or password reach it; one that falls silent
    // in the TLS handshake is a link that failed, not a refused certificate.
    void serverThatOnlyGreets_data()
    {
        QTest::addColumn<bool>("offersTls");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("offers no encryption") << false << Kind::Certificate << "does not support";
        QTest::newRow("silent in the TLS handshake") << true << Kind::Link << "";
    }
    // Needs no database: the server lives in this process. open() blocks its caller, while
    // GreetingServer needs this thread's event loop to accept and answer, so the client runs in a
    // thread of its own. Called directly, open() would wait for a greeting that could never be
    // sent.
    void serverThatOnlyGreets()
    {
        QFETCH(bool, offersTls);
        QFETCH(Kind, kind);
        QFETCH(QString, error);
        GreetingServer server(offersTls);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Neither tls nor caFile is set, so the expected results rest on encryption being on by
        // default.
        ServerSettings s;
        s.port = server.serverPort();
        s.user = QStringLiteral("quirvodex");
        s.password = QStringLiteral("secreto");
        // Bounds the row where the server falls silent; the test waits about this long for it.
        s.connectTimeout = 1;
        DbConnection c(s, QStringLiteral("test"));
        // Starts as true so that the check below passes only if open() really ran and returned
        // false.
        bool opened = true;
        QThread *client = QThread::create([&] { opened = c.open(); });
        client->start();
        // Waits 10 ms for the thread, then serves the sockets, until the client is done. Once
        // wait() returns true the thread has ended, so opened and c can be read here without a
        // lock.
        while (!client->wait(10))
            QCoreApplication::processEvents();
        // QThread::create leaves the thread to its caller, and a QThread must not be destroyed
        // while it runs, so this comes after the loop.
        delete client;
        // One more round collects bytes the client sent just before it gave up; without it the
        // check on received could miss them.
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        QVERIFY2(c.errorKind() == kind, qPrintable(c.errorText()));
        QVERIFY2(c.errorText().contains(error), qPrintable(c.errorText()));
        // The login packet carries the account's name as readable text, so its absence shows that
        // no login went out in clear. On failure the bytes are shown in hex.
        QVERIFY2(!server.received.contains("quirvodex"), server.received.toHex().constData());
    }

    // tls=off is the one way to a plain link; an account that does not
    // demand TLS still gets it while tls is on.
    void plainTextOnlyWhenOff_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    // Makes an account without any TLS requirement, so the server would accept either kind of link
    // and the outcome depends on the client's setting alone.
    void plainTextOnlyWhenOff()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(bool, tls);
        // Accounts belong to the whole server, not to this test's databases, so the process id
        // keeps test programs running at the same time apart.
        const QString user = QStringLiteral("qdplain%1").arg(QCoreApplication::applicationPid());
        const QString password = QStringLiteral("plain-pw");
        // Clears an account left by an interrupted run that had the same process id; CREATE USER
        // would fail on it.
        db->exec(ServerId::Club, QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(user));
        QVERIFY(db->exec(ServerId::Club,
                         QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(user, password)));
        // A failed QVERIFY returns from the function at once, and the guard drops the account then
        // too. It is declared before the connection, so the connection is destroyed first and the
        // account is no longer in use.
        const auto dropUser = qScopeGuard(
            [&] { db->exec(ServerId::Club, QStringLiteral("DROP USER IF EXISTS '%1'@'127.0.0.1'").arg(user)); });
        ServerSettings s = db->config().club;
        // The new account has no rights to any database; naming one would make the server refuse
        // the login.
        s.database.clear();
        s.user = user;
        s.password = password;
        s.tls = tls;
        DbConnection c(s, QStringLiteral("test"));
        QVERIFY2(c.open(), qPrintable(c.errorText()));
        auto q = c.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
        QVERIFY(q && q->next());
        QCOMPARE(q->value(1).toString().isEmpty(), !tls);
    }

    // A server that stops answering, or a session that ends, fails the
    // statement as the link's failure within the connect timeout (a read
    // that waited the old 120 s would let the SLEEP finish), and the link is
    // closed: nothing later reads an answer meant for an earlier statement.
    void linkFailures_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("server silent past the timeout") << false;
        QTest::newRow("session ended by the server") << true;
    }
    // Breaks an open link in one of two ways, then checks that everything tied to it fails, and
    // finally that the same object can be opened again.
    void linkFailures()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(bool, killed);
        ServerSettings s = db->config().club;
        s.connectTimeout = 1;
        s.readTimeout = 1;
        DbConnection c(s, QStringLiteral("test"));
        QVERIFY2(c.open(), qPrintable(c.errorText()));
        // Prepared while the link is good, to be run after it has failed: a statement can outlive
        // the link it was made on.
        std::optional<DbStatement> later = c.prepare(QStringLiteral("SELECT ?"));
        QVERIFY(later);
        if (killed)
            QVERIFY(db->kill(c.serverSessionId()));
        // With the session ended even SELECT 1 must fail. Otherwise the server is alive but busy
        // for 5 s, well past the read timeout of 1 s.
        QVERIFY(!c.exec(killed ? QStringLiteral("SELECT 1") : QStringLiteral("SELECT SLEEP(5)")));
        QCOMPARE(c.errorKind(), Kind::Link);
        QVERIFY(!c.isOpen());
        // A rollback on a closed link must not replace the recorded error, which the caller still
        // needs to tell what went wrong.
        c.rollback();
        QCOMPARE(c.errorKind(), Kind::Link);
        QVERIFY(!later->exec({1}));
        QCOMPARE(c.errorKind(), Kind::Link);
        QVERIFY(!c.execDirect(QStringLiteral("COMMIT")));
        QVERIFY2(c.open(), qPrintable(c.errorText()));
        // The integer 7 comes back as the text "7", since values are read as text whatever was
        // bound.
        QCOMPARE(c.scalar(QStringLiteral("SELECT ?"), {7}), std::optional<QVariant>(QStringLiteral("7")));
    }

    // Values go to the server and come back as the same text: NULL as a
    // null text, texts longer than a network packet's first read, every
    // character of utf8mb4.
    void valuesReadBack_data()
    {
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<QVariant>("read");
        // Each ñ takes two bytes in UTF-8, so these 70003 characters are 140003 bytes on the wire,
        // past the 65535 that two length bytes can express.
        const QString longText = QString(70000, QChar(0x00F1)) + QStringLiteral("FIN");
        QTest::newRow("accented") << QVariant(QStringLiteral("MUÑOZ ÁÉÍÓÚ ü ç €")) << QVariant(QStringLiteral("MUÑOZ ÁÉÍÓÚ ü ç €"));
        // Characters beyond U+FFFF: four bytes each in UTF-8 and two code units each in a QString.
        QTest::newRow("four-byte characters") << QVariant(QStringLiteral("\U0001D11E \U0001F600"))
                                              << QVariant(QStringLiteral("\U0001D11E \U0001F600"));
        QTest::newRow("quotes and backslash") << QVariant(QStringLiteral("O'BRIEN \\ \"X\" --"))
                                              << QVariant(QStringLiteral("O'BRIEN \\ \"X\" --"));
        QTest::newRow("over 64 KB") << QVariant(longText) << QVariant(longText);
        // A null QString inside a QVariant is still a text and is stored as an empty one. Only a
        // QVariant without a value, as in the last row, becomes NULL.
        QTest::newRow("null text is empty") << QVariant(QString()) << QVariant(QStringLiteral(""));
        // This is -(2^53 + 1), which a double cannot hold; a detour through floating point would
        // change its last digit.
        QTest::newRow("integer") << QVariant(qint64(-9007199254740993)) << QVariant(QStringLiteral("-9007199254740993"));
        QTest::newRow("NULL") << QVariant() << QVariant(QMetaType::fromType<QString>());
    }
    void valuesReadBack()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QVariant, bound);
        QFETCH(QVariant, read);
        DbConnection c(db->config().community, QStringLiteral("test"));
        QVERIFY2(c.open(), qPrintable(c.errorText()));
        // The second column shows that reading goes on at the right place after a NULL or a very
        // long value.
        auto r = c.exec(QStringLiteral("SELECT ?, 'x'"), {bound});
        QVERIFY2(r, qPrintable(c.errorText()));
        QVERIFY(r->next());
        QCOMPARE(r->value(0).isNull(), read.isNull());
        // Holds for NULL too: it arrives as a null value of type QString, not as an invalid
        // QVariant.
        QCOMPARE(r->value(0).metaType(), QMetaType::fromType<QString>());
        QCOMPARE(r->value(0).toString(), read.toString());
        QCOMPARE(r->value(1).toString(), QStringLiteral("x"));
        QVERIFY(!r->next());
        // Past the last row there is no value at all, which differs from NULL: the QVariant is
        // invalid.
        QVERIFY(!r->value(0).isValid());
    }

    // Stored in a table and read by another client: the server holds the
    // characters themselves, not their bytes taken for another character set.
    void accentsStoredAsCharacters()
    {
        REQUIRE_TEST_SERVER(*db);
        const QString name = QStringLiteral("PEÑÓN Ü €");
        const QString comment = QString(1000, QChar(0x00E1));
        // Uses the administrator's settings because the program's account may not write this
        // table.
        DbConnection c(db->adminConfig().community, QStringLiteral("test"));
        QVERIFY2(c.open(), qPrintable(c.errorText()));
        QVERIFY2(c.exec(QStringLiteral("INSERT INTO activaciones (ACTIVACION, COMENTARIO) VALUES (?, ?)"),
                        {name, comment}),
                 qPrintable(c.errorText()));
        // The name has 9 characters but 14 bytes in UTF-8; bytes taken for single characters would
        // count as 14. size() counts UTF-16 units, which equals characters here because none lies
        // beyond U+FFFF. No WHERE is needed, as the table holds only the row just inserted.
        QCOMPARE(db->scalar(ServerId::Community, QStringLiteral("SELECT CHAR_LENGTH(ACTIVACION) FROM activaciones")).toInt(),
                 name.size());
        QCOMPARE(db->scalar(ServerId::Community, QStringLiteral("SELECT COMENTARIO FROM activaciones")).toString(), comment);
        QCOMPARE(c.scalar(QStringLiteral("SELECT ACTIVACION FROM activaciones WHERE ACTIVACION = ?"), {name}),
                 std::optional<QVariant>(name));
    }

    // Statements without values run as text, and their rows are read.
    void textStatementsRunDirect()
    {
        REQUIRE_TEST_SERVER(*db);
        DbConnection c(db->adminConfig().community, QStringLiteral("test"));
        QVERIFY2(c.open(), qPrintable(c.errorText()));
        auto rows = c.queryDirect(QStringLiteral("SELECT 'uno', NULL UNION ALL SELECT 'dos', 'ñ'"));
        QVERIFY2(rows, qPrintable(c.errorText()));
        QVERIFY(rows->next());
        QCOMPARE(rows->value(0).toString(), QStringLiteral("uno"));
        QVERIFY(rows->value(1).isNull());
        QVERIFY(rows->next());
        QCOMPARE(rows->value(1).toString(), QStringLiteral("ñ"));
        QVERIFY(!rows->next());
        QVERIFY(c.execDirect(QStringLiteral("DO 1")));
        // A syntax error is the server's answer, so it counts as Server and not as a failed link.
        QVERIFY(!c.execDirect(QStringLiteral("NOT A STATEMENT")));
        QCOMPARE(c.errorKind(), DbConnection::ErrorKind::Server);
    }

    // The shared account touches no table by itself: it calls the servers'
    // routines and reads the announcements, nothing else.
    void accountGrants_data()
    {
        QTest::addColumn<bool>("club");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("read announcements") << false << "SELECT * FROM cluster" << true;
        // No such user is needed: the row asks only whether the call is permitted, and a rejected
        // login is an ordinary answer of the routine.
        QTest::newRow("call a routine") << true << "CALL qd_login('NADIE', '')" << true;
        QTest::newRow("read digests") << true << "SELECT logpassword FROM jos_users" << false;
        QTest::newRow("read users") << false << "SELECT username FROM quirvo_users" << false;
        QTest::newRow("read groups") << true << "SELECT * FROM jos_user_usergroup_map" << false;
        QTest::newRow("read QSOs") << false << "SELECT * FROM activaciones" << false;
        // The server checks rights before it looks for rows, so the refused statements need no
        // matching data, and a wrongly granted right shows as a statement that ran.
        QTest::newRow("insert QSO") << true << "INSERT INTO activaciones (ACTIVACION) VALUES ('X')" << false;
        QTest::newRow("delete QSOs") << true << "DELETE FROM activaciones WHERE ACTIVACION = 'X'" << false;
        QTest::newRow("update QSOs") << false << "UPDATE activaciones SET QRA = 'x'" << false;
        QTest::newRow("block a user") << true << "UPDATE jos_users SET block = 1, permlog = 2 WHERE username = 'x'"
                                      << false;
        QTest::newRow("delete a user") << false << "DELETE FROM quirvo_users WHERE id = 0" << false;
        QTest::newRow("announce directly") << false << "INSERT INTO cluster (DE) VALUES ('30QQ000')" << false;
        QTest::newRow("reorder announcements") << false << "ALTER TABLE cluster ORDER BY id DESC" << false;
        QTest::newRow("change a password") << true << "UPDATE jos_users SET logpassword = '' WHERE id = 0" << false;
        QTest::newRow("make an administrator") << true << "INSERT INTO jos_user_usergroup_map VALUES (1, 8)" << false;
        QTest::newRow("add a user") << false << "INSERT INTO quirvo_users (username) VALUES ('x')" << false;
        QTest::newRow("drop QSOs") << true << "DROP TABLE activaciones" << false;
        QTest::newRow("alter QSOs") << false << "ALTER TABLE activaciones ADD COLUMN x INT" << false;
        QTest::newRow("truncate QSOs") << false << "TRUNCATE TABLE activaciones" << false;
        QTest::newRow("other database") << true << "SELECT * FROM mysql.user" << false;
        QTest::newRow("new table") << true << "CREATE TABLE t (i INT)" << false;
        QTest::newRow("replace a routine") << true << "CREATE OR REPLACE PROCEDURE qd_login() SELECT 1" << false;
        QTest::newRow("drop a routine") << false << "DROP PROCEDURE qd_rights" << false;
        QTest::newRow("inner routine") << true << "CALL qd_taken('X', 'Y', 0, @taken)" << false;
        // What an upload remembers between its calls is the routines' alone.
        QTest::newRow("claim a begun name") << false
                                            << "INSERT INTO qd_upload_begun VALUES ('X', CONNECTION_ID(), 'Y', 1)"
                                            << false;
        QTest::newRow("read begun names") << true << "SELECT * FROM qd_upload_begun" << false;
        QTest::newRow("move the transaction's mark") << false << "UPDATE qd_upload_trx SET turn = 1 - turn" << false;
        QTest::newRow("read the transactions' marks") << true << "SELECT * FROM qd_upload_trx" << false;
        QTest::newRow("ask the transaction's number") << false << "CALL qd_transaction(@trx)" << false;
        // A temporary table of its own could be renamed to stand in for a
        // table the routines read.
        QTest::newRow("make a temporary table") << true << "CREATE TEMPORARY TABLE qd_users (x INT)" << false;
    }
    // Runs the row's statement as the program's account and compares only whether it ran. The
    // result is discarded unread, which is what the SELECT 1 after it puts to the test.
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
        // A routine's answer is read whole: the next statement finds the
        // connection ready.
        QVERIFY2(c.scalar(QStringLiteral("SELECT 1")), qPrintable(c.errorText()));
        if (!allowed) {
            // Read after SELECT 1 has succeeded, so a later success must leave the earlier error
            // in place. The server's refusals for missing rights all contain this word.
            QVERIFY2(c.errorText().contains(QLatin1String("denied")), qPrintable(c.errorText()));
            // A refused statement leaves the link as it was.
            QCOMPARE(c.errorKind(), Kind::Server);
            QVERIFY(c.isOpen());
        }
    }

    // Connecting is bounded by connectTimeout alone; a call on an open link
    // by readTimeout, which grows with the rows the call carries. A link
    // that failed for want of an answer says which wait ran out.
    void waitsAreBoundedApart_data()
    {
        QTest::addColumn<int>("connectTimeout");
        QTest::addColumn<int>("readTimeout");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("frozen"); // the server stops answering before the connection
        QTest::addColumn<int>("sleep");   // seconds the call takes on the server
        QTest::addColumn<Timeout>("timedOut");
        QTest::addColumn<QString>("message");
        // The call takes 2 s: longer than connectTimeout (1) but within readTimeout (4), so it
        // fails if the wrong limit governs it.
        QTest::newRow("a call longer than connectTimeout") << 1 << 4 << 0 << false << 2 << Timeout::None << "";
        // The reverse case: 3 s would fit in connectTimeout (4) but exceeds readTimeout (1). The
        // message must name the 1 s that ran out.
        QTest::newRow("a call past readTimeout")
            << 4 << 1 << 0 << false << 3 << Timeout::Read << "no ha respondido en 1 s a una operación ya conectado";
        // With readTimeout at 1 s a call of 2 s would fail; it passes only if 150 rows add more
        // than one second to the wait.
        QTest::newRow("rows lengthen the wait") << 1 << 1 << 150 << false << 2 << Timeout::None << "";
        // readTimeout is 30 s here, so a failure that names 1 s can come only from connectTimeout.
        QTest::newRow("a server that does not take the connection")
            << 1 << 30 << 0 << true << 0 << Timeout::Connect << "no ha aceptado la conexión en 1 s (connectTimeout)";
    }
    void waitsAreBoundedApart()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(int, connectTimeout);
        QFETCH(int, readTimeout);
        QFETCH(int, rows);
        QFETCH(bool, frozen);
        QFETCH(int, sleep);
        QFETCH(Timeout, timedOut);
        QFETCH(QString, message);
        ServerSettings s = db->config().community;
        // The proxy stands between client and server, so the server can be made to seem silent
        // without touching the real one, which other tests share.
        LinkProxy proxy(s.port);
        s.port = proxy.port();
        s.connectTimeout = connectTimeout;
        s.readTimeout = readTimeout;
        DbConnection c(s, QStringLiteral("test"));
        // Set before the call is made, since the number of rows decides how long the call may
        // wait.
        c.setCallRows(rows);
        if (frozen)
            proxy.setMode(LinkProxy::Mode::Freeze);
        // In the frozen row open() already fails and the SLEEP is never sent.
        const bool ok = c.open() && c.scalar(QStringLiteral("SELECT SLEEP(?)"), {sleep}).has_value();
        proxy.setMode(LinkProxy::Mode::Cut);
        QCOMPARE(ok, timedOut == Timeout::None);
        // Also checked on success, where no wait may be reported as run out.
        QCOMPARE(c.timedOut(), timedOut);
        if (!ok) {
            QCOMPARE(c.errorKind(), Kind::Link);
            const ServerMessage m = ServerTexts::linkFailureFor(c);
            QVERIFY2(m.text.contains(message), qPrintable(m.text));
        }
    }

    // A statement the server refuses is told as the server's refusal of the
    // data, with the reason in Spanish, never as a link that failed.
    void refusalIsNoLinkFailure_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("reason");
        // Forty characters exceed what the parameter p_session admits, so the server refuses the
        // call before the routine's body runs.
        QTest::newRow("data too long")
            << "CALL qd_rights(?, ?, ?)" << QVariantList{QString(40, u'X'), "30KUX001", "x"}
            << "El servidor ha rechazado los datos enviados: el dato de p_session es más largo de lo que admite el "
               "servidor (error 1406: ";
        QTest::newRow("no right to the table")
            << "DELETE FROM activaciones" << QVariantList{}
            << "El servidor ha rechazado los datos enviados: la cuenta del programa no tiene permiso para esta "
               "operación en el servidor (error 1142: ";
    }
    // Only the start of the message is compared, up to the error number: what follows is the
    // server's own wording. The caption is checked apart.
    void refusalIsNoLinkFailure()
    {
        REQUIRE_TEST_SERVER(*db);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, reason);
        DbConnection c(db->config().community, QStringLiteral("test"));
        QVERIFY2(c.open(), qPrintable(c.errorText()));
        QVERIFY(!c.exec(sql, values));
        QCOMPARE(c.errorKind(), Kind::Server);
        const ServerMessage m = ServerTexts::linkFailureFor(c);
        QCOMPARE(m.caption, QString("Error"));
        QVERIFY2(m.text.startsWith(reason), qPrintable(m.text));
    }

    // Both objects live at the same time with the same label and settings, and neither is opened,
    // so the names must differ from construction on. The label stays in front, so a name still
    // tells what the connection is for.
    void namesAreUniquePerConnection()
    {
        ServerSettings s;
        DbConnection a(s, QStringLiteral("TConectar.club"));
        DbConnection b(s, QStringLiteral("TConectar.club"));
        QVERIFY(a.name() != b.name());
        QVERIFY(a.name().startsWith(QLatin1String("TConectar.club")));
    }
};

// Creates a QCoreApplication and no GUI, so the tests run without a display; the event processing
// above depends on that object.
QTEST_GUILESS_MAIN(TestDbConnection)
#include "tst_dbconnection.moc"
