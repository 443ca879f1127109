// SPDX-License-Identifier: GPL-3.0-or-later
#include "Outbox.h"

#include "model/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Entries are kept as JSON, one object each, with the row's 13 cells.
QJsonObject toJson(const Outbox::Entry &e)
{
    const QsoSend::Request &r = e.request;
    QJsonArray cells;
    for (const QString &cell : r.row)
        cells.append(cell);
    return QJsonObject{{QStringLiteral("seq"), QString::number(e.seq)},
                       {QStringLiteral("sessionServer"), sessionServerText(r.sessionServer)},
                       {QStringLiteral("sessionUser"), r.sessionUser},
                       {QStringLiteral("admin"), r.admin},
                       {QStringLiteral("logName"), r.logName},
                       {QStringLiteral("creator"), r.creator},
                       {QStringLiteral("row"), cells}};
}

std::optional<Outbox::Entry> fromJson(const QJsonObject &o)
{
    const QJsonArray cells = o.value(QStringLiteral("row")).toArray();
    if (cells.size() != LogTable::ColumnCount)
        return std::nullopt;
    Outbox::Entry e;
    bool ok = false;
    e.seq = o.value(QStringLiteral("seq")).toString().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    QsoSend::Request &r = e.request;
    r.sessionOpen = true;
    const std::optional<ServerId> server = serverIdOf(o.value(QStringLiteral("sessionServer")).toString());
    if (!server)
        return std::nullopt;
    r.sessionServer = *server;
    r.sessionUser = o.value(QStringLiteral("sessionUser")).toString();
    r.admin = o.value(QStringLiteral("admin")).toBool();
    r.logName = o.value(QStringLiteral("logName")).toString();
    r.creator = o.value(QStringLiteral("creator")).toString();
    for (int i = 0; i < LogTable::ColumnCount; ++i)
        r.row[size_t(i)] = cells.at(i).toString();
    r.again = true;
    r.seq = e.seq;
    return e;
}

} // namespace

Outbox::Outbox(QString path) : mPath(std::move(path))
{
    if (mPath.isEmpty() || !QFileInfo(mPath).isFile())
        return;
    QFile file(mPath);
    if (!file.open(QIODevice::ReadOnly)) {
        mError = file.errorString();
        return;
    }
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &v : list) {
        if (std::optional<Entry> e = fromJson(v.toObject())) {
            mNextSeq = std::max(mNextSeq, e->seq + 1);
            mEntries.push_back(std::move(*e));
        }
    }
}

bool Outbox::add(quint64 seq, const QsoSend::Request &request)
{
    Entry e;
    e.seq = seq;
    e.request = request;
    e.request.seq = seq;
    e.request.sessionOpen = true;
    // Whatever happened to the first try, the server may hold the QSO by now.
    e.request.again = true;
    mNextSeq = std::max(mNextSeq, seq + 1);
    const auto at = std::find_if(mEntries.begin(), mEntries.end(), [seq](const Entry &x) { return x.seq >= seq; });
    if (at != mEntries.end() && at->seq == seq)
        return true;
    mEntries.insert(at, std::move(e));
    return save();
}

bool Outbox::remove(quint64 seq)
{
    const auto it = std::find_if(mEntries.begin(), mEntries.end(), [seq](const Entry &e) { return e.seq == seq; });
    if (it == mEntries.end())
        return true;
    mEntries.erase(it);
    return save();
}

bool Outbox::dropLog(const QString &logName, quint64 upTo)
{
    const auto n = std::erase_if(mEntries, [&](const Entry &e) {
        return e.seq < upTo && e.request.row[LogTable::ColLogName] == logName;
    });
    return n == 0 || save();
}

bool Outbox::save()
{
    mError.clear();
    if (mPath.isEmpty())
        return true;
    if (mEntries.empty() && !QFileInfo::exists(mPath))
        return true;
    QJsonArray list;
    for (const Entry &e : mEntries)
        list.append(toJson(e));
    // Owner only: the entries name the user.
    const SafeFile::Result r = SafeFile::write(mPath, QJsonDocument(list).toJson(QJsonDocument::Compact), 0600);
    if (!r)
        mError = r.error;
    return bool(r);
}
