// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long a whole-log upload takes against the bare inserts it is
// made of: the same rows in 500-row INSERT statements in one transaction,
// run by the server's administrator account, and, for contrast, one
// statement per row. The upload itself goes through the server's routines
// with the program's account, once as an administrator of the community
// server (no ownership checks) and once as an ordinary user uploading his
// own log (the server checks that no row of the name records another
// creator). Runs against the server that scripts/start-test-database
// starts (its variables must be set):
//   eval "$(scripts/start-test-database)"; build/bench/bench_upload [--rows=10000] [--runs=3]

#include "server/Activaciones.h"
#include "server/DbConnection.h"
#include "server/Upload.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

class QuietSink : public Upload::Sink
{
public:
    void progress(int) override {}
    void message(const ServerMessage &m) override { std::fprintf(stderr, "%s\n", qPrintable(m.text)); }
    void closeProgress() override {}
    bool linkDown() override { return false; }
};

std::vector<LogTable::Row> makeRows(const QString &logName, int n)
{
    std::vector<LogTable::Row> rows;
    rows.reserve(size_t(n));
    for (int i = 1; i <= n; ++i) {
        rows.push_back({logName, QStringLiteral("30KUX001"), QString::number(i).rightJustified(3, QLatin1Char('0')),
                        QStringLiteral("30AB%1").arg(i % 1000, 3, 10, QLatin1Char('0')), QStringLiteral("MUÑOZ"),
                        QStringLiteral("03/03/2014"), QStringLiteral("10:30"), QStringLiteral("27555"),
                        QStringLiteral("SSB"), QStringLiteral("59"), QStringLiteral("NO"), QStringLiteral("NO"),
                        QStringLiteral("COMENTARIO DE PRUEBA")});
    }
    return rows;
}

// The bare inserts: rows in multi-row INSERT statements of perStatement rows.
bool bareInserts(DbConnection &db, const std::vector<LogTable::Row> &rows, int perStatement)
{
    const auto statement = [](size_t n) {
        QString sql = QStringLiteral("INSERT INTO activaciones (ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, "
                                     "QRG, MODO, QSA, RECIBI, ENVIE, COMENTARIO, CREADO) VALUES ");
        for (size_t r = 0; r < n; ++r)
            sql += r ? QStringLiteral(",(?,?,?,?,?,?,?,?,?,?,?,?,?,?)") : QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        return sql;
    };
    if (!db.begin())
        return false;
    // One prepared statement for the full batches, one for the rest.
    std::optional<DbStatement> prepared;
    size_t preparedRows = 0;
    size_t done = 0;
    QVariantList values;
    while (done < rows.size()) {
        const size_t n = std::min(size_t(perStatement), rows.size() - done);
        if (!prepared || preparedRows != n) {
            prepared = db.prepare(statement(n));
            if (!prepared)
                return false;
            preparedRows = n;
        }
        values.clear();
        for (size_t r = done; r < done + n; ++r) {
            for (const QString &cell : rows[r])
                values << cell;
            values << QStringLiteral("30KUX001");
        }
        if (!prepared->exec(values))
            return false;
        done += n;
    }
    return db.commit();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const std::function<bool()> &f)
{
    QElapsedTimer t;
    t.start();
    if (!f()) {
        std::fprintf(stderr, "bench_upload: a statement failed\n");
        std::exit(1);
    }
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 10000;
    int runs = 3;
    for (const QString &a : app.arguments().mid(1)) {
        if (a.startsWith(QLatin1String("--rows=")))
            rows = a.mid(7).toInt();
        else if (a.startsWith(QLatin1String("--runs=")))
            runs = std::max(1, a.mid(7).toInt());
    }
    if (qEnvironmentVariable("QD_TEST_DB_APP_USER").isEmpty()) {
        std::fprintf(stderr, "bench_upload: start the test server first: eval \"$(scripts/start-test-database)\"\n");
        return 1;
    }

    ServerConfig config;
    for (ServerSettings *s : {&config.club, &config.community}) {
        s->host = QStringLiteral("127.0.0.1");
        s->port = qEnvironmentVariableIntValue("QD_TEST_DB_PORT");
        s->user = qEnvironmentVariable("QD_TEST_DB_APP_USER");
        s->password = qEnvironmentVariable("QD_TEST_DB_APP_PASSWORD");
        s->caFile = qEnvironmentVariable("QD_TEST_DB_CA");
    }
    config.club.database = qEnvironmentVariable("QD_TEST_DB_CLUB");
    config.community.database = qEnvironmentVariable("QD_TEST_DB_COMMUNITY");

    const QString logName = QStringLiteral("BENCH UPLOAD");
    const std::vector<LogTable::Row> data = makeRows(logName, rows);
    // The administrator's account for the bare inserts and the set-up.
    ServerSettings adminSettings = config.community;
    adminSettings.user = qEnvironmentVariable("QD_TEST_DB_USER");
    adminSettings.password = qEnvironmentVariable("QD_TEST_DB_PASSWORD");
    DbConnection db(adminSettings, QStringLiteral("bench"));
    if (!db.open()) {
        std::fprintf(stderr, "bench_upload: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    // The administrator, and an ordinary user who may upload to the
    // community server and uploads his own log.
    const QString benchAdmin = QStringLiteral("BENCH ADMIN");
    const QString benchUser = QStringLiteral("30KUX002");
    const QString benchDigest = QStringLiteral("0123456789abcdef0123456789abcdef");
    const auto addAccount = [&](const QString &name, const QString &permlog, int group) {
        db.exec(QStringLiteral("DELETE FROM quirvo_user_usergroup_map WHERE user_id IN "
                               "(SELECT id FROM quirvo_users WHERE username = ?)"), {name});
        db.exec(QStringLiteral("DELETE FROM quirvo_users WHERE username = ?"), {name});
        return db.exec(QStringLiteral("INSERT INTO quirvo_users (username, block, permlog, logpassword) "
                                      "VALUES (?, 0, ?, ?)"), {name, permlog, benchDigest})
               && db.exec(QStringLiteral("INSERT INTO quirvo_user_usergroup_map (user_id, group_id) "
                                         "SELECT id, ? FROM quirvo_users WHERE username = ?"), {group, name});
    };
    if (!addAccount(benchAdmin, QStringLiteral("3"), 8) || !addAccount(benchUser, QStringLiteral("4"), 2)) {
        std::fprintf(stderr, "bench_upload: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    const auto clear = [&] {
        return db.exec(QStringLiteral("DELETE FROM activaciones WHERE ACTIVACION = ?"), {logName}).has_value();
    };
    const auto inserts = [&](int perStatement) {
        return std::function<bool()>([&, perStatement] { return bareInserts(db, data, perStatement); });
    };
    Upload::Snapshot adminSnapshot;
    adminSnapshot.rows = data;
    adminSnapshot.logNameField = adminSnapshot.logName = logName;
    adminSnapshot.creator = adminSnapshot.sessionUser = QStringLiteral("30KUX001");
    adminSnapshot.sessionServer = ServerId::Community;
    adminSnapshot.admin = true;
    adminSnapshot.caller = {QStringLiteral("1"), benchAdmin, benchDigest};
    Upload::Snapshot userSnapshot = adminSnapshot;
    userSnapshot.creator = userSnapshot.sessionUser = benchUser;
    userSnapshot.admin = false;
    userSnapshot.caller = {QStringLiteral("1"), benchUser, benchDigest};
    const auto upload = [&](const Upload::Snapshot &snapshot) {
        return std::function<bool()>([&] {
            QuietSink sink;
            return Upload::run(snapshot, config, sink) == Upload::End::Finish;
        });
    };

    // Each run measures every way once, one after the other, so that the
    // machine's ups and downs fall on all of them alike.
    std::vector<double> bare, adminFresh, adminReplacing, userFresh, userReplacing, single;
    for (int r = 0; r < runs; ++r) {
        clear();
        bare.push_back(timed(inserts(500)));
        clear();
        adminFresh.push_back(timed(upload(adminSnapshot)));
        adminReplacing.push_back(timed(upload(adminSnapshot)));
        clear();
        userFresh.push_back(timed(upload(userSnapshot)));
        userReplacing.push_back(timed(upload(userSnapshot)));
        clear();
        single.push_back(timed(inserts(1)));
    }
    clear();

    std::printf("Upload of %d QSOs to the community server over TLS on 127.0.0.1 (median of %d runs)\n", rows, runs);
    std::printf("  %-58s %9.1f ms\n", "INSERTs of 500 rows in one transaction (bare)", median(bare));
    const auto line = [&](const char *what, const std::vector<double> &v) {
        std::printf("  %-58s %9.1f ms  (%.2fx)\n", what, median(v), median(v) / median(bare));
    };
    line("upload by an administrator, log not yet on the server", adminFresh);
    line("upload by an administrator replacing the same log", adminReplacing);
    line("upload by its creator (a user), log not yet on the server", userFresh);
    line("upload by its creator (a user) replacing the same log", userReplacing);
    std::printf("  %-58s %9.1f ms  (%.2fx)\n", "one INSERT per row in one transaction, for contrast", median(single),
                median(single) / median(bare));
    return 0;
}
