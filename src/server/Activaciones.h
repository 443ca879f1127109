// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

class DbConnection;

// The statements on the server table of QSOs, each with bound values.
namespace Activaciones {

// Rows per INSERT statement of a whole-log upload: few statements over a
// slow link, well below the server's limit of bound values per statement.
constexpr int kRowsPerStatement = 500;

// Inserts rows as the QSO rows of a log: the 13 cells in column order and,
// when creator is given, CREADO. Runs one statement per batch of
// rowsPerStatement rows and calls afterBatch after each. False with the
// connection's errorText() on the first failure.
bool insertRows(DbConnection &db, std::span<const LogTable::Row> rows,
                const std::optional<QString> &creator,
                int rowsPerStatement = kRowsPerStatement,
                const std::function<void()> &afterBatch = {});

// Deletes every row of the log named name.
bool deleteLog(DbConnection &db, const QString &name);

// What the server holds under a log name: the stored name of its first row
// and that row's creator. A value whose read fails is empty.
struct Existing {
    QString name;
    QString creator;
    bool bothRead = false;
};
Existing lookUp(DbConnection &db, const QString &name);

// Whether any row of the log named name records a creator other than user.
// Rows without a creator belong to nobody. With lock, the rows of that name
// stay locked until the transaction ends, so that nothing is added under
// the name between the check and the delete. Nothing when the read fails.
std::optional<bool> ownedByAnother(DbConnection &db, const QString &name, const QString &user, bool lock);

// Whether the server already holds this QSO: a row of the same log name,
// PRG, QRZ, date and time. Nothing when the read fails.
std::optional<bool> holdsQso(DbConnection &db, const LogTable::Row &row);

// The log names of rows, each once, in the order they first appear.
QStringList logNames(std::span<const LogTable::Row> rows);

} // namespace Activaciones
