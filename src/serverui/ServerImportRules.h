// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/LogTable.h"

#include <QString>
#include <QStringList>

#include <vector>

// The rules of importing a log from a server: which logs a user may choose,
// finding one by name, and turning the server's rows into QSO rows.
namespace ServerImportRules {

// An administrator sees every log of the server, anyone else the logs with
// a row that he created.
bool listsEveryLog(int groupId);

// BUSCAR: the index of the last entry that equals text as a whole, letter
// case ignored; -1 when none does.
int findWholeName(const QStringList &entries, const QString &text);

// A log as the server holds it: its rows in the server's order and the
// creator stored with the first of them.
struct ServerLog {
    LogCells rows;
    QString creator;
};

} // namespace ServerImportRules
