#include "ServerCommands.h"

#include "model/Dialogs.h"
#include "model/EntryForm.h"
#include "model/LogSession.h"
#include "model/LogTable.h"
#include "model/LogWindow.h"
#include "server/DbConnection.h"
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

ServerCommands::ServerCommands(LogSession &session, LogTable &table, Dialogs &dialogs, LogWindow &window,
                               const Clock &clock, ServerConfig config, MainCursor cursor, QTimer &monitorTimer,
                               QObject *parent)
    : QObject(parent)
    , mSession(session)
    , mTable(table)
    , mDialogs(dialogs)
    , mWindow(window)
    , mConfig(std::move(config))
    , mCursor(cursor)
    , mMonitorTimer(monitorTimer)
    , mLink(std::make_unique<ServerLink>())
    , mUploads(std::make_unique<UploadRunner>(static_cast<UploadView &>(*this)))
{
    mLink->setConfig(mConfig);
    connect(mLink.get(), &ServerLink::probed, this, [this](bool up, qint64) {
        // A probe that ends after "Desconectar" no longer speaks for a session.
        if (!mSession.sessionOpen())
            return;
        mSession.setLinkIndicator(up ? kLinkUp : kLinkError);
        mSession.setConnected(up ? LogSession::yes : LogSession::no);
    });
    connect(mLink.get(), &ServerLink::lateResult, this, [this](const QsoSend::Result &r) {
        showSendResult(r);
        emit lateSendHandled();
    });
    connect(&mMonitorTimer, &QTimer::timeout, this, &ServerCommands::monitorTick);
    // An upload that ended well says so in the status line once its
    // progress window has closed. One that ended while the link showed
    // "NO" has sent nothing.
    connect(mUploads.get(), &UploadRunner::finished, this, [this](Upload::End end) {
        if (end != Upload::End::Finish || !mSession.isConnected())
            return;
        mWindow.showStatus(QStringLiteral("Enviado: %1 QSO al servidor %2")
                               .arg(mUploadedQsos)
                               .arg(mUploadedToClub ? QStringLiteral("del club") : QStringLiteral("de la comunidad")));
    });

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
        mSession.setSessionOpen(true);
    };
    hooks.confirmSession = [this](const Login::Result &r) {
        mSession.setConnected(LogSession::yes);
        mSession.setSessionServer(r.server == ServerId::Club ? QStringLiteral("0") : QStringLiteral("1"));
        mSession.setSessionUser(r.user);
    };
    hooks.closed = [this] {
        mWindow.entryForm().setQsa(QStringLiteral("59"));
        mWindow.entryForm().focusQrz();
    };
    mConectar = new TConectar(parentWindow, mDialogs, std::move(hooks));
    mCargando = new TFormCargando(parentWindow);
    connect(mCargando, &TFormCargando::closed, this, [this] { mWindow.entryForm().focusQrz(); });
    mAbrir = new TFormAbrir(parentWindow, mDialogs, mConfig, mSession, mTable, mWindow, mCursor);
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
    const auto rows = mTable.qsoRows();
    s.rows.assign(rows.begin(), rows.end());
    s.logNameField = mWindow.entryForm().logName();
    s.logName = mSession.logName();
    s.creator = mSession.creatorCallSign();
    s.sessionServer = mSession.sessionServer();
    s.sessionUser = mSession.sessionUser();
    s.admin = mSession.isAdministrator();
    return s;
}

void ServerCommands::startUpload()
{
    // A second upload waits for the first to end: the two never interleave.
    Upload::Snapshot s = snapshot();
    mUploads->waitForFinished();
    mUploadedQsos = qsizetype(s.rows.size());
    mUploadedToClub = s.sessionServer == QLatin1String("0");
    mUploads->start(std::move(s), mConfig);
}

void ServerCommands::sendTable()
{
    if (!reopenClubConnections()) {
        const ServerMessage m = ServerTexts::linkFailure();
        mDialogs.inform(widget(), m.caption, m.text, m.icon);
        return;
    }
    if (!sessionServerId(mSession.sessionServer()))
        return;
    if (mTable.qsoCount() == 0 || mTable.cell(LogTable::ColLogName, 1).isEmpty()) {
        mDialogs.inform(widget(), ServerTexts::errorCaption(), ServerTexts::nothingToSend(), Dialogs::Icon::Error);
        return;
    }
    mSession.setUnsentChanges(false);
    if (!mDialogs.ask(widget(), ServerTexts::title(), ServerTexts::askUpload()))
        return;
    waitForUpload();
    showUploadProgress();
    mSession.setUploadMode(QStringLiteral("0"));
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
    r.sessionServer = mSession.sessionServer();
    r.sessionUser = mSession.sessionUser();
    r.admin = mSession.isAdministrator();
    r.logName = mSession.logName();
    r.creator = mSession.creatorCallSign();
    r.row = mTable.row(row);
    // The window waits for the answer, at most the connect timeout. While
    // the monitor shows the link down, or an earlier send has not ended
    // (the server is slow or gone), it does not wait at all: the send
    // queues behind the others and its answer comes when it comes.
    const std::optional<ServerId> server = sessionServerId(r.sessionServer);
    const int timeout = mConfig.of(server.value_or(ServerId::Community)).connectTimeout;
    const bool wait = mSession.isConnected() && mLink->pendingSends() == 0;
    const std::optional<QsoSend::Result> result =
        mLink->send(r, wait ? std::chrono::milliseconds(std::chrono::seconds(timeout)) : std::chrono::milliseconds(0));
    if (result)
        showSendResult(*result);
}

void ServerCommands::showSendResult(const QsoSend::Result &r)
{
    switch (r.outcome) {
    case QsoSend::Result::Outcome::Refused:
        if (r.message)
            mDialogs.inform(widget(), r.message->caption, r.message->text, r.message->icon);
        break;
    case QsoSend::Result::Outcome::Failed:
        if (mSession.isConnected() && r.message)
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
