// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/EntryForm.h"
#include "model/LogSession.h"
#include "server/Login.h"
#include "model/LogTable.h"
#include "model/LogWindow.h"
#include "model/PrgIndex.h"

#include <QStringList>
#include <QWidget>

// The session of a community login by an ordinary user, with a log file
// shown; each case changes what it needs through the setters.
struct FakeSession : LogSession {
    FakeSession()
    {
        setSessionOpen(true);
        setSessionServer(QStringLiteral("1"));
        setSessionCallSign(QStringLiteral("30KUX001"));
        setSessionUser(QStringLiteral("30KUX001"));
        setSessionUserName(QStringLiteral("30KUX001"));
        setSessionGroupId(QStringLiteral("0"));
        // The digest of "clave", the password of the tests' accounts.
        setSessionDigest(Login::digest(QStringLiteral("clave"), QStringLiteral("windows-1252")));
        setConnected(LogSession::yes);
        setUploadMode(QStringLiteral("0"));
        setCurrentFileName(QStringLiteral("/logs/shown.kux"));
        setHasFile(true);
    }
};

// The main window as the server windows see it: its table operations run
// on the real log table, and every call is recorded in order.
struct FakeLogWindow : LogWindow {
    explicit FakeLogWindow(LogTable &t) : table(t) {}

    LogTable &table;
    QStringList calls;
    QWidget window;
    EntryForm entry{EntryForm::Widgets{}};
    PrgIndex prg;

    QWidget *widget() override { return &window; }
    EntryForm &entryForm() override { return entry; }
    PrgIndex &prgIndex() override { return prg; }
    void clearLogTable() override
    {
        calls << QStringLiteral("clearLogTable");
        table.clear();
    }
    void computeNextPrg() override { calls << QStringLiteral("computeNextPrg"); }
    void selectEntryRow() override { calls << QStringLiteral("selectEntryRow"); }
    void sortLogTable(int column) override
    {
        calls << QStringLiteral("sortLogTable %1").arg(column);
        table.sortByColumn(column);
    }
    void recountDivisions() override { calls << QStringLiteral("recountDivisions"); }
    bool leaveCurrentLog() override
    {
        calls << QStringLiteral("leaveCurrentLog");
        return true;
    }
    bool saveLog() override
    {
        calls << QStringLiteral("saveLog");
        return true;
    }
    void showUploadProgress() override { calls << QStringLiteral("showUploadProgress"); }
    void closeUploadProgress() override { calls << QStringLiteral("closeUploadProgress"); }
    void uploadLogAndWait() override { calls << QStringLiteral("uploadLogAndWait"); }
    void startEntryClock() override { calls << QStringLiteral("startEntryClock"); }
    void startQslFill() override { calls << QStringLiteral("startQslFill"); }
    void stopQslFill() override { calls << QStringLiteral("stopQslFill"); }
    void disconnectFromServers() override { calls << QStringLiteral("disconnectFromServers"); }
    void closeWindow() override { calls << QStringLiteral("closeWindow"); }
    void showStatus(const QString &text) override { statuses << text; }
    QStringList statuses;
};
