// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ServerId.h"

#include <QString>

#include <optional>

class AppSettings;


// How to reach one server, read from the settings file (groups "club" and
// "community"). The password stays here and in the settings file; it is
// never logged or shown.
struct ServerSettings {
    QString host = QStringLiteral("127.0.0.1");
    int port = 3306;
    QString database;
    QString user = QStringLiteral("quirvodex");
    QString password;
    // Seconds: connecting (and the TLS handshake) waits no longer than
    // connectTimeout; a call on an open link waits readTimeout for its
    // answer, and more for a call that carries many rows (DbConnection).
    int connectTimeout = 60;
    int readTimeout = 30;
    bool compression = false;
    // The link is encrypted and the server's certificate checked: signed by
    // caFile, or by an authority of the system when caFile is empty, and
    // naming the host. Off (plain text, readable and changeable by anyone on
    // the way) only when the settings file says "off".
    bool tls = true;
    // Certificate authority that signed the server's certificate.
    QString caFile;

    static QString group(ServerId id);
    static ServerSettings read(const AppSettings &settings, ServerId id);
    // Writes every key that the file does not hold yet, so that the user
    // finds them all to edit.
    static void writeMissingDefaults(AppSettings &settings);
};


// Both servers and the code page of the password digest.
struct ServerConfig {
    ServerSettings club;
    ServerSettings community;
    QString codePage = QStringLiteral("windows-1252");
    // Where the QSOs that wait for the link are kept: beside the settings
    // file. Empty: in memory only.
    QString outboxPath;

    static ServerConfig read(const AppSettings &settings);
    const ServerSettings &of(ServerId id) const { return id == ServerId::Club ? club : community; }
};
