#pragma once

#include "model/LogTable.h"
#include "serverui/LogImportTarget.h"
#include "serverui/SessionState.h"

#include <QStringList>

// A login and a log shown, set by hand.
struct FakeSession : SessionState {
    QString server = QStringLiteral("1");
    QString callSign = QStringLiteral("30KUX001");
    QString user = QStringLiteral("30KUX001");
    QString userName = QStringLiteral("30KUX001");
    QString groupId = QStringLiteral("0");
    QString link = QStringLiteral("SI");
    QString upload = QStringLiteral("0");
    QString log = QStringLiteral("NOMBRE LOG");

    QString sessionServer() const override { return server; }
    QString sessionCallSign() const override { return callSign; }
    QString sessionUser() const override { return user; }
    QString sessionUserName() const override { return userName; }
    QString sessionGroupId() const override { return groupId; }
    QString connected() const override { return link; }
    QString uploadMode() const override { return upload; }
    QString logName() const override { return log; }
};

// The main window as an import sees it: a real log table, the state it
// sets, and every call in order.
struct FakeImportTarget : LogImportTarget {
    LogTable table;
    QStringList calls;
    QString logName = QStringLiteral("NOMBRE LOG");
    QString creator = QStringLiteral("OPERADOR");
    int qsoCount = 0;
    QString uploadMode = QStringLiteral("1");
    QString currentFileName = QStringLiteral("/logs/shown.kux");
    bool logLoaded = false;
    bool announceEnabled = false;
    bool logCommandsEnabled = false;

    LogTable &logTable() override { return table; }
    void showUploadProgress() override { calls << QStringLiteral("showUploadProgress"); }
    void closeUploadProgress() override { calls << QStringLiteral("closeUploadProgress"); }
    void startUpload() override { calls << QStringLiteral("startUpload"); }
    void saveLog() override { calls << QStringLiteral("saveLog"); }
    void clearLogTable() override
    {
        calls << QStringLiteral("clearLogTable");
        table.clear();
    }
    void sortLogTable(int column) override
    {
        calls << QStringLiteral("sortLogTable %1").arg(column);
        table.sortByColumn(column);
    }
    void recountDivisions() override { calls << QStringLiteral("recountDivisions"); }
    void computeNextPrg() override { calls << QStringLiteral("computeNextPrg"); }
    void goToEntryRow() override { calls << QStringLiteral("goToEntryRow"); }
    void setLogIdentity(const QString &name, const QString &c) override
    {
        logName = name;
        creator = c;
    }
    void setQsoCount(int count) override { qsoCount = count; }
    void setUploadMode(const QString &mode) override { uploadMode = mode; }
    void setCurrentFileName(const QString &path) override { currentFileName = path; }
    void setLogLoaded() override { logLoaded = true; }
    void enableLogCommands() override { logCommandsEnabled = true; }
    void enableAnnounce() override { announceEnabled = true; }
};
