// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/QsoSend.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The QSOs on their way to the servers, in the order they were added, kept
// on disk so that neither a lost link nor a closed or killed program loses
// them: a QSO is written here before its send starts and leaves when a
// server has answered for it. What waits goes out again when the link
// answers; a whole upload of its log takes its place.
//
// The file is the program's own and is read as something from outside: a
// file that is a link, is not the user's or may be written by others is
// not read; a damaged or oversized one is kept aside under another name;
// an entry that a QSO typed in the entry row could not have been is kept
// aside in a file of its own and never sent. What was set aside is said
// once, in notices(). Nothing in the file says who acts or with what
// rights: that comes from the session that sends.
class Outbox
{
public:
    struct Entry {
        quint64 seq = 0;
        QsoSend::Request request;
    };

    // More than any activation waits for; a file past either bound is not
    // read as an outbox.
    static constexpr int maxEntries = 10000;
    static constexpr qint64 maxFileBytes = 8 << 20;

    // Reads the entries kept in path (nothing when there is no such file).
    // An empty path keeps the entries in memory only.
    explicit Outbox(QString path = {});

    const std::vector<Entry> &entries() const { return mEntries; }
    int count() const { return int(mEntries.size()); }
    bool isEmpty() const { return mEntries.empty(); }
    // Numbers QSOs in the order they were added: a QSO takes its number
    // when its first send starts, and keeps its place by it.
    quint64 takeSeq() { return mNextSeq++; }
    quint64 nextSeq() const { return mNextSeq; }

    // Each change is written to the disk before it returns; false with
    // errorText() when the file could not be written or the outbox is full
    // (an added entry stays in memory all the same, unless it is full).
    bool add(quint64 seq, const QsoSend::Request &request);
    bool remove(quint64 seq);
    // Drops the entries of the log named logName added before upTo.
    bool dropLog(const QString &logName, quint64 upTo);
    // Moves the entry to a file of set-aside QSOs of its own; it is never
    // sent. False with errorText() when a file could not be written
    // (the entry has left the outbox all the same).
    bool setAside(quint64 seq);

    // Why a request is no QSO the entry row could have stored; nothing when
    // it is one.
    static std::optional<QString> invalidReason(const QsoSend::Request &request);

    // What reading the file set aside or refused, Spanish sentences for the
    // user; taken once.
    QStringList takeNotices() { return std::exchange(mNotices, {}); }

    QString errorText() const { return mError; }
    QString path() const { return mPath; }

private:
    // A new name next to the outbox for QSOs set aside.
    QString setAsidePath() const;
    void load();
    bool save();
    void keepAside(const QString &why);

    QString mPath;
    std::vector<Entry> mEntries;
    quint64 mNextSeq = 1;
    QString mError;
    QStringList mNotices;
};
