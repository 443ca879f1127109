// SPDX-License-Identifier: GPL-3.0-or-later
#include "Activaciones.h"

#include "server/DbConnection.h"

#include <algorithm>

namespace {

const char *const kColumns =
    "ACTIVACION, ACTIVADOR, PRG, QRZ, QRA, FECHA, HORA, QRG, MODO, QSA, RECIBI, ENVIE, COMENTARIO";

QString insertStatement(int rows, int valuesPerRow)
{
    QString group = QStringLiteral("(?");
    for (int i = 1; i < valuesPerRow; ++i)
        group += QStringLiteral(",?");
    group += QLatin1Char(')');

    QString sql = QStringLiteral("INSERT INTO activaciones (") + QLatin1String(kColumns);
    if (valuesPerRow > LogTable::ColumnCount)
        sql += QStringLiteral(", CREADO");
    sql += QStringLiteral(") VALUES ");
    sql.reserve(sql.size() + rows * (group.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r)
            sql += QLatin1Char(',');
        sql += group;
    }
    return sql;
}

} // namespace

namespace Activaciones {

bool insertRows(DbConnection &db, std::span<const LogTable::Row> rows,
                const std::optional<QString> &creator, int rowsPerStatement,
                const std::function<void()> &afterBatch)
{
    if (rows.empty())
        return true;
    rowsPerStatement = std::max(1, rowsPerStatement);
    const int valuesPerRow = LogTable::ColumnCount + (creator ? 1 : 0);

    // One prepared statement for the full batches and, when the rows do not
    // divide evenly, one for the rest; values are rebound for each batch.
    std::optional<DbStatement> statement;
    int preparedRows = 0;
    size_t done = 0;
    QVariantList values;
    while (done < rows.size()) {
        const int n = int(std::min<size_t>(size_t(rowsPerStatement), rows.size() - done));
        if (!statement || preparedRows != n) {
            statement = db.prepare(insertStatement(n, valuesPerRow));
            if (!statement)
                return false;
            preparedRows = n;
        }
        values.clear();
        values.reserve(qsizetype(n) * valuesPerRow);
        for (int r = 0; r < n; ++r) {
            const LogTable::Row &row = rows[done + size_t(r)];
            for (const QString &cell : row)
                values.append(DbConnection::text(cell));
            if (creator)
                values.append(DbConnection::text(*creator));
        }
        if (!statement->exec(values))
            return false;
        done += size_t(n);
        if (afterBatch)
            afterBatch();
    }
    return true;
}

bool deleteLog(DbConnection &db, const QString &name)
{
    return db.exec(QStringLiteral("DELETE FROM activaciones WHERE ACTIVACION = ?"),
                   {name}).has_value();
}

Existing lookUp(DbConnection &db, const QString &name)
{
    Existing e;
    const std::optional<QVariant> found = db.scalar(
        QStringLiteral("SELECT ACTIVACION FROM activaciones WHERE ACTIVACION = ? LIMIT 1"),
        {name});
    if (found)
        e.name = found->toString();
    const std::optional<QVariant> creator = db.scalar(
        QStringLiteral("SELECT CREADO FROM activaciones WHERE ACTIVACION = ? LIMIT 1"), {e.name});
    if (creator)
        e.creator = creator->toString();
    e.bothRead = found.has_value() && creator.has_value();
    return e;
}

std::optional<bool> ownedByAnother(DbConnection &db, const QString &name, const QString &user, bool lock)
{
    QString sql = QStringLiteral("SELECT CREADO FROM activaciones WHERE ACTIVACION = ? AND CREADO IS NOT NULL "
                                 "AND CREADO <> '' AND CREADO <> ? LIMIT 1");
    if (lock)
        sql += QStringLiteral(" FOR UPDATE");
    const std::optional<QVariant> other = db.scalar(sql, {name, user});
    if (!other)
        return std::nullopt;
    return other->isValid();
}

std::optional<bool> holdsQso(DbConnection &db, const LogTable::Row &row)
{
    const std::optional<QVariant> found = db.scalar(
        QStringLiteral("SELECT 1 FROM activaciones WHERE ACTIVACION = ? AND PRG = ? AND QRZ = ? AND FECHA = ? "
                       "AND HORA = ? LIMIT 1"),
        {row[LogTable::ColLogName], row[LogTable::ColPrg], row[LogTable::ColQrz], row[LogTable::ColDate],
         row[LogTable::ColTime]});
    if (!found)
        return std::nullopt;
    return found->isValid();
}

QStringList logNames(std::span<const LogTable::Row> rows)
{
    QStringList names;
    for (const LogTable::Row &row : rows) {
        const QString &name = row[LogTable::ColLogName];
        if (names.isEmpty() || (names.last() != name && !names.contains(name)))
            names.append(name);
    }
    return names;
}

} // namespace Activaciones
