// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerSettings.h"

#include "model/AppSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Turns the settings file into the connection settings of both servers, and adds the keys the file
// lacks. Reading and writing share the same defaults and the same "group/name" keys, so a default
// written to the file reads back as the same value. An unusable number falls back to its default
// instead of failing, and ServerConfig::read() joins both servers with the code page and the
// outbox path.
ServerSettings defaultsFor(ServerId id)
{
    ServerSettings s;
    // Only the database name depends on the server; the other defaults are the member
    // initialisers.
    s.database = id == ServerId::Club ? QStringLiteral("quirvo_club") : QStringLiteral("quirvo_comunidad");
    return s;
}

// For the club and "host" this gives "club/host".
QString key(ServerId id, const char *name)
{
    return ServerSettings::group(id) + QLatin1Char('/') + QLatin1String(name);
}

// Encryption is switched off by "off" alone; any other value keeps it on.
bool isOff(const QString &value)
{
    return value.trimmed().compare(QLatin1String("off"), Qt::CaseInsensitive) == 0;
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

QString ServerSettings::group(ServerId id)
{
    return id == ServerId::Club ? QStringLiteral("club") : QStringLiteral("community");
}

ServerSettings ServerSettings::read(const AppSettings &settings, ServerId id)
{
    const ServerSettings d = defaultsFor(id);
    ServerSettings s;
    s.host = settings.value(key(id, "host"), d.host).toString();
    bool ok = false;
    const int port = settings.value(key(id, "port"), d.port).toInt(&ok);
    // toInt() clears ok for text that is no number, so "abc", "0" and "65536" all give the
    // default, 3306; 1 to 65535 are kept.
    s.port = ok && port > 0 && port < 65536 ? port : d.port;
    s.database = settings.value(key(id, "database"), d.database).toString();
    s.user = settings.value(key(id, "user"), d.user).toString();
    s.password = settings.value(key(id, "password"), d.password).toString();
    const int timeout = settings.value(key(id, "connectTimeout"), d.connectTimeout).toInt(&ok);
    s.connectTimeout = ok && timeout > 0 ? timeout : d.connectTimeout;
    const int readTimeout = settings.value(key(id, "readTimeout"), d.readTimeout).toInt(&ok);
    s.readTimeout = ok && readTimeout > 0 ? readTimeout : d.readTimeout;
    // Text counts as false only when it is empty, "0" or "false"; the word "off" is understood by
    // tls alone.
    s.compression = settings.value(key(id, "compression"), d.compression).toBool();
    // The default goes through onOff() so that a missing key and a written one take the same path
    // through isOff().
    s.tls = !isOff(settings.value(key(id, "tls"), onOff(d.tls)).toString());
    s.caFile = settings.value(key(id, "caFile"), d.caFile).toString();
    return s;
}

void ServerSettings::writeMissingDefaults(AppSettings &settings)
{
    // All keys of both servers in one save of the file.
    QList<AppSettings::Key> keys;
    for (ServerId id : {ServerId::Club, ServerId::Community}) {
        const ServerSettings d = defaultsFor(id);
        // Values are stored as text, the port as "3306" for instance, and read() converts them
        // back.
        const auto put = [&](const char *name, const QVariant &value) {
            keys.append({key(id, name), value.toString()});
        };
        put("host", d.host);
        put("port", d.port);
        put("database", d.database);
        put("user", d.user);
        put("password", d.password);
        put("connectTimeout", d.connectTimeout);
        put("readTimeout", d.readTimeout);
        put("compression", d.compression);
        put("tls", onOff(d.tls));
        put("caFile", d.caFile);
    }
    settings.addMissing(keys);
}

ServerConfig ServerConfig::read(const AppSettings &settings)
{
    ServerConfig c;
    c.club = ServerSettings::read(settings, ServerId::Club);
    c.community = ServerSettings::read(settings, ServerId::Community);
    c.codePage = settings.codePage();
    // Without a settings path there is no folder to put the outbox in, and outboxPath stays empty.
    // The absolute folder keeps the path valid if the working directory changes later.
    if (!settings.path().isEmpty())
        c.outboxPath = QFileInfo(settings.path()).absoluteDir().filePath(QStringLiteral("qso-en-espera.json"));
    return c;
}
