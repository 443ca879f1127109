// SPDX-License-Identifier: GPL-3.0-or-later
#include "Activaciones.h"

#include "server/DbConnection.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// The first column of a routine's answer; nothing when the call failed or
// answered no row.
std::optional<QString> outcomeOf(DbConnection &db, const QString &sql, const QVariantList &values)
{
    std::optional<DbResult> r = db.exec(sql, values);
    // The cursor has to be moved with next() before value() can read a row. A call that failed and
    // one that answered without a row end the same way here, as nothing.
    if (!r || !r->next())
        return std::nullopt;
    return r->value(0).toString();
}

// Expects the answer of a routine that replies "ok" or a refusal: any text other than "ok" counts
// as Taken. Errors the routine raises never arrive as text, since exec() returns nothing for them,
// so they become Failed.
Activaciones::Write writeOf(const std::optional<QString> &outcome)
{
    if (!outcome)
        return Activaciones::Write::Failed;
    return *outcome == QLatin1String("ok") ? Activaciones::Write::Done : Activaciones::Write::Taken;
}

} // namespace

namespace Activaciones {

std::optional<Rights> rights(DbConnection &db, const ServerCaller &caller)
{
    // exec() refuses a call whose number of values differs from its placeholders, so
    // caller.values() has to yield exactly three here and in each routine below.
    std::optional<DbResult> r = db.exec(QStringLiteral("CALL qd_rights(?, ?, ?)"), caller.values());
    if (!r || !r->next())
        return std::nullopt;
    return Rights{r->value(0).toInt(), r->value(1).toString()};
}

Existing lookUp(DbConnection &db, const ServerCaller &caller, const QString &name)
{
    Existing e;
    QVariantList values = caller.values();
    values << DbConnection::text(name);
    std::optional<DbResult> r = db.exec(QStringLiteral("CALL qd_log_creator(?, ?, ?, ?)"), values);
    // When the call fails or answers no row, e goes back as it was built: both texts empty and
    // bothRead false.
    if (r && r->next()) {
        e.name = r->value(0).toString();
        e.creator = r->value(1).toString();
        e.bothRead = true;
    }
    return e;
}

// The order and repeats of servers do not matter: {Community, Club, Club} gives "club,community".
// An empty list gives an empty text.
QString targetList(const std::vector<ServerId> &servers)
{
    const bool club = std::find(servers.begin(), servers.end(), ServerId::Club) != servers.end();
    const bool community = std::find(servers.begin(), servers.end(), ServerId::Community) != servers.end();
    if (club && community)
        return QStringLiteral("club,community");
    return club ? QStringLiteral("club") : community ? QStringLiteral("community") : QString();
}

std::optional<QString> openUpload(DbConnection &db, const ServerCaller &caller, const QString &creator,
                                  const QStringList &names)
{
    QVariantList values = caller.values();
    // The names travel as one JSON array in a QByteArray, which is bound as the UTF-8 it already
    // holds.
    values << DbConnection::text(creator)
           << QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact);
    std::optional<QString> token = outcomeOf(db, QStringLiteral("CALL qd_upload_open(?, ?, ?, ?, ?)"), values);
    // An SQL NULL also reads as an empty text, so either one means that no upload was opened.
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}

namespace {

// Row row of rows as a JSON array of its 13 texts, after what out holds.
// Written by hand: an upload is thousands of texts, and this is the one
// pass that turns them into the UTF-8 the server reads.
void appendRowJson(QByteArray &out, const LogCells &rows, int row)
{
    out += '[';
    for (int c = 0; c < LogTable::ColumnCount; ++c) {
        if (c)
            out += ',';
        out += '"';
        const QByteArray utf8 = rows.at(c, row).toUtf8();
        for (const char ch : utf8) {
            // Where char is signed, the bytes of a multi-byte character are negative and would
            // pass for control characters below 0x20. Unsigned, they are 0x80 or more and are
            // copied unchanged.
            const auto u = static_cast<unsigned char>(ch);
            if (ch == '"' || ch == '\\') {
                out += '\\';
                out += ch;
            } else if (u < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += ch;
            }
        }
        out += '"';
    }
    out += ']';
}

} // namespace

Write stageRows(DbConnection &db, const ServerCaller &caller, const QString &token, const LogCells &rows,
                int rowsPerStatement, const std::function<void()> &afterBatch)
{
    if (rows.empty())
        return Write::Done;
    // With zero or less no row would enter a batch, done would never advance and the loop would
    // not end.
    rowsPerStatement = std::max(1, rowsPerStatement);
    // Prepared once and run again for each batch; only the last value, the JSON, changes between
    // runs.
    std::optional<DbStatement> call = db.prepare(QStringLiteral("CALL qd_upload_rows(?, ?, ?, ?, ?)"));
    if (!call)
        return Write::Failed;
    QVariantList values = caller.values();
    values << DbConnection::text(token) << QByteArray();
    QByteArray json;
    json.reserve(kBytesPerCall + 64 * 1024);
    int done = 0;
    while (done < rows.size()) {
        // As many rows as the call takes, by count and by size; a row that
        // would pass the size goes to the next call, unless it is the first.
        json.clear();
        json += '[';
        int n = 0;
        while (done + n < rows.size() && n < rowsPerStatement) {
            // Taken before the comma, so that cutting back to it removes the comma together with
            // the row that did not fit.
            const qsizetype before = json.size();
            if (n)
                json += ',';
            appendRowJson(json, rows, done + n);
            // The 1 is the closing bracket still to come. With the limit at 983040 bytes, a second
            // or later row that brings json to 983040 is taken out again, as the bracket would
            // make 983041. The first row stays whatever its size, so each call moves at least one
            // row on.
            if (n && json.size() + 1 > kBytesPerCall) {
                json.truncate(before);
                break;
            }
            ++n;
        }
        json += ']';
        values.last() = json;
        std::optional<DbResult> r = call->exec(values);
        // Any answer but "ok" ends the upload as Failed; Taken is not returned from here.
        if (!r || !r->next() || r->value(0).toString() != QLatin1String("ok"))
            return Write::Failed;
        // Counted only once the server has accepted the batch. If size does not cut them short,
        // 4500 rows at 2000 a call go as 2000, 2000 and 500.
        done += n;
        if (afterBatch)
            afterBatch();
    }
    return Write::Done;
}

Commit commitUpload(DbConnection &db, const ServerCaller &caller, const QString &token,
                    const std::vector<ServerId> &targets, const std::function<void()> &beforeCall)
{
    QVariantList values = caller.values();
    values << DbConnection::text(token) << DbConnection::text(targetList(targets));
    Commit c;
    std::optional<DbStatement> call = db.prepare(QStringLiteral("CALL qd_upload_commit(?, ?, ?, ?, ?)"));
    // c is still Failed here, and beforeCall has not run, because the commit was never sent.
    if (!call)
        return c;
    if (beforeCall)
        beforeCall();
    std::optional<DbResult> r = call->exec(values);
    // Without an answer the outcome stays Failed, though the server may have committed;
    // uploadOutcome() tells which.
    if (!r || !r->next())
        return c;
    const QString outcome = r->value(0).toString();
    if (outcome == QLatin1String("ok")) {
        c.outcome = Commit::Outcome::Done;
        c.refused = r->value(1).toLongLong();
        c.firstRefused = r->value(2).toString();
    } else if (outcome == QLatin1String("ajeno")) {
        c.outcome = Commit::Outcome::Taken;
    } else if (outcome == QLatin1String("permiso")) {
        c.outcome = Commit::Outcome::Forbidden;
    } else {
        // Every other answer lands here, not only one about the token.
        c.outcome = Commit::Outcome::Expired;
    }
    return c;
}

Settled uploadOutcome(DbConnection &db, const ServerCaller &caller, const QString &token)
{
    QVariantList values = caller.values();
    values << DbConnection::text(token);
    const std::optional<QString> outcome = outcomeOf(db, QStringLiteral("CALL qd_upload_outcome(?, ?, ?, ?)"), values);
    if (!outcome)
        return Settled::Unknown;
    // Only "hecho" means committed. Having no answer is kept apart as Unknown, because it says
    // nothing about the upload.
    return *outcome == QLatin1String("hecho") ? Settled::Committed : Settled::NotCommitted;
}

SendAnswer sendQso(DbConnection &db, const ServerCaller &caller, const QString &creator,
                   const std::vector<ServerId> &targets, bool again, const LogTable::Row &row)
{
    QVariantList values = caller.values();
    values << DbConnection::text(creator) << DbConnection::text(targetList(targets)) << int(again);
    // The 13 cells follow in column order after the caller's three values, the creator, the
    // targets and again, which makes the 19 placeholders of the call.
    for (const QString &cell : row)
        values << DbConnection::text(cell);
    SendAnswer a;
    std::optional<DbResult> r = db.exec(
        QStringLiteral("CALL qd_send_qso(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), values);
    if (!r || !r->next())
        return a;
    const QString outcome = r->value(0).toString();
    a.field = r->value(2).toString();
    // A text not listed here counts as Failed, as does a call without an answer.
    a.outcome = outcome == QLatin1String("ok")        ? Send::Done
                : outcome == QLatin1String("ajeno")   ? Send::Taken
                : outcome == QLatin1String("largo")   ? Send::TooLong
                : outcome == QLatin1String("permiso") ? Send::Forbidden
                                                      : Send::Failed;
    return a;
}

Write deleteLog(DbConnection &db, const ServerCaller &caller, const QString &name)
{
    QVariantList values = caller.values();
    values << DbConnection::text(name);
    return writeOf(outcomeOf(db, QStringLiteral("CALL qd_delete_log(?, ?, ?, ?)"), values));
}

QStringList logNames(const LogCells &rows)
{
    QStringList names;
    for (int row = 0; row < rows.size(); ++row) {
        const QStringView name = rows.at(LogTable::ColLogName, row);
        // Comparing with the last name first spares the search through the list for a run of rows
        // of one log. Names A, A, B, A give A, B.
        if (names.isEmpty() || (names.last() != name && !names.contains(name)))
            names.append(name.toString());
    }
    return names;
}

} // namespace Activaciones
