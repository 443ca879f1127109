// SPDX-License-Identifier: GPL-3.0-or-later
#include "Activaciones.h"

#include "server/DbConnection.h"

#include <algorithm>

namespace {

// The first column of a routine's answer; nothing when the call failed or
// answered no row.
std::optional<QString> outcomeOf(DbConnection &db, const QString &sql, const QVariantList &values)
{
    std::optional<DbResult> r = db.exec(sql, values);
    if (!r || !r->next())
        return std::nullopt;
    return r->value(0).toString();
}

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
    if (r && r->next()) {
        e.name = r->value(0).toString();
        e.creator = r->value(1).toString();
        e.bothRead = true;
    }
    return e;
}

Write replaceLog(DbConnection &db, const ServerCaller &caller, const QString &creator, const QString &name)
{
    QVariantList values = caller.values();
    values << DbConnection::text(creator) << DbConnection::text(name);
    return writeOf(outcomeOf(db, QStringLiteral("CALL qd_upload_begin(?, ?, ?, ?, ?)"), values));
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

Write insertRows(DbConnection &db, const ServerCaller &caller, const LogCells &rows,
                 const QString &creator, int rowsPerStatement, const std::function<void()> &afterBatch)
{
    if (rows.empty())
        return Write::Done;
    rowsPerStatement = std::max(1, rowsPerStatement);
    std::optional<DbStatement> call = db.prepare(QStringLiteral("CALL qd_upload_rows(?, ?, ?, ?, ?)"));
    if (!call)
        return Write::Failed;
    QVariantList values = caller.values();
    values << DbConnection::text(creator) << QByteArray();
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
            const qsizetype before = json.size();
            if (n)
                json += ',';
            appendRowJson(json, rows, done + n);
            if (n && json.size() + 1 > kBytesPerCall) {
                json.truncate(before);
                break;
            }
            ++n;
        }
        json += ']';
        values.last() = json;
        std::optional<DbResult> r = call->exec(values);
        if (!r || !r->next())
            return Write::Failed;
        if (r->value(0).toString() != QLatin1String("ok"))
            return Write::Taken;
        done += n;
        if (afterBatch)
            afterBatch();
    }
    return Write::Done;
}

Send sendQso(DbConnection &db, const ServerCaller &caller, const QString &creator, bool write, bool again,
             const LogTable::Row &row)
{
    QVariantList values = caller.values();
    values << DbConnection::text(creator) << int(write) << int(again);
    for (const QString &cell : row)
        values << DbConnection::text(cell);
    const std::optional<QString> outcome = outcomeOf(
        db, QStringLiteral("CALL qd_send_qso(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), values);
    if (!outcome)
        return Send::Failed;
    if (*outcome == QLatin1String("ok"))
        return Send::Done;
    if (*outcome == QLatin1String("ya"))
        return Send::Already;
    return Send::Taken;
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
        if (names.isEmpty() || (names.last() != name && !names.contains(name)))
            names.append(name.toString());
    }
    return names;
}

} // namespace Activaciones
