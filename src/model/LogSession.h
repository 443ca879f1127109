// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EntryRules.h"
#include "ServerId.h"

#include <QObject>
#include <QString>

// The state of the running program besides the log table: the identity and
// counters of the log shown, its file, the flags of its life, the entry
// counters, and the login to a server. The main window's labels show it and
// every command reads and sets it here; nothing decides by reading a label.
// Every setter emits changed() when the value really changes.
class LogSession : public QObject
{
    Q_OBJECT
public:
    // The texts the identity labels hold while no log is shown and while the
    // log has no creator.
    static inline const QString noLogName = QStringLiteral("NOMBRE LOG");
    static inline const QString noCreator = QStringLiteral("OPERADOR");
    // The values of connected.
    static inline const QString yes = QStringLiteral("SI");
    static inline const QString no = QStringLiteral("NO");
    // The group id of an administrator.
    static inline const QString administratorGroup = QStringLiteral("8");

    explicit LogSession(QObject *parent = nullptr);

    // ---- The log shown: identity and counters (LabelActn,
    // LabelActivador1n, LabelQsosn, LabelDivisionesn)
    QString logName() const { return mLogName; }
    void setLogName(const QString &name);
    QString creatorCallSign() const { return mCreatorCallSign; }
    void setCreatorCallSign(const QString &callSign);
    int qsoCount() const { return mQsoCount; }
    void setQsoCount(int count);
    // As the log file carries it: decimal text.
    QString divisionCount() const { return mDivisionCount; }
    void setDivisionCount(const QString &count);

    // A log is shown: the log name is not "NOMBRE LOG".
    bool isLogShown() const { return mLogName != noLogName; }
    // The log has a name and a creator, as an announcement needs.
    bool hasLogIdentity() const { return mLogName != noLogName && mCreatorCallSign != noCreator; }

    // ---- The log's life
    bool logLoaded() const { return mLogLoaded; }
    void setLogLoaded(bool loaded);
    bool hasFile() const { return mHasFile; }
    void setHasFile(bool hasFile);
    QString currentFileName() const { return mCurrentFileName; }
    void setCurrentFileName(const QString &path);
    bool unsentChanges() const { return mUnsentChanges; }
    void setUnsentChanges(bool unsent);
    QString uploadMode() const { return mUploadMode; }
    void setUploadMode(const QString &mode);
    bool mergeStarted() const { return mMergeStarted; }
    void setMergeStarted(bool started);
    bool mergeUnderway() const { return mMergeUnderway; }
    void setMergeUnderway(bool underway);
    bool foreignAdifLoaded() const { return mForeignAdifLoaded; }
    void setForeignAdifLoaded(bool loaded);
    // The window holds a log to work on: one was created, opened, merged or
    // imported, and no import has left the window empty since. QSOs are
    // added to it, it is sorted and saved under a name.
    bool logActive() const { return mLogActive; }
    void setLogActive(bool active);

    // ---- Entry
    int commentCharsLeft() const { return mCommentCharsLeft; }
    void setCommentCharsLeft(int left);
    int searchRow() const { return mSearchRow; }
    void setSearchRow(int row);
    QString utcTimeText() const { return mUtcTimeText; }
    void setUtcTimeText(const QString &text);

    // ---- Login to a server. Before the first login the texts hold
    // placeholders that match no value a login gives.
    bool sessionOpen() const { return mSessionOpen; }
    // Closing an open session also marks that a session has ended in this
    // run (see sessionEndedOnce()).
    void setSessionOpen(bool open);
    QString connected() const { return mConnected; }
    void setConnected(const QString &connected);
    QString sessionServer() const { return mSessionServer; }
    void setSessionServer(const QString &server);
    void setSessionServer(ServerId server) { setSessionServer(sessionServerText(server)); }
    // The session's server; none before the first login.
    std::optional<ServerId> sessionServerId() const { return serverIdOf(mSessionServer); }
    QString sessionCallSign() const { return mSessionCallSign; }
    void setSessionCallSign(const QString &callSign);
    QString sessionUser() const { return mSessionUser; }
    void setSessionUser(const QString &user);
    QString sessionUserName() const { return mSessionUserName; }
    void setSessionUserName(const QString &userName);
    QString sessionGroupId() const { return mSessionGroupId; }
    void setSessionGroupId(const QString &groupId);
    // The MD5 digest of the login's password, which the servers ask for
    // with every action. Kept in memory for the session only, never saved.
    QString sessionDigest() const { return mSessionDigest; }
    void setSessionDigest(const QString &digest) { mSessionDigest = digest; }
    QString linkIndicator() const { return mLinkIndicator; }
    void setLinkIndicator(const QString &indicator);
    // New QSOs whose send to the servers waits for the link.
    int waitingQsos() const { return mWaitingQsos; }
    void setWaitingQsos(int count);

    bool isConnected() const { return mConnected == yes; }
    bool isAdministrator() const { return mSessionGroupId == administratorGroup; }
    // The community server ("1"); "0" is the club server.
    bool onCommunityServer() const { return mSessionServer == QLatin1String("1"); }
    // A session was closed by "Desconectar" in this run; the merge of log
    // files is then kept for administrators.
    bool sessionEndedOnce() const { return mSessionEndedOnce; }
    // Changes not yet uploaded while a session is open: replacing the log
    // or ending the program offers the upload first, whatever the monitor
    // showed last (a link down is said in the question). The changes stay
    // unsent until an upload has ended well, so the next session offers
    // them again.
    bool offersUpload() const { return (mSessionOpen || isConnected()) && mUnsentChanges; }

signals:
    void changed();

private:
    template<typename T>
    void set(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        emit changed();
    }

    QString mLogName = noLogName;
    QString mCreatorCallSign = noCreator;
    int mQsoCount = 0;
    QString mDivisionCount = QStringLiteral("0");

    bool mLogLoaded = false;
    bool mHasFile = false;
    QString mCurrentFileName;
    bool mUnsentChanges = false;
    QString mUploadMode = QStringLiteral("-");
    bool mMergeStarted = false;
    bool mMergeUnderway = false;
    bool mForeignAdifLoaded = false;
    bool mLogActive = false;

    int mCommentCharsLeft = EntryRules::commentLength;
    int mSearchRow = 0;
    QString mUtcTimeText;

    bool mSessionOpen = false;
    bool mSessionEndedOnce = false;
    QString mConnected = no;
    QString mSessionServer = QStringLiteral("-");
    QString mSessionCallSign = QStringLiteral("-");
    QString mSessionUser = QStringLiteral("-");
    QString mSessionUserName = QStringLiteral("-");
    QString mSessionGroupId = QStringLiteral("-");
    QString mSessionDigest;
    QString mLinkIndicator = QStringLiteral("CONEX NO");
    int mWaitingQsos = 0;
};
