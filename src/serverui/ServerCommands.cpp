// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerCommands.h"

#include "model/Dialogs.h"
#include "widgets/EntryForm.h"
#include "model/LogSession.h"
#include "model/LogTable.h"
#include "model/LogDocument.h"
#include "model/LogWindow.h"
#include "server/DbConnection.h"
#include "server/Activaciones.h"
#include "server/LogDelete.h"
#include "server/ServerLink.h"
#include "server/TConectar.h"
#include "server/TFormCargando.h"
#include "serverui/TFormAbrir.h"
#include "serverui/TFormCluster.h"
#include "serverui/UserAdminWindow.h"
#include "serverui/UsersCommand.h"

#include <QTimer>

namespace {

const QString kLinkUp = QStringLiteral("CONEX SI");
const QString kLinkDown = QStringLiteral("CONEX NO");
const QString kLinkError = QStringLiteral("ERROR");

// "Borrar Tabla" as the window carries it out.
class DeleteSink : public LogDelete::Sink
{
public:
    DeleteSink(Dialogs &dialogs, QWidget *window, TFormCargando &progress, const LogSession &session)
        : mDialogs(dialogs), mWindow(window), mProgress(progress), mSession(session)
    {
    }
    void message(const ServerMessage &m) override { mDialogs.inform(mWindow, m.caption, m.text, m.icon); }
    bool ask(const QString &question) override
    {
        mProgress.showOver();
        return mDialogs.ask(mWindow, ServerTexts::title(), question);
    }
    void closeProgress() override { mProgress.hide(); }
    bool linkDown() override { return !mSession.isConnected(); }

private:
    Dialogs &mDialogs;
    QWidget *mWindow;
    TFormCargando &mProgress;
    const LogSession &mSession;
};

} // namespace

ServerCommands::ServerCommands(LogDocument &document, Dialogs &dialogs, LogWindow &window, const Clock &clock,
                               ServerConfig config, MainCursor cursor, QTimer &monitorTimer, QObject *parent)
    : QObject(parent)
    , mDocument(document)
    , mSession(document.session())
    , mTable(document.table())
    , mDialogs(dialogs)
    , mWindow(window)
    , mConfig(std::move(config))
    , mCursor(cursor)
    , mMonitorTimer(monitorTimer)
    , mLink(std::make_unique<ServerLink>())
    , mUploads(std::make_unique<UploadRunner>(static_cast<UploadView &>(*this)))
    , mOutbox(mConfig.outboxPath)
{
    mLink->setConfig(mConfig);
    connect(mLink.get(), &ServerLink::probed, this, [this](bool up, qint64) {
        // A probe that ends after "Desconectar" no longer speaks for a session.
        if (!mSession.sessionOpen())
            return;
        mSession.setLinkIndicator(up ? kLinkUp : kLinkError);
        mSession.setConnected(up ? LogSession::yes : LogSession::no);
        if (up)
            flushOutbox();
    });
    connect(mLink.get(), &ServerLink::lateResult, this, [this](const QsoSend::Result &r) {
        handleSendResult(r);
        emit lateSendHandled();
    });
    connect(mLink.get(), &ServerLink::resent, this, [this](const QsoSend::Result &r) {
        using Outcome = QsoSend::Result::Outcome;
        if (r.outcome == Outcome::Failed && r.linkReason)
            return;
        // Sent, or refused by the rules or the server: it leaves the outbox
        // at once, before anything is shown, and is never tried again. The
        // refusals of a round are told together when it ends.
        mOutbox.remove(r.seq);
        if (r.outcome == Outcome::Refused || r.outcome == Outcome::Failed) {
            if (mRoundRefused++ == 0)
                mRoundRefusal = r.message.value_or(ServerTexts::linkFailure());
        }
        outboxChanged();
    });
    connect(mLink.get(), &ServerLink::resendEnded, this, [this](bool linkUp) {
        mFlushing = false;
        const int refused = std::exchange(mRoundRefused, 0);
        const ServerMessage refusal = mRoundRefusal;
        emit outboxFlushed();
        // QSOs added while the round ran go out now.
        if (linkUp)
            flushOutbox();
        // Told after the state is settled: the box's own event loop may
        // deliver the next round, which has nothing of this one left.
        if (refused > 0)
            mDialogs.inform(widget(), refusal.caption, ServerTexts::waitingRefused(refused, refusal.text), refusal.icon);
    });
    connect(mUploads.get(), &UploadRunner::finished, this, &ServerCommands::uploadEnded);
    outboxChanged();
    // What reading the outbox set aside is told once, as the program starts.
    for (const QString &notice : mOutbox.takeNotices())
        mDialogs.inform(widget(), ServerTexts::title(), notice, Dialogs::Icon::Warning);
    connect(&mMonitorTimer, &QTimer::timeout, this, &ServerCommands::monitorTick);

    QWidget *parentWindow = widget();
    TConectar::Hooks hooks;
    hooks.config = [this] { return mConfig; };
    hooks.startMonitor = [this] { mMonitorTimer.start(); };
    hooks.linkError = [this] { mSession.setLinkIndicator(kLinkError); };
    hooks.openSession = [this](const Login::Result &r) {
        mSession.setSessionCallSign(r.callSign);
        mSession.setSessionUser(r.callSign);
        mSession.setSessionUserName(r.userName);
        mSession.setSessionGroupId(r.groupId);
        mSession.setSessionDigest(r.digest);
        mSession.setSessionOpen(true);
    };
    hooks.confirmSession = [this](const Login::Result &r) {
        mSession.setConnected(LogSession::yes);
        mSession.setSessionServer(r.server);
        mSession.setSessionUser(r.user);
        // QSOs that waited for this user's session go out now.
        QTimer::singleShot(0, this, &ServerCommands::flushOutbox);
    };
    hooks.closed = [this] {
        mWindow.entryForm().setQsa(QStringLiteral("59"));
        mWindow.entryForm().focusQrz();
    };
    mConectar = new TConectar(parentWindow, mDialogs, std::move(hooks));
    mCargando = new TFormCargando(parentWindow);
    connect(mCargando, &TFormCargando::closed, this, [this] { mWindow.entryForm().focusQrz(); });
    mAbrir = new TFormAbrir(parentWindow, mDialogs, mConfig, mDocument, mWindow, mCursor);
    mCluster = new TFormCluster(parentWindow, mDialogs, clock, mConfig.community, mSession, mCursor);
    mUsuarios = new TFormUsuarios(parentWindow, mDialogs, mConfig.community, mSession, mCursor);
    mUsuariosClub = new TFormUsuariosClub(parentWindow, mDialogs, mConfig.club, mSession, mCursor);
    mUsers = std::make_unique<UsersCommand>(mDialogs, mSession, mCursor, [this] { return reopenClubConnections(); },
                                            *mUsuarios, *mUsuariosClub);
}

ServerCommands::~ServerCommands()
{
    // The worker reports to this object: it ends first.
    mUploads.reset();
    // Sends still under way may not end before the program does: they were
    // written to the outbox before they went, and it never sends a QSO the
    // server already holds. One the outbox could not take is tried once more.
    for (const auto &[seq, request] : mInFlight)
        mOutbox.add(seq, request);
}

QWidget *ServerCommands::widget() const
{
    return mWindow.widget();
}

// ---------------------------------------------------------------- login

void ServerCommands::connectToServer()
{
    if (mSession.foreignAdifLoaded()) {
        mDialogs.inform(widget(), ServerTexts::title(), ServerTexts::foreignAdif(), Dialogs::Icon::Error);
        return;
    }
    mConectar->exec();
}

void ServerCommands::disconnect()
{
    mSession.setConnected(LogSession::no);
    mSession.setSessionOpen(false);
    // The password's digest is needed no more: it goes with the session.
    mSession.setSessionDigest(QString());
    mSession.setLinkIndicator(kLinkDown);
    // The connect dialog holds its connections only while it works; the
    // window's own are closed here. A running upload keeps its own.
    if (mClub)
        mClub->close();
    if (mClubCompressed)
        mClubCompressed->close();
    mLink->closeConnections();
    mMonitorTimer.stop();
}

void ServerCommands::monitorTick()
{
    if (!mSession.sessionOpen())
        return;
    mLink->probe(mSession.sessionUser());
}

bool ServerCommands::reopenClubConnections()
{
    if (!mClub)
        mClub = std::make_unique<DbConnection>(mConfig.club, QStringLiteral("main.club"));
    if (!mClubCompressed) {
        mClubCompressed = std::make_unique<DbConnection>(mConfig.club, QStringLiteral("main.club.compressed"),
                                                         DbConnection::Compression::On);
    }
    const bool up = mClub->open() && mClubCompressed->open();
    // A connection stays open only while it is in use.
    mClub->close();
    mClubCompressed->close();
    return up;
}

// ---------------------------------------------------------------- upload

Upload::Snapshot ServerCommands::snapshot() const
{
    Upload::Snapshot s;
    s.rows = mTable.qsos();
    s.logNameField = mWindow.entryForm().logName();
    s.logName = mSession.logName();
    s.creator = mSession.creatorCallSign();
    s.sessionServer = mSession.sessionServerId().value_or(ServerId::Community);
    s.sessionUser = mSession.sessionUser();
    s.admin = mSession.isAdministrator();
    s.caller = ServerCaller::of(mSession);
    return s;
}

void ServerCommands::startUpload()
{
    // A second upload waits for the first to end: the two never interleave.
    waitForUpload();
    mTable.layOutQsos();
    Upload::Snapshot s = snapshot();
    mUploadNames = Activaciones::logNames(s.rows);
    mUploadSeq = mOutbox.nextSeq();
    mUploadedQsos = qsizetype(s.rows.size());
    mUploadedToClub = s.sessionServer == ServerId::Club;
    mUploads->start(std::move(s), mConfig);
}

void ServerCommands::uploadEnded(Upload::End end)
{
    if (end == Upload::End::Finish) {
        // Only now do the servers hold the log: until then its changes
        // are unsent, and the close offers the upload again.
        mSession.setUnsentChanges(false);
        mSession.setUploadMode(QStringLiteral("0"));
        // The QSOs of the log that waited before the upload are in it.
        for (const QString &name : std::as_const(mUploadNames))
            mOutbox.dropLog(name, mUploadSeq);
        outboxChanged();
        // Said in the status line once the progress window has closed.
        mWindow.showStatus(QStringLiteral("Enviado: %1 QSO al servidor %2")
                               .arg(mUploadedQsos)
                               .arg(mUploadedToClub ? QStringLiteral("del club") : QStringLiteral("de la comunidad")));
    }
    mUploadNames.clear();
    // QSOs added while the upload ran go out after it, in order.
    flushOutbox();
}

void ServerCommands::sendTable()
{
    if (!reopenClubConnections()) {
        const ServerMessage m = ServerTexts::linkFailure();
        mDialogs.inform(widget(), m.caption, m.text, m.icon);
        return;
    }
    if (!mSession.sessionServerId())
        return;
    if (mTable.qsoCount() == 0 || mTable.cell(LogTable::ColLogName, 1).isEmpty()) {
        mDialogs.inform(widget(), ServerTexts::errorCaption(), ServerTexts::nothingToSend(), Dialogs::Icon::Error);
        return;
    }
    // The changes count as sent, and the upload mode as "0", only once every
    // server has committed the log (uploadEnded).
    if (!mDialogs.ask(widget(), ServerTexts::title(), ServerTexts::askUpload()))
        return;
    waitForUpload();
    showUploadProgress();
    startUpload();
}

void ServerCommands::showUploadProgress()
{
    mCargando->showOver();
}

void ServerCommands::closeUploadProgress()
{
    mCargando->hide();
}

void ServerCommands::uploadLogAndWait()
{
    if (!mSession.sessionOpen()) {
        closeUploadProgress();
        return;
    }
    waitForUpload();
    showUploadProgress();
    startUpload();
    waitForUpload();
}

void ServerCommands::waitForUpload()
{
    mUploads->waitForFinished();
}

bool ServerCommands::uploadRunning() const
{
    return mUploads->isRunning();
}

void ServerCommands::uploadProgress(int percent)
{
    mCargando->setProgress(percent);
}

void ServerCommands::uploadMessage(const ServerMessage &m)
{
    mDialogs.inform(widget(), m.caption, m.text, m.icon);
}

bool ServerCommands::uploadLinkDown() const
{
    return !mSession.isConnected();
}

// ---------------------------------------------------------------- delete

void ServerCommands::deleteTable()
{
    // A delete never runs between an upload's delete and its inserts.
    waitForUpload();
    LogDelete::Request r;
    r.logName = mSession.logName();
    r.firstCell = mTable.qsoCount() > 0 ? mTable.cell(LogTable::ColLogName, 1) : QString();
    r.sessionUser = mSession.sessionUser();
    r.admin = mSession.isAdministrator();
    r.caller = ServerCaller::of(mSession);
    DeleteSink sink(mDialogs, widget(), *mCargando, mSession);
    LogDelete::run(r, mConfig, sink);
}

// ---------------------------------------------------------------- new QSO

void ServerCommands::sendNewQso(int row)
{
    if (!mSession.sessionOpen())
        return;
    QsoSend::Request r;
    r.sessionOpen = true;
    r.sessionServer = mSession.sessionServerId().value_or(ServerId::Community);
    r.sessionUser = mSession.sessionUser();
    r.admin = mSession.isAdministrator();
    r.logName = mSession.logName();
    r.creator = mSession.creatorCallSign();
    r.row = mTable.row(row);
    r.seq = mOutbox.takeSeq();
    r.caller = ServerCaller::of(mSession);
    // Behind QSOs that wait for the link, or while an upload holds the log's
    // rows on the servers, the QSO waits its turn in the outbox.
    const bool behind = waitingForThisSession() || mFlushing || uploadRunning();
    // Written to the disk before it goes: a program that dies before the
    // server answers sends it at the next login, and the server's check for
    // a QSO it holds already keeps it once.
    if (!behind)
        mInFlight[r.seq] = r;
    keepWaiting(r);
    if (behind) {
        flushOutbox();
        return;
    }
    // The window waits for the answer a second at most, and not at all while
    // the monitor shows the link down or an earlier send has not ended: the
    // send queues behind the others and its answer comes when it comes.
    const std::chrono::milliseconds timeout =
        std::min<std::chrono::milliseconds>(sendWait, std::chrono::seconds(mConfig.of(r.sessionServer).connectTimeout));
    const bool wait = mSession.isConnected() && mLink->pendingSends() == 0;
    const std::optional<QsoSend::Result> result = mLink->send(r, wait ? timeout : std::chrono::milliseconds(0));
    if (result)
        handleSendResult(*result);
}

void ServerCommands::handleSendResult(const QsoSend::Result &r)
{
    const auto it = mInFlight.find(r.seq);
    if (it == mInFlight.end())
        return;
    const QsoSend::Request request = it->second;
    mInFlight.erase(it);
    if (r.outcome == QsoSend::Result::Outcome::Failed && r.linkReason) {
        // It waits in the outbox (written there before it went); the
        // waiting count says so. No box: the next QSO is being typed.
        if (!std::any_of(mOutbox.entries().begin(), mOutbox.entries().end(),
                         [&](const Outbox::Entry &e) { return e.seq == r.seq; }))
            keepWaiting(request);
        outboxChanged();
        if (!r.deferred)
            mWindow.showStatus(ServerTexts::qsoWaits());
        return;
    }
    // The server has answered for it: it leaves the outbox before a refusal
    // is shown.
    mOutbox.remove(r.seq);
    outboxChanged();
    showSendResult(r);
}

void ServerCommands::keepWaiting(const QsoSend::Request &request)
{
    if (mOutbox.add(request.seq, request)) {
        mOutboxFailureTold = false;
    } else if (!mOutboxFailureTold) {
        // Told once until the file can be written again: the QSO is in the
        // log all the same.
        mOutboxFailureTold = true;
        mDialogs.inform(widget(), ServerTexts::errorCaption(),
                        QStringLiteral("No se pueden guardar los QSO en espera de la conexión (%1). Siguen en el LOG; "
                                       "envíe la tabla cuando vuelva la conexión.")
                            .arg(mOutbox.errorText()),
                        Dialogs::Icon::Error);
    }
    outboxChanged();
}

void ServerCommands::outboxChanged()
{
    // A QSO whose first send is under way is not waiting yet.
    const auto sending = std::count_if(mOutbox.entries().begin(), mOutbox.entries().end(),
                                       [this](const Outbox::Entry &e) { return mInFlight.contains(e.seq); });
    mSession.setWaitingQsos(mOutbox.count() - int(sending));
}

bool ServerCommands::ofThisSession(const QsoSend::Request &r) const
{
    return r.sessionUser == mSession.sessionUser() && r.sessionServer == mSession.sessionServerId();
}

bool ServerCommands::waitingForThisSession() const
{
    return std::any_of(mOutbox.entries().begin(), mOutbox.entries().end(), [this](const Outbox::Entry &e) {
        return ofThisSession(e.request) && !mInFlight.contains(e.seq);
    });
}

void ServerCommands::flushOutbox()
{
    if (mFlushing || mOutbox.isEmpty() || !mSession.sessionOpen() || uploadRunning())
        return;
    // A QSO goes out under the session it was logged in; another user's
    // wait for his own next session. One whose first send is still under
    // way is that send's.
    std::vector<QsoSend::Request> sends;
    std::vector<quint64> invalid;
    QString firstReason;
    for (const Outbox::Entry &e : mOutbox.entries()) {
        if (!ofThisSession(e.request) || mInFlight.contains(e.seq))
            continue;
        // Only what the entry row could have stored goes to the servers.
        if (const std::optional<QString> reason = Outbox::invalidReason(e.request)) {
            if (firstReason.isEmpty())
                firstReason = *reason;
            invalid.push_back(e.seq);
            continue;
        }
        sends.push_back(e.request);
        // A QSO read back from the disk carries neither password nor
        // rights: the session's go with it.
        sends.back().caller = ServerCaller::of(mSession);
        sends.back().admin = mSession.isAdministrator();
    }
    if (!invalid.empty()) {
        QString error;
        for (quint64 seq : invalid) {
            if (!mOutbox.setAside(seq) && error.isEmpty())
                error = mOutbox.errorText();
        }
        outboxChanged();
        mDialogs.inform(widget(), ServerTexts::errorCaption(),
                        ServerTexts::waitingInvalid(int(invalid.size()), firstReason, error), Dialogs::Icon::Warning);
    }
    if (sends.empty())
        return;
    mFlushing = true;
    mLink->resend(sends);
}

void ServerCommands::showSendResult(const QsoSend::Result &r)
{
    switch (r.outcome) {
    case QsoSend::Result::Outcome::Refused:
        if (r.message)
            mDialogs.inform(widget(), r.message->caption, r.message->text, r.message->icon);
        break;
    case QsoSend::Result::Outcome::Failed:
        // Only a server's refusal of the statement comes here: a failed
        // link leaves the QSO waiting, which the status line tells.
        if (r.message)
            mDialogs.inform(widget(), r.message->caption, r.message->text, r.message->icon);
        break;
    case QsoSend::Result::Outcome::Nothing:
    case QsoSend::Result::Outcome::Sent:
        break;
    }
}

// ---------------------------------------------------------------- windows

void ServerCommands::importLog()
{
    // The import replaces the log: an upload of the shown one ends first.
    waitForUpload();
    mAbrir->runCommand();
}

void ServerCommands::announce()
{
    mCluster->runCommand();
}

void ServerCommands::administerUsers()
{
    mUsers->run();
}
