// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbConnection.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QStringList>

namespace {

QAtomicInteger<quint64> gSerial;

// The longest a statement may wait for the server's answer; a link that
// dies in the middle of an upload ends it instead of hanging for ever.
constexpr int kReadWriteTimeout = 120;

QString sqlError(const QSqlError &e)
{
    QString text = e.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Error de base de datos") : text;
}

} // namespace

DbConnection::DbConnection(const ServerSettings &settings, const QString &name, Compression compression)
    : mSettings(settings)
    , mName(name + QLatin1Char('#') + QString::number(++gSerial))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), mName);
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);

    QStringList options;
    options << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(settings.connectTimeout)
            << QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(kReadWriteTimeout)
            << QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(kReadWriteTimeout);
    if (settings.compression || compression == Compression::On)
        options << QStringLiteral("CLIENT_COMPRESS");
    if (!settings.caFile.isEmpty())
        options << QStringLiteral("SSL_CA=") + settings.caFile;
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

DbConnection::~DbConnection()
{
    close();
    QSqlDatabase::removeDatabase(mName);
}

QSqlDatabase DbConnection::database() const
{
    return QSqlDatabase::database(mName, false);
}

bool DbConnection::open()
{
    mError.clear();
    mErrorKind = ErrorKind::None;
    QSqlDatabase db = database();
    if (!db.isValid()) {
        fail(QStringLiteral("El controlador de MySQL no está instalado."));
        return false;
    }
    if (!mSettings.caFile.isEmpty()) {
        // The driver's option list cannot carry these characters, and a
        // missing file would silently mean an unchecked link.
        if (mSettings.caFile.contains(QLatin1Char(';')) || mSettings.caFile.contains(QLatin1Char('='))) {
            fail(QStringLiteral("La ruta del certificado no puede contener ';' ni '='."));
            return false;
        }
        if (!QFileInfo(mSettings.caFile).isReadable()) {
            fail(QStringLiteral("No se puede leer el certificado %1.").arg(mSettings.caFile));
            return false;
        }
    }
    if (db.isOpen())
        db.close();
    if (!db.open()) {
        fail(db.lastError());
        return false;
    }
    return true;
}

void DbConnection::close()
{
    QSqlDatabase db = database();
    if (db.isValid() && db.isOpen())
        db.close();
}

bool DbConnection::isOpen() const
{
    return database().isOpen();
}

std::optional<QSqlQuery> DbConnection::exec(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        fail(QStringLiteral("La conexión no está abierta."));
        return std::nullopt;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        fail(query.lastError());
        return std::nullopt;
    }
    for (const QVariant &v : values)
        query.addBindValue(v.metaType().id() == QMetaType::QString ? text(v.toString()) : v);
    if (!query.exec()) {
        fail(query.lastError());
        return std::nullopt;
    }
    return query;
}

std::optional<QVariant> DbConnection::scalar(const QString &sql, const QVariantList &values)
{
    std::optional<QSqlQuery> query = exec(sql, values);
    if (!query)
        return std::nullopt;
    if (!query->next())
        return QVariant();
    return query->value(0);
}

bool DbConnection::begin()
{
    QSqlDatabase db = database();
    if (!db.transaction()) {
        fail(db.lastError());
        return false;
    }
    return true;
}

bool DbConnection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit()) {
        fail(db.lastError());
        return false;
    }
    return true;
}

void DbConnection::rollback()
{
    QSqlDatabase db = database();
    if (db.isOpen())
        db.rollback();
}

void DbConnection::noteError(const QSqlError &error)
{
    fail(error);
}

void DbConnection::fail(const QSqlError &error)
{
    // Client errors (2000-2999) are the link's; 2026 is the TLS handshake.
    const int code = error.nativeErrorCode().toInt();
    ErrorKind kind = ErrorKind::Server;
    if (code == 2026)
        kind = ErrorKind::Certificate;
    else if (code >= 2000 && code < 3000)
        kind = ErrorKind::Link;
    else if (code == 0)
        kind = error.type() == QSqlError::ConnectionError ? ErrorKind::Link : ErrorKind::Server;
    fail(sqlError(error), kind);
}

bool DbConnection::execDirect(const QString &sql)
{
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        fail(QStringLiteral("La conexión no está abierta."));
        return false;
    }
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        fail(query.lastError());
        return false;
    }
    return true;
}

qint64 DbConnection::serverSessionId()
{
    const std::optional<QVariant> id = scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    return id && id->isValid() ? id->toLongLong() : -1;
}
