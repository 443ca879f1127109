// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "server/ServerSettings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

// One named database connection of one window or worker, used only on the
// thread that made it (Qt's connections belong to their thread). The name
// given is made unique with a serial number, so two windows or two workers
// never share a connection. Every statement is prepared and takes its
// values as bound parameters.
class DbConnection
{
public:
    enum class Compression { AsSettings, On };

    DbConnection(const ServerSettings &settings, const QString &name,
                 Compression compression = Compression::AsSettings);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    QString name() const { return mName; }
    const ServerSettings &settings() const { return mSettings; }

    // Opens the link (closing it first when it is open). False with
    // errorText() when the server cannot be reached or refuses.
    bool open();
    void close();
    bool isOpen() const;

    // Runs one statement with its values bound in order. The query is
    // returned positioned before its first row; nothing on failure.
    std::optional<QSqlQuery> exec(const QString &sql, const QVariantList &values = {});
    // The first column of the first row: an invalid QVariant when there is
    // no row, nothing on failure.
    std::optional<QVariant> scalar(const QString &sql, const QVariantList &values = {});

    bool begin();
    bool commit();
    // Undoes the open transaction; a connection that is already gone has
    // been rolled back by the server.
    void rollback();

    // The server's id for this session, for monitoring and tests.
    qint64 serverSessionId();

    // Runs a statement that the server cannot prepare (the XA statements),
    // with no values.
    bool execDirect(const QString &sql);

    // What the last failure was: the link (cannot connect, lost, timed out),
    // the server's certificate, or the server refusing a statement.
    enum class ErrorKind { None, Link, Certificate, Server };
    ErrorKind errorKind() const { return mErrorKind; }

    // The text of the last failure (the driver's message; never a password).
    QString errorText() const { return mError; }
    // Records the failure of a query run on this connection's database().
    void noteError(const QSqlError &error);

    // A text as a bound value: a null text is stored as an empty one, never
    // as NULL.
    static QVariant text(const QString &s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

    QSqlDatabase database() const;

private:
    void fail(const QString &message, ErrorKind kind = ErrorKind::Link)
    {
        mError = message;
        mErrorKind = kind;
    }
    void fail(const QSqlError &error);

    ServerSettings mSettings;
    QString mName;
    QString mError;
    ErrorKind mErrorKind = ErrorKind::None;
};
