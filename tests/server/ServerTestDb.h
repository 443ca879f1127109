// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"
#include "server/ServerCaller.h"
#include "server/ServerSettings.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A club and a community database of their own for one test case, on the
// MariaDB server that scripts/start-test-database started, made from the
// repository's SQL files and granted to the program's account as the
// installation grants it. Set-up and checks go through an administrator
// connection; the code under test uses only the program's account.
class ServerTestDb
{
public:
    ServerTestDb();
    ~ServerTestDb();

    // Whether the test server is described by the environment. Without it
    // a test fails when CI is set and is skipped otherwise (see requireServer).
    static bool described();

    // Creates both databases; false with error() on failure.
    bool create();
    void drop();
    QString error() const { return mError; }

    // Settings that reach the two databases as the program's account, over
    // TLS checked against the test authority.
    ServerConfig config() const;
    // The same servers as the server's administrator, for tests of the
    // connection itself that write tables directly.
    ServerConfig adminConfig() const;
    // Who acts, as the servers' routines take it: a session of server id,
    // the login's call sign and the digest of password.
    static ServerCaller caller(ServerId id, const QString &login, const QString &password);
    // A port on 127.0.0.1 where nothing listens.
    static int deadPort();
    static QString otherCa();

    QString databaseName(ServerId id) const { return id == ServerId::Club ? mClub : mCommunity; }

    // Runs a statement as the administrator in one of the databases.
    bool exec(ServerId id, const QString &sql, const QVariantList &values = {});
    QVariant scalar(ServerId id, const QString &sql, const QVariantList &values = {});

    // A user with a password (stored as its digest unless digest is given),
    // block, permlog and, when group is not negative, one group.
    int addUser(ServerId id, const QString &username, const QString &password, int block,
                const QString &permlog, int group, const QString &digest = QString());

    // Every row of activaciones with its CREADO, sorted, one string list per row.
    QList<QStringList> rows(ServerId id);
    int count(ServerId id, const QString &logName);
    // Stores rows of a log with the given creator.
    bool store(ServerId id, const std::vector<LogTable::Row> &rows, const QString &creator);

    // Ends another session of the server, as a dropped link would.
    bool kill(qint64 serverSessionId);

    // The administrator's connection.
    QSqlDatabase admin() const;

private:
    QString mClub;
    QString mCommunity;
    QString mAdminName;
    QString mError;
};

// In a test slot: a server that is not described fails under CI and skips
// elsewhere.
#define REQUIRE_TEST_SERVER(db)                                                                           \
    do {                                                                                                  \
        if (!ServerTestDb::described()) {                                                                 \
            if (qEnvironmentVariableIsSet("CI"))                                                          \
                QFAIL("The test database is not running: eval \"$(scripts/start-test-database)\" first"); \
            QSKIP("No test database (eval \"$(scripts/start-test-database)\")");                          \
        }                                                                                                 \
        QVERIFY2((db).create(), qPrintable((db).error()));                                                \
    } while (false)

// A QSO row for tests.
LogTable::Row qsoRow(const QString &logName, const QString &prg, const QString &qrz = QStringLiteral("30AB004"),
                     const QString &comment = QString());
std::vector<LogTable::Row> qsoRows(const QString &logName, int count, const QString &operatorCall = QStringLiteral("30KUX001"));
