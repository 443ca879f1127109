// SPDX-License-Identifier: GPL-3.0-or-later
#include "Upload.h"

#include "server/Activaciones.h"
#include "server/DbConnection.h"
#include "server/Permissions.h"

#include <QMutex>
#include <QRandomGenerator>

#include <array>
#include <memory>

namespace {

using Upload::End;

const QString kNoLog = QStringLiteral("NOMBRE LOG");

// Branches whose commit or rollback is still owed to their server.
QMutex gUnfinishedMutex;
std::vector<Upload::Unfinished> gUnfinished;

void remember(const Upload::Unfinished &u)
{
    QMutexLocker lock(&gUnfinishedMutex);
    if (std::find(gUnfinished.begin(), gUnfinished.end(), u) == gUnfinished.end())
        gUnfinished.push_back(u);
}

// A transaction id of the program's own: letters and digits only, so it is
// safe inside the XA statements, which take no bound values.
QString newXid()
{
    const quint64 a = QRandomGenerator::system()->generate64();
    const quint64 b = QRandomGenerator::system()->generate64();
    return QStringLiteral("quirvodex-%1%2").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0'));
}

// Each server's branch has a qualifier of its own, so that two databases on
// one server never share a transaction id.
QString xa(const char *verb, const QString &xid, ServerId server)
{
    return QStringLiteral("XA ") + QLatin1String(verb) + QStringLiteral(" '") + xid + QStringLiteral("','")
           + (server == ServerId::Club ? QStringLiteral("club") : QStringLiteral("community")) + QLatin1Char('\'');
}

// Tells a server to commit or roll back a prepared branch, on a connection
// of its own (the branch's own connection may be gone). A branch the server
// no longer knows was settled already.
bool settle(const ServerSettings &settings, const Upload::Unfinished &u)
{
    DbConnection db(settings, QStringLiteral("upload.settle"));
    if (!db.open())
        return false;
    return db.execDirect(xa(u.commit ? "COMMIT" : "ROLLBACK", u.xid, u.server)) || db.unknownBranch();
}

class Job
{
public:
    Job(const Upload::Snapshot &s, const ServerConfig &c, Upload::Sink &sink)
        : mSnap(s), mConfig(c), mSink(sink), mXid(newXid())
    {
    }

    End run() { return mSnap.admin ? admin() : user(); }

private:
    // Where a server's branch of the transaction stands.
    enum class Branch { None, Active, Prepared, Committed };

    DbConnection *connect(ServerId id)
    {
        std::unique_ptr<DbConnection> &c = mConn[size_t(id)];
        if (c && c->isOpen())
            return c.get();
        if (!c) {
            const QString name = id == ServerId::Club ? QStringLiteral("upload.club") : QStringLiteral("upload.community");
            c = std::make_unique<DbConnection>(mConfig.of(id), name);
        }
        if (!c->open()) {
            mLastFailure = c.get();
            return nullptr;
        }
        mSink.opened(id, *c);
        return c.get();
    }

    DbConnection &conn(ServerId id) { return *mConn[size_t(id)]; }
    Branch &branch(ServerId id) { return mBranch[size_t(id)]; }

    // Undoes every branch not yet committed. A prepared branch that its
    // server cannot be told about now is rolled back later.
    void rollbackAll()
    {
        for (ServerId id : {ServerId::Club, ServerId::Community}) {
            Branch &b = branch(id);
            if (b == Branch::None || b == Branch::Committed)
                continue;
            DbConnection &db = conn(id);
            if (b == Branch::Active) {
                // A lost link ends an unprepared branch on the server by itself.
                if (db.execDirect(xa("END", mXid, id)))
                    db.execDirect(xa("ROLLBACK", mXid, id));
            } else if (!db.execDirect(xa("ROLLBACK", mXid, id)) && !db.unknownBranch()) {
                const Upload::Unfinished u{id, mXid, false};
                if (!settle(mConfig.of(id), u))
                    remember(u);
            }
            b = Branch::None;
        }
    }

    // A failed statement or connection ends the upload with the link
    // message, whatever the monitor shows: the user must know the servers
    // did not take the log.
    End failed(DbConnection *db = nullptr)
    {
        if (db)
            mLastFailure = db;
        rollbackAll();
        mSink.message(mLastFailure ? ServerTexts::linkFailureFor(*mLastFailure) : ServerTexts::linkFailure());
        mSink.closeProgress();
        return End::Stopped;
    }

    End refused(const ServerMessage &m)
    {
        rollbackAll();
        mSink.message(m);
        mSink.closeProgress();
        return End::Stopped;
    }

    // Another creator's log of the same name on a server is never replaced.
    bool takenByAnother(const Activaciones::Existing &e) const
    {
        return !e.name.isEmpty() && !e.creator.isEmpty() && e.name == mSnap.logName && e.creator != mSnap.creator;
    }

    End write(const std::vector<Permissions::UploadTarget> &targets)
    {
        const bool hasRows = !mSnap.rows.empty();
        // The rows' own names: what is deleted is exactly what is inserted
        // again, so an upload repeated never adds a second copy.
        const QStringList names = Activaciones::logNames(mSnap.rows);
        for (const Permissions::UploadTarget &t : targets) {
            DbConnection *db = connect(t.server);
            if (!db || !db->execDirect(xa("START", mXid, t.server)))
                return failed(db);
            branch(t.server) = Branch::Active;
            if (hasRows) {
                // Each name's rows are deleted by the server, which first
                // checks that no row of the name records another creator
                // (for users who are not administrators) and keeps the rows
                // locked until the commit.
                for (const QString &name : names) {
                    const Activaciones::Write w = Activaciones::replaceLog(*db, mSnap.caller, mSnap.creator, name);
                    if (w == Activaciones::Write::Failed)
                        return failed(db);
                    if (w == Activaciones::Write::Taken)
                        return refused(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameTaken()));
                }
            }
            if (t.afterDelete)
                mSink.progress(t.afterDelete);
            if (hasRows) {
                const auto afterBatch = [&] {
                    if (t.perBatch)
                        mSink.progress(t.afterInsert);
                };
                const Activaciones::Write w = Activaciones::insertRows(
                    *db, mSnap.caller, mSnap.rows, mSnap.creator, Activaciones::kRowsPerStatement, afterBatch);
                if (w == Activaciones::Write::Failed)
                    return failed(db);
                if (w == Activaciones::Write::Taken)
                    return refused(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameTaken()));
            }
            if (t.afterInsert && (!t.perBatch || !hasRows))
                mSink.progress(t.afterInsert);
        }

        // Every server has its rows: each is prepared, and only once all are
        // does any commit.
        for (const Permissions::UploadTarget &t : targets) {
            DbConnection &db = conn(t.server);
            if (!db.execDirect(xa("END", mXid, t.server)))
                return failed(&db);
            mSink.before(Upload::Sink::Step::Prepare, t.server);
            // Counted as prepared from here: a link lost while the server
            // prepares may leave the branch prepared without our knowing,
            // so a failure rolls it back on another connection if need be.
            branch(t.server) = Branch::Prepared;
            if (!db.execDirect(xa("PREPARE", mXid, t.server)))
                return failed(&db);
        }
        // From here on the upload is decided: a commit that does not reach
        // its server now is carried out later, on another connection.
        bool allCommitted = true;
        for (const Permissions::UploadTarget &t : targets) {
            mSink.before(Upload::Sink::Step::Commit, t.server);
            DbConnection &db = conn(t.server);
            if (db.execDirect(xa("COMMIT", mXid, t.server)) || db.unknownBranch()) {
                branch(t.server) = Branch::Committed;
                continue;
            }
            const Upload::Unfinished u{t.server, mXid, true};
            if (settle(mConfig.of(t.server), u)) {
                branch(t.server) = Branch::Committed;
                continue;
            }
            remember(u);
            mLastFailure = &db;
            allCommitted = false;
        }
        if (!allCommitted) {
            mSink.message(ServerTexts::linkFailureFor(*mLastFailure));
            mSink.closeProgress();
            return End::Stopped;
        }
        mSink.progress(100);
        return End::Finish;
    }

    End admin()
    {
        const Permissions::UploadPlan plan = Permissions::adminUpload(mSnap.sessionServer);
        for (const Permissions::UploadTarget &t : plan.targets) {
            if (!connect(t.server))
                return failed();
        }
        return write(plan.targets);
    }

    End user()
    {
        if (mSnap.logName == kNoLog)
            return refused(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameMissing()));

        // The name must not belong to another creator; a read that fails
        // counts as empty here and is checked again before any write.
        if (DbConnection *community = connect(ServerId::Community)) {
            const Activaciones::Existing e = Activaciones::lookUp(*community, mSnap.caller, mSnap.logName);
            if (e.bothRead)
                mSink.progress(25);
            if (takenByAnother(e))
                return refused(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameTaken()));
        }

        DbConnection *db = connect(mSnap.sessionServer);
        if (!db)
            return failed();
        const std::optional<Activaciones::Rights> rights = Activaciones::rights(*db, mSnap.caller);
        if (!rights)
            return failed(db);
        mSink.progress(50);

        const bool owner = Permissions::isOwner(mSnap.logName, mSnap.creator, mSnap.sessionUser);
        const Permissions::UploadPlan plan = Permissions::userUpload(mSnap.sessionServer, rights->permlog, owner);
        if (plan.refusal)
            return refused(*plan.refusal);
        return write(plan.targets);
    }

    const Upload::Snapshot &mSnap;
    const ServerConfig &mConfig;
    Upload::Sink &mSink;
    const QString mXid;
    std::array<std::unique_ptr<DbConnection>, 2> mConn;
    std::array<Branch, 2> mBranch{Branch::None, Branch::None};
    DbConnection *mLastFailure = nullptr;
};

} // namespace

namespace Upload {

End run(const Snapshot &snapshot, const ServerConfig &config, Sink &sink)
{
    // Branches left by an earlier upload are settled first: a prepared
    // branch holds the locks of its log's rows.
    settleUnfinished(config);
    Job job(snapshot, config, sink);
    return job.run();
}

std::vector<Unfinished> unfinished()
{
    QMutexLocker lock(&gUnfinishedMutex);
    return gUnfinished;
}

void settleUnfinished(const ServerConfig &config)
{
    std::vector<Unfinished> todo;
    {
        QMutexLocker lock(&gUnfinishedMutex);
        todo.swap(gUnfinished);
    }
    for (const Unfinished &u : todo) {
        if (!settle(config.of(u.server), u))
            remember(u);
    }
}

} // namespace Upload
