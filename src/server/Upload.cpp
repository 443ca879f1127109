#include "Upload.h"

#include "server/Activaciones.h"
#include "server/DbConnection.h"
#include "server/Permissions.h"

#include <array>
#include <memory>

namespace {

using Upload::End;

const QString kNoLog = QStringLiteral("NOMBRE LOG");

class Job
{
public:
    Job(const Upload::Snapshot &s, const ServerConfig &c, Upload::Sink &sink)
        : mSnap(s), mConfig(c), mSink(sink)
    {
    }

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
        }
        if (!c->open())
            return nullptr;
        mSink.opened(id, *c);
        return c.get();
    }

    void rollbackAll()
    {
        for (auto &c : mConn) {
            if (c)
                c->rollback();
        }
    }

    // A failed statement or connection: reported while the link is shown up,
    // otherwise the upload ends like a finished one.
    End failed()
    {
        rollbackAll();
        if (mSink.linkDown())
            return End::Finish;
        mSink.message(ServerTexts::linkFailure());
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

    End write(const std::vector<Permissions::UploadTarget> &targets, bool guard)
    {
        const bool hasRows = !mSnap.rows.empty();
        for (const Permissions::UploadTarget &t : targets) {
            DbConnection *db = connect(t.server);
            if (!db || !db->begin())
                return failed();
            if (hasRows && guard) {
                const Activaciones::Existing e = Activaciones::lookUp(*db, mSnap.logName);
                if (!e.bothRead)
                    return failed();
                if (takenByAnother(e))
                    return refused(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameTaken()));
            }
            if (hasRows && !Activaciones::deleteLog(*db, mSnap.logNameField))
                return failed();
            if (t.afterDelete)
                mSink.progress(t.afterDelete);
            if (hasRows) {
                const auto afterBatch = [&] {
                    if (t.perBatch)
                        mSink.progress(t.afterInsert);
                };
                if (!Activaciones::insertRows(*db, mSnap.rows, mSnap.creator, Activaciones::kRowsPerStatement,
                                              afterBatch))
                    return failed();
            }
            if (t.afterInsert && (!t.perBatch || !hasRows))
                mSink.progress(t.afterInsert);
        }
        // Every server has its rows: make them visible, in the same order.
        for (const Permissions::UploadTarget &t : targets) {
            if (!mConn[size_t(t.server)]->commit())
                return failed();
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
        return write(plan.targets, false);
    }

    End user()
    {
        if (mSnap.logName == kNoLog)
            return refused(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameMissing()));

        // The name must not belong to another creator; a read that fails
        // counts as empty here and is checked again before any write.
        if (DbConnection *community = connect(ServerId::Community)) {
            const Activaciones::Existing e = Activaciones::lookUp(*community, mSnap.logName);
            if (e.bothRead)
                mSink.progress(25);
            if (takenByAnother(e))
                return refused(ServerTexts::error(ServerTexts::errorCaption(), ServerTexts::nameTaken()));
        }

        const bool club = mSnap.sessionServer == QLatin1String("0");
        const ServerId home = club ? ServerId::Club : ServerId::Community;
        DbConnection *db = connect(home);
        if (!db)
            return failed();
        const std::optional<QVariant> permlog = db->scalar(
            club ? QStringLiteral("SELECT permlog FROM jos_users WHERE username = ? LIMIT 1")
                 : QStringLiteral("SELECT permlog FROM quirvo_users WHERE username = ? LIMIT 1"),
            {mSnap.sessionUser});
        if (!permlog)
            return failed();
        mSink.progress(50);

        const bool owner = Permissions::isOwner(mSnap.logName, mSnap.creator, mSnap.sessionUser);
        const Permissions::UploadPlan plan = Permissions::userUpload(mSnap.sessionServer, permlog->toString(), owner);
        if (plan.refusal)
            return refused(*plan.refusal);
        return write(plan.targets, true);
    }

    const Upload::Snapshot &mSnap;
    const ServerConfig &mConfig;
    Upload::Sink &mSink;
    std::array<std::unique_ptr<DbConnection>, 2> mConn;
};

} // namespace

namespace Upload {

End run(const Snapshot &snapshot, const ServerConfig &config, Sink &sink)
{
    Job job(snapshot, config, sink);
    return job.run();
}

} // namespace Upload
