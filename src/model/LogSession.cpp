// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogSession.h"

// Passes new values to the header's set() template, which stores first and then emits changed().
// The signal names no field, so a listener reads the getters again and finds the new value in
// place. Setting several fields in a row can emit several times, with the later fields still old
// at the earlier signals. Only setSessionOpen() does more than that here, since it also records
// that a session has ended.
LogSession::LogSession(QObject *parent)
    : QObject(parent)
{
}

// Giving noLogName back makes isLogShown() and hasLogIdentity() false again.
void LogSession::setLogName(const QString &name)
{
    set(mLogName, name);
}

void LogSession::setCreatorCallSign(const QString &callSign)
{
    set(mCreatorCallSign, callSign);
}

void LogSession::setQsoCount(int count)
{
    set(mQsoCount, count);
}

void LogSession::setDivisionCount(const QString &count)
{
    set(mDivisionCount, count);
}

void LogSession::setLogLoaded(bool loaded)
{
    set(mLogLoaded, loaded);
}

void LogSession::setHasFile(bool hasFile)
{
    set(mHasFile, hasFile);
}

void LogSession::setCurrentFileName(const QString &path)
{
    set(mCurrentFileName, path);
}

// The flag is independent of the login: closing a session leaves it set, and offersUpload() turns
// true again at the next one.
void LogSession::setUnsentChanges(bool unsent)
{
    set(mUnsentChanges, unsent);
}

void LogSession::setUploadMode(const QString &mode)
{
    set(mUploadMode, mode);
}

void LogSession::setMergeStarted(bool started)
{
    set(mMergeStarted, started);
}

void LogSession::setMergeUnderway(bool underway)
{
    set(mMergeUnderway, underway);
}

void LogSession::setForeignAdifLoaded(bool loaded)
{
    set(mForeignAdifLoaded, loaded);
}

void LogSession::setLogActive(bool active)
{
    set(mLogActive, active);
}

void LogSession::setCommentCharsLeft(int left)
{
    set(mCommentCharsLeft, left);
}

void LogSession::setSearchRow(int row)
{
    set(mSearchRow, row);
}

void LogSession::setUtcTimeText(const QString &text)
{
    set(mUtcTimeText, text);
}

void LogSession::setConnected(const QString &connected)
{
    set(mConnected, connected);
}

void LogSession::setSessionServer(const QString &server)
{
    set(mSessionServer, server);
}

void LogSession::setSessionCallSign(const QString &callSign)
{
    set(mSessionCallSign, callSign);
}

void LogSession::setSessionUser(const QString &user)
{
    set(mSessionUser, user);
}

void LogSession::setSessionUserName(const QString &userName)
{
    set(mSessionUserName, userName);
}

void LogSession::setSessionGroupId(const QString &groupId)
{
    set(mSessionGroupId, groupId);
}

void LogSession::setLinkIndicator(const QString &indicator)
{
    set(mLinkIndicator, indicator);
}

void LogSession::setWaitingQsos(int count)
{
    set(mWaitingQsos, count);
}

void LogSession::setSessionOpen(bool open)
{
    // Compared before set() overwrites the old state, so closing a session that is not open
    // records nothing. A listener of changed() already sees the mark, and nothing resets it.
    if (mSessionOpen && !open)
        mSessionEndedOnce = true;
    set(mSessionOpen, open);
}
