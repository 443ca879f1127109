// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/Outbox.h"
#include "server/QsoSend.h"
#include "server/ServerSettings.h"
#include "server/UploadRunner.h"
#include "serverui/MainCursor.h"

#include <QObject>

#include <chrono>
#include <map>
#include <memory>

class Clock;
class DbConnection;
class Dialogs;
class LogDocument;
class LogSession;
class LogTable;
class LogWindow;
class ServerLink;
class TConectar;
class TFormAbrir;
class TFormCargando;
class TFormCluster;
class TFormUsuarios;
class TFormUsuariosClub;
class UsersCommand;
class QTimer;

// The main window's menu "Servidor" and everything else the main window
// does with the servers: the login and its end, the connection monitor,
// whole-log uploads (one at a time, each on a thread of its own), the
// delete, the send of each new QSO, and the import, announcement and user
// windows. It reads and sets the program state in LogSession and moves the
// window only through LogWindow; the command states follow the session.
class ServerCommands : public QObject, private UploadView
{
    Q_OBJECT
public:
    // monitorTimer is the main window's connection monitor (Timer2): it is
    // started by a login that reached both servers and stopped by
    // "Desconectar"; each of its ticks runs monitorTick().
    ServerCommands(LogDocument &document, Dialogs &dialogs, LogWindow &window, const Clock &clock,
                   ServerConfig config, MainCursor cursor, QTimer &monitorTimer, QObject *parent = nullptr);
    ~ServerCommands() override;

    // ---- Commands
    // "Conectar" (F10, code 41): refused while a foreign ADIF file is
    // shown, else the connect dialog.
    void connectToServer();
    // "Desconectar" (F11).
    void disconnect();
    // "Enviar Tabla" (F7) and the button "ENVIAR".
    void sendTable();
    // "Borrar Tabla".
    void deleteTable();
    // "Importar Log", "Anunciar Activación", "Usuarios".
    void importLog();
    void announce();
    void administerUsers();

    // ---- What the main window runs
    // A new QSO stored in row of the log table: written to the servers the
    // session's permlog allows. Waits for the server about a second at most,
    // and not at all while the link shows "NO", an earlier send is still
    // under way, QSOs wait for the link or an upload runs; a QSO the link
    // could not carry waits in the outbox and goes out when the link answers.
    void sendNewQso(int row);
    // The QSOs waiting for the link.
    const Outbox &outbox() const { return mOutbox; }
    // Sends the waiting QSOs again, in order (the monitor does it when the
    // link answers).
    void flushOutbox();
    // The longest the window waits for a send's answer.
    static constexpr std::chrono::milliseconds sendWait{1000};
    // The progress window shown while the question about unsent changes is
    // asked, and closed again on No.
    void showUploadProgress();
    void closeUploadProgress() override;
    // The upload of unsent changes that replacing a log offers: the
    // administrator's or the user's upload, awaited.
    void uploadLogAndWait();
    // Waits for a running upload to end (before a log is replaced or the
    // program ends).
    void waitForUpload();
    bool uploadRunning() const;
    // The monitor's tick: reopens its own connection and shows the result.
    void monitorTick();

    // ---- For tests
    TConectar *conectar() const { return mConectar; }
    TFormCargando *progressWindow() const { return mCargando; }
    TFormAbrir *formAbrir() const { return mAbrir; }
    TFormCluster *formCluster() const { return mCluster; }
    TFormUsuarios *formUsuarios() const { return mUsuarios; }
    TFormUsuariosClub *formUsuariosClub() const { return mUsuariosClub; }
    ServerLink &link() const { return *mLink; }
    UploadRunner &uploads() const { return *mUploads; }
    const ServerConfig &config() const { return mConfig; }

signals:
    // A send that outlived its wait has ended (tests).
    void lateSendHandled();
    // A round of sends of waiting QSOs has ended (tests).
    void outboxFlushed();

private:
    // UploadView (with closeUploadProgress above): the worker's steps,
    // carried out on the window's thread.
    void uploadProgress(int percent) override;
    void uploadMessage(const ServerMessage &message) override;
    bool uploadLinkDown() const override;

    // Starts the administrator's or the user's upload of the log shown.
    void startUpload();
    Upload::Snapshot snapshot() const;
    // Closes and reopens the main window's two club connections; false when
    // the club server cannot be reached.
    bool reopenClubConnections();
    void showSendResult(const QsoSend::Result &result);
    // Acts on the result of a send: a QSO the link could not carry goes to
    // the outbox; a sent or refused one leaves it.
    void handleSendResult(const QsoSend::Result &result);
    void keepWaiting(const QsoSend::Request &request);
    bool ofThisSession(const QsoSend::Request &request) const;
    bool waitingForThisSession() const;
    void outboxChanged();
    void uploadEnded(Upload::End end);
    QWidget *widget() const;

    LogDocument &mDocument;
    LogSession &mSession;
    LogTable &mTable;
    Dialogs &mDialogs;
    LogWindow &mWindow;
    ServerConfig mConfig;
    MainCursor mCursor;
    QTimer &mMonitorTimer;
    std::unique_ptr<ServerLink> mLink;
    std::unique_ptr<UploadRunner> mUploads;
    // The main window's club connections: the plain one and the one with
    // compression.
    std::unique_ptr<DbConnection> mClub;
    std::unique_ptr<DbConnection> mClubCompressed;
    Outbox mOutbox;
    // Sends under way, by their number, until their result comes.
    std::map<quint64, QsoSend::Request> mInFlight;
    bool mFlushing = false;
    // The refusals of the round of resends under way: how many, and the
    // first one's message.
    int mRoundRefused = 0;
    ServerMessage mRoundRefusal;
    // A failure to write the outbox has been told, and not cleared by a
    // write that worked since.
    bool mOutboxFailureTold = false;
    // The upload under way: its log names and the outbox number when its
    // snapshot was taken (QSOs numbered before it are in the upload).
    QStringList mUploadNames;
    quint64 mUploadSeq = 0;
    // Children of the main window.
    TConectar *mConectar = nullptr;
    TFormCargando *mCargando = nullptr;
    TFormAbrir *mAbrir = nullptr;
    TFormCluster *mCluster = nullptr;
    TFormUsuarios *mUsuarios = nullptr;
    TFormUsuariosClub *mUsuariosClub = nullptr;
    std::unique_ptr<UsersCommand> mUsers;
    // What the last upload started with, for the word when it ends.
    qsizetype mUploadedQsos = 0;
    bool mUploadedToClub = false;
};
