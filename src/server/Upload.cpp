// SPDX-License-Identifier: GPL-3.0-or-later
#include "Upload.h"

#include "server/Activaciones.h"
#include "server/DbConnection.h"
#include "server/Permissions.h"

#include <memory>

namespace {

using Upload::End;

const QString kNoLog = QStringLiteral("NOMBRE LOG");

// How often a lost last call is asked about before the upload counts as
// failed: each question opens a link of its own.
constexpr int kOutcomeQuestions = 3;

class Job
{
public:
    Job(const Upload::Snapshot &s, const ServerConfig &c, Upload::Sink &sink) : mSnap(s), mConfig(c), mSink(sink) {}

    End run() { return mSnap.admin ? admin() : user(); }

private:
    DbConnection *connect(ServerId id)
    {
        std::unique_ptr<DbConnection> &c = mConn[size_t(id)];
        if (c && c->isOpen())
            return c.get();
        if (!c) {
            const QString name = id == ServerId::Club ? QStringLiteral("upload.club") : QStringLiteral("upload.community");
            c = std::make_unique<DbConnection>(mConfig.of(id), name);
            // The last call puts every row of the log in place at once.
            c->setCallRows(qint64(mSnap.rows.size()));
        }
        if (!c->open()) {
            mLastFailure = c.get();
            return nullptr;
        }
        mSink.opened(id, *c);
        return c.get();
    }

    // A failed statement or connection ends the upload with the link
    // message, whatever the monitor shows: the user must know the servers
    // did not take the log.
    End failed(DbConnection *db = nullptr)
    {
        if (db)
            mLastFailure = db;
        mSink.message(mLastFailure ? ServerTexts::linkFailureFor(*mLastFailure) : ServerTexts::linkFailure());
        mSink.closeProgress();
        return End::Stopped;
    }

    End refused(const ServerMessage &m)
    {
        mSink.message(m);
        mSink.closeProgress();
        return End::Stopped;
    }

    // Another creator's log of the same name on a server is never replaced.
    bool takenByAnother(const Activaciones::Existing &e) const
    {
        return !e.name.isEmpty() && !e.creator.isEmpty() && e.name == mSnap.logName
               && !Permissions::sameCallSign(e.creator, mSnap.creator);
    }

    // Where a last call whose answer never came ended, asked on a link of
    // its own: the server waits for the call if it still runs, and an
    // upload found not committed can no longer commit.
    Activaciones::Settled settle(const QString &token)
    {
        for (int i = 0; i < kOutcomeQuestions; ++i) {
            DbConnection db(mConfig.of(mSnap.sessionServer), QStringLiteral("upload.outcome"));
            if (!db.open())
                continue;
            const Activaciones::Settled s = Activaciones::uploadOutcome(db, mSnap.caller, token);
            if (s != Activaciones::Settled::Unknown)
                return s;
        }
        return Activaciones::Settled::Unknown;
    }

    End write(const std::vector<Permissions::UploadTarget> &targets)
    {
        // The progress the plan gives for each server's delete and inserts:
        // the first server's as the rows go up, the rest as the last call
        // goes out, 100 once it has answered.
        const auto show = [&](const Permissions::UploadTarget &t) {
            if (t.afterDelete)
                mSink.progress(t.afterDelete);
            if (t.afterInsert)
                mSink.progress(t.afterInsert);
        };
        if (mSnap.rows.empty()) {
            // Nothing to delete or insert anywhere.
            for (const Permissions::UploadTarget &t : targets)
                show(t);
            mSink.progress(100);
            return End::Finish;
        }
        DbConnection *db = connect(mSnap.sessionServer);
        if (!db)
            return failed();
        const std::optional<QString> token = Activaciones::openUpload(*db, mSnap.caller, mSnap.creator,
                                                                           Activaciones::logNames(mSnap.rows));
        if (!token)
            return failed(db);

        const Permissions::UploadTarget &first = targets.front();
        if (first.afterDelete)
            mSink.progress(first.afterDelete);
        mSink.before(Upload::Sink::Step::Stage);
        const auto afterBatch = [&] {
            if (first.perBatch && first.afterInsert)
                mSink.progress(first.afterInsert);
            mSink.before(Upload::Sink::Step::Stage);
        };
        if (Activaciones::stageRows(*db, mSnap.caller, *token, mSnap.rows, Activaciones::kRowsPerStatement, afterBatch)
            != Activaciones::Write::Done)
            return failed(db);
        if (first.afterInsert && !first.perBatch)
            mSink.progress(first.afterInsert);
        std::vector<ServerId> servers;
        for (const Permissions::UploadTarget &t : targets) {
            servers.push_back(t.server);
            if (&t != &first)
                show(t);
        }

        const Activaciones::Commit c = Activaciones::commitUpload(
            *db, mSnap.caller, *token, servers, [&] { mSink.before(Upload::Sink::Step::Commit); });
        switch (c.outcome) {
        case Activaciones::Commit::Outcome::Done:
            break;
        case Activaciones::Commit::Outcome::Taken:
            return refused(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameTaken()));
        case Activaciones::Commit::Outcome::Forbidden:
            return refused(ServerTexts::error(ServerTexts::permissionCaption(), ServerTexts::notAllowedLog()));
        case Activaciones::Commit::Outcome::Expired:
            return failed(db);
        case Activaciones::Commit::Outcome::Failed:
            // A refusal of the server is final; a lost link is asked about.
            if (db->errorKind() == DbConnection::ErrorKind::Server || settle(*token) != Activaciones::Settled::Committed)
                return failed(db);
            break;
        }
        mSink.progress(100);
        if (c.refused > 0)
            mSink.message(ServerTexts::qsosTooLong(c.refused, c.firstRefused));
        return End::Finish;
    }

    End admin()
    {
        const Permissions::UploadPlan plan = Permissions::adminUpload(mSnap.sessionServer);
        if (!connect(mSnap.sessionServer))
            return failed();
        return write(plan.targets);
    }

    End user()
    {
        if (mSnap.logName == kNoLog)
            return refused(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameMissing()));

        // The name must not belong to another creator; a read that fails
        // counts as empty here, and the last call checks again.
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
        if (plan.targets.empty()) {
            mSink.progress(100);
            return End::Finish;
        }
        return write(plan.targets);
    }

    const Upload::Snapshot &mSnap;
    const ServerConfig &mConfig;
    Upload::Sink &mSink;
    std::array<std::unique_ptr<DbConnection>, 2> mConn;
    DbConnection *mLastFailure = nullptr;
};

} // namespace

namespace Upload {

End run(const Snapshot &snapshot, const ServerConfig &config, Sink &sink)
{
    Job job(snapshot, config, sink);
    return job.run();
}

} // namespace Upload
