// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/QsoSend.h"

#include <QString>

#include <vector>

// The QSOs whose send the link could not carry, in the order they were
// added, kept on disk so that neither a lost link nor a closed program loses
// them. They go out again when the link answers; a whole upload of their
// log takes their place.
class Outbox
{
public:
    struct Entry {
        quint64 seq = 0;
        QsoSend::Request request;
    };

    // Reads the entries kept in path (nothing when there is no such file).
    // An empty path keeps the entries in memory only.
    explicit Outbox(QString path = {});

    const std::vector<Entry> &entries() const { return mEntries; }
    int count() const { return int(mEntries.size()); }
    bool isEmpty() const { return mEntries.empty(); }
    // Numbers QSOs in the order they were added: a QSO takes its number
    // when its first send starts, and keeps its place by it when it lands
    // here later. Entries below nextSeq() were numbered before.
    quint64 takeSeq() { return mNextSeq++; }
    quint64 nextSeq() const { return mNextSeq; }

    // Each change is written to the disk before it returns; false with
    // errorText() when the file could not be written (the entries stay in
    // memory all the same).
    bool add(quint64 seq, const QsoSend::Request &request);
    bool remove(quint64 seq);
    // Drops the entries of the log named logName added before upTo.
    bool dropLog(const QString &logName, quint64 upTo);

    QString errorText() const { return mError; }
    QString path() const { return mPath; }

private:
    bool save();

    QString mPath;
    std::vector<Entry> mEntries;
    quint64 mNextSeq = 1;
    QString mError;
};
