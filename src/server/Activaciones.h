#pragma once

#include "model/LogTable.h"

#include <QString>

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

} // namespace Activaciones
