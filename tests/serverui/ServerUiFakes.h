// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/EntryForm.h"
#include "model/LogDocument.h"
#include "model/LogSession.h"
#include "server/Login.h"
#include "model/LogTable.h"
#include "model/LogWindow.h"

#include <QStringList>
#include <QWidget>

// The session of a community login by an ordinary user, with a log file
// shown; each case changes what it needs through the setters.
inline LogSession &fakeLogin(LogSession &s)
{
    s.setSessionOpen(true);
    s.setSessionServer(QStringLiteral("1"));
    s.setSessionCallSign(QStringLiteral("30KUX001"));
    s.setSessionUser(QStringLiteral("30KUX001"));
    s.setSessionUserName(QStringLiteral("30KUX001"));
    s.setSessionGroupId(QStringLiteral("0"));
    // The digest of "clave", the password of the tests' accounts.
    s.setSessionDigest(Login::digest(QStringLiteral("clave"), QStringLiteral("windows-1252")));
    s.setConnected(LogSession::yes);
    s.setUploadMode(QStringLiteral("0"));
    s.setCurrentFileName(QStringLiteral("/logs/shown.kux"));
    s.setHasFile(true);
    return s;
}

struct FakeSession : LogSession {
    FakeSession() { fakeLogin(*this); }
};

// The main window as the server windows see it: its sort runs on the real
// document, and every call is recorded in order, with the document's
// emptying and next PRG that the window follows.
struct FakeLogWindow : LogWindow {
    explicit FakeLogWindow(LogDocument &d) : document(d)
    {
        QObject::connect(&d, &LogDocument::logCleared, &window, [this] { calls << QStringLiteral("clearLogTable"); });
        QObject::connect(&d, &LogDocument::nextPrgComputed, &window,
                         [this] { calls << QStringLiteral("computeNextPrg"); });
    }

    LogDocument &document;
    QStringList calls;
    QWidget window;
    EntryForm entry{EntryForm::Widgets{}};

    QWidget *widget() override { return &window; }
    EntryForm &entryForm() override { return entry; }
    void selectEntryRow() override { calls << QStringLiteral("selectEntryRow"); }
    void sortLogTable(int column) override
    {
        calls << QStringLiteral("sortLogTable %1").arg(column);
        document.sortLogTable(column);
    }
    bool leaveCurrentLog() override
    {
        calls << QStringLiteral("leaveCurrentLog");
        return true;
    }
    bool keepUnfiledQsos() override
    {
        calls << QStringLiteral("keepUnfiledQsos");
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
