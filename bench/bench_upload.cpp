// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long a whole-log upload takes against the bare inserts it is
// made of: the same rows in 500-row statements in one transaction, and, for
// contrast, one statement per row. Runs against the server that
// scripts/start-test-database starts (its variables must be set):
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

LogTable::Rows makeRows(const QString &logName, int n)
{
    LogTable::Rows rows;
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
    const LogTable::Rows data = makeRows(logName, rows);
    DbConnection db(config.community, QStringLiteral("bench"));
    if (!db.open()) {
        std::fprintf(stderr, "bench_upload: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    const auto clear = [&] { return Activaciones::deleteLog(db, logName); };
    const auto inserts = [&](int perStatement) {
        return [&, perStatement] {
            return db.begin() && Activaciones::insertRows(db, data, QStringLiteral("30KUX001"), perStatement)
                   && db.commit();
        };
    };
    Upload::Snapshot snapshot;
    snapshot.rows = data;
    snapshot.logNameField = snapshot.logName = logName;
    snapshot.creator = snapshot.sessionUser = QStringLiteral("30KUX001");
    snapshot.sessionServer = QStringLiteral("1");
    snapshot.admin = true;
    const auto upload = [&] {
        QuietSink sink;
        return Upload::run(snapshot, config, sink) == Upload::End::Finish;
    };

    std::vector<double> bare, fresh, replacing, single;
    for (int r = 0; r < runs; ++r) {
        clear();
        bare.push_back(timed(inserts(Activaciones::kRowsPerStatement)));
        clear();
        fresh.push_back(timed(upload));
        replacing.push_back(timed(upload));
        clear();
        single.push_back(timed(inserts(1)));
    }
    clear();

    std::printf("Upload of %d QSOs to the community server over TLS on 127.0.0.1 (median of %d runs)\n", rows, runs);
    std::printf("  %-58s %9.1f ms\n", "INSERTs of 500 rows in one transaction (bare)", median(bare));
    std::printf("  %-58s %9.1f ms  (%.2fx)\n", "upload, log not yet on the server", median(fresh),
                median(fresh) / median(bare));
    std::printf("  %-58s %9.1f ms  (%.2fx)\n", "upload replacing the same log", median(replacing),
                median(replacing) / median(bare));
    std::printf("  %-58s %9.1f ms  (%.2fx)\n", "one INSERT per row in one transaction, for contrast", median(single),
                median(single) / median(bare));
    return 0;
}
