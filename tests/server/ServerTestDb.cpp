// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTestDb.h"

#include "server/Login.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

namespace {

// Builds a pair of temporary databases, club and community, on the server named by QD_TEST_DB_*
// environment variables, and gives tests the means to fill, read and connect to them. create()
// opens one admin connection, registered under mAdminName, and runs the SQL files; the data
// helpers need it to have succeeded. As that connection serves both databases, the helpers select
// the right one with USE before their statements. The destructor drops both databases and the
// connection.
QAtomicInteger<int> gCase;

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// Replaces the placeholders in the whole text first, then splits it. A file that cannot be opened
// gives an empty list, which create() detects by counting statements.
QStringList statementsOf(const QString &path, const QList<std::pair<QString, QString>> &replacements = {})
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    for (const auto &[from, to] : replacements)
        text.replace(from, to);
    // Statements end with the delimiter, ";" unless a DELIMITER line (as
    // the mariadb client reads them) sets another for the routines.
    QStringList out;
    QString delimiter = QStringLiteral(";");
    QString current;
    const auto flush = [&] {
        if (!current.trimmed().isEmpty())
            out << current.trimmed();
        current.clear();
    };
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Comment lines are skipped only between statements; inside one they are kept with their
        // line break.
        if (trimmed.startsWith(QLatin1String("--")) && current.trimmed().isEmpty())
            continue;
        // DELIMITER is a command of the client, not SQL the server understands, so it is consumed
        // here and never sent.
        if (trimmed.startsWith(QLatin1String("DELIMITER "))) {
            flush();
            delimiter = trimmed.mid(10).trimmed();
            continue;
        }
        current += line + QLatin1Char('\n');
        // A delimiter counts only at the end of a line: inside a routine, a ";" ends nothing while
        // another delimiter is set.
        if (trimmed.endsWith(delimiter)) {
            // Removes the delimiter and the line break added above: "SELECT 1;" plus its break
            // loses two characters.
            current.chop(delimiter.size() + 1);
            flush();
        }
    }
    // Keeps a last statement that has no delimiter.
    flush();
    return out;
}

} // namespace

ServerTestDb::ServerTestDb()
{
    // The process id separates programs running at the same time, and the counter separates
    // objects within one program: the second object of process 4321 uses qdt4321_2_club.
    const int n = ++gCase;
    const QString prefix = QStringLiteral("qdt%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    mClub = prefix + QStringLiteral("_club");
    mCommunity = prefix + QStringLiteral("_community");
    mAdminName = prefix + QStringLiteral("_admin");
}

ServerTestDb::~ServerTestDb()
{
    drop();
}

bool ServerTestDb::described()
{
    return !env("QD_TEST_DB_PORT").isEmpty() && !env("QD_TEST_DB_APP_USER").isEmpty() && !env("QD_TEST_DB_CA").isEmpty();
}

QSqlDatabase ServerTestDb::admin() const
{
    // The false keeps Qt from opening the connection on lookup; before create() or after drop()
    // the result is an invalid database.
    return QSqlDatabase::database(mAdminName, false);
}

bool ServerTestDb::create()
{
    // The connection is registered under its name even if open() fails below, so drop() removes it
    // in that case too.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), mAdminName);
    db.setHostName(env("QD_TEST_DB_HOST").isEmpty() ? QStringLiteral("127.0.0.1") : env("QD_TEST_DB_HOST"));
    db.setPort(env("QD_TEST_DB_PORT").toInt());
    db.setUserName(env("QD_TEST_DB_USER"));
    db.setPassword(env("QD_TEST_DB_PASSWORD"));
    if (!db.open()) {
        mError = QStringLiteral("admin connection: ") + db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    const QString sqlDir = QStringLiteral(QD_SQL_DIR);
    const QString account = QStringLiteral("'%1'@'127.0.0.1'").arg(env("QD_TEST_DB_APP_USER"));
    QStringList statements = {
        QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(mClub),
        QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(mCommunity),
        QStringLiteral("USE %1").arg(mClub),
    };
    statements << statementsOf(sqlDir + QStringLiteral("/club.sql"));
    const QList<std::pair<QString, QString>> databases = {{QStringLiteral("@CLUB@"), mClub},
                                                          {QStringLiteral("@COMMUNITY@"), mCommunity}};
    // The same routines go into both databases: @HERE@ tells the two runs apart, while @CLUB@ and
    // @COMMUNITY@ name the pair in each.
    statements << statementsOf(sqlDir + QStringLiteral("/program-routines.sql"),
                               QList<std::pair<QString, QString>>{{QStringLiteral("@HERE@"), QStringLiteral("club")}}
                                   + databases);
    statements << QStringLiteral("USE %1").arg(mCommunity);
    statements << statementsOf(sqlDir + QStringLiteral("/community.sql"));
    statements << statementsOf(sqlDir + QStringLiteral("/program-routines.sql"),
                               QList<std::pair<QString, QString>>{{QStringLiteral("@HERE@"), QStringLiteral("community")}}
                                   + databases);
    // The account is shared by the test programs that run at the same time,
    // each with databases of its own: the grants file's REVOKE of every
    // older right would take theirs away, so it is left out here.
    const QStringList grants = statementsOf(sqlDir + QStringLiteral("/program-grants.sql"),
                                            {{QStringLiteral("@CLUB@"), mClub},
                                             {QStringLiteral("@COMMUNITY@"), mCommunity},
                                             {QStringLiteral("@ACCOUNT@"), account}});
    for (const QString &g : grants) {
        // The test is case sensitive and works because statementsOf() returns trimmed statements.
        if (!g.startsWith(QLatin1String("REVOKE")))
            statements << g;
    }
    // Four statements (two CREATE DATABASE, two USE) are in the list whatever the files hold, so
    // testing for an empty list would not reveal missing files. Nothing has run on the server yet
    // at this point.
    if (statements.size() < 12) {
        mError = QStringLiteral("SQL files not found in ") + sqlDir;
        return false;
    }
    // Order matters: each USE directs the statements after it. The first failure stops the run,
    // and what was created until then stays until drop().
    for (const QString &s : statements) {
        if (!q.exec(s)) {
            mError = s + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
    }
    return true;
}

void ServerTestDb::drop()
{
    {
        // The inner block ends the life of the database handle and the query before
        // removeDatabase(), which Qt requires to be called with no open query or handle on the
        // connection. IF EXISTS copes with a create() that stopped halfway, and a second drop()
        // finds nothing to do.
        QSqlDatabase db = admin();
        if (db.isValid() && db.isOpen()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(mClub));
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(mCommunity));
            db.close();
        }
    }
    if (QSqlDatabase::contains(mAdminName))
        QSqlDatabase::removeDatabase(mAdminName);
}

ServerConfig ServerTestDb::config() const
{
    ServerConfig c;
    // Both halves use the same server and account and differ only in the database name. The host
    // is fixed here, whereas create() lets QD_TEST_DB_HOST change it for the admin connection.
    for (ServerSettings *s : {&c.club, &c.community}) {
        s->host = QStringLiteral("127.0.0.1");
        s->port = env("QD_TEST_DB_PORT").toInt();
        s->user = env("QD_TEST_DB_APP_USER");
        s->password = env("QD_TEST_DB_APP_PASSWORD");
        s->caFile = env("QD_TEST_DB_CA");
        s->connectTimeout = 10;
    }
    c.club.database = mClub;
    c.community.database = mCommunity;
    return c;
}

ServerConfig ServerTestDb::adminConfig() const
{
    // Same hosts, databases and CA as config(), with only the account replaced by the admin one.
    ServerConfig c = config();
    for (ServerSettings *s : {&c.club, &c.community}) {
        s->user = env("QD_TEST_DB_USER");
        s->password = env("QD_TEST_DB_PASSWORD");
    }
    return c;
}

ServerCaller ServerTestDb::caller(ServerId id, const QString &login, const QString &password)
{
    // Uses the same digest and encoding as addUser(), so a user added with this password matches.
    return {id == ServerId::Club ? QStringLiteral("0") : QStringLiteral("1"), login,
            Login::digest(password, QStringLiteral("windows-1252"))};
}

int ServerTestDb::deadPort()
{
    // Takes a free port from the system and releases it at once, so connecting to it should be
    // refused unless another program takes it meanwhile.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

QString ServerTestDb::otherCa()
{
    return env("QD_TEST_DB_OTHER_CA");
}

bool ServerTestDb::exec(ServerId id, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(admin());
    if (!q.exec(QStringLiteral("USE ") + databaseName(id)))
        return false;
    if (!q.prepare(sql))
        return false;
    // Values are bound by position, so their order must be that of the question marks in the
    // statement.
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        mError = q.lastError().text();
        qWarning("%s: %s", qPrintable(sql), qPrintable(mError));
        return false;
    }
    return true;
}

QVariant ServerTestDb::scalar(ServerId id, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(admin());
    q.exec(QStringLiteral("USE ") + databaseName(id));
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // A failure and an empty result both give an invalid QVariant, which count() turns into 0.
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

int ServerTestDb::addUser(ServerId id, const QString &username, const QString &password, int block,
                          const QString &permlog, int group, const QString &digest)
{
    const QString users = id == ServerId::Club ? QStringLiteral("jos_users") : QStringLiteral("quirvo_users");
    const QString map = id == ServerId::Club ? QStringLiteral("jos_user_usergroup_map")
                                             : QStringLiteral("quirvo_user_usergroup_map");
    // A digest that is not null is stored as given, which lets a test store one that does not
    // match the password. Otherwise the password is digested, unless it is empty.
    const QString stored = !digest.isNull() ? digest
                           : password.isEmpty() ? QString(QLatin1String(""))
                                                : Login::digest(password, QStringLiteral("windows-1252"));
    exec(id, QStringLiteral("INSERT INTO %1 (username, block, permlog, logpassword) VALUES (?, ?, ?, ?)").arg(users),
         {username, block, permlog, stored});
    // Takes the highest id as that of the row just inserted, which relies on ids that grow and on
    // no one else adding users to this database.
    const int userId = scalar(id, QStringLiteral("SELECT MAX(id) FROM %1").arg(users)).toInt();
    // A negative group leaves the user without any group.
    if (group >= 0)
        exec(id, QStringLiteral("INSERT INTO %1 (user_id, group_id) VALUES (?, ?)").arg(map), {userId, group});
    return userId;
}

QList<QStringList> ServerTestDb::rows(ServerId id)
{
    QList<QStringList> out;
    QSqlQuery q(admin());
    q.exec(QStringLiteral("USE ") + databaseName(id));
    // The fourteen columns must agree with the loop below. IFNULL keeps a NULL CREADO distinct
    // from an empty one, since toString() would make both empty.
    q.exec(QStringLiteral("SELECT ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, QSA, RECIBI, ENVIE, "
                          "COMENTARIO, IFNULL(CREADO, '<NULL>') FROM activaciones"));
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < 14; ++c)
            row << q.value(c).toString();
        out << row;
    }
    // The query sets no order, so sorting makes the result comparable with an expected list.
    std::sort(out.begin(), out.end());
    return out;
}

int ServerTestDb::count(ServerId id, const QString &logName)
{
    return scalar(id, QStringLiteral("SELECT COUNT(*) FROM activaciones WHERE ACTIVACION = ?"), {logName}).toInt();
}

bool ServerTestDb::store(ServerId id, const std::vector<LogTable::Row> &rows, const QString &creator)
{
    for (const LogTable::Row &r : rows) {
        QVariantList values;
        // A null QString would be bound as SQL NULL, so it is replaced by a string that is not
        // null.
        for (const QString &c : r)
            values << (c.isNull() ? QString(QLatin1String("")) : c);
        // The creator comes last, as CREADO does in the column list; the cells of the row must
        // follow the order of the columns before it. A failed insert ends the loop, and this
        // method does not undo the rows already stored.
        values << creator;
        if (!exec(id,
                  QStringLiteral("INSERT INTO activaciones (ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, "
                                 "QSA, RECIBI, ENVIE, COMENTARIO, CREADO) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  values))
            return false;
    }
    return true;
}

bool ServerTestDb::kill(qint64 serverSessionId)
{
    // Ends that session from the server's side, so its owner loses the connection without having
    // closed it.
    QSqlQuery q(admin());
    return q.exec(QStringLiteral("KILL %1").arg(serverSessionId));
}

LogTable::Row qsoRow(const QString &logName, const QString &prg, const QString &qrz, const QString &comment)
{
    // The cells stand in the order of the columns that store() inserts, from ACTIVACION to
    // COMENTARIO.
    return {logName, QStringLiteral("30KUX001"), prg, qrz, QStringLiteral("PEPE"), QStringLiteral("03/03/2014"),
            QStringLiteral("10:30"), QStringLiteral("27555"), QStringLiteral("SSB"), QStringLiteral("59"),
            QStringLiteral("NO"), QStringLiteral("NO"), comment.isNull() ? QString(QLatin1String("")) : comment};
}

std::vector<LogTable::Row> qsoRows(const QString &logName, int count, const QString &operatorCall)
{
    std::vector<LogTable::Row> rows;
    rows.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        // Numbers are padded to three digits: row 7 gets "007" and "30AB007", while row 1000
        // simply grows to four.
        LogTable::Row r = qsoRow(logName, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                                 QStringLiteral("30AB%1").arg(i, 3, 10, QLatin1Char('0')));
        // Replaces the fixed operator that qsoRow() put in.
        r[LogTable::ColOperator] = operatorCall;
        rows.push_back(r);
    }
    return rows;
}
